#pragma once

#include <QString>
#include <memory>
#include <vector>

#include "expressions/PLItem.h"
#include "platform/Color.h"

// How the built-ins makeColor, makeGradient and makeShadow create library items: the
// library registers its implementation at start-up. Items made here belong to no library.
class PLItemFactory {
public:
    virtual ~PLItemFactory() = default;

    virtual std::shared_ptr<PLItem> colorWithName(const QString &name, const qm::Color &color) = 0;
    // colors are items this factory made or library colours; locations parallel them.
    virtual std::shared_ptr<PLItem> gradientWithName(const QString &name,
                                                     const std::vector<std::shared_ptr<PLItem>> &colors,
                                                     const std::vector<double> &locations) = 0;
    virtual std::shared_ptr<PLItem> shadowWithName(const QString &name, const std::shared_ptr<PLItem> &color,
                                                   double xOffset, double yOffset, double blurRadius,
                                                   double opacity) = 0;

    // The registered factory, or none: the built-ins then yield no value.
    static PLItemFactory *shared();
    static void setShared(std::shared_ptr<PLItemFactory> factory);
};
