#pragma once

#include <QPointer>
#include <QWidget>
#include <QString>

class QLabel;
class QLineEdit;
class QMCanvasExportInspectorController;

// Checks a typed suffix against the other exporters of the selected canvases: one that would
// write a file another exporter writes, or a file outside the export folder ("/", "\", "..",
// NUL, control characters), is refused: the field keeps the exporter's suffix and the error
// label shows beside it, which narrows the field; a good one hides the label and widens the
// field again.
class QMCanvasExporterSuffixFormatter {
public:
    static constexpr const char *kErrorMessage = "Exported files must have unique names.";

    void setExportInspectorController(QMCanvasExportInspectorController *row) { m_row = row; }
    void setErrorLabel(QWidget *label) { m_errorLabel = label; }
    void setTextField(QWidget *field) { m_textField = field; }

    QString stringForObjectValue(const QString &suffix) const { return suffix; }
    // The suffix to keep for the typed text; always succeeds.
    bool getObjectValue(QString *object, const QString &string);

private:
    QPointer<QMCanvasExportInspectorController> m_row;
    QPointer<QWidget> m_errorLabel;
    QPointer<QWidget> m_textField;
};
