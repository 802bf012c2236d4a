#pragma once

#include <cstdint>

#include <QPointer>
#include <QWidget>

// The container of one row of the variables table: laid out from the top and drawing nothing
// itself, it records the variable's kind, value type and editability and refers to the row's
// controls (its children, which it does not own through these references: a reference ends
// when its control goes away).
class QMPlainFlippedView : public QWidget {

public:
    using QWidget::QWidget;

    bool isFlipped() const { return true; }

    bool isEditable() const { return m_editable; }
    void setIsEditable(bool editable) { m_editable = editable; }
    std::int32_t kind() const { return m_kind; }
    void setKind(std::int32_t kind) { m_kind = kind; }
    std::int32_t type() const { return m_type; }
    void setType(std::int32_t type) { m_type = type; }

    // The value controls, 1 to 4; none outside that range.
    QWidget *control(int number) const;
    void setControl(int number, QWidget *control);
    QWidget *nameTextField() const { return m_nameTextField; }
    void setNameTextField(QWidget *field) { m_nameTextField = field; }
    QWidget *connectionSourceView() const { return m_connectionSourceView; }
    void setConnectionSourceView(QWidget *view) { m_connectionSourceView = view; }

private:
    bool m_editable = false;
    std::int32_t m_kind = 0;
    std::int32_t m_type = 0;
    QPointer<QWidget> m_controls[4];
    QPointer<QWidget> m_nameTextField;
    QPointer<QWidget> m_connectionSourceView;
};
