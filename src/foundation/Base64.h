#pragma once

#include <QByteArray>
#include <QString>

// Base64 with the standard alphabet and "=" padding. The encoder can break its output
// into lines of 64 characters (CR LF between lines, none after the last); the decoder is
// lenient: it skips every byte outside the alphabet, padding included, wherever it stands.
namespace qm {

// A null array when the output would not fit in memory; an empty, non-null array for no bytes.
QByteArray QMBase64Encode(const char *bytes, qsizetype length, bool separateLines);
// length -1: text is NUL-terminated. Never fails; an incomplete last group gives the whole
// bytes it holds.
QByteArray QMBase64Decode(const char *text, qsizetype length);

// Additions to data and strings
QString stringByEncodingDataAsBase64(const QByteArray &data);   // no line breaks
QString stringWithBase64EncodedData(const QByteArray &data);    // with line breaks
QByteArray dataUsingBase64Decoding(const QString &s);           // of the UTF-8 bytes up to the first NUL
QString stringByEncodingBase64(const QString &s);               // empty unless s is pure ASCII
QString stringByDecodingBase64(const QString &s);               // ASCII text up to the first NUL; empty when not ASCII

} // namespace qm
