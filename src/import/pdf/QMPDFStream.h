#pragma once

#include <memory>

#include <QByteArray>
#include <QString>

#include "import/pdf/QMPDFObject.h"
#include "import/pdf/QMPDFParser.h"

// A PDF stream with its bridged dictionary. The data is decoded once, on first use, through
// the parser's capped pipeline; JPEG and JPEG 2000 data stays encoded (isJPEG).
class QMPDFStream {
public:
    // The bridge makes streams with their dictionary already converted.
    QMPDFStream(QMPDFObjectRef underlying, QMPDFDictionary dictionary);
    // Converts the stream's dictionary itself; nothing for an object that is not a stream.
    static std::shared_ptr<QMPDFStream> streamWithUnderlying(const QMPDFObjectRef &underlying);

    // A reader that knows the most it needs sets it before the first use (it never raises the
    // parser's cap); data past it makes the stream dataless.
    void setDataLimit(qint64 bytes);
    // Empty when the stream could not be decoded (hasData says so).
    const QByteArray &data();
    bool hasData();
    bool isJPEG();
    // The data as Latin-1 text; null for JPEG data.
    QString string();

    const QMPDFDictionary &dictionary() const { return m_dictionary; }
    QMPDFObject resources() const;
    QMPDFObjectRef resourcesRef() const;
    const QMPDFObjectRef &underlying() const { return m_underlying; }

private:
    void loadDataLazily();

    QMPDFObjectRef m_underlying;
    QMPDFDictionary m_dictionary;
    qint64 m_limit;
    bool m_loaded = false;
    bool m_hasData = false;
    bool m_isJPEG = false;
    QByteArray m_data;
};
