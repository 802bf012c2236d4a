#pragma once

#include <cmath>
#include <memory>
#include <mutex>
#include <optional>

#include <QByteArray>
#include "platform/Image.h"
#include <QString>

#include "platform/Archivable.h"
#include "platform/Size.h"

// One bitmap of a library image at one display scale: the encoded file bytes (what is
// archived and copied into generated resources) and the decoded pixels. Bitmaps are
// images whose scale is the scale, so their size in points is their pixel
// size divided by it. Immutable once made; compared by identity.
class QMImageResource : public qm::Archivable, public std::enable_shared_from_this<QMImageResource> {
public:
    enum DataType { GIF = 2, JPEG = 3, PNG = 4 };

    QMImageResource();

    static std::shared_ptr<QMImageResource> imageWithFilename(const QString &filename, const QByteArray &data,
                                                              int type, double scale);
    // The same for data whose pixels the caller has decoded already, which are kept rather
    // than decoded a second time.
    static std::shared_ptr<QMImageResource> imageWithFilename(const QString &filename, const QByteArray &data,
                                                              int type, double scale, const qm::Image &decoded);
    // None for a null image; otherwise a PNG resource of the image redrawn at the scale.
    static std::shared_ptr<QMImageResource> imageWithImage(const qm::Image &image, double scale);
    // Display scales closer than a thousandth are the same scale.
    static bool isSameScale(double a, double b) { return std::fabs(a - b) < 0.001; }
    // The file at a path: PNG, GIF and JPEG keep their bytes; anything else is decoded and
    // kept as PNG under the file's own name. None when the file cannot be read.
    static std::shared_ptr<QMImageResource> imageWithUrl(const QString &path, double scale);
    // The image's pixels in a new premultiplied RGBA bitmap whose size in points is its
    // pixel size divided by the display scale. Null for a null image.
    static qm::Image imageWithBitmapRepresentationFrom(const qm::Image &image, double displayScale);

    bool isSolid() const { return m_isSolid; }
    int imageDataType() const { return m_imageDataType; }
    // A resource made from pixels encodes them on first use: imports of large pictures need
    // not wait for bytes that only saving and generated code read.
    const QByteArray &data() const;
    // Whether data() has still to encode the pixels.
    bool isDataPending() const
    {
        const std::lock_guard lock(m_dataMutex);
        return m_isDataPending;
    }
    const qm::Image &bitmapImage() const { return m_bitmapImage; }
    const qm::Image &bitmapImageWithoutScaling() const { return m_bitmapImageWithoutScaling; }
    const QString &filename() const { return m_filename; }
    double scale() const { return m_scale; }
    // What tiles the bitmap (a pattern colour of the original platform).
    const qm::Image &patternColor() const { return m_bitmapImage; }
    const qm::Image &nsPatternColor() const { return m_bitmapImage; }

    QString pathExtension() const;
    int pixelsWide() const { return m_bitmapImage.pixelsWide(); }
    int pixelsHigh() const { return m_bitmapImage.pixelsHigh(); }
    // Pixels divided by the scale; zero without a bitmap.
    qm::Size pointSize() const;

    // The bitmap encoded with the resource's own data type; empty when it cannot be.
    QByteArray dataFromBitmap() const;
    void updateBitmapImage();
    void updateSolid();
    // Same size in points (within 0.001 on each axis).
    bool isConsistentWithResource(const QMImageResource &other) const;

    static void registerArchiveClass();
    QString archiveClassName() const override { return QStringLiteral("QMImageResource"); }
    void encodeWithCoder(qm::KeyedArchiver &coder) override;
    void initWithCoder(qm::KeyedUnarchiver &coder) override;

private:
    // Decodes the data unless its pixels are given.
    static std::shared_ptr<QMImageResource> imageWithFilename(const QString &filename, const QByteArray &data,
                                                              int type, double scale,
                                                              const std::optional<qm::Image> &decoded);
    void setBitmapImage(const qm::Image &image);
    // The bitmaps at the scale and without scaling, of the decoded pixels.
    void setDecodedPixels(const qm::Image &pixels);
    static double sanitizedScale(double scale);

    bool m_isSolid = true;
    int m_imageDataType = 0;
    mutable QByteArray m_data;
    mutable bool m_isDataPending = false;
    mutable std::mutex m_dataMutex;
    qm::Image m_bitmapImage;
    qm::Image m_bitmapImageWithoutScaling;
    QString m_filename;
    double m_scale = 1;
};
