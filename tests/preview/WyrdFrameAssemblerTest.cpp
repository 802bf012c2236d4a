/*
 * Checks the framing of a byte stream: a 16-byte header, whose second half is the payload length
 * in little-endian order, then the payload. Bytes go in through append in pieces of any size, and
 * takeFrame is called until it stops returning Frame, since one append can complete several
 * frames.
 */
#include <cstdint>

#include <QtEndian>

#include <gtest/gtest.h>

#include "preview/WyrdFrameAssembler.h"

namespace {

// Built by hand because frame() fits the length to its payload and zeroes the reserved bytes; here
// both can be chosen freely.
QByteArray header(std::uint64_t length, char reserved = 0)
{
    QByteArray bytes(WyrdFrameAssembler::kHeaderLength, reserved);
    qToLittleEndian<quint64>(length, bytes.data() + 8);
    return bytes;
}

TEST(WyrdFrameAssemblerTest, FrameWritesZeroReservedBytesAndLittleEndianLength)
{
    const QByteArray frame = WyrdFrameAssembler::frame(QByteArray(258, 'x'));
    // 258 is 0x0102, so its low byte 02 comes first.
    EXPECT_EQ(frame.left(16), QByteArray::fromHex("0000000000000000" "0201000000000000"));
    EXPECT_EQ(frame.size(), 16 + 258);
}

// Declared lengths the buffer cannot hold: near 2^64 a sum 16 + L would wrap and pass a
// completeness test; above the cap the link gives up instead of buffering.
TEST(WyrdFrameAssemblerTest, LengthsPastTheCapBreakTheLinkWithoutWrapping)
{
    struct Case {
        std::uint64_t length;
        WyrdFrameAssembler::Result expected;
    };
    // 16 + (2^64 - 16) wraps to 0 and 16 + (2^64 - 1) to 15, both below the 20 bytes buffered. The
    // cap itself is still allowed, and length 5 is one byte short.
    const Case cases[] = {
        {~std::uint64_t(0), WyrdFrameAssembler::Result::TooLong},
        {~std::uint64_t(0) - 15, WyrdFrameAssembler::Result::TooLong},
        {WyrdFrameAssembler::kMaximumPayloadLength + 1, WyrdFrameAssembler::Result::TooLong},
        {WyrdFrameAssembler::kMaximumPayloadLength, WyrdFrameAssembler::Result::NeedMoreBytes},
        {5, WyrdFrameAssembler::Result::NeedMoreBytes},
    };
    for (const Case &c : cases) {
        WyrdFrameAssembler assembler;
        assembler.append(header(c.length) + "abcd");
        QByteArray payload;
        EXPECT_EQ(assembler.takeFrame(&payload), c.expected) << c.length;
        EXPECT_TRUE(payload.isEmpty());
    }
}

TEST(WyrdFrameAssemblerTest, FramesComeOutWholeAndInOrderWhateverTheSplit)
{
    const QByteArray stream = WyrdFrameAssembler::frame("first") + WyrdFrameAssembler::frame({})
                              + header(6, '\x7f') + "third!" + WyrdFrameAssembler::frame("fourth");
    // The stream has 81 bytes: 1 and 3 split the headers, 16 ends right after the first header, 17
    // adds one payload byte, 1000 brings everything at once.
    for (int piece : {1, 3, 16, 17, 1000}) {
        WyrdFrameAssembler assembler;
        QList<QByteArray> payloads;
        for (qsizetype i = 0; i < stream.size(); i += piece) {
            assembler.append(stream.mid(i, piece));
            QByteArray payload;
            while (assembler.takeFrame(&payload) == WyrdFrameAssembler::Result::Frame)
                payloads.append(payload);
        }
        EXPECT_EQ(payloads, (QList<QByteArray>{"first", "", "third!", "fourth"})) << piece;
        EXPECT_EQ(assembler.bufferedLength(), 0);
    }
}

TEST(WyrdFrameAssemblerTest, AnIncompleteFrameStaysBuffered)
{
    WyrdFrameAssembler assembler;
    const QByteArray frame = WyrdFrameAssembler::frame("payload");
    assembler.append(frame.left(frame.size() - 1));
    QByteArray payload;
    EXPECT_EQ(assembler.takeFrame(&payload), WyrdFrameAssembler::Result::NeedMoreBytes);
    // 16 + 7 - 1 = 22 bytes: a take that fails must consume nothing, or the last byte could not
    // complete the frame.
    EXPECT_EQ(assembler.bufferedLength(), frame.size() - 1);
    assembler.append(frame.right(1));
    EXPECT_EQ(assembler.takeFrame(&payload), WyrdFrameAssembler::Result::Frame);
    EXPECT_EQ(payload, "payload");
}

} // namespace
