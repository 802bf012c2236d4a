#pragma once

#include <memory>
#include <vector>

#include <QPointer>

#include "ui/inspectors/QMItemInspectorController.h"

class QAbstractButton;
namespace qm {
class Archivable;
}

// The header of the inspector's image export box: its check box opens and closes the box, its
// add button gives every selected canvas the next free PNG exporter and opens its settings.
class QMImageExportToggleInspectorController : public QMItemInspectorController {
public:
    using ExporterPtr = std::shared_ptr<qm::Archivable>;

    explicit QMImageExportToggleInspectorController(QObject *parent = nullptr);

    // A new PNG exporter: scale 1 without suffix, "@2x" at 2, "@3x" at 3, then "_1", "_2", … at
    // scale 1, the first whose suffix no PNG exporter of the set has.
    static ExporterPtr nextAvailableExporterForExporters(const std::vector<ExporterPtr> &exporters);
    void addExporter();
    QAbstractButton *addButton() const { return m_addButton; }

private:
    QPointer<QAbstractButton> m_addButton;
};
