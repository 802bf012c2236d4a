// The main text written over an earlier run's buffer: every run's text is what plain
// concatenation gives, a buffer someone still holds is never written to, and unchanged
// fragments at their old places are left there.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "codegen/core/QMCodeMainTextRecycler.h"
#include "foundation/StringAdditions.h"

namespace {

struct RecycledRun {
    QString text; // the buffer as written: the text itself unless something was spliced in
    qsizetype keptInPlace = 0;
    qm::SplicedText whole; // what the run hands on
};

class MainTextRecyclerTest : public ::testing::Test {
protected:
    // One run as the generator makes it: a line before each fragment, the fragments, a head
    // put in front, a tail after.
    RecycledRun run(const std::vector<QString> &fragments, const QString &head = QStringLiteral("head\n"),
            qsizetype bodyHint = 1000)
    {
        QString text;
        recycler.begin(text, 64, bodyHint, 64);
        for (const QString &fragment : fragments) {
            text += QStringLiteral("// next\n");
            recycler.append(text, fragment);
        }
        qm::prependToText(text, head);
        recycler.notePrefix(head.size());
        text += QStringLiteral("tail\n");
        qm::SplicedText whole = recycler.keep(text);
        return {text, recycler.keptInPlaceInLastRun(), std::move(whole)};
    }

    static QString expected(const std::vector<QString> &fragments, const QString &head = QStringLiteral("head\n"))
    {
        QString text = head;
        for (const QString &fragment : fragments)
            text += QStringLiteral("// next\n") + fragment;
        return text + QStringLiteral("tail\n");
    }

    static QString fragment(char letter, int length) { return QString(length, QLatin1Char(letter)); }

    QMCodeMainTextRecycler recycler;
};

TEST_F(MainTextRecyclerTest, UnchangedFragmentsStayInTheBufferOfTheRunBeforeLast)
{
    std::vector<QString> fragments = {fragment('a', 300), fragment('b', 300), fragment('c', 300)};
    QString shown = run(fragments).text; // the pane holds the newest text
    shown = run(fragments).text;
    EXPECT_EQ(shown, expected(fragments));
    // The third run writes over the first's buffer: only the changed middle is written.
    fragments[1] = fragment('B', 300);
    const RecycledRun third = run(fragments);
    EXPECT_EQ(third.text, expected(fragments));
    EXPECT_EQ(third.keptInPlace, 600);
    shown = third.text;
    // The fourth over the second's, where the middle is still the old one.
    fragments[2] = fragment('C', 300);
    const RecycledRun fourth = run(fragments);
    EXPECT_EQ(fourth.text, expected(fragments));
    EXPECT_EQ(fourth.keptInPlace, 300);
}

TEST_F(MainTextRecyclerTest, ATextSomeoneHoldsIsNeverWrittenOver)
{
    std::vector<QString> fragments = {fragment('a', 200), fragment('b', 200)};
    std::vector<QString> held;
    for (int i = 0; i < 4; ++i) {
        fragments[std::size_t(i % 2)] = fragment(char('p' + i), 200);
        held.push_back(run(fragments).text);
        EXPECT_EQ(held.back(), expected(fragments));
    }
    EXPECT_EQ(held[0], expected({fragment('p', 200), fragment('b', 200)}));
    EXPECT_EQ(held[2], expected({fragment('r', 200), fragment('q', 200)}));
}

TEST_F(MainTextRecyclerTest, ShiftedOrChangedPlacesAreWrittenAgain)
{
    const QString a = fragment('a', 100), b = fragment('b', 100), c = fragment('c', 100);
    // Each case: the fragments of two runs before, of the run between, and of the run itself.
    struct Case {
        const char *name;
        std::vector<QString> before, now;
        QString head;
    };
    const std::vector<Case> cases = {
        {"a longer fragment in front", {a, b, c}, {fragment('A', 150), b, c}, QStringLiteral("head\n")},
        {"a fragment removed", {a, b, c}, {a, c}, QStringLiteral("head\n")},
        {"a fragment inserted", {a, c}, {a, b, c}, QStringLiteral("head\n")},
        {"a longer head", {a, b, c}, {a, b, c}, QStringLiteral("a much longer head\n")},
        {"a reordering", {a, b, c}, {c, b, a}, QStringLiteral("head\n")},
    };
    for (const Case &c : cases) {
        recycler.clear();
        QString shown = run(c.before).text;
        shown = run(c.before).text;
        const RecycledRun now = run(c.now, c.head);
        EXPECT_EQ(now.text, expected(c.now, c.head)) << c.name;
        shown = now.text;
        // And once more, over the other buffer.
        EXPECT_EQ(run(c.now, c.head).text, expected(c.now, c.head)) << c.name;
    }
}

TEST_F(MainTextRecyclerTest, ATextThatOutgrowsItsBufferStaysRight)
{
    std::vector<QString> fragments = {fragment('a', 100), fragment('b', 100)};
    QString shown = run(fragments, QStringLiteral("head\n"), 10).text;
    shown = run(fragments, QStringLiteral("head\n"), 10).text;
    fragments.push_back(fragment('c', 5000));
    shown = run(fragments, QStringLiteral("head\n"), 10).text;
    EXPECT_EQ(shown, expected(fragments));
    for (int i = 0; i < 3; ++i) {
        fragments[0] = fragment(char('d' + i), 100);
        shown = run(fragments, QStringLiteral("head\n"), 5300).text;
        EXPECT_EQ(shown, expected(fragments));
    }
}

TEST_F(MainTextRecyclerTest, FragmentsOfAnotherLengthMoveTheShorterSideAroundThem)
{
    // Five fragments; some become shorter or longer in three runs, so that both kept buffers
    // are written over with changes. The sides move instead of being written again.
    struct Case {
        std::vector<std::size_t> changed;
        int length;
    };
    const std::vector<Case> cases = {{{0}, 70},   {{1}, 130},  {{3}, 70},      {{4}, 130},
                                     {{2}, 140},  {{2}, 40},   {{1, 3}, 120},  {{0, 4}, 60}};
    for (const Case &c : cases) {
        recycler.clear();
        std::vector<QString> fragments;
        for (char letter : {'a', 'b', 'c', 'd', 'e'})
            fragments.push_back(fragment(letter, 100));
        QString shown = run(fragments).text;
        shown = run(fragments).text;
        for (int round = 0; round < 3; ++round) {
            for (std::size_t changed : c.changed)
                fragments[changed] = fragment(char('v' + round), c.length + round * 7);
            const RecycledRun now = run(fragments);
            const std::string name = std::to_string(c.changed.front()) + " " + std::to_string(c.length) + " round " +
                                     std::to_string(round);
            EXPECT_EQ(now.text, expected(fragments)) << name;
            EXPECT_EQ(now.keptInPlace, 100 * qsizetype(5 - c.changed.size())) << name;
            shown = now.text;
        }
    }
}

TEST_F(MainTextRecyclerTest, AContentMovedByItsHeadIsNotTakenForItsOldPlaces)
{
    // A head longer than the room in front moves the content by two fragments and their
    // lines, so the old places would line up with other fragments.
    const QString a = fragment('a', 100), b = fragment('b', 100), c = fragment('c', 100);
    const QString head = fragment('h', 215) + QLatin1Char('\n');
    QString shown = run({a, b, c}, head).text;
    shown = run({a, b, c}, head).text;
    EXPECT_EQ(run({c, a, b}, head, 500).text, expected({c, a, b}, head));
}

TEST_F(MainTextRecyclerTest, ALastFragmentTheEndWasWrittenOverIsWrittenAgain)
{
    // As the generator ends the main text: the trailing line feeds cut, the last fragment's
    // own among them, and the method's end written where they were.
    const auto endedRun = [this](const std::vector<QString> &fragments) {
        QString text;
        recycler.begin(text, 64, 1000, 64);
        for (const QString &fragment : fragments)
            recycler.append(text, fragment);
        while (text.endsWith(QLatin1Char('\n')))
            text.chop(1);
        text += QStringLiteral("\n}\n");
        recycler.keep(text);
        return text;
    };
    const QString ended = QStringLiteral("\n\n");
    const std::vector<QString> fragments = {fragment('a', 100) + ended, fragment('b', 100) + ended};
    const QString whole = fragment('a', 100) + ended + fragment('b', 100) + QStringLiteral("\n}\n");
    // From the third run on, each writes over a buffer whose last fragment was cut.
    QString shown;
    for (int i = 0; i < 4; ++i) {
        shown = endedRun(fragments);
        EXPECT_EQ(shown, whole) << "run " << i;
    }
}

TEST_F(MainTextRecyclerTest, ForgottenFragmentsAreNoLongerFoundInPlace)
{
    const std::vector<QString> fragments = {fragment('a', 300), fragment('b', 300)};
    QString shown = run(fragments).text;
    shown = run(fragments).text;
    recycler.forgetFragments();
    const RecycledRun after = run(fragments);
    EXPECT_EQ(after.text, expected(fragments));
    EXPECT_EQ(after.keptInPlace, 0);
}

TEST_F(MainTextRecyclerTest, TheFirstEditOfALargeTextWritesOnlyWhatChanged)
{
    // The pane holds the first run's text: the second run writes over a copy of it.
    std::vector<QString> fragments;
    for (char c = 'a'; c < 'a' + 20; ++c)
        fragments.push_back(fragment(c, 5000));
    QString shown = run(fragments, QStringLiteral("head\n"), 110000).text;
    fragments[7] = fragment('X', 5000);
    const RecycledRun second = run(fragments, QStringLiteral("head\n"), 110000);
    EXPECT_EQ(second.text, expected(fragments));
    EXPECT_EQ(second.keptInPlace, 19 * 5000);
    EXPECT_NE(second.text.constData(), shown.constData());
    fragments[7] = fragment('h', 5000);
    EXPECT_EQ(shown, expected(fragments));
    // The third writes over the first's buffer once the pane let it go.
    shown.clear();
    const RecycledRun third = run(fragments, QStringLiteral("head\n"), 110000);
    EXPECT_EQ(third.text, expected(fragments));
    EXPECT_EQ(third.keptInPlace, 19 * 5000);
}

TEST_F(MainTextRecyclerTest, RunsLieInPlaceWholeAndTheirFragmentsAlone)
{
    // Each run of the generator: items that are single fragments or runs, as the drawing puts
    // kept runs and their stretches; the main text's end cut back as the generator does. A run
    // lies in place whole after a run that left its fragments in place one by one, and its
    // fragments alone in place after a run that took it whole.
    using Run = QMCodeMainTextRecycler::Run;
    struct Item {
        QString fragment;
        Run run;
    };
    const QString a = fragment('a', 100), b = fragment('b', 100), c = fragment('c', 100), d = fragment('d', 100);
    const QString changed = fragment('B', 100), longer = fragment('L', 130);
    const Run abc = std::make_shared<const std::vector<QString>>(std::vector<QString>{a, b, c});
    const Run ab = std::make_shared<const std::vector<QString>>(std::vector<QString>{a, b});
    const Run cd = std::make_shared<const std::vector<QString>>(std::vector<QString>{c, d});
    const auto one = [](const QString &text) { return Item{text, nullptr}; };
    const auto many = [](const Run &run) { return Item{QString(), run}; };
    const QString feeds = QStringLiteral("\n\n");
    struct Step {
        const char *name;
        std::vector<Item> items;
        qsizetype keptInPlace; // characters left in place, -1: not checked
    };
    const std::vector<Step> steps = {
        {"fragments", {one(a), one(feeds), one(b), one(feeds), one(c), one(feeds), one(d), one(feeds)}, -1},
        {"again", {one(a), one(feeds), one(b), one(feeds), one(c), one(feeds), one(d), one(feeds)}, -1},
        {"a run over its fragments", {many(abc), one(d), one(feeds)}, 402},
        {"the run over its fragments", {many(abc), one(d), one(feeds)}, 402},
        {"the run whole", {many(abc), one(d), one(feeds)}, 408},
        {"the run whole again", {many(abc), one(d), one(feeds)}, 408},
        {"a fragment of the run changed", {one(a), one(feeds), one(changed), one(feeds), one(c), one(feeds), one(d), one(feeds)}, 302},
        {"changed to another length", {one(a), one(feeds), one(longer), one(feeds), one(c), one(feeds), one(d), one(feeds)}, 302},
        {"other runs", {many(ab), many(cd)}, 300},
        {"other runs again", {many(ab), many(cd)}, 300},
        {"other runs whole", {many(ab), many(cd)}, 408},
        {"the first run", {many(abc), one(d), one(feeds)}, 400},
        {"the first run again", {many(abc), one(d), one(feeds)}, 400},
        {"a run in place of another", {many(cd), many(ab)}, -1},
        {"and back", {many(ab), many(cd)}, -1},
    };
    QString shown;
    for (const bool ended : {false, true}) {
        recycler.clear();
        for (const Step &step : steps) {
            QString text;
            QString expected;
            recycler.begin(text, 64, 1000, 64);
            for (const Item &item : step.items) {
                if (item.run) {
                    recycler.appendRun(text, item.run);
                    for (const QString &piece : *item.run)
                        expected += piece + feeds;
                } else {
                    recycler.append(text, item.fragment);
                    expected += item.fragment;
                }
            }
            if (ended) {
                while (text.endsWith(QLatin1Char('\n')))
                    text.chop(1);
                text += QStringLiteral("\n}\n");
                while (expected.endsWith(QLatin1Char('\n')))
                    expected.chop(1);
                expected += QStringLiteral("\n}\n");
            }
            recycler.keep(text);
            EXPECT_EQ(text, expected) << step.name << (ended ? ", ended" : "");
            if (step.keptInPlace >= 0 && !ended)
                EXPECT_EQ(recycler.keptInPlaceInLastRun(), step.keptInPlace) << step.name;
            shown = text;
        }
    }
}

TEST_F(MainTextRecyclerTest, AChangeOfLengthBetweenLongSidesIsSplicedInAndItsHoleKept)
{
    // Fourteen fragments: both sides of the middle one are longer than moving one is worth.
    // The text held between runs is what the pane holds, the spliced text itself.
    constexpr int kLength = 5000;
    std::vector<QString> fragments;
    for (char c = 'a'; c < 'a' + 14; ++c)
        fragments.push_back(fragment(c, kLength));
    ASSERT_GT(7 * kLength, QMCodeMainTextRecycler::kSpliceFrom);
    const QString shorter = fragment('s', 4000), longer = fragment('l', 6000), sameLength = fragment('m', kLength);
    struct Step {
        const char *name;
        QString middle;
        bool spliced;
        qsizetype keptInPlace; // -1: not checked
    };
    const std::vector<Step> steps = {
        {"first", fragments[7], false, -1},
        {"again, over a copy of the first", fragments[7], false, 14 * kLength},
        {"shorter, over the first", shorter, true, 13 * kLength},
        {"longer, over the copy", longer, true, 13 * kLength},
        {"the length of the hole it meets: written in", sameLength, false, 13 * kLength},
        {"the same longer one at its own hole", longer, true, 13 * kLength + 6000},
        {"that again, over the one written in", longer, true, 13 * kLength},
        {"back to the first, at the length of the hole it meets", fragments[7], false, 13 * kLength},
    };
    qm::SplicedText shown;
    for (const Step &step : steps) {
        fragments[7] = step.middle;
        const RecycledRun now = run(fragments, QStringLiteral("head\n"), 80000);
        EXPECT_EQ(now.whole.toString(), expected(fragments)) << step.name;
        EXPECT_EQ(now.whole.size(), expected(fragments).size()) << step.name;
        EXPECT_EQ(now.whole.isSpliced(), step.spliced) << step.name;
        if (step.keptInPlace >= 0)
            EXPECT_EQ(now.keptInPlace, step.keptInPlace) << step.name;
        // The text held before is never written over.
        if (!shown.isEmpty())
            EXPECT_NE(now.whole.base().constData(), shown.base().constData()) << step.name;
        shown = now.whole;
    }
}

TEST_F(MainTextRecyclerTest, ARunWithAFragmentSplicedInKeepsItsFragmentsApart)
{
    // A kept run whose middle fragment changes length: spliced in while its run is written
    // fragment by fragment, so the buffer holds the fragments and the hole, not the run whole,
    // and the next run over it leaves every fragment in place again.
    using Run = QMCodeMainTextRecycler::Run;
    std::vector<QString> fragments;
    for (char c = 'a'; c < 'a' + 14; ++c)
        fragments.push_back(fragment(c, 5000));
    const Run before = std::make_shared<const std::vector<QString>>(fragments);
    fragments[7] = fragment('S', 4000);
    const Run after = std::make_shared<const std::vector<QString>>(fragments);
    QString expected;
    for (const QString &piece : fragments)
        expected += piece + QStringLiteral("\n\n");
    struct Step {
        const char *name;
        Run run;
        bool spliced;
        qsizetype keptInPlace;
    };
    const std::vector<Step> steps = {
        {"first", before, false, -1},
        {"whole, over a copy of the first", before, false, 14 * 5002},
        {"its middle changed, over the first", after, true, 13 * 5000},
        {"the same, over the copy", after, true, 13 * 5000},
        {"the same, over the fragments and the hole", after, true, 13 * 5000 + 4000},
        {"and again", after, true, 13 * 5000 + 4000},
    };
    qm::SplicedText shown;
    for (const Step &step : steps) {
        QString text;
        recycler.begin(text, 64, 80000, 64);
        recycler.appendRun(text, step.run);
        shown = recycler.keep(text);
        if (step.run == after)
            EXPECT_EQ(shown.toString(), expected) << step.name;
        EXPECT_EQ(shown.isSpliced(), step.spliced) << step.name;
        if (step.keptInPlace >= 0)
            EXPECT_EQ(recycler.keptInPlaceInLastRun(), step.keptInPlace) << step.name;
    }
}

TEST_F(MainTextRecyclerTest, ASpliceTheEndIsReadIntoIsJoinedFirst)
{
    // As the generator ends the main text: its trailing line feeds cut, read where they lie.
    // Here the last fragment left is spliced in, and ends in a line feed of its own that its
    // hole does not have.
    const auto endedRun = [this](const std::vector<QString> &fragments) {
        QString text;
        recycler.begin(text, 64, 80000, 64);
        for (const QString &fragment : fragments) {
            recycler.append(text, fragment);
            text += QStringLiteral("\n\n");
        }
        qsizetype end = qm::lengthWithoutTrailingLineFeeds(text);
        if (recycler.unspliceFrom(text, end))
            end = qm::lengthWithoutTrailingLineFeeds(text);
        text.truncate(end);
        text += QStringLiteral("\n}\n");
        return recycler.keep(text);
    };
    const auto joined = [](const std::vector<QString> &fragments) {
        QString text;
        for (const QString &fragment : fragments)
            text += fragment + QStringLiteral("\n\n");
        while (text.endsWith(QLatin1Char('\n')))
            text.chop(1);
        return text + QStringLiteral("\n}\n");
    };
    std::vector<QString> fragments;
    for (char c = 'a'; c < 'a' + 14; ++c)
        fragments.push_back(fragment(c, 5000));
    qm::SplicedText shown = endedRun(fragments);
    shown = endedRun(fragments);
    // The last fragment spliced in, as the members after it are gone.
    std::vector<QString> fewer(fragments.begin(), fragments.begin() + 8);
    fewer.back() = fragment('z', 4000) + QLatin1Char('\n');
    for (int i = 0; i < 3; ++i) {
        shown = endedRun(fewer);
        EXPECT_FALSE(shown.isSpliced()) << "run " << i;
        EXPECT_EQ(shown.toString(), joined(fewer)) << "run " << i;
    }
}

} // namespace
