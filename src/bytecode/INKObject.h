#pragma once

#include <map>
#include <memory>
#include <variant>

#include "platform/Image.h"
#include <QString>

#include "bytecode/INKColor.h"
#include "platform/Gradient.h"
#include "platform/Rect.h"

using INKGradientRef = std::shared_ptr<const qm::Gradient>;
using INKImageRef = std::shared_ptr<const qm::Image>;
using INKStringRef = std::shared_ptr<const QString>;

// A shadow as it crosses the interpreter's edge: offset, blur radius and colour in the
// units of the drawing.
struct INKShadowObject {
    qm::Size offset;
    double blurRadius = 0;
    INKColorRef color;
};

// An image with its pixels per point.
struct INKImageObject {
    INKImageRef image;
    double pixelDensity = 1;
};

// A value passed into a run by parameter name, or out of it to a nested symbol: a number
// (booleans travel as numbers), a string, a point, size or rectangle, a colour, a gradient,
// a shadow or an image. References keep their identity across the edge.
class INKObject {
public:
    struct Number {
        double value = 0;
        bool isBoolean = false;
    };
    using Storage = std::variant<std::monostate, Number, INKStringRef, qm::Point, qm::Size, qm::Rect, INKColorRef,
                                 INKGradientRef, INKShadowObject, INKImageObject>;

    INKObject() = default;
    static INKObject number(double value) { return INKObject(Number{value, false}); }
    static INKObject boolean(bool value) { return INKObject(Number{value ? 1.0 : 0.0, true}); }
    static INKObject string(const QString &text) { return INKObject(std::make_shared<const QString>(text)); }
    static INKObject string(INKStringRef text) { return INKObject(std::move(text)); }
    static INKObject point(qm::Point p) { return INKObject(p); }
    static INKObject size(qm::Size s) { return INKObject(s); }
    static INKObject rect(const qm::Rect &r) { return INKObject(r); }
    static INKObject color(INKColorRef c) { return INKObject(std::move(c)); }
    static INKObject gradient(INKGradientRef g) { return INKObject(std::move(g)); }
    static INKObject shadow(INKShadowObject s) { return INKObject(std::move(s)); }
    static INKObject image(INKImageObject i) { return INKObject(std::move(i)); }

    bool isNull() const { return std::holds_alternative<std::monostate>(m_value); }
    const Storage &value() const { return m_value; }
    template <class T>
    const T *as() const
    {
        return std::get_if<T>(&m_value);
    }

private:
    explicit INKObject(Storage value) : m_value(std::move(value)) {}
    Storage m_value;
};

// Parameter values of a run, by parameter name.
using INKParameterValues = std::map<QString, INKObject>;
