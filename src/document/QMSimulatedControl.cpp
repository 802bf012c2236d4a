/*
 * Builds the simulated control for a desk's kind and gives the subclasses what they share: finding
 * a state canvas, measuring it without its margin and rendering it through one renderer kept for
 * the whole process. A subclass's draw calls stateImage, which goes through stateCanvas and
 * stateControlSize, and hands the result to drawImage. A missing desk, canvas or renderer turns
 * into a zero size or a null image, which drawImage skips, so subclasses draw without checks of
 * their own.
 */
#include "document/QMSimulatedControl.h"

#include <algorithm>

#include "document/QMCanvas.h"
#include "document/QMDesk.h"
#include "document/QMSimulatedUIButton.h"
#include "document/QMSimulatedUIProgressView.h"
#include "document/QMSimulatedUISlider.h"
#include "document/QMSimulatedUITextField.h"
#include "foundation/ImageAdditions.h"
#include "platform/DrawingContext.h"

namespace {

QMSimulatedControl::CanvasImageRenderer &registeredRenderer()
{
    // Made on first use, so the renderer can be registered during static initialisation, whatever
    // order the files are initialised in.
    static QMSimulatedControl::CanvasImageRenderer renderer;
    return renderer;
}

} // namespace

void QMSimulatedControl::setCanvasImageRenderer(CanvasImageRenderer renderer)
{
    registeredRenderer() = std::move(renderer);
}

const QMSimulatedControl::CanvasImageRenderer &QMSimulatedControl::canvasImageRenderer()
{
    return registeredRenderer();
}

std::shared_ptr<QMSimulatedControl> QMSimulatedControl::simulatedControlWithDesk(const std::shared_ptr<QMDesk> &desk)
{
    if (!desk)
        return nullptr;
    switch (desk->control()) {
    case 1: return std::make_shared<QMSimulatedUIButton>(desk);
    case 3: return std::make_shared<QMSimulatedUIProgressView>(desk);
    case 5: return std::make_shared<QMSimulatedUISlider>(desk);
    case 7: return std::make_shared<QMSimulatedUITextField>(desk);
    default: return nullptr;
    }
}

QMSimulatedControl::QMSimulatedControl(std::shared_ptr<QMDesk> desk)
    : m_desk(std::move(desk))
{
}

QMSimulatedControl::~QMSimulatedControl() = default;

// Empty defaults let a subclass override just the events it reacts to.
void QMSimulatedControl::draw(qm::DrawingContext &) {}
void QMSimulatedControl::mouseDown(qm::Point) {}
void QMSimulatedControl::mouseUp(qm::Point) {}
void QMSimulatedControl::mouseDragged(qm::Point) {}
void QMSimulatedControl::mouseMoved(qm::Point) {}
void QMSimulatedControl::mouseEntered(qm::Point) {}
void QMSimulatedControl::mouseExited(qm::Point) {}

std::shared_ptr<QMCanvas> QMSimulatedControl::stateCanvas(const QString &state) const
{
    return m_desk ? m_desk->specialCanvases().value(state) : nullptr;
}

qm::Size QMSimulatedControl::stateControlSize(const QString &state) const
{
    const auto canvas = stateCanvas(state);
    if (!canvas)
        return qm::Size(0, 0);
    // A canvas 136 wide gives 136 - 30 = 106; one narrower than 30 gives 0, not a negative width.
    return qm::Size(std::max(0.0, canvas->width() - 2 * kStateCanvasMargin),
                    std::max(0.0, canvas->height() - 2 * kStateCanvasMargin));
}

qm::Image QMSimulatedControl::stateImage(const QString &state, int mode) const
{
    const auto canvas = stateCanvas(state);
    const CanvasImageRenderer &renderer = canvasImageRenderer();
    if (!canvas || !renderer)
        return qm::Image();
    const qm::Size controlSize = stateControlSize(state);
    if (controlSize.width <= 0 || controlSize.height <= 0)
        return qm::Image();
    // Starting at (15, 15) leaves the margin out of the image, so subclasses can place the control
    // at (0, 0).
    const qm::Rect rect(kStateCanvasMargin, kStateCanvasMargin, controlSize.width, controlSize.height);
    return renderer(*canvas, rect, 1.0, mode);
}

qm::Size QMSimulatedControl::imageSize(const qm::Image &image)
{
    return qm::imagePointSize(image);
}

void QMSimulatedControl::drawImage(qm::DrawingContext &context, const qm::Image &image, const qm::Rect &rect)
{
    // Written as negated comparisons so that a NaN side is turned away too.
    if (image.isNull() || !(rect.size.width > 0) || !(rect.size.height > 0))
        return;
    // Saving the state keeps the blend mode from reaching whatever the host draws next.
    context.saveGState();
    context.setBlendMode(qm::BlendMode::SourceAtop);
    context.drawImage(rect, image);
    context.restoreGState();
}
