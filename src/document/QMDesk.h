#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <QString>

#include "document/QMDocumentChanges.h"
#include "platform/Archivable.h"
#include "platform/KVObject.h"
#include "platform/MenuItem.h"
#include "platform/OrderedMap.h"
#include "platform/Rect.h"

class QMCanvas;
class QMDeskViewSettings;
class QMDocument;
class QMUndoManager;

// One tab of a document: canvases in order on one plane, the selected ones, a name, the tab's
// view settings and the kind of UIKit control the desk simulates (0 for a plain desk).
// Without a document the setters neither register undo nor report.
class QMDesk : public qm::KVObject, public qm::Archivable {
public:
    // Key: name (the inspector reads it while a desk is all that is selected).
    QM_KV_OBJECT
    using CanvasList = std::vector<std::shared_ptr<QMCanvas>>;
    using CanvasSet = QMDocumentChanges::Set<QMCanvas>;
    using CanvasMap = qm::OrderedMap<QString, std::shared_ptr<QMCanvas>>;

    static void registerArchiveClasses();

    static std::shared_ptr<QMDesk> deskWithDocument(QMDocument *document);
    // A control desk; its state canvases come with the control kit.
    static std::shared_ptr<QMDesk> deskWithDocument(QMDocument *document, int control);
    ~QMDesk() override;

    // The desk's identity as a decimal string, unique for the life of the process.
    QString key() const { return m_key; }
    // The living desk with that key, or null.
    static std::shared_ptr<QMDesk> deskForKey(const QString &key);

    static QString classStringFromControl(int control);
    static QString defaultNameFromControl(int control);
    static QString defaultName() { return QStringLiteral("Tab"); }
    QString defaultDisplayName() const;
    QString nextAvailableName() const;
    bool canUserAddOrRemoveCanvases() const { return m_control == 0; }
    bool isNameLocked() const { return m_control != 0; }

    QMDocument *document() const { return m_document; }
    void setDocument(QMDocument *document) { m_document = document; }
    QMUndoManager *undoManager() const;
    int control() const { return m_control; }
    void setControl(int control) { m_control = control; }

    QString name() const { return m_name; }
    // Undoable ("Change Desk Name").
    void setName(const QString &name);
    QString identifier() const { return m_identifier; }

    const CanvasList &canvases() const { return m_canvases; }
    // Undoable ("Change Canvases"); canvases that come or go are announced as symbol providers.
    void setCanvases(const CanvasList &canvases);
    void addCanvas(const std::shared_ptr<QMCanvas> &canvas);
    // The selection moves to the last remaining canvas when it would become empty.
    void deleteCanvases(const CanvasSet &canvases);
    void deleteCanvas(const std::shared_ptr<QMCanvas> &canvas);

    const CanvasSet &selectedCanvases() const { return m_selectedCanvases; }
    // Undoable ("Change Canvas Selection"); control-state canvases entering or leaving the
    // selection are redrawn whole.
    void setSelectedCanvases(const CanvasSet &canvases);
    void setSingleSelectedCanvas(const std::shared_ptr<QMCanvas> &canvas);
    std::shared_ptr<QMCanvas> singleSelectedCanvas() const;

    const std::shared_ptr<QMDeskViewSettings> &viewSettings() const { return m_viewSettings; }
    void setViewSettings(const std::shared_ptr<QMDeskViewSettings> &settings) { m_viewSettings = settings; }
    const CanvasMap &specialCanvases() const { return m_specialCanvases; }
    void setSpecialCanvases(const CanvasMap &canvases) { m_specialCanvases = canvases; }
    // Groups of canvases whose cap lines stay equal (the states of a control), in order.
    const std::vector<CanvasSet> &setsOfBoundedCanvases() const { return m_setsOfBoundedCanvases; }
    void setSetsOfBoundedCanvases(const std::vector<CanvasSet> &sets) { m_setsOfBoundedCanvases = sets; }
    bool updatingCanvasCapPositions() const { return m_updatingCanvasCapPositions; }
    void setUpdatingCanvasCapPositions(bool updating) { m_updatingCanvasCapPositions = updating; }
    // A canvas moved one of its cap lines: the other canvases of its bounded set take all four,
    // each through its own setter, without echoing back.
    void capPositionWasChangedInCanvas(QMCanvas *canvas, double left, double right, double top, double bottom);

    // The union of the canvases' bounds, or the locked bounds while locked.
    qm::Rect bounds() const;
    void lockBounds() { m_lockedBounds = bounds(); }
    void unlockBounds() { m_lockedBounds = qm::Rect(); }
    const qm::Rect &lockedBounds() const { return m_lockedBounds; }

    QString description() const { return m_name; }

    // ---- Canvas placement and arrangement --------------------------------------------
    // Canvases keep 7 points apart side by side and 16 points above one another.
    static constexpr double kHorizontalCanvasGap = 7.0;
    static constexpr double kVerticalCanvasGap = 16.0;
    // Right of everything, top edge level with the top of the desk's content.
    qm::Point bestPositionForNewCanvasOfSize(qm::Size size) const;
    // As near as possible to the centre point without coming closer to any canvas than the
    // gaps; the answer is the new canvas's position.
    qm::Point bestPositionForNewCanvasOfSizeNearToPoint(qm::Size size, qm::Point point) const;
    // "Add Canvas Menu": a menu of canvas sizes (QMMenuItemCanvasSize) placed at the point.
    std::shared_ptr<qm::MenuItem> menuForCanvasCreationAtPoint(qm::Point point);
    // "Align Canvases": row, column and grid (QMMenuItemCanvasAlignment); the point is unused.
    std::shared_ptr<qm::MenuItem> menuForAlignmentOfCanvases(const CanvasSet &canvases, qm::Point point);
    void alignCanvases(const class QMMenuItemCanvasAlignment &item);
    // 0 a top-aligned row, 1 a left-aligned column, 2 a grid; centred on the canvases' union.
    void alignCanvasesType(const CanvasSet &canvases, std::uint64_t type);
    void alignCanvasesToGrid(const CanvasSet &canvases);

    // Graphics dragged from one canvas of the desk to another keep their place on the desk,
    // take names free in the target and become its selection.
    void moveGraphics(const std::vector<std::shared_ptr<QMGraphic>> &graphics, QMCanvas *fromCanvas,
                      QMCanvas *toCanvas);

    // ---- Control desks ---------------------------------------------------------------
    // Cap insets of a state canvas, in the order the tables give them.
    struct EdgeInsets {
        double top = 0;
        double left = 0;
        double bottom = 0;
        double right = 0;
    };
    // Creates the state canvases of `control` with their graphics and bounded sets, then names
    // them after the desk. Unknown kinds are logged and create nothing.
    void setupCanvases();
    void setupCanvasesForUIButton();
    void setupCanvasesForUIStepper();
    void setupCanvasesForUIProgressView();
    void setupCanvasesForUISwitch();
    void setupCanvasesForUISlider();
    void setupCanvasesForUISegmentedControl();
    void setupCanvasesForUITextField();
    void setupCanvasesForUIToolbar();
    void setupCanvasesForUITabBar();
    void setupCanvasesForUINavigationBar();
    void setupCanvasesForUISearchBar();
    void setupCanvasesForUIBarButtonItem();
    void setupCanvasesForUIBarButtonItemBack();
    // A state canvas: flipped, generated as an image, the control inside a 15-point margin.
    std::shared_ptr<QMCanvas> addCanvasWithSize(qm::Size size, qm::Point position);
    std::shared_ptr<QMCanvas> addCanvasWithSizeAtPositionWithScissorsInsets(qm::Size size, qm::Point position,
                                                                            const EdgeInsets &insets);
    // Every state canvas takes the name "<desk> - <State>" (made free in the document).
    void syncNamesOfSpecialCanvasesWithDeskName();
    // The shared items of control desks: found in the document's library by identifier, or
    // added. Null without a document or when the library cannot make the item.
    using LibraryItemPtr = std::shared_ptr<QMLibraryItem>;
    LibraryItemPtr iosBaseColor();
    LibraryItemPtr iosHighlightedColor();
    LibraryItemPtr iosSelectedColor();
    LibraryItemPtr iosTrackColor();
    LibraryItemPtr iosKnobShadow();
    LibraryItemPtr iosSwitchColor();
    LibraryItemPtr iosSwitchStrokeColor();
    LibraryItemPtr iosSwitchKnobShadow();
    LibraryItemPtr iosTextFieldBorderColor();
    LibraryItemPtr iosTextFieldDisabledFillColor();
    LibraryItemPtr iosToolbarFillColor();
    LibraryItemPtr iosSearchFieldDisabledFillColor();
    LibraryItemPtr iosToolbarShadowGradientTopColor();
    LibraryItemPtr iosToolbarShadowGradientBottomColor();
    LibraryItemPtr iosTabBarSelectionColor();
    LibraryItemPtr iosMaskColor();
    LibraryItemPtr iosToolbarShadowGradient();
    LibraryItemPtr iosIconDisabledColor();

    // ---- Archive ----------------------------------------------------------------------------
    QString archiveClassName() const override { return QStringLiteral("QMDesk"); }
    void encodeWithCoder(qm::KeyedArchiver &coder) override;
    // A decoded desk has no document; its canvases belong to it. References to canvases that
    // are not among "canvases" (selection, state canvases, bounded sets) are dropped, and a
    // canvas listed twice is kept once.
    void initWithCoder(qm::KeyedUnarchiver &coder) override;
    // Passes the document version to every canvas in order.
    void migrateFromVersion(std::int64_t version);

private:
    // The undo of addCanvas.
    void removeCanvasAddedLast(const std::shared_ptr<QMCanvas> &canvas);
    // A canvas put at the end of the list or taken off it, with its undo and notifications.
    void changeLastCanvas(const std::shared_ptr<QMCanvas> &canvas, bool adding);
    // Drops the entries of freed canvases from m_formerCanvases now and then.
    void forgetFreedFormerCanvases();
    QMDesk();
    std::shared_ptr<QMDesk> self() { return std::static_pointer_cast<QMDesk>(shared_from_this()); }
    static std::shared_ptr<QMDesk> makeDesk();

    // private: placement

    // private: control desks
    LibraryItemPtr iosColor(const QString &identifier, const QString &name, double r, double g, double b, double a);
    LibraryItemPtr iosHighlightOf(const QString &identifier, const QString &name, const LibraryItemPtr &parent,
                                    double amount);
    LibraryItemPtr iosShadow(const QString &identifier, const QString &name, double yOffset, double opacity);
    LibraryItemPtr libraryItem(const QString &identifier, int type) const;
    LibraryItemPtr rememberedItem(const QString &identifier, const LibraryItemPtr &item);
    // Items added during one set-up because their identifier was taken by an item of another
    // class: found here again instead of being added once per use.
    std::vector<std::pair<QString, LibraryItemPtr>> m_itemsAddedDuringSetup;

    QString m_key;
    int m_control = 0;
    QMDocument *m_document = nullptr;
    CanvasList m_canvases;
    std::vector<std::weak_ptr<QMCanvas>> m_formerCanvases; // removed, perhaps restored by undo
    std::size_t m_formerCanvasesAfterSweep = 0;
    CanvasSet m_selectedCanvases;
    QString m_name;
    QString m_identifier;
    std::shared_ptr<QMDeskViewSettings> m_viewSettings;
    CanvasMap m_specialCanvases;
    std::vector<CanvasSet> m_setsOfBoundedCanvases;
    qm::Rect m_lockedBounds;
    bool m_updatingCanvasCapPositions = false;
};
