/*
 * Draws one tab and turns presses on it into document changes: selecting the desk, switching to
 * the Stylebook or asking before a delete. Selection and the close button's state are worked out
 * from the document when needed, so the tab keeps no copy that could go stale. The desk is held
 * twice: a weak pointer for using it, and a raw pointer that only tells which desk the tab stands
 * for, or that it has none. Renaming is left to the label, and mouse moves are passed on to the
 * bar.
 */
#include "ui/shell/QMTabView.h"

#include <QContextMenuEvent>
#include <QCursor>
#include <QMenu>
#include <QPushButton>

#include "artwork/QMStylebook.h"
#include "document/QMCommandTable.h"
#include "document/QMDesk.h"
#include "document/QMDocument.h"
#include "document/QMMenuItemCanvasSize.h"
#include "platform/DrawingContext.h"
#include "ui/controls/QMAlert.h"
#include "ui/controls/QMClosePopovers.h"
#include "ui/controls/QMControlDrawing.h"
#include "ui/shell/QMApplicationEventMonitor.h"
#include "ui/shell/QMMenuBridge.h"
#include "ui/shell/QMTabBarView.h"
#include "ui/shell/QMTabNameField.h"

QMTabView::QMTabView(const std::shared_ptr<QMDesk> &desk, QMDocument *document, QWidget *parent)
    : QMControlView(parent), m_desk(desk), m_deskPointer(desk.get()), m_document(document)
{
    setMouseTracking(true);
    m_label = new QMTabNameField(desk, this);
    // Submitting does nothing when no rename is open, so both notifications may arrive at any
    // time.
    const auto endEditing = [this](const qm::Notification &) { endEditingDeskName(); };
    m_closePopovers = qm::NotificationCenter::ScopedObserver(qm::NotificationCenter::defaultCenter(),
                                                             QMClosePopoversNotification(), nullptr, endEditing);
    m_escape = qm::NotificationCenter::ScopedObserver(
        qm::NotificationCenter::defaultCenter(), QString::fromLatin1(QMApplicationEventMonitor::kEscapeNotification),
        nullptr, endEditing);
}

bool QMTabView::isCloseEnabled() const
{
    // Drawing and hit testing both ask this. When it is false the close symbol is not drawn, and a
    // press at its place selects the desk like a press anywhere else on the tab.
    return m_deskPointer && m_document && m_document->desks().size() > 1;
}

bool QMTabView::isSelected() const
{
    if (!m_document)
        return false;
    if (!m_deskPointer)
        return !m_document->showCanvas();
    // The Stylebook and the canvas exclude each other, so while the Stylebook shows, no desk tab
    // counts as selected, whatever desk the document has selected.
    return m_document->showCanvas() && m_document->selectedDesk().get() == m_deskPointer;
}

bool QMTabView::isMouseOver() const
{
    // The pointer is read afresh rather than remembered from events. One pixel at the left and
    // right ends does not count: in a tab 200 wide, x from 1 to 198 is over it.
    const QPoint p = mapFromGlobal(QCursor::pos());
    if (p.x() < 1 || p.x() >= width() - 1 || p.y() < 0 || p.y() >= height())
        return false;
    if (m_isBeingDragged)
        return true;
    // During a drag in the bar only the dragged tab can count as hovered; the others stay plain
    // when the pointer crosses them.
    const auto *bar = dynamic_cast<const QMTabBarView *>(parentWidget());
    return !(bar && bar->isDraggingTab());
}

qm::Rect QMTabView::closeRect() const
{
    const double h = height();
    // A tab 24 high gets a 15 by 15 square at 4.5, 4.5, which ends at x 19.5.
    return {4.5, 4.5, h - 9, h - 9};
}

bool QMTabView::isMouseOverCloseRect() const
{
    return closeRect().contains(QMControlDrawing::pointerInView(this, false));
}

void QMTabView::drawControl(qm::DrawingContext &context, const qm::Rect &) const
{
    const bool over = isMouseOver();
    // The title is passed empty because the label, a child widget, shows the name.
    QMStylebook::drawTab(context, bounds(), QString(), isSelected(), over);
    if (isCloseEnabled() && over && !m_isBeingDragged)
        QMStylebook::drawTabCloseSymbol(context, closeRect().integral(), isMouseOverCloseRect(), false);
}

void QMTabView::postClosePopovers() const
{
    qm::NotificationCenter::defaultCenter().post(QMClosePopoversNotification(), window());
}

void QMTabView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QMControlView::mousePressEvent(event);
        return;
    }
    // Goes out before the document is touched: tabs answer it by committing a rename in progress.
    postClosePopovers();
    if (!m_document)
        return;
    const auto desk = m_desk.lock();
    if (!m_deskPointer) {
        m_document->setShowCanvas(false);
        return;
    }
    // The tab had a desk, but it no longer exists, so there is nothing to select or delete.
    if (!desk)
        return;
    if (isCloseEnabled() && closeRect().contains(QMControlDrawing::viewPoint(this, QMControlDrawing::screenPoint(event), false))) {
        auto alert = QMAlert::alert(window());
        alert->setObjectName(QStringLiteral("deleteTabAlert"));
        alert->setWindowTitle(QStringLiteral("Delete Tab"));
        alert->setText(QStringLiteral("Delete Tab?"));
        alert->setInformativeText(QStringLiteral("Are you sure you want to delete tab \"%1\"?").arg(desk->name()));
        QPushButton *remove = alert->addButton(QStringLiteral("Delete"), QMessageBox::AcceptRole);
        remove->setObjectName(QStringLiteral("delete"));
        alert->setDefaultButton(remove);
        alert->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole)->setObjectName(QStringLiteral("cancel"));
        alert->setWindowModality(Qt::WindowModal);
        alert->setAttribute(Qt::WA_DeleteOnClose);
        // The alert deletes itself on closing, so the local owner gives it up here. m_question
        // merely points at it and is cleared as soon as a button is clicked.
        m_question = alert.release();
        // Delete answers 1000 and Cancel 1001; modalSheetClosed acts on 1000 alone.
        connect(m_question, &QMessageBox::buttonClicked, this, [this, remove](QAbstractButton *button) {
            m_question = nullptr;
            modalSheetClosed(button == remove ? kDeleteReturnCode : kDeleteReturnCode + 1);
        });
        // Returns at once; the answer arrives later through the connection above.
        m_question->open();
        return;
    }
    m_document->beginChanges();
    m_document->setShowCanvas(true);
    // For the length of setSelectedDesk the tab reports itself as dragged, so code that runs
    // inside that call and asks isBeingDragged gets true.
    m_isBeingDragged = true;
    m_document->setSelectedDesk(desk);
    m_isBeingDragged = false;
    m_document->endChanges();
}

void QMTabView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && m_deskPointer && m_desk.lock()) {
        // Has to come before beginEditing: this tab listens to the same notification and would end
        // the rename it had just started.
        postClosePopovers();
        m_label->beginEditing();
        return;
    }
    QMControlView::mouseDoubleClickEvent(event);
}

void QMTabView::mouseMoveEvent(QMouseEvent *event)
{
    // Hover and the close symbol's highlight are worked out while drawing, so a move needs a
    // repaint to show them.
    update();
    // Drags belong to the bar.
    event->ignore();
}

void QMTabView::enterEvent(QEnterEvent *event)
{
    update();
    QMControlView::enterEvent(event);
}

void QMTabView::leaveEvent(QEvent *event)
{
    update();
    QMControlView::leaveEvent(event);
}

void QMTabView::modalSheetClosed(int returnCode)
{
    // The desk may have gone while the question was open, so it is locked again instead of being
    // kept by the alert's handler.
    const auto desk = m_desk.lock();
    if (returnCode == kDeleteReturnCode && desk && m_document)
        m_document->removeDesk(desk);
}

void QMTabView::endEditingDeskName()
{
    m_label->submitNameAndEndEditing();
}

void QMTabView::resizeEvent(QResizeEvent *event)
{
    QMControlView::resizeEvent(event);
    // Leaves 20 free at both ends, which keeps the name clear of the close square: a tab 200 wide
    // gets a label 160 wide. The limits stop a tab narrower than 40 from asking for a negative
    // size.
    m_label->setGeometry(20, 0, std::max(0, width() - 40), std::max(0, height() - 4));
}

qm::MenuItem::Ptr QMTabView::canvasPresetMenu() const
{
    return canvasPresetMenuForDesk(m_desk.lock());
}

// Builds a root item with the single entry "Add New Canvas...", whose submenu lists the presets in
// table order. A null desk still gives the full menu, with items that have no target and no desk.
qm::MenuItem::Ptr QMTabView::canvasPresetMenuForDesk(const std::shared_ptr<QMDesk> &desk)
{
    struct Preset {
        const char *heading; // "" none, "-" a separator only
        const char *name;
        int width;
        int height;
        bool icon;
    };
    static constexpr Preset kPresets[] = {
        {"", "Default", 200, 200, false},
        {"iPhone 6 Plus", "Portrait", 414, 736, false},   {"", "Landscape", 736, 414, false},
        {"iPhone 6", "Portrait", 375, 667, false},        {"", "Landscape", 667, 375, false},
        {"iPhone 5/5s", "Portrait", 320, 568, false},     {"", "Landscape", 568, 320, false},
        {"iPhone 4/4s", "Portrait", 320, 480, false},     {"", "Landscape", 480, 320, false},
        {"iPad", "Portrait", 768, 1024, false},           {"", "Landscape", 1024, 768, false},
        {"Apple Watch", "Smaller", 136, 170, false},      {"", "Bigger", 156, 195, false},
        {"iOS Icons", "iPhone", 60, 60, true},            {"", "iPad", 76, 76, true},
        {"", "iOS Settings", 29, 29, true},               {"", "iOS Spotlight Search", 40, 40, true},
        {"-", "Mac Icon", 512, 512, true},
    };
    auto menu = qm::MenuItem::make(QStringLiteral("Canvas Pop Up Menu"));
    auto add = qm::MenuItem::make(QStringLiteral("Add New Canvas..."));
    auto presets = add; // its submenu is the "Add Canvas Menu"
    // Keeps the submenu from starting with a separator or having two in a row.
    const auto separatorIfNeeded = [&presets] {
        if (!presets->submenu.empty() && !presets->submenu.back()->isSeparator)
            presets->addSubmenuItem(qm::MenuItem::separator());
    };
    for (const Preset &preset : kPresets) {
        // "iPad" adds a separator, a heading and then "Portrait (768 × 1024)"; the "Landscape" row
        // after it has an empty heading and adds just its item. "-" adds the separator without a
        // heading.
        if (*preset.heading) {
            separatorIfNeeded();
            if (QLatin1String(preset.heading) != QLatin1String("-"))
                presets->addSubmenuItem(qm::MenuItem::make(QString::fromUtf8(preset.heading)));
        }
        auto item = QMMenuItemCanvasSize::make(QStringLiteral("%1 (%2 \u00D7 %3)")
                                                   .arg(QString::fromUtf8(preset.name))
                                                   .arg(preset.width)
                                                   .arg(preset.height),
                                               preset.width, preset.height, preset.icon);
        item->target = desk ? desk->document() : nullptr;
        // The item carries this tab's desk, which need not be the selected one.
        item->representedObject = desk;
        presets->addSubmenuItem(item);
    }
    menu->addSubmenuItem(add);
    return menu;
}

void QMTabView::contextMenuEvent(QContextMenuEvent *event)
{
    const auto desk = m_desk.lock();
    if (!desk || !desk->document()) {
        event->ignore();
        return;
    }
    QMDocument *document = desk->document();
    QMenu *menu = QMMenuBridge::makeMenu(
        canvasPresetMenu(), this,
        [document](const qm::MenuItem::Ptr &chosen) {
            QMCommandTable::perform(*document, chosen->action, chosen.get());
        },
        // Headings are plain items without action, shown disabled.
        [](qm::MenuItem &item, bool *) { return !item.action.isEmpty(); });
    menu->setObjectName(QStringLiteral("canvasPresetMenu"));
    // popup returns while the menu is still open, so the menu has to delete itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}
