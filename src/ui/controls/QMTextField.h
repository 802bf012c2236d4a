#pragma once

#include <functional>
#include <optional>

#include <QLineEdit>
#include <QPointer>

#include "platform/Rect.h"
#include "ui/controls/QMNumberFormatter.h"
#include "ui/controls/QMStepper.h"

class QMBinding;

namespace qm {
class DrawingContext;
}

// The dark text field: the field artwork with a short label on the left (the value starts 14
// points further right) and a unit label on the right (the value ends before it, keeping at
// least 10 points). While enabled it shows its stepper when the pointer is over it (or the
// 12-point strip to its right, where the stepper sits) or it has the focus, and hides it when
// the pointer leaves or editing ends. With a stepper the arrow keys step the value by the
// stepper's increment in double precision, write it through the value binding and light the
// stepper's half until the key goes up.
class QMTextField : public QLineEdit {
    Q_OBJECT

public:
    // How much of its look a disabled field keeps.
    static constexpr double kDisabledAlpha = 0.5;

    explicit QMTextField(QWidget *parent = nullptr);

    QMStepper *stepper() const { return m_stepper; }
    void setStepper(QMStepper *stepper);
    bool hasStepper() const { return m_stepper != nullptr; }

    QString label() const { return m_label; }
    void setLabel(const QString &label);
    QString rightLabel() const { return m_rightLabel; }
    // Ends editing when the field has the focus, so the value area is laid out again.
    void setRightLabel(const QString &rightLabel);

    // The value, 0 when the text is no finite number.
    double doubleValue() const;
    // A number in the user's notation or the C locale's; none for text that is no finite number.
    static std::optional<double> parsedDouble(const QString &text);
    // Shows the value through the field's number formatter (three fraction digits unless set
    // otherwise), so values a computation left a hair off a round number read as that number.
    void setDoubleValue(double value);
    QMNumberFormatter &formatter() { return m_formatter; }

    // The model the field's value is bound to: write receives the model value; a reverse
    // transformer, when given, turns the field's value into the model's.
    using Write = std::function<void(double)>;
    using Transformer = std::function<double(double)>;
    void bindValue(Write write, Transformer reverseTransformer = {});
    // Steps and typed numbers go to the binding (ended with it); a typed text that is no number
    // shows the binding's value again.
    void writeNumbersTo(QMBinding *binding);

    // The value's rectangle in a field of that size (y down, from the top-left).
    static qm::Rect frameForValue(qm::Size size, const QString &label, const QString &rightLabel);
    void drawControl(qm::DrawingContext &context) const;

    // Steps by the stepper's increment, up or down; false without a stepper.
    bool stepValue(bool up);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void updateMargins();
    void setStepperVisible(bool visible);
    // The hover area: the bounds grown by 3 and 12 more to the right (widget coordinates).
    QRect hoverRect() const;
    bool pointerInHoverRect() const;

    QPointer<QMStepper> m_stepper;
    QString m_label, m_rightLabel;
    Write m_write;
    Transformer m_reverseTransformer;
    QMNumberFormatter m_formatter;
};
