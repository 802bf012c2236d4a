/*
 * Checks when a change record counts as empty and pins the exact text of its description, where
 * only filled fields get a line.
 */
#include "DocumentTestSupport.h"

namespace {

TEST(QMDocumentChangesTest, EmptyRecordDescribesItselfAlone)
{
    auto record = QMDocumentChanges::documentChanges();
    EXPECT_TRUE(record->isEmpty());
    EXPECT_EQ(record->description(), "QMDocumentChanges: \n");
}

TEST(QMDocumentChangesTest, DescriptionListsSetsThenMapsThenFlags)
{
    auto record = QMDocumentChanges::documentChanges();
    record->libraryClassesWithChangedStructure.insert("QMColor");
    record->libraryClassesWithChangedStructure.insert("QMColor");
    record->libraryClassesWithChangedStructure.insert("QMShadow");
    // Indexing alone creates the entry for key 7; its empty set still counts, and just the key is
    // printed.
    record->graphicsWithChangedAppearanceInCanvases[7];
    // Set before the desks flag but printed after it: the output order is fixed, not that of
    // assignment.
    record->codeGenerationAttributeDidChange = true;
    record->desksStructureDidChange = true;
    EXPECT_FALSE(record->isEmpty());
    EXPECT_EQ(record->description(), "QMDocumentChanges: \n"
                                     "libraryClassesWithChangedStructure: QMColor, QMShadow, \n"
                                     "graphicsWithChangedAppearanceInCanvases: 7, \n"
                                     "desksStructureDidChange\n"
                                     "codeGenerationAttributeDidChange\n");
}

} // namespace
