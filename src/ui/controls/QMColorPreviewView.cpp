/*
 * Paints from back to front: a shadow, a white frame, then the two colours side by side, each over
 * half the width.
 */
#include "ui/controls/QMColorPreviewView.h"

#include "platform/DrawingContext.h"
#include "theme/QMStyle.h"

QMColorPreviewView::QMColorPreviewView(QWidget *parent) : QMControlView(parent)
{
}

void QMColorPreviewView::setColorA(const qm::Color &color)
{
    m_colorA = color;
    update();
}

void QMColorPreviewView::setColorB(const qm::Color &color)
{
    m_colorB = color;
    update();
}

void QMColorPreviewView::drawControl(qm::DrawingContext &c, const qm::Rect &) const
{
    // The frame stays 2 points inside the bounds, which leaves room for the shadow. At a width of
    // 46 the colours share 40, 20 each.
    const qm::Rect r = bounds().insetBy(3, 3);
    const qm::Rect frame = r.insetBy(-1, -1);
    c.saveGState();
    c.setShadow(QMStyle::pickerRingShadow());
    c.setFillColor(QMStyle::pickerRingShadow().color);
    c.fillRect(frame);
    // Ends the shadow here, so the white frame and the colours cast none.
    c.restoreGState();
    c.setFillColor(qm::Color{1, 1, 1, 1});
    c.fillRect(frame);
    c.setFillColor(m_colorA);
    c.fillRect({r.minX(), r.minY(), r.width() / 2, r.height()});
    c.setFillColor(m_colorB);
    c.fillRect({r.minX() + r.width() / 2, r.minY(), r.width() / 2, r.height()});
}
