#pragma once

#include <memory>

#include <QMessageBox>

// The modal alert every part of the interface makes its alerts with. Alerts keep the interface's
// light palette whatever palette the dark document windows use.
class QMAlert : public QMessageBox {

public:
    explicit QMAlert(QWidget *parent = nullptr);

    static std::unique_ptr<QMAlert> alert(QWidget *parent = nullptr);
    // An alert that describes an error: its description as the message, reason and
    // suggestion as the informative text.
    static std::unique_ptr<QMAlert> alertWithError(const QString &description, const QString &reason,
                                                   QWidget *parent = nullptr);

    // The width the window manager needs to show the whole title beside its buttons.
    int widthForTitle() const;

protected:
    // A message box sizes itself to its text alone, and window managers cut a longer title short.
    void showEvent(QShowEvent *event) override;
    // The box sets its own size again whenever its layout changes.
    void resizeEvent(QResizeEvent *event) override;
};
