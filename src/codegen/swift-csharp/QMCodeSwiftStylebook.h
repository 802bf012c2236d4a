#pragma once

#include "codegen/core/QMCodeProceduralStylebook.h"

// What the Swift Stylebooks of both platforms share: one file with one public class, a cache
// struct behind the class getters of the global items, the drawing methods, the image getters
// and the extensions the drawing asked for. The platform classes give the kit's names and how
// an image is made.
class QMCodeSwiftStylebook : public QMCodeProceduralStylebook {
public:
    bool isIOS() const { return operatingSystem() == 128; }
    QString implementationFileName() const override { return identifier() + QStringLiteral(".swift"); }
    std::shared_ptr<QMCodeProcedural> codeForCanvas(const std::shared_ptr<QMCanvas> &canvas) override;
    int defaultMethodIndent() const override { return 1; }
    QMCodeResources sourceCodeResources() override;
    QString cacheDeclarations() override;
    bool wantsInitializationMethod() const override { return false; }
    QString declarationOfColorGetter(QMLibraryItem &color) override;
    QString declarationOfGradientGetter(QMLibraryItem &gradient) override;
    QString declarationOfShadowGetter(QMLibraryItem &shadow) override;
    QString declarationOfImageGetter(QMLibraryItem &image) override;
    QString declarationOfVariableGetter(QMVariable &variable, const QString &localDeclarations,
                                        QMCodeProcedural &code) override;
    QString implementationCode() override;
    QString shadowCategoryCode();

protected:
    QMCodeSwiftStylebook(const Arguments &arguments, int operatingSystem);
    virtual int iosVersionOfCanvases() const = 0;
    virtual int osxVersionOfCanvases() const = 0;
    // "NS" or "UI" and the name.
    QString kit(const char *name) const;
    // The text after the class: the extensions, and on iOS the protocols.
    virtual QString supportCode();
    // "imageOf" and the capitalised canvas identifier.
    static QString imageMethodName(const QMCanvas &canvas);
    // The opening of an image getter (no parameters, cached) or image method, indented into its body.
    QString imageGetterOpening(QMCanvas &canvas, QMCodeProcedural &code, bool hasParameters);
    // The call of the canvas's drawing method, one level deeper, and an empty line.
    QString drawingCallLines(QMCanvas &canvas);
    // The image's size: the symbol frame parameter's, else the canvas's through sizeTemplate.
    QString imageSize(QMCanvas &canvas, QMCodeProcedural &code, const QString &sizeTemplate) const;
    void addIdentifiers(std::initializer_list<const char *> names);
    // One function, as the colour extension writes them.
    QString extensionFunction(const QString &signature, std::initializer_list<const char *> body);
};
