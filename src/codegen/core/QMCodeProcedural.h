#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QHash>
#include <QString>
#include <QStringView>
#include <QStringList>

#include "codegen/core/QMCode.h"
#include "codegen/core/QMCodeIdentifierLog.h"
#include "codegen/core/QMCodeMainTextRecycler.h"
#include "library/QMLibraryItem.h"
#include "platform/OrderedMap.h"

class QMCodeElement;
class QMCodeObjectiveC;
class QMCodeProcedural_Color;
class QMColor;
class QMGroup;
class QMVariable;
namespace qm {
class Archivable;
class Object;
}

// The base of the generators of procedural drawing code. It keeps what the drawing code
// builds up while it is generated (declarations requested for library items, the identifiers
// the text declares, graphics whose frame rectangle becomes a variable, flags for shared
// declarations and helper code), finds the per-element class that writes each model object in
// the current language, and assembles the main text from its sections:
//
//   global functions, areaPrefix, declarations, frame declarations, drawing, clean-up, areaSuffix
//
// Everything language-specific comes from the hooks below (QMCodeProceduralHooks.cpp): the
// base answers each with a placeholder in exclamation marks ("!PointCodeGenError!") that the
// language overrides, so a forgotten hook shows in the generated text instead of failing. Number
// formats are real implementations (QMCodeProceduralNumbers.cpp).
//
// A language subclass names itself (className), registers its maker and its per-element classes
// (QMCodeElement) and overrides the hooks it uses. The per-element classes reach the generator
// through the requests and hooks; the Stylebook generator reads the state.
class QMCodeProcedural : public QMCode {
public:
    using Objects = std::vector<std::shared_ptr<qm::Object>>;
    using Variables = std::vector<std::shared_ptr<QMVariable>>;
    using VariableSet = qm::OrderedSet<std::shared_ptr<QMVariable>>;

    ~QMCodeProcedural() override;

    QString className() const override { return QStringLiteral("QMCodeProcedural"); }

    // ---- State --------------------------------------------------------------------------------
    const QString &stylebookIdentifier() const { return m_stylebookIdentifier; }
    void setStylebookIdentifier(const QString &identifier) { m_stylebookIdentifier = identifier; }
    QMGroup *rootGroup() const { return m_rootGroup; }
    // The parameters of the generated drawing method for the selection (frames, library items,
    // variables), as the canvas computes them.
    const Objects &parameters() const { return m_parameters; }
    bool isParameter(const qm::Object *object) const;
    // The requested function variables, declared at the very top of the main text, in
    // declaration order.
    const Variables &globalVariableFunctions() const { return m_globalVariableFunctions; }
    // Every variable the selection uses, followed through the variables they use.
    const VariableSet &variableDeclarationRequests() const { return m_variableDeclarationRequests; }
    // Colour key to the bits of the components to declare separately (0: the colour alone).
    const qm::OrderedMap<std::uint64_t, int> &colorDeclarationRequests() const { return m_colorDeclarationRequests; }
    const QMLibraryItemSet &shadowDeclarationRequests() const { return m_shadowDeclarationRequests; }
    const QMLibraryItemSet &gradientDeclarationRequests() const { return m_gradientDeclarationRequests; }
    const QMLibraryItemSet &imageDeclarationRequests() const { return m_imageDeclarationRequests; }
    // Gathered from the registrations when read: a run registers many and reads them at the end.
    const QMCodeIdentifiers &registeredIdentifiers() const;
    const QMCodeIdentifiers &registeredHelperIdentifiers() const;
    // Every registration in order, repeats included.
    const QMCodeIdentifierLog &identifierLog() const { return m_identifierLog; }
    const QMCodeIdentifierLog &helperIdentifierLog() const { return m_helperIdentifierLog; }

    bool needsShadowCategory() const { return m_needsShadowCategory; }
    void setNeedsShadowCategory(bool needs);
    bool needsGradientClass() const { return m_needsGradientClass; }
    void setNeedsGradientClass(bool needs);
    bool needsColorCategory() const { return m_needsColorCategory; }
    void setNeedsColorCategory(bool needs);
    bool needsColorBlendCategory() const { return m_needsColorBlendCategory; }
    void setNeedsColorBlendCategory(bool needs);
    bool needsCGColorSpace() const { return m_needsCGColorSpace; }
    void setNeedsCGColorSpace(bool needs);
    // Set by the Stylebook generator: always wrap the drawing in a method, make it a class
    // method, and whether the object writes the Stylebook's cache and initialization.
    bool alwaysShouldGenerateMethod() const { return m_alwaysShouldGenerateMethod; }
    void setAlwaysShouldGenerateMethod(bool always) { m_alwaysShouldGenerateMethod = always; }
    bool shouldGenerateClassMethod() const { return m_shouldGenerateClassMethod; }
    void setShouldGenerateClassMethod(bool classMethod) { m_shouldGenerateClassMethod = classMethod; }
    bool isGeneratingStylebookCache() const { return m_isGeneratingStylebookCache; }
    // Whether the main text carries the function variables (a Stylebook writes them once per file).
    bool writesGlobalFunctions() const { return m_writesGlobalFunctions; }
    void setWritesGlobalFunctions(bool writes) { m_writesGlobalFunctions = writes; }
    void setIsGeneratingStylebookCache(bool generating) { m_isGeneratingStylebookCache = generating; }
    // The topmost graphic with text of a control-state canvas of a control that shows a title.
    const GraphicPtr &templateTextGraphicForControl() const { return m_templateTextGraphicForControl; }
    void setTemplateTextGraphicForControl(GraphicPtr graphic) { m_templateTextGraphicForControl = std::move(graphic); }

    // ---- Requests, made by the per-element classes while they write ---------------------------
    // The colour alone, unless it is already requested (a requested mask stays).
    void setColorNeedsDeclaration(const QMLibraryItemPtr &color);
    // setColor:needsComponentDeclaration: ORs the component bits into the colour's request.
    void setColor(const QMLibraryItemPtr &color, int components);
    bool colorNeedsDeclarationOfSomeComponents(const QMLibraryItem &color) const;
    bool isColorRequested(const QMLibraryItem &color) const;
    void setShadowNeedsDeclaration(const QMLibraryItemPtr &shadow);
    void setGradientNeedsDeclaration(const QMLibraryItemPtr &gradient);
    // Also adds the image's files to the resources.
    void setImageNeedsDeclaration(const QMLibraryItemPtr &image);
    void registerIdentifier(const QString &identifier);
    void registerHelperIdentifier(const QString &identifier);
    void requestCGContext();
    void requestCGAffineTransform();
    void requestUserSpaceOffset();
    void requestCGColorSpace() { setNeedsCGColorSpace(true); }
    void requestColorBlendCategory() { setNeedsColorBlendCategory(true); }
    void requestMissingColor() { setFlag(&QMCodeProcedural::m_needsMissingColor); }
    void requestMissingGradient() { setFlag(&QMCodeProcedural::m_needsMissingGradient); }
    void requestMissingShadow() { setFlag(&QMCodeProcedural::m_needsMissingShadow); }
    void requestMissingImage() { setFlag(&QMCodeProcedural::m_needsMissingImage); }
    void requestIsRetinaConstant() { setFlag(&QMCodeProcedural::m_needsIsRetinaConstant); }
    bool needsCGContext() const { return m_needsCGContext; }
    bool needsCGAffineTransform() const { return m_needsCGAffineTransform; }
    bool needsUserSpaceOffset() const { return m_needsUserSpaceOffset; }
    bool needsMissingColor() const { return m_needsMissingColor; }
    bool needsMissingGradient() const { return m_needsMissingGradient; }
    bool needsMissingShadow() const { return m_needsMissingShadow; }
    bool needsMissingImage() const { return m_needsMissingImage; }
    bool needsIsRetinaConstant() const { return m_needsIsRetinaConstant; }
    // The graphic's frame rectangle becomes a variable of its own.
    void requestRectForGraphic(QMGraphic &graphic);
    bool didGraphicRequestRect(const QMGraphic &graphic) const;

    // ---- Per-element classes ------------------------------------------------------------------
    // The class named after this generator's class and the object's exact model class; null
    // when the language has none (and asked again next time). Callers send the object's work
    // to the class found; a null class writes nothing.
    const QMCodeElement *codeGenClassOfObject(const qm::Archivable *object);
    template <class T>
    const T *codeGenClassOfObject(const qm::Archivable *object)
    {
        return dynamic_cast<const T *>(codeGenClassOfObject(object));
    }
    // The same for the object's model superclass.
    const QMCodeElement *codeGenSuperClassOfObject(const qm::Archivable *object);
    // The model superclass of a model class ("QMRoundedRectangle" for "QMRectangle"); empty at the root.
    static QString modelSuperclassName(const QString &modelClass);

    // Whether the declaration sections declare an item of the library (by default only items of
    // the canvas, usage 0; a target without a Stylebook class declares more).
    virtual bool declaresLibraryItemLocally(const QMLibraryItem &item) const;

    // This generator as Objective-C, or null: asked for every point, where a cast would cost more
    // than the point's text.
    virtual const QMCodeObjectiveC *asObjectiveC() const { return nullptr; }

    // ---- Assembly -----------------------------------------------------------------------------
    // The declaration sections; never empty (a single line feed when there is nothing).
    virtual QString declarations();
    virtual QString declarationsOfFrames();
    virtual QString cleanupCode();
    // Builds the main text and stores it under mainResource.
    virtual void generateMainResource();
    void generate() override;
    const QMCodeIdentifiers &allIdentifiers() const override;
    // The same as one shared set; adopting one made from the same registrations (by the
    // fragment cache, from an earlier run) spares building it again.
    std::shared_ptr<const QMCodeIdentifiers> sharedAllIdentifiers() const;
    void adoptAllIdentifiers(std::shared_ptr<const QMCodeIdentifiers> identifiers);
    static StringSet allIdentifierSuffixes() { return {}; }

    // ---- A main text too large to hold --------------------------------------------------------
    // Where generate() sends the bulk of the drawing as it is made, in order, so a huge main
    // text never exists whole: the main resource then lacks that text, which belongs at
    // spillPosition(). -1 while nothing was sent. Not with a fragment cache, which keeps the
    // texts anyway.
    using Spill = std::function<void(QStringView)>;
    void setSpill(Spill spill) { m_spill = std::move(spill); }
    qsizetype spillPosition() const { return m_spillCarrier == &m_spill ? m_spillPosition : -1; }
    // Whether text was sent but its place in the main text is unknown (a fault).
    bool lostSpill() const { return m_spillOwner && spillPosition() < 0; }
    // For the group classes. The content of the root group, and of each group met in the content
    // of a group that may spill, may spill; one content alone sends text, all of it but its last
    // keep characters, while it is being made.
    bool maySpillContentOfGroup(const QMGraphic &group) const;
    void willWriteGroupInContent(const QMGraphic &group);
    void spillContentOfGroup(const QMGraphic &group, QString &text, qsizetype keep);
    void didEndContentOfGroup(const QMGraphic &group);
    // The text made for from now carries what was sent; it was put into the text made for to
    // (nullptr: the main text) at the offset.
    void noteSpillCarried(const QMGraphic *from, const QMGraphic *to, qsizetype offset);

    // ---- Fragments kept between runs (QMCodeFragmentCache) -------------------------------------
    // A member of a group as write makes it, or as the fragment cache kept it from an earlier
    // run while nothing it depends on changed, its changes of the run's state repeated. Without
    // a cache, write alone.
    template <class Write>
    QString fragmentOfGraphic(const QMGraphic &graphic, Write &&write)
    {
        if (!fragmentCache())
            return write();
        if (const QString *kept = reusedFragment(graphic))
            return *kept;
        FragmentRecording own;
        const FragmentStart start = beginFragment(own);
        QString text = write();
        endFragment(graphic, own, start, text);
        return text;
    }
    // Members of one group drawn one after another: their texts joined with blank lines, and the
    // texts themselves, which the main text's recycler lays down one by one, so that the same
    // members lie in the same places whether they were written together or alone.
    struct Stretch {
        QString text;
        QMCodeMainTextRecycler::Run members;
    };
    // Members of one group drawn one after another (their keys, in order), as write makes them
    // (their texts, in order) or as the cache kept them together while none of them and nothing
    // they read changed: a group of thousands of members then takes its unchanged text in a few
    // pieces.
    template <class Write>
    Stretch fragmentOfStretch(std::vector<std::uint64_t> members, Write &&write)
    {
        if (!fragmentCache() || members.empty())
            return stretchOfMembers(write());
        if (std::optional<Stretch> kept = reusedStretch(members))
            return std::move(*kept);
        FragmentRecording own;
        const FragmentStart start = beginFragment(own);
        Stretch stretch = stretchOfMembers(write());
        endStretch(std::move(members), own, start, stretch);
        return stretch;
    }
    // How many members the stretch kept from an earlier run that starts with members[first]
    // holds, while they still follow one another there and it fits the run; 0 otherwise. Its
    // members are then plain still: any of them changing forgot it. Nothing is taken yet.
    std::size_t keptStretchLengthAt(const Graphics &members, std::size_t first) const;
    // Takes the stretch keptStretchLengthAt found: its texts, its changes of the run's state
    // repeated.
    Stretch takeKeptStretchAt(const QMGraphic &first);
    // A run of stretches kept from an earlier run that starts with members[first], while its
    // members still follow one another there and it fits the run: how many members it holds and
    // how many its last stretch holds; none otherwise. Nothing is taken yet.
    struct KeptRun {
        std::size_t members = 0;
        std::size_t lastStretch = 0;
    };
    KeptRun keptRunAt(const QMGroup &group, std::size_t first) const;
    // Takes the run keptRunAt found: the texts of its stretches' members (the cache's own, valid
    // until it next keeps a fragment), its changes of the run's state repeated.
    const QMCodeMainTextRecycler::Run &takeKeptRunAt(const QMGraphic &first);
    // After stretches that began at these members (in order) followed one another: they are
    // kept together as a run.
    void keepRun(const QMGroup &group, const std::vector<std::size_t> &stretchStarts);
    // The flags that fragments read and others may set: a fragment is reused only when they
    // were the same when it began.
    std::uint8_t fragmentFlags() const;

    // ---- Number formatting: expression texts, never locale-dependent --------------------------
    // At most 12 significant digits (three fraction digits below 0.001), no trailing zeros,
    // never an exponent.
    static QString fullPrettyFloat(double value);
    // fullPrettyFloat with ".0" when it has no ".".
    static QString fullFloat(double value);
    // "%1.1f", "%1.2f", "%1.3f" without trailing zeros; "%1.5f" as it is; "%1.2ff", "%1.3ff";
    // "%1.2f" keeping one zero after the dot. Zero never prints with a minus sign.
    static QString prettyFloat1(double value);
    static QString prettyFloat2(double value);
    static QString prettyFloat3(double value);
    static QString float5(double value);
    static QString alwaysFloat2(double value);
    static QString alwaysFloat3(double value);
    static QString prettyFloatWithAtLeastOneZeroAfterDot(double value);

    // What this generator writes for a number: the base texts above through the language's
    // float-suffix rule (none by default); alwaysFloat2/3 are the language's own.
    virtual QString numberStringWithAppendedFloatSuffixIfNeeded(const QString &number) const { return number; }
    QString formattedFullPrettyFloat(double value) const;
    QString formattedFullFloat(double value) const;
    QString formattedPrettyFloat1(double value) const;
    QString formattedPrettyFloat2(double value) const;
    QString formattedPrettyFloat3(double value) const;
    QString formattedFloat5(double value) const;
    QString formattedPrettyFloatWithAtLeastOneZeroAfterDot(double value) const;
    virtual QString formattedAlwaysFloat2(double value) const { return alwaysFloat2(value); }
    virtual QString formattedAlwaysFloat3(double value) const { return alwaysFloat3(value); }

    // ---- Feature switches -----------------------------------------------------------------------
    virtual bool wantsCurlyBracesIndentationForGroups() const { return true; }
    virtual bool wantsConditionalRetinaBlocks() const { return true; }
    virtual bool wantsVariablePointInBezierAsSingleVariableReference() const { return true; }
    // Code for a Y axis pointing down: the canvas's flag.
    bool isFlipped() const;

    // ---- Lines -----------------------------------------------------------------------------------
    // A statement as a line (indentation, statement, line feed); nothing for an empty statement.
    // This is how the per-element classes emit what a hook answers.
    QString line(const QString &statement) const;
    // A heading line: indentation, text, line feed.
    QString headingLine(const QString &heading) const;

    // ---- Language hooks -------------------------------------------------------------------------
    // Expressions are fragments without indentation or line feed; statements likewise, written
    // by the caller as a line; "lines" are complete, indented and ended by a line feed.
    virtual QString usageExpressionForRectWithIdentifier(const QString &identifier);
    virtual QString pointFromExpressionX(const QString &x, const QString &y);
    // pointFromExpressionX of two numbers as formattedPrettyFloat2 writes them: a path's every
    // plain point. Filled at once where the language gives its point as a template.
    QString pointFromNumbers(double x, double y);
    // The Latin-1 template pointFromExpressionX fills through stringByFillingPlaces, where it
    // does just that and numbers take no suffix; null otherwise.
    virtual const char *pointTemplate() const { return nullptr; }
    virtual QString sizeFromExpressionX(const QString &width, const QString &height);
    virtual QString rectFromExpressionsX(const QString &x, const QString &y, const QString &width,
                                         const QString &height);
    virtual QString boundsFromExpression(const QString &path);
    virtual QString widthFromExpression(const QString &rect);
    virtual QString heightFromExpression(const QString &rect);
    virtual QString minXFromExpression(const QString &rect);
    virtual QString minYFromExpression(const QString &rect);
    virtual QString maxXFromExpression(const QString &rect);
    virtual QString maxYFromExpression(const QString &rect);
    virtual QString midXFromExpression(const QString &rect);
    virtual QString midYFromExpression(const QString &rect);
    virtual QString maxFromExpression1(const QString &expression1, const QString &expression2);
    virtual QString minFromExpression1(const QString &expression1, const QString &expression2);
    virtual QString floorFromExpression(const QString &expression);
    virtual QString ceilFromExpression(const QString &expression);
    // The expression minus the constant, rounded to a whole number.
    virtual QString rounded(const QString &expression, double constant);
    virtual QString sanitizedStringExpressionForString(const QString &text);
    virtual QString boolExpressionForBool(bool value);
    virtual QString widthRectAccessorFromExpression(const QString &rect);
    virtual QString heightRectAccessorFromExpression(const QString &rect);
    virtual QString xRectAccessorFromExpression(const QString &rect);
    virtual QString yRectAccessorFromExpression(const QString &rect);
    virtual QString originRectAccessorFromExpression(const QString &rect);
    virtual QString sizeRectAccessorFromExpression(const QString &rect);
    virtual QString lengthStringAccessorFromExpression(const QString &string);
    virtual QString saveGraphicsState();
    virtual QString restoreGraphicsState();
    virtual QString scaleContextByX(const QString &x, const QString &y);
    virtual QString translateContextByX(const QString &x, const QString &y);
    virtual QString codeForDrawingImage(const QString &image, const QString &rect);
    virtual QString codeForWidthOfImage(const QString &image);
    virtual QString codeForHeightOfImage(const QString &image);
    virtual QString codeForPathAddClip(const QString &path);
    virtual QString starPrefix();
    virtual QString starSuffix();
    // "<type><starPrefix>*<starSuffix>".
    virtual QString pointerTypeFromType(const QString &type);
    // declarationOfVariableWithIdentifier:type:arraySuffix:valueExpression:helper: registers the
    // identifier (as a helper or not) and answers "<type> <identifier><arraySuffix> = <value>;",
    // or without a value "<type> <identifier><arraySuffix>;"; a type ending in "*" or " " gets no
    // extra space.
    virtual QString declarationOfVariableWithIdentifierTypeArraySuffix(const QString &identifier, const QString &type,
                                                                       const QString &arraySuffix,
                                                                       const std::optional<QString> &valueExpression,
                                                                       bool helper);
    virtual QString declarationOfVariableWithIdentifier(const QString &identifier, const QString &type,
                                                        const std::optional<QString> &valueExpression);
    virtual QString declarationOfHelperVariableWithIdentifier(const QString &identifier, const QString &type,
                                                              const std::optional<QString> &valueExpression);
    virtual QString declarationOfArrayVariableWithIdentifier(const QString &identifier, const QString &type,
                                                             std::int64_t count,
                                                             const std::optional<QString> &valueExpression);
    virtual QString declarationOfOpenArrayVariableWithIdentifier(const QString &identifier, const QString &type,
                                                                 const std::optional<QString> &valueExpression);
    virtual QString declarationOfMissingColor();
    virtual QString declarationOfMissingGradient();
    virtual QString declarationOfMissingShadow();
    virtual QString declarationOfMissingImage();
    virtual QString declarationOfIsRetinaConstant();
    virtual QString declarationOfCGColorSpace();
    virtual QString cleanUpOfMissingGradient();
    virtual QString cleanUpOfMissingShadow();
    virtual QString CGColorSpaceCleanup();
    virtual QString declarationOfCGContext();
    virtual QString declarationOfCGAffineTransform();
    virtual QString declarationOfUserSpaceOffset();
    virtual QString floatType();
    virtual QString rectType();
    virtual QString sizeType();
    virtual QString boolType();
    virtual QString colorType();
    virtual QString gradientType();
    virtual QString shadowType();
    virtual QString imageType();
    virtual QString fontType();
    virtual QString stringType();
    virtual QString pointType();
    // Lines before everything but the global functions, and after everything.
    virtual QString areaPrefix();
    virtual QString areaSuffix();
    QString mainResource() const override;
    QString resourceForCopy() const override;
    // Lines of the header of a drawing method whose parameters are parameters().
    virtual QString drawingMethodHeaderWithPrefix(const QString &prefix, const QString &type, bool isClassMethod,
                                                  const QString &suffix);
    // A line feed, the indentation and "{".
    virtual QString curlyLeft();
    // One line calling the method with Objective-C message syntax,
    // "[target prefixWithName1: e1 name2: e2];", registering the labels; when the lists differ
    // in length the call takes as many parameters as the shorter has.
    virtual QString codeForCallingMethodOnTarget(const QString &target, const QString &prefix,
                                                 const QStringList &parameterNames,
                                                 const QStringList &parameterExpressions);

protected:
    // initWithCanvas:selection:library:stylebookIdentifier: — the base's initialization, then
    // the requests, the frame maps and the library-wide flags.
    QMCodeProcedural(const std::shared_ptr<QMCanvas> &canvas, const GraphicSet &selection,
                     const std::shared_ptr<QMLibrary> &library, const QString &stylebookIdentifier,
                     std::shared_ptr<const SetUp> setUp = nullptr);


private:
    struct FragmentStart {
        FragmentRecording *outer;
        QString indent;
        std::uint8_t flags;
    };
    const QString *reusedFragment(const QMGraphic &graphic);
    std::optional<Stretch> reusedStretch(const std::vector<std::uint64_t> &members);
    static Stretch stretchOfMembers(std::vector<QString> members);
    // Makes the state changes a fragment recorded, and hands them on to the enclosing fragment.
    void repeatRecording(const FragmentRecording &recorded);
    static void mergeRecording(FragmentRecording &into, const FragmentRecording &from);
    static void addColorRequest(FragmentRecording &recording, const QMLibraryItemPtr &color, int components);
    // The flags a recording keeps as bits, by bit.
    static const std::array<bool QMCodeProcedural::*, 13> &recordedFlags();
    FragmentStart beginFragment(FragmentRecording &own);
    void endFragment(const QMGraphic &graphic, FragmentRecording &own, const FragmentStart &start, const QString &text);
    void endStretch(std::vector<std::uint64_t> members, FragmentRecording &own, const FragmentStart &start,
                    const Stretch &stretch);
    // Sets one of the flags below, recorded as mutators are.
    void setFlag(bool QMCodeProcedural::*flag, bool value = true);
    QString declarationOfFrameWithClass(QMGraphic &frame);
    // The colour's declaration as its class writes it, or as the fragment cache kept it from an
    // earlier run for the same components, its changes of the run's state repeated.
    QString declarationOfColor(const QMCodeProcedural_Color &element, QMColor &color, int components);
    // The same for any library item's declaration, which write makes; kNoComponents for an item
    // other than a colour.
    static constexpr int kNoComponents = -1;
    QString declarationOfLibraryItem(const QMLibraryItem &item, int components, const std::function<QString()> &write);

    Spill m_spill;
    bool m_spillsDrawing = false;
    bool m_spillEnded = false;
    const QMGraphic *m_spillEligible = nullptr;
    const QMGraphic *m_spillOwner = nullptr;
    const void *m_spillCarrier = nullptr;
    qsizetype m_spillPosition = -1;
    QString m_stylebookIdentifier;
    QMGroup *m_rootGroup = nullptr;
    Objects m_parameters;
    Variables m_globalVariableFunctions;
    VariableSet m_variableDeclarationRequests;
    qm::OrderedMap<std::uint64_t, int> m_colorDeclarationRequests;
    QMLibraryItemSet m_shadowDeclarationRequests;
    QMLibraryItemSet m_gradientDeclarationRequests;
    QMLibraryItemSet m_imageDeclarationRequests;
    QMCodeIdentifierLog m_identifierLog;
    QMCodeIdentifierLog m_helperIdentifierLog;
    mutable QMCodeIdentifiers m_registeredIdentifiers;
    mutable QMCodeIdentifiers m_registeredHelperIdentifiers;
    mutable QMCodeIdentifierLog::Cursor m_registeredRead;
    mutable QMCodeIdentifierLog::Cursor m_registeredHelpersRead;
    mutable std::shared_ptr<const QMCodeIdentifiers> m_allIdentifiers;
    mutable qsizetype m_allRead = -1;
    mutable qsizetype m_allHelpersRead = -1;
    // Only asked whether it holds a graphic: the run's selection keeps the graphics. The
    // requests repeated from kept fragments are listed as they come, thousands in a run of which
    // few are ever asked about, and go into the set only once scanning them has cost as much.
    mutable QSet<const QMGraphic *> m_graphicsRequestingRect;
    mutable std::vector<const QMGraphic *> m_repeatedRectRequests;
    mutable int m_repeatedRectScans = 0;
    // By model class: the element depends on nothing else, and a canvas holds few classes
    // but thousands of graphics.
    QHash<QString, const QMCodeElement *> m_codeGenClassOfModel;
    QHash<const void *, const QMCodeElement *> m_codeGenSuperClassDict;
    GraphicPtr m_templateTextGraphicForControl;

    bool m_needsShadowCategory = false;
    bool m_needsGradientClass = false;
    bool m_needsColorCategory = false;
    bool m_needsColorBlendCategory = false;
    bool m_needsCGColorSpace = false;
    bool m_alwaysShouldGenerateMethod = false;
    bool m_shouldGenerateClassMethod = false;
    bool m_isGeneratingStylebookCache = false;
    bool m_writesGlobalFunctions = true;
    bool m_needsCGContext = false;
    bool m_needsCGAffineTransform = false;
    bool m_needsUserSpaceOffset = false;
    bool m_needsMissingColor = false;
    bool m_needsMissingGradient = false;
    bool m_needsMissingShadow = false;
    bool m_needsMissingImage = false;
    bool m_needsIsRetinaConstant = false;
};
