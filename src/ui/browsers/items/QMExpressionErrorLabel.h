#pragma once

#include <functional>

#include <QLabel>

// The small mark beside an expression that does not compile: hidden while there is no error,
// its tool tip the message; a press on it sends its action.
class QMExpressionErrorLabel : public QLabel {
public:
    explicit QMExpressionErrorLabel(QWidget *parent = nullptr);

    void setAction(std::function<void()> action) { m_action = std::move(action); }

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    std::function<void()> m_action;
};
