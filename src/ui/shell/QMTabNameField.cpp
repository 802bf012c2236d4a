/*
 * Shows a desk's name as a read-only line edit and turns it into an editor while a rename lasts.
 * beginEditing opens the rename; Return, Enter, Escape, Tab or a loss of focus leads to
 * submitNameAndEndEditing, which writes the text to the desk or restores the desk's name. The desk
 * is held weakly and locked before use, and m_editing decides whether a change notification may
 * replace the text.
 */
#include "ui/shell/QMTabNameField.h"

#include <QKeyEvent>

#include "document/QMDesk.h"
#include "document/QMDocument.h"
#include "foundation/StringAdditions.h"

QMTabNameField::QMTabNameField(const std::shared_ptr<QMDesk> &desk, QWidget *parent) : QLineEdit(parent), m_desk(desk)
{
    setObjectName(QStringLiteral("tabNameField"));
    setText(desk ? desk->name() : QStringLiteral("Stylebook"));
    setFrame(false);
    setAlignment(Qt::AlignCenter);
    setStyleSheet(QStringLiteral("QLineEdit { background: transparent; color: white; border: none; }"));
    setEditing(false);
    if (desk && desk->document())
        m_changes = QMDocument::observeChanges(desk->document(), [this](const QMDocumentChanges &changes) {
            // A rename made elsewhere updates the text, but not during editing, when setText would
            // throw away what the user has typed.
            const auto shown = m_desk.lock();
            if (shown && changes.desksWithChangedName.contains(shown) && !m_editing)
                setText(shown->name());
        });
}

void QMTabNameField::setEditing(bool editing)
{
    m_editing = editing;
    setReadOnly(!editing);
    setFocusPolicy(editing ? Qt::StrongFocus : Qt::NoFocus);
    // Clicks on a name that is not being edited belong to the tab.
    setAttribute(Qt::WA_TransparentForMouseEvents, !editing);
}

void QMTabNameField::beginEditing()
{
    if (!m_desk.lock())
        return;
    setEditing(true);
    setFocus(Qt::MouseFocusReason);
    selectAll();
}

void QMTabNameField::submitNameAndEndEditing()
{
    // clearFocus below causes a focus-out, which calls this method again; the flag is cleared by
    // then, so the second call stops here.
    if (!m_editing)
        return;
    // Ends first: the change notification below must not find the field still editing.
    setEditing(false);
    const auto desk = m_desk.lock();
    QMDocument *document = desk ? desk->document() : nullptr;
    if (desk && document) {
        const QString value = text();
        int start = 0;
        int end = int(value.size());
        while (start < end && value[start] == QLatin1Char(' '))
            ++start;
        while (end > start && value[end - 1] == QLatin1Char(' '))
            --end;
        // Only plain spaces are trimmed: "  ab " gives start 2 and end 4, so "ab" is checked.
        const QString identifier = qm::identifierString(value.mid(start, end - start));
        const bool refused = document->isReservedIdentifier(identifier, desk.get(), nullptr) || value.isEmpty()
                             || !qm::isValidIdentifier(identifier) || identifier.contains(QLatin1String("__"));
        if (refused) {
            setText(desk->name());
            QMDocument::beep();
        } else {
            document->beginChanges();
            desk->setName(value);
            document->endChanges();
        }
    }
    clearFocus();
    deselect();
    setCursorPosition(0);
}

void QMTabNameField::keyPressEvent(QKeyEvent *event)
{
    if (m_editing && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter
                      || event->key() == Qt::Key_Escape || event->key() == Qt::Key_Tab)) {
        // Escape keeps the typed name like Return does; it does not revert.
        submitNameAndEndEditing();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void QMTabNameField::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    submitNameAndEndEditing();
}
