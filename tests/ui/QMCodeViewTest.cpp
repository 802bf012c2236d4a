#include <gtest/gtest.h>

#include <QFontInfo>
#include <QPointer>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextBlock>
#include <QTextDocument>

#include "codegen/core/QMHighlighter.h"
#include "platform/NotificationCenter.h"
#include "ui/CodePaneTestSupport.h"
#include "ui/QMCodeView.h"

using qmtest::numberedLines;
using qmtest::waitUntilIdle;

namespace {

// A shown view, a few lines high, so that long texts scroll.
class CodeView : public testing::Test {
protected:
    void SetUp() override
    {
        view.resize(300, 120);
        view.show();
    }

    void show(const QString &text, const QString &extension = u"m"_qs)
    {
        view.setSource(text, extension, {});
        ASSERT_TRUE(waitUntilIdle(view));
    }

    // The colour of the text at a position of the document.
    QColor colorAt(int position)
    {
        const QTextBlock block = view.document()->findBlock(position);
        for (const QTextLayout::FormatRange &range : block.textFormats())
            if (block.position() + range.start <= position && position < block.position() + range.start + range.length)
                return range.format.foreground().color();
        return {};
    }

    static QColor qcolor(const qm::Color &c) { return QColor::fromRgbF(float(c.red), float(c.green), float(c.blue)); }

    QMCodeView view;
};

TEST_F(CodeView, IsAReadOnlyUnwrappedFixedPitchView)
{
    EXPECT_TRUE(view.isReadOnly());
    EXPECT_EQ(view.lineWrapMode(), QPlainTextEdit::NoWrap);
    EXPECT_EQ(view.font().pointSizeF(), 11);
    EXPECT_TRUE(QFontInfo(view.font()).fixedPitch());
}

TEST_F(CodeView, NilSourceChangesNothing)
{
    show(u"int a;"_qs);
    view.setSource(std::nullopt, u"m"_qs, {});
    EXPECT_FALSE(view.isHighlighting());
    EXPECT_FALSE(view.isPending());
    EXPECT_EQ(view.toPlainText(), u"int a;"_qs);

    // An empty text is a text: it clears the view.
    show(QString());
    EXPECT_EQ(view.toPlainText(), QString());
}

TEST_F(CodeView, ColoursTheText)
{
    show(u"x = @\"s\"; // c\n#import <A.h>"_qs);
    const QMHighlighterColors &colors = QMHighlighter::highlighterWithString({}, u"m"_qs, {})->colorDictionary();
    EXPECT_EQ(colorAt(0), qcolor(colors[u"METHOD_COLOR"_qs]));
    EXPECT_EQ(colorAt(2), qcolor(qm::Color::rgb(0, 0, 0)));
    EXPECT_EQ(colorAt(5), qcolor(colors[u"STRING_COLOR"_qs]));
    EXPECT_EQ(colorAt(11), qcolor(colors[u"COMMENT_COLOR"_qs]));
    EXPECT_EQ(colorAt(17), qcolor(colors[u"COMPILER_DIRECTIVE_COLOR"_qs]));
}

// Sources that arrive while a job runs wait; only the latest of them is ever shown.
TEST_F(CodeView, OfTwoSourcesDuringAJobOnlyTheSecondIsShown)
{
    QStringList shown;
    QObject::connect(&view, &QMCodeView::highlightingFinished, [&] { shown << view.toPlainText(); });
    view.setSource(u"first"_qs, u"m"_qs, {});
    ASSERT_TRUE(view.isHighlighting());
    view.setSource(u"second"_qs, u"m"_qs, {});
    view.setSource(u"third"_qs, u"swift"_qs, {u"third"_qs});
    EXPECT_TRUE(view.isPending());
    ASSERT_TRUE(waitUntilIdle(view));
    EXPECT_EQ(shown, (QStringList{u"first"_qs, u"third"_qs}));
    EXPECT_FALSE(view.isPending());
    // The pending values stay after they were taken.
    EXPECT_EQ(view.pendingSource(), u"third"_qs);
    EXPECT_EQ(view.pendingExtension(), u"swift"_qs);
    EXPECT_TRUE(view.pendingIdentifiers().contains(u"third"_qs));
}

TEST_F(CodeView, FirstTextAndIdenticalTextDoNotScroll)
{
    const QString text = numberedLines(200);
    show(text);
    EXPECT_EQ(view.toPlainText(), text);
    EXPECT_EQ(view.verticalScrollBar()->value(), 0);

    view.verticalScrollBar()->setValue(50);
    int changes = 0;
    QObject::connect(view.document(), &QTextDocument::contentsChange, [&](int, int removed, int added) {
        changes += removed + added;
    });
    show(text);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(view.verticalScrollBar()->value(), 50);
}

// The line feed before the changed line goes with it, so the view shows the line before.
TEST_F(CodeView, AChangeInsideALineReplacesThatLineAndScrollsToTheLineBefore)
{
    const QString text = numberedLines(200);
    show(text);
    QScrollBar *bar = view.verticalScrollBar();
    bar->setValue(bar->maximum());
    ASSERT_GT(bar->maximum(), 150);

    QString changed = text;
    const qsizetype lineStart = text.indexOf(u"line 120 "_qs);
    changed.replace(lineStart + 5, 3, u"12x"_qs);
    struct Change {
        int position, removed, added;
    };
    std::vector<Change> changes;
    QObject::connect(view.document(), &QTextDocument::contentsChange, [&](int position, int removed, int added) {
        changes.push_back({position, removed, added});
    });
    show(changed);
    EXPECT_EQ(view.toPlainText(), changed);
    ASSERT_EQ(changes.size(), 1u);
    const int lineLength = int(text.indexOf(u'\n', lineStart) - lineStart);
    // The line end before it reads the same and stays.
    EXPECT_EQ(changes[0].position, lineStart);
    EXPECT_EQ(changes[0].removed, lineLength);
    EXPECT_EQ(changes[0].added, lineLength);
    EXPECT_EQ(bar->value(), 119);

    // The new word has the colour of a word, not of the number it replaced.
    const QMHighlighterColors &colors = QMHighlighter::highlighterWithString({}, u"m"_qs, {})->colorDictionary();
    EXPECT_EQ(colorAt(int(lineStart + 5)), qcolor(colors[u"NUMBER_COLOR"_qs]));
    EXPECT_EQ(colorAt(int(lineStart + 6)), qcolor(colors[u"NUMBER_COLOR"_qs]));
    EXPECT_EQ(colorAt(int(lineStart + 8)), qcolor(qm::Color::rgb(0, 0, 0)));
}

// Two edits far apart replace their own lines, not everything between them, and lines whose
// colour changes with an unchanged text are replaced too.
TEST_F(CodeView, EditsFarApartReplaceOnlyTheirLines)
{
    const QString text = numberedLines(200);
    show(text);
    QString changed = text;
    changed.replace(u"line 10 "_qs, u"line 1x "_qs);
    changed.replace(u"line 180 "_qs, u"line 18x "_qs);
    std::vector<int> positions;
    QObject::connect(view.document(), &QTextDocument::contentsChange,
                     [&](int position, int, int) { positions.push_back(position); });
    show(changed);
    EXPECT_EQ(view.toPlainText(), changed);
    EXPECT_EQ(positions, (std::vector<int>{int(changed.indexOf(u"line 18x "_qs)), int(changed.indexOf(u"line 1x "_qs))}));
    const QMHighlighterColors &colors = QMHighlighter::highlighterWithString({}, u"m"_qs, {})->colorDictionary();
    EXPECT_EQ(colorAt(int(changed.indexOf(u"line 1x "_qs) + 5)), qcolor(colors[u"NUMBER_COLOR"_qs]));
    EXPECT_EQ(colorAt(int(changed.indexOf(u"line 1x "_qs) + 6)), qcolor(qm::Color::rgb(0, 0, 0)));
}

TEST_F(CodeView, AChangeAboveTheViewScrollsUpToIt)
{
    const QString text = numberedLines(200);
    show(text);
    view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum());
    QString changed = text;
    changed.replace(u"line 3 "_qs, u"line 3a "_qs);
    show(changed);
    EXPECT_EQ(view.verticalScrollBar()->value(), 2);

    // A change below the view scrolls down until the line before it shows.
    QString end = changed;
    end.replace(u"line 199 "_qs, u"line 199c "_qs);
    show(end);
    EXPECT_GT(view.verticalScrollBar()->value(), 150);
    const QTextCursor lineBefore(view.document()->findBlockByNumber(198));
    EXPECT_TRUE(view.viewport()->rect().contains(view.cursorRect(lineBefore)));

    // Text added after the end replaces nothing and does not scroll.
    view.verticalScrollBar()->setValue(10);
    show(end + u"\nextra"_qs);
    EXPECT_EQ(view.verticalScrollBar()->value(), 10);
}

// Someone changes the shown text while a job colours: the job's range no longer fits, so the
// whole text is replaced.
TEST_F(CodeView, TextChangedOutsideDuringAJobIsReplacedWhole)
{
    const QString text = numberedLines(100);
    show(text);
    QString changed = text;
    changed.replace(u"line 99 "_qs, u"line 99b "_qs);
    view.setSource(changed, u"m"_qs, {});
    ASSERT_TRUE(view.isHighlighting());
    view.setPlainText(u"short"_qs);
    ASSERT_TRUE(waitUntilIdle(view));
    EXPECT_EQ(view.toPlainText(), changed);
    EXPECT_EQ(view.shownText(), changed);
    const QMHighlighterColors &colors = QMHighlighter::highlighterWithString({}, u"m"_qs, {})->colorDictionary();
    EXPECT_EQ(colorAt(0), qcolor(colors[u"METHOD_COLOR"_qs]));

    // Changed outside between jobs: the next job replaces everything too.
    view.setPlainText(u"other\ntext"_qs);
    show(changed);
    EXPECT_EQ(view.toPlainText(), changed);
    EXPECT_EQ(colorAt(5), qcolor(colors[u"NUMBER_COLOR"_qs]));
}

// A long text gets the colours of its later lines as they come into view, also after changes
// above them that shift them and changes among them.
TEST_F(CodeView, LinesOfALongTextAreColouredWhenTheyComeIntoView)
{
    const QMHighlighterColors &colors = QMHighlighter::highlighterWithString({}, u"m"_qs, {})->colorDictionary();
    const QColor number = qcolor(colors[u"NUMBER_COLOR"_qs]), black = qcolor(qm::Color::rgb(0, 0, 0));
    const auto showLine = [&](int line) {
        view.verticalScrollBar()->setValue(line - 1);
        view.viewport()->repaint();
    };
    QString text = numberedLines(20000);
    show(text);
    ASSERT_EQ(view.toPlainText(), text);
    const auto start = [&](const QString &line) { return int(view.toPlainText().indexOf(line)); };
    // Nothing has shown the line yet, so it has no colours.
    ASSERT_NE(colorAt(start(u"line 15000 "_qs) + 5), number);
    showLine(15000);
    EXPECT_EQ(colorAt(start(u"line 15000 "_qs) + 5), number);
    EXPECT_EQ(colorAt(start(u"line 15000 "_qs) + 10), black);

    // A line added near the top shifts the colours of all that follow; a changed line among the
    // later ones brings its own.
    text.replace(u"line 3 = 21;"_qs, u"line 3 = 21;\nline x;"_qs);
    text.replace(u"line 16000 "_qs, u"line 1600x "_qs);
    show(text);
    ASSERT_EQ(view.toPlainText(), text);
    for (const QString &line : {u"line 17000 "_qs, u"line 1600x "_qs, u"line 15001 "_qs}) {
        SCOPED_TRACE(line.toStdString());
        showLine(int(text.left(text.indexOf(line)).count(u'\n')));
        EXPECT_EQ(colorAt(start(line) + 5), number);
        EXPECT_EQ(colorAt(start(line) + 10), black);
    }
}

// A change of so much of a long text that editing it in would hold up the interface comes in a
// document built beside the colouring: the view stays where it was when the change is in view,
// scrolls up to a change above it, and colours the lines it shows.
TEST_F(CodeView, AChangeTooLargeToEditInComesInANewDocumentAndTheViewKeepsItsPlace)
{
    const QMHighlighterColors &colors = QMHighlighter::highlighterWithString({}, u"m"_qs, {})->colorDictionary();
    const QColor number = qcolor(colors[u"NUMBER_COLOR"_qs]), black = qcolor(qm::Color::rgb(0, 0, 0));
    const QString original = numberedLines(20000);
    const qsizetype from = original.indexOf(u"line 5000 "_qs), to = original.indexOf(u"line 15000 "_qs);
    ASSERT_GT(to - from, qsizetype(1) << 17) << "small enough to edit in";
    const QString shortened = QString(original).remove(from, to - from);
    QScrollBar *bar = view.verticalScrollBar();
    struct Case {
        const char *what;
        int top;
    };
    int edited = 0;
    for (const Case &c : {Case{"in view", 4998}, Case{"above the view", 16000}}) {
        SCOPED_TRACE(c.what);
        show(original);
        bar->setValue(c.top);
        view.viewport()->repaint();
        const QPointer<QTextDocument> before = view.document();
        edited = 0;
        const QMetaObject::Connection edits = QObject::connect(
            before, &QTextDocument::contentsChange, [&edited](int, int removed, int added) { edited += removed + added; });
        show(shortened);
        QObject::disconnect(edits);
        ASSERT_EQ(view.toPlainText(), shortened);
        EXPECT_TRUE(before.isNull()) << "the old document stays";
        EXPECT_EQ(edited, 0);
        if (c.top < 5000)
            EXPECT_EQ(bar->value(), c.top);
        // The line that follows what went shows, in its colours.
        view.viewport()->repaint();
        EXPECT_TRUE(view.viewport()->rect().contains(view.cursorRect(QTextCursor(view.document()->findBlock(int(from))))));
        EXPECT_EQ(colorAt(int(from) + 5), number);
        EXPECT_EQ(colorAt(int(from) + 10), black);
    }
}

// Edits of a long text, near its top, among the lines coloured as they come into view, across
// many lines and at both ends at once: every line then has the colours the whole new text has
// when highlighted afresh.
TEST_F(CodeView, AfterEditsEveryLineHasTheColoursOfAFreshHighlight)
{
    QString text = numberedLines(20000);
    show(text);
    const auto lineOf = [&](const QString &needle) { return int(text.left(text.indexOf(needle)).count(u'\n')); };
    std::vector<QColor> fresh;
    const auto expectFreshColours = [&](int firstLine, int lastLine) {
        for (int line = std::max(0, firstLine); line <= lastLine; line += 4) {
            view.verticalScrollBar()->setValue(line);
            view.viewport()->repaint();
            for (QTextBlock block = view.document()->findBlockByNumber(line);
                 block.isValid() && block.blockNumber() < line + 4; block = block.next())
                for (int i = 0; i < block.length() - 1; ++i)
                    ASSERT_EQ(colorAt(block.position() + i), fresh[std::size_t(block.position() + i)])
                        << "line " << block.blockNumber() << " column " << i;
        }
    };
    struct Edit {
        QString from, to;
    };
    const std::vector<std::vector<Edit>> edits = {
        {{u"line 5 = 35;"_qs, u"line 5 = x35;"_qs}},
        {{u"line 4000 = "_qs, u"line 3999a;\nline 3999b = 1;\nline 4000 = "_qs}},
        {{text.mid(text.indexOf(u"line 9000 "_qs), text.indexOf(u"line 9300 "_qs) - text.indexOf(u"line 9000 "_qs)),
          QString()}},
        {{u"line 10 = "_qs, u"line 10 = 1 + "_qs}, {u"line 19990 = "_qs, u"line 19990 = y"_qs}},
        {{u"line 19999 = 139993;"_qs, u"line 19999 = 139993;\nlast 7;"_qs}},
    };
    for (const std::vector<Edit> &edit : edits) {
        for (const Edit &change : edit)
            text.replace(change.from, change.to);
        show(text);
        ASSERT_EQ(view.toPlainText(), text);
        SCOPED_TRACE(edit.front().to.left(20).toStdString());
        fresh.assign(std::size_t(text.size()), QColor());
        for (const QMColorRun &run : QMHighlighter::highlightedStringForString(text, u"m"_qs, {}).runs)
            std::fill_n(fresh.begin() + run.location, run.length, qcolor(run.color));
        for (const Edit &change : edit) {
            const int line = lineOf(change.to.isEmpty() ? u"line 9300 "_qs : change.to.left(12));
            expectFreshColours(line - 6, line + 6);
        }
        const int lines = view.document()->blockCount();
        for (const int line : {0, lines / 2, lines - 8})
            expectFreshColours(line, line + 8);
    }
}

TEST_F(CodeView, LineEndsBecomeLineFeeds)
{
    show(u"a\r\nb\rc"_qs + QChar(0xFDD0));
    EXPECT_EQ(view.shownText(), u"a\nb\nc\uFFFD"_qs);
    EXPECT_EQ(view.document()->characterCount() - 1, view.shownText().size());
    show(u"a\r\nB\rc"_qs);
    EXPECT_EQ(view.toPlainText(), u"a\nB\nc"_qs);
}

// The update request colours the pending source at once, on the calling thread.
TEST_F(CodeView, UpdateRequestShowsThePendingSourceAtOnce)
{
    qm::NotificationCenter::defaultCenter().post(QMCodeView::QMCodeViewDidReceiveUpdateRequest, &view);
    EXPECT_EQ(view.toPlainText(), QString());

    view.setSource(u"one"_qs, u"m"_qs, {});
    view.setSource(u"two"_qs, u"m"_qs, {});
    QMCodeView other;
    qm::NotificationCenter::defaultCenter().post(QMCodeView::QMCodeViewDidReceiveUpdateRequest, &other);
    EXPECT_EQ(view.toPlainText(), QString());
    qm::NotificationCenter::defaultCenter().post(QMCodeView::QMCodeViewDidReceiveUpdateRequest, &view);
    EXPECT_EQ(view.toPlainText(), u"two"_qs);
    ASSERT_TRUE(waitUntilIdle(view));
    EXPECT_EQ(view.toPlainText(), u"two"_qs);
}

TEST_F(CodeView, ViewGoneBeforeItsJobEnds)
{
    auto *doomed = new QMCodeView;
    doomed->setSource(numberedLines(2000), u"m"_qs, {});
    delete doomed;
    // The job's end finds no view; the event loop runs it without harm.
    show(u"x"_qs);
    EXPECT_EQ(view.toPlainText(), u"x"_qs);
}

} // namespace
