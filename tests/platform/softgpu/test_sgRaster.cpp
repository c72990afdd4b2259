#include "sgRaster.h"

#include <gtest/gtest.h>

#include <vector>

using namespace plat::softgpu;

namespace {

struct Canvas {
    std::vector<uint32_t> pixels = std::vector<uint32_t>(64 * 48, 0);
    std::vector<uint32_t> texels;
    RasterState st;

    Canvas(int32_t tw, int32_t th, bool linear)
    {
        for (int32_t i = 0; i < tw * th; ++i) texels.push_back(0xFF000000u | uint32_t(i * 2654435761u >> 8));
        st.target = pixels.data();
        st.targetPitch = 64;
        st.clip = {0, 0, 64, 48};
        st.texture = texels.data();
        st.texturePitch = tw;
        st.textureWidth = tw;
        st.textureHeight = th;
        st.linear = linear;
        st.addressU = st.addressV = kAddressClamp;
    }
};

ScreenVertex V(float x, float y, float u, float v, uint32_t c = 0xFFFFFFFF) { return {x, y, 0, 1, c, c, u, v}; }

// Bilinear sampling of texels (tw x th) onto target, 64 pixels a row.
RasterState BilinearState(std::vector<uint32_t>& target, const std::vector<uint32_t>& texels, int32_t tw,
                          int32_t th, uint32_t addressU, uint32_t addressV)
{
    RasterState st;
    st.target = target.data();
    st.targetPitch = 64;
    st.clip = {0, 0, 64, int32_t(target.size() / 64)};
    st.texture = texels.data();
    st.texturePitch = st.textureWidth = tw;
    st.textureHeight = th;
    st.linear = true;
    st.addressU = addressU;
    st.addressV = addressV;
    return st;
}

}  // namespace

TEST(SoftGpuRaster, QuadRoadAndTriangleRoadPickTheSameTexels)
{
    struct Case {
        float l, t, r, b, u0, v0, u1, v1;
        int32_t tw, th;
        bool linear;
    };
    const Case cases[] = {
        {9.5f, 4.5f, 25.5f, 20.5f, 0, 0, 1, 1, 16, 16, false},        // one texel per pixel
        {9.5f, 4.5f, 41.5f, 36.5f, 0, 0, 1, 1, 16, 16, false},        // magnified twice
        {9.5f, 4.5f, 25.5f, 36.5f, 0, 0, 1, 1, 16, 16, false},        // one to one across, stretched down
        {9.5f, 4.5f, 17.5f, 12.5f, 0.5f, 0.25f, 1, 0.75f, 16, 16, false},  // a piece of the texture, one to one
        {2.5f, 1.5f, 14.5f, 13.5f, 0, 0, 1, 1, 16, 16, false},        // minified to 0.75
        {30.5f, 3.5f, 10.5f, 23.5f, 0, 0, 1, 1, 20, 20, false},       // mirrored
        {3.25f, 2.75f, 40.6f, 30.1f, 0.1f, 0.2f, 0.9f, 0.7f, 13, 7, false},
        {9.5f, 4.5f, 25.5f, 20.5f, 0, 0, 1, 1, 16, 16, true},         // bilinear on centres
        {2.5f, 1.5f, 50.5f, 40.5f, 0, 0, 1, 1, 16, 16, true},         // bilinear, magnified
    };
    for (const Case& c : cases) {
        Canvas quad(c.tw, c.th, c.linear), tris(c.tw, c.th, c.linear);
        ScreenVertex tl = V(c.l, c.t, c.u0, c.v0), tr = V(c.r, c.t, c.u1, c.v0);
        ScreenVertex br = V(c.r, c.b, c.u1, c.v1), bl = V(c.l, c.b, c.u0, c.v1);
        Rasterizer fast(quad.st);
        ASSERT_TRUE(fast.AlignedQuad(tl, tr, br, bl));
        Rasterizer slow(tris.st);
        slow.Triangle(tl, tr, br);
        slow.Triangle(tl, br, bl);
        int32_t differ = 0, drawn = 0;
        for (size_t i = 0; i < quad.pixels.size(); ++i) {
            drawn += quad.pixels[i] != 0;
            if (c.linear) {
                for (int shift = 0; shift < 32; shift += 8)
                    differ += std::abs(int32_t((quad.pixels[i] >> shift) & 0xFF) -
                                       int32_t((tris.pixels[i] >> shift) & 0xFF)) > 2;
            } else {
                differ += quad.pixels[i] != tris.pixels[i];
            }
        }
        EXPECT_EQ(0, differ) << c.l << "," << c.t << " linear " << c.linear;
        EXPECT_GE(drawn, 64);
    }
}

TEST(SoftGpuRaster, QuadRoadTakesOnlyAxisAlignedFlatQuads)
{
    Canvas c(4, 4, false);
    Rasterizer r(c.st);
    EXPECT_FALSE(r.AlignedQuad(V(0, 0, 0, 0), V(10, 1, 1, 0), V(10, 10, 1, 1), V(0, 10, 0, 1)));  // tilted
    EXPECT_FALSE(r.AlignedQuad(V(0, 0, 0, 0), V(10, 0, 1, 0), V(10, 10, 1, 1), V(0, 10, 0, 1, 0xFF000000)));
    EXPECT_FALSE(r.AlignedQuad(V(0, 0, 0, 0), V(10, 0, 1, 0.5f), V(10, 10, 1, 1), V(0, 10, 0, 1)));  // skewed texture
    for (uint32_t p : c.pixels) ASSERT_EQ(0u, p);
    // Degenerate or unusable corners: accepted, nothing drawn.
    EXPECT_TRUE(r.AlignedQuad(V(5, 5, 0, 0), V(5, 5, 1, 0), V(5, 9, 1, 1), V(5, 9, 0, 1)));
    const float huge = 1e30f;
    EXPECT_TRUE(r.AlignedQuad(V(-huge, 0, 0, 0), V(huge, 0, 1, 0), V(huge, 9, 1, 1), V(-huge, 9, 0, 1)));
    r.Triangle(V(-huge, 0, 0, 0), V(huge, 0, 1, 0), V(0, huge, 1, 1));
    for (uint32_t p : c.pixels) ASSERT_EQ(0u, p);
}

TEST(SoftGpuRaster, BlendingAgreesAcrossEveryRowLength)
{
    // Rows of 1 to 40 pixels reach the eight- and four-pixel steps and the
    // single-pixel tail; all of them must give the exact per-channel result,
    // with the alpha kept opaque on a target without alpha.
    for (bool opaque : {false, true})
    for (int32_t n = 1; n <= 40; ++n) {
        std::vector<uint32_t> target(64, 0xFF204060u), texels;
        for (int32_t i = 0; i < 64; ++i) texels.push_back(uint32_t(i * 4) << 24 | uint32_t(i * 0x030507));
        RasterState st;
        st.target = target.data();
        st.targetPitch = 64;
        st.clip = {0, 0, 64, 1};
        st.texture = texels.data();
        st.texturePitch = st.textureWidth = 64;
        st.textureHeight = 1;
        st.blend = true;
        st.srcBlend = st.srcBlendAlpha = kBlendSrcAlpha;
        st.destBlend = st.destBlendAlpha = kBlendInvSrcAlpha;
        st.opaqueTarget = opaque;
        Rasterizer r(st);
        ASSERT_TRUE(r.AlignedQuad(V(-0.5f, -0.5f, 0, 0), V(n - 0.5f, -0.5f, n / 64.0f, 0),
                                  V(n - 0.5f, 0.5f, n / 64.0f, 1), V(-0.5f, 0.5f, 0, 1)));
        for (int32_t x = 0; x < 64; ++x) {
            uint32_t expected = 0xFF204060u;
            if (x < n) {
                uint32_t s = texels[size_t(x)], a = s >> 24;
                expected = 0;
                for (int shift = 0; shift < 32; shift += 8) {
                    uint32_t t = ((s >> shift) & 0xFF) * a + ((0xFF204060u >> shift) & 0xFF) * (255 - a) + 128;
                    expected |= ((t + (t >> 8)) >> 8) << shift;
                }
                if (opaque && a != 0) expected |= 0xFF000000u;
            }
            ASSERT_EQ(expected, target[size_t(x)]) << "row of " << n << " at " << x;
        }
    }
}

// The per-pixel rule every vector road must reproduce bit for bit: opaque
// texels replace, fully transparent ones leave the destination alone, the
// rest blend and, on a target without alpha, come out opaque.
uint32_t BlendRule(uint32_t s, uint32_t d, bool opaqueTarget)
{
    const uint32_t a = s >> 24;
    if (a == 255) return s;
    if (a == 0) return d;
    uint32_t r = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        uint32_t t = ((s >> shift) & 0xFF) * a + ((d >> shift) & 0xFF) * (255 - a) + 128;
        r |= ((t + (t >> 8)) >> 8) << shift;
    }
    return opaqueTarget ? r | 0xFF000000u : r;
}

// Texels in runs that straddle the four- and eight-pixel steps: opaque,
// fully transparent and partly transparent runs, then every alpha mixed.
std::vector<uint32_t> MixedAlphaTexels()
{
    std::vector<uint32_t> texels;
    for (uint32_t i = 0; i < 64; ++i) {
        const uint32_t run = (i / 5) % 3, alpha = i >= 45 ? i * 37 % 256 : run == 0 ? 255 : run == 1 ? 0 : 96 + i;
        texels.push_back(alpha << 24 | (i * 0x0B0D11u & 0xFFFFFF));
    }
    return texels;
}

// A row of 80 destinations with varied alpha (a target without alpha may hold any).
std::vector<uint32_t> VariedDestinations()
{
    std::vector<uint32_t> row;
    for (uint32_t i = 0; i < 80; ++i) row.push_back((i * 53 % 256) << 24 | (0x204060u + i * 0x010203u));
    return row;
}

// The 64-texel row drawn onto the one-row target, copied or blended over.
RasterState OneRowState(std::vector<uint32_t>& target, const std::vector<uint32_t>& texels, bool blend, bool opaque)
{
    RasterState st;
    st.target = target.data();
    st.targetPitch = 80;
    st.clip = {0, 0, 80, 1};
    st.texture = texels.data();
    st.texturePitch = st.textureWidth = 64;
    st.textureHeight = 1;
    st.blend = blend;
    st.srcBlend = st.srcBlendAlpha = kBlendSrcAlpha;
    st.destBlend = st.destBlendAlpha = kBlendInvSrcAlpha;
    st.opaqueTarget = opaque;
    return st;
}

TEST(SoftGpuRaster, BlendingFollowsThePixelRuleOnEveryVectorWidth)
{
    const std::vector<uint32_t> texels = MixedAlphaTexels(), original = VariedDestinations();
    std::vector<bool> widths = {false};
    if (UseWideVectors(true)) widths.push_back(true);
    for (bool wide : widths)
    for (bool opaque : {false, true})
    for (int32_t start : {0, 3})
    for (int32_t n = 1; n <= 64; ++n) {
        UseWideVectors(wide);
        std::vector<uint32_t> target = original;
        Rasterizer r(OneRowState(target, texels, true, opaque));
        const float l = start - 0.5f, right = start + n - 0.5f;
        ASSERT_TRUE(r.AlignedQuad(V(l, -0.5f, 0, 0), V(right, -0.5f, n / 64.0f, 0), V(right, 0.5f, n / 64.0f, 1),
                                  V(l, 0.5f, 0, 1)));
        for (int32_t x = 0; x < 80; ++x) {
            const bool inside = x >= start && x < start + n;
            const uint32_t d = original[size_t(x)];
            const uint32_t expected = inside ? BlendRule(texels[size_t(x - start)], d, opaque) : d;
            ASSERT_EQ(expected, target[size_t(x)])
                << (wide ? "AVX2" : "SSE2") << " row of " << n << " from " << start << " at " << x;
        }
    }
    UseWideVectors(true);
}

TEST(SoftGpuRaster, TintedAndMagnifiedRowsFollowThePixelRuleOnEveryVectorWidth)
{
    // Point-sampled rows one texel a pixel or magnified twice, white or under
    // a colour, copied or blended, onto targets with and without alpha: each
    // pixel is its texel tinted (rounded per channel), then written by the rule.
    const std::vector<uint32_t> texels = MixedAlphaTexels(), original = VariedDestinations();
    auto tint = [](uint32_t p, uint32_t c) {
        uint32_t r = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            const uint32_t t = ((p >> shift) & 0xFF) * ((c >> shift) & 0xFF) + 128;
            r |= ((t + (t >> 8)) >> 8) << shift;
        }
        return r;
    };
    std::vector<bool> widths = {false};
    if (UseWideVectors(true)) widths.push_back(true);
    for (bool wide : widths)
    for (bool blend : {false, true})
    for (bool opaque : {false, true})
    for (uint32_t colour : {0xFFFFFFFFu, 0xC080FF40u, 0x00FFFFFFu})
    for (int32_t magnify : {1, 2})
    for (int32_t n = 1; n <= 40; ++n) {
        UseWideVectors(wide);
        std::vector<uint32_t> target = original;
        Rasterizer r(OneRowState(target, texels, blend, opaque));
        const int32_t start = 3;
        const float l = start - 0.5f, right = start + n - 0.5f, u1 = float(n) / float(magnify) / 64.0f;
        ASSERT_TRUE(r.AlignedQuad(V(l, -0.5f, 0, 0, colour), V(right, -0.5f, u1, 0, colour),
                                  V(right, 0.5f, u1, 1, colour), V(l, 0.5f, 0, 1, colour)));
        for (int32_t x = 0; x < 80; ++x) {
            const uint32_t d = original[size_t(x)];
            uint32_t expected = d;
            if (x >= start && x < start + n) {
                const uint32_t s = tint(texels[size_t((x - start) / magnify)], colour);
                expected = blend ? BlendRule(s, d, opaque) : s | (opaque ? 0xFF000000u : 0u);
            }
            ASSERT_EQ(expected, target[size_t(x)]) << (wide ? "AVX2" : "SSE2") << (blend ? " blend" : " copy")
                                                   << " colour " << std::hex << colour << std::dec << " x"
                                                   << magnify << " row of " << n << " at " << x;
        }
    }
    UseWideVectors(true);
}

TEST(SoftGpuRaster, FarTextureCoordinatesRepeatOrClampWithoutOverflow)
{
    for (uint32_t mode : {kAddressWrap, kAddressMirror}) {
        Canvas near(4, 4, false), far(4, 4, false);
        near.st.addressU = near.st.addressV = far.st.addressU = far.st.addressV = mode;
        Rasterizer a(near.st), b(far.st);
        a.AlignedQuad(V(-0.5f, -0.5f, 0, 0), V(7.5f, -0.5f, 2, 0), V(7.5f, 7.5f, 2, 2), V(-0.5f, 7.5f, 0, 2));
        b.AlignedQuad(V(-0.5f, -0.5f, 1000, 2000), V(7.5f, -0.5f, 1002, 2000), V(7.5f, 7.5f, 1002, 2002),
                      V(-0.5f, 7.5f, 1000, 2002));
        // The triangle road too, with a gradient so that it does not take the quad road.
        b.Triangle(V(20, 20, 3000, 3000), V(40, 20, 3005, 3000, 0xFFFFFFFE), V(20, 40, 3000, 3005));
        for (int32_t y = 0; y < 8; ++y)
            for (int32_t x = 0; x < 8; ++x) ASSERT_EQ(near.pixels[size_t(y * 64 + x)], far.pixels[size_t(y * 64 + x)]);
        EXPECT_NE(0u, far.pixels[size_t(25 * 64 + 25)]);
    }
    Canvas huge(4, 4, true);  // bilinear, clamped, coordinates beyond any fixed-point range
    Rasterizer r(huge.st);
    r.AlignedQuad(V(0, 0, -1e30f, 1e30f), V(8, 0, 1e30f, 1e30f), V(8, 8, 1e30f, -1e30f), V(0, 8, -1e30f, -1e30f));
    r.Triangle(V(10, 10, 0, 0, 0xFF000000), V(10.001f, 40, 1e20f, 0), V(10.002f, 10, 0, 1e20f));
    EXPECT_NE(0u, huge.pixels[3 * 64 + 3]);
}

TEST(SoftGpuRaster, BilinearRowsAgreeOnEveryVectorWidth)
{
    // Bilinear rows of widths around the four- and eight-pixel steps, at
    // scales and texel offsets that make the row begin and end at the
    // texture's edges (clamped taps) or inside it, with a vertical mix.
    if (!UseWideVectors(true)) GTEST_SKIP() << "no AVX2 here";
    struct Scale {
        double texelsPerPixel, firstTexel, texelsAfter = 8;  // texels past the row's end
    };
    const Scale scales[] = {{0.75, 0},     {0.75, 0.3},        {1.37, -0.6}, {0.5, 2.2}, {2.0, 0.9},
                            {0.33, 5.0},   {1.0, 0.25},        {0.999, 0.1}, {0.75, 0.3, 0.4},
                            {0.6, 0, 1.1}};
    constexpr int32_t kTarget = 310;
    for (int32_t width : {1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 31, 100, 252, 300})
    for (const Scale& sc : scales)
    for (float top : {0.0f, 0.4f}) {
        const int32_t tw = int32_t(sc.firstTexel + width * sc.texelsPerPixel + sc.texelsAfter), th = 3;
        std::vector<uint32_t> texels;
        for (int32_t i = 0; i < tw * th; ++i) texels.push_back(uint32_t(i + 1) * 2654435761u);
        std::vector<uint32_t> rows[2];
        for (bool wide : {false, true}) {
            UseWideVectors(wide);
            std::vector<uint32_t>& target = rows[wide];
            target.assign(kTarget * 2, 0x11223344u);
            RasterState st;
            st.target = target.data();
            st.targetPitch = kTarget;
            st.clip = {0, 0, kTarget, 2};
            st.texture = texels.data();
            st.texturePitch = st.textureWidth = tw;
            st.textureHeight = th;
            st.linear = true;
            st.addressU = st.addressV = kAddressClamp;
            Rasterizer r(st);
            const float u0 = float(sc.firstTexel / tw), u1 = float((sc.firstTexel + width * sc.texelsPerPixel) / tw);
            const float v0 = top / th, v1 = (top + 2.2f) / th;
            ASSERT_TRUE(r.AlignedQuad(V(2.5f, -0.5f, u0, v0), V(2.5f + width, -0.5f, u1, v0),
                                      V(2.5f + width, 1.5f, u1, v1), V(2.5f, 1.5f, u0, v1)));
        }
        for (size_t x = 0; x < rows[0].size(); ++x)
            ASSERT_EQ(rows[0][x], rows[1][x]) << "row of " << width << " at " << sc.texelsPerPixel << " from "
                                              << sc.firstTexel << ", v " << top << ": pixel " << x;
        ASSERT_NE(0x11223344u, rows[0][3]);
    }
    UseWideVectors(true);
}

TEST(SoftGpuRaster, BilinearRowsPastTheTopAndBottomTakeTheAddressModesRows)
{
    // A quad sampling above and below a two-row texture draws as the same
    // quad on a four-row copy whose outer rows hold what the address mode
    // repeats there, where every tap lies inside.
    constexpr int32_t tw = 37;
    std::vector<uint32_t> inner;
    for (int32_t i = 0; i < tw * 2; ++i) inner.push_back(uint32_t(i + 1) * 2654435761u);
    struct Mode {
        uint32_t mode;
        int above, below;  // the inner row seen past each edge
    };
    const Mode modes[] = {{kAddressClamp, 0, 1}, {kAddressWrap, 1, 0}, {kAddressMirror, 0, 1}};
    auto draw = [](const std::vector<uint32_t>& texels, int32_t th, float vTop, uint32_t modeV, double scale) {
        std::vector<uint32_t> target(64 * 6, 0x11223344u);
        Rasterizer r(BilinearState(target, texels, tw, th, kAddressClamp, modeV));
        // Six pixel rows, half a texel row each: exact in binary for both heights.
        const float u0 = 0.3f / tw, u1 = float((0.3 + 40 * scale) / tw), v0 = vTop / th, v1 = (vTop + 3) / th;
        EXPECT_TRUE(r.AlignedQuad(V(2.5f, -0.5f, u0, v0), V(42.5f, -0.5f, u1, v0), V(42.5f, 5.5f, u1, v1),
                                  V(2.5f, 5.5f, u0, v1)));
        return target;
    };
    for (const Mode& m : modes)
    for (double scale : {0.75, 1.6})
    for (bool wide : {false, true}) {
        std::vector<uint32_t> padded;
        for (int r : {m.above, 0, 1, m.below}) padded.insert(padded.end(), &inner[r * tw], &inner[r * tw] + tw);
        UseWideVectors(wide);
        EXPECT_EQ(draw(padded, 4, 0.5f, m.mode, scale), draw(inner, 2, -0.5f, m.mode, scale))
            << "mode " << m.mode << ", " << scale << " texels a pixel, wide " << wide;
    }
    UseWideVectors(true);
}

TEST(SoftGpuRaster, BilinearRowsPastTheLeftAndRightTakeTheAddressModesColumns)
{
    // A quad enlarging a two-column texture, its taps one column past either
    // edge, draws as the same quad on a four-column copy whose outer columns
    // hold what the address mode repeats there, where every tap lies inside.
    constexpr int32_t th = 2;
    const uint32_t inner[th][2] = {{0xFF102030u, 0x80C0B0A0u}, {0x40FFEE11u, 0xFF00FF00u}};
    struct Mode {
        uint32_t mode;
        int left, right;  // the inner column seen past each edge
    };
    const Mode modes[] = {{kAddressClamp, 0, 1}, {kAddressWrap, 1, 0}, {kAddressMirror, 0, 1}};
    auto draw = [](const std::vector<uint32_t>& texels, int32_t tw, float uLeft, uint32_t modeU) {
        std::vector<uint32_t> target(64 * 2, 0x11223344u);
        Rasterizer r(BilinearState(target, texels, tw, th, modeU, kAddressClamp));
        // 40 pixels over 2.75 texels, from 0.375 left of the texture's edge:
        // exact in binary for both widths.
        const float u0 = uLeft / tw, u1 = (uLeft + 2.75f) / tw, v0 = 0.5f / th, v1 = 1.5f / th;
        EXPECT_TRUE(r.AlignedQuad(V(2.5f, -0.5f, u0, v0), V(42.5f, -0.5f, u1, v0), V(42.5f, 1.5f, u1, v1),
                                  V(2.5f, 1.5f, u0, v1)));
        return target;
    };
    for (const Mode& m : modes)
    for (bool wide : {false, true}) {
        std::vector<uint32_t> texels, padded;
        for (int32_t y = 0; y < th; ++y) {
            texels.insert(texels.end(), {inner[y][0], inner[y][1]});
            padded.insert(padded.end(), {inner[y][m.left], inner[y][0], inner[y][1], inner[y][m.right]});
        }
        UseWideVectors(wide);
        const std::vector<uint32_t> expected = draw(padded, 4, 0.625f, kAddressClamp);
        EXPECT_EQ(expected, draw(texels, 2, -0.375f, m.mode)) << "mode " << m.mode << ", wide " << wide;
        ASSERT_NE(expected[2], expected[41]);  // the edges were drawn, and differ
    }
    UseWideVectors(true);
}

TEST(SoftGpuRaster, ScaledAndTintedQuadsMatchTheTriangleRoad)
{
    // Point-sampled quads drawn a whole row at a time must pick the texels and
    // colours the span road picks: scaled up and down, mirrored, tinted,
    // blended over a varied target, reaching past the texture in every
    // address mode, at widths around the four- and eight-pixel steps.
    // Texels: runs of opaque, clear and partly clear pixels, then every alpha.
    constexpr int32_t kW = 64, kH = 40;
    struct Case {
        float l, t, r, b, u0, v0, u1, v1;
        int32_t tw, th;
        uint32_t address, colour;
        bool blend;
        uint32_t addressV = 0;  // 0: as across
    };
    const Case cases[] = {
        {3.5f, 2.5f, 14.5f, 19.5f, 0, 0, 1, 1, 16, 16, kAddressClamp, 0xFFFFFFFF, true},   // 11 across from 16
        {3.5f, 2.5f, 44.5f, 30.5f, 0, 0, 1, 1, 13, 9, kAddressClamp, 0xB0000000, true},    // up, tinted black
        {2.25f, 1.75f, 61.4f, 37.1f, 0.1f, 0.2f, 0.9f, 0.7f, 23, 11, kAddressClamp, 0x80FF8040, true},
        {40.5f, 3.5f, 1.5f, 33.5f, 0, 0, 1, 1, 20, 20, kAddressClamp, 0xFFFFFFFF, true},   // mirrored across
        {0.5f, 0.5f, 17.5f, 17.5f, 0, 0, 1, 1, 17, 17, kAddressClamp, 0xFF000000, true},   // one to one, tinted
        {5.5f, 4.5f, 12.5f, 21.5f, 0.25f, 0, 0.75f, 1, 16, 16, kAddressClamp, 0x7FFFFFFF, false},
        {0.5f, 0.5f, 50.5f, 30.5f, -1.3f, -0.6f, 2.2f, 1.7f, 16, 8, kAddressWrap, 0xFFFFFFFF, true},
        {0.5f, 0.5f, 50.5f, 30.5f, -1.3f, -0.6f, 2.2f, 1.7f, 12, 7, kAddressWrap, 0xC0A0FF20, true},
        {0.5f, 0.5f, 50.5f, 30.5f, -1.3f, -0.6f, 2.2f, 1.7f, 12, 7, kAddressMirror, 0xFFFFFFFF, false},
        {0.5f, 0.5f, 50.5f, 30.5f, -1.3f, -0.6f, 2.2f, 1.7f, 12, 7, kAddressClamp, 0x40FFFFFF, true},
        {-6.5f, -3.5f, 70.5f, 45.5f, 0, 0, 1, 1, 31, 29, kAddressClamp, 0xFFFFFFFF, true},  // beyond the clip
        {0.5f, 0.5f, 50.5f, 30.5f, -1.3f, -0.6f, 2.2f, 1.7f, 12, 8, kAddressWrap, 0xFFFFFFFF, true, kAddressMirror},
        {0.5f, 0.5f, 50.5f, 30.5f, -1.3f, -0.6f, 2.2f, 1.7f, 16, 7, kAddressClamp, 0xFF30FF30, true, kAddressWrap},
    };
    std::vector<bool> widths = {false};
    if (UseWideVectors(true)) widths.push_back(true);
    for (bool wide : widths)
    for (bool opaque : {false, true})
    for (const Case& c : cases) {
        std::vector<uint32_t> texels;
        for (int32_t i = 0; i < c.tw * c.th; ++i) {
            const uint32_t run = uint32_t(i / 5) % 4;
            const uint32_t alpha = i >= c.tw * c.th / 2 ? uint32_t(i) * 37 % 256 : run == 0 || run == 3 ? 255
                                                                                    : run == 1 ? 0 : 40 + i % 200;
            texels.push_back(alpha << 24 | (uint32_t(i) * 2654435761u >> 8));
        }
        std::vector<uint32_t> original;
        for (int32_t i = 0; i < kW * kH; ++i) original.push_back(uint32_t(i * 53 % 256) << 24 | uint32_t(i) * 0x010203u);
        auto draw = [&](bool quad) {
            UseWideVectors(wide);
            std::vector<uint32_t> target = original;
            RasterState st;
            st.target = target.data();
            st.targetPitch = kW;
            st.clip = {0, 0, kW, kH};
            st.texture = texels.data();
            st.texturePitch = st.textureWidth = c.tw;
            st.textureHeight = c.th;
            st.addressU = c.address;
            st.addressV = c.addressV ? c.addressV : c.address;
            st.blend = c.blend;
            st.srcBlend = st.srcBlendAlpha = kBlendSrcAlpha;
            st.destBlend = st.destBlendAlpha = kBlendInvSrcAlpha;
            st.opaqueTarget = opaque;
            Rasterizer r(st);
            const ScreenVertex tl = V(c.l, c.t, c.u0, c.v0, c.colour), tr = V(c.r, c.t, c.u1, c.v0, c.colour);
            const ScreenVertex br = V(c.r, c.b, c.u1, c.v1, c.colour), bl = V(c.l, c.b, c.u0, c.v1, c.colour);
            if (quad) {
                EXPECT_TRUE(r.AlignedQuad(tl, tr, br, bl));
            } else {
                r.Triangle(tl, tr, br);
                r.Triangle(tl, br, bl);
            }
            return target;
        };
        const std::vector<uint32_t> rows = draw(true), spans = draw(false);
        int32_t changed = 0;
        for (size_t i = 0; i < rows.size(); ++i) {
            changed += rows[i] != original[i];
            ASSERT_EQ(spans[i], rows[i]) << (wide ? "AVX2" : "SSE2") << " quad at " << c.l << "," << c.t << " of "
                                         << c.tw << "x" << c.th << " colour " << std::hex << c.colour << std::dec
                                         << " opaque " << opaque << ": pixel " << i % kW << "," << i / kW;
        }
        EXPECT_GE(changed, 40);
    }
    UseWideVectors(true);
}

TEST(SoftGpuRaster, FillsCoverExactlyTheirPixels)
{
    // Rows of 0 to 40 pixels from every start within a vector step: each
    // pixel of the row takes the colour, its neighbours keep theirs.
    for (int32_t start = 0; start < 4; ++start)
    for (int32_t n = 0; n <= 40; ++n) {
        std::vector<uint32_t> row(48, 0x01020304u);
        FillPixels(row.data() + start, n, 0xFF8040C0u);
        for (int32_t x = 0; x < 48; ++x)
            ASSERT_EQ(x >= start && x < start + n ? 0xFF8040C0u : 0x01020304u, row[size_t(x)])
                << "row of " << n << " from " << start << " at " << x;
    }
}

namespace {

// A draw for ADrawInPartsWritesWhatTheWholeDrawWrites, and the parts it is
// asked for in.
struct PartedDraw {
    bool linear = false, quad = true, blend = false;
    uint32_t address = kAddressClamp;
    ScreenVertex tl, tr, br, bl;
    int32_t partWidth = 13, partHeight = 7;
};

// The draw whole and in parts on two canvases; the first pixel that differs
// (-1 for none).
int32_t FirstDifference(const PartedDraw& d)
{
    Canvas whole(16, 16, d.linear), parts(16, 16, d.linear);
    for (Canvas* canvas : {&whole, &parts}) {
        for (size_t i = 0; i < canvas->pixels.size(); ++i) canvas->pixels[i] = 0xFF102030u + uint32_t(i * 77);
        canvas->st.addressU = canvas->st.addressV = d.address;
        canvas->st.blend = d.blend;
        canvas->st.srcBlend = canvas->st.srcBlendAlpha = kBlendSrcAlpha;
        canvas->st.destBlend = canvas->st.destBlendAlpha = kBlendInvSrcAlpha;
    }
    auto draw = [&](const RasterState& st) {
        Rasterizer raster(st);
        if (!d.quad || !raster.AlignedQuad(d.tl, d.tr, d.br, d.bl)) {
            raster.Triangle(d.tl, d.tr, d.br);
            raster.Triangle(d.tl, d.br, d.bl);
        }
    };
    draw(whole.st);
    for (int32_t y = 0; y < 48; y += d.partHeight)
        for (int32_t x = 0; x < 64; x += d.partWidth) {
            RasterState part = parts.st;
            part.clip = {x, y, std::min(x + d.partWidth, 64), std::min(y + d.partHeight, 48)};
            draw(part);
        }
    for (size_t i = 0; i < whole.pixels.size(); ++i)
        if (whole.pixels[i] != parts.pixels[i]) return int32_t(i);
    return -1;
}

}  // namespace

// A draw asked for in parts (the tiles change detection replays) writes in
// each part exactly what the whole draw writes there: quads and triangles,
// point and bilinear, every address mode, Gouraud, blended or not, on both
// vector widths, with parts whose edges fall anywhere inside spans. Values
// taken afresh at a part's edge would differ from the stepped ones in their
// last bits: now and then a colour step, or a bilinear weight where a
// sample falls on a texel's edge.
TEST(SoftGpuRaster, ADrawInPartsWritesWhatTheWholeDrawWrites)
{
    // A third of a texel a pixel each way: stepped four times from the
    // quad's first pixel, a sample falls exactly on a texel's edge, which a
    // part starting there would take afresh a hair further on.
    PartedDraw third;
    third.linear = true;
    third.tl = V(-0.5f, -0.5f, 0, 0);
    third.tr = V(47.5f, -0.5f, 1, 0);
    third.br = V(47.5f, 35.5f, 1, 0.75f);
    third.bl = V(-0.5f, 35.5f, 0, 0.75f);
    third.partWidth = third.partHeight = 4;
    std::vector<PartedDraw> draws = {third};
    uint32_t seed = 12345;
    auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    auto real = [&](float lo, float hi) { return lo + (hi - lo) * float(next() >> 8) / float(1 << 24); };
    const uint32_t modes[] = {kAddressWrap, kAddressClamp, kAddressMirror};
    for (int32_t n = 0; n < 400; ++n) {
        PartedDraw d;
        d.linear = next() % 2;
        d.quad = next() % 2;
        d.blend = next() % 2;
        d.address = modes[next() % 3];
        const bool gouraud = !d.quad && next() % 4 != 0;
        const float l = real(-20, 40), t = real(-15, 30), r = l + real(1, 80), b = t + real(1, 60);
        const float u0 = real(-2, 2), v0 = real(-2, 2), u1 = u0 + real(-4, 4), v1 = v0 + real(-4, 4);
        const uint32_t c1 = next() | 0x40000000u, c2 = gouraud ? next() : c1, c3 = gouraud ? next() : c1;
        d.tl = V(l, t, u0, v0, c1);
        d.tr = V(r, t + (d.quad ? 0 : real(-9, 9)), u1, v0, c2);
        d.br = V(r, b, u1, v1, c3);
        d.bl = V(l, b, u0, v1, c1);
        d.partWidth = 3 + int32_t(next() % 20);
        d.partHeight = 3 + int32_t(next() % 12);
        draws.push_back(d);
    }
    for (const bool wide : {true, false}) {
        UseWideVectors(wide);
        for (size_t n = 0; n < draws.size(); ++n) {
            const int32_t at = FirstDifference(draws[n]);
            EXPECT_EQ(-1, at) << "draw " << n << (wide ? ", wide" : ", narrow") << ": pixel " << at % 64 << ","
                              << at / 64;
        }
    }
    UseWideVectors(true);
}
