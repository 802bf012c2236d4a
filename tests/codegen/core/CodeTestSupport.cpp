#include "CodeTestSupport.h"

#include <stdexcept>

#include "codegen/core/QMCodeDocumentGenerator.h"
#include "codegen/core/QMCodeElement.h"
#include "codegen/core/QMCodeProcedural_Color.h"
#include "codegen/core/QMCodeProcedural_Gradient.h"
#include "codegen/core/QMCodeProcedural_Graphic.h"
#include "codegen/core/QMCodeProcedural_Image.h"
#include "codegen/core/QMCodeProcedural_Shadow.h"
#include "codegen/core/QMCodeProcedural_Variable.h"
#include "graphics/QMPathGraphic.h"
#include "library/QMColor.h"
#include "library/QMGradient.h"
#include "library/QMImage.h"
#include "library/QMShadow.h"
#include "library/QMValueProviderExpression.h"
#include "library/QMVariable.h"

namespace {

// "<type><identifier> = <value>;" as a line.
QString declarationLine(QMCodeProcedural &code, const QString &identifier, const QString &type, const QString &value)
{
    return code.line(code.declarationOfVariableWithIdentifier(identifier, type, value));
}

QString quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// Groups draw their selected descendants in order: a simplified group drawing.
class TestGroup : public QMCodeProcedural_Graphic {
public:
    QString drawingOfGraphic(QMGraphic &graphic, QMCodeProcedural &code) const override
    {
        QString text;
        QMGroup *group = graphic.asGroup();
        if (!group)
            return text;
        for (const auto &child : group->shapesAndGroups()) {
            if (child.get() == group->clip())
                continue;
            const auto *element = code.codeGenClassOfObject<QMCodeProcedural_Graphic>(child.get());
            if (!element)
                continue;
            if (child->archiveClassName() == QLatin1String("QMGroup")) {
                text += element->drawingOfGraphic(*child, code);
            } else if (code.isSelected(child.get())) {
                const QString drawing = element->drawingOfGraphic(*child, code);
                text += element->declarationsOfGraphic(*child, code) + drawing;
            }
        }
        return text;
    }
    QString declarationsOfGraphic(QMGraphic &, QMCodeProcedural &) const override { return {}; }
    QString declarationOfFrame(QMGraphic &frame, QMCodeProcedural &code) const override
    {
        return declarationLine(code, frame.identifier(), code.rectType(),
                               QStringLiteral("frameRect(%1)").arg(frame.identifier()));
    }
};

class TestFrame : public TestGroup {
public:
    QString drawingOfGraphic(QMGraphic &, QMCodeProcedural &) const override { return {}; }
};

class TestShape : public QMCodeProcedural_Graphic {
public:
    QMCodeIdentifiers allIdentifierSuffixes() const override { return {QStringLiteral("Rect"), QStringLiteral("Path")}; }
    QString declarationsOfGraphic(QMGraphic &graphic, QMCodeProcedural &code) const override
    {
        if (!code.didGraphicRequestRect(graphic))
            return {};
        return declarationLine(code, graphic.identifier() + QStringLiteral("Rect"), code.rectType(),
                               QStringLiteral("frameRect(%1)").arg(graphic.identifier()));
    }
    QString drawingOfGraphic(QMGraphic &graphic, QMCodeProcedural &code) const override
    {
        if (graphic.asSymbol())
            return code.line(QStringLiteral("drawSymbol(%1);").arg(graphic.identifier()));
        const auto *shape = dynamic_cast<const QMPathGraphic *>(&graphic);
        const QMLibraryItemPtr fill = shape ? shape->fill() : nullptr;
        if (fill && fill->archiveClassName() == QLatin1String("QMColor")) {
            code.setColorNeedsDeclaration(fill);
            return code.line(QStringLiteral("fill(%1, %2);").arg(graphic.identifier(), fill->identifier()));
        }
        return code.line(QStringLiteral("fill(%1);").arg(graphic.identifier()));
    }
};

class TestVariable : public QMCodeProcedural_Variable {
public:
    QString declarationOfVariable(QMVariable &variable, QMCodeProcedural &code) const override
    {
        if (variable.kind() == 14)
            return code.line(QStringLiteral("double %1(void);").arg(variable.identifier()));
        return declarationLine(code, variable.identifier(), code.floatType(),
                               QMCodeProcedural::fullPrettyFloat(variable.doubleValue()));
    }
};

class TestColor : public QMCodeProcedural_Color {
public:
    QString declarationOfColor(QMColor &color, QMCodeProcedural &code, int components) const override
    {
        QString text = declarationLine(code, color.identifier(), code.colorType(),
                                       QStringLiteral("namedColor(%1)").arg(quoted(color.identifier())));
        if (components != 0)
            text += code.line(code.declarationOfArrayVariableWithIdentifier(
                color.identifier() + QStringLiteral("RGBA"), code.floatType(), 4,
                QStringLiteral("componentsOf(%1, %2)").arg(color.identifier()).arg(components)));
        return text;
    }
};

class TestGradient : public QMCodeProcedural_Gradient {
public:
    QString declarationsOfGradient(QMGradient &gradient, QMCodeProcedural &code) const override
    {
        return declarationLine(code, gradient.identifier(), code.gradientType(),
                               QStringLiteral("namedGradient(%1)").arg(quoted(gradient.identifier())));
    }
    QString cleanUpOfGradient(QMGradient &gradient, QMCodeProcedural &code) const override
    {
        return code.line(QStringLiteral("releaseGradient(%1);").arg(gradient.identifier()));
    }
};

class TestShadow : public QMCodeProcedural_Shadow {
public:
    QString declarationsOfShadow(QMShadow &shadow, QMCodeProcedural &code) const override
    {
        return declarationLine(code, shadow.identifier(), code.shadowType(),
                               QStringLiteral("namedShadow(%1)").arg(quoted(shadow.identifier())));
    }
    QString cleanUpOfShadow(QMShadow &shadow, QMCodeProcedural &code) const override
    {
        return code.line(QStringLiteral("releaseShadow(%1);").arg(shadow.identifier()));
    }
};

class TestImage : public QMCodeProcedural_Image {
public:
    QString declarationOfImage(QMImage &image, QMCodeProcedural &code) const override
    {
        return declarationLine(code, image.identifier(), code.imageType(),
                               QStringLiteral("imageNamed(%1)").arg(quoted(image.identifier())));
    }
};

} // namespace

// ---- The language -------------------------------------------------------------------------------

QMCodeTestLanguage::QMCodeTestLanguage(const Request &request)
    : QMCodeProcedural(request.canvas, request.selection, request.library, request.stylebookIdentifier)
{
}

void QMCodeTestLanguage::install()
{
    QMCodeDocumentGenerator::install();
    const QString name = generatorClassName();
    const auto shape = std::make_shared<TestShape>();
    for (const char *modelClass : {"QMPathGraphic", "QMRectangle", "QMRoundedRectangle", "QMOval", "QMBezier",
                                   "QMPolygon", "QMStar", "QMSymbol"})
        QMCodeElement::registerElement(name, QString::fromLatin1(modelClass), shape);
    QMCodeElement::registerElement(name, QStringLiteral("QMGroup"), std::make_shared<TestGroup>());
    QMCodeElement::registerElement(name, QStringLiteral("QMFrame"), std::make_shared<TestFrame>());
    QMCodeElement::registerElement(name, QStringLiteral("QMVariable"), std::make_shared<TestVariable>());
    QMCodeElement::registerElement(name, QStringLiteral("QMColor"), std::make_shared<TestColor>());
    QMCodeElement::registerElement(name, QStringLiteral("QMGradient"), std::make_shared<TestGradient>());
    QMCodeElement::registerElement(name, QStringLiteral("QMShadow"), std::make_shared<TestShadow>());
    QMCodeElement::registerElement(name, QStringLiteral("QMImage"), std::make_shared<TestImage>());
    QMCode::registerGeneratorClass(name, &QMCodeTestLanguage::allIdentifierSuffixes);
    QMCode::registerMaker(kTarget, [](const Request &request) { return std::make_shared<QMCodeTestLanguage>(request); });
}

QMCode::StringSet QMCodeTestLanguage::allIdentifierSuffixes()
{
    return QMCodeElement::allIdentifierSuffixesOfGenerator(generatorClassName());
}

QString QMCodeTestLanguage::usageExpressionForRectWithIdentifier(const QString &identifier)
{
    return QStringLiteral("*") + identifier;
}

QString QMCodeTestLanguage::pointFromExpressionX(const QString &x, const QString &y)
{
    return QStringLiteral("makePoint(%1, %2)").arg(x, y);
}

QString QMCodeTestLanguage::sizeFromExpressionX(const QString &width, const QString &height)
{
    return QStringLiteral("makeSize(%1, %2)").arg(width, height);
}

QString QMCodeTestLanguage::rectFromExpressionsX(const QString &x, const QString &y, const QString &width,
                                                 const QString &height)
{
    return QStringLiteral("makeRect(%1, %2, %3, %4)").arg(x, y, width, height);
}

QString QMCodeTestLanguage::boundsFromExpression(const QString &path)
{
    return QStringLiteral("pathBounds(%1)").arg(path);
}

QString QMCodeTestLanguage::widthFromExpression(const QString &rect)
{
    return QStringLiteral("rectWidth(%1)").arg(rect);
}

QString QMCodeTestLanguage::heightFromExpression(const QString &rect)
{
    return QStringLiteral("rectHeight(%1)").arg(rect);
}

QString QMCodeTestLanguage::minXFromExpression(const QString &rect)
{
    return QStringLiteral("rectMinX(%1)").arg(rect);
}

QString QMCodeTestLanguage::minYFromExpression(const QString &rect)
{
    return QStringLiteral("rectMinY(%1)").arg(rect);
}

QString QMCodeTestLanguage::maxXFromExpression(const QString &rect)
{
    return QStringLiteral("rectMaxX(%1)").arg(rect);
}

QString QMCodeTestLanguage::maxYFromExpression(const QString &rect)
{
    return QStringLiteral("rectMaxY(%1)").arg(rect);
}

QString QMCodeTestLanguage::midXFromExpression(const QString &rect)
{
    return QStringLiteral("rectMidX(%1)").arg(rect);
}

QString QMCodeTestLanguage::midYFromExpression(const QString &rect)
{
    return QStringLiteral("rectMidY(%1)").arg(rect);
}

QString QMCodeTestLanguage::maxFromExpression1(const QString &expression1, const QString &expression2)
{
    return QStringLiteral("fmax(%1, %2)").arg(expression1, expression2);
}

QString QMCodeTestLanguage::minFromExpression1(const QString &expression1, const QString &expression2)
{
    return QStringLiteral("fmin(%1, %2)").arg(expression1, expression2);
}

QString QMCodeTestLanguage::floorFromExpression(const QString &expression)
{
    return QStringLiteral("floor(%1)").arg(expression);
}

QString QMCodeTestLanguage::ceilFromExpression(const QString &expression)
{
    return QStringLiteral("ceil(%1)").arg(expression);
}

QString QMCodeTestLanguage::rounded(const QString &expression, double constant)
{
    return QStringLiteral("round(%1 - %2)").arg(expression, prettyFloat2(constant));
}

QString QMCodeTestLanguage::sanitizedStringExpressionForString(const QString &text)
{
    QString escaped = text;
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    escaped.replace(QLatin1Char('"'), QStringLiteral("\\\""));
    escaped.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    return quoted(escaped);
}

QString QMCodeTestLanguage::boolExpressionForBool(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

QString QMCodeTestLanguage::widthRectAccessorFromExpression(const QString &rect)
{
    return rect + QStringLiteral(".size.width");
}

QString QMCodeTestLanguage::heightRectAccessorFromExpression(const QString &rect)
{
    return rect + QStringLiteral(".size.height");
}

QString QMCodeTestLanguage::xRectAccessorFromExpression(const QString &rect)
{
    return rect + QStringLiteral(".origin.x");
}

QString QMCodeTestLanguage::yRectAccessorFromExpression(const QString &rect)
{
    return rect + QStringLiteral(".origin.y");
}

QString QMCodeTestLanguage::saveGraphicsState()
{
    requestCGContext();
    return QStringLiteral("saveState(context);");
}

QString QMCodeTestLanguage::restoreGraphicsState()
{
    requestCGContext();
    return QStringLiteral("restoreState(context);");
}

QString QMCodeTestLanguage::scaleContextByX(const QString &x, const QString &y)
{
    requestCGContext();
    return QStringLiteral("scale(context, %1, %2);").arg(x, y);
}

QString QMCodeTestLanguage::translateContextByX(const QString &x, const QString &y)
{
    requestCGContext();
    return QStringLiteral("translate(context, %1, %2);").arg(x, y);
}

QString QMCodeTestLanguage::declarationOfMissingColor()
{
    return line(QStringLiteral("Color* missingColor = makeColor(1, 0, 0, 1);"));
}

QString QMCodeTestLanguage::declarationOfMissingGradient()
{
    return line(QStringLiteral("Gradient* missingGradient = makeGradient(missingColor, missingColor);"));
}

QString QMCodeTestLanguage::declarationOfMissingShadow()
{
    return line(QStringLiteral("Shadow* missingShadow = makeShadow(missingColor, 5, 5, 10);"));
}

QString QMCodeTestLanguage::declarationOfMissingImage()
{
    return line(QStringLiteral("Image* missingImage = imageNamed(\"missingImage\");"));
}

QString QMCodeTestLanguage::declarationOfIsRetinaConstant()
{
    return QStringLiteral("bool isRetina = screenScale() > 1;");
}

QString QMCodeTestLanguage::declarationOfCGColorSpace()
{
    return QStringLiteral("ColorSpace* colorSpace = deviceRGB();");
}

QString QMCodeTestLanguage::cleanUpOfMissingGradient()
{
    return line(QStringLiteral("releaseGradient(missingGradient);"));
}

QString QMCodeTestLanguage::cleanUpOfMissingShadow()
{
    return line(QStringLiteral("releaseShadow(missingShadow);"));
}

QString QMCodeTestLanguage::CGColorSpaceCleanup()
{
    return line(QStringLiteral("releaseColorSpace(colorSpace);"));
}

QString QMCodeTestLanguage::declarationOfCGContext()
{
    return QStringLiteral("Context* context = currentContext();");
}

QString QMCodeTestLanguage::declarationOfCGAffineTransform()
{
    return QStringLiteral("Transform affineTransform = identityTransform();");
}

QString QMCodeTestLanguage::declarationOfUserSpaceOffset()
{
    return QStringLiteral("Point userSpaceOffset = userSpaceOrigin(context);");
}

QString QMCodeTestLanguage::floatType()
{
    return QStringLiteral("double");
}

QString QMCodeTestLanguage::rectType()
{
    return QStringLiteral("Rect");
}

QString QMCodeTestLanguage::sizeType()
{
    return QStringLiteral("Size");
}

QString QMCodeTestLanguage::boolType()
{
    return QStringLiteral("bool");
}

QString QMCodeTestLanguage::colorType()
{
    return pointerTypeFromType(QStringLiteral("Color"));
}

QString QMCodeTestLanguage::gradientType()
{
    return pointerTypeFromType(QStringLiteral("Gradient"));
}

QString QMCodeTestLanguage::shadowType()
{
    return pointerTypeFromType(QStringLiteral("Shadow"));
}

QString QMCodeTestLanguage::imageType()
{
    return pointerTypeFromType(QStringLiteral("Image"));
}

QString QMCodeTestLanguage::stringType()
{
    return pointerTypeFromType(QStringLiteral("const char"));
}

QString QMCodeTestLanguage::pointType()
{
    return QStringLiteral("Point");
}

QString QMCodeTestLanguage::areaPrefix()
{
    return QStringLiteral("//// Begin\n");
}

QString QMCodeTestLanguage::areaSuffix()
{
    return QStringLiteral("//// End\n");
}

QString QMCodeTestLanguage::mainResource() const
{
    return QStringLiteral("main.c");
}

QString QMCodeTestLanguage::resourceForCopy() const
{
    return QStringLiteral("main.c");
}

// ---- Scoped target ------------------------------------------------------------------------------

ScopedTestLanguageTarget::ScopedTestLanguageTarget(int target)
    : m_target(target), m_previous(QMCode::registeredMaker(target))
{
    QMCodeTestLanguage::install();
    QMCode::registerMaker(target, QMCode::registeredMaker(QMCodeTestLanguage::kTarget));
}

ScopedTestLanguageTarget::~ScopedTestLanguageTarget()
{
    QMCode::registerMaker(m_target, m_previous);
}

// ---- Fixture ------------------------------------------------------------------------------------

void CodeTest::SetUp()
{
    CanvasTest::SetUp();
    QMCodeTestLanguage::install();
}

namespace {
template <class T>
std::shared_ptr<T> placed(std::shared_ptr<T> graphic, const QString &name, const qm::Rect &rect, QMGroup *group,
                          QMCanvas &canvas)
{
    graphic->setName(name);
    graphic->setAnchor(rect.origin);
    graphic->setFrame(qm::Rect(0, 0, rect.size.width, rect.size.height));
    (group ? group : canvas.rootGroup())->addGraphic(graphic);
    return graphic;
}
} // namespace

std::shared_ptr<QMRectangle> CodeTest::rectangleAt(const QString &name, const qm::Rect &rect, QMGroup *group)
{
    return placed(QMRectangle::rectangleWithCanvas(canvas.get()), name, rect, group, *canvas);
}

std::shared_ptr<QMFrame> CodeTest::frameAt(const QString &name, const qm::Rect &rect, QMGroup *group)
{
    return placed(QMFrame::frameWithCanvas(canvas.get()), name, rect, group, *canvas);
}

std::shared_ptr<QMGroup> CodeTest::groupIn(const QString &name, QMGroup *group)
{
    auto made = QMGroup::groupWithCanvas(canvas.get());
    made->setName(name);
    (group ? group : canvas->rootGroup())->addGraphic(made);
    return made;
}

std::shared_ptr<QMBezier> CodeTest::bezierThrough(const QString &name, std::initializer_list<qm::Point> points,
                                                  QMGroup *group)
{
    qm::BezierPath path;
    for (const qm::Point &point : points)
        path.isEmpty() ? path.moveTo(point) : path.lineTo(point);
    auto bezier = QMBezier::bezierWithBezierPath(path, canvas.get());
    bezier->setName(name);
    (group ? group : canvas->rootGroup())->addGraphic(bezier);
    qm::Point corner = *points.begin();
    for (const qm::Point &point : points)
        corner = {std::min(corner.x, point.x), std::min(corner.y, point.y)};
    bezier->setAnchorWithoutMovingCanvasShapeTo(corner);
    return bezier;
}

QStringList namesOf(const QMCode::Graphics &graphics)
{
    QStringList names;
    for (const auto &graphic : graphics)
        names.append(graphic->name());
    return names;
}

QStringList namesOf(const QMCode::GraphicSet &graphics)
{
    return namesOf(graphics.values());
}

std::shared_ptr<QMVariable> CodeTest::numberVariable(const QString &name, double value)
{
    auto variable = library()->addVariableWithName(name, 0);
    variable->setDoubleValue(value);
    variable->setUsage(0);
    return variable;
}

namespace {
std::shared_ptr<QMVariable> variableWithText(QMLibrary &library, const QString &name, int kind, const QString &text)
{
    auto variable = library.addVariableWithName(name, kind);
    auto provider = std::static_pointer_cast<QMValueProviderExpression>(variable->valueProvider());
    if (const auto error = provider->setExpression(text, {}, nullptr))
        throw std::runtime_error(error->message().toStdString());
    return variable;
}
} // namespace

std::shared_ptr<QMVariable> CodeTest::expressionVariable(const QString &name, const QString &text)
{
    return variableWithText(*library(), name, 13, text);
}

std::shared_ptr<QMVariable> CodeTest::functionVariable(const QString &name, const QString &text)
{
    return variableWithText(*library(), name, 14, text);
}

QMCode::Request CodeTest::request(const QMCode::GraphicSet &selection) const
{
    QMCode::Request request;
    request.canvas = canvas;
    request.selection = selection;
    request.library = library();
    request.operatingSystem = QMCodeTestLanguage::kTarget;
    request.stylebookIdentifier = QStringLiteral("Stylebook");
    return request;
}

std::shared_ptr<QMCodeTestLanguage> CodeTest::generator(const QMCode::GraphicSet &selection,
                                                        const std::shared_ptr<QMCanvas> &of)
{
    return std::static_pointer_cast<QMCodeTestLanguage>(QMCode::codeForCanvas(
        of ? of : canvas, selection, library(), QMCodeTestLanguage::kTarget, 0, 70, 70, 0, QStringLiteral("Stylebook")));
}

QString CodeTest::mainText(const QMCode::GraphicSet &selection)
{
    auto code = generator(selection);
    code->generate();
    return std::get<QString>(code->resources().at(code->mainResource()));
}

QMCode::GraphicSet CodeTest::wholeCanvas() const
{
    const auto graphics = canvas->allNonHiddenGraphics();
    return QMCode::GraphicSet(graphics.begin(), graphics.end());
}
