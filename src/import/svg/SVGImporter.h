#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include <QByteArray>
#include <QHash>
#include <QString>

#include "import/svg/SVGAttributes.h"
#include "import/svg/SVGPathParser.h"
#include "import/svg/SVGRecord.h"
#include "platform/AffineTransform.h"

class SVGXMLDocument;
struct SVGXMLNode;

// The SVG parser: reads an SVG document into the flat record list that the SVG importer
// turns into graphics (see SVGRecord), and answers the document's size and title.
//
// The walk goes over the element tree in document order, passing down the inherited
// attributes (everything but opacity, fill-opacity and clip-path; style entries win over
// attributes) and the transformation that maps the current element's coordinates to
// document coordinates. Drawables become records in document coordinates with their paint
// resolved against the colour and gradient tables; g and nested svg elements bracket their
// records with group records; runs of drawables that share a clip path are wrapped into clip
// groups.
//
// The file is outside input. Besides the XML reader's limits (SVGXMLDocument), references
// that lead back into themselves (use, gradient href, clip-path) end, use expansion is
// budgeted by the weight of what it instantiates (a document past the budget is refused),
// and an element whose numbers are not finite or larger than kMaxMagnitude yields no
// record. Each embedded image decodes once, under the codecs' allocation limit, and its
// records share the pixels; the images of a document together hold at most as many pixels
// as one image may (past that the document is refused).
class SVGImporter {
public:
    // The largest number a record may hold (coordinates, sizes, transform entries, widths).
    static constexpr double kMaxMagnitude = 1e6;
    // Element levels the walk descends, use references included.
    static constexpr int kMaxWalkDepth = 512;
    // The weight of what use references may instantiate in one document, in units of about
    // what a path point costs the import, code and preview after it (some 15 µs and 600
    // bytes): each element instantiated weighs kUseElementWeight, each record made while a
    // use is expanded kRecordWeight, plus one per path element, per character of text and
    // per kPixelsPerWeight pixels of an image's box (its decoded pixels are shared). The
    // budget keeps the worst expansion to a few seconds and a few hundred megabytes; past it
    // the document is refused.
    static constexpr qint64 kMaxUseWeight = 250'000;
    static constexpr qint64 kUseElementWeight = 8;
    static constexpr qint64 kRecordWeight = 32;
    static constexpr qint64 kPixelsPerWeight = 256;
    // Points (path elements) read from one path, polyline or polygon, and from all of a
    // document's: a longer path keeps its first points, paths past the document's limit are
    // skipped, each with a line naming the limit. Together they keep a document to some
    // seconds and under a gigabyte however long its paths.
    static constexpr qint64 kMaxPathPoints = 500'000;
    static constexpr qint64 kMaxDocumentPathPoints = 1'000'000;
    // Steps of a chain of gradient hrefs or nested clip paths that are followed.
    static constexpr int kMaxReferenceChain = 64;

    SVGImporter();
    ~SVGImporter();
    SVGImporter(const SVGImporter &) = delete;
    SVGImporter &operator=(const SVGImporter &) = delete;

    // The record list, or none when the data is no readable SVG document (malformed XML,
    // or beyond the reader's limits). The size is a lower bound for the document size.
    std::optional<SVGRecordList> parseXMLData(const QByteArray &data, qm::Size size);
    // Why the last parseXMLData answered none when the data was no readable XML ("" otherwise).
    const QString &parseError() const { return m_parseError; }
    // Why the last parse gave no list when the document was readable XML but refused (its
    // use expansion over budget, or its images over their pixels); empty otherwise.
    const QString &refusal() const { return m_refusal; }

    qm::Size svgSize() const { return m_svgSize; }
    QString svgTitle() const { return m_svgTitle; }

    // The registered element with that id (the last one in document order), or none.
    SVGXMLNode *nodeWithID(const QString &id) const;
    // The id after the first "#" up to the next ")" or the end, less a closing quote:
    // url(#a), url('#a') and #a give a.
    static std::optional<QString> urlReference(const QString &string);
    // "transform" and "id" (empty unless given), then every attribute under its lower-cased
    // name, names ending in "href" under "href". Empty for anything but an element.
    static SVGAttributes attributesFromNode(const SVGXMLNode *node);
    // Lengths in em and ex (and a font size in percent) in user units, against the element's
    // font size; that of the inherited attributes is what a relative font size refers to.
    static void resolveFontRelativeLengths(SVGAttributes &attributes, const SVGAttributes &inherited);
    // Whether group start and end records pair up like parentheses.
    static bool checkObjects(const SVGRecordList &records);
    // Opacity text as a number: 1 when missing, divided by 100 when above 1.
    static double opacityFromString(const std::optional<QString> &string);
    // The mean of the lengths a transformation gives the unit vectors (line widths, font sizes).
    static double meanScale(const qm::AffineTransform &t);
    // Whether the inherited visibility hides a drawable element.
    static bool isHidden(const SVGAttributes &attributes);
    // A paint of currentColor as the given "color" value, black without one; any other
    // paint as it stands.
    static QString resolveCurrentColor(const QString &paint, const std::optional<QString> &color);

    // The name of the colour in the colour table, registering it when new; a keyword at
    // full opacity first met is named after it ("redColor"). A null string for no colour.
    QString parseColor(const QString &text, double alpha);
    QString registerColor(const std::optional<qm::Color> &color);

private:
    // The clip in force: a g element's clip-path value as written, or for a clip group that
    // a drawable opened, its clip path's id with what the clip's geometry depends on
    // (transformation, reference size, bounds in bounding-box units), so that a drawable
    // whose clip lands elsewhere gets a clip group of its own.
    struct ClipState {
        std::optional<QString> currentClipPath;
        bool isInClippingGroup = false;
    };

    SVGRecordList parseDocument();
    // The steps of the walk append their records to the list they are given.
    void parseNodeWithChildren(SVGXMLNode *node, const SVGAttributes &attributes,
                               const qm::AffineTransform &transformation, SVGRecordList &out);
    void parseNode(SVGXMLNode *node, const SVGAttributes &inherited, const qm::AffineTransform &transformation,
                   bool ignoreSymbols, SVGRecordList &out);
    void parseChildrenOfUnknownNode(SVGXMLNode *node, const SVGAttributes &inherited,
                                    const qm::AffineTransform &transformation, SVGRecordList &out);
    SVGRecord tableRecord(SVGRecordClass recordClass) const;

    // Shapes and images (SVGImporterShapes.cpp): one record in document coordinates or none.
    using ShapeStep = std::optional<SVGRecord> (SVGImporter::*)(const SVGAttributes &, const qm::AffineTransform &);
    static const std::vector<std::pair<const char *, ShapeStep>> &shapeSteps();
    // circle, ellipse, line, path, polygon, polyline, rect and image (lower case).
    static bool isShapeName(const QString &name);
    std::optional<SVGRecord> parseShapeNode(const QString &name, const SVGAttributes &attributes,
                                            const qm::AffineTransform &transformation);
    std::optional<SVGRecord> parseCircleNode(const SVGAttributes &attributes, const qm::AffineTransform &transformation);
    std::optional<SVGRecord> parseEllipseNode(const SVGAttributes &attributes,
                                              const qm::AffineTransform &transformation);
    std::optional<SVGRecord> parseRectNode(const SVGAttributes &attributes, const qm::AffineTransform &transformation);
    std::optional<SVGRecord> parseLineNode(const SVGAttributes &attributes, const qm::AffineTransform &transformation);
    std::optional<SVGRecord> parsePolylineNode(const SVGAttributes &attributes,
                                               const qm::AffineTransform &transformation);
    std::optional<SVGRecord> parsePolygonNode(const SVGAttributes &attributes,
                                              const qm::AffineTransform &transformation);
    std::optional<SVGRecord> parsePathNode(const SVGAttributes &attributes, const qm::AffineTransform &transformation);
    std::optional<SVGRecord> parseImageNode(const SVGAttributes &attributes, const qm::AffineTransform &transformation);
    // A bezier record of the path (in the element's own coordinates), or none without a path.
    std::optional<SVGRecord> outlineRecord(const SVGAttributes &attributes, const qm::AffineTransform &transformation,
                                           const std::optional<qm::BezierPath> &path);
    std::optional<SVGRecord> ovalOrBezier(const SVGAttributes &attributes, const qm::AffineTransform &transformation,
                                          const qm::Rect &rect);
    double length(const SVGAttributes &attributes, const char *name, double reference) const;

    // Paint (SVGImporterPresentation.cpp): the records of the clip step, then the record.
    void parseAttributes(const SVGAttributes &attributes, SVGRecord record, const qm::AffineTransform &transformation,
                         SVGRecordList &out);

    // Gradients (SVGImporterGradients.cpp). A coordinate as written: its value (a fraction
    // for percentages) and whether it was a percentage.
    struct Coordinate {
        double value = 0;
        bool percent = false;
    };
    static Coordinate readCoordinate(const SVGAttributes &attributes, const char *name,
                                     std::optional<Coordinate> missing = {});
    qm::Point gradientPoint(const Coordinate &x, const Coordinate &y, bool boundingBox, const qm::Rect &box,
                            const qm::AffineTransform &gradientTransform) const;
    void parseGradient(const QString &fill, SVGRecord &record, double alpha);
    SVGXMLNode *resolveGradientDependences(SVGXMLNode *gradient, SVGAttributes &attributes);
    void parseLinearGradient(SVGXMLNode *gradient, const SVGAttributes &attributes, SVGRecord &record, double alpha);
    void parseRadialGradient(SVGXMLNode *gradient, const SVGAttributes &attributes, SVGRecord &record, double alpha);
    void registerGradient(SVGXMLNode *gradient, const SVGAttributes &attributes, double alpha);
    qm::Rect ownBounds(const SVGRecord &record) const;

    // Clip paths and clip groups (SVGImporterClipping.cpp).
    void setClipTo(const std::optional<QString> &clipID, const SVGRecord *record,
                   const qm::AffineTransform &transformation, SVGRecordList &out);
    // The clip path's outline, empty when it clips everything away; none when the id names
    // no clip path, which clips nothing.
    std::optional<qm::BezierPath> parseClip(const QString &clipID, const qm::Rect &bounds,
                                            const qm::AffineTransform &transformation);
    static void setClipOutline(SVGRecord &clip, std::optional<qm::BezierPath> outline);
    std::optional<qm::BezierPath> parseClipNode(SVGXMLNode *node, const qm::AffineTransform &transformation);
    std::optional<QString> clipOfNode(const SVGXMLNode *node) const;
    std::optional<QString> getCommonClipNameInGroup(const SVGXMLNode *group) const;
    bool clipUsesBoundingBox(const QString &clipID) const;
    // Whether the clip all of a group's children share is the same clip for each of them.
    bool canHoistClip(const SVGXMLNode *group, const QString &clipID) const;
    // The bounds of the drawables from index first on, in the space of the transformation.
    qm::Rect contentBounds(const SVGRecordList &records, size_t first, const qm::AffineTransform &transformation) const;
    QString clipKey(const QString &clipID, const qm::Rect &bounds, const qm::AffineTransform &transformation) const;
    // Whether a reference to that clip path may be followed now (not a cycle, not too deep).
    bool canFollowClip(const QString &clipID) const;

    // Text (SVGImporterText.cpp).
    void parseTextNode(SVGXMLNode *node, const SVGAttributes &attributes, qm::Point &pen,
                       const qm::AffineTransform &transformation, SVGRecordList &out);
    void resolveTextReferencesIn(SVGXMLNode *element);
    void normalizeTextSpaces(SVGXMLNode *text);
    double measureRun(const QString &run, const SVGRecord &record);
    // One piece of a text run at the pen, which moves on by its advance.
    void parseTextRun(const QString &run, const SVGAttributes &attributes, qm::Point &pen,
                      const qm::AffineTransform &transformation, SVGRecordList &out);
    // A text chunk starts at each absolute x; its first run's anchor places all its runs.
    void startTextChunk(SVGRecordList &out);
    void finishTextChunk(SVGRecordList &out);

    // Containers (SVGImporterContainers.cpp).
    void parseGroupNode(SVGXMLNode *node, const SVGAttributes &attributes, const qm::AffineTransform &transformation,
                        SVGRecordList &out);
    void parseSwitchNode(SVGXMLNode *node, const SVGAttributes &attributes, const qm::AffineTransform &transformation,
                         SVGRecordList &out);
    void parseNestedSVG(SVGXMLNode *node, const SVGAttributes &attributes, const qm::AffineTransform &transformation,
                        SVGRecordList &out);
    void parseUseNode(SVGXMLNode *node, const SVGAttributes &attributes, const qm::AffineTransform &transformation,
                      SVGRecordList &out);
    void parseSymbolNode(SVGXMLNode *node, const SVGAttributes &inherited, const qm::AffineTransform &transformation,
                         SVGRecordList &out);
    // A group start record, a clip record of the viewport (the size at the origin mapped by the
    // transformation), the content and the end record; with the tables, the colour and
    // gradient table records first.
    void clipToViewport(const qm::Size &size, const qm::AffineTransform &transformation, bool withTables,
                        const std::function<void()> &content, SVGRecordList &out);
    // A group start record, its clip record when clipped, the content and the end record.
    void wrapInGroup(const QString &id, const SVGAttributes &attributes, const std::optional<QString> &clip,
                     const qm::AffineTransform &clipTransformation, const std::function<void()> &content,
                     SVGRecordList &out);

    std::unique_ptr<SVGXMLDocument> m_xmlDocument;
    SVGPathParser m_pathParser;
    std::shared_ptr<SVGColorTable> m_colorNames;
    std::shared_ptr<SVGGradientTable> m_gradientNames;
    QHash<QString, SVGXMLNode *> m_nodesForIDs;
    // Computed clip paths by id, transformation and reference size.
    std::map<QString, std::optional<qm::BezierPath>> m_clipPathNames;
    ClipState m_clip;
    qm::Size m_svgSize;
    qm::Size m_currentSize;
    QString m_svgTitle;
    QString m_parseError;
    unsigned long m_colorCounter = 0;

    // The weight of a record as kMaxUseWeight counts it.
    static qint64 weightOf(const SVGRecord &record);
    // Adds the weight of the records made since the last call, and extra, to the use
    // expansion's weight when a use is being expanded. False once the document is refused.
    bool weighUseExpansion(const SVGRecordList &out, qint64 extra = 0);

    // Guards against hostile files.
    int m_walkDepth = 0;
    qint64 m_useWeight = 0;
    size_t m_weighedRecords = 0;
    QString m_refusal;
    // Embedded images by their href (null for one that cannot be read), decoded once, and
    // the pixels they hold.
    QHash<QString, std::shared_ptr<const qm::Image>> m_embeddedImages;
    qint64 m_embeddedPixels = 0;
    // Text run widths by run and font, measured once.
    QHash<QString, double> m_runWidths;
    std::set<const SVGXMLNode *> m_usesInProgress;
    std::set<QString> m_clipsInProgress;
    qsizetype m_textBudget = 0;
    // Path points read so far, and whether the document's limit was reported.
    qint64 m_pathPoints = 0;
    bool m_pathPointsReported = false;
    // The points the next path may hold; 0 (reported once) past the document's limit.
    qint64 pathPointAllowance();
    // Counts the path's points and reports a path cut at its limit.
    void countPathPoints(const std::optional<qm::BezierPath> &path, bool truncated, const SVGAttributes &attributes);
    // The records of the text chunk being read (from first on), their advance and the anchor.
    struct TextChunk {
        size_t first = 0;
        double width = 0;
        std::optional<QString> anchor;
        bool hasAnchor = false;
    };
    TextChunk m_textChunk;
    // x and y lists of the text levels being read, innermost last, and how many of their
    // characters were placed.
    struct TextPositions {
        QList<double> x, y, dx, dy;
        qsizetype next = 0;
    };
    std::vector<TextPositions> m_textPositions;
    // Moves the pen for the character at the index of the lists; an x value starts a chunk.
    void placeCharacter(const TextPositions &positions, qsizetype index, qm::Point &pen, SVGRecordList &out);
};
