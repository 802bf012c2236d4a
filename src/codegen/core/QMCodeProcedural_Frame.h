#pragma once

#include "codegen/core/QMCodeProcedural_RectangularGraphic.h"

// The resizing of a graphic inside a resizing frame (a frame, or a group that stands for one):
// its new x, y, width and height as expressions of the frame's rectangle variable, from its
// old margins, its size and the springs. Edges are rounded to whole points plus their old
// fractions, as the model's frame rule does.
class QMCodeProcedural_Frame : public QMCodeProcedural_RectangularGraphic {
public:
    struct Axis {
        double minMargin = 0;
        double maxMargin = 0;
        double innerSize = 0;
        QString newOuterDimension;
        bool flexibleMin = false;
        bool flexibleMax = false;
        bool flexibleInner = false;
        double minPointFraction = 0;
        double maxPointFraction = 0;
    };
    // One axis: the new minimum margin and the new size.
    virtual void getExpressionsNewMinMargin(QString &newMinMargin, QString &newInnerDimension, const Axis &axis,
                                            QMCodeProcedural &code) const;
    // Both axes of the graphic in the generator's frame of it; replaces all four.
    virtual void getAutoresizingExpressionsX(QString &x, QString &y, QString &width, QString &height,
                                             QMGraphic &graphic, QMCodeProcedural &code) const;
    // The frame's rectangle variable, named by its identifier, as a line.
    QString declarationOfFrame(QMGraphic &frame, QMCodeProcedural &code) const override;

    // m / d, or 0 where the divisor vanishes (no "nan" or "inf" in the code).
    static double ratio(double numerator, double denominator);
    // e alone, "e + c" or "e - |c|" with two decimals.
    static QString offsetExpression(const QString &expression, double constant, QMCodeProcedural &code);
};
