#include "ui/browsers/QMObjectBrowserViewController.h"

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
    selectCanvasMenuItem();
}

void QMObjectBrowserViewController::selectCanvasMenuItem()
{
    QMenu *menu = m_canvasPopUpButton->menu();
    if (!menu || menu->actions().isEmpty())
        return;
    const auto selected = m_desk ? m_desk->singleSelectedCanvas() : nullptr;
    QAction *choice = menu->actions().front();
    if (selected)
        for (QAction *item : menu->actions())
            if (representedCanvas(m_desk.get(), item) == selected) {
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
