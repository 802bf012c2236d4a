/*
 * Checks how a layer describes itself from its additional information, its fill switch and its
 * flags. Each test makes fresh 4 by 4 layers, puts hand-built values under block keys such as
 * lfx2, and then asks for the layer's kind, overlays or stroke. Descriptors are written as bytes
 * and parsed before they go in, so the tests pass through the descriptor reader too, while section
 * dividers are built directly as dictionaries.
 */
#include <gtest/gtest.h>

#include "import/QMData.h"
#include "import/psd/QMPhotoshopDescriptor.h"
#include "import/psd/QMPhotoshopLayer.h"
#include "import/psd/PSDTestWriter.h"

namespace {

// A descriptor of boolean items and nested descriptors, as written.
QMPhotoshopDescriptor::Ptr descriptor(const QByteArray &bytes)
{
    QMData data(bytes);
    return QMPhotoshopDescriptor::descriptorFromData(data);
}

QMPhotoshopValue divider(int type)
{
    auto d = std::make_shared<QMPhotoshopDictionary>();
    d->insertOrAssign(QStringLiteral("type"), std::int64_t(type));
    return d;
}

TEST(QMPhotoshopLayerTest, ClassificationTable)
{
    // One descriptor without a name or items serves the colour, gradient and pattern cases alike,
    // so the expected classification rests on the key and not on the descriptor's contents.
    const auto color = descriptor(PSDBytes().unicode("").id("RGBC").u32(0).b);
    struct Case {
        const char *what;
        std::vector<std::pair<QString, QMPhotoshopValue>> information;
        bool fillEnabled;
        std::uint64_t flags;
        std::uint64_t dividerType;
        bool gradient, pattern, colorFill, text, raster, visible;
    };
    // In the flags, the bit of value 2 hides the layer: 10 is 8 + 2 and hides, 8 alone does not.
    // The fill kinds are not exclusive, since a layer with both SoCo and GdFl reports both, but it
    // is then no longer raster. With no such key, the raster answer follows the fill switch, and a
    // divider still counts as raster.
    const Case cases[] = {
        {"plain pixels", {}, true, 0, 0, false, false, false, false, true, true},
        {"hidden (flags 2)", {}, true, 2, 0, false, false, false, false, true, false},
        {"hidden (flags 10)", {}, true, 10, 0, false, false, false, false, true, false},
        {"flags 8 stays visible", {}, true, 8, 0, false, false, false, false, true, true},
        {"divider from lsdk first", {{"lsct", divider(1)}, {"lsdk", divider(3)}}, true, 0, 3, false, false, false, false, true, true},
        {"colour and gradient", {{"SoCo", color}, {"GdFl", color}}, true, 0, 0, true, false, true, false, false, true},
        {"text with fill off", {{"TySh", divider(0)}}, false, 0, 0, false, false, false, true, false, true},
        {"nothing with fill off", {}, false, 0, 0, false, false, false, false, false, true},
        {"pattern", {{"PtFl", color}}, true, 0, 0, false, true, false, false, false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        auto layer = QMPhotoshopLayer::layerWithDocumentSize(qm::Size(4, 4));
        EXPECT_EQ(layer->name(), "");
        for (const auto &[key, value] : c.information)
            layer->mutableAdditionalInformation().insertOrAssign(key, value);
        layer->setFillEnabled(c.fillEnabled);
        layer->setFlags(c.flags);
        EXPECT_EQ(layer->sectionDividerType(), c.dividerType);
        EXPECT_EQ(layer->isSectionDivider(), c.dividerType != 0);
        EXPECT_EQ(layer->isFilledByGradient(), c.gradient);
        EXPECT_EQ(layer->isFilledByPattern(), c.pattern);
        EXPECT_EQ(layer->isFilledByColor(), c.colorFill);
        EXPECT_EQ(layer->isTextLayer(), c.text);
        EXPECT_EQ(layer->isFilledByRaster(), c.raster);
        EXPECT_EQ(layer->isVisible(), c.visible);
    }
}

TEST(QMPhotoshopLayerTest, OverlaysFollowTheMasterSwitch)
{
    for (const bool master : {true, false}) {
        PSDBytes fx;
        // The count after the class id must match the items that follow: two here, the switch and
        // SoFi, and one inside SoFi.
        fx.unicode("").id("null").u32(2).id("masterFXSwitch").tag("bool").u8(master ? 1 : 0);
        fx.id("SoFi").tag("Objc").unicode("").id("SoFi").u32(1).id("enab").tag("bool").u8(1);
        auto layer = QMPhotoshopLayer::layerWithDocumentSize(qm::Size(4, 4));
        layer->mutableAdditionalInformation().insertOrAssign(QStringLiteral("lfx2"), descriptor(fx.b));
        EXPECT_EQ(layer->isMasterFXEnabled(), master);
        // The overlay's own enab is 1 in both rounds, so its descriptor is still found with the
        // switch off and only the enabled answer changes.
        EXPECT_TRUE(layer->colorOverlayDescriptor());
        EXPECT_EQ(layer->isColorOverlayEnabled(), master);
        EXPECT_FALSE(layer->isGradientOverlayEnabled());
        EXPECT_FALSE(layer->isPatternOverlayEnabled());
    }
}

TEST(QMPhotoshopLayerTest, StrokeSettingsForceABezier)
{
    // The calls below change one condition at a time: a disabled stroke, gradient content or a
    // missing line join is each enough to give false.
    const auto stroke = [](bool enabled, const char *contentClass, bool withJoin) {
        PSDBytes s;
        s.unicode("").id("strokeStyle").u32(withJoin ? 3 : 2).id("strokeEnabled").tag("bool").u8(enabled ? 1 : 0);
        s.id("strokeStyleContent").tag("Objc").unicode("").id(contentClass).u32(0);
        if (withJoin)
            s.id("strokeStyleLineJoinType").tag("enum").id("strokeStyleLineJoinType").id("strokeStyleRoundJoin");
        auto layer = QMPhotoshopLayer::layerWithDocumentSize(qm::Size(4, 4));
        layer->mutableAdditionalInformation().insertOrAssign(QStringLiteral("vstk"), descriptor(s.b));
        return layer->bezierIsForcedByStrokeSettings();
    };
    EXPECT_TRUE(stroke(true, "solidColorLayer", true));
    EXPECT_FALSE(stroke(false, "solidColorLayer", true));
    EXPECT_FALSE(stroke(true, "gradientLayer", true));
    EXPECT_FALSE(stroke(true, "solidColorLayer", false));
}

} // namespace
