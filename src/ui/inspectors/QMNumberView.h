#pragma once

#include <QString>

#include "ui/controls/QMControlView.h"

class QMNumberView;

// Where a number field's pasted text goes: the field does not parse it itself.
class QMNumberViewPasteTarget {
public:
    virtual ~QMNumberViewPasteTarget() = default;
    virtual void dispatchPastedString(const QString &string, QMNumberView *sender) = 0;
};

// A small numeric field: one number with an optional unit, typed into digit by digit, stepped
// with the arrow keys and committed at once (Return, leaving the field, a step), each commit
// sent as valueCommitted. Dragging up or down by more than 10 points changes the value by the
// range per 256 points; Ctrl-scrolling steps it. Format 1 integer, 2 real with three decimals, 3 six hexadecimal digits;
// unit 2 " %", 3 " °", 4 "#", others none. Out-of-range values are clamped.
class QMNumberView : public QMControlView {
    Q_OBJECT

public:
    explicit QMNumberView(QWidget *parent = nullptr);

    double value() const { return m_value; }
    // Clamped to min, then max; sends nothing.
    void setValue(double value);
    // The value at single precision, written into the edited text.
    void setObjectValue(double value);
    double minimum() const { return m_min; }
    double maximum() const { return m_max; }
    void setMinimum(double minimum) { m_min = minimum; }
    void setMaximum(double maximum) { m_max = maximum; }
    int format() const { return m_format; }
    void setFormat(int format);
    int unit() const { return m_unit; }
    void setUnit(int unit);
    void setPasteTarget(QMNumberViewPasteTarget *target) { m_pasteTarget = target; }

    bool isBeingEdited() const { return m_beingEdited; }
    // Entering shows the value with everything selected; leaving reads the text back (an
    // unreadable text commits the minimum) and sends the value, when the user changed the text.
    void setIsBeingEdited(bool editing);
    const QString &editedString() const { return m_editedString; }
    bool isEverythingSelected() const { return m_everythingSelected; }
    QString prefix() const;
    QString suffix() const;
    // What the field shows: prefix, edited text or value, suffix.
    QString displayedString() const;
    void appendCharacter(QChar character);
    void changeValueWithStepUp(bool up);

    static QString stringFromValue(double value, int format);
    // Minus infinity when the text cannot be read.
    static double valueFromString(const QString &string, int format);
    static bool isValidRealString(const QString &string);
    static bool realStringIsTooLong(const QString &string);

    void drawControl(qm::DrawingContext &context, const qm::Rect &dirty) const override;

signals:
    void valueCommitted(QMNumberView *field);

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void commit();

    double m_value = 0;
    double m_min = 0;
    double m_max = 16777216;
    int m_format = 1;
    int m_unit = 3;
    bool m_beingEdited = false;
    bool m_everythingSelected = false;
    // Typed, deleted or stepped since the text was last written from the value.
    bool m_userEdited = false;
    QString m_editedString;
    QMNumberViewPasteTarget *m_pasteTarget = nullptr;
    // A vertical drag: where it started (pointer y, value) and whether it has begun.
    bool m_pressed = false;
    bool m_dragging = false;
    double m_dragY = 0;
    double m_dragValue = 0;
};
