/*
 * Gives the PDF tests a view of the import's logged errors, runs of the qpdf tool on bytes held in
 * memory, and a rectangle comparison. The qpdf helpers pass the bytes through a temporary
 * directory that is deleted on return, and take a null result from the tool as failure.
 */
#pragma once

#include <QByteArray>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "common/ExternalTool.h"
#include "common/QStringPrinting.h"
#include "import/pdf/PDFTestWriter.h"
#include "platform/Logger.h"
#include "platform/Rect.h"

namespace pdftest {

// What the PDF import logged since the last clear, without the prefix.
inline QStringList importErrors()
{
    QStringList errors;
    for (const QString &line : qm::Logger::messages()) {
        // The prefix is 18 characters long, which is what mid(18) cuts off; the two must change
        // together. Other lines are skipped.
        if (line.startsWith(QStringLiteral("PDF Import Error: ")))
            errors << line.mid(18);
    }
    return errors;
}

// Runs qpdf on the bytes; the output file's bytes, or null when qpdf failed.
inline QByteArray qpdfCopy(const QByteArray &pdf, const QStringList &options)
{
    QTemporaryDir dir;
    QFile in(dir.filePath(QStringLiteral("in.pdf")));
    if (!in.open(QIODevice::WriteOnly) || in.write(pdf) != pdf.size())
        return {};
    // Closing flushes the buffered bytes to disk before qpdf opens the file.
    in.close();
    QString out = dir.filePath(QStringLiteral("out.pdf"));
    if (qmtest::runTool(QStringLiteral("qpdf"), options + QStringList{in.fileName(), out}).isNull())
        return {};
    QFile result(out);
    // The output is read into memory here because its directory is gone once the function returns.
    return result.open(QIODevice::ReadOnly) ? result.readAll() : QByteArray();
}

// qpdf --check finds nothing wrong (warnings count as wrong).
inline bool passesQpdfCheck(const QByteArray &pdf, const QString &password = {})
{
    QTemporaryDir dir;
    QFile in(dir.filePath(QStringLiteral("check.pdf")));
    if (!in.open(QIODevice::WriteOnly) || in.write(pdf) != pdf.size())
        return false;
    in.close();
    QStringList arguments{QStringLiteral("--check")};
    if (!password.isEmpty())
        arguments << QStringLiteral("--password=") + password;
    return !qmtest::runTool(QStringLiteral("qpdf"), arguments + QStringList{in.fileName()}).isNull();
}

// The tolerance is absolute and applies to each number. Failures point at these lines, so callers
// with several rectangles should add a SCOPED_TRACE.
inline void expectRect(const qm::Rect &actual, const qm::Rect &expected, double tolerance = 1e-9)
{
    EXPECT_NEAR(actual.origin.x, expected.origin.x, tolerance);
    EXPECT_NEAR(actual.origin.y, expected.origin.y, tolerance);
    EXPECT_NEAR(actual.size.width, expected.size.width, tolerance);
    EXPECT_NEAR(actual.size.height, expected.size.height, tolerance);
}

} // namespace pdftest
