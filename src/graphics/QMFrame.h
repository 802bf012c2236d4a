#pragma once

#include <vector>

#include "graphics/QMRectangularGraphic.h"

// An invisible rectangle of a group that lays out the graphics it covers. The class methods
// here are the autoresizing rule shared by frames, groups, beziers, the code generators and
// the bytecode compiler: pure functions, deterministic to the last bit.
class QMFrame : public QMRectangularGraphic {
public:
    QMFrame *asFrame() override { return this; }
    bool hasDirectCopy() const override { return typeid(*this) == typeid(QMFrame); }
    QMGraphic::Ptr directCopy(QMGraphicCopier &copier) const override;
    QM_KV_OBJECT
    using Ptr = std::shared_ptr<QMFrame>;

    static Ptr frameWithCanvas(QMGraphicCanvas *canvas) { return makeWithCanvas<QMFrame>(canvas); }
    static void registerArchiveClasses();
    // Makes this rule the one rectangular graphics follow in frames and groups (idempotent).
    static void installAutoresizingRule();

    QString defaultName() const override { return QStringLiteral("Frame"); }
    QString rendererClass() const override { return QStringLiteral("QMFrameRenderer"); }
    bool prefersIntegralCoordinates() const override { return true; }
    double alignmentBorderWidth() const override { return 0; }
    bool supportsRotation() const override { return false; }

    bool isStrict() const { return m_isStrict; }
    void setIsStrict(bool strict);
    bool isBeingCreated() const { return m_isBeingCreated; }
    void setIsBeingCreated(bool creating) { m_isBeingCreated = creating; }

    bool isValidForGraphic(const QMGraphic &graphic) const override;
    qm::Size minimalValidSizeByInvalidatingForProposedRect(const qm::Rect &rect) override;
    // Resizing a frame resizes what depends on it, down to the minimum size of its content.
    void setXYWidthHeight(double x, double y, double w, double h, int anchorHandling,
                          const QMGraphicContext &context) override;
    void changeTransformationUsingCanvasFromOldGroupTransform(const qm::AffineTransform &oldCanvasFromGroup,
                                                              QMRectangularGraphic *toGroup) override;
    const QMGraphicAttributeTable &classAttributes() const override;
    // Drawn by the user: while it is being created the frame takes no graphics.
    void createFromPoint(qm::Point from, qm::Point to, bool square, const QMCanvasTransformer &transformer,
                         const QMGraphicContext &context) override;

    // Editing interface: a dashed outline while the frame's group is the active one, red
    // while the frame is invalid, with resize handles when selected.
    void drawInterfaceWithTransformer(qm::DrawingContext &context, const QMCanvasTransformer &transformer) override;
    bool drawsInterfaceWhileUnselected() const override { return true; }
    void drawOutlineWithTransformer(qm::DrawingContext &context, const QMCanvasTransformer &transformer) override;
    void drawSelectionPathInterfaceWithTransformer(qm::DrawingContext &context,
                                                   const QMCanvasTransformer &transformer) override;

    QString archiveClassName() const override { return QStringLiteral("QMFrame"); }
    void encodeWithCoder(qm::KeyedArchiver &coder) override;
    void initWithCoder(qm::KeyedUnarchiver &coder) override;

    QMFrame();
    void initWithCanvas(QMGraphicCanvas *canvas) override;

    // Whether the Command key is down; while it is, resizing a selected frame leaves its
    // content in place. The interface installs the live answer.
    static std::function<bool()> &commandKeyIsDown();

    // Class methods of the rule ---------------------------------------------------------------

    // The minimum size of frame (a frame or a group) with rectangle frameRect for the
    // proposed rectangle, from the content graphics that depend on it; marks the graphics
    // limiting it, and the frame, invalid when the proposal is smaller.
    static qm::Size minimalValidSizeOfFrame(QMGraphic *frame, const qm::Rect &frameRect,
                                            const qm::Rect &proposedRect, const std::vector<QMGraphic *> &content);
    // The one-axis rule. The old frame spans [O, O + S] and the graphic [g, g + innerSize]:
    // minMargin = g - O, maxMargin = O + S - (g + innerSize). Answers the graphic's new
    // margin from the new frame's min edge and its new size for the new outer dimension.
    // Flexible parts share the change in proportion to their old sizes, rounded so their
    // edges keep the fractional parts minPointFraction and maxPointFraction. A zero span
    // between flexible parts means no scaling: those parts keep their sizes.
    static void getNewMinMargin(double *newMinMargin, double *newInnerDimension, double minMargin,
                                double maxMargin, double innerSize, double newOuterDimension,
                                bool flexibleMin, bool flexibleMax, bool flexibleInner,
                                double minPointFraction, double maxPointFraction);

    // The rule on both axes. The result's origin is relative to the new frame's origin.
    static qm::Rect rectForGraphicRect(const qm::Rect &graphicRect, const qm::Rect &oldFrameRect,
                                       const qm::Rect &newFrameRect, bool flexibleMinX,
                                       bool flexibleMaxX, bool flexibleMinY, bool flexibleMaxY,
                                       bool flexibleWidth, bool flexibleHeight);

    // Point alignment per axis: 0 keeps the distance to the max edge, 1 to the min edge,
    // anything else the relative position (a frame of zero size on that axis: the distance
    // to the min edge). No rounding.
    static qm::Point newPointForOldPoint(qm::Point p, const qm::Rect &oldFrameRect,
                                         const qm::Rect &newFrameRect, int xAlignment, int yAlignment);

    // The smallest outer dimension at which a graphic's inner part reaches innerMinimum,
    // flexible margins shrinking with it. 0.001 (no minimum) when the inner part does not
    // shrink: not flexible, or of zero size beside a flexible margin.
    static double minimalDimensionForInnerMinimum(double innerMinimum, double minMargin,
                                                  double innerSize, double maxMargin, bool flexibleMin,
                                                  bool flexibleInner, bool flexibleMax);


    // Whether a frame with rectangle frameRect (group space) takes a graphic with rectangle
    // graphicRect and anchor graphicAnchor (group space) of the given frame compatibility.
    // A strict frame takes only what lies inside it; a non-strict one also what overlaps it,
    // except a graphic covering the whole frame. A frame takes only smaller frames.
    static bool isValidForGraphicRect(const qm::Rect &frameRect, bool frameIsStrict, bool frameIsBeingCreated,
                                      const qm::Rect &graphicRect, qm::Point graphicAnchor,
                                      int graphicFrameCompatibility, bool graphicIsFrame);

protected:
    void copyStateFrom(const QMFrame &other, QMGraphicCopier &copier);

private:
    bool m_isStrict = false;
    bool m_isBeingCreated = false;
};
