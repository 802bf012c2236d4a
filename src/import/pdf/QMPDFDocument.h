#pragma once

#include <memory>
#include <set>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include "import/pdf/QMPDFIssue.h"
#include "import/pdf/QMPDFObject.h"
#include "import/pdf/QMPDFPage.h"

class QMPDFGroupLayer;

// A PDF document read through qpdf: version, information strings and dates, permissions and
// pages. A document that needs a user password opens locked and without pages.
class QMPDFDocument {
public:
    // Nothing when the bytes are not a readable PDF, with what qpdf said in error.
    static std::shared_ptr<QMPDFDocument> documentWithData(const QByteArray &data, QString *error = nullptr);
    // Regular files of at most maxFileSize bytes only.
    static constexpr qint64 kMaxFileSize = qint64(256) << 20;
    static std::shared_ptr<QMPDFDocument> documentWithFile(const QString &path);

    QMPDFDocument(const QMPDFDocument &) = delete;
    QMPDFDocument &operator=(const QMPDFDocument &) = delete;

    const QByteArray &data() const { return m_data; }
    const QString &path() const { return m_path; }

    int majorVersion() const { return m_major; }
    int minorVersion() const { return m_minor; }
    QString versionString() const { return QStringLiteral("%1.%2").arg(m_major).arg(m_minor); }

    const QString &title() const { return m_title; }
    const QString &author() const { return m_author; }
    const QString &subject() const { return m_subject; }
    const QString &keywords() const { return m_keywords; }
    const QString &creator() const { return m_creator; }
    const QString &producer() const { return m_producer; }
    const QDateTime &creationDate() const { return m_creationDate; }
    const QDateTime &modificationDate() const { return m_modificationDate; }
    // The bridged information dictionary.
    const QMPDFObject &information() const { return m_information; }

    bool allowsCopying() const { return m_allowsCopying; }
    bool allowsPrinting() const { return m_allowsPrinting; }
    bool isEncrypted() const { return m_encrypted; }
    bool isUnlocked() const { return m_unlocked; }
    // Opens a locked document again with the password; true when it is then unlocked.
    bool unlockWithPassword(const QString &password);

    const std::vector<std::unique_ptr<QMPDFPage>> &pages() const { return m_pages; }
    // Whether an optional content group, or a membership dictionary of such groups, is hidden
    // in the document's default configuration (what readers show when a file opens).
    bool isOptionalContentHidden(const QMPDFObjectRef &groupOrMembership) const;
    qm::Rect bounds() const;
    qm::Rect frame() const;

    // Every page's layer tree in page order. A parser document must not be shared between
    // threads, so the concurrent scan scans serially too.
    std::vector<std::shared_ptr<QMPDFGroupLayer>> scanSerially();
    std::vector<std::shared_ptr<QMPDFGroupLayer>> scanConcurrently() { return scanSerially(); }
    std::vector<std::shared_ptr<QMPDFGroupLayer>> scanConcurrently(bool concurrently)
    {
        return concurrently ? scanConcurrently() : scanSerially();
    }

    // A string as it is; a PDF string's bytes as a text string; null for anything else and
    // for an empty text.
    static QString stringFromObject(const QMPDFObject &object);
    // One issue per type and label, in the order first reported, with all their pages.
    std::vector<QMPDFIssue> collectIssues() const;
    // True the first time any page reports an issue of this type and label: the log names
    // each once, not once per page (the collected issues count the pages).
    bool isFirstReportOfIssue(const QString &type, const QString &label);

private:
    explicit QMPDFDocument(const QByteArray &data);
    bool load(const QString &password, QString *error = nullptr);
    void readOptionalContentConfiguration(const QMPDFObjectRef &catalog);
    bool isHiddenAtDepth(const QMPDFObjectRef &object, int depth) const;

    QByteArray m_data;
    QString m_path;
    int m_major = 0;
    int m_minor = 0;
    QString m_title, m_author, m_subject, m_keywords, m_creator, m_producer;
    QDateTime m_creationDate, m_modificationDate;
    QMPDFObject m_information;
    bool m_allowsCopying = false;
    bool m_allowsPrinting = false;
    bool m_encrypted = false;
    bool m_unlocked = false;
    std::vector<std::unique_ptr<QMPDFPage>> m_pages;
    std::set<QMPDFObjectRef::Id> m_hiddenGroups;
    std::set<std::pair<QString, QString>> m_reportedIssues;
};
