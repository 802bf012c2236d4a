#pragma once

#include <map>
#include <memory>
#include <vector>

#include <QString>

#include "document/QMCanvasExporterInterface.h"
#include "platform/Archivable.h"
#include "platform/Value.h"

class QMCanvasExporterDelegate;

// The base of the single-file exporters: a suffix, a size and its type, with the file naming,
// equality, archive form and export-size rule they share. Immutable once a canvas holds it;
// edits make changed copies.
class QMCanvasExporter : public qm::Archivable, public QMCanvasExporterInterface {
public:
    using Ptr = std::shared_ptr<QMCanvasExporter>;
    // Parameter identifier (a variable's, or the symbol frame's) to its value.
    using ParameterValues = std::map<QString, qm::Value>;

    // The pixel size and drawing scale of a canvas's image.
    struct ExportSize {
        int width = 0;
        int height = 0;
        double scale = 0;
    };
    // The largest side and pixel count a bitmap export makes (what the drawing context and
    // the image codecs take).
    static constexpr int kMaxSide = 32767;
    static constexpr double kMaxPixelCount = 100'000'000;

    enum SizeType { kScale = 0, kWidth = 1, kHeight = 2 };

    template <class T>
    static std::shared_ptr<T> exporterWithSuffix(const QString &suffix, double size, int sizeType)
    {
        auto exporter = std::make_shared<T>();
        exporter->initWithSuffix(suffix, size, sizeType);
        return exporter;
    }
    void initWithSuffix(const QString &suffix, double size, int sizeType);

    // A new exporter of the receiver's class with the same values.
    virtual Ptr copy() const = 0;

    double size() const override { return m_size; }
    int sizeType() const override { return m_sizeType; }
    QString suffix() const override { return m_suffix; }
    // Null for a suffix that could name a file outside the export folder, or a size that is not finite.
    std::shared_ptr<qm::Archivable> exporterByChangingSuffix(const QString &suffix) const override;
    std::shared_ptr<qm::Archivable> exporterByChangingSize(double size) const override;
    std::shared_ptr<qm::Archivable> exporterByChangingSizeType(int sizeType) const override;

    QStringList urlsForCanvas(QMCanvas &canvas) const override;
    // One frame: willUseExporterWithFrames 1, the data, didGenerateFrameWithinExporter, didEndUsingExporter.
    QMExportResources resourcesForCanvas(QMCanvas &canvas, qm::Object &renderer,
                                         QMCanvasExporterDelegate *delegate) const override;
    // The data of one frame with the parameter values; what cannot be made is reported to
    // the delegate (which may be null) and left out.
    virtual QMExportResources resourcesForCanvas(QMCanvas &canvas, qm::Object &renderer,
                                                 const ParameterValues &parameters,
                                                 QMCanvasExporterDelegate *delegate) const;

    bool isEqualToExporter(const QMCanvasExporterInterface &other) const override;
    std::size_t exporterHash() const override;
    QString filenameForCanvasName(const QString &canvasName) const override;
    QString defaultSuffix() const override { return defaultSuffixForExporter(*this); }
    // A safe or null suffix, and for the bitmaps a finite positive size of a known type.
    bool isValid() const override;

    static QString filenameOfExporter(const QMCanvasExporterInterface &exporter, const QString &canvasName);
    static QString defaultSuffixForExporter(const QMCanvasExporterInterface &exporter);
    // Sorted by suffix, ties by extension.
    static std::vector<std::shared_ptr<qm::Archivable>> sortedExportersForSet(
        const std::vector<std::shared_ptr<qm::Archivable>> &exporters);

    // The size rule as it stands: scale, width and height (rounded up to whole pixels), all
    // zero for an unknown size type. No bounds.
    void getExportSize(qm::Size *pixels, double *scale, QMCanvas &canvas) const;
    // The same within bounds: 1 pixel up to kMaxSide and kMaxPixelCount; false with the
    // reason for the user otherwise.
    bool exportSizeForCanvas(QMCanvas &canvas, ExportSize *size, QString *problem) const;

    QString description() const;

    void encodeWithCoder(qm::KeyedArchiver &coder) override;
    // Missing keys give a null suffix, size 0 and size type 0; an unsafe suffix is dropped (null).
    void initWithCoder(qm::KeyedUnarchiver &coder) override;

    // Writes the reason to the log and to the delegate.
    static void reportProblem(QMCanvasExporterDelegate *delegate, const QString &message);

protected:
    // Whether size and size type take part in the export.
    virtual bool usesSize() const { return true; }

private:
    int m_sizeType = 0;
    QString m_suffix;
    double m_size = 0;
};
