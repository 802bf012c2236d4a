#include "import/svg/SVGImporter.h"

#include <algorithm>
#include <cmath>

#include <QtGlobal>

#include "import/svg/SVGCSSStyleParser.h"
#include "import/svg/SVGCoordinateParser.h"
#include "import/svg/SVGScanner.h"
#include "import/svg/SVGTransformParser.h"
#include "import/svg/SVGXMLDocument.h"
#include "platform/Logger.h"

using qm::AffineTransform;

namespace {

// The features a switch child may require that this reader draws.
bool isDrawnFeature(const QString &feature)
{
    static const QLatin1String prefix("http://www.w3.org/TR/SVG11/feature#");
    static const char *const drawn[] = {
        "SVG",   "SVG-static",          "Structure",      "BasicStructure",        "ContainerAttribute",
        "ConditionalProcessing",        "Image",          "Style",                 "Shape",
        "BasicText",                    "BasicPaintAttribute",                     "OpacityAttribute",
        "BasicGraphicsAttribute",       "Marker",         "Gradient",              "Pattern",
        "Mask",  "Filter",              "BasicFilter",    "View"};
    if (!feature.startsWith(prefix))
        return false;
    const QStringView name = QStringView(feature).mid(prefix.size());
    return std::any_of(std::begin(drawn), std::end(drawn),
                       [&](const char *known) { return name == QLatin1String(known); });
}

// The primary language subtags of the user's languages, read as gettext reads them;
// the C and POSIX locales name none.
QStringList userLanguages()
{
    QString names;
    for (const char *variable : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        names = qEnvironmentVariable(variable);
        if (!names.isEmpty())
            break;
    }
    QStringList languages;
    for (const QString &name : names.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        const QString language = name.section(QLatin1Char('_'), 0, 0)
                                     .section(QLatin1Char('.'), 0, 0)
                                     .section(QLatin1Char('@'), 0, 0)
                                     .toLower();
        if (!language.isEmpty() && language != QLatin1String("c") && language != QLatin1String("posix"))
            languages.append(language);
    }
    return languages;
}

// A language tag of systemLanguage matches when its primary subtag is one of the user's.
bool matchesUserLanguage(const QString &tags)
{
    static const QStringList languages = userLanguages();
    for (const QString &tag : tags.split(QLatin1Char(','))) {
        const QString trimmed = tag.trimmed();
        const bool wellFormed = !trimmed.isEmpty() && std::all_of(trimmed.begin(), trimmed.end(), [](QChar c) {
            return (c.isLetterOrNumber() && c.unicode() < 128) || c == QLatin1Char('-');
        });
        if (wellFormed && languages.contains(trimmed.section(QLatin1Char('-'), 0, 0).toLower()))
            return true;
    }
    return false;
}

// The conditional attributes of a switch child: each absent one holds.
bool conditionsHold(const SVGXMLNode &node)
{
    for (const auto &[name, value] : node.attributes) {
        if (name == QLatin1String("requiredExtensions")) {
            if (!value.trimmed().isEmpty())
                return false;
        } else if (name == QLatin1String("requiredFeatures")) {
            const QStringList features = value.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            if (!std::all_of(features.begin(), features.end(), isDrawnFeature))
                return false;
        } else if (name == QLatin1String("systemLanguage")) {
            if (!matchesUserLanguage(value))
                return false;
        }
    }
    return true;
}

SVGRecord groupRecord(const char *type, const std::optional<QString> &id)
{
    SVGRecord record;
    record.recordClass = SVGRecordClass::Group;
    record.type = QLatin1String(type);
    record.id = id;
    return record;
}

// A group's opacity: its opacity, or its fill-opacity without one; none without either.
std::optional<double> groupOpacity(const SVGAttributes &attributes)
{
    auto it = attributes.constFind(QStringLiteral("opacity"));
    if (it == attributes.constEnd())
        it = attributes.constFind(QStringLiteral("fill-opacity"));
    if (it == attributes.constEnd())
        return std::nullopt;
    double value = double(float(std::clamp(SVGScanner(it.value()).scanDouble().value_or(0), -1e30, 1e30)));
    if (value > 1)
        value /= 100;
    return std::clamp(value, 0.0, 1.0);
}

bool isAncestorOrSelf(const SVGXMLNode *candidate, const SVGXMLNode *node)
{
    for (const SVGXMLNode *n = node; n; n = n->parent)
        if (n == candidate)
            return true;
    return false;
}

} // namespace

qm::Rect SVGImporter::contentBounds(const SVGRecordList &records, size_t first,
                                   const AffineTransform &transformation) const
{
    const std::optional<AffineTransform> inverse = transformation.inverted();
    if (!inverse)
        return qm::Rect::zero();
    qm::Rect bounds = qm::Rect::null();
    for (size_t i = first; i < records.size(); ++i) {
        const SVGRecord &record = records[i];
        if (!record.isDrawable())
            continue;
        if (record.bezierPath)
            bounds = bounds.unionWith(record.bezierPath->transformed(*inverse).bounds());
        else if (record.x && record.y && record.width && record.height)
            bounds = bounds.unionWith(inverse->applyToRect(qm::Rect(*record.x, *record.y, *record.width, *record.height)));
    }
    return bounds.isNull() ? qm::Rect::zero() : bounds;
}

bool SVGImporter::canHoistClip(const SVGXMLNode *group, const QString &clipID) const
{
    // The clip is the same for every child only when none has a transform of its own, and
    // it does not depend on a child's box.
    if (clipUsesBoundingBox(clipID))
        return false;
    for (const auto &child : group->children) {
        if (!child->isElement())
            return false;
        const SVGAttributes own = attributesFromNode(child.get());
        if (!SVGTransformParser::parseString(own.value(QStringLiteral("transform"))).isIdentity())
            return false;
        bool hasOwnClip = own.contains(QStringLiteral("clip-path"));
        if (!hasOwnClip) {
            const std::optional<SVGAttributes> style =
                SVGCSSStyleParser::parseString(own.value(QStringLiteral("style"), QString()));
            hasOwnClip = style && style->contains(QStringLiteral("clip-path"));
        }
        if (!hasOwnClip && !canHoistClip(child.get(), clipID))
            return false;
    }
    return true;
}

void SVGImporter::wrapInGroup(const QString &id, const SVGAttributes &attributes, const std::optional<QString> &clip,
                              const AffineTransform &clipTransformation, const std::function<void()> &content,
                              SVGRecordList &out)
{
    // A clip group that a drawable opened before ends here: it clips that run of drawables only.
    setClipTo(std::nullopt, nullptr, clipTransformation, out);
    const ClipState saved = m_clip;
    SVGRecord start = groupRecord("start", id);
    start.opacity = groupOpacity(attributes);
    out.push_back(std::move(start));
    std::optional<size_t> clipIndex;
    std::optional<QString> reference;
    bool boundingBox = false;
    if (clip && clip != saved.currentClipPath) {
        SVGRecord record;
        record.recordClass = SVGRecordClass::Clip;
        record.id = id;
        reference = urlReference(*clip);
        record.name = reference;
        boundingBox = reference && clipUsesBoundingBox(*reference);
        if (!boundingBox)
            setClipOutline(record, parseClip(reference.value_or(QString()),
                                             qm::Rect(0, 0, m_currentSize.width, m_currentSize.height),
                                             clipTransformation));
        clipIndex = out.size();
        out.push_back(std::move(record));
        m_clip.currentClipPath = *clip;
    }
    m_clip.isInClippingGroup = false;
    const size_t first = out.size();
    content();
    setClipTo(std::nullopt, nullptr, clipTransformation, out);
    // In bounding-box units the clip refers to the box of the group's content.
    if (clipIndex && boundingBox)
        setClipOutline(out[*clipIndex], parseClip(*reference, contentBounds(out, first, clipTransformation), clipTransformation));
    out.push_back(groupRecord("end", id));
    m_clip = saved;
}

void SVGImporter::parseGroupNode(SVGXMLNode *node, const SVGAttributes &attributes,
                                 const AffineTransform &transformation, SVGRecordList &out)
{
    const AffineTransform children =
        transformation.prepended(SVGTransformParser::parseString(attributes.value(QStringLiteral("transform"))));
    // A clip-path value without a reference ("none") clips nothing. Without one of its own
    // the group takes the clip all its children share, where that is the same clip.
    std::optional<QString> clip;
    const auto own = attributes.constFind(QStringLiteral("clip-path"));
    if (own != attributes.constEnd()) {
        clip = own.value();
    } else if (const std::optional<QString> common = getCommonClipNameInGroup(node)) {
        const std::optional<QString> reference = urlReference(*common);
        if (reference && canHoistClip(node, *reference))
            clip = common;
    }
    if (clip && !urlReference(*clip))
        clip.reset();
    // The clip lies in the group's own user space, its transform included.
    wrapInGroup(attributes.value(QStringLiteral("id")), attributes, clip, children,
                [&] { parseNodeWithChildren(node, attributes, children, out); }, out);
}

void SVGImporter::parseSwitchNode(SVGXMLNode *node, const SVGAttributes &attributes,
                                  const AffineTransform &transformation, SVGRecordList &out)
{
    // Only the first child element whose conditions hold is drawn, even one that draws nothing.
    const AffineTransform children =
        transformation.prepended(SVGTransformParser::parseString(attributes.value(QStringLiteral("transform"))));
    const auto chosen = std::find_if(node->children.begin(), node->children.end(), [](const auto &child) {
        return child->isElement() && conditionsHold(*child);
    });
    std::optional<QString> clip = attributes.value(QStringLiteral("clip-path"));
    if (!urlReference(*clip))
        clip.reset();
    wrapInGroup(attributes.value(QStringLiteral("id")), attributes, clip, children, [&] {
        if (chosen != node->children.end())
            parseNode(chosen->get(), attributes, children, true, out);
        setClipTo(std::nullopt, nullptr, children, out);
    }, out);
}

void SVGImporter::parseNestedSVG(SVGXMLNode *node, const SVGAttributes &attributes,
                                 const AffineTransform &transformation, SVGRecordList &out)
{
    // A missing width or height is 100%, as for any viewport.
    auto viewportLength = [&](const char *name, double reference) {
        const auto it = attributes.constFind(QLatin1String(name));
        return it == attributes.constEnd() ? reference : SVGCoordinateParser::parseString(it.value(), reference);
    };
    const double width = viewportLength("width", m_currentSize.width);
    const double height = viewportLength("height", m_currentSize.height);
    std::optional<AffineTransform> viewBox;
    if (width > 0 && height > 0)
        viewBox = SVGCoordinateParser::parseViewBoxForAttributes(attributes, width, height);

    const qm::Size savedSvgSize = m_svgSize, savedCurrentSize = m_currentSize;
    m_svgSize = qm::Size(std::max(width, m_svgSize.width), std::max(height, m_svgSize.height));
    m_currentSize = m_svgSize;

    const AffineTransform viewport = transformation.prepended(AffineTransform::translation(
        SVGCoordinateParser::parseString(attributes.value(QStringLiteral("x"), QString())),
        SVGCoordinateParser::parseString(attributes.value(QStringLiteral("y"), QString()))));
    const AffineTransform children = viewBox ? viewport.prepended(*viewBox) : viewport;
    // The viewport's own geometry does not reach its content.
    SVGAttributes inherited = attributes;
    for (const char *name : {"x", "y", "width", "height", "viewbox", "preserveaspectratio"})
        inherited.remove(QLatin1String(name));
    clipToViewport(qm::Size(width, height), viewport, true,
                   [&] { parseNodeWithChildren(node, inherited, children, out); }, out);

    m_svgSize = savedSvgSize;
    m_currentSize = savedCurrentSize;
}

void SVGImporter::clipToViewport(const qm::Size &size, const AffineTransform &transformation, bool withTables,
                                 const std::function<void()> &content, SVGRecordList &out)
{
    // A clip group left open before the element ends here, so that groups nest.
    setClipTo(std::nullopt, nullptr, transformation, out);
    const ClipState savedClip = m_clip;
    m_clip = ClipState();
    SVGRecord clip;
    clip.recordClass = SVGRecordClass::Clip;
    clip.bezierPath = qm::BezierPath::rect(qm::Rect(0, 0, size.width, size.height)).transformed(transformation);
    if (!clip.isWithinLimit(kMaxMagnitude))
        clip.bezierPath.reset();
    if (withTables) {
        out.push_back(tableRecord(SVGRecordClass::Color));
        out.push_back(tableRecord(SVGRecordClass::Gradient));
    }
    out.push_back(groupRecord("start", std::nullopt));
    out.push_back(std::move(clip));
    content();
    out.push_back(groupRecord("end", std::nullopt));
    m_clip = savedClip;
}

void SVGImporter::parseUseNode(SVGXMLNode *node, const SVGAttributes &attributes,
                               const AffineTransform &transformation, SVGRecordList &out)
{
    const QString href = attributes.value(QStringLiteral("href"));
    SVGXMLNode *referenced = href.size() < 2 ? nullptr : nodeWithID(href.mid(1));
    if (!referenced)
        return;
    // A reference back into what is being expanded ends the expansion. The use element
    // itself may be what an outer use refers to: that is a chain, not a cycle.
    if (isAncestorOrSelf(referenced, node) || m_usesInProgress.count(referenced)) {
        qm::Logger::log(QStringLiteral("SVG use \"%1\" refers back to itself and is skipped").arg(href));
        return;
    }

    const double x = SVGCoordinateParser::parseString(attributes.value(QStringLiteral("x"), QString()), m_currentSize.width);
    const double y =
        SVGCoordinateParser::parseString(attributes.value(QStringLiteral("y"), QString()), m_currentSize.height);
    const qm::Size savedSize = m_currentSize;
    if (attributes.contains(QStringLiteral("width")))
        m_currentSize.width = SVGCoordinateParser::parseString(attributes.value(QStringLiteral("width")), savedSize.width);
    if (attributes.contains(QStringLiteral("height")))
        m_currentSize.height =
            SVGCoordinateParser::parseString(attributes.value(QStringLiteral("height")), savedSize.height);

    const AffineTransform own =
        transformation.prepended(SVGTransformParser::parseString(attributes.value(QStringLiteral("transform"))));
    AffineTransform t = own;
    SVGAttributes handedOn = attributes;
    if (x != 0 || y != 0) {
        t = t.prepended(AffineTransform::translation(x, y));
        handedOn.insert(QStringLiteral("x"), QStringLiteral("0"));
        handedOn.insert(QStringLiteral("y"), QStringLiteral("0"));
    }

    // What was made before the expansion began does not weigh in it, what it made does.
    weighUseExpansion(out);
    m_usesInProgress.insert(node);
    m_usesInProgress.insert(referenced);
    auto content = [&] { parseNode(referenced, handedOn, t, false, out); };
    // The use element's own opacity and clip path apply to what it draws, as a group's do.
    std::optional<QString> clip;
    if (attributes.contains(QStringLiteral("clip-path")) && urlReference(attributes.value(QStringLiteral("clip-path"))))
        clip = attributes.value(QStringLiteral("clip-path"));
    if (clip || attributes.contains(QStringLiteral("opacity")) || attributes.contains(QStringLiteral("fill-opacity")))
        wrapInGroup(attributes.value(QStringLiteral("id")), attributes, clip, own, content, out);
    else
        content();
    weighUseExpansion(out);
    m_usesInProgress.erase(node);
    m_usesInProgress.erase(referenced);
    m_currentSize = savedSize;
}

void SVGImporter::parseSymbolNode(SVGXMLNode *node, const SVGAttributes &inherited,
                                  const AffineTransform &transformation, SVGRecordList &out)
{
    // The symbol's viewport is the use element's size, the viewport around it where the use
    // gives none (the use step leaves that size in m_currentSize).
    const bool hasViewport = m_currentSize.width > 0 && m_currentSize.height > 0;
    const SVGAttributes own = attributesFromNode(node);
    const std::optional<AffineTransform> viewBox = SVGCoordinateParser::parseViewBoxForAttributes(
        own, hasViewport ? m_currentSize.width : 0, hasViewport ? m_currentSize.height : 0);
    const AffineTransform children = transformation.prepended(viewBox.value_or(AffineTransform()));
    const auto content = [&] { parseNodeWithChildren(node, inherited, children, out); };
    // Like a nested svg element, a symbol hides what lies outside its viewport unless its
    // overflow is visible.
    const QString overflow = own.value(QStringLiteral("overflow")).trimmed();
    if (!hasViewport || overflow == QLatin1String("visible") || overflow == QLatin1String("auto"))
        content();
    else
        clipToViewport(m_currentSize, transformation, false, content, out);
}
