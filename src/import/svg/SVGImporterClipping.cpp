/*
 * Turns clip-path references into outlines in document coordinates and brackets runs of drawables
 * with group records that carry them. setClipTo compares a key for the wanted clip with the one in
 * m_clip and writes end, start and clip records only when they differ. The outline comes from
 * parseClip, which unites what parseClipNode makes of each child and intersects it with any clip
 * the clip path itself refers to; the two call each other, with m_clipsInProgress ending cycles.
 * Finished user-space outlines are kept in m_clipPathNames. clipOfNode and
 * getCommonClipNameInGroup read only the element tree and find a clip shared by a whole group.
 */
#include "import/svg/SVGImporter.h"

#include "foundation/PolygonClipper.h"
#include "import/svg/SVGCSSStyleParser.h"
#include "import/svg/SVGXMLDocument.h"

using qm::AffineTransform;
using qm::BezierPath;
using qm::Rect;

namespace {

// Seventeen significant digits tell any two different doubles apart, so keys built from this text
// match only for equal numbers. With six digits, 1000.001 and 1000.002 would both read 1000 and
// share one clip.
QString numbers(std::initializer_list<double> values)
{
    QStringList parts;
    for (double v : values)
        parts << QString::number(v, 'g', 17);
    return parts.join(QLatin1Char(' '));
}

// An element's attributes with its style entries under them: here an attribute wins.
SVGAttributes attributesWithStyle(const SVGXMLNode *node)
{
    const SVGAttributes own = SVGImporter::attributesFromNode(node);
    // The style entries go in first so that the loop below overwrites them: a style clip-path of
    // url(#a) gives way to an attribute of url(#b).
    SVGAttributes merged =
        SVGCSSStyleParser::parseString(own.value(QStringLiteral("style"), QString())).value_or(SVGAttributes());
    for (auto it = own.constBegin(); it != own.constEnd(); ++it)
        merged.insert(it.key(), it.value());
    return merged;
}

} // namespace

// An id that names no element leaves the attributes empty, which counts as user-space units.
bool SVGImporter::clipUsesBoundingBox(const QString &clipID) const
{
    const SVGAttributes attributes = attributesWithStyle(nodeWithID(clipID));
    return attributes.value(QStringLiteral("clippathunits")).toLower() == QLatin1String("objectboundingbox");
}

// Clip a under the identity in a 200 by 100 reference size gives "a|1 0 0 1 0 0|200 100"; in
// bounding-box units, a box at 10, 20 of size 30 by 40 adds "|10 20 30 40". The box is left out
// for user-space units because it does not affect the outline there, so drawables of different
// bounds can share one group.
QString SVGImporter::clipKey(const QString &clipID, const Rect &bounds, const AffineTransform &t) const
{
    QString key = clipID + QLatin1Char('|') + numbers({t.a, t.b, t.c, t.d, t.tx, t.ty}) + QLatin1Char('|') +
                  numbers({m_currentSize.width, m_currentSize.height});
    if (clipUsesBoundingBox(clipID))
        key += QLatin1Char('|') + numbers({bounds.origin.x, bounds.origin.y, bounds.size.width, bounds.size.height});
    return key;
}

// parseClip inserts an id on entry and erases it on leaving, so the size of the set is the current
// nesting depth.
bool SVGImporter::canFollowClip(const QString &clipID) const
{
    return m_clipsInProgress.count(clipID) == 0 && int(m_clipsInProgress.size()) < kMaxReferenceChain;
}

// Two drawables under the same clip followed by one without give start, clip, first, second, end,
// third. This must run before the drawable's own record is appended, or that record would land in
// the previous group.
void SVGImporter::setClipTo(const std::optional<QString> &clipID, const SVGRecord *record,
                            const AffineTransform &transformation, SVGRecordList &out)
{
    if (!clipID && !m_clip.currentClipPath)
        return;
    // The clip lies in the element's own user space: its transform applies, and bounding-box
    // units refer to its outline there.
    const AffineTransform clipTransformation = record && record->transform ? *record->transform : transformation;
    // A record without an outline, or no record at all, takes the current reference size at the
    // origin as its box.
    const Rect bounds = record && record->bezierPath ? ownBounds(*record) : Rect(0, 0, m_currentSize.width, m_currentSize.height);
    const QString key = clipID ? clipKey(*clipID, bounds, clipTransformation) : QString();
    if (clipID && m_clip.currentClipPath == key)
        return;

    // A clip that a g element put in force has no group opened here, so no end record is written
    // for it; an extra one would unbalance the pairs.
    if (m_clip.currentClipPath && m_clip.isInClippingGroup) {
        SVGRecord end;
        end.recordClass = SVGRecordClass::Group;
        end.type = QStringLiteral("end");
        out.push_back(std::move(end));
        m_clip.currentClipPath.reset();
        m_clip.isInClippingGroup = false;
    }
    if (!clipID)
        return;

    SVGRecord start;
    start.recordClass = SVGRecordClass::Group;
    start.type = QStringLiteral("start");
    start.id = *clipID;
    out.push_back(std::move(start));

    SVGRecord clip;
    clip.recordClass = SVGRecordClass::Clip;
    clip.name = *clipID;
    // An id that names no clip path still opens a group, whose clip record then has no outline.
    setClipOutline(clip, parseClip(*clipID, bounds, clipTransformation));
    out.push_back(std::move(clip));

    m_clip.currentClipPath = key;
    m_clip.isInClippingGroup = true;
}

void SVGImporter::setClipOutline(SVGRecord &clip, std::optional<BezierPath> outline)
{
    // The clip graphic takes its rule from the record, so the outline's own rule goes there.
    clip.fillRule.reset();
    // The rule has to be read before the outline is moved into the record below.
    if (outline && outline->windingRule() == qm::WindingRule::EvenOdd)
        clip.fillRule = QStringLiteral("evenodd");
    clip.bezierPath = std::move(outline);
}

std::optional<BezierPath> SVGImporter::parseClip(const QString &clipID, const Rect &bounds,
                                                 const AffineTransform &transformation)
{
    // A reference to no clip path clips nothing; a clip path without outline clips everything.
    SVGXMLNode *node = nodeWithID(clipID);
    if (!node || node->name.compare(QLatin1String("clipPath"), Qt::CaseInsensitive) != 0)
        return std::nullopt;
    const SVGAttributes attributes = attributesWithStyle(node);
    const bool boundingBox =
        attributes.value(QStringLiteral("clippathunits")).toLower() == QLatin1String("objectboundingbox");
    // A user-space clip path is the same wherever it is used under the same transformation.
    const QString cacheKey = clipKey(clipID, bounds, transformation);
    // Only user-space clips are looked up and stored. This return comes before the id is marked as
    // in progress, so there is nothing to undo.
    if (!boundingBox) {
        const auto cached = m_clipPathNames.find(cacheKey);
        if (cached != m_clipPathNames.end())
            return cached->second;
    }
    m_clipsInProgress.insert(clipID);

    const qm::Size savedSize = m_currentSize;
    AffineTransform t = transformation;
    // For a box at 10, 20 of size 100 by 50, the child point 0.5, 0.5 becomes 60, 45 in the
    // element's user space, and the transformation then takes it to document coordinates. The
    // reference size of 1 by 1 makes the children's relative lengths fractions of that box.
    if (boundingBox) {
        // The children's unit square is the clipped element's box.
        t = t.prepended(AffineTransform(bounds.size.width, 0, 0, bounds.size.height, bounds.origin.x, bounds.origin.y));
        m_currentSize = qm::Size(1, 1);
    }
    BezierPath path;
    for (const auto &child : node->children)
        if (const std::optional<BezierPath> outline = parseClipNode(child.get(), t)) {
            // When no union can be computed the child's outline is appended instead, so its area
            // is not dropped. Without any usable child the path stays empty and clips everything
            // away.
            if (std::optional<BezierPath> united = qm::pathFromUnionWithPath(path, *outline))
                path = std::move(*united);
            else
                path.append(*outline);
        }
    // The size is restored before the clip path's own reference is followed, because that clip has
    // units of its own and its key includes the current size.
    m_currentSize = savedSize;

    const std::optional<QString> reference = urlReference(attributes.value(QStringLiteral("clip-path"), QString()));
    if (reference && canFollowClip(*reference)) {
        // The path is in document coordinates, while the bounds handed on must be in user space,
        // hence the inverse. A transformation that cannot be inverted gives a zero box.
        const std::optional<AffineTransform> inverse = transformation.inverted();
        const Rect own = inverse ? path.transformed(*inverse).bounds() : Rect::zero();
        if (const std::optional<BezierPath> other =
                parseClip(*reference, own.isNull() ? Rect::zero() : own, transformation))
            path = qm::pathFromIntersectionWithPath(path, *other).value_or(BezierPath());
    }

    if (!boundingBox)
        m_clipPathNames.emplace(cacheKey, path);
    m_clipsInProgress.erase(clipID);
    return path;
}

// Gives the outline of one clip child in document coordinates, or none for anything that is not a
// shape with an outline, which then adds nothing to the union.
std::optional<BezierPath> SVGImporter::parseClipNode(SVGXMLNode *node, const AffineTransform &transformation)
{
    if (!node || !node->isElement())
        return std::nullopt;
    const SVGAttributes attributes = attributesFromNode(node);
    const QString name = node->name.toLower();
    std::optional<SVGRecord> record;
    if (isShapeName(name)) {
        record = parseShapeNode(name, attributes, transformation);
    } else if (name == QLatin1String("use")) {
        // The referenced element itself, without the use element's offset or transform.
        const QString href = attributes.value(QStringLiteral("href"));
        if (href.size() < 2)
            return std::nullopt;
        // Drops the leading "#", which is why an href shorter than two characters was turned away
        // above.
        SVGXMLNode *referenced = nodeWithID(href.mid(1));
        if (!referenced || referenced == node)
            return std::nullopt;
        const QString referencedName = referenced->name.toLower();
        // Since a use may not lead to another use, the call below goes one step deep at most and
        // cannot loop.
        if (referencedName == QLatin1String("g") || referencedName == QLatin1String("use"))
            return std::nullopt;
        return parseClipNode(referenced, transformation);
    }
    if (!record || !record->bezierPath)
        return std::nullopt;
    BezierPath outline = *record->bezierPath;
    outline.setWindingRule(attributes.value(QStringLiteral("clip-rule")) == QLatin1String("evenodd")
                               ? qm::WindingRule::EvenOdd
                               : qm::WindingRule::NonZero);
    // A child's own clip cuts only that child, before it joins the union. A reference that names
    // no clip path, or may not be followed, leaves the outline whole.
    const std::optional<QString> reference = urlReference(attributes.value(QStringLiteral("clip-path"), QString()));
    if (reference && canFollowClip(*reference)) {
        const std::optional<AffineTransform> inverse = transformation.inverted();
        const Rect own = inverse ? outline.transformed(*inverse).bounds() : Rect::zero();
        const std::optional<BezierPath> other = parseClip(*reference, own.isNull() ? Rect::zero() : own, transformation);
        if (other)
            return qm::pathFromIntersectionWithPath(outline, *other);
    }
    return outline;
}

// Returns the value as written, such as url(#a), not the id. An attribute comes before a style
// entry, and a g element is searched for a shared clip only when it has neither.
std::optional<QString> SVGImporter::clipOfNode(const SVGXMLNode *node) const
{
    if (!node || !node->isElement())
        return std::nullopt;
    for (const auto &[name, value] : node->attributes)
        if (name.toLower() == QLatin1String("clip-path"))
            return value;
    const std::optional<SVGAttributes> style =
        SVGCSSStyleParser::parseString(attributesFromNode(node).value(QStringLiteral("style"), QString()));
    if (style && style->contains(QStringLiteral("clip-path")))
        return style->value(QStringLiteral("clip-path"));
    if (node->name.toLower() == QLatin1String("g"))
        return getCommonClipNameInGroup(node);
    return std::nullopt;
}

// Nested groups are covered because clipOfNode calls back here for them. A single child without a
// clip, text nodes included, means there is no common one. Values are compared as text, so url(#a)
// and url('#a') count as different.
std::optional<QString> SVGImporter::getCommonClipNameInGroup(const SVGXMLNode *group) const
{
    if (!group->hasChildNodes())
        return std::nullopt;
    const std::optional<QString> first = clipOfNode(group->children.front().get());
    if (!first)
        return std::nullopt;
    for (const auto &child : group->children)
        if (clipOfNode(child.get()) != first)
            return std::nullopt;
    return first;
}
