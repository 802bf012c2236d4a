#pragma once

// The independent check of pictures: their shapes transcribed by hand into SVG, rendered by
// rsvg-convert and compared with ImageMagick's compare, all at four times their size.
#include <cmath>

#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "common/ExternalTool.h"
#include "platform/Size.h"

namespace qmtest {

inline constexpr double kOracleScale = 4;
// One tolerance for every picture: pixels differing by more than the fuzz once both are laid
// over mid grey, as a share of the pixels either image inks.
inline constexpr const char *kOracleFuzz = "5%";
inline constexpr double kOracleShare = 0.04;
inline const QString kOracleCompare = QStringLiteral("/usr/bin/compare");

inline QString svgHex(double r, double g, double b)
{
    const auto c = [](double v) { return QStringLiteral("%1").arg(int(std::lround(v * 255)), 2, 16, QLatin1Char('0')); };
    return QLatin1Char('#') + c(r) + c(g) + c(b);
}
inline QString svgGrey(double w) { return svgHex(w, w, w); }

// The SVG document of content in points (y up, origin at the lower-left corner) for a picture
// of that size, y flipped and drawn at the oracle's scale.
inline QString svgDocument(qm::Size size, const QString &content)
{
    return QStringLiteral("<svg xmlns='http://www.w3.org/2000/svg' width='%1' height='%2' viewBox='0 0 %3 %4'>"
                          "<g transform='matrix(1 0 0 -1 0 %4)'>%5</g></svg>")
        .arg(size.width * kOracleScale).arg(size.height * kOracleScale).arg(size.width).arg(size.height).arg(content);
}

inline int oracleInkedPixels(const QImage &a, const QImage &b)
{
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += qAlpha(a.pixel(x, y)) || qAlpha(b.pixel(x, y));
    return n;
}

// compare's count of pixels differing by more than the fuzz; -1 when it could not run.
inline long oracleDifferingPixels(const QString &a, const QString &b)
{
    QProcess process;
    process.start(kOracleCompare, {QStringLiteral("-metric"), QStringLiteral("AE"), QStringLiteral("-fuzz"),
                                   QString::fromLatin1(kOracleFuzz), a, b, QStringLiteral("null:")});
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() > 1)
        return -1;
    bool ok = false;
    const long n = QString::fromUtf8(process.readAllStandardError()).trimmed().section(QLatin1Char(' '), 0, 0).toLong(&ok);
    return ok ? n : -1;
}

inline void expectAgreement(const QString &name, const QImage &ours, const QImage &theirs, QTemporaryDir &dir)
{
    ASSERT_FALSE(theirs.isNull()) << "rsvg-convert failed";
    ASSERT_EQ(ours.size(), theirs.size());
    const QString a = dir.filePath(name + QStringLiteral("-ours.png")), b = dir.filePath(name + QStringLiteral("-svg.png"));
    // compare weighs colours by alpha: over an opaque ground, coverage shows as colour.
    // Pixel for pixel, whatever pixel ratio the image carries.
    const auto flattened = [](QImage image) {
        image.setDevicePixelRatio(1);
        QImage ground(image.size(), QImage::Format_RGB32);
        ground.fill(qRgb(128, 128, 128));
        QPainter painter(&ground);
        painter.drawImage(0, 0, image);
        return ground;
    };
    ASSERT_TRUE(flattened(ours).save(a) && flattened(theirs).save(b));
    const long differing = oracleDifferingPixels(a, b);
    ASSERT_GE(differing, 0) << "compare failed";
    const int ink = oracleInkedPixels(ours, theirs);
    ASSERT_GT(ink, 0);
    EXPECT_LE(double(differing) / ink, kOracleShare) << differing << " of " << ink << " pixels differ; " << a.toStdString();
}

class ArtworkOracleFixture : public testing::Test {
protected:
    void SetUp() override
    {
        if (!hasTool(QStringLiteral("rsvg-convert")) || !hasTool(kOracleCompare))
            GTEST_SKIP() << "rsvg-convert or ImageMagick's compare is missing";
    }
    QTemporaryDir dir;
};

} // namespace qmtest
