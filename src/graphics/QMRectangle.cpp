/*
 * Gives the rounded rectangle its own archive name, default name and starting radius. The radius
 * is set after the base initialisation so that 0 is what remains; directCopy instead takes its
 * state from the source through copyStateFrom.
 */
#include "graphics/QMRectangle.h"

#include "graphics/QMGraphicCopier.h"
#include "platform/ArchiveClassRegistry.h"

void QMRectangle::registerArchiveClasses()
{
    QMRoundedRectangle::registerArchiveClasses();
    qm::ArchiveClassRegistry::registerClass<QMRectangle>("QMRectangle", "QMRoundedRectangle");
}

QMRectangle::QMRectangle() = default;

QString QMRectangle::defaultName() const
{
    return QStringLiteral("Rectangle");
}

void QMRectangle::initWithCanvas(QMGraphicCanvas *canvas)
{
    QMRoundedRectangle::initWithCanvas(canvas);
    setCornerRadius(0);
}

QMGraphic::Ptr QMRectangle::directCopy(QMGraphicCopier &copier) const
{
    auto copy = std::make_shared<QMRectangle>();
    copy->copyStateFrom(*this, copier);
    return copy;
}
