/*
 * Checks how UserDefaults looks up, converts and saves values: a stored value hides the registered
 * one for its key, and the typed getters convert what they find. The first tests use an instance
 * with no settings object, the later ones hand it a QSettings on a file in a temporary directory.
 * The session tests destroy one instance and open another on the same path, so stored values can
 * reach the second only through the file, while registered ones must be registered again.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "platform/Logger.h"
#include "platform/UserDefaults.h"

using namespace qm;

TEST(UserDefaults, StoredValuesOverrideRegisteredOnes)
{
    UserDefaults defaults;
    defaults.registerDefaults({{"target", 2}, {"iosVersion", 70}, {"visibleInspectorBoxes", ValueList{}}});
    EXPECT_EQ(defaults.integerForKey("target"), 2);
    // A registered value answers the getters but does not count as stored.
    EXPECT_FALSE(defaults.hasStoredObjectForKey("target"));

    defaults.setInteger(128, "target");
    EXPECT_EQ(defaults.integerForKey("target"), 128);
    defaults.removeObjectForKey("target");
    EXPECT_EQ(defaults.integerForKey("target"), 2); // the registered value shows again

    EXPECT_EQ(defaults.integerForKey("osxVersion"), 0); // neither stored nor registered
    // The integer getter gives 0 for a missing key, so it takes objectForKey to tell a missing
    // value from a stored 0.
    EXPECT_TRUE(defaults.objectForKey("osxVersion").isNull());
    EXPECT_TRUE(defaults.stringForKey("authorName").isNull());
}

TEST(UserDefaults, TypedGettersConvertLikeThePlatform)
{
    UserDefaults defaults;
    defaults.setObject(QString("12abc"), "a");
    defaults.setObject(QString("YES"), "b");
    defaults.setObject(QString("true"), "c");
    defaults.setObject(QString(" 0.25"), "d");
    defaults.setDouble(2.5, "e");
    defaults.setObject(ValueList{QString("fill"), QString("stroke")}, "f");
    defaults.setObject(ValueList{QString("fill"), 3}, "g");

    // Number parsing stops at the first character that does not fit, so "12abc" gives 12; for "
    // 0.25" it skips the leading space.
    EXPECT_EQ(defaults.integerForKey("a"), 12);
    EXPECT_TRUE(defaults.boolForKey("b"));
    EXPECT_TRUE(defaults.boolForKey("c"));
    EXPECT_TRUE(defaults.boolForKey("a")); // "12abc" starts with a non-zero digit
    EXPECT_EQ(defaults.doubleForKey("d"), 0.25);
    // The fraction is cut off, not rounded up to 3.
    EXPECT_EQ(defaults.integerForKey("e"), 2);
    EXPECT_EQ(defaults.stringForKey("e"), "2.5");
    EXPECT_EQ(defaults.stringArrayForKey("f"), (QStringList{"fill", "stroke"}));
    // One element that is not a string empties the whole result; the 3 is neither skipped nor
    // converted. arrayForKey still returns both elements.
    EXPECT_TRUE(defaults.stringArrayForKey("g").isEmpty());
    EXPECT_EQ(defaults.arrayForKey("g").size(), 2u);
    EXPECT_TRUE(defaults.arrayForKey("a").empty());
}

TEST(UserDefaults, RefusesValuesThatAreNotPropertyListKinds)
{
    UserDefaults defaults;
    // The message log is shared, so it is cleared for the count below to cover just these two
    // refusals.
    Logger::clear();
    defaults.setObject(Point(1, 2), "p");
    // The list itself is an allowed kind; it is refused for the null value inside it, so the check
    // has to look at elements too.
    defaults.setObject(ValueList{Value()}, "q");
    EXPECT_FALSE(defaults.hasStoredObjectForKey("p"));
    EXPECT_FALSE(defaults.hasStoredObjectForKey("q"));
    EXPECT_EQ(Logger::messages().size(), 2);
}

TEST(UserDefaults, SettingsKeepValuesAndTypesAcrossSessions)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("defaults.json");
    const ValueMap registered{{"target", 2}, {"visibleInspectorBoxes", ValueList{QString("fill")}}};
    {
        // Lives only in this block, so the instance and its QSettings are gone before the file is
        // read back.
        UserDefaults defaults(std::make_unique<QSettings>(path, UserDefaults::jsonFormat()));
        defaults.registerDefaults(registered);
        defaults.setBool(true, "flag");
        // This is 2^53 + 1, which a double cannot hold: passing through one would bring it back as
        // 9007199254740992.
        defaults.setInteger(9007199254740993LL, "big");
        defaults.setDouble(0.1, "ratio");
        defaults.setObject(QString("Ærøskøbing"), "authorName");
        defaults.setObject(ValueList{}, "visibleInspectorBoxes"); // an empty list is a value too
        // A list of one must come back as a list, not as its single string.
        defaults.setObject(ValueList{QString("stroke")}, "oneBox");
        defaults.setObject(ValueMap{{"x", 1.5}}, "map");
        defaults.synchronize();
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Searches the raw bytes, which works because no key or value stored above contains this word.
    EXPECT_FALSE(file.readAll().contains("target")); // registered values are never written

    UserDefaults defaults(std::make_unique<QSettings>(path, UserDefaults::jsonFormat()));
    defaults.registerDefaults(registered);
    EXPECT_EQ(defaults.objectForKey("flag").type(), Value::Type::Bool);
    EXPECT_TRUE(defaults.boolForKey("flag"));
    EXPECT_EQ(defaults.integerForKey("big"), 9007199254740993LL);
    EXPECT_EQ(defaults.doubleForKey("ratio"), 0.1);
    EXPECT_EQ(defaults.stringForKey("authorName"), "Ærøskøbing");
    EXPECT_TRUE(defaults.hasStoredObjectForKey("visibleInspectorBoxes"));
    EXPECT_EQ(defaults.objectForKey("visibleInspectorBoxes").type(), Value::Type::List);
    // Falling back to the registered list would give one element, "fill", here.
    EXPECT_TRUE(defaults.arrayForKey("visibleInspectorBoxes").empty());
    EXPECT_EQ(defaults.stringArrayForKey("oneBox"), QStringList{"stroke"});
    EXPECT_EQ(defaults.dictionaryForKey("map").at("x"), Value(1.5));
    EXPECT_EQ(defaults.integerForKey("target"), 2);
}

TEST(UserDefaults, DamagedSettingsFileReadsAsEmpty)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("defaults.json");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{\"target\": [[[[");
    // Closed first, so the broken text is in the file before QSettings reads it.
    file.close();
    UserDefaults defaults(std::make_unique<QSettings>(path, UserDefaults::jsonFormat()));
    defaults.registerDefaults({{"target", 2}});
    EXPECT_EQ(defaults.integerForKey("target"), 2);
}

TEST(UserDefaults, IniSettingsReadThroughTheTypedGetters)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("defaults.ini");
    {
        // Nothing calls synchronize() here; QSettings writes pending changes when it is destroyed
        // at the end of the block.
        UserDefaults defaults(std::make_unique<QSettings>(path, QSettings::IniFormat));
        defaults.setBool(true, "flag");
        defaults.setInteger(70, "iosVersion");
        defaults.setDouble(0.5, "ratio");
    }
    UserDefaults defaults(std::make_unique<QSettings>(path, QSettings::IniFormat));
    // The INI format keeps text without types, so the getters have to turn these values back into
    // a bool, an integer and a double.
    EXPECT_TRUE(defaults.boolForKey("flag"));
    EXPECT_EQ(defaults.integerForKey("iosVersion"), 70);
    EXPECT_EQ(defaults.doubleForKey("ratio"), 0.5); // also under a comma-decimal locale
}
