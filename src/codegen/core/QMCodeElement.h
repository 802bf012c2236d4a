#pragma once

#include <memory>
#include <vector>

#include <QString>

#include "document/QMGeneratedCode.h"

class QMCodeProcedural;
class QMLibraryItem;

// The base of the per-element classes: for each kind of model object a generator has a class
// that writes it, named after the generator class, an underscore and the model class less its
// two-letter prefix ("QMCodeOSXSwift_PathGraphic" for a QMPathGraphic). They have no state:
// one shared instance each, whose methods take the object and the generator.
//
// A generator finds the class of an object by its exact model class in this registry
// (QMCodeProcedural::codeGenClassOfObject); an object whose class has none adds nothing.
// Language libraries register their classes at start-up, usually subclasses of the shared
// QMCodeProcedural_… classes that replace the language hooks.
class QMCodeElement {
public:
    using Ptr = std::shared_ptr<const QMCodeElement>;

    virtual ~QMCodeElement() = default;

    // The suffixes this class appends to user identifiers in generated code.
    virtual QMCodeIdentifiers allIdentifierSuffixes() const { return {}; }
    // How generated code refers to a library item of this class (the classes of colours,
    // gradients, shadows, images and variables answer it; an expression names items so).
    virtual QString usageExpressionOfLibraryItem(QMLibraryItem &item, QMCodeProcedural &code) const;

    // "<generator class>_<model class less its prefix>".
    static QString elementClassName(const QString &generatorClass, const QString &modelClass);
    // Registers (or, with null, removes) the class of a model class for a generator class. Its
    // suffixes must be reserved by the naming (QMIdentifiers).
    static void registerElement(const QString &generatorClass, const QString &modelClass, Ptr element);
    static const QMCodeElement *elementNamed(const QString &elementClassName);
    static void unregisterElementsOfGenerator(const QString &generatorClass);
    // The distinct classes registered for a generator class, in registration order.
    static std::vector<const QMCodeElement *> elementsOfGenerator(const QString &generatorClass);
    // The union of their suffixes: what a language answers as allIdentifierSuffixes.
    static QMCodeIdentifiers allIdentifierSuffixesOfGenerator(const QString &generatorClass);
};
