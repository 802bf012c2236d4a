/*
 * Checks that exporters survive being archived and read back, alone and as part of a canvas, and
 * that damaged or incomplete archives decode to harmless values. Objects pass through
 * KeyedArchiver and KeyedUnarchiver, while Python scripts look at the archive between the two or
 * change it. In the scripts r is the archive's root object and o its table of objects, in which
 * r's references are looked up. The expected class names, keys and defaults describe the stored
 * format, so changing them affects documents already saved.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "ExportTestSupport.h"
#include "common/KeyedArchivePython.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"

namespace {

class CanvasExporterArchiveTest : public ExportTest {
protected:
    static QByteArray archived(const std::shared_ptr<qm::Archivable> &object)
    {
        return qm::KeyedArchiver::archivedDataWithRootObject(qm::ArchiveValue(object));
    }
    // With rewrite set, the result holds one changed archive per script, each made from the same
    // data. Without it, the result is what the script printed.
    static QList<QByteArray> pythonEach(const QByteArray &data, const QStringList &scripts, bool rewrite = true)
    {
        return qmtest::pythonEachOnArchive(data, scripts, rewrite);
    }
    static QByteArray python(const QByteArray &data, const QString &script, bool rewrite = true)
    {
        // value(0) gives an empty array when no result came back, where indexing would be out of
        // range.
        return pythonEach(data, {script}, rewrite).value(0);
    }
    static std::shared_ptr<QMCanvasExporter> decoded(const QByteArray &data)
    {
        return qm::KeyedUnarchiver::unarchiveObjectWithData(data).toObjectOfClass<QMCanvasExporter>();
    }
};

} // namespace

TEST_F(CanvasExporterArchiveTest, EveryKindRoundTripsAndReadsAsAPlainKeyedArchive)
{
    const std::shared_ptr<QMCanvasExporter> exporters[] = {
        exporter<QMCanvasExporterPNG>(QStringLiteral("@2x"), 2),
        exporter<QMCanvasExporterTIFF>(QStringLiteral("-print"), 300, 1),
        exporter<QMCanvasExporterGIF>(QStringLiteral(""), 1.5),
        exporter<QMCanvasExporterPDF>(QStringLiteral("-vector"), 1),
        exporter<QMCanvasExporterSVG>(QStringLiteral(""), 1),
    };
    qm::ArchiveValue::Array all;
    for (const auto &e : exporters) {
        SCOPED_TRACE(e->archiveClassName().toStdString());
        const auto back = decoded(archived(e));
        ASSERT_NE(back, nullptr);
        EXPECT_TRUE(back->isEqualToExporter(*e));
        // Gathered into one array so that a single Python run can read all five.
        all.emplace_back(e);
    }
    // Python's plistlib reads the classes and keys as a keyed archive of the original platform.
    const QByteArray shown = python(qm::KeyedArchiver::archivedDataWithRootObject(qm::ArchiveValue::array(all)),
                                    QStringLiteral(R"(
for u in r['NS.objects']:
    e=o[u.data]; k=o[e['$class'].data]
    print(k['$classname'], k['$classes'], repr(o[e['suffix'].data]), e['size'], e['sizeType']))"),
                                    false);
    QStringList expected;
    for (const auto &e : exporters) {
        // PNG, TIFF and GIF have one more class in their chain than PDF and SVG, and the archive
        // lists the whole chain.
        const bool bitmap = std::dynamic_pointer_cast<QMCanvasExporterBitmap>(e) != nullptr;
        const QString chain = bitmap ? QStringLiteral("['%1', 'QMCanvasExporterBitmap', 'QMCanvasExporter', 'NSObject']")
                                     : QStringLiteral("['%1', 'QMCanvasExporter', 'NSObject']");
        // Python prints a stored double with its decimal, so 2 is expected as 2.0 and 300 as
        // 300.0. The quotes come from repr and make an empty suffix visible as ''.
        expected << QStringLiteral("%1 %2 '%3' %4 %5")
                        .arg(e->archiveClassName(), chain.arg(e->archiveClassName()), e->suffix())
                        .arg(e->size(), 0, 'f', 1)
                        .arg(e->sizeType());
    }
    EXPECT_EQ(QString::fromUtf8(shown).trimmed(), expected.join('\n'));
}

TEST_F(CanvasExporterArchiveTest, MissingKeysAndUnsafeSuffixesDecodeToNothing)
{
    const QByteArray data = archived(exporter<QMCanvasExporterPNG>(QStringLiteral("@3x"), 3, 1));
    // Each script starts from suffix "@3x", size 3 and size type 1. A missing number decodes to 0
    // and a missing suffix to null. Suffixes with a path separator, a control character or just
    // ".." are dropped like missing ones, while "-dark" shows that an ordinary replacement is
    // kept.
    const struct {
        const char *script;
        bool nullSuffix;
        double size;
        int sizeType;
    } cases[] = {
        {"del r['suffix']", true, 3, 1},
        {"del r['size']", false, 0, 1},
        {"del r['sizeType']", false, 3, 0},
        {"del r['suffix'], r['size'], r['sizeType']", true, 0, 0},
        {"o[r['suffix'].data]='/../../x'", true, 3, 1},
        {"o[r['suffix'].data]='a\\x1bb'", true, 3, 1},
        {"o[r['suffix'].data]='..'", true, 3, 1},
        {"o[r['suffix'].data]='-dark'", false, 3, 1},
    };
    QStringList scripts;
    for (const auto &c : cases)
        scripts << QString::fromUtf8(c.script);
    const QList<QByteArray> archives = pythonEach(data, scripts);
    // Fatal, because the loop below reads one archive for each case.
    ASSERT_EQ(archives.size(), scripts.size());
    QList<QByteArray> written;
    for (qsizetype i = 0; i < scripts.size(); ++i) {
        SCOPED_TRACE(cases[i].script);
        const auto back = decoded(archives[i]);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->suffix().isNull(), cases[i].nullSuffix);
        EXPECT_EQ(back->size(), cases[i].size);
        EXPECT_EQ(back->sizeType(), cases[i].sizeType);
        // Only the size decides here: the two cases without it are invalid, and a null suffix
        // alone does no harm.
        EXPECT_EQ(back->isValid(), cases[i].size > 0) << "a dropped suffix names like the empty one";
        written << archived(back);
    }
    // Written again, a dropped suffix stays away.
    EXPECT_EQ(python(written[0], QStringLiteral("print('suffix' in r)"), false).trimmed(), "False");
    // The second case lost only its size, so its suffix must still be written.
    EXPECT_EQ(python(written[1], QStringLiteral("print('suffix' in r)"), false).trimmed(), "True");
}

TEST_F(CanvasExporterArchiveTest, CanvasesDecodeRealExportersAndTheDefaultSetWithoutTheKey)
{
    // A new canvas exports one PNG at scale 1 without a suffix.
    ASSERT_EQ(canvas->exporters().size(), 1u);
    const auto *first = dynamic_cast<const QMCanvasExporterPNG *>(canvas->exporters()[0].get());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->suffix(), QString(""));
    // Needed beside the comparison above, because a null QString also compares equal to "".
    EXPECT_FALSE(first->suffix().isNull());
    EXPECT_EQ(first->size(), 1);
    EXPECT_EQ(first->sizeType(), 0);

    canvas->setExporters({exporter<QMCanvasExporterPDF>(QStringLiteral(""), 1),
                          exporter<QMCanvasExporterPNG>(QStringLiteral("@2x"), 2)});
    const QByteArray data = qm::KeyedArchiver::archivedDataWithRootObject(qm::ArchiveValue(canvas));
    const auto back = qm::KeyedUnarchiver::unarchiveObjectWithData(data).toObjectOfClass<QMCanvas>();
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->exporters().size(), 2u);
    EXPECT_NE(dynamic_cast<const QMCanvasExporterPDF *>(back->exporters()[0].get()), nullptr);
    // The cast to a reference throws if the second exporter has another type, so a changed order
    // fails the test here too.
    EXPECT_TRUE(dynamic_cast<const QMCanvasExporterPNG &>(*back->exporters()[1])
                    .isEqualToExporter(*exporter<QMCanvasExporterPNG>(QStringLiteral("@2x"), 2)));

    // Without the key the canvas falls back to the default set, one PNG at scale 1, and not to an
    // empty list. Archives that lack the key therefore still load with something to export.
    const auto withoutKey = qm::KeyedUnarchiver::unarchiveObjectWithData(python(data, "del r['exporters']"))
                                .toObjectOfClass<QMCanvas>();
    ASSERT_NE(withoutKey, nullptr);
    ASSERT_EQ(withoutKey->exporters().size(), 1u);
    EXPECT_TRUE(dynamic_cast<const QMCanvasExporterPNG &>(*withoutKey->exporters()[0])
                    .isEqualToExporter(*exporter<QMCanvasExporterPNG>(QStringLiteral(""), 1)));
}
