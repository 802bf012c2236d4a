// Photoshop documents from outside: the reader reads them whole, every channel and pattern
// decoded, or stops with a damaged document or a range error, in bounded memory.
#include <QByteArray>
#include <QtGlobal>

#include "import/QMData.h"
#include "import/psd/QMPhotoshopDocument.h"
#include "platform/Logger.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    qm::Logger::setEchoEnabled(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        const QMPhotoshopDocument document(bytes);
        for (const auto &layer : document.getLayers()) {
            // Decoded planes are never larger than the rectangle they were decoded for.
            for (const auto &channel : layer->channels()) {
                if (channel->compression() != 1 || !channel->hasData())
                    continue;
                const bool mask = channel->channelID() == -2;
                const std::uint64_t plane = mask ? layer->maskWidth() * layer->maskHeight() : layer->width() * layer->height();
                if (std::uint64_t(channel->rawData().size()) != plane)
                    __builtin_trap();
            }
            if (layer->name().isNull())
                __builtin_trap();
        }
        for (const auto &[identifier, image] : document.patterns())
            if (image.isNull())
                __builtin_trap();
    } catch (const QMDataRangeError &) {
    }
    return 0;
}
