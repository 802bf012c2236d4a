#pragma once

#include <QString>

class QMGraphic;
class QMGraphicContainer;
class QMGraphicDocument;
class QMGizmo;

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

    virtual bool isFlipped() const = 0;
    virtual bool isFlippingInProgress() const = 0;

    virtual void lockAutoresizing() = 0;
    virtual void unlockAutoresizing() = 0;
    virtual bool isAutoresizingInProgress() const = 0;

    // Graphics below their minimal size.
    virtual bool isGraphicInvalid(const QMGraphic &graphic) const = 0;
    virtual void setGraphicInvalid(QMGraphic &graphic, bool invalid) = 0;
};
