#include "import/pdf/QMPDFDocument.h"

#include "import/pdf/QMPDFBridge.h"
#include "import/pdf/QMPDFParser.h"
#include "platform/RegularFile.h"

QMPDFDocument::QMPDFDocument(const QByteArray &data) : m_data(data) {}

std::shared_ptr<QMPDFDocument> QMPDFDocument::documentWithData(const QByteArray &data)
{
    std::shared_ptr<QMPDFDocument> document(new QMPDFDocument(data));
    if (!document->load(QString()) && !document->m_encrypted)
        return nullptr;
    return document;
}

std::shared_ptr<QMPDFDocument> QMPDFDocument::documentWithFile(const QString &path)
{
    std::optional<QByteArray> bytes = qm::RegularFile::read(path, kMaxFileSize);
    if (!bytes)
        return nullptr;
    std::shared_ptr<QMPDFDocument> document = documentWithData(*bytes);
    if (document)
        document->m_path = path;
    return document;
}

bool QMPDFDocument::unlockWithPassword(const QString &password)
{
    if (!m_unlocked)
        load(password);
    return m_unlocked;
}

bool QMPDFDocument::load(const QString &password)
{
    QMPDFParser::OpenResult result = QMPDFParser::OpenResult::Unreadable;
    std::optional<QMPDFParser::Document> pdf = QMPDFParser::open(m_data, password, &result);
    m_encrypted = result == QMPDFParser::OpenResult::NeedsPassword;
    if (!pdf)
        return false;
    m_unlocked = true;
    m_encrypted = pdf->encrypted;
    m_allowsCopying = pdf->allowsCopying;
    m_allowsPrinting = pdf->allowsPrinting;
    m_major = pdf->version.section(QLatin1Char('.'), 0, 0).toInt();
    m_minor = pdf->version.section(QLatin1Char('.'), 1, 1).toInt();

    if (pdf->information.type() == QMPDFObjectRef::Type::Dictionary)
        m_information = QMPDFBridge(true).bridge(pdf->information);
    auto text = [this](const char *key) { return stringFromObject(m_information.value(QLatin1String(key))); };
    m_title = text("Title");
    m_author = text("Author");
    m_subject = text("Subject");
    m_keywords = text("Keywords");
    m_creator = text("Creator");
    m_producer = text("Producer");
    m_creationDate = m_information.value(QStringLiteral("CreationDate")).toDate();
    m_modificationDate = m_information.value(QStringLiteral("ModDate")).toDate();

    if (!pdf->pagesComplete)
        QMPDFLogImportError(QStringLiteral("The page tree is damaged; later pages are missing."));
    m_pages.clear();
    m_pages.reserve(pdf->pages.size());
    for (size_t i = 0; i < pdf->pages.size(); ++i)
        m_pages.push_back(std::make_unique<QMPDFPage>(pdf->pages[i], this, unsigned(i + 1)));
    return true;
}

qm::Rect QMPDFDocument::bounds() const
{
    qm::Rect r = qm::Rect::null();
    for (const auto &page : m_pages)
        r = r.unionWith(page->bounds());
    return r;
}

qm::Rect QMPDFDocument::frame() const
{
    qm::Rect r = qm::Rect::null();
    for (const auto &page : m_pages)
        r = r.unionWith(page->frame());
    return r;
}

QString QMPDFDocument::stringFromObject(const QMPDFObject &object)
{
    QString text;
    if (object.isString())
        text = object.toString();
    else if (object.isData())
        text = QMPDFParser::textFromString(object.toData());
    return text.isEmpty() ? QString() : text;
}

std::vector<QMPDFIssue> QMPDFDocument::collectIssues() const
{
    std::vector<QMPDFIssue> issues;
    for (const auto &page : m_pages) {
        for (const QMPDFIssue &issue : page->issues()) {
            auto it = std::find(issues.begin(), issues.end(), issue);
            if (it == issues.end())
                issues.push_back(issue);
            else
                *it = *it->mergedIssueWith(&issue);
        }
    }
    return issues;
}

std::vector<std::shared_ptr<QMPDFGroupLayer>> QMPDFDocument::scanSerially()
{
    std::vector<std::shared_ptr<QMPDFGroupLayer>> roots;
    for (const auto &page : m_pages)
        roots.push_back(page->scan());
    return roots;
}
