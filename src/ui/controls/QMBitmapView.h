#pragma once

#include "platform/Image.h"
#include "ui/controls/QMControlView.h"

// A bitmap at its size in points, pinned to the top-left corner of a white view and cut
// off at the other edges (the preview window shows canvas bitmaps in it).
class QMBitmapView : public QMControlView {

public:
    explicit QMBitmapView(QWidget *parent = nullptr);

    const qm::Image &image() const { return m_image; }
    void setImage(const qm::Image &image);

    void drawControl(qm::DrawingContext &context, const qm::Rect &dirty) const override;

private:
    qm::Image m_image;
};
