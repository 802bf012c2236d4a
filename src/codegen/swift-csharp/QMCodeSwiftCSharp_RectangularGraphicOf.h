/*
 * Forwards the rectangle and transformation texts of a graphic to another generator class and
 * leaves the rest to Base. Each override looks that class up in the generator it is handed, so the
 * object keeps no state for this, and the same template gives the text of whichever language the
 * generator writes.
 */
#pragma once

#include "codegen/core/QMCodeProcedural.h"
#include "codegen/core/QMCodeProcedural_RectangularGraphic.h"

// A shared kind (group, frame, symbol) with the rectangle and transformation texts of the
// language's rectangular-graphic class, which the generator registers for QMRectangularGraphic.
template <class Base>
class QMCodeSwiftCSharp_RectangularGraphicOf : public Base {
public:
    QString rectDeclarationOfGraphic(QMGraphic &graphic, QMCodeProcedural &code) const override
    {
        return rectangular(code).rectDeclarationOfGraphic(graphic, code);
    }
    QString declareAffineTransformForGraphic(QMGraphic &graphic, QMCodeProcedural &code) const override
    {
        return rectangular(code).declareAffineTransformForGraphic(graphic, code);
    }
    QString beginTransformOfGraphic(QMGraphic &graphic, QMCodeProcedural &code) const override
    {
        return rectangular(code).beginTransformOfGraphic(graphic, code);
    }
    QString endTransformInCode(QMCodeProcedural &code) const override { return rectangular(code).endTransformInCode(code); }

private:
    // The lookup goes by the string, so it must stay equal to the name the generator registers its
    // rectangular class under.
    static const QMCodeProcedural_RectangularGraphic &rectangular(QMCodeProcedural &code)
    {
        return QMCodeProcedural_Graphic::classInCode<QMCodeProcedural_RectangularGraphic>(
            QStringLiteral("QMRectangularGraphic"), code);
    }
};
