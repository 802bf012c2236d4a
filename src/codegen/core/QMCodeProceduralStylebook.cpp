/*
 * Builds the source and header text of one Objective-C class that holds a document's shared
 * colours, gradients, shadows, images and variables along with a drawing method for its canvases.
 * generate() first runs one code generator per canvas, then assembles the class text from
 * sections, and last adds the image data as further resources. The sections share the canvas
 * generators, the set of taken identifiers, the current indent and four flags telling which helper
 * code is needed. The flags are raised while drawing code and implementation are written and read
 * by the header, so the header has to come last.
 */
#include "codegen/core/QMCodeProceduralStylebook.h"


#include <QLocale>
#include <QSet>

#include "codegen/core/QMCode.h"
#include "codegen/core/QMCodeProcedural_Color.h"
#include "codegen/core/QMCodeProcedural_Gradient.h"
#include "codegen/core/QMCodeProcedural_Library.h"
#include "codegen/core/QMCodeProcedural_Shadow.h"
#include "codegen/core/QMCodeProcedural_Variable.h"
#include "codegen/core/QMIdentifiers.h"
#include "document/QMCanvas.h"
#include "document/QMDesk.h"
#include "foundation/StringAdditions.h"
#include "graphics/QMGraphic.h"
#include "library/QMColor.h"
#include "library/QMGradient.h"
#include "library/QMImage.h"
#include "library/QMLibrary.h"
#include "library/QMShadow.h"
#include "library/QMVariable.h"

namespace {

// One clock serves all stylebooks of the process. It starts empty, and an empty clock means the
// system time. The static sits inside the function, so it is built at first use and does not
// depend on the initialization order of other files.
QMCodeProceduralStylebook::Clock &stylebookClock()
{
    static QMCodeProceduralStylebook::Clock clock;
    return clock;
}

// A parameter is either a graphic or a library item, two types that are tried in turn. Null or an
// object of another type gives an empty name.
QString identifierOfParameter(const qm::Object *parameter)
{
    if (const auto *graphic = dynamic_cast<const QMGraphic *>(parameter))
        return graphic->identifier();
    if (const auto *item = dynamic_cast<const QMLibraryItem *>(parameter))
        return item->identifier();
    return {};
}

QString capitalized(const QString &text)
{
    return qm::stringWithCapitalizedFirstChar(text);
}

} // namespace

// Stores its inputs and generates nothing: resources, codes and flags are filled by generate().
// The identifier goes unchanged into the @interface and @implementation lines, so it must already
// be a usable class name, such as one returned by validTypeIdentifier.
QMCodeProceduralStylebook::QMCodeProceduralStylebook(const Arguments &arguments, int operatingSystem)
    : m_operatingSystem(operatingSystem), m_library(arguments.library), m_desks(arguments.desks),
      m_identifier(arguments.identifier), m_authorName(arguments.authorName), m_companyName(arguments.companyName),
      m_projectName(arguments.projectName)
{
}

QMCodeProceduralStylebook::~QMCodeProceduralStylebook() = default;

// Accepts or rejects the name as a whole and repairs nothing. "_Kit1" comes back as it is, while
// "My Kit" (a space), "2D" (a leading digit), a keyword and the empty string give the fallback.
// The fallback itself is not checked.
QString QMCodeProceduralStylebook::validTypeIdentifier(const QString &name, const QString &fallback)
{
    // Plain ranges instead of QChar::isLetter, which would also accept letters outside ASCII such
    // as é.
    const auto isLetter = [](QChar c) {
        return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
               || c == QLatin1Char('_');
    };
    // The empty test must come first, because front() needs at least one character.
    if (name.isEmpty() || !isLetter(name.front()) || QMIdentifiers::allKeywords().contains(name))
        return fallback;
    for (const QChar c : name)
        if (!isLetter(c) && !(c >= QLatin1Char('0') && c <= QLatin1Char('9')))
            return fallback;
    return name;
}

// Replaces the clock for every stylebook, with no locking. An empty clock brings the system time
// back.
void QMCodeProceduralStylebook::setClock(Clock clock)
{
    stylebookClock() = std::move(clock);
}

// Null for a canvas without a generator, and for any canvas before generateDrawingMethods has
// stored its map. The map keeps ownership: the pointer must not be held across the next
// generation, which replaces the map.
QMCodeProcedural *QMCodeProceduralStylebook::codeOfCanvas(const QMCanvas &canvas) const
{
    const std::shared_ptr<QMCodeProcedural> *code = m_codeForCanvas.get(canvas.key());
    return code ? code->get() : nullptr;
}

// Joins the generators' lists in the order of the map. A warning that two canvases share appears
// twice.
QMCodeWarningList QMCodeProceduralStylebook::warnings() const
{
    QMCodeWarningList result;
    for (const auto &[key, code] : m_codeForCanvas) {
        const QMCodeWarningList &own = code->warnings();
        result.insert(result.end(), own.begin(), own.end());
    }
    return result;
}

QMCodeProceduralStylebook::Desks QMCodeProceduralStylebook::controlDesks() const
{
    Desks result;
    for (const auto &desk : m_desks)
        if (desk && desk->control() != 0)
            result.push_back(desk);
    return result;
}

// ---- Generation ------------------------------------------------------------------------------

void QMCodeProceduralStylebook::generateDrawingMethods()
{
    // The new generators gather in a local map that replaces the member at the end. Until then
    // codeOfCanvas still answers from the previous generation.
    CodeMap codes;
    for (const auto &desk : m_desks) {
        if (!desk)
            continue;
        for (const auto &canvas : desk->canvases()) {
            std::shared_ptr<QMCodeProcedural> code = codeForCanvas(canvas);
            if (!code)
                continue;
            // The three settings and the indent must be in place before generate(), since the text
            // it produces is later pasted unchanged into the class. Global functions are switched
            // off here so that canvases sharing one do not each write it; globalFunctionsCode
            // writes them once.
            code->setAlwaysShouldGenerateMethod(true);
            code->setShouldGenerateClassMethod(true);
            code->setWritesGlobalFunctions(false);
            for (int i = 0; i < defaultMethodIndent(); ++i)
                code->indent();
            code->generate();
            codes.insertOrAssign(canvas->key(), code);
            // The flags are joined with "or", so one canvas that needs a helper is enough, and a
            // later canvas that does not need it cannot clear the flag.
            m_needsGradientClass = m_needsGradientClass || code->needsGradientClass();
            m_needsShadowCategory = m_needsShadowCategory || code->needsShadowCategory();
            m_needsColorCategory = m_needsColorCategory || code->needsColorCategory();
            m_needsColorBlendCategory = m_needsColorBlendCategory || code->needsColorBlendCategory();
        }
    }
    m_codeForCanvas = std::move(codes);
}

void QMCodeProceduralStylebook::generate()
{
    // Must run first: the identifiers, the canvas images and the class text below are all read
    // from the generators it stores.
    generateDrawingMethods();
    m_allIdentifiers.insert(m_identifier);
    m_mainResource = implementationFileName();

    // Images are collected by name, so one used by several canvases is kept once. From the
    // generators only binary contents are taken; their source texts reach the output through
    // drawingMethodsDeclarations.
    QMCodeResources images;
    for (const auto &[key, code] : m_codeForCanvas) {
        m_allIdentifiers.insertAll(code->allIdentifiers());
        for (const auto &[name, content] : code->resources())
            if (std::holds_alternative<QByteArray>(content))
                images[name] = content;
    }
    // One of the bits 8, 16 or 32 is enough. For example 16 & 56 is 16, a web target, while 2 & 56
    // is 0. The result changes the name under which urlForImage files the image.
    const bool webTarget = (m_operatingSystem & (8 | 16 | 32)) != 0;
    for (const auto &item : globalImages()) {
        const auto image = std::dynamic_pointer_cast<QMImage>(item);
        if (!image)
            continue;
        // Each scale of an image is a resource of its own, named from the image and the scale. A
        // global image replaces a canvas image of the same name.
        for (const auto &resource : image->imageResources())
            if (resource)
                images[QMCode::urlForImage(*image, resource->scale(), webTarget)] = resource->data();
    }

    // The source files are assigned first because this replaces the whole map; images added
    // earlier would be lost. An image whose name equals a source file's would take its place.
    m_resources = sourceCodeResources();
    for (const auto &[name, content] : images)
        m_resources[name] = content;
}

void QMCodeProceduralStylebook::indent()
{
    m_indentString += QStringLiteral("    ");
}

// Removes the four characters that indent() appends, so calls have to come in pairs. On an empty
// indent it does nothing.
void QMCodeProceduralStylebook::dedent()
{
    m_indentString.remove(0, 4);
}

// Takes canvases with usage bit 1 or 2, plus the canvases they use as symbols. A symbol's own
// usage does not matter: the drawing code calls its method, so that method has to exist.
QMCodeProceduralStylebook::Canvases QMCodeProceduralStylebook::canvasesUsedAsDrawingMethods() const
{
    QSet<const QMCanvas *> used;
    for (const auto &desk : m_desks) {
        if (!desk)
            continue;
        for (const auto &canvas : desk->canvases()) {
            if (!(canvas->usage() & 3))
                continue;
            used.insert(canvas.get());
            for (const auto &provider : canvas->usedSymbolProviders())
                used.insert(provider.get());
        }
    }
    // A second pass over the desks gives the result document order, which the set does not have.
    // It also leaves out a symbol provider that is on none of these desks.
    Canvases result;
    for (const auto &desk : m_desks) {
        if (!desk)
            continue;
        for (const auto &canvas : desk->canvases())
            if (used.contains(canvas.get()))
                result.push_back(canvas);
    }
    return result;
}

// Bit 2 of the usage asks for an image method: usages 2 and 3 qualify, 1 does not.
QMCodeProceduralStylebook::Canvases QMCodeProceduralStylebook::canvasesUsedAsImageGeneratingMethods() const
{
    Canvases result;
    for (const auto &desk : m_desks) {
        if (!desk)
            continue;
        for (const auto &canvas : desk->canvases())
            if (canvas->usage() & 2)
                result.push_back(canvas);
    }
    return result;
}

// An image without parameters can be kept in one static variable. With parameters the picture
// depends on the arguments, so a single cached copy would not do. The parameters come from the
// generator, so this is empty before the drawing methods are generated.
QMCodeProceduralStylebook::Canvases QMCodeProceduralStylebook::cachableCanvasesUsedAsImageGeneratingMethods() const
{
    Canvases result;
    for (const auto &canvas : canvasesUsedAsImageGeneratingMethods()) {
        const QMCodeProcedural *code = codeOfCanvas(*canvas);
        if (code && code->parameters().empty())
            result.push_back(canvas);
    }
    return result;
}

// Keeps the order of the input, skips null entries and passes on just the items marked for the
// stylebook.
QMLibraryItemList QMCodeProceduralStylebook::globalLibraryItems(const QMLibraryItemList &items)
{
    QMLibraryItemList result;
    for (const auto &item : items)
        if (item && item->usage() == QMLibraryItemUsageStylebook)
            result.push_back(item);
    return result;
}

QMLibraryItemList QMCodeProceduralStylebook::globalColors() const
{
    return m_library ? globalLibraryItems(m_library->colors()) : QMLibraryItemList();
}

QMLibraryItemList QMCodeProceduralStylebook::globalGradients() const
{
    return m_library ? globalLibraryItems(m_library->gradients()) : QMLibraryItemList();
}

QMLibraryItemList QMCodeProceduralStylebook::globalShadows() const
{
    return m_library ? globalLibraryItems(m_library->shadows()) : QMLibraryItemList();
}

QMLibraryItemList QMCodeProceduralStylebook::globalImages() const
{
    return m_library ? globalLibraryItems(m_library->images()) : QMLibraryItemList();
}

// Follows the declaration order worked out by the library generator, not the order in the library.
// Empty without a library.
std::vector<std::shared_ptr<QMVariable>> QMCodeProceduralStylebook::globalVariables() const
{
    std::vector<std::shared_ptr<QMVariable>> result;
    if (!m_library)
        return result;
    for (const auto &item : QMCodeProcedural_Library::variablesOptimallyOrderedForDeclarationsFromLibrary(*m_library)) {
        auto variable = std::dynamic_pointer_cast<QMVariable>(item);
        // Function variables are global functions, not class members.
        if (variable && variable->usage() == QMLibraryItemUsageStylebook && variable->kind() != 14)
            result.push_back(variable);
    }
    return result;
}

// ---- Type names --------------------------------------------------------------------------------

QString QMCodeProceduralStylebook::colorType() const
{
    // Value 2 selects the UIKit names here and in the functions below; any other value gets the
    // AppKit ones.
    return m_operatingSystem == 2 ? QStringLiteral("UIColor*") : QStringLiteral("NSColor*");
}

QString QMCodeProceduralStylebook::gradientType() const
{
    return m_operatingSystem == 2 ? QStringLiteral("QKGradient*") : QStringLiteral("NSGradient*");
}

QString QMCodeProceduralStylebook::shadowType() const
{
    return QStringLiteral("NSShadow*");
}

QString QMCodeProceduralStylebook::imageType() const
{
    return m_operatingSystem == 2 ? QStringLiteral("UIImage*") : QStringLiteral("NSImage*");
}

QString QMCodeProceduralStylebook::imageClass() const
{
    return m_operatingSystem == 2 ? QStringLiteral("UIImage") : QStringLiteral("NSImage");
}

// ---- Hooks -------------------------------------------------------------------------------------

std::shared_ptr<QMCodeProcedural> QMCodeProceduralStylebook::codeForCanvas(const std::shared_ptr<QMCanvas> &)
{
    // Null means that a canvas gets no code: generateDrawingMethods passes over it, and
    // libraryCode has nothing to offer when the document has no canvases.
    return nullptr;
}

// The implementation is written before the header although the header is listed first. Writing the
// cache and the initialization can raise m_needsGradientClass and m_needsShadowCategory, which
// headerCode reads for its forward declaration. Calling both inside the braces would run the
// header first.
QMCodeResources QMCodeProceduralStylebook::sourceCodeResources()
{
    const QString implementation = implementationCode();
    const QString header = headerCode();
    return {{headerFileName(), header}, {implementationFileName(), implementation}};
}

// Empty text gives nothing, not a blank line, so an optional line can be passed in without a test.
// Text of several lines gets the indent on its first line alone.
QString QMCodeProceduralStylebook::line(const QString &text) const
{
    return text.isEmpty() ? QString() : m_indentString + text + QLatin1Char('\n');
}

// Adds at most one line break, so the text should already end with one: "a;\n" becomes "a;\n\n",
// but "a;" becomes just "a;\n".
void QMCodeProceduralStylebook::ensureBlankLine(QString &text)
{
    if (!text.endsWith(QStringLiteral("\n\n")))
        text += QLatin1Char('\n');
}

// Writes one static variable per item, such as "static NSColor* _accent = nil;" for the identifier
// accent. The name with its underscore is what the getters return, so both must keep the same
// form. The callback runs once per item and may be empty.
QString QMCodeProceduralStylebook::cacheLinesOf(const QMLibraryItemList &items, const QString &type,
                                                const std::function<void()> &onEach)
{
    QString text;
    for (const auto &item : items) {
        const QString name = QLatin1Char('_') + item->identifier();
        text += line(QStringLiteral("static %1 %2 = nil;").arg(type, name));
        m_allIdentifiers.insert(name);
        if (onEach)
            onEach();
    }
    if (!items.empty())
        text += QLatin1Char('\n');
    return text;
}

QString QMCodeProceduralStylebook::cacheDeclarations()
{
    QString text;
    text += cacheLinesOf(globalColors(), colorType(), {});
    // A single global gradient or shadow is enough to raise its flag, even if no canvas draws with
    // it.
    text += cacheLinesOf(globalGradients(), gradientType(), [this] { m_needsGradientClass = true; });
    text += cacheLinesOf(globalShadows(), shadowType(), [this] { m_needsShadowCategory = true; });
    text += cacheLinesOf(globalImages(), imageType(), {});
    const Canvases cachable = cachableCanvasesUsedAsImageGeneratingMethods();
    // These names share the cache with the library items and are registered too, so that all
    // static variables of the class are among the taken identifiers.
    for (const auto &canvas : cachable) {
        const QString name = QStringLiteral("_imageOf") + capitalized(canvas->identifier());
        text += line(QStringLiteral("static %1 %2 = nil;").arg(imageType(), name));
        m_allIdentifiers.insert(name);
    }
    if (!cachable.empty())
        text += QLatin1Char('\n');
    return text;
}

// Leaves the indent one level deeper for the method's body. initializationMethodSuffix takes it
// back, so the two must be called as a pair, with the body in between.
QString QMCodeProceduralStylebook::initializationMethodPrefix()
{
    QString text = line(QStringLiteral("+ (void)initialize")) + line(QStringLiteral("{"));
    indent();
    return text;
}

QString QMCodeProceduralStylebook::initializationMethodSuffix()
{
    // The dedent comes first so that the closing brace lines up with the opening one.
    dedent();
    return line(QStringLiteral("}"));
}

QString QMCodeProceduralStylebook::localInitializationDeclarationsHasGradients(bool)
{
    return {};
}

// Library declarations are written through a canvas generator, whichever is last in the map. That
// generator is borrowed: a caller that changes its indent or mode has to restore them. The result
// may be null.
QMCodeProcedural *QMCodeProceduralStylebook::libraryCode()
{
    if (!m_codeForCanvas.empty())
        return std::prev(m_codeForCanvas.end())->second.get();
    // A document without canvases still declares its library: through an empty canvas.
    if (!m_scratchCode && !m_triedScratch) {
        // Set before the attempt, so a hook that answers null is asked once and not again by every
        // section that needs the generator.
        m_triedScratch = true;
        // On no desk: a canvas on the document's desk would change the document, and the code
        // update runs while the document posts its changes.
        m_scratchCanvas = QMCanvas::canvasWithDesk(nullptr);
        m_scratchCode = codeForCanvas(m_scratchCanvas);
        if (!m_scratchCode)
            return nullptr;
        m_scratchCode->setAlwaysShouldGenerateMethod(true);
        m_scratchCode->setShouldGenerateClassMethod(true);
        m_scratchCode->setWritesGlobalFunctions(false);
        // Indented as the canvases' generators are: its declarations go into the class.
        for (int i = 0; i < defaultMethodIndent(); ++i)
            m_scratchCode->indent();
        m_scratchCode->generate();
    }
    return m_scratchCode.get();
}

// Writes the bodies for shadows, gradients and colours first and puts them together afterwards in
// the opposite order. Colours are generated last so that any request the other two record is known
// by then, yet they stand first in the method. Flags and identifiers are updated even when no
// initialization method is wanted.
QString QMCodeProceduralStylebook::initializationDeclarations()
{
    QString colorText;
    QString gradientText;
    QString shadowText;
    QMCodeProcedural *code = libraryCode();
    if (code && m_library) {
        const auto ordered = QMCodeProcedural_Library::colorsOptimallyOrderedForDeclarationsFromLibrary(*m_library);
        // Puts the shared generator into cache mode, one level deeper for the method's body. Both
        // are undone after the colours; otherwise later users of the generator would write in the
        // wrong mode and indent.
        code->setIsGeneratingStylebookCache(true);
        code->indent();
        for (const auto &item : globalShadows()) {
            auto *shadow = dynamic_cast<QMShadow *>(item.get());
            const auto *shadowClass = code->codeGenClassOfObject<QMCodeProcedural_Shadow>(item.get());
            if (shadow && shadowClass)
                shadowText += shadowClass->declarationsOfShadow(*shadow, *code);
        }
        for (const auto &item : globalGradients()) {
            auto *gradient = dynamic_cast<QMGradient *>(item.get());
            const auto *gradientClass = code->codeGenClassOfObject<QMCodeProcedural_Gradient>(item.get());
            if (gradient && gradientClass)
                gradientText += gradientClass->declarationsOfGradient(*gradient, *code);
        }
        // Backwards, reading each request just before the colour is written: the components
        // later colours ask of an earlier one are known by then.
        for (auto it = ordered->rbegin(); it != ordered->rend(); ++it) {
            // The ordered list also holds colours that are not global, so the usage is tested
            // here. System colours get no initialization.
            auto *color = dynamic_cast<QMColor *>(it->get());
            if (!color || color->usage() != QMLibraryItemUsageStylebook || color->isSystem())
                continue;
            // Zero stands for a colour of which nothing was requested.
            const int request = code->colorDeclarationRequests().value(color->key(), 0);
            // Prepending undoes the backward walk. For the order base, tint the loop writes tint,
            // then puts base in front, and base is declared before the colour that builds on it.
            colorText.prepend(
                QMCodeProcedural_Color::classOfColor(*color, *code).declarationOfColor(*color, *code, request));
        }
        code->dedent();
        code->setIsGeneratingStylebookCache(false);
        // Merged again because these declarations can add names after generate() has collected the
        // generator's identifiers.
        m_allIdentifiers.insertAll(code->allIdentifiers());
    }

    QString text;
    if (wantsInitializationMethod()) {
        m_allIdentifiers.insert(QStringLiteral("initialize"));
        text += initializationMethodPrefix();
        text += localInitializationDeclarationsHasGradients(!gradientText.isEmpty());
        // The heading takes the stylebook's indent while the body already carries the generator's.
        // An empty body leaves out its heading as well.
        const auto section = [&](const QString &comment, const QString &body) {
            if (body.isEmpty())
                return;
            text += line(comment);
            text += body;
            ensureBlankLine(text);
        };
        section(QStringLiteral("// Colors Initialization"), colorText);
        section(QStringLiteral("// Gradients Initialization"), gradientText);
        section(QStringLiteral("// Shadows Initialization"), shadowText);
        text += initializationMethodSuffix();
    }
    // Read after the declarations are written, since a global item can need a helper that no
    // canvas asked for.
    if (code) {
        m_needsGradientClass = m_needsGradientClass || code->needsGradientClass();
        m_needsShadowCategory = m_needsShadowCategory || code->needsShadowCategory();
        m_needsColorCategory = m_needsColorCategory || code->needsColorCategory();
        m_needsColorBlendCategory = m_needsColorBlendCategory || code->needsColorBlendCategory();
    }
    return text;
}

// The identifier fills both places: accent gives "+ (NSColor*)accent { return _accent; }", which
// reads the static variable from cacheLinesOf.
QString QMCodeProceduralStylebook::declarationOfColorGetter(QMLibraryItem &color)
{
    return QStringLiteral("+ (%1)%2 { return _%2; }").arg(colorType(), color.identifier());
}

QString QMCodeProceduralStylebook::declarationOfGradientGetter(QMLibraryItem &gradient)
{
    return QStringLiteral("+ (%1)%2 { return _%2; }").arg(gradientType(), gradient.identifier());
}

QString QMCodeProceduralStylebook::declarationOfShadowGetter(QMLibraryItem &shadow)
{
    return QStringLiteral("+ (%1)%2 { return _%2; }").arg(shadowType(), shadow.identifier());
}

// The marker goes into the source as it stands and does not compile, so a target with global
// images has to supply its own getter. The variable and generated image getters below work the
// same way.
QString QMCodeProceduralStylebook::declarationOfImageGetter(QMLibraryItem &)
{
    return QStringLiteral("!declarationOfImageGetterCodeGenError!");
}

QString QMCodeProceduralStylebook::declarationOfVariableGetter(QMVariable &, const QString &, QMCodeProcedural &)
{
    return QStringLiteral("!VariableGetterCodeGenError!");
}

// The same identifiers are passed for both name lists, so the call expects variables in the
// calling scope that are named like the parameters. Empty for a canvas without a generator.
QString QMCodeProceduralStylebook::codeForCallingDrawingMethodOfCanvas(QMCanvas &canvas)
{
    QMCodeProcedural *code = codeOfCanvas(canvas);
    if (!code)
        return {};
    QStringList names;
    for (const auto &parameter : code->parameters())
        names << identifierOfParameter(parameter.get());
    return code->codeForCallingMethodOnTarget(m_identifier, QStringLiteral("draw") + capitalized(canvas.identifier()),
                                              names, names);
}

QString QMCodeProceduralStylebook::declarationOfGeneratedImageGetter(QMCanvas &)
{
    return QStringLiteral("!ImageGetterCodeGenError!");
}

// ---- Texts ---------------------------------------------------------------------------------------

QString QMCodeProceduralStylebook::currentDate() const
{
    const QDateTime now = stylebookClock() ? stylebookClock()() : QDateTime::currentDateTime();
    // The short format follows the default locale, so the text can differ between machines even
    // with a fixed clock.
    return QLocale().toString(now.date(), QLocale::ShortFormat);
}

QString QMCodeProceduralStylebook::currentYear() const
{
    const QDateTime now = stylebookClock() ? stylebookClock()() : QDateTime::currentDateTime();
    // Padded to four digits: the year 987 becomes 0987.
    return QString::number(now.date().year()).rightJustified(4, QLatin1Char('0'));
}

// File, project, author and company names are free text, so they pass through commentSafe before
// they enter a comment line. The year consists of digits and needs no such step.
QString QMCodeProceduralStylebook::licenseHeaderForFile(const QString &fileName) const
{
    QString text;
    text += line(QStringLiteral("//"));
    text += line(QStringLiteral("//  %1").arg(QMCode::commentSafe(fileName)));
    text += line(QStringLiteral("//  %1").arg(QMCode::commentSafe(m_projectName)));
    text += line(QStringLiteral("//"));
    text += line(QStringLiteral("//  Created by %1 on %2.")
                     .arg(QMCode::commentSafe(m_authorName), QMCode::commentSafe(currentDate())));
    text += line(QStringLiteral("//  Copyright (c) %1 %2. All rights reserved.")
                     .arg(currentYear(), QMCode::commentSafe(m_companyName)));
    text += line(QStringLiteral("//"));
    text += line(QStringLiteral("//  Generated by Quillmark (https://quillmark.invalid)"));
    text += line(QStringLiteral("//"));
    return text;
}

// Writes header lines such as "+ (NSColor*)accent;". The names without underscore are registered
// here, those with it in cacheLinesOf.
QString QMCodeProceduralStylebook::publicDeclarationsOf(const QMLibraryItemList &items, const QString &type)
{
    QString text;
    for (const auto &item : items) {
        text += line(QStringLiteral("+ (%1)%2;").arg(type, item->identifier()));
        m_allIdentifiers.insert(item->identifier());
    }
    return text;
}

QString QMCodeProceduralStylebook::publicColorDeclarations()
{
    return publicDeclarationsOf(globalColors(), colorType());
}

QString QMCodeProceduralStylebook::publicGradientDeclarations()
{
    return publicDeclarationsOf(globalGradients(), gradientType());
}

QString QMCodeProceduralStylebook::publicShadowDeclarations()
{
    return publicDeclarationsOf(globalShadows(), shadowType());
}

QString QMCodeProceduralStylebook::publicImageDeclarations()
{
    return publicDeclarationsOf(globalImages(), imageType());
}

// Narrower than the implementation: a canvas with usage 2, or one used merely as a symbol, has a
// drawing method in the class but is not listed in the header, which requires bit 1.
QString QMCodeProceduralStylebook::publicDrawingMethodDeclarations()
{
    QString text;
    for (const auto &canvas : canvasesUsedAsDrawingMethods()) {
        QMCodeProcedural *code = codeOfCanvas(*canvas);
        if (code && (canvas->usage() & 1))
            text += code->drawingMethodHeaderWithPrefix(QStringLiteral("draw") + capitalized(canvas->identifier()),
                                                        QStringLiteral("void"), true, headerMethodDeclarationSuffix());
    }
    return text;
}

// Canvases on control desks are left out of the header. Their image methods are still written by
// generatedImagesDeclarations.
QString QMCodeProceduralStylebook::publicImageGeneratingMethodDeclarations()
{
    QSet<const QMDesk *> controls;
    for (const auto &desk : controlDesks())
        controls.insert(desk.get());
    QString text;
    for (const auto &canvas : canvasesUsedAsImageGeneratingMethods()) {
        QMCodeProcedural *code = codeOfCanvas(*canvas);
        if (code && !controls.contains(canvas->desk()))
            text += code->drawingMethodHeaderWithPrefix(QStringLiteral("imageOf") + capitalized(canvas->identifier()),
                                                        imageType(), true, headerMethodDeclarationSuffix());
    }
    return text;
}

// Relies on flags that implementationCode raises, so it has to run after it.
QString QMCodeProceduralStylebook::headerCode()
{
    QString text = licenseHeaderForFile(headerFileName());
    text += QLatin1Char('\n');
    text += line(QStringLiteral("#import <Foundation/Foundation.h>"));
    text += line(frameworkImport());
    text += QStringLiteral("\n\n");
    if (m_operatingSystem == 2) {
        if (m_needsGradientClass)
            text += line(QStringLiteral("@class QKGradient;"));
        if (m_needsGradientClass || m_needsShadowCategory)
            text += QLatin1Char('\n');
    }
    text += line(QStringLiteral("@interface %1 : NSObject").arg(m_identifier));
    text += QLatin1Char('\n');
    using Section = QString (QMCodeProceduralStylebook::*)();
    const std::pair<const char *, Section> sections[] = {
        {"// iOS Controls Customization Outlets", &QMCodeProceduralStylebook::publicControlsCustomizationOutlets},
        {"// Colors", &QMCodeProceduralStylebook::publicColorDeclarations},
        {"// Gradients", &QMCodeProceduralStylebook::publicGradientDeclarations},
        {"// Shadows", &QMCodeProceduralStylebook::publicShadowDeclarations},
        {"// Images", &QMCodeProceduralStylebook::publicImageDeclarations},
        {"// Drawing Methods", &QMCodeProceduralStylebook::publicDrawingMethodDeclarations},
        {"// Generated Images", &QMCodeProceduralStylebook::publicImageGeneratingMethodDeclarations},
        {"// Customization Methods", &QMCodeProceduralStylebook::publicCustomizationMethods},
    };
    // Each section function runs twice when it has text, once for the test and once for the
    // output. It must therefore give the same text again and tolerate repeating its side effects.
    for (const auto &[comment, operation] : sections) {
        if ((this->*operation)().isEmpty())
            continue;
        ensureBlankLine(text);
        text += line(QString::fromLatin1(comment));
        // The section already ends with a line break and line() adds another, which leaves a blank
        // line behind it. The next ensureBlankLine then adds nothing.
        text += line((this->*operation)());
    }
    text += line(QStringLiteral("@end"));
    // Placed after @end, so this text stands outside the interface.
    text += classHeaderCode();
    return text;
}

QString QMCodeProceduralStylebook::colorsDeclarations()
{
    QString text;
    for (const auto &item : globalColors())
        text += line(declarationOfColorGetter(*item));
    return text;
}

QString QMCodeProceduralStylebook::gradientsDeclarations()
{
    QString text;
    for (const auto &item : globalGradients())
        text += line(declarationOfGradientGetter(*item));
    return text;
}

QString QMCodeProceduralStylebook::shadowsDeclarations()
{
    QString text;
    for (const auto &item : globalShadows())
        text += line(declarationOfShadowGetter(*item));
    return text;
}

QString QMCodeProceduralStylebook::imagesDeclarations()
{
    QString text;
    for (const auto &item : globalImages())
        text += line(declarationOfImageGetter(*item));
    return text;
}

// Writes a getter for each global variable, with the non-global variables it depends on declared
// inside. If total reads the local ratio and the global count, its getter declares ratio alone, as
// count has a getter of its own.
QString QMCodeProceduralStylebook::variablesDeclarations()
{
    const auto variables = globalVariables();
    if (variables.empty())
        return {};
    QMCodeProcedural *code = libraryCode();
    if (!code || !m_library)
        return {};
    // The non-global variables a getter reads are declared in it, in declaration order.
    const QMLibraryItemList ordered =
        QMCodeProcedural_Library::variablesOptimallyOrderedForDeclarationsFromLibrary(*m_library);
    QString text;
    // The generator is shared, so its indent is saved here and restored after the locals of each
    // variable, before the getter itself is written.
    const QString codeIndent = code->indentString();
    for (const auto &variable : variables) {
        // Transitive, because a local variable may itself read others, and those have to be
        // declared in the getter too.
        const QMLibraryItemSet used = variable->transitivelyUsedLibraryItems();
        QString locals;
        code->setIndentString(m_indentString + QStringLiteral("    "));
        for (const auto &item : ordered) {
            auto *local = dynamic_cast<QMVariable *>(item.get());
            if (!local || local == variable.get() || !used.contains(item) || local->kind() == 14
                || local->usage() == QMLibraryItemUsageStylebook)
                continue;
            const QMCodeProcedural_Variable *localClass = QMCodeProcedural_Variable::classOfVariable(local, *code);
            if (localClass)
                locals += localClass->localDeclarationOfVariable(*local, *code);
        }
        code->setIndentString(codeIndent);
        text += line(declarationOfVariableGetter(*variable, locals, *code));
        m_allIdentifiers.insert(variable->identifier());
    }
    m_allIdentifiers.insertAll(code->allIdentifiers());
    return text;
}

// Pastes the text that generateDrawingMethods has already produced, including its indent. Nothing
// is generated here, so a change to a generator's settings at this point has no effect on the
// drawing methods.
QString QMCodeProceduralStylebook::drawingMethodsDeclarations()
{
    QString text;
    for (const auto &canvas : canvasesUsedAsDrawingMethods()) {
        const QMCodeProcedural *code = codeOfCanvas(*canvas);
        if (!code)
            continue;
        const auto found = code->resources().find(code->mainResource());
        // A resource may hold text or bytes; just text counts as source. The blank line below
        // follows even when no source was found.
        if (found != code->resources().end())
            if (const auto *source = std::get_if<QString>(&found->second))
                text += *source;
        text += QLatin1Char('\n');
    }
    return text;
}

// The getters are added without line(), so each must bring its own indent and line breaks.
QString QMCodeProceduralStylebook::generatedImagesDeclarations()
{
    QString text;
    for (const auto &canvas : canvasesUsedAsImageGeneratingMethods())
        text += declarationOfGeneratedImageGetter(*canvas);
    return text;
}

QString QMCodeProceduralStylebook::implementationCode()
{
    QString text = licenseHeaderForFile(implementationFileName());
    text += QLatin1Char('\n');
    text += line(QStringLiteral("#import \"%1\"").arg(headerFileName()));
    text += QStringLiteral("\n\n");
    text += line(QStringLiteral("@implementation %1").arg(m_identifier));
    text += QLatin1Char('\n');
    using Section = QString (QMCodeProceduralStylebook::*)();
    const std::pair<const char *, Section> sections[] = {
        {"#pragma mark Cache\n", &QMCodeProceduralStylebook::cacheDeclarations},
        {"#pragma mark Initialization\n", &QMCodeProceduralStylebook::initializationDeclarations},
        {"#pragma mark Colors\n", &QMCodeProceduralStylebook::colorsDeclarations},
        {"#pragma mark Gradients\n", &QMCodeProceduralStylebook::gradientsDeclarations},
        {"#pragma mark Shadows\n", &QMCodeProceduralStylebook::shadowsDeclarations},
        {"#pragma mark Images\n", &QMCodeProceduralStylebook::imagesDeclarations},
        // Drawing code reaches global variables through class getters, declared before it.
        {"#pragma mark Variables\n", &QMCodeProceduralStylebook::variablesDeclarations},
        {"#pragma mark Drawing Methods\n", &QMCodeProceduralStylebook::drawingMethodsDeclarations},
        {"#pragma mark Generated Images\n", &QMCodeProceduralStylebook::generatedImagesDeclarations},
        {"#pragma mark Control Customization Methods", &QMCodeProceduralStylebook::customizationDeclarations},
    };
    // As in the header, a section with text runs twice, so its output and its effects on the
    // generators must stand repetition. Most headings end in a line break of their own, which
    // gives a blank line below them.
    for (const auto &[heading, operation] : sections) {
        if ((this->*operation)().isEmpty())
            continue;
        text += line(QString::fromLatin1(heading));
        text += (this->*operation)();
        ensureBlankLine(text);
    }
    if (!customizationInfrastructureDeclarations().isEmpty()) {
        ensureBlankLine(text);
        text += line(QStringLiteral("#pragma mark Customization Infrastructure\n"));
        text += line(customizationInfrastructureDeclarations());
    }
    text += line(QStringLiteral("@end"));
    return text;
}

// The same sections under plain comment headings, without a class around them. Each section runs
// once and its text is kept. Functions have a section here, which implementationCode does not
// have.
QString QMCodeProceduralStylebook::commentedSectionsCode()
{
    using Section = QString (QMCodeProceduralStylebook::*)();
    const std::pair<const char *, Section> sections[] = {
        {"//// Cache\n", &QMCodeProceduralStylebook::cacheDeclarations},
        {"//// Initialization\n", &QMCodeProceduralStylebook::initializationDeclarations},
        {"//// Colors\n", &QMCodeProceduralStylebook::colorsDeclarations},
        {"//// Gradients\n", &QMCodeProceduralStylebook::gradientsDeclarations},
        {"//// Shadows\n", &QMCodeProceduralStylebook::shadowsDeclarations},
        {"//// Images\n", &QMCodeProceduralStylebook::imagesDeclarations},
        {"//// Variables\n", &QMCodeProceduralStylebook::variablesDeclarations},
        {"//// Functions\n", &QMCodeProceduralStylebook::globalFunctionsCode},
        {"//// Drawing Methods\n", &QMCodeProceduralStylebook::drawingMethodsDeclarations},
        {"//// Generated Images\n", &QMCodeProceduralStylebook::generatedImagesDeclarations},
        {"//// Customization Infrastructure\n", &QMCodeProceduralStylebook::customizationInfrastructureDeclarations},
    };
    QString text;
    for (const auto &[heading, operation] : sections) {
        const QString section = (this->*operation)();
        if (section.isEmpty())
            continue;
        text += line(QString::fromLatin1(heading));
        text += section;
        ensureBlankLine(text);
    }
    return text;
}

QString QMCodeProceduralStylebook::globalFunctionsCode()
{
    QString text;
    // Keyed by variable across all canvases: if two canvases use the same function, the first
    // generator writes it and the second passes over it.
    QSet<std::uint64_t> written;
    for (const auto &[key, code] : m_codeForCanvas) {
        for (const auto &variable : code->globalVariableFunctions()) {
            if (written.contains(variable->key()))
                continue;
            written.insert(variable->key());
            const QMCodeProcedural_Variable *cls = QMCodeProcedural_Variable::classOfVariable(variable.get(), *code);
            if (!cls)
                continue;
            const QString indent = code->indentString();
            // The function is written at the stylebook's indent, not the deeper one of the canvas
            // methods, with the switch that generateDrawingMethods turned off. Both settings are
            // put back before the generator is used again.
            code->setIndentString(m_indentString);
            code->setWritesGlobalFunctions(true);
            text += cls->globalFunctionDeclarationOfVariable(*variable, *code);
            code->setWritesGlobalFunctions(false);
            code->setIndentString(indent);
            // The name is registered in the form in which the drawing code refers to the function.
            m_allIdentifiers.insert(cls->usageExpressionOfVariable(*variable, *code));
        }
    }
    return text;
}
