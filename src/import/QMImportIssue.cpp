/*
 * Fills in an issue's message at construction when none is given, and compares and hashes issues
 * by their other fields.
 */
#include "import/QMImportIssue.h"

#include <QHash>

QMImportIssue::QMImportIssue() : QMImportIssue(0, QString(), QString(), QString(), QString()) {}

QMImportIssue::QMImportIssue(unsigned level, const QString &type, const QString &subject, const QString &place,
                             const QString &message)
    : m_level(level), m_type(type), m_subject(subject), m_place(place), m_message(message)
{
    if (!m_message.isEmpty())
        return;
    // Type "Fallback", subject "Arial" and place "Page 2" give "Fallback Arial (Page 2)".
    m_message = m_type.isEmpty() ? QStringLiteral("Unknown Issue") : m_type;
    if (!m_subject.isEmpty())
        m_message += QStringLiteral(" %1").arg(m_subject);
    if (!m_place.isEmpty())
        m_message += QStringLiteral(" (%1)").arg(m_place);
}

bool operator==(const QMImportIssue &a, const QMImportIssue &b)
{
    // Missing and empty strings count alike.
    return a.m_level == b.m_level && a.m_type == b.m_type && a.m_subject == b.m_subject && a.m_place == b.m_place;
}

std::size_t QMImportIssue::hash() const
{
    // Uses the fields operator== compares, so equal issues hash alike. Swapping subject and place
    // gives the same hash; only equality tells those apart.
    return std::size_t(m_level) ^ qHash(m_type) ^ qHash(m_subject) ^ qHash(m_place);
}
