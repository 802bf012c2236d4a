// Cap insets: four cap lines that split a canvas generated as an image into fixed corners and
// stretchable or tiled middle parts.
#include <algorithm>
#include <cmath>

#include "document/QMCanvas.h"
#include "document/QMDesk.h"
#include "document/QMDocument.h"
#include "document/QMUndoManager.h"

// Bit 2 of m_usage decides, so usage 3 passes while 1 and 4 do not; a control-state canvas is
// refused whatever its usage.
bool QMCanvas::supportsCustomCapInsets() const
{
    return !isControlStateCanvas() && (m_usage & 2) != 0;
}

// Cap lines are positions within this rectangle, measured from the canvas origin. A 100 by 50
// canvas with origin (10, 20) gives x -10 to 90 and y -20 to 30. A control-state canvas takes the
// origin as a margin on both sides, which leaves 80 by 10 at (0, 0).
qm::Rect QMCanvas::controlRectInRootGroupSpace() const
{
    const qm::Point o = origin();
    const double w = width();
    const double h = height();
    if (!isControlStateCanvas())
        return qm::Rect(-o.x, -o.y, w, h);
    if (!m_isFlipped)
        return qm::Rect(0, 0, w - 2 * o.x, h - 2 * o.y);
    // The height is negative here: with height 50 and origin y 20 the rectangle starts at y 10
    // with height -10, so y plus height is 0.
    return qm::Rect(0, h - 2 * o.y, w - 2 * o.x, 2 * o.y - h);
}

void QMCanvas::setCapPosition(double QMCanvas::*field, double position, const QString &identifier,
                              void (QMCanvas::*setter)(double))
{
    if (QMUndoManager *undo = undoManager()) {
        // While this key and identifier are coalescing, further calls register nothing, so a drag
        // is undone in one step. The action runs the public setter, which tells the desk and the
        // document again.
        if (!undo->isCoalescingObject(m_key, identifier)) {
            const double old = this->*field;
            undo->registerUndoWithTarget(self(), [old, setter](QMCanvas &canvas) { (canvas.*setter)(old); });
            undo->setActionName(QStringLiteral("Change cap inset"));
            undo->coalesceObject(m_key, identifier);
        }
    }
    canvasWillChangeInterface();
    this->*field = position;
    // The states of one control keep equal cap lines; the desk stops the echo coming back.
    if (m_desk)
        m_desk->capPositionWasChangedInCanvas(this, m_capLeftPosition, m_capRightPosition, m_capTopPosition,
                                              m_capBottomPosition);
    canvasDidChangeInterface();
}

void QMCanvas::setCapLeftPosition(double position)
{
    setCapPosition(&QMCanvas::m_capLeftPosition, position, QStringLiteral("QMSetCapLeftPosition"),
                   &QMCanvas::setCapLeftPosition);
}

void QMCanvas::setCapRightPosition(double position)
{
    setCapPosition(&QMCanvas::m_capRightPosition, position, QStringLiteral("QMSetCapRightPosition"),
                   &QMCanvas::setCapRightPosition);
}

void QMCanvas::setCapTopPosition(double position)
{
    setCapPosition(&QMCanvas::m_capTopPosition, position, QStringLiteral("QMSetCapTopPosition"),
                   &QMCanvas::setCapTopPosition);
}

void QMCanvas::setCapBottomPosition(double position)
{
    setCapPosition(&QMCanvas::m_capBottomPosition, position, QStringLiteral("QMSetCapBottomPosition"),
                   &QMCanvas::setCapBottomPosition);
}

namespace {
// Two dragged positions clamped to [minimum, maximum] and kept at least 1 apart; answers the
// adjusted pair.
std::pair<double, double> adjustedCaps(double a, double b, double minimum, double maximum)
{
    // Rounding comes before clamping, so a fractional limit survives: 9.8 with maximum 9.5 becomes
    // 10, then 9.5.
    a = std::min(maximum, std::max(std::round(a), minimum));
    b = std::min(maximum, std::max(std::round(b), minimum));
    // Of two equal positions the second gives way, downward at the maximum: within 0 to 80, (10,
    // 10) becomes (10, 11) and (80, 80) becomes (80, 79).
    if (a == b)
        b = b == maximum ? b - 1 : b + 1;
    return {a, b};
}
} // namespace

// The arguments may come in either order. The answer is the adjusted cap2, whichever line it
// became, so a caller can follow it past the other line: within 0 to 80, (50, 30) sets left 30 and
// right 50 and answers 30.
double QMCanvas::setVerticalCap1(double cap1, double cap2)
{
    const qm::Rect r = controlRectInRootGroupSpace();
    const auto [a, b] = adjustedCaps(cap1, cap2, r.origin.x, r.origin.x + r.size.width);
    setCapLeftPosition(std::min(a, b));
    setCapRightPosition(std::max(a, b));
    return b;
}

double QMCanvas::setHorizontalCap1(double cap1, double cap2)
{
    const qm::Rect r = controlRectInRootGroupSpace();
    const auto [a, b] = adjustedCaps(cap1, cap2, r.origin.y, r.origin.y + r.size.height);
    setCapTopPosition(std::max(a, b));
    setCapBottomPosition(std::min(a, b));
    return b;
}

void QMCanvas::setDefaultCapPositions()
{
    const qm::Rect r = controlRectInRootGroupSpace();
    setCapLeftPosition(r.origin.x);
    setCapRightPosition(r.origin.x + r.size.width);
    setCapBottomPosition(r.origin.y);
    setCapTopPosition(r.origin.y + r.size.height);
}

// Each line keeps its distance to its own edge. The caller takes o before the canvas changes and
// calls this afterwards: from x 0..100 to 0..60, left 20 stays and right 80 becomes 40.
void QMCanvas::validateCapPositionsUsingOriginalControlRect(const qm::Rect &o)
{
    const qm::Rect n = controlRectInRootGroupSpace();
    double left = m_capLeftPosition - o.origin.x + n.origin.x;
    double right = m_capRightPosition - (o.origin.x + o.size.width) + (n.origin.x + n.size.width);
    // Lines that met or crossed go to their middle, one unit apart. Shrinking to 0..30 turns 20
    // and 80 into 20 and 10, whose middle gives 15 and 16.
    if (!(left < right)) {
        const double m = std::floor((left + right) * 0.5);
        left = std::min(n.origin.x + n.size.width - 1, std::max(m, n.origin.x));
        right = left + 1;
    }
    double bottom = m_capBottomPosition - o.origin.y + n.origin.y;
    double top = m_capTopPosition - (o.origin.y + o.size.height) + (n.origin.y + n.size.height);
    if (!(bottom < top)) {
        const double m = std::floor((bottom + top) * 0.5);
        bottom = std::min(n.origin.y + n.size.height - 1, std::max(m, n.origin.y));
        top = bottom + 1;
    }
    // During undo and redo the registered actions restore the positions; writing computed ones as
    // well would compete with them.
    QMUndoManager *undo = undoManager();
    if ((undo && (undo->isUndoing() || undo->isRedoing())) || m_disableValidationOfCapLines)
        return;
    setCapLeftPosition(left);
    setCapRightPosition(right);
    setCapTopPosition(top);
    setCapBottomPosition(bottom);
}

// Turns the stored position into a distance from the left edge: with origin x 10, position 5 is an
// inset of 15. Bit 1 of m_scissorsMode switches the left and right insets on, bit 2 the top and
// bottom ones.
double QMCanvas::capLeftEffectivePosition() const
{
    if (!(m_scissorsMode & 1))
        return 0;
    return isControlStateCanvas() ? m_capLeftPosition : m_capLeftPosition + origin().x;
}

double QMCanvas::capRightEffectivePosition() const
{
    if (!(m_scissorsMode & 1))
        return 0;
    const qm::Rect r = controlRectInRootGroupSpace();
    return isControlStateCanvas() ? r.size.width - m_capRightPosition
                                  : r.size.width - m_capRightPosition - origin().x;
}

double QMCanvas::capTopEffectivePosition() const
{
    if (!(m_scissorsMode & 2))
        return 0;
    if (!isControlStateCanvas())
        return height() - (origin().y + m_capTopPosition);
    return m_isFlipped ? -m_capTopPosition : controlRectInRootGroupSpace().size.height - m_capTopPosition;
}

double QMCanvas::capBottomEffectivePosition() const
{
    if (!(m_scissorsMode & 2))
        return 0;
    if (!isControlStateCanvas())
        return m_capBottomPosition + origin().y;
    return m_isFlipped ? m_capBottomPosition + controlRectInRootGroupSpace().size.height : m_capBottomPosition;
}

// The scissors mode is not consulted, so an inset set while bit 1 is off is stored but reads back
// as 0.
void QMCanvas::setCapLeftEffectivePosition(double inset)
{
    setCapLeftPosition(controlRectInRootGroupSpace().origin.x + inset);
}

void QMCanvas::setCapRightEffectivePosition(double inset)
{
    const qm::Rect r = controlRectInRootGroupSpace();
    setCapRightPosition(r.origin.x + r.size.width - inset);
}

void QMCanvas::setCapBottomEffectivePosition(double inset)
{
    setCapBottomPosition(controlRectInRootGroupSpace().origin.y + inset);
}

void QMCanvas::setCapTopEffectivePosition(double inset)
{
    const qm::Rect r = controlRectInRootGroupSpace();
    setCapTopPosition(r.origin.y + r.size.height - inset);
}

// A pair that the scissors mode switches off counts as zero, so mode 0 answers true whatever
// positions are stored.
bool QMCanvas::hasZeroCaps() const
{
    return capLeftEffectivePosition() == 0 && capRightEffectivePosition() == 0 && capTopEffectivePosition() == 0
           && capBottomEffectivePosition() == 0;
}

void QMCanvas::setScissorsMode(int mode)
{
    // The old mode is captured before the notices open; they close in the reverse order. Setting
    // the present mode again still announces a change.
    registerUndo(QStringLiteral("Change Scissors Mode"), [old = m_scissorsMode](QMCanvas &canvas) { canvas.setScissorsMode(old); });
    canvasWillChangeInterface();
    codeGenerationAttributeWillChange();
    willChangeValueForKey(QStringLiteral("scissorsMode"));
    m_scissorsMode = mode;
    didChangeValueForKey(QStringLiteral("scissorsMode"));
    codeGenerationAttributeDidChange();
    canvasDidChangeInterface();
}

void QMCanvas::setResizingMode(int mode)
{
    registerUndo(QStringLiteral("Change Resizing Mode"), [old = m_resizingMode](QMCanvas &canvas) { canvas.setResizingMode(old); });
    codeGenerationAttributeWillChange();
    m_resizingMode = mode;
    codeGenerationAttributeDidChange();
}
