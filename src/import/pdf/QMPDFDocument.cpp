#include "import/pdf/QMPDFDocument.h"

#include <algorithm>
#include <vector>

#include "import/pdf/QMPDFBridge.h"
#include "import/pdf/QMPDFParser.h"
#include "platform/RegularFile.h"

QMPDFDocument::QMPDFDocument(const QByteArray &data) : m_data(data) {}

std::shared_ptr<QMPDFDocument> QMPDFDocument::documentWithData(const QByteArray &data, QString *error)
{
    std::shared_ptr<QMPDFDocument> document(new QMPDFDocument(data));
    if (!document->load(QString(), error) && !document->m_encrypted)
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

bool QMPDFDocument::load(const QString &password, QString *error)
{
    QMPDFParser::OpenResult result = QMPDFParser::OpenResult::Unreadable;
    std::optional<QMPDFParser::Document> pdf = QMPDFParser::open(m_data, password, &result, error);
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

    readOptionalContentConfiguration(pdf->catalog);

    if (!pdf->pagesComplete)
        QMPDFLogImportError(QStringLiteral("The page tree is damaged; later pages are missing."));
    m_pages.clear();
    m_pages.reserve(pdf->pages.size());
    for (size_t i = 0; i < pdf->pages.size(); ++i)
        m_pages.push_back(std::make_unique<QMPDFPage>(pdf->pages[i], this, unsigned(i + 1)));
    return true;
}

void QMPDFDocument::readOptionalContentConfiguration(const QMPDFObjectRef &catalog)
{
    m_hiddenGroups.clear();
    const QMPDFObjectRef properties = catalog.dictionaryValue("OCProperties");
    const QMPDFObjectRef configuration = properties.dictionaryValue("D");
    auto eachGroup = [](const QMPDFObjectRef &array, auto use) {
        for (int i = 0; i < array.arrayCount(); ++i)
            if (std::optional<QMPDFObjectRef::Id> id = array.arrayItem(i).id())
                use(*id);
    };
    if (configuration.dictionaryValue("BaseState").name() == "OFF") {
        eachGroup(properties.dictionaryValue("OCGs"), [this](QMPDFObjectRef::Id id) { m_hiddenGroups.insert(id); });
        eachGroup(configuration.dictionaryValue("ON"), [this](QMPDFObjectRef::Id id) { m_hiddenGroups.erase(id); });
    }
    eachGroup(configuration.dictionaryValue("OFF"), [this](QMPDFObjectRef::Id id) { m_hiddenGroups.insert(id); });
}

namespace {

// Visibility expressions nest; deeper ones count as visible.
constexpr int kMaxVisibilityDepth = 16;

} // namespace

bool QMPDFDocument::isOptionalContentHidden(const QMPDFObjectRef &object) const
{
    return isHiddenAtDepth(object, 0);
}

bool QMPDFDocument::isHiddenAtDepth(const QMPDFObjectRef &object, int depth) const
{
    if (depth > kMaxVisibilityDepth)
        return false;
    if (object.type() == QMPDFObjectRef::Type::Array) {
        // A visibility expression: /And, /Or or /Not over groups and expressions.
        const QByteArray op = object.arrayItem(0).name();
        const int count = object.arrayCount();
        if (op == "Not")
            return count > 1 && !isHiddenAtDepth(object.arrayItem(1), depth + 1);
        bool anyHidden = false, allHidden = count > 1;
        for (int i = 1; i < count; ++i) {
            const bool hidden = isHiddenAtDepth(object.arrayItem(i), depth + 1);
            anyHidden = anyHidden || hidden;
            allHidden = allHidden && hidden;
        }
        return op == "And" ? anyHidden : op == "Or" ? allHidden : false;
    }
    if (object.type() != QMPDFObjectRef::Type::Dictionary)
        return false;
    if (object.dictionaryValue("Type").name() != "OCMD") {
        const std::optional<QMPDFObjectRef::Id> id = object.id();
        return id && m_hiddenGroups.count(*id) > 0;
    }
    const QMPDFObjectRef expression = object.dictionaryValue("VE");
    if (expression.type() == QMPDFObjectRef::Type::Array)
        return isHiddenAtDepth(expression, depth + 1);
    const QMPDFObjectRef groups = object.dictionaryValue("OCGs");
    std::vector<bool> hidden;
    if (groups.type() == QMPDFObjectRef::Type::Array) {
        for (int i = 0; i < groups.arrayCount(); ++i)
            hidden.push_back(isHiddenAtDepth(groups.arrayItem(i), depth + 1));
    } else if (groups.type() == QMPDFObjectRef::Type::Dictionary) {
        hidden.push_back(isHiddenAtDepth(groups, depth + 1));
    }
    if (hidden.empty())
        return false;
    const bool anyHidden = std::find(hidden.begin(), hidden.end(), true) != hidden.end();
    const bool allHidden = std::find(hidden.begin(), hidden.end(), false) == hidden.end();
    const QByteArray policy = object.dictionaryValue("P").name();
    if (policy == "AllOn")
        return anyHidden;
    if (policy == "AnyOff")
        return !anyHidden;
    if (policy == "AllOff")
        return !allHidden;
    return allHidden; // AnyOn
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

bool QMPDFDocument::isFirstReportOfIssue(const QString &type, const QString &label)
{
    return m_reportedIssues.emplace(type, label).second;
}
