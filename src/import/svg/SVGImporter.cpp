#include "import/svg/SVGImporter.h"

#include <algorithm>
#include <cmath>

#include <QSet>
#include <QStringList>

#include "import/svg/SVGCSSStyleParser.h"
#include "import/svg/SVGColorParser.h"
#include "import/svg/SVGCoordinateParser.h"
#include "import/svg/SVGXMLDocument.h"
#include "platform/Image.h"
#include "platform/Logger.h"

namespace {

// Presentation attributes of the root element that reach its content, as from any group.
// The root's geometry (x, y, width, height, viewBox …) does not.
const char *const kRootPresentationAttributes[] = {
    "clip-rule",   "color",          "fill",         "fill-opacity",   "fill-rule",      "font-family",
    "font-size",   "font-stretch",   "font-style",   "font-variant",   "font-weight",    "letter-spacing",
    "stroke",      "stroke-dasharray", "stroke-dashoffset", "stroke-linecap", "stroke-linejoin",
    "stroke-miterlimit", "stroke-opacity", "stroke-width", "text-anchor", "visibility", "word-spacing",
};

// Attributes holding lengths that may be given in em or ex.
const char *const kLengthAttributes[] = {
    "x",  "y",  "dx", "dy", "width", "height", "rx", "ry", "r", "cx", "cy", "fx", "fy", "x1", "y1", "x2", "y2",
    "stroke-width", "stroke-dashoffset", "stroke-dasharray", "letter-spacing", "word-spacing", "startoffset",
    "textlength",
};

// Without a font size of its own an element's text is 12 units high.
constexpr double kDefaultFontSize = 12;

bool hasFontRelativeUnit(const QString &value)
{
    for (qsizetype i = value.indexOf(QLatin1Char('e'), 0, Qt::CaseInsensitive); i >= 0 && i + 1 < value.size();
         i = value.indexOf(QLatin1Char('e'), i + 1, Qt::CaseInsensitive)) {
        const QChar next = value.at(i + 1).toLower();
        if (next == QLatin1Char('m') || next == QLatin1Char('x'))
            return true;
    }
    return false;
}

double fontSizeOf(const SVGAttributes &attributes, double fallback)
{
    const auto it = attributes.constFind(QStringLiteral("font-size"));
    if (it == attributes.constEnd())
        return fallback;
    const double size = SVGCoordinateParser::parseString(it.value(), fallback);
    return size > 0 && size <= SVGImporter::kMaxMagnitude ? size : fallback;
}

// Elements whose content is drawn only where something refers to it, if at all.
bool isKnownNode(const QString &name)
{
    return name == QLatin1String("linearGradient") || name == QLatin1String("radialGradient") ||
           name == QLatin1String("defs") || name == QLatin1String("clipPath") || name == QLatin1String("mask") ||
           name == QLatin1String("pattern") || name == QLatin1String("marker");
}

double clampedSize(double value)
{
    if (!std::isfinite(value) || value < 0)
        return 0;
    return std::min(value, SVGImporter::kMaxMagnitude);
}

} // namespace

SVGImporter::SVGImporter() = default;
SVGImporter::~SVGImporter() = default;

std::optional<SVGRecordList> SVGImporter::parseXMLData(const QByteArray &data, qm::Size size)
{
    m_svgSize = qm::Size();
    m_parseError.clear();
    m_xmlDocument = SVGXMLDocument::read(data, &m_parseError);
    m_colorNames = std::make_shared<SVGColorTable>();
    m_gradientNames = std::make_shared<SVGGradientTable>();
    m_nodesForIDs.clear();
    m_clipPathNames.clear();
    m_clip = ClipState();
    m_walkDepth = 0;
    m_useWeight = 0;
    m_weighedRecords = 0;
    m_refusal.clear();
    m_embeddedImages.clear();
    m_embeddedPixels = 0;
    m_runWidths.clear();
    m_usesInProgress.clear();
    m_clipsInProgress.clear();
    m_textBudget = data.size() + SVGXMLDocument::kMaxExpansion;
    m_pathPoints = 0;
    m_pathPointsReported = false;
    m_svgSize = size;
    if (!m_xmlDocument)
        return std::nullopt;

    // Ids in document order; a later element with the same id replaces an earlier one.
    std::vector<SVGXMLNode *> stack{m_xmlDocument->rootElement()};
    while (!stack.empty()) {
        SVGXMLNode *node = stack.back();
        stack.pop_back();
        if (node->isElement()) {
            for (const auto &[name, value] : node->attributes)
                if (name.compare(QLatin1String("id"), Qt::CaseInsensitive) == 0)
                    m_nodesForIDs.insert(value, node);
        }
        for (auto it = node->children.rbegin(); it != node->children.rend(); ++it)
            stack.push_back(it->get());
    }
    SVGRecordList records = parseDocument();
    // The records hold everything the importer needs: the element tree and what was looked
    // up in it go before the graphics are made.
    m_xmlDocument.reset();
    m_nodesForIDs = {};
    m_clipPathNames.clear();
    m_runWidths = {};
    if (!m_refusal.isEmpty()) {
        qm::Logger::log(m_refusal);
        return std::nullopt;
    }
    return records;
}

SVGXMLNode *SVGImporter::nodeWithID(const QString &id) const
{
    return m_nodesForIDs.value(id, nullptr);
}

std::optional<QString> SVGImporter::urlReference(const QString &string)
{
    const qsizetype hash = string.indexOf(QLatin1Char('#'));
    if (string.isNull() || hash < 0)
        return std::nullopt;
    qsizetype end = string.indexOf(QLatin1Char(')'), hash + 1);
    if (end < 0)
        end = string.size();
    // The reference may be quoted, as in url('#a') or url("#a").
    while (end > hash + 1 && (string.at(end - 1).isSpace() || string.at(end - 1) == QLatin1Char('\'')
                              || string.at(end - 1) == QLatin1Char('"')))
        --end;
    if (end == hash + 1)
        return std::nullopt;
    return string.mid(hash + 1, end - hash - 1);
}

SVGAttributes SVGImporter::attributesFromNode(const SVGXMLNode *node)
{
    SVGAttributes attributes;
    if (!node || !node->isElement())
        return attributes;
    attributes.insert(QStringLiteral("transform"), QString(""));
    attributes.insert(QStringLiteral("id"), QString(""));
    for (const auto &[name, value] : node->attributes) {
        QString key = name.toLower();
        if (key.endsWith(QLatin1String("href")))
            key = QStringLiteral("href");
        attributes.insert(key, value);
    }
    return attributes;
}

void SVGImporter::resolveFontRelativeLengths(SVGAttributes &attributes, const SVGAttributes &inherited)
{
    const double parentSize = fontSizeOf(inherited, kDefaultFontSize);
    static const QString fontSizeName = QStringLiteral("font-size");
    if (attributes.constFind(fontSizeName) != attributes.constEnd()) {
        const auto size = attributes.find(fontSizeName);
        const QString value = size.value().trimmed();
        if (value.endsWith(QLatin1Char('%')))
            size.value() = QString::number(SVGCoordinateParser::parseString(value, parentSize), 'g', 17);
        else if (hasFontRelativeUnit(value))
            size.value() = SVGCoordinateParser::resolveFontRelativeUnits(value, parentSize);
    }
    const double fontSize = fontSizeOf(attributes, parentSize);
    // An element has a few attributes: each is looked at once, rather than each length name
    // looked up (which made a key string for every name of every element).
    static const QSet<QString> lengthNames = [] {
        QSet<QString> names;
        for (const char *name : kLengthAttributes)
            names.insert(QLatin1String(name));
        return names;
    }();
    QStringList relative;
    for (auto it = attributes.constBegin(); it != attributes.constEnd(); ++it)
        if (lengthNames.contains(it.key()) && hasFontRelativeUnit(it.value()))
            relative.append(it.key());
    for (const QString &name : relative) {
        const auto it = attributes.find(name);
        it.value() = SVGCoordinateParser::resolveFontRelativeUnits(it.value(), fontSize);
    }
}

bool SVGImporter::checkObjects(const SVGRecordList &records)
{
    long depth = 0;
    for (const SVGRecord &record : records) {
        if (record.recordClass != SVGRecordClass::Group || !record.type)
            continue;
        if (*record.type == QLatin1String("start")) {
            ++depth;
        } else if (*record.type == QLatin1String("end")) {
            if (depth < 1)
                return false;
            --depth;
        }
    }
    return depth == 0;
}

qint64 SVGImporter::weightOf(const SVGRecord &record)
{
    qint64 weight = kRecordWeight;
    if (record.bezierPath)
        weight += record.bezierPath->elementCount();
    if (record.text)
        weight += record.text->size();
    if (record.fillImage) // the importer fits the image to its box
        weight += qint64(std::clamp(std::fabs(record.width.value_or(0) * record.height.value_or(0)), 0.0,
                                    double(qm::Image::kMaxPixelCount))) /
                  kPixelsPerWeight;
    return weight;
}

bool SVGImporter::weighUseExpansion(const SVGRecordList &out, qint64 extra)
{
    if (!m_refusal.isEmpty())
        return false;
    if (m_usesInProgress.empty()) {
        m_weighedRecords = out.size();
        return true;
    }
    qint64 weight = extra;
    for (size_t i = m_weighedRecords; i < out.size(); ++i)
        weight += weightOf(out[i]);
    m_weighedRecords = out.size();
    m_useWeight += weight;
    if (m_useWeight > kMaxUseWeight)
        m_refusal = QStringLiteral("The SVG file's use elements repeat more content than can be imported.");
    return m_refusal.isEmpty();
}

SVGRecord SVGImporter::tableRecord(SVGRecordClass recordClass) const
{
    SVGRecord record;
    record.recordClass = recordClass;
    if (recordClass == SVGRecordClass::Color)
        record.colorTable = m_colorNames;
    else
        record.gradientTable = m_gradientNames;
    return record;
}

SVGRecordList SVGImporter::parseDocument()
{
    SVGXMLNode *root = m_xmlDocument->rootElement();
    const SVGAttributes attributes = attributesFromNode(root);

    const std::optional<std::array<double, 4>> viewBox =
        SVGCoordinateParser::parseViewBoxNumbersForAttributes(attributes);
    double referenceWidth = 240, referenceHeight = 120;
    const bool hasViewBoxSize = viewBox && (*viewBox)[2] > 0 && (*viewBox)[3] > 0 && std::isfinite((*viewBox)[2]) &&
                                std::isfinite((*viewBox)[3]);
    if (viewBox) {
        referenceWidth = double(float(std::clamp((*viewBox)[2], -1e30, 1e30)));
        referenceHeight = double(float(std::clamp((*viewBox)[3], -1e30, 1e30)));
    }
    const bool hasWidth = attributes.contains(QStringLiteral("width"));
    const bool hasHeight = attributes.contains(QStringLiteral("height"));
    double width = SVGCoordinateParser::parseString(attributes.value(QStringLiteral("width")), referenceWidth);
    double height = SVGCoordinateParser::parseString(attributes.value(QStringLiteral("height")), referenceHeight);
    // A missing width or height comes from the viewBox, keeping its aspect ratio.
    if (hasViewBoxSize) {
        if (!hasWidth && !hasHeight) {
            width = referenceWidth;
            height = referenceHeight;
        } else if (!hasWidth) {
            width = height * referenceWidth / referenceHeight;
        } else if (!hasHeight) {
            height = width * referenceHeight / referenceWidth;
        }
    }
    width = clampedSize(width);
    height = clampedSize(height);

    std::optional<qm::AffineTransform> viewBoxTransform;
    if (width > 0 && height > 0)
        viewBoxTransform = SVGCoordinateParser::parseViewBoxForAttributes(attributes, width, height);
    m_svgSize = qm::Size(std::max(width, clampedSize(m_svgSize.width)), std::max(height, clampedSize(m_svgSize.height)));
    m_currentSize = m_svgSize;
    qm::AffineTransform transformation;
    if (viewBoxTransform) {
        if (const std::optional<qm::AffineTransform> inverse = viewBoxTransform->inverted()) {
            m_currentSize = inverse->applyToSize(m_svgSize);
            transformation = *viewBoxTransform;
        }
    }

    // The root's presentation attributes reach its content like a group's.
    SVGAttributes inherited = attributes;
    if (const std::optional<SVGAttributes> style =
            SVGCSSStyleParser::parseString(attributes.value(QStringLiteral("style"), QString())))
        for (auto it = style->constBegin(); it != style->constEnd(); ++it)
            inherited.insert(it.key(), it.value());
    SVGAttributes presentation;
    for (const char *name : kRootPresentationAttributes) {
        const auto it = inherited.constFind(QLatin1String(name));
        if (it != inherited.constEnd())
            presentation.insert(it.key(), it.value());
    }

    SVGRecordList records;
    records.push_back(tableRecord(SVGRecordClass::Color));
    records.push_back(tableRecord(SVGRecordClass::Gradient));
    parseNodeWithChildren(root, presentation, transformation, records);
    // Checked once for the whole list: a check per group would cost its depth times the list.
    if (!checkObjects(records))
        qm::Logger::assertFailed(QStringLiteral("SVG imported group starts and ends are not paired well"));
    return records;
}

void SVGImporter::parseNodeWithChildren(SVGXMLNode *node, const SVGAttributes &attributes,
                                        const qm::AffineTransform &transformation, SVGRecordList &out)
{
    for (const auto &child : node->children)
        parseNode(child.get(), attributes, transformation, true, out);
    setClipTo(std::nullopt, nullptr, transformation, out);
}

void SVGImporter::parseChildrenOfUnknownNode(SVGXMLNode *node, const SVGAttributes &inherited,
                                             const qm::AffineTransform &transformation, SVGRecordList &out)
{
    if (!node->isElement() || isKnownNode(node->name) || !node->hasChildNodes())
        return;
    parseNodeWithChildren(node, inherited, transformation, out);
}

void SVGImporter::parseNode(SVGXMLNode *node, const SVGAttributes &inherited, const qm::AffineTransform &transformation,
                            bool ignoreSymbols, SVGRecordList &out)
{
    if (!node || !node->isElement())
        return;
    if (!weighUseExpansion(out, kUseElementWeight))
        return;
    if (m_walkDepth >= kMaxWalkDepth) {
        qm::Logger::log(QStringLiteral("SVG elements nest too deep; \"%1\" and its content are skipped").arg(node->name));
        return;
    }
    struct DepthGuard {
        int &depth;
        explicit DepthGuard(int &d) : depth(d) { ++depth; }
        ~DepthGuard() { --depth; }
    } guard(m_walkDepth);

    SVGAttributes attributes = inherited;
    for (const QString &name : {QStringLiteral("opacity"), QStringLiteral("fill-opacity"), QStringLiteral("clip-path")})
        if (attributes.contains(name)) // removing detaches even when there is nothing to remove
            attributes.remove(name);
    const SVGAttributes own = attributesFromNode(node);
    for (auto it = own.constBegin(); it != own.constEnd(); ++it)
        attributes.insert(it.key(), it.value());
    if (const std::optional<SVGAttributes> style =
            SVGCSSStyleParser::parseString(attributes.value(QStringLiteral("style"), QString())))
        for (auto it = style->constBegin(); it != style->constEnd(); ++it)
            attributes.insert(it.key(), it.value());
    resolveFontRelativeLengths(attributes, inherited);
    // An element that is not displayed draws nothing, nor does its content.
    if (stringForComparision(own.value(QStringLiteral("display"))) == QLatin1String("none"))
        return;
    if (const std::optional<SVGAttributes> style =
            SVGCSSStyleParser::parseString(own.value(QStringLiteral("style"), QString()));
        style && stringForComparision(style->value(QStringLiteral("display"))) == QLatin1String("none"))
        return;

    const QString name = node->name.toLower();
    if (isShapeName(name)) {
        if (std::optional<SVGRecord> record = parseShapeNode(name, attributes, transformation)) {
            if (!isHidden(attributes))
                parseAttributes(attributes, std::move(*record), transformation, out);
        } else
            parseChildrenOfUnknownNode(node, inherited, transformation, out);
    } else if (name == QLatin1String("text")) {
        qm::Point pen;
        normalizeTextSpaces(node);
        startTextChunk(out);
        parseTextNode(node, attributes, pen, transformation, out);
        finishTextChunk(out);
    } else if (name == QLatin1String("g") || name == QLatin1String("a")) {
        // A link groups its content as g does.
        parseGroupNode(node, attributes, transformation, out);
    } else if (name == QLatin1String("switch")) {
        parseSwitchNode(node, attributes, transformation, out);
    } else if (name == QLatin1String("use")) {
        parseUseNode(node, attributes, transformation, out);
    } else if (name == QLatin1String("svg")) {
        parseNestedSVG(node, attributes, transformation, out);
    } else if (name == QLatin1String("symbol")) {
        if (!ignoreSymbols)
            parseSymbolNode(node, inherited, transformation, out);
    } else if (name != QLatin1String("defs")) {
        if (name == QLatin1String("title"))
            m_svgTitle = node->stringValue();
        parseChildrenOfUnknownNode(node, inherited, transformation, out);
    }
}
