/*
 * Works out a page's geometry when it is constructed, and keeps the account of what reading its
 * content costs. Boxes, rotation and resources are looked up with inheritance and replaced by
 * defaults where unusable, so the transforms can rely on a crop box inside the media box and a
 * rotation of 0, 90, 180 or 270. scan() hands the page to the content interpreter. The spend
 * methods count against fixed budgets that are not given back, and the first limit passed is
 * remembered; issues are gathered once per page.
 */
#include "import/pdf/QMPDFPage.h"

#include <algorithm>

#include "import/pdf/QMPDFBridge.h"
#include "import/pdf/QMPDFContent.h"
#include "import/pdf/QMPDFDocument.h"
#include "import/pdf/QMPDFParser.h"

QMPDFPage::QMPDFPage(QMPDFObjectRef underlying, QMPDFDocument *document, unsigned number)
    : m_underlying(std::move(underlying)), m_document(document), m_number(number)
{
    std::optional<qm::Rect> media = rectFromArray(QMPDFParser::inheritedAttribute(m_underlying, "MediaBox"));
    m_mediaBox = media && !media->isEmpty() ? *media : defaultMediaBox();
    std::optional<qm::Rect> crop = rectFromArray(QMPDFParser::inheritedAttribute(m_underlying, "CropBox"));
    // A crop box that misses the media box would show nothing: the whole media box stands in.
    qm::Rect clipped = crop ? crop->intersection(m_mediaBox) : m_mediaBox;
    m_cropBox = clipped.isEmpty() ? m_mediaBox : clipped;
    QMPDFObjectRef rotate = QMPDFParser::inheritedAttribute(m_underlying, "Rotate");
    if (rotate.type() == QMPDFObjectRef::Type::Integer) {
        // The remainder keeps the sign of the number, hence the added 360: -90 becomes 270 and 450
        // becomes 90. Other angles drop to the quarter turn below, 100 to 90. A value that is not
        // an integer leaves the page unturned.
        qint64 degrees = rotate.integerValue() % 360;
        m_rotation = int(((degrees + 360) % 360) / 90 * 90);
    }
    QMPDFObjectRef resources = QMPDFParser::inheritedAttribute(m_underlying, "Resources");
    if (resources.type() == QMPDFObjectRef::Type::Dictionary)
        m_resources = QMPDFBridge::bridgeObject(resources);
}

std::optional<qm::Rect> QMPDFPage::rectFromArray(const QMPDFObjectRef &array)
{
    std::optional<std::array<double, 4>> v = QMPDFParser::rectangleNumbers(array);
    if (!v)
        return std::nullopt;
    return qm::Rect::fromPoints({(*v)[0], (*v)[1]}, {(*v)[2], (*v)[3]});
}

qm::Rect QMPDFPage::bounds() const
{
    bool across = m_rotation == 90 || m_rotation == 270;
    return {0, 0, across ? m_cropBox.height() : m_cropBox.width(), across ? m_cropBox.width() : m_cropBox.height()};
}

qm::Rect QMPDFPage::frame() const
{
    // Can start below zero: with no rotation, a media box at (0, 0) and a crop box at (10, 20) put
    // the frame's corner at (-10, -20).
    return pageTransform().applyToRect(m_mediaBox);
}

qm::AffineTransform QMPDFPage::pageTransform() const
{
    const double w = m_cropBox.width(), h = m_cropBox.height();
    // The matrices below expect the crop box at the origin, so this move comes first. In a box 612
    // wide turned by 90, the corner (612, 0) lands on (0, 0) and (0, 0) on (0, 612).
    qm::AffineTransform t = qm::AffineTransform::translation(-m_cropBox.minX(), -m_cropBox.minY());
    // Turned clockwise, then moved back so that the turned crop box starts at the origin.
    switch (m_rotation) {
    case 90: return t.appended({0, -1, 1, 0, 0, w});
    case 180: return t.appended({-1, 0, 0, -1, w, h});
    case 270: return t.appended({0, 1, -1, 0, h, 0});
    default: return t;
    }
}

// Takes points in default user space, not those pageTransform() has already moved, since the
// page's rotation is included here.
qm::AffineTransform QMPDFPage::transformForBox(Box box, const qm::Rect &rect, int rotation, bool keepAspect) const
{
    qm::Rect source = rectForBox(box);
    // The second remainder handles negative sums: 270 + 180 gives 90, and 0 - 90 gives 270.
    int turn = (((m_rotation + rotation) % 360) + 360) % 360 / 90 * 90;
    bool across = turn == 90 || turn == 270;
    double width = across ? source.height() : source.width(), height = across ? source.width() : source.height();
    // Width and height are those after the turn. A box 612 by 792 in a rectangle 306 by 792 gives
    // 0.5 and 1, and keeping the aspect makes both 0.5. A side of zero is not divided by.
    double sx = width > 0 ? std::min(1.0, rect.width() / width) : 1;
    double sy = height > 0 ? std::min(1.0, rect.height() / height) : 1;
    if (keepAspect)
        sx = sy = std::min(sx, sy);
    // The box's centre goes to the origin first, so that turning and scaling happen around it, and
    // then to the centre of rect.
    qm::AffineTransform t = qm::AffineTransform::translation(-source.midX(), -source.midY());
    t = t.appended(qm::AffineTransform::rotationDegrees(-turn));
    t = t.appended(qm::AffineTransform::scaling(sx, sy));
    return t.appended(qm::AffineTransform::translation(rect.midX(), rect.midY()));
}

std::shared_ptr<QMPDFGroupLayer> QMPDFPage::scan()
{
    QMPDFContent content(this);
    content.scan();
    return content.rootGroupLayer();
}

void QMPDFPage::reportUnsupportedFeature(const QString &label)
{
    addIssueOfType(QMPDFIssue::unsupportedFeature(), label.isNull() ? QStringLiteral("Unspecified feature") : label);
}

void QMPDFPage::reportLimitedSupport(const QString &label)
{
    addIssueOfType(QMPDFIssue::limitedSupport(), label.isNull() ? QStringLiteral("features") : label);
}

void QMPDFPage::reportMissingFont(const QString &fontName)
{
    addIssueOfType(QMPDFIssue::missingFont(), fontName.isNull() ? QStringLiteral("???") : fontName);
}

void QMPDFPage::reportParseFailure()
{
    addIssueOfType(QMPDFIssue::parseFailure(), QStringLiteral("page %1").arg(m_number));
}

void QMPDFPage::reportLimitPassed(const QString &message)
{
    if (m_passedLimit.isEmpty())
        m_passedLimit = message;
}

bool QMPDFPage::spendImagePixels(qint64 pixels)
{
    // Comparing with what is left avoids a sum that could overflow. After 40 million pixels an
    // image of 20 million is refused, and the counter is then set full, so a later one of 5
    // million is refused too.
    if (pixels > kMaxImagePixels - m_imagePixels) {
        reportLimitPassed(QStringLiteral("The images of page %1 hold more than %2 million pixels.")
                              .arg(m_number)
                              .arg(kMaxImagePixels / 1'000'000));
        m_imagePixels = kMaxImagePixels;
        return false;
    }
    m_imagePixels += pixels;
    return true;
}

bool QMPDFPage::spendGraphic()
{
    if (m_graphics >= kMaxGraphics) {
        reportLimitPassed(QStringLiteral("Page %1 draws more than %2 graphics.").arg(m_number).arg(kMaxGraphics));
        return false;
    }
    ++m_graphics;
    return true;
}

bool QMPDFPage::reserveGraphics(qint64 count)
{
    // A negative count would hand budget back. Unlike spendGraphic, a refusal here reports no
    // limit.
    if (count < 0 || count > remainingGraphics())
        return false;
    m_graphics += count;
    return true;
}

bool QMPDFPage::spendTextBytes(qint64 bytes)
{
    if (bytes > kMaxTextBytes - m_textBytes) {
        reportLimitPassed(
            QStringLiteral("The text of page %1 is longer than %2 characters.").arg(m_number).arg(kMaxTextBytes));
        // As with images, one refusal uses up the budget, so shorter texts that follow are not let
        // through.
        m_textBytes = kMaxTextBytes;
        return false;
    }
    m_textBytes += bytes;
    return true;
}

void QMPDFPage::addIssueOfType(const QString &type, const QString &label)
{
    QMPDFIssue issue(type, label, {m_number});
    if (std::find(m_issues.begin(), m_issues.end(), issue) != m_issues.end())
        return;
    // The document may be null, and then each issue new to the page is logged. Otherwise an issue
    // the document has already met is recorded here without being logged again.
    if (!m_document || m_document->isFirstReportOfIssue(type, label))
        QMPDFLogImportError(issue.message());
    m_issues.push_back(std::move(issue));
}
