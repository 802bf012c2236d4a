/*
 * Runs one exporter's row: a title button, a delete button and the settings popover. Each action
 * reads the selected canvases afresh and finds the row's exporter in them with sameExporter, so
 * equal exporters in several canvases are handled as one. title() supplies what the button paints.
 * Replacing and deleting rebuild each canvas's exporter list between beginChanges and endChanges
 * on the first canvas's document. The conflict functions compare the file names that exporters
 * would write and search for a suffix that avoids a clash.
 */
#include "ui/inspectors/QMCanvasExportInspectorController.h"

#include <algorithm>
#include <set>

#include <QAbstractButton>
#include <QFontMetrics>
#include <QPainter>
#include <QRegularExpression>

#include "artwork/QMStylebook.h"
#include "document/QMCanvas.h"
#include "document/QMCanvasExporterInterface.h"
#include "document/QMDocument.h"
#include "export/QMCanvasExporter.h"
#include "export/QMCanvasExporterSVG.h"
#include "export/QMCanvasExporterSequence.h"
#include "export/QMCanvasExporterSequenceGIF.h"
#include "platform/Logger.h"
#include "platform/qt/QtImage.h"
#include "ui/controls/QMControlDrawing.h"
#include "ui/controls/QMInterfacePalette.h"
#include "ui/controls/QMPopover.h"
#include "ui/controls/QMSelectingArrayController.h"
#include "ui/inspectors/QMCanvasExportSettingsController.h"
#include "ui/inspectors/QMCanvasExportersController.h"
#include "ui/inspectors/QMExportSignButton.h"
#include "ui/inspectors/QMInspectorView.h"
#include "ui/inspectors/QMInspectorViewController.h"

namespace {

QColor qColorOfExportRow(const qm::Color &c, double alpha = 1)
{
    QColor colour = QMControlDrawing::qColor(c);
    // Scales the colour's own alpha instead of replacing it: 0.8 with a factor of 0.5 gives 0.4.
    colour.setAlphaF(colour.alphaF() * float(alpha));
    return colour;
}

const QMCanvasExporterInterface *exporterInterface(const qm::Archivable *object)
{
    // Gives null for a null object as well as for one that is not an exporter, so callers need a
    // single check.
    return dynamic_cast<const QMCanvasExporterInterface *>(object);
}

bool sameExporter(const qm::Archivable *a, const qm::Archivable *b)
{
    // One shared object, or two nulls, match at once. Otherwise the exporters are compared by
    // value, since canvases may hold separate but equal objects.
    if (a == b)
        return true;
    const auto *ea = exporterInterface(a);
    const auto *eb = exporterInterface(b);
    return ea && eb && ea->isEqualToExporter(*eb);
}

// The row's title: the warning icon before the file name, long names shortened in the middle;
// the placeholder of several canvases dimmed.
class ExportRowTitleButton : public QAbstractButton {
public:
    ExportRowTitleButton(QMCanvasExportInspectorController *row, QWidget *parent) : QAbstractButton(parent), m_row(row)
    {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // Asked for at every paint, so the row keeps no copy of the text that could go stale.
        const QMCanvasExportInspectorController::Title title = m_row->title();
        setAccessibleName(title.text);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (isDown())
            painter.fillRect(rect(), QColor(255, 255, 255, 24));
        int x = 2;
        if (title.warning) {
            const QImage icon = qm::toQImage(QMStylebook::imageOfWarningIcon(devicePixelRatioF()));
            const int side = 14;
            painter.drawImage(QRect(x, (height() - side) / 2, side, side), icon);
            x += side + 4;
        }
        const QFontMetrics metrics(font());
        const QRect text(x, 0, width() - x - 2, height());
        QString shown = title.text;
        int dimmed = title.placeholder ? 10 : 0;
        if (metrics.horizontalAdvance(shown) > text.width()) {
            shown = metrics.elidedText(shown, Qt::ElideMiddle, text.width());
            const qsizetype ellipsis = shown.indexOf(QChar(0x2026));
            // Dimming stops at the ellipsis: if it stands at position 6, only six characters are
            // dimmed. Without an ellipsis in the text the count stays as it is.
            if (ellipsis >= 0)
                dimmed = std::min(dimmed, int(ellipsis));
        }
        painter.setPen(qColorOfExportRow(title.color, 0.5));
        // With nothing to dim, the head is empty and the second drawText paints the whole name
        // from the left edge.
        const QString head = shown.left(dimmed);
        painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeft, head);
        painter.setPen(qColorOfExportRow(title.color));
        painter.drawText(text.adjusted(metrics.horizontalAdvance(head), 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
                         shown.mid(dimmed));
    }

private:
    QMCanvasExportInspectorController *m_row;
};

} // namespace

QMCanvasExportInspectorController::QMCanvasExportInspectorController(ExporterPtr exporter,
                                                                     QMCanvasExportersController *keeper,
                                                                     QObject *parent)
    : QMItemInspectorController(QStringLiteral("QMCanvasExportInspector"), QStringLiteral("ImageExport"), false,
                                "QMCanvasProtocol", parent),
      m_exporter(std::move(exporter)), m_keeper(keeper)
{
    QMInspectorView *row = view();
    // The row shows its own controls instead of a section's placeholder.
    for (QWidget *placeholder : row->findChildren<QWidget *>(QStringLiteral("placeholder"), Qt::FindDirectChildrenOnly))
        delete placeholder;
    auto *button = new ExportRowTitleButton(this, row);
    button->setObjectName(QStringLiteral("exportRowButton"));
    button->setGeometry(16, 2, 206, 20);
    QObject::connect(button, &QAbstractButton::clicked, this, [this] { showExporterSettings(); });
    m_button = button;
    auto *remove = new QMExportSignButton(QMExportSignButton::Sign::Minus, row);
    remove->setObjectName(QStringLiteral("exportRowDeleteButton"));
    remove->setToolTip(QStringLiteral("Delete"));
    remove->setGeometry(228, 2, 20, 20);
    QObject::connect(remove, &QAbstractButton::clicked, this, [this] { deleteExporter(); });
    m_deleteButton = remove;
    row->setDesiredHeight(kRowHeight);
    row->resize(row->width(), kRowHeight);
}

QMCanvasExportInspectorController::~QMCanvasExportInspectorController()
{
    // The popover's parent is a window, not this controller, so it would outlive the row unless
    // deleted here.
    delete m_popover.data();
}

void QMCanvasExportInspectorController::setExporter(ExporterPtr exporter)
{
    m_exporter = std::move(exporter);
    update();
}

std::vector<std::shared_ptr<QMCanvas>> QMCanvasExportInspectorController::selectedCanvases() const
{
    std::vector<std::shared_ptr<QMCanvas>> canvases;
    if (!items())
        return canvases;
    // Selected objects that are not canvases are left out. The shared pointers keep the canvases
    // alive while a caller changes them.
    for (const auto &object : items()->selectedObjects())
        if (auto canvas = std::dynamic_pointer_cast<QMCanvas>(object))
            canvases.push_back(std::move(canvas));
    return canvases;
}

QMCanvasExportInspectorController::Title QMCanvasExportInspectorController::title() const
{
    Title title;
    const auto *exporter = exporterInterface(m_exporter.get());
    // Without an exporter the default title is returned and m_textColor keeps its last value.
    if (!exporter)
        return title;
    const auto canvases = selectedCanvases();
    int holders = 0;
    QMCanvas *holder = nullptr;
    for (const auto &canvas : canvases) {
        const auto &set = canvas->exporters();
        // Counts the selected canvases that hold an equal exporter; holder is used below only when
        // there is exactly one.
        if (std::any_of(set.begin(), set.end(), [this](const auto &e) { return sameExporter(e.get(), m_exporter.get()); })) {
            ++holders;
            holder = canvas.get();
        }
    }
    title.placeholder = holders != 1;
    title.text = exporter->filenameForCanvasName(holders == 1 ? holder->identifier() : QStringLiteral("canvasName"));
    // If three canvases are selected and two hold the exporter, the row takes the invalid colour;
    // it is normal only when all of them hold it.
    title.color = holders < int(canvases.size()) ? QMStylebook::invalidColor() : QMStylebook::staticTextColor();
    title.warning = !exporter->isValid();
    m_textColor = title.color;
    return title;
}

void QMCanvasExportInspectorController::update()
{
    // Called only to refresh m_textColor; the button asks for the title again when it paints.
    title();
    if (m_button)
        m_button->update();
}

bool QMCanvasExportInspectorController::isOwnExporter(const qm::Archivable *candidate) const
{
    return sameExporter(candidate, m_exporter.get());
}

QStringList QMCanvasExportInspectorController::fileNamesOfExporter(const QMCanvasExporterInterface &exporter,
                                                                  const QMCanvas &canvas)
{
    const QString identifier = canvas.identifier();
    // The SVG generator names its document after the canvas; the suffix takes no part.
    if (dynamic_cast<const QMCanvasExporterSVG *>(&exporter))
        return {identifier + exporter.extension()};
    const auto *sequence = dynamic_cast<const QMCanvasExporterSequence *>(&exporter);
    // A GIF sequence is also a QMCanvasExporterSequence, but it is named as a single file by the
    // last return.
    if (sequence && !dynamic_cast<const QMCanvasExporterSequenceGIF *>(&exporter)) {
        QStringList names;
        // Frames are numbered from 1, so a count of 3 gives frames 1, 2 and 3. An invalid count
        // gives no names, and such an exporter conflicts with nothing.
        if (sequence->hasValidNumberOfFrames())
            for (std::int64_t i = 1; i <= sequence->numberOfFrames(); ++i)
                names.push_back(sequence->filenameOfFrame(identifier, i));
        return names;
    }
    return {exporter.filenameForCanvasName(identifier)};
}

namespace {

bool writesAnyOf(const QStringList &names, const std::set<QString> &taken)
{
    return std::any_of(names.begin(), names.end(), [&](const QString &name) { return taken.count(name) > 0; });
}

} // namespace

bool QMCanvasExportInspectorController::isConflictForExporter(const QMCanvasExporterInterface &exporter) const
{
    for (const auto &canvas : selectedCanvases()) {
        const QStringList names = fileNamesOfExporter(exporter, *canvas);
        const std::set<QString> wanted(names.begin(), names.end());
        for (const auto &other : canvas->exporters()) {
            const auto *e = exporterInterface(other.get());
            // The row's own exporter does not count against the candidate, nor does the candidate
            // itself if it is already in the canvas.
            if (!e || isOwnExporter(other.get()) || e == &exporter)
                continue;
            if (writesAnyOf(fileNamesOfExporter(*e, *canvas), wanted))
                return true;
        }
    }
    return false;
}

QString QMCanvasExportInspectorController::conflictResolvingSuffixForExporter(const QMCanvasExporterInterface &exporter) const
{
    const auto canvases = selectedCanvases();
    // written[i] holds the names taken in canvases[i], so the two lists must keep the same order.
    // The row's own exporter is counted here too, unlike in isConflictForExporter.
    std::vector<std::set<QString>> written;
    for (const auto &canvas : canvases) {
        std::set<QString> names;
        for (const auto &other : canvas->exporters())
            if (const auto *e = exporterInterface(other.get()))
                for (const QString &name : fileNamesOfExporter(*e, *canvas))
                    names.insert(name);
        written.push_back(std::move(names));
    }
    const auto taken = [&](const QString &suffix) {
        // Tries the suffix on a changed exporter and leaves the given one alone. If no usable
        // exporter comes back, the suffix counts as taken and the search goes on.
        const auto changed = exporter.exporterByChangingSuffix(suffix);
        const auto *candidate = exporterInterface(changed.get());
        if (!candidate)
            return true;
        // A suffix must be free in every selected canvas; one clash rules it out.
        for (size_t i = 0; i < canvases.size(); ++i)
            if (writesAnyOf(fileNamesOfExporter(*candidate, *canvases[i]), written[i]))
                return true;
        return false;
    };
    // The present suffix is preferred, then the suffix without its trailing number, then that base
    // with 2, 3 and so on.
    const QString suffix = exporter.suffix();
    if (!taken(suffix))
        return suffix;
    QString base = suffix;
    // Strips digits and spaces from the end: "-icon 12" becomes "-icon", and the first numbered
    // try is then "-icon2".
    base.remove(QRegularExpression(QStringLiteral("[0-9 ]+$")));
    if (!taken(base))
        return base;
    // Each exporter takes one suffix at most, so a free one comes within their number.
    qsizetype count = 2;
    // Three names in one canvas give a count of 5, so 2 to 5 are tried: four suffixes against
    // three names.
    for (const auto &names : written)
        count += qsizetype(names.size());
    for (qsizetype i = 2; i <= count; ++i) {
        const QString next = base + QString::number(i);
        if (!taken(next))
            return next;
    }
    // Reached when no suffix helps, as for an SVG exporter, whose file name ignores the suffix.
    return suffix;
}

void QMCanvasExportInspectorController::replaceExporterWithExporter(const ExporterPtr &exporter)
{
    // Only logs; the replacement still goes on with a null old exporter.
    if (!m_exporter)
        qm::Logger::log(QStringLiteral("ASSERT FAILED: %1")
                            .arg(QStringLiteral("There should always be an exporter set for the exportInspectorController")));
    if (!exporter || !exporterInterface(exporter.get()))
        return;
    const auto canvases = selectedCanvases();
    // Paired with endExplicitInspectorSubstitution below. Nothing may return in between, or the
    // keeper would stay in the substitution.
    m_keeper->beginExplicitInspectorSubstitution();
    // Held separately, because m_exporter can be changed through setExporter while the loop below
    // still compares against the old one.
    const ExporterPtr old = m_exporter;
    m_keeper->replaceExporter(old, exporter);
    QMDocument *document = canvases.empty() ? nullptr : canvases.front()->owningDocument();
    // Groups the edits of all selected canvases in the first one's document; with no canvas
    // selected there is no document to group in.
    if (document)
        document->beginChanges();
    for (const auto &canvas : canvases) {
        QMCanvas::Objects kept;
        bool merges = false;
        for (const auto &e : canvas->exporters()) {
            if (sameExporter(e.get(), old.get()))
                continue;
            merges = merges || sameExporter(e.get(), exporter.get());
            kept.push_back(e);
        }
        if (merges)
            qm::Logger::log(QStringLiteral("ASSERT FAILED: %1")
                                .arg(QStringLiteral("Trying to replacing exporter with one that already is in the canvas. "
                                                    "This will merge those exporters.")));
        // The new exporter goes to the end: A, B, C with B replaced by D becomes A, C, D. A
        // selected canvas that had no B receives D as well.
        kept.push_back(exporter);
        canvas->setExporters(kept);
    }
    if (document)
        document->endChanges();
    m_keeper->endExplicitInspectorSubstitution();
    update();
}

void QMCanvasExportInspectorController::deleteExporter()
{
    const auto canvases = selectedCanvases();
    // The settings popover edits this exporter, so it closes before the exporter leaves the
    // canvases.
    if (QMPopover *popover = settingsPopover())
        popover->performClose();
    QMDocument *document = canvases.empty() ? nullptr : canvases.front()->owningDocument();
    if (document)
        document->beginChanges();
    for (const auto &canvas : canvases) {
        QMCanvas::Objects kept;
        // Removes by equality, so equal exporters go from every selected canvas in one group of
        // changes; the others keep their order.
        for (const auto &e : canvas->exporters())
            if (!sameExporter(e.get(), m_exporter.get()))
                kept.push_back(e);
        canvas->setExporters(kept);
    }
    if (document)
        document->endChanges();
}

QMPopover *QMCanvasExportInspectorController::settingsPopover() const
{
    // The static cast holds because showExporterSettings stores a QMPopover in m_popover.
    return static_cast<QMPopover *>(m_popover.data());
}

QMCanvasExportSettingsController *QMCanvasExportInspectorController::settingsController() const
{
    QMPopover *popover = settingsPopover();
    return popover ? dynamic_cast<QMCanvasExportSettingsController *>(popover->contentWidget()) : nullptr;
}

void QMCanvasExportInspectorController::showExporterSettings()
{
    const auto canvases = selectedCanvases();
    // An empty selection opens nothing; the call to canvases.front() below depends on this check.
    if (canvases.empty() || !m_button)
        return;
    // A new controller for every opening.
    delete m_popover.data();
    QMInspectorViewController *panel = inspectorViewController();
    // A tool window of the document window: the window's shortcuts (undo) keep working.
    auto *popover = new QMPopover(panel ? panel->window() : m_button->window());
    popover->setObjectName(QStringLiteral("exportSettingsPopover"));
    popover->setAppearance(QMInterfacePalette::popoverAppearance());
    // Its fields take typing.
    popover->setAttribute(Qt::WA_ShowWithoutActivating, false);
    auto *settings = new QMCanvasExportSettingsController(canvases.front()->owningDocument(), this);
    popover->setContentWidget(settings);
    settings->setPopover(popover);
    // Stored before the popover is shown, so settingsPopover() and settingsController() already
    // find it during showing.
    m_popover = popover;
    if (panel)
        panel->addEditorPopover(popover);
    popover->showRelativeToRect(m_button->rect(), m_button, Qt::LeftEdge);
    settings->updatePopover();
}
