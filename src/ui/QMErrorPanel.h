#pragma once

#include <QWidget>

#include "expressions/PLError.h"

class QMArrowPanelView;

// The borderless tool window of the error balloon. It never takes the keyboard focus: shown
// without activation and refusing focus, so the editor it points into keeps typing. Its shape
// is the balloon's outline, as a mask, so that it needs no compositor.
class QMErrorPanel : public QWidget {

public:
    explicit QMErrorPanel(QWidget *parent = nullptr);

    QMArrowPanelView *panelView() const { return m_panelView; }
    // Sizes the balloon for the error and hangs it under the rectangle of the view, its arrow's
    // tip under the middle of the rectangle's lower edge.
    void showError(const PLError &error, const QRect &rect, QWidget *view);
    // The panel's frame on the screen for a message of that size and an anchor point.
    static QRect frameForAnchor(QPointF anchor, QSize errorSize);

private:
    QMArrowPanelView *m_panelView;
};
