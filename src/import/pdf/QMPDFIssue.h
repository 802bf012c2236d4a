#pragma once

#include <cstddef>
#include <optional>

#include <QString>

#include "import/pdf/QMIndexSetAdditions.h"

// A problem met on PDF pages: a type, a label naming the feature or font (null when none)
// and the pages. Issues are equal when type and label are; the pages take no part.
class QMPDFIssue {
public:
    static QString unsupportedFeature() { return QStringLiteral("Unsupported Feature"); }
    static QString limitedSupport() { return QStringLiteral("Limited Support"); }
    static QString missingFont() { return QStringLiteral("Missing Font"); }
    static QString parseFailure() { return QStringLiteral("Parse Failure"); }

    QMPDFIssue(const QString &type, const QString &label, const QMIndexSet &pages);
    static QMPDFIssue issueOfType(const QString &type, const QString &label, const QMIndexSet &pages)
    {
        return QMPDFIssue(type, label, pages);
    }
    static QString messageTemplateForType(const QString &type);

    const QString &type() const { return m_type; }
    const QString &label() const { return m_label; }
    const QMIndexSet &pages() const { return m_pages; }
    const QString &message() const { return m_message; }
    QString description() const { return m_message; }
    QString debugDescription() const;

    // The same issue on the pages of both; nothing when other is a different issue.
    std::optional<QMPDFIssue> mergedIssueWith(const QMPDFIssue *other) const;

    friend bool operator==(const QMPDFIssue &a, const QMPDFIssue &b);
    std::size_t hash() const;

private:
    QString m_type;
    QString m_label;
    QMIndexSet m_pages;
    QString m_message;
};
