/*
 * Keeps checkable buttons showing whether the code and library parts are open, with the split
 * views as the single source of that state. Button clicks and outside commands both go through the
 * toggle methods, which change a split view and then call areaVisibilityDidChange(). The split
 * views' own collapse notifications lead to the same method, so the buttons also follow changes
 * made elsewhere.
 */
#include "ui/shell/QMWindowAreaVisibilityController.h"

#include <QAbstractButton>

#include "platform/MenuItem.h"
#include "ui/shell/QMCanvasCodeSplitView.h"
#include "ui/shell/QMLibrarySplitView.h"

QMWindowAreaVisibilityController::QMWindowAreaVisibilityController(QMCanvasCodeSplitView *codeSplitView,
                                                                   QMLibrarySplitView *librarySplitView,
                                                                   QAbstractButton *codeButton1,
                                                                   QAbstractButton *codeButton2,
                                                                   QAbstractButton *libraryButton, QObject *parent)
    : QObject(parent), m_codeSplitView(codeSplitView), m_librarySplitView(librarySplitView),
      m_codeButton1(codeButton1), m_codeButton2(codeButton2), m_libraryButton(libraryButton)
{
    auto &center = qm::NotificationCenter::defaultCenter();
    // Both observers share this callback, which captures this; they are members, so they are
    // destroyed together with the controller.
    const auto changed = [this](const qm::Notification &) { areaVisibilityDidChange(); };
    m_codeObserver = std::make_unique<qm::NotificationCenter::ScopedObserver>(
        center, QString::fromLatin1(QMCanvasCodeSplitView::kCollapseStatusDidChangeNotification), m_codeSplitView,
        changed);
    m_libraryObserver = std::make_unique<qm::NotificationCenter::ScopedObserver>(
        center, QString::fromLatin1(QMLibrarySplitView::kCollapseStatusDidChangeNotification), m_librarySplitView,
        changed);
    // Either button may be null. Both toggle the same part, so clicking one also changes the
    // other's checked state.
    for (QAbstractButton *button : {m_codeButton1, m_codeButton2})
        if (button)
            QObject::connect(button, &QAbstractButton::clicked, this, [this] { toggleCodePart(nullptr); });
    if (m_libraryButton)
        QObject::connect(m_libraryButton, &QAbstractButton::clicked, this, [this] { toggleLibraryPart(nullptr); });
    // Brings the buttons in line with the split views before the first notification or click.
    areaVisibilityDidChange();
}

QMWindowAreaVisibilityController::~QMWindowAreaVisibilityController() = default;

bool QMWindowAreaVisibilityController::isCodeVisible() const
{
    // Without a split view the part counts as not visible.
    return m_codeSplitView && !m_codeSplitView->isCodePartCollapsed();
}

bool QMWindowAreaVisibilityController::isLibraryVisible() const
{
    return m_librarySplitView && !m_librarySplitView->isLibraryPartCollapsed();
}

void QMWindowAreaVisibilityController::toggleCodePart(qm::ActionSender *)
{
    if (m_codeSplitView)
        m_codeSplitView->toggleCodePart();
    // Runs even without a split view: a checkable button has already flipped itself on the click,
    // and this sets it back to the real state.
    areaVisibilityDidChange();
}

void QMWindowAreaVisibilityController::toggleLibraryPart(qm::ActionSender *)
{
    if (m_librarySplitView)
        m_librarySplitView->toggleLibraryPart();
    areaVisibilityDidChange();
}

void QMWindowAreaVisibilityController::areaVisibilityDidChange()
{
    // Reads the state from the split view instead of flipping the buttons, so repeated calls do no
    // harm. setChecked() doesn't emit clicked(), so this can't start another toggle.
    for (QAbstractButton *button : {m_codeButton1, m_codeButton2})
        if (button)
            button->setChecked(isCodeVisible());
    if (m_libraryButton)
        m_libraryButton->setChecked(isLibraryVisible());
}
