/*
 * Turns SVG text into records, one for each run of characters that can be placed together.
 * parseTextNode walks the tree with one pen shared by all levels, and parseTextRun makes the
 * record and moves the pen on by the run's measured width. The runs since the last x value form a
 * chunk, which finishTextChunk shifts as a whole to honour the anchor, so it must be called once
 * more after the last run. Coordinate lists wait on the stack m_textPositions while their level is
 * walked. normalizeTextSpaces has to come before the walk, because the runs take the text as it
 * stands in the tree.
 */
#include "import/svg/SVGImporter.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "import/svg/SVGCSSStyleParser.h"
#include "import/svg/SVGCoordinateParser.h"
#include "import/svg/SVGFontNameParser.h"
#include "import/svg/SVGScanner.h"
#include "import/svg/SVGTransformParser.h"
#include "import/svg/SVGXMLDocument.h"
#include "library/QMFont.h"
#include "platform/AttributedString.h"
#include "platform/Font.h"
#include "platform/TextLayout.h"

using qm::AffineTransform;
using qm::Point;

namespace {

// Every item of a coordinate list.
QStringList coordinateItems(const QString &list)
{
    // Separators are skipped as a group, so "10,,20" gives two items and no empty one between
    // them.
    QStringList items;
    qsizetype at = 0;
    while (at < list.size()) {
        while (at < list.size() && (SVGScanner::isSpace(list.at(at)) || list.at(at) == QLatin1Char(',')))
            ++at;
        const qsizetype start = at;
        while (at < list.size() && !SVGScanner::isSpace(list.at(at)) && list.at(at) != QLatin1Char(','))
            ++at;
        if (at > start)
            items << list.mid(start, at - start);
    }
    return items;
}

// Names become numbers without regard to the parent's weight: bolder is 700 and lighter is 100
// wherever they stand.
int fontWeight(const std::optional<QString> &value)
{
    if (!value || *value == QLatin1String("normal"))
        return 400;
    if (*value == QLatin1String("bold") || *value == QLatin1String("bolder"))
        return 700;
    if (*value == QLatin1String("lighter"))
        return 100;
    const double number = SVGScanner(*value).scanDouble().value_or(0);
    // Clamped before the cast, because converting a double beyond the range of int is undefined.
    return int(std::clamp(number, -1e6, 1e6));
}

// The nearest xml:space decides, beginning with the node itself. An inner value other than
// "preserve" therefore switches off an outer "preserve".
bool preservesSpace(const SVGXMLNode *node)
{
    for (const SVGXMLNode *n = node; n; n = n->parent)
        for (const auto &[name, value] : n->attributes)
            if (name == QLatin1String("xml:space"))
                return value == QLatin1String("preserve");
    return false;
}

// SVG's default handling of white space in text: line breaks go, tabs become blanks, runs of
// blanks become one, and the text loses its leading and trailing blanks.
QString collapsed(const QString &text, bool preserve, bool *endsWithSpace, bool stripLeading)
{
    // A line break is removed and not turned into a blank: "a", a break and "b" give "ab", and
    // only a blank or tab beside the break keeps the words apart. With preserve each break
    // character becomes a blank, so CR LF gives two.
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
            if (preserve)
                out += QLatin1Char(' ');
            continue;
        }
        if (c == QLatin1Char('\t'))
            c = QLatin1Char(' ');
        // While out is empty the blank leads this run, and stripLeading decides: the caller knows
        // whether the run before already ended in a blank.
        if (!preserve && c == QLatin1Char(' ') && (out.isEmpty() ? stripLeading : out.endsWith(QLatin1Char(' '))))
            continue;
        out += c;
    }
    // An empty result leaves the flag as it was, so an empty run between two others does not hide
    // the blank before it.
    if (endsWithSpace && !out.isEmpty())
        *endsWithSpace = out.endsWith(QLatin1Char(' '));
    return out;
}

} // namespace

// Collapses blanks across the whole element and not run by run: "A " followed by a tspan " B"
// becomes "A " and "B". The text nodes are changed in place.
void SVGImporter::normalizeTextSpaces(SVGXMLNode *text)
{
    std::vector<SVGXMLNode *> runs;
    std::vector<SVGXMLNode *> stack{text};
    while (!stack.empty()) {
        SVGXMLNode *n = stack.back();
        stack.pop_back();
        if (n->kind == SVGXMLNode::Kind::Text)
            runs.push_back(n);
        // Children are pushed last to first, so they come off the stack in document order. The
        // flag carried from run to run depends on that order.
        for (auto it = n->children.rbegin(); it != n->children.rend(); ++it)
            stack.push_back(it->get());
    }
    // Starting as if a blank had gone before removes the leading blanks of the first run.
    bool endsWithSpace = true;
    for (SVGXMLNode *run : runs)
        run->text = collapsed(run->text, preservesSpace(run), &endsWithSpace, endsWithSpace);
    // Trailing blanks are removed from the end backwards. A run that becomes empty exposes the one
    // before it, so the loop goes on until a run keeps some text or preserves its space.
    for (auto it = runs.rbegin(); it != runs.rend(); ++it) {
        if (preservesSpace(*it))
            break;
        while ((*it)->text.endsWith(QLatin1Char(' ')))
            (*it)->text.chop(1);
        if (!(*it)->text.isEmpty())
            break;
    }
}

// Fills the tref children of one level only; deeper ones are filled when parseTextNode reaches
// their parent. A reference to an id that is not found leaves the tref empty.
void SVGImporter::resolveTextReferencesIn(SVGXMLNode *element)
{
    for (const auto &child : element->children) {
        if (!child->isElement() || child->name.toLower() != QLatin1String("tref"))
            continue;
        const QString href = attributesFromNode(child.get()).value(QStringLiteral("href"));
        // The first character is dropped as the #, so a shorter href names no id.
        if (href.size() < 2)
            continue;
        const SVGXMLNode *referenced = nodeWithID(href.mid(1));
        QString value = referenced ? referenced->stringValue() : QString();
        // Copies of text count against the document's expansion limit.
        m_textBudget -= value.size();
        // The budget is only lowered here, so once it is below zero the later references come out
        // empty too.
        if (m_textBudget < 0)
            value.clear();
        child->setStringValue(collapsed(value, false, nullptr, true).trimmed());
    }
}

double SVGImporter::measureRun(const QString &run, const SVGRecord &record)
{
    // Runs repeat (use elements, the same label twice); laying each out once saves most of the time.
    const double size = record.fontSize.value_or(12);
    const QChar separator(0x1f);
    // The separator keeps the fields apart: without it font "A" with weight "BC" and font "AB"
    // with weight "C" would share an entry. Seventeen digits tell any two sizes apart.
    const QString key = record.font.value_or(QString()) + separator + record.fontWeight.value_or(QString()) +
                        separator + record.fontStyle.value_or(QString()) + separator + QString::number(size, 'g', 17) +
                        separator + run;
    if (const auto found = m_runWidths.constFind(key); found != m_runWidths.constEnd())
        return found.value();
    const QMFont::FontPtr font =
        QMFont::fontByName(record.font.value_or(QString()), record.fontWeight.value_or(QString()),
                           record.fontStyle.value_or(QString()));
    const std::optional<qm::Font> platformFont = qm::Font::withName(font->fontName(), size);
    qm::TextAttributes attributes;
    // When no platform font has that name, the default font is measured at the same size, so the
    // pen still moves on.
    attributes.font = platformFont ? *platformFont : qm::Font().withSize(size);
    const qm::TextLayout layout(qm::AttributedString(run, attributes));
    const double width = layout.usedRect().size.width;
    m_runWidths.insert(key, width);
    return width;
}

// The chunk remembers an index into out and not a pointer, so out may grow while the chunk is
// open.
void SVGImporter::startTextChunk(SVGRecordList &out)
{
    finishTextChunk(out);
    m_textChunk = TextChunk{out.size(), 0, std::nullopt, false};
}

void SVGImporter::finishTextChunk(SVGRecordList &out)
{
    // The anchor of the chunk's first run places the whole chunk; a chunk of one run keeps
    // it as its own alignment.
    const TextChunk chunk = m_textChunk;
    // Resetting here makes a second call harmless: with no runs in between, it finds an empty
    // range and changes nothing.
    m_textChunk = TextChunk{out.size(), 0, std::nullopt, false};
    std::vector<SVGRecord *> runs;
    for (size_t i = chunk.first; i < out.size(); ++i)
        if (out[i].text)
            runs.push_back(&out[i]);
    if (runs.size() < 2)
        return;
    // Two runs 30 and 20 wide with the anchor "middle" at x 100, untransformed, stand at 100 and
    // 130. Both move left by 25, to 75 and 105. A missing anchor counts as the start and moves
    // nothing.
    const double share = chunk.anchor == QLatin1String("middle") ? 0.5 : chunk.anchor == QLatin1String("end") ? 1 : 0;
    for (SVGRecord *run : runs) {
        if (run->x)
            *run->x -= chunk.width * share;
        // The shift has already applied the anchor; an alignment left on the run would apply it
        // again.
        run->alignment.reset();
    }
}

// pen stays in the level's own coordinates, and only the record gets mapped ones. attributes must
// already hold the inherited values, since nothing is looked up in the tree here.
void SVGImporter::parseTextRun(const QString &run, const SVGAttributes &attributes, Point &pen,
                               const AffineTransform &transformation, SVGRecordList &out)
{
    if (run.isEmpty())
        return;
    auto value = [&](const char *key) -> std::optional<QString> {
        const auto it = attributes.constFind(QLatin1String(key));
        return it == attributes.constEnd() ? std::nullopt : std::optional<QString>(it.value());
    };
    SVGRecord record;
    record.recordClass = SVGRecordClass::Rectangle;
    record.id = attributes.value(QStringLiteral("id"));
    record.text = run;
    record.font = SVGFontNameParser::parseFontFromFamily(value("font-family").value_or(QString()));
    double size = SVGCoordinateParser::parseString(value("font-size").value_or(QString()), 12.0) *
                  meanScale(transformation);
    // Written as a negation so that NaN falls back to 12 along with zero and negative sizes.
    if (!(size >= 0.001))
        size = 12;
    record.fontSize = size;
    const int weight = fontWeight(value("font-weight"));
    const QString style = value("font-style").value_or(QString()).toLower();
    double width = SVGCoordinateParser::parseString(value("textlength").value_or(QString()), m_currentSize.width);
    // Without a usable textlength the box is estimated at one font size per character: "Hello" at
    // 12 gives 60. This is only the width stored in the record; the pen moves by the measured
    // width.
    if (!(width >= 0.001))
        width = std::max(double(run.size()) * size, 1.0);
    if (weight >= 701)
        width *= 1.5;
    const Point mapped = transformation.apply(pen);
    record.x = mapped.x;
    record.y = mapped.y;
    record.alignment = value("text-anchor");
    // hasAnchor is separate from anchor because a first run without a text-anchor settles the
    // matter as well: an anchor on a later run does not count for the chunk.
    if (!m_textChunk.hasAnchor) {
        m_textChunk.anchor = record.alignment;
        m_textChunk.hasAnchor = true;
    }
    record.width = width;
    record.height = 2 * size;
    if (style == QLatin1String("italic"))
        record.fontStyle = QStringLiteral("Italic");
    else if (style == QLatin1String("oblique"))
        record.fontStyle = QStringLiteral("Oblique");
    // A weight of 400 leaves fontWeight unset. Other numbers fold into two names, so 300 is stored
    // as Light and 600 as Bold.
    if (weight <= 399)
        record.fontWeight = QStringLiteral("Light");
    else if (weight >= 401)
        record.fontWeight = QStringLiteral("Bold");

    // Measured before the record is moved into parseAttributes. A record with numbers out of range
    // is not laid out, and the pen stays where it is.
    const double advance = record.isWithinLimit(kMaxMagnitude) ? measureRun(run, record) : 0;
    // Hidden text still takes its place.
    if (!isHidden(attributes))
        parseAttributes(attributes, std::move(record), transformation, out);
    pen.x += advance;
    m_textChunk.width += advance;
}

// An index past the end of a list leaves that coordinate of the pen alone. Only an x value starts
// a new chunk; y, dx and dy move the pen within the current one. Offsets are added after the
// absolute values, so x="10" with dx="5" puts the pen at 15.
void SVGImporter::placeCharacter(const TextPositions &positions, qsizetype index, Point &pen, SVGRecordList &out)
{
    if (index < positions.x.size()) {
        startTextChunk(out);
        pen.x = positions.x[index];
    }
    if (index < positions.y.size())
        pen.y = positions.y[index];
    if (index < positions.dx.size())
        pen.x += positions.dx[index];
    if (index < positions.dy.size())
        pen.y += positions.dy[index];
}

// attributes must hold the inherited values with the node's own laid over them, as the child loop
// below prepares them. Because pen is a reference, text after a nested element goes on where that
// element ended.
void SVGImporter::parseTextNode(SVGXMLNode *node, const SVGAttributes &attributes, Point &pen,
                                const AffineTransform &transformation, SVGRecordList &out)
{
    // A tref's content was replaced by the text it refers to when its parent level began.
    if (node->kind == SVGXMLNode::Kind::Text) {
        const QString &text = node->text;
        if (text.isEmpty())
            return;
        // Characters that a list of x or y values places start pieces of their own.
        TextPositions *positions = m_textPositions.empty() ? nullptr : &m_textPositions.back();
        const auto place = [&](qsizetype index) { placeCharacter(*positions, index, pen, out); };
        // The level's first character was placed when the level began.
        if (positions && positions->next > 0)
            place(positions->next);
        qsizetype pieceStart = 0;
        // With x="10 20" the text "abcd" gives the runs "a" and "bcd": the second character has a
        // value of its own, the ones after it have none. The turn at text.size() writes out the
        // last piece.
        for (qsizetype i = 1; i <= text.size(); ++i) {
            const qsizetype next = positions ? positions->next + i : 0;
            const bool placed = positions && (next < positions->x.size() || next < positions->y.size() ||
                                              next < positions->dx.size() || next < positions->dy.size());
            if (i < text.size() && !placed)
                continue;
            parseTextRun(text.mid(pieceStart, i - pieceStart), attributes, pen, transformation, out);
            if (i < text.size())
                place(next);
            pieceStart = i;
        }
        // Moved on only after the loop, which counts from the value next had at the start of this
        // text.
        if (positions)
            positions->next += text.size();
        return;
    }
    if (!node->isElement() || !m_refusal.isEmpty())
        return;
    // Text on a path that is not there is not drawn.
    const SVGAttributes own = attributesFromNode(node);
    if (node->name.toLower() == QLatin1String("textpath")) {
        // Nor is text on an element other than a path, as other readers have it.
        const QString href = own.value(QStringLiteral("href")).trimmed();
        const SVGXMLNode *path = href.startsWith(QLatin1Char('#')) ? nodeWithID(href.mid(1)) : nullptr;
        if (!path || path->name.toLower() != QLatin1String("path"))
            return;
    }

    // Has to come before the child loop, which draws the text put into the trefs here.
    resolveTextReferencesIn(node);
    SVGAttributes level = attributes;
    // Declarations in style are laid over the attributes, so they win where both give the same
    // key.
    if (const std::optional<SVGAttributes> style =
            SVGCSSStyleParser::parseString(level.value(QStringLiteral("style"), QString())))
        for (auto it = style->constBegin(); it != style->constEnd(); ++it)
            level.insert(it.key(), it.value());
    const AffineTransform t =
        transformation.prepended(SVGTransformParser::parseString(level.value(QStringLiteral("transform"))));
    // The first values place the pen; further ones place the characters after the first.
    // x and y are where a character goes, dx and dy how far it moves from where it would go.
    TextPositions positions;
    // Percentages of y and dy are of the viewport's height.
    const double width = m_currentSize.width, height = m_currentSize.height;
    // The lists are read from own and not from level, which also carries the values of outer
    // elements: a tspan without an x would otherwise jump back to its parent's x.
    for (const auto &[key, list, reference] :
         {std::tuple("x", &positions.x, width), std::tuple("y", &positions.y, height),
          std::tuple("dx", &positions.dx, width), std::tuple("dy", &positions.dy, height)})
        for (const QString &item : coordinateItems(own.value(QLatin1String(key))))
            list->append(SVGCoordinateParser::parseString(item, reference));
    placeCharacter(positions, 0, pen, out);
    // The first values were used up by the call above. A level with single values pushes nothing,
    // so its characters are counted directly against the list outside it.
    const bool hasList =
        positions.x.size() > 1 || positions.y.size() > 1 || positions.dx.size() > 1 || positions.dy.size() > 1;
    if (hasList)
        m_textPositions.push_back(positions);

    for (const auto &child : node->children) {
        // Bounds the recursion on deeply nested input; children beyond the limit are left out.
        if (m_walkDepth >= kMaxWalkDepth)
            break;
        // Each child starts from a fresh copy of the level, so what one sibling sets does not
        // reach the next. Text nodes use the copy unchanged.
        SVGAttributes childAttributes = level;
        if (child->isElement()) {
            const SVGAttributes childOwn = attributesFromNode(child.get());
            for (auto it = childOwn.constBegin(); it != childOwn.constEnd(); ++it)
                childAttributes.insert(it.key(), it.value());
            if (const std::optional<SVGAttributes> style =
                    SVGCSSStyleParser::parseString(childOwn.value(QStringLiteral("style"), QString())))
                for (auto it = style->constBegin(); it != style->constEnd(); ++it)
                    childAttributes.insert(it.key(), it.value());
            // Comes after the child's style is merged, so that lengths given there are seen too.
            resolveFontRelativeLengths(childAttributes, level);
        }
        ++m_walkDepth;
        parseTextNode(child.get(), childAttributes, pen, t, out);
        --m_walkDepth;
        // Leaves the loop and not the method, so that a list pushed above is still taken off the
        // stack.
        if (!weighUseExpansion(out))
            break;
    }
    // The characters of this level count against the list of the level outside it.
    if (hasList) {
        // With x="1 2 3 4" outside, "a", a tspan x="8 9" holding "bc", then "d": the outer count
        // is 1 after "a" and 3 after the tspan, so "d" takes the fourth value, 4.
        const qsizetype consumed = m_textPositions.back().next;
        m_textPositions.pop_back();
        if (!m_textPositions.empty())
            m_textPositions.back().next += consumed;
    }
}
