#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include <QTemporaryDir>

#ifdef QM_TEST_WIDGETS
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif
#ifdef QM_TEST_WEB_ENGINE
#include "ui/shell/web/QMNativeColorSpaceWindow.h"
#endif

namespace {
// Tests skip when an outside tool (a compiler, a browser, node's parsers) is missing. Where the
// install step promises every tool, as in CI, a skipped test is a check that silently did not run.
class SkippedTests : public testing::EmptyTestEventListener
{
public:
    std::vector<std::string> names;
    void OnTestEnd(const testing::TestInfo &info) override
    {
        if (info.result()->Skipped())
            names.push_back(std::string(info.test_suite_name()) + "." + info.name());
    }
};
} // namespace

int main(int argc, char **argv)
{
    // Honour LC_ALL so the locale runs of the suite really change the C library's locale.
    std::setlocale(LC_ALL, "");
#ifdef QM_TEST_WIDGETS
    // Widget tests need no display.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
    // Settings of their own: runs of one program side by side (both locale passes) and earlier runs
    // must not see each other's user defaults. The programs a test starts inherit the folder.
    QTemporaryDir settings;
    if (settings.isValid())
        qputenv("XDG_CONFIG_HOME", settings.path().toLocal8Bit());
#ifdef QM_TEST_WEB_ENGINE
    QMNativeColorSpaceWindow::prepareApplication();
#endif
    TestApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    auto *skipped = new SkippedTests; // owned by the listener list
    testing::UnitTest::GetInstance()->listeners().Append(skipped);
    const int status = RUN_ALL_TESTS();
#ifdef QM_TEST_WEB_ENGINE
    QMNativeColorSpaceWindow::releaseShared();
#endif
    if (status == 0 && std::getenv("QM_FAIL_ON_SKIP") && !skipped->names.empty()) {
        std::fprintf(stderr, "QM_FAIL_ON_SKIP: %zu tests were skipped (is scripts/setup's tool missing?):\n",
                     skipped->names.size());
        for (const std::string &name : skipped->names)
            std::fprintf(stderr, "  %s\n", name.c_str());
        return 1;
    }
    return status;
}
