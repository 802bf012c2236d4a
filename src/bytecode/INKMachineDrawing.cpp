// Instructions that draw or prepare drawing: colours, gradients, shadows, images, fonts and
// text, paths, the context's state and nested symbols.
#include "bytecode/INKMachine.h"

#include <cmath>

#include "bytecode/INKGuards.h"
#include "bytecode/INKInterpreterContext.h"
#include "bytecode/QMRoundedRectPath.h"
#include "platform/DrawingContext.h"
#include "platform/Font.h"
#include "platform/Logger.h"
#include "platform/TextLayout.h"

namespace {

// Turns operands from the machine's stack into colours, gradients, shadows, images, fonts and
// paths, and draws with them. A typical method takes its operands, returns if that failed, and
// then pushes a result or calls the drawing context. An unknown named item travels on as a null
// reference: instructions that derive a value from it push a null or zero value, and those that
// draw skip the drawing, so a missing library item does not end the run. The last clip path and
// the text budget are carried between instructions, the first for angled gradients and the second
// to limit layout work.
constexpr double kPi = 3.14159265358979323846;

// Components of a colour; a pattern reads as opaque black.
qm::Color componentsOf(const INKColorRef &color)
{
    // Dereferences the colour, so callers must have ruled out null first.
    return color->color();
}

} // namespace

// Instructions with operand lists of their own are finished in the first switch. The remaining
// ones all take a colour and an amount, which are popped once below it.
void INKMachine::colors(std::uint8_t code, const INKInlineOperand &)
{
    INKStackItem ops[3];
    switch (code) {
    case INKInstructionMakeColor: {
        double v[4];
        if (takeNumbers({"item1", "item2", "item3", "item4"}, v))
            push(INKStackItem::color(INKColor::make(qm::Color{v[0], v[1], v[2], v[3], m_colorSpace})));
        return;
    }
    case INKInstructionMakePatternColor:
        // A null image gives a null colour, which later draws nothing.
        if (take({{"item1", INKStackItemTypeImage}}, ops)) {
            const INKImageRef image = ops[0].imageRef();
            push(INKStackItem::color(image ? QMPatternColorCreateWithImage(*image) : nullptr));
        }
        return;
    case INKInstructionColorWithName:
        // Without an interpreter context each name is unknown and gives a null colour.
        if (take({{"item", INKStackItemTypeString}}, ops))
            push(INKStackItem::color(m_interpreterContext ? m_interpreterContext->colorWithName(*ops[0].stringRef())
                                                          : nullptr));
        return;
    case INKInstructionColorAccessAlpha:
        if (take({{"colorItem", INKStackItemTypeColor}}, ops)) {
            const INKColorRef color = ops[0].colorRef();
            // A null colour reads as alpha 0.
            push(INKStackItem::number(color ? color->color().alpha : 0));
        }
        return;
    case INKInstructionColorBlend: {
        if (!take({{"colorItem1", INKStackItemTypeColor},
                   {"numberItem", INKStackItemTypeNum},
                   {"colorItem2", INKStackItemTypeColor}},
                  ops))
            return;
        const INKColorRef c1 = ops[0].colorRef(), c2 = ops[2].colorRef();
        // One unknown colour makes the blend unknown. The operands have been popped by now, so the
        // null result keeps the stack balanced.
        if (!c1 || !c2) {
            push(INKStackItem::color(nullptr));
            return;
        }
        const double f = ops[1].number();
        const qm::Color a = componentsOf(c1), b = componentsOf(c2);
        // A fraction of 0 gives the first colour and 1 the second. With 0.25, components 0.2 and
        // 0.6 mix to 0.75 * 0.2 + 0.25 * 0.6 = 0.3. The fraction is not limited here.
        const auto mix = [f](double x, double y) { return (1 - f) * x + f * y; };
        push(INKStackItem::color(INKColor::make(qm::Color{mix(a.red, b.red), mix(a.green, b.green),
                                                          mix(a.blue, b.blue), mix(a.alpha, b.alpha), m_colorSpace})));
        return;
    }
    default:
        break;
    }
    // A colour and an amount.
    if (!take({{"colorItem", INKStackItemTypeColor}, {"numberItem", INKStackItemTypeNum}}, ops))
        return;
    const INKColorRef color = ops[0].colorRef();
    const double amount = ops[1].number();
    if (!color) {
        push(INKStackItem::color(nullptr));
        return;
    }
    const qm::Color c = componentsOf(color);
    switch (code) {
    case INKInstructionColorWithHighlight: {
        // Moves each component, alpha included, towards 1 by the given share: with an amount of
        // 0.2, 0.5 becomes 0.2 + 0.8 * 0.5 = 0.6.
        const auto up = [amount](double x) { return amount + (1 - amount) * x; };
        push(INKStackItem::color(
            INKColor::make(qm::Color{up(c.red), up(c.green), up(c.blue), up(c.alpha), m_colorSpace})));
        return;
    }
    case INKInstructionColorWithShadow: {
        // Moves red, green and blue towards 0, while alpha moves towards 1 as in the highlight.
        // With an amount of 0.2, a red of 0.5 becomes 0.4 and an alpha of 0.5 becomes 0.6.
        const auto down = [amount](double x) { return (1 - amount) * x; };
        push(INKStackItem::color(INKColor::make(
            qm::Color{down(c.red), down(c.green), down(c.blue), amount + (1 - amount) * c.alpha, m_colorSpace})));
        return;
    }
    case INKInstructionColorWithAlpha:
        push(INKStackItem::color(INKColor::make(c.withAlpha(amount))));
        return;
    default:
        break;
    }
    // The codes left over replace one of the four components and keep the other three: index 0 for
    // hue, 1 for saturation, and 2 for whatever else arrives here.
    double hsba[4];
    QMColorGetHSBA(*color, hsba);
    hsba[code == INKInstructionColorWithHue ? 0 : code == INKInstructionColorWithSaturation ? 1 : 2] = amount;
    push(INKStackItem::color(QMColorCreateWithHSBA(m_colorSpace, hsba)));
}

// The drawing instructions find the gradient below their numbers, except for the angle, where it
// is listed first in a single take(). A null gradient consumes its operands and draws nothing.
void INKMachine::gradients(std::uint8_t code, const INKInlineOperand &operand)
{
    INKStackItem ops[2];
    constexpr unsigned kBeyondBothEnds = qm::GradientDrawsBeyondBothEnds;
    switch (code) {
    case INKInstructionMakeGradient: {
        const std::size_t count = operand.index;
        // The stack must hold a colour and a location for each stop. Comparing with half the size
        // avoids doubling a count that comes from the bytecode, and doing so before the resizes
        // keeps a huge count from allocating. With five items, a count of 2 passes and 3 fails.
        if (count > m_stack.size() / 2) {
            fail(QStringLiteral("ERROR MakeGradient of %1 colours: the stack holds %2 items")
                     .arg(count)
                     .arg(m_stack.size()));
            return;
        }
        auto gradient = std::make_shared<qm::Gradient>();
        gradient->colors.resize(count);
        gradient->locations.resize(count);
        bool complete = true;
        // All locations lie above all colours: c0 c1 l0 l1 for two stops. Popping yields the last
        // one first, so both loops fill their arrays from the back.
        for (std::size_t i = count; i-- > 0;) {
            const INKStackItem item = pop();
            if (!checkKind(item, {"item", INKStackItemTypeNum}))
                return;
            gradient->locations[i] = INKSanitizeNumber(item.number());
        }
        // An unknown colour does not stop the loop, because the colours below it still have to
        // leave the stack. Known ones are converted to the run's colour space before they are
        // stored.
        for (std::size_t i = count; i-- > 0;) {
            const INKStackItem item = pop();
            if (!checkKind(item, {"item", INKStackItemTypeColor}))
                return;
            // A gradient through an unknown colour is no gradient.
            if (const INKColorRef color = item.colorRef())
                gradient->colors[i] = componentsOf(color).convertedTo(m_colorSpace);
            else
                complete = false;
        }
        push(INKStackItem::gradient(complete ? std::move(gradient) : nullptr));
        return;
    }
    case INKInstructionGradientWithName:
        if (take({{"item", INKStackItemTypeString}}, ops))
            push(INKStackItem::gradient(
                m_interpreterContext ? m_interpreterContext->gradientWithName(*ops[0].stringRef()) : nullptr));
        return;
    case INKInstructionGradientDrawTwoPoint: {
        double v[4];
        // need(5) counts the gradient too, before any number is popped. A short stack is thus
        // reported with the instruction's full operand count instead of failing halfway.
        if (!need(5) || !takeNumbers({"sx", "sy", "ex", "ey"}, v) || !take({{"gradient", INKStackItemTypeGradient}}, ops))
            return;
        if (const INKGradientRef g = ops[0].gradientRef())
            m_context.drawLinearGradient(*g, {v[0], v[1]}, {v[2], v[3]}, kBeyondBothEnds);
        return;
    }
    case INKInstructionGradientDrawRadial: {
        double v[6];
        if (!need(7) || !takeNumbers({"sx", "sy", "sr", "ex", "ey", "er"}, v)
            || !take({{"gradient", INKStackItemTypeGradient}}, ops))
            return;
        // Both radii go through the non-negative guard, while the centres are passed on as they
        // are.
        if (const INKGradientRef g = ops[0].gradientRef())
            m_context.drawRadialGradient(*g, {v[0], v[1]}, INKSanitizeNonNegativeNumber(v[2]), {v[3], v[4]},
                                         INKSanitizeNonNegativeNumber(v[5]), kBeyondBothEnds);
        return;
    }
    case INKInstructionGradientDrawAngle: {
        if (!take({{"item2", INKStackItemTypeGradient}, {"item1", INKStackItemTypeNum}}, ops))
            return;
        const INKGradientRef g = ops[0].gradientRef();
        if (!g)
            return;
        // Across the last clip path turned by the angle; before any clip, across the clip's
        // bounds.
        const qm::AffineTransform turn = qm::AffineTransform::rotation(-ops[1].number() * kPi / 180);
        // The line is found in turned coordinates, so the inverse is needed to bring its ends
        // back. Without one nothing is drawn.
        const std::optional<qm::AffineTransform> back = turn.inverted();
        if (!back)
            return;
        const qm::BezierPath clip = m_lastClipPath ? *m_lastClipPath : qm::BezierPath::rect(m_context.clipBoundingBox());
        // The gradient runs along the middle of the turned box, from its left to its right edge,
        // and so spans the whole shape at any angle. For a clip of 100 by 50 at the origin, angle
        // 0 gives the line from (0, 25) to (100, 25), and 90 degrees gives a line at x = 50
        // between y = 0 and y = 50.
        const qm::Rect box = clip.transformed(turn).controlPointBounds();
        if (box.isNull())
            return;
        m_context.drawLinearGradient(*g, back->apply({box.minX(), box.midY()}), back->apply({box.maxX(), box.midY()}),
                                     kBeyondBothEnds);
        return;
    }
    default:
        return;
    }
}

void INKMachine::shadows(std::uint8_t code, const INKInlineOperand &)
{
    INKStackItem ops[4];
    switch (code) {
    case INKInstructionMakeShadow:
        // Bottom first: colour, horizontal offset, vertical offset, blur radius. A null colour is
        // accepted, and ContextSetShadow then clears the shadow.
        if (take({{"item1", INKStackItemTypeColor},
                  {"item2", INKStackItemTypeNum},
                  {"item3", INKStackItemTypeNum},
                  {"item4", INKStackItemTypeNum}},
                 ops))
            push(INKStackItem::shadow({ops[1].number(), ops[2].number()}, ops[3].number(), ops[0].colorRef()));
        return;
    case INKInstructionShadowWithName: {
        if (!take({{"item", INKStackItemTypeString}}, ops))
            return;
        // Stays empty for an unknown name or without an interpreter context. The item pushed then
        // is a shadow with a null colour, so the kind checks of later instructions still pass.
        std::optional<INKShadowObject> shadow;
        if (m_interpreterContext)
            shadow = m_interpreterContext->shadowWithName(*ops[0].stringRef());
        push(shadow ? INKStackItem::shadow(shadow->offset, shadow->blurRadius, shadow->color)
                    : INKStackItem::shadow({}, 0, nullptr));
        return;
    }
    default:
        break;
    }
    // The accessors share this one operand. The switch after it treats codes it does not list as
    // the blur radius.
    if (!take({{"item", INKStackItemTypeShadow}}, ops))
        return;
    const INKStackItem &shadow = ops[0];
    switch (code) {
    case INKInstructionShadowAccessColor: push(INKStackItem::color(shadow.colorRef())); break;
    case INKInstructionShadowAccessOffsetX: push(INKStackItem::number(shadow.shadowOffset().width)); break;
    case INKInstructionShadowAccessOffsetY: push(INKStackItem::number(shadow.shadowOffset().height)); break;
    default: push(INKStackItem::number(shadow.shadowBlurRadius())); break;
    }
}

// Asks for density and image with the same display scale, so that the two belong together. The
// density travels in the item because drawImage() scales by it. Without an interpreter context the
// result is a null image of density 1.
INKStackItem INKMachine::namedImage(const QString &name)
{
    if (!m_interpreterContext)
        return INKStackItem::image(nullptr, 1);
    const double density = m_interpreterContext->pixelDensityOfImageWithName(name, m_displayScale);
    return INKStackItem::image(
        m_interpreterContext->imageWithName(name, m_context, m_flipped, m_displayScale, m_colorSpace), density);
}

void INKMachine::images(std::uint8_t code, const INKInlineOperand &)
{
    INKStackItem ops[1];
    switch (code) {
    case INKInstructionMakeImage:
    case INKInstructionImageWithName:
        if (take({{"item", INKStackItemTypeString}}, ops))
            push(namedImage(*ops[0].stringRef()));
        return;
    case INKInstructionImageAccessSize:
        if (take({{"item", INKStackItemTypeImage}}, ops)) {
            const INKImageRef image = ops[0].imageRef();
            // The size is in pixels, not divided by the density. A null image gives a default
            // size.
            push(INKStackItem::size(image ? qm::Size(image->pixelsWide(), image->pixelsHigh()) : qm::Size()));
        }
        return;
    default: {
        double v[4];
        // The image lies below its four numbers, so all five are counted before the first is
        // popped.
        if (!need(5) || !takeNumbers({"item2", "item3", "item4", "item5"}, v)
            || !take({{"item1", INKStackItemTypeImage}}, ops))
            return;
        drawImage(code, ops[0], v);
        return;
    }
    }
}

// Draws inside a saved state, so the scaling and mirroring do not reach the next instruction. A
// null image returns before that save, which keeps saves and restores paired.
void INKMachine::drawImage(std::uint8_t code, const INKStackItem &item, const double *xywh)
{
    const INKImageRef image = item.imageRef();
    if (!image || image->isNull())
        return;
    // A density that gives no scale draws at one pixel per point.
    double d = item.pixelDensity();
    // The test of 1 / d catches a positive density so small that its reciprocal overflows to
    // infinity.
    if (!(std::isfinite(d) && d > 0 && std::isfinite(1 / d)))
        d = 1;
    const double x = INKSanitizeNumber(xywh[0]), y = INKSanitizeNumber(xywh[1]);
    const double w = INKSanitizeNumber(xywh[2]), h = INKSanitizeNumber(xywh[3]);
    m_context.saveGState();
    if (code == INKInstructionImageDrawTiled) {
        m_context.setShouldAntialias(false);
        m_context.scaleCTM(1 / d, 1 / d);
        // The scale of 1 / d applies to the rectangle as well, so the origin is multiplied by d to
        // stay in place, while the width and height count image pixels. With d = 2, x = 10 and w =
        // 40, the tile starts at 10 points and is 20 points wide.
        m_context.drawTiledImage({x * d, y * d, w, h}, *image);
    } else {
        const double x1 = std::ceil(x);
        // The vertical origin is rounded down in an unflipped run and up in a flipped one.
        const double y1 = m_flipped ? std::ceil(y) : std::floor(y);
        m_context.scaleCTM(1 / d, 1 / d);
        // Together with the translation back, this mirrors a flipped run's image about its own
        // middle line. With y1 = 10 and h = 20 the middle is 20, so 10 and 30 change places and
        // the rectangle covers the same area. Unflipped, the two translations cancel out.
        m_context.translateCTM(0, y1 + h / 2);
        if (m_flipped)
            m_context.scaleCTM(1, -1);
        m_context.translateCTM(0, -(y1 + h / 2));
        m_context.drawImage({x1, y1, w, h}, *image);
    }
    m_context.restoreGState();
}

void INKMachine::text(std::uint8_t code, const INKInlineOperand &)
{
    INKStackItem ops[5];
    switch (code) {
    case INKInstructionMakeFont: {
        if (!take({{"string", INKStackItemTypeString}, {"fontSize", INKStackItemTypeNum}}, ops))
            return;
        const double asked = ops[1].number();
        // At least 3 points; what is not finite asks for the default size.
        const double size = INKSanitizeNumber(asked > 3 ? asked : 3);
        std::optional<qm::Font> font = qm::Font::withName(*ops[0].stringRef(), size);
        // An unknown font name falls back to the system font, and that to a default Font, so the
        // item pushed always holds a font. attributedText() relies on this when it dereferences
        // fontRef(). A size of 0 becomes 12 here.
        if (!font)
            font = qm::Font::systemFont(QStringLiteral("systemFont")).value_or(qm::Font()).withSize(size > 0 ? size : 12);
        push(INKStackItem::font(std::make_shared<const qm::Font>(*font)));
        return;
    }
    case INKInstructionStringDraw:
        if (take({{"string", INKStackItemTypeString},
                  {"rect", INKStackItemTypeRect},
                  {"font", INKStackItemTypeFont},
                  {"alignment", INKStackItemTypeHorizontalTextAlignment},
                  {"color", INKStackItemTypeColor}},
                 ops))
            drawString(ops);
        return;
    case INKInstructionStringBoundingRect:
        // Measuring lays text out and so uses the same budget as drawing. Text over the budget
        // measures as a zero rectangle and the run goes on.
        if (take({{"stringItem", INKStackItemTypeString},
                  {"sizeItem", INKStackItemTypeSize},
                  {"fontItem", INKStackItemTypeFont},
                  {"alignmentItem", INKStackItemTypeHorizontalTextAlignment}},
                 ops))
            push(INKStackItem::rect(takeTextBudget(*ops[0].stringRef()) ? stringBoundingRect(ops) : qm::Rect::zero()));
        return;
    default:
        return;
    }
}

namespace {

// Serves both text instructions, which is possible because both keep the string, font and
// alignment in ops[0], ops[2] and ops[3]. Only ops[1] differs, a rectangle or a size, and is left
// to the callers. A change to either operand list has to keep these positions.
qm::AttributedString attributedText(const INKStackItem *ops, const qm::Color &color)
{
    qm::TextAttributes attributes;
    attributes.font = *ops[2].fontRef();
    attributes.color = color;
    qm::AttributedString text(*ops[0].stringRef(), attributes);
    text.setAlignment(INKTextAlignmentFromIndex(ops[3].enumValue()));
    return text;
}

} // namespace

// Counts UTF-16 units over the whole run, from 4096 down. After texts of 4000 and 96 units the
// budget is 0, and only empty text still fits.
bool INKMachine::takeTextBudget(const QString &text)
{
    if (text.size() <= m_textBudget) {
        m_textBudget -= text.size();
        return true;
    }
    if (m_textBudget >= 0)
        qm::Logger::log(QStringLiteral("ERROR %1: text beyond %2 characters in one run is not laid out")
                            .arg(QString::fromLatin1(INKInstructionName(m_code).name))
                            .arg(kINKMaxLaidOutText));
    // The value -1 marks the budget as overrun. From then on even an empty text is refused, since
    // 0 is greater than -1, and the message above is not logged again.
    m_textBudget = -1;
    return false;
}

// Expects the five operands of StringDraw, with kinds already checked by take().
void INKMachine::drawString(const INKStackItem *ops)
{
    const INKColorRef color = ops[4].colorRef();
    // The colour is tested first, so text that would not be drawn uses up none of the budget.
    if (!color || !takeTextBudget(*ops[0].stringRef()))
        return;
    const qm::Rect r = ops[1].rect();
    const double x = INKSanitizeNumber(r.origin.x), y = INKSanitizeNumber(r.origin.y);
    const double h = INKSanitizeNumber(r.size.height);
    const qm::TextLayout layout(attributedText(ops, componentsOf(color)), r.size.width);
    // A flipped run mirrors the rectangle onto itself, so the text stands upright.
    if (m_flipped) {
        m_context.saveGState();
        m_context.scaleCTM(1, -1);
        // Together with the scale, this maps a height v to 2 * y + h - v. For y = 10 and h = 20,
        // 10 becomes 30 and 30 becomes 10.
        m_context.translateCTM(0, -2 * y - h);
    }
    // The first line hangs from the rectangle's top edge; the text is not clipped to it.
    const qm::Point topLeft(x, y + h);
    // A layout carries plain colour components, and a pattern would read as black there. The glyph
    // outlines are filled as a path instead, with the pattern set as fill, and the saved state
    // keeps that fill from staying behind.
    if (color->isPattern()) {
        m_context.saveGState();
        color->setFill(m_context);
        m_context.fillPath(layout.outlinePath(topLeft), qm::WindingRule::NonZero);
        m_context.restoreGState();
    } else {
        layout.draw(m_context, topLeft);
    }
    if (m_flipped)
        m_context.restoreGState();
}

// The width decides where lines break, and the height how many of them count. The default colour
// only completes the attributes, as nothing is drawn.
qm::Rect INKMachine::stringBoundingRect(const INKStackItem *ops) const
{
    const qm::Size size = ops[1].size();
    const qm::TextLayout layout(attributedText(ops, qm::Color()), size.width);
    // Lines that do not fit the container's height are not laid out in it.
    const double height = std::isnan(size.height) ? qm::TextLayout::kUnlimitedWidth : size.height;
    qm::Rect used = qm::Rect::null();
    for (const qm::LineFragment &line : layout.lineFragments()) {
        if (line.rect.maxY() > height + 1e-9)
            break;
        used = used.unionWith(line.usedRect);
    }
    // If not even the first line fits, the union is still null, and a zero rectangle goes onto the
    // stack instead.
    return used.isNull() ? qm::Rect::zero() : used;
}

// The first switch makes paths or measures them, consuming its operands. The second changes or
// draws the path on the stack and leaves it there, so one path can be built step by step and then
// both filled and stroked.
void INKMachine::paths(std::uint8_t code, const INKInlineOperand &)
{
    INKStackItem ops[5];
    // Each new path gets its own shared object, so IdenticalObjects tells two paths apart even
    // when their outlines match.
    const auto pushPath = [this](qm::BezierPath path) {
        push(INKStackItem::path(std::make_shared<qm::BezierPath>(std::move(path))));
    };
    switch (code) {
    case INKInstructionMakePathRect:
        if (take({{"item1", INKStackItemTypeRect}}, ops))
            pushPath(qm::BezierPath::rect(INKSanitizeRect(ops[0].rect())));
        return;
    case INKInstructionMakePathOval:
        if (take({{"item1", INKStackItemTypeRect}}, ops))
            pushPath(qm::BezierPath::oval(INKSanitizeRect(ops[0].rect())));
        return;
    case INKInstructionMakePathRoundedRect:
        if (take({{"item1", INKStackItemTypeRect}, {"item2", INKStackItemTypeNum}}, ops))
            pushPath(QMPathCreateWithRoundedRect(QMRectCornerAll, m_isIOS7, ops[1].number(),
                                                 INKSanitizeRect(ops[0].rect())));
        return;
    case INKInstructionMakePathRoundedRectCorners: {
        if (!take({{"item1", INKStackItemTypeRect}, {"item2", INKStackItemTypeCorners}, {"item3", INKStackItemTypeNum}},
                  ops))
            return;
        const qm::Rect r = INKSanitizeRect(ops[0].rect());
        qm::BezierPath path = QMPathCreateWithRoundedRect(ops[1].enumValue(), m_isIOS7,
                                                          INKSanitizeNonNegativeNumber(ops[2].number()), r);
        // Mirrors the outline within its own rectangle, which swaps the rounding between the
        // corners at its two horizontal edges. For y = 10 and h = 20 the offset is 40, so 10
        // becomes 30 and 30 becomes 10.
        if (m_flipped)
            path.transform(qm::AffineTransform(1, 0, 0, -1, 0, 2 * r.origin.y + r.size.height));
        pushPath(std::move(path));
        return;
    }
    case INKInstructionMakePathArc: {
        if (!take({{"rectItem", INKStackItemTypeRect},
                   {"startAngleItem", INKStackItemTypeNum},
                   {"endAngleItem", INKStackItemTypeNum},
                   {"clockwiseItem", kBoolean},
                   {"isClosedItem", kBoolean}},
                  ops))
            return;
        const qm::Rect r = INKSanitizeRect(ops[0].rect());
        qm::BezierPath path;
        // An ellipse of no width has no circle to squeeze into it.
        const double squeeze = r.size.height / r.size.width;
        if (r.size.width > 0 && std::isfinite(squeeze)) {
            path.appendBezierPathWithArcWithCenter({0, 0}, r.size.width / 2, INKSanitizeNumber(ops[1].number()),
                                                   INKSanitizeNumber(ops[2].number()),
                                                   ops[3].itemType() == INKStackItemTypeYes);
            // Closing goes through the centre and gives a wedge, not a chord. It must happen
            // before the transform, while the centre is still (0, 0).
            if (ops[4].itemType() == INKStackItemTypeYes) {
                path.lineTo({0, 0});
                path.closePath();
            }
            path.transform(qm::AffineTransform::scaling(1, squeeze)
                               .appended(qm::AffineTransform::translation(r.midX(), r.midY())));
        }
        // Reached for a rectangle without width too: an empty path is pushed, so the instructions
        // that follow still find one.
        pushPath(std::move(path));
        return;
    }
    case INKInstructionMakePath:
        pushPath({});
        return;
    case INKInstructionMakePathByTransformingPath:
        // Pushes a new path and leaves the original untouched, which matters when a variable still
        // refers to it.
        if (take({{"item1", INKStackItemTypePath}, {"item2", INKStackItemTypeAffineTransform}}, ops))
            pushPath(ops[0].pathRef()->transformed(ops[1].transform()));
        return;
    case INKInstructionPathGetPathBoundingBox:
    case INKInstructionPathGetBoundingBox:
        if (take({{"item", INKStackItemTypePath}}, ops)) {
            // The two codes differ for curves: the first box encloses the outline itself, the
            // second the control points as well, so it can be larger.
            const qm::BezierPath &path = *ops[0].pathRef();
            push(INKStackItem::rect(code == INKInstructionPathGetPathBoundingBox ? path.bounds()
                                                                                   : path.controlPointBounds()));
        }
        return;
    default:
        break;
    }

    // Instructions on the path that stays on the stack, under their other operands.
    double v[6];
    switch (code) {
    case INKInstructionPathMoveTo:
    case INKInstructionPathAddLineTo: {
        // The count of 3 includes the path. Once both numbers are popped the path is on top, where
        // stayingPath() looks for it.
        if (!need(3) || !takeNumbers({"item1", "item2"}, v))
            return;
        if (const auto path = stayingPath()) {
            const qm::Point p(INKSanitizeNumber(v[0]), INKSanitizeNumber(v[1]));
            code == INKInstructionPathMoveTo ? path->moveTo(p) : path->lineTo(p);
        }
        return;
    }
    case INKInstructionPathAddCurveTo:
        if (!need(7) || !takeNumbers({"item1", "item2", "item3", "item4", "item5", "item6"}, v))
            return;
        // Sanitises all six values in place, since v has exactly six entries and all were just
        // filled.
        for (double &c : v)
            c = INKSanitizeNumber(c);
        if (const auto path = stayingPath())
            path->curveTo({v[4], v[5]}, {v[0], v[1]}, {v[2], v[3]});
        return;
    // Has no other operands, so stayingPath() checks the stack by itself.
    case INKInstructionPathClose:
        if (const auto path = stayingPath())
            path->closePath();
        return;
    default: {
        // The remaining codes draw. The colour lies above the path and is popped, while the path
        // stays.
        if (!need(2) || !take({{"item", INKStackItemTypeColor}}, ops))
            return;
        const auto path = stayingPath();
        const INKColorRef color = ops[0].colorRef();
        // A null colour draws nothing. For a wrong kind stayingPath() has already ended the run.
        if (!path || !color)
            return;
        // No state is saved around this, so the fill colour, and for strokes the stroke colour,
        // stays set in the context until it is changed or an enclosing state is restored.
        color->setFill(m_context);
        if (code == INKInstructionPathDrawStroke) {
            color->setStroke(m_context);
            m_context.strokePath(*path);
        } else {
            m_context.fillPath(*path, code == INKInstructionPathDrawFillEvenOdd ? qm::WindingRule::EvenOdd
                                                                                 : qm::WindingRule::NonZero);
        }
        return;
    }
    }
}

// Passes operands on to the drawing context. Two things go beyond that: depth checks keep layers
// and states balanced against the caller, and both kinds of clip are remembered for
// GradientDrawAngle.
void INKMachine::contextState(std::uint8_t code, const INKInlineOperand &)
{
    INKStackItem ops[1];
    double v[3];
    switch (code) {
    case INKInstructionContextBeginTransparencyLayer:
        m_context.beginTransparencyLayer();
        return;
    case INKInstructionContextBeginTransparencyLayerWithRect:
        if (take({{"item", INKStackItemTypeRect}}, ops))
            m_context.beginTransparencyLayer(ops[0].rect());
        return;
    case INKInstructionContextEndTransparencyLayer:
        // Layers the caller opened are not the run's to end.
        if (m_context.transparencyLayerDepth() > m_baseLayerDepth)
            m_context.endTransparencyLayer();
        else
            qm::Logger::log(QStringLiteral("ERROR ContextEndTransparencyLayer without a layer; ignored"));
        return;
    case INKInstructionContextSave:
        m_context.saveGState();
        return;
    case INKInstructionContextRestore:
        // An unmatched restore is logged and ignored, and the run goes on. Carrying it out would
        // remove the state saved by run() and expose the caller's.
        if (m_context.gStateDepth() > m_runStateDepth)
            m_context.restoreGState();
        else
            qm::Logger::log(QStringLiteral("ERROR ContextRestore without ContextSave; ignored"));
        return;
    case INKInstructionContextSetMiterLimit:
        if (takeNumbers({"item"}, v))
            m_context.setMiterLimit(v[0]);
        return;
    case INKInstructionContextSetLineWidth:
        if (takeNumbers({"item"}, v))
            m_context.setLineWidth(INKSanitizeNonNegativeNumber(v[0]));
        return;
    case INKInstructionContextSetAlpha:
        if (takeNumbers({"item"}, v))
            m_context.setAlpha(v[0]);
        return;
    case INKInstructionContextRotate:
        if (takeNumbers({"item1"}, v))
            m_context.rotateCTM(INKSanitizeNumber(v[0]));
        return;
    case INKInstructionContextSetLineCap:
        if (take({{"item", INKStackItemTypeLineCap}}, ops))
            m_context.setLineCap(INKLineCapFromIndex(ops[0].enumValue()));
        return;
    case INKInstructionContextSetLineJoin:
        if (take({{"item", INKStackItemTypeLineJoin}}, ops))
            m_context.setLineJoin(INKLineJoinFromIndex(ops[0].enumValue()));
        return;
    case INKInstructionContextSetBlendMode:
        if (take({{"item", INKStackItemTypeBlendMode}}, ops))
            m_context.setBlendMode(INKBlendModeFromIndex(ops[0].enumValue()));
        return;
    case INKInstructionContextSetLineDash:
        if (takeNumbers({"item1", "item2", "item3"}, v))
            m_context.setLineDash(INKSanitizeNumber(v[0]),
                                  {INKSanitizeNonNegativeNumber(v[1]), INKSanitizeNonNegativeNumber(v[2])});
        return;
    case INKInstructionContextSetPatternPhase:
        if (takeNumbers({"item1", "item2"}, v))
            m_context.setPatternPhase({v[0], v[1]});
        return;
    case INKInstructionContextScale:
        if (takeNumbers({"item1", "item2"}, v))
            m_context.scaleCTM(INKSanitizeScaleFactor(v[0]), INKSanitizeScaleFactor(v[1]));
        return;
    case INKInstructionContextTranslate:
        if (takeNumbers({"item1", "item2"}, v))
            m_context.translateCTM(INKSanitizeNumber(v[0]), INKSanitizeNumber(v[1]));
        return;
    case INKInstructionContextConcatTransform:
        if (take({{"item1", INKStackItemTypeAffineTransform}}, ops))
            m_context.concatCTM(ops[0].transform());
        return;
    case INKInstructionContextClip:
    case INKInstructionContextClipEvenOdd:
        // The path stays on the stack after clipping. It is also kept for angled gradients, in the
        // machine and not in the graphics state, so ContextRestore does not bring back an earlier
        // one.
        if (const auto path = stayingPath()) {
            m_context.clipToPath(*path, code == INKInstructionContextClip ? qm::WindingRule::NonZero
                                                                          : qm::WindingRule::EvenOdd);
            m_lastClipPath = path;
        }
        return;
    case INKInstructionContextClipRect:
        if (take({{"item", INKStackItemTypeRect}}, ops)) {
            m_context.clipToRect(ops[0].rect());
            // The rectangle is kept as a path so that GradientDrawAngle treats it like any other
            // clip.
            m_lastClipPath = std::make_shared<const qm::BezierPath>(qm::BezierPath::rect(ops[0].rect()));
        }
        return;
    case INKInstructionContextSetShadow: {
        if (!take({{"item", INKStackItemTypeShadow}}, ops))
            return;
        const INKColorRef color = ops[0].colorRef();
        // A shadow without a colour, as pushed for an unknown name, removes the current shadow
        // instead of setting one.
        if (!color) {
            m_context.clearShadow();
            return;
        }
        // Shadows are set in device units.
        const qm::Size offset = ops[0].shadowOffset();
        // At a display scale of 2, an offset of (3, 4) and a blur of 5 are set as (6, 8) and 10.
        // The guards come after the multiplication, so they also see a product that overflowed.
        m_context.setShadow({INKSanitizeNumber(m_displayScale * offset.width),
                             INKSanitizeNumber(m_displayScale * offset.height)},
                            INKSanitizeNonNegativeNumber(m_displayScale * ops[0].shadowBlurRadius()),
                            componentsOf(color));
        return;
    }
    case INKInstructionContextUnsetShadow:
        m_context.clearShadow();
        return;
    case INKInstructionContextAccessScaleRatio:
        push(INKStackItem::number(m_displayScale));
        return;
    default:
        return;
    }
}

// Reads, from the bottom up, a name and a value for each parameter, then the flipped flag, then
// the symbol's identifier on top. Without an interpreter context the operands are still consumed,
// so the stack stays balanced.
void INKMachine::symbolDraw(std::uint8_t, const INKInlineOperand &operand)
{
    INKStackItem ops[2];
    const std::size_t pairs = operand.index;
    // Two items are set aside for the flag and the identifier. Six items allow (6 - 2) / 2 = 2
    // pairs. The size is tested first because the subtraction is unsigned and would wrap; a stack
    // of fewer than two items is left for take() to report.
    if (m_stack.size() >= 2 && pairs > (m_stack.size() - 2) / 2) {
        fail(QStringLiteral("ERROR SymbolDraw of %1 parameters: the stack holds %2 items").arg(pairs).arg(m_stack.size()));
        return;
    }
    if (!take({{"item2", kBoolean}, {"item1", INKStackItemTypeString}}, ops))
        return;
    // Orientation of the nested symbol comes from the bytecode and is independent of this run's
    // m_flipped.
    const bool flipped = ops[0].itemType() == INKStackItemTypeYes;
    // Saved so that what the nested symbol does to the state ends with it. If a name has the wrong
    // kind the method returns without the restore, and run() unwinds the state.
    m_context.saveGState();
    INKParameterValues parameters;
    // Pairs come off the stack last first, and a later assignment replaces an earlier one. If a
    // name occurs twice, the pair pushed first therefore wins, provided that its value is not
    // null.
    for (std::size_t i = 0; i < pairs; ++i) {
        const INKStackItem value = pop();
        const INKStackItem name = pop();
        if (!checkKind(name, {"nameItem", INKStackItemTypeString}))
            return;
        // A value that gives a null object is left out of the map. A run given that map finds no
        // entry for the name and silently uses the parameter's default.
        INKObject object = INKObjectFromStackItem(value);
        if (!object.isNull())
            parameters[*name.stringRef()] = std::move(object);
    }
    if (m_interpreterContext)
        m_interpreterContext->drawSymbolWithIdentifier(*ops[1].stringRef(), m_context, m_colorSpace, parameters,
                                                       m_displayScale, flipped);
    m_context.restoreGState();
}
