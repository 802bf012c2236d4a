// The identifier log: a reader that reads between appends gets every name once, in order,
// whether the names came one by one or in shared lists.
#include <gtest/gtest.h>

#include "codegen/core/QMCodeIdentifierLog.h"

namespace {

QStringList identifiersOf(const QMCodeIdentifiers &set)
{
    QStringList names;
    for (const QString &name : set)
        names.append(name);
    return names;
}

TEST(QMCodeIdentifierLogTest, AReaderBetweenAppendsGetsEveryNameInOrder)
{
    const QStringList fragment = {QStringLiteral("ovalPath"), QStringLiteral("ovalPath2")};
    QMCodeIdentifierLog log;
    QMCodeIdentifiers read;
    QMCodeIdentifierLog::Cursor cursor;
    log.readInto(read, cursor); // an empty log
    log.append(QStringLiteral("context"));
    log.readInto(read, cursor);
    log.append(QStringLiteral("color")); // onto the list just read to its end
    log.readInto(read, cursor);
    log.append(fragment);
    log.readInto(read, cursor);
    log.append(QStringList()); // nothing
    log.append(QStringLiteral("shadow")); // after a shared list, a list of its own
    log.append(QStringLiteral("shadow2"));
    log.append(fragment);
    log.readInto(read, cursor);
    log.readInto(read, cursor);
    EXPECT_EQ(identifiersOf(read), (QStringList{QStringLiteral("context"), QStringLiteral("color"), QStringLiteral("ovalPath"),
                                          QStringLiteral("ovalPath2"), QStringLiteral("shadow"), QStringLiteral("shadow2")}));
    EXPECT_EQ(log.size(), 8);
    // The shared list is not changed by what follows it.
    EXPECT_EQ(fragment.size(), 2);
}

TEST(QMCodeIdentifierLogTest, LogsAreEqualWhenTheyHoldTheSameListsInOrder)
{
    const QStringList fragment = {QStringLiteral("a"), QStringLiteral("b")};
    QMCodeIdentifierLog one, two;
    for (QMCodeIdentifierLog *log : {&one, &two}) {
        log->append(QStringLiteral("x"));
        log->append(fragment);
    }
    EXPECT_TRUE(one == two);
    QMCodeIdentifierLog copy = one;
    copy.append(QStringLiteral("y"));
    EXPECT_FALSE(copy == one);
    EXPECT_EQ(one.size(), 3); // the copy's growth stays its own
    two.append(QStringLiteral("z"));
    EXPECT_FALSE(copy == two);
}

// A fragment written afresh logs its names one by one where the run before took its list.
TEST(QMCodeIdentifierLogTest, LogsCompareByTheirNamesWhateverTheirLists)
{
    const QStringList fragment = {QStringLiteral("a"), QStringLiteral("b")};
    const auto logOf = [&](const std::vector<QStringList> &parts, bool whole) {
        QMCodeIdentifierLog log;
        for (const QStringList &part : parts) {
            if (whole)
                log.append(part);
            else
                for (const QString &name : part)
                    log.append(name);
        }
        return log;
    };
    const QMCodeIdentifierLog taken = logOf({{QStringLiteral("x")}, fragment, {QStringLiteral("y")}}, true);
    EXPECT_TRUE(taken == logOf({{QStringLiteral("x")}, fragment, {QStringLiteral("y")}}, false));
    EXPECT_TRUE(logOf({{QStringLiteral("x"), QStringLiteral("a")}, {QStringLiteral("b"), QStringLiteral("y")}}, true) == taken);
    // The same count, another name or order.
    EXPECT_FALSE(taken == logOf({{QStringLiteral("x")}, fragment, {QStringLiteral("z")}}, false));
    EXPECT_FALSE(taken == logOf({{QStringLiteral("x"), QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("y")}}, false));
    EXPECT_FALSE(taken == logOf({{QStringLiteral("x")}, fragment}, true));
}

} // namespace
