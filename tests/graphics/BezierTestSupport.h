#pragma once

#include <initializer_list>
#include <memory>

#include "PathGraphicTestSupport.h"
#include "PathModelSupport.h"
#include "graphics/QMBezier.h"
#include "graphics/handles/QMMagnetController.h"
#include "library/QMValueProviderExpression.h"
#include "library/QMVariable.h"
#include "platform/ArchiveValue.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"

// The modifier keys the snapping reads while it lives, whatever the machine's keyboard says.
struct HeldModifierKeys {
    explicit HeldModifierKeys(unsigned flags = 0)
        : previous(QMMagnetController::setModifierFlagsProvider([flags] { return flags; }))
    {
    }
    ~HeldModifierKeys() { QMMagnetController::setModifierFlagsProvider(previous); }
    HeldModifierKeys(const HeldModifierKeys &) = delete;
    HeldModifierKeys &operator=(const HeldModifierKeys &) = delete;
    QMMagnetController::ModifierFlagsProvider previous;
};

// Beziers on the path-graphic fixture's canvas, with a number variable v (100) and a point
// variable pv (5, 7) in the library.
struct BezierFixture : PathGraphicFixture {
    BezierFixture()
    {
        QMBezier::registerArchiveClasses();
        v = QMVariable::variableWithName("v", QMVariableKindNumber, &library());
        w = QMVariable::variableWithName("w", QMVariableKindNumber, &library());
        pv = QMVariable::variableWithName("pv", QMVariableKindPoint, &library());
        library().setVariables({v, w, pv});
        v->setDoubleValue(100);
        w->setDoubleValue(1);
        pv->setPointValue({5, 7});
    }

    // A bezier holding the path, its anchor at the path's default corner, undo cleared.
    std::shared_ptr<QMBezier> bezier(const std::shared_ptr<QMPath> &path)
    {
        auto b = make<QMBezier>();
        b->setPath(path);
        b->updateDirtyAnchors();
        settle();
        return b;
    }
    void settle()
    {
        document.m_undo->closeEventGroup();
        document.m_undo->removeAllActions();
    }
    // What the document does when its change batch ends: the anchor returns to the path's
    // bounds corner, and bound constants are re-fitted in the display space that restores.
    static void endBatch(QMBezier &b) { b.updateDirtyAnchors(); }
    static void select(QMBezier &b, std::initializer_list<QMControlPoint> points)
    {
        b.setIsBeingEdited(true);
        b.setSelection(points);
    }
    // The central control point of a path point, positioned as the bezier's path has it.
    static QMControlPoint point(const QMBezier &b, std::int64_t index, std::int64_t contour = 0,
                                std::int32_t type = QMControlPointTypeCentral)
    {
        return pathmodel::cp(*b.path(), index, contour, type);
    }
    // The library reports a changed variable to the graphics that may use it.
    static void change(QMBezier &b, const std::shared_ptr<QMVariable> &variable, double value)
    {
        variable->setDoubleValue(value);
        b.libraryDidChangeValuesOfItems({variable});
    }
    static std::shared_ptr<QMBezier> decode(const QByteArray &data)
    {
        return qm::KeyedUnarchiver::unarchiveObjectWithData(data).toObjectOfClass<QMBezier>();
    }
    static QByteArray encode(const std::shared_ptr<QMBezier> &b)
    {
        return qm::KeyedArchiver::archivedDataWithRootObject(qm::ArchiveValue(b));
    }
    int undoSteps()
    {
        document.m_undo->closeEventGroup();
        int n = 0;
        while (document.m_undo->canUndo()) {
            document.m_undo->undo();
            ++n;
        }
        return n;
    }

    std::shared_ptr<QMVariable> v, w, pv;
};
