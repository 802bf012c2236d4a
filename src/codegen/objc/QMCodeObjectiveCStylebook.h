#pragma once

#include "codegen/core/QMCodeProceduralStylebook.h"

class QMCodeObjectiveC;

// What the Objective-C Stylebooks of both platforms share: the canvas generators, image
// getters, variable getters, the shadow category and the function variables, defined once
// per file. The platform classes add their image methods and support code.
class QMCodeObjectiveCStylebook : public QMCodeProceduralStylebook {
public:
    int memoryManagement() const { return m_memoryManagement; }
    void setMemoryManagement(int value) { m_memoryManagement = value; }
    // One predicate for the option: 1 is automatic reference counting, anything else manual.
    bool isARC() const { return m_memoryManagement == 1; }
    bool isIOS() const { return operatingSystem() == 2; }

    std::shared_ptr<QMCodeProcedural> codeForCanvas(const std::shared_ptr<QMCanvas> &canvas) override;
    QString frameworkImport() override;
    QString declarationOfImageGetter(QMLibraryItem &image) override;
    QString declarationOfVariableGetter(QMVariable &variable, const QString &localDeclarations,
                                        QMCodeProcedural &code) override;
    QString implementationCode() override;
    QString shadowCategoryCode();

protected:
    QMCodeObjectiveCStylebook(const Arguments &arguments, int operatingSystem);
    virtual int iosVersionOfCanvases() const = 0;
    virtual int osxVersionOfCanvases() const = 0;
    // The support code appended to the implementation, in order.
    virtual QString supportCode();
    // The line of a call of the canvas's drawing method, at the current indentation.
    QString drawingCallLine(QMCanvas &canvas);
    // The header, brace and cache test of an image method; P tells whether it takes parameters.
    QString imageMethodPrefix(QMCanvas &canvas, const QString &imageClass, bool &hasParameters);
    static QString imageMethodName(const QMCanvas &canvas);
    void addIdentifiers(std::initializer_list<const char *> names);
    QString blankLine() const { return QStringLiteral("\n"); }

private:
    int m_memoryManagement = 0;
};
