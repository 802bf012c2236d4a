#pragma once

#include <array>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QDateTime>
#include <QString>

// The PDF parser the import reads through: qpdf behind opaque references, as the platform's
// parser hands out opaque objects. Only QMPDFParser.cpp sees qpdf (its headers do not compile
// as C++20 with clang 14, so that file alone is C++17). Nothing here throws: qpdf's
// exceptions become empty answers.
class QMPDFParserDocument;

// A PDF object of an open document; it keeps the document alive. Default: invalid.
class QMPDFObjectRef {
public:
    enum class Type { Invalid, Null, Boolean, Integer, Real, Name, String, Array, Dictionary, Stream, Other };
    struct Id {
        int object = 0;
        int generation = 0;
        bool operator<(const Id &o) const { return std::pair(object, generation) < std::pair(o.object, o.generation); }
    };

    QMPDFObjectRef();
    ~QMPDFObjectRef();
    QMPDFObjectRef(const QMPDFObjectRef &);
    QMPDFObjectRef &operator=(const QMPDFObjectRef &);

    Type type() const;
    bool isValid() const { return type() != Type::Invalid; }
    // Indirect objects have an id; direct ones do not.
    std::optional<Id> id() const;
    bool boolValue() const;
    qint64 integerValue() const;
    double numberValue() const; // integers and reals
    QByteArray name() const;    // without the slash
    QByteArray stringBytes() const;
    int arrayCount() const;
    QMPDFObjectRef arrayItem(int index) const;
    // Entries with null values are left out, as PDF reads them.
    std::vector<std::pair<QByteArray, QMPDFObjectRef>> dictionaryEntries() const;
    QMPDFObjectRef dictionaryValue(const char *key) const;
    // A stream's dictionary.
    QMPDFObjectRef streamDictionary() const;

    struct Impl;

private:
    friend class QMPDFParser;
    friend class QMPDFContentTokenSink;
    explicit QMPDFObjectRef(std::shared_ptr<Impl> impl);
    std::shared_ptr<Impl> m;
};

// Receives the tokens of a content stream in order. Operands come before their operator.
class QMPDFContentCallbacks {
public:
    virtual ~QMPDFContentCallbacks() = default;
    // Integers and reals; reals read without the process's locale.
    virtual void contentNumber(double value) = 0;
    virtual void contentName(const QByteArray &name) = 0;
    // Strings, booleans, null, arrays and dictionaries.
    virtual void contentObject(const QMPDFObjectRef &object) = 0;
    // An inline image as a stream: its dictionary as written (Filter and DecodeParms also
    // under their full names, so the data decodes) and its data.
    virtual void contentInlineImage(const QMPDFObjectRef &stream) = 0;
    // false stops the parse.
    virtual bool contentOperator(const QByteArray &symbol) = 0;
};

class QMPDFParser {
public:
    // Decoded stream data beyond this many bytes is refused.
    static constexpr qint64 kMaxStreamDataSize = qint64(256) << 20;

    enum class OpenResult { Opened, NeedsPassword, Unreadable };
    struct Document {
        QString version;
        bool encrypted = false;
        bool allowsCopying = false;
        bool allowsPrinting = false;
        QMPDFObjectRef information;
        QMPDFObjectRef catalog;
        std::vector<QMPDFObjectRef> pages; // page dictionaries in order
        bool pagesComplete = true;         // false when the page tree broke on the way
    };
    // The document over the bytes, or nothing (result says why, and error what qpdf said).
    static std::optional<Document> open(const QByteArray &bytes, const QString &password, OpenResult *result,
                                        QString *error = nullptr);

    // A page attribute, inherited from the page tree when the page lacks it.
    static QMPDFObjectRef inheritedAttribute(const QMPDFObjectRef &page, const char *key);

    enum class StreamFormat { Raw, JPEG, JPEG2000 };
    // The stream's data with its filters applied, except DCT and JPX, which stay encoded (their
    // format says which). CCITT and JBIG2 images, undecodable filters, broken data and data
    // beyond maxSize give nothing.
    // exceeded tells a stream refused for its size from one refused for other reasons.
    static std::optional<QByteArray> streamData(const QMPDFObjectRef &stream, qint64 maxSize, StreamFormat *format,
                                                bool *exceeded = nullptr);

    // Decoded content of one page (its streams together, or one form's) beyond this many bytes
    // is refused before it is read: reading it would take minutes.
    static constexpr qint64 kMaxContentDataSize = qint64(32) << 20;
    // TooLarge: the content passed kMaxContentDataSize; nothing was delivered.
    enum class ContentResult { Parsed, Damaged, Stopped, TooLarge };
    // Tokenises the streams as one content stream (each decoded under maxSize, the whole under
    // it as well). Damaged: a stream could not be decoded, or the tokens were not well formed
    // (what came before, and what qpdf could recover after, was still delivered).
    static ContentResult parseContent(const std::vector<QMPDFObjectRef> &streams, QMPDFContentCallbacks &callbacks,
                                      qint64 maxSize = kMaxContentDataSize);

    // "D:YYYYMMDDHHmmSS+HH'mm'" and its shorter forms; an invalid date otherwise.
    static QDateTime dateFromString(const QByteArray &bytes);
    // A text string: UTF-16BE or UTF-8 with their byte-order marks, otherwise PDFDocEncoding.
    static QString textFromString(const QByteArray &bytes);
    // Four finite numbers (x1, y1, x2, y2) of a rectangle array.
    static std::optional<std::array<double, 4>> rectangleNumbers(const QMPDFObjectRef &array);
};
