#pragma once

#include <QString>
#include <memory>
#include <vector>

#include "platform/Color.h"
#include "platform/Object.h"

// How the built-ins makeColor, makeGradient and makeShadow create library items: the
// library registers its implementation at start-up. Items made here belong to no library.
class PLItemFactory {
public:
    virtual ~PLItemFactory() = default;

    virtual std::shared_ptr<qm::Object> colorWithName(const QString &name, const qm::Color &color) = 0;
    // colors are items this factory made or library colours; locations parallel them.
    virtual std::shared_ptr<qm::Object> gradientWithName(const QString &name,
                                                     const std::vector<std::shared_ptr<qm::Object>> &colors,
                                                     const std::vector<double> &locations) = 0;
    virtual std::shared_ptr<qm::Object> shadowWithName(const QString &name, const std::shared_ptr<qm::Object> &color,
                                                   double xOffset, double yOffset, double blurRadius,
                                                   double opacity) = 0;

    // The registered factory, or none: the built-ins then yield no value.
    static PLItemFactory *shared();
    static void setShared(std::shared_ptr<PLItemFactory> factory);
};
