#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QString>

#include "import/pdf/QMPDFGraphicsState.h"
#include "import/pdf/QMPDFObject.h"
#include "platform/BezierPath.h"
#include "platform/Shadow.h"

class QMPDFBezierLayer;
class QMPDFColor;
class QMPDFColorSpace;
class QMPDFImageLayer;
class QMPDFGroupLayer;
class QMPDFLayer;
class QMPDFMark;
class QMPDFPage;
class QMPDFPaint;
class QMPDFStream;
class QMPDFTextBuilder;
namespace qm {
class Image;
}

// Interprets one content stream (a page's, or a form's or pattern cell's inside its parent's)
// into a tree of layers under rootGroupLayer. Operators pop their operands from the content's
// stack and act on its graphics state, current path and open groups. What file data can get
// wrong (a stray Q, paint without a path, non-finite numbers, too many groups or operands)
// skips the operator and reports a parse failure of the page; the layers stay.
class QMPDFContent {
public:
    // Operands waiting for an operator; more make the stream a parse failure.
    static constexpr size_t kMaxOperands = 8192;
    // Open groups, nested contents included; deeper clips clip no further.
    static constexpr size_t kMaxNestedGroups = 256;
    // Saved states; deeper saves are only counted, so their restores still pair up.
    static constexpr unsigned kMaxStateDepth = 1024;
    // Nested contents (forms inside forms).
    static constexpr int kMaxContentDepth = 32;

    // The page's content. Its transform moves the crop box's lower-left corner to the origin.
    explicit QMPDFContent(QMPDFPage *page);
    // A form or pattern cell inside parent: resources merged over the parent's, the stream's
    // Matrix before the parent's current (or, with reset, starting) transform, BBox as rect.
    QMPDFContent(std::shared_ptr<QMPDFStream> stream, QMPDFContent &parent, bool resetGraphicsState);
    ~QMPDFContent();
    QMPDFContent(const QMPDFContent &) = delete;
    QMPDFContent &operator=(const QMPDFContent &) = delete;

    static QMPDFObject mergedResources(const QMPDFObject &own, const QMPDFObject &parent);
    // Six numbers a b c d e f; the identity for none, nothing for anything else.
    static std::optional<qm::AffineTransform> transformFromArray(const QMPDFObject &array);
    // x1 y1 x2 y2 as origin (x1, y1) and size (x2 − x1, y2 − y1); nothing unless four finite numbers.
    static std::optional<qm::Rect> rectFromArray(const QMPDFObject &array);

    // Interprets the stream once; afterwards rootGroupLayer holds the result.
    void scan();
    // The root clip and starting state; scan() calls it. For driving operators by hand.
    void begin();
    // Runs one operator as the scanner would: handler, leftover operands dropped, pending
    // operations. Unknown symbols are skipped with their operands.
    void handleOperator(const QByteArray &symbol);

    QMPDFPage *page() const { return m_page; }
    const QMPDFObject &resources() const { return m_resources; }
    const qm::Rect &rect() const { return m_rect; }
    int contentDepth() const { return m_contentDepth; }
    const QMPDFGraphicsState::Ptr &graphicsState() const { return m_graphicsState; }
    const QMPDFGraphicsState::Ptr &originalGraphicsState() const { return m_originalGraphicsState; }
    const std::shared_ptr<QMPDFGroupLayer> &rootGroupLayer() const { return m_rootGroupLayer; }
    const std::shared_ptr<QMPDFLayer> &lastLayer() const { return m_lastLayer; }
    const std::vector<std::shared_ptr<QMPDFGroupLayer>> &nestedGroups() const { return m_nestedGroups; }
    const std::shared_ptr<QMPDFGroupLayer> &topGroupLayer() const { return m_nestedGroups.back(); }
    const std::optional<qm::Shadow> &shadow() const { return m_shadow; }
    void setShadow(std::optional<qm::Shadow> shadow) { m_shadow = shadow; }
    bool isBuildingShadowPlaceholder() const { return m_buildingShadowPlaceholder; }
    void setIsBuildingShadowPlaceholder(bool building) { m_buildingShadowPlaceholder = building; }

    // Operand stack: pushed operands first (last pushed, first popped), then the stream's.
    QMPDFObject popObject();
    void pushObject(QMPDFObject object);
    double popNumber();
    QString popName();
    QByteArray popString();
    qm::AffineTransform popTransform();
    qm::Point popPoint();
    qm::Size popSize();
    qm::Rect popRect();
    // n objects; the numbers among them, deepest first.
    std::vector<double> popNumbers(size_t n);
    // As many operands as the space has components (none for no space).
    std::optional<QMPDFColor> popColorWithColorSpace(const std::shared_ptr<const QMPDFColorSpace> &space);
    std::optional<QMPDFColor> popColorToPaint(QMPDFPaint &paint);
    size_t operandCount() const { return m_additionalOperands.size() + m_operands.size(); }

    // Runs other operators from a handler: no leftover check, no pending operations.
    void invokeOperators(std::initializer_list<const char *> symbols);
    void pushOperandsInvokeOperator(std::vector<QMPDFObject> operands, const char *symbol);
    // Runs after the current operator (nested scans of forms, masks and patterns).
    void addOperation(std::function<void(QMPDFContent &)> operation);
    void executePendingOperations();

    // Layer nesting.
    void addLayer(std::shared_ptr<QMPDFLayer> layer);
    void addLayers(const std::vector<std::shared_ptr<QMPDFLayer>> &layers);
    // The clip (a path or text layer) of the top group, or of a new group nested in it.
    void beginGroupWithClip(std::shared_ptr<QMPDFLayer> clip);
    void beginGroupWithMask(std::shared_ptr<QMPDFGroupLayer> mask);
    void pushGraphicsState();
    void popGraphicsState();

    // The path under construction, in content coordinates.
    qm::BezierPath &currentPath();
    bool isCurrentPathDefined() const { return m_currentPath.has_value(); }
    // Has a current point for l, c, v and y.
    bool hasCurrentPoint() const { return m_currentPath && !m_currentPath->isEmpty(); }
    // The current path in page coordinates with the line attributes in force; nothing when it
    // is undefined, empty or not finite.
    std::optional<qm::BezierPath> finalizeCurrentPathAndDiscard(bool discard);
    // The absolute mean scale of the current transform.
    double currentScale() const;
    // The line width, cap, join, miter limit and dash of the state, scaled by s.
    void applyLineAttributes(qm::BezierPath &path, double s) const;
    // An image layer mapping the image's size onto the unit square of the current transform.
    std::shared_ptr<QMPDFImageLayer> layerWithImage(const qm::Image &image);

    // Resource lookups; none when absent.
    QMPDFObject resource(const QString &category, const QString &name) const;
    std::shared_ptr<const QMPDFColorSpace> colorSpaceForName(const QString &name) const;
    // Reports to the page once per content; none without a page.
    void reportParseFailure();

    // Text: the run under construction and the fonts met so far.
    QMPDFTextBuilder &textBuilder() { return *m_textBuilder; }
    // Nested contents: forms, soft masks and pattern cells. A stream that is already being
    // scanned, or one nested past kMaxContentDepth, draws nothing; a page stops scanning after
    // kMaxOperatorsPerPage operators, nested ones included; starting a nested content costs
    // kNestedContentCost of them, so forms drawing forms many times over stop in seconds.
    static constexpr qint64 kMaxOperatorsPerPage = 10'000'000;
    static constexpr qint64 kNestedContentCost = 2'000;
    QMPDFContent *parent() const { return m_parent; }
    const std::shared_ptr<QMPDFStream> &stream() const { return m_stream; }
    bool canScanNestedStream(const QMPDFStream &stream);
    bool operatorBudgetExhausted() const;
    // Counts operators against the page's budget; false once it is spent.
    bool spendOperators(qint64 count);
    // Counts the bytes of a shown string against the page's text budget; once it is spent
    // the limit is reported and the rest of the page is not read.
    bool spendText(qint64 bytes);

    // Marked content: the open marks, bottom first.
    std::vector<std::shared_ptr<QMPDFMark>> &marks() { return m_marks; }
    // Optional content: whether the entry of that name in the Properties resources, or an
    // XObject's OC entry, is hidden in the document's default configuration; and whether a
    // hidden marked sequence is open here or around the content that holds this one.
    bool isOptionalContentHidden(const QString &propertiesName) const;
    bool isXObjectHidden(const QMPDFStream &xobject) const;
    bool isInHiddenContent() const;

private:
    class Tokens;
    void placeLayer(std::shared_ptr<QMPDFLayer> layer);
    void updateTopGroupWhileNesting(bool force);
    void groupsExceeded();

    QMPDFPage *m_page = nullptr;
    std::shared_ptr<QMPDFStream> m_stream;
    QMPDFObject m_resources;
    qm::Rect m_rect;
    int m_contentDepth = 0;
    QMPDFGraphicsState::Ptr m_graphicsState;
    QMPDFGraphicsState::Ptr m_originalGraphicsState;
    QMPDFGraphicsState::Ptr m_startState; // a restore never goes past it
    unsigned m_excessSaves = 0;
    std::optional<qm::BezierPath> m_currentPath;
    std::optional<qm::Shadow> m_shadow;
    bool m_buildingShadowPlaceholder = false;
    std::shared_ptr<QMPDFGroupLayer> m_rootGroupLayer;
    std::shared_ptr<QMPDFLayer> m_lastLayer;
    std::vector<std::shared_ptr<QMPDFGroupLayer>> m_nestedGroups;
    size_t m_rootIndex = 0;
    std::vector<QMPDFObject> m_additionalOperands;
    std::vector<QMPDFObject> m_operands;
    std::vector<std::function<void(QMPDFContent &)>> m_pendingOperations;
    bool m_begun = false;
    bool m_scanned = false;
    bool m_reportedFailure = false;
    bool m_operandsOverflowed = false;
    bool m_groupsExceeded = false;
    // Text
    std::unique_ptr<QMPDFTextBuilder> m_textBuilder;
    // Nested contents and marked content.
    QMPDFContent *m_parent = nullptr;
    qint64 m_operatorCount = 0;
    std::vector<std::shared_ptr<QMPDFMark>> m_marks;
};
