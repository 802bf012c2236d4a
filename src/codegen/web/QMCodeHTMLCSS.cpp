/*
 * Turns the selected graphics of a canvas into a page of nested div elements and the style sheet
 * that places them. generate() writes the sheet first, walking graphics(), and then the page,
 * walking the group tree from the root. Both walks look up a shared writer by the graphic's class
 * name and ask it for tags, text or declarations, so install() has to run beforehand. Writers call
 * back for lines, numbers, colours, warnings and image files, and they raise two flags: one adds a
 * style block to the page head, the other a high-resolution block to the sheet.
 */
#include "codegen/web/QMCodeHTMLCSS.h"

#include <algorithm>
#include <cmath>

#include <QHash>

#include "codegen/web/QMCodeHTMLCSS_Bezier.h"
#include "codegen/web/QMCodeHTMLCSS_Frame.h"
#include "codegen/web/QMCodeHTMLCSS_Graphic.h"
#include "codegen/web/QMCodeHTMLCSS_Group.h"
#include "codegen/web/QMCodeHTMLCSS_Oval.h"
#include "codegen/web/QMCodeHTMLCSS_PathGraphic.h"
#include "codegen/web/QMCodeHTMLCSS_Polygon.h"
#include "codegen/web/QMCodeHTMLCSS_Rectangle.h"
#include "codegen/web/QMCodeHTMLCSS_RectangularGraphic.h"
#include "codegen/web/QMCodeHTMLCSS_RoundedRectangle.h"
#include "codegen/web/QMCodeHTMLCSS_Star.h"
#include "codegen/web/QMCodeHTMLCSS_Symbol.h"
#include "codegen/web/QMCodeWebCanvasCopy.h"
#include "document/QMCanvas.h"
#include "graphics/QMFrame.h"
#include "graphics/QMGroup.h"
#include "graphics/QMOval.h"
#include "graphics/QMRoundedRectangle.h"
#include "library/QMColor.h"
#include "library/QMGradient.h"
#include "library/QMImage.h"
#include "platform/Color.h"
#include "platform/Logger.h"
#include "platform/NumberFormatter.h"

namespace {

QHash<QString, QMCodeHTMLCSS::WriterPtr> &htmlWriters()
{
    // A function-local static is built on first use, so a registration made during start-up finds
    // the table ready whatever the order of initialization.
    static QHash<QString, QMCodeHTMLCSS::WriterPtr> registered;
    return registered;
}

// Compares the archived class name instead of casting, so a subclass that archives under its own
// name does not match.
bool isExactlyOfClass(const QMGraphic &graphic, const char *name)
{
    return graphic.archiveClassName() == QLatin1String(name);
}

} // namespace

// ---- Creation -------------------------------------------------------------------------------------

std::shared_ptr<QMCodeHTMLCSS> QMCodeHTMLCSS::codeForCanvas(const std::shared_ptr<QMCanvas> &canvas,
                                                            const GraphicSet &selection,
                                                            const std::shared_ptr<QMLibrary> &library)
{
    if (!canvas || !library)
        return nullptr;
    if (!QMCodeWebCanvasCopy::drawsFromTopLeft(*canvas)) {
        // Symbols stay the empty boxes their writer makes.
        const QMCodeWebCanvasCopy copy = QMCodeWebCanvasCopy::copyOf(canvas, selection, library, false);
        // Selection and library come from the same copy, since isSelected() is later asked about
        // the graphics of the canvas held here.
        return std::make_shared<QMCodeHTMLCSS>(copy.canvas, copy.selection, copy.library);
    }
    return std::make_shared<QMCodeHTMLCSS>(canvas, selection, library);
}

// The names have to equal what codeGenClassOfObject() composes; a graphic kind without an entry
// gets neither an element nor a rule. Inserting under an existing name replaces the writer, which
// is why a second call does no harm.
void QMCodeHTMLCSS::install()
{
    const auto add = [](const char *name, WriterPtr writer) {
        registerWriterClass(QString::fromLatin1(name), std::move(writer));
    };
    add("QMCodeHTMLCSS_Graphic", std::make_shared<QMCodeHTMLCSS_Graphic>());
    add("QMCodeHTMLCSS_RectangularGraphic", std::make_shared<QMCodeHTMLCSS_RectangularGraphic>());
    add("QMCodeHTMLCSS_Frame", std::make_shared<QMCodeHTMLCSS_Frame>());
    add("QMCodeHTMLCSS_Group", std::make_shared<QMCodeHTMLCSS_Group>());
    add("QMCodeHTMLCSS_Symbol", std::make_shared<QMCodeHTMLCSS_Symbol>());
    add("QMCodeHTMLCSS_PathGraphic", std::make_shared<QMCodeHTMLCSS_PathGraphic>());
    add("QMCodeHTMLCSS_Bezier", std::make_shared<QMCodeHTMLCSS_Bezier>());
    add("QMCodeHTMLCSS_Polygon", std::make_shared<QMCodeHTMLCSS_Polygon>());
    add("QMCodeHTMLCSS_Star", std::make_shared<QMCodeHTMLCSS_Star>());
    add("QMCodeHTMLCSS_Oval", std::make_shared<QMCodeHTMLCSS_Oval>());
    add("QMCodeHTMLCSS_RoundedRectangle", std::make_shared<QMCodeHTMLCSS_RoundedRectangle>());
    add("QMCodeHTMLCSS_Rectangle", std::make_shared<QMCodeHTMLCSS_Rectangle>());
    QMCode::registerGeneratorClass(generatorClassName(), &QMCodeHTMLCSS::allIdentifierSuffixes);
}

void QMCodeHTMLCSS::registerWriterClass(const QString &name, WriterPtr writer)
{
    if (writer)
        htmlWriters().insert(name, std::move(writer));
    else
        htmlWriters().remove(name);
}

QMCodeHTMLCSS::WriterPtr QMCodeHTMLCSS::writerClassNamed(const QString &name)
{
    // value() answers an unknown name with a null pointer and adds no entry.
    return htmlWriters().value(name);
}

QMCodeHTMLCSS::QMCodeHTMLCSS(const std::shared_ptr<QMCanvas> &canvas, const GraphicSet &selection,
                             const std::shared_ptr<QMLibrary> &library)
    : QMCode(canvas, selection, library)
{
}

QMCodeHTMLCSS::~QMCodeHTMLCSS() = default;

// ---- Generation -----------------------------------------------------------------------------------

void QMCodeHTMLCSS::generate()
{
    updateUsedFrames();
    // The rules first: their writers raise the flags the page head reads.
    const QString css = cssCode();
    const QString html = htmlCode();
    addResource(mainResource(), html);
    addResource(resourceForCopy(), css);
    // The base's empty "main" entry would be written beside the page as a file of nothing.
    removeResource(QStringLiteral("main"));
}

// The indentation goes before the first line of the text alone, so a block of several lines such
// as the page head keeps its own layout. A text that already ends in a line feed is followed by a
// blank line.
QString QMCodeHTMLCSS::line(const QString &text) const
{
    if (text.isEmpty())
        return {};
    return indentString() + text + QLatin1Char('\n');
}

QString QMCodeHTMLCSS::htmlHeader() const
{
    // The sheet's name is spelled out here and has to stay equal to resourceForCopy(). Title and
    // style block go in through one arg() call, which does not search inserted text for place
    // markers.
    return QStringLiteral("<!DOCTYPE HTML>\n<html>\n<head>\n<title>%1</title>\n"
                          "<link rel=\"stylesheet\" href=\"style.css\" />\n<meta charset=\"UTF-8\">\n%2</head>\n")
        .arg(QStringLiteral("%1 Document").arg(QStringLiteral("Quillmark")),
             m_requiresGradientMultistopDeclaration ? gradientMultistopDeclaration() : QString());
}

// Internet Explorer 9 reads this conditional comment. Its rule switches off the two-colour filter
// on elements of class "gradient", so that the filter does not replace a background with more
// stops; classAttributeForGraphic() supplies the class.
QString QMCodeHTMLCSS::gradientMultistopDeclaration()
{
    return QStringLiteral("<!--[if gte IE 9]>\n    <style type=\"text/css\">\n        .gradient {\n"
                          "            filter: none;\n        }\n    </style>\n<![endif]-->\n");
}

QString QMCodeHTMLCSS::htmlCode()
{
    setIndentString({});
    QString text = line(htmlHeader());
    // The root is in no sibling list, hence the null. Frames directly inside it are still filled,
    // because the group branch passes its child list on.
    if (canvas() && canvas()->rootGroup())
        text += line(codeForGraphic(*canvas()->rootGroup(), nullptr));
    text += line(htmlFooter());
    return text;
}

QString QMCodeHTMLCSS::codeForGraphic(QMGraphic &graphic, const Graphics *siblings)
{
    auto *asGroup = graphic.asGroup();
    const bool isRoot = asGroup && asGroup->isRootGroup();
    // The root group passes even when unselected, since it becomes the body. Another unselected
    // group ends the walk here, and its children get no element through it.
    if (!isSelected(&graphic) && !isRoot)
        return {};
    const WriterPtr writer = codeGenClassOfObject(graphic);
    if (!writer)
        return {};
    QString text = line(writer->openTagForGraphic(graphic, *this));
    text += line(writer->contentTextForGraphic(graphic, *this));
    if (isExactlyOfClass(graphic, "QMGroup") && asGroup) {
        const Graphics children = asGroup->shapesAndGroupsAndFrames();
        const auto isChild = [&children](const QMGraphic *candidate) {
            for (const GraphicPtr &child : children)
                if (child.get() == candidate)
                    return true;
            return false;
        };
        indent();
        for (const GraphicPtr &child : children) {
            // A child whose frame is in the same list is left to that frame's branch below;
            // writing it here too would put two elements with one id on the page.
            if (QMGraphic *frame = frameOfGraphic(*child); frame && isChild(frame))
                continue;
            // A rounded rectangle or oval that clips is already expressed by the group's own box
            // and its hidden overflow. A frame used as the clip is still written, because it can
            // hold siblings.
            if (child.get() == asGroup->clip() && isBoxClip(child.get()) && !dynamic_cast<QMFrame *>(child.get()))
                continue;
            text += codeForGraphic(*child, &children);
        }
        dedent();
    } else if (isExactlyOfClass(graphic, "QMFrame") && siblings) {
        indent();
        // The same list is handed down, so a frame within a frame finds its own members in turn.
        for (const GraphicPtr &sibling : *siblings)
            if (frameOfGraphic(*sibling) == &graphic)
                text += codeForGraphic(*sibling, siblings);
        dedent();
    }
    text += line(writer->closeTagForGraphic(graphic, *this));
    return text;
}

QString QMCodeHTMLCSS::cssCode()
{
    setIndentString({});
    QString text = line(QStringLiteral("body"));
    text += line(QStringLiteral("{"));
    indent();
    text += line(QStringLiteral("margin: 0;"));
    dedent();
    text += line(QStringLiteral("}"));
    text += QLatin1Char('\n');
    for (const GraphicPtr &graphic : graphics()) {
        // An unselected group still gets a rule; other kinds must be selected.
        if (!isSelected(graphic.get()) && !isExactlyOfClass(*graphic, "QMGroup"))
            continue;
        const WriterPtr writer = codeGenClassOfObject(*graphic);
        if (!writer)
            continue;
        text += line(QStringLiteral("#%1").arg(graphic->identifier()));
        text += line(QStringLiteral("{"));
        indent();
        text += writer->cssForGraphic(*graphic, *this);
        dedent();
        text += line(QStringLiteral("}"));
    }
    // Tested after the loop, because addToResourcesImage() raises the flag while the rules above
    // are being written.
    if (m_requiresHighResCss) {
        text += line(QStringLiteral("@media only screen and (-webkit-min-device-pixel-ratio: 2),"));
        text += line(QStringLiteral("       only screen and (min--moz-device-pixel-ratio: 2),"));
        text += line(QStringLiteral("       only screen and (-o-min-device-pixel-ratio: 2/1),"));
        text += line(QStringLiteral("       only screen and (min-device-pixel-ratio: 2),"));
        text += line(QStringLiteral("       only screen and (min-resolution: 2dppx) {"));
        indent();
        for (const GraphicPtr &graphic : graphics()) {
            if (!isSelected(graphic.get()))
                continue;
            const WriterPtr writer = codeGenClassOfObject(*graphic);
            if (!writer)
                continue;
            // The declarations sit one level deeper than their selector. They are built before the
            // selector is written so that a graphic without a 2x image leaves no empty block, and
            // they are appended as they are because they already consist of lines.
            indent();
            const QString rule = writer->highResCssForGraphic(*graphic, *this);
            dedent();
            if (rule.isEmpty())
                continue;
            text += line(QStringLiteral("#%1").arg(graphic->identifier()));
            text += line(QStringLiteral("{"));
            text += rule;
            text += line(QStringLiteral("}"));
        }
        dedent();
        text += line(QStringLiteral("}"));
    }
    return text;
}

// ---- Writers and images ---------------------------------------------------------------------------

QMCodeHTMLCSS::WriterPtr QMCodeHTMLCSS::codeGenClassOfObject(const QMGraphic &graphic) const
{
    // Cutting two letters turns QMOval into Oval and gives QMCodeHTMLCSS_Oval. There is no
    // fallback to the writer of a base class.
    const QString name = QStringLiteral("QMCodeHTMLCSS_") + graphic.archiveClassName().mid(2);
    WriterPtr writer = writerClassNamed(name);
    if (!writer)
        qm::Logger::log(QStringLiteral("missing class"));
    return writer;
}

bool QMCodeHTMLCSS::isBoxClip(const QMGraphic *clip)
{
    // The casts accept subclasses, and a null clip fails all three, so callers need not test for
    // one.
    return dynamic_cast<const QMRoundedRectangle *>(clip) || dynamic_cast<const QMOval *>(clip)
           || dynamic_cast<const QMFrame *>(clip);
}

qm::Point QMCodeHTMLCSS::containingBoxOriginOfGraphic(const QMGraphic &graphic) const
{
    for (QMGraphicContainer *up = graphic.group(); up; up = up->group()) {
        QMGroup *group = up->asGroup();
        if (!group || group->isRootGroup() || group->needsTransformation())
            break;
        // A group that is unselected or does not clip to a box opens no coordinate box of its own,
        // so the climb goes on to the next one.
        if (isBoxClip(group->clip()) && isSelected(group)) {
            // The group's own placement snaps its edges the same way.
            const qm::Rect r = group->rectInOutermostUntransformedGraphic_ShapeSpace();
            // The y axis is turned over and moved to the top edge, then both values are rounded
            // with halves going down: origin y -50 with height 20 gives 30, and x 10.5 gives 10.
            return {std::ceil(r.origin.x - 0.5), std::ceil(-r.origin.y - r.size.height - 0.5)};
        }
    }
    return {};
}

double QMCodeHTMLCSS::strokeCompensationOf(const QMGraphic &graphic) const
{
    const WriterPtr writer = codeGenClassOfObject(graphic);
    return writer ? writer->strokeCompensationForGraphic(graphic) : 0;
}

void QMCodeHTMLCSS::addWarning(const QString &message, QMGraphic &graphic)
{
    // The graphic must be owned by a shared_ptr, or shared_from_this() throws.
    addWarningWithMessage(message, {std::static_pointer_cast<qm::Object>(graphic.shared_from_this())}, true);
}

void QMCodeHTMLCSS::addToResourcesImage(const std::shared_ptr<QMImage> &image)
{
    QMCode::addToResourcesImage(image);
    if (image && image->hasImageWithScale(2))
        requestHighResCss();
}

// ---- Values -----------------------------------------------------------------------------------------

QString QMCodeHTMLCSS::expressionOfNumber(double value)
{
    // Infinity and NaN become 0 too, so neither word reaches the sheet. After the rounding, %g
    // keeps six significant digits: 1234.567 is written as 1234.57.
    if (!std::isfinite(value) || std::fabs(value) < 0.001)
        return QStringLiteral("0");
    QString text = qm::NumberFormatter::qformat("%g", std::round(value * 1000) / 1000);
    // Looking for the point first keeps the zeros of a whole number such as 100.
    if (text.contains(QLatin1Char('.')))
        while (text.endsWith(QLatin1Char('0')) || text.endsWith(QLatin1Char('.')))
            text.chop(1);
    return text;
}

namespace {

qm::Color colorOfLibraryItem(const QMLibraryItem *item)
{
    // A null item fails the cast as well and gets the same substitute colour.
    if (const auto *color = dynamic_cast<const QMColor *>(item))
        return color->nsColor();
    return QMGradient::colorOfItem(nullptr);
}

unsigned long colorByte(double component)
{
    // A component that is not finite counts as 0 and others are clamped to 0 to 1; 0.5 gives
    // 127.5, which rounds to 128.
    if (!std::isfinite(component))
        return 0;
    return static_cast<unsigned long>(std::lround(std::clamp(component, 0.0, 1.0) * 255));
}

} // namespace

QString QMCodeHTMLCSS::expressionOfNSColor(const qm::Color &color, bool forceNonAlpha)
{
    // A grayscale colour is converted first because three separate components are read below.
    // Alpha within 0.001 of 1 counts as opaque: red at half alpha gives rgba(255, 0, 0, 0.5), or
    // rgb(255, 0, 0) with forceNonAlpha.
    const qm::Color rgb = color.isGrayscaleSpace() ? color.convertedTo(qm::ColorSpace::CalibratedRGB) : color;
    const QString r = QString::number(colorByte(rgb.red)), g = QString::number(colorByte(rgb.green)),
                  b = QString::number(colorByte(rgb.blue));
    if (forceNonAlpha || std::fabs(rgb.alpha - 1) < 0.001)
        return QStringLiteral("rgb(%1, %2, %3)").arg(r, g, b);
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(r, g, b, expressionOfNumber(rgb.alpha));
}

QString QMCodeHTMLCSS::expressionOfColor(const QMLibraryItem *color, bool forceNonAlpha)
{
    return expressionOfNSColor(colorOfLibraryItem(color), forceNonAlpha);
}

// Alpha is dropped, so a caller that needs it writes it separately, as the SVG stops do. Two
// padded digits per component turn 1, 0.5, 0 into #ff8000.
QString QMCodeHTMLCSS::hexExpressionOfNSColor(const qm::Color &color)
{
    const qm::Color rgb = color.isGrayscaleSpace() ? color.convertedTo(qm::ColorSpace::CalibratedRGB) : color;
    return QStringLiteral("#%1%2%3")
        .arg(colorByte(rgb.red), 2, 16, QLatin1Char('0'))
        .arg(colorByte(rgb.green), 2, 16, QLatin1Char('0'))
        .arg(colorByte(rgb.blue), 2, 16, QLatin1Char('0'));
}

QString QMCodeHTMLCSS::hexExpressionOfColor(const QMLibraryItem *color)
{
    return hexExpressionOfNSColor(colorOfLibraryItem(color));
}
