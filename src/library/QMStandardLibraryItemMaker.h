#pragma once

#include "library/QMLibraryItemMaker.h"

// Makes and inspects the library's colours, gradients, shadows and images for the library
// and the expression language. install() puts it in place and registers the archive
// classes of the items, their steps and resources, fonts and platform colours; call it
// once at start-up (repeating it is harmless).
class QMStandardLibraryItemMaker : public QMLibraryItemMaker {
public:
    static void install();
    static void registerArchiveClasses();

    std::vector<QMLibraryItemPtr> systemColors(QMLibrary *library) override;
    QMLibraryItemPtr colorWithName(const QString &name, const qm::Color &color, QMLibrary *library) override;
    QMLibraryItemPtr gradientWithName(const QString &name, const std::vector<QMLibraryItemPtr> &colors,
                                      const std::vector<double> &locations, QMLibrary *library) override;
    QMLibraryItemPtr shadowWithName(const QString &name, const QMLibraryItemPtr &color, double xOffset,
                                    double yOffset, double blurRadius, double opacity, QMLibrary *library) override;
    QMLibraryItemPtr imageWithName(const QString &name, QMLibrary *library) override;
    bool isSystemColor(const QMLibraryItem &item) override;
    qm::Color colorOfItem(const QMLibraryItem &item) override;
    QMLibraryItemPtr parentColorOfItem(const QMLibraryItem &item) override;
};
