#pragma once

#include <memory>
#include <string>
#include <vector>

#include "import/pdf/PDFTestSupport.h"
#include "import/pdf/QMPDFContent.h"
#include "import/pdf/QMPDFDocument.h"
#include "import/pdf/QMPDFGroupLayer.h"

namespace pdftest {

// A page scanned into layers, with the page's issues and the file it came from.
struct ScannedPage {
    std::shared_ptr<QMPDFGroupLayer> root;
    std::vector<QMPDFIssue> issues;
    QByteArray pdf;
    bool parseFailed() const
    {
        for (const QMPDFIssue &issue : issues) {
            if (issue.type() == QMPDFIssue::parseFailure())
                return true;
        }
        return false;
    }
};

// One page of the given media box and resources (PDF syntax) whose content is the text, written
// by qpdf; more objects can be added to the writer first.
inline QByteArray pdfWithContent(PDFTestWriter &w, const QByteArray &content, const std::string &resources = "<< >>",
                                 const std::string &mediaBox = "[0 0 200 100]")
{
    int stream = w.addStream("<< >>", content);
    w.addPage("<< /MediaBox " + mediaBox + " /Resources " + resources + " /Contents " + std::to_string(stream) +
              " 0 R >>");
    return w.write();
}

inline ScannedPage scanPDF(const QByteArray &pdf, size_t pageIndex = 0)
{
    ScannedPage scanned;
    scanned.pdf = pdf;
    std::shared_ptr<QMPDFDocument> document = QMPDFDocument::documentWithData(pdf);
    if (!document || document->pages().size() <= pageIndex)
        return scanned;
    QMPDFPage &page = *document->pages()[pageIndex];
    scanned.root = page.scan();
    scanned.issues = page.issues();
    return scanned;
}

inline ScannedPage scanContent(const QByteArray &content, const std::string &resources = "<< >>",
                               const std::string &mediaBox = "[0 0 200 100]")
{
    PDFTestWriter w;
    return scanPDF(pdfWithContent(w, content, resources, mediaBox));
}

// A content ready for operators pushed by hand, on the first page of a small file.
struct HandDrivenContent {
    std::shared_ptr<QMPDFDocument> document;
    std::unique_ptr<QMPDFContent> content;

    explicit HandDrivenContent(const std::string &resources = "<< >>")
    {
        PDFTestWriter w;
        document = QMPDFDocument::documentWithData(pdfWithContent(w, "", resources));
        content = std::make_unique<QMPDFContent>(document->pages().at(0).get());
        content->begin();
    }
    void run(std::vector<double> numbers, const char *symbol)
    {
        for (double n : numbers)
            content->pushObject(QMPDFObject::real(n));
        content->handleOperator(symbol);
    }
    bool parseFailed() const
    {
        for (const QMPDFIssue &issue : document->pages().at(0)->issues())
            if (issue.type() == QMPDFIssue::parseFailure())
                return true;
        return false;
    }
};

// The layers of a group, blend wrappers and clip groups opened on the way included, depth first.
template <typename Layer>
inline std::vector<std::shared_ptr<Layer>> layersOfKind(const std::shared_ptr<QMPDFGroupLayer> &group)
{
    std::vector<std::shared_ptr<Layer>> found;
    std::vector<std::pair<const QMPDFGroupLayer *, size_t>> stack;
    if (group)
        stack.emplace_back(group.get(), 0);
    while (!stack.empty()) {
        auto &[current, next] = stack.back();
        if (next == current->sublayers().size()) {
            stack.pop_back();
            continue;
        }
        const auto &layer = current->sublayers()[next++];
        if (auto match = std::dynamic_pointer_cast<Layer>(layer))
            found.push_back(std::move(match));
        if (auto sub = dynamic_cast<const QMPDFGroupLayer *>(layer.get()))
            stack.emplace_back(sub, 0);
    }
    return found;
}

} // namespace pdftest
