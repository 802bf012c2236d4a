// The inspector sections' controls in the application window under Xvfb with real X input, each
// journey checked on the canvas and in the code pane against the code of the same document
// edited through the model: the position fields move a rectangle's anchor; the text section
// sets a text's font, size and colour; a spring set on a graphic inside a frame makes it follow
// the frame as the frame widens; the group section clips a group and the symbol section
// changes the canvas a symbol places.
#include <gtest/gtest.h>

#include <cmath>

#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include "app/WindowEndToEndTestSupport.h"
#include "common/XSessionTestSupport.h"
#include "document/QMCanvas.h"
#include "document/QMDesk.h"
#include "document/QMDocument.h"
#include "graphics/QMFrame.h"
#include "graphics/QMGroup.h"
#include "graphics/QMRectangle.h"
#include "graphics/QMSymbol.h"
#include "library/QMColor.h"
#include "library/QMFont.h"
#include "library/QMLibrary.h"
#include "library/QMVariable.h"

namespace {

class SectionControlsWindowTest : public qmtest::ApplicationWindowTest {
protected:
    // The code the document generates once saved: the oracle of a journey's step.
    QString codeOf(QMDocument &document, const QString &name) const
    {
        const QString file = path(name);
        EXPECT_TRUE(document.saveToPath(file, QMDocument::flatType()));
        return qmtest::generatedMainText(file);
    }
    // Starts the window on the document; the canvas shows the colour once it is drawn.
    bool open(qmtest::XSession &session, QMDocument &document, const QString &name, QRgb colour, qmtest::GeometryMap *map)
    {
        const QString file = path(name);
        if (!document.saveToPath(file, QMDocument::flatType()) || !session.isRunning())
            return false;
        if (!launchWindow(session, file, map))
            return false;
        return !qmtest::waitForColour(session, map->value(QStringLiteral("canvasView")), colour).isEmpty();
    }
    // The document as the journey saved it in original.qmvd, started in the window under the
    // name; the red box's area on the canvas, empty when the window never drew it.
    QRect openOriginal(qmtest::XSession &session, const QString &name, qmtest::GeometryMap *map)
    {
        auto fresh = QMDocument::makeDocumentWithContentsOfPath(path(QStringLiteral("original.qmvd")), QMDocument::flatType());
        if (!fresh || !open(session, *fresh, name, qRgb(255, 0, 0), map))
            return {};
        return qmtest::redArea(session.screenshot(), map->value(QStringLiteral("canvasView")));
    }
    void typeInto(const qmtest::XSession &session, const QRect &field, const QString &text) const
    {
        session.click(field.center());
        QThread::msleep(300);
        session.key(QStringLiteral("ctrl+a"));
        session.type(text);
        session.key(QStringLiteral("Return"));
    }
    // Opens the pop-up and clicks its item of that title; false when the item never shows.
    bool choose(const qmtest::XSession &session, const QRect &popUp, const QString &title) const
    {
        session.click(popUp.center());
        const QRect item = waitForPart(QStringLiteral("menuItemTitled_") + QString(title).replace(QLatin1Char(' '), QLatin1Char('_')));
        if (!item.isValid())
            return false;
        session.mouseMove(item.center());
        QThread::msleep(300);
        session.click(item.center());
        return true;
    }
    // What the field shows, read through the clipboard as another program would.
    QString fieldText(const qmtest::XSession &session, const QRect &field) const
    {
        // A loaded machine may show the field's value late, or miss a copy: copy again until
        // the clipboard holds text, for a while.
        QString text;
        QElapsedTimer waited;
        waited.start();
        while (text.isEmpty() && waited.elapsed() < 15000) {
            session.click(field.center());
            QThread::msleep(300);
            session.key(QStringLiteral("ctrl+a"));
            session.key(QStringLiteral("ctrl+c"));
            QThread::msleep(500);
            text = qmtest::clipboardText(session);
            session.key(QStringLiteral("Escape"));
        }
        return text;
    }
};

TEST_F(SectionControlsWindowTest, PositionFieldsShowAndMoveTheAnchor)
{
    auto document = QMDocument::makeDocument();
    const auto canvas = document->desks().front()->canvases().front();
    auto box = qmtest::addFilledBox(*canvas, *document->library(), QStringLiteral("Box"), qm::Color::rgb(1, 0, 0),
                                    qm::Rect(20, -100, 120, 60));
    document->desks().front()->setSelectedCanvases({canvas});
    const QString original = codeOf(*document, QStringLiteral("original.qmvd"));
    box->setAnchor({60, -100});
    const QString moved = codeOf(*document, QStringLiteral("moved.qmvd"));
    box->setAnchor({20, -100});
    ASSERT_NE(moved, original);

    qmtest::XSession session({1400, 1000});
    qmtest::GeometryMap map;
    ASSERT_TRUE(open(session, *document, QStringLiteral("position.qmvd"), qRgb(255, 0, 0), &map)) << session.error().toStdString();
    const QRect canvasArea = map.value(QStringLiteral("canvasView"));
    const QRect red = qmtest::redArea(session.screenshot(), canvasArea);
    const double zoom = red.width() / 120.0;

    // Drawn at (20, -100), the box shows X 20: the anchor, not its offset from itself.
    session.click(red.center());
    const QRect x = waitForPart(QStringLiteral("inspector_displayAnchorX"));
    ASSERT_TRUE(x.isValid()) << "no position field";
    EXPECT_EQ(fieldText(session, x), QStringLiteral("20"));

    // X 60 moves the box 40 points right, and the code draws it there without a translation.
    typeInto(session, x, QStringLiteral("60"));
    const QRect movedRed = qmtest::colourOnceIt(session, canvasArea, qRgb(255, 0, 0), [&](const QRect &r) {
        return std::abs(r.left() - red.left() - 40 * zoom) < 3;
    });
    EXPECT_NEAR(movedRed.left() - red.left(), 40 * zoom, 3);
    EXPECT_NEAR(movedRed.width(), red.width(), 2);
    EXPECT_EQ(codePaneTextOnceItIs(session, map, moved).toStdString(), moved.toStdString());
    session.key(QStringLiteral("ctrl+z"));
    EXPECT_EQ(codePaneTextOnceItIs(session, map, original).toStdString(), original.toStdString()) << "one undo";
}

TEST_F(SectionControlsWindowTest, TextSectionSetsFontSizeAndColour)
{
    auto document = QMDocument::makeDocument();
    const auto canvas = document->desks().front()->canvases().front();
    QMLibrary *library = document->library();
    auto box = qmtest::addFilledBox(*canvas, *library, QStringLiteral("Label"), qm::Color::rgb(1, 0, 0), qm::Rect(20, -100, 200, 80));
    box->setText(QStringLiteral("HELLO"));
    // A text colour unlike anything else on the screen.
    const qm::Color ink = qm::Color::rgb(20 / 255.0, 200 / 255.0, 90 / 255.0);
    auto inkItem = QMColor::colorWithName(QStringLiteral("Ink"), ink, library);
    library->addLibraryItem(inkItem);
    document->setVisibleInspectorBoxes(QSet<QString>{QStringLiteral("text")});
    document->desks().front()->setSelectedCanvases({canvas});
    const QString original = codeOf(*document, QStringLiteral("original.qmvd"));
    const QMFont::FontList iosSystem = QMFont::iosSystemFonts();
    ASSERT_FALSE(iosSystem.empty());
    box->setFont(iosSystem.front());
    box->setFontSize(30);
    box->setFontColor(inkItem);
    const QString styled = codeOf(*document, QStringLiteral("styled.qmvd"));
    ASSERT_NE(styled, original);

    // Opened on the document as it was before the model edits.
    qmtest::XSession session({1400, 1000});
    qmtest::GeometryMap map;
    const QRect red = openOriginal(session, QStringLiteral("text.qmvd"), &map);
    ASSERT_FALSE(red.isEmpty()) << session.error().toStdString();
    const QRect canvasArea = map.value(QStringLiteral("canvasView"));
    session.click(red.center());

    const QRect family = waitForPart(QStringLiteral("inspector_fontFamily"));
    ASSERT_TRUE(family.isValid()) << "no font family pop-up";
    ASSERT_TRUE(choose(session, family, QStringLiteral("iOS System Font")));
    const QRect size = waitForPart(QStringLiteral("inspector_fontSize"));
    ASSERT_TRUE(size.isValid());
    QThread::msleep(500);
    EXPECT_EQ(fieldText(session, size), QStringLiteral("14")) << "a system font brings its size";
    typeInto(session, size, QStringLiteral("30"));
    QThread::msleep(500);
    const QRect colour = waitForPart(QStringLiteral("inspector_fontColor__VAR"));
    ASSERT_TRUE(colour.isValid()) << "no text colour pop-up";
    ASSERT_TRUE(choose(session, colour, QStringLiteral("Ink")));

    // The text shows in the ink on the canvas, and the code is that of the model's edits.
    const QRect text = qmtest::colourOnceIt(session, canvasArea, qRgb(20, 200, 90), [](const QRect &r) { return !r.isEmpty(); });
    EXPECT_TRUE(red.contains(text)) << "the ink shows outside the box";
    EXPECT_GT(text.height(), 14) << "the text is not 30 points high";
    EXPECT_EQ(codePaneTextOnceItIs(session, map, styled).toStdString(), styled.toStdString());
}

// The text section's view takes Return as a new line, and writes the text when it is left.
TEST_F(SectionControlsWindowTest, TheTextViewTakesASecondLineThatReachesCanvasAndCode)
{
    auto document = QMDocument::makeDocument();
    const auto canvas = document->desks().front()->canvases().front();
    auto box = qmtest::addFilledBox(*canvas, *document->library(), QStringLiteral("Label"), qm::Color::rgb(1, 0, 0),
                                    qm::Rect(20, -160, 240, 140));
    box->setText(QStringLiteral("HELLO"));
    box->setFontSize(24);
    document->setVisibleInspectorBoxes(QSet<QString>{QStringLiteral("text")});
    document->desks().front()->setSelectedCanvases({canvas});
    const QString original = codeOf(*document, QStringLiteral("original.qmvd"));
    box->setText(QStringLiteral("HELLO\nWORLD"));
    const QString twoLines = codeOf(*document, QStringLiteral("two-lines.qmvd"));
    ASSERT_NE(twoLines, original);

    qmtest::XSession session({1400, 1000});
    qmtest::GeometryMap map;
    const QRect red = openOriginal(session, QStringLiteral("text.qmvd"), &map);
    ASSERT_FALSE(red.isEmpty()) << session.error().toStdString();
    // The dark letters inside the red box.
    const auto letters = [&session, &red] {
        return qmtest::colourArea(session.screenshot(), red.adjusted(2, 2, -2, -2), qRgb(0, 0, 0), 90);
    };
    const QRect oneLine = letters();
    ASSERT_FALSE(oneLine.isEmpty()) << "no text in the box";
    session.click(red.center());

    const QRect view = waitForPart(QStringLiteral("inspector_text"));
    ASSERT_TRUE(view.isValid()) << "no text view in the text section";
    session.click(view.center());
    session.key(QStringLiteral("ctrl+End"));
    session.key(QStringLiteral("Return"));
    session.type(QStringLiteral("WORLD"));
    // Leaving the view writes the text.
    const QRect size = waitForPart(QStringLiteral("inspector_fontSize"));
    ASSERT_TRUE(size.isValid());
    session.click(size.center());

    EXPECT_EQ(codePaneTextOnceItIs(session, map, twoLines).toStdString(), twoLines.toStdString());
    QRect twoLineArea = letters();
    QElapsedTimer clock;
    clock.start();
    while (twoLineArea.height() <= oneLine.height() * 3 / 2 && clock.elapsed() < 20000) {
        QThread::msleep(200);
        twoLineArea = letters();
    }
    ASSERT_GT(twoLineArea.height(), oneLine.height() * 3 / 2) << "the canvas shows one line, was " << oneLine.height() << " high";
    EXPECT_EQ(twoLineArea.top(), oneLine.top()) << "the first line moved";
}

TEST_F(SectionControlsWindowTest, SpringMakesAGraphicFollowItsWideningFrame)
{
    auto document = QMDocument::makeDocument();
    const auto canvas = document->desks().front()->canvases().front();
    auto frame = QMFrame::frameWithCanvas(canvas.get());
    frame->setName(QStringLiteral("Panel"));
    frame->setAnchor({20, -160});
    frame->setFrame(qm::Rect(0, 0, 200, 120));
    canvas->rootGroup()->addGraphic(frame);
    auto box = qmtest::addFilledBox(*canvas, *document->library(), QStringLiteral("Box"), qm::Color::rgb(1, 0, 0),
                                    qm::Rect(60, -130, 60, 40));
    document->desks().front()->setSelectedCanvases({canvas});
    ASSERT_TRUE(box->hasFrame());
    const QString original = codeOf(*document, QStringLiteral("original.qmvd"));
    // The oracle: the right margin fixed (the left one then stretches), the frame 100 wider.
    box->setFlexibleMaxX(false);
    ASSERT_TRUE(box->flexibleMinX());
    frame->setValueForKey(300.0, QStringLiteral("displayWidth"));
    const QString followed = codeOf(*document, QStringLiteral("followed.qmvd"));
    ASSERT_NE(followed, original);

    qmtest::XSession session({1400, 1000});
    qmtest::GeometryMap map;
    const QRect red = openOriginal(session, QStringLiteral("springs.qmvd"), &map);
    ASSERT_FALSE(red.isEmpty()) << session.error().toStdString();
    const QRect canvasArea = map.value(QStringLiteral("canvasView"));
    const double zoom = red.width() / 60.0;

    // The right spring of the box: a click turns it into a strut.
    session.click(red.center());
    const QRect springs = waitForPart(QStringLiteral("inspector_resizingConstraints"));
    ASSERT_TRUE(springs.isValid()) << "no resizing control";
    session.click(springs.topLeft() + QPoint(springs.width() * 9 / 10, springs.height() / 2));
    QThread::msleep(800);

    // The frame, chosen in the object browser, widened by 100 in its section.
    const QRect row = waitForPart(QStringLiteral("objectRow_Panel"));
    ASSERT_TRUE(row.isValid()) << "the frame is not listed";
    session.click(row.center());
    // The frame's own section shows once it is selected; the width field is where that layout puts it.
    ASSERT_TRUE(waitForPart(QStringLiteral("inspector_isStrict")).isValid()) << "the frame is not selected";
    const QRect width = mapOnceIt([](const qmtest::GeometryMap &m) {
                            return m.contains(QStringLiteral("inspector_isStrict"));
                        }).value(QStringLiteral("inspector_displayWidth"));
    ASSERT_TRUE(width.isValid());
    EXPECT_EQ(fieldText(session, width), QStringLiteral("200"));
    typeInto(session, width, QStringLiteral("300"));

    // The box keeps its distance to the frame's right edge: it moves 100 points right.
    const QRect moved = qmtest::colourOnceIt(session, canvasArea, qRgb(255, 0, 0), [&](const QRect &r) {
        return std::abs(r.left() - red.left() - 100 * zoom) < 3;
    });
    EXPECT_NEAR(moved.left() - red.left(), 100 * zoom, 3);
    EXPECT_NEAR(moved.width(), red.width(), 2);
    EXPECT_EQ(codePaneTextOnceItIs(session, map, followed).toStdString(), followed.toStdString());
}

TEST_F(SectionControlsWindowTest, GroupAndSymbolPopUpsClipAndPlace)
{
    auto document = QMDocument::makeDocument();
    const auto desk = document->desks().front();
    const auto canvas = desk->canvases().front();
    QMLibrary *library = document->library();
    // A group of a red body and a small blue mask.
    auto group = QMGroup::groupWithCanvas(canvas.get());
    group->setName(QStringLiteral("Cluster"));
    canvas->rootGroup()->addGraphic(group);
    auto body = qmtest::addFilledBox(*canvas, *library, QStringLiteral("Body"), qm::Color::rgb(1, 0, 0), qm::Rect(20, -100, 120, 60));
    auto mask = qmtest::addFilledBox(*canvas, *library, QStringLiteral("Mask"), qm::Color::rgb(0, 0, 1), qm::Rect(40, -90, 30, 30));
    canvas->rootGroup()->removeGraphics({body.get(), mask.get()});
    for (const auto &member : {body, mask})
        group->addGraphic(member);
    // Two canvases to place: green and yellow.
    std::vector<std::shared_ptr<QMCanvas>> places;
    for (const auto &[name, colour] : {std::pair{"Badge", qm::Color::rgb(0, 1, 0)}, std::pair{"Seal", qm::Color::rgb(1, 1, 0)}}) {
        auto place = QMCanvas::canvasWithDesk(desk.get());
        place->setName(QString::fromLatin1(name));
        place->setSize({40, 40});
        desk->addCanvas(place);
        place->setIsAvailableAsSymbol(true);
        qmtest::addFilledBox(*place, *library, QString::fromLatin1(name), colour, qm::Rect(0, 0, 40, 40));
        places.push_back(place);
    }
    auto symbol = QMSymbol::symbolWithCanvas(canvas.get());
    symbol->setName(QStringLiteral("Stamp"));
    symbol->setSymbolProviderID(places[0]->symbolProviderID());
    symbol->setAnchor({160, -100});
    symbol->setFrame(qm::Rect(0, 0, 40, 40));
    canvas->rootGroup()->addGraphic(symbol);
    desk->setSelectedCanvases({canvas});
    const QString original = codeOf(*document, QStringLiteral("original.qmvd"));
    group->setClip(mask);
    symbol->setSymbolProviderID(places[1]->symbolProviderID());
    const QString edited = codeOf(*document, QStringLiteral("edited.qmvd"));
    ASSERT_NE(edited, original);

    qmtest::XSession session({1400, 1000});
    qmtest::GeometryMap map;
    const QRect red = openOriginal(session, QStringLiteral("popups.qmvd"), &map);
    ASSERT_FALSE(red.isEmpty()) << session.error().toStdString();
    const QRect canvasArea = map.value(QStringLiteral("canvasView"));
    const double zoom = red.width() / 120.0;

    // The group clipped by its mask: at most the mask's square of the body is left on the canvas
    // (the code below pins exactly what).
    session.click(red.topLeft() + QPoint(red.width() * 3 / 4, red.height() / 2));
    const QRect clip = waitForPart(QStringLiteral("inspector_clip"));
    ASSERT_TRUE(clip.isValid()) << "no clip pop-up";
    ASSERT_TRUE(choose(session, clip, QStringLiteral("Mask")));
    const QRect clipped = qmtest::colourOnceIt(session, canvasArea, qRgb(255, 0, 0),
                                       [&](const QRect &r) { return r.width() <= 30 * zoom + 4; });
    EXPECT_LE(clipped.width(), 30 * zoom + 4) << "the body is not clipped";

    // The symbol, showing the green canvas, made to place the yellow one.
    const QRect green = qmtest::colourArea(session.screenshot(), canvasArea.adjusted(red.right() - canvasArea.left(), 0, 0, 0),
                                           qRgb(0, 255, 0));
    ASSERT_FALSE(green.isEmpty()) << "the symbol shows no green";
    session.click(green.center());
    const QRect provider = waitForPart(QStringLiteral("inspector_symbolProviderID"));
    ASSERT_TRUE(provider.isValid()) << "no symbol pop-up";
    ASSERT_TRUE(choose(session, provider, QStringLiteral("Seal")));
    const QRect yellow = qmtest::colourOnceIt(session, green, qRgb(255, 255, 0), [](const QRect &r) { return !r.isEmpty(); });
    EXPECT_GT(yellow.width(), green.width() / 2) << "the symbol does not show the yellow canvas";
    EXPECT_EQ(codePaneTextOnceItIs(session, map, edited).toStdString(), edited.toStdString());
}

// The variables list's add button offers the kinds; the new number variable's circle dragged
// onto the width field drives the box's width, in the code as the model's binding would.
TEST_F(SectionControlsWindowTest, VariableMadeFromTheListDrivesAWidth)
{
    auto document = QMDocument::makeDocument();
    const auto canvas = document->desks().front()->canvases().front();
    auto box = qmtest::addFilledBox(*canvas, *document->library(), QStringLiteral("Box"), qm::Color::rgb(1, 0, 0),
                                    qm::Rect(20, -100, 120, 60));
    document->desks().front()->setSelectedCanvases({canvas});
    const QString original = codeOf(*document, QStringLiteral("original.qmvd"));
    auto variable = document->library()->addVariableWithName(QStringLiteral("number"), QMVariableKindNumber);
    box->setValueForKey(qm::Value(variable), QStringLiteral("displayWidth__VAR"));
    const QString bound = codeOf(*document, QStringLiteral("bound.qmvd"));
    ASSERT_NE(bound, original);

    qmtest::XSession session({1400, 1000});
    qmtest::GeometryMap map;
    const QRect red = openOriginal(session, QStringLiteral("variables.qmvd"), &map);
    ASSERT_FALSE(red.isEmpty()) << session.error().toStdString();

    const QRect add = map.value(QStringLiteral("variableAddButton"));
    ASSERT_TRUE(add.isValid()) << "the variables list has no add button";
    ASSERT_TRUE(choose(session, add, QStringLiteral("Number")));
    const QRect circle = waitForPart(QStringLiteral("variableConnection0"));
    ASSERT_TRUE(circle.isValid()) << "no variable row";
    session.key(QStringLiteral("Escape"));

    session.click(red.center());
    const QRect width = waitForPart(QStringLiteral("inspector_displayWidth"));
    ASSERT_TRUE(width.isValid());
    QThread::msleep(500);
    const QPoint from = circle.center();
    session.mouseMove(from);
    QThread::msleep(300);
    session.mouseDown();
    for (int step = 1; step <= 8; ++step) {
        session.mouseMove(from + (width.center() - from) * step / 8);
        QThread::msleep(100);
    }
    QThread::msleep(1000);
    session.mouseUp();
    EXPECT_EQ(codePaneTextOnceItIs(session, map, bound).toStdString(), bound.toStdString());
}

// The background box's button chooses a file for the canvas's background image.
TEST_F(SectionControlsWindowTest, BackgroundImageChosenFromAFileShowsOnTheCanvas)
{
    auto document = QMDocument::makeDocument();
    const auto canvas = document->desks().front()->canvases().front();
    qmtest::addFilledBox(*canvas, *document->library(), QStringLiteral("Box"), qm::Color::rgb(1, 0, 0), qm::Rect(20, -100, 60, 30));
    document->setVisibleInspectorBoxes(QSet<QString>{QStringLiteral("background")});
    document->desks().front()->setSelectedCanvases({canvas});
    QImage paper(40, 40, QImage::Format_ARGB32);
    paper.fill(QColor(30, 220, 40));
    const QString file = path(QStringLiteral("paper.png"));
    ASSERT_TRUE(paper.save(file));

    qmtest::XSession session({1400, 1000});
    qmtest::GeometryMap map;
    ASSERT_TRUE(open(session, *document, QStringLiteral("background.qmvd"), qRgb(255, 0, 0), &map)) << session.error().toStdString();
    const QRect canvasArea = map.value(QStringLiteral("canvasView"));
    const QRect choose = waitForPart(QStringLiteral("inspector_chooseBackgroundImage"));
    ASSERT_TRUE(choose.isValid()) << "the canvas's background section has no image button";
    session.click(choose.center());
    ASSERT_TRUE(session.fillFileDialog(QStringLiteral("^Open"), file)) << "no file dialog";
    const QRect green = qmtest::colourOnceIt(session, canvasArea, qRgb(30, 220, 40), [](const QRect &r) { return !r.isEmpty(); });
    EXPECT_FALSE(green.isEmpty()) << "the canvas does not show the image";
}

} // namespace
