#pragma once

#include <memory>
#include <vector>

#include <QMainWindow>

#include "platform/MenuItem.h"
#include "platform/NotificationCenter.h"
#include "platform/Rect.h"

class QMCanvasCodeSplitView;
class QMCanvasScrollView;
class QMCanvasView;
class QMCodeViewController;
class QMDocument;
class QMDocumentEditedState;
class QMLibrarySplitView;
class QMMainToolbarButton;
class QMObjectBrowserViewController;
class QMStylebookController;
class QStackedWidget;
class QMSplitViewEnablerButton;
class QMTabBarView;
class QMToolbarView;
class QMWarningsViewController;
class QMWindowFullscreenView;
class QMWindowTitleView;
class QMWindowTitlebarBackgroundView;
class QMWindowTrafficLight;
class QMWindowAreaVisibilityController;
class QLabel;
class QTimer;
class QToolBar;

// The window of one document: the main toolbar, the library, middle and inspector panes, and
// in the middle the canvas view above the code pane. Built by QMDocumentInterface.
class QMDocumentWindow : public QMainWindow {
    Q_OBJECT

public:
    // What the interface builds and connects.
    struct Outlets {
        QToolBar *toolbar = nullptr;
        std::vector<QMMainToolbarButton *> toolbarButtons;
        QMSplitViewEnablerButton *codeButton = nullptr;
        QMSplitViewEnablerButton *libraryButton = nullptr;
        QMLibrarySplitView *librarySplitView = nullptr;
        QMCanvasCodeSplitView *codeSplitView = nullptr;
        QMCanvasScrollView *canvasScrollView = nullptr;
        QMCodeViewController *codeViewController = nullptr;
        QWidget *libraryPane = nullptr;
        QWidget *inspectorPane = nullptr;
        // The second code button, in the strip above the code pane.
        QMSplitViewEnablerButton *codeButton2 = nullptr;
        // Desk tabs, code header bar and warnings.
        QMTabBarView *tabBar = nullptr;
        QMToolbarView *codeHeaderBar = nullptr;
        QMWarningsViewController *warningsController = nullptr;
        // The object browser in the library column (the document's layers view controller).
        QMObjectBrowserViewController *layersViewController = nullptr;
        // The Stylebook tab, shown in the middle in place of the canvas view in Stylebook mode.
        QMStylebookController *stylebookController = nullptr;
        QStackedWidget *middleStack = nullptr;
    };

    static constexpr int kBackgroundPatternWidth = 80;
    static constexpr int kBackgroundPatternHeight = 102;

    QMDocumentWindow(std::shared_ptr<QMDocument> document, const Outlets &outlets);
    ~QMDocumentWindow() override;

    const std::shared_ptr<QMDocument> &document() const { return m_document; }
    const Outlets &outlets() const { return m_outlets; }
    QMCanvasView *canvasView() const;
    QMWindowAreaVisibilityController *areaVisibilityController() const { return m_areaVisibility; }

    // The window's set-up once its parts exist: connects the document to the views and
    // announces the whole document once. A new document zooms to fit its desk.
    void windowControllerDidLoadNib();
    // The title: the document's name, followed by " — Edited" while it has unsaved changes.
    void synchronizeWindowTitle();
    // The document's name: its file's name, or the untitled name ("Untitled", "Untitled 2", …)
    // while it has no file.
    QString displayName() const;
    void setUntitledName(const QString &name);
    // The theme's background gradient over 80 × 102 points, top to bottom.
    static QImage backgroundPatternImage(double scale);
    // Hides and disables the default-size command; answers whether an item is enabled.
    bool validateWindowMenuItem(qm::MenuItem &item, bool *hidden) const;

    // ---- Unsaved changes and restorable state ----
    // Changes since the document was opened, saved or reverted.
    QMDocumentEditedState &editedState() const { return *m_editedState; }
    bool isDocumentEdited() const;
    // The canvas view's zoom and scroll position and the window's frame, kept in the settings
    // under the document file's path when the window closes, and put back when the same file
    // opens again.
    void saveRestorableState();
    bool restoreRestorableState();
    static QString restorableStateSettingsKey(const QString &documentPath);

    // ---- Title-bar chrome ----
    // With the setting "OwnTitleBar" on, the window is frameless and draws its own title bar:
    // background, title, the three lights and the full-screen button. Off by default.
    static constexpr const char *kOwnTitleBarSetting = "OwnTitleBar";
    static constexpr int kTitleBarHeight = 25;
    bool hasOwnTitleBar() const { return m_titleView != nullptr; }
    QMWindowTitleView *titleView() const { return m_titleView; }
    QMWindowFullscreenView *fullscreenView() const { return m_fullscreenView; }
    QMWindowTrafficLight *trafficLight(int kind) const { return kind >= 0 && kind < 3 ? m_lights[kind] : nullptr; }
    // Places the chrome and gives the title view the title and the edited state.
    void synchronizeCustomizationViews();

    // A line of news at the foot of the window ("Exported 3 files to …"), gone after a while
    // or on a click. The name is the notice's object name.
    static constexpr int kNoticeMilliseconds = 8000;
    void showNotice(const QString &name, const QString &text);
    QLabel *notice() const { return m_notice; }

protected:
    void closeEvent(QCloseEvent *event) override;

    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void showEvent(QShowEvent *event) override;
    // Preview window: follows the active document window.
    void changeEvent(QEvent *event) override;

private:
    void scheduleGeometryMap();
    void restoreFrame(const qm::Rect &frame);
    void canvasViewWillPaint();

    std::shared_ptr<QMDocument> m_document;
    Outlets m_outlets;
    QMWindowAreaVisibilityController *m_areaVisibility = nullptr;
    bool m_geometryMapPending = false;
    bool m_quitScheduled = false;
    bool m_isRoutingClick = false;
    // Unsaved changes and restorable state.
    std::unique_ptr<QMDocumentEditedState> m_editedState;
    QString m_untitledName = QStringLiteral("Untitled");
    bool m_restorableStateSaved = false;
    QLabel *m_notice = nullptr;
    QTimer *m_noticeTimer = nullptr;
    void placeNotice();
    // Title-bar chrome.
    void makeTitleBarChrome();
    QMWindowTitlebarBackgroundView *m_titlebarBackground = nullptr;
    QMWindowTitleView *m_titleView = nullptr;
    QMWindowFullscreenView *m_fullscreenView = nullptr;
    QMWindowTrafficLight *m_lights[3] = {};
    qm::NotificationCenter::ScopedObserver m_titleChanges;
    // Stylebook mode: the middle shows the Stylebook or the canvas view.
    void showStylebookOrCanvas();
    qm::NotificationCenter::ScopedObserver m_stylebookModeChanges;
};
