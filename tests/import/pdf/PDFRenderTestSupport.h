#pragma once

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "common/ExternalTool.h"
#include "import/pdf/QMPDFDocument.h"
#include "import/pdf/QMPDFGroupLayer.h"
#include "platform/DrawingContext.h"
#include "platform/qt/QtImage.h"

namespace pdftest {

// Pixels of either image that no pixel of the other within one pixel matches to a quarter of
// the range, as a share of all: antialiased edges placed a little differently match a
// neighbour, shapes that are missing, moved or recoloured do not.
inline double differingShare(const QImage &a, const QImage &b)
{
    if (a.size() != b.size() || a.isNull())
        return 1;
    auto close = [](QRgb p, QRgb q) {
        return std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))}) <=
               64;
    };
    qsizetype differing = 0;
    for (const auto &[from, to] : {std::pair{&a, &b}, std::pair{&b, &a}}) {
        for (int y = 0; y < from->height(); ++y) {
            for (int x = 0; x < from->width(); ++x) {
                QRgb p = from->pixel(x, y);
                bool matched = false;
                for (int dy = -1; dy <= 1 && !matched; ++dy) {
                    for (int dx = -1; dx <= 1 && !matched; ++dx)
                        matched = to->valid(x + dx, y + dy) && close(p, to->pixel(x + dx, y + dy));
                }
                differing += matched ? 0 : 1;
            }
        }
    }
    return double(differing) / (2.0 * a.width() * a.height());
}


// A one-page PDF of that size drawn by cairo through the drawing context.
inline QByteArray cairoPDF(const std::function<void(qm::DrawingContext &)> &draw, qm::Size size = {120, 80})
{
    QByteArray pdf;
    {
        auto context = qm::DrawingContext::makeDocument(qm::DrawingContext::Target::PDF, &pdf, size);
        draw(*context);
        context->finish();
    }
    return pdf;
}

// The first page scanned and drawn through the layers onto white, at dpi.
inline QImage layersRendered(const QByteArray &pdf, int dpi)
{
    std::shared_ptr<QMPDFDocument> document = QMPDFDocument::documentWithData(pdf);
    if (!document || document->pages().empty())
        return {};
    QMPDFPage &page = *document->pages()[0];
    auto root = page.scan();
    double scale = dpi / 72.0;
    auto context = qm::DrawingContext::makeBitmap(int(std::lround(page.bounds().width() * scale)),
                                                  int(std::lround(page.bounds().height() * scale)), scale);
    context->setFillColor(qm::Color::rgb(1, 1, 1));
    context->fillRect(page.bounds());
    root->draw(*context);
    return qm::toQImage(context->makeImage()).convertToFormat(QImage::Format_RGB32);
}

// What a program makes of the file: %in and %out in the arguments name the input and the
// output's stem (the program writes %out.png).
inline QImage toolRendered(const QByteArray &pdf, const QString &program, const QStringList &arguments)
{
    QTemporaryDir dir;
    QFile in(dir.filePath(QStringLiteral("in.pdf")));
    if (!in.open(QIODevice::WriteOnly) || in.write(pdf) != pdf.size())
        return {};
    in.close();
    QStringList args = arguments;
    for (QString &a : args)
        a.replace(QStringLiteral("%in"), in.fileName()).replace(QStringLiteral("%out"), dir.filePath(QStringLiteral("out")));
    if (qmtest::runTool(program, args).isNull())
        return {};
    return QImage(dir.filePath(QStringLiteral("out.png"))).convertToFormat(QImage::Format_RGB32);
}

// The file's page (1-based) as poppler and Ghostscript draw it.
inline QImage popplerRendered(const QByteArray &pdf, int dpi, int page = 1)
{
    return toolRendered(pdf, QStringLiteral("pdftoppm"),
                        {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-cropbox"), QStringLiteral("-png"),
                         QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"), QString::number(page),
                         QStringLiteral("-singlefile"), QStringLiteral("%in"), QStringLiteral("%out")});
}

inline QImage ghostscriptRendered(const QByteArray &pdf, int dpi, int page = 1)
{
    return toolRendered(pdf, QStringLiteral("gs"),
                        {QStringLiteral("-q"), QStringLiteral("-dSAFER"), QStringLiteral("-dBATCH"),
                         QStringLiteral("-dNOPAUSE"), QStringLiteral("-sDEVICE=png16m"),
                         QStringLiteral("-dFirstPage=%1").arg(page), QStringLiteral("-dLastPage=%1").arg(page),
                         QStringLiteral("-r%1").arg(dpi), QStringLiteral("-sOutputFile=%out.png"), QStringLiteral("%in")});
}

// PDF that Ghostscript's pdfwrite makes of the PostScript; empty when it fails. Extra arguments
// go before the output (a fixed page size, say).
inline QByteArray ghostscriptPDF(const QByteArray &postScript, const QStringList &extra = {})
{
    QTemporaryDir dir;
    QFile ps(dir.filePath(QStringLiteral("in.ps")));
    if (!ps.open(QIODevice::WriteOnly) || ps.write(postScript) != postScript.size())
        return {};
    ps.close();
    const QString out = dir.filePath(QStringLiteral("out.pdf"));
    if (qmtest::runTool(QStringLiteral("gs"), QStringList{QStringLiteral("-q"), QStringLiteral("-dSAFER"),
                                                          QStringLiteral("-dBATCH"), QStringLiteral("-dNOPAUSE"),
                                                          QStringLiteral("-sDEVICE=pdfwrite")}
                                                  + extra + QStringList{QStringLiteral("-sOutputFile=") + out, ps.fileName()})
            .isNull())
        return {};
    QFile pdf(out);
    return pdf.open(QIODevice::ReadOnly) ? pdf.readAll() : QByteArray();
}

} // namespace pdftest
