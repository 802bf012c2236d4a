/*
 * Supplies the word lists and name checks that decide which identifiers a document may hand out,
 * and plugs them into the document's naming. installRules registers one CodeIdentifierRules
 * object, and its overrides then pass on the suffix, Stylebook-method and keyword lists. The scope
 * query runs the other way and asks the document for its reserved names, so it depends on that
 * registration. The suffixes are listed here by hand, and checkSuffixesAreReserved compares a
 * generator's own set with that list.
 */
#include "codegen/core/QMIdentifiers.h"

#include "document/QMDocument.h"
#include "document/QMIdentifierRules.h"
#include "foundation/StringAdditions.h"
#include "platform/Logger.h"

namespace {

QMCodeIdentifiers setOf(std::initializer_list<const char *> words)
{
    QMCodeIdentifiers set;
    for (const char *word : words)
        set.insert(QString::fromLatin1(word));
    return set;
}

// The rules the document's naming asks.
class CodeIdentifierRules : public QMIdentifierRules {
public:
    QStringList identifierSuffixes() const override
    {
        QStringList suffixes;
        for (const QString &suffix : QMIdentifiers::allIdentifierSuffixes())
            suffixes.append(suffix);
        return suffixes;
    }
    // A document-wide canvas "icon" also reserves "drawIcon" and "imageOfIcon". Other kinds, and
    // canvases asked about inside another canvas's scope, reserve nothing more here.
    QStringList additionalIdentifiersReservedByObject(const QString &identifier, ObjectKind kind,
                                                      const QMCanvas *nameSpace) const override
    {
        // A global library item named like a canvas's Stylebook method would clash with it.
        if (kind == ObjectKind::Canvas && !nameSpace)
            return QMIdentifiers::stylebookMethodNamesOfCanvasIdentifier(identifier);
        return {};
    }
    QStringList keywordIdentifiers() const override
    {
        // Merges the fixed identifiers and the language keywords. QStringList keeps duplicates,
        // but no word is in both lists, so none arises.
        QStringList words;
        for (const QString &word : QMIdentifiers::allKeywordIdentifiers())
            words.append(word);
        for (const QString &word : QMIdentifiers::allKeywords())
            words.append(word);
        return words;
    }
};

} // namespace

const QMCodeIdentifiers &QMIdentifiers::allIdentifierSuffixes()
{
    // Filled on the first call and then shared by reference. "Targets" has to match the suffix
    // that QMCodeIOSObjectiveC adds for the control customisation's collections.
    static const QMCodeIdentifiers suffixes = setOf({
        // The iOS generators.
        "Targets",
        // Colours, gradients, shadows.
        "RGBA", "HSBA", "Colors", "Locations", "Offset", "BlurRadius", "WithOffset",
        // Rectangular graphics, ovals, rounded rectangles.
        "Rect", "Transform", "InnerRect",
        // Path graphics.
        "Style", "FontAttributes", "Path", "Pattern", "Bounds", "ResizeRatio", "Transformation", "RotatedPath",
        "OpaqueShadow", "Inset", "OpaqueTextShadow", "Font",
        // Groups of the canvas script.
        "Canvas",
        // Text, inner text shadows, corner radii and colour components of the language generators.
        "TextRect", "TextHeight", "TextContent", "ShadowFontAttributes", "InnerShadowFontAttributes",
        "CornerRadius", "RedComponent", "GreenComponent", "BlueComponent", "HueComponent", "SaturationComponent",
        "BrightnessComponent",
    });
    return suffixes;
}

QMCodeIdentifiers QMIdentifiers::allKeywordIdentifiers()
{
    return setOf({"colorSpace", "isRetina", "context", "affineTransform", "userSpaceOffset", "canvas", "canvasId",
                  "devicePixelRatio", "backingStorePixelRatio", "pixelRatio", "textContent"});
}

const QMCodeIdentifiers &QMIdentifiers::allKeywords()
{
    // The lambda runs once, on the first call. Words shared by several languages, such as "break",
    // are listed under each of them and the set keeps one.
    static const QMCodeIdentifiers keywords = [] {
        QMCodeIdentifiers set;
        // Adjacent literals join into one string per language, so each continued line needs its
        // trailing space: without it, "var" and "break" would become the single word "varbreak".
        // Exactly one space may separate two words, since split would turn a double one into an
        // empty keyword.
        for (const char *list : {
                 // HTML5 canvas script.
                 "function var",
                 // Swift.
                 "class deinit enum extension func import init let protocol static struct subscript typealias var "
                 "break case continue default do else fallthrough if in for return switch where while as "
                 "dynamicType is new super self Self Type __COLUMN__ __FILE__ __FUNCTION__ __LINE__",
                 // Objective-C.
                 "load YES NO BOOL nil id in out inout bycopy byref oneway self super @class @implementation "
                 "@interface @protocol",
                 // C.
                 "auto break case char const continue default do double else enum extern float for goto if inline "
                 "int long register restrict return short signed sizeof static struct switch typedef union unsigned "
                 "void volatile while _Bool _Complex _Imaginary",
                 // C#.
                 "abstract event new struct as explicit null switch base extern object this bool false operator "
                 "throw break finally out true byte fixed override try case float params typeof catch for private "
                 "uint char foreach protected ulong checked goto public unchecked class if readonly unsafe const "
                 "implicit ref ushort continue in return using decimal int sbyte virtual default interface sealed "
                 "volatile delegate internal short void do is sizeof while double lock stackalloc else long static "
                 "enum namespace string",
             })
            for (const QString &word : QString::fromLatin1(list).split(QLatin1Char(' ')))
                set.insert(word);
        return set;
    }();
    return keywords;
}

QStringList QMIdentifiers::allIdentifiersReservedByIdentifier(const QString &identifier)
{
    const QMCodeIdentifiers &suffixes = allIdentifierSuffixes();
    QStringList reserved;
    // Room for the bare identifier plus one name per suffix: with the 36 suffixes above, "oval"
    // gives 37 names, among them "oval", "ovalRect" and "ovalPath".
    reserved.reserve(qsizetype(suffixes.size()) + 1);
    reserved.append(identifier);
    for (const QString &suffix : suffixes)
        reserved.append(identifier + suffix);
    return reserved;
}

QStringList QMIdentifiers::stylebookMethodNamesOfCanvasIdentifier(const QString &identifier)
{
    const QString capitalized = qm::stringWithCapitalizedFirstChar(identifier);
    return {QStringLiteral("draw") + capitalized, QStringLiteral("imageOf") + capitalized};
}

QSet<QString> QMIdentifiers::allReservedIdentifiersForCanvas(const QMCanvas *canvas, const QMDocument &document,
                                                             const std::vector<const void *> &exceptForObjects)
{
    return document.reservedIdentifiers(canvas, exceptForObjects);
}

bool QMIdentifiers::hasReservedPrefix(const QString &identifier, const QMCanvas *canvas)
{
    // The document's own rule: the prefixes of the methods that return owned objects.
    return QMIdentifierRules().hasReservedPrefix(identifier, canvas);
}

void QMIdentifiers::installRules()
{
    // The cast tells whether the registered rules are already of this class. If so, nothing
    // happens; rules of another class are replaced.
    if (!dynamic_cast<const CodeIdentifierRules *>(&QMIdentifierRules::shared()))
        QMIdentifierRules::registerRules(std::make_unique<CodeIdentifierRules>());
}

bool QMIdentifiers::checkSuffixesAreReserved(const QMCodeIdentifiers &suffixes, const QString &owner)
{
    bool allReserved = true;
    // The loop goes on after a miss, so one run logs every unreserved suffix before the assertion
    // gets its result. For the set "Rect" and "Glow", only "Glow" is logged and the assertion
    // receives false.
    for (const QString &suffix : suffixes) {
        if (allIdentifierSuffixes().contains(suffix))
            continue;
        qm::Logger::log(QStringLiteral("%1 appends the identifier suffix \"%2\", which names do not reserve.")
                            .arg(owner, suffix));
        allReserved = false;
    }
    return QM_ASSERT_PARAM(allReserved);
}
