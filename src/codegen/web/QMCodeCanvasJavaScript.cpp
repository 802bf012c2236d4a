#include "codegen/web/QMCodeCanvasJavaScript.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "codegen/core/QMCodeElement.h"
#include "codegen/core/QMCodeProcedural_RectangularGraphic.h"
#include "codegen/core/QMCodeProcedural_Variable.h"
#include "codegen/web/QMCodeCanvasJavaScript_Color.h"
#include "codegen/web/QMCodeCanvasJavaScript_Font.h"
#include "codegen/web/QMCodeCanvasJavaScript_Frame.h"
#include "codegen/web/QMCodeCanvasJavaScript_Gradient.h"
#include "codegen/web/QMCodeCanvasJavaScript_Group.h"
#include "codegen/web/QMCodeCanvasJavaScript_Image.h"
#include "codegen/web/QMCodeCanvasJavaScript_PathGraphic.h"
#include "codegen/web/QMCodeCanvasJavaScript_RectangularGraphic.h"
#include "codegen/web/QMCodeCanvasJavaScript_Shadow.h"
#include "codegen/web/QMCodeCanvasJavaScript_Symbol.h"
#include "codegen/web/QMCodeCanvasJavaScript_Variable.h"
#include "codegen/web/QMCodeWebCanvasCopy.h"
#include "document/QMCanvas.h"
#include "document/QMCanvasClone.h"
#include "document/QMDocument.h"
#include "foundation/StringAdditions.h"
#include "graphics/QMFrame.h"
#include "graphics/QMGroup.h"
#include "graphics/QMSymbol.h"
#include "library/QMImage.h"
#include "library/QMLibrary.h"
#include "library/QMVariable.h"
#include "platform/Image.h"

namespace {

QString upperFirst(const QString &text)
{
    return text.isEmpty() ? text : text.left(1).toUpper() + text.mid(1);
}

bool needsCopy(QMCanvas &canvas)
{
    if (!QMCodeWebCanvasCopy::drawsFromTopLeft(canvas))
        return true;
    for (const QMGraphic::Ptr &graphic : canvas.allShapesAndGroupsAndFramesOuterFirst())
        if (dynamic_cast<QMSymbol *>(graphic.get()))
            return true;
    return false;
}

QMCodeCanvasJavaScript::Inputs scriptInputsFor(const std::shared_ptr<QMCanvas> &canvas, const QMCode::GraphicSet &selection,
                                         const std::shared_ptr<QMLibrary> &library, const QString &stylebookIdentifier)
{
    QMCodeCanvasJavaScript::Inputs inputs{nullptr, canvas, selection, library, stylebookIdentifier,
                                          canvas ? canvas->identifier() : QString()};
    if (!canvas || !needsCopy(*canvas))
        return inputs;
    // The script has no drawing of other canvases either: the copy holds its symbols' content.
    QMCodeWebCanvasCopy copy = QMCodeWebCanvasCopy::copyOf(canvas, selection, library, true);
    if (!copy.clone)
        return inputs;
    inputs.clone = copy.clone;
    inputs.canvas = copy.canvas;
    inputs.library = copy.library;
    inputs.selection = copy.selection;
    return inputs;
}

} // namespace

std::shared_ptr<QMCodeCanvasJavaScript> QMCodeCanvasJavaScript::codeForCanvas(
    const std::shared_ptr<QMCanvas> &canvas, const GraphicSet &selection, const std::shared_ptr<QMLibrary> &library,
    int resolutionBehavior, const QString &stylebookIdentifier)
{
    if (!canvas || !library)
        return nullptr;
    auto code = std::make_shared<QMCodeCanvasJavaScript>(scriptInputsFor(canvas, selection, library, stylebookIdentifier));
    code->setIsResolutionIndependent(resolutionBehavior == 1);
    return code;
}

QMCodeCanvasJavaScript::QMCodeCanvasJavaScript(const Inputs &inputs)
    : QMCodeProcedural(inputs.canvas, inputs.selection, inputs.library, inputs.stylebookIdentifier),
      m_clone(inputs.clone), m_canvasIdentifier(inputs.canvasIdentifier)
{
}

QMCodeCanvasJavaScript::~QMCodeCanvasJavaScript() = default;

void QMCodeCanvasJavaScript::install()
{
    const QString name = generatorClassName();
    const auto add = [&](const char *modelClass, QMCodeElement::Ptr element) {
        QMCodeElement::registerElement(name, QString::fromLatin1(modelClass), std::move(element));
    };
    add("QMGraphic", std::make_shared<QMCodeProcedural_Graphic>());
    add("QMRectangularGraphic", std::make_shared<QMCodeCanvasJavaScript_RectangularGraphic>());
    add("QMPathGraphic", std::make_shared<QMCodeCanvasJavaScript_PathGraphic>());
    add("QMBezier", std::make_shared<QMCodeCanvasJavaScript_PathGraphicOf<QMCodeProcedural_Bezier>>());
    add("QMOval", std::make_shared<QMCodeCanvasJavaScript_PathGraphicOf<QMCodeProcedural_Oval>>());
    const auto polygon = std::make_shared<QMCodeCanvasJavaScript_PathGraphicOf<QMCodeProcedural_Polygon>>();
    add("QMPolygon", polygon);
    add("QMStar", polygon);
    const auto rounded = std::make_shared<QMCodeCanvasJavaScript_PathGraphicOf<QMCodeProcedural_RoundedRectangle>>();
    add("QMRoundedRectangle", rounded);
    add("QMRectangle", rounded);
    add("QMFrame", std::make_shared<QMCodeCanvasJavaScript_Frame>());
    add("QMGroup", std::make_shared<QMCodeCanvasJavaScript_Group>());
    add("QMSymbol", std::make_shared<QMCodeCanvasJavaScript_Symbol>());
    add("QMColor", std::make_shared<QMCodeCanvasJavaScript_Color>());
    add("QMGradient", std::make_shared<QMCodeCanvasJavaScript_Gradient>());
    add("QMShadow", std::make_shared<QMCodeCanvasJavaScript_Shadow>());
    add("QMImage", std::make_shared<QMCodeCanvasJavaScript_Image>());
    add("QMFont", std::make_shared<QMCodeCanvasJavaScript_Font>());
    add("QMVariable", std::make_shared<QMCodeCanvasJavaScript_Variable>());
    QMCode::registerGeneratorClass(name, &QMCodeCanvasJavaScript::allIdentifierSuffixes);
}

QMCode::StringSet QMCodeCanvasJavaScript::allIdentifierSuffixes()
{
    return QMCodeElement::allIdentifierSuffixesOfGenerator(generatorClassName());
}

bool QMCodeCanvasJavaScript::declaresLibraryItemLocally(const QMLibraryItem &item) const
{
    return item.usage() == 0 || item.usage() == QMLibraryItemUsageStylebook;
}

QByteArray QMCodeCanvasJavaScript::placeholderImageData()
{
    static const QByteArray data = [] {
        return qm::Image::blank(8, 8).encode(qm::ImageFileType::PNG);
    }();
    return data;
}

void QMCodeCanvasJavaScript::addToResourcesImage(const std::shared_ptr<QMImage> &image)
{
    QMCodeProcedural::addToResourcesImage(image);
    if (!image)
        return;
    const QString key = urlForImage(*image, 1, isWebTarget());
    const auto it = resources().find(key);
    if (it != resources().end())
        if (const auto *data = std::get_if<QByteArray>(&it->second); data && data->isEmpty())
            addResource(key, placeholderImageData());
}

QString QMCodeCanvasJavaScript::drawingFunctionName() const
{
    return QStringLiteral("draw") + upperFirst(m_canvasIdentifier);
}

// ---- Generation -----------------------------------------------------------------------------------

void QMCodeCanvasJavaScript::generate()
{
    setGenerateRectAsObject(true);
    requestCGContext();
    // The page first, so that its call requests the helper functions it needs; again after the
    // script, whose image declarations fill the resources the hidden image block lists.
    sourceHTML();
    const QString script = sourceJavaScript();
    const QString page = sourceHTML();
    addResource(mainResource(), page);
    addResource(resourceForCopy(), script);
    // The base's empty "main" entry would be written beside the page as a file of nothing.
    removeResource(QStringLiteral("main"));
}

QString QMCodeCanvasJavaScript::sourceJavaScript()
{
    setIndentString(QString());
    generateMainResource();
    const auto it = resources().find(mainResource());
    const QString main = it != resources().end() && std::holds_alternative<QString>(it->second)
                             ? std::get<QString>(it->second)
                             : QString();
    setIndentString(QString());
    return infrastructure() + main;
}

QString QMCodeCanvasJavaScript::lines(const QStringList &statements) const
{
    QString text;
    for (const QString &statement : statements)
        text += statement.isEmpty() ? QStringLiteral("\n") : indentString() + statement + QLatin1Char('\n');
    return text;
}

QString QMCodeCanvasJavaScript::helperFunction(const QString &name, const QString &header, const QStringList &body)
{
    registerHelperIdentifier(name);
    QString text = lines({header, QStringLiteral("{")});
    indent();
    text += lines(body);
    dedent();
    return text + lines({QStringLiteral("}"), QString()});
}

QString QMCodeCanvasJavaScript::infrastructure()
{
    for (const char *name : {"rect", "inset", "x", "y", "w", "h", "r", "g", "b", "a", "p1", "p2", "s1", "s2", "r1", "r2",
                             "startAngle", "endAngle", "isClosed"})
        registerHelperIdentifier(QString::fromLatin1(name));
    QString text;
    const auto L = [](const char *s) { return QString::fromLatin1(s); };
    if (m_needsOval)
        text += helperFunction(L("oval"), L("function oval(context, x, y, w, h)"),
                               {L("context.save();"), L("context.beginPath();"), L("context.translate(x, y);"),
                                L("context.scale(w/2, h/2);"), L("context.arc(1, 1, 1, 0, 2*Math.PI, false);"),
                                L("context.closePath();"), L("context.restore();")});
    if (m_needsArc)
        text += helperFunction(L("arc"), L("function arc(context, x, y, w, h, startAngle, endAngle, isClosed)"),
                               {L("context.save();"), L("context.beginPath();"), L("context.translate(x, y);"),
                                L("context.scale(w/2, h/2);"),
                                L("context.arc(1, 1, 1, Math.PI/180*startAngle, Math.PI/180*endAngle, false);"),
                                L("if (isClosed)"), L("{"), L("    context.lineTo(1, 1);"), L("    context.closePath();"),
                                L("}"), L("context.restore();")});
    if (m_needsRoundedRect)
        text += helperFunction(L("roundedRect"), L("function roundedRect(context, x, y, w, h, r)"),
                               {L("context.beginPath();"), L("context.arc(x+r, y+r, r, Math.PI, 1.5*Math.PI);"),
                                L("context.arc(x+w-r, y+r, r, 1.5*Math.PI, 2*Math.PI);"),
                                L("context.arc(x+w-r, y+h-r, r, 0, 0.5*Math.PI);"),
                                L("context.arc(x+r, y+h-r, r, 0.5*Math.PI, Math.PI);"), L("context.closePath();")});
    if (m_needsInset)
        text += helperFunction(L("insetRect"), L("function insetRect(rect, inset)"),
                               {L("return {x: rect.x + inset, y: rect.y + inset, x2: rect.x + rect.w - inset, "
                                  "y2: rect.y + rect.h - inset};")});
    if (m_needsMakeRect)
        text += helperFunction(L("makeRect"), L("function makeRect(x, y, w, h)"), {L("return { x: x, y: y, w: w, h: h };")});
    if (m_needsEqualPoints)
        text += helperFunction(L("equalPoints"), L("function equalPoints(p1, p2)"),
                               {L("return p1.x === p2.x && p1.y === p2.y;")});
    if (m_needsEqualRects)
        text += helperFunction(L("equalRects"), L("function equalRects(r1, r2)"),
                               {L("return r1.x === r2.x && r1.y === r2.y && r1.w === r2.w && r1.h === r2.h;")});
    if (m_needsEqualSizes)
        text += helperFunction(L("equalSizes"), L("function equalSizes(s1, s2)"),
                               {L("return s1.w === s2.w && s1.h === s2.h;")});
    if (m_needsMakeColor)
        text += helperFunction(L("makeColor"), L("function makeColor(r, g, b, a)"),
                               {L("return 'rgba(' + 255*r + ', ' + 255*g + ', ' + 255*b + ', ' + a + ')';")});
    if (m_needsMakeGradient)
        text += helperFunction(L("makeGradient"), L("function makeGradient(c1, c2)"),
                               {L("return function (g)"), L("{"), L("    g.addColorStop(0, c1);"),
                                L("    g.addColorStop(1, c2);"), L("    return g;"), L("}")});
    if (m_needsMakeShadow)
        text += helperFunction(L("makeShadow"), L("function makeShadow(color, offsetX, offsetY, blurRadius)"),
                               {L("return function (context)"), L("{"), L("    context.shadowColor = color;"),
                                L("    context.shadowOffsetX = offsetX;"), L("    context.shadowOffsetY = offsetY;"),
                                L("    context.shadowBlur = blurRadius;"), L("}")});
    if (m_needsMakePoint)
        text += helperFunction(L("makePoint"), L("function makePoint(x, y)"), {L("return { x: x, y: y };")});
    if (m_needsMakeSize)
        text += helperFunction(L("makeSize"), L("function makeSize(w, h)"), {L("return { w: w, h: h };")});
    if (m_isResolutionIndependent) {
        for (const char *name : {"window", "document", "devicePixelRatio", "backingStorePixelRatio", "pixelRatio"})
            registerHelperIdentifier(QString::fromLatin1(name));
        text += helperFunction(
            L("initializeCanvas"), L("function initializeCanvas(canvasId)"),
            {L("// This function should only be called once on each canvas."),
             L("// It will ensure the best rendering quality on both Retina and non-Retina displays."),
             declarationOfHelperVariableWithIdentifier(L("canvas"), var(), L("document.getElementById(canvasId)")),
             declarationOfHelperVariableWithIdentifier(L("context"), var(), L("canvas.getContext('2d')")), QString(),
             L("var devicePixelRatio = window.devicePixelRatio || 1;"),
             L("var backingStorePixelRatio = context.webkitBackingStorePixelRatio"),
             L("    || context.mozBackingStorePixelRatio"), L("    || context.msBackingStorePixelRatio"),
             L("    || context.oBackingStorePixelRatio"), L("    || context.backingStorePixelRatio"), L("    || 1;"),
             QString(), L("var pixelRatio = devicePixelRatio / backingStorePixelRatio;"), QString(),
             L("canvas.style.width = canvas.width + 'px';"), L("canvas.style.height = canvas.height + 'px';"),
             L("canvas.width *= pixelRatio;"), L("canvas.height *= pixelRatio;"),
             L("canvas.marlinPixelRatio = pixelRatio;"), QString(), L("context.scale(pixelRatio, pixelRatio);")});
    }
    return text;
}

QString QMCodeCanvasJavaScript::sourceHTML()
{
    const QString four = QStringLiteral("    ");
    QString arguments;
    const bool rectAsObject = m_generateRectAsObject;
    setGenerateRectAsObject(true);
    for (const auto &parameter : parameters()) {
        QString value;
        if (auto *graphic = dynamic_cast<QMGraphic *>(parameter.get())) {
            value = QMCodeProcedural_RectangularGraphic::classOfGraphic(*graphic, *this).frameRectOfGraphic(*graphic, *this);
        } else if (auto *variable = dynamic_cast<QMVariable *>(parameter.get())) {
            // A point is one argument, an object, like every other value.
            const bool pointAsObject = m_generatePointAsObject;
            setGeneratePointAsObject(true);
            if (const auto *cls = QMCodeProcedural_Variable::classOfVariable(variable, *this))
                value = cls->valueExpressionOfVariable(*variable, *this);
            setGeneratePointAsObject(pointAsObject);
        } else if (auto *item = dynamic_cast<QMLibraryItem *>(parameter.get())) {
            if (const auto *cls = codeGenClassOfObject(item))
                value = cls->usageExpressionOfLibraryItem(*item, *this);
        }
        arguments += QStringLiteral(", ") + value;
    }
    setGenerateRectAsObject(rectAsObject);
    QString page;
    page += QStringLiteral("<!DOCTYPE HTML>\n<html>\n<head>\n<meta charset=\"utf-8\">\n");
    page += QStringLiteral("<script type=\"text/javascript\" src=\"%1\"></script>\n").arg(resourceForCopy());
    page += QStringLiteral("<script>\n");
    page += four + QStringLiteral("window.onload = function()\n") + four + QStringLiteral("{\n");
    if (m_isResolutionIndependent)
        page += four + four + QStringLiteral("initializeCanvas('mainCanvas');\n");
    page += four + four + QStringLiteral("%1('mainCanvas'%2);\n").arg(drawingFunctionName(), arguments);
    page += four + QStringLiteral("};\n");
    page += QStringLiteral("</script>\n</head>\n<body style=\"margin: 0px;\">\n");
    const double width = canvas() ? canvas()->width() : 0;
    const double height = canvas() ? canvas()->height() : 0;
    page += four + QStringLiteral("<canvas id=\"mainCanvas\" width=\"%1\" height=\"%2\"></canvas>\n")
                       .arg(prettyFloat2(width), prettyFloat2(height));
    page += imagePreload();
    page += QStringLiteral("</body>\n</html>\n");
    return page;
}

QString QMCodeCanvasJavaScript::imagePreload() const
{
    QString block;
    for (const auto &[key, content] : resources()) {
        if (!key.endsWith(QLatin1String(".png")) && !key.endsWith(QLatin1String(".jpg")) && !key.endsWith(QLatin1String(".gif")))
            continue;
        const QString name = qm::sanitizedLiteralStringForSVG(key);
        block += QStringLiteral("        <img src=\"%1\" width=\"1\" height=\"1\" alt=\"Preload of %1\" />\n").arg(name);
    }
    if (block.isEmpty())
        return {};
    return QStringLiteral("    <div style=\"display: none\">\n") + block + QStringLiteral("    </div>\n");
}

// ---- Geometry -------------------------------------------------------------------------------------

QString QMCodeCanvasJavaScript::pointFromExpressionX(const QString &x, const QString &y)
{
    if (!m_generatePointAsObject)
        return QStringLiteral("%1, %2").arg(x, y);
    requestMakePointFunction();
    return QStringLiteral("makePoint(%1, %2)").arg(x, y);
}

QString QMCodeCanvasJavaScript::sizeFromExpressionX(const QString &width, const QString &height)
{
    requestMakeSizeFunction();
    return QStringLiteral("makeSize(%1, %2)").arg(width, height);
}

QString QMCodeCanvasJavaScript::rectFromExpressionsX(const QString &x, const QString &y, const QString &width,
                                                     const QString &height)
{
    if (!m_generateRectAsObject)
        return QStringLiteral("%1, %2, %3, %4").arg(x, y, width, height);
    requestMakeRectFunction();
    return QStringLiteral("makeRect(%1, %2, %3, %4)").arg(x, y, width, height);
}

QString QMCodeCanvasJavaScript::usageExpressionForRectWithIdentifier(const QString &identifier)
{
    if (m_generateRectAsObject)
        return identifier;
    return QStringLiteral("%1.x, %1.y, %1.w, %1.h").arg(identifier);
}

QString QMCodeCanvasJavaScript::widthFromExpression(const QString &rect) { return rect + QStringLiteral(".w"); }
QString QMCodeCanvasJavaScript::heightFromExpression(const QString &rect) { return rect + QStringLiteral(".h"); }
QString QMCodeCanvasJavaScript::minXFromExpression(const QString &rect) { return rect + QStringLiteral(".x"); }
QString QMCodeCanvasJavaScript::minYFromExpression(const QString &rect) { return rect + QStringLiteral(".y"); }
QString QMCodeCanvasJavaScript::maxXFromExpression(const QString &rect) { return QStringLiteral("%1.x + %1.w").arg(rect); }
QString QMCodeCanvasJavaScript::maxYFromExpression(const QString &rect) { return QStringLiteral("%1.y + %1.h").arg(rect); }
QString QMCodeCanvasJavaScript::midXFromExpression(const QString &rect) { return QStringLiteral("%1.x + %1.w/2").arg(rect); }
QString QMCodeCanvasJavaScript::midYFromExpression(const QString &rect) { return QStringLiteral("%1.y + %1.h/2").arg(rect); }

QString QMCodeCanvasJavaScript::maxFromExpression1(const QString &expression1, const QString &expression2)
{
    return QStringLiteral("Math.max(%1, %2)").arg(expression1, expression2);
}

QString QMCodeCanvasJavaScript::minFromExpression1(const QString &expression1, const QString &expression2)
{
    return QStringLiteral("Math.min(%1, %2)").arg(expression1, expression2);
}

QString QMCodeCanvasJavaScript::floorFromExpression(const QString &expression)
{
    return QStringLiteral("Math.floor(%1)").arg(expression);
}

QString QMCodeCanvasJavaScript::ceilFromExpression(const QString &expression)
{
    return QStringLiteral("Math.ceil(%1)").arg(expression);
}

QString QMCodeCanvasJavaScript::rounded(const QString &expression, double constant)
{
    const double d = constant - 0.5;
    if (std::fabs(d) < 0.001)
        return floorFromExpression(expression);
    if (d < 0)
        return floorFromExpression(QStringLiteral("%1 + %2").arg(expression, prettyFloat2(-d)));
    return floorFromExpression(QStringLiteral("%1 - %2").arg(expression, prettyFloat2(d)));
}

QString QMCodeCanvasJavaScript::sanitizedStringExpressionForString(const QString &text)
{
    return qm::sanitizedLiteralStringForJavaScript(text);
}

QString QMCodeCanvasJavaScript::boolExpressionForBool(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

QString QMCodeCanvasJavaScript::widthRectAccessorFromExpression(const QString &rect) { return widthFromExpression(rect); }
QString QMCodeCanvasJavaScript::heightRectAccessorFromExpression(const QString &rect) { return heightFromExpression(rect); }
QString QMCodeCanvasJavaScript::xRectAccessorFromExpression(const QString &rect) { return minXFromExpression(rect); }
QString QMCodeCanvasJavaScript::yRectAccessorFromExpression(const QString &rect) { return minYFromExpression(rect); }

QString QMCodeCanvasJavaScript::originRectAccessorFromExpression(const QString &rect)
{
    requestMakePointFunction();
    return QStringLiteral("makePoint(%1.x, %1.y)").arg(rect);
}

QString QMCodeCanvasJavaScript::sizeRectAccessorFromExpression(const QString &rect)
{
    requestMakeSizeFunction();
    return QStringLiteral("makeSize(%1.w, %1.h)").arg(rect);
}

QString QMCodeCanvasJavaScript::lengthStringAccessorFromExpression(const QString &string)
{
    return string + QStringLiteral(".length");
}

QString QMCodeCanvasJavaScript::saveGraphicsState()
{
    requestCGContext();
    return QStringLiteral("context.save();");
}

QString QMCodeCanvasJavaScript::restoreGraphicsState()
{
    requestCGContext();
    return QStringLiteral("context.restore();");
}

QString QMCodeCanvasJavaScript::scaleContextByX(const QString &x, const QString &y)
{
    requestCGContext();
    return QStringLiteral("context.scale(%1, %2);").arg(x, y);
}

QString QMCodeCanvasJavaScript::translateContextByX(const QString &x, const QString &y)
{
    requestCGContext();
    return QStringLiteral("context.translate(%1, %2);").arg(x, y);
}

QString QMCodeCanvasJavaScript::codeForDrawingImage(const QString &image, const QString &rect)
{
    return QStringLiteral("context.drawImage(%1, %2);").arg(image, rect);
}

QString QMCodeCanvasJavaScript::codeForWidthOfImage(const QString &image) { return image + QStringLiteral(".width"); }
QString QMCodeCanvasJavaScript::codeForHeightOfImage(const QString &image) { return image + QStringLiteral(".height"); }
QString QMCodeCanvasJavaScript::codeForPathAddClip(const QString &) { return QStringLiteral("context.clip();"); }

// ---- Declarations ---------------------------------------------------------------------------------

QString QMCodeCanvasJavaScript::declarationOfCGContext()
{
    registerHelperIdentifier(QStringLiteral("window"));
    registerHelperIdentifier(QStringLiteral("document"));
    QString text = declarationOfVariableWithIdentifier(QStringLiteral("canvas"), var(),
                                                       QStringLiteral("document.getElementById(canvasId)"));
    text += QLatin1Char('\n') + indentString()
            + declarationOfVariableWithIdentifier(QStringLiteral("context"), var(), QStringLiteral("canvas.getContext('2d')"));
    if (m_isResolutionIndependent)
        text += QLatin1Char('\n') + indentString()
                + declarationOfVariableWithIdentifier(QStringLiteral("pixelRatio"), var(),
                                                      QStringLiteral("canvas.marlinPixelRatio"));
    return text;
}

QString QMCodeCanvasJavaScript::declarationOfMissingColor()
{
    return line(declarationOfVariableWithIdentifier(QStringLiteral("missingColor"), var(),
                                                    QStringLiteral("'rgba(255, 0, 0, 1)'")));
}

QString QMCodeCanvasJavaScript::declarationOfMissingGradient()
{
    registerIdentifier(QStringLiteral("missingGradient"));
    QString text = lines({QStringLiteral("function missingGradient(g)"), QStringLiteral("{")});
    indent();
    text += lines({QStringLiteral("g.addColorStop(0, 'rgba(0, 0, 0, 1)');"), QStringLiteral("g.addColorStop(1, 'rgba(255, 0, 0, 1)');"),
                   QStringLiteral("return g;")});
    dedent();
    return text + lines({QStringLiteral("}")});
}

QString QMCodeCanvasJavaScript::declarationOfMissingShadow()
{
    registerIdentifier(QStringLiteral("missingShadow"));
    QString text = lines({QStringLiteral("function missingShadow(context)"), QStringLiteral("{")});
    indent();
    text += lines({QStringLiteral("context.shadowOffsetX = 5;"), QStringLiteral("context.shadowOffsetY = 5;"),
                   QStringLiteral("context.shadowBlur = 10;"), QStringLiteral("context.shadowColor = 'rgba(255, 0, 0, 1)';")});
    dedent();
    return text + lines({QStringLiteral("}")});
}

QString QMCodeCanvasJavaScript::declarationOfMissingImage()
{
    registerIdentifier(QStringLiteral("missingImage"));
    // The file it names is among the resources, so that drawImage finds a loaded image.
    addResource(QStringLiteral("images/missingImage.png"), placeholderImageData());
    return lines({QStringLiteral("var missingImage = new Image()"),
                  QStringLiteral("missingImage.src = 'images/missingImage.png'")});
}

QString QMCodeCanvasJavaScript::declarationOfIsRetinaConstant()
{
    return declarationOfVariableWithIdentifier(QStringLiteral("isRetina"), var(), QStringLiteral("window.devicePixelRatio >= 2"));
}

QString QMCodeCanvasJavaScript::areaPrefix()
{
    registerHelperIdentifier(QStringLiteral("canvasId"));
    QString text = drawingMethodHeaderWithPrefix(drawingFunctionName(), var(), false, QString());
    text += line(QStringLiteral("{"));
    indent();
    return text;
}

QString QMCodeCanvasJavaScript::areaSuffix()
{
    dedent();
    return line(QStringLiteral("}"));
}

QString QMCodeCanvasJavaScript::drawingMethodHeaderWithPrefix(const QString &prefix, const QString &, bool, const QString &)
{
    registerIdentifier(prefix);
    QStringList names{QStringLiteral("canvasId")};
    for (const auto &parameter : parameters()) {
        QString identifier;
        if (auto *graphic = dynamic_cast<QMGraphic *>(parameter.get()))
            identifier = graphic->identifier();
        else if (auto *item = dynamic_cast<QMLibraryItem *>(parameter.get()))
            identifier = item->identifier();
        registerIdentifier(identifier);
        names << identifier;
    }
    return line(QStringLiteral("function %1(%2)").arg(prefix, names.join(QStringLiteral(", "))));
}

QMCodeCanvasJavaScript *QMCodeCanvasJavaScript::scriptOf(QMCodeProcedural &code)
{
    return dynamic_cast<QMCodeCanvasJavaScript *>(&code);
}
