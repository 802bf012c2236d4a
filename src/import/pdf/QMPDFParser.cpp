// Compiled as C++17 without the precompiled header or unity batch (CMakeLists.txt).
#define POINTERHOLDER_TRANSITION 4
#include "import/pdf/QMPDFParser.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>

#include <QTimeZone>

#include <qpdf/Pipeline.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QUtil.hh>

// The shared owner keeps the QPDF, and with it the bytes it reads from, alive as long as a
// reference to one of its objects exists.
struct QMPDFObjectRef::Impl {
    std::shared_ptr<QPDF> owner;
    QPDFObjectHandle handle;
};

namespace {

// Collects a stream's decoded bytes and stops the decoding chain once they pass the cap, so
// a small Flate stream cannot inflate into gigabytes.
class CappedPDFSink : public Pipeline {
public:
    // The null next pipeline makes this the end of the chain: decoded data stops here.
    explicit CappedPDFSink(qint64 cap) : Pipeline("capped sink", nullptr), m_cap(cap) {}
    void write(unsigned char const *data, size_t length) override
    {
        // Compares with the room left rather than adding up sizes, which could overflow. With a
        // cap of 10 and 7 bytes held, a chunk of 4 is refused whole. Once set, the flag refuses
        // later chunks as well.
        if (m_exceeded || qint64(length) > m_cap - qint64(m_bytes.size())) {
            m_exceeded = true;
            // The exception breaks off the decoding; streamData reads the flag afterwards to learn
            // that size was the reason.
            throw std::length_error("decoded stream data over the cap");
        }
        m_bytes.append(reinterpret_cast<const char *>(data), qsizetype(length));
    }
    void finish() override {}
    bool exceeded() const { return m_exceeded; }
    // A mutable reference, so that streamData can move the bytes out instead of copying them.
    QByteArray &bytes() { return m_bytes; }

private:
    qint64 m_cap;
    bool m_exceeded = false;
    QByteArray m_bytes;
};

// Filter may be one name or an array of names. The names keep their slash and their order; items
// that are not names are skipped, and a missing filter gives an empty list.
std::vector<std::string> pdfFilterNames(QPDFObjectHandle dictionary)
{
    std::vector<std::string> names;
    QPDFObjectHandle filter = dictionary.getKey("/Filter");
    if (filter.isName()) {
        names.push_back(filter.getName());
    } else if (filter.isArray()) {
        for (int i = 0, n = filter.getArrayNItems(); i < n; ++i) {
            QPDFObjectHandle item = filter.getArrayItem(i);
            if (item.isName())
                names.push_back(item.getName());
        }
    }
    return names;
}

// Passes the length along, so zero bytes inside strings and binary data survive.
QByteArray pdfBytes(const std::string &s)
{
    return QByteArray(s.data(), qsizetype(s.size()));
}

double pdfRealValue(QPDFObjectHandle &real)
{
    // qpdf reads reals with the C library under the process's locale, where "2.5" can come
    // out as 2: the text is read here without one.
    bool ok = false;
    // Text that does not parse as a number counts as 0.
    double value = pdfBytes(real.getRealValue()).toDouble(&ok);
    return ok ? value : 0;
}

} // namespace

// Hands qpdf's content tokens on as the import's own; collects an inline image's dictionary
// between BI and ID and delivers it with the image data as one stream.
class QMPDFContentTokenSink : public QPDFObjectHandle::ParserCallbacks {
public:
    QMPDFContentTokenSink(std::shared_ptr<QPDF> owner, QMPDFContentCallbacks &callbacks)
        : m_owner(std::move(owner)), m_callbacks(callbacks)
    {
    }
    // Tells a parse ended by the callbacks from one that ran to its end, as both return normally
    // from qpdf.
    bool stopped() const { return m_stopped; }

    // Sorts tokens by kind. Operators come first because BI and ID switch the mode that decides
    // where the operands after them go.
    void handleObject(QPDFObjectHandle object) override
    {
        if (m_stopped)
            return;
        if (object.isOperator()) {
            std::string symbol = object.getOperatorValue();
            if (symbol == "BI") {
                // From here to ID operands are gathered instead of delivered. BI itself still
                // reaches the callbacks as an operator, ID does not.
                m_inInlineDictionary = true;
                m_inlineEntries.clear();
            } else if (symbol == "ID") {
                m_inInlineDictionary = false;
                return; // not an operator of its own: the image follows
            }
            if (!m_callbacks.contentOperator(pdfBytes(symbol))) {
                // Set before terminateParsing, which leaves this method by an exception that qpdf
                // catches itself.
                m_stopped = true;
                terminateParsing();
            }
        } else if (object.isInlineImage()) {
            deliverInlineImage(object.getInlineImageValue());
        } else if (m_inInlineDictionary) {
            // Keys and values arrive alternately and are paired up in deliverInlineImage.
            m_inlineEntries.push_back(object);
        } else if (object.isInteger()) {
            m_callbacks.contentNumber(double(object.getIntValue()));
        } else if (object.isReal()) {
            m_callbacks.contentNumber(pdfRealValue(object));
        } else if (object.isName()) {
            std::string n = object.getName();
            // qpdf's names start with a slash, which the callbacks do not expect: "/F1" is handed
            // on as "F1".
            m_callbacks.contentName(pdfBytes(n.empty() ? n : n.substr(1)));
        } else {
            m_callbacks.contentObject(
                QMPDFObjectRef(std::make_shared<QMPDFObjectRef::Impl>(QMPDFObjectRef::Impl{m_owner, object})));
        }
    }
    void handleEOF() override {}

private:
    // Builds a stream object from the image data and the gathered entries, so that the receiver
    // can read an inline image through streamData like one stored in the file.
    void deliverInlineImage(const std::string &data)
    {
        static const std::map<std::string, std::string> filterNames = {
            {"/AHx", "/ASCIIHexDecode"}, {"/A85", "/ASCII85Decode"}, {"/LZW", "/LZWDecode"},
            {"/Fl", "/FlateDecode"},     {"/RL", "/RunLengthDecode"}, {"/CCF", "/CCITTFaxDecode"},
            {"/DCT", "/DCTDecode"}};
        // Replaces abbreviated filter names, alone or in an array, by their full ones: [/A85 /Fl]
        // becomes [/ASCII85Decode /FlateDecode]. Other values pass through as they are.
        auto expanded = [&](QPDFObjectHandle value) {
            auto one = [&](QPDFObjectHandle name) {
                auto it = name.isName() ? filterNames.find(name.getName()) : filterNames.end();
                return it == filterNames.end() ? name : QPDFObjectHandle::newName(it->second);
            };
            if (!value.isArray())
                return one(value);
            QPDFObjectHandle array = QPDFObjectHandle::newArray();
            for (int i = 0, n = value.getArrayNItems(); i < n; ++i)
                array.appendItem(one(value.getArrayItem(i)));
            return array;
        };
        QPDFObjectHandle stream = m_owner->newStream(data);
        QPDFObjectHandle dictionary = stream.getDict();
        // Steps through key and value pairs; a last key without a value is dropped, so 7 entries
        // give 3 pairs.
        for (size_t i = 0; i + 1 < m_inlineEntries.size(); i += 2) {
            QPDFObjectHandle key = m_inlineEntries[i], value = m_inlineEntries[i + 1];
            // The stream's length is that of the data given to it, so a Length written in the
            // image must not replace it.
            if (!key.isName() || key.getName() == "/Length")
                continue;
            // The entry stays under the name it was written with. A full Filter or DecodeParms
            // wins over the short form in either order: met earlier it blocks the copy below, met
            // later it overwrites it.
            dictionary.replaceKey(key.getName(), value);
            if (key.getName() == "/F" && !dictionary.hasKey("/Filter"))
                dictionary.replaceKey("/Filter", expanded(value));
            else if (key.getName() == "/DP" && !dictionary.hasKey("/DecodeParms"))
                dictionary.replaceKey("/DecodeParms", value);
        }
        // The next image must not inherit these entries.
        m_inlineEntries.clear();
        m_callbacks.contentInlineImage(
            QMPDFObjectRef(std::make_shared<QMPDFObjectRef::Impl>(QMPDFObjectRef::Impl{m_owner, stream})));
    }

    std::shared_ptr<QPDF> m_owner;
    QMPDFContentCallbacks &m_callbacks;
    bool m_stopped = false;
    bool m_inInlineDictionary = false;
    // Alternating keys and values of the inline image being read.
    std::vector<QPDFObjectHandle> m_inlineEntries;
};

QMPDFObjectRef::QMPDFObjectRef() = default;
QMPDFObjectRef::~QMPDFObjectRef() = default;
QMPDFObjectRef::QMPDFObjectRef(const QMPDFObjectRef &) = default;
QMPDFObjectRef &QMPDFObjectRef::operator=(const QMPDFObjectRef &) = default;
// Copies of a reference share one Impl; a null one is the invalid reference, which the accessors
// below answer with empty values.
QMPDFObjectRef::QMPDFObjectRef(std::shared_ptr<Impl> impl) : m(std::move(impl)) {}

// Operators, inline images and other kinds the import has no name for come out as Other. An object
// that makes qpdf throw counts as Invalid.
QMPDFObjectRef::Type QMPDFObjectRef::type() const
{
    if (!m)
        return Type::Invalid;
    try {
        switch (m->handle.getTypeCode()) {
        case ::ot_null: return Type::Null;
        case ::ot_boolean: return Type::Boolean;
        case ::ot_integer: return Type::Integer;
        case ::ot_real: return Type::Real;
        case ::ot_name: return Type::Name;
        case ::ot_string: return Type::String;
        case ::ot_array: return Type::Array;
        case ::ot_dictionary: return Type::Dictionary;
        case ::ot_stream: return Type::Stream;
        case ::ot_uninitialized:
        case ::ot_destroyed: return Type::Invalid;
        default: return Type::Other;
        }
    } catch (const std::exception &) {
        return Type::Invalid;
    }
}

// The pair of object and generation number identifies the object within its document, so it can
// serve as a key for what has been visited.
std::optional<QMPDFObjectRef::Id> QMPDFObjectRef::id() const
{
    if (!m || !m->handle.isIndirect())
        return std::nullopt;
    QPDFObjGen og = m->handle.getObjGen();
    return Id{og.getObj(), og.getGen()};
}

bool QMPDFObjectRef::boolValue() const
{
    try {
        return m && m->handle.isBool() && m->handle.getBoolValue();
    } catch (const std::exception &) {
        return false;
    }
}

// Reals are not truncated: 2.5 gives 0 here, and numberValue reads both kinds.
qint64 QMPDFObjectRef::integerValue() const
{
    try {
        return m && m->handle.isInteger() ? m->handle.getIntValue() : 0;
    } catch (const std::exception &) {
        return 0;
    }
}

double QMPDFObjectRef::numberValue() const
{
    try {
        if (!m)
            return 0;
        if (m->handle.isInteger())
            return double(m->handle.getIntValue());
        if (!m->handle.isReal())
            return 0;
        return pdfRealValue(m->handle);
    } catch (const std::exception &) {
        return 0;
    }
}

// "/DeviceRGB" in qpdf is "DeviceRGB" here. Objects other than names give an empty array, as does
// a name without characters.
QByteArray QMPDFObjectRef::name() const
{
    try {
        if (!m || !m->handle.isName())
            return {};
        std::string n = m->handle.getName();
        return pdfBytes(n.empty() ? n : n.substr(1));
    } catch (const std::exception &) {
        return {};
    }
}

// The raw bytes, not yet text: textFromString and dateFromString interpret them.
QByteArray QMPDFObjectRef::stringBytes() const
{
    try {
        return m && m->handle.isString() ? pdfBytes(m->handle.getStringValue()) : QByteArray();
    } catch (const std::exception &) {
        return {};
    }
}

int QMPDFObjectRef::arrayCount() const
{
    try {
        return m && m->handle.isArray() ? m->handle.getArrayNItems() : 0;
    } catch (const std::exception &) {
        return 0;
    }
}

// The index is checked before qpdf sees it, so one out of range gives an invalid reference. The
// item shares the array's owner and may outlive this reference.
QMPDFObjectRef QMPDFObjectRef::arrayItem(int index) const
{
    try {
        if (!m || !m->handle.isArray() || index < 0 || index >= m->handle.getArrayNItems())
            return {};
        return QMPDFObjectRef(std::make_shared<Impl>(Impl{m->owner, m->handle.getArrayItem(index)}));
    } catch (const std::exception &) {
        return {};
    }
}

// The entries come sorted by key, as qpdf's map holds them. If qpdf throws on the way, those
// gathered so far are returned.
std::vector<std::pair<QByteArray, QMPDFObjectRef>> QMPDFObjectRef::dictionaryEntries() const
{
    std::vector<std::pair<QByteArray, QMPDFObjectRef>> entries;
    try {
        if (!m || !m->handle.isDictionary())
            return entries;
        for (const auto &[key, value] : m->handle.getDictAsMap()) {
            // A key of the slash alone has no name left once the slash is cut.
            if (key.size() < 2)
                continue;
            entries.emplace_back(pdfBytes(key.substr(1)), QMPDFObjectRef(std::make_shared<Impl>(Impl{m->owner, value})));
        }
    } catch (const std::exception &) {
    }
    return entries;
}

// The key is given without its slash. A missing entry and a null one look alike to the caller,
// both being an invalid reference.
QMPDFObjectRef QMPDFObjectRef::dictionaryValue(const char *key) const
{
    try {
        if (!m || !m->handle.isDictionary())
            return {};
        QPDFObjectHandle value = m->handle.getKey(std::string("/") + key);
        if (value.isNull())
            return {};
        return QMPDFObjectRef(std::make_shared<Impl>(Impl{m->owner, value}));
    } catch (const std::exception &) {
        return {};
    }
}

// Needed because dictionaryValue answers for plain dictionaries alone: a stream's keys are read
// through the reference returned here.
QMPDFObjectRef QMPDFObjectRef::streamDictionary() const
{
    try {
        if (!m || !m->handle.isStream())
            return {};
        return QMPDFObjectRef(std::make_shared<Impl>(Impl{m->owner, m->handle.getDict()}));
    } catch (const std::exception &) {
        return {};
    }
}

// Reading happens in two stages with different outcomes. Until qpdf has accepted the bytes a
// failure means no document; after that it leaves a document holding what was read so far, marked
// as incomplete.
std::optional<QMPDFParser::Document> QMPDFParser::open(const QByteArray &bytes, const QString &password,
                                                        OpenResult *result, QString *error)
{
    // qpdf reads from the buffer without copying it: the document owns a shared copy.
    auto buffer = std::make_shared<QByteArray>(bytes);
    // The deleter holds the buffer, so the bytes stay valid until the QPDF that points into them
    // has been deleted.
    auto pdf = std::shared_ptr<QPDF>(new QPDF, [buffer](QPDF *p) { delete p; });
    OpenResult answer = OpenResult::Unreadable;
    Document document;
    try {
        // Suppressed warnings are not printed but are still collected: parseContent compares their
        // number.
        pdf->setSuppressWarnings(true);
        pdf->setAttemptRecovery(true);
        QByteArray pass = password.toUtf8();
        // An empty password is passed as none.
        pdf->processMemoryFile("document.pdf", buffer->constData(), size_t(buffer->size()),
                               pass.isEmpty() ? nullptr : pass.constData());
        // Set before the metadata and pages are read, since the handlers below use it to tell the
        // two stages apart.
        answer = OpenResult::Opened;
        document.version = QString::fromStdString(pdf->getPDFVersion());
        document.encrypted = pdf->isEncrypted();
        document.allowsCopying = pdf->allowExtractAll();
        document.allowsPrinting = pdf->allowPrintLowRes();
        QPDFObjectHandle info = pdf->getTrailer().getKey("/Info");
        // A missing or malformed Info leaves the reference invalid and does not fail the document.
        if (info.isDictionary())
            document.information = QMPDFObjectRef(std::make_shared<QMPDFObjectRef::Impl>(QMPDFObjectRef::Impl{pdf, info}));
        QPDFObjectHandle root = pdf->getRoot();
        if (root.isDictionary())
            document.catalog = QMPDFObjectRef(std::make_shared<QMPDFObjectRef::Impl>(QMPDFObjectRef::Impl{pdf, root}));
        for (QPDFPageObjectHelper &page : QPDFPageDocumentHelper(*pdf).getAllPages())
            document.pages.push_back(QMPDFObjectRef(
                std::make_shared<QMPDFObjectRef::Impl>(QMPDFObjectRef::Impl{pdf, page.getObjectHandle()})));
    } catch (const QPDFExc &e) {
        // Checked before the error code, so that trouble in an opened document does not turn into
        // a refusal.
        if (answer == OpenResult::Opened)
            document.pagesComplete = false;
        else if (e.getErrorCode() == qpdf_e_password)
            answer = OpenResult::NeedsPassword;
        else if (error)
            *error = QString::fromStdString(e.getMessageDetail());
    } catch (const std::exception &e) {
        // Exceptions of other kinds, such as those of the standard library, follow the same two
        // stages.
        if (answer == OpenResult::Opened)
            document.pagesComplete = false;
        else if (error)
            *error = QString::fromLocal8Bit(e.what());
    }
    if (result)
        *result = answer;
    if (answer != OpenResult::Opened)
        return std::nullopt;
    return document;
}

// The key comes without its slash. The false argument asks qpdf not to copy a shared value, so
// looking an attribute up leaves the document unchanged.
QMPDFObjectRef QMPDFParser::inheritedAttribute(const QMPDFObjectRef &page, const char *key)
{
    try {
        if (!page.m || !page.m->handle.isDictionary())
            return {};
        QPDFObjectHandle value = QPDFPageObjectHelper(page.m->handle).getAttribute(std::string("/") + key, false);
        if (value.isNull())
            return {};
        return QMPDFObjectRef(std::make_shared<QMPDFObjectRef::Impl>(QMPDFObjectRef::Impl{page.m->owner, value}));
    } catch (const std::exception &) {
        return {};
    }
}

// Checks the filters by name, decodes into the capped sink and then decides whether the bytes are
// what their format claims. The out parameters are set before the first return, so they are
// defined after a refusal too.
std::optional<QByteArray> QMPDFParser::streamData(const QMPDFObjectRef &ref, qint64 maxSize, StreamFormat *format,
                                                  bool *exceeded)
{
    if (format)
        *format = StreamFormat::Raw;
    if (exceeded)
        *exceeded = false;
    if (!ref.m)
        return std::nullopt;
    try {
        QPDFObjectHandle stream = ref.m->handle;
        if (!stream.isStream())
            return std::nullopt;
        StreamFormat kind = StreamFormat::Raw;
        std::vector<std::string> filters = pdfFilterNames(stream.getDict());
        // The filters decide the format before anything is decoded. With [/FlateDecode /DCTDecode]
        // qpdf undoes the first and the result is JPEG data.
        for (const std::string &name : filters) {
            if (name == "/CCITTFaxDecode" || name == "/CCF" || name == "/JBIG2Decode")
                return std::nullopt;
            if (name == "/DCTDecode" || name == "/DCT")
                kind = StreamFormat::JPEG;
            else if (name == "/JPXDecode")
                kind = StreamFormat::JPEG2000;
        }
        // A negative limit counts as 0, and one above kMaxStreamDataSize is lowered to it.
        CappedPDFSink sink(std::max<qint64>(0, std::min(maxSize, kMaxStreamDataSize)));
        bool attempted = false;
        bool ok = false;
        // The specialised level decodes every lossless filter and leaves DCT encoded; a stream
        // qpdf cannot decode at all comes through raw, with no attempt made.
        try {
            // The last two arguments silence warnings about this stream and tell qpdf that no
            // second try will follow.
            ok = stream.pipeStreamData(&sink, &attempted, 0, qpdf_dl_specialized, true, false);
        } catch (const std::exception &) {
            // Caught here rather than by the outer handler, so that exceeded is still reported
            // below.
            ok = false;
        }
        if (exceeded)
            *exceeded = sink.exceeded();
        if (!ok || sink.exceeded())
            return std::nullopt;
        // With filters present and no attempt made, the bytes are still encoded, and returning
        // them as Raw would be untrue. JPEG and JPEG 2000 data may pass, as it is meant to stay
        // encoded.
        if (kind == StreamFormat::Raw && !filters.empty() && !attempted)
            return std::nullopt;
        if (format)
            *format = kind;
        return std::move(sink.bytes());
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

// Joins the decoded streams first and tokenises once, because an array or an operand list may
// begin in one stream and end in the next.
QMPDFParser::ContentResult QMPDFParser::parseContent(const std::vector<QMPDFObjectRef> &streams,
                                                     QMPDFContentCallbacks &callbacks, qint64 maxSize)
{
    std::shared_ptr<QPDF> owner;
    std::string bytes;
    bool damaged = false;
    // What is left for the streams still to come, lowered as they are decoded.
    qint64 budget = std::max<qint64>(0, std::min(maxSize, kMaxStreamDataSize));
    for (const QMPDFObjectRef &ref : streams) {
        if (!ref.m)
            continue;
        // The joined bytes need a document to belong to; the last valid reference provides it.
        owner = ref.m->owner;
        bool exceeded = false;
        std::optional<QByteArray> data = streamData(ref, budget, nullptr, &exceeded);
        if (exceeded)
            return ContentResult::TooLarge;
        // A stream that cannot be decoded is left out and the others are still read.
        if (!data) {
            damaged = true;
            continue;
        }
        // The extra byte is the line break appended below. A stream that uses up the budget leaves
        // -1, which streamData treats as 0, so a later stream with data is reported as too large.
        budget -= data->size() + 1;
        bytes.append(data->constData(), size_t(data->size()));
        // Streams of one page join at token boundaries.
        bytes.push_back('\n');
    }
    // Nothing to tokenise: an empty page is Parsed unless a stream was lost on the way.
    if (!owner || bytes.empty())
        return damaged ? ContentResult::Damaged : ContentResult::Parsed;
    QMPDFContentTokenSink sink(owner, callbacks);
    QPDFObjectHandle content;
    try {
        content = owner->newStream(bytes);
        // The stream holds the data now; the string gives its memory back before the parse.
        bytes = std::string();
        // qpdf recovers from malformed tokens with a warning rather than an exception, so a
        // changed count after the parse is the sign of damage.
        size_t warnings = owner->numWarnings();
        QPDFObjectHandle::parseContentStream(content, &sink);
        damaged = damaged || owner->numWarnings() != warnings;
    } catch (const std::exception &) {
        damaged = true;
    }
    // Reached after a complete, a stopped and a failed parse alike. The check covers the case that
    // creating the stream threw.
    try {
        // The document keeps the object; not its data.
        if (content.isStream())
            content.replaceStreamData(std::string(), QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
    } catch (const std::exception &) {
    }
    // A stop asked for by the callbacks outranks damage met before it.
    if (sink.stopped())
        return ContentResult::Stopped;
    return damaged ? ContentResult::Damaged : ContentResult::Parsed;
}

// A zone of +02'00' arrives from qpdf as -120 minutes and becomes an offset of 7200 seconds east.
QDateTime QMPDFParser::dateFromString(const QByteArray &bytes)
{
    QUtil::QPDFTime t;
    try {
        // The prefix is required here, whatever qpdf itself would accept.
        if (!bytes.startsWith("D:") || !QUtil::pdf_time_to_qpdf_time(bytes.toStdString(), &t))
            return {};
    } catch (const std::exception &) {
        return {};
    }
    QDate date(t.year, t.month, t.day);
    QTime time(t.hour, t.minute, t.second);
    // Rejects days and hours that do not exist, and zones more than a day away from UTC.
    if (!date.isValid() || !time.isValid() || std::abs(t.tz_delta) > 24 * 60)
        return {};
    // qpdf counts the zone in minutes west of UTC.
    return QDateTime(date, time, QTimeZone(-t.tz_delta * 60));
}

// Wraps the bytes in a qpdf string object for its conversion to UTF-8, which picks the encoding
// from the leading bytes.
QString QMPDFParser::textFromString(const QByteArray &bytes)
{
    try {
        return QString::fromStdString(QPDFObjectHandle::newString(bytes.toStdString()).getUTF8Value());
    } catch (const std::exception &) {
        return {};
    }
}

// The numbers keep the order of the array; the corners are not sorted here. One item that is not a
// finite number refuses the whole rectangle.
std::optional<std::array<double, 4>> QMPDFParser::rectangleNumbers(const QMPDFObjectRef &array)
{
    if (array.type() != QMPDFObjectRef::Type::Array || array.arrayCount() != 4)
        return std::nullopt;
    std::array<double, 4> v{};
    for (int i = 0; i < 4; ++i) {
        QMPDFObjectRef item = array.arrayItem(i);
        QMPDFObjectRef::Type t = item.type();
        // Checked by type because numberValue answers 0 for other objects, which would pass for a
        // real coordinate.
        if (t != QMPDFObjectRef::Type::Integer && t != QMPDFObjectRef::Type::Real)
            return std::nullopt;
        v[size_t(i)] = item.numberValue();
        if (!std::isfinite(v[size_t(i)]))
            return std::nullopt;
    }
    return v;
}
