#pragma once

#include <chrono>
#include <functional>
#include <vector>

#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QString>

#include "import/QMImportUserInterface.h"

class QMCanvasView;

// The window-modal progress sheet of a long operation (an import, an image export) on a
// document window: status text, bar and Cancel. The operation runs on the main thread, so each
// report lets pending events through, at most once per 1/30 s, which keeps the sheet drawn and
// Cancel responsive without slowing the work much. The canvas views of the window are not
// repainted while the sheet is up: an import grows the drawing as it goes, and drawing it at
// each report costs more than the work reported on; they are painted once the sheet goes.
// Serves the export engine as well (every import sheet is a progress sheet).
class QMProgressWindowController : public QMImportProgressSheet {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    // The window a document's sheet goes on; none shows no sheet.
    using WindowOfDocument = std::function<QWidget *(QMDocument &)>;

    static constexpr std::chrono::nanoseconds kEventInterval{1'000'000'000 / 30};

    explicit QMProgressWindowController(WindowOfDocument windowOfDocument = {}, Clock clock = {});
    ~QMProgressWindowController() override;
    QMProgressWindowController(const QMProgressWindowController &) = delete;
    QMProgressWindowController &operator=(const QMProgressWindowController &) = delete;

    void showProgressPanelOnWindow(QMDocument &document) override;
    // Unless shown already: clears Cancel, shows progress 0 and begins the sheet on the window.
    void showProgressPanelOnWidget(QWidget *window);
    void updateProgress(double progress, const QString &message) override;
    bool didClickCancel() const override { return m_didClickCancel; }
    void letEventsThrough() override { updateUI(); }
    void hideProgressPanel() override;
    bool isProgressPanelVisible() const { return m_isProgressPanelVisible; }
    // The Cancel action: the operation stops when it next asks; the sheet stays until it ends.
    void cancelOperation();
    // Shows a sheet window-modal at the top of its window.
    static void beginSheet(QWidget *sheet, QWidget *window);

    QDialog *window() const { return m_window; }
    QLabel *statusLabel() const { return m_statusLabel; }
    QProgressBar *indicator() const { return m_indicator; }
    QPushButton *cancelButton() const { return m_cancelButton; }

private:
    void makeWindow();
    // Lets the pending events through when 1/30 s has passed since the last time.
    void updateUI();
    void freezeCanvasViewsOf(QWidget *window);
    void thawCanvasViews();

    WindowOfDocument m_windowOfDocument;
    Clock m_clock;
    QPointer<QDialog> m_window;
    QPointer<QLabel> m_statusLabel;
    QPointer<QProgressBar> m_indicator;
    QPointer<QPushButton> m_cancelButton;
    // The canvas views this sheet stopped repainting, to start again when it goes.
    std::vector<QPointer<QMCanvasView>> m_frozenViews;
    std::chrono::steady_clock::time_point m_lastUIUpdate;
    bool m_didClickCancel = false;
    bool m_isProgressPanelVisible = false;
};
