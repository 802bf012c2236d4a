#pragma once

#include <cstdint>
#include <memory>

#include "CanvasTestSupport.h"
#include "common/TestViewTransformer.h"
#include "platform/AffineTransform.h"
#include "platform/DrawingContext.h"

// The test view with a hovered guide; paths keep their line widths.
class CanvasViewTransformer : public TestViewTransformer {
public:
    CanvasViewTransformer() { scalesLineWidths = false; }
    QMMagnet *hovered = nullptr;
    QMMagnet *hoveredMagnet() const override { return hovered; }
};

// A canvas test with a transformer and a bitmap as large as the visible view.
class CanvasInterfaceTest : public CanvasTest {
protected:
    std::unique_ptr<qm::DrawingContext> bitmap() const
    {
        return qm::DrawingContext::makeBitmap(int(transformer.visible.size.width), int(transformer.visible.size.height));
    }
    // Premultiplied ARGB of the pixel covering view point (x, y), y counted up from the bottom.
    static uint32_t pixel(const qm::DrawingContext &c, double x, double y)
    {
        return c.pixelAt(int(x), c.pixelHeight() - 1 - int(y));
    }
    static int alpha(uint32_t argb) { return int(argb >> 24); }
    static int red(uint32_t argb) { return int((argb >> 16) & 0xff); }
    static int green(uint32_t argb) { return int((argb >> 8) & 0xff); }
    static int blue(uint32_t argb) { return int(argb & 0xff); }
    // Pixels with any coverage.
    static int paintedPixels(const qm::DrawingContext &c)
    {
        int count = 0;
        for (int y = 0; y < c.pixelHeight(); ++y)
            for (int x = 0; x < c.pixelWidth(); ++x)
                count += alpha(c.pixelAt(x, y)) != 0;
        return count;
    }
    void selectCanvas() { desk->setSelectedCanvases(QMDesk::CanvasSet({canvas})); }

    CanvasViewTransformer transformer;
};
