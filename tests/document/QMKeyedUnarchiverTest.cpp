/*
 * Checks that text archived under an old class name comes back as a rectangle, and that a library
 * set on a decoder reaches the objects it decodes. The decoding tests share one kind of archive,
 * written from a rectangle subclass whose single change is the class name it reports. The archive
 * classes are registered once for the suite, before any test decodes. Data that is no archive must
 * throw from the constructor.
 */
#include <gtest/gtest.h>

#include "document/QMDocument.h"
#include "document/QMKeyedUnarchiver.h"
#include "graphics/QMPathGraphic.h"
#include "graphics/QMRectangle.h"
#include "library/QMLibrary.h"
#include "platform/KeyedArchiver.h"

namespace {

// A rectangle archived under the class name of older documents.
class LegacyText : public QMRectangle {
public:
    QString archiveClassName() const override { return QStringLiteral("QMText"); }
};

class QMKeyedUnarchiverTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { QMDocument::registerArchiveClasses(); }
    static QByteArray legacyTextArchive()
    {
        auto text = std::make_shared<LegacyText>();
        text->initWithCanvas(nullptr);
        text->setName("Old Text");
        return qm::KeyedArchiver::archivedDataWithRootObject(qm::ArchiveValue(text));
    }
};

TEST_F(QMKeyedUnarchiverTest, OldTextClassDecodesAsRectangle)
{
    const QByteArray data = legacyTextArchive();
    // The plain unarchiver rejects this archive, so the decode below succeeds through what
    // QMKeyedUnarchiver adds to it.
    EXPECT_THROW(qm::KeyedUnarchiver::unarchiveObjectWithData(data), qm::ArchiveError);
    QMKeyedUnarchiver coder(data);
    auto rectangle = coder.decodeObjectOfClass<QMRectangle>("root");
    ASSERT_NE(rectangle, nullptr);
    EXPECT_EQ(rectangle->archiveClassName(), "QMRectangle");
    EXPECT_EQ(rectangle->name(), "Old Text");
}

TEST_F(QMKeyedUnarchiverTest, DecodersTakeItemsFromTheCarriedLibraryWhileItLives)
{
    const QByteArray data = legacyTextArchive();
    auto library = QMLibrary::library();
    ASSERT_NE(library->blackColor(), nullptr);
    {
        QMKeyedUnarchiver coder(data);
        EXPECT_EQ(coder.library(), nullptr);
        coder.setLibrary(library);
        EXPECT_EQ(QMKeyedUnarchiver::libraryOfCoder(coder), library);
        // Text without characters takes the library's black.
        EXPECT_EQ(coder.decodeObjectOfClass<QMRectangle>("root")->fontColor(), library->blackColor());
    }
    // The coder went out of scope above and took the carried library with it; a second coder over
    // the same bytes must not inherit it.
    EXPECT_EQ(QMPathGraphic::decoderLibrary(), nullptr);
    QMKeyedUnarchiver plain(data);
    EXPECT_NE(plain.decodeObjectOfClass<QMRectangle>("root")->fontColor(), library->blackColor());
}

TEST_F(QMKeyedUnarchiverTest, NotAnArchiveIsAnError)
{
    EXPECT_THROW(QMKeyedUnarchiver(QByteArray("not a property list")), qm::ArchiveError);
}

} // namespace
