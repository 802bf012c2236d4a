/*
 * Covers the issues an import collects: how a message is put together, when two issues count as
 * equal, and what an importer keeps of those registered with it. Equality is what removes
 * duplicates, so the first part states the rule on which the second relies.
 */
#include <gtest/gtest.h>

#include "ImportTestSupport.h"

namespace {

using importtest::ImportTest;

TEST(QMImportIssueTest, ComposedMessagesAndEquality)
{
    // With no message given, one is composed from type, subject and, in parentheses, place; a
    // missing type reads "Unknown Issue".
    EXPECT_EQ(QMImportIssue(0, {}, "photo.png", {}, {}).message(), "Unknown Issue photo.png");
    EXPECT_EQ(QMImportIssue(2, "Empty Document", "report.pdf", "Drawings", {}).message(),
              "Empty Document report.pdf (Drawings)");
    EXPECT_EQ(QMImportIssue().message(), "Unknown Issue");
    EXPECT_EQ(QMImportIssue().level(), 0u);
    const QMImportIssue a(2, "Duplicate", "logo", {}, "one"), b(2, "Duplicate", "logo", {}, "two");
    EXPECT_EQ(a, b); // the message takes no part
    EXPECT_EQ(a.hash(), b.hash());
    EXPECT_FALSE(a == QMImportIssue(4, "Duplicate", "logo", {}, "one"));
    EXPECT_FALSE(a == QMImportIssue(2, "Duplicate", "logo", "here", "one"));
    EXPECT_EQ(a.description(), "one");
}

class QMImporterIssuesTest : public ImportTest {};

TEST_F(QMImporterIssuesTest, RegisterKeepsTheFirstOfEqualIssuesAndTheLastFailure)
{
    importtest::ScriptedImporter importer(*document, {}, "photo.png");
    importer.registerIssue(QMImportIssue(2, "Duplicate", "logo", {}, "first"));
    importer.registerIssue(QMImportIssue(2, "Duplicate", "logo", {}, "second"));
    // Registering no issue is allowed and adds nothing.
    importer.registerIssue(std::nullopt);
    ASSERT_EQ(importer.issues().size(), 1u);
    EXPECT_EQ(importer.issues()[0].message(), "first");
    EXPECT_FALSE(importer.fatalIssue()); // a warning never is
    importer.registerImportFailure("Cannot open the image.");
    // Its place differs from that of the failure before, so it is not dropped as a duplicate and
    // becomes the fatal issue.
    importer.registerIssue(QMImportIssue(4, "Import Failure", {}, "elsewhere", "later"));
    ASSERT_TRUE(importer.fatalIssue());
    EXPECT_EQ(importer.fatalIssue()->message(), "later");
    ASSERT_EQ(importer.issues().size(), 3u);
    EXPECT_EQ(importer.issues()[1].place(), "photo.png"); // the importer's title
    EXPECT_EQ(importer.issues()[1].type(), "Import Failure");
}

} // namespace
