#include <cmath>
#include <limits>
#include <set>

#include "import/pdf/PDFScanTestSupport.h"
#include "import/pdf/QMPDFBezierLayer.h"
#include "import/pdf/QMPDFColor.h"
#include "import/pdf/QMPDFContent.h"
#include "import/pdf/QMPDFOperator.h"
#include "import/pdf/QMPDFPaint.h"

using pdftest::layersOfKind;
using pdftest::scanContent;

TEST(PDFContent, Smoke)
{
    for (const char *content : {"", "0 0 10 20 re f", "0 0 10 20 re f 0 0 10 20 re S", "q 0 0 50 50 re W n 0 0 10 10 re f Q 1 0 0 rg 5 5 5 5 re B"}) {
        pdftest::ScannedPage page = scanContent(content);
        ASSERT_TRUE(page.root);
        printf("%s\n-----\n", qPrintable(page.root->description()));
    }
}
