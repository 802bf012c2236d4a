/*
 * Checks which archives the decoder turns into an ArchiveValue and which it answers with an empty
 * optional. Values are archived with KeyedArchiver and decoded again, or come from archives made
 * by Python's plistlib, so the decoder is tested both against the project's own writer and against
 * a foreign one. Recorded frame streams pass through WyrdFrameAssembler first, which cuts them
 * into payloads that are then decoded one by one.
 */
#include <gtest/gtest.h>

#include "bytecode/INKBytecode.h"
#include "common/ExternalTool.h"
#include "platform/KeyedArchiver.h"
#include "preview/WyrdFrameAssembler.h"
#include "preview/WyrdObjectDecoder.h"

namespace {

using qm::ArchiveValue;

// Compares pairs by index, so the decoder must keep the dictionary's order as well as its values.
TEST(WyrdObjectDecoderTest, WhatTheLinkCarriesReadsBack)
{
    auto bytecode = std::make_shared<INKBytecode>(QByteArray::fromHex("0102ff00"));
    const ArchiveValue message = ArchiveValue::dictionary({
        {"messageType", "update"},
        {"scale", 2.5},
        {"count", 7},
        {"flag", true},
        {"nothing", ArchiveValue::null()},
        {"size", qm::Size{320, 480}},
        {"names", ArchiveValue::strings({"a", "b"})},
        {"nested", ArchiveValue::dictionary({{"symbol", bytecode}})},
    });
    QString error;
    const auto decoded = WyrdObjectDecoder::decodeObject(qm::KeyedArchiver::archivedDataWithRootObject(message), &error);
    ASSERT_TRUE(decoded) << error.toStdString();
    const auto &pairs = decoded->toDictionary();
    ASSERT_EQ(pairs.size(), 8u);
    // Stops before the last pair: with 8 pairs, indexes 0 to 6 are compared whole. Pair 7 holds an
    // INKBytecode object, which the lines below compare by its bytes.
    for (std::size_t i = 0; i + 1 < pairs.size(); ++i)
        EXPECT_EQ(pairs[i], message.toDictionary()[i]) << i;
    const auto symbol = pairs[7].second.toDictionary().at(0).second.toObjectOfClass<INKBytecode>();
    ASSERT_TRUE(symbol);
    EXPECT_EQ(symbol->data(), bytecode->data());

    // The root need not be a dictionary; a bare string is carried too.
    EXPECT_EQ(WyrdObjectDecoder::decodeObject(qm::KeyedArchiver::archivedDataWithRootObject("hello")),
              ArchiveValue("hello"));
}

// Values a keyed archive may hold but the link does not carry: a registered model class (the
// general unarchiver would make it), points, rectangles, data and sets.
TEST(WyrdObjectDecoderTest, AnythingElseIsNoObject)
{
    INKBytecode::registerArchiveClasses();   // QMBinaryData is registered, yet not carried
    const ArchiveValue values[] = {
        ArchiveValue(std::make_shared<QMBinaryData>(QByteArray("xyz"))),
        ArchiveValue::array({"ok", ArchiveValue(qm::Point{1, 2})}),
        ArchiveValue::dictionary({{"frame", qm::Rect{0, 0, 1, 1}}}),
        ArchiveValue(QByteArray("raw")),
        ArchiveValue::stringSet({"a"}),
    };
    for (const ArchiveValue &value : values) {
        // The archiver itself accepts these values, so an empty result here is the decoder's own
        // refusal. In the array and the dictionary only an inner value is not carried, and that is
        // enough to refuse the whole payload.
        const QByteArray payload = qm::KeyedArchiver::archivedDataWithRootObject(value);
        EXPECT_FALSE(WyrdObjectDecoder::decodeObject(payload)) << payload.toHex().toStdString();
    }
    // Bytes that are no archive, and no bytes at all, end in the same empty optional.
    EXPECT_FALSE(WyrdObjectDecoder::decodeObject("not an archive"));
    EXPECT_FALSE(WyrdObjectDecoder::decodeObject({}));
}

// Hostile archives written by Python's plistlib: a cycle, a reference past the objects, an
// unknown class, nesting past the cap, more objects than the cap.
TEST(WyrdObjectDecoderTest, DamagedOrHostileArchivesAreNoObject)
{
    if (!qmtest::hasTool("python3"))
        GTEST_SKIP() << "python3 is not installed";
    // arch() puts '$null' at index 0 of the object table, so the first object a script passes has
    // UID 1, which is also the root. The UIDs in the scripts below count from there.
    const QString prelude = QStringLiteral(R"(import plistlib,sys
U=plistlib.UID
def arch(objs): sys.stdout.buffer.write(plistlib.dumps({'$archiver':'NSKeyedArchiver','$version':100000,'$top':{'root':U(1)},'$objects':['$null']+objs},fmt=plistlib.FMT_BINARY))
ARR={'$classname':'NSArray','$classes':['NSArray','NSObject']}
)");
    // In order: array 1 contains itself; UID 99 points into a table of three objects; the class is
    // one the link does not carry; arrays 1 to 200 each hold the next, with their class at 201;
    // and one array refers to 100001 strings, which start at UID 3 because the array and its class
    // take 1 and 2.
    const QStringList scripts = {
        "arch([{'NS.objects':[U(1)],'$class':U(2)},ARR])",
        "arch([{'NS.objects':[U(99)],'$class':U(2)},ARR])",
        "arch([{'$class':U(2)},{'$classname':'QMDocument','$classes':['QMDocument','NSObject']}])",
        "arch([{'NS.objects':[U(k+1)] if k<200 else [],'$class':U(201)} for k in range(1,201)]+[ARR])",
        "arch([{'NS.objects':[U(i+3) for i in range(100001)],'$class':U(2)},ARR]+['s%d'%i for i in range(100001)])",
    };
    for (const QString &script : scripts) {
        QString errors;
        const QByteArray payload = qmtest::runTool("python3", {"-c", prelude + script}, {}, &errors);
        // A script that failed to run would give an empty payload, which the decoder refuses as
        // well. Stopping here keeps such a failure from passing as a refusal.
        ASSERT_FALSE(payload.isEmpty()) << errors.toStdString();
        QString error;
        EXPECT_FALSE(WyrdObjectDecoder::decodeObject(payload, &error)) << script.toStdString();
        EXPECT_FALSE(error.isEmpty());
    }
}

} // namespace

namespace {

// Frames a peer wrote by hand with Python's plistlib (the fuzz target's seeds): the decoder
// reads archives it did not write itself.
TEST(WyrdObjectDecoderTest, ReadsFramesOfAnotherArchiver)
{
    // Drops the first byte of the seed, hands the rest to the assembler in one piece and decodes
    // payloads until takeFrame reports something other than a frame. A refused payload stays in
    // the result as an empty optional, so positions match the frames in the stream.
    auto frames = [](const char *name) {
        QFile file(QStringLiteral(QM_SOURCE_DIR "/fuzz/corpus/preview_frames/%1_0").arg(QLatin1String(name)));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
        WyrdFrameAssembler assembler;
        assembler.append(file.readAll().mid(1));
        std::vector<std::optional<ArchiveValue>> decoded;
        QByteArray payload;
        while (assembler.takeFrame(&payload) == WyrdFrameAssembler::Result::Frame)
            decoded.push_back(WyrdObjectDecoder::decodeObject(payload));
        return decoded;
    };
    const ArchiveValue done = ArchiveValue::dictionary({{"messageType", "update done"}});
    EXPECT_EQ(frames("two_frames"), (std::vector<std::optional<ArchiveValue>>{done, ArchiveValue("hello")}));
    // A payload that does not decode costs only itself: the frame after it is still taken and
    // read.
    EXPECT_EQ(frames("reserved_and_bad"), (std::vector<std::optional<ArchiveValue>>{std::nullopt, done}));
    EXPECT_EQ(frames("device_info"),
              (std::vector<std::optional<ArchiveValue>>{ArchiveValue::dictionary(
                  {{"name", "Device"}, {"screenSize", qm::Size{320, 480}}, {"scale", 2.0}})}));

    // The pairs are read by position: the message type, then the list of symbols, then a flag. The
    // null in the list must survive as an element, since dropping it would shift the entries
    // behind it.
    const auto update = frames("update_with_bytecode");
    ASSERT_EQ(update.size(), 1u);
    ASSERT_TRUE(update[0]);
    const auto &pairs = update[0]->toDictionary();
    ASSERT_EQ(pairs.size(), 3u);
    EXPECT_EQ(pairs[0].second, ArchiveValue("update"));
    EXPECT_EQ(pairs[2].second, ArchiveValue(true));
    const auto &symbols = pairs[1].second.toArray();
    ASSERT_EQ(symbols.size(), 2u);
    ASSERT_TRUE(symbols[0].toObjectOfClass<INKBytecode>());
    EXPECT_EQ(symbols[0].toObjectOfClass<INKBytecode>()->data(), QByteArray::fromHex("010200"));
    EXPECT_EQ(symbols[1], ArchiveValue::null());
}

} // namespace
