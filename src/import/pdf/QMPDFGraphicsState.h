#pragma once

#include <memory>
#include <vector>

#include <QString>

#include "platform/AffineTransform.h"
#include "platform/BezierPath.h"

class QMPDFGroupLayer;
class QMPDFLayer;
class QMPDFPaint;
class QMPDFTextState;

// One entry of a content's graphics-state stack. A child (made by q) starts without clip, mask
// and blend mode of its own: those belong to the groups its ancestors opened. A copy keeps them.
class QMPDFGraphicsState {
public:
    using Ptr = std::shared_ptr<QMPDFGraphicsState>;

    // A root state: defaults, identity transform, black paints, the group receiving its layers.
    static Ptr graphicStateWithGroup(std::shared_ptr<QMPDFGroupLayer> group);
    static Ptr graphicStateWithParent(const Ptr &parent);
    Ptr copy() const;

    const Ptr &parent() const { return m_parent; }
    unsigned depth() const { return m_depth; }

    const qm::AffineTransform &transform() const { return m_transform; }
    void setTransform(const qm::AffineTransform &t) { m_transform = t; }
    const std::shared_ptr<QMPDFLayer> &clip() const { return m_clip; }
    void setClip(std::shared_ptr<QMPDFLayer> clip) { m_clip = std::move(clip); }
    const std::shared_ptr<QMPDFGroupLayer> &mask() const { return m_mask; }
    void setMask(std::shared_ptr<QMPDFGroupLayer> mask) { m_mask = std::move(mask); }
    int blendMode() const { return m_blendMode; }
    void setBlendMode(int mode) { m_blendMode = mode; }
    const std::shared_ptr<QMPDFGroupLayer> &groupLayer() const { return m_groupLayer; }
    void setGroupLayer(std::shared_ptr<QMPDFGroupLayer> group) { m_groupLayer = std::move(group); }

    const std::shared_ptr<QMPDFPaint> &stroke() const { return m_stroke; }
    const std::shared_ptr<QMPDFPaint> &fill() const { return m_fill; }

    double lineWidth() const { return m_lineWidth; }
    void setLineWidth(double width) { m_lineWidth = width; }
    qm::LineCap lineCap() const { return m_lineCap; }
    void setLineCap(qm::LineCap cap) { m_lineCap = cap; }
    qm::LineJoin lineJoin() const { return m_lineJoin; }
    void setLineJoin(qm::LineJoin join) { m_lineJoin = join; }
    double miterLimit() const { return m_miterLimit; }
    void setMiterLimit(double limit) { m_miterLimit = limit; }
    const std::vector<double> &dashPattern() const { return m_dashPattern; }
    void setDashPattern(std::vector<double> pattern) { m_dashPattern = std::move(pattern); }
    double dashPhase() const { return m_dashPhase; }
    void setDashPhase(double phase) { m_dashPhase = phase; }
    double flatness() const { return m_flatness; }
    void setFlatness(double flatness) { m_flatness = flatness; }
    double smoothness() const { return m_smoothness; }
    void setSmoothness(double smoothness) { m_smoothness = smoothness; }

    // Text: the text state, changed in place by the text operators, and the same in page
    // terms (the text matrix's scale moved into the font size, lengths scaled, the current
    // transform applied); none without a font, with a font size of 0 or a degenerate matrix.
    const std::shared_ptr<QMPDFTextState> &text() const { return m_text; }
    std::shared_ptr<QMPDFTextState> finalizeTextState() const;

    // This state's clip, else the nearest ancestor's.
    std::shared_ptr<QMPDFLayer> finalizeClip() const;

    // The names of external graphics states' BM entries; 0 (Normal) for other names.
    static int blendModeForName(const QString &name);
    static QString descriptionForLineCap(int cap);
    static QString descriptionForLineJoin(int join);

private:
    void loadValuesFromGraphicsState(const QMPDFGraphicsState *source, const Ptr &sourcePtr, bool inherit);

    Ptr m_parent;
    unsigned m_depth = 0;
    qm::AffineTransform m_transform;
    std::shared_ptr<QMPDFLayer> m_clip;
    std::shared_ptr<QMPDFGroupLayer> m_mask;
    int m_blendMode = 0;
    std::shared_ptr<QMPDFGroupLayer> m_groupLayer;
    std::shared_ptr<QMPDFPaint> m_stroke;
    std::shared_ptr<QMPDFPaint> m_fill;
    double m_lineWidth = 1;
    qm::LineCap m_lineCap = qm::LineCap::Butt;
    qm::LineJoin m_lineJoin = qm::LineJoin::Miter;
    double m_miterLimit = 10;
    std::vector<double> m_dashPattern;
    double m_dashPhase = 0;
    double m_flatness = 0;
    double m_smoothness = 0;
    // Text
    std::shared_ptr<QMPDFTextState> m_text;
};
