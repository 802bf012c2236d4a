#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "document/QMCanvasExporterSequenceInterface.h"
#include "export/QMCanvasExporter.h"
#include "platform/Archivable.h"

class QMVariable;

// An animation of one canvas: a number variable stepped from a minimal to a maximal value
// over a number of frames, shaped by an easing curve, each frame drawn by the frame exporter
// (which also holds suffix, size and size type). This class writes one numbered PNG file per
// frame; QMCanvasExporterSequenceGIF one animated GIF. Immutable once a canvas holds it; it
// has no value equality (two sequences are equal only when they are one object).
class QMCanvasExporterSequence : public qm::Archivable,
                                 public QMCanvasExporterSequenceInterface,
                                 public std::enable_shared_from_this<QMCanvasExporterSequence> {
public:
    using Ptr = std::shared_ptr<QMCanvasExporterSequence>;
    enum Easing { kLinear = 0, kEaseIn = 1, kEaseOut = 2, kEaseInOut = 3 };
    // What one export may draw: more frames are refused on decoding and when edited.
    static constexpr std::int64_t kMaximumNumberOfFrames = 10'000;

    // A sequence of the class with a new frame exporter of class Frame.
    template <class Sequence, class Frame>
    static std::shared_ptr<Sequence> sequenceWithSuffix(const QString &suffix, double size, int sizeType,
                                                        const std::shared_ptr<QMVariable> &variable,
                                                        double minimalValue, double maximalValue,
                                                        std::int64_t numberOfFrames, int sequenceEasing)
    {
        auto sequence = std::make_shared<Sequence>();
        sequence->initWithFrameExporter(QMCanvasExporter::exporterWithSuffix<Frame>(suffix, size, sizeType), variable,
                                        minimalValue, maximalValue, numberOfFrames, sequenceEasing);
        return sequence;
    }
    void initWithFrameExporter(QMCanvasExporter::Ptr frameExporter, const std::shared_ptr<QMVariable> &variable,
                               double minimalValue, double maximalValue, std::int64_t numberOfFrames,
                               int sequenceEasing);

    // Same variable and values, a new frame exporter equal to this one's.
    virtual Ptr copy() const;

    // None once the variable is gone or has left its library.
    std::shared_ptr<QMVariable> variable() const override;
    double minimalValue() const { return m_minimalValue; }
    double maximalValue() const { return m_maximalValue; }
    std::int64_t numberOfFrames() const { return m_numberOfFrames; }
    int sequenceEasing() const { return m_sequenceEasing; }
    const QMCanvasExporter::Ptr &frameExporter() const { return m_frameExporter; }

    double size() const override;
    int sizeType() const override;
    QString suffix() const override;
    std::shared_ptr<qm::Archivable> exporterByChangingSuffix(const QString &suffix) const override;
    std::shared_ptr<qm::Archivable> exporterByChangingSize(double size) const override;
    std::shared_ptr<qm::Archivable> exporterByChangingSizeType(int sizeType) const override;
    // Null for a value that is not finite, a count outside 1…kMaximumNumberOfFrames or a
    // frame exporter the frame exporter refused.
    std::shared_ptr<qm::Archivable> exporterByChangingVariable(const std::shared_ptr<QMVariable> &variable) const override;
    std::shared_ptr<qm::Archivable> exporterByChangingMinimalValue(double value) const;
    std::shared_ptr<qm::Archivable> exporterByChangingMaximalValue(double value) const;
    std::shared_ptr<qm::Archivable> exporterByChangingSequenceEasing(int easing) const;
    std::shared_ptr<qm::Archivable> exporterByChangingNumberOfFrames(std::int64_t numberOfFrames) const;
    std::shared_ptr<qm::Archivable> exporterByChangingFrameExporter(const std::shared_ptr<qm::Archivable> &frameExporter) const;

    // Digits of the frame numbers in file names: those of the number of frames, 1 for none.
    int numberOfDigitsOfFrameIndex() const;
    // The eased value of t in 0…1; unknown kinds are linear.
    static double parameterByEasing(double t, int easing);
    // The variable's value in frame k (0 based): the first frame has the minimal value, the
    // last the maximal one; a single frame the minimal one.
    double valueOfFrame(std::int64_t k) const;
    // Frame i (1 based) of the canvas identifier, its number zero-padded.
    QString filenameOfFrame(const QString &canvasIdentifier, std::int64_t frameNumber) const;
    // Whether the number of frames is one an export draws.
    bool hasValidNumberOfFrames() const;

    QStringList urlsForCanvas(QMCanvas &canvas) const override;
    // The frames' files; nothing without a variable (and no delegate message), nothing when
    // a frame cannot be made or the delegate cancels.
    QMExportResources resourcesForCanvas(QMCanvas &canvas, qm::Object &renderer,
                                         QMCanvasExporterDelegate *delegate) const override;

    bool isEqualToExporter(const QMCanvasExporterInterface &other) const override { return this == &other; }
    std::size_t exporterHash() const override { return std::hash<const void *>()(this); }
    // "#" for each digit of the frame number, then the frame exporter's extension.
    QString extension() const override;
    QString extensionForPopover() const override;
    QString filenameForCanvasName(const QString &canvasName) const override;
    QString defaultSuffix() const override { return QString(QLatin1String("")); }
    bool isValid() const override;
    // A number variable that is a parameter of the canvas's drawing method.
    bool isCompatibleWithVariable(const std::shared_ptr<QMVariable> &variable) const override;
    QMLibraryItemSet usedLibraryItems() const override;
    void importToCanvas(QMCanvas *canvas, QMLibrary *library,
                        const std::map<QString, QString> &libraryItemNameChanges) override;

    // Both sequence classes, for archives.
    static void registerArchiveClasses();
    QString archiveClassName() const override { return QStringLiteral("QMCanvasExporterSequence"); }
    void encodeWithCoder(qm::KeyedArchiver &coder) override;
    // Missing keys give none, 0.0 and 0; a number of frames outside 1…kMaximumNumberOfFrames reads as 0.
    void initWithCoder(qm::KeyedUnarchiver &coder) override;

protected:
    // The parameter values of frame k: the variable's identifier to its value.
    QMCanvasExporter::ParameterValues parametersOfFrame(const QMVariable &variable, std::int64_t k) const;
    // Reports why the sequence cannot export, when it cannot; the variable when it can.
    std::shared_ptr<QMVariable> variableForExport(QMCanvas &canvas, QMCanvasExporterDelegate *delegate) const;
    // A new sequence of the receiver's class.
    virtual Ptr makeEmpty() const { return std::make_shared<QMCanvasExporterSequence>(); }

private:
    std::shared_ptr<qm::Archivable> exporterByChangingEnd(double value, double QMCanvasExporterSequence::*end) const;

    int m_sequenceEasing = kLinear;
    std::weak_ptr<QMVariable> m_variable;
    double m_minimalValue = 0;
    double m_maximalValue = 0;
    std::int64_t m_numberOfFrames = 0;
    QMCanvasExporter::Ptr m_frameExporter;
};
