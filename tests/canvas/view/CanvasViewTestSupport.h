#pragma once

#include <memory>

#include <QCoreApplication>
#include <QMouseEvent>

#include "canvas/render/RenderTestSupport.h"
#include "canvas/tiles/QMRegion.h"
#include "canvas/view/QMCanvasScrollView.h"
#include "canvas/view/QMCanvasView.h"
#include "document/QMDeskViewSettings.h"
#include "foundation/QMManualClock.h"

// A document shown in a canvas view of a given visible size, driven by the document's own
// change observer, with an animation clock the test advances.
class CanvasViewTest : public RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        document->startObservingChanges();
        view = std::make_unique<QMCanvasView>();
        view->setClock(clock);
        view->setModifierProvider([this] { return modifiers; });
        view->resize(600, 400);
        view->setDocument(document.get());
        view->setDesk(desk);
        view->show();
        settle();
    }
    void TearDown() override
    {
        view.reset();
        RenderTest::TearDown();
    }
    static void settle()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
    // The pointer moves over the widget point, without a button.
    static void movePointer(QWidget &widget, QPointF point)
    {
        QMouseEvent move(QEvent::MouseMove, point, widget.mapToGlobal(point), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(&widget, &move);
    }
    // Runs the running animation to its end.
    void finishAnimation()
    {
        for (int i = 0; i < 100 && view->isAnimating(); ++i)
            clock->advanceTo(clock->now() + 1.0 / 60);
    }
    void selectDesk(const std::shared_ptr<QMDesk> &chosen)
    {
        document->beginChanges();
        document->setSelectedDesk(chosen);
        document->endChanges();
    }

    std::shared_ptr<QMManualClock> clock = std::make_shared<QMManualClock>();
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    std::unique_ptr<QMCanvasView> view;
};
