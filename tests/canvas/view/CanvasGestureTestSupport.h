#pragma once

#include <QKeyEvent>

#include "CanvasViewTestSupport.h"
#include "document/QMUndoManager.h"

// A canvas view driven by mouse and key events whose pointer and modifier keys come from
// the test: each event first sets where the pointer is, as the live sources would.
class CanvasGestureTest : public CanvasViewTest {
protected:
    void SetUp() override
    {
        CanvasViewTest::SetUp();
        setCanvasSize(400, 300);
        view->setTargetZoom(1);
        view->setZoom(1);
        view->setOffset({200, 150});
        view->scrollToOffset();
        view->setPointerProvider([this] { return pointer; });
        desk->setSingleSelectedCanvas(canvas);
        commit();
        resetUndo(*document);
    }

    // The widget point of a canvas point.
    QPointF at(qm::Point point, const QMCanvas *on = nullptr) const
    {
        return view->widgetPointForViewPoint(view->geometry()->viewPointForModelPoint(point, on ? *on : *canvas));
    }
    void send(QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        QMouseEvent event(type, pointer, view->mapToGlobal(pointer), button, buttons, modifiers);
        QCoreApplication::sendEvent(view.get(), &event);
    }
    // The widget point of a desk point.
    QPointF atDesk(qm::Point point) const
    {
        return view->widgetPointForViewPoint(view->geometry()->viewPointForModelPoint(point));
    }
    void pressAt(QPointF widgetPoint, int clicks = 1)
    {
        pointer = widgetPoint;
        send(clicks == 2 ? QEvent::MouseButtonDblClick : QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
    }
    void moveToAt(QPointF widgetPoint)
    {
        pointer = widgetPoint;
        send(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton);
    }
    void press(qm::Point point, const QMCanvas *on = nullptr, int clicks = 1) { pressAt(at(point, on), clicks); }
    void moveTo(qm::Point point, const QMCanvas *on = nullptr) { moveToAt(at(point, on)); }
    void release() { send(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton); }
    void click(qm::Point point, const QMCanvas *on = nullptr)
    {
        press(point, on);
        release();
    }
    void drag(qm::Point from, qm::Point to, const QMCanvas *on = nullptr)
    {
        press(from, on);
        moveTo({(from.x + to.x) / 2, (from.y + to.y) / 2}, on);
        moveTo(to, on);
        release();
    }
    // Presses or releases the key of one modifier; the view hears it as a key event.
    void setKeys(Qt::KeyboardModifiers keys, int key)
    {
        const bool down = keys & ~modifiers;
        modifiers = keys;
        QKeyEvent event(down ? QEvent::KeyPress : QEvent::KeyRelease, key, keys);
        QCoreApplication::sendEvent(view.get(), &event);
    }
    QString undoName() const { return document->undoManager()->undoActionName(); }
    std::vector<QMGraphic *> selected(const QMCanvas *on = nullptr) const
    {
        std::vector<QMGraphic *> graphics;
        for (const auto &graphic : (on ? *on : *canvas).selection())
            graphics.push_back(graphic.get());
        return graphics;
    }
    std::size_t numberOfGraphics(const QMCanvas *on = nullptr) const
    {
        return (on ? *on : *canvas).rootGroup()->shapesAndGroupsAndFrames().size();
    }

    QPointF pointer;
};
