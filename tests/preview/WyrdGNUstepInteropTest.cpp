/*
 * Checks keyed archives in both directions against a helper program that is compiled once for the
 * whole suite. One test archives values to files, has the program print what it reads and compares
 * the lines; the other has the program write archives and decodes them here. Both keep their files
 * in the suite's temporary folder and pass them to the same Python layout check. The suite setup
 * only records how the build went, and the setup of each test turns that into a skip, a failure or
 * a run.
 */
#include <algorithm>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "bytecode/INKBytecode.h"
#include "codegen/objc/GNUstepTestSupport.h"
#include "common/ExternalTool.h"
#include "platform/KeyedArchiver.h"
#include "preview/WyrdObjectDecoder.h"

// The payloads against another keyed archiver: tests/preview/wyrd_interop.m, the device's side
// built with GNUstep Base, unarchives ours with NSKeyedUnarchiver and archives the replies a
// device sends for our decoder; Python's plistlib checks the layout of both.
namespace {

using qm::ArchiveValue;

class WyrdGNUstepInteropTest : public testing::Test {
protected:
    // GoogleTest makes a new fixture object for each test, so the outcome is kept in statics.
    // There are three: s_program set means built, s_buildErrors set means the compiler failed, and
    // both empty means a tool or its flags were missing.
    static void SetUpTestSuite()
    {
        s_dir = new QTemporaryDir;
        QStringList flags = gnustep::objcFlags();
        const QByteArray libraries = qmtest::runTool("gnustep-config", {"--base-libs"});
        if (flags.isEmpty() || libraries.isNull())
            return;
        // simplified() also strips the newline that ends the tool's output, so the split yields
        // clean separate arguments for clang.
        flags << QM_SOURCE_DIR "/tests/preview/wyrd_interop.m" << "-o" << s_dir->filePath("wyrd_interop")
              << QString::fromLocal8Bit(libraries).simplified().split(' ', Qt::SkipEmptyParts);
        QString errors;
        // A null result counts as failure, an empty one does not, as a successful compile usually
        // prints nothing. The fallback text keeps s_buildErrors from staying empty, which SetUp
        // would take for missing tools and skip.
        if (qmtest::runTool("clang", flags, {}, &errors).isNull())
            s_buildErrors = errors.isEmpty() ? "clang failed" : errors;
        else
            s_program = s_dir->filePath("wyrd_interop");
    }
    static void TearDownTestSuite()
    {
        // Deleting the QTemporaryDir also removes the built program and the archives in it.
        delete s_dir;
        s_dir = nullptr;
    }
    void SetUp() override
    {
        // A missing tool skips the test, but a helper that does not compile fails it, so a broken
        // wyrd_interop.m is not hidden as a skip.
        if (s_program.isEmpty() && s_buildErrors.isEmpty())
            GTEST_SKIP() << "clang, gcc or GNUstep's development files are missing";
        ASSERT_TRUE(s_buildErrors.isEmpty()) << s_buildErrors.toStdString();
        if (!qmtest::hasTool("python3"))
            GTEST_SKIP() << "python3 is not installed";
    }

    // Runs plistlib over the archives: the archiver's name and version, a root in $top, the
    // null object first, and every reference inside the objects.
    static QString checkLayout(const QStringList &files)
    {
        const char *script = R"(
import plistlib, sys
def uids(value):
    if isinstance(value, plistlib.UID): yield value.data
    elif isinstance(value, dict):
        for v in value.values(): yield from uids(v)
    elif isinstance(value, list):
        for v in value: yield from uids(v)
for path in sys.argv[1:]:
    a = plistlib.load(open(path, 'rb'))
    assert a['$archiver'] == 'NSKeyedArchiver' and a['$version'] == 100000, path
    objects = a['$objects']
    assert objects[0] == '$null', path
    assert list(a['$top']) == ['root'] and isinstance(a['$top']['root'], plistlib.UID), path
    assert 0 < a['$top']['root'].data < len(objects), path
    assert all(0 <= u < len(objects) for u in uids(objects)), path
print('ok')
)";
        QString errors;
        // With -c, sys.argv[0] is "-c" itself, so the script's argv[1:] is exactly the file list.
        const QByteArray out = qmtest::runTool("python3", QStringList{"-c", script} + files, {}, &errors);
        // A failed assert ends the script before it prints ok, so the caller gets the error text;
        // an empty string means that each file passed.
        return out.trimmed() == "ok" ? QString() : errors;
    }

    static QTemporaryDir *s_dir;
    static QString s_program;
    static QString s_buildErrors;
};

QTemporaryDir *WyrdGNUstepInteropTest::s_dir = nullptr;
QString WyrdGNUstepInteropTest::s_program;
QString WyrdGNUstepInteropTest::s_buildErrors;

TEST_F(WyrdGNUstepInteropTest, NSKeyedUnarchiverReadsOurPayloads)
{
    INKBytecode::registerArchiveClasses();
    auto bytecode = std::make_shared<INKBytecode>(QByteArray::fromHex("0102ff00"));
    struct Case {
        ArchiveValue value;
        const char *expected;   // the program's text of what it unarchived
    };
    // The expected texts list dictionary keys alphabetically, not in the order given here, and
    // mark numbers with "double:", which tells them from booleans.
    const Case cases[] = {
        {ArchiveValue::dictionary({{"messageType", "update"},
                                   {"scale", 2.5},
                                   {"flag", true},
                                   {"nothing", ArchiveValue::null()},
                                   {"size", qm::Size{320, 480}},
                                   {"names", ArchiveValue::strings({"a", "b"})},
                                   {"symbols", ArchiveValue::array({bytecode, ArchiveValue::null()})}}),
         R"({"flag": true, "messageType": "update", "names": ["a", "b"], "nothing": null, "scale": double:2.5, )"
         R"("size": size:320x480, "symbols": [INKBytecode(0102ff00), null]})"},
        {ArchiveValue("hello"), R"("hello")"},
        {ArchiveValue(-0.125), "double:-0.125"},
        {ArchiveValue(false), "false"},
        {ArchiveValue::null(), "null"},
        {ArchiveValue(qm::Size{0.5, 1e6}), "size:0.5x1e+06"},
        {ArchiveValue::array({ArchiveValue::dictionary({}), ArchiveValue::array({}), "Grüße ✓"}), R"([{}, [], "Grüße ✓"])"},
        {ArchiveValue::dictionary({{"hello", ArchiveValue::dictionary({{"nested", true}})}}), R"({"hello": {"nested": true}})"},
    };
    QStringList files;
    QStringList expected;
    for (const Case &c : cases) {
        const QString path = s_dir->filePath(QString("payload_%1.archive").arg(files.size()));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The QFile goes out of scope at the end of each pass, which flushes and closes it before
        // the program reads the path.
        file.write(qm::KeyedArchiver::archivedDataWithRootObject(c.value));
        files << path;
        expected << QString::fromUtf8(c.expected);
    }
    QString errors;
    const QByteArray out = qmtest::runTool(s_program, QStringList{"read"} + files, {}, &errors);
    ASSERT_FALSE(out.isNull()) << errors.toStdString();
    const QStringList lines = QString::fromUtf8(out).split('\n', Qt::SkipEmptyParts);
    // The program prints one line per file, in argument order. This must stop the test on a
    // mismatch, because the loop below indexes both lists with the same i.
    ASSERT_EQ(lines.size(), expected.size()) << out.toStdString();
    for (int i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines[i], expected[i]) << i;
    EXPECT_EQ(checkLayout(files), QString());
}

// Dictionaries of the device come in its own key order.
ArchiveValue::Dictionary sorted(ArchiveValue::Dictionary pairs)
{
    // Applied to both the decoded and the expected pairs, so that equality depends on their
    // content and not on their order. The list is taken by value, which leaves the caller's
    // unchanged.
    std::sort(pairs.begin(), pairs.end(),
              [](const auto &a, const auto &b) { return a.first.toString() < b.first.toString(); });
    return pairs;
}

TEST_F(WyrdGNUstepInteropTest, OurDecoderReadsTheDevicesReplies)
{
    const QString folder = s_dir->filePath("replies");
    ASSERT_TRUE(QDir().mkpath(folder));
    QString errors;
    ASSERT_FALSE(qmtest::runTool(s_program, {"write", folder}, {}, &errors).isNull()) << errors.toStdString();
    // Uses EXPECT because a fatal ASSERT returns without a value, which a lambda returning
    // ArchiveValue cannot do. On failure it yields a default ArchiveValue, so the test goes on
    // without reading an empty optional.
    auto decode = [&](const char *name) {
        QFile file(folder + "/" + name + ".archive");
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
        QString error;
        auto object = WyrdObjectDecoder::decodeObject(file.readAll(), &error);
        EXPECT_TRUE(object) << name << ": " << error.toStdString();
        return object.value_or(ArchiveValue());
    };
    // With a single key there is no order to even out, so this reply is compared directly.
    EXPECT_EQ(decode("update_done"), ArchiveValue::dictionary({{"messageType", "update done"}}));
    EXPECT_EQ(decode("unknown_stylebook"), ArchiveValue("unknown stylebook"));
    const ArchiveValue info = decode("device_info");
    // Fatal, so that toDictionary() below is reached only for a dictionary.
    ASSERT_EQ(info.kind(), ArchiveValue::Kind::Dictionary);
    EXPECT_EQ(sorted(info.toDictionary()),
              sorted({{"name", "Device"},
                      {"screenSize", qm::Size{320, 480}},
                      {"scale", 2.0},
                      {"retina", true},
                      {"list", ArchiveValue::array({"a", ArchiveValue::null()})}}));
    EXPECT_EQ(checkLayout({folder + "/update_done.archive", folder + "/unknown_stylebook.archive",
                           folder + "/device_info.archive"}),
              QString());
}

} // namespace
