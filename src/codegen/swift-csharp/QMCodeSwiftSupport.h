#pragma once

#include <functional>
#include <optional>

#include <QString>
#include <QStringList>

#include "library/QMLibraryItem.h"

class QMCodeProcedural;
class QMGraphic;
class QMShadow;
class QMVariable;

// What the two Swift generators write alike; the type names come from the generator.
namespace QMCodeSwiftSupport {

// let/var declarations: a named type becomes an annotation of a constant.
QString declaration(QMCodeProcedural &code, const QString &identifier, const QString &type,
                    const QString &arraySuffix, const std::optional<QString> &valueExpression, bool helper);
// "func drawIcon(#frame: NSRect, angle: CGFloat)"; frames take frameType.
QString methodHeader(QMCodeProcedural &code, const QString &name, const QString &returnType, bool isClassMethod,
                     const QString &frameType, const std::function<QString(int)> &typeOfVariableType);
QString call(QMCodeProcedural &code, const QString &target, const QString &method, const QStringList &names,
             const QStringList &expressions);
// The expression less the constant, rounded half up, with floorTemplate around it.
QString rounded(const QString &expression, double constant, const QString &floorTemplate,
                const std::function<QString(double)> &number);
// The drawing method's head line and closing line, or nothing when no method is wanted.
QString areaPrefix(QMCodeProcedural &code, bool wanted, const QString &head);
QString areaSuffix(QMCodeProcedural &code, bool wanted);
bool shouldGenerateMethod(const QMCodeProcedural &code);

// The owning pointer of a library item, as the generator's requests take it.
QMLibraryItemPtr sharedItem(QMLibraryItem &item);
// The reference of the variable an attribute is bound to, in the variable's language.
QString usageOfVariable(QMVariable &variable, QMCodeProcedural &code);
// A shadow's colour: its usage expression, with an opacity away from 1 applied as the canvas
// does (the colour's alpha times the opacity) through alphaTemplate; black when it has none.
QString shadowColorExpression(QMShadow &shadow, QMCodeProcedural &code, const QString &alphaTemplate,
                              const QString &black);

// What the inner shadow of a shape's text draws again: the text, its font and alignment, the
// rectangle it was drawn in and the clip name (the frame or the inset rectangle). Empty for
// a graphic without text.
struct TextInnerShadow {
    QString string;
    QString font;
    QString alignment;
    QString rect;
    QString clip;
};
TextInnerShadow textInnerShadowOfGraphic(QMGraphic &graphic, QMCodeProcedural &code);

// Which steps of a transformation a graphic needs: an anchor away from zero (or bound, or,
// with translateWhenFramed, inside a resizing frame), a rotation, a scale other than one.
struct TransformSteps {
    bool translate = false;
    bool rotate = false;
    bool scale = false;
};
TransformSteps transformStepsOfGraphic(QMGraphic &graphic, bool translateWhenFramed);

} // namespace QMCodeSwiftSupport
