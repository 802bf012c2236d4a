#pragma once

#include "platform/Point.h"

class QMCanvasView;

// One left-button drag of the canvas view, from the press to the release. The view makes it
// at the press (after whatever the press itself changes), calls step() for every move with
// the button down and, when stepsOnModifierChange(), for every modifier key pressed or
// released, and finish() at the release. Steps read the pointer and the keys from the view
// at that moment. The view wraps the whole press in one undo group, which Escape takes back.
class QMCanvasGesture {
public:
    explicit QMCanvasGesture(QMCanvasView &view) : m_view(view) {}
    virtual ~QMCanvasGesture() = default;
    QMCanvasGesture(const QMCanvasGesture &) = delete;
    QMCanvasGesture &operator=(const QMCanvasGesture &) = delete;

    void step()
    {
        ++m_steps;
        didStep();
    }
    void finish() { didFinish(); }
    // Escape during the drag: the gesture ends without what its release would add (a
    // question, an editor); the view then takes back everything the press changed.
    void cancel() { didCancel(); }
    virtual bool stepsOnModifierChange() const { return true; }
    // Whether its steps move or reshape the selected graphics: the tiles begin their pictures
    // of the other graphics at the press.
    virtual bool modifiesSelection() const { return false; }
    // Readies, once the press is on screen and before the first step, what that step needs
    // (the drag's snap targets), as long as nothing changes meanwhile.
    virtual void prepare() {}
    int numberOfSteps() const { return m_steps; }

protected:
    virtual void didStep() = 0;
    virtual void didFinish() {}
    virtual void didCancel() { didFinish(); }
    QMCanvasView &view() const { return m_view; }
    qm::Point mousePosition() const;
    unsigned modifierFlags() const;
    bool isShiftPressed() const;
    bool isOptionPressed() const;
    bool isCommandPressed() const;

private:
    QMCanvasView &m_view;
    int m_steps = 0;
};
