// Bitmap decoding of outside data (documents, pasteboard, imported files).
#include <QByteArray>
#include <QtGlobal>

#include "platform/Image.h"

// Silences Qt's messages once, then decodes each input as a bitmap at scale 1. A null image is an
// accepted outcome, and only a decoded one is asked for its opacity and size.
extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    qm::ImageError error;
    const qm::Image image =
        qm::Image::decode(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)), 1, &error);
    if (!image.isNull()) {
        (void)image.isOpaque();
        (void)image.size();
    }
    return 0;
}
