#pragma once

#include <optional>

#include <QByteArray>

#include "import/pdf/QMPDFObject.h"
#include "platform/AffineTransform.h"
#include "platform/Color.h"
#include "platform/Image.h"

class QMPDFPage;
class QMPDFStream;

// Images of image XObjects and inline images: samples of 1 to 16 bits unpacked through the
// colour space and Decode array, colour keys, SMask and Mask streams as alpha, stencil masks
// in a colour, JPEG through the image codecs. What the file gets wrong (sizes past the codecs'
// pixel limit, other bit depths, data shorter than its rows) gives no image.
class QMPDFImage {
public:
    // Stencil masks paint this colour where their samples say so. A step above 1 reads every
    // step-th sample of every step-th row (JPEG data decodes whole).
    static std::optional<qm::Image> imageFromData(const QByteArray &data, bool isJPEG,
                                                  const QMPDFDictionary &dictionary, QMPDFPage *page,
                                                  const qm::Color &stencilColor = qm::Color::rgb(0, 0, 0), int step = 1);
    // The stream's data read no further than the image needs, decoded by the dictionary (the
    // stream's own, or an inline image's spelt out); at a reduced resolution, with a warning,
    // when its pixels pass what the page's images may still hold.
    static std::optional<qm::Image> imageFromStream(QMPDFStream &stream, const QMPDFDictionary &dictionary,
                                                    QMPDFPage *page,
                                                    const qm::Color &stencilColor = qm::Color::rgb(0, 0, 0));
    // An image drawn by toPage without smoothing, its pixels repeated xFactor times across and
    // yFactor times down, so that drawn smoothly where it is enlarged it still shows sharp
    // pixels; none when it is not enlarged, or when no whole factor keeps within maxPixels.
    struct SharpImage {
        qm::Image image;
        int xFactor = 1;
        int yFactor = 1;
    };
    static std::optional<SharpImage> sharpEnlargement(const qm::Image &image, const qm::AffineTransform &toPage,
                                                      qint64 maxPixels);
    // No SMask, no Mask, not a stencil mask, and Filter is the single name DCTDecode.
    static bool isJPEGDataAssociatedWithImageDictionary(const QMPDFDictionary &dictionary);

    // An inline image's dictionary with the abbreviated keys and names spelt out; entries
    // written out in full win over their abbreviations.
    static QMPDFDictionary expandedInlineImageDictionary(const QMPDFDictionary &dictionary);
    static QString keyFromInlineImageKeyAbbreviation(const QString &key);
    static QString valueFromInlineImageValueAbbreviation(const QString &value);
};
