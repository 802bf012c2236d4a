/*
 * Creates, places and fills the canvases of an import. setCurrentCanvas picks the receiving canvas
 * and resets m_importingGroup and m_importedGraphics; the adding methods then fill it, and
 * finalizeCurrentCanvas sizes it, positions the contents and tells the delegate. Calls must come
 * in that order, since nothing is added without a current canvas. The preferred canvas receives a
 * wrapper group, any other is filled directly. Changes to the desk, to canvas bounds and to the
 * root group pass through undoable.
 */
#include <cmath>

#include "document/QMCanvas.h"
#include "document/QMDesk.h"
#include "document/QMDocument.h"
#include "document/QMUndoManager.h"
#include "graphics/QMGroup.h"
#include "import/QMImporter.h"
#include "import/QMImporterDelegate.h"
#include "import/shapes/ImportNumerics.h"
#include "platform/Logger.h"

namespace {

constexpr double kCanvasGap = 7;

} // namespace

// Null closes the current canvas. A repeated call with the same canvas returns early, so that it
// neither clears m_importedGraphics nor creates a second wrapper; a repeated null still goes on
// while m_isAddingNames is set, so that the name addition gets its matching end.
void QMImporter::setCurrentCanvas(const std::shared_ptr<QMCanvas> &canvas)
{
    if (canvas == m_currentCanvas && (canvas || !m_isAddingNames))
        return;
    if (m_isAddingNames) {
        m_document->endMultipleNamesAddition();
        m_isAddingNames = false;
    }
    m_currentCanvas = canvas;
    if (!canvas) {
        m_ownsCurrentCanvas = false;
        m_importingGroup = nullptr;
        return;
    }
    // The many names of one import are handed out without collisions.
    m_document->beginMultipleNamesAdditionToNamespace(canvas.get());
    m_isAddingNames = true;
    m_importedGraphics.clear();
    m_ownsCurrentCanvas = canvas != m_preferredCanvas;
    m_importingGroup = canvas->rootGroup();
    if (!m_ownsCurrentCanvas) {
        // Into the user's canvas the import lands as one object.
        const QString name = title().isEmpty() ? QStringLiteral("Group") : QStringLiteral("%1 Group").arg(title());
        // The wrapper is added while m_importingGroup is still the root, so it goes through
        // undoable and becomes the sole entry of m_importedGraphics, which finalizeCurrentCanvas
        // looks for. With m_importingGroup changed first, the group would be added to itself.
        std::shared_ptr<QMGroup> wrapper = createGroupWithName(name);
        addGraphicToCanvas(wrapper);
        m_importingGroup = wrapper.get();
    }
}

// Returns null without a selected desk. Name, size and position are set before the canvas joins
// the desk. With desk bounds ending at x 100 and y 80, a canvas 30 high goes to (107, 50), so its
// top is at 80 too.
std::shared_ptr<QMCanvas> QMImporter::createCanvasWithTitle(const QString &title, qm::Size size)
{
    const std::shared_ptr<QMDesk> &desk = m_document->selectedDesk();
    if (!desk)
        return nullptr;
    auto canvas = QMCanvas::canvasWithDesk(desk.get());
    canvas->setOriginType(1);
    if (!title.isEmpty() && title != canvas->name())
        canvas->setName(availableName(QStringLiteral("%1 Canvas").arg(title), false, QStringLiteral("Canvas")));
    if (size.width >= 1 && size.height >= 1)
        resizeCanvas(*canvas, size, false);
    // Right of everything on the desk, top-aligned with it.
    const qm::Rect deskBounds = !m_placementBounds                ? desk->bounds()
                                : desk->lockedBounds() != qm::Rect() ? desk->lockedBounds()
                                : m_placementBounds->isNull()         ? qm::Rect()
                                                                      : *m_placementBounds;
    if (!deskBounds.isNull())
        canvas->setPosition(qm::Point(deskBounds.maxX() + kCanvasGap, deskBounds.maxY() - canvas->height()));
    undoable([&] { desk->addCanvas(canvas); });
    if (m_placementBounds && !canvas->bounds().isEmpty())
        m_placementBounds = m_placementBounds->unionWith(canvas->bounds());
    if (m_delegate)
        m_delegate->importCreatedCanvas(canvas);
    return canvas;
}

// Once m_placementBounds is set, createCanvasWithTitle uses this running union in place of
// desk->bounds(), unless the desk has locked bounds, and extends it by each canvas it adds.
// Canvases with empty bounds are left out.
void QMImporter::beginCanvasPlacementRun()
{
    // The union QMDesk::bounds() makes, from nothing.
    m_placementBounds = qm::Rect::null();
    if (const std::shared_ptr<QMDesk> &desk = m_document->selectedDesk())
        for (const auto &canvas : desk->canvases())
            if (!canvas->bounds().isEmpty())
                m_placementBounds = m_placementBounds->unionWith(canvas->bounds());
}

// Rounds the size up to whole units and keeps the top edge: a canvas at y 10 and 100 high that
// becomes 150 high moves to y -40, and its top stays at 110. A size of zero by zero changes
// nothing.
void QMImporter::resizeCanvas(QMCanvas &canvas, qm::Size size, bool onlyEnlarge)
{
    if (size.width == 0 && size.height == 0)
        return;
    double width = std::ceil(size.width), height = std::ceil(size.height);
    if (onlyEnlarge) {
        width = std::max(width, canvas.width());
        height = std::max(height, canvas.height());
    }
    if (!std::isfinite(width) || !std::isfinite(height))
        return;
    const qm::Rect old = canvas.bounds();
    // The top edge stays where it was.
    undoable([&] { canvas.setBounds(qm::Rect(old.origin.x, old.origin.y - height + old.size.height, width, height)); });
}

// Graphics added to the root are recorded in m_importedGraphics for finalizeCurrentCanvas; those
// going into the wrapper are not, because the wrapper already stands there for them.
void QMImporter::addGraphicToCanvas(const std::shared_ptr<QMGraphic> &graphic)
{
    if (!graphic || !m_currentCanvas)
        return;
    QMGroup *root = m_currentCanvas->rootGroup();
    QMGroup *target = m_importingGroup;
    if (!target) {
        qm::Logger::assertFailed(QStringLiteral("Importing group have to be always defined!"));
        target = root;
    }
    if (target != root) {
        // The wrapper group as a whole is undoable.
        target->addGraphic(graphic);
        return;
    }
    undoable([&] { root->addGraphic(graphic); });
    m_importedGraphics.push_back(graphic);
}

void QMImporter::addGraphicsToCanvas(const GraphicList &graphics)
{
    if (graphics.empty() || !m_currentCanvas)
        return;
    QMGroup *root = m_currentCanvas->rootGroup();
    QMGroup *target = m_importingGroup;
    if (!target) {
        qm::Logger::assertFailed(QStringLiteral("Importing group have to be always defined!"));
        target = root;
    }
    if (target != root) {
        target->addGraphics(graphics);
        return;
    }
    undoable([&] { root->addGraphics(graphics); });
    m_importedGraphics.insert(m_importedGraphics.end(), graphics.begin(), graphics.end());
}

std::shared_ptr<QMGroup> QMImporter::createGroupWithName(const QString &name)
{
    auto group = QMGroup::groupWithCanvas(m_currentCanvas.get());
    if (!name.isEmpty())
        group->setName(availableName(name, true, group->defaultName()));
    return group;
}

// Unwraps or drops the wrapper, closes the canvas, then fits canvas and contents to each other.
// The local copies are taken first, because setCurrentCanvas(nullptr) clears m_importingGroup and
// m_currentCanvas.
void QMImporter::finalizeCurrentCanvas()
{
    if (!m_currentCanvas)
        return;
    const std::shared_ptr<QMCanvas> canvas = m_currentCanvas;
    const bool preferred = canvas == m_preferredCanvas;
    GraphicList graphics = m_importedGraphics;
    QMGroup *root = canvas->rootGroup();
    QMGroup *wrapper = m_importingGroup != root ? m_importingGroup : nullptr;
    const qm::Rect box0 = boundingBoxForGraphics(graphics, true);

    bool emptyWrapper = false;
    if (wrapper && graphics.size() == 1 && graphics.front().get() == wrapper) {
        const auto children = wrapper->shapesAndGroups();
        if (children.size() == 1) {
            // A single imported object lands without a wrapper.
            const std::shared_ptr<QMGraphic> only = children.front();
            wrapper->removeGraphics({only.get()});
            undoable([&] {
                root->removeGraphics({wrapper});
                root->addGraphic(only);
            });
            graphics = {only};
        } else if (children.empty() && wrapper->frames().empty()) {
            // Nothing arrived: the user's canvas stays as it was.
            undoable([&] { root->removeGraphics({wrapper}); });
            emptyWrapper = true;
        }
    }
    setCurrentCanvas(nullptr);
    if (emptyWrapper)
        return;

    if (graphics.empty()) {
        // Only a canvas the importer made can be empty: it goes again.
        if (QMDesk *desk = canvas->desk())
            undoable([&] { desk->deleteCanvas(canvas); });
        return;
    }

    const qm::Size ownSize = size();
    const bool ownSizeCounts = !preferred && ownSize.width > 0 && ownSize.height > 0;
    if (ownSizeCounts)
        resizeCanvas(*canvas, ownSize, false);
    else
        resizeCanvas(*canvas, box0.size, preferred);

    // Measured again, since unwrapping and resizing may have changed where the graphics lie after
    // box0 was taken.
    qm::Rect box = boundingBoxForGraphics(graphics, true);
    if (!ownSizeCounts && !box.isNull()) {
        // The contents of a canvas the importer made move to (0, 0). On a preferred canvas 200
        // wide, a box 50 wide wanted around x 190 would start at 165 and is clamped to 150. The
        // resize comes first so that the box fits between the limits.
        qm::Point target;
        if (preferred) {
            // Centred on the preferred position, but inside the canvas.
            target.x = QMClamp(0, std::round(m_preferredPosition.x - box0.size.width / 2),
                               canvas->width() - box0.size.width);
            target.y = QMClamp(0, std::round(m_preferredPosition.y - box0.size.height / 2),
                               canvas->height() - box0.size.height);
        }
        const qm::Point offset(target.x - box.origin.x, target.y - box.origin.y);
        for (const auto &graphic : graphics) {
            if (QMGroup *group = graphic->asGroup())
                group->moveRelativeToAnchorByOffset(offset);
            else
                graphic->moveByOffset(offset);
        }
        box.origin = target;
    }
    if (m_delegate)
        m_delegate->importFinishedCanvas(canvas, graphics, box);
}

// When one of the two names is empty, the other takes its place. A null name space is passed for
// names not bound to the current canvas.
QString QMImporter::availableName(const QString &proposedName, bool inCurrentCanvas, const QString &fallback)
{
    const QString proposal = proposedName.isEmpty() ? fallback : proposedName;
    const QString defaultName = fallback.isEmpty() ? proposedName : fallback;
    const QMCanvas *nameSpace = inCurrentCanvas ? m_currentCanvas.get() : nullptr;
    return m_document->firstAvailableNameForProposedName(proposal, defaultName, nameSpace);
}

// The edges are rounded, not the size: 0.4 to 10.6 becomes 0 to 11, width 11, where rounding the
// width of 10.2 would give 10. An empty list gives the null rectangle.
qm::Rect QMImporter::boundingBoxForGraphics(const GraphicList &graphics, bool integral)
{
    qm::Rect box = qm::Rect::null();
    const QMGraphicCanvas *canvas = graphics.empty() ? nullptr : graphics.front()->canvas();
    for (const auto &graphic : graphics) {
        if (graphic->canvas() != canvas)
            qm::Logger::assertFailed(QStringLiteral("All graphics must be in one common canvas."));
        box = box.unionWith(graphic->rectInCanvasSpace());
    }
    if (!integral || box.isNull())
        return box;
    const double left = std::round(box.minX()), bottom = std::round(box.minY());
    return {left, bottom, std::round(box.maxX()) - left, std::round(box.maxY()) - bottom};
}

// Registration can be disabled several levels deep, so it is enabled as often as needed and the
// count kept: two levels off means two enables and, afterwards, two disables. The destructor of
// Restore does the latter, so it happens even if block throws.
void QMImporter::undoable(const std::function<void()> &block)
{
    QMUndoManager &undo = *m_document->undoManager();
    int enabled = 0;
    while (!undo.isUndoRegistrationEnabled()) {
        undo.enableUndoRegistration();
        ++enabled;
    }
    struct Restore {
        QMUndoManager &undo;
        int count;
        ~Restore()
        {
            for (int i = 0; i < count; ++i)
                undo.disableUndoRegistration();
        }
    } restore{undo, enabled};
    block();
}
