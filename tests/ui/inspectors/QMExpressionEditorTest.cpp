// The expression editor with real key and mouse events: the colouring of the text, the marks of
// an error and the click that opens the balloon, the controllers that let only valid text reach
// the model (one undoable change) and follow undo, and the argument strip of a function: its
// reorders, momentum, arrows, tokens and type menu, and drags that are not its own.
#include <gtest/gtest.h>

#include <cmath>

#include <QApplication>
#include <QDragMoveEvent>
#include <QFontMetricsF>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextLayout>
#include <QTest>

#include "document/QMDocument.h"
#include "library/QMFunctionArgument.h"
#include "library/QMLibrary.h"
#include "library/QMValueProviderFunction.h"
#include "library/QMVariable.h"
#include "ui/QMErrorController.h"
#include "ui/browsers/items/QMArgumentList.h"
#include "ui/browsers/items/QMArgumentView.h"
#include "ui/browsers/items/QMExpressionController.h"
#include "ui/browsers/items/QMExpressionTextView.h"
#include "ui/browsers/items/QMFunctionExpressionController.h"
#include "ui/controls/QMMenuAdditions.h"
#include "ui/controls/QMObjectController.h"
#include "ui/controls/QMPopover.h"
#include "ui/inspectors/QMVariableViewController.h"

namespace {

// A character with no foreground set in its format counts as black here, so the tests can name
// uncoloured text with an ordinary colour.
QColor foregroundAt(const QMExpressionTextView &view, int position)
{
    const QTextCharFormat format = view.formatAt(position);
    return format.hasProperty(QTextFormat::ForegroundBrush) ? format.foreground().color() : QColor(Qt::black);
}

TEST(ExpressionTextView, ColoursNumbersStringsFunctionsConstantsAndComments)
{
    using V = QMExpressionTextView;
    const QColor black(Qt::black);
    // Each position is a zero-based character index. In "max(x, 2)" index 2 is the last letter of
    // the function name, 4 is the argument and 7 the digit. The last case ends in a character that
    // does not scan, so even its valid call to max stays uncoloured.
    const struct {
        const char *text;
        int position;
        QColor colour;
    } cases[] = {
        {"max(x, 2)", 0, V::colorForRole(V::FunctionRole)}, {"max(x, 2)", 2, V::colorForRole(V::FunctionRole)},
        {"max(x, 2)", 4, black},                           {"max(x, 2)", 7, V::colorForRole(V::NumberRole)},
        {"PI * TIME", 0, V::colorForRole(V::ConstantRole)}, {"PI * TIME", 5, V::colorForRole(V::ConstantRole)},
        {"width + 1", 0, black},                           {"1 /* half */ + 2", 5, V::colorForRole(V::CommentRole)},
        {"\"ab\" + s", 1, V::colorForRole(V::StringRole)}, {"max(1, 2) $", 0, black},
    };
    for (const auto &t : cases) {
        QMExpressionTextView view;
        view.setString(QString::fromUtf8(t.text));
        EXPECT_EQ(foregroundAt(view, t.position), t.colour) << t.text << " at " << t.position;
    }
    // The loop compares the view with colorForRole itself and would agree with whatever that
    // returns. These two lines hold the comment and string colours to fixed values.
    EXPECT_EQ(V::colorForRole(V::CommentRole), QColor(0, 117, 0));
    EXPECT_EQ(V::colorForRole(V::StringRole), QColor(196, 26, 22));
}

TEST(ExpressionTextView, MarksTheErrorRangeClippedToTheText)
{
    // The text has five characters, at indices 0 to 4. An error at 5 or 9 lies past the end and
    // moves back to the last character. One at 3 with length 10 is cut to the two characters left,
    // and a length of zero marks nothing.
    const struct {
        quint64 location, length;
        int start, count;
    } cases[] = {{2, 1, 2, 1}, {5, 1, 4, 1}, {9, 3, 4, 1}, {3, 10, 3, 2}, {2, 0, 0, 0}};
    for (const auto &t : cases) {
        QMExpressionTextView view;
        view.setString(QStringLiteral("1 + 2"));
        view.setError(PLError({t.location, t.length}, nullptr, QStringLiteral("bad")));
        EXPECT_EQ(view.markedRange(), std::make_pair(t.start, t.count)) << t.location << "+" << t.length;
        // With nothing marked there is no character whose background could be compared.
        if (t.count > 0) {
            EXPECT_EQ(view.formatAt(t.start).background().color(), QMExpressionTextView::errorBackgroundColor());
        }
        view.setError(std::nullopt);
        EXPECT_EQ(view.markedRange().second, 0);
        // The property itself has to be gone. A brush merely set to the background colour would
        // still be painted over the line.
        EXPECT_FALSE(view.formatAt(t.start).hasProperty(QTextFormat::BackgroundBrush)) << "clearing removes the marks";
    }
}

// The view hands its colours and mark to the drawing of each line; Qt draws the same formats
// as character formats of the layout in a plain edit. Both pictures must agree, over wrapped
// lines, a comment that wraps, the mark and a selection on top of some lines.
TEST(ExpressionTextView, PaintsWhatQtDrawsForTheSameCharacterFormats)
{
    using V = QMExpressionTextView;
    // A number right before a comment: two colours that touch.
    const QString text = QStringLiteral("max(width, 2.5) * PI + \"label\" * 2/* a note that runs over the line */ - TIME / 3 + $");
    // The first pair is an empty selection. The second runs from inside "width" to inside the
    // comment, so it covers the mark and crosses several colour runs.
    const std::pair<int, int> selections[] = {{0, 0}, {6, 40}};
    for (const auto &[from, to] : selections) {
        QWidget window;
        window.resize(420, 140);
        auto *view = new V(&window);
        // Both edits have the same size, and the font and palette are copied below. Without that
        // the lines could wrap at different places and the pixels would not correspond.
        view->setGeometry(0, 0, 200, 140);
        auto *oracle = new QPlainTextEdit(&window);
        oracle->setGeometry(210, 0, 200, 140);
        oracle->setFont(view->font());
        oracle->setPalette(view->palette());
        // Text that does not scan is not coloured: the runs of its valid part stand in.
        const QString valid = text.chopped(4);
        // The four characters cut off are " + $", which leaves the text ending in "TIME / 3".
        view->setString(valid);
        oracle->setPlainText(valid);
        view->setError(PLError({20, 6}, nullptr, QStringLiteral("bad")));
        // The ranges rebuild for Qt what the view does by itself: one foreground range for each
        // colour run, then the mark. The mark covers characters 20 to 25 and overlaps the string
        // that starts at 23. It sets a background and underline but no foreground, so the string
        // keeps its colour there.
        QList<QTextLayout::FormatRange> formats;
        for (const V::ColourRun &run : V::colourRuns(valid)) {
            QTextCharFormat colour;
            colour.setForeground(V::colorForRole(run.role));
            formats.append({run.start, run.length, colour});
        }
        QTextCharFormat mark;
        mark.setBackground(V::errorBackgroundColor());
        mark.setUnderlineStyle(QTextCharFormat::SingleUnderline);
        mark.setUnderlineColor(V::errorUnderlineColor());
        formats.append({20, 6, mark});
        oracle->document()->firstBlock().layout()->setFormats(formats);
        // Formats set straight on a block's layout do not tell the document that anything changed,
        // so the range is marked dirty to have it laid out and drawn again. The extra 1 counts the
        // separator that ends the block.
        oracle->document()->markContentsDirty(0, int(valid.size()) + 1);
        for (QPlainTextEdit *edit : {static_cast<QPlainTextEdit *>(view), oracle}) {
            // Anchor at from and position at to give both edits the same selection. When the two
            // are equal the cursor selects nothing.
            QTextCursor cursor(edit->document());
            cursor.setPosition(from);
            cursor.setPosition(to, QTextCursor::KeepAnchor);
            edit->setTextCursor(cursor);
        }
        window.show();
        // The pictures are taken after the window is exposed, so that both edits have their final
        // geometry and line layout.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // Neither shows a cursor or the active selection colours.
        if (QWidget *focused = QApplication::focusWidget())
            focused->clearFocus();
        const QImage painted = view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QImage expected = oracle->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(painted.size(), expected.size());
        ASSERT_GT(oracle->document()->firstBlock().layout()->lineCount(), 2) << "the text wraps";
        // The view draws the mark's underline itself, also under a space that ends a wrapped line:
        // underline pixels are left out.
        const auto underline = [](const QColor &c) {
            // The three channel differences are added up, so blended pixels near the underline
            // colour are recognised too. A pixel is skipped when either picture has such a colour
            // there.
            const QColor u = V::errorUnderlineColor();
            return std::abs(c.red() - u.red()) + std::abs(c.green() - u.green()) + std::abs(c.blue() - u.blue()) < 40;
        };
        int apart = 0, number = 0, comment = 0;
        for (int y = 0; y < painted.height(); ++y)
            for (int x = 0; x < painted.width(); ++x) {
                const QColor a = painted.pixelColor(x, y), b = expected.pixelColor(x, y);
                if (underline(a) || underline(b))
                    continue;
                // A pixel counts once if one or more channels differ by more than 8, which leaves
                // room for small differences in antialiasing.
                apart += std::abs(a.red() - b.red()) > 8 || std::abs(a.green() - b.green()) > 8 || std::abs(a.blue() - b.blue()) > 8;
                // Blue-violet numbers and green comments, antialiased.
                number += a.blue() - std::max(a.red(), a.green()) > 80;
                // The comment colour 0, 117, 0 gives 117 here. Blended half with white it is about
                // 127, 186, 127 and gives 59, so soft edges of the letters still count.
                comment += a.green() - std::max(a.red(), a.blue()) > 40;
            }
        EXPECT_LE(apart, 4) << "selection " << from << "-" << to;
        // Two pictures without colour would also agree with each other. These minimum counts make
        // sure that coloured text was really drawn.
        EXPECT_GT(number, 10) << "numbers were painted in their colour " << number;
        EXPECT_GT(comment, 40) << "the comment was painted in its colour on both lines " << comment;
    }
}

// Counts the reports of clicks on the mark and ignores which view sent them.
struct ClickRecorder : QMExpressionTextViewDelegate {
    void didClickOnError(QMExpressionTextView *) override { ++clicks; }
    int clicks = 0;
};

TEST(ExpressionTextView, OnlyAPlainClickOnTheMarkIsReported)
{
    QWidget window;
    window.resize(300, 100);
    auto *view = new QMExpressionTextView(&window);
    view->setGeometry(10, 10, 280, 60);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ClickRecorder recorder;
    view->setExpressionDelegate(&recorder);
    view->setString(QStringLiteral("width * height + "));
    // Index 6 is the asterisk, in the middle of the text, so there is room on both sides of the
    // mark for a drag and for a click that misses.
    view->setError(PLError({6, 1}, nullptr, QStringLiteral("bad")));
    const QRect mark = view->errorRect();
    ASSERT_FALSE(mark.isEmpty());
    // A drag across the mark selects and opens nothing.
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, QPoint(2, mark.center().y()));
    // The button went down at the left edge of the line and comes up on the mark. The place of
    // release alone must therefore not count as a click.
    QTest::mouseMove(view->viewport(), mark.center());
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, mark.center());
    EXPECT_EQ(recorder.clicks, 0);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, mark.center());
    EXPECT_EQ(recorder.clicks, 1);
    // This point is on the same line as the mark but 40 pixels past its right edge, so the height
    // alone cannot decide a hit.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(mark.right() + 40, mark.center().y()));
    EXPECT_EQ(recorder.clicks, 1) << "outside the mark";
}

// The real variable editor, shown, editing expression and function variables of a document.
class ExpressionEditor : public testing::Test {
protected:
    void SetUp() override
    {
        // The document comes first because the library is taken from it. The host is shown before
        // the editor is made, as the popover is later placed relative to it.
        document = QMDocument::makeDocument();
        library = document->library();
        host.setGeometry(0, 0, 40, 40);
        host.show();
        editor = new QMVariableViewController(&controller, document.get(), &host);
    }
    // Adds a variable and gives it an expression that must be accepted, as a returned error fails
    // the test. Closing the event group keeps this preparation apart from the edits that follow,
    // so an undo in a test takes back the edit and not the setup.
    std::shared_ptr<QMVariable> addVariable(const QString &name, int kind, const QString &expression)
    {
        auto variable = QMVariable::variableWithName(name, kind, library);
        library->addLibraryItem(variable);
        EXPECT_FALSE(provider(variable)->setExpression(expression, {})) << expression.toStdString();
        undoManager()->closeEventGroup();
        return variable;
    }
    // Works for expression and function variables alike, since addVariable uses it for both kinds.
    // The cast gives null for another sort of provider, and the callers use the result without
    // testing it.
    static QMValueProviderExpression *provider(const std::shared_ptr<QMVariable> &variable)
    {
        return dynamic_cast<QMValueProviderExpression *>(variable->valueProvider().get());
    }
    qm::UndoManager *undoManager() const { return document->undoManager(); }
    // Brings the editor to a known state: the old one is closed, the variable selected, the
    // popover shown, and then the text view for the variable's kind is fetched. It ends with the
    // focus in the text and the cursor at its end, so typed keys append.
    QMExpressionTextView *open(const std::shared_ptr<QMVariable> &variable)
    {
        editor->closeEditor();
        controller.setSelectedObjects({variable});
        editor->popover()->showRelativeToRect(host.rect(), &host, Qt::TopEdge);
        QMExpressionTextView *text = editor->expressionTextViewForKind(variable->kind());
        text->setFocus();
        text->moveCursor(QTextCursor::End);
        return text;
    }
    static QStringList names(const QMFunctionArguments &arguments)
    {
        QStringList result;
        for (const auto &argument : arguments)
            result << argument->identifier();
        return result;
    }

    // Members are destroyed in reverse order: the host goes first, then the object controller, and
    // the document last. The editor was given pointers to these three, so keep this order when
    // adding members.
    std::shared_ptr<QMDocument> document;
    QMLibrary *library = nullptr;
    QMObjectController controller;
    QWidget host;
    QMVariableViewController *editor = nullptr;
};

TEST_F(ExpressionEditor, BreakingKeysLeaveTheModelARepairStoresOneUndoableChangeAndUndoReplacesTheText)
{
    auto sum = addVariable(QStringLiteral("sum"), QMVariableKindExpression, QStringLiteral("1 + 2"));
    QMExpressionTextView *text = open(sum);
    ASSERT_EQ(text->string(), QStringLiteral("1 + 2"));
    // Adding the variable may already have left something to undo. The state is therefore
    // remembered and compared, not expected to be false.
    const bool couldUndo = undoManager()->canUndo();

    QTest::keyClicks(text, QStringLiteral("*"));
    EXPECT_TRUE(editor->hasError());
    EXPECT_EQ(provider(sum)->expression(), QStringLiteral("1 + 2"));
    EXPECT_EQ(sum->doubleValue(), 3);
    EXPECT_EQ(undoManager()->canUndo(), couldUndo) << "a broken text registers nothing";
    // The text is now "1 + 2*", six characters long, so its last index is 5.
    EXPECT_EQ(text->markedRange(), std::make_pair(5, 1)) << "the error at the end marks the last character";

    // The balloon opens on a click on the mark and closes on the next; an open one follows
    // the next error.
    QMErrorController *balloon = editor->errorController();
    QTest::mouseClick(text->viewport(), Qt::LeftButton, {}, text->errorRect().center());
    EXPECT_TRUE(balloon->isShown());
    EXPECT_EQ(text->window()->focusWidget(), text) << "the balloon never takes the focus";
    // The click on the mark moved the cursor into the text. Without this step the next keys would
    // be inserted there.
    text->moveCursor(QTextCursor::End);
    QTest::keyClicks(text, QStringLiteral(" )"));
    EXPECT_TRUE(balloon->isShown());
    QTest::mouseClick(text->viewport(), Qt::LeftButton, {}, text->errorRect().center());
    EXPECT_FALSE(balloon->isShown());

    // Repair: one undoable change, the insertion point where the typing left it.
    text->moveCursor(QTextCursor::End);
    // The two backspaces remove " )" and leave "1 + 2*". The 4 then makes "1 + 2*4", which is
    // valid and evaluates to 9.
    QTest::keyClick(text, Qt::Key_Backspace);
    QTest::keyClick(text, Qt::Key_Backspace);
    QTest::keyClick(text, Qt::Key_4);
    EXPECT_FALSE(editor->hasError());
    EXPECT_EQ(provider(sum)->expression(), QStringLiteral("1 + 2*4"));
    EXPECT_EQ(sum->doubleValue(), 9);
    // Storing the text changes the model, and the editor follows the model. That round trip must
    // not reset the cursor, which belongs after the seventh character.
    EXPECT_EQ(text->textCursor().position(), 7);
    EXPECT_EQ(undoManager()->undoActionName(), QStringLiteral("Change Expression"));

    // Ends the group so that the repair is a step of its own. The broken texts in between were
    // never stored, so a single undo goes straight back to "1 + 2".
    undoManager()->closeEventGroup();
    undoManager()->undo();
    EXPECT_EQ(provider(sum)->expression(), QStringLiteral("1 + 2"));
    EXPECT_EQ(text->string(), QStringLiteral("1 + 2")) << "undo replaces the text";
    EXPECT_EQ(sum->doubleValue(), 3);
}

TEST_F(ExpressionEditor, TabAndBacktabMoveTheFocus)
{
    auto sum = addVariable(QStringLiteral("sum"), QMVariableKindExpression, QStringLiteral("1"));
    QMExpressionTextView *text = open(sum);
    ASSERT_EQ(text->window()->focusWidget(), text);
    QTest::keyClick(text, Qt::Key_Tab);
    EXPECT_NE(text->window()->focusWidget(), text);
    EXPECT_EQ(text->string(), QStringLiteral("1")) << "no tab character";
    // Tab has moved the focus away, so it is put back to try the other direction from the same
    // start.
    text->setFocus();
    ASSERT_EQ(text->window()->focusWidget(), text);
    // Qt reports Shift with Tab as a key of its own, Backtab, so handling Tab alone would not
    // cover it.
    QTest::keyClick(text, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_NE(text->window()->focusWidget(), text);
    EXPECT_EQ(text->string(), QStringLiteral("1"));
}

TEST_F(ExpressionEditor, AFunctionsStripFollowsInferenceEvenWhenALaterCheckFails)
{
    auto function = addVariable(QStringLiteral("f"), QMVariableKindFunction, QStringLiteral("a + b"));
    // Must come after f, because the expression calls it. Its two arguments fix how many f may
    // take.
    addVariable(QStringLiteral("use"), QMVariableKindExpression, QStringLiteral("f(1, 2)"));
    QMExpressionTextView *text = open(function);
    QMArgumentList *strip = editor->argumentList();
    ASSERT_TRUE(strip);
    EXPECT_EQ(names(strip->arguments()), QStringList({"a", "b"}));

    // Used with two arguments, a third fails the provider's check after inference ran.
    QTest::keyClicks(text, QStringLiteral(" + c"));
    EXPECT_TRUE(editor->hasError());
    // The strip shows the arguments inferred from the text as typed, while the model keeps those
    // of the last text it accepted. The two differ as long as the error stands.
    EXPECT_EQ(names(strip->arguments()), QStringList({"a", "b", "c"}));
    auto *model = dynamic_cast<QMValueProviderFunction *>(function->valueProvider().get());
    EXPECT_EQ(model->argumentNames(), QStringList({"a", "b"}));

    // A reorder in the strip re-runs the text with the new order.
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(text, Qt::Key_Backspace);
    // Four backspaces remove " + c", which brings back the accepted text "a + b".
    ASSERT_FALSE(editor->hasError());
    undoManager()->closeEventGroup();
    // The second index names a gap between tokens, counted before the move. In a list of two, 2 is
    // the gap after the last, so a lands behind b.
    strip->moveArgumentAtIndex(0, 2);
    EXPECT_EQ(model->argumentNames(), QStringList({"b", "a"}));
    EXPECT_EQ(names(strip->arguments()), QStringList({"b", "a"}));
    // The group is closed before and after the reorder, so undo takes back the order alone and not
    // the typing before it.
    undoManager()->closeEventGroup();
    undoManager()->undo();
    EXPECT_EQ(model->argumentNames(), QStringList({"a", "b"}));
    EXPECT_EQ(names(strip->arguments()), QStringList({"a", "b"})) << "undo of an order reaches the strip";
}

TEST_F(ExpressionEditor, ATypeChosenInTheStripComesFirstInTheModel)
{
    // A compared argument may be of several types.
    auto function = addVariable(QStringLiteral("same"), QMVariableKindFunction, QStringLiteral("a == a"));
    open(function);
    QMArgumentList *strip = editor->argumentList();
    auto *model = dynamic_cast<QMValueProviderFunction *>(function->valueProvider().get());
    ASSERT_FALSE(model->arguments().empty());
    // This is a copy, because the change below reorders the types of the argument.
    const std::vector<int> types = model->arguments().front()->types();
    // The next line reads the second type, so there must be at least two.
    ASSERT_GT(types.size(), 1u);
    const int other = types[1];
    strip->changeTypeOfArgumentWithIdentifier(QStringLiteral("a"), other);
    EXPECT_EQ(model->arguments().front()->type(), other);
    EXPECT_EQ(strip->argumentViews().front()->types().front(), other);
}

// ---- The strip and its tokens ----

struct ReportCounter : QMArgumentListDelegate {
    // Keeps the order the list had at the latest report. Older names are cleared first, so reports
    // do not add up.
    void didChangeArgumentsInList(QMArgumentList *list) override
    {
        ++reports;
        last.clear();
        for (const auto &argument : list->arguments())
            last << argument->identifier();
    }
    int reports = 0;
    QStringList last;
};

// A strip on its own, without a document or editor. The counter is its delegate and receives what
// it reports.
class ArgumentStrip : public testing::Test {
protected:
    void SetUp() override
    {
        window.resize(400, 60);
        strip = new QMArgumentList(&window);
        // The strip is seen through a clip 200 wide. Its own width follows the tokens and may be
        // larger, and the scroll tests below rely on that 200.
        strip->placeInParent(QRect(20, 10, 200, 26));
        strip->setDelegate(&counter);
        window.show();
    }
    // Gives the same types to each argument. As the menu test shows, 2 is listed as Number and 5
    // as Color, and the first type in the vector is the current one.
    void setNames(const QStringList &names, std::vector<int> types = {2})
    {
        QMFunctionArguments arguments;
        for (const QString &name : names)
            arguments.push_back(std::make_shared<QMFunctionArgument>(name, types));
        strip->setArguments(arguments);
    }
    QStringList order() const
    {
        QStringList result;
        for (const auto &argument : strip->arguments())
            result << argument->identifier();
        return result;
    }
    // A drag of the token's own data over the strip at x (strip coordinates).
    // Entering first: the application delivers moves only to the widget that took the enter.
    bool dragOver(const QString &identifier, double x, bool ownData = true)
    {
        QMimeData data;
        data.setText(identifier);
        if (ownData)
            data.setData(QMArgumentList::tokenMimeType(), identifier.toUtf8());
        QDragEnterEvent enter(QPoint(int(x), 10), Qt::MoveAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(strip, &enter);
        // A refused enter ends the drag for this widget, so the result is false without a move
        // being sent.
        if (!enter.isAccepted())
            return false;
        QDragMoveEvent move(QPoint(int(x), 10), Qt::MoveAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(strip, &move);
        return move.isAccepted();
    }

    QWidget window;
    QMArgumentList *strip = nullptr;
    ReportCounter counter;
};

TEST_F(ArgumentStrip, DraggedTokensReorderAndTheEndReportsOnce)
{
    // A drag to the end goes 2 past the strip's right edge, the others to x = 1 over the first
    // token. Taking B to the front of A B C gives B A C: the dragged token moves and the rest keep
    // their order.
    const struct {
        const char *dragged;
        bool toEnd;
        const char *expected;
    } cases[] = {{"A", true, "B C A"}, {"C", false, "C A B"}, {"B", false, "B A C"}};
    for (const auto &t : cases) {
        setNames({"A", "B", "C"});
        // Assignment clears the counts but keeps the object in place, so the strip's pointer to
        // its delegate stays valid. It comes after setNames so that filling the strip cannot add
        // to the count.
        counter = {};
        // The strip must know which token is being dragged before the events arrive, as it refuses
        // drags it did not begin.
        strip->beginDragWithIdentifier(QString::fromLatin1(t.dragged));
        EXPECT_TRUE(dragOver(QString::fromLatin1(t.dragged), t.toEnd ? strip->width() + 2 : 1));
        EXPECT_EQ(order().join(QLatin1Char(' ')), QString::fromLatin1(t.expected));
        EXPECT_EQ(counter.reports, 0) << "nothing is reported during the drag";
        strip->endDrag();
        EXPECT_EQ(counter.reports, 1);
        EXPECT_EQ(counter.last.join(QLatin1Char(' ')), QString::fromLatin1(t.expected));
    }
    // Tokens stand in the new order, 5 apart.
    const auto &views = strip->argumentViews();
    EXPECT_EQ(views[1]->x(), views[0]->width() + 5);
}

TEST_F(ArgumentStrip, PressingAndMovingATokenRunsOneDragSession)
{
    setNames({"A", "B"});
    QMArgumentView *token = strip->argumentViews().front();
    counter = {};
    // The offscreen platform ends the session at once: it begins, ends and reports once.
    QTest::mousePress(token, Qt::LeftButton, {}, QPoint(4, 8));
    // The pointer has moved 5 pixels with the button down, which is enough to start the session.
    QTest::mouseMove(token, QPoint(9, 8));
    EXPECT_FALSE(strip->isDraggingInProgress());
    EXPECT_EQ(counter.reports, 1);
    // The token must be opaque again once the session is over, however it ended.
    EXPECT_EQ(token->alpha(), 1);
}

TEST_F(ArgumentStrip, DragsThatAreNotItsOwnTokensAreRefused)
{
    setNames({"A", "B", "C"});
    // Text from elsewhere, with no token drag under way (another program's drag).
    EXPECT_FALSE(dragOver(QStringLiteral("A"), strip->width() + 2, false));
    // Even data of the right type is refused here, because beginDragWithIdentifier has not been
    // called.
    EXPECT_FALSE(dragOver(QStringLiteral("A"), strip->width() + 2, true));
    // During a token drag, text without the token's data, or naming another argument.
    strip->beginDragWithIdentifier(QStringLiteral("A"));
    EXPECT_FALSE(dragOver(QStringLiteral("A"), strip->width() + 2, false));
    EXPECT_FALSE(dragOver(QStringLiteral("Z"), strip->width() + 2, true));
    strip->endDrag();
    EXPECT_EQ(order(), QStringList({"A", "B", "C"}));
    // Out-of-range moves change nothing.
    strip->moveArgumentAtIndex(5, 0);
    strip->moveArgumentAtIndex(0, 9);
    strip->moveArgumentAtIndex(-1, 1);
    EXPECT_EQ(order(), QStringList({"A", "B", "C"}));
}

TEST_F(ArgumentStrip, MomentumDecaysPerTickAndStopsOnAWholePointWhileArrowsFollow)
{
    setNames({"alpha", "beta", "gamma", "delta", "epsilon", "zeta", "eta", "theta", "iota", "kappa"});
    // A strip wider than 400 leaves over 200 points to scroll behind the clip, so the coasting has
    // room to run down by itself.
    ASSERT_GT(strip->width(), 400);
    EXPECT_FALSE(strip->isLeftArrowShown());
    EXPECT_TRUE(strip->isRightArrowShown());
    // A negative velocity moves towards the end of the strip and raises the scroll position, with
    // the same sign as scrollByOffset.
    strip->setVelocity(-3);
    ASSERT_TRUE(strip->isCoasting());
    double velocity = -3;
    int ticks = 0;
    // The limit of 1000 ticks lets the test fail and not hang if the strip never comes to rest.
    while (strip->isCoasting() && ticks < 1000) {
        strip->physicsTick();
        velocity *= 0.96;
        ++ticks;
        // The tick that ends the coasting sets the velocity to exactly 0, so the decayed value,
        // such as -3, -2.88, -2.7648, holds just while the strip still moves.
        if (strip->isCoasting()) {
            EXPECT_NEAR(strip->velocity(), velocity, 1e-9);
        }
    }
    EXPECT_FALSE(strip->isCoasting());
    EXPECT_EQ(strip->velocity(), 0);
    const double position = strip->scrollPosition();
    EXPECT_GT(position, 0);
    EXPECT_EQ(position, std::round(position)) << "coasting ends on a whole point";
    EXPECT_TRUE(strip->isLeftArrowShown());
    // Back at the start the left arrow goes; at the end the right one.
    strip->scrollByOffset(10000);
    EXPECT_EQ(strip->scrollPosition(), 0);
    EXPECT_FALSE(strip->isLeftArrowShown());
    strip->scrollByOffset(-10000);
    // The largest position is the strip's width less the 200 of the clip: a strip 450 wide stops
    // at 250, however large the offset.
    EXPECT_EQ(strip->scrollPosition(), strip->width() - 200);
    EXPECT_FALSE(strip->isRightArrowShown());
    // A strip narrower than its clip shows none.
    setNames({"a"});
    strip->scrollByOffset(0);
    EXPECT_FALSE(strip->isLeftArrowShown());
    EXPECT_FALSE(strip->isRightArrowShown());
}

TEST_F(ArgumentStrip, TokenWidthsTriangleAndTheTypeMenu)
{
    setNames({"width"});
    QMArgumentView *one = strip->argumentViews().front();
    const double label = QFontMetricsF(QMArgumentView::labelFont()).horizontalAdvance(QStringLiteral("width"));
    // One type needs the label plus 10, rounded up to a whole point: a label 31.4 wide gives 42.
    // With several types, below, 20 is added, which leaves room for the triangle.
    EXPECT_EQ(one->tokenWidth(), std::ceil(label + 10));
    EXPECT_EQ(one->width(), int(one->tokenWidth()));
    QTest::mouseClick(one, Qt::LeftButton, {}, QPoint(5, 8));
    EXPECT_EQ(one->typeMenu(), nullptr) << "one type: no menu";

    // Colour first in the model's order: the menu still lists in code order, Colour checked.
    setNames({"width"}, {5, 2});
    // The view fetched before setNames is used again here. The strip has to keep the token of an
    // argument whose name stays and update it, or this pointer would dangle.
    EXPECT_EQ(one->tokenWidth(), std::ceil(label + 20));
    // The click must return while the menu is open, because the lines below read it. A menu that
    // ran its own event loop would hold the test here.
    QTest::mouseClick(one, Qt::LeftButton, {}, QPoint(5, 8));
    QMenu *menu = one->typeMenu();
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->title(), QStringLiteral("Alternatives"));
    QStringList items;
    for (QAction *item : menu->actions())
        items << item->text() + (item->isChecked() ? QStringLiteral("*") : QString());
    EXPECT_EQ(items, QStringList({"Number", "Color*"}));
    // Choosing a type reports it, also when it is already first.
    counter = {};
    // The first entry is Number, code 2. The chosen type moves to the front and the other stays
    // behind it, which turns 5, 2 into 2, 5.
    menu->actions().front()->trigger();
    EXPECT_EQ(strip->arguments().front()->types(), (std::vector<int>{2, 5}));
    menu->close();
    strip->changeTypeOfArgumentWithIdentifier(QStringLiteral("width"), 2);
    // One report comes from the menu entry and one from the direct call, although that call left
    // the order as it was.
    EXPECT_EQ(counter.reports, 2);
}

TEST_F(ArgumentStrip, ADraggedTokenIsDrawnGreyWithoutLabel)
{
    setNames({"width"}, {2, 5});
    QMArgumentView *token = strip->argumentViews().front();
    // Draws the token and counts its pixels by kind. Two pixels at the left, right and top edges
    // are left out, so the border does not disturb the counts.
    const auto greyAndBlue = [token] {
        const QImage picture = token->grab().toImage();
        int grey = 0, blue = 0, white = 0;
        for (int y = 2; y < 16; ++y)
            for (int x = 2; x < picture.width() - 2; ++x) {
                const QColor c = picture.pixelColor(x, y);
                grey += std::abs(c.red() - c.blue()) < 8 && c.red() > 60;
                blue += c.blue() > c.red() + 40;
                white += c.red() > 240 && c.green() > 240 && c.blue() > 240;
            }
        return std::make_tuple(grey, blue, white);
    };
    const auto [grey0, blue0, white0] = greyAndBlue();
    EXPECT_GT(blue0, 20);
    EXPECT_GT(white0, 3) << "the label and triangle";
    token->setAlpha(0.2);
    const auto [grey1, blue1, white1] = greyAndBlue();
    // Blue belongs to the normal fill and white to the label and triangle. At this alpha neither
    // may leave a single pixel.
    EXPECT_EQ(blue1, 0);
    EXPECT_EQ(white1, 0);
    token->setAlpha(1);
    // The count must equal the first one exactly, which shows that full alpha brings back the same
    // drawing.
    EXPECT_EQ(std::get<1>(greyAndBlue()), blue0);
}

} // namespace
