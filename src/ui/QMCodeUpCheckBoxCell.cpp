/*
 * Renders a two-state button entirely by hand. Painting passes the button's pressed and checked
 * states to a static function, which builds the picture from back to front: shadowed body,
 * gradient, inner shadow and border, symbol, and last the pressed tint. Coordinates are y-up
 * points, so a larger y is higher on screen.
 */
#include "ui/QMCodeUpCheckBoxCell.h"

#include <cmath>

#include <QPainter>

#include "foundation/BezierPathInnerShadow.h"
#include "platform/DrawingContext.h"
#include "platform/qt/QtImage.h"
#include "theme/QMStyle.h"

QMCodeUpCheckBoxCell::QMCodeUpCheckBoxCell(QWidget *parent) : QAbstractButton(parent)
{
    // Lets a click flip isChecked(), which selects the symbol's on or off form.
    setCheckable(true);
}

QSize QMCodeUpCheckBoxCell::sizeHint() const
{
    return {24, 22};
}

QImage QMCodeUpCheckBoxCell::toggleImage(QSize size, bool highlighted, bool on, double scale)
{
    const double w = size.width(), h = size.height();
    // Rounds up so a fractional scale loses no edge: 22 points at 1.25 are 27.5 pixels, hence 28.
    auto context = qm::DrawingContext::makeBitmap(int(std::ceil(w * scale)), int(std::ceil(h * scale)), scale);
    if (!context)
        return {};
    qm::DrawingContext &c = *context;

    // The body: the frame inset by 2, one point smaller and half a point off, for crisp edges.
    const qm::Rect body(1.5, 2.5, w - 5, h - 5);
    const qm::BezierPath bodyPath = qm::BezierPath::roundedRect(body, 3, 3);
    c.saveGState();
    if (!highlighted) {
        // This fill is there to cast the shadow; the gradient then covers the fill itself.
        c.setShadow(QMStyle::controlButtonShadow());
        c.setFillColor(QMStyle::controlButtonShadow().color);
    }
    c.fillPath(bodyPath);
    c.restoreGState();
    c.saveGState();
    c.clipToPath(bodyPath);
    c.drawLinearGradient(QMStyle::buttonGradient(), {body.midX(), body.maxY()}, {body.midX(), body.minY()},
                         qm::GradientDrawsBeyondBothEnds);
    c.restoreGState();
    c.saveGState();
    qm::drawInnerShadow(bodyPath, c, &QMStyle::highlightInnerShadow());
    c.setStrokeColor(QMStyle::controlBorder());
    c.setLineWidth(1);
    c.strokePath(bodyPath);
    c.restoreGState();

    // The symbol: a dot between brackets.
    const qm::Rect symbol(body.origin.x + 0.5, body.origin.y + 0.5, body.size.width, body.size.height);
    const double left = symbol.origin.x + 3, bottom = symbol.origin.y + 4.5;
    const double right = symbol.origin.x + symbol.size.width - 4;
    // At 24 by 22 the symbol rectangle is (2, 3, 19, 17), so the brackets span y = 7.5 to 14.5
    // when off and only to 11.5 when on.
    const double top = symbol.origin.y + symbol.size.height - 5.5 - (on ? 3 : 0);
    // At the same size trunc(14.5 / 2) + 2.5 = 9.5 when off, between the brackets, and 13.5 when
    // on, above their lowered tops.
    const double dotY = std::trunc((symbol.origin.y + symbol.size.height - 5.5) / 2) + 2.5 + (on ? 4 : 0);
    c.setFillColor(QMStyle::symbolColor());
    c.fillPath(qm::BezierPath::oval({right / 2 + 0.5, dotY, 4, 4}));
    qm::BezierPath brackets;
    brackets.moveTo({left, top});
    brackets.lineTo({left + 3, top});
    brackets.moveTo({left + 3, bottom});
    brackets.lineTo({left + 0.5, bottom});
    brackets.lineTo({left + 0.5, top});
    brackets.moveTo({right - 3, top});
    brackets.lineTo({right - 0.5, top});
    brackets.lineTo({right - 0.5, bottom});
    brackets.lineTo({right - 3, bottom});
    c.setStrokeColor(QMStyle::symbolColor());
    c.setLineWidth(1);
    c.strokePath(brackets);

    if (highlighted) {
        // Darkens only what was drawn.
        c.setBlendMode(qm::BlendMode::SourceAtop);
        // Comes last so the tint covers body and symbol alike.
        c.setFillColor(qm::Color::rgb(0, 0, 0, 0.1));
        c.fillRect({0, 0, w, h});
    }
    return qm::toQImage(c.takeImage().withScale(scale));
}

void QMCodeUpCheckBoxCell::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setOpacity(isEnabled() ? 1.0 : 0.6);
    painter.drawImage(QPointF(0, 0), toggleImage(size(), isDown(), isChecked(), devicePixelRatioF()));
}
