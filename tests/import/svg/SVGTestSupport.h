#pragma once

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <ostream>

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "common/ExternalTool.h"
#include "common/QStringPrinting.h"
#include "import/svg/SVGImporter.h"
#include "import/svg/SVGRecord.h"
#include "platform/qt/QtImage.h"


namespace svgtest {

// A document around the content, 200 by 100 without viewBox unless the caller gives a root.
inline QByteArray document(const QString &content, const QString &rootAttributes = QStringLiteral(
                                                                 "width=\"200\" height=\"100\""))
{
    return QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" %1>%2</svg>")
        .arg(rootAttributes, content)
        .toUtf8();
}

inline std::optional<SVGRecordList> parse(const QByteArray &data, SVGImporter *importer = nullptr)
{
    SVGImporter local;
    return (importer ? *importer : local).parseXMLData(data, qm::Size());
}

// The records after the two leading tables, one line each; "none" when parsing failed.
inline QStringList body(const QByteArray &data, bool withGeometry = false, SVGImporter *importer = nullptr)
{
    const std::optional<SVGRecordList> records = parse(data, importer);
    if (!records)
        return {QStringLiteral("none")};
    QStringList lines;
    for (size_t i = 2; i < records->size(); ++i)
        lines << (*records)[i].description(withGeometry);
    return lines;
}

inline QStringList body(const QString &content, bool withGeometry = false)
{
    return body(document(content), withGeometry);
}

// The one drawable of the content (the last record), described.
inline QString only(const QString &content, bool withGeometry = false)
{
    const QStringList lines = body(content, withGeometry);
    return lines.isEmpty() ? QString() : lines.last();
}

// A use of the last of a chain of groups, each using the one before ten times: the leaf
// 10^levels times if nothing stopped it.
inline QByteArray fannedOut(const QString &leaf, int levels)
{
    QString defs = QStringLiteral("<g id='f0'>%1</g>").arg(leaf);
    for (int i = 1; i <= levels; ++i) {
        defs += QStringLiteral("<g id='f%1'>").arg(i);
        for (int k = 0; k < 10; ++k)
            defs += QStringLiteral("<use xlink:href='#f%1' x='%2'/>").arg(i - 1).arg(k);
        defs += QStringLiteral("</g>");
    }
    return document(QStringLiteral("<defs>%1</defs><use xlink:href='#f%2'/>").arg(defs).arg(levels));
}

// A data URI of a red PNG of that size.
inline QString pngDataURI(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
}

inline QByteArray testFile(const QString &name)
{
    QFile file(QStringLiteral(QM_TEST_DATA "/svg/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// One tolerance for every drawing compared with rsvg-convert: a pixel is off when a
// premultiplied channel differs by more than kChannelTolerance; a picture passes with at most
// kOffShare of its pixels off. Edges are antialiased differently by the two renderers;
// anything misplaced, missing or wrongly painted is off over whole areas.
constexpr int kChannelTolerance = 40;
constexpr double kOffShare = 0.02;

// The file drawn by rsvg-convert at its own size; a null image when the tool fails.
inline QImage rsvgPicture(const QByteArray &svg)
{
    QTemporaryDir dir;
    QFile file(dir.filePath("in.svg"));
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(svg);
    file.close();
    if (qmtest::runTool("rsvg-convert", {"-o", dir.filePath("out.png"), file.fileName()}).isNull())
        return {};
    return QImage(dir.filePath("out.png")).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// The share of pixels of two pictures of one size that are off (see kChannelTolerance).
inline double offShare(const QImage &a0, const QImage &b0)
{
    const QImage a = a0.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage b = b0.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    qint64 off = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto *ra = reinterpret_cast<const std::uint32_t *>(a.constScanLine(y));
        const auto *rb = reinterpret_cast<const std::uint32_t *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            for (int shift = 0; shift < 32; shift += 8)
                if (std::abs(int((ra[x] >> shift) & 0xff) - int((rb[x] >> shift) & 0xff)) > kChannelTolerance) {
                    ++off;
                    break;
                }
    }
    return double(off) / double(a.width() * a.height());
}

} // namespace svgtest
