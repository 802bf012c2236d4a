#pragma once

#include <functional>
#include <memory>

#include "platform/Image.h"
#include <QString>

#include "platform/Point.h"
#include "platform/Rect.h"
#include "platform/Size.h"

namespace qm {
class DrawingContext;
}
class QMCanvas;
class QMDesk;

// A small live imitation of a UIKit control, drawn from the state canvases of its control
// desk so that the user can try the artwork: press a button, drag a slider. The host asks for
// its size, lets it draw into a context set up with the control's rectangle at (0, 0, size),
// forwards mouse events as points in that space and redraws afterwards. Its state is never
// stored in the document.
class QMSimulatedControl {
public:
    // Renders the rectangle of a canvas (in canvas coordinates) at a scale; mode 2 draws the
    // content, 3 the background and the content. The canvas renderers register it at
    // start-up; without one, controls draw nothing.
    using CanvasImageRenderer = std::function<qm::Image(QMCanvas &canvas, const qm::Rect &rect, double scale, int mode)>;
    static void setCanvasImageRenderer(CanvasImageRenderer renderer);
    static const CanvasImageRenderer &canvasImageRenderer();

    // The control for the desk's kind: button (1), progress view (3), slider (5), text
    // field (7); none for other kinds and plain desks.
    static std::shared_ptr<QMSimulatedControl> simulatedControlWithDesk(const std::shared_ptr<QMDesk> &desk);

    explicit QMSimulatedControl(std::shared_ptr<QMDesk> desk);
    virtual ~QMSimulatedControl();
    QMSimulatedControl(const QMSimulatedControl &) = delete;
    QMSimulatedControl &operator=(const QMSimulatedControl &) = delete;

    const std::shared_ptr<QMDesk> &desk() const { return m_desk; }
    void setDesk(std::shared_ptr<QMDesk> desk) { m_desk = std::move(desk); }

    virtual qm::Size size() const { return qm::Size(100, 100); }
    virtual void draw(qm::DrawingContext &context);
    virtual void mouseDown(qm::Point point);
    virtual void mouseUp(qm::Point point);
    virtual void mouseDragged(qm::Point point);
    virtual void mouseMoved(qm::Point point);
    virtual void mouseEntered(qm::Point point);
    virtual void mouseExited(qm::Point point);

    // Width of the margin that state canvases leave around the control.
    static constexpr double kStateCanvasMargin = 15;

protected:
    // The desk's state canvas under the key, or none.
    std::shared_ptr<QMCanvas> stateCanvas(const QString &state) const;
    // The control rectangle of a state canvas: its size less the margin on every side (zero
    // when the desk lacks the state).
    qm::Size stateControlSize(const QString &state) const;
    // The control rectangle of the state canvas rendered at scale 1; null without a canvas or
    // a renderer.
    qm::Image stateImage(const QString &state, int mode) const;
    // The image's size in points.
    static qm::Size imageSize(const qm::Image &image);
    // Draws the whole image into the rectangle, shown only where the destination is opaque.
    static void drawImage(qm::DrawingContext &context, const qm::Image &image, const qm::Rect &rect);

private:
    std::shared_ptr<QMDesk> m_desk;
};
