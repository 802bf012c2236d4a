#include "ui/browsers/QMObjectBrowserViewController.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

#include <QAction>
#include <QMenu>
#include <QPalette>
#include <QVBoxLayout>

#include "artwork/QMStylebook.h"
#include "canvas/view/QMCanvasView.h"
#include "document/QMCanvas.h"
#include "document/QMDesk.h"
#include "document/QMDocument.h"
#include "ui/browsers/QMGroupsController.h"
#include "ui/browsers/QMGroupsOutlineView.h"
#include "ui/controls/QMControlDrawing.h"
#include "ui/controls/QMDarkPopUpButton.h"

namespace {

constexpr int kCanvasPopUpHeight = 22;

// The canvas a menu item stands for, if it is still one of the desk's.
std::shared_ptr<QMCanvas> representedCanvas(const QMDesk *desk, const QAction *item)
{
    if (!desk || !item || !item->data().isValid())
        return nullptr;
    const auto pointer = item->data().value<quintptr>();
    for (const auto &canvas : desk->canvases())
        if (reinterpret_cast<quintptr>(canvas.get()) == pointer)
            return canvas;
    return nullptr;
}

} // namespace

QMObjectBrowserViewController::QMObjectBrowserViewController(QMDocument *document, QMCanvasView *canvasView,
                                                             QWidget *parent)
    : QWidget(parent), m_document(document), m_canvasView(canvasView)
{
    setObjectName(QStringLiteral("objectBrowser"));
    // The inspector column's light ground: the canvas pop-up's pale bezel and dark title read
    // on it, where the window's dark pattern would show through the bezel.
    QPalette ground = palette();
    ground.setColor(QPalette::Window, QMControlDrawing::qColor(QMStylebook::inspectorBoxBottomColor()));
    setPalette(ground);
    setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_canvasPopUpButton = new QMDarkPopUpButton(this);
    m_canvasPopUpButton->setObjectName(QStringLiteral("canvasPopUpButton"));
    m_canvasPopUpButton->setFixedHeight(kCanvasPopUpHeight);
    layout->addWidget(m_canvasPopUpButton);
    m_outlineView = new QMGroupsOutlineView(this);
    m_groupsController = new QMGroupsController(this);
    m_groupsController->setDocument(document);
    m_groupsController->setCanvasView(canvasView);
    m_outlineView->setGroupsController(m_groupsController);
    layout->addWidget(m_outlineView, 1);
    connect(m_canvasPopUpButton, &QMPopUpButton::activated, this,
            [this](QAction *item) { didChangeCanvasListSelection(item); });
    if (document)
        m_changes = QMDocument::observeChanges(document, [this](const QMDocumentChanges &changes) {
            documentDidChange(changes);
        });
}

QMObjectBrowserViewController::~QMObjectBrowserViewController() = default;

void QMObjectBrowserViewController::setDesk(const std::shared_ptr<QMDesk> &desk)
{
    m_desk = desk;
    m_groupsController->setCanvasView(m_canvasView);
    m_groupsController->setDesk(desk);
    refresh();
}

void QMObjectBrowserViewController::setCanvasView(QMCanvasView *view)
{
    m_canvasView = view;
    m_groupsController->setCanvasView(view);
}

void QMObjectBrowserViewController::refresh()
{
    m_groupsController->refresh();
}

QAction *QMObjectBrowserViewController::canvasMenuItemWithTitle(const QString &title, const QVariant &representedObject)
{
    auto *item = new QAction(title);
    item->setData(representedObject);
    QFont font = item->font();
    font.setBold(true);
    font.setPointSizeF(11);
    item->setFont(font);
    return item;
}

void QMObjectBrowserViewController::updateCanvasMenu()
{
    if (!updateCanvasMenuInPlace()) {
        auto *menu = new QMenu(QStringLiteral("Canvas Selection Menu"));
        if (m_desk) {
            QAction *deskItem = canvasMenuItemWithTitle(m_desk->name(), QVariant());
            deskItem->setParent(menu);
            menu->addAction(deskItem);
            menu->addSeparator();
            for (const auto &canvas : m_desk->canvases()) {
                QAction *item = canvasMenuItemWithTitle(canvas->name(), QVariant::fromValue(reinterpret_cast<quintptr>(canvas.get())));
                item->setParent(menu);
                menu->addAction(item);
            }
        }
        m_canvasPopUpButton->setMenu(menu);
        m_canvasMenuDesk = m_desk.get();
    }
    selectCanvasMenuItem();
}

bool QMObjectBrowserViewController::updateCanvasMenuInPlace()
{
    // Each item added to a menu costs a walk of its items, so a desk of thousands of canvases
    // keeps its menu, dropping the items of removed canvases and adding those of new ones at the
    // end; any other change of order builds the menu anew.
    QMenu *menu = m_canvasPopUpButton->menu();
    if (!menu || !m_desk || m_canvasMenuDesk != m_desk.get())
        return false;
    const QList<QAction *> items = menu->actions();
    if (items.size() < 2 || items[0]->data().isValid() || !items[1]->isSeparator())
        return false;
    const auto &canvases = m_desk->canvases();
    std::unordered_set<quintptr> current;
    for (const auto &canvas : canvases)
        current.insert(reinterpret_cast<quintptr>(canvas.get()));
    std::vector<QAction *> removed;
    std::size_t next = 0;
    for (qsizetype i = 2; i < items.size(); ++i) {
        const quintptr pointer = items[i]->data().value<quintptr>();
        if (!current.contains(pointer)) {
            removed.push_back(items[i]);
            continue;
        }
        if (next >= canvases.size() || reinterpret_cast<quintptr>(canvases[next].get()) != pointer)
            return false;
        ++next;
    }
    for (QAction *item : removed) {
        menu->removeAction(item);
        delete item;
    }
    const QList<QAction *> kept = menu->actions();
    kept[0]->setText(m_desk->name());
    for (std::size_t i = 0; i < next; ++i)
        if (kept[qsizetype(i) + 2]->text() != canvases[i]->name())
            kept[qsizetype(i) + 2]->setText(canvases[i]->name());
    for (std::size_t i = next; i < canvases.size(); ++i) {
        QAction *item = canvasMenuItemWithTitle(canvases[i]->name(), QVariant::fromValue(reinterpret_cast<quintptr>(canvases[i].get())));
        item->setParent(menu);
        menu->addAction(item);
    }
    if (next < canvases.size())
        m_canvasPopUpButton->connectMenuItems();
    return true;
}

void QMObjectBrowserViewController::selectCanvasMenuItem()
{
    QMenu *menu = m_canvasPopUpButton->menu();
    if (!menu || menu->actions().isEmpty())
        return;
    const auto selected = m_desk ? m_desk->singleSelectedCanvas() : nullptr;
    QAction *choice = menu->actions().front();
    // Items stand for the desk's canvases, so the selected canvas (one of them) is found by its
    // pointer alone.
    const bool onDesk = selected && std::find(m_desk->canvases().begin(), m_desk->canvases().end(), selected)
                                        != m_desk->canvases().end();
    if (onDesk)
        for (QAction *item : menu->actions())
            if (item->data().isValid() && item->data().value<quintptr>() == reinterpret_cast<quintptr>(selected.get())) {
                choice = item;
                break;
            }
    m_canvasPopUpButton->selectItem(choice);
}

void QMObjectBrowserViewController::didChangeCanvasListSelection(QAction *item)
{
    if (!m_document || !m_desk)
        return;
    m_document->setShowCanvas(true);
    const auto canvas = representedCanvas(m_desk.get(), item);
    m_desk->setSingleSelectedCanvas(canvas);
    if (canvas && m_canvasView)
        m_canvasView->focusOnCanvas(canvas.get(), {}, 0.3);
}

void QMObjectBrowserViewController::documentDidChange(const QMDocumentChanges &changes)
{
    bool deskChanged = false;
    // Beside the Stylebook the browser keeps only its canvas pop-up, the way back to a canvas.
    if (changes.stylebookModeDidChange && m_document)
        m_outlineView->setVisible(m_document->showCanvas());
    if (changes.selectedDeskDidChange && m_document) {
        setDesk(m_document->selectedDesk());
        deskChanged = true;
    }
    // Rows are rebuilt only when the tree's shape may have changed; names and pictures are read
    // afresh by a redraw, so a click on a row (which changes the selection and the graphics'
    // look) keeps the row it pressed, and with it the drag that may follow.
    bool reload = !changes.canvasesWithChangedStructure.empty() || !changes.canvasesWithChangedEntireContent.empty();
    if (m_document && m_document->selectedDesk() && changes.desksWithChangedSelectedCanvas.contains(m_document->selectedDesk()))
        reload = true;
    if (m_desk && (changes.desksWithChangedStructure.contains(m_desk) || changes.desksStructureDidChange))
        reload = true;
    const bool redraw = !changes.canvasesWithChangedName.empty() || !changes.graphicsWithChangedNameInCanvases.empty() ||
                        !changes.graphicsWithChangedAppearanceInCanvases.empty();
    if (reload) {
        refresh();
    } else {
        if (redraw)
            m_outlineView->viewport()->update();
        if (!changes.changedSelectionInCanvases.empty() || !changes.canvasesWithChangedName.empty())
            m_groupsController->refreshSelection();
    }
    if (deskChanged || !m_desk || changes.desksWithChangedStructure.contains(m_desk) ||
        changes.desksWithChangedSelectedCanvas.contains(m_desk) || !changes.canvasesWithChangedName.empty())
        updateCanvasMenu();
}
