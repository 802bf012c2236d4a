/*
 * Checks the issues an import records about PDF content it cannot fully handle: their wording,
 * their equality, and their way from page to document. Type and label decide whether two issues
 * are equal, while the page set is left out and joined on merging. Pages take the reports, the log
 * gets a line for a new issue, and the document collects the issues of its pages into one merged
 * list.
 */
#include "import/pdf/PDFTestSupport.h"
#include "import/pdf/QMPDFDocument.h"
#include "import/pdf/QMPDFIssue.h"

TEST(PDFIssue, MessagesNameLabelAndPages)
{
    struct Case {
        QString type;
        QString label;
        QMIndexSet pages;
        const char *message;
    } cases[] = {
        {QMPDFIssue::unsupportedFeature(), "Rich Text", {2}, "Rich Text on page 2 is not supported."},
        {QMPDFIssue::limitedSupport(), "shadings", {1, 2, 3, 5}, "Some shadings on pages 1-3 and 5 are not supported."},
        {QMPDFIssue::missingFont(), "Courier", {1, 3}, "Font Courier is missing on pages 1 and 3."},
        {QMPDFIssue::parseFailure(), "page 4", {4}, "Failed to parse page 4."},
        {"Odd", QString(), {1, 3, 5, 7, 9, 11, 13}, "There was an issue with ??? on pages 1, 3, 5, 7, 9 and 2 more."},
    };
    for (const Case &c : cases) {
        QMPDFIssue issue(c.type, c.label, c.pages);
        EXPECT_EQ(issue.message(), QString::fromUtf8(c.message));
        EXPECT_EQ(issue.description(), issue.message());
        EXPECT_TRUE(issue.debugDescription().startsWith("<QMPDFIssue 0x"));
    }
}

TEST(PDFIssue, EqualityAndMerging)
{
    QMPDFIssue a(QMPDFIssue::missingFont(), "Courier", {1});
    QMPDFIssue b(QMPDFIssue::missingFont(), "Courier", {3});
    QMPDFIssue other(QMPDFIssue::missingFont(), "Times", {1});
    // A null label and an empty one are different labels, although both hold no characters.
    QMPDFIssue unlabelled(QMPDFIssue::missingFont(), QString(), {1});
    QMPDFIssue emptyLabel(QMPDFIssue::missingFont(), QStringLiteral(""), {1});
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.hash(), b.hash());
    EXPECT_FALSE(a == other);
    EXPECT_FALSE(unlabelled == emptyLabel);
    EXPECT_EQ(unlabelled, QMPDFIssue(QMPDFIssue::missingFont(), QString(), {2}));
    // Merging with null gives back the issue with its own pages; merging with an unequal issue
    // gives no result.
    EXPECT_EQ(a.mergedIssueWith(nullptr)->pages(), QMIndexSet{1});
    EXPECT_FALSE(a.mergedIssueWith(&other));
    std::optional<QMPDFIssue> merged = a.mergedIssueWith(&b);
    ASSERT_TRUE(merged);
    EXPECT_EQ(merged->pages(), (QMIndexSet{1, 3}));
    EXPECT_EQ(merged->message(), "Font Courier is missing on pages 1 and 3.");
}

TEST(PDFIssue, PagesReportAndTheDocumentCollects)
{
    PDFTestWriter w;
    for (int i = 0; i < 3; ++i)
        w.addPage("<< /MediaBox [0 0 10 10] >>");
    auto document = QMPDFDocument::documentWithData(w.write());
    ASSERT_TRUE(document);
    const auto &pages = document->pages();
    // The log is shared, so it is emptied before the first report to make the exact comparisons
    // below hold.
    qm::Logger::clear();
    // The index starts at 0 and page numbers at 1, so pages[1] reports as page 2. Repeating the
    // report adds neither an issue nor a log line.
    for (int i = 0; i < 3; ++i)
        pages[1]->reportUnsupportedFeature("Rich Text");
    EXPECT_EQ(pages[1]->issues().size(), 1u);
    EXPECT_EQ(pdftest::importErrors(), QStringList{"Rich Text on page 2 is not supported."});
    pages[0]->reportMissingFont("Courier");
    pages[2]->reportMissingFont("Courier");
    // The log names an issue once, whatever the number of its pages.
    EXPECT_EQ(pdftest::importErrors(),
              (QStringList{"Rich Text on page 2 is not supported.", "Font Courier is missing on page 1."}));
    pages[2]->reportUnsupportedFeature();
    pages[0]->reportLimitedSupport();
    pages[0]->reportParseFailure();
    pages[2]->reportParseFailure();
    pages[2]->reportMissingFont();
    QStringList messages;
    for (const QMPDFIssue &issue : document->collectIssues())
        messages << issue.message();
    // Issues come in page order, and within a page in the order reported. Courier from page 3
    // joins the entry that page 1 opened, so it stands first. The two parse failures stay apart,
    // and reports without a name get a default text.
    EXPECT_EQ(messages, (QStringList{"Font Courier is missing on pages 1 and 3.",
                                     "Some features on page 1 are not supported.",
                                     "Failed to parse page 1.",
                                     "Rich Text on page 2 is not supported.",
                                     "Unspecified feature on page 3 is not supported.",
                                     "Failed to parse page 3.",
                                     "Font ??? is missing on page 3."}));
}
