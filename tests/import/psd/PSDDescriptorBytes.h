#pragma once

#include <utility>
#include <vector>

#include "import/psd/PSDTestWriter.h"

// Action descriptors as a Photoshop file lays them out: typed values (type code and content),
// items by key, and the blocks that carry a descriptor.
namespace psdd {

using Item = std::pair<const char *, QByteArray>;

// A descriptor without its type code: empty name, class identifier, items.
inline QByteArray body(const char *classID, const std::vector<Item> &items)
{
    PSDBytes d;
    d.unicode(QString(QChar(0))).id(classID).u32(std::uint32_t(items.size()));
    for (const auto &[key, value] : items)
        d.id(key).raw(value);
    return d.b;
}

inline QByteArray object(const char *classID, const std::vector<Item> &items)
{
    return QByteArray("Objc") + body(classID, items);
}
inline QByteArray real(double v) { return PSDBytes().tag("doub").dbl(v).b; }
inline QByteArray unit(const char *unit, double v) { return PSDBytes().tag("UntF").tag(unit).dbl(v).b; }
inline QByteArray percent(double v) { return unit("#Prc", v); }
inline QByteArray integer(int v) { return PSDBytes().tag("long").i32(v).b; }
inline QByteArray flag(bool v) { return PSDBytes().tag("bool").u8(v).b; }
inline QByteArray text(const QString &t) { return PSDBytes().tag("TEXT").unicode(t).b; }
inline QByteArray enumerated(const char *type, const char *value)
{
    return PSDBytes().tag("enum").id(type).id(value).b;
}
inline QByteArray list(const std::vector<QByteArray> &values)
{
    PSDBytes d;
    d.tag("VlLs").u32(std::uint32_t(values.size()));
    for (const QByteArray &value : values)
        d.raw(value);
    return d.b;
}
// A colour out of 255.
inline QByteArray rgb(double r, double g, double b)
{
    return object("RGBC", {{"Rd  ", real(r)}, {"Grn ", real(g)}, {"Bl  ", real(b)}});
}

// Blocks of additional layer information holding a descriptor ("SoCo", "GdFl", "vstk"…).
inline QByteArray descriptorBlock(const char *key, const std::vector<Item> &items, const char *classID = "null")
{
    return PSDBytes().block(key, PSDBytes().u32(16).raw(body(classID, items)).b).b;
}
// "lfx2" with the master switch and the effects.
inline QByteArray effectsBlock(bool master, std::vector<Item> effects)
{
    effects.insert(effects.begin(), {"masterFXSwitch", flag(master)});
    return PSDBytes().block("lfx2", PSDBytes().u32(0).u32(16).raw(body("null", effects)).b).b;
}

// A gradient's items: colour stops (red, green, blue out of 255, location 0…4096, midpoint in
// percent) and transparency stops (opacity in percent, location, midpoint).
struct ColorStop {
    double red, green, blue;
    int location, midpoint = 50;
};
struct OpacityStop {
    double opacity;
    int location, midpoint = 50;
};
inline std::vector<Item> gradientItems(const char *style, double angle, const std::vector<ColorStop> &colors,
                                       const std::vector<OpacityStop> &opacities, std::vector<Item> extra = {})
{
    std::vector<QByteArray> clrs, trns;
    for (const ColorStop &s : colors)
        clrs.push_back(object("Clrt", {{"Clr ", rgb(s.red, s.green, s.blue)},
                                       {"Type", enumerated("Clry", "UsrS")},
                                       {"Lctn", integer(s.location)},
                                       {"Mdpn", integer(s.midpoint)}}));
    for (const OpacityStop &s : opacities)
        trns.push_back(object("TrnS", {{"Opct", percent(s.opacity)}, {"Lctn", integer(s.location)},
                                       {"Mdpn", integer(s.midpoint)}}));
    std::vector<Item> items = {{"Angl", unit("#Ang", angle)},
                               {"Type", enumerated("GrdT", style)},
                               {"Grad", object("Grdn", {{"Nm  ", text(QStringLiteral("Ramp"))},
                                                        {"GrdF", enumerated("GrdF", "CstS")},
                                                        {"Clrs", list(clrs)},
                                                        {"Trns", list(trns)}})}};
    items.insert(items.end(), extra.begin(), extra.end());
    return items;
}

} // namespace psdd
