// ToUnicode CMaps from outside: the input parsed as a CMap, then its first bytes decoded with it.
#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include "import/pdf/QMPDFUnicodeMap.h"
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
    const auto encoding = QMPDFTextEncoding(size ? data[0] % 3 : 0);
    auto map = QMPDFUnicodeMap::unicodeMapWithEncoding(encoding, QString::fromLatin1(bytes));
    (void)map->stringFromData(bytes.left(64));
    (void)map->description();
    return 0;
}
