/*
 * Builds the controls of seven kinds of section, chosen by m_identifier, and ties each to a key of
 * the inspected objects. Plain fields, check boxes and corner buttons are bound as they are added.
 * The blend mode pop-up passes addBinding one function that shows a value and another that writes
 * the choice back. The symbol and clip pop-ups bind themselves, so a function is queued in
 * m_bindingSpecs that hands them the controller when it runs.
 */
#include "ui/inspectors/QMItemInspectorController.h"

#include <QAbstractButton>
#include <QMenu>

#include "codegen/web/QMCodeSVG.h"
#include "document/QMCanvas.h"
#include "ui/controls/QMClipShapePopUpButton.h"
#include "ui/controls/QMPlainPopUpButton.h"
#include "ui/controls/QMRoundCornerButton.h"
#include "ui/controls/QMSelectingArrayController.h"
#include "ui/controls/QMSymbolPopUpButton.h"
#include "ui/controls/QMTextField.h"
#include "ui/inspectors/QMInspectorView.h"
#include "ui/inspectors/QMInspectorViewController.h"

namespace {

// The platform's blend modes that a group stores, by value.
constexpr int kBlendModeCount = 28;

} // namespace

// Returns the height the section needs, which goes a little below its last row, or 0 when the
// identifier matches none of the blocks. A row added to a block must raise that block's number
// too.
int QMItemInspectorController::addShapeControls()
{
    const QString &id = m_identifier;
    if (id == QLatin1String("QMIdentityInspector")) {
        addCaption(QStringLiteral("Name"), 16, 11, 44);
        addNameField(QStringLiteral("name"), 62, 8, 182);
        // A canvas's name is edited in its own section with its size; one name field is enough.
        addBinding(m_view, QStringLiteral("name"), [this](QWidget *view, const qm::Value &) {
            // The binding to the name serves as a signal: its value is ignored and the selection
            // itself is read. One canvas among the selected objects is enough to hide the section,
            // and with no m_items the answer stays false.
            bool canvases = false;
            if (m_items)
                for (const auto &object : m_items->selectedObjects())
                    canvases = canvases || dynamic_cast<const QMCanvas *>(object.get());
            // The section is switched only when its state disagrees with the selection: active
            // while a canvas is selected, or inactive while none is. Further changes of the name
            // then cause no needless hiding or showing.
            auto *section = static_cast<QMInspectorView *>(view);
            if (section->isActive() == canvases)
                section->setSectionHidden(canvases);
        }, QMBinding::Options(), [](QWidget *, QMBinding *) {});
        return 36;
    }
    if (id == QLatin1String("QMCornersInspector")) {
        addCaption(QStringLiteral("Radius"), 16, 11, 52);
        addNumberField(QString(), QStringLiteral("cornerRadius"), 70, 8, 56);
        addCaption(QStringLiteral("Rounded"), 16, 37, 54);
        // A 2 × 2 grid of corners, each drawn rounded while its corner is.
        struct Corner {
            // The key serves as both object name and bound key, while the short name is what
            // setCorner takes. Column and row count cells of 24 pixels from the top left.
            const char *name, *key, *toolTip;
            int column, row;
        };
        for (const Corner &corner : {Corner{"lt", "isTopLeftCornerRounded", "Top Left", 0, 0},
                                     Corner{"rt", "isTopRightCornerRounded", "Top Right", 1, 0},
                                     Corner{"lb", "isBottomLeftCornerRounded", "Bottom Left", 0, 1},
                                     Corner{"rb", "isBottomRightCornerRounded", "Bottom Right", 1, 1}}) {
            auto *button = new QMRoundCornerButton(m_view);
            // This must come before bindCheckedState below, which takes the key from the object
            // name.
            button->setObjectName(QString::fromLatin1(corner.key));
            button->setCorner(QString::fromLatin1(corner.name));
            button->setToolTip(QString::fromLatin1(corner.toolTip));
            button->setCheckable(true);
            // For the bottom right corner, column 1 and row 1 give x = 70 + 24 = 94 and y = 33 +
            // 24 = 57, so the grid ends at 81, inside the section's 90.
            button->setGeometry(70 + 24 * corner.column, 33 + 24 * corner.row, 24, 24);
            bindCheckedState(button, button->objectName());
        }
        return 90;
    }
    if (id == QLatin1String("QMPolygonInspector")) {
        addCaption(QStringLiteral("Sides"), 16, 11, 52);
        addNumberField(QString(), QStringLiteral("numberOfSides"), 70, 8, 56);
        // Named as the Flip commands: a mirror about the vertical axis flips horizontally.
        addCaption(QStringLiteral("Flip"), 16, 37, 52);
        addCheckBox(QStringLiteral("Horizontal"), QStringLiteral("isFlippedByVerticalAxis"), 70, 35, 87);
        // The two boxes share the row evenly: 70 + 87 = 157 is where this one starts, and 157 + 87
        // = 244 is the right edge the name field also keeps.
        addCheckBox(QStringLiteral("Vertical"), QStringLiteral("isFlippedByHorizontalAxis"), 157, 35, 87);
        return 62;
    }
    if (id == QLatin1String("QMStarInspector")) {
        addCaption(QStringLiteral("Inner Radius"), 16, 11, 80);
        addNumberField(QStringLiteral("%"), QStringLiteral("innerRadiusPercentage"), 134, 8, 110);
        return 36;
    }
    if (id == QLatin1String("QMGroupInspector")) {
        addCaption(QStringLiteral("Opacity"), 16, 11, 52);
        addNumberField(QString(), QStringLiteral("alpha"), 70, 8, 56);
        addCaption(QStringLiteral("Blend"), 16, 39, 52);
        addBlendModePopUp(70, 36, 174);
        addCaption(QStringLiteral("Clip"), 16, 67, 52);
        addClipPopUp(70, 64, 174);
        return 92;
    }
    if (id == QLatin1String("QMFrameInspector")) {
        // A strict frame takes only the graphics that lie wholly inside it.
        addCheckBox(QStringLiteral("Strict"), QStringLiteral("isStrict"), 16, 9, 228)
            ->setProperty("qmGeometryName", QStringLiteral("isStrict"));
        return 36;
    }
    if (id == QLatin1String("QMSymbolInspector")) {
        // The canvas the symbol places; the pop-up is tall enough for the canvases' pictures.
        addCaption(QStringLiteral("Symbol"), 16, 19, 52);
        // This pop-up is 38 high, from 8 to 46, which is why the caption sits lower than in other
        // sections and the check box starts at 52.
        addSymbolPopUp(70, 8, 174);
        addCheckBox(QStringLiteral("Show Interface"), QStringLiteral("showSymbolInterface"), 16, 52, 228);
        return 78;
    }
    return 0;
}

// Makes a menu with one item for each mode from 0 up to kBlendModeCount, storing the mode number
// as the item's data. The items are added in that order, so an item's index equals its mode and
// the binding can select by number.
QWidget *QMItemInspectorController::addBlendModePopUp(int x, int y, int width)
{
    auto *popUp = new QMPlainPopUpButton(m_view);
    const QString key = QStringLiteral("blendMode");
    popUp->setObjectName(key);
    popUp->setProperty("qmGeometryName", key);
    popUp->setGeometry(x, y, width, 22);
    // The menu is a child of the pop-up, so Qt deletes it along with the pop-up.
    auto *menu = new QMenu(popUp);
    // The code generators' names, without their common prefix.
    for (int mode = 0; mode < kBlendModeCount; ++mode)
        menu->addAction(QMCodeSVG::blendModeToString(mode).remove(QStringLiteral("Blend Mode ")))->setData(mode);
    popUp->setMenu(menu);
    addBinding(popUp, key, [](QWidget *control, const qm::Value &value) {
        auto *button = static_cast<QMPlainPopUpButton *>(control);
        // A null or a string carries no mode and becomes -1. Numbers outside the menu end the same
        // way on the next line: 5 selects item 5, while 28 gives -1, the index of no item.
        const int mode = value.isNull() || value.type() == qm::Value::Type::String ? -1 : int(value.toDouble());
        button->selectItemAtIndex(mode >= 0 && mode < kBlendModeCount ? mode : -1);
    }, QMBinding::Options(), [](QWidget *control, QMBinding *binding) {
        QPointer<QMBinding> live(binding);
        // The binding is the connection's context, so Qt drops the connection when the binding is
        // destroyed. A pop-up that is bound anew therefore does not go on writing through its
        // former binding.
        QObject::connect(static_cast<QMPlainPopUpButton *>(control), &QMPopUpButton::activated, binding,
                         [live](QAction *item) {
                             // The number stored in the item is written, not its title, so the
                             // titles can change without touching the model.
                             if (live && item)
                                 live->write(item->data().toInt());
                         });
    });
    return popUp;
}

QWidget *QMItemInspectorController::addSymbolPopUp(int x, int y, int width)
{
    auto *popUp = new QMSymbolPopUpButton(m_view);
    popUp->setObjectName(QStringLiteral("symbolProviderID"));
    popUp->setProperty("qmGeometryName", popUp->objectName());
    popUp->setGeometry(x, y, width, 38);
    // The queued function may run after the pop-up has been deleted; the guard is null by then and
    // the binding is skipped.
    QPointer<QMSymbolPopUpButton> guard(popUp);
    m_bindingSpecs.push_back({selectionKeyPath(popUp->objectName()), [this, guard](QMSelectingArrayController *controller) {
        // The panel and its document are looked up when the function runs, not while the controls
        // are being built. Without a panel the pop-up is bound with a null document.
        QMInspectorViewController *panel = inspectorViewController();
        if (guard)
            guard->bind(controller, panel ? panel->document().get() : nullptr, m_bindings);
    }});
    return popUp;
}

// Works as addSymbolPopUp does, with a queued function and a guard, but the clip pop-up needs no
// document to bind.
QWidget *QMItemInspectorController::addClipPopUp(int x, int y, int width)
{
    auto *popUp = new QMClipShapePopUpButton(m_view);
    popUp->setObjectName(QStringLiteral("clip"));
    popUp->setProperty("qmGeometryName", popUp->objectName());
    popUp->setGeometry(x, y, width, 22);
    QPointer<QMClipShapePopUpButton> guard(popUp);
    m_bindingSpecs.push_back({selectionKeyPath(popUp->objectName()), [this, guard](QMSelectingArrayController *controller) {
        if (guard)
            guard->bind(controller, m_bindings);
    }});
    return popUp;
}
