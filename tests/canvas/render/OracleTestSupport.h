/*
 * Compares pictures with those that outside tools draw from the same geometry. The svg helpers
 * turn paths, colours and gradients into SVG text, SvgSheet gathers such text into cells and cuts
 * the drawn sheet up again, and rasterise() serves tools that work on files. compareImages() then
 * measures how far two pictures differ. When a tool is missing or fails, the result is empty or
 * null, so callers must check for that before comparing.
 */
#pragma once

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "RenderTestSupport.h"
#include "common/ExternalTool.h"
#include "platform/qt/QtImage.h"

// How far a picture is from its oracle's: the share of pixels whose premultiplied channels
// differ by more than the tolerance, and the largest difference.
struct ImageDifference {
    // The defaults are the worst result, so pictures that cannot be compared count as wholly
    // different.
    double outsideShare = 1;
    int largest = 255;
    QString describe() const
    {
        return QStringLiteral("%1 % of the pixels off, largest difference %2").arg(outsideShare * 100).arg(largest);
    }
};

inline ImageDifference compareImages(const QImage &a, const QImage &b, int tolerance)
{
    ImageDifference result;
    // Testing one picture for null is enough, since a null picture has size 0 x 0 and the sizes
    // are equal by then. This also keeps the pixel count below from being 0.
    if (a.size() != b.size() || a.isNull())
        return result;
    // Premultiplied, so that the colour hidden in fully transparent pixels makes no difference.
    const QImage pa = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage pb = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    qint64 outside = 0;
    result.largest = 0;
    for (int y = 0; y < pa.height(); ++y) {
        const auto *ra = reinterpret_cast<const uint32_t *>(pa.constScanLine(y));
        const auto *rb = reinterpret_cast<const uint32_t *>(pb.constScanLine(y));
        for (int x = 0; x < pa.width(); ++x) {
            int worst = 0;
            // Goes through the four 8-bit channels, alpha included, and the pixel is judged by its
            // worst one. With tolerance 2, 200 against 202 passes and 200 against 203 counts as
            // outside.
            for (int shift = 0; shift < 32; shift += 8)
                worst = std::max(worst, std::abs(int((ra[x] >> shift) & 0xff) - int((rb[x] >> shift) & 0xff)));
            result.largest = std::max(result.largest, worst);
            outside += worst > tolerance;
        }
    }
    result.outsideShare = double(outside) / double(pa.width() * pa.height());
    return result;
}

// Writes both pictures to the folder named by QM_ORACLE_DUMP, when it is set, to look at.
inline void dumpForInspection(const QString &name, const QImage &ours, const QImage &oracle)
{
    const QString folder = qEnvironmentVariable("QM_ORACLE_DUMP");
    if (folder.isEmpty())
        return;
    // save() does not create missing folders.
    QDir().mkpath(folder);
    ours.save(folder + QLatin1Char('/') + name + QStringLiteral("-ours.png"));
    oracle.save(folder + QLatin1Char('/') + name + QStringLiteral("-oracle.png"));
}

// Locale-free numbers for SVG text.
inline QString svgNumber(double v)
{
    return QString::number(v, 'g', 12);
}

// Coordinates are written as they are, y up; the matrix around each SvgSheet cell turns them over.
inline QString svgPathData(const qm::BezierPath &path)
{
    QStringList parts;
    const auto point = [](qm::Point p) { return svgNumber(p.x) + QLatin1Char(' ') + svgNumber(p.y); };
    for (const qm::PathElement &e : path.elements()) {
        switch (e.type) {
        case qm::PathElementType::MoveTo: parts << QStringLiteral("M") + point(e.points[0]); break;
        case qm::PathElementType::LineTo: parts << QStringLiteral("L") + point(e.points[0]); break;
        case qm::PathElementType::CurveTo:
            parts << QStringLiteral("C") + point(e.points[0]) + QLatin1Char(' ') + point(e.points[1]) + QLatin1Char(' ')
                         + point(e.points[2]);
            break;
        case qm::PathElementType::ClosePath: parts << QStringLiteral("Z"); break;
        }
    }
    return parts.join(QLatin1Char(' '));
}

// fill="…" fill-opacity="…" (or the stroke's).
inline QString svgPaint(const char *attribute, const qm::Color &c)
{
    // Colours are rounded to whole bytes, 0.5 giving 128, while alpha keeps its precision in the
    // opacity attribute. Clamping keeps components outside 0 to 1 within what rgb() can hold.
    const auto byte = [](double v) { return QString::number(int(std::lround(std::clamp(v, 0.0, 1.0) * 255))); };
    return QStringLiteral("%1=\"rgb(%2,%3,%4)\" %1-opacity=\"%5\"")
        .arg(QLatin1String(attribute), byte(c.red), byte(c.green), byte(c.blue), svgNumber(c.alpha));
}

inline QString svgStops(const qm::Gradient &g)
{
    QString stops;
    const std::size_t n = g.colors.size();
    for (std::size_t i = 0; i < n; ++i) {
        // Colours without a location of their own are spread evenly, so three get 0, 0.5 and 1. A
        // single colour gets 0, which avoids dividing by n - 1 = 0.
        const double offset = i < g.locations.size() ? g.locations[i] : (n > 1 ? double(i) / double(n - 1) : 0);
        const qm::Color &c = g.colors[i];
        const auto byte = [](double v) { return QString::number(int(std::lround(std::clamp(v, 0.0, 1.0) * 255))); };
        stops += QStringLiteral("<stop offset=\"%1\" stop-color=\"rgb(%2,%3,%4)\" stop-opacity=\"%5\"/>")
                     .arg(svgNumber(offset), byte(c.red), byte(c.green), byte(c.blue), svgNumber(c.alpha));
    }
    return stops;
}

// Embedding the picture keeps the document in one piece, with no image file for the tool to find.
inline QString pngDataUri(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(bytes.toBase64());
}

// Many pictures of the same size side by side in one SVG document, rendered by one call of
// rsvg-convert; each cell has its own y-up coordinates (canvas space) and is clipped to them.
class SvgSheet {
public:
    // The number of columns must be at least 1, as positions and rows are divided by it.
    SvgSheet(qm::Size cell, int columns) : m_cell(cell), m_columns(columns) {}

    // A fresh identifier for definitions.
    QString id() { return QStringLiteral("d%1").arg(m_nextId++); }
    // Definitions are shared by the whole sheet, so their names should come from id(), which also
    // names the clip paths.
    QString &defs() { return m_defs; }
    // Starts the next cell; content added until the next call belongs to it.
    void addCell(const QString &content)
    {
        const int index = int(m_cells.size());
        // The row is a whole-number division: with 3 columns, cell 4 lands in column 1 of row 1.
        const double x = (index % m_columns) * m_cell.width, y = (index / m_columns) * m_cell.height;
        const QString clip = id();
        m_defs += QStringLiteral("<clipPath id=\"%1\"><rect x=\"0\" y=\"0\" width=\"%2\" height=\"%3\"/></clipPath>")
                      .arg(clip, svgNumber(m_cell.width), svgNumber(m_cell.height));
        // The matrix turns y into height - y, so y = 0 is the cell's bottom edge. Passing the five
        // texts in one arg() call matters: chained calls would also replace percent markers inside
        // the content.
        m_cells << QStringLiteral("<g transform=\"translate(%1 %2) matrix(1 0 0 -1 0 %3)\"><g clip-path=\"url(#%4)\">%5</g></g>")
                       .arg(svgNumber(x), svgNumber(y), svgNumber(m_cell.height), clip, content);
    }
    int cellCount() const { return int(m_cells.size()); }

    QByteArray document() const
    {
        // Rounds up: 5 cells in 3 columns give (5 + 2) / 3 = 2 rows.
        const int rows = (int(m_cells.size()) + m_columns - 1) / m_columns;
        return QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                              "width=\"%1\" height=\"%2\" viewBox=\"0 0 %1 %2\"><defs>%3</defs>%4</svg>")
            .arg(svgNumber(m_cell.width * m_columns), svgNumber(m_cell.height * rows), m_defs, m_cells.join(QString()))
            .toUtf8();
    }

    // Every cell as rsvg-convert draws it at the scale; empty when the tool is missing or fails.
    std::vector<QImage> render(double scale) const
    {
        const QByteArray png = qmtest::runTool(QStringLiteral("rsvg-convert"),
                                               {QStringLiteral("--zoom"), svgNumber(scale), QStringLiteral("--format"),
                                                QStringLiteral("png")},
                                               document());
        QImage sheet;
        if (png.isEmpty() || !sheet.loadFromData(png, "PNG"))
            return {};
        std::vector<QImage> cells;
        // Cells are cut at multiples of the rounded size, so cell size times scale should be
        // whole. At 33.3 pixels the cell in column 3 starts at 99.9 but would be cut from 99.
        const int w = int(std::lround(m_cell.width * scale)), h = int(std::lround(m_cell.height * scale));
        for (int i = 0; i < cellCount(); ++i)
            cells.push_back(sheet.copy((i % m_columns) * w, (i / m_columns) * h, w, h)
                                .convertToFormat(QImage::Format_ARGB32_Premultiplied));
        return cells;
    }

private:
    qm::Size m_cell;
    int m_columns;
    // Goes up with every id() call and is never reset, so names stay unique within the sheet.
    int m_nextId = 0;
    QString m_defs;
    QStringList m_cells;
};

// A PNG file made by a tool from a document in a temporary folder; null when the tool is
// missing or fails.
inline QImage rasterise(const QString &tool, const QStringList &arguments, const QByteArray &document,
                        const QString &inputName, const QString &outputName)
{
    // The folder is deleted when this object goes out of scope, so the picture has to be loaded
    // before returning.
    QTemporaryDir dir;
    if (!dir.isValid())
        return {};
    QFile input(dir.filePath(inputName));
    if (!input.open(QIODevice::WriteOnly) || input.write(document) != document.size())
        return {};
    // Closing writes out buffered bytes; the tool would otherwise find an incomplete file.
    input.close();
    QStringList args = arguments;
    // The arguments name the files as {in} and {out}, since their paths are known only once the
    // temporary folder exists.
    for (QString &a : args)
        a.replace(QStringLiteral("{in}"), input.fileName()).replace(QStringLiteral("{out}"), dir.filePath(outputName));
    // Only null means failure: a tool that writes its result to a file may well print nothing.
    if (qmtest::runTool(tool, args).isNull())
        return {};
    // pdftoppm takes a name without extension and adds .png itself, so an output name of "page" is
    // read back as "page.png". If loading fails, the picture stays null through the conversion.
    QImage image(dir.filePath(outputName + (tool == QLatin1String("pdftoppm") ? QStringLiteral(".png") : QString())));
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}
