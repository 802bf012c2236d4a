/*
 * Registers a recording generator for chosen targets, then asks codeForCanvas for each target and
 * looks at what comes back and which settings reached it. Makers are registered per target through
 * static calls on QMCode, so each test registers what it needs and TearDown replaces those entries
 * with empty makers.
 */
#include <gtest/gtest.h>

#include "CodeTestSupport.h"
#include "platform/Logger.h"

namespace {

// A generator that remembers what its maker was given.
class FakeCode : public QMCode {
public:
    // In the initializer list the name request means the parameter, which hides the member; the
    // member keeps a copy for the checks made after the maker has returned.
    explicit FakeCode(const Request &request)
        : QMCode(request.canvas, request.selection, request.library), request(request)
    {
    }
    QString className() const override { return QStringLiteral("FakeCode"); }
    Request request;
};

class QMCodeFactoryTest : public CodeTest {
protected:
    void TearDown() override
    {
        // Without this, later tests in the same process could be handed a FakeCode for these
        // targets.
        for (int target : kTargets)
            QMCode::registerMaker(target, {});
        CodeTest::TearDown();
    }
    std::shared_ptr<QMCode> make(int target)
    {
        // The first test expects these same values, so change both together.
        return QMCode::codeForCanvas(canvas, {}, library(), target, 1, 60, 90, 7, QStringLiteral("Book"));
    }
    static constexpr int kTargets[] = {1, 2, 4, 32, 64, 128};
};

} // namespace

TEST_F(QMCodeFactoryTest, MakesTheRegisteredGeneratorOfEachTargetWithTheCallersSettings)
{
    // All makers are registered before the first lookup, so a mix-up between targets would show in
    // operatingSystem.
    for (int target : kTargets)
        QMCode::registerMaker(target, [](const QMCode::Request &request) { return std::make_shared<FakeCode>(request); });
    for (int target : kTargets) {
        SCOPED_TRACE(target);
        auto code = std::dynamic_pointer_cast<FakeCode>(make(target));
        ASSERT_TRUE(code);
        EXPECT_EQ(code->request.operatingSystem, target);
        EXPECT_EQ(code->request.memoryManagement, 1);
        EXPECT_EQ(code->request.iosVersion, 60);
        EXPECT_EQ(code->request.osxVersion, 90);
        EXPECT_EQ(code->request.stylebookIdentifier, "Book");
        EXPECT_EQ(code->canvas(), canvas);
    }
}

TEST_F(QMCodeFactoryTest, TargetsWithoutAGeneratorAnswerNull)
{
    for (int target : kTargets)
        QMCode::registerMaker(target, [](const QMCode::Request &request) { return std::make_shared<FakeCode>(request); });
    // Target 3 combines the bits of 1 and 2, which both have makers, so the null answer shows that
    // targets are matched as whole values.
    for (int target : {0, 3, 8, 16, 256})
        EXPECT_FALSE(make(target)) << target;
    // The canvas script and HTML generators are never made by the factory.
    qm::Logger::ScopedAssertionCapture capture;
    // The capture has to exist before these calls, as each refused registration reports one
    // assertion failure, two in all.
    QMCode::registerMaker(8, [](const QMCode::Request &request) { return std::make_shared<FakeCode>(request); });
    QMCode::registerMaker(16, [](const QMCode::Request &request) { return std::make_shared<FakeCode>(request); });
    EXPECT_EQ(capture.failures().size(), 2u);
    EXPECT_FALSE(make(8));
    EXPECT_FALSE(make(16));
}

TEST_F(QMCodeFactoryTest, ABaseGeneratorHasOnlyTheEmptyMainEntryAndNoNames)
{
    QMCode::registerMaker(1, [](const QMCode::Request &request) { return std::make_shared<FakeCode>(request); });
    auto code = make(1);
    ASSERT_TRUE(code);
    code->generate();
    // The size check is fatal so that the lookup of "main" does not run on an empty map.
    ASSERT_EQ(code->resources().size(), 1u);
    EXPECT_EQ(std::get<QString>(code->resources().at("main")), "");
    EXPECT_TRUE(code->mainResource().isNull());
    EXPECT_TRUE(code->resourceForCopy().isNull());
    EXPECT_TRUE(code->allIdentifiers().empty());
    EXPECT_TRUE(code->warnings().empty());
    EXPECT_TRUE(code->graphics().empty() && code->shapes().empty() && code->frames().empty());
}
