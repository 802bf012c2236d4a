#pragma once

#include <cstdint>
#include <memory>

#include "bytecode/INKObject.h"
#include "platform/AffineTransform.h"

namespace qm {
class BezierPath;
class Font;
}

// The kinds of interpreter values, with the numbers logs report.
enum INKStackItemType : std::uint8_t {
    INKStackItemTypeEmpty = 0,
    INKStackItemTypeNum = 1,
    INKStackItemTypePoint = 2,
    INKStackItemTypeSize = 3,
    INKStackItemTypeRect = 4,
    INKStackItemTypeString = 5,
    INKStackItemTypeColor = 6,
    INKStackItemTypeGradient = 7,
    INKStackItemTypeShadow = 8,
    INKStackItemTypeImage = 9,
    INKStackItemTypePath = 10,
    INKStackItemTypeYes = 11,
    INKStackItemTypeNo = 12,
    INKStackItemTypeBlendMode = 13,
    INKStackItemTypeHorizontalTextAlignment = 14,
    INKStackItemTypeCorners = 15,
    INKStackItemTypeLineJoin = 16,
    INKStackItemTypeLineCap = 17,
    INKStackItemTypeFont = 18,
    INKStackItemTypeAffineTransform = 19,
    INKStackItemTypeIdentifier = 20,
};

// The kind's name as check texts spell it ("INKStackItemTypeNum").
const char *INKStackItemTypeName(INKStackItemType type);

// One value of the interpreter's stack and variable table: a kind, up to six doubles, and
// at most one shared reference (string, colour, gradient, shadow colour, image, path, font).
// Copies share the reference; the last copy to go releases it. A reference may be null: a
// name the interpreter context does not know gives a null colour, gradient or image.
class INKStackItem {
public:
    INKStackItem() = default;

    static INKStackItem number(double value);
    static INKStackItem boolean(bool value);
    static INKStackItem point(qm::Point p);
    static INKStackItem size(qm::Size s);
    static INKStackItem rect(const qm::Rect &r);
    static INKStackItem string(INKStringRef text);
    static INKStackItem color(INKColorRef color);
    static INKStackItem gradient(INKGradientRef gradient);
    static INKStackItem shadow(qm::Size offset, double blurRadius, INKColorRef color);
    static INKStackItem image(INKImageRef image, double pixelDensity);
    static INKStackItem path(std::shared_ptr<qm::BezierPath> path);
    // BlendMode, HorizontalTextAlignment, Corners, LineJoin or LineCap with its byte.
    static INKStackItem enumeration(INKStackItemType type, std::uint8_t value);
    static INKStackItem font(std::shared_ptr<const qm::Font> font);
    static INKStackItem transform(const qm::AffineTransform &t);
    static INKStackItem identifier(std::uint32_t index);

    INKStackItemType itemType() const { return m_type; }
    bool isBoolean() const { return m_type == INKStackItemTypeYes || m_type == INKStackItemTypeNo; }

    double number() const { return m_v[0]; }
    qm::Point point() const { return {m_v[0], m_v[1]}; }
    qm::Size size() const { return {m_v[0], m_v[1]}; }
    qm::Rect rect() const { return {m_v[0], m_v[1], m_v[2], m_v[3]}; }
    qm::AffineTransform transform() const { return {m_v[0], m_v[1], m_v[2], m_v[3], m_v[4], m_v[5]}; }
    qm::Size shadowOffset() const { return {m_v[0], m_v[1]}; }
    double shadowBlurRadius() const { return m_v[2]; }
    double pixelDensity() const { return m_v[0]; }
    std::uint8_t enumValue() const { return std::uint8_t(m_v[0]); }
    std::uint32_t identifierIndex() const { return std::uint32_t(m_v[0]); }

    INKStringRef stringRef() const;
    INKColorRef colorRef() const;  // colours and the colour of shadows
    INKGradientRef gradientRef() const;
    INKImageRef imageRef() const;
    std::shared_ptr<qm::BezierPath> pathRef() const;
    std::shared_ptr<const qm::Font> fontRef() const;
    // The held reference, for identity comparisons.
    const void *reference() const { return m_ref.get(); }

private:
    INKStackItem(INKStackItemType type, std::shared_ptr<const void> ref = nullptr) : m_type(type), m_ref(std::move(ref)) {}

    INKStackItemType m_type = INKStackItemTypeEmpty;
    double m_v[6] = {0, 0, 0, 0, 0, 0};
    std::shared_ptr<const void> m_ref;
};

// A value from the parameter form of its kind (Num from a number, Yes or No from a number's
// truth, Shadow and Image taken apart). An object of another form gives nothing.
std::optional<INKStackItem> INKStackItemFromObject(const INKObject &object, INKStackItemType type);
// The parameter form of a value; paths, fonts, transforms, enumerations and identifiers have
// none and log "converting stack item %d to object".
INKObject INKObjectFromStackItem(const INKStackItem &item);
