#pragma once

#include <cstdint>
#include <limits>
#include <memory>

#include <QPointer>
#include <QString>
#include <QWidget>

#include "ui/inspectors/QMCanvasExporterSuffixFormatter.h"

class QLabel;
class QMCanvasExportInspectorController;
class QMDocument;
class QMPopUpButton;
class QMPopover;
class QMTextField;
class QMVariable;
namespace qm {
class Archivable;
}

// The settings popover of one export row: export type, suffix, size and how it is measured,
// and for sequences the variable, its range, the frames and the easing. It keeps no copy of
// the exporter: every edit makes a changed copy of the row's current one and hands it to the
// row, unless the copy would write a file another exporter writes or could not be exported.
class QMCanvasExportSettingsController : public QWidget {
public:
    using ExporterPtr = std::shared_ptr<qm::Archivable>;
    static constexpr unsigned kNoExporterType = std::numeric_limits<unsigned>::max();
    enum ExporterType : unsigned { kPNG = 0, kPDF = 1, kSVG = 2, kPNGSequence = 3, kGIFSequence = 4 };

    QMCanvasExportSettingsController(QMDocument *document, QMCanvasExportInspectorController *row,
                                     QWidget *parent = nullptr);
    ~QMCanvasExportSettingsController() override;

    void setPopover(QMPopover *popover) { m_popover = popover; }
    QMPopover *popover() const { return m_popover; }
    QMCanvasExportInspectorController *exportInspectorController() const { return m_row; }
    // The row's current exporter.
    ExporterPtr exporter() const;

    QString suffix() const;
    double size() const;
    int sizeType() const;
    unsigned exporterType() const;
    double minimalValue() const;
    double maximalValue() const;
    std::int64_t numberOfFrames() const;
    int sequenceEasing() const;
    std::shared_ptr<QMVariable> variable() const;

    void setSuffix(const QString &suffix);
    void setSize(double size);
    void setSizeType(int sizeType);
    void setExporterType(unsigned type);
    void setMinimalValue(double value);
    void setMaximalValue(double value);
    void setNumberOfFrames(double frames);
    void setSequenceEasing(int easing);
    void setVariable(const std::shared_ptr<QMVariable> &variable);

    // Hands the changed exporter to the row; false when it was refused (clash, or what the
    // export cannot draw).
    bool replaceExporterWithExporter(const ExporterPtr &exporter);

    // Shows the groups the exporter has, stacked, and sizes the popover to them.
    void updatePopover();
    // The unit labels of the size and suffix fields.
    void updateFields();
    void updateVariablePopUp();
    // Every control shows the row's current exporter again.
    void updateValues();

    QWidget *sequenceSettings() const { return m_sequenceSettings; }
    QWidget *sizeSettings() const { return m_sizeSettings; }
    QWidget *suffixSettings() const { return m_suffixSettings; }
    QWidget *exportTypeSettings() const { return m_exportTypeSettings; }
    QMPopUpButton *exportTypePopUp() const { return m_exportTypePopUp; }
    QMPopUpButton *sizeTypePopUp() const { return m_sizeTypePopUp; }
    QMPopUpButton *variablePopUp() const { return m_variablePopUp; }
    QMPopUpButton *easingPopUp() const { return m_easingPopUp; }
    QMTextField *suffixField() const { return m_suffixField; }
    QMTextField *sizeField() const { return m_sizeField; }
    QMTextField *minimalValueField() const { return m_minimalValueField; }
    QMTextField *maximalValueField() const { return m_maximalValueField; }
    QMTextField *numberOfFramesField() const { return m_numberOfFramesField; }
    QLabel *suffixErrorLabel() const { return m_errorLabel; }
    QMCanvasExporterSuffixFormatter &suffixFormatter() { return m_suffixFormatter; }

private:
    void build();
    // Whether the exporter's bitmaps fit what an export draws on every selected canvas.
    bool canExport(const ExporterPtr &exporter) const;
    // The current suffix followed the old default: the new exporter takes its own default.
    ExporterPtr withDefaultSuffixRule(const ExporterPtr &exporter) const;
    void commitNumber(QMTextField *field, void (QMCanvasExportSettingsController::*setter)(double));

    QMDocument *m_document;
    QPointer<QMCanvasExportInspectorController> m_row;
    QPointer<QMPopover> m_popover;
    QWidget *m_sequenceSettings = nullptr;
    QWidget *m_sizeSettings = nullptr;
    QWidget *m_suffixSettings = nullptr;
    QWidget *m_exportTypeSettings = nullptr;
    QMPopUpButton *m_exportTypePopUp = nullptr;
    QMPopUpButton *m_sizeTypePopUp = nullptr;
    QMPopUpButton *m_variablePopUp = nullptr;
    QMPopUpButton *m_easingPopUp = nullptr;
    QMTextField *m_suffixField = nullptr;
    QMTextField *m_sizeField = nullptr;
    QMTextField *m_minimalValueField = nullptr;
    QMTextField *m_maximalValueField = nullptr;
    QMTextField *m_numberOfFramesField = nullptr;
    QLabel *m_errorLabel = nullptr;
    QMCanvasExporterSuffixFormatter m_suffixFormatter;
};
