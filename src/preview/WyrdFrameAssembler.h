#pragma once

#include <cstdint>

#include <QByteArray>

// The framing of the live-preview link: a 16-byte header (eight reserved bytes, then the
// payload length as an unsigned 64-bit little-endian integer) before each payload. Bytes
// from the peer are appended as they arrive; complete payloads are taken out in order.
class WyrdFrameAssembler {
public:
    static constexpr int kHeaderLength = 16;
    // A peer cannot make us buffer more than this for one frame. What comes from a device
    // (its information, short answers) is far smaller.
    static constexpr std::uint64_t kMaximumPayloadLength = 4ull << 20;

    enum class Result {
        NeedMoreBytes,   // no complete frame in the buffer
        Frame,           // one payload taken out
        TooLong,         // the next frame declares more than the maximum: the link is broken
    };

    // The header of a frame, reserved bytes zero.
    static QByteArray header(std::uint64_t payloadLength);
    // Header and payload of one frame.
    static QByteArray frame(const QByteArray &payload);

    void append(const QByteArray &bytes);
    void append(const char *bytes, qsizetype length);
    // Takes the next complete payload out of the buffer.
    Result takeFrame(QByteArray *payload);
    // Bytes held and not yet consumed by a complete frame.
    qsizetype bufferedLength() const { return m_buffer.size() - m_start; }

private:
    QByteArray m_buffer;
    qsizetype m_start = 0;   // consumed bytes at the front, dropped in bulk
};
