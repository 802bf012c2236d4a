#include "ui/inspectors/QMInspectorViewController.h"

#include <set>

#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>

#include "artwork/QMStylebook.h"
#include "document/QMCanvas.h"
#include "document/QMDocument.h"
#include "document/QMDocumentChanges.h"
#include "ui/controls/QMClosePopovers.h"
#include "ui/controls/QMPopover.h"
#include "ui/controls/QMSelectingArrayController.h"
#include "ui/inspectors/QMInspectorLayout.h"
#include "ui/inspectors/QMInspectorSectionTable.h"
#include "ui/inspectors/QMInspectorValueTransformer.h"
#include "ui/inspectors/QMItemVirtualAttributeInspectorController.h"

QMInspectorViewController::QMInspectorViewController(std::shared_ptr<QMDocument> document, QWidget *parent)
    : QWidget(parent), m_document(std::move(document)), m_items(std::make_unique<QMSelectingArrayController>())
{
    setObjectName(QStringLiteral("inspector"));
    QMInspectorValueTransformer::registerInspectorTransformers();
    m_items->setSelectsInsertedObjects(false);
    m_items->setPreservesSelection(false);
    m_items->setAvoidsEmptySelection(false);

    m_scrollView = new QScrollArea(this);
    m_scrollView->setFrameShape(QFrame::NoFrame);
    m_scrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_documentView = new QWidget();
    m_documentView->setObjectName(QStringLiteral("inspectorDocumentView"));
    m_documentView->resize(kDocumentViewWidth, 0);
    m_scrollView->setWidget(m_documentView);
    m_scrollView->setWidgetResizable(false);
    const qm::Color bottom = QMStylebook::inspectorBoxBottomColor();
    QPalette palette = m_scrollView->palette();
    palette.setColor(QPalette::Window, QColor::fromRgbF(float(bottom.red), float(bottom.green), float(bottom.blue), float(bottom.alpha)));
    m_scrollView->setPalette(palette);
    m_scrollView->viewport()->setPalette(palette);
    m_scrollView->viewport()->setAutoFillBackground(true);

    for (const QMInspectorSectionTable::Row &row : QMInspectorSectionTable::rows()) {
        auto *section = new QMItemInspectorController(QString::fromLatin1(row.identifier), QString::fromLatin1(row.sectionName),
                                                      row.collapsibleHeader, row.protocol, this);
        section->setInspectorViewController(this);
        section->view();
        m_attributeInspectors.push_back(section);
    }
    if (m_document) {
        m_documentObserver = qm::NotificationCenter::ScopedObserver(
            qm::NotificationCenter::defaultCenter(), QString::fromLatin1(QMDocumentDidChangeNotification), m_document.get(),
            [this](const qm::Notification &notification) {
                const auto found = notification.userInfo.find(QStringLiteral("changes"));
                if (found == notification.userInfo.end())
                    return;
                if (const auto changes = found->second.toObject<QMDocumentChanges>())
                    documentDidChange(*changes);
            });
    }
    reloadSelection();
}

QMInspectorViewController::~QMInspectorViewController()
{
    // Section views that change their state while they go reach no document.
    m_isBeingDeallocated = true;
    m_documentObserver.reset();
    m_closePopoversObserver.reset();
    for (QMItemInspectorController *section : inspectors())
        section->setItems(nullptr);
}

void QMInspectorViewController::resizeScrollView()
{
    m_scrollView->setGeometry(rect());
}

bool QMInspectorViewController::event(QEvent *event)
{
    const bool handled = QWidget::event(event);
    switch (event->type()) {
    case QEvent::ParentChange:
    case QEvent::Show:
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
    QWidget *current = parentWidget() ? window() : nullptr;
    if (current == m_observedWindow && m_closePopoversObserver.isActive())
        return;
    m_observedWindow = current;
    m_closePopoversObserver.reset();
    // Without a window there is nobody whose clicks should close these popovers.
    if (!current)
        return;
    m_closePopoversObserver = qm::NotificationCenter::ScopedObserver(
        qm::NotificationCenter::defaultCenter(), QMClosePopoversNotification(), current,
        [this](const qm::Notification &) { closeAllPopovers(); });
}

std::vector<QMItemInspectorController *> QMInspectorViewController::inspectors() const
{
    std::vector<QMItemInspectorController *> all(m_attributeInspectors.begin(), m_attributeInspectors.end());
    all.insert(all.end(), m_virtualAttributeInspectors.begin(), m_virtualAttributeInspectors.end());
    return all;
}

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

void QMInspectorViewController::reloadSelection()
{
    const Objects selection = QMInspectorSectionTable::inspectorSelection(m_document);
    selectionWillChangeTo(selection);
    m_items->setContent(QMInspectorSectionTable::inspectorContent(m_document));
    m_items->setSelectedObjects(selection);
    selectionDidChangeTo(selection);
}

bool QMInspectorViewController::supports(const Objects &selection, QMItemInspectorController *section)
{
    if (!m_supportCacheValid)
        return QMInspectorSectionTable::selectionSupports(selection, section->protocol());
    const auto found = m_supportCache.find(section);
    if (found != m_supportCache.end())
        return found->second;
    return m_supportCache[section] = QMInspectorSectionTable::selectionSupports(selection, section->protocol());
}

void QMInspectorViewController::selectionWillChangeTo(const Objects &selection)
{
    m_isRefreshPending = true;
    m_supportCache.clear();
    m_supportCacheValid = true;
    updateVirtualInspectorsForSelection(selection);
    for (QMItemInspectorController *section : inspectors()) {
        if (!supports(selection, section)) {
            section->setItems(nullptr);
            section->view()->hide();
            section->view()->setParent(nullptr);
        }
    }
}

void QMInspectorViewController::selectionDidChangeTo(const Objects &selection)
{
    for (QMItemInspectorController *section : inspectors()) {
        if (supports(selection, section))
            section->setItems(m_items.get());
    }
    m_isRefreshPending = false;
    refresh();
    m_supportCacheValid = false;
}

void QMInspectorViewController::updateVirtualInspectorsForSelection(const Objects &selection)
{
    updateVirtualInspectorsForParameters(QMInspectorSectionTable::sharedParameters(selection));
}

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
            previous.erase(found);
            continue;
        }
        auto *section = new QMItemVirtualAttributeInspectorController(parameter, this);
        section->setInspectorViewController(this);
        next.push_back(section);
    }
    for (auto &[identifier, section] : previous) {
        section->setItems(nullptr);
        m_supportCache.erase(section);
        section->deleteLater();
    }
    m_virtualAttributeInspectors = std::move(next);
}

void QMInspectorViewController::refresh()
{
    if (m_isBeingDeallocated || m_isRefreshPending || m_substitutionPending)
        return;
    ++m_layoutCount;
    QWidget *focus = window() ? window()->focusWidget() : nullptr;
    const Objects &selection = m_items->selectedObjects();
    std::vector<QMItemInspectorController *> shown;
    std::vector<QMInspectorLayout::Section> sections;
    for (QMItemInspectorController *section : inspectors()) {
        if (!supports(selection, section))
            continue;
        shown.push_back(section);
        QMInspectorView *view = section->view();
        sections.push_back({section->sectionName(), section->isCollapsibleHeader(), view->isActive(), view->desiredHeight()});
    }
    const QMInspectorLayout::Result layout = QMInspectorLayout::layout(sections);
    for (size_t i = 0; i < shown.size(); ++i) {
        QMInspectorView *view = shown[i]->view();
        const QMInspectorLayout::Placement &p = layout.placements[i];
        view->setIsCollapsibleHeader(sections[i].collapsibleHeader);
        view->setDrawSeparator(p.drawSeparator);
        view->setIsLastInBox(p.isLastInBox);
        view->setInspectorController(this);
        if (view->parentWidget() != m_documentView)
            view->setParent(m_documentView);
        view->setGeometry(0, int(p.y), kDocumentViewWidth, int(p.height));
        view->setOffset(p.offset);
        if (p.boxHeight)
            view->setBoxHeight(*p.boxHeight);
        // Inactive views stay in the stack without room or paint.
        view->setVisible(p.alpha > 0);
        view->raise();
    }
    m_documentView->resize(kDocumentViewWidth, int(layout.height));
    if (focus && focus->isVisible())
        focus->setFocus();
    emit laidOut();
}

void QMInspectorViewController::beginInspectorRefresh()
{
    if (!m_isBeingDeallocated && m_document)
        m_document->beginInspectorRefresh();
}

void QMInspectorViewController::endInspectorRefresh()
{
    if (!m_isBeingDeallocated && m_document)
        m_document->endInspectorRefresh();
}

void QMInspectorViewController::documentDidChange(const QMDocumentChanges &changes)
{
    const auto canvas = m_document->singleSelectedCanvas();
    bool reload = false;
    if (canvas && changes.changedSelectionInCanvases.contains(canvas->key()))
        reload = true;
    else if (changes.selectedDeskDidChange || !changes.desksWithChangedSelectedCanvas.empty()
             || changes.stylebookModeDidChange || changes.inspectorDidChange)
        reload = true;
    if (reload)
        reloadSelection();
}

void QMInspectorViewController::addEditorPopover(QMPopover *popover)
{
    m_popovers.emplace_back(popover);
}

void QMInspectorViewController::closeAllPopovers()
{
    for (const QPointer<QMPopover> &popover : m_popovers) {
        if (popover && popover->isShown())
            popover->performClose();
    }
    m_lastViewUsedForEditingItem = nullptr;
}

void QMInspectorViewController::showEditorPopover(QMPopover *popover, QWidget *view, bool closeOthers)
{
    if (!popover || !view)
        return;
    if (closeOthers)
        closeAllPopovers();
    popover->showRelativeToRect(view->rect(), view, closeOthers ? Qt::RightEdge : Qt::TopEdge);
    m_lastViewUsedForEditingItem = view;
}
