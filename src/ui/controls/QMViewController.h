#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

// The base of controllers whose view takes the place of a placeholder laid out elsewhere: at
// load the view gets the placeholder's geometry, size policy and place among its siblings (or
// in its layout), and the placeholder goes away.
class QMViewController : public QObject {

public:
    explicit QMViewController(QObject *parent = nullptr);
    ~QMViewController() override;

    QWidget *view() const { return m_view; }
    void setView(QWidget *view) { m_view = view; }
    QWidget *viewToSubstitute() const { return m_placeholder; }
    void setViewToSubstitute(QWidget *placeholder) { m_placeholder = placeholder; }

    // Puts the view in the placeholder's place; without a placeholder nothing happens.
    virtual void awakeFromNib();

private:
    QPointer<QWidget> m_view;
    QPointer<QWidget> m_placeholder;
};
