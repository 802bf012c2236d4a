#pragma once

#include <cstddef>

#include <QString>

// What an importer reports: a failure (level 4) stops the importer and reaches the user; a
// warning (level 2) travels with the completion message. Immutable. Issues are equal when
// level, type, subject and place are; the message takes no part.
class QMImportIssue {
public:
    enum Level : unsigned { Warning = 2, Failure = 4 };

    // The types every importer shares.
    static QString unsupportedFileType() { return QStringLiteral("Unsupported File Type"); }
    static QString importFailure() { return QStringLiteral("Import Failure"); }
    static QString emptyDocument() { return QStringLiteral("Empty Document"); }
    static QString duplicate() { return QStringLiteral("Duplicate"); }
    static QString fallback() { return QStringLiteral("Fallback"); }
    static QString unsupportedFeature() { return QStringLiteral("Unsupported Feature"); }

    // Level 0 without type, subject or place: "Unknown Issue".
    QMImportIssue();
    // A missing message is composed: the type (or "Unknown Issue"), " subject" and " (place)".
    QMImportIssue(unsigned level, const QString &type, const QString &subject, const QString &place,
                  const QString &message);
    static QMImportIssue issueWithLevel(unsigned level, const QString &type, const QString &subject,
                                        const QString &place, const QString &message)
    {
        return QMImportIssue(level, type, subject, place, message);
    }

    unsigned level() const { return m_level; }
    const QString &type() const { return m_type; }
    const QString &subject() const { return m_subject; }
    const QString &place() const { return m_place; }
    const QString &message() const { return m_message; }
    QString description() const { return m_message; }
    bool isFailure() const { return m_level == Failure; }

    friend bool operator==(const QMImportIssue &a, const QMImportIssue &b);
    std::size_t hash() const;

private:
    unsigned m_level = 0;
    QString m_type;
    QString m_subject;
    QString m_place;
    QString m_message;
};
