#pragma once

// Small PDFs written whole by the tests: a page whose font no system has, and a document
// without pages.

#include <QByteArray>
#include <QList>

namespace qmtest {

// A PDF of the objects (numbered from 1; the first is the catalog) with its cross-reference table.
inline QByteArray smallPdf(const QList<QByteArray> &objects)
{
    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        offsets << pdf.size();
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype table = pdf.size();
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    return pdf + "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n"
           + QByteArray::number(table) + "\n%%EOF\n";
}

// The font the page of pdfWithMissingFont names, neither embedded nor installed anywhere.
inline constexpr const char *kMissingPdfFont = "Qzxv-NoSuchFace";

// A 200 × 100 page: a red box, and a word in a font that is neither embedded nor installed.
inline QByteArray pdfWithMissingFont()
{
    const QByteArray content = "1 0 0 rg 20 20 80 60 re f BT /F1 18 Tf 110 40 Td (Word) Tj ET";
    return smallPdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                     "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Resources << /Font << /F1 5 0 R >> >> "
                     "/Contents 4 0 R >>",
                     "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream",
                     QByteArray("<< /Type /Font /Subtype /Type1 /BaseFont /") + kMissingPdfFont + " >>"});
}

inline QByteArray pdfWithoutPages()
{
    return smallPdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [] /Count 0 >>"});
}

} // namespace qmtest
