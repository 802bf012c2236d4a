#pragma once

#include <functional>
#include <memory>

#include <QByteArray>

#include "platform/DrawingContext.h"
#include "platform/Rect.h"

class QMCanvas;

// A view without a widget: a frame and a drawing function that is handed the rectangle to
// draw. With a canvas it is the canvas's size times a scale and draws the canvas's renderer;
// its PDF and EPS data are what the document exports of a canvas (and what the EPS importer
// draws through the function form).
class QMRenderingView {
public:
    using DrawingBlock = std::function<void(qm::DrawingContext &context, const qm::Rect &dirtyRect)>;

    QMRenderingView(qm::Size size, DrawingBlock block);
    explicit QMRenderingView(const qm::Rect &frame);
    // Size (canvas width × scale, canvas height × scale); always draws the whole canvas: the
    // background too when the canvas exports it.
    static std::unique_ptr<QMRenderingView> viewWithCanvas(QMCanvas &canvas, double scale);

    const qm::Rect &frame() const { return m_frame; }
    qm::Rect bounds() const { return qm::Rect(qm::Point(), m_frame.size); }
    const DrawingBlock &block() const { return m_block; }
    void setBlock(DrawingBlock block) { m_block = std::move(block); }

    // Calls the block with the rectangle (view coordinates, y up), when there is a block.
    void drawRect(qm::DrawingContext &context, const qm::Rect &dirtyRect) const;
    // One page of the rectangle's size showing that part of the view; empty when the
    // document cannot be made. Documents carry the title, author and creator given.
    QByteArray dataWithPDFInsideRect(const qm::Rect &rect, const qm::DocumentInfo &info = {}) const;
    QByteArray dataWithEPSInsideRect(const qm::Rect &rect, const qm::DocumentInfo &info = {}) const;

    static QByteArray PDFDataFromCanvas(QMCanvas &canvas, double scale, const qm::DocumentInfo &info = {});
    static QByteArray EPSDataFromCanvas(QMCanvas &canvas, double scale, const qm::DocumentInfo &info = {});

private:
    QByteArray documentData(int target, const qm::Rect &rect, const qm::DocumentInfo &info = {}) const;

    qm::Rect m_frame;
    DrawingBlock m_block;
};
