#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>

#include <QByteArray>
#include <QString>

class QMPDFStream;

// The string encodings a font's text can fall back to. Mac Roman also stands for none.
enum class QMPDFTextEncoding { MacRoman = 0, WindowsLatin1 = 1, UTF16BigEndian = 2 };

// Turns the bytes of a PDF text string into text: through the font's ToUnicode CMap when it
// has a readable one, else through the font's string encoding.
class QMPDFUnicodeMap {
public:
    using Map = std::unordered_map<quint64, QString>;

    // UseCMap chains followed at most this deep.
    static constexpr int kMaxUseCMapDepth = 8;
    // Longer bfrange entries are skipped: they would fill memory with one line.
    static constexpr quint64 kMaxRangeLength = 65536;
    // Mappings one CMap may add in all, its used CMaps included.
    static constexpr quint64 kMaxMappings = quint64(1) << 17;

    // Mac Roman, no CMap.
    static std::shared_ptr<QMPDFUnicodeMap> unicodeMap();
    static std::shared_ptr<QMPDFUnicodeMap> unicodeMapWithEncoding(QMPDFTextEncoding encoding,
                                                                   const std::shared_ptr<QMPDFStream> &cmap);
    // A simple font's Differences: codes renamed to glyphs, decoded by glyph name where the
    // font has no CMap. Names without a known character leave the code to the encoding.
    void setDifferences(const std::map<quint8, QString> &glyphNames);
    // The text of a glyph name: standard names, uniXXXX and uXXXX[XX]; empty when unknown.
    static QString textForGlyphName(const QString &name);
    // From a CMap's text alone (no UseCMap).
    static std::shared_ptr<QMPDFUnicodeMap> unicodeMapWithEncoding(QMPDFTextEncoding encoding, const QString &cmap);

    QMPDFTextEncoding encoding() const { return m_encoding; }
    // None without a CMap or when it was unreadable.
    const std::optional<Map> &map() const { return m_map; }
    const QString &source() const { return m_source; }
    // Bytes per code: 1 … 8, or 0 without a map.
    int characterSize() const { return m_characterSize; }
    QString description() const;

    // None for undecodable bytes (and for every string when the CMap mapped nothing).
    std::optional<QString> stringFromData(const QByteArray &data) const;
    static std::optional<QString> stringFromData(const QByteArray &data, QMPDFTextEncoding encoding);

    // The unsigned big-endian value of up to 8 bytes (longer data: its first 8).
    static quint64 integerAtAddress(const char *bytes, int size);
    // Each pair of hex digits one byte; a final odd digit is dropped; blanks are skipped.
    static QByteArray dataFromHex(QStringView hex);
    // The hex tokens of CMap text with their index and whether they sit inside brackets.
    static void enumerateHexesInString(QStringView text,
                                       const std::function<void(int index, const QByteArray &bytes, bool inBrackets)> &block);

private:
    struct Parse;
    QMPDFUnicodeMap(QMPDFTextEncoding encoding) : m_encoding(encoding) {}

    QMPDFTextEncoding m_encoding;
    std::optional<Map> m_map;
    QString m_source;
    int m_characterSize = 0;
    std::map<quint8, QString> m_differences;
};
