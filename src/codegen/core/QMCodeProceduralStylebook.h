#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <QDateTime>
#include <QString>

#include "codegen/core/QMCodeProcedural.h"
#include "library/QMLibrary.h"
#include "platform/OrderedMap.h"

class QMCanvas;
class QMDesk;
class QMVariable;

// The generator base of a Stylebook: one class for a whole document. Every canvas of every
// desk is generated once by a per-canvas generator (codeForCanvas, supplied by the language);
// the Stylebook then decides which canvases and global library items go into the class and
// writes the header and implementation texts from the sections below. The base texts are those
// of Objective-C; a language overrides the hooks, and those it leaves show their markers.
class QMCodeProceduralStylebook {
public:
    using Desks = std::vector<std::shared_ptr<QMDesk>>;
    using Canvases = std::vector<std::shared_ptr<QMCanvas>>;
    using CodeMap = qm::OrderedMap<std::uint64_t, std::shared_ptr<QMCodeProcedural>>;
    using Clock = std::function<QDateTime()>;

    struct Arguments {
        QString identifier;
        QString projectName;
        QString authorName;
        QString companyName;
        Desks desks;
        std::shared_ptr<QMLibrary> library;
    };

    QMCodeProceduralStylebook(const Arguments &arguments, int operatingSystem);
    virtual ~QMCodeProceduralStylebook();
    QMCodeProceduralStylebook(const QMCodeProceduralStylebook &) = delete;
    QMCodeProceduralStylebook &operator=(const QMCodeProceduralStylebook &) = delete;

    // The name when it is a class or namespace name every generated language takes (an ASCII
    // letter or underscore, then letters, digits and underscores, no keyword), else the fallback.
    static QString validTypeIdentifier(const QString &name, const QString &fallback);
    // The clock of the header comment's date and year; null restores the system's.
    static void setClock(Clock clock);

    // ---- State ----------------------------------------------------------------------------
    bool needsColorCategory() const { return m_needsColorCategory; }
    bool needsColorBlendCategory() const { return m_needsColorBlendCategory; }
    bool needsShadowCategory() const { return m_needsShadowCategory; }
    bool needsGradientClass() const { return m_needsGradientClass; }
    int operatingSystem() const { return m_operatingSystem; }
    const std::shared_ptr<QMLibrary> &library() const { return m_library; }
    const Desks &desks() const { return m_desks; }
    const QMCodeResources &resources() const { return m_resources; }
    const QString &mainResource() const { return m_mainResource; }
    const QString &identifier() const { return m_identifier; }
    const QString &indentString() const { return m_indentString; }
    const QString &authorName() const { return m_authorName; }
    const QString &companyName() const { return m_companyName; }
    const QString &projectName() const { return m_projectName; }
    // Per canvas key, in desk and canvas order.
    const CodeMap &codeForCanvasMap() const { return m_codeForCanvas; }
    QMCodeProcedural *codeOfCanvas(const QMCanvas &canvas) const;
    const QMCodeIdentifiers &allIdentifiers() const { return m_allIdentifiers; }
    // The warnings of every per-canvas generation, in desk and canvas order.
    QMCodeWarningList warnings() const;
    Desks controlDesks() const;

    // ---- Generation -------------------------------------------------------------------------
    // Once: afterwards resources, mainResource, allIdentifiers and warnings are valid.
    void generate();
    void indent();
    void dedent();

    Canvases canvasesUsedAsDrawingMethods() const;
    Canvases canvasesUsedAsImageGeneratingMethods() const;
    Canvases cachableCanvasesUsedAsImageGeneratingMethods() const;
    // The items of usage 4, in the given order.
    static QMLibraryItemList globalLibraryItems(const QMLibraryItemList &items);
    QMLibraryItemList globalColors() const;
    QMLibraryItemList globalGradients() const;
    QMLibraryItemList globalShadows() const;
    QMLibraryItemList globalImages() const;
    // The variables of usage 4 in declaration order (each after those its expression uses).
    std::vector<std::shared_ptr<QMVariable>> globalVariables() const;

    // ---- Type names ---------------------------------------------------------------------------
    QString colorType() const;
    QString gradientType() const;
    QString shadowType() const;
    QString imageType() const;
    QString imageClass() const;
    QString headerFileName() const { return m_identifier + QStringLiteral(".h"); }

    // ---- Hooks -------------------------------------------------------------------------------
    virtual QString implementationFileName() const { return m_identifier + QStringLiteral(".m"); }
    // A configured, not yet generated generator of the canvas; none in the base.
    virtual std::shared_ptr<QMCodeProcedural> codeForCanvas(const std::shared_ptr<QMCanvas> &canvas);
    virtual int defaultMethodIndent() const { return 0; }
    // The implementation text first: the header depends on the flags it sets.
    virtual QMCodeResources sourceCodeResources();
    virtual QString headerMethodDeclarationSuffix() const { return QStringLiteral(";"); }
    virtual QString publicControlsCustomizationOutlets() { return {}; }
    virtual QString publicCustomizationMethods() { return {}; }
    virtual QString frameworkImport() { return QStringLiteral("CODEGEN ERROR"); }
    virtual QString classHeaderCode() { return {}; }
    virtual QString cacheDeclarations();
    virtual QString initializationMethodPrefix();
    virtual QString initializationMethodSuffix();
    virtual QString localInitializationDeclarationsHasGradients(bool hasGradients);
    virtual bool wantsInitializationMethod() const { return true; }
    virtual QString initializationDeclarations();
    virtual QString declarationOfColorGetter(QMLibraryItem &color);
    virtual QString declarationOfGradientGetter(QMLibraryItem &gradient);
    virtual QString declarationOfShadowGetter(QMLibraryItem &shadow);
    virtual QString declarationOfImageGetter(QMLibraryItem &image);
    // A class getter answering the global variable's current value; localDeclarations are the
    // lines declaring the non-global variables its expression reads (empty when none).
    virtual QString declarationOfVariableGetter(QMVariable &variable, const QString &localDeclarations,
                                                QMCodeProcedural &code);
    virtual QString codeForCallingDrawingMethodOfCanvas(QMCanvas &canvas);
    virtual QString declarationOfGeneratedImageGetter(QMCanvas &canvas);
    virtual QString customizationDeclarations() { return {}; }
    virtual QString customizationInfrastructureDeclarations() { return {}; }

    // ---- Texts ---------------------------------------------------------------------------------
    QString licenseHeaderForFile(const QString &fileName) const;
    QString currentDate() const;
    QString currentYear() const;
    virtual QString headerCode();
    virtual QString implementationCode();
    QString publicColorDeclarations();
    QString publicGradientDeclarations();
    QString publicShadowDeclarations();
    QString publicImageDeclarations();
    QString publicDrawingMethodDeclarations();
    QString publicImageGeneratingMethodDeclarations();
    QString colorsDeclarations();
    QString gradientsDeclarations();
    QString shadowsDeclarations();
    QString imagesDeclarations();
    QString variablesDeclarations();
    QString drawingMethodsDeclarations();
    QString generatedImagesDeclarations();
    // The function variables every canvas calls, each once, at the current indentation; the
    // canvas generators leave them out of their texts.
    QString globalFunctionsCode();
    // The class body of the Swift and C# Stylebooks: every section that has code, under a
    // "////" heading, at the current indentation; the function variables are a section, each
    // written once as a method of the class that the drawing methods call.
    QString commentedSectionsCode();

protected:
    // Indentation, the text, a line feed; nothing for an empty text.
    QString line(const QString &text) const;
    // One line feed unless the text already ends with two.
    static void ensureBlankLine(QString &text);
    void setNeedsGradientClass() { m_needsGradientClass = true; }
    // A name the generated class uses, which no generated identifier may take.
    void addIdentifier(const QString &identifier) { m_allIdentifiers.insert(identifier); }
    void setNeedsShadowCategory() { m_needsShadowCategory = true; }
    void setNeedsColorCategory() { m_needsColorCategory = true; }
    void setNeedsColorBlendCategory() { m_needsColorBlendCategory = true; }
    // The generator the library items' declarations come from: the last canvas's, else one of an
    // empty scratch canvas (generated), else none.
    QMCodeProcedural *libraryCode();

private:
    void generateDrawingMethods();
    QString publicDeclarationsOf(const QMLibraryItemList &items, const QString &type);
    QString cacheLinesOf(const QMLibraryItemList &items, const QString &type, const std::function<void()> &onEach);

    bool m_needsColorCategory = false;
    bool m_needsColorBlendCategory = false;
    bool m_needsShadowCategory = false;
    bool m_needsGradientClass = false;
    int m_operatingSystem = 0;
    std::shared_ptr<QMLibrary> m_library;
    Desks m_desks;
    QMCodeResources m_resources;
    QString m_mainResource;
    QString m_identifier;
    QString m_indentString;
    QString m_authorName;
    QString m_companyName;
    QString m_projectName;
    CodeMap m_codeForCanvas;
    QMCodeIdentifiers m_allIdentifiers;
    std::shared_ptr<QMCanvas> m_scratchCanvas;
    std::shared_ptr<QMCodeProcedural> m_scratchCode;
    bool m_triedScratch = false;
};
