/*
 * Builds the interpreter's tagged values, reads their references back and converts them to and
 * from parameter objects. The factories set the kind and put numbers into the m_v slots and a
 * shared object into m_ref, whose type is erased to const void. The kind is thus the sole record
 * of what m_ref points to, and the reference getters check it before they cast. The inline number
 * getters in the header do not check, so callers look at itemType() first.
 */
#include "bytecode/INKStackItem.h"

#include "bytecode/INKGuards.h"
#include "platform/BezierPath.h"
#include "platform/Font.h"
#include "platform/Logger.h"

namespace {

// Indexed by the numeric value of the kind, so the order must follow the enum: 7 gives
// "INKStackItemTypeGradient".
constexpr const char *kTypeNames[] = {
    "INKStackItemTypeEmpty",     "INKStackItemTypeNum",
    "INKStackItemTypePoint",     "INKStackItemTypeSize",
    "INKStackItemTypeRect",      "INKStackItemTypeString",
    "INKStackItemTypeColor",     "INKStackItemTypeGradient",
    "INKStackItemTypeShadow",    "INKStackItemTypeImage",
    "INKStackItemTypePath",      "INKStackItemTypeYes",
    "INKStackItemTypeNo",        "INKStackItemTypeBlendMode",
    "INKStackItemTypeHorizontalTextAlignment", "INKStackItemTypeCorners",
    "INKStackItemTypeLineJoin",  "INKStackItemTypeLineCap",
    "INKStackItemTypeFont",      "INKStackItemTypeAffineTransform",
    "INKStackItemTypeIdentifier",
};

// An unchecked cast that shares ownership with the item. The caller must have matched the kind
// with T before; a null reference stays null.
template <class T>
std::shared_ptr<const T> refAs(const std::shared_ptr<const void> &ref)
{
    return std::static_pointer_cast<const T>(ref);
}

} // namespace

const char *INKStackItemTypeName(INKStackItemType type)
{
    // Guards the table against numbers beyond the last kind. A kind added after Identifier needs a
    // new bound here as well as a new name.
    return type <= INKStackItemTypeIdentifier ? kTypeNames[type] : "INKStackItemTypeEmpty";
}

// Slot 0 also holds the pixel density, the enumeration byte and the identifier index of other
// kinds, so number() means a number only for this one.
INKStackItem INKStackItem::number(double value)
{
    INKStackItem item(INKStackItemTypeNum);
    item.m_v[0] = value;
    return item;
}

// The truth lies in the kind alone and the slots stay 0, so number() reads 0 even for Yes.
INKStackItem INKStackItem::boolean(bool value)
{
    return INKStackItem(value ? INKStackItemTypeYes : INKStackItemTypeNo);
}

INKStackItem INKStackItem::point(qm::Point p)
{
    INKStackItem item(INKStackItemTypePoint);
    item.m_v[0] = p.x;
    item.m_v[1] = p.y;
    return item;
}

INKStackItem INKStackItem::size(qm::Size s)
{
    INKStackItem item(INKStackItemTypeSize);
    item.m_v[0] = s.width;
    item.m_v[1] = s.height;
    return item;
}

// The slot order is x, y, width, height, which rect() relies on when it reads them back.
INKStackItem INKStackItem::rect(const qm::Rect &r)
{
    INKStackItem item(INKStackItemTypeRect);
    item.m_v[0] = r.origin.x;
    item.m_v[1] = r.origin.y;
    item.m_v[2] = r.size.width;
    item.m_v[3] = r.size.height;
    return item;
}

// The reference is moved in and the text is not copied, so reference() still identifies the
// caller's string.
INKStackItem INKStackItem::string(INKStringRef text)
{
    return INKStackItem(INKStackItemTypeString, std::move(text));
}

INKStackItem INKStackItem::color(INKColorRef color)
{
    return INKStackItem(INKStackItemTypeColor, std::move(color));
}

INKStackItem INKStackItem::gradient(INKGradientRef gradient)
{
    return INKStackItem(INKStackItemTypeGradient, std::move(gradient));
}

// The one kind that fills both parts with different things: the colour sits in m_ref, the offset
// and blur radius in slots 0 to 2.
INKStackItem INKStackItem::shadow(qm::Size offset, double blurRadius, INKColorRef color)
{
    INKStackItem item(INKStackItemTypeShadow, std::move(color));
    item.m_v[0] = offset.width;
    item.m_v[1] = offset.height;
    item.m_v[2] = blurRadius;
    return item;
}

INKStackItem INKStackItem::image(INKImageRef image, double pixelDensity)
{
    INKStackItem item(INKStackItemTypeImage, std::move(image));
    item.m_v[0] = pixelDensity;
    return item;
}

// The path becomes const once stored, although the interpreter may still alter it; pathRef()
// undoes that.
INKStackItem INKStackItem::path(std::shared_ptr<qm::BezierPath> path)
{
    return INKStackItem(INKStackItemTypePath, std::move(path));
}

// The kind is taken as given, without a check that it is an enumeration. A byte survives the trip
// through a double exactly, so enumValue() returns the same 0 to 255.
INKStackItem INKStackItem::enumeration(INKStackItemType type, std::uint8_t value)
{
    INKStackItem item(type);
    item.m_v[0] = value;
    return item;
}

INKStackItem INKStackItem::font(std::shared_ptr<const qm::Font> font)
{
    return INKStackItem(INKStackItemTypeFont, std::move(font));
}

// The one kind that uses all six slots, in the order in which transform() hands them back.
INKStackItem INKStackItem::transform(const qm::AffineTransform &t)
{
    INKStackItem item(INKStackItemTypeAffineTransform);
    const double v[6] = {t.a, t.b, t.c, t.d, t.tx, t.ty};
    std::copy(v, v + 6, item.m_v);
    return item;
}

// A double holds integers up to 2^53 exactly, so no 32-bit index is rounded.
INKStackItem INKStackItem::identifier(std::uint32_t index)
{
    INKStackItem item(INKStackItemTypeIdentifier);
    item.m_v[0] = index;
    return item;
}

// Null means either another kind or a String item that holds a null reference; itemType() tells
// the two apart. The other getters answer the same way.
INKStringRef INKStackItem::stringRef() const
{
    return m_type == INKStackItemTypeString ? refAs<QString>(m_ref) : nullptr;
}

INKColorRef INKStackItem::colorRef() const
{
    // A shadow keeps its colour in the same place as a colour item, so both kinds are served.
    return m_type == INKStackItemTypeColor || m_type == INKStackItemTypeShadow ? refAs<INKColor>(m_ref) : nullptr;
}

INKGradientRef INKStackItem::gradientRef() const
{
    return m_type == INKStackItemTypeGradient ? refAs<qm::Gradient>(m_ref) : nullptr;
}

INKImageRef INKStackItem::imageRef() const
{
    return m_type == INKStackItemTypeImage ? refAs<qm::Image>(m_ref) : nullptr;
}

std::shared_ptr<qm::BezierPath> INKStackItem::pathRef() const
{
    // Casting const away is valid because path(), the sole factory of this kind, accepts only a
    // mutable path.
    return m_type == INKStackItemTypePath ? std::const_pointer_cast<qm::BezierPath>(refAs<qm::BezierPath>(m_ref))
                                          : nullptr;
}

std::shared_ptr<const qm::Font> INKStackItem::fontRef() const
{
    return m_type == INKStackItemTypeFont ? refAs<qm::Font>(m_ref) : nullptr;
}

// The wanted kind selects which form the object must have; there is no conversion between forms,
// so a string asked for as Num gives nothing.
std::optional<INKStackItem> INKStackItemFromObject(const INKObject &object, INKStackItemType type)
{
    switch (type) {
    case INKStackItemTypeNum:
        // Booleans are numbers too, so a true one asked for as Num becomes 1.
        if (auto n = object.as<INKObject::Number>())
            return INKStackItem::number(n->value);
        break;
    // Either kind asks for "a boolean", and the value decides which one comes back: asking for Yes
    // with the number 0 gives No.
    case INKStackItemTypeYes:
    case INKStackItemTypeNo:
        if (auto n = object.as<INKObject::Number>())
            return INKStackItem::boolean(n->value != 0);
        break;
    case INKStackItemTypeString:
        // A null string counts as no value. Null colours, gradients and images are let through
        // below and give an item with a null reference.
        if (auto s = object.as<INKStringRef>(); s && *s)
            return INKStackItem::string(*s);
        break;
    case INKStackItemTypePoint:
        if (auto p = object.as<qm::Point>())
            return INKStackItem::point(*p);
        break;
    case INKStackItemTypeSize:
        if (auto s = object.as<qm::Size>())
            return INKStackItem::size(*s);
        break;
    case INKStackItemTypeRect:
        if (auto r = object.as<qm::Rect>())
            return INKStackItem::rect(*r);
        break;
    case INKStackItemTypeColor:
        if (auto c = object.as<INKColorRef>())
            return INKStackItem::color(*c);
        break;
    case INKStackItemTypeGradient:
        if (auto g = object.as<INKGradientRef>())
            return INKStackItem::gradient(*g);
        break;
    case INKStackItemTypeShadow:
        if (auto s = object.as<INKShadowObject>())
            return INKStackItem::shadow(s->offset, s->blurRadius, s->color);
        break;
    case INKStackItemTypeImage:
        // The density travels in single precision.
        if (auto i = object.as<INKImageObject>())
            return INKStackItem::image(i->image, double(INKFloatFromDouble(i->pixelDensity)));
        break;
    // Kinds without a parameter form, such as paths and fonts, end up here.
    default:
        break;
    }
    return std::nullopt;
}

// References are passed on and not copied, so an object handed to a nested symbol keeps its
// identity.
INKObject INKObjectFromStackItem(const INKStackItem &item)
{
    switch (item.itemType()) {
    case INKStackItemTypeNum:
        return INKObject::number(item.number());
    // The result is marked as a boolean but still holds 1 or 0, so the receiving side can read it
    // as Num or as Yes and No.
    case INKStackItemTypeYes:
    case INKStackItemTypeNo:
        return INKObject::boolean(item.itemType() == INKStackItemTypeYes);
    case INKStackItemTypeString:
        return INKObject::string(item.stringRef());
    case INKStackItemTypePoint:
        return INKObject::point(item.point());
    case INKStackItemTypeSize:
        return INKObject::size(item.size());
    case INKStackItemTypeRect:
        return INKObject::rect(item.rect());
    case INKStackItemTypeColor:
        return INKObject::color(item.colorRef());
    case INKStackItemTypeGradient:
        return INKObject::gradient(item.gradientRef());
    case INKStackItemTypeShadow:
        return INKObject::shadow({item.shadowOffset(), item.shadowBlurRadius(), item.colorRef()});
    case INKStackItemTypeImage:
        return INKObject::image({item.imageRef(), item.pixelDensity()});
    // An Empty item lands here as well: it is logged and gives the null object.
    default:
        qm::Logger::log(QStringLiteral("converting stack item %1 to object").arg(int(item.itemType())));
        return {};
    }
}
