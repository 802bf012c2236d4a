// Cursors and device portraits against SVG transcribed here from their point lists and the
// portraits' geometry table, rendered by rsvg-convert and compared with ImageMagick.
#include <cmath>
#include <optional>
#include <tuple>
#include <vector>

#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "ArtworkOracleTestSupport.h"
#include "ArtworkTestSupport.h"
#include "artwork/QMIcons.h"
#include "artwork/QMWyrdlinkIcons.h"
#include "common/SvgRendering.h"
#include "platform/qt/QtImage.h"

using qmtest::kOracleScale;
using qmtest::svgDocument;
using qmtest::svgGrey;
using qmtest::svgHex;
using IconsOracleTest = qmtest::ArtworkOracleTest;

namespace {

// The image's pixels one for one, whatever scale it was drawn at.
QImage oracleImage(const qm::Image &image)
{
    QImage pixels = qm::toQImage(image).convertToFormat(QImage::Format_ARGB32);
    pixels.setDevicePixelRatio(1);
    return pixels;
}

// Pictures drawn without antialiasing are rendered so by rsvg-convert too.
QString crisp(const QString &content) { return QStringLiteral("<g shape-rendering='crispEdges'>%1</g>").arg(content); }

// A drop shadow of what the group paints, offset (dx, dy) y up, blur radius twice the deviation.
QString dropShadowFilter(const QString &id, double dx, double dy, double blur, const QString &color, double alpha = 1)
{
    return QStringLiteral("<filter id='%1' x='-1' y='-1' width='3' height='3'>"
                          "<feGaussianBlur in='SourceAlpha' stdDeviation='%4'/><feOffset dx='%2' dy='%3' result='cast'/>"
                          "<feFlood flood-color='%5' flood-opacity='%6'/><feComposite operator='in' in2='cast'/>"
                          "<feMerge><feMergeNode/><feMergeNode in='SourceGraphic'/></feMerge>"
                          "</filter>")
        .arg(id).arg(dx).arg(dy).arg(blur / 2).arg(color).arg(alpha);
}

const QString kStroke = QStringLiteral("stroke-width='1' stroke-miterlimit='10'");

QString resizeSvg()
{
    return QStringLiteral("<line x1='5' y1='7.5' x2='10' y2='7.5' stroke='white' %1/>"
                          "<g fill='black' stroke='black' %1><polygon points='5.5,11.5 9.5,11.5 7.5,13.5'/>"
                          "<polygon points='5.5,3.5 9.5,3.5 7.5,1.5'/></g>"
                          "<g stroke='black' %1><line x1='7.5' y1='6' x2='7.5' y2='4'/><line x1='7.5' y1='9' x2='7.5' y2='11'/>"
                          "<line x1='6' y1='7.5' x2='9' y2='7.5'/></g>"
                          "<g fill='none' stroke='white' %1>"
                          "<polygon points='6.5,6.5 8.5,6.5 8.5,4.5 9.5,4.5 10.5,3.5 7.5,0.5 4.5,3.5 5.5,4.5 6.5,4.5'/>"
                          "<polygon points='6.5,8.5 8.5,8.5 8.5,10.5 9.5,10.5 10.5,11.5 7.5,14.5 4.5,11.5 5.5,10.5 6.5,10.5'/></g>")
        .arg(kStroke);
}

QString rotateSvg()
{
    return QStringLiteral("<path d='M0.5,4.5 L4.5,4.5 L5.5,5.5 L4.5,6.5 L4.5,7.5 C4.5,7.5 6,8.5 7.5,8.5 C9,8.5 10.5,7.5 10.5,7.5 "
                          "L10.5,6.5 L9.5,5.5 L10.5,4.5 L14.5,4.5 L14.5,8.5 L13.5,9.5 L12.5,8.5 L11.5,8.5 "
                          "C11.5,8.5 9.5,10.5 7.5,10.5 C5.5,10.5 3.5,8.5 3.5,8.5 L2.5,8.5 L1.5,9.5 L0.5,8.5 Z' "
                          "fill='white' stroke='white' %1/>"
                          "<g fill='black' stroke='black' %1><polygon points='1.5,8.5 1.5,5.5 4.5,5.5'/>"
                          "<polygon points='10.5,5.5 13.5,5.5 13.5,8.5'/></g>"
                          "<path d='M3.5,7.5 C3.5,7.5 5.5,9.5 7.5,9.5 C9.5,9.5 11.5,7.5 11.5,7.5' fill='none' stroke='black' %1/>")
        .arg(kStroke);
}

QString addSvg()
{
    const QString shadow = dropShadowFilter(QStringLiteral("button"), 0, -1, 2, svgHex(0.26, 0.27, 0.31));
    return shadow +
           QStringLiteral("<polygon id='plus' points='14.5,4.5 15.5,5.5 15.5,6.5 16.5,6.5 17.5,7.5 16.5,8.5 15.5,8.5 15.5,9.5 "
                          "14.5,10.5 13.5,9.5 13.5,8.5 12.5,8.5 11.5,7.5 12.5,6.5 13.5,6.5 13.5,5.5' fill='white'/>"
                          "<use href='#plus' fill='none' stroke='white' %1 filter='url(#button)'/>"
                          "<polygon points='3.5,18.5 3.5,8.5 6.5,11.5 10.5,11.5' fill='black' stroke='black' %1/>"
                          "<g stroke='%2' %1><line x1='12' y1='7.5' x2='17' y2='7.5'/><line x1='14.5' y1='10' x2='14.5' y2='5'/></g>"
                          "<polyline points='2.5,19.5 2.5,8.5 3.5,7.5 6.5,10.5 10.5,10.5 11.5,11.5 2.5,20.5' fill='none' "
                          "stroke='white' %1 filter='url(#button)'/>")
               .arg(kStroke, svgHex(0.13, 0.25, 0.49));
}

QString penSvg()
{
    const QString pen = svgGrey(0.104);
    // The gradients at 180 degrees run from the right edge of the shape's box to its left edge.
    return dropShadowFilter(QStringLiteral("pen"), 0.1, 0.1, 1.5, svgGrey(0.5)) +
           QStringLiteral("<linearGradient id='handle' gradientUnits='userSpaceOnUse' x1='12' y1='0' x2='3' y2='0'>"
                          "<stop offset='0' stop-color='%1'/><stop offset='0.5' stop-color='%2'/><stop offset='1' stop-color='%1'/>"
                          "</linearGradient>"
                          "<linearGradient id='nib' gradientUnits='userSpaceOnUse' x1='11.5' y1='0' x2='3.5' y2='0'>"
                          "<stop offset='0' stop-color='%3'/><stop offset='0.4' stop-color='%4'/>"
                          "<stop offset='0.5' stop-color='white'/><stop offset='1' stop-color='%3'/></linearGradient>"
                          "<path d='M4.26,6.5 L10.8,6.5 L11.5,5.8 L11.5,3.5 L3.5,3.5 L3.5,5.8 Z "
                          "M10.5,7.5 L11.5,12.5 L7.5,18.5 L3.53,12.5 L4.5,7.5 Z' fill='none' stroke='white' stroke-width='3' "
                          "stroke-miterlimit='10' filter='url(#pen)'/>"
                          "<polygon points='4,7 11,7 12,6 12,3 3,3 3,6' fill='url(#handle)'/>"
                          "<polygon points='4.5,7.5 10.5,7.5 11.5,12.5 7.5,18.5 3.5,12.5' fill='url(#nib)' stroke='%1' %5/>"
                          "<line x1='7.5' y1='10.5' x2='7.5' y2='18.5' stroke='%1' %5/>"
                          "<circle cx='7.5' cy='10.5' r='0.5' fill='%6' stroke='%1' %5/>")
               .arg(pen, svgGrey(0.333), svgHex(0.849, 0.834, 0.834), svgHex(0.925, 0.917, 0.917), kStroke, svgGrey(1.0 / 3));
}

TEST_F(IconsOracleTest, CursorsAgreeWithTheirPointLists)
{
    struct Case {
        const char *name;
        QMArtworkCursor cursor;
        QString svg;
    };
    const Case cases[] = {
        {"resize30", QMIcons::cursorResizeWithAngle(30, kOracleScale),
         QStringLiteral("<g transform='rotate(30 7 7)'>%1</g>").arg(resizeSvg())},
        {"resize90", QMIcons::cursorResizeWithAngle(90, kOracleScale),
         QStringLiteral("<g transform='rotate(90 7 7)'>%1</g>").arg(resizeSvg())},
        {"rotate30", QMIcons::cursorRotateWithAngle(30, kOracleScale),
         crisp(QStringLiteral("<g transform='rotate(30 7 7)'>%1</g>").arg(rotateSvg()))},
        {"rotateTopCenter", QMIcons::cursorRotateTopCenter(kOracleScale), crisp(rotateSvg())},
        {"upDown", QMIcons::cursorUpDown(kOracleScale), crisp(resizeSvg())},
        {"add", QMIcons::cursorAdd(kOracleScale), crisp(addSvg())},
        {"pen", QMIcons::cursorPen(kOracleScale), crisp(penSvg())},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        qmtest::expectAgreement(QString::fromLatin1(c.name), oracleImage(c.cursor.image),
                                qmtest::renderSvgDocument(svgDocument({c.name, c.cursor.image.size(), {}, c.svg})), dir);
    }
}

// The portraits' geometry table as transcribed here, with the colours the codes give.
struct Portrait {
    const char *name;
    qm::Size size;
    qm::Rect frame, screen, home;
    enum { Ring, Dark, Light, White } homeStyle;
    std::optional<qm::Rect> camera;
    std::optional<double> speakerY;
    qm::Point a, b;
    double r;
    bool phone;
    bool speakerFirst, cameraAfterHome;
};

QString portraitSvg(const Portrait &p, const QString &frame, const QString &face, const QString &ring, bool whiteGloss)
{
    const auto rect = [](const qm::Rect &r, double radius, const QString &fill) {
        return QStringLiteral("<rect x='%1' y='%2' width='%3' height='%4' rx='%5' fill='%6'/>")
            .arg(r.minX()).arg(r.minY()).arg(r.width()).arg(r.height()).arg(radius).arg(fill);
    };
    const auto circle = [](const qm::Rect &r, const QString &attributes) {
        return QStringLiteral("<circle cx='%1' cy='%2' r='%3' %4/>").arg(r.midX()).arg(r.midY()).arg(r.width() / 2).arg(attributes);
    };
    QString svg;
    // The dark button ramp: black to 0.33, the blend at 0.73, grey at 1; white buttons from light grey.
    svg += QStringLiteral("<linearGradient id='dark' gradientUnits='userSpaceOnUse' x1='0' y1='%1' x2='0' y2='%2'>"
                          "<stop offset='0.33' stop-color='black'/><stop offset='0.73' stop-color='%3'/>"
                          "<stop offset='1' stop-color='%4'/></linearGradient>")
               .arg(p.home.maxY()).arg(p.home.minY()).arg(svgGrey(0.223), svgGrey(0.446));
    // Light buttons from light grey to the white device colour: top down at −90 degrees, bottom up
    // at 90 (the white pictures).
    for (const auto &[id, from, to] : {std::tuple{"lightDown", p.home.maxY(), p.home.minY()},
                                       std::tuple{"lightUp", p.home.minY(), p.home.maxY()}})
        svg += QStringLiteral("<linearGradient id='%1' gradientUnits='userSpaceOnUse' x1='0' y1='%2' x2='0' y2='%3'>"
                              "<stop offset='0' stop-color='%4'/><stop offset='1' stop-color='%5'/></linearGradient>")
                   .arg(QLatin1String(id)).arg(from).arg(to).arg(svgGrey(2.0 / 3), svgGrey(0.937));
    svg += rect(p.frame, p.phone ? 3 : 2, frame);
    svg += rect(p.frame.insetBy(1, 1), p.phone ? 2 : 1, face);
    svg += rect(p.screen, 0, svgGrey(0.177));
    const QString speaker = p.speakerY ? QStringLiteral("<line x1='9' x2='14' y1='%1' y2='%1' stroke='%2' stroke-width='0.5'/>")
                                             .arg(*p.speakerY).arg(svgGrey(0.177))
                                       : QString();
    const QString camera = p.camera ? circle(*p.camera, QStringLiteral("fill='%1'").arg(svgGrey(0.446))) : QString();
    QString home;
    switch (p.homeStyle) {
    case Portrait::Ring:
        home = circle(p.home, QStringLiteral("fill='%1' stroke='%2' stroke-width='0.25'").arg(face, ring));
        break;
    case Portrait::Dark:
        home = circle(p.home, QStringLiteral("fill='url(#dark)'"));
        break;
    case Portrait::Light:
        home = circle(p.home, QStringLiteral("fill='url(#lightDown)'"));
        break;
    case Portrait::White:
        home = circle(p.home, QStringLiteral("fill='url(#lightUp)'"));
        break;
    }
    if (p.speakerY)
        svg += p.speakerFirst ? speaker + home : home + speaker;
    else
        svg += p.cameraAfterHome ? home + camera : camera + home;
    // The gloss wedge, its gradient at 45 degrees across the wedge's box, at alpha 0.2.
    const double w = p.b.x - p.a.x, h = p.b.y - p.a.y, cx = p.a.x + w / 2, cy = p.a.y + h / 2;
    const double half = std::sqrt(0.5) * (w + h) / 2, d = std::sqrt(0.5) * half;
    svg += QStringLiteral("<linearGradient id='gloss' gradientUnits='userSpaceOnUse' x1='%1' y1='%2' x2='%3' y2='%4'>"
                          "<stop offset='0' stop-color='%5' stop-opacity='0'/><stop offset='1' stop-color='white'/>"
                          "</linearGradient>"
                          "<path d='M%6,%7 L%8,%9 L%10,%9 A%11,%11 0 0 1 %6,%12 Z' fill='url(#gloss)' opacity='0.2'/>")
               .arg(cx - d).arg(cy - d).arg(cx + d).arg(cy + d)
               .arg(whiteGloss ? QStringLiteral("white") : QStringLiteral("black"))
               .arg(p.a.x).arg(p.a.y).arg(p.b.x).arg(p.b.y).arg(p.a.x + p.r).arg(p.r).arg(p.b.y - p.r);
    return svg;
}

TEST_F(IconsOracleTest, DevicePortraitsAgreeWithTheGeometryTable)
{
    using W = QMWyrdlinkIcons;
    using R = qm::Rect;
    const auto none = std::nullopt;
    // name, size, frame, screen, home, style, camera, speaker y, gloss A, B, r, phone, speaker first, camera after home
    const Portrait p6plus{"iPhone 6 Plus", {23, 39}, R(2, 1, 19, 37), R(4, 7, 15, 25), R(10, 3, 3, 3), Portrait::Ring, none, 34.25, {3, 7}, {18, 37}, 1.5, true, true, false};
    const Portrait p6{"iPhone 6", {23, 39}, R(3, 4, 17, 33), R(5, 10, 13, 21), R(10, 6, 3, 3), Portrait::Ring, none, 33.5, {4, 8}, {17, 36}, 1, true, true, false};
    const Portrait p5s{"iPhone 5S", {23, 39}, R(4, 5, 15, 29), R(6, 11, 11, 17), R(10, 7, 3, 3), Portrait::Ring, none, 30.5, {5, 8}, {16, 33}, 1, true, true, false};
    const Portrait p5{"iPhone 5", {23, 39}, R(4, 5, 15, 29), R(6, 11, 11, 17), R(10.5, 7.5, 2, 2), Portrait::Dark, none, 30.5, {5, 8}, {16, 33}, 1, true, false, false};
    const Portrait p4{"iPhone 4", {23, 39}, R(4, 6, 15, 28), R(6, 11, 11, 18), R(10.5, 8, 2, 2), Portrait::Dark, none, 30.5, {5, 9}, {16, 33}, 1, true, false, false};
    const Portrait pad{"iPad", {34, 39}, R(2, 1, 30, 37), R(6, 5, 22, 29), R(16, 2.5, 2, 2), Portrait::Dark, none, none, {3, 6}, {26, 37}, 1, false, false, false};
    const Portrait padWhite{"iPad, white", {34, 39}, R(2, 1, 30, 37), R(6, 5, 22, 29), R(16, 2.5, 2, 2), Portrait::White, none, none, {3, 6}, {26, 37}, 1, false, false, false};
    const Portrait pad234{"iPad 2-4", {32, 39}, R(2, 1, 29, 37), R(6, 5, 21, 29), R(15.5, 2.5, 2, 2), Portrait::Dark, R(16, 35, 1, 1), none, {3, 6}, {24, 37}, 1, false, false, false};
    const Portrait pad234White{"iPad 2-4, white", {33, 39}, R(2, 1, 29, 37), R(6, 5, 21, 29), R(16, 2.5, 2, 2), Portrait::White, R(16, 35, 1, 1), none, {3, 6}, {24, 37}, 1, false, false, false};
    const Portrait air{"iPad Air", {29, 39}, R(1, 1, 27, 37), R(3, 5, 23, 29), R(13.5, 2.5, 2, 2), Portrait::Dark, R(14, 35, 1, 1), none, {2, 6}, {23, 37}, 1, false, false, false};
    const Portrait air2{"iPad Air 2", {29, 39}, R(1, 1, 27, 37), R(3, 5, 23, 29), R(13.5, 2.5, 2, 2), Portrait::Ring, R(14, 35, 1, 1), none, {2, 6}, {23, 37}, 1, false, false, false};
    const Portrait mini{"iPad mini", {26, 39}, R(2, 5, 22, 31), R(4, 9, 18, 23), R(12, 6.5, 2, 2), Portrait::Dark, R(12.5, 33, 1, 1), none, {3, 10}, {19, 35}, 1, false, false, false};
    const Portrait mini3{"iPad mini 3", {26, 39}, R(2, 5, 22, 31), R(4, 9, 18, 23), R(12, 6.5, 2, 2), Portrait::Ring, R(12.5, 33, 1, 1), none, {3, 10}, {19, 35}, 1, false, false, true};

    // Frame code 4 (blue) and body code 3 (gold); the iPad and iPad 2–4 faces stay black.
    const QString blue = svgHex(0, 0.558, 1), gold = svgHex(1, 0.712, 0.094), black = QStringLiteral("black");
    const QString phoneRing = svgGrey(0.736 * 0.7), darkSilver = svgHex(0.459, 0.467, 0.478), white = svgGrey(0.937);
    Portrait p5White = p5;
    p5White.homeStyle = Portrait::Light;
    using Coded = qm::Image (*)(double, double, double);
    struct Case {
        const Portrait &portrait;
        qm::Image image;
        QString svg;
    };
    const auto coded = [&](const Portrait &p, Coded image, const QString &face, const QString &ring = QString()) {
        return Case{p, image(4, 3, kOracleScale), portraitSvg(p, blue, face, ring, false)};
    };
    const Case cases[] = {
        coded(p6plus, W::imageOfIPhone6PlusIconWithFrameColorCode, gold, phoneRing),
        coded(p6, W::imageOfIPhone6IconWithFrameColorCode, gold, phoneRing),
        coded(p5s, W::imageOfIPhone5SIconWithFrameColorCode, gold, phoneRing),
        coded(p5, W::imageOfIPhone5IconWithFrameColorCode, gold),
        coded(p4, W::imageOfIPhone4IconWithFrameColorCode, gold),
        coded(pad, W::imageOfIPadIconWithFrameColorCode, black),
        coded(pad234, W::imageOfIPad234IconWithFrameColorCode, black),
        coded(air, W::imageOfIPadAirWithFrameColorCode, gold),
        coded(air2, W::imageOfIPadAir2IconWithFrameColorCode, gold, blue),
        coded(mini, W::imageOfIPadMiniIconWithFrameColorCode, gold),
        coded(mini3, W::imageOfIPadMini3IconWithFrameColorCode, gold, blue),
        // A white body gives the iPhone 5 a light button and the white gloss.
        Case{p5White, W::imageOfIPhone5IconWithFrameColorCode(8, 0, kOracleScale), portraitSvg(p5White, darkSilver, white, QString(), true)},
        Case{padWhite, W::imageOfIPadWhiteIcon(kOracleScale), portraitSvg(padWhite, darkSilver, white, QString(), true)},
        Case{pad234White, W::imageOfIPad234IconWhite(kOracleScale), portraitSvg(pad234White, darkSilver, white, QString(), true)},
    };
    int index = 0;
    for (const Case &c : cases) {
        const QString name = QStringLiteral("portrait-%1").arg(index++);
        SCOPED_TRACE(c.portrait.name);
        qmtest::expectAgreement(name, oracleImage(c.image),
                                qmtest::renderSvgDocument(svgDocument({c.portrait.name, c.portrait.size, {}, c.svg})), dir);
    }
}

} // namespace
