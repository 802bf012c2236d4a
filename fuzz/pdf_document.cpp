// PDF files from outside: opened through qpdf, every page's boxes, dictionary and resources
// bridged, the information strings read, colour spaces of the resources made and used, and
// stream data decoded under a small cap.
#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include "import/pdf/QMPDFBridge.h"
#include "import/pdf/QMPDFColor.h"
#include "import/pdf/QMPDFColorSpace.h"
#include "import/pdf/QMPDFDocument.h"
#include "import/pdf/QMPDFStream.h"
#include "platform/Logger.h"

// Opens each input as a PDF and walks what the bridge makes of it. For each page, touchPDFObject
// descends through the page dictionary and the resources, then each named colour space is built
// and asked for colours. Qt's messages and the logger's echo are silenced before the first input.
extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    qm::Logger::setEchoEnabled(false);
    return 0;
}

namespace {

void touchPDFObject(const QMPDFObject &object, int depth)
{
    // Each array, dictionary or stream dictionary entered adds one level. Stopping two levels past
    // the bridge's limit keeps an object that leads back to itself from recursing without end.
    if (depth > QMPDFBridge::kMaxDepth + 2)
        return;
    if (std::shared_ptr<QMPDFStream> stream = object.toStream()) {
        // The limit of 1 << 20, or 1048576, has to be set before string() asks for the data.
        stream->setDataLimit(1 << 20);
        (void)stream->string();
        for (const auto &[key, value] : stream->dictionary())
            touchPDFObject(value, depth + 1);
    }
    for (const QMPDFObject &element : object.toArray())
        touchPDFObject(element, depth + 1);
    for (const auto &[key, value] : object.toDictionary())
        touchPDFObject(value, depth + 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    std::shared_ptr<QMPDFDocument> document = QMPDFDocument::documentWithData(bytes);
    if (!document)
        return 0;
    // One password is tried, and its result is ignored: the walk goes on whether or not the
    // document opened.
    if (!document->isUnlocked())
        document->unlockWithPassword(QStringLiteral("user"));
    (void)document->title();
    (void)document->versionString();
    (void)document->bounds();
    for (const auto &page : document->pages()) {
        (void)page->frame();
        touchPDFObject(QMPDFBridge().bridge(page->underlying()), 0);
        touchPDFObject(page->resources(), 0);
        for (const auto &[name, object] : page->resources().value(QStringLiteral("ColorSpace")).toDictionary()) {
            QMPDFColorSpace::Ptr space = QMPDFColorSpace::colorSpaceFromObject(object, page.get());
            // An object that yields no colour space is an accepted outcome, and the next name is
            // tried.
            if (!space)
                continue;
            if (std::optional<QMPDFColor> color = space->defaultColor())
                (void)color->naturalName();
            // Five counts with three values make 15 attempts per space, whatever number of
            // components it takes. For a space of three, only count 3 fits, and the other counts
            // test the mismatch. An empty result is accepted.
            for (size_t count = 1; count <= 5; ++count) {
                for (double value : {0.0, 1.0, 255.0}) {
                    if (std::optional<QMPDFColor> color = space->colorWithComponents(std::vector<double>(count, value)))
                        (void)color->color();
                }
            }
        }
    }
    (void)document->collectIssues();
    return 0;
}
