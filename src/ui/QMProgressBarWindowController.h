#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;

// The simple progress sheet of a document window: a label and an animated indeterminate bar,
// shown and hidden by the document (showProgressBarWithLabel, hideProgressBar). It has no
// Cancel: only whoever showed it ends it.
class QMProgressBarWindowController : public QDialog {
    Q_OBJECT

public:
    explicit QMProgressBarWindowController(QWidget *window);

    QLabel *label() const { return m_label; }
    QProgressBar *indicator() const { return m_indicator; }

    // The window's sheet (made on first use), shown window-modal at the top of the window.
    static QMProgressBarWindowController *showOnWindow(QWidget *window);
    static void hideOnWindow(QWidget *window);

protected:
    void reject() override {}
    void closeEvent(QCloseEvent *event) override;

private:
    QLabel *m_label;
    QProgressBar *m_indicator;
};
