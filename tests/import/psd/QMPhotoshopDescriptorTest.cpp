/*
 * Checks the parsing of descriptors, their typed items and the legacy effects block, using byte
 * streams written field by field. Most tests parse a descriptor or item directly, while the
 * effects block is placed in a layer and read through a whole document. Fields carry no
 * resynchronising marks, so an item that consumes the wrong number of bytes spoils those after it;
 * several checks rely on that. Excessive nesting and counts beyond the data must end in an
 * exception, but a bad effects block is logged and leaves the document valid.
 */
#include <cstring>

#include <gtest/gtest.h>

#include "import/QMData.h"
#include "import/psd/QMPhotoshopDescriptor.h"
#include "import/psd/QMPhotoshopDocument.h"
#include "import/psd/QMPhotoshopItem.h"
#include "platform/Logger.h"
#include "import/psd/PSDTestWriter.h"

namespace {

// Parses one descriptor from the start of the bytes and, if asked, reports where reading stopped.
// The reader is local, so the position has to be copied out before returning.
QMPhotoshopDescriptor::Ptr read(const QByteArray &bytes, std::uint64_t *position = nullptr)
{
    QMData data(bytes);
    auto descriptor = QMPhotoshopDescriptor::descriptorFromData(data);
    if (position)
        *position = data.position();
    return descriptor;
}

TEST(QMPhotoshopDescriptorTest, ColourListsAliasesAndRepeatedKeys)
{
    PSDBytes d;
    // A class ID of length 0 means that a four-character tag follows. The name is a lone NUL,
    // which must come back as an empty string.
    d.unicode(QString(QChar(0))).u32(0).tag("RGBC").u32(6);
    d.id("Rd  ").tag("doub").dbl(255).id("Grn ").tag("doub").dbl(0).id("Bl  ").tag("doub").dbl(127.5);
    d.id("list").tag("VlLs").u32(3).tag("long").i32(1).tag("long").i32(-2).tag("long").i32(3);
    d.id("alis").tag("alis").u32(10).raw(QByteArray(10, 'x'));
    // Repeats an earlier key: six items are announced and written, but five distinct keys remain.
    d.id("Bl  ").tag("doub").dbl(127.5);
    const std::uint64_t expectedEnd = std::uint64_t(d.size());
    // Written after the descriptor's end, so reading too far would move the reported position
    // instead of hitting the end of the data.
    d.u32(0xDEADBEEF);
    std::uint64_t end = 0;
    const auto descriptor = read(d.b, &end);
    EXPECT_EQ(end, expectedEnd) << "\"alis\" consumes its length and data";
    EXPECT_EQ(descriptor->name(), "");
    EXPECT_EQ(descriptor->classID(), "RGBC");
    EXPECT_EQ(descriptor->items().size(), 5u) << "a repeated key keeps one entry";
    EXPECT_EQ(descriptor->color(), qm::Color::rgb(1, 0, 0.5, 1));
    std::vector<std::int64_t> numbers;
    for (const auto &item : descriptor->item("list")->listValue())
        numbers.push_back(item->integerValue());
    EXPECT_EQ(numbers, (std::vector<std::int64_t>{1, -2, 3}));
    EXPECT_TRUE(descriptor->item("alis")->content().isEmpty());

    PSDBytes other;
    // No items and a class that is not converted, so there is no colour rather than a default one.
    other.unicode("").id("LbCl").u32(0);
    EXPECT_FALSE(read(other.b)->color());
}

// Colours of the other classes writers use, in the document's RGB.
TEST(QMPhotoshopDescriptorTest, ColoursOfOtherClasses)
{
    const auto colour = [](const char *klass, std::vector<std::pair<const char *, double>> items, bool angle = false) {
        PSDBytes d;
        d.unicode("").id(klass).u32(std::uint32_t(items.size()));
        for (const auto &[key, value] : items) {
            // Hue can be written as a unit value in degrees instead of a plain double. The keys
            // are compared by content because they are C strings.
            if (angle && std::strcmp(key, "H   ") == 0)
                d.id(key).tag("UntF").tag("#Ang").dbl(value);
            else
                d.id(key).tag("doub").dbl(value);
        }
        return read(d.b)->color();
    };
    EXPECT_EQ(colour("RGBC", {{"redFloat", 1}, {"greenFloat", 0.5}, {"blueFloat", 0}}), qm::Color::rgb(1, 0.5, 0, 1));
    // Gray counts ink, not light: 0 is white and 100 is black.
    EXPECT_EQ(colour("Grsc", {{"Gry ", 0}}), qm::Color::rgb(1, 1, 1, 1));
    EXPECT_EQ(colour("Grsc", {{"Gry ", 100}}), qm::Color::rgb(0, 0, 0, 1));
    EXPECT_EQ(colour("HSBC", {{"H   ", 120}, {"Strt", 100}, {"Brgh", 100}}, true), qm::Color::rgb(0, 1, 0, 1));
    EXPECT_EQ(colour("HSBC", {{"H   ", 0}, {"Strt", 0}, {"Brgh", 50}}, true), qm::Color::rgb(0.5, 0.5, 0.5, 1));
    // A negative hue wraps round the circle, so −60 means 300 degrees, which is magenta.
    EXPECT_EQ(colour("HSBC", {{"H   ", -60}, {"Strt", 100}, {"Brgh", 100}}, true), qm::Color::rgb(1, 0, 1, 1));
}

TEST(QMPhotoshopDescriptorTest, ItemTypes)
{
    PSDBytes d;
    // The count must match the seven items below. Each item is followed directly by the next, so
    // the last one is found only if those before it consumed exactly their own bytes.
    d.unicode("n").id("null").u32(7);
    d.id("UntF").tag("UntF").tag("#Pxl").dbl(12.5);
    d.id("enum").tag("enum").id("BlnM").id("Mltp");
    d.id("text").tag("TEXT").unicode("hi");
    d.id("tdta").tag("tdta").u32(3).tag("abc");
    d.id("ref ").tag("obj ").u32(1).tag("Enmr").unicode("").id("Lyr ").id("Ordn").id("Trgt");
    // An object array with one key holding two doubles. Its content is not kept, but its bytes
    // still have to be consumed for "idnt" to be read.
    d.id("arr ").tag("ObAr").i32(16).unicode("").id("Crvs").i32(1).id("Hrzn").tag("UnFl").tag("#Pxl").i32(2).dbl(1).dbl(2);
    d.id("idnt").tag("Idnt");
    const auto descriptor = read(d.b);
    EXPECT_EQ(descriptor->item("UntF")->unitFloatValue(), 12.5);
    EXPECT_EQ(descriptor->item("enum")->enumValue(), "Mltp");
    EXPECT_EQ(descriptor->item("text")->textValue(), "hi");
    EXPECT_EQ(descriptor->item("tdta")->value("data").get<QByteArray>()->size(), 3);
    EXPECT_EQ(descriptor->item("ref ")->type(), "obj ");
    EXPECT_TRUE(descriptor->item("arr ")->content().isEmpty());
    EXPECT_EQ(descriptor->item("idnt")->type(), "Idnt");
}

TEST(QMPhotoshopDescriptorTest, HostileNestingAndCounts)
{
    // 100,000 nested descriptors fail as damage, not by exhausting the stack.
    PSDBytes deep;
    // Each round opens a descriptor whose only item is another descriptor. The data also ends
    // abruptly, so expecting the damage error rather than the range error shows that the depth
    // limit acts first.
    for (int i = 0; i < 100000; ++i)
        deep.unicode("").id("null").u32(1).id("k   ").tag("Objc");
    EXPECT_THROW(read(deep.b), QMPhotoshopDamagedError);
    // Lists nest without any descriptor between them, so they must be limited too, within 1000
    // levels.
    PSDBytes lists;
    for (int i = 0; i < 1000; ++i)
        lists.tag("VlLs").u32(1);
    QMData listData(lists.b);
    EXPECT_THROW(QMPhotoshopItem::itemFromData(listData), QMPhotoshopDamagedError);
    // Counts of 2^32 − 1 run out of data before they cost memory.
    for (const char *type : {"VlLs", "obj "}) {
        PSDBytes counted;
        counted.tag(type).u32(0xFFFFFFFF).tag("long").i32(1);
        QMData data(counted.b);
        EXPECT_THROW(QMPhotoshopItem::itemFromData(data), QMDataRangeError) << type;
    }
    PSDBytes array;
    // 0x7FFFFFFF doubles need about 17 GB, and the byte count does not fit in 32 bits, where it
    // would wrap to 0xFFFFFFF8. The range check therefore has to hold for the full product.
    array.tag("ObAr").i32(16).unicode("").id("Crvs").i32(1).id("Hrzn").tag("UnFl").tag("#Pxl").i32(0x7FFFFFFF);
    QMData arrayData(array.b);
    EXPECT_THROW(QMPhotoshopItem::itemFromData(arrayData), QMDataRangeError);
}

// The common state record and one effect of each kind, as the legacy effects block holds them.
QByteArray legacyEffects(int count, int shadowVersion, int bevelSize)
{
    PSDBytes b;
    b.u16(0).u16(count).tag("8BIMcmnS").u32(7).u32(0).u8(1).u16(0);
    // Ten bytes: a colour space of 0 and four components. Only the first is at its maximum, so it
    // reads as pure red.
    const auto color = [&] { b.u16(0).u16(65535).u16(0).u16(0).u16(0); };
    for (const char *key : {"dsdw", "isdw"}) {
        // 41 bytes are the version (4), four integers (16), the colour (10), the blend signature
        // and key (8) and three single bytes. Version 2 appends a second colour of 10, making 51.
        b.tag("8BIM").tag(key).u32(shadowVersion == 2 ? 51 : 41).u32(std::uint32_t(shadowVersion));
        b.i32(5).i32(75).i32(120).i32(4);
        color();
        b.tag("8BIMmul ").u8(1).u8(1).u8(191);
        if (shadowVersion == 2)
            color();
    }
    for (const char *key : {"oglw", "iglw"}) {
        b.tag("8BIM").tag(key).u32(32).u32(0).i32(5).i32(0);
        color();
        b.tag("8BIMscrn").u8(0).u8(191);
    }
    // The fields after the size always take 58 bytes: 4 + 12 + 16 + 20 + 6. Any other bevelSize is
    // a false claim.
    b.tag("8BIMbevl").u32(std::uint32_t(bevelSize)).u32(0).i32(120).i32(5).i32(5).tag("8BIMscrn").tag("8BIMmul ");
    color();
    color();
    b.u8(1).u8(191).u8(191).u8(0).u8(1).u8(0);
    // Written even when the count is 6. The count includes the common state record, so six covers
    // that and the five effects up to the bevel, and this one is reached only with seven.
    b.tag("8BIMsofi").u32(34).u32(2).tag("8BIMnorm");
    color();
    b.u8(255).u8(1);
    color();
    return b.b;
}

TEST(QMPhotoshopDescriptorTest, LegacyEffectsBlock)
{
    struct Case {
        const char *what;
        QByteArray block;
        QStringList effects;
        const char *reason;
    };
    // Effects parsed before an error are kept: a bevel of size 60 still leaves the four in front
    // of it. A count of five is refused before any effect is read.
    const Case cases[] = {
        {"six effects", legacyEffects(6, 0, 58), {"dsdw", "isdw", "oglw", "iglw", "bevl"}, nullptr},
        {"seven effects", legacyEffects(7, 0, 58), {"dsdw", "isdw", "oglw", "iglw", "bevl", "sofi"}, nullptr},
        {"version 2 shadows", legacyEffects(6, 2, 58), {"dsdw", "isdw", "oglw", "iglw", "bevl"}, nullptr},
        {"bevel of size 60", legacyEffects(6, 0, 60), {"dsdw", "isdw", "oglw", "iglw"}, "Wrong size of bevl section"},
        {"five effects", legacyEffects(5, 0, 58), {}, "Effects count is not 6 nor 7."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        PSDDocument doc;
        PSDLayer layer;
        // The second block shows that parsing resumes at the right place after the effects block,
        // even when that block was abandoned partway.
        layer.blocks = PSDBytes().block("lrFX", c.block).block("lyid", PSDBytes().i32(5).b).b;
        doc.layers = {layer};
        qm::Logger::clear();
        const QMPhotoshopDocument document(psdDocument(doc));
        ASSERT_TRUE(document.isValid());
        const auto &info = document.getLayers()[0]->additionalInformation();
        EXPECT_EQ(info.value("lyid").toInteger(), 5);
        const auto effects = info.value("lrFX").dictionary();
        ASSERT_TRUE(effects);
        QStringList keys;
        for (const auto &[key, value] : *effects)
            keys << key;
        // Compares order as well as content, so the effects must be listed as they occur in the
        // file.
        EXPECT_EQ(keys, c.effects);
        if (c.reason) {
            EXPECT_TRUE(qm::Logger::messages().contains("Parse exception Unsupported data"));
            EXPECT_TRUE(qm::Logger::messages().contains(QString::fromLatin1(c.reason)));
        }
        if (const auto shadow = effects->value("dsdw").dictionary()) {
            // The second colour exists only in the version 2 layout, so the key must be absent,
            // not merely empty, in the other cases.
            EXPECT_EQ(shadow->contains("nativeColor"), c.block == legacyEffects(6, 2, 58));
            EXPECT_EQ(*shadow->value("color").get<qm::Color>(), qm::Color::rgb(1, 0, 0));
            EXPECT_EQ(shadow->value("blendModeKey").toString(), "mul ");
        }
    }
}

} // namespace
