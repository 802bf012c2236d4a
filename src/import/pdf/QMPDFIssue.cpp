/*
 * Words a problem met on PDF pages for the user and combines equal problems. The constructor picks
 * a template by type, fills in label and pages and stores the finished text, so merging builds a
 * new issue rather than changing the page set of an old one. Equality and hash both leave the
 * pages out, so the same problem from different pages can be found and merged.
 */
#include "import/pdf/QMPDFIssue.h"

#include <QHash>
#include <QStringList>

QMPDFIssue::QMPDFIssue(const QString &type, const QString &label, const QMIndexSet &pages)
    : m_type(type), m_label(label), m_pages(pages)
{
    QString text = messageTemplateForType(type);
    text.replace(QStringLiteral("{label}"), label.isNull() ? QStringLiteral("???") : label);
    // Only a set of exactly one page gets the singular; an empty set reads "pages" too.
    QString pageText = QStringLiteral("page") + (pages.size() == 1 ? QString() : QStringLiteral("s")) +
                       QLatin1Char(' ') + QMIndexDescription(pages);
    text.replace(QStringLiteral("{pages}"), pageText);
    m_message = text;
}

QString QMPDFIssue::messageTemplateForType(const QString &type)
{
    if (type == unsupportedFeature())
        return QStringLiteral("{label} on {pages} is not supported.");
    if (type == limitedSupport())
        return QStringLiteral("Some {label} on {pages} are not supported.");
    if (type == missingFont())
        return QStringLiteral("Font {label} is missing on {pages}.");
    if (type == parseFailure())
        return QStringLiteral("Failed to parse {pages}.");
    return QStringLiteral("There was an issue with {label} on {pages}.");
}

QString QMPDFIssue::debugDescription() const
{
    QStringList pages;
    for (quint64 page : m_pages)
        pages << QString::number(page);
    return QStringLiteral("<QMPDFIssue %1: type = %2; label = %3; pages = (%4)")
        .arg(QString::asprintf("%p", static_cast<const void *>(this)), m_type,
             m_label.isNull() ? QStringLiteral("(null)") : m_label, pages.join(QStringLiteral(", ")));
}

std::optional<QMPDFIssue> QMPDFIssue::mergedIssueWith(const QMPDFIssue *other) const
{
    // With nothing to merge, the result is a copy of this issue.
    if (!other)
        return *this;
    if (!(*this == *other))
        return std::nullopt;
    QMIndexSet pages = m_pages;
    pages.insert(other->m_pages.begin(), other->m_pages.end());
    return QMPDFIssue(m_type, m_label, pages);
}

bool operator==(const QMPDFIssue &a, const QMPDFIssue &b)
{
    // QString treats a null and an empty string as equal, so the null test is what keeps a missing
    // label apart from an empty one.
    return a.m_type == b.m_type && a.m_label.isNull() == b.m_label.isNull() && a.m_label == b.m_label;
}

std::size_t QMPDFIssue::hash() const
{
    return std::size_t(qHash(m_type)) ^ std::size_t(qHash(m_label));
}
