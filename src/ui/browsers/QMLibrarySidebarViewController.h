#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <unordered_map>
#include <vector>

#include <QObject>
#include <QPointer>

#include "library/QMLibrary.h"
#include "platform/NotificationCenter.h"
#include "ui/QMPopoverStatusUpdateProtocol.h"
#include "ui/browsers/QMLibraryTableView.h"
#include "ui/browsers/QMVariablesTableOwner.h"
#include "ui/inspectors/QMLibraryItemEditor.h"

class QMenu;
class QWidget;
class QMDocument;
class QMDocumentChanges;
class QMConnectionSourceView;
class QMLibraryItemEditor;
class QMLibraryOutlineView;
class QMLibraryOutlineViewDataSource;
class QMObjectController;
class QMPopover;
class QMVariable;
class QMVariablesTableDataSource;
class QMUsageDropDownButton;
class QMUsageViewController;

// The library column of a document window: four outlines (colours nested under the colour
// they derive from; gradients, shadows and images flat) and the variables list. It keeps the
// lists in step with the library's change records, owns the selection (the single selected
// item of a kind is what that kind's editor edits), answers select and edit requests, runs the
// add, delete and replace commands and their menus, and places the editor popovers.
class QMLibrarySidebarViewController : public QObject,
                                       public QMPopoverStatusUpdateProtocol,
                                       public QMVariablesTableOwner {
public:
    // Parent item key → children in library order; the root under kRootKey.
    using Hierarchy = std::unordered_map<std::uint64_t, QMLibraryItemList>;
    static constexpr std::uint64_t kRootKey = 0;
    // Structure changes closer together than this reload instead of animating.
    static constexpr double kStructureBurstInterval = 0.4;
    static constexpr int kAddDelayMs = 200;
    static constexpr int kShowAfterAddDelayMs = 150;
    static constexpr float kHueStep = 0.218f;

    enum Kind { ColorKind, GradientKind, ShadowKind, ImageKind, VariableKind, NoKind };

    explicit QMLibrarySidebarViewController(QMDocument *document, QWidget *popoverParent = nullptr);
    ~QMLibrarySidebarViewController() override;

    QMDocument *document() const { return m_document; }
    QMDocument *document() override { return m_document; }
    QMLibrary *library() const;
    QMLibraryOutlineViewDataSource *dataSource() const { return m_dataSource.get(); }
    QMLibraryOutlineView *outlineView(Kind kind) const;
    QMLibraryOutlineView *colorOutlineView() const { return outlineView(ColorKind); }
    QMLibraryOutlineView *gradientOutlineView() const { return outlineView(GradientKind); }
    QMLibraryOutlineView *shadowOutlineView() const { return outlineView(ShadowKind); }
    QMLibraryOutlineView *imageOutlineView() const { return outlineView(ImageKind); }
    // Each kind's circle for dragging a new item of that kind onto an attribute; the window
    // places them beside the lists' titles.
    QMConnectionSourceView *connectionSourceView(Kind kind) const;
    QMConnectionSourceView *colorConnectionSourceView() const { return connectionSourceView(ColorKind); }
    QMConnectionSourceView *gradientConnectionSourceView() const { return connectionSourceView(GradientKind); }
    QMConnectionSourceView *shadowConnectionSourceView() const { return connectionSourceView(ShadowKind); }
    QMConnectionSourceView *imageConnectionSourceView() const { return connectionSourceView(ImageKind); }
    QMConnectionSourceView *variableConnectionSourceView() const { return connectionSourceView(VariableKind); }
    // The variables list, made with its data source; its selection is the sidebar's.
    QMLibraryTableView *variableTableView() const { return m_variableTable; }
    // Each list's action button: the commands of its contextual menu for the selected items;
    // enabled while the list has a selection.
    QMUsageDropDownButton *usageButton(Kind kind) const;
    QMVariablesTableDataSource *variablesDataSource() const { return m_variablesDataSource.get(); }

    // Seconds on a steady clock; tests inject their own.
    void setClock(std::function<double()> clock) { m_clock = std::move(clock); }

    static Kind kindOfItem(const QMLibraryItem *item);
    Kind kindOfView(const QWidget *view) const;

    // ---- Refresh -------------------------------------------------------------------
    void documentDidChange(const QMDocumentChanges &changes);
    void reloadOutlineViewsOfClasses(const std::set<Kind> &kinds);
    void libraryStructureDidChangeHandleOutlineView(QMLibraryOutlineView *outline);
    void syncCachedContentHierarchiesForOutlineView(QMLibraryOutlineView *outline);
    static Hierarchy hierarchyFromArray(const QMLibraryItemList &items);
    // Null for the root and for an absent item (absent: found is false).
    static QMLibraryItemPtr parentOfItem(const QMLibraryItemPtr &item, const Hierarchy &hierarchy, bool *found = nullptr);
    static int indexOfItem(const QMLibraryItemPtr &item, const Hierarchy &hierarchy);
    const QMLibraryItemList &oldItems(Kind kind) const { return m_old[kind]; }
    const Hierarchy &oldHierarchy(Kind kind) const { return m_oldHierarchy[kind]; }
    // How the last structure refresh went: true for the incremental update, false for reloads.
    bool lastRefreshWasAnimated() const { return m_lastRefreshWasAnimated; }

    // ---- Content and selection -----------------------------------------------------
    const QMLibraryItemList &itemsOfKind(Kind kind) const;
    void updateSelectionForTableView(QWidget *view);
    void updateSelectionForAllTableViews();
    void outlineViewSelectionDidChange(QMLibraryOutlineView *outline);
    const QMLibraryItemList &selectedItems(Kind kind) const { return m_selected[kind]; }
    const QMLibraryItemList &selectedColors() const { return m_selected[ColorKind]; }
    void setSelectedItems(Kind kind, const QMLibraryItemList &items);
    void setSelectedItem(const QMLibraryItemPtr &item);
    QMLibraryItemPtr selectedItem() const;
    QMObjectController *objectController(Kind kind) const { return m_controllers[kind].get(); }
    void selectLibraryItem(const QMLibraryItemPtr &item, bool edit);

    // What the variables list asks of its owner.
    QMVariableList itemsForTableView(QMLibraryTableView *table) override;
    void variableTableViewSelectionDidChange(QMLibraryTableView *table) override;
    void removeItemFromTableView(QMLibraryTableView *table) override;
    QMenu *contextualMenuForTableView(QMLibraryTableView *table) override;
    void editItemFromTableView(QMLibraryTableView *table) override { editItemFromTableView(static_cast<QWidget *>(table)); }

    // ---- Commands ------------------------------------------------------------------
    double newColorHue() const { return m_newColorHue; }
    QMLibraryItemPtr addNewColor();
    QMLibraryItemPtr addNewGradient();
    QMLibraryItemPtr addNewShadow();
    QMLibraryItemPtr addNewImage();
    // The add button of a list's header: an item of the list's kind (variables: the kind menu).
    void addNewItemOfKind(Kind kind, QWidget *sender);
    // Pops the variable kind menu up at the position (global); null position: near the sender.
    void addNewVariable(QWidget *sender);
    QMenu *variableKindMenu();
    std::shared_ptr<QMVariable> finishAddingNewVariable(int kind);
    QMLibraryItemPtr addColorWithNSColor(const qm::Color &color, const QString &colorName = QString());
    QMLibraryItemPtr addColorDerivedFromColor(const QMLibraryItemPtr &parent);
    QMLibraryItemPtr addGradientWithColors(const QMLibraryItemList &colors);
    QMLibraryItemPtr addShadowWithColor(const QMLibraryItemPtr &color);
    void addColorDerivedFromSelection();
    void addShadowFromSelection();
    void addGradientFromSelection();
    void removeItemFromTableView(QWidget *view);
    void removeItems(const QMLibraryItemList &items);
    // Seam to the delete sheet: asked with the items to remove; absent, the library removes them.
    void setRemoveItemsHandler(std::function<void(const QMLibraryItemList &)> handler)
    {
        m_removeItemsHandler = std::move(handler);
    }
    // Candidates sorted by closeness (stable, ties in library order); identical ones marked.
    struct ReplacementCandidate {
        QMLibraryItemPtr item;
        bool identical = false;
    };
    std::vector<ReplacementCandidate> replacementCandidates(const QMLibraryItemPtr &item) const;
    QMenu *libraryItemReplaceMenuForCurrentSelection();
    void menuDidChangeSelection(const QMLibraryItemPtr &replacement);
    QMenu *contextualMenuForTableView(QWidget *view);
    bool isItemEdited() const { return m_isItemEdited; }
    bool isItemInspected() const { return m_isItemInspected; }

    // ---- Popovers ------------------------------------------------------------------
    QMPopover *popover(Kind kind) const;
    QMLibraryItemEditor *editor(Kind kind) const { return m_editors[kind]; }
    void showPopover(QMPopover *popover, QWidget *view);
    void closeAllPopoversExcept(QMPopover *popover);
    void closePopoversNotificationReceived();
    void deselectInTableView(QWidget *view);
    void editItemFromTableView(QWidget *view);
    void editItem(const QMLibraryItemPtr &item);
    void showUsageOfItemsOfTableView(QWidget *view);
    void showUsageOfItems(const QMLibraryItemList &items);
    // The usage list and its popover, made on first use; while shown it follows the selection.
    QMUsageViewController *usageViewController() const;
    QMPopover *usagePopover() const;
    bool isUsagePopoverShown() const;
    void selectLastRowInTableView(QWidget *view);
    void selectLastRowAndShowPopover(QMPopover *popover, QWidget *view);
    void editingWasStopped() override {}

private:
    // A new item: its list selects it and opens its editor.
    void selectAndEdit(const QMLibraryItemPtr &item);
    void observeNotifications();
    void reloadVariableTable();
    QMLibraryItemList variableTableSelection() const;
    void selectVariableRow(int row);
    void runLater(int ms, std::function<void()> action);
    void removeFromTree(QMLibraryOutlineView *outline, Hierarchy &old, const QMLibraryItemPtr &item);
    QWidget *listOfKind(Kind kind) const;

    QMDocument *m_document;
    std::unique_ptr<QMLibraryOutlineViewDataSource> m_dataSource;
    QPointer<QMLibraryOutlineView> m_outlines[4];
    QPointer<QMConnectionSourceView> m_connectionSources[5];
    QPointer<QMUsageDropDownButton> m_usageButtons[5];
    QPointer<QMLibraryTableView> m_variableTable;
    std::unique_ptr<QMVariablesTableDataSource> m_variablesDataSource;
    // The variables list's menu, kept until the next one.
    QPointer<QMenu> m_variableMenu;
    std::unique_ptr<QMObjectController> m_controllers[5];
    QPointer<QMLibraryItemEditor> m_editors[5];
    QMLibraryItemList m_selected[5];
    QMLibraryItemList m_old[4];
    Hierarchy m_oldHierarchy[4];
    // The hierarchy the last incremental update walked, taken by the next snapshot when the
    // library list is still the one walked (its storage and length).
    Hierarchy m_walkedHierarchy[4];
    const QMLibraryItemPtr *m_walkedData[4] = {};
    std::size_t m_walkedSize[4] = {};
    bool m_isItemInspected = false;
    bool m_isItemEdited = false;
    QPointer<QWidget> m_tableViewBeingInspected;
    float m_newColorHue = 0;
    double m_libraryStructureLastChanged = -1e9;
    bool m_isCleaningSelection = false;
    bool m_ignoreVariableSelectionChange = false;
    bool m_lastRefreshWasAnimated = false;
    std::function<double()> m_clock;
    std::function<void(const QMLibraryItemList &)> m_removeItemsHandler;
    mutable QPointer<QMUsageViewController> m_usage;
    QPointer<QWidget> m_popoverParent;
    std::vector<qm::NotificationCenter::ScopedObserver> m_observers;
};
