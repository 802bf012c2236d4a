/*
 * Decodes a PDF stream's bytes on demand and answers later questions from the kept result. The
 * accessors data, hasData, isJPEG and string go through loadDataLazily, so a limit has an effect
 * when it is set before the first of them runs. Resources come from the dictionary and need no
 * decoding.
 */
#include "import/pdf/QMPDFStream.h"

#include "import/pdf/QMPDFBridge.h"
#include "import/pdf/QMPDFParser.h"

QMPDFStream::QMPDFStream(QMPDFObjectRef underlying, QMPDFDictionary dictionary)
    : m_underlying(std::move(underlying)), m_dictionary(std::move(dictionary)),
      m_limit(QMPDFParser::kMaxStreamDataSize)
{
}

std::shared_ptr<QMPDFStream> QMPDFStream::streamWithUnderlying(const QMPDFObjectRef &underlying)
{
    if (underlying.type() != QMPDFObjectRef::Type::Stream)
        return nullptr;
    return QMPDFBridge::bridgeObject(underlying).toStream();
}

void QMPDFStream::setDataLimit(qint64 bytes)
{
    m_limit = std::min(bytes, QMPDFParser::kMaxStreamDataSize);
}

void QMPDFStream::loadDataLazily()
{
    if (m_loaded)
        return;
    // Set before decoding, so a stream that fails is not decoded and logged again by the next
    // accessor.
    m_loaded = true;
    QMPDFParser::StreamFormat format = QMPDFParser::StreamFormat::Raw;
    std::optional<QByteArray> bytes = QMPDFParser::streamData(m_underlying, m_limit, &format);
    if (!bytes) {
        QMPDFLogImportError(QStringLiteral("Cannot read stream data."));
        return;
    }
    m_hasData = true;
    m_isJPEG = format != QMPDFParser::StreamFormat::Raw;
    m_data = std::move(*bytes);
}

const QByteArray &QMPDFStream::data()
{
    loadDataLazily();
    return m_data;
}

bool QMPDFStream::hasData()
{
    loadDataLazily();
    return m_hasData;
}

bool QMPDFStream::isJPEG()
{
    loadDataLazily();
    return m_isJPEG;
}

QString QMPDFStream::string()
{
    loadDataLazily();
    if (m_isJPEG || !m_hasData)
        return {};
    return QString::fromLatin1(m_data);
}

QMPDFObject QMPDFStream::resources() const
{
    auto it = m_dictionary.find(QStringLiteral("Resources"));
    return it == m_dictionary.end() ? QMPDFObject() : it->second;
}

QMPDFObjectRef QMPDFStream::resourcesRef() const
{
    // Reads the unconverted dictionary and gives a default reference for anything but a
    // dictionary, while resources() hands back whatever object is stored under the key.
    QMPDFObjectRef r = m_underlying.streamDictionary().dictionaryValue("Resources");
    return r.type() == QMPDFObjectRef::Type::Dictionary ? r : QMPDFObjectRef();
}
