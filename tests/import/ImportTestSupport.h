/*
 * Runs imports against a fresh document and records what an importer tells its delegate as lines
 * of text, so that a test can compare a whole run with a list of strings. A test writes its input
 * into the fixture's temporary folder, starts an import with a RecordingDelegate, runs the event
 * loop with finishImports and only then reads the messages, because imports are carried out from
 * that loop. ScriptedImporter replaces a real format with closures when the run itself is under
 * test. The picture helpers produce encoded image data as input.
 */
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

#include "common/QStringPrinting.h"
#include "document/QMCanvas.h"
#include "document/QMDesk.h"
#include "document/QMDocument.h"
#include "document/QMUndoManager.h"
#include "import/QMImportIssue.h"
#include "import/QMImportProgressController.h"
#include "import/QMImportSequence.h"
#include "import/QMImporter.h"
#include "import/QMImporterDelegate.h"
#include "library/QMImage.h"
#include "platform/Image.h"
#include "platform/NumberFormatter.h"
#include "platform/UserDefaults.h"
#include "platform/qt/QtImage.h"


namespace importtest {

inline QString number(double value)
{
    return QString::fromStdString(qm::NumberFormatter::shortest(value));
}

// The text lists x, y, width and height in that order. A null rectangle becomes a word, so an
// expected message can tell a missing box from four numbers.
inline QString rectText(const qm::Rect &r)
{
    if (r.isNull())
        return QStringLiteral("null");
    return QStringLiteral("{%1, %2, %3, %4}").arg(number(r.origin.x), number(r.origin.y), number(r.size.width),
                                                   number(r.size.height));
}

// Every message of the protocol as one line, in order.
class RecordingDelegate : public QMImporterDelegate {
public:
    std::vector<QString> messages;
    // The shared pointers keep these canvases alive for the test even if the document lets go of
    // them.
    std::vector<std::shared_ptr<QMCanvas>> finishedCanvases;
    // Each finish replaces this list, so it holds the issues of the latest import only.
    std::vector<QMImportIssue> lastIssues;
    // Nothing resets this after a failure, so a delegate used for a second import still holds the
    // failure of the first.
    std::optional<QMImportIssue> failure;
    std::shared_ptr<QMImage> image;
    // Answers to importShouldCancel, in turn; NO once they run out.
    std::vector<bool> cancelAnswers;
    // Turning this off drops the progress lines only; cancellation polls are still recorded.
    bool recordProgress = true;
    int endedSequences = 0;
    // The qualified call takes the limit from the base class. An unqualified one would reach the
    // override below, which returns this very field before it has a value. A test can set another
    // limit before it starts the import.
    std::size_t pageLimit = QMImporterDelegate::importPageLimit();

    void importWillStartSequence(unsigned count) override { add(QStringLiteral("willStartSequence %1").arg(count)); }
    std::size_t importPageLimit() const override { return pageLimit; }
    void importWillBeginWithType(const QString &type, const QString &title) override
    {
        add(QStringLiteral("willBegin %1|%2").arg(type, title));
    }
    void importCreatedCanvas(const std::shared_ptr<QMCanvas> &canvas) override
    {
        add(QStringLiteral("createdCanvas %1").arg(canvas->name()));
    }
    void importFinishedCanvas(const std::shared_ptr<QMCanvas> &canvas,
                              const std::vector<std::shared_ptr<QMGraphic>> &graphics, const qm::Rect &box) override
    {
        finishedCanvases.push_back(canvas);
        add(QStringLiteral("finishedCanvas %1 %2 %3").arg(canvas->name()).arg(graphics.size()).arg(rectText(box)));
    }
    bool importShouldCancel() override
    {
        // The poll is recorded before an answer is looked up, so polls can be counted without any
        // scripted answers. With {false, true} the first poll goes on, the second cancels, and
        // later ones go on again.
        add(QStringLiteral("shouldCancel"));
        if (cancelAnswers.empty())
            return false;
        const bool answer = cancelAnswers.front();
        cancelAnswers.erase(cancelAnswers.begin());
        return answer;
    }
    void importDidUpdateProgressTo(double progress, const QString &title) override
    {
        if (recordProgress)
            add(QStringLiteral("progress %1|%2").arg(number(progress), title));
    }
    void importResultedInImage(const std::shared_ptr<QMImage> &result, bool created) override
    {
        image = result;
        add(QStringLiteral("resultedInImage %1 %2").arg(result->name(), created ? "new" : "existing"));
    }
    void importFinishedWithIssues(const std::vector<QMImportIssue> &issues) override
    {
        lastIssues = issues;
        QStringList texts;
        for (const QMImportIssue &issue : issues)
            texts << issue.message();
        // Without issues the line ends in an empty pair of brackets, so a clean finish has a fixed
        // text to compare with.
        add(QStringLiteral("finishedWithIssues [%1]").arg(texts.join(QStringLiteral("; "))));
    }
    void importFailedWithIssue(const QMImportIssue &issue) override
    {
        failure = issue;
        add(QStringLiteral("failed %1: %2").arg(issue.type(), issue.message()));
    }
    void importDidCancel() override { add(QStringLiteral("didCancel")); }
    void importDidEndSequence() override
    {
        ++endedSequences;
        add(QStringLiteral("didEndSequence"));
    }
    // The messages without progress and cancellation polls.
    std::vector<QString> outcome() const
    {
        // Progress lines are dropped by prefix because numbers and titles follow the word, while
        // polls match as a whole, so didCancel is kept. The recorded messages themselves stay as
        // they are.
        std::vector<QString> kept;
        for (const QString &m : messages)
            if (!m.startsWith(QLatin1String("progress")) && m != QLatin1String("shouldCancel"))
                kept.push_back(m);
        return kept;
    }

private:
    void add(const QString &message) { messages.push_back(message); }
};

// An importer whose steps are closures, for driving the run and the placement.
class ScriptedImporter : public QMImporter {
public:
    using Block = std::function<bool(ScriptedImporter &)>;
    // In the initializer the outer importBlock is the member and the inner one the parameter,
    // which is moved from and must not be used in the body.
    ScriptedImporter(QMDocument &document, Block importBlock, QString title = QString())
        : QMImporter(QByteArray("scripted"), QStringLiteral("public.data"), document), importBlock(std::move(importBlock))
    {
        setTitle(title);
    }
    // The closures get the importer itself, so a setup step can still set drawingSize, wants or
    // originAtTop: the overrides below read these fields anew at each call. An empty setup block
    // is skipped.
    std::function<void(ScriptedImporter &)> setupBlock;
    // An empty block counts as an import that succeeded.
    Block importBlock;
    qm::Size drawingSize;
    bool wants = true;
    bool originAtTop = false;

    void setup() override
    {
        if (setupBlock)
            setupBlock(*this);
    }
    bool import() override { return importBlock ? importBlock(*this) : true; }
    qm::Size size() const override { return drawingSize; }
    bool wantsCanvas() const override { return wants; }
    bool hasOriginAtTop() const override { return originAtTop; }
};

// A fresh document with the standard importers, and the event loop to run imports in.
class ImportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Fresh defaults come first, so that the values registered next go into them and no
        // setting of an earlier test remains. The classes and importers are registered before the
        // document is made.
        qm::UserDefaults::setStandardUserDefaults(std::make_unique<qm::UserDefaults>());
        QMDocument::registerDefaults(qm::UserDefaults::standardUserDefaults());
        QMDocument::registerArchiveClasses();
        QMImporter::registerStandardImporters();
        document = QMDocument::makeDocument();
        // Both front() calls rely on a new document having a desk, and that desk a canvas.
        desk = document->desks().front();
        canvas = desk->canvases().front();
        QMUndoManager &undo = *document->undoManager();
        // Whatever making the document left in the open group is closed and then dropped, so the
        // undo history starts empty and a test's undo reaches only its own changes.
        undo.closeEventGroup();
        undo.removeAllActions();
        // A fatal failure in SetUp keeps the test body from running without a folder to write to.
        ASSERT_TRUE(folder.isValid());
    }
    void TearDown() override
    {
        // Nothing of one test may run in the next.
        EXPECT_TRUE(QMImportSequence::processEventsUntilIdle(120000));
        // The defaults are replaced only after the loop is idle, so that imports still pending
        // finish with the settings they were started under.
        qm::UserDefaults::setStandardUserDefaults(std::make_unique<qm::UserDefaults>());
    }

    // Runs the event loop until every scheduled import and what follows it has run.
    static void finishImports() { ASSERT_TRUE(QMImportSequence::processEventsUntilIdle(120000)); }

    std::shared_ptr<RecordingDelegate> recorder() { return std::make_shared<RecordingDelegate>(); }

    QString path(const QString &name) const { return folder.filePath(name); }
    QUrl url(const QString &name) const { return QUrl::fromLocalFile(path(name)); }
    QString write(const QString &name, const QByteArray &bytes) const
    {
        // WriteOnly truncates, so writing the same name again replaces the earlier content. The
        // file is closed when this function returns, which puts the bytes on disk before an import
        // opens it.
        QFile file(path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path(name);
    }

    // Undo steps as the undo manager sees them (closing the event group first).
    void closeEventGroup() { document->undoManager()->closeEventGroup(); }

    std::shared_ptr<QMDocument> document;
    std::shared_ptr<QMDesk> desk;
    std::shared_ptr<QMCanvas> canvas;
    // The folder and the files in it are removed when the fixture is destroyed.
    QTemporaryDir folder;
};

// A bitmap of that size in the format, with a colour gradient so that pixels differ.
inline QImage testPicture(int width, int height, bool alpha = true)
{
    QImage image(width, height, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    // Red runs from 0 at the left to 255 at the right and green likewise from top to bottom: three
    // columns give 0, 127 and 255. The max keeps a side of one pixel from dividing by zero.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgba(x * 255 / std::max(1, width - 1), y * 255 / std::max(1, height - 1), 90,
                                       alpha ? 200 : 255));
    return image;
}

inline QByteArray encoded(const QImage &image, const char *format)
{
    if (QByteArray(format) == "gif") // Qt reads GIF but does not write it
        return qm::imageFromQImage(image).encode(qm::ImageFileType::GIF);
    // The buffer keeps a pointer to this array, so the array is declared first and outlives it.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    // The check is not fatal: after a failed write the caller still gets whatever bytes were
    // produced, and the message names the format.
    EXPECT_TRUE(writer.write(image)) << format << ": " << writer.errorString().toStdString();
    return bytes;
}

} // namespace importtest
