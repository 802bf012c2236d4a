#pragma once

#include <cstdint>
#include <memory>

#include <QByteArray>
#include <QString>

class QMData;

// One channel of a layer or pattern: its id, its length in the file and its decoded samples,
// one byte per pixel, rows top to bottom.
class QMPhotoshopChannel {
public:
    using Ptr = std::shared_ptr<QMPhotoshopChannel>;

    static Ptr channelWithID(std::int64_t channelID, std::uint64_t length);

    std::int64_t channelID() const { return m_channelID; }
    // Bytes in the file, the 2-byte compression field included.
    std::uint64_t length() const { return m_length; }
    std::uint64_t compression() const { return m_compression; }
    void setCompression(std::uint64_t compression) { m_compression = compression; }
    bool hasData() const { return m_hasData; }
    const QByteArray &rawData() const { return m_rawData; }

    void loadFromRawData(const QByteArray &data);
    // Decodes PackBits rows (their byte counts first, 16-bit or, in large documents, 32-bit)
    // into width × height bytes; the output runs on from row to row, and what would land past
    // the end is dropped. The caller has checked that the plane is of a size it may allocate.
    void loadFromRLEData(QMData &data, std::uint64_t height, std::uint64_t width, int countSize = 2);
    // Inflates ZIP data into `height` rows of `rowBytes` bytes and, for compression with
    // prediction, undoes the differences of the samples of the depth along each row. Data that
    // does not inflate is logged and leaves the channel without data; rows that fall short end
    // in zeros.
    void loadFromZIPData(const QByteArray &compressed, std::uint64_t height, std::uint64_t rowBytes, int depth,
                         bool predicted);
    // Turns decoded samples of 16 or 32 bits (big-endian integers, or floats of linear light)
    // into one byte each; colour channels of floats are encoded for the screen, transparency
    // and masks are not.
    void reduceToEightBits(int depth);
    // A linear-light component (0 to 1) sRGB-encoded, as 32-bit documents are shown.
    static double encodedFromLinear(double value);
    // The inverse: an sRGB-encoded component in linear light.
    static double linearFromEncoded(double value);

    QString channelIDName() const;

private:
    std::int64_t m_channelID = 0;
    std::uint64_t m_length = 0;
    std::uint64_t m_compression = 0;
    bool m_hasData = false;
    QByteArray m_rawData;
};
