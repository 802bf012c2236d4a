/*
 * Builds and runs the export sheet that hangs over a document window. sheetOfWindow finds or makes
 * the sheet, and beginSheetForDocument gives it a document, reloads the canvas table, adjusts the
 * tabs and shows it. update() derives toolbar, page and Export button from the document and
 * m_selectedTabIndex, and runs again after a tab click or a changed check box. Export hides the
 * sheet and then hands over to the document. The sheet does not own the document, which must
 * outlive its use here.
 */
#include "ui/shell/QMCanvasExportWindowController.h"

#include <QActionGroup>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "artwork/ImageExportFormatIcons.h"
#include "artwork/QMStylebook.h"
#include "document/QMCanvas.h"
#include "document/QMDocument.h"
#include "platform/qt/QtImage.h"
#include "ui/controls/QMAuxiliaryTableView.h"
#include "ui/shell/QMCanvasesForExportTableViewDataSource.h"
#include "ui/shell/QMExportButton.h"

namespace {

// The targets with a Stylebook: Objective-C, C# and Swift.
constexpr int kStylebookTargets = 1 | 2 | 4 | 64 | 128;

QWidget *exportSheetSpacer()
{
    // Made without a parent because QToolBar::addWidget takes ownership. One such spacer on either
    // side keeps the tab items centred.
    auto *space = new QWidget();
    space->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    return space;
}

} // namespace

QMCanvasExportWindowController::QMCanvasExportWindowController(QWidget *window) : QDialog(window)
{
    setObjectName(QStringLiteral("exportSheet"));
    setWindowTitle(QStringLiteral("Export"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 4, 8, 8);

    m_toolbar = new QToolBar(this);
    m_toolbar->setObjectName(QStringLiteral("exportSheetToolbar"));
    m_toolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_toolbar->setIconSize(QSize(32, 32));
    // The group is exclusive, as QActionGroup is by default, so checking one tab item unchecks the
    // other.
    auto *items = new QActionGroup(this);
    m_stylebookItem = new QAction(QIcon(QPixmap::fromImage(qm::toQImage(QMStylebook::imageOfIconExportStylebook(2)))),
                                  QStringLiteral("Stylebook"), this);
    m_stylebookItem->setObjectName(QStringLiteral("QMToolbarItemExportStylebook"));
    m_imagesItem = new QAction(QIcon(QPixmap::fromImage(qm::toQImage(qm::toolbarIconUsingSelector(&qm::pngToolBarIcon, 2)))),
                               QStringLiteral("Images"), this);
    m_imagesItem->setObjectName(QStringLiteral("QMToolbarItemExportPNG"));
    for (QAction *item : {m_stylebookItem, m_imagesItem}) {
        item->setCheckable(true);
        items->addAction(item);
    }
    m_leadingSpace = m_toolbar->addWidget(exportSheetSpacer());
    m_toolbar->addAction(m_stylebookItem);
    m_toolbar->addAction(m_imagesItem);
    m_toolbar->addWidget(exportSheetSpacer());
    // triggered comes from a user's click and not from setChecked, so update() can mark the
    // current item without coming back through selectTabAtIndex.
    connect(m_stylebookItem, &QAction::triggered, this, [this] { selectTabAtIndex(kStylebookTab); });
    connect(m_imagesItem, &QAction::triggered, this, [this] { selectTabAtIndex(kImagesTab); });
    layout->addWidget(m_toolbar);

    m_tabView = new QStackedWidget(this);
    auto *stylebook = new QLabel(QStringLiteral("Exports the Stylebook: one class with the library's colours, "
                                                "gradients and shadows and a drawing method per canvas."),
                                 m_tabView);
    stylebook->setWordWrap(true);
    stylebook->setAlignment(Qt::AlignCenter);
    // Page order must match the Tab values, since the tab index is used directly as the page
    // index: Stylebook is 0, images 1.
    m_tabView->addWidget(stylebook);
    m_table = new QMAuxiliaryTableView(m_tabView);
    m_table->setObjectName(QStringLiteral("exportSheetCanvasTable"));
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->horizontalHeader()->hide();
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->verticalHeader()->hide();
    // The data source reads the document through this sheet, so it needs no call when the document
    // changes, only a reload of the table.
    m_dataSource = new QMCanvasesForExportTableViewDataSource(this);
    m_table->setModel(m_dataSource);
    m_tabView->addWidget(m_table);
    layout->addWidget(m_tabView, 1);

    auto *buttons = new QHBoxLayout();
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("exportSheetCancelButton"));
    // Push buttons in a QDialog are auto-default; without this the Enter key could fall to Cancel.
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, [this] { closeExportSheet(); });
    m_exportButton = new QMExportButton(QStringLiteral("Export"), this);
    m_exportButton->setObjectName(QStringLiteral("exportSheetExportButton"));
    m_exportButton->setFixedSize(m_exportButton->sizeHint());
    connect(m_exportButton, &QPushButton::clicked, this, [this] { exportDocument(); });
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(m_exportButton);
    layout->addLayout(buttons);
    setMinimumSize(200, 150);
}

QMCanvasExportWindowController::~QMCanvasExportWindowController() = default;

QMCanvasExportWindowController *QMCanvasExportWindowController::sheetOfWindow(QWidget *window)
{
    if (!window)
        return nullptr;
    // The lookup relies on the object name set in the constructor. If the two differed, each call
    // would make another sheet.
    auto *sheet = window->findChild<QMCanvasExportWindowController *>(QStringLiteral("exportSheet"), Qt::FindDirectChildrenOnly);
    return sheet ? sheet : new QMCanvasExportWindowController(window);
}

void QMCanvasExportWindowController::beginSheetForDocument(QMDocument *document)
{
    // The document comes first because both the table reload and update() read it.
    m_document = document;
    m_dataSource->reloadTable(m_table);
    update();
    // Sized after update(), which may have switched to the images tab: a first opening is then 350
    // + 22 = 372 high, or 252 with the Stylebook tab. Later openings keep the size the sheet has.
    if (!m_wasSheetShownBefore) {
        resizeExportSheetInitial(true);
        m_wasSheetShownBefore = true;
    }
    setWindowModality(Qt::WindowModal);
    // At the top of the window, centred, where a sheet hangs.
    if (QWidget *window = parentWidget()) {
        const QRect frame = window->frameGeometry();
        // Uses the final width, so it has to follow the resize: a window frame at x 100 and 1000
        // wide puts a 310 wide sheet at 445. The y is that of the window's content, below its
        // title bar.
        move(frame.x() + (frame.width() - width()) / 2, window->geometry().y());
    }
    show();
    raise();
    activateWindow();
}

// Hides QWidget::update(): called on this class it brings the controls into line and does not ask
// for a repaint.
void QMCanvasExportWindowController::update()
{
    const bool hasStylebook = m_document && (m_document->operatingSystem() & kStylebookTargets) != 0;
    const QList<QAction *> actions = m_toolbar->actions();
    if (hasStylebook) {
        if (!actions.contains(m_stylebookItem)) {
            // With the Stylebook item gone the toolbar holds spacer, Images, spacer, so position 1
            // puts it back just before Images.
            const int at = 1;
            m_toolbar->insertAction(at < actions.size() ? actions[at] : nullptr, m_stylebookItem);
        }
    } else {
        // Without a Stylebook the images tab is forced, and it stays selected if a later document
        // has one.
        m_selectedTabIndex = kImagesTab;
        // The space before it stays.
        m_toolbar->removeAction(m_stylebookItem);
    }
    if (m_selectedTabIndex == kStylebookTab || m_selectedTabIndex == kImagesTab)
        m_tabView->setCurrentIndex(int(m_selectedTabIndex));
    if (m_selectedTabIndex != kStylebookTab) {
        // The images tab needs at least one canvas marked for export; the Stylebook tab has no
        // such condition.
        bool marked = false;
        if (m_document)
            for (const auto &canvas : m_document->allCanvases())
                marked = marked || canvas->isExported();
        m_exportButton->setEnabled(marked);
        m_imagesItem->setChecked(true);
    } else {
        m_exportButton->setEnabled(true);
        m_stylebookItem->setChecked(true);
    }
    // The toolbar makes a new button when an action is inserted again, so the names are set on
    // each update. A removed action has no button and gives null.
    if (QWidget *button = m_toolbar->widgetForAction(m_stylebookItem))
        button->setObjectName(QStringLiteral("exportSheetStylebookTab"));
    if (QWidget *button = m_toolbar->widgetForAction(m_imagesItem))
        button->setObjectName(QStringLiteral("exportSheetImagesTab"));
}

void QMCanvasExportWindowController::selectTabAtIndex(std::int64_t index)
{
    m_selectedTabIndex = index;
    if (index == kStylebookTab || index == kImagesTab)
        m_tabView->setCurrentIndex(int(index));
    // update() may overrule the chosen index, so the height is picked afterwards from the tab that
    // really holds. An index outside the two tabs leaves page and size as they are.
    update();
    resizeExportSheetInitial(false);
}

void QMCanvasExportWindowController::resizeExportSheetInitial(bool initial)
{
    int height = 0;
    if (m_selectedTabIndex == kStylebookTab)
        height = kStylebookHeight;
    else if (m_selectedTabIndex == kImagesTab)
        height = kImagesHeight;
    else
        return;
    if (initial)
        height += kInitialExtraHeight;
    // The origin stays; the frame is the window's content here.
    resize(kWidth, height);
}

void QMCanvasExportWindowController::exportDocument()
{
    QMDocument *document = m_document;
    const bool stylebook = m_selectedTabIndex == kStylebookTab;
    // Hidden before the export starts, as the window-modal sheet would otherwise go on blocking
    // the document window.
    closeExportSheet();
    if (!document)
        return;
    if (stylebook)
        document->exportStylebookWithDestination(std::nullopt);
    else
        document->exportImagesWithDestination(std::nullopt);
}

void QMCanvasExportWindowController::closeExportSheet()
{
    // hide() does not emit finished() or rejected() as done() would. The sheet stays alive with
    // its tab and size for the next opening.
    hide();
    setResult(QDialog::Rejected);
}

QMAuxiliaryTableView *QMCanvasExportWindowController::canvasTable() const
{
    return m_table;
}
