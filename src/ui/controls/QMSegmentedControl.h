#pragma once

#include <memory>
#include <vector>

#include <QString>

#include "platform/Image.h"
#include "ui/controls/QMControlView.h"

class QMSegmentedCellImageProvider;

// The dark segmented control whose cell draws all segments in one bezel: each segment's
// picture comes from the image provider, else its image, else its label. Pressing darkens the
// segment under the pointer (0.07); a selected segment is darkened by 0.2. Selecting one
// segment deselects the others. The first segment is 4 points wider than its width, the last
// 3, the others 1.
class QMSegmentedControl : public QMControlView {
    Q_OBJECT

public:
    explicit QMSegmentedControl(QWidget *parent = nullptr);

    struct Segment {
        double width = 30;
        QString label;
        qm::Image image;
        bool selected = false;
    };
    void setSegments(std::vector<Segment> segments);
    const std::vector<Segment> &segments() const { return m_segments; }
    int segmentCount() const { return int(m_segments.size()); }
    void setSelectedSegment(int index);
    int selectedSegment() const;
    void setImageProvider(std::shared_ptr<QMSegmentedCellImageProvider> provider);
    bool isHighlighted() const { return m_highlighted; }

    double widthOfBoundingBoxForSegment(int index) const;
    // The segment's rectangle in the cell frame.
    qm::Rect frameForSegment(int index, const qm::Rect &frame) const;
    // The segment at a point of the view, or -1.
    int segmentAtPoint(qm::Point point) const;

    QSize sizeHint() const override;
    void drawControl(qm::DrawingContext &context, const qm::Rect &dirty) const override;

signals:
    void segmentSelected(int index);

protected:
    virtual void drawSegment(qm::DrawingContext &context, int index, const qm::Rect &frame) const;
    // The interior: provider, then image, then label, whichever draws first.
    void drawInteriorForSegment(qm::DrawingContext &context, int index, const qm::Rect &rect) const;
    bool drawProvidedImageForSegment(qm::DrawingContext &context, int index, const qm::Rect &rect) const;
    bool drawImageForSegment(qm::DrawingContext &context, int index, const qm::Rect &rect) const;
    bool drawTitleForSegment(qm::DrawingContext &context, int index, const qm::Rect &rect) const;

    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    std::vector<Segment> m_segments;
    std::shared_ptr<QMSegmentedCellImageProvider> m_imageProvider;
    bool m_highlighted = false;
};
