#include "import/pdf/QMPDFColor.h"
#include "import/pdf/QMPDFColorSpace.h"
#include "import/pdf/QMPDFContent.h"
#include "import/pdf/QMPDFOperator.h"
#include "import/pdf/QMPDFPaint.h"
#include "import/pdf/QMPDFStream.h"

namespace {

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

// A tiling pattern's PaintType 2 takes its colour from the operands; any other pattern, and a
// name the resources lack, takes none. The cell itself is drawn with the pattern support.
void setPatternColor(QMPDFContent &content, QMPDFPaint &paint)
{
    QString name = content.popName();
    QMPDFObject pattern = content.resource(QStringLiteral("Pattern"), name);
    std::shared_ptr<QMPDFStream> stream = pattern.toStream();
    bool uncolored = stream && stream->dictionary().count(QStringLiteral("PatternType")) &&
                     stream->dictionary().at(QStringLiteral("PatternType")).toInteger() == 1 &&
                     stream->dictionary().count(QStringLiteral("PaintType")) &&
                     stream->dictionary().at(QStringLiteral("PaintType")).toInteger() == 2;
    std::optional<QMPDFColor> color;
    if (uncolored)
        color = content.popColorWithColorSpace(paint.colorSpace());
    paint.setPatternColor(color);
}

void setSpecialColor(QMPDFContent &content, QMPDFPaint &paint)
{
    if (paint.isPattern())
        setPatternColor(content, paint);
    else
        content.popColorToPaint(paint);
}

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

void setFillColor(QMPDFContent &content)
{
    content.popColorToPaint(fillPaint(content));
}

void setSpecialStrokeColor(QMPDFContent &content)
{
    setSpecialColor(content, strokePaint(content));
}

void setSpecialFillColor(QMPDFContent &content)
{
    setSpecialColor(content, fillPaint(content));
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
