#pragma once

#include <memory>
#include <vector>

#include <QPointer>
#include <QString>
#include <QStringList>

#include "platform/Color.h"
#include "ui/inspectors/QMItemInspectorController.h"

class QAbstractButton;
class QMCanvas;
class QMCanvasExportersController;
class QMCanvasExporterInterface;
class QMPopover;
class QMCanvasExportSettingsController;
namespace qm {
class Archivable;
}

// One export row of the inspector: the file name its exporter writes for the selected
// canvases (the pattern of a sequence), in the invalid colour when not every selected canvas
// holds the exporter, with the warning icon when it cannot export. Its button opens the
// settings popover; every edit replaces the exporter in every selected canvas by a changed copy.
class QMCanvasExportInspectorController : public QMItemInspectorController {
public:
    using ExporterPtr = std::shared_ptr<qm::Archivable>;

    QMCanvasExportInspectorController(ExporterPtr exporter, QMCanvasExportersController *keeper,
                                      QObject *parent = nullptr);
    ~QMCanvasExportInspectorController() override;

    const ExporterPtr &exporter() const { return m_exporter; }
    // Only the keeper hands a row a new exporter.
    void setExporter(ExporterPtr exporter);
    QMCanvasExportersController *canvasExportersController() const { return m_keeper; }

    // The selected canvases among the inspected objects.
    std::vector<std::shared_ptr<QMCanvas>> selectedCanvases() const;

    // The title, its colour, whether it shows the placeholder and the warning icon, read now.
    struct Title {
        QString text;
        qm::Color color;
        bool placeholder = false; // the first 10 characters are "canvasName", dimmed
        bool warning = false;
    };
    Title title() const;
    const qm::Color &textColor() const { return m_textColor; }
    // Draws the title again.
    void update();

    // Replaces the row's exporter in every selected canvas, keeping the row in place.
    void replaceExporterWithExporter(const ExporterPtr &exporter);
    void deleteExporter();
    void showExporterSettings();
    QMPopover *settingsPopover() const;
    QMCanvasExportSettingsController *settingsController() const;

    // Whether the exporter would write a file that another exporter of a selected canvas
    // writes. An exporter equal to the row's own counts as the row's own.
    bool isConflictForExporter(const QMCanvasExporterInterface &exporter) const;
    // A suffix with which the exporter's files are unique among the selected canvases' (the
    // row's own exporter counted): its own, else without trailing digits and spaces, else
    // that followed by 2, 3, …
    QString conflictResolvingSuffixForExporter(const QMCanvasExporterInterface &exporter) const;

    // The names an exporter writes for a canvas, whatever its variable: an SVG exporter's
    // document, every frame of a PNG sequence.
    static QStringList fileNamesOfExporter(const QMCanvasExporterInterface &exporter, const QMCanvas &canvas);

    QAbstractButton *button() const { return m_button; }
    QAbstractButton *deleteButton() const { return m_deleteButton; }

    static constexpr int kRowHeight = 24;

private:
    bool isOwnExporter(const qm::Archivable *candidate) const;

    ExporterPtr m_exporter;
    QMCanvasExportersController *m_keeper;
    mutable qm::Color m_textColor;
    QPointer<QAbstractButton> m_button;
    QPointer<QAbstractButton> m_deleteButton;
    QPointer<QWidget> m_popover; // a QMPopover
};
