#include "ui/inspectors/QMInspectorHeaderLabel.h"

#include <QMouseEvent>
#include <QPaintEvent>

#include "artwork/QMStylebook.h"
#include "ui/controls/QMControlDrawing.h"

QMInspectorHeaderLabel::QMInspectorHeaderLabel(const QString &text, QWidget *parent) : QWidget(parent), m_text(text) {}

void QMInspectorHeaderLabel::setText(const QString &text)
{
    m_text = text;
    update();
}

void QMInspectorHeaderLabel::paintEvent(QPaintEvent *event)
{
    QMControlDrawing::paint(this, false, event->rect(), [this](qm::DrawingContext &c, const qm::Rect &) {
        QMStylebook::drawInspectorHeaderLabel(c, {0, 0, double(width()), double(height())}, m_text);
    });
}

void QMInspectorHeaderLabel::mousePressEvent(QMouseEvent *event)
{
    if (!m_forwarder.press(event, m_target))
        QWidget::mousePressEvent(event);
}

void QMInspectorHeaderLabel::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_forwarder.release(event))
        QWidget::mouseReleaseEvent(event);
}
