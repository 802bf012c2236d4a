#include "import/svg/SVGXMLDocument.h"

#include <algorithm>
#include <optional>

#include <QBuffer>
#include <QHash>
#include <QStringDecoder>
#include <QXmlStreamReader>

namespace {

bool isBlank(const QString &text)
{
    for (QChar c : text)
        if (!c.isSpace())
            return false;
    return true;
}

void appendStringValue(const SVGXMLNode &node, QString &out)
{
    // Iterative: trees are bounded in depth, but text collection runs on any subtree.
    std::vector<const SVGXMLNode *> stack{&node};
    while (!stack.empty()) {
        const SVGXMLNode *n = stack.back();
        stack.pop_back();
        if (n->kind == SVGXMLNode::Kind::Text)
            out += n->text;
        for (auto it = n->children.rbegin(); it != n->children.rend(); ++it)
            stack.push_back(it->get());
    }
}

QString expansionError()
{
    return QStringLiteral("The document expands beyond its size limit.");
}

// The file's characters as the reader decodes them: the declared encoding, else the one its
// byte order mark or first character tells, else UTF-8.
QString decoded(const QByteArray &data, const QString &declared)
{
    std::optional<QStringConverter::Encoding> encoding;
    if (!declared.isEmpty())
        encoding = QStringConverter::encodingForName(declared.toLatin1().constData());
    if (!encoding)
        encoding = QStringConverter::encodingForData(data, u'<');
    QStringDecoder decoder(encoding.value_or(QStringConverter::Utf8));
    return decoder.decode(data);
}

} // namespace

// What the reader declared before the root element.
struct SVGXMLDocument::Prolog {
    QString dtd; // the document type declaration as the reader gives its text
    QHash<QString, QString> entities; // internal entities by name
    bool hasMarkupEntity = false;
};

// Internal entities expanded by the reader as if undeclared, within one budget of
// characters for all expansions together (an entity that refers to itself comes back here
// until the budget ends it).
class SVGXMLDocument::InternalEntities : public QXmlStreamEntityResolver {
public:
    explicit InternalEntities(QHash<QString, QString> entities) : m_entities(std::move(entities)) {}

    QString resolveUndeclaredEntity(const QString &name) override
    {
        const auto it = m_entities.constFind(name);
        if (it == m_entities.constEnd() || exhausted)
            return {};
        m_budget -= std::max<qsizetype>(it.value().size(), 1);
        if (m_budget < 0) {
            exhausted = true;
            return {};
        }
        // A null string would leave the entity unexpanded.
        return it.value().isNull() ? QStringLiteral("") : it.value();
    }

    bool exhausted = false;

private:
    QHash<QString, QString> m_entities;
    qsizetype m_budget = kMaxExpansion;
};

QString SVGXMLNode::stringValue() const
{
    QString out;
    appendStringValue(*this, out);
    return out;
}

void SVGXMLNode::setStringValue(const QString &value)
{
    children.clear();
    if (value.isEmpty())
        return;
    auto node = std::make_unique<SVGXMLNode>();
    node->kind = Kind::Text;
    node->text = value;
    node->parent = this;
    children.push_back(std::move(node));
}

std::unique_ptr<SVGXMLDocument> SVGXMLDocument::read(const QByteArray &data, QString *error)
{
    // Through a device the reader decodes the file a few kilobytes at a time; given the bytes
    // it decodes them all at once into a text twice their size.
    QBuffer source;
    source.setData(data);
    source.open(QIODevice::ReadOnly);
    QXmlStreamReader reader(&source);
    Prolog prolog;
    bool readerFailed = false;
    std::unique_ptr<SVGXMLDocument> document = readTree(reader, data.size(), &prolog, error, &readerFailed);
    if (document || !readerFailed || !prolog.hasMarkupEntity)
        return document;

    // Qt reads the replacement text of a declared entity with a reader of its own that knows
    // none of the document's namespace prefixes, so markup such as <use xlink:href=…/> in an
    // entity fails the whole file. Read it again without the declarations, expanding those
    // entities in place through the resolver, within the same limits.
    QString text = decoded(data, reader.documentEncoding().toString());
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const qsizetype dtd = prolog.dtd.isEmpty() ? -1 : text.indexOf(prolog.dtd);
    if (dtd < 0)
        return document;
    InternalEntities entities(prolog.entities);
    QXmlStreamReader again(text.mid(dtd + prolog.dtd.size()));
    again.setEntityResolver(&entities);
    QString retryError;
    document = readTree(again, data.size(), nullptr, &retryError, &readerFailed, &entities);
    if (!document && error)
        *error = entities.exhausted ? expansionError() : retryError;
    return document;
}

std::unique_ptr<SVGXMLDocument> SVGXMLDocument::readTree(QXmlStreamReader &reader, qsizetype dataSize,
                                                         Prolog *prolog, QString *error, bool *readerFailed,
                                                         const InternalEntities *entities)
{
    reader.setNamespaceProcessing(false);
    auto document = std::unique_ptr<SVGXMLDocument>(new SVGXMLDocument);
    // What the file holds without entities, plus what expansion may add: characters of text
    // and attributes, and nodes (an element takes at least three bytes of the file).
    const qsizetype characterBudget = dataSize + kMaxExpansion;
    const qsizetype nodeBudget = dataSize / 3 + kMaxExpansion / kNodeCost;
    qsizetype used = 0, nodes = 0;
    auto overBudget = [&] { return used > characterBudget || nodes > nodeBudget; };
    SVGXMLNode *current = nullptr;
    int depth = 0;
    QString pendingText;
    bool hasPendingText = false;

    auto fail = [&](const QString &message) {
        if (error)
            *error = message;
        return nullptr;
    };
    auto flushText = [&]() {
        if (hasPendingText && current && !isBlank(pendingText)) {
            auto node = std::make_unique<SVGXMLNode>();
            node->kind = SVGXMLNode::Kind::Text;
            node->text = pendingText;
            node->parent = current;
            current->children.push_back(std::move(node));
        }
        pendingText.clear();
        hasPendingText = false;
    };
    auto addChild = [&](std::unique_ptr<SVGXMLNode> node) {
        node->parent = current;
        SVGXMLNode *raw = node.get();
        current->children.push_back(std::move(node));
        return raw;
    };

    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (reader.hasError())
            break;
        if (entities && entities->exhausted)
            return fail(expansionError());
        switch (token) {
        case QXmlStreamReader::StartElement: {
            flushText();
            if (++depth > kMaxDepth)
                return fail(QStringLiteral("Elements nest deeper than %1 levels.").arg(kMaxDepth));
            auto node = std::make_unique<SVGXMLNode>();
            node->name = reader.qualifiedName().toString();
            ++nodes;
            used += node->name.size();
            for (const QXmlStreamAttribute &attribute : reader.attributes()) {
                node->attributes.emplace_back(attribute.qualifiedName().toString(), attribute.value().toString());
                used += attribute.qualifiedName().size() + attribute.value().size();
            }
            if (overBudget())
                return fail(expansionError());
            if (!current) {
                if (document->m_root)
                    return fail(QStringLiteral("More than one root element."));
                document->m_root = std::move(node);
                current = document->m_root.get();
            } else {
                current = addChild(std::move(node));
            }
            break;
        }
        case QXmlStreamReader::EndElement:
            flushText();
            --depth;
            if (current)
                current = current->parent;
            break;
        case QXmlStreamReader::Characters:
            if (!current)
                break;
            used += reader.text().size();
            if (overBudget())
                return fail(expansionError());
            pendingText += reader.text();
            hasPendingText = true;
            break;
        case QXmlStreamReader::Comment:
        case QXmlStreamReader::ProcessingInstruction: {
            if (!current)
                break;
            flushText();
            auto node = std::make_unique<SVGXMLNode>();
            node->kind = token == QXmlStreamReader::Comment ? SVGXMLNode::Kind::Comment : SVGXMLNode::Kind::Other;
            node->text = token == QXmlStreamReader::Comment ? reader.text().toString()
                                                            : reader.processingInstructionData().toString();
            ++nodes;
            used += node->text.size();
            if (overBudget())
                return fail(expansionError());
            addChild(std::move(node));
            break;
        }
        case QXmlStreamReader::DTD:
            if (prolog) {
                prolog->dtd = reader.text().toString();
                for (const QXmlStreamEntityDeclaration &entity : reader.entityDeclarations()) {
                    if (!entity.systemId().isEmpty() || !entity.publicId().isEmpty())
                        continue;
                    prolog->entities.insert(entity.name().toString(), entity.value().toString());
                    prolog->hasMarkupEntity |= entity.value().contains(QLatin1Char('<'));
                }
            }
            break;
        default:
            // Entity references that were not expanded (external or undeclared
            // entities: never loaded) and the document's start and end.
            break;
        }
    }
    if (reader.hasError()) {
        if (readerFailed)
            *readerFailed = true;
        return fail(QStringLiteral("%1 (line %2, column %3)")
                        .arg(reader.errorString())
                        .arg(reader.lineNumber())
                        .arg(reader.columnNumber()));
    }
    if (!document->m_root)
        return fail(QStringLiteral("The document has no root element."));
    return document;
}
