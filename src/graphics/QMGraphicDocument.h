#pragma once

#include <QSet>
#include <QString>

namespace qm {
class UndoManager;
}
class QMGraphicCanvas;
class QMLibrary;

// What graphics ask of the document that owns their canvas. The document implements it.
class QMGraphicDocument {
public:
    virtual ~QMGraphicDocument() = default;

    virtual qm::UndoManager *undoManager() const = 0;
    virtual QMLibrary *library() const = 0;
    // The first name not used in the namespace (a canvas), formed from the proposal (or the
    // default) with a number appended after a space when needed.
    virtual QString firstAvailableNameForProposedName(const QString &proposedName, const QString &defaultName,
                                                      QMGraphicCanvas *inNamespace) = 0;
    // True while names given in the namespace come from a batch's reserved set, so a graphic
    // still in the tree does not reserve its own name.
    virtual bool isNamingInBatch(QMGraphicCanvas *inNamespace) const
    {
        (void)inNamespace;
        return false;
    }
    virtual int resolutionBehavior() const = 0;
    // Registers its own undo; does nothing when unchanged.
    virtual void setResolutionBehavior(int behavior) = 0;
    virtual QSet<QString> visibleInspectorBoxes() const = 0;
    virtual void setVisibleInspectorBoxes(const QSet<QString> &boxes) = 0;
    virtual bool drawOutlinesOnly() const = 0;
    // The snapping settings.
    virtual bool usePixelGrid() const { return true; }
    virtual bool useGuides() const { return true; }
    // Whether edited beziers show the direction of their contours with arrows.
    virtual bool showContourOrientation() const { return false; }
    // The code-generation target (1 OS X Objective-C, 2 iOS Objective-C, 4 iOS C#, 64 OS X Swift,
    // 128 iOS Swift) and the minimal iOS version times ten: outlines such as rounded corners follow them.
    virtual int operatingSystem() const { return 1; }
    virtual int iosVersion() const { return 70; }
    // iOS 7 and every later version draw rounded rectangles with continuous corners: the
    // canvas, symbol instances and exports all follow this one rule.
    bool isIOS7() const
    {
        const int target = operatingSystem();
        return (target == 2 || target == 4 || target == 128) && iosVersion() >= 70;
    }
};
