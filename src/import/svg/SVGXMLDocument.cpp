#include "import/svg/SVGXMLDocument.h"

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

} // namespace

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
    QXmlStreamReader reader(data);
    reader.setNamespaceProcessing(false);
    auto document = std::unique_ptr<SVGXMLDocument>(new SVGXMLDocument);
    // What the file holds without entities, plus what expansion may add: characters of text
    // and attributes, and nodes (an element takes at least three bytes of the file).
    const qsizetype characterBudget = data.size() + kMaxExpansion;
    const qsizetype nodeBudget = data.size() / 3 + kMaxExpansion / kNodeCost;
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
                return fail(QStringLiteral("The document expands beyond its size limit."));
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
                return fail(QStringLiteral("The document expands beyond its size limit."));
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
                return fail(QStringLiteral("The document expands beyond its size limit."));
            addChild(std::move(node));
            break;
        }
        default:
            // The DTD, entity references that were not expanded (external or undeclared
            // entities: never loaded) and the document's start and end.
            break;
        }
    }
    if (reader.hasError())
        return fail(QStringLiteral("%1 (line %2, column %3)")
                        .arg(reader.errorString())
                        .arg(reader.lineNumber())
                        .arg(reader.columnNumber()));
    if (!document->m_root)
        return fail(QStringLiteral("The document has no root element."));
    return document;
}
