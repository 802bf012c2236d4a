/*
 * Keeps a row of pop-ups and buttons in step with the document, in both directions. A choice calls
 * a setter on the document; the document's change notification leads to synchronizeWithDocument,
 * which selects the items whose tags match the document's values. Both paths end in
 * refreshButtons, which shows, hides and places the controls and also runs on a resize. Zoom makes
 * the same round trip through the canvas view instead of the document. Presses that reach the bar
 * itself drag the divider of the split view.
 */
#include "ui/shell/QMToolbarView.h"

#include <QMenu>
#include <QMouseEvent>

#include "artwork/QMArtworkDrawing.h"
#include "artwork/QMStylebook.h"
#include "canvas/view/QMCanvasView.h"
#include "document/QMCanvas.h"
#include "document/QMDocument.h"
#include "platform/DrawingContext.h"
#include "ui/controls/QMControlDrawing.h"
#include "ui/controls/QMDarkPopUpButton.h"
#include "ui/controls/QMMenuAdditions.h"
#include "ui/shell/QMCanvasCodeSplitView.h"
#include "ui/shell/QMHeaderBarButton.h"
#include "ui/shell/QMWarningsButton.h"

namespace {

using TitledTag = std::pair<const char *, int>;

// Builds a pop-up from pairs of title and tag. An empty title asks for a separator and its tag is
// ignored. The tag is what links an item to a document value, so titles and order can change
// freely. The menu is a child of the button and goes away with it.
QMDarkPopUpButton *makeHeaderPopUp(QWidget *parent, const char *name, std::initializer_list<TitledTag> items)
{
    auto *button = new QMDarkPopUpButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->resize(80, 24);
    auto *menu = new QMenu(button);
    for (const auto &[title, tag] : items) {
        if (!*title) {
            addSeparatorItemIfNeeded(menu);
            continue;
        }
        setMenuItemTag(menu->addAction(QString::fromUtf8(title)), tag);
    }
    button->setMenu(menu);
    return button;
}

// Selects the first item with the tag. When no item has it, the pop-up keeps its current
// selection; an item that is already selected is not selected again.
void selectTag(QMDarkPopUpButton *button, int tag)
{
    if (!button->menu())
        return;
    for (QAction *item : button->menu()->actions())
        if (!item->isSeparator() && menuItemTag(item) == tag) {
            if (button->selectedItem() != item)
                button->selectItem(item);
            return;
        }
}

} // namespace

QMToolbarView::QMToolbarView(QWidget *parent) : QMControlView(parent)
{
    setObjectName(QStringLiteral("codeHeaderBar"));
    setFixedHeight(24);
    setMouseTracking(true);
    // These tags are handed to setOperatingSystem and compared again in refreshButtons, so a new
    // target also has to be considered in the visibility table there.
    m_target = makeHeaderPopUp(this, "targetPopUpButton",
                               {{"OS X \u25B8 Objective-C", 1}, {"OS X \u25B8 Swift", 64}, {"", 0},
                                {"iOS \u25B8 Objective-C", 2}, {"iOS \u25B8 Swift", 128}, {"iOS \u25B8 C# Xamarin", 4},
                                {"", 0}, {"Web \u25B8 SVG", 32}});
    m_target->menu()->setTitle(QStringLiteral("Target Menu"));
    m_iosVersion = makeHeaderPopUp(this, "iosVersionPopUpButton",
                                   {{"iOS 6", 60}, {"iOS 7", 70}, {"iOS 8", 80}, {"iOS 9", 90}});
    // Tags need to be distinct within one menu only: 70 is OS X 10.7 here and iOS 7 in the menu
    // above.
    m_osxVersion = makeHeaderPopUp(this, "osxVersionPopUpButton",
                                   {{"OS X 10.7", 70}, {"OS X 10.8", 80}, {"OS X 10.9", 90}, {"OS X 10.10", 100}});
    m_memory = makeHeaderPopUp(this, "memoryPopUpButton", {{"Retain Release", 0}, {"ARC", 1}});
    m_resolution = makeHeaderPopUp(this, "resolutionPopUpButton", {{"Fixed Resolution", 0}, {"Device Resolution", 1}});
    m_origin = makeHeaderPopUp(this, "originPopUpButton", {{"Default Origin", 1}, {"Flipped Origin", 2}});
    m_warnings = new QMWarningsButton(this);
    m_export = new QMHeaderBarButton(QStringLiteral("Export"), 56, this);
    m_export->setObjectName(QStringLiteral("exportButton"));
    m_retina = new QMHeaderBarButton(QStringLiteral("@2x"), 34, this);
    m_retina->setObjectName(QStringLiteral("retinaButton"));
    m_zoomOut = new QMHeaderBarButton(QStringLiteral("\u2212"), 24, this);
    m_zoomOut->setObjectName(QStringLiteral("zoomOutButton"));
    // The single item is a placeholder until refreshZoom fills the menu from the canvas view.
    m_zoom = makeHeaderPopUp(this, "zoomPopUpButton", {{"100%", 100}});
    m_zoom->setZoomPopUp(true);
    m_zoomIn = new QMHeaderBarButton(QStringLiteral("+"), 24, this);
    m_zoomIn->setObjectName(QStringLiteral("zoomInButton"));
    // A pop-up without a selection gets its first item, so it has one even before a document is
    // set.
    for (QMDarkPopUpButton *button : {m_target, m_iosVersion, m_osxVersion, m_memory, m_resolution, m_origin, m_zoom})
        if (!button->selectedItem() && button->menu() && !button->menu()->actions().isEmpty())
            button->selectItem(button->menu()->actions().first());
    // Choices go to the document.
    const auto chosen = [this](QMDarkPopUpButton *button, const std::function<void(QMDocument &, int)> &apply) {
        // The setter is captured by copy, since the connection outlives the constructor call that
        // passes it.
        connect(button, &QMPopUpButton::activated, this, [this, apply](QAction *item) {
            if (m_document && item)
                apply(*m_document, menuItemTag(item));
            // A new target changes which pop-ups apply: going from 2 to 1 replaces the iOS version
            // with the OS X version, and going from 2 to 128 drops the memory pop-up.
            refreshButtons();
        });
    };
    chosen(m_target, [](QMDocument &d, int tag) { d.setOperatingSystem(tag); });
    chosen(m_iosVersion, [](QMDocument &d, int tag) { d.setIosVersion(tag); });
    chosen(m_osxVersion, [](QMDocument &d, int tag) { d.setOsxVersion(tag); });
    chosen(m_memory, [](QMDocument &d, int tag) { d.setMemoryManagement(tag); });
    chosen(m_resolution, [](QMDocument &d, int tag) { d.setResolutionBehavior(tag); });
    chosen(m_origin, [](QMDocument &d, int tag) {
        d.beginChanges();
        // The choice goes to the whole selection within one change group; canvases with a locked
        // origin keep theirs.
        for (const auto &canvas : d.selectedCanvases())
            if (!canvas->isOriginLocked())
                canvas->setOriginType(tag);
        d.endChanges();
    });
    connect(m_zoom, &QMPopUpButton::activated, this, [this](QAction *item) {
        // m_canvasView is a QPointer and turns null when the view is destroyed, so the zoom
        // controls then do nothing.
        if (m_canvasView && item)
            m_canvasView->zoomMenuChosen(menuItemTag(item));
    });
    connect(m_zoomIn, &QAbstractButton::clicked, this, [this] {
        if (m_canvasView)
            m_canvasView->zoomIn();
    });
    connect(m_zoomOut, &QAbstractButton::clicked, this, [this] {
        if (m_canvasView)
            m_canvasView->zoomOut();
    });
    connect(m_export, &QAbstractButton::clicked, this, [this] {
        // The bar only passes on the command's name; without a handler the click has no effect.
        if (m_perform)
            m_perform(QStringLiteral("openExportSheet:"));
    });
    connect(m_retina, &QAbstractButton::clicked, this, [this] {
        if (m_perform)
            m_perform(QStringLiteral("toggleDisplayMode:"));
    });
    refreshButtons();
}

QMToolbarView::~QMToolbarView() = default;

void QMToolbarView::setDocument(QMDocument *document)
{
    m_document = document;
    // Ends the observation of the previous document first, so its changes no longer reach the bar,
    // even when the new document is null.
    m_changes.reset();
    if (document)
        m_changes = QMDocument::observeChanges(document, [this](const QMDocumentChanges &changes) {
            // These are the changes that can alter a shown setting, the set of selected canvases
            // or the origin of one of them; others are ignored.
            if (changes.codeGenerationAttributeDidChange || changes.stylebookModeDidChange
                || changes.selectedDeskDidChange || !changes.desksWithChangedSelectedCanvas.empty()
                || !changes.canvasesWithChangedOwnContent.empty() || changes.desksStructureDidChange)
                synchronizeWithDocument();
        });
    synchronizeWithDocument();
}

void QMToolbarView::setSplitView(QMCanvasCodeSplitView *splitView, int index)
{
    m_splitView = splitView;
    m_index = index;
}

void QMToolbarView::setCanvasView(QMCanvasView *view)
{
    m_canvasView = view;
    if (view)
        connect(view, &QMCanvasView::zoomDidChange, this, [this] { refreshZoom(); });
    refreshZoom();
}

// Rebuilds the zoom menu from the view's current zoom. It runs when a view is set and whenever
// that view reports a zoom change.
void QMToolbarView::refreshZoom()
{
    if (!m_canvasView)
        return;
    const QMCanvasView::ZoomMenu zoom = QMCanvasView::zoomMenuForZoom(m_canvasView->zoom());
    QMenu *menu = m_zoom->menu();
    // Clearing deletes the actions the menu owns, so an item pointer obtained before this call
    // must not be used afterwards.
    menu->clear();
    QAction *selected = nullptr;
    // Stops at the shorter of the two lists. If zoom.selected matches no index, nothing is
    // selected below.
    for (std::size_t i = 0; i < zoom.titles.size() && i < zoom.tags.size(); ++i) {
        QAction *item = menu->addAction(zoom.titles[i]);
        setMenuItemTag(item, zoom.tags[i]);
        if (int(i) == zoom.selected)
            selected = item;
    }
    // The actions are new, so the button is connected to them before one of them is selected.
    m_zoom->connectMenuItems();
    if (selected)
        m_zoom->selectItem(selected);
    refreshButtons();
}

void QMToolbarView::synchronizeWithDocument()
{
    if (!m_document)
        return;
    selectTag(m_target, m_document->operatingSystem());
    selectTag(m_iosVersion, m_document->iosVersion());
    selectTag(m_osxVersion, m_document->osxVersion());
    selectTag(m_memory, m_document->memoryManagement());
    selectTag(m_resolution, m_document->resolutionBehavior());
    const auto selected = m_document->selectedCanvases();
    // With several canvases selected, the pop-up shows the origin of the first. With none it keeps
    // its last item, and refreshButtons hides it.
    if (!selected.empty())
        selectTag(m_origin, (*selected.begin())->originType());
    refreshButtons();
}

// Lays out the bar from both ends: the left group first, since its right end x limits how many
// controls the right group can show. Call it after anything that changes the target, the selection
// or a control's width.
void QMToolbarView::refreshButtons()
{
    // Without a document the bar looks as it does for target 2, with the iOS version and memory
    // pop-ups.
    const int target = m_document ? m_document->operatingSystem() : 2;
    double x = 0;
    // isHidden tells whether the control itself was hidden, so the layout also works before the
    // bar is on screen.
    if (!m_target->isHidden()) {
        m_target->move(0, 0);
        x = m_target->width();
    }
    bool origin = false;
    if (m_document) {
        const auto selected = m_document->selectedCanvases();
        origin = !selected.empty();
        // A single control state canvas in the selection is enough to hide the origin pop-up.
        for (const auto &canvas : selected)
            if (canvas->isControlStateCanvas())
                origin = false;
    }
    // Target 2 shows the iOS version and memory, 64 just the OS X version, and 32 none of the
    // first four. The origin depends on the selection, not on the target.
    const std::pair<QMDarkPopUpButton *, bool> left[] = {
        {m_iosVersion, target == 2 || target == 4 || target == 128},
        {m_osxVersion, target == 1 || target == 64},
        {m_memory, target == 1 || target == 2},
        {m_resolution, target == 8},
        {m_origin, origin},
    };
    for (const auto &[button, shown] : left) {
        button->setVisible(shown);
        if (shown) {
            // Hidden pop-ups take no room. At a width of 80 each, target 2 puts the iOS version at
            // 80 and memory at 160.
            button->move(int(x), 0);
            x += button->width();
        }
    }
    double right = width();
    QWidget *const rightControls[] = {m_zoomIn, m_zoom, m_zoomOut, m_retina, m_export, m_warnings};
    for (QWidget *control : rightControls) {
        // Takes controls from the right edge inwards. In a bar 700 wide with x at 240 and widths
        // of 24, 80, 24, 34 and 56, they land at 676, 596, 572, 538 and 482. The comparison is
        // strict: a button 24 wide needs more than 29 free.
        const bool fits = right - x > control->width() + kRightSlack;
        if (control == m_warnings)
            m_warnings->setForceHidden(!fits);
        else
            control->setVisible(fits);
        // The warnings button has its own say in whether it shows. The bar can only force it
        // hidden, and reserves room only if it then still wants to be visible.
        const bool shown = control == m_warnings ? m_warnings->wantsToBeVisible() : fits;
        if (shown) {
            right -= control->width();
            control->move(int(right), 0);
        }
    }
    m_rightGroupLeft = right;
    update();
}

// Finds the free stretch between the two groups by sorting the visible children by the side of the
// middle their centre lies on. With the left group ending at 240 and the right one starting at
// 482, the result starts at 250 and is 222 wide, 10 short of either group. A crowded bar gives a
// width of 0.
QRect QMToolbarView::handleRect() const
{
    double leftLimit = 0;
    double rightLimit = width();
    const double middle = width() / 2.0;
    // Direct children only, because the geometry of a deeper widget is relative to its own parent
    // and could not be compared here.
    for (const QWidget *child : findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (child->isHidden())
            continue;
        const QRect g = child->geometry();
        if (g.center().x() <= middle)
            leftLimit = std::max(leftLimit, double(g.x() + g.width()));
        else
            rightLimit = std::min(rightLimit, double(g.x()));
    }
    return QRect(int(leftLimit + 10), 0, std::max(0, int(rightLimit - leftLimit - 20)), height());
}

void QMToolbarView::drawControl(qm::DrawingContext &context, const qm::Rect &) const
{
    // The flipped view turns the artwork upside down: draw it upright.
    QMControlDrawing::drawUpright(context, bounds(), [&] {
        QMStylebook::drawInspectorHeader(context, bounds(), QString(), m_isDragging);
    });
    const double p = m_rightGroupLeft;
    QMArtworkDrawing::strokeLine(context, {p - 0.5, 1}, {p - 0.5, 23}, QMStylebook::separatorColor(), 1);
}

void QMToolbarView::resizeEvent(QResizeEvent *event)
{
    QMControlView::resizeEvent(event);
    refreshButtons();
}

void QMToolbarView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_splitView)
        return;
    m_isDragging = true;
    // The pointer and divider positions at the press stay fixed during the drag. Moves are
    // computed from them, so rounding does not add up.
    m_startMousePoint = QMControlDrawing::screenPoint(event);
    m_startPosition = m_splitView->dividerPosition();
    update();
}

void QMToolbarView::mouseMoveEvent(QMouseEvent *event)
{
    // The resize cursor over the handle stretch only.
    if (!m_isDragging)
        setCursor(handleRect().contains(event->position().toPoint()) ? Qt::SizeVerCursor : Qt::ArrowCursor);
    if (!m_isDragging || !m_splitView)
        return;
    // Screen points are y up: moving the pointer up enlarges the code part.
    const double y = QMControlDrawing::screenPoint(event).y;
    // With the divider at 400, moving the pointer up by 30 sets it to 370.
    m_splitView->setDividerPosition(int(std::lround(m_startPosition - (y - m_startMousePoint.y))));
}

void QMToolbarView::mouseReleaseEvent(QMouseEvent *event)
{
    // The flag also picks the header's dragged look, hence the repaint.
    m_isDragging = false;
    update();
}

void QMToolbarView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The second press of a double click; its release ends the drag it starts.
    if (event->button() == Qt::LeftButton && m_splitView)
        m_splitView->toggleCodePart();
}
