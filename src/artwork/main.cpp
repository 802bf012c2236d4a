// Writes the program's and the document's icons into an icon theme folder, at every size of
// the hicolor theme: <folder>/<n>x<n>/apps/<name>.png and <folder>/<n>x<n>/mimetypes/<type>.png.
// The build runs it; the installation copies the folder.
#include <cstdio>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include "artwork/QMApplicationIcons.h"

namespace {

bool writeIcon(const qm::Image &image, const QString &path)
{
    qm::ImageError error;
    const QByteArray data = image.encode(qm::ImageFileType::PNG, {}, &error);
    QFile file(path);
    if (data.isEmpty() || !QDir().mkpath(QFileInfo(path).absolutePath()) || !file.open(QIODevice::WriteOnly)
        || file.write(data) != data.size()) {
        std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(path), qPrintable(error.message));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <theme folder> <application icon name> <document icon name>\n", argv[0]);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const QString application = QString::fromLocal8Bit(argv[2]), document = QString::fromLocal8Bit(argv[3]);
    for (const int size : QMApplicationIcons::themeSizes()) {
        const QString sized = QStringLiteral("%1/%2x%2/").arg(folder).arg(size);
        if (!writeIcon(QMApplicationIcons::applicationIcon(size), sized + QStringLiteral("apps/") + application + QStringLiteral(".png"))
            || !writeIcon(QMApplicationIcons::documentIcon(size),
                          sized + QStringLiteral("mimetypes/") + document + QStringLiteral(".png")))
            return 1;
    }
    return 0;
}
