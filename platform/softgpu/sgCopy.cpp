/*
 * Scales a source rectangle onto a destination rectangle, or fills an area with one colour,
 * writing only where the destination meets the clip. StretchPixels picks one of three paths. When
 * both sizes match, each row is copied straight. Otherwise nearest-texel sampling uses a column
 * table computed once, or LinearSample blends four texels for every pixel. Every position is
 * counted from dr's corner, not from the clipped area, so clipping never moves a pixel. FillArea
 * does no clipping of its own.
 */
#include "sgCopy.h"

#include "sgRaster.h"

#include <algorithm>
#include <vector>

namespace plat::softgpu {

namespace {

// Bilinear sample of the source at destination pixel (x, y) of dr.
uint32_t LinearSample(const uint32_t* source, int32_t pitch, const Rect& sr, int32_t dw, int32_t dh, int32_t x,
                      int32_t y, uint32_t fix)
{
    // Maps a destination pixel centre to source texel space, clamps it to the texel grid and
    // blends the two neighbours in each direction. For example, sw 2 and dw 4 give fx -0.25 at x
    // 0, clamped to texel 0, and 0.25 at x 1, so texel 0 gets weight 0.75 and texel 1 gets 0.25.
    const int32_t sw = sr.Width(), sh = sr.Height();
    // Sample positions at destination pixel centres, in source texels.
    const double fx = (x + 0.5) * sw / dw - 0.5, fy = (y + 0.5) * sh / dh - 0.5;
    // Clamping keeps the edge texels whole, so nothing outside sr is ever read.
    const double cx = std::clamp(fx, 0.0, double(sw - 1)), cy = std::clamp(fy, 0.0, double(sh - 1));
    const int32_t x0 = int32_t(cx), y0 = int32_t(cy);
    // On the last row or column the neighbour is the texel itself, so the blend reduces to that
    // texel.
    const int32_t x1 = std::min(x0 + 1, sw - 1), y1 = std::min(y0 + 1, sh - 1);
    const double wx = cx - x0, wy = cy - y0;
    auto at = [&](int32_t px, int32_t py) { return source[int64_t(sr.top + py) * pitch + sr.left + px] | fix; };
    const uint32_t p[4] = {at(x0, y0), at(x1, y0), at(x0, y1), at(x1, y1)};
    uint32_t out = 0;
    // Each of the four 8-bit channels, alpha included, is blended on its own; the + 0.5 rounds to
    // nearest.
    for (int shift = 0; shift < 32; shift += 8) {
        const double top = ((p[0] >> shift) & 0xFF) * (1 - wx) + ((p[1] >> shift) & 0xFF) * wx;
        const double bottom = ((p[2] >> shift) & 0xFF) * (1 - wx) + ((p[3] >> shift) & 0xFF) * wx;
        out |= uint32_t(top * (1 - wy) + bottom * wy + 0.5) << shift;
    }
    return out;
}

}  // namespace

// sr and dr must lie inside their planes. Only the part of dr inside clip is written, and nothing
// happens when they do not overlap.
void StretchPixels(const uint32_t* source, int32_t sourcePitch, const Rect& sr, PixelPlane dest, const Rect& dr,
                   uint32_t filter, uint32_t fix, const Rect& clip)
{
    Rect area;
    if (!RectIntersection(dr, clip, area)) return;
    const int32_t sw = sr.Width(), sh = sr.Height(), dw = dr.Width(), dh = dr.Height();
    // x0 and x1 are the clipped columns, counted from dr.left.
    const int32_t x0 = area.left - dr.left, x1 = area.right - dr.left;
    auto destRow = [&](int32_t y) { return dest.bits + int64_t(dr.top + y) * dest.pitch + dr.left; };
    // With equal sizes every pixel maps one to one, so rows are copied with the same column offset
    // on both sides.
    if (sw == dw && sh == dh) {
        for (int32_t y = area.top - dr.top; y < area.bottom - dr.top; ++y)
            CopyPixels(destRow(y) + x0, source + int64_t(sr.top + y) * sourcePitch + sr.left + x0, x1 - x0, fix);
        return;
    }
    if (filter != kFilterLinear) {
        // Nearest texel: the column of each destination pixel is the same on
        // every row, so it is worked out once.
        std::vector<int32_t> columns(size_t(x1 - x0), 0);
        // Nearest texel is floor of (x + 0.5) * sw / dw. For example, sw 3 and dw 2 pick columns 0
        // (0.75) and 2 (2.25).
        for (int32_t x = x0; x < x1; ++x)
            columns[size_t(x - x0)] = sr.left + std::clamp(int32_t((x + 0.5) * sw / dw), 0, sw - 1);
        for (int32_t y = area.top - dr.top; y < area.bottom - dr.top; ++y) {
            // Rows use the same rule as columns, clamped into sr's height.
            const int32_t sy = std::clamp(int32_t((y + 0.5) * sh / dh), 0, sh - 1);
            const uint32_t* s = source + int64_t(sr.top + sy) * sourcePitch;
            uint32_t* d = destRow(y);
            for (int32_t x = x0; x < x1; ++x) d[x] = s[columns[size_t(x - x0)]] | fix;
        }
        return;
    }
    // The linear path samples every pixel on its own, with no shared tables.
    for (int32_t y = area.top - dr.top; y < area.bottom - dr.top; ++y) {
        uint32_t* d = destRow(y);
        for (int32_t x = x0; x < x1; ++x) d[x] = LinearSample(source, sourcePitch, sr, dw, dh, x, y, fix);
    }
}

// The area must already lie inside the plane; nothing is clipped here.
void FillArea(PixelPlane dest, const Rect& area, uint32_t colour)
{
    for (int32_t y = area.top; y < area.bottom; ++y)
        FillPixels(dest.bits + int64_t(y) * dest.pitch + area.left, area.Width(), colour);
}

}  // namespace plat::softgpu
