// Prints what the Photoshop reader reads from a file: the header size, each layer's record
// fields, channels (with a digest of their decoded bytes) and additional information.
#include <cstdio>
#include <exception>

#include <QCryptographicHash>
#include <QFile>

#include "import/QMData.h"
#include "import/psd/QMPhotoshopDocument.h"
#include "platform/Logger.h"

namespace {

// The edges come out as top, left, bottom, right, not as x, y and a size.
QString rect(const QMPhotoshopRect &r)
{
    return QStringLiteral("%1 %2 %3 %4").arg(r.top).arg(r.left).arg(r.bottom).arg(r.right);
}

// Builds the whole text before anything is printed, so an exception on the way leaves none of it
// on stdout. Layers are numbered from 0 in the order getLayers gives them.
QString dump(const QMPhotoshopDocument &document)
{
    QString text = QStringLiteral("size %1 %2\n").arg(document.size().width).arg(document.size().height);
    int index = 0;
    for (const auto &layer : document.getLayers()) {
        text += QStringLiteral("layer %1\n").arg(index++);
        text += QStringLiteral("  name '%1'\n").arg(layer->name());
        text += QStringLiteral("  rect %1\n").arg(rect(layer->dimensions()));
        text += QStringLiteral("  blend '%1'\n").arg(layer->blendModeKey());
        text += QStringLiteral("  opacity %1\n").arg(layer->opacity());
        text += QStringLiteral("  clipping %1\n").arg(layer->clipping());
        text += QStringLiteral("  flags %1\n").arg(layer->flags());
        for (const auto &channel : layer->channels()) {
            // A channel without data prints "none" instead of the digest of zero bytes, which
            // keeps it apart from one whose data is empty.
            const QString digest = channel->hasData()
                                       ? QString::fromLatin1(
                                             QCryptographicHash::hash(channel->rawData(), QCryptographicHash::Md5)
                                                 .toHex())
                                       : QStringLiteral("none");
            text += QStringLiteral("  channel %1 %2 %3\n").arg(channel->channelID()).arg(channel->compression()).arg(digest);
        }
        // The value's text is appended after arg has run, so a "%1" inside it is not taken for a
        // place marker.
        for (const auto &[key, value] : layer->additionalInformation())
            text += QStringLiteral("  info '%1'\n    ").arg(key) + value.dump(4);
    }
    for (const auto &[identifier, image] : document.patterns()) {
        // Straight RGB (and alpha) bytes, row by row, as the planes came.
        QByteArray pixels;
        // Decides the bytes per pixel that go into the digest: a 2 by 2 image hashes 12 bytes when
        // its source is opaque and 16 otherwise.
        const bool alpha = !image.hasOpaqueSource();
        for (int y = 0; y < image.pixelsHigh(); ++y) {
            for (int x = 0; x < image.pixelsWide(); ++x) {
                // The pixel holds alpha in its top byte, then red, green and blue: 0x80FF4000
                // appends FF 40 00, then 80 when alpha is kept.
                const std::uint32_t p = qm::unpremultipliedPixel(image.pixelAt(x, y));
                pixels.append(char(p >> 16)).append(char(p >> 8)).append(char(p));
                if (alpha)
                    pixels.append(char(p >> 24));
            }
        }
        text += QStringLiteral("pattern '%1' %2 %3 %4\n")
                    .arg(identifier)
                    .arg(image.pixelsWide())
                    .arg(image.pixelsHigh())
                    .arg(QString::fromLatin1(QCryptographicHash::hash(pixels, QCryptographicHash::Md5).toHex()));
    }
    return text;
}

} // namespace

// Exit codes: 2 for a wrong argument count or a file that does not open, 1 for a damaged document
// or an exception, 0 otherwise.
int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s file.psd\n", argv[0]);
        return 2;
    }
    // Only the presence of the variable counts, so setting it to 0 also turns the echo on. This
    // comes before the document is built so that it already applies while the file is read.
    qm::Logger::setEchoEnabled(qEnvironmentVariableIsSet("QM_PSD_DUMP_LOG"));
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot open %s\n", argv[1]);
        return 2;
    }
    try {
        const QMPhotoshopDocument document(file.readAll());
        // Printed before the validity check, so a damaged document still shows what could be read
        // from it.
        std::fputs(qPrintable(dump(document)), stdout);
        if (!document.isValid()) {
            std::puts("Document appears to be damaged.");
            return 1;
        }
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s\n", error.what());
        std::puts("Unexpected error happened.");
        return 1;
    }
    return 0;
}
