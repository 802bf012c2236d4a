/*
 * Checks how Photoshop blend keys become blend mode numbers, and how blend mode, alpha and
 * membership are applied to graphics by way of groups. The fixture supplies the canvas on which
 * the rectangles are made. Setters return either the graphic they were given or a new group around
 * it, so the tests compare returned pointers to tell the two outcomes apart.
 */
#include <gtest/gtest.h>

#include "document/CanvasTestSupport.h"
#include "graphics/QMGroup.h"
#include "graphics/QMRectangle.h"
#include "import/psd/QMPhotoshopBlending.h"
#include "platform/Logger.h"

namespace {

class QMPhotoshopBlendingTest : public CanvasTest {};

TEST_F(QMPhotoshopBlendingTest, BlendKeys)
{
    const std::pair<const char *, int> keys[] = {
        {"norm", 0}, {"Nrml", 0}, {"pass", 0},  {"diss", 0},  {"mul ", 1},  {"Mltp", 1},
        {"div ", 6}, {"idiv", 7}, {"smud", 11}, {"Xclu", 11}, {"H   ", 12}, {"lum ", 15},
    };
    for (const auto &[key, mode] : keys) {
        // Emptied before each key, so a warning is blamed on the key that caused it.
        qm::Logger::clear();
        EXPECT_EQ(blendModeByPhotoshopBlendMode(key), mode) << key;
        EXPECT_TRUE(qm::Logger::messages().isEmpty()) << key;
    }
    qm::Logger::clear();
    // Keys are four characters with trailing spaces: "mul " gives 1, but "mul" is unknown, so it
    // falls back to 0 and is logged.
    EXPECT_EQ(blendModeByPhotoshopBlendMode("mul"), 0);
    EXPECT_TRUE(qm::Logger::messages().contains("unknown blend mode: mul"));
}

TEST_F(QMPhotoshopBlendingTest, WrappingCarriesBlendModeAndAlpha)
{
    auto rect = QMRectangle::rectangleWithCanvas(canvas.get());
    // Mode 0 needs no group, and an unknown key ends up there too, so both calls hand back the
    // rectangle itself.
    EXPECT_EQ(graphicBySettingPhotoshopBlendMode(rect, "norm"), rect);
    EXPECT_EQ(graphicBySettingPhotoshopBlendMode(rect, "bogus"), rect);
    // 0.9995 counts as opaque, while 0.998 below is far enough from 1 to need a group.
    EXPECT_EQ(graphicBySettingAlpha(rect, 0.9995), rect);

    const auto wrapped = std::dynamic_pointer_cast<QMGroup>(graphicBySettingAlpha(rect, 0.998));
    ASSERT_TRUE(wrapped);
    EXPECT_DOUBLE_EQ(wrapped->alpha(), 0.998);
    EXPECT_EQ(wrapped->shapesAndGroups(), (QMGroup::Graphics{rect}));
    // A group carries the next setting itself.
    EXPECT_EQ(graphicBySettingPhotoshopBlendMode(wrapped, "mul "), wrapped);
    EXPECT_EQ(wrapped->blendMode(), 1);
    EXPECT_EQ(graphicBySettingAlpha(wrapped, 0.5), wrapped);
    EXPECT_DOUBLE_EQ(wrapped->alpha(), 0.5);
}

TEST_F(QMPhotoshopBlendingTest, AddingToAGroupOrANewOne)
{
    auto placed = addRectangle(0, 0, 10, 10);
    placed->setName("Shape");
    auto rect = QMRectangle::rectangleWithCanvas(canvas.get());
    rect->setName("Shape");
    auto other = QMRectangle::rectangleWithCanvas(canvas.get());
    EXPECT_EQ(addGraphicToGroupOrCreateGroup(rect, nullptr), rect);
    const auto group = std::dynamic_pointer_cast<QMGroup>(addGraphicToGroupOrCreateGroup(rect, other));
    ASSERT_TRUE(group);
    EXPECT_EQ(group->shapesAndGroups(), (QMGroup::Graphics{rect, other}));
    // The placed rectangle already holds "Shape", so making the group moves this one on to "Shape
    // 2".
    EXPECT_EQ(rect->name(), "Shape 2") << "renamed to the first free name for its own";
    auto third = QMRectangle::rectangleWithCanvas(canvas.get());
    third->setName("Shape");
    EXPECT_EQ(addGraphicToGroupOrCreateGroup(group, third), group);
    EXPECT_EQ(third->name(), "Shape") << "a group renames nothing";
}

} // namespace
