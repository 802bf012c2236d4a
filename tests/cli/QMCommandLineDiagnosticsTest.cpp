// What libraries write to standard error during a run: held up to the bound, never making a
// writer wait, and standard error working as before once the run is over.
#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

#include <QByteArray>
#include <QTemporaryFile>
#include <gtest/gtest.h>

#include "cli/QMCommandLineDiagnostics.h"

namespace {

QByteArray pattern(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char('a' + i % 26);
    return bytes;
}

TEST(CommandLineDiagnosticsTest, HoldsStandardErrorUpToItsBoundWithoutMakingWritersWait)
{
    constexpr qsizetype kBound = QMCommandLineDiagnostics::kMaximumOutputBytes;
    const struct {
        const char *name;
        qsizetype written;
        QByteArray note;
    } rows[] = {
        {"a few lines", 300, ""},
        {"beyond the bound", kBound + 5000, "(5000 more bytes of output left out)\n"},
        // Far more than the pipe holds: the writes it refuses are lost, not waited on.
        {"beyond the pipe", 3 * QMCommandLineDiagnostics::kPipeCapacity, " or more bytes of output left out)\n"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        QTemporaryFile captured;
        ASSERT_TRUE(captured.open());
        std::fflush(stderr);
        const int original = ::dup(STDERR_FILENO);
        ASSERT_GE(::dup2(captured.handle(), STDERR_FILENO), 0);

        const QByteArray written = pattern(row.written);
        {
            QMCommandLineDiagnostics held;
            // Through stdio, as the libraries write.
            for (qsizetype at = 0; at < written.size(); at += 4096)
                std::fwrite(written.constData() + at, 1, size_t(qMin<qsizetype>(4096, written.size() - at)), stderr);
            held.release();
        }
        std::fputs("after the run\n", stderr);
        std::fflush(stderr);
        ::dup2(original, STDERR_FILENO);
        ::close(original);

        captured.seek(0);
        const QByteArray output = captured.readAll();
        const QByteArray kept = written.left(kBound);
        ASSERT_TRUE(output.startsWith(kept)) << output.left(200).constData();
        const QByteArray rest = output.mid(kept.size());
        EXPECT_TRUE(rest.endsWith(row.note + "after the run\n")) << rest.constData();
        if (row.note.startsWith('(') || row.note.isEmpty()) {
            EXPECT_EQ(rest, row.note + "after the run\n");
        }
    }
}

// A warning said many times over prints once with its count; a huge one prints one bounded line.
TEST(CommandLineDiagnosticsTest, RepeatedMessagesAreCountedAndLongOnesCut)
{
    QTemporaryFile captured;
    ASSERT_TRUE(captured.open());
    std::fflush(stderr);
    const int original = ::dup(STDERR_FILENO);
    ASSERT_GE(::dup2(captured.handle(), STDERR_FILENO), 0);
    {
        QMCommandLineDiagnostics held;
        for (int i = 0; i < 500; ++i)
            qWarning("Shading function: parts left out");
        qWarning("%s", pattern(80000).constData());
        qWarning("the last one");
        held.release();
    }
    std::fflush(stderr);
    ::dup2(original, STDERR_FILENO);
    ::close(original);
    captured.seek(0);
    const QList<QByteArray> lines = captured.readAll().split('\n');
    ASSERT_EQ(lines.size(), 4) << lines.join('|').left(300).constData();
    EXPECT_EQ(lines[0], "Shading function: parts left out (500 times)");
    EXPECT_TRUE(lines[1].startsWith(pattern(QMCommandLineDiagnostics::kMaximumMessageLength)));
    EXPECT_TRUE(lines[1].endsWith("… (80000 characters)")) << lines[1].right(60).constData();
    EXPECT_LT(lines[1].size(), QMCommandLineDiagnostics::kMaximumMessageLength + 100);
    EXPECT_EQ(lines[2], "the last one");
    EXPECT_EQ(lines[3], "");
}

} // namespace
