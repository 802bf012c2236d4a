#pragma once

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include <QString>
#include <QStringList>

#include "platform/BezierPath.h"
#include "platform/Color.h"

namespace qm {
class Image;
}

// What one record of the SVG parser's list describes; the importer dispatches on it.
enum class SVGRecordClass {
    Color,     // "QMColor": the colour table
    Gradient,  // "QMGradient": the gradient table
    Group,     // "QMGroup": the start or end of a group
    Clip,      // "QMClip": the clip region of the group just opened
    Bezier,    // "QMBezier": an arbitrary outline
    Oval,      // "QMOval": an upright oval
    Rectangle, // "QMRectangle": an upright rectangle, an image or a run of text
};

// "QMColor", "QMGradient", "QMGroup", "QMClip", "QMBezier", "QMOval" or "QMRectangle".
QString SVGRecordClassName(SVGRecordClass recordClass);

// Every colour used by the document's records, compared in generic RGB, components and
// alpha alike, each under one name ("color0", "redColor"), in order of registration.
class SVGColorTable {
public:
    // The name of an equal colour, or a null string.
    QString nameForColor(const qm::Color &color) const;
    // Enters the colour (in generic RGB) under the name; a colour already present keeps its name.
    void insert(const qm::Color &color, const QString &name);
    const std::vector<std::pair<qm::Color, QString>> &entries() const { return m_entries; }

private:
    using Key = std::tuple<double, double, double, double>;
    struct KeyHash {
        size_t operator()(const Key &key) const;
    };
    std::vector<std::pair<qm::Color, QString>> m_entries;
    // Hashed: a drawing of 100,000 paths has about as many colours, and a tree of them is
    // walked on every path.
    std::unordered_map<Key, size_t, KeyHash> m_index;
};

// The stops of one gradient: colour names of the colour table and offsets, one per stop.
struct SVGGradientStops {
    QStringList colors;
    std::vector<double> stops;
};

// Every gradient used, by the id of its element, with the stops of its first use, in order
// of registration.
class SVGGradientTable {
public:
    bool contains(const QString &id) const { return m_index.count(id) != 0; }
    const SVGGradientStops *find(const QString &id) const
    {
        const auto it = m_index.find(id);
        return it == m_index.end() ? nullptr : &m_entries[it->second].second;
    }
    void insert(const QString &id, SVGGradientStops stops);
    const std::vector<std::pair<QString, SVGGradientStops>> &entries() const { return m_entries; }

private:
    std::vector<std::pair<QString, SVGGradientStops>> m_entries;
    std::map<QString, size_t> m_index;
};

// One record of the list the SVG parser hands the importer. Geometry is in document
// coordinates: the SVG user space of the root after its viewBox, y growing downwards.
// Which members a record has depends on its class (absent members are empty):
// - Color, Gradient: the parser's live table; every occurrence is the same table.
// - Group: type ("start" or "end"), id, opacity (start).
// - Clip: id, name (the clip path's id), bezierPath (empty when nothing is left to draw),
//   fillRule.
// - Bezier, Oval, Rectangle ("drawables"): id, bezierPath and transform (not for text; not
//   bezierPath for images), x, y, width, height (Oval, Rectangle), cornerRadius (rect),
//   fillImage (image), text, font, fontSize, alignment, fontStyle, fontWeight (text), and the
//   paint: opacity, fill (a colour name, or a gradient id when gradient is set), gradient
//   ("linear" or "radial") with start and end, or center, focus and radius, stroke (a colour
//   name), strokeWidth (single precision), fillRule, strokeLinecap, strokeLinejoin,
//   strokeMiterlimit.
struct SVGRecord {
    SVGRecordClass recordClass = SVGRecordClass::Bezier;

    std::shared_ptr<const SVGColorTable> colorTable;
    std::shared_ptr<const SVGGradientTable> gradientTable;

    std::optional<QString> type;
    std::optional<QString> id;
    std::optional<double> opacity;
    std::optional<QString> name;
    std::optional<qm::BezierPath> bezierPath;
    std::optional<qm::AffineTransform> transform;
    std::optional<double> x, y, width, height;
    std::optional<double> cornerRadius;
    std::shared_ptr<const qm::Image> fillImage;
    std::optional<QString> text;
    std::optional<QString> font;
    std::optional<double> fontSize;
    std::optional<QString> alignment;
    std::optional<QString> fontStyle;
    std::optional<QString> fontWeight;
    std::optional<QString> fill;
    std::optional<QString> gradient;
    std::optional<qm::Point> start, end;
    std::optional<qm::Point> center, focus;
    std::optional<double> radius;
    std::optional<QString> stroke;
    std::optional<float> strokeWidth;
    std::optional<QString> fillRule;
    std::optional<QString> strokeLinecap;
    std::optional<QString> strokeLinejoin;
    std::optional<double> strokeMiterlimit;

    bool isDrawable() const;
    // Every number of the record (geometry, transform, path points, paint) is finite and at
    // most limit in magnitude.
    bool isWithinLimit(double limit) const;

    // One line: the class name, then the present keys in a fixed order ("id=r x=10 …").
    // Numbers are rounded to 4 decimals; paths are written as "M10 20 L30 40 C… Z".
    QString description(bool withGeometry = true) const;
};

// A deque: the import frees each record once its graphic is made, so the graphics of a large
// drawing reuse the records' memory instead of new pages beside them.
using SVGRecordList = std::deque<SVGRecord>;

// "M10 20 L30 40 C… Z" with numbers rounded to 4 decimals.
QString SVGBezierPathDescription(const qm::BezierPath &path);

// One line per record.
QString SVGRecordListDescription(const SVGRecordList &records, bool withGeometry = true);
