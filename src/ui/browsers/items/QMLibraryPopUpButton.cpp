/*
 * Keeps a pop-up button in step with a bound library item. The binding calls
 * setSelectedLibraryItem, which swaps in a small placeholder menu for the closed button. In the
 * other direction a left press makes updateMenu build the full menu, a choice arrives in
 * menuDidChangeSelection, and writeTarget hands it to the binding. updateSelection serves both
 * menus and gives the chosen item a top-level entry. The hue grid has its own path,
 * adjustTargetUsingSelectionInPalette, which may recolour an item instead of switching to another.
 */
#include "ui/browsers/items/QMLibraryPopUpButton.h"

#include <cmath>
#include <typeinfo>

#include <QMenu>
#include <QMouseEvent>
#include <QPixmap>
#include <QWidgetAction>

#include "ui/browsers/items/QMLibraryDocumentChanges.h"
#include "document/QMDocument.h"
#include "document/QMDocumentChanges.h"
#include "library/QMColor.h"
#include "library/QMGradient.h"
#include "library/QMImage.h"
#include "library/QMLibrary.h"
#include "library/QMNullItem.h"
#include "library/QMShadow.h"
#include "library/QMVariable.h"
#include "platform/DrawingContext.h"
#include "platform/Logger.h"
#include "platform/qt/QtImage.h"
#include "ui/QMLibraryItemEditorProtocol.h"
#include "ui/browsers/items/QMSimpleLibraryItemPalette.h"
#include "ui/controls/QMBinding.h"
#include "ui/controls/QMControlDrawing.h"
#include "ui/controls/QMMenuAdditions.h"
#include "ui/controls/QMObjectController.h"

namespace {

// typeid on a reference yields the dynamic class, so an object of a class derived from T does not
// match. The null test must precede the dereference.
template <class T>
bool isExactly(const QMLibraryItemPtr &item)
{
    if (!item)
        return false;
    const QMLibraryItem &object = *item;
    return typeid(object) == typeid(T);
}

// A bound value as an item; markers and other values are none.
QMLibraryItemPtr boundItem(const qm::Value &value)
{
    return value.toObject<QMLibraryItem>();
}

QMBinding *bindItem(QObject *owner, QMObjectController *controller, const QString &keyPath,
                    std::function<void(const qm::Value &)> setter)
{
    // Markers (mixed values, no selection) arrive as no item.
    return new QMBinding(owner, controller, keyPath, std::move(setter), QMBinding::Options());
}

// The first plain user colour of that value.
QMLibraryItemPtr basicUserColorEqualTo(const QMLibrary &library, const qm::Color &value)
{
    // When two user colours hold the same value, the earlier one in library order is picked.
    for (const QMLibraryItemPtr &item : library.colors()) {
        const auto *color = QMColor::asColor(item);
        if (color && isExactly<QMColor>(item) && !color->isSystem() && !color->isDerived() && color->nsColor() == value)
            return item;
    }
    return nullptr;
}

} // namespace

// Each static cast rests on the isExactly test before it. Callers may pass a null editor, as
// menuDidChangeSelection does without one; the answer is then false.
bool QMEditLibraryItem(QMLibraryItemEditorProtocol *editor, const QMLibraryItemPtr &item, QWidget *view)
{
    if (!editor || !item)
        return false;
    if (isExactly<QMColor>(item)) {
        if (QMColor::asColor(item)->isSystem())
            return false;
        editor->editColor(std::static_pointer_cast<QMColor>(item), view);
    } else if (isExactly<QMGradient>(item)) {
        editor->editGradient(std::static_pointer_cast<QMGradient>(item), view);
    } else if (isExactly<QMShadow>(item)) {
        editor->editShadow(std::static_pointer_cast<QMShadow>(item), view);
    } else if (isExactly<QMImage>(item)) {
        editor->editImage(std::static_pointer_cast<QMImage>(item), view);
    } else if (isExactly<QMVariable>(item)) {
        editor->editVariable(std::static_pointer_cast<QMVariable>(item), view);
    } else {
        return false;
    }
    return true;
}

QMLibraryItemPtr QMAddDefaultShadow(QMLibrary &library, const QMLibraryItemPtr &color)
{
    return library.addShadowWithName(QStringLiteral("Shadow"), color, 3, -3, 5, 1);
}

QMLibraryPopUpButton::QMLibraryPopUpButton(QWidget *parent) : QMPopUpButton(parent)
{
    QMSimpleLibraryItemPalette::installInLibraryMenus();
}

// The setters capture this button, but a binding's owner may outlive it, so the bindings are
// deleted here. If the owner went first, the QPointer is null and delete does nothing.
QMLibraryPopUpButton::~QMLibraryPopUpButton()
{
    delete m_target.data();
    delete m_excludedTarget.data();
}

// With a null library the refresh returns at once, so the present menu and chosen item stay.
void QMLibraryPopUpButton::setLibrary(QMLibrary *library)
{
    m_library = library;
    m_documentObserver = observeChangesOfLibraryDocument(library, [this](const QMDocumentChanges &changes) {
            documentDidChange(changes);
        });
    updateApparentSelection();
}

void QMLibraryPopUpButton::setTarget(QMObjectController *controller, const QString &keyPath, QObject *owner)
{
    delete m_target.data();
    m_target = controller ? bindItem(owner ? owner : this, controller, keyPath,
                                     [this](const qm::Value &value) { setSelectedLibraryItem(boundItem(value)); })
                          : nullptr;
    // Without a binding no setter will report a value, so the selection is cleared by hand.
    if (!m_target)
        setSelectedLibraryItem(nullptr);
}

void QMLibraryPopUpButton::setExcludedItemTarget(QMObjectController *controller, const QString &keyPath, QObject *owner)
{
    delete m_excludedTarget.data();
    m_excludedTarget = controller ? bindItem(owner ? owner : this, controller, keyPath,
                                             [this](const qm::Value &value) { setExcludedLibraryItem(boundItem(value)); })
                                  : nullptr;
}

// Changes what the button shows, not the model; code acting on a user's choice calls writeTarget
// as well.
void QMLibraryPopUpButton::setSelectedLibraryItem(QMLibraryItemPtr item)
{
    m_selectedLibraryItem = std::move(item);
    updateApparentSelection();
}

void QMLibraryPopUpButton::setExcludedLibraryItem(QMLibraryItemPtr item)
{
    m_excludedLibraryItem = std::move(item);
    updateApparentSelection();
}

qm::Value QMLibraryPopUpButton::targetValue() const
{
    return m_target ? m_target->boundValue() : qm::Value();
}

// A mixed-value marker converts to no item, so it counts as different and a choice overwrites it.
// A null item is not written.
void QMLibraryPopUpButton::writeTarget(const QMLibraryItemPtr &item)
{
    if (m_target && item && !(boundItem(targetValue()) == item))
        m_target->write(qm::Value(item));
}

void QMLibraryPopUpButton::setMenuOfItems(QMenu *menu)
{
    // The library menus connect their items to this button already.
    eachMenuItem(menu, [](QAction *item) { item->setProperty("qmPopUpConnected", true); });
    setMenu(menu);
}

void QMLibraryPopUpButton::updateApparentSelection()
{
    if (!m_library)
        return;
    setMenuOfItems(new QMenu(QStringLiteral("Fake Menu")));
    updateSelection();
}

void QMLibraryPopUpButton::updateMenu()
{
    // Works on a copy, so the caller's flags in m_contents stay untouched. New-item entries depend
    // on an editor, because useAddedItem opens it.
    QMLibraryMenus::Contents contents = m_contents;
    contents.title = QStringLiteral("Library Pop Up Button Menu");
    contents.excludedLibraryItem = m_excludedLibraryItem;
    contents.includeAddNewItems = m_itemEditor != nullptr;
    if (QMenu *menu = QMLibraryMenus::menuWithLibrary(m_library, this, contents)) {
        if (contents.includeColors && contents.includeColorPalette)
            addColorPaletteToMenu(menu);
        setMenuOfItems(menu);
        updateSelection();
    }
}

void QMLibraryPopUpButton::addColorPaletteToMenu(QMenu *menu)
{
    // The grid of hues goes under the system colours; a choice in it ends the menu.
    QAction *systemColors = nullptr;
    // The place is found by the entry's text, so a different title in the menu would leave the hue
    // grid out.
    for (QAction *item : menu->actions())
        if (item->text() == QLatin1String("Color Palette"))
            systemColors = item;
    if (!systemColors)
        return;
    auto *palette = new QMColorPalette;
    palette->setFixedSize(219, 98);
    palette->setDelegate(this);
    auto *host = new QWidgetAction(menu);
    // The action takes ownership of the palette, and the menu owns the action.
    host->setDefaultWidget(palette);
    host->setText(QStringLiteral("Hues"));
    const QList<QAction *> items = menu->actions();
    // QList::value gives null past the end and insertAction then appends: with the swatches at
    // index 4 of 5 entries, value(5) is null and the grid goes last.
    menu->insertAction(items.value(int(items.indexOf(systemColors)) + 1), host);
}

// An entry already at the top level is selected as it is. One inside a submenu is copied to the
// top, and an item with no entry, as in the placeholder menu, gets one built from its name and
// thumbnail.
void QMLibraryPopUpButton::updateSelection()
{
    QMenu *current = menu();
    if (!m_selectedLibraryItem || !current)
        return;
    QAction *found = menuItemForRepresentedObject(current, m_selectedLibraryItem.get(), 0);
    if (found && current->actions().contains(found)) {
        selectItem(found);
        return;
    }
    QAction *shown = nullptr;
    if (found) {
        shown = new QAction(found->icon(), found->text().trimmed(), current);
        shown->setProperty("qmIndentation", 0);
    } else {
        const QMLibraryItemPtr &item = m_selectedLibraryItem;
        QString title = item->isNull() ? m_contents.nullItemTitle : item->name();
        if (isExactly<QMColor>(item) && QMColor::asColor(item)->isSystem())
            title = QMLibraryMenus::readableTitleForSystemColorName(item->name());
        shown = new QAction(QMLibraryMenus::ellipsisedMenuItemString(title), current);
        shown->setIcon(QPixmap::fromImage(qm::toQImage(item->thumbnail())));
    }
    setRepresentedObject(shown, m_selectedLibraryItem);
    shown->setProperty("qmDocument", QVariant::fromValue(quintptr(m_library ? m_library->observer() : nullptr)));
    // Carries the same mark as in setMenuOfItems, since the next line connects this entry by hand.
    shown->setProperty("qmPopUpConnected", true);
    connect(shown, &QAction::triggered, this, [this, shown] { menuDidChangeSelection(shown); });
    // Read before the insertions, so entries A, B become shown, separator, A, B. In an empty menu
    // it is null and both are appended in that order.
    QAction *first = current->actions().value(0);
    current->insertAction(first, shown);
    current->insertSeparator(first);
    selectItem(shown);
}

void QMLibraryPopUpButton::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !isEnabled())
        return;
    if (m_itemEditor)
        m_itemEditor->stopEditing();
    // Rebuilt before the base class handles the press, so the menu reflects the current library,
    // excluded item and editor.
    updateMenu();
    if (menu())
        menu()->setMinimumWidth(std::max(0, width() - 12));
    QMPopUpButton::mousePressEvent(event);
}

void QMLibraryPopUpButton::menuDidChangeSelection(QAction *item)
{
    const QMLibraryItemPtr chosen = representedObject<QMLibraryItem>(item);
    // Compared before the selection is replaced below; afterwards the two would match for each
    // choice and the editor would open every time.
    if (chosen && chosen == m_selectedLibraryItem)
        QMEditLibraryItem(m_itemEditor, chosen, this);
    // Acts on choices from the swatch grid alone, and runs before setSelectedLibraryItem puts
    // another menu in place.
    QMSimpleLibraryItemPalette::closeMenuOfSender(item);
    if (!chosen) {
        qm::Logger::assertFailed(QStringLiteral("Represented object assigned to selectedLibraryItem must not be nil"));
        return;
    }
    if (chosen->isNull() && !m_contents.includeNullItem)
        qm::Logger::assertFailed(
            QStringLiteral("Represented object assigned to selectedLibraryItem must not be a QMNullItem in this case"));
    setSelectedLibraryItem(chosen);
    writeTarget(chosen);
}

// Sets no selection itself; that is left to the binding's setter. The write comes before the
// editor opens, so the item is handed to the target first.
void QMLibraryPopUpButton::useAddedItem(const QMLibraryItemPtr &item)
{
    if (!item)
        return;
    writeTarget(item);
    QMEditLibraryItem(m_itemEditor, item, this);
}

void QMLibraryPopUpButton::addNewColor(QAction *)
{
    if (m_library)
        useAddedItem(m_library->addColorWithName(QStringLiteral("Color"), qm::Color::rgb(1, 0, 0)));
}

void QMLibraryPopUpButton::addNewGradient(QAction *)
{
    if (m_library)
        useAddedItem(m_library->addGradientWithName(QStringLiteral("Gradient"), m_library->blackColor(), m_library->whiteColor()));
}

void QMLibraryPopUpButton::addNewShadow(QAction *)
{
    if (m_library)
        useAddedItem(QMAddDefaultShadow(*m_library, m_library->blackColor()));
}

void QMLibraryPopUpButton::addNewImage(QAction *)
{
    if (m_library)
        useAddedItem(m_library->addImageWithName(QStringLiteral("Image")));
}

void QMLibraryPopUpButton::userFinalizedColorSelectionInPalette(QMColorPalette *palette)
{
    adjustTargetUsingSelectionInPalette(palette);
    // Stops at the nearest enclosing menu, whereas closeMenuOfSender goes on to the outermost.
    for (QWidget *at = palette; at; at = at->parentWidget())
        if (auto *enclosing = qobject_cast<QMenu *>(at)) {
            enclosing->close();
            break;
        }
}

// Turns a hue into a library item by reuse, recolouring or addition, in that order. Say red is
// selected, used once, and blue is picked: an existing plain blue is selected, otherwise the red
// item itself becomes blue. Had red been used twice, a new colour would be added. If the current
// item is not a plain colour, a new one is added without a search.
void QMLibraryPopUpButton::adjustTargetUsingSelectionInPalette(QMColorPalette *palette)
{
    if (!palette->selectedColor() || !m_library)
        return;
    const qm::Color value = *palette->selectedColor();
    const QMLibraryItemPtr selected = m_selectedLibraryItem;
    if (isExactly<QMColor>(selected)) {
        // The colour used before stays in the library even when nothing uses it now: a
        // picker never removes library items.
        if (QMLibraryItemPtr equal = basicUserColorEqualTo(*m_library, value)) {
            setSelectedLibraryItem(equal);
            writeTarget(equal);
            return;
        }
        auto *color = QMColor::asColor(selected);
        // With two or more uses, recolouring would also change the other users of the item.
        if (!color->isSystem() && !color->isDerived() && selected->numberOfUses() < 2) {
            // The item keeps its identity, so neither the selection nor the bound value has to be
            // set.
            color->setBasicNSColor(value);
            return;
        }
    }
    const QMLibraryItemPtr added = m_library->addColorWithName(QStringLiteral("Color"), value);
    setSelectedLibraryItem(added);
    writeTarget(added);
}

// The repaint comes before the early return, so a change set that also reports a canvas selection
// still refreshes the thumbnail. The menu is rebuilt for names and structure, not for values.
void QMLibraryPopUpButton::documentDidChange(const QMDocumentChanges &changes)
{
    // The face draws the chosen item's thumbnail, which follows the values of the library's items.
    if (!changes.libraryItemsWithChangedValue.empty())
        update();
    if (!changes.changedSelectionInCanvases.empty() || changes.inspectorDidChange)
        return;
    if (!changes.libraryItemsWithChangedName.empty() || !changes.libraryClassesWithChangedStructure.empty())
        updateApparentSelection();
}

// For a thumbnail 16 wide the title starts 20 further right and is 20 narrower, with the width
// held at 0 or more.
qm::Rect QMLibraryPopUpButton::titleRect(const qm::Rect &frame) const
{
    qm::Rect rect = QMPopUpButton::titleRect(frame);
    if (!m_selectedLibraryItem || m_selectedLibraryItem->isNull())
        return rect;
    // Room for the chosen item's thumbnail.
    const double room = QMLibraryItem::thumbnailSize().width + 4;
    return {rect.minX() + room, rect.minY(), std::max(0.0, rect.width() - room), rect.height()};
}

// The thumbnail is painted after the base class so that it lies on top. The early return must
// match the one in titleRect, which reserves the room. A height of 22 with a thumbnail 12 high
// gives y = (22 - 2 - 12) / 2 = 4.
void QMLibraryPopUpButton::drawControl(qm::DrawingContext &context, const qm::Rect &dirty) const
{
    QMPopUpButton::drawControl(context, dirty);
    if (!m_selectedLibraryItem || m_selectedLibraryItem->isNull())
        return;
    const qm::Size t = QMLibraryItem::thumbnailSize();
    const qm::Rect frame = bounds();
    // The bezel is flipped: y grows downwards.
    const qm::Rect at{frame.minX() + 7, std::round((frame.height() - 2 - t.height) / 2), t.width, t.height};
    QMControlDrawing::drawUpright(context, at, [&] { context.drawImage(at, m_selectedLibraryItem->thumbnail()); });
}
