/*
 * Lays out six springs around the centre of the view, draws them turned by the group rotation and
 * sends clicks to them. The button frames stay unturned: drawControl() rotates the context, and
 * mousePressEvent() turns the pointer back by the same angle before it looks for a button.
 * Bindings feed in the enabled state, the rotation and the frame compatibility, and each setter
 * repaints or lays out again as needed. The press is held in m_tracked until the left button goes
 * up.
 */
#include "ui/controls/QMStringButtonView.h"

#include <cmath>
#include <numbers>

#include <QMouseEvent>

#include "artwork/QMArtworkDrawing.h"
#include "artwork/QMStylebook.h"
#include "platform/BezierPath.h"
#include "platform/DrawingContext.h"
#include "theme/QMStyle.h"
#include "ui/controls/QMBinding.h"
#include "ui/controls/QMControlDrawing.h"
#include "ui/controls/QMObjectController.h"
#include "ui/controls/QMStringButton.h"

QMStringButtonView::QMStringButtonView(QWidget *parent)
    : QMControlView(parent), m_left(new QMStringButton(this)), m_right(new QMStringButton(this)),
      m_top(new QMStringButton(this)), m_bottom(new QMStringButton(this)), m_width(new QMStringButton(this)),
      m_height(new QMStringButton(this))
{
    resize(80, 80);
    // The buttons cannot repaint themselves, so a click on one redraws the whole view.
    for (QMStringButton *button : {m_left, m_right, m_top, m_bottom, m_width, m_height})
        connect(button, &QMStringButton::clicked, this, qOverload<>(&QWidget::update));
    // Called directly because Qt holds back the resize event of a widget that is not yet shown.
    configureButtons();
}

// The bindings may belong to another owner that outlives this view, and their callbacks capture
// this, so they must go now. A QPointer whose binding has already ended is null, and deleting null
// does nothing.
QMStringButtonView::~QMStringButtonView()
{
    for (const QPointer<QMBinding> &binding : m_bindings)
        delete binding.data();
}

void QMStringButtonView::bind(QMObjectController *target, const QString &enabledKeyPath, QObject *owner)
{
    if (!owner)
        owner = this;
    // Bindings of an earlier owner that ended are gone already.
    std::erase_if(m_bindings, [](const QPointer<QMBinding> &binding) { return !binding; });
    QMBinding::Options enabled;
    // A selection with differing values leaves the control enabled, as does a null value in the
    // callback below.
    enabled.multipleValuesPlaceholder = true;
    m_bindings.emplace_back(new QMBinding(owner, target, enabledKeyPath, [this](const qm::Value &v) { setEnabled(v.isNull() || v.toBool()); },
                  enabled));
    // Zero stands in for whatever cannot be read as one value: the picture is then unturned, and a
    // compatibility of 0 hides the view.
    QMBinding::Options zero;
    zero.multipleValuesPlaceholder = 0;
    zero.noSelectionPlaceholder = 0;
    zero.nullPlaceholder = 0;
    zero.notApplicablePlaceholder = 0;
    m_bindings.emplace_back(new QMBinding(owner, target, QMObjectController::selectionPrefix() + QStringLiteral("globalRotationOfGroup"),
                  [this](const qm::Value &v) { setRotation(v.toDouble()); }, zero));
    m_bindings.emplace_back(new QMBinding(owner, target, QMObjectController::selectionPrefix() + QStringLiteral("frameCompatibility"),
                  [this](const qm::Value &v) { setFrameCompatibility(int(v.toInt())); }, zero));
}

void QMStringButtonView::setShapeView(bool on)
{
    if (on == m_shapeView)
        return;
    m_shapeView = on;
    configureButtons();
    update();
}

void QMStringButtonView::setFrameCompatibility(int compatibility)
{
    if (compatibility == m_frameCompatibility)
        return;
    m_frameCompatibility = compatibility;
    configureButtons();
    setVisible(compatibility != 0);
    update();
}

void QMStringButtonView::setRotation(double degrees)
{
    // A NaN or infinite angle would spoil both the drawing transform and the hit test.
    m_rotation = std::isfinite(degrees) ? degrees : 0;
    update();
}

void QMStringButtonView::resizeEvent(QResizeEvent *event)
{
    QMControlView::resizeEvent(event);
    configureButtons();
}

void QMStringButtonView::changeEvent(QEvent *event)
{
    QMControlView::changeEvent(event);
    // The buttons are plain QObjects, so Qt does not pass the enabled state down to them.
    if (event->type() == QEvent::EnabledChange)
        for (QMStringButton *button : {m_left, m_right, m_top, m_bottom, m_width, m_height})
            button->setEnabled(isEnabled());
}

// Places the springs symmetrically about the centre. The outer ones end 27.5 from it in both modes
// (13 + 14.5 or 21 + 6.5), so the mode changes only how far they reach inwards. Their length must
// stay above the thickness, since a button takes its direction from the longer side.
void QMStringButtonView::configureButtons()
{
    const qm::Point c{bounds().midX(), bounds().midY()};
    const bool shape = isShapeMode();
    const int coils = shape ? 2 : 4;
    const double thickness = 9;
    const double length = shape ? 13 : 21;
    const double gap = shape ? 14.5 : 6.5;
    m_left->setFrame({c.x - length - gap, c.y - thickness / 2, length, thickness});
    m_right->setFrame({c.x + gap, c.y - thickness / 2, length, thickness});
    m_top->setFrame({c.x - thickness / 2, c.y + gap, thickness, length});
    m_bottom->setFrame({c.x - thickness / 2, c.y - length - gap, thickness, length});
    for (QMStringButton *button : {m_left, m_right, m_top, m_bottom})
        button->setStringLength(coils);
    // The inner springs span the inner shape; their coils stay as set.
    const qm::Rect inner = innerShapeRect();
    // Leaves 4 free at each end inside the inner shape, hence 8 off the length.
    m_width->setFrame({inner.minX() + 4, c.y - thickness / 2, inner.width() - 8, thickness});
    m_height->setFrame({c.x - thickness / 2, inner.minY() + 4, thickness, inner.height() - 8});
}

// Rotates the point about the centre by the negative angle. With a rotation of 90, a point 10 to
// the right of the centre becomes one 10 below it, which finds the bottom spring, the one drawn
// there.
qm::Point QMStringButtonView::unturned(qm::Point p) const
{
    const qm::Point c{bounds().midX(), bounds().midY()};
    const double a = -m_rotation * std::numbers::pi / 180;
    const double dx = p.x - c.x;
    const double dy = p.y - c.y;
    return {c.x + dx * std::cos(a) - dy * std::sin(a), c.y + dx * std::sin(a) + dy * std::cos(a)};
}

// Expects an unturned point and does not return null. The diagonals through the centre cut the
// view into four wedges, so a click need not hit the spring itself; inside the inner shape they
// choose between width and height. A point exactly on a diagonal counts as vertical.
QMStringButton *QMStringButtonView::buttonForPoint(qm::Point p) const
{
    const qm::Point c{bounds().midX(), bounds().midY()};
    const double dx = p.x - c.x;
    const double dy = p.y - c.y;
    if (isShapeMode() && innerShapeRect().contains(p))
        return std::abs(dx) > std::abs(dy) ? m_width : m_height;
    if (std::abs(dx) > std::abs(dy))
        return dx > 0 ? m_right : m_left;
    return dy > 0 ? m_top : m_bottom;
}

bool QMStringButtonView::insideBounds(const QMouseEvent *event) const
{
    // Tests the whole unturned widget, not the spring, so a drag across other springs keeps the
    // pressed one lit and still clicks it.
    return rect().contains(event->position().toPoint());
}

void QMStringButtonView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !isEnabled())
        return;
    const qm::Point p = unturned(QMControlDrawing::viewPoint(this, QMControlDrawing::screenPoint(event), isFlipped()));
    m_tracked = buttonForPoint(p);
    m_tracked->setHighlighted(true);
    update();
}

void QMStringButtonView::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_tracked)
        return;
    m_tracked->setHighlighted(insideBounds(event));
    update();
}

void QMStringButtonView::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_tracked || event->button() != Qt::LeftButton)
        return;
    QMStringButton *button = m_tracked;
    // Cleared before performClick() so that slots on clicked find no press in progress.
    m_tracked = nullptr;
    button->setHighlighted(false);
    if (insideBounds(event))
        button->performClick();
    update();
}

void QMStringButtonView::drawControl(qm::DrawingContext &c, const qm::Rect &) const
{
    const bool enabled = isEnabled();
    const qm::Rect b = bounds();
    const qm::Point centre{b.midX(), b.midY()};
    c.saveGState();
    // Moving the centre to the origin and back makes the rotation turn about the centre instead of
    // the corner.
    c.translateCTM(centre.x, centre.y);
    c.rotateCTM(m_rotation * std::numbers::pi / 180);
    c.translateCTM(-centre.x, -centre.y);
    c.setAlpha(enabled ? 1.0 : 0.5);
    c.beginTransparencyLayer();
    const bool shape = isShapeMode();
    // Decided at each drawing, and needed before the loop below, which skips hidden buttons.
    m_width->setHidden(!shape);
    m_height->setHidden(!shape);
    if (shape) {
        const qm::BezierPath inner = qm::BezierPath::rect(innerShapeRect());
        QMArtworkDrawing::fillWithGradient(c, inner, QMStylebook::inspectorButtonGradient(), 90);
        QMArtworkDrawing::stroke(c, inner, QMStylebook::buttonSymbolColor(), 1);
    } else if (m_frameCompatibility == 1) {
        // A circle of radius 4 with a cross reaching 5 from the centre, so the arms stick out by
        // 1.
        qm::BezierPath mark = qm::BezierPath::oval({centre.x - 4, centre.y - 4, 8, 8});
        mark.moveTo({centre.x - 5, centre.y});
        mark.lineTo({centre.x + 5, centre.y});
        mark.moveTo({centre.x, centre.y - 5});
        mark.lineTo({centre.x, centre.y + 5});
        QMArtworkDrawing::stroke(c, mark, QMStyle::rotationStrokeColor(), 1);
    } else {
        const double r = QMStyle::controlPointRadius();
        const qm::BezierPath dot = qm::BezierPath::oval({centre.x - r, centre.y - r, 2 * r, 2 * r});
        QMArtworkDrawing::fill(c, dot, QMStyle::controlPointFillColor());
        QMArtworkDrawing::stroke(c, dot, QMStyle::selectedControlPointStrokeColor(), 4);
    }
    c.saveGState();
    c.setStrokeColor(QMStyle::originStrokeColor());
    c.setLineWidth(enabled ? 1 : 0.75);
    c.setLineDash(0.5, {2, 2});
    c.strokePath(qm::BezierPath::rect(b.insetBy(2.5, 2.5)));
    c.restoreGState();
    // The layer holds the centre mark and the dashed border; the springs come after it, each
    // setting its own alpha in draw().
    c.endTransparencyLayer();
    for (QMStringButton *button : {m_left, m_right, m_top, m_bottom, m_width, m_height}) {
        if (button->isHidden())
            continue;
        // Each button draws from (0, 0), so the origin moves to its frame and is put back for the
        // next one.
        c.saveGState();
        c.translateCTM(button->frame().minX(), button->frame().minY());
        button->draw(c);
        c.restoreGState();
    }
    c.restoreGState();
}
