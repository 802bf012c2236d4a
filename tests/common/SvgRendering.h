#pragma once

#include <algorithm>
#include <utility>

#include <QFile>
#include <QImage>
#include <QString>
#include <QTemporaryDir>

#include "common/ExternalTool.h"
#include "platform/BezierPath.h"
#include "platform/DrawingContext.h"
#include "platform/qt/QtImage.h"

namespace qmtest {

// The path filled black into a transparent bitmap (model y up, so row 0 is the top).
inline QImage renderPath(const qm::BezierPath &path, int width, int height)
{
    auto context = qm::DrawingContext::makeBitmap(width, height);
    context->setFillColor(qm::Color::rgb(0, 0, 0));
    context->fillPath(path);
    return qm::toQImage(context->makeImage());
}

// A whole SVG document rendered by rsvg-convert at the size it declares; a null image when the
// tool fails.
inline QImage renderSvgDocument(const QString &document)
{
    QTemporaryDir dir;
    const QString in = dir.filePath("in.svg");
    const QString out = dir.filePath("out.png");
    QFile file(in);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(document.toUtf8());
    file.close();
    if (runTool("rsvg-convert", {"-o", out, in}).isNull())
        return {};
    return QImage(out).convertToFormat(QImage::Format_ARGB32);
}

// The SVG content, in a document of that many pixels, rendered by rsvg-convert; a null image
// when the tool fails.
inline QImage renderSvg(const QString &svg, int width, int height)
{
    return renderSvgDocument(QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%2\">%3</svg>")
                                 .arg(width)
                                 .arg(height)
                                 .arg(svg));
}

// The largest distance (pixels, up to limit + 1) from an inked pixel of one image to the
// nearest inked pixel of the other, both ways; ink is alpha of at least half.
inline int inkDistance(const QImage &a0, const QImage &b0, int limit)
{
    const QImage a = a0.convertToFormat(QImage::Format_ARGB32);
    const QImage b = b0.convertToFormat(QImage::Format_ARGB32);
    auto ink = [](const QImage &img, int x, int y) {
        return x >= 0 && y >= 0 && x < img.width() && y < img.height() && qAlpha(img.pixel(x, y)) >= 128;
    };
    int worst = 0;
    for (const auto &[from, to] : {std::pair{&a, &b}, std::pair{&b, &a}}) {
        for (int y = 0; y < from->height(); ++y) {
            for (int x = 0; x < from->width(); ++x) {
                if (!ink(*from, x, y))
                    continue;
                int d = 0;
                while (d <= limit) {
                    bool found = false;
                    for (int dy = -d; dy <= d && !found; ++dy)
                        for (int dx = -d; dx <= d && !found; ++dx)
                            found = ink(*to, x + dx, y + dy);
                    if (found)
                        break;
                    ++d;
                }
                worst = std::max(worst, d);
            }
        }
    }
    return worst;
}

} // namespace qmtest
