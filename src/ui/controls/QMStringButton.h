#pragma once

#include <QObject>

#include "platform/Rect.h"

namespace qm {
class DrawingContext;
}

// One spring of the resizing-constraints control: on draws a coiled spring, off a strut,
// mixed a red dashed line. It lives inside QMStringButtonView, which places, draws and clicks
// it, so the whole picture can turn with the selection's group rotation.
class QMStringButton : public QObject {
    Q_OBJECT

public:
    enum State { Off = 0, On = 1, Mixed = -1 };

    explicit QMStringButton(QObject *parent = nullptr);

    // In the view's coordinates (y up).
    qm::Rect frame() const { return m_frame; }
    void setFrame(const qm::Rect &frame) { m_frame = frame; }
    State state() const { return m_state; }
    void setState(State state) { m_state = state; }
    // On for off and mixed, off for on.
    State nextState() const { return m_state == On ? Off : On; }
    int stringLength() const { return m_stringLength; }
    void setStringLength(int coils) { m_stringLength = coils; }
    double middleLength() const { return m_middleLength; }
    void setMiddleLength(double length) { m_middleLength = length; }
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool on) { m_highlighted = on; }
    bool isHidden() const { return m_hidden; }
    void setHidden(bool hidden) { m_hidden = hidden; }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }

    // Toggles through nextState and sends clicked.
    void performClick();
    // Draws in the frame's own coordinates: (0, 0) at the frame's origin.
    void draw(qm::DrawingContext &context) const;

signals:
    void clicked();

private:
    qm::Rect m_frame;
    State m_state = Off;
    int m_stringLength = 2;
    double m_middleLength = 0;
    bool m_highlighted = false;
    bool m_hidden = false;
    bool m_enabled = true;
};
