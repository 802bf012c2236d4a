// The reader on Photoshop files written by other programs: its layer dump agrees with
// psd-tools' reading of the same files, and every fixture cut short ends as a damaged
// document or a range error.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "common/QStringPrinting.h"
#include "import/QMData.h"
#include "import/psd/PSDTestWriter.h"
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

// Hand-made files of what real ones carry, read as psd-tools reads them.
TEST(PhotoshopFixtureTest, WrittenFilesDumpAsPsdToolsReadsThem)
{
    if (!QFile::exists(QStringLiteral("/usr/bin/python3")) ||
        run(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral("import psd_tools")}) != "")
        GTEST_SKIP() << "python3-psd-tools is not installed";
    // A layer with a user mask (-2) and a real user mask (-3), each of its own rectangle.
    PSDLayer masked;
    masked.bottom = masked.right = 16;
    for (int id : {-1, 0, 1, 2})
        masked.channels.push_back({id, PSDBytes().u16(0).raw(QByteArray(256, char(40 * (id + 2)))).b});
    masked.mask = PSDBytes().rect(4, 2, 12, 10).u8(0).u8(0).u8(0).u8(0).rect(1, 3, 3, 15).b;
    masked.channels.push_back({-2, PSDBytes().u16(0).raw(QByteArray(64, char(200))).b});
    masked.channels.push_back({-3, PSDBytes().u16(1).u16(13).u16(2).u8(11).raw(QByteArray(12, char(90))).u8(-11).u8(7).b});
    PSDDocument doc;
    doc.width = doc.height = 16;
    doc.layers = {masked};
    const struct {
        const char *what;
        PSDDocument doc;
    } cases[] = {{"a real user mask", doc}};
    const QTemporaryDir dir;
    const QString oracle = QStringLiteral(QM_SOURCE_DIR "/tests/tools/psd-tools-dump.py");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = dir.filePath(QStringLiteral("written.psd"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(psdDocument(c.doc) + PSDBytes().u16(0).raw(QByteArray(c.doc.width * c.doc.height * 3, '\0')).b);
        file.close();
        const QString ours = run(QStringLiteral(QM_PROGRAM), {path});
        EXPECT_TRUE(ours.contains(QLatin1String("\n  channel -3 1 ")));
        EXPECT_EQ(ours, run(QStringLiteral("/usr/bin/python3"), {oracle, path}));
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
