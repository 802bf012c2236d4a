/*
 * Keeps a number as text in a line edit and passes it on by two routes: arrow steps go through
 * m_write, typed text is written when editing finishes. setDoubleValue and parsedDouble convert
 * between number and text. The labels reserve space through text margins computed by
 * frameForValue, so a change of label or size must run updateMargins. Pointer and focus events,
 * including those filtered from the stepper, decide whether the stepper is visible.
 */
#include "ui/controls/QMTextField.h"

#include "ui/controls/QMBinding.h"

#include <algorithm>
#include <cmath>

#include <QKeyEvent>
#include <QLocale>
#include <QPainter>

#include "artwork/QMArtworkDrawing.h"
#include "artwork/QMStylebook.h"
#include "platform/DrawingContext.h"
#include "platform/TextLayout.h"
#include "ui/controls/QMControlDrawing.h"
#include "ui/controls/QMStepper.h"

QMTextField::QMTextField(QWidget *parent) : QLineEdit(parent)
{
    QMControlDrawing::installLivePointer();
    setFrame(false);
    QPalette p = palette();
    p.setColor(QPalette::Base, Qt::transparent);
    p.setColor(QPalette::Text, QMControlDrawing::qColor(QMStylebook::staticTextColor()));
    // A field that does not apply looks it: its text and bezel are dimmed.
    QColor dimmed = QMControlDrawing::qColor(QMStylebook::staticTextColor());
    // The opacity is multiplied, not replaced, so a colour that is already translucent stays in
    // proportion: 0.8 becomes 0.4.
    dimmed.setAlphaF(dimmed.alphaF() * kDisabledAlpha);
    p.setColor(QPalette::Disabled, QPalette::Text, dimmed);
    setPalette(p);
    // Return also finishes editing, so the stepper can disappear while the field still has the
    // focus.
    connect(this, &QLineEdit::editingFinished, this, [this] { setStepperVisible(false); });
}

void QMTextField::setStepper(QMStepper *stepper)
{
    // The old stepper must stop reporting to this field before the pointer to it is overwritten.
    if (m_stepper)
        m_stepper->removeEventFilter(this);
    m_stepper = stepper;
    if (m_stepper)
        m_stepper->installEventFilter(this);
}

void QMTextField::setLabel(const QString &label)
{
    m_label = label;
    updateMargins();
    update();
}

void QMTextField::setRightLabel(const QString &rightLabel)
{
    m_rightLabel = rightLabel;
    // Losing the focus runs the editingFinished handlers, so typed text is dealt with before the
    // margins change.
    if (hasFocus())
        clearFocus();
    updateMargins();
    update();
}

double QMTextField::doubleValue() const
{
    return parsedDouble(text()).value_or(0);
}

std::optional<double> QMTextField::parsedDouble(const QString &text)
{
    bool ok = false;
    // The system notation comes first: under a German locale "1,5" is 1.5 and "1.234" is 1234,
    // because the point groups digits there. The C locale is asked only about text the first call
    // rejects.
    double v = QLocale::system().toDouble(text.trimmed(), &ok);
    if (!ok)
        v = QLocale::c().toDouble(text.trimmed(), &ok);
    // QLocale accepts words such as "inf" and "nan", so a successful conversion still needs the
    // finite check.
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

void QMTextField::setDoubleValue(double value)
{
    setText(m_formatter.stringForObjectValue(value));
}

void QMTextField::writeNumbersTo(QMBinding *binding)
{
    QPointer<QMTextField> guard(this);
    QPointer<QMBinding> live(binding);
    // Replaces any write function set before and, with no second argument, drops the reverse
    // transformer too.
    bindValue([live](double v) {
        if (live)
            live->write(v);
    });
    // The binding is the context object, so the connection ends when the binding is destroyed.
    connect(this, &QLineEdit::editingFinished, binding, [guard, live] {
        // editingFinished also comes when nothing was typed. Only user edits set the modified
        // flag, so tabbing through a field that shows 0.123 for 0.123456 does not write the
        // shortened number back.
        if (!guard || !live || !guard->isModified())
            return;
        // Cleared before writing, so Return followed by loss of focus writes only once.
        guard->setModified(false);
        if (const std::optional<double> v = parsedDouble(guard->text()))
            live->write(*v);
        else
            live->refresh();
    });
}

void QMTextField::bindValue(Write write, Transformer reverseTransformer)
{
    m_write = std::move(write);
    m_reverseTransformer = std::move(reverseTransformer);
}

qm::Rect QMTextField::frameForValue(qm::Size size, const QString &label, const QString &rightLabel)
{
    qm::Rect r(0, 0, size.width, size.height);
    if (!label.isEmpty()) {
        r.origin.x += 14;
        r.size.width -= 14;
    }
    if (!rightLabel.isEmpty()) {
        qm::TextAttributes attributes;
        attributes.font = QMArtworkDrawing::namedFont(QStringLiteral("HelveticaNeue"), QMArtworkDrawing::kSmallSystemFontSize);
        attributes.color = QMStylebook::lighterStaticTextColor();
        qm::AttributedString string(rightLabel, attributes);
        string.setAlignment(qm::TextAlignment::Right);
        const qm::TextLayout layout(string);
        // In a field 60 wide with a left label, the value starts at 14 and has 46 left; a unit
        // text 12.3 wide takes 13 of these, leaving 33.
        r.size.width = std::max(10.0, r.size.width - std::ceil(layout.usedRect().width()));
    }
    return r;
}

void QMTextField::updateMargins()
{
    const qm::Rect value = frameForValue({double(width()), double(height())}, m_label, m_rightLabel);
    // The minimum width of 10 can push the value's right edge past a narrow field, which would
    // make the margin negative; it is then held at 0.
    setTextMargins(int(value.minX()), 0, std::max(0, int(std::floor(width() - value.maxX()))), 0);
}

void QMTextField::drawControl(qm::DrawingContext &c) const
{
    c.setAlpha(isEnabled() ? 1.0 : kDisabledAlpha);
    QMStylebook::drawTextfield(c, qm::Rect(0, 0, width(), height()), m_label, m_rightLabel);
}

void QMTextField::paintEvent(QPaintEvent *event)
{
    // The bezel goes first; the line edit then draws its text over it on a transparent base.
    QMControlDrawing::paint(this, false, event->rect(), [this](qm::DrawingContext &c, const qm::Rect &) { drawControl(c); });
    QLineEdit::paintEvent(event);
}

void QMTextField::resizeEvent(QResizeEvent *event)
{
    QLineEdit::resizeEvent(event);
    updateMargins();
}

bool QMTextField::stepValue(bool up)
{
    if (!m_stepper)
        return false;
    const double d = m_stepper->cell().increment();
    // Each step starts from the displayed text, so a field without a number steps from 0.
    double value = up ? doubleValue() + d : doubleValue() - d;
    // The sum of two short decimals is rounded to the digits they carry, so 0.1 + 0.5 is 0.6.
    value = QLocale::c().toDouble(QLocale::c().toString(value, 'g', 15));
    m_stepper->cell().setTopHighlighted(up);
    m_stepper->cell().setBottomHighlighted(!up);
    m_stepper->update();
    if (m_reverseTransformer)
        value = m_reverseTransformer(value);
    // setText clears the modified flag, so a stepped value is not written a second time when
    // editing finishes. The text comes before the write, so whatever the write makes the field
    // show is not overwritten here.
    setDoubleValue(value);
    if (m_write)
        m_write(value);
    return true;
}

void QMTextField::keyPressEvent(QKeyEvent *event)
{
    const bool up = event->key() == Qt::Key_Up, down = event->key() == Qt::Key_Down;
    // The key is consumed only if a step was made; otherwise the line edit handles it.
    if ((up || down) && hasStepper() && stepValue(up))
        return;
    QLineEdit::keyPressEvent(event);
}

void QMTextField::keyReleaseEvent(QKeyEvent *event)
{
    QLineEdit::keyReleaseEvent(event);
    // A held key sends auto-repeat releases; ignoring them keeps the stepper's half lit until the
    // real one.
    if (event->isAutoRepeat() || !m_stepper)
        return;
    m_stepper->cell().setTopHighlighted(false);
    m_stepper->cell().setBottomHighlighted(false);
    m_stepper->update();
}

QRect QMTextField::hoverRect() const
{
    // A field of 100 by 20 reacts from -3 to 115 across and from -3 to 23 down.
    return rect().adjusted(-3, -3, 3 + 12, 3);
}

bool QMTextField::pointerInHoverRect() const
{
    const qm::Point p = QMControlDrawing::pointerInView(this, true);
    // Rounded down because truncation would turn -3.5 into -3 and count a point outside the left
    // edge as inside.
    return hoverRect().contains(QPoint(int(std::floor(p.x)), int(std::floor(p.y))));
}

void QMTextField::setStepperVisible(bool visible)
{
    if (!isEnabled() || !m_stepper)
        return;
    m_stepper->setVisible(visible);
}

void QMTextField::enterEvent(QEnterEvent *event)
{
    QLineEdit::enterEvent(event);
    setStepperVisible(true);
}

void QMTextField::leaveEvent(QEvent *event)
{
    QLineEdit::leaveEvent(event);
    // Onto the stepper beside it the pointer is still in the field's area.
    if (!pointerInHoverRect() && !hasFocus())
        setStepperVisible(false);
}

void QMTextField::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    setStepperVisible(true);
}

void QMTextField::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    setStepperVisible(false);
}

bool QMTextField::eventFilter(QObject *watched, QEvent *event)
{
    // Covers the pointer leaving by way of the stepper, when the field itself gets no leave event.
    // The event is passed on, not consumed.
    if (watched == m_stepper && event->type() == QEvent::Leave && !hasFocus() && !pointerInHoverRect())
        setStepperVisible(false);
    return QLineEdit::eventFilter(watched, event);
}
