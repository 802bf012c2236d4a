#pragma once

#include <functional>
#include <limits>

#include <QString>
#include <QWidget>

#include "platform/Size.h"
#include "ui/controls/QMValueFieldDrag.h"

class QMTableView;
class QMVariable;

namespace qm {
class DrawingContext;
}

// The small number box of the variables table: the number, centred in a rounded box, changes
// as the mouse drags up or down (like a slider without a track). Boxes join into a row or a
// two-by-two block (style: 1 top, 2 bottom, 4 left, 8 right); each draws only its own side's
// rounded corners and a thin separator on shared edges, and a box that grows keeps its right
// edge and pushes its left neighbour. A click that does not drag selects the table row under
// the mouse; the box takes no keys.
class QMTableEditableTextField : public QWidget {

public:
    enum Style : int { Top = 1, Bottom = 2, Left = 4, Right = 8 };
    static constexpr double kInfinity = std::numeric_limits<double>::infinity();

    explicit QMTableEditableTextField(QWidget *parent = nullptr);
    ~QMTableEditableTextField() override;

    double value() const { return m_value; }
    // Stores the number and resizes the box (keeping its right edge).
    void setValue(double value);
    double min() const { return m_min; }
    double max() const { return m_max; }
    void setMin(double min) { m_min = min; }
    void setMax(double max) { m_max = max; }
    double sliderLength() const { return m_sliderLength; }
    void setSliderLength(double length) { m_sliderLength = length; }
    quint64 minFractionDigits() const { return m_minFractionDigits; }
    quint64 maxFractionDigits() const { return m_maxFractionDigits; }
    void setFractionDigits(quint64 min, quint64 max);
    bool usesSignificantDigits() const { return m_usesSignificantDigits; }
    void setUsesSignificantDigits(bool uses) { m_usesSignificantDigits = uses; }
    QString suffix() const { return m_suffix; }
    void setSuffix(const QString &suffix) { m_suffix = suffix; }
    double minWidth() const { return m_minWidth; }
    void setMinWidth(double width) { m_minWidth = width; }
    bool isEditable() const { return m_editable; }
    void setEditable(bool editable);
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    bool isBeingEdited() const { return m_beingEdited; }
    bool isBeingHovered() const { return m_beingHovered; }
    int style() const { return m_style; }
    void setStyle(int style) { m_style = style; update(); }
    QString title() const { return m_title; }
    void setTitle(const QString &title) { m_title = title; }
    QMVariable *variable() const { return m_variable; }
    void setVariable(QMVariable *variable) { m_variable = variable; }
    QMTableEditableTextField *leftTextField() const { return m_leftTextField; }
    void setLeftTextField(QMTableEditableTextField *field) { m_leftTextField = field; }
    QMTableEditableTextField *syncWidthTextField() const { return m_syncWidthTextField; }
    void setSyncWidthTextField(QMTableEditableTextField *field) { m_syncWidthTextField = field; }
    // The target's action: called with the box after each change by dragging.
    void setAction(std::function<void(QMTableEditableTextField *)> action) { m_action = std::move(action); }

    // The shown text: the number with its fraction digits in the user's locale, no grouping,
    // then the suffix.
    QString string() const;
    // Width: the larger of minWidth and the text width + 8 rounded up; height 16.
    qm::Size preferredSize() const;
    // The nearest enclosing table view, or none.
    QMTableView *enclosingTableView() const;
    // The box being dragged, if any (one at a time).
    static QMTableEditableTextField *draggedField();

    QSize sizeHint() const override;
    // The picture at the widget's size (view coordinates, y up).
    void drawControl(qm::DrawingContext &context) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void updateCursor();
    void selectRowAt(const QMouseEvent *event);

    bool m_usesSignificantDigits = false;
    bool m_editable = true;
    bool m_selected = false;
    bool m_beingEdited = false;
    bool m_beingHovered = false;
    bool m_pressed = false;
    int m_style = 0;
    std::function<void(QMTableEditableTextField *)> m_action;
    QMVariable *m_variable = nullptr;
    QString m_title;
    double m_value = 0;
    double m_max = kInfinity;
    double m_min = -kInfinity;
    double m_sliderLength = 100;
    quint64 m_minFractionDigits = 0, m_maxFractionDigits = 2;
    QString m_suffix;
    double m_minWidth = 40;
    QMTableEditableTextField *m_leftTextField = nullptr;
    QMTableEditableTextField *m_syncWidthTextField = nullptr;
    QMValueFieldDrag m_drag{-kInfinity, kInfinity, 100};
};
