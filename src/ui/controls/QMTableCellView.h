#pragma once

#include <QPointer>
#include <QWidget>

#include <QAbstractButton>

// A table cell made of views: its text field (which a dark row colours by its state) and a
// button. The cell refers to both without owning them: they are its children or lie
// elsewhere, and a reference ends when its view goes away.
class QMTableCellView : public QWidget {
    Q_OBJECT

public:
    using QWidget::QWidget;

    QWidget *textField() const { return m_textField; }
    void setTextField(QWidget *field) { m_textField = field; }
    QAbstractButton *button() const { return m_button; }
    void setButton(QAbstractButton *button) { m_button = button; }

private:
    QPointer<QWidget> m_textField;
    QPointer<QAbstractButton> m_button;
};
