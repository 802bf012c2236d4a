#pragma once

#include <QString>

#include "codegen/core/QMCodeElement.h"

class QMCodeProcedural;
class QMGraphic;
class QMValueProvider;

// The root of the shared per-element classes of graphics in the procedural generators. The
// main text asks the class of the root group for the drawing and the class of each needed
// frame or group for its declaration; the graphic kinds override what they write.
class QMCodeProcedural_Graphic : public QMCodeElement {
public:
    // The language's class of a model class ("QMFrame"): the registered one when it derives
    // from T, else a shared instance of T. Shared code reaches the hooks of a kind through it.
    template <class T>
    static const T &classInCode(const QString &modelClass, QMCodeProcedural &code);

    // Lines the graphic needs before its drawing.
    virtual QString declarationsOfGraphic(QMGraphic &graphic, QMCodeProcedural &code) const;
    // Lines that draw the graphic.
    virtual QString drawingOfGraphic(QMGraphic &graphic, QMCodeProcedural &code) const;
    // The line declaring the rectangle variable of a frame, or of a group that stands for one;
    // nothing for other graphics.
    virtual QString declarationOfFrame(QMGraphic &frame, QMCodeProcedural &code) const;

    // The expression of a bound value, parenthesised unless it is a single term; a zero
    // constant added to a variable is left out. An expression without variables translates
    // with the language's variable class all the same.
    virtual QString usageExpressionForValueProvider(QMValueProvider &provider, QMGraphic &graphic,
                                                    QMCodeProcedural &code) const;
    // The same for the provider bound to a property ("displayWidth").
    virtual QString usageExpressionForVariableProperty(const QString &key, QMGraphic &graphic,
                                                       QMCodeProcedural &code) const;
};

const QMCodeElement *qmCodeElementOfModelClass(const QString &modelClass, QMCodeProcedural &code);

template <class T>
const T &QMCodeProcedural_Graphic::classInCode(const QString &modelClass, QMCodeProcedural &code)
{
    if (const auto *element = dynamic_cast<const T *>(qmCodeElementOfModelClass(modelClass, code)))
        return *element;
    static const T shared;
    return shared;
}
