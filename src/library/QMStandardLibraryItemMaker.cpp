/*
 * Connects the general item maker to the concrete colour, gradient, shadow and image classes, so
 * code that holds only the base interface can create and inspect items. install() registers the
 * archive classes and then publishes an instance as the shared maker. The creating methods forward
 * to the factories of the item classes, while the inspecting ones cast the item to QMColor and
 * have a fallback answer for other items.
 */
#include "library/QMStandardLibraryItemMaker.h"

#include "library/ArchivedColor.h"
#include "library/QMColor.h"
#include "library/QMFont.h"
#include "library/QMGradient.h"
#include "library/QMGradientColor.h"
#include "library/QMImage.h"
#include "library/QMLibrary.h"
#include "library/QMShadow.h"
#include "platform/ArchiveClassRegistry.h"

void QMStandardLibraryItemMaker::registerArchiveClasses()
{
    using qm::ArchiveClassRegistry;
    QMLibrary::registerArchiveClasses();
    ArchiveClassRegistry::registerClass<QMColor>(QStringLiteral("QMColor"), QStringLiteral("QMLibraryItem"));
    ArchiveClassRegistry::registerClass<QMShadow>(QStringLiteral("QMShadow"), QStringLiteral("QMLibraryItem"));
    ArchiveClassRegistry::registerClass<QMGradient>(QStringLiteral("QMGradient"), QStringLiteral("QMLibraryItem"));
    ArchiveClassRegistry::registerClass<QMImage>(QStringLiteral("QMImage"), QStringLiteral("QMLibraryItem"));
    // Steps and gradient colours are archived as plain objects and not as library items, hence the
    // different superclass.
    ArchiveClassRegistry::registerClass<QMGradientStep>(QStringLiteral("QMGradientStep"), QStringLiteral("NSObject"));
    ArchiveClassRegistry::registerClass<QMGradientColor>(QStringLiteral("QMGradientColor"),
                                                         QStringLiteral("NSObject"));
    QMImageResource::registerArchiveClass();
    ArchivedColor::registerArchiveClass();
    QMFont::registerArchiveClasses();
}

void QMStandardLibraryItemMaker::install()
{
    // Done before the maker is published, so whoever finds the shared maker also finds these
    // classes registered.
    registerArchiveClasses();
    // A repeated call replaces the shared maker. This class adds no fields, so nothing of its own
    // is lost.
    setShared(std::make_shared<QMStandardLibraryItemMaker>());
}

std::vector<QMLibraryItemPtr> QMStandardLibraryItemMaker::systemColors(QMLibrary *library)
{
    std::vector<QMLibraryItemPtr> colors;
    // Names that yield no colour are skipped, so the result holds no nulls, may be shorter than
    // the list of names and keeps its order.
    for (const QString &name : QMColor::librarySystemColorNames())
        if (auto color = QMColor::systemColorWithName(name, QMColor::OSX | QMColor::IOS, library))
            colors.push_back(color);
    return colors;
}

QMLibraryItemPtr QMStandardLibraryItemMaker::colorWithName(const QString &name, const qm::Color &color,
                                                           QMLibrary *library)
{
    return QMColor::colorWithName(name, color, library);
}

QMLibraryItemPtr QMStandardLibraryItemMaker::gradientWithName(const QString &name,
                                                              const std::vector<QMLibraryItemPtr> &colors,
                                                              const std::vector<double> &locations,
                                                              QMLibrary *library)
{
    return QMGradient::gradientWithName(name, colors, locations, library);
}

QMLibraryItemPtr QMStandardLibraryItemMaker::shadowWithName(const QString &name, const QMLibraryItemPtr &color,
                                                            double xOffset, double yOffset, double blurRadius,
                                                            double opacity, QMLibrary *library)
{
    return QMShadow::shadowWithName(name, color, xOffset, yOffset, blurRadius, opacity, library);
}

QMLibraryItemPtr QMStandardLibraryItemMaker::imageWithName(const QString &name, QMLibrary *library)
{
    return QMImage::imageWithName(name, library);
}

bool QMStandardLibraryItemMaker::isSystemColor(const QMLibraryItem &item)
{
    // For a gradient, shadow or image the cast gives null, and the answer is false.
    const auto *color = dynamic_cast<const QMColor *>(&item);
    return color && color->isSystem();
}

qm::Color QMStandardLibraryItemMaker::colorOfItem(const QMLibraryItem &item)
{
    const auto *color = dynamic_cast<const QMColor *>(&item);
    // Opaque red stands for an item that is not a colour. A caller that must tell it from a real
    // red has to check the item's type.
    return color ? color->nsColor() : qm::Color::rgb(1, 0, 0, 1);
}

QMLibraryItemPtr QMStandardLibraryItemMaker::parentColorOfItem(const QMLibraryItem &item)
{
    const auto *color = dynamic_cast<const QMColor *>(&item);
    return color ? color->parentColor() : nullptr;
}
