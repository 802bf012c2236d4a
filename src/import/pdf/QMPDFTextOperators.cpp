#include "import/pdf/QMPDFTextOperators.h"

#include <cmath>
#include <limits>

#include "import/pdf/QMPDFContent.h"
#include "import/pdf/QMPDFFont.h"
#include "import/pdf/QMPDFGraphicsState.h"
#include "import/pdf/QMPDFTextBuilder.h"
#include "import/pdf/QMPDFTextState.h"

namespace {

// A TJ displacement of this share of the font size or more separates words.
constexpr double kWordGap = 0.2;

QMPDFTextState &pdfTextState(QMPDFContent &content)
{
    return *content.graphicsState()->text();
}

// A finite number, or none (and the operator does nothing).
std::optional<double> popFiniteNumber(QMPDFContent &content)
{
    double value = content.popNumber();
    return std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

// Ends the run and, inside a text object, starts the next one after change.
template <typename F>
void restartRun(QMPDFContent &content, F change)
{
    QMPDFTextBuilder &builder = content.textBuilder();
    const bool inText = builder.text().has_value();
    builder.endText();
    change();
    if (inText)
        builder.beginText();
}

} // namespace

void QMPDFTextOperators::beginTextObject(QMPDFContent &content)
{
    pdfTextState(content).setBaselineTransform(qm::AffineTransform());
    content.textBuilder().beginText();
}

void QMPDFTextOperators::endTextObject(QMPDFContent &content)
{
    content.textBuilder().endText();
    pdfTextState(content).setBaselineTransform(std::nullopt);
}

void QMPDFTextOperators::setCharacterSpacing(QMPDFContent &content)
{
    if (std::optional<double> x = popFiniteNumber(content))
        pdfTextState(content).setCharacterSpacing(std::abs(*x) > 0.5 ? 0 : *x);
}

void QMPDFTextOperators::setWordSpacing(QMPDFContent &content)
{
    if (std::optional<double> x = popFiniteNumber(content))
        pdfTextState(content).setWordSpacing(*x);
}

void QMPDFTextOperators::setHorizontalScaling(QMPDFContent &content)
{
    if (std::optional<double> x = popFiniteNumber(content))
        pdfTextState(content).setHorizontalScale(*x / 100);
}

void QMPDFTextOperators::setLeading(QMPDFContent &content)
{
    if (std::optional<double> x = popFiniteNumber(content))
        pdfTextState(content).setLeading(*x);
}

void QMPDFTextOperators::setFont(QMPDFContent &content)
{
    double size = content.popNumber();
    QString name = content.popName();
    QMPDFFont::useFontDictionary(content, QMPDFFont::fontDictionaryForName(content, name), size);
}

void QMPDFTextOperators::setRenderingMode(QMPDFContent &content)
{
    std::optional<double> x = popFiniteNumber(content);
    // Checked before it becomes an integer: a huge mode would overflow.
    if (!x || std::abs(*x) > 1e6)
        return;
    const int mode = int(*x);
    QMPDFTextState &text = pdfTextState(content);
    if (QMPDFTextState::isRenderingModeClipped(text.renderingMode()) != QMPDFTextState::isRenderingModeClipped(mode))
        restartRun(content, [&] { pdfTextState(content).setRenderingMode(mode); });
    else
        text.setRenderingMode(mode);
}

void QMPDFTextOperators::setRise(QMPDFContent &content)
{
    if (std::optional<double> x = popFiniteNumber(content))
        pdfTextState(content).setRise(*x);
}

void QMPDFTextOperators::moveToNextLineBy(QMPDFContent &content)
{
    std::optional<double> ty = popFiniteNumber(content), tx = popFiniteNumber(content);
    if (!tx || !ty)
        return;
    restartRun(content, [&] {
        QMPDFTextState &text = pdfTextState(content);
        text.setBaselineTransform(text.baselineTransform().value_or(qm::AffineTransform()).translated(*tx, *ty));
    });
}

void QMPDFTextOperators::moveToNextLineWithLeading(QMPDFContent &content)
{
    double ty = content.popNumber(), tx = content.popNumber();
    content.pushOperandsInvokeOperator({QMPDFObject::real(-ty)}, "TL");
    content.pushOperandsInvokeOperator({QMPDFObject::real(tx), QMPDFObject::real(ty)}, "Td");
}

void QMPDFTextOperators::setTextTransform(QMPDFContent &content)
{
    qm::AffineTransform t = content.popTransform();
    if (!t.isFinite())
        return;
    restartRun(content, [&] { pdfTextState(content).setBaselineTransform(t); });
}

void QMPDFTextOperators::moveToNextLine(QMPDFContent &content)
{
    QMPDFTextBuilder &builder = content.textBuilder();
    QMPDFTextState &text = pdfTextState(content);
    // Before the run has any text a line break would only make an empty first line, which
    // carries no width: the run starts on the next line instead.
    if (builder.text() && builder.text()->length() == 0 && text.baselineTransform()) {
        restartRun(content, [&] {
            QMPDFTextState &moved = pdfTextState(content);
            moved.setBaselineTransform(moved.baselineTransform()->translated(0, -moved.leading()));
        });
        return;
    }
    builder.appendNewLine();
    builder.setLeading(text.leading(), 0);
    // The line matrix moves too, so that a later Td starts from the new line; the run keeps
    // the place where it began.
    if (text.baselineTransform())
        text.setBaselineTransform(text.baselineTransform()->translated(0, -text.leading()));
}

void QMPDFTextOperators::showText(QMPDFContent &content)
{
    QMPDFTextBuilder &builder = content.textBuilder();
    const QByteArray string = content.popString();
    if (content.spendText(string.size()))
        builder.appendString(builder.decodeString(string));
}

void QMPDFTextOperators::showTextOnNewLine(QMPDFContent &content)
{
    QMPDFObject string = content.popObject();
    content.invokeOperators({"T*"});
    content.pushOperandsInvokeOperator({string}, "Tj");
}

void QMPDFTextOperators::showTextOnNewLineWithSpacing(QMPDFContent &content)
{
    QMPDFObject string = content.popObject(), ac = content.popObject(), aw = content.popObject();
    content.pushOperandsInvokeOperator({aw}, "Tw");
    content.pushOperandsInvokeOperator({ac}, "Tc");
    content.pushOperandsInvokeOperator({string}, "'");
}

void QMPDFTextOperators::showTextWithIndividualSpacing(QMPDFContent &content)
{
    QMPDFObject array = content.popObject();
    if (!array.isArray())
        return;
    QMPDFTextBuilder &builder = content.textBuilder();
    for (const QMPDFObject &element : array.toArray()) {
        if (element.isData()) {
            if (!content.spendText(element.toData().size()))
                return;
            builder.appendString(builder.decodeString(element.toData()));
        } else if (element.isNumber()) {
            const double n = element.toDouble();
            if (!std::isfinite(n) || std::abs(n) <= 0.5)
                continue;
            // Adjustments are thousandths of the font size, horizontally scaled as the glyphs are.
            const QMPDFTextState &text = pdfTextState(content);
            const double gap = text.scale().width * text.horizontalScale() * (-n / 1000);
            // A fifth of the font size or more is a word space, as text extraction reads it.
            if (-n / 1000 >= kWordGap)
                builder.appendWordGap(gap);
            else
                builder.appendSpace(gap);
        }
    }
}
