/*
 * Matches export rows to the exporters of the selection. A list as exportersOfSelection builds it
 * goes to updateUsingExporters, which drops the rows whose key is gone and stores the order;
 * inspectorControllers then walks that order and makes the rows still lacking. Rows sit in a map
 * by exporter key and the order in a separate list, so a replacement has to change both. An update
 * that arrives between beginExplicitInspectorSubstitution and endExplicitInspectorSubstitution
 * keeps the old order instead of taking the new one.
 */
#include "ui/inspectors/QMCanvasExportersController.h"

#include <algorithm>
#include <set>

#include "document/QMCanvas.h"
#include "document/QMCanvasExporterInterface.h"
#include "document/QMDocument.h"
#include "document/QMDocumentChanges.h"
#include "export/QMCanvasExporter.h"
#include "platform/Logger.h"
#include "ui/inspectors/QMCanvasExportInspectorController.h"
#include "ui/inspectors/QMInspectorView.h"
#include "ui/inspectors/QMInspectorViewController.h"

namespace {

bool exportersAreEqual(const qm::Archivable *a, const qm::Archivable *b)
{
    // A null pointer or another type casts to null and counts as unequal, so two nulls are not
    // equal either.
    const auto *ea = dynamic_cast<const QMCanvasExporterInterface *>(a);
    const auto *eb = dynamic_cast<const QMCanvasExporterInterface *>(b);
    return ea && eb && ea->isEqualToExporter(*eb);
}

} // namespace

QMCanvasExportersController::QMCanvasExportersController(QMDocument *document, QMInspectorViewController *panel)
    : m_panel(panel)
{
    if (document)
        m_documentObserver = QMDocument::observeChanges(
            document, [this](const QMDocumentChanges &changes) { documentDidChange(changes); });
}

QMCanvasExportersController::~QMCanvasExportersController()
{
    // The callback captures this and walks the row map, so the observation ends before the map
    // goes.
    m_documentObserver.reset();
}

quintptr QMCanvasExportersController::keyOf(const ExporterPtr &exporter)
{
    // An object without the exporter interface is keyed by its address, and a null pointer by 0.
    const auto *e = dynamic_cast<const QMCanvasExporterInterface *>(exporter.get());
    return e ? e->key() : quintptr(exporter.get());
}

QMCanvasExportersController::Exporters QMCanvasExportersController::exportersOfSelection(
    const std::vector<std::shared_ptr<qm::KVObject>> &objects)
{
    Exporters all;
    for (const auto &object : objects)
        if (const auto *canvas = dynamic_cast<const QMCanvas *>(object.get()))
            for (const auto &exporter : canvas->exporters())
                all.push_back(exporter);
    return QMCanvasExporter::sortedExportersForSet(QMCanvas::uniqueExporters(all));
}

void QMCanvasExportersController::updateUsingExporters(const Exporters &exporters)
{
    const bool pending = m_isExplicitInspectorSubsitutionPending;
    std::set<quintptr> keys;
    for (const auto &exporter : exporters)
        keys.insert(keyOf(exporter));
    // Keys are collected first because removing a row erases its map entry, which would invalidate
    // the iterator of a loop still running over the map.
    std::vector<quintptr> gone;
    for (const auto &[key, row] : m_inspectorsForExporter)
        if (!keys.count(key))
            gone.push_back(key);
    for (quintptr key : gone)
        removeInspectorsForExporterKey(key);

    if (!pending) {
        m_currentExporters = exporters;
        return;
    }
    // A row being replaced keeps its place: the old order first, then what is new.
    Exporters next;
    // Matches the same object or an equal one. With A, B, C held and C, A, D coming in, the result
    // is A, C, D; where an equal object comes in, the one already held stays in the list.
    const auto contains = [](const Exporters &list, const ExporterPtr &exporter) {
        return std::any_of(list.begin(), list.end(), [&](const ExporterPtr &e) {
            return e == exporter || exportersAreEqual(e.get(), exporter.get());
        });
    };
    for (const auto &exporter : m_currentExporters)
        if (contains(exporters, exporter))
            next.push_back(exporter);
    for (const auto &exporter : exporters)
        if (!contains(next, exporter))
            next.push_back(exporter);
    m_currentExporters = std::move(next);
}

QMCanvasExportInspectorController *QMCanvasExportersController::inspectorForExporter(const ExporterPtr &exporter)
{
    // The reference points into the map: a new key gets a null entry there, and the row made below
    // is stored through it.
    QMCanvasExportInspectorController *&row = m_inspectorsForExporter[keyOf(exporter)];
    if (!row) {
        row = new QMCanvasExportInspectorController(exporter, this, m_panel);
        row->setInspectorViewController(m_panel);
    }
    return row;
}

std::vector<QMCanvasExportInspectorController *> QMCanvasExportersController::inspectorControllers()
{
    std::vector<QMCanvasExportInspectorController *> rows;
    for (const auto &exporter : m_currentExporters)
        rows.push_back(inspectorForExporter(exporter));
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i]->view()->setDesiredHeight(i + 1 == rows.size() ? 32 : QMCanvasExportInspectorController::kRowHeight);
    return rows;
}

void QMCanvasExportersController::removeInspectorsForExporterKey(quintptr key)
{
    const auto found = m_inspectorsForExporter.find(key);
    if (found == m_inspectorsForExporter.end()) {
        qm::Logger::log(QStringLiteral("ASSERT FAILED: %1").arg(QStringLiteral("The inspectors for such Exporter do not exist.")));
        return;
    }
    QMCanvasExportInspectorController *row = found->second;
    m_inspectorsForExporter.erase(found);
    // The row is emptied and its view leaves the widget tree at once, since the row object itself
    // lives on until the event loop deletes it.
    row->setItems(nullptr);
    row->view()->hide();
    row->view()->setParent(nullptr);
    // Its own button may be what is running now.
    row->deleteLater();
}

void QMCanvasExportersController::replaceExporter(const ExporterPtr &oldExporter, const ExporterPtr &newExporter)
{
    // Searches for the same object, not an equal one, so the caller must pass the instance held in
    // the current list.
    const auto at = std::find(m_currentExporters.begin(), m_currentExporters.end(), oldExporter);
    if (at == m_currentExporters.end()) {
        qm::Logger::log(QStringLiteral("ASSERT FAILED: %1").arg(QStringLiteral("Can't replace the exporter because it is not present.")));
        return;
    }
    const auto found = m_inspectorsForExporter.find(keyOf(oldExporter));
    if (found != m_inspectorsForExporter.end()) {
        QMCanvasExportInspectorController *row = found->second;
        // Erasing before inserting leaves one entry for the row even when the old and the new
        // exporter share a key.
        m_inspectorsForExporter.erase(found);
        row->setExporter(newExporter);
        m_inspectorsForExporter[keyOf(newExporter)] = row;
    }
    *at = newExporter;
}

void QMCanvasExportersController::beginExplicitInspectorSubstitution()
{
    // A plain flag, not a count: the first end call finishes the substitution however many begin
    // calls came before.
    m_isExplicitInspectorSubsitutionPending = true;
    if (m_panel)
        m_panel->setExplicitInspectorSubstitutionPending(true);
}

void QMCanvasExportersController::endExplicitInspectorSubstitution()
{
    m_isExplicitInspectorSubsitutionPending = false;
    if (m_panel)
        m_panel->setExplicitInspectorSubstitutionPending(false);
}

void QMCanvasExportersController::showSettingsOfExporter(const ExporterPtr &exporter)
{
    // Looks the row up without making one, so an exporter that has no row yet shows nothing.
    const auto found = m_inspectorsForExporter.find(keyOf(exporter));
    if (found != m_inspectorsForExporter.end())
        found->second->showExporterSettings();
}

void QMCanvasExportersController::documentDidChange(const QMDocumentChanges &changes)
{
    // A row shows one canvas's identifier, or merges equal exporters of several: any rename
    // may retitle any row.
    if (changes.canvasesWithChangedName.empty())
        return;
    for (const auto &[key, row] : m_inspectorsForExporter)
        row->update();
}
