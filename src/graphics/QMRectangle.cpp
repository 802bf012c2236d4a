#include "graphics/QMRectangle.h"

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
