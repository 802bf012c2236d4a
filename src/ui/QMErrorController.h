#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>

#include "expressions/PLError.h"
#include "ui/QMErrorPanel.h"

class QLabel;
class QWidget;

// Points at the faulty text of an expression with the error balloon: places it under the text,
// keeps it there while the view's window moves, and hides it.
class QMErrorController : public QObject {

public:
    explicit QMErrorController(QObject *parent = nullptr);
    ~QMErrorController() override;

    // Also receives the message, when set.
    void setErrorLabel(QLabel *label);
    QWidget *targetView() const { return m_targetView; }
    QMErrorPanel *panel() const { return m_panel; }

    // Shows the balloon under the rectangle of the view (the edge is not used: always below).
    void showError(const PLError &error, const QRect &rect, QWidget *view, Qt::Edge preferredEdge = Qt::BottomEdge);
    void hideError();
    bool isShown() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QLabel> m_errorLabel;
    QPointer<QWidget> m_targetView;
    QPointer<QWidget> m_followedWindow;
    QPointer<QMErrorPanel> m_panel;
    PLError m_error;
    QRect m_rect;
};
