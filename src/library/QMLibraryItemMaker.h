#pragma once

#include <memory>
#include <vector>

#include <QString>

#include "library/QMLibraryItem.h"
#include "platform/Color.h"

class QMLibrary;

// How the library makes and inspects colours, gradients, shadows and images, whose classes
// sit above it in the build: their module registers one maker at start-up. Without one the
// library has no system colours or alert items and the built-ins that make items yield
// nothing. Items made for another library or none belong to that library.
class QMLibraryItemMaker {
public:
    virtual ~QMLibraryItemMaker() = default;

    // The system colours, in order, made for library.
    virtual std::vector<QMLibraryItemPtr> systemColors(QMLibrary *library) = 0;
    virtual QMLibraryItemPtr colorWithName(const QString &name, const qm::Color &color, QMLibrary *library) = 0;
    virtual QMLibraryItemPtr gradientWithName(const QString &name, const std::vector<QMLibraryItemPtr> &colors,
                                              const std::vector<double> &locations, QMLibrary *library) = 0;
    virtual QMLibraryItemPtr shadowWithName(const QString &name, const QMLibraryItemPtr &color, double xOffset,
                                            double yOffset, double blurRadius, double opacity,
                                            QMLibrary *library) = 0;
    virtual QMLibraryItemPtr imageWithName(const QString &name, QMLibrary *library) = 0;

    // Colour questions the library asks.
    virtual bool isSystemColor(const QMLibraryItem &item) = 0;
    // The computed colour of a colour item.
    virtual qm::Color colorOfItem(const QMLibraryItem &item) = 0;
    // The parent of a derived colour; the null item or none for a plain one.
    virtual QMLibraryItemPtr parentColorOfItem(const QMLibraryItem &item) = 0;

    static QMLibraryItemMaker *shared();
    // Also installs the expression language's item factory over this maker.
    static void setShared(std::shared_ptr<QMLibraryItemMaker> maker);
};
