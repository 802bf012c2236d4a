/*
 * Sizes, focuses and paints a push button whose look comes from QMStylebook. The whole button is
 * drawn there from the widget's size, its title and whether it is held down.
 */
#include "ui/shell/QMExportButton.h"

#include <algorithm>
#include <cmath>

#include <QMouseEvent>

#include "artwork/QMArtworkDrawing.h"
#include "artwork/QMStylebook.h"
#include "platform/TextLayout.h"
#include "ui/controls/QMControlDrawing.h"

QSize QMExportButton::sizeHint() const
{
    // Measured in the font drawExportButton uses. The title is centred, then lowered by 5:
    // the room under it holds those 5 and the border.
    qm::TextAttributes attributes;
    attributes.font = QMArtworkDrawing::namedFont(QStringLiteral("AvenirNext-DemiBold"), 20);
    const qm::Rect title = qm::TextLayout(qm::AttributedString(text(), attributes)).usedRect();
    // A title measuring 70.2 by 27.3 gives 71 + 32 = 103 by 28 + 14 = 42; a very short one stops
    // at 90 wide.
    return {std::max(90, int(std::ceil(title.width())) + 32), std::max(28, int(std::ceil(title.height())) + 2 * (5 + 2))};
}

void QMExportButton::mouseReleaseEvent(QMouseEvent *event)
{
    // Must come before the base call, which emits clicked: its handlers then run after the focus
    // has moved.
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
