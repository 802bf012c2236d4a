/*
 * Shows and edits one value, held in m_value, that is either a variable or a mode number. Values
 * from the binding arrive in setSelectedVariableValue, which puts up a short menu with just the
 * default item and, if needed, the selected one. The full list of variables is built on a mouse
 * press, before the base class handles it. A choice comes back through menuDidChangeSelection,
 * which updates m_value first and then writes to the binding.
 */
#include "ui/browsers/items/QMVariableVisibilityPopUpButton.h"

#include <typeinfo>

#include <QMenu>
#include <QMouseEvent>

#include "ui/browsers/items/QMLibraryDocumentChanges.h"
#include "artwork/QMStylebook.h"
#include "document/QMDocument.h"
#include "document/QMDocumentChanges.h"
#include "library/QMLibrary.h"
#include "library/QMVariable.h"
#include "theme/QMStyle.h"
#include "ui/QMLibraryItemEditorProtocol.h"
#include "ui/controls/QMBinding.h"
#include "ui/controls/QMLibraryMenus.h"
#include "ui/controls/QMMenuAdditions.h"
#include "ui/controls/QMObjectController.h"

namespace {

// The value's variable, when it is one.
std::shared_ptr<QMVariable> valueVariable(const qm::Value &value)
{
    return value.toObject<QMVariable>();
}

} // namespace

QMVariableVisibilityPopUpButton::QMVariableVisibilityPopUpButton(QWidget *parent) : QMPopUpButton(parent)
{
}

QMVariableVisibilityPopUpButton::~QMVariableVisibilityPopUpButton()
{
    // The binding's callback captures this button and its owner may be another object that lives
    // longer, so it must go here. The pointer is already null if the owner deleted it first.
    delete m_target.data();
}

void QMVariableVisibilityPopUpButton::setLibrary(QMLibrary *library)
{
    m_library = library;
    m_documentObserver = observeChangesOfLibraryDocument(library, [this](const QMDocumentChanges &changes) {
            documentDidChange(changes);
        });
    updateApparentSelection();
}

void QMVariableVisibilityPopUpButton::setTarget(QMObjectController *controller, const QString &keyPath, QObject *owner)
{
    // The earlier binding goes first, so two never feed the button at once. A null controller
    // leaves the button unbound but keeps its present value.
    delete m_target.data();
    m_target = controller ? new QMBinding(owner ? owner : this, controller, keyPath,
                                          [this](const qm::Value &value) { setSelectedVariableValue(value); },
                                          QMBinding::Options())
                          : nullptr;
}

void QMVariableVisibilityPopUpButton::setSelectedVariableValue(const qm::Value &value)
{
    // Changes only the button. The binding uses this as its callback, so writing to the model from
    // here would send each incoming value straight back.
    m_value = value;
    updateApparentSelection();
}

QString QMVariableVisibilityPopUpButton::titleForVariableName(const QString &name)
{
    return QStringLiteral("Visible if ") + name;
}

QAction *QMVariableVisibilityPopUpButton::addDefaultItem(QMenu *menu)
{
    QAction *item = menu->addAction(QStringLiteral("Always Visible"));
    // The tag doubles as the value: the number 1 selects this item in updateSelection, and
    // choosing the item yields 1 in menuDidChangeSelection.
    setMenuItemTag(item, 1);
    return item;
}

void QMVariableVisibilityPopUpButton::setMenuOfItems(QMenu *menu)
{
    setMenu(menu);
}

void QMVariableVisibilityPopUpButton::updateApparentSelection()
{
    if (!m_library)
        return;
    // A closed button shows only its selected item, so the variables need not be listed each time
    // the value or the library changes. updateSelection adds the selected variable if there is
    // one.
    auto *menu = new QMenu(QStringLiteral("Fake Menu"));
    addDefaultItem(menu);
    setMenuOfItems(menu);
    updateSelection();
}

void QMVariableVisibilityPopUpButton::updateMenu()
{
    if (!m_library)
        return;
    auto *menu = new QMenu(QStringLiteral("Library Pop Up Button"));
    addDefaultItem(menu);
    addSeparatorItemIfNeeded(menu);
    for (const auto &variable : m_library->variables()) {
        if (variable->type() != 4)
            continue;
        // The item carries the variable itself, so the choice doesn't depend on a title that may
        // be shortened or shared by two variables.
        QAction *item = menu->addAction(QMLibraryMenus::ellipsisedMenuItemString(titleForVariableName(variable->name())));
        setRepresentedObject(item, QMLibraryItemPtr(variable));
    }
    // When no variable qualifies, the separator would be left hanging at the end of the menu.
    const QList<QAction *> items = menu->actions();
    if (!items.isEmpty() && items.last()->isSeparator())
        menu->removeAction(items.last());
    setMenuOfItems(menu);
    updateSelection();
}

void QMVariableVisibilityPopUpButton::updateSelection()
{
    QMenu *current = menu();
    // A null value selects nothing and leaves the menu's own selection as it is.
    if (!current || m_value.isNull())
        return;
    const auto variable = valueVariable(m_value);
    // A variable is looked up by object, a number by tag. In the short menu 1 is found, while 2, 3
    // and a variable are not and get an item below.
    QAction *found = variable ? menuItemForRepresentedObject(current, variable.get(), 0)
                              : (m_value.isNumber() ? menuItemForRepresentedObject(current, nullptr, int(m_value.toDouble()))
                                                    : nullptr);
    if (!found) {
        // A value that is neither a variable nor a number counts as mode 0 and so ends up as "No
        // Variable", as does an unmatched number other than 2 or 3.
        const int mode = m_value.isNumber() ? int(m_value.toDouble()) : 0;
        QString title;
        if (variable)
            title = titleForVariableName(variable->name());
        else if (mode == 2)
            title = QStringLiteral("Visible on Retina (deprecated)");
        else if (mode == 3)
            title = QStringLiteral("Visible on non-Retina (deprecated)");
        else
            title = QStringLiteral("No Variable");
        found = new QAction(title, current);
        if (variable)
            setRepresentedObject(found, QMLibraryItemPtr(variable));
        if (!variable && (mode == 2 || mode == 3)) {
            // With the tag, choosing the retired item again yields the same mode. The property is
            // what textColor looks for to pick the invalid colour.
            setMenuItemTag(found, mode);
            found->setProperty("qmInvalid", true);
        }
        // value(0) is null for an empty menu, and insertAction then appends. Otherwise the item
        // goes to the top. The menu is its parent and deletes it.
        current->insertAction(current->actions().value(0), found);
        connectMenuItems();
    }
    selectItem(found);
}

void QMVariableVisibilityPopUpButton::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !isEnabled())
        return;
    // Must come before the base class handles the press, or the short menu would be the one in
    // place.
    updateMenu();
    if (menu())
        menu()->setMinimumWidth(std::max(0, width() - 12));
    QMPopUpButton::mousePressEvent(event);
}

void QMVariableVisibilityPopUpButton::menuDidChangeSelection(QAction *item)
{
    const auto chosen = representedObject<QMLibraryItem>(item);
    const auto current = valueVariable(m_value);
    const QMLibraryItem *currentObject = current.get();
    // The exact type is compared, so a variable of a derived class is treated as an ordinary
    // choice and opens no editor. This path leaves both m_value and the model untouched.
    if (chosen && current && chosen == current && typeid(*currentObject) == typeid(QMVariable)) {
        if (m_itemEditor)
            m_itemEditor->editVariable(current, this);
        return;
    }
    // An item without an object stands for its tag. The value is taken before
    // setSelectedVariableValue, because that call puts a new menu in place of the one the item
    // belongs to.
    const qm::Value value = chosen ? qm::Value(chosen) : qm::Value(menuItemTag(item));
    setSelectedVariableValue(value);
    // Written only when it differs from the model's value.
    if (m_target && !(m_target->boundValue() == value))
        m_target->write(value);
}

void QMVariableVisibilityPopUpButton::documentDidChange(const QMDocumentChanges &changes)
{
    // Titles contain variable names, so a rename needs a new menu, as does a structural change to
    // the variables. Other changes are ignored.
    if (!changes.libraryItemsWithChangedName.empty() || changes.libraryClassesWithChangedStructure.contains(QStringLiteral("QMVariable")))
        updateApparentSelection();
}

qm::Color QMVariableVisibilityPopUpButton::textColor() const
{
    if (selectedItem() && selectedItem()->property("qmInvalid").toBool())
        return QMStylebook::invalidColor();
    return QMStyle::popUpTextColor();
}
