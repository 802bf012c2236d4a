#pragma once

#include <map>
#include <memory>
#include <vector>

#include <QPointer>
#include <QWidget>

#include "graphics/QMGraphicAttribute.h"
#include "platform/KVObject.h"
#include "platform/NotificationCenter.h"
#include "ui/inspectors/QMInspectorSectionTable.h"
#include "ui/QMLibraryItemEditorProtocol.h"
#include "ui/QMPopoverStatusUpdateProtocol.h"

class QMCanvasExportersController;
class QMConnectionViewController;
class QMDocument;
class QMInspectorHeaderButton;
class QMInspectorSplitView;
class QMDocumentChanges;
class QMItemInspectorController;
class QMItemVirtualAttributeInspectorController;
class QMObjectController;
class QMPopover;
class QMSelectingArrayController;
class QScrollArea;

// The inspector pane of a document window: for the inspected objects (the selected
// graphics of the single selected canvas, else the selected canvases, else the desk; the
// document in Stylebook mode) a column of the sections every one of them wants, stacked in
// boxes, one per shared symbol parameter after them. It follows the document's change
// notifications and never polls the model.
class QMInspectorViewController : public QWidget,
                                  public QMLibraryItemEditorProtocol,
                                  public QMPopoverStatusUpdateProtocol {
    Q_OBJECT

public:
    using Objects = std::vector<std::shared_ptr<qm::KVObject>>;

    explicit QMInspectorViewController(std::shared_ptr<QMDocument> document, QWidget *parent = nullptr);
    ~QMInspectorViewController() override;

    const std::shared_ptr<QMDocument> &document() const { return m_document; }
    QMSelectingArrayController &items() { return *m_items; }
    QWidget *documentView() const { return m_documentView; }
    QScrollArea *scrollView() const { return m_scrollView; }
    // The column's panes: an optional first pane over the sections, whose header drags the
    // divider between them. In Stylebook mode the first pane shrinks to its header.
    QMInspectorSplitView *splitView() const { return m_splitView; }
    QMInspectorHeaderButton *inspectorHeaderButton() const { return m_inspectorHeaderButton; }
    void setFirstPane(QWidget *pane);

    // The 44 attribute sections in their fixed order, then the parameter sections.
    const std::vector<QMItemInspectorController *> &attributeInspectors() const { return m_attributeInspectors; }
    const std::vector<QMItemVirtualAttributeInspectorController *> &virtualAttributeInspectors() const
    {
        return m_virtualAttributeInspectors;
    }
    std::vector<QMItemInspectorController *> inspectors() const;
    // The sections shown now, top to bottom.
    std::vector<QMItemInspectorController *> shownInspectors() const;
    QMItemInspectorController *inspectorNamed(const QString &identifier) const;

    // Reads the inspected objects from the document and shows their sections.
    void reloadSelection();
    void selectionWillChangeTo(const Objects &selection);
    void selectionDidChangeTo(const Objects &selection);
    void updateVirtualInspectorsForSelection(const Objects &selection);
    // One section per parameter, reusing the section of an equal identifier.
    void updateVirtualInspectorsForParameters(const std::vector<QMGraphicAttribute::Ptr> &parameters);
    // Lays the shown sections out; skipped while a selection change or a substitution is pending.
    void refresh();
    bool isRefreshPending() const { return m_isRefreshPending; }
    // While an export row is being replaced in place, refreshes wait.
    void setExplicitInspectorSubstitutionPending(bool pending) { m_substitutionPending = pending; }
    int layoutCount() const { return m_layoutCount; }

    // ---- Image export rows ----
    // One row per exporter of the selected canvases, stacked right after the export header.
    QMCanvasExportersController *canvasExportersController() const { return m_canvasExportersController.get(); }
    void updateCanvasExportInspectorsForSelection(const Objects &selection);

    void beginInspectorRefresh();
    void endInspectorRefresh();
    void documentDidChange(const QMDocumentChanges &changes);

    // The editor popovers; the panel closes them all before opening one.
    enum class Editor { Color, Gradient, Shadow, Image, Variable, Connection };
    void setEditorPopover(Editor editor, QMPopover *popover);
    QMPopover *editorPopover(Editor editor) const;
    // Holds the item the editor of that kind edits (its selection).
    QMObjectController &editedItemController(Editor editor);
    void addEditorPopover(QMPopover *popover);
    void closeAllPopovers();
    QWidget *lastViewUsedForEditingItem() const override { return m_lastViewUsedForEditingItem; }
    void showEditorPopover(QMPopover *popover, QWidget *view, bool closeOthers = true);

    void editColor(const std::shared_ptr<QMColor> &color, QWidget *view) override;
    void editGradient(const std::shared_ptr<QMGradient> &gradient, QWidget *view) override;
    void editShadow(const std::shared_ptr<QMShadow> &shadow, QWidget *view) override;
    void editImage(const std::shared_ptr<QMImage> &image, QWidget *view) override;
    // Opens over the other editors (the connection editor opens it this way).
    void editVariable(const std::shared_ptr<QMVariable> &variable, QWidget *view) override;
    void stopEditing() override { closeAllPopovers(); }
    // Connections: the popover of a bound attribute, below its connection button.
    void editConnectionOfAttribute(const QString &attribute, const QString &attributeValueKeyPath, const QString &type,
                                   QWidget *control);
    QMConnectionViewController *connectionViewController() const { return m_connectionViewController; }
    void editingWasStopped() override;

    static constexpr int kDocumentViewWidth = 260;
    // The first pane's height when it comes.
    static constexpr int kFirstPaneHeight = 110;

signals:
    // After every layout of the sections.
    void laidOut();

protected:
    bool event(QEvent *event) override;

private:
    // Close-popovers notices come from the window the panel is in, followed as it moves.
    void followWindow();
    void resizeScrollView();
    // Double while the document shows canvases, single in Stylebook mode.
    void updateSplitViewForMode();
    // Whether the selection supports the section; the protocols it wants are found once per
    // selection change.
    bool supports(const Objects &selection, QMItemInspectorController *section);

    std::shared_ptr<QMDocument> m_document;
    std::unique_ptr<QMSelectingArrayController> m_items;
    QScrollArea *m_scrollView = nullptr;
    QMInspectorSplitView *m_splitView = nullptr;
    QMInspectorHeaderButton *m_inspectorHeaderButton = nullptr;
    bool m_firstPaneNeedsShare = false;
    QWidget *m_documentView = nullptr;
    std::vector<QMItemInspectorController *> m_attributeInspectors;
    std::vector<QMItemVirtualAttributeInspectorController *> m_virtualAttributeInspectors;
    void editItem(Editor editor, const std::shared_ptr<qm::KVObject> &item, QWidget *view);
    // The panel's own editor of that kind, made and installed; null for kinds it has none of.
    QMPopover *installDefaultEditor(Editor editor);

    std::vector<QPointer<QMPopover>> m_popovers;
    std::map<Editor, QPointer<QMPopover>> m_editorPopovers;
    std::vector<QPointer<QMPopover>> m_ownEditorPopovers;
    std::map<Editor, std::unique_ptr<QMObjectController>> m_editedItems;
    QPointer<QWidget> m_lastViewUsedForEditingItem;
    qm::NotificationCenter::ScopedObserver m_documentObserver;
    qm::NotificationCenter::ScopedObserver m_closePopoversObserver;
    QPointer<QWidget> m_observedWindow;
    bool m_isRefreshPending = false;
    bool m_substitutionPending = false;
    bool m_isBeingDeallocated = false;
    bool m_isHandlingDocumentChange = false;
    bool m_activeStateChangedDuringChange = false;
    int m_layoutCount = 0;
    QMInspectorSectionTable::ProtocolSet m_wantedProtocols;
    // Connections.
    QMConnectionViewController *m_connectionViewController = nullptr; // owned by its popover, a child
    // Image export rows.
    std::unique_ptr<QMCanvasExportersController> m_canvasExportersController;
    bool m_wantedProtocolsValid = false; // found for the selection being shown
};
