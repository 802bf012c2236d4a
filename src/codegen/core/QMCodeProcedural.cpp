#include "codegen/core/QMCodeProcedural.h"

#include <algorithm>
#include <utility>

#include "codegen/core/QMCodeElement.h"
#include "codegen/core/QMCodeProcedural_Color.h"
#include "codegen/core/QMCodeProcedural_Gradient.h"
#include "codegen/core/QMCodeProcedural_Graphic.h"
#include "codegen/core/QMCodeProcedural_Image.h"
#include "codegen/core/QMCodeProcedural_Library.h"
#include "codegen/core/QMCodeProcedural_Shadow.h"
#include "codegen/core/QMCodeProcedural_Variable.h"
#include "document/QMCanvas.h"
#include "document/QMDesk.h"
#include "foundation/StringAdditions.h"
#include "graphics/QMGroup.h"
#include "library/QMColor.h"
#include "library/QMGradient.h"
#include "library/QMImage.h"
#include "library/QMLibrary.h"
#include "library/QMShadow.h"
#include "library/QMVariable.h"

namespace {

bool anyHasUsage(const QMLibraryItemList &items, int usage)
{
    return std::any_of(items.begin(), items.end(),
                       [usage](const QMLibraryItemPtr &item) { return item && item->usage() == usage; });
}

// What the classes of the requested items of one kind write, in library order; with onlyLocal
// only for items of usage 0 (the others are parameters or Stylebook members).
template <class Item, class Element>
QString textOfRequested(QMCodeProcedural &code, const QMLibraryItemList &items, const QMLibraryItemSet &requests,
                        bool onlyLocal, QString (Element::*write)(Item &, QMCodeProcedural &) const)
{
    QString text;
    for (const auto &item : items) {
        auto *typed = dynamic_cast<Item *>(item.get());
        if (!typed || !requests.contains(item) || (onlyLocal && !code.declaresLibraryItemLocally(*item)))
            continue;
        if (const auto *element = code.codeGenClassOfObject<Element>(typed))
            text += (element->*write)(*typed, code);
    }
    return text;
}

// Controls whose state canvases show a title.
bool isTextBearingControl(int control)
{
    return control == 1 || control == 6 || control == 7 || control == 12 || control == 13;
}

} // namespace

// ---- Initialization -----------------------------------------------------------------------------

QMCodeProcedural::QMCodeProcedural(const std::shared_ptr<QMCanvas> &canvas, const GraphicSet &selection,
                                   const std::shared_ptr<QMLibrary> &library, const QString &stylebookIdentifier)
    : QMCode(canvas, selection, library), m_stylebookIdentifier(stylebookIdentifier)
{
    const Graphics selected = this->selection().values();
    // Walked once: the parameters below come from the same variables.
    const auto usedVariables = QMCanvas::allVariablesTransitivelyUsedByGraphics(selected);
    for (const auto &variable : usedVariables)
        m_variableDeclarationRequests.insert(variable);
    m_rootGroup = canvas ? canvas->rootGroup() : nullptr;
    updateUsedFrames();

    if (QMLibrary *lib = this->library()) {
        const auto &colors = lib->colors();
        m_needsColorCategory = anyHasUsage(colors, QMLibraryItemUsageStylebook)
                               && std::any_of(colors.begin(), colors.end(), [](const QMLibraryItemPtr &item) {
                                      const auto *color = dynamic_cast<const QMColor *>(item.get());
                                      return color && color->isDerived();
                                  });
        m_needsGradientClass = anyHasUsage(lib->gradients(), QMLibraryItemUsageStylebook);
        m_needsShadowCategory = anyHasUsage(lib->shadows(), QMLibraryItemUsageStylebook);
    }
    for (const auto &variable : m_variableDeclarationRequests) {
        if (variable->type() == 7)
            m_needsShadowCategory = true;
        else if (variable->type() == 6)
            m_needsGradientClass = true;
    }
    if (canvas)
        m_parameters = canvas->parametersForTransitivelyUsedVariables(usedVariables);
    // In declaration order (library order, each after the functions it calls), never in the
    // order a set happens to hold them.
    if (QMLibrary *lib = this->library())
        for (const auto &item : QMCodeProcedural_Library::variablesOptimallyOrderedForDeclarationsFromLibrary(*lib))
            if (auto variable = std::dynamic_pointer_cast<QMVariable>(item);
                variable && variable->kind() == 14 && m_variableDeclarationRequests.contains(variable))
                m_globalVariableFunctions.push_back(variable);
    if (canvas && canvas->desk() && isTextBearingControl(canvas->desk()->control()))
        m_templateTextGraphicForControl = canvas->topmostGraphicWithTextContent();
}

QMCodeProcedural::~QMCodeProcedural() = default;

bool QMCodeProcedural::declaresLibraryItemLocally(const QMLibraryItem &item) const
{
    return item.usage() == 0;
}

bool QMCodeProcedural::isParameter(const qm::Object *object) const
{
    return std::any_of(m_parameters.begin(), m_parameters.end(),
                       [object](const std::shared_ptr<qm::Object> &parameter) { return parameter.get() == object; });
}

bool QMCodeProcedural::isFlipped() const
{
    return canvas() && canvas()->isFlipped();
}

// ---- Requests -----------------------------------------------------------------------------------

void QMCodeProcedural::setColorNeedsDeclaration(const QMLibraryItemPtr &color)
{
    if (color && !m_colorDeclarationRequests.contains(color->key()))
        m_colorDeclarationRequests.insertOrAssign(color->key(), 0);
}

void QMCodeProcedural::setColor(const QMLibraryItemPtr &color, int components)
{
    if (color)
        m_colorDeclarationRequests.insertOrAssign(color->key(),
                                                  m_colorDeclarationRequests.value(color->key()) | components);
}

bool QMCodeProcedural::colorNeedsDeclarationOfSomeComponents(const QMLibraryItem &color) const
{
    return m_colorDeclarationRequests.value(color.key()) != 0;
}

bool QMCodeProcedural::isColorRequested(const QMLibraryItem &color) const
{
    return m_colorDeclarationRequests.contains(color.key());
}

void QMCodeProcedural::setShadowNeedsDeclaration(const QMLibraryItemPtr &shadow)
{
    if (shadow)
        m_shadowDeclarationRequests.insert(shadow);
}

void QMCodeProcedural::setGradientNeedsDeclaration(const QMLibraryItemPtr &gradient)
{
    if (gradient)
        m_gradientDeclarationRequests.insert(gradient);
}

void QMCodeProcedural::setImageNeedsDeclaration(const QMLibraryItemPtr &image)
{
    if (!image)
        return;
    addToResourcesImage(std::dynamic_pointer_cast<QMImage>(image));
    m_imageDeclarationRequests.insert(image);
}

void QMCodeProcedural::registerIdentifier(const QString &identifier)
{
    m_registeredIdentifiers.insert(identifier);
}

void QMCodeProcedural::registerHelperIdentifier(const QString &identifier)
{
    m_registeredHelperIdentifiers.insert(identifier);
}

void QMCodeProcedural::requestCGAffineTransform()
{
    m_needsCGAffineTransform = true;
    requestCGContext();
}

void QMCodeProcedural::requestUserSpaceOffset()
{
    m_needsUserSpaceOffset = true;
    requestCGContext();
}

void QMCodeProcedural::requestRectForGraphic(QMGraphic &graphic)
{
    m_graphicsRequestingRect.insert(pointerOf(&graphic));
}

bool QMCodeProcedural::didGraphicRequestRect(const QMGraphic &graphic) const
{
    return m_graphicsRequestingRect.contains(pointerOf(const_cast<QMGraphic *>(&graphic)));
}

// ---- Per-element classes ------------------------------------------------------------------------

const QMCodeElement *QMCodeProcedural::codeGenClassOfObject(const qm::Archivable *object)
{
    if (!object)
        return nullptr;
    if (const QMCodeElement *cached = m_codeGenClassDict.value(object))
        return cached;
    const QMCodeElement *element =
        QMCodeElement::elementNamed(QMCodeElement::elementClassName(className(), object->archiveClassName()));
    if (element)
        m_codeGenClassDict.insert(object, element);
    return element;
}

const QMCodeElement *QMCodeProcedural::codeGenSuperClassOfObject(const qm::Archivable *object)
{
    if (!object)
        return nullptr;
    if (const QMCodeElement *cached = m_codeGenSuperClassDict.value(object))
        return cached;
    const QString superclass = modelSuperclassName(object->archiveClassName());
    if (superclass.isEmpty())
        return nullptr;
    const QMCodeElement *element = QMCodeElement::elementNamed(QMCodeElement::elementClassName(className(), superclass));
    if (element)
        m_codeGenSuperClassDict.insert(object, element);
    return element;
}

QString QMCodeProcedural::modelSuperclassName(const QString &modelClass)
{
    static const QHash<QString, QString> superclasses = {
        {QStringLiteral("QMRectangle"), QStringLiteral("QMRoundedRectangle")},
        {QStringLiteral("QMStar"), QStringLiteral("QMPolygon")},
        {QStringLiteral("QMRoundedRectangle"), QStringLiteral("QMPathGraphic")},
        {QStringLiteral("QMPolygon"), QStringLiteral("QMPathGraphic")},
        {QStringLiteral("QMOval"), QStringLiteral("QMPathGraphic")},
        {QStringLiteral("QMBezier"), QStringLiteral("QMPathGraphic")},
        {QStringLiteral("QMPathGraphic"), QStringLiteral("QMRectangularGraphic")},
        {QStringLiteral("QMFrame"), QStringLiteral("QMRectangularGraphic")},
        {QStringLiteral("QMGroup"), QStringLiteral("QMRectangularGraphic")},
        {QStringLiteral("QMSymbol"), QStringLiteral("QMRectangularGraphic")},
        {QStringLiteral("QMRectangularGraphic"), QStringLiteral("QMGraphic")},
        {QStringLiteral("QMColor"), QStringLiteral("QMLibraryItem")},
        {QStringLiteral("QMGradient"), QStringLiteral("QMLibraryItem")},
        {QStringLiteral("QMShadow"), QStringLiteral("QMLibraryItem")},
        {QStringLiteral("QMImage"), QStringLiteral("QMLibraryItem")},
        {QStringLiteral("QMVariable"), QStringLiteral("QMLibraryItem")},
        {QStringLiteral("QMNullItem"), QStringLiteral("QMLibraryItem")},
    };
    return superclasses.value(modelClass);
}

// ---- Assembly -----------------------------------------------------------------------------------

QString QMCodeProcedural::headingLine(const QString &heading) const
{
    return indentString() + heading + QLatin1Char('\n');
}

QString QMCodeProcedural::line(const QString &statement) const
{
    return statement.isEmpty() ? QString() : indentString() + statement + QLatin1Char('\n');
}

QString QMCodeProcedural::declarations()
{
    QMLibrary *lib = library();
    if (!lib)
        return QStringLiteral("\n");

    // Each section in a buffer of its own, in an order where declarations requested by an
    // earlier section (a shadow's colour, a derived colour's parent) reach a later one.
    QString variables;
    for (const auto &item : QMCodeProcedural_Library::variablesOptimallyOrderedForDeclarationsFromLibrary(*lib)) {
        auto variable = std::dynamic_pointer_cast<QMVariable>(item);
        if (!variable || !m_variableDeclarationRequests.contains(variable) || variable->kind() == 14)
            continue;
        const int usage = variable->usage();
        if (!declaresLibraryItemLocally(*variable) && !(usage == 1 && canvas() && canvas()->isControlStateCanvas()))
            continue;
        if (const auto *element = codeGenClassOfObject<QMCodeProcedural_Variable>(variable.get()))
            variables += element->declarationOfVariable(*variable, *this);
    }
    const QString shadows = textOfRequested(*this, lib->shadows(), m_shadowDeclarationRequests, true,
                                            &QMCodeProcedural_Shadow::declarationsOfShadow);
    const QString gradients = textOfRequested(*this, lib->gradients(), m_gradientDeclarationRequests, true,
                                              &QMCodeProcedural_Gradient::declarationsOfGradient);
    // Visited from the last to the first, each in front of the earlier ones: a colour's
    // declaration may request the colours it derives from, which come before it.
    QString colors;
    const QMLibraryItemList orderedColors = QMCodeProcedural_Library::colorsOptimallyOrderedForDeclarationsFromLibrary(*lib);
    for (auto it = orderedColors.rbegin(); it != orderedColors.rend(); ++it) {
        auto *color = dynamic_cast<QMColor *>(it->get());
        if (!color || !isColorRequested(*color))
            continue;
        if (!declaresLibraryItemLocally(*color) && !colorNeedsDeclarationOfSomeComponents(*color))
            continue;
        if (const auto *element = codeGenClassOfObject<QMCodeProcedural_Color>(color))
            colors.prepend(element->declarationOfColor(*color, *this, m_colorDeclarationRequests.value(color->key())));
    }
    const QString images = textOfRequested(*this, lib->images(), m_imageDeclarationRequests, true,
                                           &QMCodeProcedural_Image::declarationOfImage);
    QString result;
    if (m_needsCGContext || m_needsCGColorSpace || m_needsCGAffineTransform || m_needsUserSpaceOffset
        || m_needsIsRetinaConstant) {
        result += headingLine(QStringLiteral("//// General Declarations"));
        if (m_needsCGColorSpace)
            result += line(declarationOfCGColorSpace());
        if (m_needsCGContext)
            result += line(declarationOfCGContext());
        if (m_needsCGAffineTransform)
            result += line(declarationOfCGAffineTransform());
        if (m_needsUserSpaceOffset)
            result += line(declarationOfUserSpaceOffset());
        if (m_needsIsRetinaConstant)
            result += line(declarationOfIsRetinaConstant());
        result += QLatin1Char('\n');
    }
    if (!colors.isEmpty() || m_needsMissingColor) {
        result += headingLine(QStringLiteral("//// Color Declarations"));
        if (m_needsMissingColor)
            result += declarationOfMissingColor();
        result += colors;
    }
    const auto section = [&](const QString &buffer, bool missing, const char *heading, QString (QMCodeProcedural::*declaration)()) {
        if (buffer.isEmpty() && !missing)
            return;
        result += QLatin1Char('\n');
        result += headingLine(QString::fromLatin1(heading));
        if (missing)
            result += (this->*declaration)();
        result += buffer;
    };
    section(gradients, m_needsMissingGradient, "//// Gradient Declarations", &QMCodeProcedural::declarationOfMissingGradient);
    section(shadows, m_needsMissingShadow, "//// Shadow Declarations", &QMCodeProcedural::declarationOfMissingShadow);
    section(images, m_needsMissingImage, "//// Image Declarations", &QMCodeProcedural::declarationOfMissingImage);
    if (!variables.isEmpty()) {
        result += QLatin1Char('\n');
        result += headingLine(QStringLiteral("//// Variable Declarations"));
        result += variables;
    }
    if (!result.endsWith(QLatin1String("\n\n")))
        result += QLatin1Char('\n');
    return result;
}

QString QMCodeProcedural::declarationOfFrameWithClass(QMGraphic &frame)
{
    const auto *element = codeGenClassOfObject<QMCodeProcedural_Graphic>(&frame);
    return element ? element->declarationOfFrame(frame, *this) : QString();
}

QString QMCodeProcedural::declarationsOfFrames()
{
    QString result;
    Graphics work;
    bool headed = false;
    const Graphics &roots = rootFrames();
    for (auto it = roots.rbegin(); it != roots.rend(); ++it) {
        QMGraphic &frame = **it;
        if (const Graphics *children = childrenOfFrame(frame))
            work.insert(work.end(), children->begin(), children->end());
        if (isParameter(&frame))
            continue;
        if (!headed) {
            result += headingLine(QStringLiteral("//// Frames"));
            headed = true;
        }
        result += declarationOfFrameWithClass(frame);
    }
    if (!work.empty()) {
        result += QLatin1Char('\n');
        result += headingLine(QStringLiteral("//// Subframes"));
    }
    // Depth first. The frames nest as a tree; a frame met again (a damaged tree) is skipped.
    KeySet declared;
    while (!work.empty()) {
        const GraphicPtr frame = work.back();
        work.pop_back();
        if (declared.contains(frame->key()))
            continue;
        declared.insert(frame->key());
        if (const Graphics *children = childrenOfFrame(*frame))
            work.insert(work.end(), children->begin(), children->end());
        result += declarationOfFrameWithClass(*frame);
    }
    return result;
}

QString QMCodeProcedural::cleanupCode()
{
    QString result;
    QMLibrary *lib = library();
    if (m_needsMissingShadow)
        result += cleanUpOfMissingShadow();
    if (lib)
        result += textOfRequested(*this, lib->shadows(), m_shadowDeclarationRequests, false,
                                  &QMCodeProcedural_Shadow::cleanUpOfShadow);
    if (m_needsMissingGradient)
        result += cleanUpOfMissingGradient();
    if (lib)
        result += textOfRequested(*this, lib->gradients(), m_gradientDeclarationRequests, false,
                                  &QMCodeProcedural_Gradient::cleanUpOfGradient);
    if (m_needsCGColorSpace)
        result += CGColorSpaceCleanup();
    return result;
}

void QMCodeProcedural::generateMainResource()
{
    QString text;
    for (const auto &variable : m_globalVariableFunctions)
        if (const auto *element = codeGenClassOfObject<QMCodeProcedural_Variable>(variable.get())) {
            // Written or not, the declaration registers the names it uses.
            const QString function = element->declarationOfVariable(*variable, *this);
            if (m_writesGlobalFunctions)
                text += function;
        }
    text += areaPrefix();
    const QString frames = declarationsOfFrames();
    QString drawing;
    if (m_rootGroup)
        if (const auto *element = codeGenClassOfObject<QMCodeProcedural_Graphic>(m_rootGroup))
            drawing = element->drawingOfGraphic(*m_rootGroup, *this);
    // After the drawing, which makes the requests.
    const QString declared = declarations();
    const QString cleanup = cleanupCode();
    const QString cleanupHeading = cleanup.isEmpty() ? QString() : headingLine(QStringLiteral("//// Cleanup"));
    // Last: the suffix may close the method's indentation.
    const QString suffix = areaSuffix();
    // The drawing is most of the text: what comes before it is put in front of it, so the
    // drawing is not copied whole.
    text += declared;
    if (!frames.isEmpty()) {
        text += frames;
        text += QStringLiteral("\n\n");
    }
    qm::prependToText(drawing, text);
    text = std::move(drawing);
    text += cleanupHeading;
    text += cleanup;
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1) == QLatin1Char('\n'))
        --end;
    text.truncate(end);
    text += QLatin1Char('\n');
    text += suffix;
    addResource(mainResource(), std::move(text));
}

void QMCodeProcedural::generate()
{
    generateMainResource();
}

QMCodeIdentifiers QMCodeProcedural::allIdentifiers() const
{
    QMCodeIdentifiers identifiers = m_registeredIdentifiers;
    identifiers.insertAll(m_registeredHelperIdentifiers);
    return identifiers;
}
