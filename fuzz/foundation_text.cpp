// Text from outside (names, imported text, colour strings, embedded base64) through the
// string, colour and base64 additions. Crashes, sanitizer reports and broken round trips
// are failures.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <QString>

#include "foundation/Base64.h"
#include "foundation/ColorAdditions.h"
#include "foundation/StringAdditions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));

    // Base64 both ways: decoding anything is fine; encoding must read back.
    const QByteArray decoded = qm::QMBase64Decode(bytes.constData(), bytes.size());
    if (decoded.size() > (bytes.size() + 3) / 4 * 3)
        abort();
    for (bool lines : {false, true}) {
        const QByteArray encoded = qm::QMBase64Encode(bytes.constData(), bytes.size(), lines);
        if (qm::QMBase64Decode(encoded.constData(), encoded.size()) != bytes)
            abort();
    }

    // The bytes as UTF-16 units (lone surrogates included) and as UTF-8.
    QString text(qsizetype(size / 2), Qt::Uninitialized);
    if (size / 2)
        std::memcpy(text.data(), data, size / 2 * 2);
    for (const QString &s : {text, QString::fromUtf8(bytes)}) {
        qm::identifierString(s);
        qm::isValidIdentifier(s);
        qm::unidentifierString(s);
        qm::pluralizedString(s);
        qm::sanitizedLiteralStringForObjectiveC(s);
        qm::sanitizedLiteralStringForSwift(s);
        qm::sanitizedLiteralStringForCSharp(s);
        qm::sanitizedLiteralStringForJavaScript(s);
        // Markup never carries characters XML cannot hold.
        for (const QString &markup : {qm::sanitizedLiteralStringForHTML(s), qm::sanitizedLiteralStringForSVG(s)})
            for (qsizetype i = 0; i < markup.size(); ++i) {
                const char16_t c = markup.at(i).unicode();
                if (c < 0x20 && c != 9 && c != 10 && c != 13)
                    abort();
            }
        qm::containsReferenceToAngleOrRotation(s);
        qm::hexadecimalToDecimal(s);
        qm::isValidEmailAddress(s);
        qm::stringEncodedForURL(s);
        qm::colorWithHexRGBAColor(s);
        qm::rgbHexForHTMLColorName(s);
        qm::stringByPaddingToLeftToLength(s, s.size() % 300, s.left(3), qsizetype(size) - 7);
        std::optional<qm::StringRange> r1, r2;
        const QString a = s.left(s.size() / 2), b = s.mid(s.size() / 2);
        qm::getLongestUncommonInnerRangesOfString1(a, b, &r1, &r2);
        if (!r1 || !r2)
            abort();
        QString patched = a;
        patched.replace(r1->location, r1->length, b.mid(r2->location, r2->length));
        if (patched != b)
            abort();
    }
    return 0;
}
