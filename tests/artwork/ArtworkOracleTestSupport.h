#pragma once

// The oracle of the artwork: pictures against their shapes transcribed by hand into SVG,
// rendered by rsvg-convert and compared with ImageMagick's compare, at four times their size.
#include <cmath>
#include <functional>

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "common/ExternalTool.h"
#include "platform/DrawingContext.h"

namespace qmtest {

constexpr double kOracleScale = 4;
// One tolerance for every picture: pixels differing by more than the fuzz once both are laid
// over mid grey, as a share of the pixels either image inks.
constexpr const char *kOracleFuzz = "5%";
constexpr double kOracleShare = 0.04;

inline QString svgHex(double r, double g, double b)
{
    const auto c = [](double v) { return QStringLiteral("%1").arg(int(std::lround(v * 255)), 2, 16, QLatin1Char('0')); };
    return QLatin1Char('#') + c(r) + c(g) + c(b);
}
inline QString svgGrey(double w) { return svgHex(w, w, w); }

struct OracleCase {
    const char *name;
    qm::Size size;
    std::function<void(qm::DrawingContext &)> draw;
    QString svg; // in points, y up, origin at the lower-left corner
};

// The SVG document of the content, y flipped so that it reads in points y up.
inline QString svgDocument(const OracleCase &c)
{
    return QStringLiteral("<svg xmlns='http://www.w3.org/2000/svg' width='%1' height='%2' viewBox='0 0 %3 %4'>"
                          "<g transform='matrix(1 0 0 -1 0 %4)'>%5</g></svg>")
        .arg(c.size.width * kOracleScale).arg(c.size.height * kOracleScale).arg(c.size.width).arg(c.size.height).arg(c.svg);
}

inline int inkedPixels(const QImage &a, const QImage &b)
{
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += qAlpha(a.pixel(x, y)) || qAlpha(b.pixel(x, y));
    return n;
}

// ImageMagick's own compare, ahead of any other program of that name.
inline QString oracleCompare()
{
    return QFile::exists(QStringLiteral("/usr/bin/compare")) ? QStringLiteral("/usr/bin/compare") : QStringLiteral("compare");
}

// compare's count of pixels differing by more than the fuzz; -1 when it could not run.
inline long differingPixels(const QString &a, const QString &b)
{
    QProcess process;
    process.start(oracleCompare(), {QStringLiteral("-metric"), QStringLiteral("AE"), QStringLiteral("-fuzz"),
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
    const auto flattened = [](const QImage &image) {
        QImage ground(image.size(), QImage::Format_RGB32);
        ground.fill(qRgb(128, 128, 128));
        QPainter painter(&ground);
        painter.drawImage(0, 0, image);
        return ground;
    };
    ASSERT_TRUE(flattened(ours).save(a) && flattened(theirs).save(b));
    const long differing = differingPixels(a, b);
    ASSERT_GE(differing, 0) << "compare failed";
    const int ink = inkedPixels(ours, theirs);
    ASSERT_GT(ink, 0);
    EXPECT_LE(double(differing) / ink, kOracleShare) << differing << " of " << ink << " pixels differ; " << a.toStdString();
}

class ArtworkOracleTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (!qmtest::hasTool(QStringLiteral("rsvg-convert")) || !qmtest::hasTool(QStringLiteral("compare")))
            GTEST_SKIP() << "rsvg-convert or ImageMagick's compare is missing";
    }
    QTemporaryDir dir;
};

} // namespace qmtest
