#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "import/pdf/QMPDFIssue.h"
#include "import/pdf/QMPDFObject.h"
#include "import/pdf/QMPDFParser.h"
#include "platform/AffineTransform.h"
#include "platform/Rect.h"

class QMPDFDocument;
class QMPDFGroupLayer;

// One page: its boxes, rotation and resources, and the issues met while it is read. The
// boxes are normalised, the crop box clipped to the media box; the page's own coordinates
// put the crop box's lower-left corner at the origin, the page turned as /Rotate says.
class QMPDFPage {
public:
    enum Box { MediaBox = 0, CropBox = 1 };
    // Where a page has no usable media box.
    static qm::Rect defaultMediaBox() { return {0, 0, 612, 792}; }
    // A rectangle array normalised (corners in either order); nothing unless four finite numbers.
    static std::optional<qm::Rect> rectFromArray(const QMPDFObjectRef &array);

    QMPDFPage(QMPDFObjectRef underlying, QMPDFDocument *document, unsigned number);

    const QMPDFObjectRef &underlying() const { return m_underlying; }
    QMPDFDocument *document() const { return m_document; }
    unsigned number() const { return m_number; }
    qm::Rect rectForBox(Box box) const { return box == MediaBox ? m_mediaBox : m_cropBox; }
    // The crop box at the origin, and the media box moved with it, both turned by the rotation.
    qm::Rect bounds() const;
    qm::Rect frame() const;
    // Clockwise degrees the page is shown turned by: 0, 90, 180 or 270.
    int rotation() const { return m_rotation; }
    // Default user space to the page's own coordinates.
    qm::AffineTransform pageTransform() const;
    // The page's Resources dictionary, inherited from its page tree when the page has none;
    // none when there is no dictionary.
    const QMPDFObject &resources() const { return m_resources; }

    // Maps the box into rect: turned clockwise by the page's rotation plus rotation degrees
    // (multiples of 90), scaled down to fit (never up; uniformly when keeping the aspect) and
    // centred.
    qm::AffineTransform transformForBox(Box box, const qm::Rect &rect, int rotation, bool keepAspect) const;
    // The page's content interpreted into layers; problems become the page's issues.
    std::shared_ptr<QMPDFGroupLayer> scan();

    const std::vector<QMPDFIssue> &issues() const { return m_issues; }
    void reportUnsupportedFeature(const QString &label = {});
    void reportLimitedSupport(const QString &label = {});
    void reportMissingFont(const QString &fontName = {});
    void reportParseFailure();
    // A limit the page passed, which fails its import; the first message is kept.
    void reportLimitPassed(const QString &message);
    const QString &passedLimit() const { return m_passedLimit; }
    // The pixels the page's images may decode to, each drawing counted, before any is decoded.
    static constexpr qint64 kMaxImagePixels = 50'000'000;
    // Counts an image's pixels against the page's budget; false, with the limit reported, once
    // they pass it.
    bool spendImagePixels(qint64 pixels);
    qint64 remainingImagePixels() const { return kMaxImagePixels - m_imagePixels; }
    // The drawn layers (paths, texts, images) one page may make: each becomes a graphic.
    static constexpr qint64 kMaxGraphics = 50'000;
    // Counts one against the budget; false, with the limit reported, once it is spent.
    bool spendGraphic();
    qint64 remainingGraphics() const { return kMaxGraphics - m_graphics; }
    // Takes what fits the budget without passing it; false, with nothing taken, otherwise.
    bool reserveGraphics(qint64 count);
    // The bytes of text one page may show: laying out more takes longer than an import may.
    static constexpr qint64 kMaxTextBytes = 100'000;
    // Counts shown bytes against the budget; false, with the limit reported, once they pass it.
    bool spendTextBytes(qint64 bytes);
    // Logs an issue the first time the page reports it; the same issue again is dropped.
    void addIssueOfType(const QString &type, const QString &label);

private:
    QMPDFObjectRef m_underlying;
    QMPDFDocument *m_document;
    unsigned m_number;
    qm::Rect m_mediaBox;
    qm::Rect m_cropBox;
    int m_rotation = 0;
    QMPDFObject m_resources;
    std::vector<QMPDFIssue> m_issues;
    QString m_passedLimit;
    qint64 m_imagePixels = 0;
    qint64 m_graphics = 0;
    qint64 m_textBytes = 0;
};
