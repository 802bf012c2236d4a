#pragma once

#include <functional>
#include <optional>

#include <QString>
#include <QStringList>

class QMCodeProcedural;
class QMGraphic;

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

// Which steps of a transformation a graphic needs: an anchor away from zero (or bound, or,
// with translateWhenFramed, inside a resizing frame), a rotation, a scale other than one.
struct TransformSteps {
    bool translate = false;
    bool rotate = false;
    bool scale = false;
};
TransformSteps transformStepsOfGraphic(QMGraphic &graphic, bool translateWhenFramed);

} // namespace QMCodeSwiftSupport
