#pragma once

#include "import/QMImporter.h"

class QMImage;
class QMImageResource;

// Bitmaps (PNG, JPEG, GIF, TIFF and the other types our codecs open) become one resolution
// of a library image, at the scale the file name names (@2x, _3x, -1x; device suffixes
// ~iphone and ~ipad go first), and, pasted or dropped on a canvas, a "Picture" rectangle
// filled with it. PNG, JPEG and GIF keep their own bytes; other types are converted to PNG.
class QMImageImporter : public QMImporter {
public:
    static QString className() { return QStringLiteral("QMImageImporter"); }
    // The most pixels an imported bitmap (or all of an SVG file's embedded images) may hold:
    // beyond it decoding, drawing and encoding the image again for code takes too long.
    static constexpr qint64 kMaxPixelCount = 50'000'000;
    static QString mainUTI();
    // An image type our codecs open.
    static bool supportsUTI(const QString &type);
    static void registerImporterClass();

    QMImageImporter(const QByteArray &data, const QString &type, QMDocument &document);
    ~QMImageImporter() override;

    QString typeDescription() const override { return QMImporter::typeDescription() + QStringLiteral(" Image"); }
    void setup() override;
    bool import() override;
    // Only into a canvas that was pointed at; otherwise into the library alone.
    bool wantsCanvas() const override { return preferredCanvas() != nullptr; }
    // The base file name (no extension, no suffixes) once set up.
    QString title() const override;
    // In points: pixels divided by the scale.
    qm::Size size() const override;

    // 4 PNG, 3 JPEG, 2 GIF, 0 any other type.
    static int imageDataTypeForUTI(const QString &type);
    static double scaleFromFilename(const QString &filename, QString *baseFilename);
    // A library image of the resource's name without a resolution of its scale and of the
    // same size in points; images that have that scale already are reported as duplicates.
    std::shared_ptr<QMImage> existingSuitableImageForResource(const std::shared_ptr<QMImageResource> &resource);

    const std::shared_ptr<QMImageResource> &resource() const { return m_resource; }

private:
    std::shared_ptr<QMImageResource> m_resource;
};
