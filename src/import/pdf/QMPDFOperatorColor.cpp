/*
 * Carries out the operators that choose colour spaces and colours for stroking and filling. The
 * upper-case and lower-case forms of an operator share a helper and differ in the paint they pass:
 * the stroke or the fill of the current graphics state. Operands come off the content's stack,
 * last one first. The paint's colour space steers how later colour operands are read, so it has to
 * be set before them.
 */
#include "import/pdf/QMPDFColor.h"
#include "import/pdf/QMPDFColorSpace.h"
#include "import/pdf/QMPDFContent.h"
#include "import/pdf/QMPDFOperator.h"
#include "import/pdf/QMPDFPaint.h"
#include "import/pdf/QMPDFShading.h"
#include "import/pdf/QMPDFStream.h"
#include "import/pdf/QMPDFTilingPattern.h"

namespace {

// Refers to the state's own paint, not a copy, so changes reach the graphics state directly.
// Handlers fetch it anew each time, since q and Q can change which state is current.
QMPDFPaint &strokePaint(QMPDFContent &content)
{
    return *content.graphicsState()->stroke();
}

QMPDFPaint &fillPaint(QMPDFContent &content)
{
    return *content.graphicsState()->fill();
}

void setPaintColorSpace(QMPDFContent &content, QMPDFPaint &paint)
{
    paint.setColorSpace(content.colorSpaceForName(content.popName()));
}

// Tiling patterns: PaintType 2 takes its colour from the operands; the cell is scanned after
// the operator.
void setPatternColor(QMPDFContent &content, const std::shared_ptr<QMPDFPaint> &paint)
{
    // The name is the last operand and so the first popped; any colour components lie beneath it.
    QString name = content.popName();
    // Shading patterns paint their gradient, as sh does.
    QMPDFObject shading = content.resource(QStringLiteral("Pattern"), name);
    if (shading.isDictionary() && shading.value(QStringLiteral("PatternType")).toInteger(0) == 2) {
        QMPDFShading::loadShadingPattern(content, shading, *paint);
        return;
    }
    // Starts true, so components are popped only when a pattern is found and the lookup clears the
    // flag.
    bool colored = true;
    std::shared_ptr<QMPDFStream> pattern = QMPDFTilingPattern::tilingPatternForName(content, name, &colored);
    std::optional<QMPDFColor> color;
    if (pattern && !colored)
        color = content.popColorWithColorSpace(paint->colorSpace());
    // The colour stays empty for a cell with its own colours and for a name that gave no pattern.
    QMPDFTilingPattern::loadTilingPattern(content, pattern, color, paint);
}

// The test comes before any pop because it decides what is on top of the stack: a name for a
// pattern paint, otherwise a number.
void setSpecialColor(QMPDFContent &content, const std::shared_ptr<QMPDFPaint> &paint)
{
    if (paint->isPattern())
        setPatternColor(content, paint);
    else
        content.popColorToPaint(*paint);
}

// The space goes in first because popColorToPaint is given only the paint. For 1 0 0 rg the fill
// becomes DeviceRGB, then the three numbers are taken as its colour. The space stays set for a
// later sc.
void setDeviceColor(QMPDFContent &content, QMPDFPaint &paint, QMPDFColorSpace::Ptr space)
{
    paint.setColorSpace(std::move(space));
    content.popColorToPaint(paint);
}

void setStrokeColorSpace(QMPDFContent &content)
{
    setPaintColorSpace(content, strokePaint(content));
}

void setFillColorSpace(QMPDFContent &content)
{
    setPaintColorSpace(content, fillPaint(content));
}

void setStrokeColor(QMPDFContent &content)
{
    content.popColorToPaint(strokePaint(content));
}

// Leaves the colour space alone, unlike g, rg and k.
void setFillColor(QMPDFContent &content)
{
    content.popColorToPaint(fillPaint(content));
}

void setSpecialStrokeColor(QMPDFContent &content)
{
    setSpecialColor(content, content.graphicsState()->stroke());
}

void setSpecialFillColor(QMPDFContent &content)
{
    setSpecialColor(content, content.graphicsState()->fill());
}

void setGrayStrokeColor(QMPDFContent &content)
{
    setDeviceColor(content, strokePaint(content), QMPDFColorSpace::deviceGray());
}

void setGrayFillColor(QMPDFContent &content)
{
    setDeviceColor(content, fillPaint(content), QMPDFColorSpace::deviceGray());
}

void setRGBStrokeColor(QMPDFContent &content)
{
    setDeviceColor(content, strokePaint(content), QMPDFColorSpace::deviceRGB());
}

void setRGBFillColor(QMPDFContent &content)
{
    setDeviceColor(content, fillPaint(content), QMPDFColorSpace::deviceRGB());
}

void setCMYKStrokeColor(QMPDFContent &content)
{
    setDeviceColor(content, strokePaint(content), QMPDFColorSpace::deviceCMYK());
}

void setCMYKFillColor(QMPDFContent &content)
{
    setDeviceColor(content, fillPaint(content), QMPDFColorSpace::deviceCMYK());
}

} // namespace

std::vector<QMPDFOperator> QMPDFOperator::buildColorOperators()
{
    return {{"Set Stroke Color Space", "CS", "setStrokeCS", setStrokeColorSpace},
            {"Set Fill Color Space", "cs", "setFillCS", setFillColorSpace},
            {"Set Stroke Color", "SC", "setStrokeColor", setStrokeColor},
            {"Set Fill Color", "sc", "setFillColor", setFillColor},
            {"Set Special Stroke Color", "SCN", "setSpecialStrokeColor", setSpecialStrokeColor},
            {"Set Special Fill Color", "scn", "setSpecialFillColor", setSpecialFillColor},
            {"Set Gray Stroke Color", "G", "setGrayStrokeColor", setGrayStrokeColor},
            {"Set Gray Fill Color", "g", "setGrayFillColor", setGrayFillColor},
            {"Set RGB Stroke Color", "RG", "setRGBStrokeColor", setRGBStrokeColor},
            {"Set RGB Fill Color", "rg", "setRGBFillColor", setRGBFillColor},
            {"Set CMYK Stroke Color", "K", "setCMYKStrokeColor", setCMYKStrokeColor},
            {"Set CMYK Fill Color", "k", "setCMYKFillColor", setCMYKFillColor}};
}
