#pragma once

#include <map>
#include <memory>
#include <vector>

#include <QtGlobal>

#include "platform/NotificationCenter.h"

class QMDocument;
class QMDocumentChanges;
class QMCanvasExportInspectorController;
class QMInspectorViewController;
namespace qm {
class Archivable;
class KVObject;
}

// Keeps the inspector's export rows: one row per exporter of the selected canvases, in the
// panel's order, made when first asked for. While a row replaces its exporter in place the
// row keeps its place and the panel does not restack.
class QMCanvasExportersController {
public:
    using ExporterPtr = std::shared_ptr<qm::Archivable>;
    using Exporters = std::vector<ExporterPtr>;

    QMCanvasExportersController(QMDocument *document, QMInspectorViewController *panel);
    ~QMCanvasExportersController();
    QMCanvasExportersController(const QMCanvasExportersController &) = delete;
    QMCanvasExportersController &operator=(const QMCanvasExportersController &) = delete;

    // The rows follow these exporters (the selection's, sorted).
    void updateUsingExporters(const Exporters &exporters);
    // The rows of the current exporters, in order; the last one is taller.
    std::vector<QMCanvasExportInspectorController *> inspectorControllers();
    const Exporters &currentExporters() const { return m_currentExporters; }
    QMCanvasExportInspectorController *inspectorForExporter(const ExporterPtr &exporter);
    void removeInspectorsForExporterKey(quintptr key);
    void replaceExporter(const ExporterPtr &oldExporter, const ExporterPtr &newExporter);

    void beginExplicitInspectorSubstitution();
    void endExplicitInspectorSubstitution();
    bool isExplicitInspectorSubsitutionPending() const { return m_isExplicitInspectorSubsitutionPending; }

    void showSettingsOfExporter(const ExporterPtr &exporter);
    void documentDidChange(const QMDocumentChanges &changes);

    // The union of the canvases' exporters among the objects, equal ones once, sorted.
    static Exporters exportersOfSelection(const std::vector<std::shared_ptr<qm::KVObject>> &objects);

private:
    static quintptr keyOf(const ExporterPtr &exporter);

    QMInspectorViewController *m_panel;
    bool m_isExplicitInspectorSubsitutionPending = false;
    std::map<quintptr, QMCanvasExportInspectorController *> m_inspectorsForExporter;
    Exporters m_currentExporters;
    qm::NotificationCenter::ScopedObserver m_documentObserver;
};
