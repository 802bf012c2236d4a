/*
 * Declares a rounded rectangle that differs from its base in names and starting radius.
 * hasDirectCopy compares the exact dynamic type, so it answers false for a subclass that does not
 * override it together with directCopy.
 */
#pragma once

#include "graphics/QMRoundedRectangle.h"

// The rounded rectangle made with radius 0 under its own name.
class QMRectangle : public QMRoundedRectangle {
public:
    bool hasDirectCopy() const override { return typeid(*this) == typeid(QMRectangle); }
    QMGraphic::Ptr directCopy(QMGraphicCopier &copier) const override;
    using Ptr = std::shared_ptr<QMRectangle>;

    static Ptr rectangleWithCanvas(QMGraphicCanvas *canvas) { return makeWithCanvas<QMRectangle>(canvas); }
    static void registerArchiveClasses();

    QString defaultName() const override;
    QString archiveClassName() const override { return QStringLiteral("QMRectangle"); }

    QMRectangle();
    void initWithCanvas(QMGraphicCanvas *canvas) override;
};
