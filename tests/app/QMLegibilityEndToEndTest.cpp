// Legibility of the window's labels on a screenshot under Xvfb: the text of each library section
// title stands out from its background by the contrast ratio of WCAG's level AA (4.5:1).
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include <QElapsedTimer>
#include <QThread>

#include "app/WindowEndToEndTestSupport.h"

namespace {

using qmtest::ApplicationWindowTest;
using qmtest::GeometryMap;

class LegibilityEndToEndTest : public ApplicationWindowTest {};

double relativeLuminance(QRgb colour)
{
    const auto channel = [](int value) {
        const double c = value / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(colour)) + 0.7152 * channel(qGreen(colour)) + 0.0722 * channel(qBlue(colour));
}

double contrastRatio(QRgb a, QRgb b)
{
    const double la = relativeLuminance(a), lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The label's background is its most frequent colour; its text, the pixel that differs from it most.
double labelContrast(const QImage &shot, const QRect &label)
{
    std::map<QRgb, int> counts;
    for (int y = label.top(); y <= label.bottom(); ++y)
        for (int x = label.left(); x <= label.right(); ++x)
            ++counts[shot.pixel(x, y) | 0xff000000u];
    QRgb background = 0;
    int most = 0;
    for (const auto &[colour, count] : counts)
        if (count > most) {
            most = count;
            background = colour;
        }
    double best = 1;
    for (const auto &[colour, count] : counts)
        best = std::max(best, contrastRatio(colour, background));
    return best;
}

TEST_F(LegibilityEndToEndTest, LibrarySectionTitlesStandOutFromTheirBackground)
{
    const QString file = path(QStringLiteral("plain.qmvd"));
    ASSERT_TRUE(QMDocument::makeDocument()->saveToPath(file, QMDocument::flatType()));
    qmtest::XSession session({1280, 800});
    ASSERT_TRUE(session.isRunning()) << session.error().toStdString();
    GeometryMap map;
    ASSERT_TRUE(launchWindow(session, file, &map));
    map = mapOnceIt([](const GeometryMap &m) { return m.contains(QStringLiteral("librarySectionTitle_Variables")); });
    QStringList titles;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        if (it.key().startsWith(QLatin1String("librarySectionTitle_")))
            titles << it.key();
    // The lowest contrast among the titles, once the window has drawn them (or after 30 s).
    const auto lowestContrast = [&](const QImage &shot, QString *which) {
        double lowest = 100;
        for (const QString &title : titles) {
            const QRect label = map.value(title).intersected(shot.rect());
            const double contrast = label.isEmpty() ? 1 : labelContrast(shot, label);
            if (contrast < lowest) {
                lowest = contrast;
                *which = title;
            }
        }
        return lowest;
    };
    QString which;
    double lowest = 1;
    QElapsedTimer timer;
    timer.start();
    do {
        QThread::msleep(300);
        lowest = lowestContrast(session.screenshot(), &which);
    } while (lowest < 4.5 && timer.elapsed() < 30000);
    EXPECT_GE(lowest, 4.5) << which.toStdString();
    EXPECT_EQ(titles.size(), 5) << "Colors, Gradients, Shadows, Images and Variables";
}

} // namespace
