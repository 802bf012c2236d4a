/*
 * Turns typed text into the name to store. The text is trimmed, an identifier is derived from it,
 * and that identifier is checked against the document's reserved ones and the syntax rules. The
 * outcome also drives the form: the error label is shown or hidden and the text field is resized
 * to match. The named object must be set first, since without it nothing is checked.
 */
#include "ui/controls/QMNameFormatter.h"

#include "document/QMCanvas.h"
#include "document/QMDesk.h"
#include "document/QMDocument.h"
#include "foundation/StringAdditions.h"
#include "graphics/QMGraphic.h"
#include "library/QMLibraryItem.h"

namespace {

// The address the document's naming knows the object by.
const void *namingIdentity(qm::KVObject *object)
{
    // Each cast comes before the conversion to a plain address, because a base class pointer may
    // hold a different address from the pointer to the full type, and a void pointer cannot be
    // adjusted afterwards.
    if (auto *graphic = dynamic_cast<QMGraphic *>(object))
        return graphic;
    if (auto *canvas = dynamic_cast<QMCanvas *>(object))
        return canvas;
    if (auto *desk = dynamic_cast<QMDesk *>(object))
        return desk;
    if (auto *item = dynamic_cast<QMLibraryItem *>(object))
        return item;
    if (auto *document = dynamic_cast<QMDocument *>(object))
        return document;
    return object;
}

} // namespace

QString QMNameFormatter::reservedMessage()
{
    return QStringLiteral("Please choose a different name. This one is already reserved for code generation.");
}

QString QMNameFormatter::emptyMessage()
{
    return QStringLiteral("Please enter a name.");
}

QString QMNameFormatter::invalidMessage()
{
    return QStringLiteral("Please, use only letters, numbers, spaces and underscores. The name must start with a "
                          "letter or underscore. Please don't use multiple underscores next to each other.");
}

QString QMNameFormatter::currentName() const
{
    if (auto *graphic = dynamic_cast<QMGraphic *>(m_namedObject))
        return graphic->name();
    if (auto *canvas = dynamic_cast<QMCanvas *>(m_namedObject))
        return canvas->name();
    if (auto *desk = dynamic_cast<QMDesk *>(m_namedObject))
        return desk->name();
    if (auto *item = dynamic_cast<QMLibraryItem *>(m_namedObject))
        return item->name();
    if (auto *document = dynamic_cast<QMDocument *>(m_namedObject))
        return document->stylebookName();
    return m_namedObject->valueForKey(QStringLiteral("name")).toString();
}

std::optional<QString> QMNameFormatter::objectValueForString(const QString &text) const
{
    if (!m_namedObject)
        return std::nullopt;
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin] == QLatin1Char(' '))
        ++begin;
    while (end > begin && text[end - 1] == QLatin1Char(' '))
        --end;
    const QString trimmed = text.mid(begin, end - begin);
    // The checks run on the identifier, but the trimmed name is what gets stored.
    const QString identifier = qm::identifierString(trimmed);

    auto *graphic = dynamic_cast<QMGraphic *>(m_namedObject);
    const QMCanvas *nameSpace = graphic ? dynamic_cast<const QMCanvas *>(graphic->canvas()) : nullptr;
    // Without a document no name counts as reserved. The canvas is passed for graphics only and is
    // null for other objects.
    const bool reserved =
        m_document && m_document->isReservedIdentifier(identifier, namingIdentity(m_namedObject), nameSpace);
    const bool empty = text.isEmpty();
    const bool invalid = !qm::isValidIdentifier(identifier) || identifier.contains(QLatin1String("__"));

    if (reserved || empty || invalid) {
        if (m_errorLabel) {
            // One message is shown even if several checks fail: reserved wins over empty, and
            // empty over invalid.
            m_errorLabel->setToolTip(reserved ? reservedMessage() : empty ? emptyMessage() : invalidMessage());
            m_errorLabel->show();
            // With the field at x 10 and the label at x 150, the field becomes 140 wide and ends
            // where the label begins.
            if (m_textField)
                m_textField->resize(m_errorLabel->x() - m_textField->x(), m_textField->height());
        }
        return currentName();
    }
    if (m_errorLabel) {
        m_errorLabel->hide();
        // The field takes the label's place again, ending 3 short of its right edge: a label 16
        // wide at x 150 and a field at x 10 give 153.
        if (m_textField)
            m_textField->resize(m_errorLabel->x() + m_errorLabel->width() - m_textField->x() - 3,
                                m_textField->height());
    }
    return trimmed;
}
