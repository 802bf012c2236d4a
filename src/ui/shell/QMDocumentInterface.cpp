/*
 * Builds a document window from the inside out and wires its controls to the document. makeWindow
 * creates the toolbar, the library pane, the canvas and code parts and the inspector, recording in
 * one Outlets value the parts the window needs, and hands that to the window's constructor at the
 * end. The helpers makeCanvasPart and makeCodePart read some outlets and fill others, so the order
 * of the steps matters. Toolbar buttons run commands on the document directly, while the code
 * header bar goes through the document controller. Registered part makers then get the finished
 * window.
 */
#include "ui/shell/QMDocumentInterface.h"

#include <QComboBox>
#include <QLabel>
#include <QStackedWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <vector>

#include "artwork/QMStylebook.h"
#include "canvas/view/QMCanvasScrollView.h"
#include "canvas/view/QMCanvasView.h"
#include "document/QMCanvasViewInterface.h"
#include "document/QMCommandTable.h"
#include "document/QMDocument.h"
#include "ui/QMCodeViewController.h"
#include "ui/browsers/QMLibraryOutlineView.h"
#include "ui/browsers/QMLibrarySidebarViewController.h"
#include "ui/browsers/QMLibraryTableView.h"
#include "ui/browsers/QMObjectBrowserViewController.h"
#include "ui/browsers/QMStylebookController.h"
#include "ui/browsers/QMUsageDropDownButton.h"
#include "ui/browsers/items/QMConnectionSourceView.h"
#include "ui/controls/QMControlDrawing.h"
#include "ui/controls/QMDarkPopUpButton.h"
#include "ui/controls/QMRoundButton.h"
#include "ui/inspectors/QMInspectorViewController.h"
#include "ui/shell/QMCanvasCodeSplitView.h"
#include "ui/shell/QMDocumentController.h"
#include "ui/shell/QMDocumentWindow.h"
#include "ui/shell/QMFeedbackViewController.h"
#include "ui/shell/QMHeaderBarButton.h"
#include "ui/shell/QMLibrarySplitView.h"
#include "ui/shell/QMMainInterface.h"
#include "ui/shell/QMMainToolbarButton.h"
#include "ui/shell/QMMainToolsToolbar.h"
#include "ui/shell/QMSplitViewEnablerButton.h"
#include "ui/shell/QMTabBarView.h"
#include "ui/shell/QMToolbarView.h"
#include "ui/shell/QMWarningsButton.h"
#include "ui/shell/QMWarningsViewController.h"

namespace {

// Shared by the canvas scroll view's zoom controls and the code header bar's, so both show the
// same texts and shortcuts.
void setZoomToolTips(QWidget *zoomIn, QWidget *zoomPopUp, QWidget *zoomOut)
{
    zoomIn->setToolTip(QMMainInterface::toolTipWithShortcut(QStringLiteral("Zoom In"),
                                                            QMMainInterface::shortcutForAction(QStringLiteral("zoomIn:"))));
    zoomOut->setToolTip(QMMainInterface::toolTipWithShortcut(QStringLiteral("Zoom Out"),
                                                             QMMainInterface::shortcutForAction(QStringLiteral("zoomOut:"))));
    zoomPopUp->setToolTip(QStringLiteral("Zoom"));
}

std::vector<QMDocumentInterface::WindowPartMaker> &windowPartMakers()
{
    // Created on the first call, so a maker can be registered from another file's static
    // initialiser without depending on the order in which files are initialised.
    static std::vector<QMDocumentInterface::WindowPartMaker> makers;
    return makers;
}

// The code part: the code header bar with the second code button above the code pane.
QWidget *makeCodePart(QMDocumentWindow::Outlets &outlets)
{
    // Expects outlets.codeViewController to be set already, and fills in codeHeaderBar and
    // codeButton2. The part has no parent yet; the split view receives it from makeWindow.
    auto *codePart = new QWidget();
    codePart->setObjectName(QStringLiteral("codePart"));
    auto *layout = new QVBoxLayout(codePart);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *strip = new QWidget(codePart);
    strip->setObjectName(QStringLiteral("codeStrip"));
    strip->setFixedHeight(QMDocumentInterface::kCodeStripHeight);
    auto *stripLayout = new QHBoxLayout(strip);
    stripLayout->setContentsMargins(0, 0, 0, 0);
    stripLayout->setSpacing(0);
    outlets.codeHeaderBar = new QMToolbarView(strip);
    // The stretch of 1 gives the header bar the width that the code button leaves over, which
    // keeps the button at the right end.
    stripLayout->addWidget(outlets.codeHeaderBar, 1);
    outlets.codeButton2 = new QMSplitViewEnablerButton(QStringLiteral("bottom"), strip);
    outlets.codeButton2->setObjectName(QStringLiteral("codeButton2"));
    outlets.codeButton2->setToolTip(QMMainInterface::toolTipWithShortcut(
        QStringLiteral("Show or Hide the Code"), QMMainInterface::shortcutForAction(QStringLiteral("toggleDocumentCodePart:"))));
    stripLayout->addWidget(outlets.codeButton2);
    layout->addWidget(strip);
    layout->addWidget(outlets.codeViewController, 1);
    return codePart;
}

// The canvas part: the desk tabs above the canvas view.
QWidget *makeCanvasPart(QMDocumentWindow::Outlets &outlets)
{
    // Expects canvasScrollView and stylebookController to be set already, and fills in tabBar and
    // middleStack.
    auto *canvasPart = new QWidget();
    canvasPart->setObjectName(QStringLiteral("canvasPart"));
    auto *layout = new QVBoxLayout(canvasPart);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    outlets.tabBar = new QMTabBarView(canvasPart);
    outlets.tabBar->setFixedHeight(QMDocumentInterface::kTabBarHeight);
    layout->addWidget(outlets.tabBar);
    // In Stylebook mode the Stylebook's grid takes the canvas view's place.
    outlets.middleStack = new QStackedWidget(canvasPart);
    outlets.middleStack->setObjectName(QStringLiteral("middleStack"));
    // A QStackedWidget shows the first widget added to it, so the canvas view goes in before the
    // Stylebook and is what a new window starts with.
    outlets.middleStack->addWidget(outlets.canvasScrollView);
    outlets.middleStack->addWidget(outlets.stylebookController);
    layout->addWidget(outlets.middleStack, 1);
    return canvasPart;
}

} // namespace

// The document is shared with the window, the inspector and the toolbar buttons' handlers, while
// the library, Stylebook, warnings and object browser controllers get a plain pointer. Those need
// the document to live at least as long as they do.
QMDocumentWindow *QMDocumentInterface::makeWindow(const std::shared_ptr<QMDocument> &document)
{
    QMDocumentWindow::Outlets outlets;
    auto *toolbar = new QMMainToolsToolbar();
    outlets.toolbar = toolbar;
    // Makes one button for each toolbar command, in the table's order, and toolbarButtons keeps
    // that same order.
    for (const QMCommandTable::Command *command : QMCommandTable::toolbar()) {
        auto *button = new QMMainToolbarButton(QString::fromLatin1(command->icon), command->tag, toolbar);
        // Tool buttons stay on while their tool is the view's; the symbol button while armed.
        const bool followsTool = command->action == QLatin1String("changeTool:");
        // A changeTool: command or one with the independent tag gets a button that can stay down;
        // the others are plain push buttons.
        button->setCheckable(followsTool || command->tag == QMMainToolbarButton::kIndependentTag);
        const QString action = QString::fromLatin1(command->action);
        const QKeySequence key = QMMainInterface::shortcutForCommand(*command);
        // A key no menu item runs, the button runs itself.
        if (!QMMainInterface::isMenuKey(key))
            button->setShortcut(key);
        // On while the symbol tool places the chosen symbol, like the other tools' buttons.
        if (action == QLatin1String("addSymbol:"))
            button->setShownTool(QMCanvasView::kSymbolTool);
        button->setToolTip(QMMainInterface::toolTipWithShortcut(QString::fromUtf8(command->title), key));
        // The lambda copies the shared pointer, so the document stays alive as long as this
        // connection does. The button is passed along as the sender of the command.
        QObject::connect(button, &QAbstractButton::clicked, button, [button, action, document] {
            QMCommandTable::perform(*document, action, button);
            if (!button->isCheckable())
                button->setChecked(false);
            // A click toggles the button; it shows the tool the view took (the same tool
            // chosen again, or one the view refused, posts no change).
            else if (button->shownTool() >= 0 && document->canvasView())
                button->setChecked(document->canvasView()->tool() == button->shownTool());
        });
        // An entry chosen from the button's menu runs its own action, not the button's, and the
        // menu item is the sender, so the command can read from it which entry was picked.
        button->setMenuHandler([document](const qm::MenuItem::Ptr &chosen) {
            QMCommandTable::perform(*document, chosen->action, chosen.get());
        });
        toolbar->addWidget(button);
        outlets.toolbarButtons.push_back(button);
    }
    auto *spacer = new QWidget(toolbar);
    // The expanding policy makes this empty widget take up the free width, which pushes the area
    // buttons and the feedback button to the toolbar's right end.
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    toolbar->addWidget(spacer);
    // The area buttons' group.
    auto *areaButtons = new QWidget(toolbar);
    areaButtons->setObjectName(QStringLiteral("areaButtons"));
    auto *areaLayout = new QHBoxLayout(areaButtons);
    areaLayout->setContentsMargins(0, 0, 0, 0);
    areaLayout->setSpacing(4);
    outlets.libraryButton = new QMSplitViewEnablerButton(QStringLiteral("left"), areaButtons);
    outlets.codeButton = new QMSplitViewEnablerButton(QStringLiteral("bottom"), areaButtons);
    outlets.libraryButton->setToolTip(QMMainInterface::toolTipWithShortcut(
        QStringLiteral("Show or Hide the Library"),
        QMMainInterface::shortcutForAction(QStringLiteral("toggleDocumentLibraryPart:"))));
    outlets.codeButton->setToolTip(QMMainInterface::toolTipWithShortcut(
        QStringLiteral("Show or Hide the Code"), QMMainInterface::shortcutForAction(QStringLiteral("toggleDocumentCodePart:"))));
    areaLayout->addWidget(outlets.libraryButton);
    areaLayout->addWidget(outlets.codeButton);
    // The size hint covers the buttons in the layout at this moment, so another area button has to
    // be added above this line or it would not get room.
    areaButtons->setFixedSize(areaButtons->sizeHint());
    toolbar->addWidget(areaButtons);
    // Feedback form: its toolbar button opens the form, made on first use.
    auto *feedbackButton = new QMMainToolbarButton(QStringLiteral("feedback"), QMMainToolbarButton::kIndependentTag,
                                                   toolbar);
    feedbackButton->setObjectName(QStringLiteral("feedbackButton"));
    feedbackButton->setToolTip(QStringLiteral("Send Feedback"));
    // The click is connected further down, once the window exists, because the form needs the
    // window.
    feedbackButton->setCheckable(true);
    toolbar->addWidget(feedbackButton);

    auto *librarySplit = new QMLibrarySplitView();
    outlets.librarySplitView = librarySplit;
    // The sidebar sits in a pane of its own: a split view directly inside another one caps its
    // own size at zero while it has no sections, which would leave no room to drag the library to.
    auto *libraryPane = new QWidget();
    libraryPane->setObjectName(QStringLiteral("libraryPane"));
    auto *libraryLayout = new QVBoxLayout(libraryPane);
    libraryLayout->setContentsMargins(0, 0, 0, 0);
    auto *sidebar = new QMLibrarySidebarSplitView(libraryPane);
    libraryLayout->addWidget(sidebar);
    // The library's lists, one section each with its title, then the variables.
    auto *libraryController = new QMLibrarySidebarViewController(document.get());
    // Ties the controller's lifetime to the pane, since the add buttons inside the pane and their
    // handlers use it through a plain pointer.
    libraryController->setParent(libraryPane);
    // Each section: its title with the kind's command button, add button and new-item circle at
    // its right, then the list.
    using Kind = QMLibrarySidebarViewController::Kind;
    // Builds one section and appends it to the sidebar, so sections appear in the order of the
    // calls: the four lists from the loop below, then the variables. The circle and the list come
    // from the caller, while the command button and the add button are looked up or made here by
    // kind.
    const auto addSection = [sidebar, libraryController](const QString &text, Kind kind, QWidget *circle, QWidget *list) {
        auto *section = new QWidget();
        auto *sectionLayout = new QVBoxLayout(section);
        sectionLayout->setContentsMargins(0, 0, 0, 0);
        sectionLayout->setSpacing(0);
        auto *titleRow = new QHBoxLayout();
        titleRow->setContentsMargins(0, 0, 8, 0);
        auto *title = new QLabel(text, section);
        title->setObjectName(QStringLiteral("librarySectionTitle"));
        // The section titles share one object name, so this property tells them apart: the first
        // one gets "librarySectionTitle_Colors".
        title->setProperty("qmWindowGeometryName", QStringLiteral("librarySectionTitle_") + text);
        title->setContentsMargins(8, 3, 8, 3);
        QPalette palette = title->palette();
        // Light on the window's near-black, as the desk tabs' titles.
        palette.setColor(QPalette::WindowText, QMControlDrawing::qColor(QMStylebook::tabTitleColor()));
        title->setPalette(palette);
        titleRow->addWidget(title, 1);
        QWidget *commands = libraryController->usageButton(kind);
        commands->setProperty("qmWindowGeometryName", commands->objectName());
        titleRow->addWidget(commands, 0, Qt::AlignVCenter);
        auto *add = new QMRoundButton(section);
        static const char *const kindNames[] = {"color", "gradient", "shadow", "image", "variable"};
        // The kind's value is the index into kindNames, so the order of the names must follow the
        // Kind enum. Index 3, for example, gives "imageAddButton".
        add->setObjectName(QStringLiteral("%1AddButton").arg(QString::fromLatin1(kindNames[kind])));
        add->setProperty("qmWindowGeometryName", add->objectName());
        add->setToolTip(QStringLiteral("Add"));
        add->setFixedSize(add->sizeHint());
        // With the controller as the connection's context, Qt drops the connection when the
        // controller is destroyed.
        QObject::connect(add, &QAbstractButton::clicked, libraryController,
                         [libraryController, kind, add] { libraryController->addNewItemOfKind(kind, add); });
        titleRow->addWidget(add, 0, Qt::AlignVCenter);
        titleRow->addWidget(circle, 0, Qt::AlignVCenter);
        sectionLayout->addLayout(titleRow);
        sectionLayout->addWidget(list, 1);
        sidebar->addSection(section);
    };
    static const char *const titles[] = {"Colors", "Gradients", "Shadows", "Images"};
    // Relies on the kinds from ColorKind to ImageKind being consecutive and in the order of
    // titles. A kind put between them needs its title at the same position.
    for (int kind = QMLibrarySidebarViewController::ColorKind; kind <= QMLibrarySidebarViewController::ImageKind; ++kind) {
        const auto k = QMLibrarySidebarViewController::Kind(kind);
        addSection(QString::fromLatin1(titles[kind]), k, libraryController->connectionSourceView(k),
                   libraryController->outlineView(k));
    }
    // Deleting asks first when something uses the items.
    libraryController->setRemoveItemsHandler([document = document.get()](const QMLibraryItemList &items) {
        // The handler gets a list but tryRemoveItems takes a set, so the items are gathered first.
        // They are removed from the document's own library.
        QMLibraryItemSet set;
        set.insertAll(items);
        document->tryRemoveItems(set, document->library());
    });
    // The variables: each row's value edits in place, its circle drags onto an attribute.
    QWidget *variables = libraryController->variableTableView();
    // Room for a few rows while the sidebar's other lists share the pane.
    variables->setMinimumHeight(120);
    addSection(QStringLiteral("Variables"), QMLibrarySidebarViewController::VariableKind,
               libraryController->variableConnectionSourceView(), variables);
    outlets.libraryPane = libraryPane;
    auto *codeSplit = new QMCanvasCodeSplitView();
    outlets.codeSplitView = codeSplit;
    outlets.canvasScrollView = new QMCanvasScrollView();
    // The code header bar's zoom controls are the window's.
    outlets.canvasScrollView->setShowsZoomControls(false);
    setZoomToolTips(outlets.canvasScrollView->zoomInButton(), outlets.canvasScrollView->zoomPopUpButton(),
                    outlets.canvasScrollView->zoomOutButton());
    outlets.codeViewController = new QMCodeViewController();
    outlets.stylebookController = new QMStylebookController(document.get());
    // Both helpers run as arguments of one call, and C++ does not fix which goes first. That is
    // fine because neither reads an outlet the other fills. The scroll view, code controller and
    // Stylebook controller they place must exist before this line, and codeHeaderBar can be used
    // only after it.
    codeSplit->setParts(makeCanvasPart(outlets), makeCodePart(outlets));
    outlets.codeHeaderBar->setSplitView(codeSplit, 0);
    setZoomToolTips(outlets.codeHeaderBar->zoomInButton(), outlets.codeHeaderBar->zoomPopUpButton(),
                    outlets.codeHeaderBar->zoomOutButton());
    outlets.codeHeaderBar->exportButton()->setToolTip(QMMainInterface::toolTipWithShortcut(
        QStringLiteral("Export"), QMMainInterface::shortcutForAction(QStringLiteral("openExportSheet:"))));
    outlets.codeHeaderBar->retinaButton()->setToolTip(QStringLiteral("Display Mode"));
    // Comes after the code part because it needs the header bar and its warnings button, which
    // makeCodePart created.
    outlets.warningsController = new QMWarningsViewController(document.get(), outlets.codeHeaderBar->warningsButton(),
                                                              outlets.codeHeaderBar);
    outlets.warningsController->hide();
    // Captures the controller's pointer by value, because outlets is a local that is gone by the
    // time warnings arrive.
    outlets.codeViewController->setWarningsHandler(
        [controller = outlets.warningsController](const QMCodeWarningList &warnings) { controller->setWarnings(warnings); });
    // Inspector: the panel of the inspected objects' sections fills the inspector pane.
    auto *inspector = new QMInspectorViewController(document);
    outlets.inspectorPane = inspector;
    outlets.inspectorPane->setObjectName(QStringLiteral("inspectorPane"));
    // The object browser of the edited canvas heads the inspector column; the window gives it the
    // canvas view and desk. In Stylebook mode it shrinks to its canvas pop-up.
    outlets.layersViewController = new QMObjectBrowserViewController(document.get(), nullptr);
    outlets.layersViewController->setMinimumHeight(22);
    inspector->setFirstPane(outlets.layersViewController);
    // The three columns from left to right: the library, the canvas above its code, and the
    // inspector.
    librarySplit->setPanes(libraryPane, codeSplit, outlets.inspectorPane);

    // The window takes the outlets as they are now, so an outlet has to be set above this line to
    // reach its constructor.
    auto *window = new QMDocumentWindow(document, outlets);
    QObject::connect(feedbackButton, &QAbstractButton::clicked, window, [window, feedbackButton] {
        // A form already among the window's children is reused, so text typed into it is not lost
        // to a second form. The document is asked of the window, which spares the lambda a shared
        // pointer of its own.
        auto *feedback = window->findChild<QMFeedbackViewController *>();
        if (!feedback)
            feedback = new QMFeedbackViewController(window->document().get(), window, window);
        feedback->showFeedbackForm(feedbackButton);
    });
    // The header bar gives just an action name. Wrapping it in an untitled menu item sends it
    // along the same path as a menu command, and naming the window keeps the command here even
    // when another window has the focus.
    outlets.codeHeaderBar->setCommandHandler([window](const QString &action) {
        QMDocumentController::shared().performMenuItem(qm::MenuItem::make(QString(), action), window);
    });
    window->resize(kWindowWidth, kWindowHeight);
    // The canvas and code column gets what the side columns and 2 more pixels leave. If the window
    // were 1200 wide, the library 200 and the inspector 250, it would be 748.
    const int middle = kWindowWidth - QMLibrarySplitView::kLibraryReopenedWidth - librarySplit->inspectorPartWidth() - 2;
    librarySplit->setSizes({QMLibrarySplitView::kLibraryReopenedWidth, middle, librarySplit->inspectorPartWidth()});
    // The split view has not been laid out yet, so it is given its size first. The two heights
    // below add up to that same kWindowHeight, which leaves the canvas whatever the code part does
    // not take.
    codeSplit->resize(middle, kWindowHeight);
    codeSplit->setSizes({kWindowHeight - kCodePartHeight, kCodePartHeight});
    // Makers run in the order they were registered, after the sizes are set, so they can look up
    // and change the parts of a complete window.
    for (const WindowPartMaker &maker : windowPartMakers())
        maker(*window);
    return window;
}

void QMDocumentInterface::addWindowPartMaker(WindowPartMaker maker)
{
    // Affects windows made from now on; those already open are not revisited. Nothing filters
    // duplicates, so a maker added twice runs twice for each window.
    windowPartMakers().push_back(std::move(maker));
}
