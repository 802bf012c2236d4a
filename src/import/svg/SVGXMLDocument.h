#pragma once

#include <memory>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QString>

class QXmlStreamReader;

// One node of a parsed SVG file: an element with its attributes and children, a run of
// text, a comment or a processing instruction.
struct SVGXMLNode {
    enum class Kind { Element, Text, Comment, Other };

    Kind kind = Kind::Element;
    QString name;                                     // elements: the name as written, prefix included
    std::vector<std::pair<QString, QString>> attributes; // elements: names as written, values
    QString text;                                     // text and comments
    std::vector<std::unique_ptr<SVGXMLNode>> children;
    SVGXMLNode *parent = nullptr;

    bool isElement() const { return kind == Kind::Element; }
    bool hasChildNodes() const { return !children.empty(); }
    // The text of all descendant text nodes in document order.
    QString stringValue() const;
    // Replaces the children by one text node (none for empty text).
    void setStringValue(const QString &text);
};

// The tree of an SVG file read with Qt's stream reader, the way the parser wants it: text
// nodes made only of white space are dropped, character data and CDATA sections become text,
// comments are kept.
//
// The file is outside input: DTDs and external entities are never loaded (references to
// them read as nothing); internal entities expand only under Qt's limit per entity and a
// limit on the text and attributes of the whole tree (entities holding markup that Qt's own
// expansion refuses are expanded by the tree's reader under the same limit); elements nest at
// most kMaxDepth deep.
// Past any limit the file is refused like malformed XML.
class SVGXMLDocument {
public:
    static constexpr int kMaxDepth = 256;
    // Characters that entity expansion may add to the file's own text; nodes count as
    // kNodeCost characters each, about what they take in memory.
    static constexpr qsizetype kMaxExpansion = qsizetype(1) << 22;
    static constexpr qsizetype kNodeCost = 128;

    // None, with the reason in *error, for data that is no well-formed XML or breaks a limit.
    static std::unique_ptr<SVGXMLDocument> read(const QByteArray &data, QString *error);

    SVGXMLNode *rootElement() const { return m_root.get(); }

private:
    struct Prolog;
    class InternalEntities;
    // The tree from a reader; *readerFailed tells the reader's own errors from the limits.
    // With a prolog, what the document declares before its root is kept there.
    static std::unique_ptr<SVGXMLDocument> readTree(QXmlStreamReader &reader, qsizetype dataSize, Prolog *prolog,
                                                    QString *error, bool *readerFailed,
                                                    const InternalEntities *entities = nullptr);

    std::unique_ptr<SVGXMLNode> m_root;
};
