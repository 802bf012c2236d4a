// Text edited in place through real events on the view: a double click or Return starts it,
// each keystroke is one undoable text change, the editor breaks lines where the canvas does,
// and a press beside it or the select tool ends it.
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

#include <gtest/gtest.h>

#include "CanvasGestureTestSupport.h"
#include "canvas/render/QMPathGraphicRenderer.h"
#include "library/QMFont.h"
#include "library/QMValueProviderExpression.h"
#include "platform/TextLayout.h"
#include "ui/controls/QMEditingTextView.h"

namespace {

class CanvasTextEditingTest : public CanvasGestureTest {
protected:
    // The view shown in a window beside a field that could take the keys. The fixture owns the
    // view: it is taken back before the window goes.
    struct ViewBesideAField {
        explicit ViewBesideAField(QWidget *shown) : view(shown)
        {
            view->setParent(&window);
            field = new QLineEdit(&window);
            window.show();
        }
        ~ViewBesideAField() { view->setParent(nullptr); }
        QWidget window;
        QWidget *view;
        QLineEdit *field = nullptr;
    };
    void SetUp() override
    {
        CanvasGestureTest::SetUp();
        text = addRectangle(40, 40, 160, 60);
        text->setText(QStringLiteral("Harbour"));
        text->setFontSize(12);
        text->setFont(QMFont::fontByName(QStringLiteral("DejaVu Sans")));
        commit();
        resetUndo(*document);
    }
    // A point inside the text box right of the first line's text: the end of the text.
    qm::Point besideText() const { return {180, text->rectInCanvasSpace().maxY() - 8}; }
    void doubleClick(qm::Point point)
    {
        click(point);
        press(point, nullptr, 2);
        release();
        settle();
    }
    QMEditingTextView *editor() const { return view->textView(); }
    bool rendererLeavesTextOut() const
    {
        const auto renderer = std::dynamic_pointer_cast<const QMPathGraphicRenderer>(text->renderer());
        return renderer && renderer->isTextBeingEdited();
    }
    // The UTF-16 start of every line the editor shows.
    static std::vector<int> editorLineStarts(QMEditingTextView &editor)
    {
        std::vector<int> starts;
        QTextDocument *document = editor.document();
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
            document->documentLayout()->blockBoundingRect(block); // lays the block out
            const QTextLayout *layout = block.layout();
            for (int i = 0; i < layout->lineCount(); ++i)
                starts.push_back(block.position() + layout->lineAt(i).textStart());
        }
        return starts;
    }

    std::shared_ptr<QMRectangle> text;
};

TEST_F(CanvasTextEditingTest, ADoubleClickEditsUnboundTextWithTheInsertionPointUnderThePointer)
{
    struct Case {
        const char *what;
        bool bound;
        Qt::KeyboardModifiers keys;
        bool edits;
    };
    for (const Case &c : {Case{"plain", false, Qt::NoModifier, true}, Case{"bound to an expression", true, Qt::NoModifier, false},
                          Case{"with Command", false, Qt::ControlModifier, false}}) {
        view->setTool(0);
        text->setPropertyValueProviders({});
        if (c.bound) {
            std::optional<PLError> error;
            text->setPropertyValueProviders(
                {{QStringLiteral("text"), QMValueProviderExpression::providerWithExpression(QStringLiteral("\"Harbour\""),
                                                                                           text.get(), error)}});
            ASSERT_FALSE(error);
        }
        commit();
        modifiers = c.keys;
        doubleClick(besideText());
        modifiers = Qt::NoModifier;
        EXPECT_EQ(view->editedText() == text, c.edits) << c.what;
        EXPECT_EQ(editor()->isVisible(), c.edits) << c.what;
        EXPECT_EQ(view->tool(), c.edits ? 6 : 0) << c.what;
        EXPECT_EQ(text->isTextBeingEdited(), c.edits) << c.what;
        if (!c.edits)
            continue;
        EXPECT_TRUE(editor()->hasFocus()) << c.what;
        EXPECT_EQ(selected(), std::vector<QMGraphic *>{text.get()});
        EXPECT_EQ(editor()->textCursor().position(), 7) << "after the last letter";
        EXPECT_FALSE(editor()->textCursor().hasSelection());
        EXPECT_TRUE(rendererLeavesTextOut());
    }
}

TEST_F(CanvasTextEditingTest, EachKeystrokeIsOneChangeTextStepAndAPressBesideEndsEditing)
{
    doubleClick(besideText());
    ASSERT_TRUE(editor()->hasFocus());
    // Taken in one pass of the event loop, as a busy view takes queued keys.
    for (const char letter : {'s', '!', '?'})
        QTest::keyClick(editor(), letter);
    EXPECT_EQ(text->text(), QStringLiteral("Harbours!?"));
    for (const char *before : {"Harbours!", "Harbours", "Harbour"}) {
        EXPECT_EQ(undoName(), QStringLiteral("Change Text"));
        document->undoManager()->undo();
        EXPECT_EQ(text->text(), QString::fromLatin1(before));
        EXPECT_EQ(editor()->toPlainText(), QString::fromLatin1(before)) << "the editor follows the model";
    }

    // A press on the canvas away from the text ends editing and the renderer draws the text.
    click({350, 250});
    EXPECT_EQ(view->tool(), 0);
    EXPECT_FALSE(view->editedText());
    EXPECT_FALSE(editor()->isVisible());
    EXPECT_FALSE(text->isTextBeingEdited());
    EXPECT_FALSE(rendererLeavesTextOut());
}

TEST_F(CanvasTextEditingTest, ReturnEditsTheSelectedTextAndTheSelectToolEndsIt)
{
    canvas->setSelection(setOf({text}));
    commit();
    view->setFocus();
    QTest::keyClick(view.get(), Qt::Key_Return);
    EXPECT_EQ(view->editedText(), text);
    EXPECT_EQ(view->tool(), 6);
    EXPECT_TRUE(editor()->hasFocus());
    EXPECT_TRUE(rendererLeavesTextOut());
    QTest::keyClicks(editor(), QStringLiteral("x"));
    EXPECT_EQ(text->text(), QStringLiteral("Harbourx"));

    view->setTool(0);
    EXPECT_FALSE(editor()->isVisible());
    EXPECT_FALSE(text->isTextBeingEdited());
    EXPECT_FALSE(rendererLeavesTextOut());
}

// The text in the font colour, for every target and colour setting alike (colours are tags
// here), and the insertion point grey whatever the text's colour.
TEST_F(CanvasTextEditingTest, TheEditorDrawsTheFontColourWithAGreyInsertionPoint)
{
    text->setFontColor(color(0.8, 0.1, 0.2));
    text->setFontSize(24);
    commit();
    // No blinking: the insertion point stays shown for the picture.
    const int flashTime = QApplication::cursorFlashTime();
    QApplication::setCursorFlashTime(0);
    struct Case {
        int target;
        bool honorsCalibratedColors;
    };
    for (const Case &c : {Case{1, true}, Case{64, false}, Case{32, false}, Case{2, true}}) {
        document->setOperatingSystem(c.target);
        document->setHonorsCalibratedColors(c.honorsCalibratedColors);
        doubleClick(besideText());
        ASSERT_TRUE(editor()->hasFocus()) << c.target;

        const QImage shot = editor()->viewport()->grab().toImage();
        const QRect caret = editor()->cursorRect();
        const auto near = [](QRgb pixel, int r, int g, int b) {
            return qAlpha(pixel) == 255 && std::abs(qRed(pixel) - r) <= 2 && std::abs(qGreen(pixel) - g) <= 2
                   && std::abs(qBlue(pixel) - b) <= 2;
        };
        int grey = 0, red = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) {
                const QRgb pixel = shot.pixel(x, y);
                red += near(pixel, 204, 26, 51);
                grey += near(pixel, 128, 128, 128) && x >= caret.left() - 1 && x <= caret.right() + 1;
            }
        EXPECT_GT(red, 20) << c.target << ": the text";
        EXPECT_GE(grey, caret.height() / 2) << c.target << ": the insertion point";
        view->setTool(0);
    }
    QApplication::setCursorFlashTime(flashTime);
}

// A zoom from the zoom controls hands the keys back to the view; a zoom while editing
// leaves them with the editor.
TEST_F(CanvasTextEditingTest, AZoomGivesTheFocusBackToTheViewUnlessTheEditorHasIt)
{
    ViewBesideAField host(view.get());
    QLineEdit *other = host.field;
    settle();
    other->setFocus();
    ASSERT_TRUE(other->hasFocus());
    view->setZoom(2);
    EXPECT_TRUE(view->hasFocus());

    doubleClick(besideText());
    ASSERT_TRUE(editor()->hasFocus());
    view->setZoom(1);
    EXPECT_TRUE(editor()->hasFocus());
}

// The editor lays out at four times the size; its lines must still break where the canvas
// renderer breaks the text in canvas units.
// A text made with the text tool is typed into at once: the keys replace its placeholder.
TEST_F(CanvasTextEditingTest, TypingStraightAfterTheTextToolReplacesThePlaceholder)
{
    view->setTool(4);
    click({250, 200});
    settle();
    ASSERT_TRUE(view->editedText());
    EXPECT_EQ(view->editedText()->text(), QStringLiteral("Hello, World!"));
    EXPECT_EQ(view->tool(), 6);
    ASSERT_TRUE(editor()->hasFocus());
    QTest::keyClicks(editor(), QStringLiteral("Ahoy"));
    EXPECT_EQ(view->editedText()->text(), QStringLiteral("Ahoy"));
    EXPECT_EQ(undoName(), QStringLiteral("Change Text"));
}

// Text that wraps past the bottom of its box keeps every line where the canvas draws it: the
// editor grows instead of scrolling its first line away as the insertion point moves down.
TEST_F(CanvasTextEditingTest, TheEditorGrowsWithTextThatWrapsPastItsBox)
{
    for (int alignment : {0, 1}) {
        SCOPED_TRACE(alignment);
        view->setTool(0);
        text->setVerticalAlignment(alignment);
        text->setText(QStringLiteral("Harbour"));
        commit();
        doubleClick(besideText());
        ASSERT_TRUE(editor()->hasFocus());
        QTest::keyClick(editor(), Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(editor(), QStringLiteral(" lights shine across the water tonight while the ships sleep at anchor, "
                                                   "and the keeper counts them one by one until dawn"));
        settle();
        const QRect first = editor()->cursorRect(QTextCursor(editor()->document()));
        QTextCursor end(editor()->document());
        end.movePosition(QTextCursor::End);
        const QRect last = editor()->cursorRect(end);
        ASSERT_GT(last.bottom() - first.top(), 60) << "the text does not wrap past the box";
        EXPECT_EQ(editor()->verticalScrollBar()->value(), 0);
        EXPECT_GE(first.top(), 0) << "the first line is hidden";
        EXPECT_LE(last.bottom(), editor()->viewport()->height()) << "the last line is hidden";
        // The first line stays where the canvas draws it: at the box's top, or above it when
        // centred text is taller than the box.
        // The box grew with the lines, so the first line starts at its top either way.
        const QPointF boxTop = at({0, text->rectInCanvasSpace().maxY()});
        const int firstOnView = editor()->viewport()->mapTo(view.get(), first.topLeft()).y();
        EXPECT_NEAR(firstOnView, boxTop.y(), 3);
        document->undoManager()->undo();
    }
}

// Return starts a line and the box grows downwards with its lines, its top edge where it was,
// each keystroke still one "Change Text" step.
TEST_F(CanvasTextEditingTest, TheBoxGrowsDownwardsWithItsLines)
{
    for (const bool flipped : {false, true}) {
        SCOPED_TRACE(flipped);
        view->setTool(0);
        canvas->setIsFlipped(flipped);
        text = addRectangle(40, 150, 160, 30);
        text->setText(QStringLiteral("Quay"));
        text->setFontSize(12);
        text->setVerticalAlignment(0);
        commit();
        resetUndo(*document);
        const qm::Rect before = text->rectInCanvasSpace();
        doubleClick(besideText());
        ASSERT_TRUE(editor()->hasFocus());
        QTest::keyClick(editor(), Qt::Key_End, Qt::ControlModifier);
        for (int line = 0; line < 4; ++line) {
            QTest::keyClick(editor(), Qt::Key_Return);
            QTest::keyClicks(editor(), QStringLiteral("Pier"));
        }
        const qm::Rect after = text->rectInCanvasSpace();
        EXPECT_EQ(text->text(), QStringLiteral("Quay\nPier\nPier\nPier\nPier"));
        EXPECT_NEAR(after.maxY(), before.maxY(), 0.001) << "the top edge moved";
        EXPECT_EQ(after.origin.x, before.origin.x);
        EXPECT_EQ(after.size.width, before.size.width);
        const qm::TextLayout layout(text->attributedString(), text->textRect().size.width);
        EXPECT_EQ(layout.lineFragments().size(), 5u);
        EXPECT_LE(layout.usedRect().size.height, text->textRect().size.height) << "the last lines are cut off";
        EXPECT_EQ(undoName(), QStringLiteral("Change Text"));
        view->setTool(0);
    }
}

// Escape ends typing and the canvas takes the keys back, not the next control of the window.
TEST_F(CanvasTextEditingTest, EscapeEndsTypingAndTheCanvasTakesTheKeys)
{
    ViewBesideAField host(view.get());
    QLineEdit *other = host.field;
    settle();
    doubleClick(besideText());
    ASSERT_TRUE(editor()->hasFocus());
    QTest::keyClick(editor(), Qt::Key_Escape);
    settle();
    EXPECT_FALSE(view->editedText());
    EXPECT_FALSE(editor()->isVisible());
    EXPECT_TRUE(view->hasFocus());
    EXPECT_FALSE(other->hasFocus());
}

TEST_F(CanvasTextEditingTest, AtZoomFourTheEditorBreaksLinesAsTheCanvasDoes)
{
    ASSERT_TRUE(text->font() && text->font()->nsFont());
    ASSERT_TRUE(text->font()->nsFont()->drawingFamily().startsWith(QStringLiteral("DejaVu")));
    view->setTargetZoom(4);
    view->setZoom(4);
    struct Case {
        const char *text;
        double width;
        double inset;
    };
    for (const Case &c : {Case{"The harbour lights shine across the water tonight", 120, 0},
                          Case{"The harbour lights shine across the water tonight", 97, 6},
                          Case{"Lighthouse keepers count the ships, one by one, until dawn", 150, 3},
                          Case{"First line\nSecond line that wraps around the box", 90, 2},
                          // A word longer than the line breaks inside it, without a hyphen.
                          Case{"Supercalifragilisticexpialidocious harbour", 70, 0}}) {
        const QString string = QString::fromUtf8(c.text);
        text->setWidth(c.width);
        text->setText(string);
        text->setTextInsetHorizontal(c.inset);
        commit();
        view->setEditedText(text);
        view->updateTextView();
        const qm::TextLayout canvasLayout(text->attributedString(), text->textRect().width());
        std::vector<int> canvasStarts;
        for (const auto &line : canvasLayout.lineFragments())
            canvasStarts.push_back(line.start);
        ASSERT_GT(canvasStarts.size(), 1u) << c.text;
        EXPECT_EQ(editorLineStarts(*editor()), canvasStarts) << c.text << " in " << c.width;
        EXPECT_NEAR(editor()->document()->defaultFont().pointSizeF() * editor()->logicalDpiY() / 72, 48, 1e-6);
        view->setEditedText(nullptr);
    }
}

} // namespace
