// Legibility of the window's labels on a screenshot under Xvfb: the text of each library section
// title and every other label stands out from its background by the contrast ratio of WCAG's
// level AA (4.5:1); popovers show the theme's colours and their menus open at their buttons.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>

#include <QElapsedTimer>
#include <QThread>

#include "app/WindowEndToEndTestSupport.h"
#include "artwork/QMStylebook.h"
#include "common/ContrastTestSupport.h"
#include "document/QMCanvas.h"
#include "document/QMDesk.h"
#include "export/QMCanvasExporterPNG.h"

namespace {

using qmtest::ApplicationWindowTest;
using qmtest::GeometryMap;

class LegibilityEndToEndTest : public ApplicationWindowTest {
protected:
    // The window on a new, empty document; a fatal failure when it does not show.
    void launchOnEmptyDocument(qmtest::XSession &session, GeometryMap *map) const
    {
        const QString file = path(QStringLiteral("plain.qmvd"));
        ASSERT_TRUE(QMDocument::makeDocument()->saveToPath(file, QMDocument::flatType()));
        ASSERT_TRUE(session.isRunning()) << session.error().toStdString();
        ASSERT_TRUE(launchWindow(session, file, map));
    }
};

using qmtest::labelContrast;

TEST_F(LegibilityEndToEndTest, LibrarySectionTitlesStandOutFromTheirBackground)
{
    qmtest::XSession session({1280, 800});
    GeometryMap map;
    ASSERT_NO_FATAL_FAILURE(launchOnEmptyDocument(session, &map));
    map = mapOnceIt([](const GeometryMap &m) { return m.contains(QStringLiteral("librarySectionTitle_Variables")); });
    QStringList titles;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        if (it.key().startsWith(QLatin1String("librarySectionTitle_")))
            titles << it.key();
    // The lowest contrast among the titles, once the window has drawn them (or after 30 s).
    const auto lowestContrast = [&](const QImage &shot, QString *which) {
        double lowest = 100;
        for (const QString &title : titles) {
            const QRect label = map.value(title).intersected(shot.rect());
            const double contrast = label.isEmpty() ? 1 : labelContrast(shot, label);
            if (contrast < lowest) {
                lowest = contrast;
                *which = title;
            }
        }
        return lowest;
    };
    QString which;
    double lowest = 1;
    QElapsedTimer timer;
    timer.start();
    do {
        QThread::msleep(300);
        lowest = lowestContrast(session.screenshot(), &which);
    } while (lowest < 4.5 && timer.elapsed() < 30000);
    EXPECT_GE(lowest, 4.5) << which.toStdString();
    EXPECT_EQ(titles.size(), 5) << "Colors, Gradients, Shadows, Images and Variables";
}

// The lowest contrast among the named parts on the screen, once every one reaches 4.5:1 (or
// after 30 s), and the part that has it.
std::pair<double, QString> lowestContrastOnceLegible(const qmtest::XSession &session, const GeometryMap &map,
                                                     const QStringList &parts)
{
    QElapsedTimer timer;
    timer.start();
    std::pair<double, QString> lowest;
    do {
        QThread::msleep(300);
        const QImage shot = session.screenshot();
        lowest = {100, QString()};
        for (const QString &part : parts) {
            const QRect area = map.value(part).intersected(shot.rect());
            const double contrast = area.isEmpty() ? 1 : labelContrast(shot, area);
            if (contrast < lowest.first)
                lowest = {contrast, part};
        }
    } while (lowest.first < 4.5 && timer.elapsed() < 30000);
    return lowest;
}

// Each state of the window shows texts that must read: its labels and check box titles (the
// map's "text_" lines) and the parts the table names; the table's parts must show.
TEST_F(LegibilityEndToEndTest, EveryLabelStandsOutAndPopoversShowTheThemeAndOpenMenusAtTheirButtons)
{
    const QString file = path(QStringLiteral("export.qmvd"));
    {
        auto document = QMDocument::makeDocument();
        const auto canvas = document->desks().front()->canvases().front();
        canvas->setName(QStringLiteral("Poster"));
        document->desks().front()->setName(QStringLiteral("Campaign"));
        QMDesk::CanvasSet selected;
        selected.insert(canvas);
        document->desks().front()->setSelectedCanvases(selected);
        canvas->setExporters({QMCanvasExporter::exporterWithSuffix<QMCanvasExporterPNG>(QString(), 1, 0)});
        ASSERT_TRUE(document->saveToPath(file, QMDocument::flatType()));
    }
    qmtest::XSession session({1280, 800});
    ASSERT_TRUE(session.isRunning()) << session.error().toStdString();
    GeometryMap map;
    ASSERT_TRUE(launchWindow(session, file, &map));

    struct State {
        const char *name;
        std::function<void()> enter;
        QString shows;     // the part that shows the state is there
        QStringList parts; // parts to read besides the texts, which must show too
    };
    const auto click = [&](const QString &part) {
        const GeometryMap now = mapOnceIt([&part](const GeometryMap &m) { return m.contains(part); });
        ASSERT_TRUE(now.contains(part)) << part.toStdString();
        ASSERT_TRUE(session.click(now.value(part).center()));
    };
    const State states[] = {
        {"the canvas",
         [] {},
         QStringLiteral("canvasView"),
         {QStringLiteral("text_Generate"), QStringLiteral("text_Drawing"), QStringLiteral("text_Image"),
          QStringLiteral("text_Available_as_Symbol"), QStringLiteral("menuBar_File"), QStringLiteral("deskTab_0"),
          QStringLiteral("header_targetPopUpButton"), QStringLiteral("canvasTitle_Poster")}},
        {"the export sheet", [&] { session.key(QStringLiteral("ctrl+e")); }, QStringLiteral("exportSheetImagesTab"), {}},
        {"its images", [&] { click(QStringLiteral("exportSheetImagesTab")); }, QStringLiteral("exportSheetCheckBox_1"),
         {QStringLiteral("text_Poster"), QStringLiteral("text_Campaign")}},
    };
    for (const State &state : states) {
        SCOPED_TRACE(state.name);
        state.enter();
        ASSERT_FALSE(HasFatalFailure());
        map = mapOnceIt([&state](const GeometryMap &m) {
            return m.contains(state.shows)
                   && std::all_of(state.parts.begin(), state.parts.end(), [&m](const QString &part) { return m.contains(part); });
        });
        QStringList parts = state.parts;
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            if (it.key().startsWith(QLatin1String("text_")) && !parts.contains(it.key()))
                parts << it.key();
        for (const QString &part : state.parts)
            EXPECT_TRUE(map.contains(part)) << part.toStdString();
        const auto [lowest, which] = lowestContrastOnceLegible(session, map, parts);
        EXPECT_GE(lowest, 4.5) << which.toStdString() << " of " << parts.join(' ').toStdString();
    }
    session.key(QStringLiteral("Escape"));

    // The canvas's export settings: a popover in the theme's colours, whose format menu opens
    // over its button.
    ASSERT_TRUE(mapOnceIt([](const GeometryMap &m) { return !m.contains(QStringLiteral("exportSheetImagesTab")); })
                    .contains(QStringLiteral("canvasView")));
    map = mapOnceIt([](const GeometryMap &m) {
        return std::any_of(m.keyBegin(), m.keyEnd(), [](const QString &k) { return k.startsWith(QLatin1String("exportRow_")); });
    });
    QString row;
    for (const QString &name : map.keys())
        if (name.startsWith(QLatin1String("exportRow_")))
            row = name;
    click(row);
    ASSERT_FALSE(HasFatalFailure());
    const QRect popover = waitForPart(QStringLiteral("exportSettingsPopover"));
    const QRect button = waitForPart(QStringLiteral("exportTypePopUp"));
    ASSERT_FALSE(popover.isEmpty() || button.isEmpty());
    // The light theme's window colour, where a see-through window without a compositor shows black.
    QElapsedTimer timer;
    timer.start();
    QColor margin;
    do {
        QThread::msleep(300);
        margin = session.screenshot().pixelColor(popover.topLeft() + QPoint(3, popover.height() / 2));
    } while (margin.lightness() < 200 && timer.elapsed() < 30000);
    EXPECT_GE(margin.lightness(), 200) << "beside the popover's background: " << margin.name().toStdString();
    click(QStringLiteral("exportTypePopUp"));
    ASSERT_FALSE(HasFatalFailure());
    const QRect item = waitForPart(QStringLiteral("menuItemTitled_PNG"));
    EXPECT_TRUE(item.intersects(button)) << "the menu's PNG at " << item.x() << ", " << item.y() << "; its button at "
                                         << button.x() << ", " << button.y();
    session.key(QStringLiteral("Escape"));
}

// A click on the Colors list's add button opens the new colour's editor: a popover in the window's
// one palette (its ground, not the popover artwork's yellow) whose texts read.
TEST_F(LegibilityEndToEndTest, ThePopoverAClickOpensShowsTheWindowsPaletteAndItsTextsRead)
{
    qmtest::XSession session({1280, 800});
    GeometryMap map;
    ASSERT_NO_FATAL_FAILURE(launchOnEmptyDocument(session, &map));
    const QRect add = waitForPart(QStringLiteral("colorAddButton"));
    ASSERT_TRUE(add.isValid()) << "the Colors list shows no add button";
    ASSERT_TRUE(session.click(add.center()));
    // Its texts: the labels under the colour's fields.
    const auto textsIn = [](const GeometryMap &m) {
        QStringList texts;
        const QRect popover = m.value(QStringLiteral("colorPopover"));
        for (auto it = m.cbegin(); it != m.cend(); ++it)
            if (it.key().startsWith(QLatin1String("text_")) && popover.contains(it.value()))
                texts << it.key();
        return texts;
    };
    map = mapOnceIt([&textsIn](const GeometryMap &m) { return !textsIn(m).isEmpty(); });
    const QRect popover = map.value(QStringLiteral("colorPopover"));
    ASSERT_TRUE(popover.isValid()) << "the colour editor did not open";
    const QStringList texts = textsIn(map);
    ASSERT_FALSE(texts.isEmpty()) << "the colour editor shows no text";

    // Beside the content (13 px in), inside the rounded background (5 px in): the inspector's
    // ground, which the window's palette is made of, once drawn.
    const qm::Color &theme = QMStylebook::inspectorBoxBottomColor();
    const QColor ground = QColor::fromRgbF(float(theme.red), float(theme.green), float(theme.blue));
    const QPoint beside = popover.topLeft() + QPoint(9, popover.height() / 2);
    const auto apart = [&ground](const QColor &shown) {
        return std::max({std::abs(shown.red() - ground.red()), std::abs(shown.green() - ground.green()),
                         std::abs(shown.blue() - ground.blue())});
    };
    QElapsedTimer timer;
    timer.start();
    QColor shown;
    do {
        QThread::msleep(300);
        shown = session.screenshot().pixelColor(beside);
    } while (apart(shown) > 3 && timer.elapsed() < 30000);
    EXPECT_LE(apart(shown), 3) << "the popover shows " << shown.name().toStdString() << ", the inspector "
                               << ground.name().toStdString();
    const auto [lowest, which] = lowestContrastOnceLegible(session, map, texts);
    EXPECT_GE(lowest, 4.5) << which.toStdString();
    session.key(QStringLiteral("Escape"));
}

} // namespace
