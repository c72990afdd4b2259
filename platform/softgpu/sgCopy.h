// Pixel copies and fills between surfaces, limited to a clip rectangle:
// each destination pixel is worked out from its own position alone, so a
// copy done in parts gives the same pixels as the copy done whole.
#pragma once

#include "sgTypes.h"

#include <cstdint>

namespace plat::softgpu {

// The overlap of two rectangles; false (out unspecified) when it is empty.
inline bool RectIntersection(const Rect& a, const Rect& b, Rect& out)
{
    out = {a.left > b.left ? a.left : b.left, a.top > b.top ? a.top : b.top, a.right < b.right ? a.right : b.right,
           a.bottom < b.bottom ? a.bottom : b.bottom};
    return out.left < out.right && out.top < out.bottom;
}

// 32-bit pixels with a pitch in pixels.
struct PixelPlane {
    uint32_t* bits = nullptr;
    int32_t pitch = 0;
};

// The rectangle sr of the source scaled onto dr of the destination (both
// inside their planes), only where dr meets the clip: nearest texel unless
// the filter is kFilterLinear; fix is OR-ed into every pixel written.
void StretchPixels(const uint32_t* source, int32_t sourcePitch, const Rect& sr, PixelPlane dest, const Rect& dr,
                   uint32_t filter, uint32_t fix, const Rect& clip);

// The area of the plane in one colour.
void FillArea(PixelPlane dest, const Rect& area, uint32_t colour);

}  // namespace plat::softgpu
