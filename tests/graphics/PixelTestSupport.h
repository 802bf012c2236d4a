#pragma once

#include <cstdint>

#include "platform/DrawingContext.h"

// The premultiplied ARGB word of the pixel covering view point (x, y) of a bitmap, y counted
// up from the bottom-left corner as view space is.
inline uint32_t pixelUp(const qm::DrawingContext &context, double x, double y)
{
    return context.pixelAt(int(x), context.pixelHeight() - 1 - int(y));
}

// The same pixel split into its components.
struct Pixel {
    int a, r, g, b;
};
inline Pixel pixelAt(const qm::DrawingContext &context, double x, double y)
{
    const uint32_t v = pixelUp(context, x, y);
    return {int(v >> 24), int((v >> 16) & 255), int((v >> 8) & 255), int(v & 255)};
}

// Whether nothing at all was drawn.
inline bool isBlank(const qm::DrawingContext &context)
{
    for (int y = 0; y < context.pixelHeight(); ++y)
        for (int x = 0; x < context.pixelWidth(); ++x)
            if (context.pixelAt(x, y))
                return false;
    return true;
}
