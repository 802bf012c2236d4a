// Image dictionaries with their samples: a header of eight bytes picks the size, bits, colour
// space, Decode, colour key and stencil flag; the rest is the data.
#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include "import/pdf/QMPDFImage.h"
#include "import/pdf/QMPDFObject.h"
#include "platform/Logger.h"

// Builds an image dictionary from the eight header bytes and passes it, with the remaining bytes
// as samples, to the image decoder, then to the expander of inline dictionaries. The header fields
// are picked independently, so contradictory combinations occur, such as a stencil mask that also
// has a colour space.
extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    qm::Logger::setEchoEnabled(false);
    return 0;
}

namespace {

QMPDFObject fuzzNumbers(std::initializer_list<double> values)
{
    QMPDFArray array;
    for (double v : values)
        array.push_back(QMPDFObject::real(v));
    return QMPDFObject::array(std::move(array));
}

QMPDFObject fuzzName(const char *name)
{
    return QMPDFObject::string(QString::fromLatin1(name));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size)
{
    // Exactly eight bytes is enough: the image then has a dictionary but no samples.
    if (size < 8)
        return 0;
    const uint8_t flags = bytes[0];
    QMPDFDictionary d;
    // The low byte comes first: bytes 44 and 1 give 44 + 256 = 300. The range is 0 to 65535, so
    // zero sizes occur, as do sizes far beyond the data supplied.
    d[QStringLiteral("Width")] = QMPDFObject::integer(bytes[1] | bytes[2] << 8);
    d[QStringLiteral("Height")] = QMPDFObject::integer(bytes[3] | bytes[4] << 8);
    // Gives 0 to 19, so depths that PDF does not allow, such as 0 or 3, are tried too.
    d[QStringLiteral("BitsPerComponent")] = QMPDFObject::integer(bytes[5] % 20);
    const QByteArray data(reinterpret_cast<const char *>(bytes + 8), qsizetype(size - 8));
    switch (bytes[6] % 8) {
    case 0: d[QStringLiteral("ColorSpace")] = fuzzName("DeviceGray"); break;
    case 1: d[QStringLiteral("ColorSpace")] = fuzzName("DeviceRGB"); break;
    case 2: d[QStringLiteral("ColorSpace")] = fuzzName("DeviceCMYK"); break;
    case 3:
        // Byte 7 is the highest index, and the table is at most the first 48 sample bytes, enough
        // for 16 RGB entries. An index limit of 255 would need 768, so short tables are common.
        d[QStringLiteral("ColorSpace")] = QMPDFObject::array(
            {fuzzName("Indexed"), fuzzName("DeviceRGB"), QMPDFObject::integer(bytes[7]), QMPDFObject::data(data.left(48))});
        break;
    case 4: d[QStringLiteral("ColorSpace")] = QMPDFObject::array({fuzzName("Lab"), QMPDFObject::dictionary({})}); break;
    case 5:
        d[QStringLiteral("ColorSpace")] = QMPDFObject::array(
            {fuzzName("Separation"), fuzzName("Spot"), fuzzName("DeviceCMYK"), QMPDFObject::null()});
        break;
    case 6: d[QStringLiteral("ColorSpace")] = fuzzName("Pattern"); break;
    default: break;
    }
    if (flags & 1)
        d[QStringLiteral("ImageMask")] = QMPDFObject::integer(1);
    // These are four pairs: a reversed one, a narrowed one, one far outside 0 to 1, and another
    // reversed one. Images with fewer than four components get more pairs than they need.
    if (flags & 2)
        d[QStringLiteral("Decode")] = fuzzNumbers({1, 0, 0.25, 0.75, -3, 300, 1, 0});
    if (flags & 4)
        d[QStringLiteral("Mask")] = fuzzNumbers({0, double(bytes[7]), 3, 9, 0, 255, 100, 0});
    (void)QMPDFImage::imageFromData(data, flags & 8, d, nullptr);
    (void)QMPDFImage::expandedInlineImageDictionary(d);
    return 0;
}
