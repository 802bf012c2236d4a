/*
 * Runs the inspector column: it picks the sections that fit the document's selection, binds them
 * to one shared array controller, stacks their views and opens popover editors for their values. A
 * document change leads to reloadSelection, which unbinds unsuitable sections, swaps the content,
 * binds the fitting ones and ends in refresh, where the views are placed. Flags hold back layouts
 * and document batches while such a pass is under way. Editors share one controller per kind and
 * report back through editingWasStopped to the view that opened them.
 */
#include "ui/inspectors/QMInspectorViewController.h"

#include <algorithm>
#include <set>

#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "artwork/QMStylebook.h"
#include "document/QMCanvas.h"
#include "document/QMDocument.h"
#include "document/QMDocumentChanges.h"
#include "library/QMColor.h"
#include "library/QMGradient.h"
#include "library/QMImage.h"
#include "library/QMShadow.h"
#include "library/QMVariable.h"
#include "ui/browsers/items/QMConnectionViewController.h"
#include "ui/controls/QMClosePopovers.h"
#include "ui/controls/QMPopover.h"
#include "ui/controls/QMSelectingArrayController.h"
#include "ui/inspectors/QMCanvasExportInspectorController.h"
#include "ui/inspectors/QMCanvasExportersController.h"
#include "ui/inspectors/QMColorViewController.h"
#include "ui/inspectors/QMGradientViewController.h"
#include "ui/inspectors/QMImageExportToggleInspectorController.h"
#include "ui/inspectors/QMImageViewController.h"
#include "ui/inspectors/QMInspectorHeaderButton.h"
#include "ui/inspectors/QMInspectorSplitView.h"
#include "ui/inspectors/QMInspectorLayout.h"
#include "ui/inspectors/QMInspectorSectionTable.h"
#include "ui/inspectors/QMInspectorValueTransformer.h"
#include "ui/inspectors/QMItemVirtualAttributeInspectorController.h"
#include "ui/inspectors/QMShadowViewController.h"
#include "ui/inspectors/QMVariableViewController.h"

QMInspectorViewController::QMInspectorViewController(std::shared_ptr<QMDocument> document, QWidget *parent)
    : QWidget(parent), m_document(std::move(document)), m_items(std::make_unique<QMSelectingArrayController>())
{
    setObjectName(QStringLiteral("inspector"));
    // Done before the section views are made, so that a view looking up a transformer by name can
    // find it.
    QMInspectorValueTransformer::registerInspectorTransformers();
    // The document decides what is selected. The controller must not select, keep or force
    // anything by itself, or the sections would edit objects the document does not have selected.
    m_items->setSelectsInsertedObjects(false);
    m_items->setPreservesSelection(false);
    m_items->setAvoidsEmptySelection(false);

    m_splitView = new QMInspectorSplitView(this);
    m_splitView->setObjectName(QStringLiteral("inspectorSplitView"));
    auto *sectionsPane = new QWidget();
    auto *sectionsLayout = new QVBoxLayout(sectionsPane);
    sectionsLayout->setContentsMargins(0, 0, 0, 0);
    sectionsLayout->setSpacing(0);
    m_inspectorHeaderButton = new QMInspectorHeaderButton();
    m_inspectorHeaderButton->setObjectName(QStringLiteral("inspectorHeaderButton"));
    m_inspectorHeaderButton->setText(QStringLiteral("Inspector"));
    m_inspectorHeaderButton->setIndex(0);
    m_inspectorHeaderButton->setProperty("qmWindowGeometryName", QStringLiteral("inspectorHeaderButton"));
    // Until a first pane comes there is nothing above the sections to share the column with.
    m_inspectorHeaderButton->hide();
    sectionsLayout->addWidget(m_inspectorHeaderButton);
    m_scrollView = new QScrollArea();
    sectionsLayout->addWidget(m_scrollView, 1);
    m_splitView->addWidget(sectionsPane);
    m_scrollView->setFrameShape(QFrame::NoFrame);
    m_scrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_documentView = new QWidget();
    m_documentView->setObjectName(QStringLiteral("inspectorDocumentView"));
    m_documentView->resize(kDocumentViewWidth, 0);
    m_scrollView->setWidget(m_documentView);
    // refresh() sizes the document view to the laid-out height; a resizable widget would be
    // stretched to the viewport instead.
    m_scrollView->setWidgetResizable(false);
    const qm::Color bottom = QMStylebook::inspectorBoxBottomColor();
    QPalette palette = m_scrollView->palette();
    palette.setColor(QPalette::Window, QColor::fromRgbF(float(bottom.red), float(bottom.green), float(bottom.blue), float(bottom.alpha)));
    m_scrollView->setPalette(palette);
    // The viewport paints the area below the last section, so it needs the box's bottom colour as
    // well.
    m_scrollView->viewport()->setPalette(palette);
    m_scrollView->viewport()->setAutoFillBackground(true);

    for (const QMInspectorSectionTable::Row &row : QMInspectorSectionTable::rows()) {
        auto *section = new QMItemInspectorController(QString::fromLatin1(row.identifier), QString::fromLatin1(row.sectionName),
                                                      row.collapsibleHeader, row.protocol, this);
        section->setInspectorViewController(this);
        section->view();
        m_attributeInspectors.push_back(section);
    }
    // ---- Image export: a header that adds exporters, the rows of the exporters after it ----
    m_canvasExportersController = std::make_unique<QMCanvasExportersController>(m_document.get(), this);
    // The table has made a plain section for the export header too. It is replaced in its own
    // slot, through a reference to the pointer, so the order of the sections stays as the table
    // gives it. No items have been bound yet, so the plain one can go at once.
    for (QMItemInspectorController *&section : m_attributeInspectors)
        if (section->identifier() == QLatin1String("QMImageExportToggleInspector")) {
            auto *header = new QMImageExportToggleInspectorController(this);
            header->setInspectorViewController(this);
            delete section;
            section = header;
        }
    if (m_document)
        m_documentObserver = QMDocument::observeChanges(
            m_document.get(), [this](const QMDocumentChanges &changes) { documentDidChange(changes); });
    reloadSelection();
    m_inspectorHeaderButton->setSplitView(m_splitView);
}

// Sections are children of this widget, so Qt deletes them in the base destructor, after the
// members here are gone. What they hold of those members must be let go in this body.
QMInspectorViewController::~QMInspectorViewController()
{
    // Section views that change their state while they go reach no document.
    m_isBeingDeallocated = true;
    // Both observers call back into this object, so they end before anything else is taken apart.
    m_documentObserver.reset();
    m_closePopoversObserver.reset();
    // m_items is destroyed with the members, before the sections themselves, so none may stay
    // bound to it.
    for (QMItemInspectorController *section : inspectors())
        section->setItems(nullptr);
    // The editors go before the item controllers they edit through.
    for (const QPointer<QMPopover> &popover : m_ownEditorPopovers)
        delete popover.data();
}

void QMInspectorViewController::resizeScrollView()
{
    m_splitView->setGeometry(rect());
    // The first pane's share is set once the column has its height.
    if (m_firstPaneNeedsShare && height() > 0) {
        // Cleared before updateSplitViewForMode, which returns at once while the flag is set.
        m_firstPaneNeedsShare = false;
        // Room for the canvas pop-up and a few rows: the sections keep the most room.
        const int first = std::min(kFirstPaneHeight, height() / 2);
        // The half is rounded down and the sections get the remainder: at height 301 the first
        // pane has at most 150 and the sections at least 151.
        m_splitView->setSizes({first, height() - first});
        updateSplitViewForMode();
    }
}

// Takes one pane for the panel's lifetime: once the splitter has two widgets, later calls are
// ignored, as is null. The splitter becomes the pane's parent.
void QMInspectorViewController::setFirstPane(QWidget *pane)
{
    if (!pane || m_splitView->count() > 1)
        return;
    m_splitView->insertWidget(0, pane);
    m_inspectorHeaderButton->show();
    m_firstPaneNeedsShare = true;
    // A column that is not visible yet gets its share from a later Resize event.
    if (testAttribute(Qt::WA_WState_Visible))
        resizeScrollView();
}

void QMInspectorViewController::updateSplitViewForMode()
{
    // Before the first pane has its share there are no real sizes to switch between;
    // resizeScrollView calls again once they are set.
    if (!m_document || m_firstPaneNeedsShare)
        return;
    if (m_document->showCanvas())
        m_splitView->switchToDoubleView();
    else
        m_splitView->switchToSingleView();
}

bool QMInspectorViewController::event(QEvent *event)
{
    // The base class goes first, so the geometry and visibility read below are already the new
    // ones.
    const bool handled = QWidget::event(event);
    switch (event->type()) {
    case QEvent::ParentChange:
    case QEvent::Show:
        // ParentChange comes when this widget itself is reparented. Show also covers an ancestor
        // that has moved to another window.
        followWindow();
        break;
    case QEvent::Resize:
        resizeScrollView();
        break;
    default:
        break;
    }
    return handled;
}

void QMInspectorViewController::followWindow()
{
    // A widget without a parent answers itself from window(), which would pass for a real window
    // here.
    QWidget *current = parentWidget() ? window() : nullptr;
    if (current == m_observedWindow && m_closePopoversObserver.isActive())
        return;
    m_observedWindow = current;
    m_closePopoversObserver.reset();
    // Without a window there is nobody whose clicks should close these popovers.
    if (!current)
        return;
    // Bound to the window as the notice's object, the same one QMInspectorView posts with, so
    // clicks in another window's inspector leave these popovers open.
    m_closePopoversObserver = qm::NotificationCenter::ScopedObserver(
        qm::NotificationCenter::defaultCenter(), QMClosePopoversNotification(), current,
        [this](const qm::Notification &) { closeAllPopovers(); });
}

// The order given here is the order from top to bottom in the column, and also the stacking order
// refresh() raises the views in. The result is a fresh list, so the section members may change
// while a caller walks it.
std::vector<QMItemInspectorController *> QMInspectorViewController::inspectors() const
{
    std::vector<QMItemInspectorController *> all(m_attributeInspectors.begin(), m_attributeInspectors.end());
    // ---- Image export rows after the export header ----
    if (m_canvasExportersController) {
        const auto rows = m_canvasExportersController->inspectorControllers();
        // Clamped because inserting past the end is undefined: with 3 sections and a higher
        // position the rows go after the third.
        const auto at = all.begin() + std::min<std::ptrdiff_t>(QMInspectorSectionTable::kExportRowsAfter, std::ptrdiff_t(all.size()));
        all.insert(at, rows.begin(), rows.end());
    }
    all.insert(all.end(), m_virtualAttributeInspectors.begin(), m_virtualAttributeInspectors.end());
    return all;
}

// Bound items are the sign of a shown section: selectionDidChangeTo sets them where the selection
// is supported, selectionWillChangeTo takes them away elsewhere.
std::vector<QMItemInspectorController *> QMInspectorViewController::shownInspectors() const
{
    std::vector<QMItemInspectorController *> shown;
    for (QMItemInspectorController *section : inspectors()) {
        if (section->items())
            shown.push_back(section);
    }
    return shown;
}

QMItemInspectorController *QMInspectorViewController::inspectorNamed(const QString &identifier) const
{
    for (QMItemInspectorController *section : inspectors()) {
        if (section->identifier() == identifier)
            return section;
    }
    return nullptr;
}

// The order matters. Unsuitable sections are unbound before the content changes, so they never
// read objects they cannot edit, and the others are bound once the new selection is in place.
void QMInspectorViewController::reloadSelection()
{
    const Objects selection = QMInspectorSectionTable::inspectorSelection(m_document);
    selectionWillChangeTo(selection);
    // A copy, since setContent replaces the selection it is compared with.
    const Objects before = m_items->selectedObjects();
    m_items->setContent(QMInspectorSectionTable::inspectorContent(m_document), selection);
    // The same objects: their bound values are read again all the same, since some of them
    // (the boxes' visibility, the variables) change without the objects telling.
    if (m_items->selectedObjects() == before)
        m_items->notifySelectionPaths();
    selectionDidChangeTo(selection);
}

// An empty selection supports nothing, not even a section without a protocol, which otherwise fits
// any selection. Protocols in the fixed set are answered from a cache that does not remember its
// selection, so it must be made invalid whenever the selection or what its objects want may have
// changed.
bool QMInspectorViewController::supports(const Objects &selection, QMItemInspectorController *section)
{
    if (selection.empty())
        return false;
    const char *protocol = section->protocol();
    if (!protocol)
        return true;
    const int index = QMInspectorSectionTable::ProtocolSet::indexOf(protocol);
    // Protocols outside the fixed set have no place in the cache and are asked for directly.
    if (index < 0)
        return QMInspectorSectionTable::selectionSupports(selection, protocol);
    if (!m_wantedProtocolsValid) {
        m_wantedProtocols = QMInspectorSectionTable::wantedProtocols(selection);
        m_wantedProtocolsValid = true;
    }
    return m_wantedProtocols.containsIndex(index);
}

void QMInspectorViewController::selectionWillChangeTo(const Objects &selection)
{
    // Holds back refresh() and the reloading part of documentDidChange until selectionDidChangeTo
    // clears it, so a half-changed set of sections is not laid out.
    m_isRefreshPending = true;
    m_wantedProtocolsValid = false;
    // The parameter sections and export rows are brought up to date first, because inspectors()
    // below must already list the new ones.
    updateVirtualInspectorsForSelection(selection);
    updateCanvasExportInspectorsForSelection(selection);
    for (QMItemInspectorController *section : inspectors()) {
        if (!supports(selection, section)) {
            section->setItems(nullptr);
            section->view()->hide();
            // Without a parent the view is out of the column; refresh() notices the missing parent
            // and puts it back when its section fits again.
            section->view()->setParent(nullptr);
        }
    }
}

void QMInspectorViewController::selectionDidChangeTo(const Objects &selection)
{
    // Sections may have been asked about while the content was being swapped, so the set is worked
    // out anew.
    m_wantedProtocolsValid = false;
    for (QMItemInspectorController *section : inspectors()) {
        if (supports(selection, section))
            section->setItems(m_items.get());
    }
    // Must be cleared before the call, or refresh() would return without a layout.
    m_isRefreshPending = false;
    refresh();
}

void QMInspectorViewController::updateVirtualInspectorsForSelection(const Objects &selection)
{
    updateVirtualInspectorsForParameters(QMInspectorSectionTable::sharedParameters(selection));
}

// Matches the sections to the parameters by identifier, so a parameter that stays keeps its
// section and view. With sections a and b and parameters b and c, b is reused, c is made and a is
// dropped. The result follows the order of the parameters.
void QMInspectorViewController::updateVirtualInspectorsForParameters(const std::vector<QMGraphicAttribute::Ptr> &parameters)
{
    std::map<QString, QMItemVirtualAttributeInspectorController *> previous;
    for (auto *section : m_virtualAttributeInspectors)
        previous[section->virtualAttribute()->uniqueAttributeIdentifier()] = section;
    std::vector<QMItemVirtualAttributeInspectorController *> next;
    for (const auto &parameter : parameters) {
        const auto found = previous.find(parameter->uniqueAttributeIdentifier());
        if (found != previous.end()) {
            next.push_back(found->second);
            // What stays in the map is dropped below, so a reused section has to leave it. This
            // also keeps one section from being handed out twice when an identifier repeats.
            previous.erase(found);
            continue;
        }
        auto *section = new QMItemVirtualAttributeInspectorController(parameter, this);
        section->setInspectorViewController(this);
        next.push_back(section);
    }
    for (auto &[identifier, section] : previous) {
        // Unbound at once, because deleteLater waits for the event loop and the selection changes
        // before that.
        section->setItems(nullptr);
        section->deleteLater();
    }
    m_virtualAttributeInspectors = std::move(next);
}

// ---- Image export rows ----
void QMInspectorViewController::updateCanvasExportInspectorsForSelection(const Objects &selection)
{
    if (!m_canvasExportersController)
        m_canvasExportersController = std::make_unique<QMCanvasExportersController>(m_document.get(), this);
    m_canvasExportersController->updateUsingExporters(QMCanvasExportersController::exportersOfSelection(selection));
}

// Works in two passes: the first collects state and wanted height of the supported sections, the
// second applies the placements computed from them. The layout changes visibility directly and
// leaves the views' active state alone, so placing a view does not ask for another refresh.
void QMInspectorViewController::refresh()
{
    if (m_isBeingDeallocated || m_isRefreshPending || m_substitutionPending)
        return;
    ++m_layoutCount;
    // Reparenting or hiding a view can take the focus from a field inside it, so the focus widget
    // is noted here and given back at the end.
    QWidget *focus = window() ? window()->focusWidget() : nullptr;
    const Objects &selection = m_items->selectedObjects();
    std::vector<QMItemInspectorController *> shown;
    std::vector<QMInspectorLayout::Section> sections;
    for (QMItemInspectorController *section : inspectors()) {
        if (!supports(selection, section))
            continue;
        shown.push_back(section);
        QMInspectorView *view = section->view();
        // Inactive sections are passed on too. shown, sections and the placements share one index,
        // so skipping an entry in one of them would shift the rest.
        sections.push_back({section->sectionName(), section->isCollapsibleHeader(), view->isActive(), view->desiredHeight()});
    }
    const QMInspectorLayout::Result layout = QMInspectorLayout::layout(sections);
    // A view that joins the column goes on top; the stacking order is put right only then.
    bool joined = false;
    for (size_t i = 0; i < shown.size(); ++i) {
        QMInspectorView *view = shown[i]->view();
        const QMInspectorLayout::Placement &p = layout.placements[i];
        view->setIsCollapsibleHeader(sections[i].collapsibleHeader);
        view->setDrawSeparator(p.drawSeparator);
        view->setIsLastInBox(p.isLastInBox);
        view->setInspectorController(this);
        // setParent hides a widget and changes its place in the stack, so views already in the
        // column are left where they are.
        if (view->parentWidget() != m_documentView) {
            view->setParent(m_documentView);
            joined = true;
        }
        // Positions and heights lose their fraction here: a y of 10.6 becomes 10.
        view->setGeometry(0, int(p.y), kDocumentViewWidth, int(p.height));
        view->setOffset(p.offset);
        // Without a box height in the placement the view keeps the one it had.
        if (p.boxHeight)
            view->setBoxHeight(*p.boxHeight);
        // Inactive views stay in the stack without room or paint.
        view->setVisible(p.alpha > 0);
    }
    // Later views overlap earlier ones (content over its header).
    if (joined)
        for (QMItemInspectorController *section : shown)
            section->view()->raise();
    // The scroll range follows from this size, since the scroll area does not resize its widget.
    m_documentView->resize(kDocumentViewWidth, int(layout.height));
    if (focus && focus->isVisible())
        focus->setFocus();
    // The next refresh may come after the model changed what the objects want.
    m_wantedProtocolsValid = false;
    emit laidOut();
}

void QMInspectorViewController::beginInspectorRefresh()
{
    // While the panel answers the document's notice, the document takes no new batch; the
    // refresh that ends the answer lays the change out.
    if (m_isHandlingDocumentChange) {
        m_activeStateChangedDuringChange = true;
        return;
    }
    if (!m_isBeingDeallocated && m_document)
        m_document->beginInspectorRefresh();
}

// Must test the same conditions as beginInspectorRefresh, so that the document gets an end for
// each begin. This holds because callers change just their own state between the two.
void QMInspectorViewController::endInspectorRefresh()
{
    if (m_isHandlingDocumentChange)
        return;
    if (!m_isBeingDeallocated && m_document)
        m_document->endInspectorRefresh();
}

void QMInspectorViewController::documentDidChange(const QMDocumentChanges &changes)
{
    // Comes before the early return, so a mode change reaches the split view even while a
    // selection is being shown.
    if (changes.stylebookModeDidChange)
        updateSplitViewForMode();
    // A section that turns active while the selection is being shown is laid out by the
    // refresh that ends it.
    if (m_isRefreshPending)
        return;
    const auto canvas = m_document->singleSelectedCanvas();
    bool reload = false;
    // A changed selection counts here when it belongs to the single selected canvas; changes in
    // another canvas alone do not reload the panel.
    if (canvas && changes.changedSelectionInCanvases.contains(canvas->key()))
        reload = true;
    else if (changes.selectedDeskDidChange || !changes.desksWithChangedSelectedCanvas.empty()
             || changes.stylebookModeDidChange || changes.inspectorDidChange)
        reload = true;
    // Sections that turn active during the reload call beginInspectorRefresh, which then leaves
    // the document alone. Their new state is picked up by the refresh() that ends reloadSelection.
    m_isHandlingDocumentChange = true;
    m_activeStateChangedDuringChange = false;
    if (reload)
        reloadSelection();
    m_isHandlingDocumentChange = false;
    if (m_activeStateChangedDuringChange && !reload)
        refresh();
}

void QMInspectorViewController::setEditorPopover(Editor editor, QMPopover *popover)
{
    // An entry counts even when it is null: editItem makes its own editor just for kinds without
    // one, so setting null leaves that kind without an editor.
    m_editorPopovers[editor] = popover;
}

QMPopover *QMInspectorViewController::editorPopover(Editor editor) const
{
    // Null stands both for a kind that was never set and for a popover destroyed since.
    const auto found = m_editorPopovers.find(editor);
    return found == m_editorPopovers.end() ? nullptr : found->second.data();
}

QMObjectController &QMInspectorViewController::editedItemController(Editor editor)
{
    // Held by pointer, so the controller an editor was given stays at its address when the map
    // gains other kinds.
    std::unique_ptr<QMObjectController> &controller = m_editedItems[editor];
    if (!controller)
        controller = std::make_unique<QMObjectController>();
    return *controller;
}

void QMInspectorViewController::addEditorPopover(QMPopover *popover)
{
    m_popovers.emplace_back(popover);
}

// Works on a copy, because closing a popover can call back into the panel and change the lists.
// The guarded pointers let a popover that is destroyed along the way be skipped.
void QMInspectorViewController::closeAllPopovers()
{
    // The editors in their fixed order, then any other.
    std::vector<QPointer<QMPopover>> all;
    for (const auto &[editor, popover] : m_editorPopovers)
        all.push_back(popover);
    all.insert(all.end(), m_popovers.begin(), m_popovers.end());
    for (const QPointer<QMPopover> &popover : all) {
        if (popover && popover->isShown())
            popover->performClose();
    }
    // Cleared last, so that an editingWasStopped sent during the closing still finds the view to
    // tell.
    m_lastViewUsedForEditingItem = nullptr;
}

void QMInspectorViewController::showEditorPopover(QMPopover *popover, QWidget *view, bool closeOthers)
{
    if (!popover || !view)
        return;
    // Has to come before the view is remembered below, since closing forgets the last one.
    if (closeOthers)
        closeAllPopovers();
    popover->showRelativeToRect(view->rect(), view, closeOthers ? Qt::RightEdge : Qt::TopEdge);
    m_lastViewUsedForEditingItem = view;
}

// ---- Library item editors ----

QMPopover *QMInspectorViewController::installDefaultEditor(Editor editor)
{
    QMLibraryItemEditor *made = nullptr;
    switch (editor) {
    case Editor::Color:
        made = new QMColorViewController(&editedItemController(editor), m_document.get(), this);
        break;
    case Editor::Gradient:
        made = new QMGradientViewController(&editedItemController(editor), m_document.get(), this);
        break;
    case Editor::Shadow:
        made = new QMShadowViewController(&editedItemController(editor), m_document.get(), this);
        break;
    case Editor::Image:
        made = new QMImageViewController(&editedItemController(editor), m_document.get(), this);
        break;
    case Editor::Variable:
        made = new QMVariableViewController(&editedItemController(editor), m_document.get(), this);
        break;
    default:
        // Connections end up here: their popover needs an attribute and a control, and
        // editConnectionOfAttribute makes it.
        return nullptr;
    }
    // Lets the editor report through editingWasStopped, which passes the news to the view that
    // opened it.
    made->setPopoverStatusUpdateDelegate(this);
    // The destructor deletes the popovers in this list, and no others, ahead of the item
    // controllers.
    m_ownEditorPopovers.emplace_back(made->popover());
    setEditorPopover(editor, made->popover());
    return made->popover();
}

// One editor per kind is reused: what changes is the object in its controller. A null item empties
// that controller and the popover still opens. Variables leave the other popovers open, since the
// view they are edited from may sit inside one.
void QMInspectorViewController::editItem(Editor editor, const std::shared_ptr<qm::KVObject> &item, QWidget *view)
{
    const bool overOthers = editor == Editor::Variable;
    if (!overOthers)
        closeAllPopovers();
    // Set before the editor is made or shown, so it opens on the new item and not on the one
    // before.
    editedItemController(editor).setSelectedObjects(item ? Objects{item} : Objects{});
    // Until a host installs its own, the panel's editors are made on first use.
    QMPopover *popover = m_editorPopovers.count(editor) ? editorPopover(editor) : installDefaultEditor(editor);
    if (!popover || !view)
        return;
    // The variable editor opens above its view, the others beside it.
    popover->showRelativeToRect(view->rect(), view, overOthers ? Qt::TopEdge : Qt::RightEdge);
    m_lastViewUsedForEditingItem = view;
}

void QMInspectorViewController::editColor(const std::shared_ptr<QMColor> &color, QWidget *view)
{
    editItem(Editor::Color, color, view);
}

void QMInspectorViewController::editGradient(const std::shared_ptr<QMGradient> &gradient, QWidget *view)
{
    editItem(Editor::Gradient, gradient, view);
}

void QMInspectorViewController::editShadow(const std::shared_ptr<QMShadow> &shadow, QWidget *view)
{
    editItem(Editor::Shadow, shadow, view);
}

void QMInspectorViewController::editImage(const std::shared_ptr<QMImage> &image, QWidget *view)
{
    editItem(Editor::Image, image, view);
}

void QMInspectorViewController::editVariable(const std::shared_ptr<QMVariable> &variable, QWidget *view)
{
    editItem(Editor::Variable, variable, view);
}

void QMInspectorViewController::editingWasStopped()
{
    // The cast gives null for a view that has gone or does not take such news, and nobody is told
    // then.
    if (auto *listener = dynamic_cast<QMPopoverStatusUpdateProtocol *>(m_lastViewUsedForEditingItem.data()))
        listener->editingWasStopped();
    // Forgotten after one report, so a second stop does not reach the same view again.
    m_lastViewUsedForEditingItem = nullptr;
}

// ---- Connections ----

void QMInspectorViewController::editConnectionOfAttribute(const QString &attribute, const QString &attributeValueKeyPath,
                                                          const QString &type, QWidget *control)
{
    // Runs before the control is tested, so a call without a control still closes what is open.
    closeAllPopovers();
    if (!control)
        return;
    // Made on first use and kept. It works on the shared items, so later calls need to change just
    // the attribute and the control.
    if (!m_connectionViewController) {
        m_connectionViewController = new QMConnectionViewController(m_items.get(), m_document.get(), this, this);
        m_connectionViewController->setPopoverStatusUpdateDelegate(this);
        setEditorPopover(Editor::Connection, m_connectionViewController->popover());
    }
    // The connection is set before the popover is shown, so it does not open on the previous
    // attribute.
    m_connectionViewController->setConnection(attribute, attributeValueKeyPath, type, control);
    m_connectionViewController->popover()->showRelativeToRect(control->rect(), control, Qt::BottomEdge);
    m_lastViewUsedForEditingItem = control;
}
