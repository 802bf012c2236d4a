#include "ui/QMProgressWindowController.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "canvas/view/QMCanvasView.h"

namespace {

constexpr int kProgressSheetWidth = 420;
constexpr int kProgressBarSteps = 1000;

// Escape and the window's close box mean Cancel: the sheet stays until the operation ends it.
class QMProgressSheetDialog : public QDialog {
public:
    std::function<void()> onCancel;

protected:
    void reject() override
    {
        if (onCancel)
            onCancel();
    }
    void closeEvent(QCloseEvent *event) override
    {
        event->ignore();
        reject();
    }
};

} // namespace

QMProgressWindowController::QMProgressWindowController(WindowOfDocument windowOfDocument, Clock clock)
    : m_windowOfDocument(std::move(windowOfDocument)),
      m_clock(clock ? std::move(clock) : Clock([] { return std::chrono::steady_clock::now(); }))
{
    makeWindow();
}

QMProgressWindowController::~QMProgressWindowController()
{
    thawCanvasViews();
    // Its window owns the sheet once it has been shown; whatever is left goes with us.
    delete m_window.data();
}

void QMProgressWindowController::makeWindow()
{
    auto *dialog = new QMProgressSheetDialog();
    dialog->onCancel = [this] {
        if (m_cancelButton && m_cancelButton->isEnabled())
            cancelOperation();
    };
    dialog->setObjectName(QStringLiteral("progressSheet"));
    dialog->setWindowTitle(QStringLiteral("Progress"));
    dialog->setFixedWidth(kProgressSheetWidth);
    auto *layout = new QVBoxLayout(dialog);
    m_statusLabel = new QLabel(dialog);
    m_statusLabel->setObjectName(QStringLiteral("progressStatusLabel"));
    m_indicator = new QProgressBar(dialog);
    m_indicator->setObjectName(QStringLiteral("progressIndicator"));
    m_indicator->setRange(0, kProgressBarSteps);
    m_indicator->setTextVisible(false);
    m_cancelButton = new QPushButton(QStringLiteral("Cancel"), dialog);
    m_cancelButton->setObjectName(QStringLiteral("progressCancelButton"));
    m_cancelButton->setAutoDefault(false);
    QObject::connect(m_cancelButton, &QPushButton::clicked, dialog, [this] { cancelOperation(); });
    auto *buttons = new QHBoxLayout();
    buttons->addStretch(1);
    buttons->addWidget(m_cancelButton);
    layout->addWidget(m_statusLabel);
    layout->addWidget(m_indicator);
    layout->addLayout(buttons);
    m_window = dialog;
}

void QMProgressWindowController::showProgressPanelOnWindow(QMDocument &document)
{
    showProgressPanelOnWidget(m_windowOfDocument ? m_windowOfDocument(document) : nullptr);
}

void QMProgressWindowController::showProgressPanelOnWidget(QWidget *window)
{
    if (m_isProgressPanelVisible)
        return;
    m_isProgressPanelVisible = true;
    m_didClickCancel = false;
    m_lastUIUpdate = m_clock();
    // The window took the sheet with it when it closed.
    if (!m_window)
        makeWindow();
    updateProgress(0, QString());
    if (!window)
        return;
    if (m_window->parentWidget() != window)
        m_window->setParent(window, Qt::Dialog);
    freezeCanvasViewsOf(window);
    beginSheet(m_window, window);
}

void QMProgressWindowController::freezeCanvasViewsOf(QWidget *window)
{
    // Views frozen by someone else stay as they are, and are not thawed by this sheet.
    for (QMCanvasView *view : window->findChildren<QMCanvasView *>())
        if (view->updatesEnabled()) {
            view->setUpdatesEnabled(false);
            m_frozenViews.emplace_back(view);
        }
}

void QMProgressWindowController::thawCanvasViews()
{
    // Enabled again, each view repaints what changed meanwhile.
    for (const QPointer<QMCanvasView> &view : m_frozenViews)
        if (view)
            view->setUpdatesEnabled(true);
    m_frozenViews.clear();
}

void QMProgressWindowController::beginSheet(QWidget *sheet, QWidget *window)
{
    sheet->setWindowModality(Qt::WindowModal);
    sheet->adjustSize();
    // At the top of the window, centred, where a sheet hangs.
    const QRect frame = window->frameGeometry();
    sheet->move(frame.x() + (frame.width() - sheet->width()) / 2, window->geometry().y());
    sheet->show();
}

void QMProgressWindowController::updateProgress(double progress, const QString &message)
{
    if (m_didClickCancel || !m_window)
        return;
    m_statusLabel->setText(message.isNull() ? QStringLiteral("Preparing\u2026") : message);
    // The last phase (writing the files) cannot be cancelled.
    const bool isFinal = progress >= 1;
    if (isFinal) {
        m_indicator->setRange(0, 0);
    } else {
        m_indicator->setRange(0, kProgressBarSteps);
        m_indicator->setValue(progress > 0 ? int(progress * kProgressBarSteps) : 0);
    }
    m_cancelButton->setEnabled(!isFinal);
    updateUI();
}

void QMProgressWindowController::cancelOperation()
{
    if (m_window) {
        m_statusLabel->setText(QStringLiteral("Cancelling\u2026"));
        m_cancelButton->setEnabled(false);
    }
    m_didClickCancel = true;
    updateUI();
}

void QMProgressWindowController::hideProgressPanel()
{
    if (m_window)
        m_window->hide();
    thawCanvasViews();
    m_isProgressPanelVisible = false;
    m_didClickCancel = false;
}

void QMProgressWindowController::updateUI()
{
    // Without a sheet on screen there is no Cancel to see.
    if (!m_window || !m_window->isVisible())
        return;
    if (m_clock() < m_lastUIUpdate + kEventInterval)
        return;
    // Set first: a Cancel click handled in there comes back here and must not pump again.
    m_lastUIUpdate = m_clock();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    m_lastUIUpdate = m_clock();
}
