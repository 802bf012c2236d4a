/*
 * Writes a graphic's text as one text element with a tspan for every laid-out line. The layout
 * breaks the lines within the inset width, and their positions are fixed in the document, so the
 * viewer does no wrapping. Fill, filter and font come from the style writer.
 */
#include "codegen/web/QMCodeSVGText.h"

#include "codegen/web/QMCodeSVG.h"
#include "codegen/web/QMCodeSVGStyle.h"
#include "foundation/StringAdditions.h"
#include "graphics/QMPathGraphic.h"
#include "library/QMShadow.h"
#include "platform/TextLayout.h"

QString QMCodeSVGText::declarationOfText(const QMPathGraphic &graphic, const QMCodeSVG &code)
{
    const qm::Rect r = const_cast<QMPathGraphic &>(graphic).rectInOutermostUntransformedGraphic_ShapeSpace();
    const double containerWidth = graphic.width() - 2 * graphic.textInsetHorizontal();
    // Insets that use up the whole width leave no room for text; the negated test also catches
    // NaN.
    if (!(containerWidth > 0))
        return {};
    const double left = r.origin.x + graphic.textInsetHorizontal();
    // The top edge of the text in y-up space; line positions from the layout grow downwards and
    // are subtracted from it.
    const double top = r.origin.y + r.size.height - graphic.textInsetVertical() - graphic.verticalAlignmentOffset();
    const qm::Point offset = code.spaceOffsetOfGraphic(graphic);
    const qm::TextLayout layout(graphic.attributedString(), containerWidth);
    // The string is read back from the layout because the line ranges index into it.
    const QString text = layout.attributedString().string();
    const int alignment = graphic.horizontalAlignment();

    const auto *inner = dynamic_cast<const QMShadow *>(graphic.textInnerShadow().get());
    const auto *outer = dynamic_cast<const QMShadow *>(graphic.textOuterShadow().get());
    const bool wrapped = inner && outer;
    const QString indent = code.indentString() + (wrapped ? QStringLiteral("    ") : QString());

    QString element = QLatin1Char('\n') + indent + QStringLiteral("<text ") + QMCodeSVGStyle::styleForText(graphic, code);
    if (!layout.glyphs().empty() && !layout.lineFragments().empty()) {
        const qm::Point first = QMCodeSVG::documentPoint(
            qm::Point(layout.glyphs().front().origin.x + layout.lineFragments().front().rect.origin.x + left,
                      top - layout.lineFragments().front().rect.origin.y),
            offset);
        element += QStringLiteral(" x=\"%1\" y=\"%2\"").arg(QMCodeSVG::prettyFloat2(first.x), QMCodeSVG::prettyFloat2(first.y));
    }
    const QString transform = code.transformationParameterForGraphic(graphic);
    element += transform.isEmpty() ? QString() : transform.chopped(1);
    if (alignment == 1)
        element += QStringLiteral(" text-anchor=\"end\"");
    else if (alignment == 2)
        element += QStringLiteral(" text-anchor=\"middle\"");
    element += QLatin1Char('>');
    for (const qm::LineFragment &fragment : layout.lineFragments()) {
        // The layout's ranges are UTF-16, like the string: ligatures, clusters and bidi runs
        // keep their characters.
        const int start = std::clamp(fragment.start, 0, int(text.size()));
        // Clamping from start keeps the length from going negative: in a string of 5, start 4 and
        // length 3 give 4 to 5.
        int end = std::clamp(fragment.start + fragment.length, start, int(text.size()));
        // Cuts blanks and line breaks at the line's end, which could shift right-aligned or
        // centred text. A line of blanks becomes an empty tspan.
        while (end > start && isTrailingSpace(text.at(end - 1)))
            --end;
        const qm::Rect &f = fragment.rect;
        // The x must suit the text-anchor above. For a line at 0, 100 wide, with left at 20,
        // alignment 0 gives 20, alignment 1 gives 120 and alignment 2 gives 70.
        const double x = alignment == 0 ? f.origin.x + left
                         : alignment == 1 ? f.origin.x + f.size.width + left
                                          : f.origin.x + f.size.width * 0.5 + left;
        // With top 100, baseline 12 and offset 200, the model's y is 88 and the document's is 112.
        const qm::Point at = QMCodeSVG::documentPoint(qm::Point(x, top - fragment.baseline), offset);
        element += QStringLiteral("<tspan x=\"%1\" y=\"%2\">%3</tspan>")
                       .arg(QMCodeSVG::prettyFloat2(at.x), QMCodeSVG::prettyFloat2(at.y),
                            qm::sanitizedLiteralStringForSVG(text.mid(start, end - start)));
    }
    element += QStringLiteral("</text>");
    if (!wrapped)
        return element;
    // The group's filter works on the finished text, so the outer shadow is added after the inner
    // one.
    return QLatin1Char('\n') + code.indentString()
           + QStringLiteral("<g filter=\"url(#%1-outer)\">").arg(qm::sanitizedLiteralStringForSVG(code.identifierOfThing(*outer)))
           + element + QLatin1Char('\n') + code.indentString() + QStringLiteral("</g>");
}

bool QMCodeSVGText::isTrailingSpace(QChar c)
{
    return c.isSpace() || c == QChar(0x2028) || c == QChar(0x2029);
}
