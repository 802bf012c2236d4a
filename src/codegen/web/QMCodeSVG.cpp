/*
 * Writes a canvas as one SVG 1.1 document. Creation gathers the inputs, swapping in a flattened
 * copy when the canvas holds symbols; generate() then walks the group tree for blend mode
 * warnings, for the definitions (gradients, patterns, shadow filters) and for the drawing itself.
 * Definitions and drawing meet only through ids, which both build from the file stem and the
 * item's identifier, so the stem must be settled before generate() runs. Coordinates are turned
 * into document points with an offset that depends on whether the graphic sits inside an element
 * with a transform of its own.
 */
#include "codegen/web/QMCodeSVG.h"

#include <cmath>

#include "codegen/web/QMCodeSVGCircle.h"
#include "codegen/web/QMCodeSVGColor.h"
#include "codegen/web/QMCodeSVGPath.h"
#include "codegen/web/QMCodeSVGPolygon.h"
#include "codegen/web/QMCodeSVGRect.h"
#include "codegen/web/QMCodeSVGStyle.h"
#include "codegen/web/QMCodeSVGText.h"
#include "document/QMCanvas.h"
#include "document/QMCanvasClone.h"
#include "foundation/BezierPathGeometry.h"
#include "foundation/StringAdditions.h"
#include "graphics/QMBezier.h"
#include "graphics/QMGroup.h"
#include "graphics/QMOval.h"
#include "graphics/QMPathGraphic.h"
#include "graphics/QMPolygon.h"
#include "graphics/QMRoundedRectangle.h"
#include "graphics/QMSymbol.h"
#include "library/QMGradient.h"
#include "library/QMImage.h"
#include "library/QMLibrary.h"
#include "library/QMShadow.h"
#include "platform/NumberFormatter.h"

using qm::Point;

namespace {

// Gives null both for an empty item and for a library item of another kind, so callers need just
// one test.
const QMShadow *shadowOf(const QMLibraryItemPtr &item)
{
    return dynamic_cast<const QMShadow *>(item.get());
}

QString escaped(const QString &text)
{
    return qm::sanitizedLiteralStringForSVG(text);
}

QMCodeSVG::Inputs inputsFor(const std::shared_ptr<QMCanvas> &canvas, const std::shared_ptr<QMLibrary> &library)
{
    QMCodeSVG::Inputs inputs{nullptr, canvas, {}, library};
    bool hasSymbol = false;
    if (canvas)
        for (const QMGraphic::Ptr &graphic : canvas->allShapesAndGroupsAndFramesOuterFirst())
            if (dynamic_cast<QMSymbol *>(graphic.get())) {
                // One symbol is enough to need the flattened copy, so the search stops here.
                hasSymbol = true;
                break;
            }
    if (hasSymbol) {
        // Symbols draw as their content: the document comes from a flattened copy.
        std::shared_ptr<QMCanvasClone> clone =
            QMCanvasClone::cloneOfCanvas(*canvas, nullptr, {}, true, canvas->owningDocument());
        // Canvas and library are replaced together or not at all: the graphics of the copy belong
        // with the library of the copy.
        if (clone && clone->canvas() && clone->library()) {
            inputs.clone = clone;
            // The aliasing constructor shares ownership of the clone while pointing at its canvas,
            // so holding the canvas or the library keeps the whole clone alive.
            inputs.canvas = std::shared_ptr<QMCanvas>(clone, clone->canvas());
            inputs.library = std::shared_ptr<QMLibrary>(clone, clone->library());
        }
    }
    if (inputs.canvas) {
        // Taken after the possible swap, so the set holds the graphics of the canvas that will be
        // drawn. Pointers from the original canvas would match nothing in the copy.
        const auto graphics = inputs.canvas->allNonHiddenGraphics();
        inputs.selection = QMCode::GraphicSet(graphics.begin(), graphics.end());
    }
    return inputs;
}

} // namespace

// ---- Creation ---------------------------------------------------------------------------------

std::shared_ptr<QMCodeSVG> QMCodeSVG::codeForCanvas(const std::shared_ptr<QMCanvas> &canvas, const GraphicSet &,
                                                    const std::shared_ptr<QMLibrary> &library)
{
    if (!canvas || !library)
        return nullptr;
    return std::make_shared<QMCodeSVG>(inputsFor(canvas, library));
}

void QMCodeSVG::install()
{
    QMCode::registerGeneratorClass(generatorClassName(), &QMCodeSVG::allIdentifierSuffixes);
    // The request's selection is passed on but has no effect: codeForCanvas leaves that parameter
    // unnamed, and inputsFor selects all non-hidden graphics instead.
    QMCode::registerMaker(kTarget, [](const Request &request) -> std::shared_ptr<QMCode> {
        return codeForCanvas(request.canvas, request.selection, request.library);
    });
}

QMCodeSVG::QMCodeSVG(const Inputs &inputs)
    : QMCode(inputs.canvas, inputs.selection, inputs.library), m_canvasClone(inputs.clone)
{
    setResources({});
    setFileStem(canvas() ? canvas()->identifier() : QString());
    if (canvas()) {
        const Point origin = canvas()->origin();
        // The vertical part is measured from the canvas height, since the canvas counts y upwards
        // and SVG downwards. A canvas 200 high with its origin at (10, 30) gives the offset (10,
        // 170).
        m_rootOffset = Point(origin.x, canvas()->height() - origin.y);
    }
}

QMCodeSVG::~QMCodeSVG() = default;

// The stem is the id of the svg element and the prefix of the ids inside it. Text that is already
// generated keeps the old stem.
void QMCodeSVG::setFileStem(const QString &stem)
{
    m_fileStem = stem.isEmpty() ? defaultFileStem() : stem;
}

// Returns one stem for each identifier, in the same order. Names are compared without regard to
// case, so "Icon", "icon", "Icon" become "Icon", "icon-2", "Icon-3", which also stay apart on a
// file system that ignores case.
QStringList QMCodeSVG::distinctFileStems(const QStringList &identifiers)
{
    QStringList stems;
    QSet<QString> taken;
    for (const QString &identifier : identifiers) {
        const QString base = identifier.isEmpty() ? defaultFileStem() : identifier;
        QString stem = base;
        // Each try starts again from the base, so the numbers do not pile up as in "Icon-2-3".
        for (int n = 2; taken.contains(stem.toLower()); ++n)
            stem = base + QStringLiteral("-%1").arg(n);
        taken.insert(stem.toLower());
        stems.append(stem);
    }
    return stems;
}

// ---- Numbers ----------------------------------------------------------------------------------

QString QMCodeSVG::prettyFloat2(double value)
{
    // NaN and infinity have no form that an SVG number may take, so they are written as 0.
    if (!std::isfinite(value))
        value = 0;
    QString s = qm::NumberFormatter::qformat("%.2f", value);
    // Two decimals are printed at first, then trailing zeros go: 1.25 stays, 1.50 becomes 1.5, and
    // 2.00 becomes 2.0 and then 2. The second chop takes the point along with the zero.
    if (s.endsWith(QLatin1Char('0'))) {
        s.chop(1);
        if (s.endsWith(QLatin1Char('0')))
            s.chop(2);
    }
    return s;
}

QString QMCodeSVG::prettyFloat3(double value)
{
    if (!std::isfinite(value))
        value = 0;
    QString s = qm::NumberFormatter::qformat("%1.3f", value);
    // The longest ending is tested first: 2.000 becomes 2, 0.500 becomes 0.5 and 0.250 becomes
    // 0.25. If the test for two zeros came first, 2.000 would end as 2.0.
    if (s.endsWith(QLatin1String(".000")))
        s.chop(4);
    else if (s.endsWith(QLatin1String("00")))
        s.chop(2);
    else if (s.endsWith(QLatin1Char('0')))
        s.chop(1);
    return s;
}

QString QMCodeSVG::blendModeToString(int blendMode)
{
    // The position in the table is the mode number, so the order must not change: 0 is Normal, 1
    // Multiply, 16 Clear. A number outside the table gives an empty string.
    static const char *const names[] = {
        "Normal",          "Multiply",         "Screen",           "Overlay",         "Darken",
        "Lighten",         "Color Dodge",      "Color Burn",       "Soft Light",      "Hard Light",
        "Difference",      "Exclusion",        "Hue",              "Saturation",      "Color",
        "Luminosity",      "Clear",            "Copy",             "Source In",       "Source Out",
        "Source Atop",     "Destination Over", "Destination In",   "Destination Out", "Destination Atop",
        "XOR",             "Plus Darker",      "Plus Lighter"};
    if (blendMode < 0 || blendMode >= int(std::size(names)))
        return {};
    return QStringLiteral("Blend Mode ") + QLatin1String(names[blendMode]);
}

// ---- Ids and coordinates ----------------------------------------------------------------------

QString QMCodeSVG::identifierOfThing(const QMGraphic &graphic) const
{
    // The id is returned raw. Code that puts it into markup passes it through escaped(), while the
    // sets and maps of this class keep it unescaped, so lookups must use the raw form too.
    return m_fileStem + QLatin1Char('-') + graphic.identifier();
}

QString QMCodeSVG::identifierOfThing(const QMLibraryItem &item) const
{
    return m_fileStem + QLatin1Char('-') + item.identifier();
}

namespace {

bool isRoot(const QMGraphic *graphic)
{
    const auto *group = dynamic_cast<const QMGroup *>(graphic);
    return group && group->isRootGroup();
}

// The root group is left out because no element is opened for it, so there is nothing that could
// carry its transform.
bool needsOwnTransformation(const QMGraphic *graphic)
{
    const auto *rectangular = dynamic_cast<const QMRectangularGraphic *>(graphic);
    return rectangular && !isRoot(graphic) && rectangular->needsTransformation();
}

} // namespace

Point QMCodeSVG::parentSpaceOffsetOfGraphic(const QMGraphic &graphic) const
{
    // A transformed ancestor has already moved the coordinate origin with its translate, so adding
    // the root offset again would shift the graphic twice. One such ancestor at any level below
    // the root is enough.
    for (const QMGraphic *g = graphic.group(); g && !isRoot(g); g = g->group())
        if (needsOwnTransformation(g))
            return {};
    return m_rootOffset;
}

Point QMCodeSVG::spaceOffsetOfGraphic(const QMGraphic &graphic) const
{
    // A graphic with its own transform is drawn around its own anchor, so its points need no
    // offset. Its anchor, however, is placed with the parent's offset, which is why the two
    // methods are separate.
    if (needsOwnTransformation(&graphic))
        return {};
    return parentSpaceOffsetOfGraphic(graphic);
}

QString QMCodeSVG::line(const QString &text) const
{
    // Empty text adds no line at all, so a graphic that yields no markup leaves no blank line
    // behind.
    if (text.isEmpty())
        return {};
    return indentString() + text + QLatin1Char('\n');
}

// ---- Document ---------------------------------------------------------------------------------

void QMCodeSVG::generate()
{
    // Results of an earlier run must go first: a shadow id left in m_usedShadows would make the
    // definitions pass skip a filter that the new text still refers to.
    m_identificators = {};
    m_gradientsAndImages.clear();
    m_usedShadows.clear();
    setIndentString({});
    // Without a canvas or a root group no resource is added, not even an empty document.
    if (!canvas() || !canvas()->rootGroup())
        return;
    const QMGroup &root = *canvas()->rootGroup();

    QString text;
    text += line(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    text += line(QStringLiteral("<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" "
                                "\"http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd\">"));
    // The arguments are filled in by a single call, so a percent sign with a digit inside the stem
    // is not taken for a placeholder.
    text += line(QStringLiteral("<svg version=\"1.1\" xmlns=\"http://www.w3.org/2000/svg\" "
                                "xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"%1\" height=\"%2\"  "
                                "xml:space=\"preserve\" id=\"%3\">")
                     .arg(prettyFloat2(canvas()->width()), prettyFloat2(canvas()->height()), escaped(m_fileStem)));
    indent();
    text += line(QStringLiteral("<!-- Generated by Quillmark (https://quillmark.app) -->"));

    warnOfBlendModesInGroup(root);
    // Built before the defs tag is written, because declareImage() raises m_requiresMediaQuery on
    // the way, and that flag decides whether the tag and the style block are needed.
    QString definitions;
    QMLibrary *lib = library();
    if (lib && (!lib->gradients().empty() || !lib->shadows().empty() || !lib->images().empty())) {
        indent();
        definitions = declarationOfDefinitionsInGroup(root);
        dedent();
    }
    if (m_requiresMediaQuery || !definitions.isEmpty()) {
        text += line(QStringLiteral("<defs>"));
        if (m_requiresMediaQuery) {
            indent();
            text += resolutionStyleBlock();
            dedent();
        }
        text += definitions;
        text += line(QStringLiteral("</defs>"));
    }
    // Comes after the definitions pass, which by now has recorded under each graphic's id the name
    // of its gradient or pattern.
    text += drawingOfContentOfGroup(root);
    dedent();
    text += line(QStringLiteral("</svg>"));
    addResource(mainResource(), text);
}

QString QMCodeSVG::resolutionStyleBlock()
{
    QString text;
    // Indents by a fixed level of four spaces each and bypasses line(), so the current indent
    // string has no influence on these rows.
    const auto at = [&](int level, const char *row) {
        text += QString(4 * level, QLatin1Char(' ')) + QLatin1String(row) + QLatin1Char('\n');
    };
    // The CDATA section keeps an XML parser from reading characters of the style sheet as markup.
    at(2, "<style type=\"text/css\"><![CDATA[");
    at(3, "@media all {");
    // The double-resolution images are hidden by default and shown again by the query below. That
    // later rule wins because both selectors weigh the same.
    at(4, "image.highRes_resource {display:none}");
    at(3, "}");
    at(3, "@media only screen and (-webkit-min-device-pixel-ratio: 2),");
    at(3, "       only screen and (min--moz-device-pixel-ratio: 2),");
    at(3, "       only screen and (-o-min-device-pixel-ratio: 2/1),");
    at(3, "       only screen and (min-device-pixel-ratio: 2),");
    at(3, "       only screen and (min-resolution: 2dppx) {");
    at(4, "image.lowRes_resource  {display:none}");
    at(4, "image.highRes_resource {display:inline}");
    at(3, "}");
    at(2, "]]></style>");
    return text;
}

// ---- Definitions ------------------------------------------------------------------------------

QString QMCodeSVG::declarationOfDefinitionsInGroup(const QMGroup &group)
{
    QString text;
    // Writes a filter once per shadow and kind: ten graphics sharing one outer shadow get a single
    // filter. The suffix keeps the inner and outer filters of the same shadow apart. The two
    // declaration methods enter the id in m_usedShadows themselves.
    const auto shadowDeclaration = [&](const QMLibraryItemPtr &item, bool inner) {
        const QMShadow *shadow = shadowOf(item);
        if (!shadow)
            return;
        const QString id = identifierOfThing(*shadow) + (inner ? QStringLiteral("-inner") : QStringLiteral("-outer"));
        if (m_usedShadows.contains(id))
            return;
        text += inner ? declarationOfInnerShadow(*shadow) : declarationOfOuterShadow(*shadow);
    };
    for (const QMGraphic::Ptr &child : group.shapesAndGroups()) {
        // Groups are entered whether selected or not, since the drawing also visits the children
        // of an unselected group. A group's own shadow is always declared as an outer one,
        // matching the filter reference written for it.
        if (const auto *childGroup = dynamic_cast<const QMGroup *>(child.get())) {
            shadowDeclaration(childGroup->shadow(), false);
            text += declarationOfDefinitionsInGroup(*childGroup);
            continue;
        }
        auto *path = dynamic_cast<QMPathGraphic *>(child.get());
        if (!path || !isSelected(path))
            continue;
        const qm::Rect r = path->rectInOutermostUntransformedGraphic_ShapeSpace();
        const Point offset = spaceOffsetOfGraphic(*path);
        const auto place = [&](Point p) { return documentPoint(p, offset); };
        if (path->isFillGradient()) {
            if (const auto *gradient = dynamic_cast<const QMGradient *>(path->fill().get())) {
                // The path's identifier is part of the name because the coordinates are worked out
                // for this one shape: two paths filled with the same gradient need two
                // definitions.
                const QString name = identifierOfThing(*gradient) + QLatin1Char('-') + path->identifier();
                // The stored gradient centres count from the middle of the shape. For a rectangle
                // at (10, 20) of 100 by 40 the middle is (60, 40), so a start centre of (-50, 0)
                // lands on (10, 40), before the conversion to document points.
                const Point c(r.origin.x + r.size.width * 0.5, r.origin.y + r.size.height * 0.5);
                const auto at = [&](Point p) { return Point(c.x + p.x, c.y + p.y); };
                // Type 2 runs between two stored points, type 1 between two circles, and other
                // values take the ends of the line from the drawn outline and the fill angle.
                switch (path->fillGradientType()) {
                case 2:
                    text += declareTwoPointGradient(*gradient, name, place(at(path->fillGradientStartCenter())),
                                                    place(at(path->fillGradientEndCenter())));
                    break;
                case 1:
                    text += declareRadialGradient(*gradient, name, place(at(path->fillGradientStartCenter())),
                                                  path->fillGradientStartRadius(),
                                                  place(at(path->fillGradientEndCenter())),
                                                  path->fillGradientEndRadius(), *path);
                    break;
                default: {
                    Point left, right;
                    if (const auto drawing = drawingPathInOutermostUntransformedGraphicSpaceForGraphic(*path))
                        qm::getLeftMostPoint(*drawing, &left, &right, path->fillGradientAngle());
                    text += declareTwoPointGradient(*gradient, name, place(left), place(right));
                    break;
                }
                }
                // Keyed by the graphic and not by the gradient, since the name differs from
                // graphic to graphic.
                m_gradientsAndImages.insert(identifierOfThing(*path), name);
                m_identificators.insert(name);
            }
        } else if (path->isFillImage()) {
            auto image = std::dynamic_pointer_cast<QMImage>(path->fill());
            if (image) {
                const QString name = identifierOfThing(*image) + QLatin1Char('-') + path->identifier();
                const double offsetX = path->fillPatternOffsetX(), offsetY = path->fillPatternOffsetY();
                switch (path->fillPatternType()) {
                case 0: {
                    // A pattern starts at its top-left corner, while the shape space counts y
                    // upwards, so the image height is added to reach the top edge. With the
                    // rectangle at y 20, an offset of 5 and an image 30 high, that edge is at 55.
                    const Point p = place(Point(r.origin.x + offsetX, r.origin.y + offsetY + image->size().height));
                    text += declarePatternOfSingleImage(image, name, p.x, p.y, path->width(), path->height());
                    break;
                }
                case 1: {
                    // No image height is added here: the tile repeats at every image height, so
                    // its bottom edge fixes the same grid as its top edge.
                    const Point p = place(Point(r.origin.x + offsetX, r.origin.y + offsetY));
                    text += declarePatternOfImage(image, name, p.x, p.y);
                    break;
                }
                default: {
                    // The offsets count from the origin of the shape space and not from the
                    // rectangle, so neighbouring graphics with equal offsets share one continuous
                    // grid.
                    const Point p = place(Point(offsetX, offsetY));
                    text += declarePatternOfImage(image, name, p.x, p.y);
                    break;
                }
                }
                m_gradientsAndImages.insert(identifierOfThing(*path), name);
                m_identificators.insert(name);
            }
        }
        // Of the five shadows only the two inner ones ask for the inner filter; a stroke shadow is
        // treated as an outer one.
        shadowDeclaration(path->fillOuterShadow(), false);
        shadowDeclaration(path->strokeShadow(), false);
        shadowDeclaration(path->fillInnerShadow(), true);
        shadowDeclaration(path->textOuterShadow(), false);
        shadowDeclaration(path->textInnerShadow(), true);
    }
    return text;
}

void QMCodeSVG::warnOfBlendModesInGroup(const QMGroup &group)
{
    for (const QMGraphic::Ptr &child : group.shapesAndGroups()) {
        const auto *childGroup = dynamic_cast<const QMGroup *>(child.get());
        if (!childGroup)
            continue;
        const int mode = childGroup->blendMode();
        // Mode 0 needs no export, and mode 16 is expressed in the drawing by hiding the group, so
        // neither calls for a warning.
        if (mode != 0 && mode != 16)
            addWarningWithMessage(QStringLiteral("Unable to export: %1.").arg(blendModeToString(mode)), {child}, false);
        warnOfBlendModesInGroup(*childGroup);
    }
}

// The ends are expected as finished document points, because userSpaceOnUse makes the gradient
// read them in the coordinates of the element it fills.
QString QMCodeSVG::declareTwoPointGradient(const QMGradient &gradient, const QString &name, Point start, Point end)
{
    QString text = line(QStringLiteral("<linearGradient id=\"%1\" x1=\"%2\" y1=\"%3\" x2=\"%4\" y2=\"%5\" "
                                       "gradientUnits=\"userSpaceOnUse\" >")
                            .arg(escaped(name), prettyFloat2(start.x), prettyFloat2(start.y), prettyFloat2(end.x),
                                 prettyFloat2(end.y)));
    indent();
    // Without colour data the element is still written, without stops, so that references to its
    // id resolve.
    if (gradient.nsGradient())
        text += gradientStops(*gradient.nsGradient());
    dedent();
    text += line(QStringLiteral("</linearGradient>"));
    return text;
}

QString QMCodeSVG::gradientStops(const qm::Gradient &gradient)
{
    QString text;
    for (std::size_t i = 0; i < gradient.colors.size(); ++i) {
        const qm::Color color = gradient.colors[i];
        // A colour without a matching location is put at the end of the gradient.
        const double location = i < gradient.locations.size() ? gradient.locations[i] : 1.0;
        double opacity = 1.0;
        // SVG keeps the alpha of a stop in an attribute of its own, so the colour text and the
        // opacity come back separately.
        const QString colorText = QMCodeSVGColor::codeForColor(color, *this, &opacity);
        text += line(QStringLiteral("<stop offset=\"%1\" stop-color=\"%2\" stop-opacity=\"%3\" />")
                         .arg(prettyFloat2(location), colorText, prettyFloat2(opacity)));
    }
    return text;
}

// SVG 1.1 knows one circle and a focal point, while the source has a start and an end circle. The
// larger circle becomes the SVG circle, and the smaller one is expressed by moving the focal point
// and squeezing the stops outwards.
QString QMCodeSVG::declareRadialGradient(const QMGradient &gradient, const QString &name, Point startCenter,
                                         double startRadius, Point endCenter, double endRadius,
                                         const QMGraphic &graphic)
{
    // The points are document points (y down); the geometry below needs no orientation.
    const bool reversed = startRadius > endRadius;
    const Point c = reversed ? startCenter : endCenter;
    const Point f = reversed ? endCenter : startCenter;
    // Negative radii count as 0, so the larger radius is never below the smaller one.
    const double bigR = std::max(0.0, reversed ? startRadius : endRadius);
    const double smallR = std::max(0.0, reversed ? endRadius : startRadius);
    // Equal radii put the cone's apex at infinity: the focal point stays at the centre. Two
    // equal circles at one centre span no cone at all, and the canvas draws nothing.
    const bool degenerate = bigR - smallR < 0.001;
    const bool empty = degenerate && std::hypot(c.x - f.x, c.y - f.y) < 0.001;
    // The focal point is the apex of the cone through both circles. With radius 10 at (0, 0) and
    // radius 50 at (20, 0), k is 50 / 40 = 1.25 and the focal x is 20 - 20 * 1.25 = -5.
    const double k = degenerate ? 0 : bigR / (bigR - smallR);
    const Point focal(c.x + (f.x - c.x) * k, c.y + (f.y - c.y) * k);
    QString text = line(QStringLiteral("<radialGradient id=\"%1\" cx=\"%2\" cy=\"%3\"  r=\"%4\" fx=\"%5\" fy=\"%6\" "
                                       "gradientUnits=\"userSpaceOnUse\" >")
                            .arg(escaped(name), prettyFloat2(c.x), prettyFloat2(c.y), prettyFloat2(bigR),
                                 prettyFloat2(focal.x), prettyFloat2(focal.y)));
    // True when the small circle sticks out of the large one. With radii 10 and 50, centres 20
    // apart give 30 and pass, while centres 45 apart give 55 and warn.
    if (std::hypot(c.x - f.x, c.y - f.y) + smallR > bigR)
        addWarningWithMessage(QStringLiteral("Gradient focal point out of containing circle will be moved into it."),
                              {pointerOf(const_cast<QMGraphic *>(&graphic))}, true);
    indent();
    if (const auto &g = gradient.nsGradient()) {
        const std::size_t n = g->colors.size();
        for (std::size_t i = 0; i < n; ++i) {
            // When the start circle is the larger one, the stops are read backwards and mirrored,
            // so rising locations stay rising: 0, 0.3, 1 becomes 0, 0.7, 1. The offset then begins
            // at the rim of the small circle: with radii 10 and 50, location 0 lands at 0.2, 0.5
            // at 0.6 and 1 at 1.
            const std::size_t index = reversed ? n - 1 - i : i;
            double location = index < g->locations.size() ? g->locations[index] : 1.0;
            if (reversed)
                location = 1 - location;
            // Without a ring between the circles every stop sits on the outer one.
            const double offset = bigR < 0.001 ? location
                                  : degenerate  ? 1.0
                                                : location * (bigR - smallR) / bigR + smallR / bigR;
            double opacity = 1.0;
            const QString colorText = QMCodeSVGColor::codeForColor(g->colors[index], *this, &opacity);
            // Full transparency in all stops gives a fill that paints nothing, as on the canvas.
            if (empty)
                opacity = 0;
            text += line(QStringLiteral("<stop offset=\"%1\" stop-color=\"%2\" stop-opacity=\"%3\" />")
                             .arg(prettyFloat3(offset), colorText, prettyFloat2(opacity)));
        }
    }
    dedent();
    text += line(QStringLiteral("</radialGradient>"));
    return text;
}

// The corner is rounded to whole units, halves going up, so 12.5 becomes 13. The view box repeats
// the tile size, which keeps the content at its natural scale, and anything beyond the tile is cut
// off.
QString QMCodeSVG::declarePattern(const std::shared_ptr<QMImage> &image, const QString &name, double x, double y,
                                  double width, double height)
{
    // x and y are document coordinates of the tile's top-left corner.
    QString text = line(QStringLiteral("<pattern id=\"%1\" x=\"%2\" y=\"%3\" width=\"%4\" height=\"%5\" "
                                       "patternUnits=\"userSpaceOnUse\" viewBox=\"0 0 %4 %5\">")
                            .arg(escaped(name), prettyFloat2(std::floor(x + 0.5)), prettyFloat2(std::floor(y + 0.5)),
                                 prettyFloat2(width), prettyFloat2(height)));
    addToResourcesImage(image);
    indent();
    text += declareImage(*image);
    dedent();
    text += line(QStringLiteral("</pattern>"));
    return text;
}

QString QMCodeSVG::declarePatternOfImage(const std::shared_ptr<QMImage> &image, const QString &name, double offsetX,
                                         double offsetY)
{
    const qm::Size size = image->size();
    // A tile of exactly the image size makes the copies meet edge to edge.
    return declarePattern(image, name, offsetX, offsetY, size.width, size.height);
}

QString QMCodeSVG::declarePatternOfSingleImage(const std::shared_ptr<QMImage> &image, const QString &name,
                                               double offsetX, double offsetY, double graphicWidth,
                                               double graphicHeight)
{
    // A pattern always repeats, so a single image gets a tile twice as large as the graphic. For a
    // graphic of 100 by 50 the next copy starts 200 further right or 100 further down, which keeps
    // it out of sight unless the offset is large.
    return declarePattern(image, name, offsetX, offsetY, graphicWidth * 2, graphicHeight * 2);
}

QString QMCodeSVG::declareImage(const QMImage &image)
{
    const qm::Size size = image.size();
    QString text = line(QStringLiteral("<image xlink:href=\"%1\" x=\"0\" y=\"0\" width=\"%2\" height=\"%3\" />")
                            .arg(escaped(urlForImage(image, 1, true)), prettyFloat2(size.width),
                                 prettyFloat2(size.height)));
    // The second image has the same width and height and differs only in pixel density. It follows
    // the plain one and therefore covers it when shown. Without the style block that the flag
    // requests, it would be shown at every resolution.
    if (image.hasImageWithScale(2)) {
        m_requiresMediaQuery = true;
        text += line(QStringLiteral("<image xlink:href=\"%1\" x=\"0\" y=\"0\" width=\"%2\" height=\"%3\" "
                                    "class=\"highRes_resource\" />")
                         .arg(escaped(urlForImage(image, 2, true)), prettyFloat2(size.width),
                              prettyFloat2(size.height)));
    }
    return text;
}

QString QMCodeSVG::declarationOfOuterShadow(const QMShadow &shadow)
{
    const QString id = identifierOfThing(shadow) + QStringLiteral("-outer");
    m_identificators.insert(id);
    m_usedShadows.insert(id);
    const qm::Shadow &s = shadow.nsShadow();
    double opacity = 1.0;
    const QString color = QMCodeSVGColor::codeForColor(s.color, *this, &opacity);
    // A shadow without a colour still gets its filter, with an invisible flood, so that references
    // to the id stay valid.
    if (!s.hasColor)
        opacity = 0;
    QString text = line(QStringLiteral("<filter id=\"%1\" filterUnits=\"userSpaceOnUse\">").arg(escaped(id)));
    indent();
    // The standard deviation is half the blur radius: a radius of 10 gives 5.
    text += line(QStringLiteral("<feGaussianBlur stdDeviation=\"%1\" />").arg(prettyFloat2(s.blurRadius * 0.5)));
    // The vertical offset changes sign because SVG counts y downwards: a height of -3 becomes a dy
    // of 3.
    text += line(QStringLiteral("<feOffset dx=\"%1\" dy=\"%2\" result=\"blur\" />")
                     .arg(prettyFloat2(s.offset.width), prettyFloat2(-s.offset.height)));
    // The flood is a plain sheet of the shadow colour. The next step cuts it to the blurred and
    // shifted shape, and the last one lays the graphic on top.
    text += line(QStringLiteral("<feFlood flood-color=\"%1\" flood-opacity=\"%2\" />").arg(color, prettyFloat2(opacity)));
    text += line(QStringLiteral("<feComposite in2=\"blur\" operator=\"in\" result=\"colorShadow\" />"));
    text += line(QStringLiteral("<feComposite in=\"SourceGraphic\" in2=\"colorShadow\" operator=\"over\" />"));
    dedent();
    text += line(QStringLiteral("</filter>"));
    return text;
}

QString QMCodeSVG::declarationOfInnerShadow(const QMShadow &shadow)
{
    const QString id = identifierOfThing(shadow) + QStringLiteral("-inner");
    m_identificators.insert(id);
    m_usedShadows.insert(id);
    const qm::Shadow &s = shadow.nsShadow();
    double opacity = 1.0;
    const QString color = QMCodeSVGColor::codeForColor(s.color, *this, &opacity);
    if (!s.hasColor)
        opacity = 0;
    QString text = line(QStringLiteral("<filter id=\"%1\" filterUnits=\"userSpaceOnUse\">").arg(escaped(id)));
    indent();
    // Only the alpha is blurred, as the colour comes from the flood further down. The offset below
    // names no input and so takes this result.
    text += line(QStringLiteral("<feGaussianBlur in=\"SourceAlpha\" stdDeviation=\"%1\" result=\"blur\"/>")
                     .arg(prettyFloat2(s.blurRadius * 0.5)));
    text += line(QStringLiteral("<feOffset dx=\"%1\" dy=\"%2\"/>")
                     .arg(prettyFloat2(s.offset.width), prettyFloat2(-s.offset.height)));
    // Computes 1.15 times the shape's alpha minus the shifted blur's alpha, which leaves the inner
    // rim. Where the shape is solid and the blur has 0.4, the result is 0.69; deep inside, 1
    // against 1 gives 0. Outside the shape the value falls to zero or below and is clamped to 0.
    text += line(QStringLiteral("<feComposite in2=\"SourceAlpha\" operator=\"arithmetic\" k2=\"-1.15\" k3=\"1.15\" "
                                "result=\"shadowDiff\"/>"));
    text += line(QStringLiteral("<feFlood flood-color=\"%1\" flood-opacity=\"%2\"/>").arg(color, prettyFloat2(opacity)));
    text += line(QStringLiteral("<feComposite in2=\"shadowDiff\" operator=\"in\"/>"));
    // The order is the reverse of the outer shadow's: here the coloured rim goes over the graphic,
    // otherwise the fill would hide it.
    text += line(QStringLiteral("<feComposite in2=\"SourceGraphic\" operator=\"over\"/>"));
    dedent();
    text += line(QStringLiteral("</filter>"));
    return text;
}

// ---- Drawing ----------------------------------------------------------------------------------

QString QMCodeSVG::transformationParameterForGraphic(const QMGraphic &graphic) const
{
    if (!needsOwnTransformation(&graphic))
        return {};
    // The static cast relies on the test above, which has already proved the type.
    const auto *g = static_cast<const QMRectangularGraphic *>(&graphic);
    QStringList parts;
    // Placed with the parent's offset, because a transform attribute is read in the coordinates of
    // the surrounding element.
    const Point anchor = documentPoint(g->anchorInOutermostUntransformedGroup_ShapeSpace(), parentSpaceOffsetOfGraphic(*g));
    if (std::fabs(anchor.x) >= 0.001 || std::fabs(anchor.y) >= 0.001)
        parts << QStringLiteral("translate(%1, %2)").arg(prettyFloat2(anchor.x), prettyFloat2(anchor.y));
    // The sign flips with the y axis, so a rotation of 30 is written as rotate(-30).
    if (std::fabs(g->rotation()) >= 0.001)
        parts << QStringLiteral("rotate(%1)").arg(prettyFloat2(-g->rotation()));
    if (std::fabs(g->scaleX() - 1) >= 0.001 || std::fabs(g->scaleY() - 1) >= 0.001)
        parts << QStringLiteral("scale(%1, %2)").arg(prettyFloat2(g->scaleX()), prettyFloat2(g->scaleY()));
    // SVG applies the list from right to left: scale first, then rotation, then the move to the
    // anchor, so both turn and scale happen around the anchor. The outer spaces let callers append
    // the result directly to a tag.
    return QStringLiteral(" transform=\"%1\" ").arg(parts.join(QLatin1Char(' ')));
}

QString QMCodeSVG::drawingOfContentOfGroup(const QMGroup &group)
{
    QString text;
    // The root and unselected groups get no element of their own, yet their children are still
    // visited.
    const bool opens = !group.isRootGroup() && isSelected(&group);
    if (opens) {
        QString open = QStringLiteral("<g id=\"%1\"").arg(escaped(identifierOfThing(group)));
        // The reference uses the id of the clip graphic, the same one that
        // declarationOfGroupClip() gives to the clipPath element.
        if (group.clip())
            open += QStringLiteral(" clip-path=\"url(#%1)\"").arg(escaped(identifierOfThing(*group.clip())));
        if (group.alpha() != 1)
            open += QStringLiteral(" opacity=\"%1\"").arg(prettyFloat2(group.alpha()));
        if (const QMShadow *shadow = shadowOf(group.shadow()))
            open += QStringLiteral(" filter=\"url(#%1-outer)\"").arg(escaped(identifierOfThing(*shadow)));
        // Mode 16 clears what it covers, which SVG 1.1 cannot express here, so the group is
        // written but not displayed.
        if (group.blendMode() == 16)
            open += QStringLiteral(" display=\"none\"");
        open += transformationParameterForGraphic(group) + QLatin1Char('>');
        text += line(open);
        m_identificators.insert(identifierOfThing(group));
        indent();
        if (group.clip())
            text += declarationOfGroupClip(group);
    }
    for (const QMGraphic::Ptr &child : group.shapesAndGroups()) {
        if (const auto *childGroup = dynamic_cast<const QMGroup *>(child.get())) {
            text += drawingOfContentOfGroup(*childGroup);
            continue;
        }
        // The clip graphic only shapes the group and must not appear as a drawing of its own.
        if (!isSelected(child.get()) || child.get() == group.clip())
            continue;
        if (dynamic_cast<const QMPathGraphic *>(child.get()))
            text += drawingOfPathGraphic(*child);
        // The id is recorded even for a child that is no path graphic and so writes nothing.
        m_identificators.insert(identifierOfThing(*child));
    }
    if (opens) {
        dedent();
        text += line(QStringLiteral("</g>"));
    }
    return text;
}

QString QMCodeSVG::declarationOfGroupClip(const QMGroup &group)
{
    if (!group.clip())
        return {};
    const QString id = identifierOfThing(*group.clip());
    m_identificators.insert(id);
    QString text = line(QStringLiteral("<clipPath id=\"%1\">").arg(escaped(id)));
    indent();
    // Type 3 is the value used for a shape inside a clipPath; the visible drawing uses 0, 1 and 2.
    text += line(declarationsOfGraphic(*group.clip(), 3));
    dedent();
    text += line(QStringLiteral("</clipPath>"));
    return text;
}

QString QMCodeSVG::drawingOfPathGraphic(const QMGraphic &graphic)
{
    const auto &path = static_cast<const QMPathGraphic &>(graphic);
    const QMShadow *outer = shadowOf(path.fillOuterShadow());
    const QMShadow *inner = shadowOf(path.fillInnerShadow());
    const QMShadow *stroke = shadowOf(path.strokeShadow());
    // An element carries one filter reference, so a fill with both an outer and an inner shadow
    // needs a group around it to hold the outer one.
    const bool wrapped = outer && inner;
    // A filter acts on an element as a whole, fill and stroke together. When both exist and a
    // shadow is involved, the path is therefore written as two elements.
    const bool split = path.hasFill() && path.hasStroke() && (outer || inner || stroke);
    QString text;
    if (wrapped) {
        text += line(QStringLiteral("<g filter=\"url(#%1-outer)\">").arg(escaped(identifierOfThing(*outer))));
        indent();
    }
    // The type 2 element comes first and so lies beneath the type 1 element, which is written
    // after the wrapping group has closed and stays outside its filter.
    text += elementOfPathGraphic(path, split ? 2 : 0);
    if (wrapped) {
        dedent();
        text += line(QStringLiteral("</g>"));
    }
    if (split)
        text += elementOfPathGraphic(path, 1);
    return text;
}

// The canvas offsets an outer shadow on the page, whatever turns its graphic, and draws all of
// it. A filter on an element with a transform of its own would turn the offset with it, and
// its region (in the element's turned space) may cut the shape off: it filters a plain group
// around the element instead.
QString QMCodeSVG::elementOfPathGraphic(const QMPathGraphic &path, int type)
{
    const QMShadow *outer = needsOwnTransformation(&path) ? QMCodeSVGStyle::outerShadowOfElement(path, type) : nullptr;
    if (!outer)
        return line(declarationsOfGraphic(path, type));
    QString text = line(QStringLiteral("<g filter=\"url(#%1-outer)\">").arg(escaped(identifierOfThing(*outer))));
    indent();
    // Raised only around this one call, so that code reached from it can tell that the outer
    // shadow already sits on the group. Left set, it would affect the graphics that follow.
    m_outerShadowOnGroup = true;
    // The text is held back here and added after the closing group tag, which keeps it out of the
    // shape's shadow filter.
    text += line(declarationsOfGraphic(path, type, false));
    m_outerShadowOnGroup = false;
    dedent();
    // The text starts a line of its own.
    return text + line(QStringLiteral("</g>") + textDeclarationOfGraphic(path));
}

QString QMCodeSVG::textDeclarationOfGraphic(const QMPathGraphic &path)
{
    return path.supportsText() && path.hasTextContent() ? QMCodeSVGText::declarationOfText(path, *this) : QString();
}

QString QMCodeSVG::declarationsOfGraphic(const QMGraphic &graphic, int type, bool withText)
{
    const auto *path = dynamic_cast<const QMPathGraphic *>(&graphic);
    if (!path)
        return {};
    QString text;
    // The first matching kind decides. A path graphic of none of these kinds gets no shape markup,
    // but its text can still be written below.
    if (const auto *rect = dynamic_cast<const QMRoundedRectangle *>(path))
        text = QMCodeSVGRect::declarationOfRect(*rect, type, *this);
    else if (const auto *oval = dynamic_cast<const QMOval *>(path))
        text = QMCodeSVGCircle::declarationOfCircle(*oval, type, *this);
    else if (const auto *bezier = dynamic_cast<const QMBezier *>(path))
        text = QMCodeSVGPath::declarationOfBezier(*bezier, type, *this);
    else if (const auto *polygon = dynamic_cast<const QMPolygon *>(path))
        text = QMCodeSVGPolygon::declarationOfPolygon(*polygon, type, *this);
    if (withText)
        text += textDeclarationOfGraphic(*path);
    return text;
}
