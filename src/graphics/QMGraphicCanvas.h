#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include <QString>

#include "platform/Size.h"

class QMGraphic;
class QMGraphicContainer;
class QMGraphicDocument;
class QMGizmo;
class QMStaticMagnet;
class QMStaticMagnetIndex;
namespace qm {
class Archivable;
}

// What graphics ask of the canvas whose tree holds them: change reports into the document's
// change batch, selection, flipping, autoresizing locks and invalid graphics. The canvas
// implements it.
class QMGraphicCanvas {
public:
    virtual ~QMGraphicCanvas() = default;

    // None for a canvas without a document.
    virtual QMGraphicDocument *document() const = 0;
    virtual QMGraphicContainer *rootGroup() const = 0;

    // Model changes of a graphic, recorded in the current change batch.
    virtual void graphicWillChange(QMGraphic &graphic) = 0;
    virtual void graphicDidChange(QMGraphic &graphic) = 0;
    virtual void graphicWillChangeName(QMGraphic &graphic, const QString &oldIdentifier,
                                       const QString &newIdentifier) = 0;
    virtual void graphicDidChangeName(QMGraphic &graphic, const QString &oldIdentifier,
                                      const QString &newIdentifier) = 0;
    // Between these, graphics report moves that leave their drawing on the canvas where it was:
    // a group moves its members one way and its anchor the other.
    virtual void beginMovesInPlace() {}
    virtual void endMovesInPlace() {}
    // Changes of the editing interface only.
    virtual void graphicWillChangeInterface(QMGraphic &graphic) = 0;
    virtual void graphicDidChangeInterface(QMGraphic &graphic) = 0;
    // A group's lists of members or its clip change; the canvas records a structure change.
    virtual void groupWillChangeContent(QMGraphic &group) { (void)group; }
    virtual void groupDidChangeContent(QMGraphic &group) { (void)group; }
    virtual void willChangeVariableUsage() = 0;
    virtual void didChangeVariableUsage() = 0;
    // The canvas's own key "originType", announced around moving the root group's anchor.
    virtual void willChangeOriginType() = 0;
    virtual void didChangeOriginType() = 0;

    // One nesting level of the document's change batch.
    virtual void beginChanges() = 0;
    virtual void endChanges() = 0;
    virtual bool isBeingChanged() const = 0;
    // The graphic's deferred key-value notices are flushed when the batch ends.
    virtual void graphicHasPendingKeyChange(QMGraphic &graphic) = 0;

    virtual bool isSelected(const QMGraphic &graphic) const = 0;
    // The handle under the mouse when it belongs to the graphic, else none.
    virtual QMGizmo *hoveredGizmoOfGraphic(const QMGraphic &graphic) const = 0;
    virtual bool isRetina() const = 0;
    virtual bool isUniquelySelected() const = 0;
    virtual bool isInSelection() const = 0;
    // What the editing interface asks; the defaults suit a canvas without a view.
    // The canvas's size in points: its rectangle in canvas space starts at the origin.
    virtual qm::Size size() const { return {}; }
    // The selected graphics, in any order.
    virtual std::vector<QMGraphic *> selectedGraphics() const { return {}; }
    // The group in which the user works; the root group unless the user entered another.
    virtual QMGraphicContainer *activeGroup() const { return rootGroup(); }
    // Replaces the selection (undoable on a canvas with a document).
    virtual void setSelectedGraphics(const std::vector<QMGraphic *> &graphics) { (void)graphics; }

    virtual bool isFlipped() const = 0;
    virtual bool isFlippingInProgress() const = 0;

    virtual void lockAutoresizing() = 0;
    virtual void unlockAutoresizing() = 0;
    virtual bool isAutoresizingInProgress() const = 0;

    // Graphics below their minimal size.
    virtual bool isGraphicInvalid(const QMGraphic &graphic) const = 0;
    virtual void setGraphicInvalid(QMGraphic &graphic, bool invalid) = 0;
    // Empties the set of graphics below their minimal size.
    virtual void clearInvalidGraphics() {}

    // How many graphics are selected.
    virtual std::size_t selectionCount() const { return 0; }
    // Every graphic of the canvas that is neither a group nor a frame.
    virtual std::vector<std::shared_ptr<QMGraphic>> allShapes() const { return {}; }

    // Snap targets of a drag: collected for the dragged graphic at its start, kept for the
    // drag and cleared at its end; the user's guide lines as line targets.
    virtual void updateStaticMagnetsWithGraphic(QMGraphic *graphic) { (void)graphic; }
    // The same, collected when a snap first asks for them: a click that never moves never does.
    virtual void updateStaticMagnetsWithGraphicWhenAsked(QMGraphic *graphic) { updateStaticMagnetsWithGraphic(graphic); }
    virtual std::vector<std::shared_ptr<QMStaticMagnet>> staticMagnets() const { return {}; }
    // The same targets indexed for a drag's snaps, or none where the canvas keeps no index.
    virtual const QMStaticMagnetIndex *indexedStaticMagnets() const { return nullptr; }
    virtual void clearStaticMagnets() {}
    // Reports the unchanged selection again, so the inspector picks its sections anew.
    virtual void forceSelectionChange() {}
    // The user's guides (line targets, archived with the canvas).
    virtual const std::vector<std::shared_ptr<qm::Archivable>> &customLineMagnets() const
    {
        static const std::vector<std::shared_ptr<qm::Archivable>> none;
        return none;
    }
};
