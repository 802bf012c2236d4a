/*
 * Builds the header of the image export box with its plus button and, on a click, adds one new
 * exporter to the selected canvases. The click runs addExporter(), which pools the exporters of
 * those canvases, lets nextAvailableExporterForExporters() pick a suffix none of the pooled PNG
 * exporters has, and appends the result to each canvas. The model changes stay between the
 * document's beginChanges() and endChanges(); the exporter's settings open only after that.
 */
#include "ui/inspectors/QMImageExportToggleInspectorController.h"

#include <set>

#include "document/QMCanvas.h"
#include "document/QMDocument.h"
#include "export/QMCanvasExporterPNG.h"
#include "ui/controls/QMSelectingArrayController.h"
#include "ui/inspectors/QMCanvasExportersController.h"
#include "ui/inspectors/QMExportSignButton.h"
#include "ui/inspectors/QMInspectorView.h"
#include "ui/inspectors/QMInspectorViewController.h"

QMImageExportToggleInspectorController::QMImageExportToggleInspectorController(QObject *parent)
    : QMItemInspectorController(QStringLiteral("QMImageExportToggleInspector"), QStringLiteral("ImageExport"), true,
                                "QMCanvasProtocol", parent)
{
    QMInspectorView *header = view();
    auto *add = new QMExportSignButton(QMExportSignButton::Sign::Plus, header);
    add->setObjectName(QStringLiteral("exportAddButton"));
    add->setToolTip(QStringLiteral("Add Exporter"));
    add->setGeometry(228, 3, 20, 20);
    QObject::connect(add, &QAbstractButton::clicked, this, [this] { addExporter(); });
    m_addButton = add;
}

QMImageExportToggleInspectorController::ExporterPtr QMImageExportToggleInspectorController::nextAvailableExporterForExporters(
    const std::vector<ExporterPtr> &exporters)
{
    // Exporters of other kinds fail the cast, so their suffixes do not block a name.
    std::set<QString> suffixes;
    for (const auto &exporter : exporters)
        if (const auto *png = dynamic_cast<const QMCanvasExporterPNG *>(exporter.get()))
            suffixes.insert(png->suffix());
    const auto make = [](const QString &suffix, double scale) {
        return QMCanvasExporter::exporterWithSuffix<QMCanvasExporterPNG>(suffix, scale, QMCanvasExporter::kScale);
    };
    const QString none = QString(QLatin1String(""));
    if (!suffixes.count(none))
        return make(none, 1);
    if (!suffixes.count(QStringLiteral("@2x")))
        return make(QStringLiteral("@2x"), 2);
    if (!suffixes.count(QStringLiteral("@3x")))
        return make(QStringLiteral("@3x"), 3);
    // Ends at the first gap: with "_1" and "_3" taken it answers "_2".
    for (size_t i = 1;; ++i) {
        const QString suffix = QStringLiteral("_%1").arg(i);
        if (!suffixes.count(suffix))
            return make(suffix, 1);
    }
}

void QMImageExportToggleInspectorController::addExporter()
{
    std::vector<std::shared_ptr<QMCanvas>> canvases;
    if (items())
        for (const auto &object : items()->selectedObjects())
            if (auto canvas = std::dynamic_pointer_cast<QMCanvas>(object))
                canvases.push_back(std::move(canvas));
    // Without items, or with no canvas among them, nothing is changed and no change group is
    // opened.
    if (canvases.empty())
        return;
    QMDocument *document = canvases.front()->owningDocument();
    if (document)
        document->beginChanges();
    const QString box = QStringLiteral("isBoxVisible_imageExport");
    for (const auto &canvas : canvases)
        canvas->setValueForKey(qm::Value(true), box);
    // Pooling the lists makes the suffix free on each canvas at once: if one canvas has the plain
    // exporter and another "@2x", both get "@3x".
    std::vector<ExporterPtr> all;
    for (const auto &canvas : canvases)
        all.insert(all.end(), canvas->exporters().begin(), canvas->exporters().end());
    const ExporterPtr added = nextAvailableExporterForExporters(all);
    for (const auto &canvas : canvases) {
        // The list is edited as a local copy and handed back through setExporters().
        QMCanvas::Objects exporters = canvas->exporters();
        exporters.push_back(added);
        canvas->setExporters(exporters);
    }
    if (document)
        document->endChanges();
    if (QMInspectorViewController *panel = inspectorViewController())
        if (QMCanvasExportersController *keeper = panel->canvasExportersController())
            keeper->showSettingsOfExporter(added);
}
