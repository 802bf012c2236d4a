/*
 * Paints a toolbar icon in two passes: the artwork goes into an offscreen bitmap first, and that
 * picture is then drawn on the widget. The bitmap lets a press darken the icon's own pixels alone
 * and lets the opacity apply to the finished picture.
 */
#include "ui/shell/QMSplitViewEnablerButton.h"

#include <QEvent>
#include <QPainter>

#include "artwork/QMStylebook.h"
#include "platform/DrawingContext.h"
#include "platform/qt/QtImage.h"

QMSplitViewEnablerButton::QMSplitViewEnablerButton(const QString &side, QWidget *parent)
    : QAbstractButton(parent), m_side(side)
{
    setObjectName(side == QLatin1String("left") ? QStringLiteral("libraryButton") : QStringLiteral("codeButton"));
    setCheckable(true);
    setFocusPolicy(Qt::NoFocus);
    resize(sizeHint());
}

double QMSplitViewEnablerButton::drawingOpacity() const
{
    return isEnabled() && isActiveWindow() ? 1.0 : 0.6;
}

void QMSplitViewEnablerButton::paintEvent(QPaintEvent *)
{
    const double scale = devicePixelRatioF();
    auto context = qm::DrawingContext::makeBitmapForSize(qm::Size(25, 20), scale);
    if (!context)
        return;
    // The artwork is laid out y down, as a flipped view draws it.
    context->translateCTM(0, 20);
    context->scaleCTM(1, -1);
    if (m_side == QLatin1String("bottom"))
        QMStylebook::drawBottomView(*context, isChecked());
    else if (m_side == QLatin1String("left"))
        QMStylebook::drawLeftView(*context, isChecked());
    QImage picture = qm::toQImage(context->makeImage());
    // Lets the painter below work in points: at scale 2 the 25 by 20 rectangle covers all 50 by 40
    // pixels.
    picture.setDevicePixelRatio(scale);
    if (isDown()) {
        QPainter darken(&picture);
        // SourceAtop keeps the picture's alpha, so transparent pixels stay transparent while the
        // others take about 10 % black (26 of 255).
        darken.setCompositionMode(QPainter::CompositionMode_SourceAtop);
        darken.fillRect(QRectF(0, 0, 25, 20), QColor(0, 0, 0, 26));
    }
    QPainter painter(this);
    painter.setOpacity(drawingOpacity());
    painter.drawImage(QRectF(0, 0, 25, 20), picture);
}

void QMSplitViewEnablerButton::changeEvent(QEvent *event)
{
    QAbstractButton::changeEvent(event);
    // Both events can change what drawingOpacity() returns.
    if (event->type() == QEvent::ActivationChange || event->type() == QEvent::EnabledChange)
        update();
}
