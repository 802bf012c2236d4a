/*
 * Applies a chosen menu item as the edited colour's parent, then lets the base class handle the
 * selection and finally announces the replaced colour.
 */
#include "ui/controls/QMParentColorPopUpButton.h"

#include "library/QMColor.h"
#include "ui/controls/QMMenuAdditions.h"

QMParentColorPopUpButton::QMParentColorPopUpButton(QWidget *parent) : QMPopUpButton(parent)
{
}

void QMParentColorPopUpButton::menuDidChangeSelection(QAction *item)
{
    // Read before the write replaces the parent; it stays a default colour if there was none.
    qm::Color previous;
    if (m_edited)
        if (auto *old = dynamic_cast<QMColor *>(m_edited->parentColor().get()))
            previous = old->nsColor();
    const QMLibraryItemPtr parent = representedObject<QMLibraryItem>(item);
    if (writeParent)
        writeParent(parent);
    else if (m_edited)
        m_edited->setParentColor(parent);
    QMPopUpButton::menuDidChangeSelection(item);
    emit colorReplaced(previous);
}
