// The control gallery under Xvfb, driven by real X input through xdotool: drags of the value
// field, the dial and a header, a held scroll arrow, and screenshots of controls against their
// artwork drawn straight into a bitmap at the control's frame.
#include <cmath>
#include <map>
#include <set>

#include <QElapsedTimer>
#include <QPainter>
#include <gtest/gtest.h>

#include "artwork/QMArtworkDrawing.h"
#include "artwork/QMStylebook.h"
#include "common/ExternalTool.h"
#include "common/XSessionTestSupport.h"
#include "platform/DrawingContext.h"
#include "theme/QMStyle.h"
#include "ControlTestSupport.h"
#include "ui/controls/QMControlDrawing.h"
#include "ui/controls/QMPopUpButtonCellColorMode.h"
#include "ui/controls/QMTableView.h"

namespace {

// The gallery running on its own display: where each control is, and the changes it reports.
class GalleryRun {
public:
    GalleryRun() : session({1024, 700})
    {
        if (!session.isRunning())
            return;
        QProcessEnvironment extra;
        extra.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
        process = session.start(QStringLiteral(QM_CONTROL_GALLERY), {}, extra);
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 30000 && !ready) {
            process->waitForReadyRead(200);
            readLines();
        }
        park();
    }

    // xdotool's synchronous move waits for the pointer to move: a move to where it already is
    // would wait in vain, so moves go through here.
    bool moveTo(QPoint p)
    {
        if (p == pointer)
            return true;
        pointer = p;
        return session.mouseMove(p);
    }
    bool click(QPoint p) { return moveTo(p) && session.xdotool({QStringLiteral("click"), QStringLiteral("1")}); }
    // The pointer waits where no control reacts to it.
    void park()
    {
        moveTo({1000, 680});
        qmtest::XSession::settle(300);
    }

    bool isReady() const { return ready; }
    QRect geometry(const QString &name) const { return geometries.value(name); }
    QPoint centre(const QString &name) const { return geometry(name).center(); }

    // The last value the control reported after the programs settled; NaN when none.
    double lastValue(const QString &name, int settleMs = 400)
    {
        qmtest::XSession::settle(settleMs);
        process->waitForReadyRead(100);
        readLines();
        return values.contains(name) ? values.value(name).back() : std::nan("");
    }
    int reportCount(const QString &name)
    {
        lastValue(name);
        return int(values.value(name).size());
    }
    void forget() { values.clear(); }

    // Press, move through the points, release at the last; each step a motion event.
    // A move of a drag, and whether the control reports a change for it. The platform merges
    // motion events the program has not yet read, so a drag waits for each reported step
    // before the next, and lets unreported ones settle.
    struct Step {
        QPoint at;
        bool reports = false;
    };
    bool drag(QPoint from, const std::vector<Step> &steps, const QString &reporter = {})
    {
        if (!moveTo(from) || !session.mouseDown())
            return false;
        readLines();
        size_t reports = values.value(reporter).size();
        for (const Step &step : steps) {
            if (!moveTo(step.at))
                return false;
            if (step.reports)
                waitForReports(reporter, ++reports);
            else
                qmtest::XSession::settle(100);
        }
        return session.mouseUp();
    }
    // Waits until the control has reported that many changes since forget().
    bool waitForReports(const QString &name, size_t count, int timeoutMs = 5000)
    {
        QElapsedTimer timer;
        timer.start();
        readLines();
        while (values.value(name).size() < count && timer.elapsed() < timeoutMs) {
            process->waitForReadyRead(50);
            readLines();
        }
        return values.value(name).size() >= count;
    }

    qmtest::XSession session;

private:
    void readLines()
    {
        while (process->canReadLine()) {
            const QStringList words = QString::fromUtf8(process->readLine()).trimmed().split(QLatin1Char(' '));
            if (words.value(0) == QLatin1String("ready"))
                ready = true;
            else if (words.value(0) == QLatin1String("geometry") && words.size() == 6)
                geometries[words[1]] = QRect(words[2].toInt(), words[3].toInt(), words[4].toInt(), words[5].toInt());
            else if (words.value(0) == QLatin1String("event") && words.size() == 3)
                values[words[1]].push_back(words[2].toDouble());
        }
    }

    QProcess *process = nullptr;
    bool ready = false;
    QHash<QString, QRect> geometries;
    QHash<QString, std::vector<double>> values;
    QPoint pointer{-1, -1};
};

class ControlGalleryX : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (qmtest::hasTool(QStringLiteral("xdotool")) && qmtest::hasTool(QStringLiteral("Xvfb")))
            run = new GalleryRun;
    }
    static void TearDownTestSuite()
    {
        delete run;
        run = nullptr;
    }
    void SetUp() override
    {
        if (!run)
            GTEST_SKIP() << "Xvfb or xdotool is missing";
        ASSERT_TRUE(run->session.isRunning()) << run->session.error().toStdString();
        ASSERT_TRUE(run->isReady()) << "the gallery did not come up";
        run->forget();
    }
    static GalleryRun *run;
};
GalleryRun *ControlGalleryX::run = nullptr;

TEST_F(ControlGalleryX, DraggingTheValueFieldUpFollowsThePointerAfterTenPoints)
{
    const QPoint c = run->centre(QStringLiteral("valuePercent"));
    const QString field = QStringLiteral("valuePercent");
    ASSERT_TRUE(run->drag(c,
                          {{c - QPoint(0, 5)}, {c - QPoint(0, 10)}, {c - QPoint(3, 12), true}, {c - QPoint(3, 12 + 20), true},
                           {c - QPoint(-6, 12 + 37), true}},
                          field));
    EXPECT_EQ(run->lastValue(QStringLiteral("valuePercent")), 87);
    // Further up it stops at the maximum.
    ASSERT_TRUE(run->drag(c, {{c - QPoint(0, 20), true}, {c - QPoint(0, 100), true}}, field));
    EXPECT_EQ(run->lastValue(QStringLiteral("valuePercent")), 100);
}

TEST_F(ControlGalleryX, ClickingAReadOnlyFieldSelectsItsRow)
{
    const QPoint c = run->centre(QStringLiteral("valueReadOnly"));
    ASSERT_TRUE(run->click(c));
    EXPECT_EQ(run->lastValue(QStringLiteral("tableDark")), 2);
}

TEST_F(ControlGalleryX, TwoTurnsOfTheDialAdd720)
{
    const QRect dial = run->geometry(QStringLiteral("sliderCircular"));
    const QPointF centre(dial.x() + dial.width() / 2.0, dial.y() + dial.height() / 2.0);
    // Angle 0 points down the screen (decreasing y, y up), 90 to the right.
    const auto at = [&](double angle) {
        const double a = angle * M_PI / 180;
        return QPoint(int(std::lround(centre.x() + 12 * std::sin(a))), int(std::lround(centre.y() + 12 * std::cos(a))));
    };
    std::vector<GalleryRun::Step> path;
    for (int step = 1; step <= 24; ++step)
        path.push_back({at(step * 30.0), true});
    ASSERT_TRUE(run->drag(at(0), path, QStringLiteral("sliderCircular")));
    EXPECT_NEAR(run->lastValue(QStringLiteral("sliderCircular")), 720, 1e-6);
}

TEST_F(ControlGalleryX, HeaderDragsMoveTheDividerOrClick)
{
    const QPoint c = run->centre(QStringLiteral("header"));
    const QString divider = QStringLiteral("divider");
    ASSERT_TRUE(run->drag(c, {{c + QPoint(0, 1)}}));
    EXPECT_EQ(run->lastValue(QStringLiteral("headerClick")), 1) << "one point is a click";
    EXPECT_TRUE(std::isnan(run->lastValue(QStringLiteral("divider"))));

    ASSERT_TRUE(run->drag(c, {{c + QPoint(0, 3), true}}, divider));
    EXPECT_EQ(run->lastValue(QStringLiteral("divider")), 63);
    EXPECT_EQ(run->reportCount(QStringLiteral("headerClick")), 1) << "three points move without a click";

    const QPoint moved = c + QPoint(0, 3);
    ASSERT_TRUE(run->drag(
        moved, {{moved + QPoint(0, 5), true}, {moved + QPoint(0, 10), true}, {moved + QPoint(0, 4), true}, {moved + QPoint(0, 1)}},
        divider));
    EXPECT_EQ(run->lastValue(QStringLiteral("headerClick")), 2) << "ten points and back ends in a click";
    EXPECT_EQ(run->lastValue(QStringLiteral("divider")), 67);
}

TEST_F(ControlGalleryX, AHeldScrollArrowRepeatsAboutThirtyTimesASecond)
{
    const QRect arrow = run->geometry(QStringLiteral("scrollRight"));
    // The inner 6 points are the shadow strip: a press there does nothing.
    ASSERT_TRUE(run->moveTo(arrow.topLeft() + QPoint(2, 17)));
    ASSERT_TRUE(run->session.mouseDown());
    qmtest::XSession::settle(300);
    ASSERT_TRUE(run->session.mouseUp());
    EXPECT_EQ(run->reportCount(QStringLiteral("scrollRight")), 0);

    ASSERT_TRUE(run->moveTo(arrow.topLeft() + QPoint(11, 17)));
    QElapsedTimer held;
    ASSERT_TRUE(run->session.mouseDown());
    held.start();
    qmtest::XSession::settle(1000);
    ASSERT_TRUE(run->session.mouseUp());
    const double seconds = held.elapsed() / 1000.0;
    const int actions = run->reportCount(QStringLiteral("scrollRight"));
    EXPECT_GE(actions, int(0.6 * 30 * seconds));
    EXPECT_LE(actions, int(1.3 * 30 * seconds) + 2);
    run->park();
}

// A control's picture on the gallery's ground: the artwork drawn straight into a bitmap of the
// control's frame (y up), laid over the ground colour.
QImage expectedPicture(QSize size, bool flipped, const std::function<void(qm::DrawingContext &, const qm::Rect &)> &draw)
{
    const QImage art = QMControlDrawing::render({double(size.width()), double(size.height())}, 1, flipped,
                                                [&](qm::DrawingContext &c, const qm::Rect &) {
                                                    draw(c, qm::Rect(0, 0, size.width(), size.height()));
                                                });
    QImage ground(size, QImage::Format_RGB32);
    ground.fill(QMControlDrawing::qColor(QMStylebook::inspectorBoxBottomColor()));
    QPainter painter(&ground);
    painter.drawImage(0, 0, art);
    painter.end();
    return ground.convertToFormat(QImage::Format_ARGB32);
}

// How far a screenshot's channel may stray from the picture drawn for it.
constexpr int kGalleryScreenTolerance = 24;

// The check box as its button draws it: the artwork's box in flipped coordinates.
void drawCheckBoxAsAButtonDoes(qm::DrawingContext &c, const qm::Rect &f, bool isHighlighted, bool isOn)
{
    c.saveGState();
    c.translateCTM(0, f.height());
    c.scaleCTM(1, -1);
    QMStylebook::drawCheckbox(c, {2, 2, 14, 14}, isHighlighted, isOn);
    c.restoreGState();
}

void inEnabledLayer(qm::DrawingContext &c, bool enabled, const std::function<void()> &draw)
{
    c.saveGState();
    c.setAlpha(enabled ? 1 : 0.6);
    c.beginTransparencyLayer();
    draw();
    c.endTransparencyLayer();
    c.restoreGState();
}

// The control's part of the screen against its expected picture.
double screenDifference(const QImage &screen, const QRect &frame, bool flipped,
                        const std::function<void(qm::DrawingContext &, const qm::Rect &)> &draw, QRect part)
{
    const QImage expected = expectedPicture(frame.size(), flipped, draw);
    if (part.isNull())
        part = QRect(QPoint(0, 0), frame.size());
    const QImage shot = screen.copy(part.translated(frame.topLeft())).convertToFormat(QImage::Format_ARGB32);
    return qmtest::differingShare(shot, expected.copy(part), kGalleryScreenTolerance);
}

void expectScreenAgrees(const QImage &screen, const QRect &frame, bool flipped,
                        const std::function<void(qm::DrawingContext &, const qm::Rect &)> &draw, QRect part = {})
{
    ASSERT_TRUE(frame.isValid());
    EXPECT_LE(screenDifference(screen, frame, flipped, draw, part), 0.02);
}

// The same once the gallery has drawn what the last input changed: a loaded machine may take
// longer than a fixed pause to repaint.
void expectScreenComesToAgree(qmtest::XSession &session, const QRect &frame, bool flipped,
                              const std::function<void(qm::DrawingContext &, const qm::Rect &)> &draw, QRect part = {})
{
    ASSERT_TRUE(frame.isValid());
    QElapsedTimer timer;
    timer.start();
    double difference = screenDifference(session.screenshot(), frame, flipped, draw, part);
    while (difference > 0.02 && timer.elapsed() < 5000) {
        qmtest::XSession::settle(200);
        difference = screenDifference(session.screenshot(), frame, flipped, draw, part);
    }
    EXPECT_LE(difference, 0.02);
}

TEST_F(ControlGalleryX, ScreenshotsAgreeWithTheArtwork)
{
    using qm::DrawingContext;
    using qm::Rect;
    struct Case {
        const char *name;
        bool flipped;
        std::function<void(DrawingContext &, const Rect &)> draw;
        QRect part; // of the control; the whole control when empty
    };
    const auto horizontalSlider = [](double value, bool enabled) {
        return [=](DrawingContext &c, const Rect &f) {
            QMStylebook::drawSliderTrack(c, f);
            inEnabledLayer(c, enabled, [&] {
                QMStylebook::drawSliderKnob(c, {value / 100 * (f.width() - 15), 3 - 1, 15, 15}, false);
            });
        };
    };
    const auto dial = [](double value, bool enabled) {
        return [=](DrawingContext &c, const Rect &f) {
            inEnabledLayer(c, enabled, [&] { QMStylebook::drawCircularSlider(c, f.offsetBy(5, 4), false, -value); });
        };
    };
    // The variables table's check box (y down): box, fill, and the check mark when on.
    const auto variableCheck = [](bool on, bool editable) {
        return [=](DrawingContext &c, const Rect &) {
            const qm::Color border = editable ? QMArtworkDrawing::evenBlend(QMStylebook::connectionColor(),
                                                                             QMStylebook::staticTextColor())
                                                    .withAlpha(0.7)
                                              : qm::Color::hsb(0, 0, 0.463, 0.342);
            QMArtworkDrawing::stroke(c, qm::BezierPath::roundedRect({2.5, 3.5, 12, 12}, 3, 3), border);
            QMArtworkDrawing::fill(c, qm::BezierPath::roundedRect({3, 4, 11, 11}, 3.5, 3.5), qm::Color::rgb(1, 1, 1, 0.5));
            if (on)
                QMArtworkDrawing::stroke(c, QMArtworkDrawing::polyline({{6, 8}, {8.5, 11.5}, {16, 1.5}}), border, 1.5,
                                         qm::LineCap::Butt, qm::LineJoin::Round);
        };
    };
    // The strip's arrow with its shadow, grey while the pointer is elsewhere; the left one mirrored.
    const auto scrollArrow = [](bool isRight) {
        return [=](DrawingContext &c, const Rect &) {
            if (!isRight) {
                c.translateCTM(15, 0);
                c.scaleCTM(-1, 1);
            }
            c.saveGState();
            c.clipToRect({-7, 0, 13, 35});
            c.drawRadialGradient({{qm::Color::rgb(0, 0, 0, 0.701), qm::Color::rgb(0, 0, 0, 0.35), qm::Color::rgb(0, 0, 0, 0)},
                                  {0, 0.3, 1}},
                                 {18, 17.5}, 11.38, {36.71, 17.5}, 35.42, qm::GradientDrawsBeyondBothEnds);
            c.restoreGState();
            const qm::BezierPath arrow = QMArtworkDrawing::polygon({{14.5, 17.5}, {9.5, 14.8}, {9.5, 20.2}});
            QMArtworkDrawing::fill(c, arrow, qm::Color::white(0.833));
            QMArtworkDrawing::stroke(c, arrow, qm::Color::white(0.667));
        };
    };
    // A rounded-corner picker showing its bottom-right corner (y down), rounded when on.
    const auto cornerRb = [](bool on) {
        return [=](DrawingContext &c, const Rect &f) {
            c.translateCTM(2 - f.width(), 2 - f.height());
            const Rect r(2.5, 2.5, 2 * (f.width() - 4) - 1, 2 * (f.height() - 4) - 1);
            const qm::BezierPath path = qm::BezierPath::roundedRect(r, on ? 6 : 0, on ? 6 : 0);
            QMArtworkDrawing::fillWithGradient(c, path, QMStylebook::inspectorButtonGradient(), 90);
            QMArtworkDrawing::stroke(c, path, QMStylebook::borderColor());
            QMArtworkDrawing::strokeLine(c, {r.minX() + 0.5, r.midY() - 0.5}, {r.maxX() - 0.5, r.midY() - 0.5},
                                         QMStylebook::borderColor());
            QMArtworkDrawing::strokeLine(c, {r.midX() - 0.5, r.minY() + 0.5}, {r.midX() - 0.5, r.maxY() - 0.5},
                                         QMStylebook::borderColor());
        };
    };
    const std::vector<Case> cases = {
        {"varCheckOff", true, variableCheck(false, true), QRect()},
        {"varCheckOn", true, variableCheck(true, true), QRect()},
        {"varCheckReadOnly", true, variableCheck(true, false), QRect()},
        {"scrollRight", false, scrollArrow(true), QRect()},
        {"scrollLeft", false, scrollArrow(false), QRect()},
        {"corner-rb", true, cornerRb(true), QRect()},
        {"stepper", false, [](DrawingContext &c, const Rect &f) { QMStylebook::drawStepper(c, f.offsetBy(2, -1), false, false); }, QRect()},
        {"sliderHorizontal", false, horizontalSlider(30, true), QRect()},
        {"sliderDisabled", false, horizontalSlider(70, false), QRect()},
        {"sliderCircularDisabled", false, dial(90, false), QRect()},
        {"stripeBar", false, [](DrawingContext &c, const Rect &f) { QMStylebook::drawStripeBar(c, f, QStringLiteral("Title")); }, QRect()},
        {"box", false,
         [](DrawingContext &c, const Rect &f) {
             c.setFillColor(QMStyle::separatorColor());
             c.fillRect({0, f.height() / 2, f.width(), 0.5});
         },
         QRect()},
        {"darkLine", false,
         [](DrawingContext &c, const Rect &f) {
             c.setFillColor(QMStylebook::separatorColor());
             c.fillRect({2, 0, 1, f.height()});
         },
         QRect()},
        {"checkOn", false,
         [](DrawingContext &c, const Rect &f) {
             drawCheckBoxAsAButtonDoes(c, f, false, true);
         },
         QRect(0, 0, 18, 18)},
        {"checkDisabled", false,
         [](DrawingContext &c, const Rect &f) {
             inEnabledLayer(c, false, [&] { drawCheckBoxAsAButtonDoes(c, f, false, false); });
         },
         QRect(0, 0, 18, 18)},
        // The bright table's stripes and faded selection, right of the row titles.
        {"tableBright", true,
         [](DrawingContext &c, const Rect &f) {
             for (int i = 0; i * 19 < f.height(); ++i) {
                 c.setFillColor(qm::Color::rgb(1, 1, 1));
                 c.fillRect({0, i * 19.0, f.width(), 19});
                 c.setFillColor(qm::Color::white(0.9));
                 c.fillRect({5, i * 19.0 + 18, f.width() - 10, 1});
             }
             QMTableView::drawHighlightInRect(c, {0, 2 * 17, f.width(), 3 * 17}, false);
             QMTableView::drawHighlightInRect(c, {0, 7 * 17, f.width(), 17}, false);
         },
         QRect(100, 0, 60, 150)},
    };
    run->park();
    const QImage screen = run->session.screenshot();
    ASSERT_FALSE(screen.isNull());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        expectScreenAgrees(screen, run->geometry(QString::fromLatin1(c.name)), c.flipped, c.draw, c.part);
    }
}

// States that only real input brings about: the hover tint of a value field, a stepper's lit
// half while pressed, a pressed check box.
TEST_F(ControlGalleryX, PointerStatesAgreeWithTheArtwork)
{
    using qm::DrawingContext;
    using qm::Rect;
    // The value field's box on its own (style 0) with its fill and its text.
    const auto valueBox = [](const QString &text, bool hovered) {
        return [=](DrawingContext &c, const Rect &f) {
            const qm::Color blend = QMArtworkDrawing::evenBlend(QMStylebook::connectionColor(), QMStylebook::staticTextColor());
            const Rect r = f.insetBy(0.5, 0.5);
            QMArtworkDrawing::stroke(c, qm::BezierPath::roundedRect(r, 3.5, 3.5), blend.withAlpha(0.7));
            c.saveGState();
            c.clipToRect(f.insetBy(1, 1));
            QMArtworkDrawing::fill(c, qm::BezierPath::roundedRect(r.insetBy(0.5, 0.5), 3, 3),
                                   hovered ? QMStylebook::connectionColor().withAlpha(0.1) : qm::Color::rgb(1, 1, 1, 0.5));
            c.restoreGState();
            QMArtworkDrawing::TextStyle style;
            style.font = QMArtworkDrawing::systemFont(10);
            style.color = blend;
            style.alignment = qm::TextAlignment::Center;
            QMArtworkDrawing::drawTextFromTop(c, text, {0, -4, f.width(), 18}, style);
        };
    };
    const QRect field = run->geometry(QStringLiteral("valueAngle"));
    ASSERT_GT(qmtest::differingShare(expectedPicture(field.size(), false, valueBox(QStringLiteral("0"), false)),
                                     expectedPicture(field.size(), false, valueBox(QStringLiteral("0"), true)),
                                     kGalleryScreenTolerance),
              0.3)
        << "the tolerance tells the hover tint apart";
    run->park();
    expectScreenAgrees(run->session.screenshot(), field, false, valueBox(QStringLiteral("0"), false));
    ASSERT_TRUE(run->moveTo(field.center()));
    qmtest::XSession::settle(300);
    {
        SCOPED_TRACE("hovered value field");
        expectScreenComesToAgree(run->session, field, false, valueBox(QStringLiteral("0"), true));
    }

    const QRect stepper = run->geometry(QStringLiteral("stepper"));
    ASSERT_TRUE(run->moveTo(stepper.topLeft() + QPoint(6, 4)));
    ASSERT_TRUE(run->session.mouseDown());
    qmtest::XSession::settle(300);
    {
        SCOPED_TRACE("pressed stepper");
        expectScreenComesToAgree(run->session, stepper, false, [](DrawingContext &c, const Rect &f) {
            QMStylebook::drawStepper(c, f.offsetBy(2, -1), true, false);
        });
    }
    ASSERT_TRUE(run->session.mouseUp());

    const QRect check = run->geometry(QStringLiteral("checkOff"));
    ASSERT_TRUE(run->moveTo(check.topLeft() + QPoint(9, 9)));
    ASSERT_TRUE(run->session.mouseDown());
    qmtest::XSession::settle(300);
    {
        SCOPED_TRACE("pressed check box");
        expectScreenComesToAgree(
            run->session, check, false,
            [](DrawingContext &c, const Rect &f) { drawCheckBoxAsAButtonDoes(c, f, true, false); },
            QRect(0, 0, 18, 18));
    }
    // Released away from the box, the click is cancelled.
    ASSERT_TRUE(run->moveTo({1000, 650}));
    ASSERT_TRUE(run->session.mouseUp());
    run->park();
}

// A sheet's table driven by its controllers: a click selects the row's object, rearranging
// keeps it selected, and the screen shows the highlight where the object is.
TEST_F(ControlGalleryX, ClickingASheetTableRowSelectsItsObjectAndReversingKeepsIt)
{
    using qm::DrawingContext;
    using qm::Rect;
    const QRect table = run->geometry(QStringLiteral("auxTable"));
    ASSERT_TRUE(table.isValid());
    // The row's highlight over the ground; right of the names, where only it shows.
    const QRect plain(70, 0, table.width() - 70, table.height());
    const auto highlighted = [](int row, bool active) {
        return [=](DrawingContext &c, const Rect &f) { QMTableView::drawHighlightInRect(c, {0, row * 17.0, f.width(), 17}, active); };
    };
    const auto focused = [] { return run->lastValue(QStringLiteral("auxTableFocus"), 100) == 1; };
    ASSERT_GT(qmtest::differingShare(expectedPicture(table.size(), true, highlighted(1, true)),
                                     expectedPicture(table.size(), true, highlighted(2, true)), kGalleryScreenTolerance),
              0.3)
        << "the tolerance tells rows apart";
    run->park();
    {
        SCOPED_TRACE("the first row, selected from the start");
        expectScreenAgrees(run->session.screenshot(), table, true, highlighted(0, focused()), plain);
    }

    ASSERT_TRUE(run->click(table.topLeft() + QPoint(100, 2 * 17 + 8)));
    ASSERT_TRUE(run->waitForReports(QStringLiteral("auxTable"), 1));
    EXPECT_EQ(run->lastValue(QStringLiteral("auxTable")), 2);
    EXPECT_EQ(run->lastValue(QStringLiteral("auxTableObject")), 0) << "Cove, the first of the content";
    EXPECT_TRUE(focused());
    run->park();
    {
        SCOPED_TRACE("the clicked row");
        expectScreenAgrees(run->session.screenshot(), table, true, highlighted(2, true), plain);
    }

    // Reversed, Cove is the second row and still the selection.
    ASSERT_TRUE(run->click(run->centre(QStringLiteral("auxTableReverse"))));
    ASSERT_TRUE(run->waitForReports(QStringLiteral("auxTable"), 2));
    EXPECT_EQ(run->lastValue(QStringLiteral("auxTable")), 1);
    EXPECT_EQ(run->lastValue(QStringLiteral("auxTableObject")), 0);
    run->park();
    {
        SCOPED_TRACE("after reversing");
        expectScreenAgrees(run->session.screenshot(), table, true, highlighted(1, focused()), plain);
    }
    // Back to the names in order, for the tests after this one.
    ASSERT_TRUE(run->click(run->centre(QStringLiteral("auxTableReverse"))));
    ASSERT_TRUE(run->waitForReports(QStringLiteral("auxTable"), 3));
    EXPECT_EQ(run->lastValue(QStringLiteral("auxTable")), 2);
    run->park();
}

// The bounding box of the pixels that differ between two screenshots of the same area, leaving
// out those of the ignored rectangle (a pop-up button highlighted while its menu is open).
QRect changedArea(const QImage &before, const QImage &after, const QRect &ignored = {})
{
    QRect box;
    for (int y = 0; y < std::min(before.height(), after.height()); ++y)
        for (int x = 0; x < std::min(before.width(), after.width()); ++x)
            if (before.pixel(x, y) != after.pixel(x, y) && !ignored.contains(x, y))
                box |= QRect(x, y, 1, 1);
    return box;
}

// Whether a submenu opened beside the menu, on either side (near the screen's edge it opens
// towards the room there is).
bool opensBeside(const QRect &opened, const QRect &menu, int by)
{
    return opened.right() > menu.right() + by || opened.left() < menu.left() - by;
}

TEST_F(ControlGalleryX, TheFontPopUpOpensItsSubmenusAndTakesTheIOSSystemFont)
{
    run->park();
    const QImage closed = run->session.screenshot();
    const QRect button = run->geometry(QStringLiteral("fontFamily"));
    ASSERT_TRUE(run->click(button.center()));
    qmtest::XSession::settle(500);
    const QImage open = run->session.screenshot();
    const QRect menu = changedArea(closed, open, button);
    EXPECT_GT(menu.width(), 100) << "the family menu is on the screen";
    EXPECT_GT(menu.height(), 60);
    // The last item is "iOS Fonts": resting on it opens its submenu to the side.
    const QImage before = run->session.screenshot();
    ASSERT_TRUE(run->moveTo({menu.left() + 40, menu.bottom() - 10}));
    qmtest::XSession::settle(800);
    const QRect opened = changedArea(before, run->session.screenshot(), button);
    EXPECT_TRUE(opensBeside(opened, menu, 60)) << "the iOS families' submenu beside the menu";
    // The gallery says where the items are; the pointer chooses "iOS System Font".
    run->lastValue(QStringLiteral("fontSize"), 300);
    const QRect system = run->geometry(QStringLiteral("fontFamily:iOSSystemFont"));
    ASSERT_TRUE(system.isValid());
    EXPECT_TRUE(menu.contains(system.center()));
    ASSERT_TRUE(run->moveTo(system.center() + QPoint(0, 1)));
    qmtest::XSession::settle(300);
    ASSERT_TRUE(run->click(system.center()));
    EXPECT_EQ(run->lastValue(QStringLiteral("fontSize"), 600), 14) << "the iOS system font resets the size";
    run->park();
}

TEST_F(ControlGalleryX, TheLibraryMenuShowsIndentsSubmenusAndCutTitles)
{
    run->park();
    const QImage closed = run->session.screenshot();
    const QRect button = run->geometry(QStringLiteral("libraryMenu"));
    ASSERT_TRUE(run->click(button.center()));
    qmtest::XSession::settle(500);
    const QImage open = run->session.screenshot();
    const QRect menu = changedArea(closed, open, button);
    ASSERT_GT(menu.height(), 100);
    const QImage shot = open.copy(menu).convertToFormat(QImage::Format_ARGB32);
    // Where the text of each line of the menu begins and ends: pixels far from the menu's own
    // colour, right of the thumbnail column.
    const QRgb ground = shot.pixel(shot.width() - 3, shot.height() / 2);
    const auto far = [&](QRgb p) {
        return std::abs(qGray(p) - qGray(ground)) > 90;
    };
    std::vector<std::pair<int, int>> lines; // first and last text pixel of each pixel row with text
    for (int y = 0; y < shot.height(); ++y) {
        int first = -1, last = -1, count = 0;
        for (int x = 28; x < shot.width() - 24; ++x)
            if (far(shot.pixel(x, y))) {
                if (first < 0)
                    first = x;
                last = x;
                ++count;
            }
        // A highlighted row is far from the ground all along: no text line.
        if (first >= 0 && count < (shot.width() - 52) / 2)
            lines.emplace_back(first, last);
    }
    ASSERT_FALSE(lines.empty());
    std::set<int> starts;
    int widest = 0;
    for (const auto &[first, last] : lines) {
        starts.insert(first);
        widest = std::max(widest, last - first);
    }
    // Levels 0, 1 and 2 of the derived colours start at three places at least 8 pixels apart.
    int levels = 0, previous = -100;
    for (int start : starts)
        if (start - previous >= 8) {
            ++levels;
            previous = start;
        }
    EXPECT_GE(levels, 3);
    EXPECT_LE(widest, 180 + 2 * 16) << "the long name is cut to 180 points (plus its indent)";
    // "Images" is the last item: resting on it opens its submenu beside the menu.
    const QImage before = run->session.screenshot();
    ASSERT_TRUE(run->moveTo({menu.left() + 40, menu.bottom() - 10}));
    qmtest::XSession::settle(800);
    const QRect opened = changedArea(before, run->session.screenshot(), button);
    EXPECT_TRUE(opensBeside(opened, menu, 30));
    ASSERT_TRUE(run->session.key(QStringLiteral("Escape")));
    ASSERT_TRUE(run->session.key(QStringLiteral("Escape")));
    run->park();
}

TEST_F(ControlGalleryX, ThePopoverDrawsItsGradientAndAClickOutsideClosesIt)
{
    run->park();
    const QRect button = run->geometry(QStringLiteral("popoverButton"));
    ASSERT_TRUE(run->click(button.center()));
    EXPECT_EQ(run->lastValue(QStringLiteral("popover"), 600), 1);
    const QImage screen = run->session.screenshot().convertToFormat(QImage::Format_ARGB32);
    // Above the button, centred on it: 226 × 126 with the gradient from the bottom colour up.
    const QRect frame(button.center().x() - 113, button.top() - 126, 226, 126);
    int checked = 0;
    for (int y = 12; y < 114; y += 6) {
        const double t = (126 - y - 0.5) / 126;
        const QColor expected = QColor::fromRgbF(float(0.905 + (0.993 - 0.905) * t), float(0.723 + (0.932 - 0.723) * t),
                                                 float(0.114 + (0.464 - 0.114) * t));
        for (int x : {20, 113, 200}) {
            const QColor shown = screen.pixelColor(frame.x() + x, frame.y() + y);
            EXPECT_NEAR(shown.red(), expected.red(), 6) << x << "," << y;
            EXPECT_NEAR(shown.green(), expected.green(), 6) << x << "," << y;
            EXPECT_NEAR(shown.blue(), expected.blue(), 6) << x << "," << y;
            ++checked;
        }
    }
    EXPECT_GT(checked, 40);
    // A click on the gallery's ground, away from the popover.
    ASSERT_TRUE(run->click({860, 690}));
    EXPECT_EQ(run->lastValue(QStringLiteral("popover"), 600), 0);
    run->park();
}

// The colour-model pop-up opens its menu over its button: a real click opens it there, the
// pointer chooses a model, and the button then shows its four letters.
TEST_F(ControlGalleryX, TheColourModelMenuOpensOverItsButtonAndTakesTheChoice)
{
    run->park();
    const QImage closed = run->session.screenshot();
    const QRect button = run->geometry(QStringLiteral("colorModePopUp"));
    ASSERT_TRUE(button.isValid());
    ASSERT_TRUE(run->click(button.center()));
    run->lastValue(QStringLiteral("colorMode"), 600);
    const QRect selected = run->geometry(QStringLiteral("colorModeItem2"));
    ASSERT_TRUE(selected.isValid()) << "the menu is open";
    // At (9, 3) of the button, but for what the screen's top edge takes from a menu above it.
    EXPECT_EQ(selected.left(), button.left() + 9) << "the selected item of the menu";
    EXPECT_TRUE(selected.intersects(button)) << "the selected item of the menu";
    const QImage open = run->session.screenshot();
    const QRect menu = changedArea(closed, open);
    EXPECT_TRUE(menu.contains(selected)) << "the menu is drawn where it says it is";
    EXPECT_TRUE(menu.intersects(button)) << "over the button";

    const QRect hsb = run->geometry(QStringLiteral("colorModeItem5"));
    ASSERT_TRUE(hsb.isValid());
    ASSERT_TRUE(run->moveTo(hsb.center() + QPoint(0, 1)));
    qmtest::XSession::settle(300);
    ASSERT_TRUE(run->click(hsb.center()));
    EXPECT_EQ(run->lastValue(QStringLiteral("colorMode"), 600), 5);
    run->park();

    // The button as the kit draws it with either model chosen; the screen shows the new one.
    const auto drawn = [&](int index) {
        QMPopUpButtonCellColorMode local;
        local.resize(button.size());
        local.setMenu(qmtest::menuOf({{"RGB 0 to 1", 1}, {"RGB 0 to 255", 2}, {"HEX #RRGGBB", 3}, {"RGB %", 4},
                                      {"HSB 0 to 1", 5}, {"HSB ° %", 6}}));
        local.selectItemAtIndex(index);
        return expectedPicture(button.size(), true, [&](qm::DrawingContext &c, const qm::Rect &f) { local.drawControl(c, f); });
    };
    const QImage shot = run->session.screenshot().copy(button).convertToFormat(QImage::Format_ARGB32);
    const double asHsb = qmtest::differingShare(shot, drawn(4), kGalleryScreenTolerance);
    const double asRgb = qmtest::differingShare(shot, drawn(1), kGalleryScreenTolerance);
    EXPECT_LE(asHsb, 0.02);
    EXPECT_GT(asRgb, asHsb) << "the title changed from \"RGB \" to \"HSB \"";
}

} // namespace
