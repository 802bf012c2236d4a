/*
 * Lets the user pick a variable, or none, for a bound attribute. Values from the binding and from
 * the user both enter through setSelectedVariableValue, which rebuilds the closed menu and ends in
 * updateSelection. That method also writes the value to the target when the model holds another,
 * so setting the selection is the way to change the model. A left press first swaps in the
 * library's variables, filtered by type.
 */
#include "ui/browsers/items/QMVariablePopUpButton.h"

#include <QMenu>
#include <QMouseEvent>

#include "document/QMDocumentChanges.h"
#include "library/QMLibrary.h"
#include "library/QMNullItem.h"
#include "library/QMVariable.h"
#include "ui/QMLibraryItemEditorProtocol.h"
#include "ui/browsers/items/QMLibraryDocumentChanges.h"
#include "ui/controls/QMBinding.h"
#include "ui/controls/QMLibraryMenus.h"
#include "ui/controls/QMMenuAdditions.h"
#include "ui/controls/QMObjectController.h"

QMVariablePopUpButton::QMVariablePopUpButton(QWidget *parent) : QMPopUpButton(parent)
{
}

QMVariablePopUpButton::~QMVariablePopUpButton()
{
    delete m_target.data();
}

void QMVariablePopUpButton::setLibrary(QMLibrary *library)
{
    m_library = library;
    m_documentObserver = observeChangesOfLibraryDocument(library, [this](const QMDocumentChanges &changes) {
        documentDidChange(changes);
    });
    updateApparentSelection();
}

void QMVariablePopUpButton::setTarget(QMObjectController *controller, const QString &keyPath)
{
    // Deleting the old binding nulls m_target, so a setter call during construction of the new one
    // can show a value but not write it.
    delete m_target.data();
    m_targetKeyPath = keyPath;
    if (!controller || keyPath.isEmpty())
        return;
    QMBinding::Options options;
    m_target = new QMBinding(this, controller, keyPath, [this](const qm::Value &value) { setSelectedVariableValue(value); },
                             options);
}

void QMVariablePopUpButton::setSelectedVariableValue(const qm::Value &value)
{
    m_value = value;
    updateApparentSelection();
}

QAction *QMVariablePopUpButton::addVariableItem(QMenu *menu, const qm::Value &value, const QString &title)
{
    QAction *item = menu->addAction(title);
    if (const auto libraryItem = value.toObject<QMLibraryItem>())
        setRepresentedObject(item, libraryItem);
    return item;
}

void QMVariablePopUpButton::updateApparentSelection()
{
    // Needs no library, unlike updateMenu, so a value can be shown before one is set.
    setMenu(new QMenu(QStringLiteral("Fake Menu")));
    updateSelection();
}

void QMVariablePopUpButton::updateMenu()
{
    if (!m_library)
        return;
    auto *menu = new QMenu(QStringLiteral("Library Pop Up Button Menu"));
    // An empty type set admits no variable; the menu then holds at most the entry updateSelection
    // adds.
    for (const auto &variable : m_library->variables())
        if (m_includedVariableTypes.count(variable->type()))
            addVariableItem(menu, qm::Value(QMLibraryItemPtr(variable)),
                            QMLibraryMenus::ellipsisedMenuItemString(variable->name()));
    setMenu(menu);
    updateSelection();
}

void QMVariablePopUpButton::updateSelection()
{
    QMenu *current = menu();
    // A null value adds no entry and is not written to the target.
    if (!current || m_value.isNull())
        return;
    const auto variable = m_value.toObject<QMVariable>();
    // Anything but a variable is sought as the null item. updateMenu lists variables alone, so the
    // "No Variable" entry is made below.
    const QMLibraryItemPtr sought = variable ? QMLibraryItemPtr(variable) : QMLibraryItemPtr(QMNullItem::nullItem());
    QAction *found = menuItemForRepresentedObject(current, sought.get(), 0);
    if (!found) {
        found = new QAction(variable ? variable->name() : QStringLiteral("No Variable"), current);
        if (variable)
            setRepresentedObject(found, sought);
        current->insertAction(current->actions().value(0), found);
        // This entry joined the menu after setMenu, so the items are connected again.
        connectMenuItems();
    }
    selectItem(found);
    // A choice reaches the model here, only when it differs from what the model holds.
    if (m_target && !(m_target->boundValue() == m_value))
        m_target->write(m_value);
}

void QMVariablePopUpButton::menuDidChangeSelection(QAction *item)
{
    const auto chosen = representedObject<QMLibraryItem>(item);
    const auto current = m_value.toObject<QMVariable>();
    if (chosen && current && chosen == current && m_itemEditor)
        m_itemEditor->editVariable(current, this);
    // An entry without an object, such as "No Variable", becomes the null item and not a null
    // value: updateSelection ignores null values, and the model would keep its old variable.
    setSelectedVariableValue(chosen ? qm::Value(chosen) : qm::Value(QMLibraryItemPtr(QMNullItem::nullItem())));
}

void QMVariablePopUpButton::documentDidChange(const QMDocumentChanges &changes)
{
    // A rename of any library item refreshes the button, but a structure change counts for
    // variables alone.
    if (!changes.libraryItemsWithChangedName.empty() ||
        changes.libraryClassesWithChangedStructure.contains(QStringLiteral("QMVariable")))
        updateApparentSelection();
}

void QMVariablePopUpButton::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !isEnabled())
        return;
    updateMenu();
    if (menu())
        menu()->setMinimumWidth(std::max(0, width() - 12));
    QMPopUpButton::mousePressEvent(event);
}
