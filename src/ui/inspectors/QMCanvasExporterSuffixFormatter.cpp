/*
 * Works out which suffix a row keeps by making a changed copy of its exporter and asking the row
 * whether that copy clashes, then moves the text field's left edge to make room for the error
 * label or take it back.
 */
#include "ui/inspectors/QMCanvasExporterSuffixFormatter.h"

#include <QLabel>
#include <QLineEdit>

#include "document/QMCanvasExporterInterface.h"
#include "platform/Archivable.h"
#include "ui/inspectors/QMCanvasExportInspectorController.h"

bool QMCanvasExporterSuffixFormatter::getObjectValue(QString *object, const QString &string)
{
    if (object)
        *object = string;
    if (!m_row || m_row->selectedCanvases().empty())
        return true;
    const auto *exporter = dynamic_cast<const QMCanvasExporterInterface *>(m_row->exporter().get());
    if (!exporter)
        return true;
    // A refused suffix (one naming a file outside the folder) has no changed copy.
    const auto changed = exporter->exporterByChangingSuffix(string);
    const auto *candidate = dynamic_cast<const QMCanvasExporterInterface *>(changed.get());
    const bool refused = !candidate || m_row->isConflictForExporter(*candidate);
    if (object && refused)
        *object = exporter->suffix();
    if (!m_errorLabel || !m_textField)
        return true;
    // The right edge is measured before the move and stays put. With a label covering x 10 to 29,
    // a refused suffix starts the field at 30 and a good one at 10.
    const QRect field = m_textField->geometry();
    const int right = field.x() + field.width();
    int left = m_errorLabel->geometry().left();
    if (refused) {
        m_errorLabel->setToolTip(QString::fromLatin1(kErrorMessage));
        m_errorLabel->show();
        left = m_errorLabel->geometry().right() + 1;
    } else {
        m_errorLabel->hide();
    }
    m_textField->setGeometry(left, field.y(), right - left, field.height());
    return true;
}
