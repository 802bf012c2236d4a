#pragma once

#include <initializer_list>
#include <memory>
#include <vector>

#include <QHash>
#include <QStringList>

#include "bytecode/INKBytecode.h"
#include "codegen/core/QMCodeProcedural.h"

class QMCodeElement;
class QMGraphic;

// Compiles one canvas, restricted to a selection of its graphics, into bytecode for the
// interpreter. It is a generator like the procedural languages and keeps their request state
// (declaration requests, identifiers, rectangles, placeholder flags), but every fragment it
// builds is bytecode: prologue, declarations, frames, drawing, Halt.
//
// The per-element classes ("INKCompiler_<model class>") live in the QMCodeElement registry;
// install() registers them. A compiler serves one compilation.
class INKCompiler : public QMCodeProcedural {
public:
    static QString generatorClassName() { return QStringLiteral("INKCompiler"); }
    // The product's build version the prologue names.
    static QString buildVersion();

    // Registers the generator class and its per-element classes (idempotent).
    static void install();

    // bytecodeWithCanvas:selection:library:stylebookIdentifier:. Null without a canvas.
    static std::shared_ptr<INKBytecode> bytecodeWithCanvas(const std::shared_ptr<QMCanvas> &canvas,
                                                           const GraphicSet &selection,
                                                           const std::shared_ptr<QMLibrary> &library,
                                                           const QString &stylebookIdentifier = QString());
    static std::shared_ptr<INKCompiler> codeForCanvas(const std::shared_ptr<QMCanvas> &canvas,
                                                      const GraphicSet &selection,
                                                      const std::shared_ptr<QMLibrary> &library,
                                                      const QString &stylebookIdentifier = QString());
    static StringSet allIdentifierSuffixes();

    QString className() const override { return generatorClassName(); }
    QString mainResource() const override { return QStringLiteral("main.m"); }
    QString resourceForCopy() const override { return mainResource(); }
    void generateMainResource() override;
    const std::shared_ptr<INKBytecode> &bytecode() const { return m_bytecode; }

    // ---- Identifier table --------------------------------------------------------------------
    std::uint32_t identifierIndexForIdentifier(const QString &identifier);
    QStringList identifiersForBytecode() const;

    // ---- Sections ----------------------------------------------------------------------------
    static int formatVersion() { return 0; }
    INKBytecode formatPrefix();
    INKBytecode bytecodeDeclarations();
    INKBytecode bytecodeDeclarationsOfFrames();
    INKBytecode declarationOfMissingColorBytecode();
    INKBytecode declarationOfMissingGradientBytecode();
    INKBytecode declarationOfMissingShadowBytecode();
    INKBytecode declarationOfMissingImageBytecode();

    // ---- Per-element classes -----------------------------------------------------------------
    template <class T>
    const T *elementOf(const qm::Archivable *object)
    {
        return codeGenClassOfObject<T>(object);
    }

    // ---- Fragments the per-element classes build with ----------------------------------------
    static INKBytecode op(std::uint8_t code, std::initializer_list<INKBytecode> operands = {});
    static INKBytecode join(std::initializer_list<INKBytecode> fragments);
    INKBytecode id(const QString &identifier);
    INKBytecode set(const QString &identifier);
    INKBytecode identifierReference(const QString &identifier);
    static INKBytecode string(const QString &text);
    static INKBytecode warning(const QString &text);
    static INKBytecode boolean(bool value);
    static INKBytecode number(double value);
    static INKBytecode fullPrettyFloat(double value);
    static INKBytecode prettyFloat1(double value);
    static INKBytecode prettyFloat2(double value);
    static INKBytecode prettyFloat3(double value);
    static INKBytecode float5(double value);
    // e − c rounded to a whole number: floor(e − c + 0.5).
    static INKBytecode roundedMinusConstant(const INKBytecode &expression, double constant);
    // e + c as the resizing code writes it: nothing added below 0.001.
    static INKBytecode plus(const INKBytecode &expression, double constant);

protected:
    INKCompiler(const std::shared_ptr<QMCanvas> &canvas, const GraphicSet &selection,
                const std::shared_ptr<QMLibrary> &library, const QString &stylebookIdentifier);

private:
    INKBytecode parameterInstruction(const std::shared_ptr<qm::Object> &parameter);

    QHash<QString, std::uint32_t> m_identifierIndexes;
    std::uint32_t m_nextFreeIdentifierIndex = 0;
    std::shared_ptr<INKBytecode> m_bytecode;
};
