/*
 * Fixes the byte layout that QMBinaryData writes and checks that QMBinaryDataReader takes the same
 * bytes apart again. The bytes carry no type marks, so reads must follow the order of the appends.
 * A read that cannot succeed gives an empty result and leaves the cursor where it was, with the
 * kind of failure kept in the reader. The last test sends bytecode through a keyed archive, which
 * carries the bytes but not the identifiers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "BytecodeTestSupport.h"
#include "bytecode/INKBytecode.h"
#include "bytecode/QMBinaryData.h"
#include "bytecode/QMBinaryDataReader.h"
#include "platform/ArchiveError.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"

namespace {

// Each call starts from an empty buffer, so the expected text of a row is the complete output,
// including the length in front of a string.
QString appended(const std::function<void(QMBinaryData &)> &append)
{
    QMBinaryData data;
    append(data);
    return hex(data.data());
}

} // namespace

TEST(QMBinaryData, AppendsWriteLittleEndianValues)
{
    struct Case {
        const char *name;
        std::function<void(QMBinaryData &)> append;
        const char *bytes;
    };
    // The lowest byte comes first: double 1.0 is 3FF0000000000000, so its zero bytes lead and F0
    // 3F ends it. A string starts with its length in bytes, not characters: "abc" is 3 units of 4
    // bytes, hence 0C.
    const Case cases[] = {
        {"signed -2", [](QMBinaryData &d) { d.appendSignedInteger(-2); }, "FE FF FF FF"},
        {"unsigned 12", [](QMBinaryData &d) { d.appendUnsignedInteger(12); }, "0C 00 00 00"},
        {"double 1", [](QMBinaryData &d) { d.appendNumber(1.0); }, "00 00 00 00 00 00 F0 3F"},
        {"float 1", [](QMBinaryData &d) { d.appendNumberFloat(1.0f); }, "00 00 80 3F"},
        {"int16 -1", [](QMBinaryData &d) { d.appendNumberInt16(-1); }, "FF FF"},
        {"int8 -128", [](QMBinaryData &d) { d.appendNumberInt8(-128); }, "80"},
        {"byte 200", [](QMBinaryData &d) { d.appendByte(200); }, "C8"},
        {"abc", [](QMBinaryData &d) { d.appendString(QStringLiteral("abc")); },
         "0C 00 00 00 61 00 00 00 62 00 00 00 63 00 00 00"},
        {"empty string", [](QMBinaryData &d) { d.appendString(QString()); }, "00 00 00 00"},
        // One unit per scalar value: a character beyond the BMP takes 4 bytes, not 8.
        {"emoji", [](QMBinaryData &d) { d.appendString(QString::fromUcs4(U"\U0001F600")); }, "04 00 00 00 00 F6 01 00"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(appended(c.append), QString::fromLatin1(c.bytes)) << c.name;
}

TEST(QMBinaryData, ReadsBackWhatWasAppendedInOrder)
{
    // The values would show a mix-up of types: 4000000000 is above the signed limit of 2147483647,
    // and byte 250 would read as -6 if taken as signed. -0.1 has no exact binary form, so
    // comparing it without tolerance asks for the same 64 bits back.
    QMBinaryData data;
    data.appendSignedInteger(-7);
    data.appendUnsignedInteger(4000000000u);
    data.appendNumber(-0.1);
    data.appendNumberFloat(0.5f);
    data.appendNumberInt16(-1);
    data.appendNumberInt8(-5);
    data.appendByte(250);
    data.appendString(QString::fromUcs4(U"a\U0001F600"));
    QMBinaryDataReader r(data.data());
    EXPECT_EQ(r.readSignedInteger(), -7);
    EXPECT_EQ(r.readUnsignedInteger(), 4000000000u);
    EXPECT_EQ(r.readNumber(), -0.1);
    EXPECT_EQ(r.readNumberFloat(), 0.5f);
    EXPECT_EQ(r.readNumberInt16(), -1);
    EXPECT_EQ(r.readNumberInt8(), -5);
    EXPECT_EQ(r.readByte(), 250);
    EXPECT_EQ(r.readString(), QString::fromUcs4(U"a\U0001F600"));
    // 36 bytes in all: 4 + 4 + 8 + 4 + 2 + 1 + 1 for the numbers, then 4 for the string's length
    // and 8 for its two characters.
    EXPECT_EQ(r.cursor(), data.length());
    EXPECT_TRUE(r.atEnd());
}

TEST(QMBinaryData, ReaderRefusesWhatRunsPastTheEndOrIsNoText)
{
    struct Case {
        const char *name;
        QByteArray bytes;
        QMBinaryDataReader::Failure failure;
    };
    // The first row asks for 16 bytes where 4 follow. With the huge count a 32-bit sum of position
    // and length would wrap, 4 + 0xFFFFFFFF giving 3, and seem to fit. The row with length 3 does
    // have its three bytes, so it fails only for not being a multiple of 4. 0x110000 is the first
    // value above the Unicode limit 0x10FFFF.
    const Case cases[] = {
        {"count beyond the bytes", QByteArray::fromHex("10000000 61000000"), QMBinaryDataReader::Failure::Truncated},
        {"huge count", QByteArray::fromHex("FFFFFFFF 61000000"), QMBinaryDataReader::Failure::Truncated},
        {"count cut short", QByteArray::fromHex("0400"), QMBinaryDataReader::Failure::Truncated},
        {"count not whole units", QByteArray::fromHex("03000000 616263"), QMBinaryDataReader::Failure::InvalidText},
        {"surrogate", QByteArray::fromHex("04000000 00D80000"), QMBinaryDataReader::Failure::InvalidText},
        {"beyond Unicode", QByteArray::fromHex("04000000 00001100"), QMBinaryDataReader::Failure::InvalidText},
    };
    for (const Case &c : cases) {
        QMBinaryDataReader r(c.bytes);
        EXPECT_FALSE(r.readString()) << c.name;
        EXPECT_EQ(r.failure(), c.failure) << c.name;
        // The length field had been read already in most rows; the cursor at 0 shows that a failed
        // string gives it back.
        EXPECT_EQ(r.cursor(), 0) << c.name;
    }
    // Refused reads consume nothing: 4 and 8 bytes are not there, yet the 16-bit read still finds
    // 01 02 and gives 0x0201. One byte is then left, too few for another 16-bit read but enough
    // for readByte.
    QMBinaryDataReader r(QByteArray::fromHex("010203"));
    EXPECT_FALSE(r.readUnsignedInteger());
    EXPECT_FALSE(r.readNumber());
    EXPECT_EQ(r.readNumberInt16(), 0x0201);
    EXPECT_FALSE(r.readNumberInt16());
    EXPECT_EQ(r.readByte(), 3);
    EXPECT_FALSE(r.readByte());
}

TEST(QMBinaryData, PrependPutsTheOtherInFrontAndLeavesItAlone)
{
    QMBinaryData front(QByteArray::fromHex("0102"));
    QMBinaryData back(QByteArray::fromHex("03"));
    back.prependData(front);
    EXPECT_EQ(hex(back.data()), "01 02 03");
    EXPECT_EQ(hex(front.data()), "01 02");
}

TEST(QMBinaryData, KeyedArchiveCarriesOnlyTheBytes)
{
    // Registered before any archive is read, so that the class name stored there can be turned
    // back into an INKBytecode.
    INKBytecode::registerArchiveClasses();
    auto code = INKBytecode::bytecode();
    code->appendInstruction(INKInstructionHalt);
    code->setIdentifiers({QStringLiteral("width")});
    const QByteArray archive = qm::KeyedArchiver::archivedDataWithRootObject(qm::ArchiveValue(code));
    auto back = qm::KeyedUnarchiver::unarchiveObjectWithData(archive).toObjectOfClass<INKBytecode>();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->data(), code->data());
    EXPECT_TRUE(back->identifiers().isEmpty());

    // Writes under the class name INKBytecode, so that unarchiving builds a real INKBytecode from
    // contents the test chooses. It is never read back as a Writer, hence the empty initWithCoder.
    struct Writer : qm::Archivable {
        std::function<void(qm::KeyedArchiver &)> write;
        QString archiveClassName() const override { return QStringLiteral("INKBytecode"); }
        void encodeWithCoder(qm::KeyedArchiver &coder) override { write(coder); }
        void initWithCoder(qm::KeyedUnarchiver &) override {}
    };
    auto withoutKey = std::make_shared<Writer>();
    withoutKey->write = [](qm::KeyedArchiver &) {};
    back = qm::KeyedUnarchiver::unarchiveObjectWithData(qm::KeyedArchiver::archivedDataWithRootObject(withoutKey))
               .toObjectOfClass<INKBytecode>();
    ASSERT_TRUE(back);
    // An archive without the "data" key is accepted and gives bytecode of length 0.
    EXPECT_EQ(back->length(), 0);

    // Anything but data under "data" is a damaged archive.
    auto wrongKind = std::make_shared<Writer>();
    wrongKind->write = [](qm::KeyedArchiver &coder) { coder.encodeObject(QStringLiteral("03"), QStringLiteral("data")); };
    EXPECT_THROW(qm::KeyedUnarchiver::unarchiveObjectWithData(qm::KeyedArchiver::archivedDataWithRootObject(wrongKind)),
                 qm::ArchiveError);
}
