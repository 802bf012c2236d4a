// The program's icon as the window gives it to the desktop under Xvfb, after a second window
// was opened and closed: the window's _NET_WM_ICON holds the artwork at the sizes the platform
// lists, compared pixel by pixel with the artwork the test draws itself.
#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>

#include "app/WindowEndToEndTestSupport.h"
#include "artwork/QMApplicationIcons.h"
#include "common/XSessionTestSupport.h"
#include "document/QMDocument.h"

namespace {

using ApplicationIconWindowTest = qmtest::ApplicationWindowTest;

// _NET_WM_ICON as xprop prints it in decimal: width, height, then that many ARGB words, for
// each size in turn.
std::map<int, std::vector<quint32>> iconsOfWindow(const qmtest::XSession &session, quint64 window)
{
    QProcess xprop;
    xprop.setProcessEnvironment(session.environment());
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(window), QStringLiteral("-f"),
                                          QStringLiteral("_NET_WM_ICON"), QStringLiteral("32c"),
                                          QStringLiteral(" = $0+\\n"), QStringLiteral("_NET_WM_ICON")});
    std::map<int, std::vector<quint32>> icons;
    if (!xprop.waitForFinished(20000))
        return icons;
    const QString out = QString::fromLatin1(xprop.readAllStandardOutput());
    const qsizetype equals = out.indexOf(QLatin1Char('='));
    if (equals < 0)
        return icons;
    std::vector<quint32> words;
    for (const QString &word : out.mid(equals + 1).split(QLatin1Char(','), Qt::SkipEmptyParts))
        words.push_back(word.trimmed().toUInt());
    for (std::size_t at = 0; at + 2 <= words.size();) {
        const std::size_t width = words[at], height = words[at + 1];
        if (width == 0 || width != height || at + 2 + width * height > words.size())
            break;
        icons[int(width)].assign(words.begin() + std::ptrdiff_t(at + 2),
                                 words.begin() + std::ptrdiff_t(at + 2 + width * height));
        at += 2 + width * height;
    }
    return icons;
}

TEST_F(ApplicationIconWindowTest, TheWindowGivesTheDesktopTheProgramsArtwork)
{
    const QString saved = path(QStringLiteral("icon.qmvd"));
    ASSERT_TRUE(QMDocument::makeDocument()->saveToPath(saved, QMDocument::flatType()));
    qmtest::XSession session({1400, 1000});
    ASSERT_TRUE(session.isRunning()) << session.error().toStdString();
    qmtest::GeometryMap map;
    QProcess *window = nullptr;
    quint64 first = 0;
    ASSERT_NO_FATAL_FAILURE(launchWindowAfterAnotherWent(session, saved, &map, &window, &first));

    const auto icons = iconsOfWindow(session, first);
    ASSERT_TRUE(icons.count(32)) << "no 32-pixel icon among " << icons.size();
    // Drawn at the sizes asked for, not at every size the icon theme has.
    EXPECT_LE(icons.rbegin()->first, 256);
    for (const auto &[side, words] : icons) {
        const qm::Image artwork = QMApplicationIcons::applicationIcon(side);
        ASSERT_EQ(artwork.pixelsWide(), side);
        int apart = 0;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                // The desktop's words are ARGB with straight alpha; the artwork's premultiplied.
                const quint32 drawn = artwork.constRow(y)[x], shown = words[std::size_t(y * side + x)];
                const int alpha = int(drawn >> 24);
                bool same = std::abs(alpha - int(shown >> 24)) <= 1;
                for (int shift : {0, 8, 16})
                    if (alpha >= 64)
                        same = same
                            && std::abs(int((drawn >> shift) & 0xff) * 255 / alpha - int((shown >> shift) & 0xff)) <= 3;
                apart += !same;
            }
        EXPECT_EQ(apart, 0) << side << " px: " << apart << " pixels differ";
    }
    window->terminate();
    window->waitForFinished(10000);
}

} // namespace
