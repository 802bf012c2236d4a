#pragma once

#include <QAbstractButton>
#include <QPointer>

class QMouseEvent;

// Makes a view act as a button's caption: a left press highlights the button, and the
// release, wherever the mouse is then, clicks it once. Shared by the section views, captions
// and header labels.
class QMInspectorClickForwarder {
public:
    // Answers whether the press was taken (a left press with a button to forward to).
    bool press(QMouseEvent *event, QAbstractButton *button);
    // Answers whether the release ended a forwarded press (and clicked the button).
    bool release(QMouseEvent *event);
    bool isTracking() const { return m_button != nullptr; }

private:
    QPointer<QAbstractButton> m_button;
};
