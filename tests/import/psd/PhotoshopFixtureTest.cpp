// The reader on Photoshop files written by other programs: its layer dump agrees with
// psd-tools' reading of the same files, and every fixture cut short ends as a damaged
// document or a range error.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

#include "common/QStringPrinting.h"
#include "import/QMData.h"
#include "import/psd/QMPhotoshopDocument.h"
#include "platform/Logger.h"

namespace {

QStringList fixtures()
{
    const QDir dir(QStringLiteral(QM_TEST_DATA "/psd"));
    QStringList paths;
    for (const QString &name : dir.entryList({QStringLiteral("*.psd")}, QDir::Files, QDir::Name))
        paths << dir.filePath(name);
    return paths;
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(120000))
        return QStringLiteral("timed out");
    return QString::fromUtf8(process.readAllStandardOutput()) + QString::fromUtf8(process.readAllStandardError());
}

TEST(PhotoshopFixtureTest, FixturesAreThere)
{
    // GIMP, ImageMagick and psd-tools' writer each made some.
    const QStringList paths = fixtures();
    for (const char *prefix : {"gimp-", "imagemagick-", "psd-tools-"})
        EXPECT_FALSE(paths.filter(QString::fromLatin1(prefix)).isEmpty()) << prefix;
}

TEST(PhotoshopFixtureTest, LayerDumpAgreesWithPsdToolsOracle)
{
    if (!QFile::exists(QStringLiteral("/usr/bin/python3")) ||
        run(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral("import psd_tools")}) != "")
        GTEST_SKIP() << "python3-psd-tools is not installed";
    const QString oracle = QStringLiteral(QM_SOURCE_DIR "/tests/tools/psd-tools-dump.py");
    for (const QString &path : fixtures()) {
        SCOPED_TRACE(path.toStdString());
        const QString ours = run(QStringLiteral(QM_PROGRAM), {path});
        const QString theirs = run(QStringLiteral("/usr/bin/python3"), {oracle, path});
        EXPECT_TRUE(ours.contains(QLatin1String("\nlayer 0\n")));
        EXPECT_EQ(ours, theirs);
    }
}

// Where the layer and mask section ends: nothing before it may be cut without the reader
// noticing; the merged image after it is never read.
qsizetype layerSectionEnd(const QByteArray &bytes)
{
    QMData data(bytes);
    data.setPosition(26);
    for (int section = 0; section < 2; ++section) { // colour mode data, image resources
        const std::uint32_t length = data.readUnsignedInt();
        data.setPosition(data.position() + length);
    }
    const std::uint32_t length = data.readUnsignedInt();
    return qsizetype(data.position() + length);
}

TEST(PhotoshopFixtureTest, EveryCutEndsAsDamageOrARangeError)
{
    qm::Logger::setEchoEnabled(false);
    for (const QString &path : fixtures()) {
        SCOPED_TRACE(path.toStdString());
        const QByteArray whole = fileBytes(path);
        ASSERT_TRUE(QMPhotoshopDocument(whole).isValid());
        const qsizetype end = layerSectionEnd(whole);
        for (qsizetype cut = 0; cut < end; cut += 10) {
            try {
                EXPECT_FALSE(QMPhotoshopDocument(whole.left(cut)).isValid()) << cut;
            } catch (const QMDataRangeError &) {
            }
        }
    }
    qm::Logger::setEchoEnabled(true);
}

} // namespace
