#include "ui/shell/QMExportButton.h"

#include <QMouseEvent>

#include "artwork/QMStylebook.h"
#include "ui/controls/QMControlDrawing.h"

void QMExportButton::mouseReleaseEvent(QMouseEvent *event)
{
    setFocus(Qt::MouseFocusReason);
    QPushButton::mouseReleaseEvent(event);
}

void QMExportButton::paintEvent(QPaintEvent *event)
{
    const QString title = text();
    const bool highlighted = isDown();
    QMControlDrawing::paint(this, false, event->rect(), [this, title, highlighted](qm::DrawingContext &context, const qm::Rect &) {
        QMStylebook::drawExportButton(context, qm::Rect(0, 0, width(), height()), title, highlighted);
    });
}
