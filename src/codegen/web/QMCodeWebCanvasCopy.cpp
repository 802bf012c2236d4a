/*
 * Builds the input for web code generation from a canvas that does not already draw y down from
 * its top-left corner. The canvas is cloned, its origin and orientation are changed on the clone,
 * and the selection is then translated by turning each graphic into a path of indices and walking
 * that path in the clone's tree. The canvas and library handed back share ownership with the
 * clone, so either one keeps it alive. When cloning fails, the result still holds the inputs.
 */
#include "codegen/web/QMCodeWebCanvasCopy.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <QSet>

#include "document/QMCanvas.h"
#include "document/QMCanvasClone.h"
#include "document/QMDocument.h"
#include "graphics/QMGroup.h"
#include "library/QMLibrary.h"

namespace {

// The indices (frames negative) from the root group down to the graphic.
std::vector<int> placeOf(const QMGraphic &graphic)
{
    // Built from the graphic upwards, so each index goes in at the front. The third member of the
    // root's second group gives {1, 2}, and a group's first frame gives -1. The root itself gives
    // an empty path.
    std::vector<int> place;
    const QMGraphic *current = &graphic;
    while (auto *group = current->group() ? current->group()->asGroup() : nullptr) {
        const auto &members = group->shapesAndGroups();
        const auto &frames = group->frames();
        const auto same = [current](const QMGraphic::Ptr &g) { return g.get() == current; };
        if (auto it = std::find_if(members.begin(), members.end(), same); it != members.end())
            place.insert(place.begin(), int(it - members.begin()));
        else if (auto f = std::find_if(frames.begin(), frames.end(), same); f != frames.end())
            place.insert(place.begin(), -1 - int(f - frames.begin()));
        else
            return {};
        current = group;
    }
    return place;
}

QMGraphic *graphicAtPlace(QMCanvas &canvas, const std::vector<int> &place)
{
    QMGraphic *current = canvas.rootGroup();
    for (int index : place) {
        auto *group = current ? current->asGroup() : nullptr;
        if (!group)
            return nullptr;
        const auto &list = index >= 0 ? group->shapesAndGroups() : group->frames();
        // Undoes the frame encoding: -1 becomes frame 0 and -3 becomes frame 2.
        const std::size_t i = std::size_t(index >= 0 ? index : -1 - index);
        if (i >= list.size())
            return nullptr;
        current = list[i].get();
    }
    return current;
}

} // namespace

bool QMCodeWebCanvasCopy::drawsFromTopLeft(const QMCanvas &canvas)
{
    const qm::Point origin = canvas.origin();
    return canvas.isFlipped() && std::fabs(origin.x) < 0.001 && std::fabs(origin.y - canvas.height()) < 0.001;
}

QMCodeWebCanvasCopy QMCodeWebCanvasCopy::copyOf(const std::shared_ptr<QMCanvas> &canvas,
                                                const QMCode::GraphicSet &selection,
                                                const std::shared_ptr<QMLibrary> &library, bool replaceSymbols)
{
    QMCodeWebCanvasCopy result{nullptr, canvas, library, selection};
    if (!canvas)
        return result;
    std::shared_ptr<QMCanvasClone> clone =
        QMCanvasClone::cloneOfCanvas(*canvas, nullptr, {}, replaceSymbols, canvas->owningDocument());
    if (!clone || !clone->canvas() || !clone->library())
        return result;
    QMCanvas &copy = *clone->canvas();
    clone->document()->beginChanges();
    copy.setOrigin(qm::Point(0, copy.height()));
    copy.setIsFlipped(true);
    clone->document()->endChanges();
    // The copy has the same tree, but for symbols that became groups of their content.
    QMCode::GraphicSet mapped;
    QSet<const QMGraphic *> selectedCopies;
    for (const QMCode::GraphicPtr &graphic : selection)
        if (QMGraphic *copied = graphicAtPlace(copy, placeOf(*graphic))) {
            mapped.insert(QMCode::GraphicPtr(copied->shared_from_this(), copied));
            selectedCopies.insert(copied);
        }
    // A selected group brings in its descendants at any depth, which covers the content that
    // replaced a selected symbol. The root is left out, so selecting it does not select the whole
    // tree.
    for (const QMGraphic::Ptr &graphic : copy.allGraphics())
        for (QMGraphicContainer *up = graphic->group(); up; up = up->group())
            if (selectedCopies.contains(up) && up != copy.rootGroup()) {
                mapped.insert(graphic);
                break;
            }
    result.clone = clone;
    // The aliasing constructor shares the clone's reference count while pointing at its canvas.
    result.canvas = std::shared_ptr<QMCanvas>(clone, clone->canvas());
    result.library = std::shared_ptr<QMLibrary>(clone, clone->library());
    result.selection = mapped;
    return result;
}
