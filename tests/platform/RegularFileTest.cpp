/*
 * Checks that text written to disk slice by slice yields the same bytes as encoding it in one go
 * with Qt. Each case goes out first as header and text, then as header, a file already written and
 * header again, so both string and file pieces pass through the atomic writer. The last test
 * offers a destination that is not a regular file and expects a refusal that names the path.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include "platform/RegularFile.h"

using qm::RegularFile;

namespace {

// QString's fill constructor repeats a single UTF-16 unit, which is not enough for a surrogate
// pair, so the unit is appended as a whole each time.
QString repeatedText(QStringView unit, qsizetype count)
{
    QString text;
    for (qsizetype i = 0; i < count; ++i)
        text += unit;
    return text;
}

} // namespace

// Written a slice at a time, texts read back as the one encoding of them joined, whatever lands
// on a slice's edge: pairs, lone halves, multi-byte characters.
TEST(RegularFileTest, Utf8WritingMatchesTheWholeEncoding)
{
    // The cases are built from the slice length, so they keep hitting the edge if that length
    // changes.
    const qsizetype n = RegularFile::kUtf8SliceLength;
    const QString pair = QString::fromUcs4(U"\U0001F600");
    // The two halves of the pair above. Alone, neither has a valid UTF-8 form, so the expected
    // bytes are whatever Qt's converter puts in its place.
    const QString high(QChar(0xD83D)), low(QChar(0xDE00));
    const auto filler = [](qsizetype count) { return QString(count, QLatin1Char('a')); };
    // After n - 1 filler characters the pair's high half is the last unit of the first slice and
    // its low half the first of the next; after n - 2 the pair ends exactly on the edge. A high
    // half followed by filler must not be held back as if its partner were still to come.
    const struct {
        const char *what;
        QString text;
    } cases[] = {
        {"empty", QString()},
        {"shorter than a slice", QStringLiteral("hello\n")},
        {"pair across the edge", filler(n - 1) + pair + filler(10)},
        {"pair ending on the edge", filler(n - 2) + pair + filler(10)},
        {"lone high half before the edge", filler(n - 1) + high + filler(n)},
        {"lone high half last", filler(n - 1) + high},
        {"lone low half after the edge", filler(n) + low + QStringLiteral("b")},
        {"two-byte characters throughout", QString(3 * n + 7, QChar(0x00E9)) + pair},
        {"pairs throughout at an odd offset", QStringLiteral("x") + repeatedText(pair, n + 3)},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("text.m"));
    const QString header = QStringLiteral("//// header\n\n");
    for (const auto &c : cases) {
        QString error;
        ASSERT_TRUE(RegularFile::writeUtf8Atomically(path, {header, c.text}, &error)) << c.what << ": "
                                                                                     << error.toStdString();
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // Comparing inside EXPECT_TRUE makes a failure print the case's name instead of several
        // slices of bytes.
        EXPECT_TRUE(file.readAll() == (header + c.text).toUtf8()) << c.what;

        // The same text written out earlier and copied in whole as a file piece, from its start.
        QTemporaryFile earlier(dir.filePath(QStringLiteral("earlier-XXXXXX")));
        ASSERT_TRUE(earlier.open());
        ASSERT_TRUE(RegularFile::writeUtf8(earlier, c.text));
        // The file piece is passed while still open, with no flush or rewind here after the
        // writing.
        ASSERT_TRUE(RegularFile::writeUtf8Atomically(path, {header, &earlier, header}, &error)) << c.what;
        QFile joined(path);
        ASSERT_TRUE(joined.open(QIODevice::ReadOnly));
        EXPECT_TRUE(joined.readAll() == (header + c.text + header).toUtf8()) << c.what;
    }
}

// A destination that may not be replaced keeps what it holds.
TEST(RegularFileTest, Utf8WritingRefusesWhatMayNotBeReplaced)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString error;
    // The temporary directory itself is the destination: it exists but cannot be replaced by a
    // file.
    EXPECT_FALSE(RegularFile::writeUtf8Atomically(dir.path(), {u"text"}, &error));
    EXPECT_TRUE(error.startsWith(dir.path() + QStringLiteral(": "))) << error.toStdString();
    EXPECT_TRUE(error.endsWith(QStringLiteral("not a regular file"))) << error.toStdString();
}
