/*
 * Tests textures end to end: loading them from PNG bytes or files, drawing them whole, in parts,
 * nine-sliced, scaled and rotated, reading and writing their pixels, resampling, using them as
 * render targets and saving them. Each test builds its source through Make, which paints an image
 * pixel by pixel from a callback, encodes it as PNG and loads it. Draws run inside the fixture's
 * Frame callback and are checked afterwards with BackPixel, where the undrawn back buffer reads
 * opaque black. Pixel access is always wrapped in Lock and Unlock on the texture's PixelData. A
 * render target is selected with SetRenderTarget and must be released with
 * SetRenderTarget(nullptr) before it is drawn from.
 */
#include "qz7texture.h"

#include <cmath>
#include <csignal>
#include <filesystem>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "mediatestutil.h"
#include "testutil.h"

namespace im = plat::imaging;

namespace {

// Fixture that adds a helper for building textures from generated images on top of the shared
// video fixture.
class TextureTest : public mediatest::VideoFixture {
protected:
    // A texture from an image whose pixel (x, y) is given by the function.
    std::unique_ptr<TQZTexture> Make(int32_t w, int32_t h, const std::function<uint32_t(int, int)>& px,
                                     TQZColour key = 0)
    {
        // Make paints each pixel from the callback, encodes the image with the fixture's Png
        // helper and loads the bytes as a texture that uses the given colour key. EXPECT_TRUE
        // reports a failed Allocate without stopping the test, so the caller's own ASSERT_TRUE on
        // the result is what halts it.
        im::Image img;
        EXPECT_TRUE(img.Allocate(w, h));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) img.SetPixel(x, y, px(x, y));
        std::vector<uint8_t> png = Png(img);
        return TQZTexture::CreateFromMemory(png.data(), int32_t(png.size()), key);
    }
};

// Quadrants: red top-left, green top-right, blue bottom-left, white bottom-right.
uint32_t Quadrants(int x, int y, int w, int h)
{
    // The index is 2 for the bottom half plus 1 for the right half. On a 4 x 4 image, pixel (3, 1)
    // gives 0 * 2 + 1 = 1, which is green.
    static const uint32_t c[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
    return c[(y >= h / 2) * 2 + (x >= w / 2)];
}

// EXPECT_FLOAT_EQ allows a few units in the last place, so computed coordinates such as 0.1f need
// not match bit for bit.
void ExpectCoords(const TQZRectF& got, const TQZRectF& want)
{
    EXPECT_FLOAT_EQ(want.left, got.left);
    EXPECT_FLOAT_EQ(want.top, got.top);
    EXPECT_FLOAT_EQ(want.right, got.right);
    EXPECT_FLOAT_EQ(want.bottom, got.bottom);
}

}  // namespace

TEST_F(TextureTest, SourceRectanglesBecomeTextureCoordinates)
{
    auto t = Make(100, 50, [](int, int) { return 0xFF000000u; });
    ASSERT_TRUE(t);
    // Coordinates are pixel edges divided by the texture size: 10 / 100 = 0.1 and 10 / 50 = 0.2
    // for the top-left, 20 / 100 = 0.2 and 20 / 50 = 0.4 for the bottom-right.
    ExpectCoords(t->TextureCoords({10, 10, 20, 20}), {0.1f, 0.2f, 0.2f, 0.4f});

    auto big = Make(256, 256, [](int, int) { return 0xFF000000u; });
    // A subrect draws from its parent's device texture. Its coordinates come from the parent's 256
    // x 256 size: 64 / 256 = 0.25 and 128 / 256 = 0.5.
    TQZTextureSubrect sub(big.get(), {64, 0, 128, 64});
    EXPECT_EQ(64, sub.GetWidth());
    EXPECT_EQ(64, sub.GetHeight());
    EXPECT_EQ(big->DeviceTexture(), sub.DeviceTexture());
    ExpectCoords(sub.TextureCoords(sub.GetRect()), {0.25f, 0.0f, 0.5f, 0.25f});
}

TEST_F(TextureTest, DrawAndDrawPartLandOnTheirPixels)
{
    auto t = Make(4, 4, [](int x, int y) { return Quadrants(x, y, 4, 4); });
    auto sub = std::make_unique<TQZTextureSubrect>(t.get(), TQZRect{2, 2, 4, 4});
    ASSERT_TRUE(Frame([&](TQZVideo*) {
        t->Draw({8, 8, 16, 16}, 0xFFFFFFFF);             // doubled
        t->DrawPart({2, 0, 4, 2}, {20, 8, 22, 10}, 0xFFFFFFFF);  // green quadrant alone
        sub->Draw({30, 8, 32, 10}, 0xFF808080);          // white quadrant, modulated
    }));
    // At twice the size each texel covers 2 x 2 pixels, so red fills 8..11 and green starts at x =
    // 12. Right and bottom edges are exclusive, so (16, 16) stays black.
    EXPECT_EQ(0xFFFF0000u, BackPixel(8, 8));
    EXPECT_EQ(0xFFFF0000u, BackPixel(11, 11));
    EXPECT_EQ(0xFF00FF00u, BackPixel(12, 8));
    EXPECT_EQ(0xFF0000FFu, BackPixel(8, 15));
    EXPECT_EQ(0xFFFFFFFFu, BackPixel(15, 15));
    EXPECT_EQ(0xFF000000u, BackPixel(16, 16));
    EXPECT_EQ(0xFF00FF00u, BackPixel(20, 8));
    EXPECT_EQ(0xFF00FF00u, BackPixel(21, 9));
    // The part's right edge is 22, so x = 22 is already outside it.
    EXPECT_EQ(0xFF000000u, BackPixel(22, 9));
    // White multiplied by the 0x80 grey tint gives 0x80 in each channel.
    EXPECT_EQ(0xFF808080u, BackPixel(31, 9));
}

TEST_F(TextureTest, NineSliceKeepsCornersAndStretchesEdges)
{
    // 6 x 6 source: a 2-pixel red frame around a 2 x 2 white centre, blue corners.
    auto t = Make(6, 6, [](int x, int y) {
        // A pixel is blue when it lies in both a 2-pixel border column and a 2-pixel border row,
        // red when it lies in only one, and white otherwise.
        bool edgeX = x < 2 || x >= 4, edgeY = y < 2 || y >= 4;
        return edgeX && edgeY ? 0xFF0000FFu : (edgeX || edgeY ? 0xFFFF0000u : 0xFFFFFFFFu);
    });
    int32_t quads[2] = {0, 0};
    ASSERT_TRUE(Frame([&](TQZVideo* v) {
        // The number of quads a call adds to the render cache shows how many slices it drew: eight
        // without the centre and nine with it.
        int32_t before = v->GetRenderCache()->QuadCount();
        t->DrawNineSlice({10, 10, 30, 40}, {2, 2, 2, 2}, false, 0xFFFFFFFF, t->GetRect());
        quads[0] = v->GetRenderCache()->QuadCount() - before;
        before = v->GetRenderCache()->QuadCount();
        t->DrawNineSlice({40, 10, 60, 40}, {2, 2, 2, 2}, true, 0xFFFFFFFF, t->GetRect());
        quads[1] = v->GetRenderCache()->QuadCount() - before;
    }));
    EXPECT_EQ(8, quads[0]);
    EXPECT_EQ(9, quads[1]);
    // The target is 20 x 30 with 2-pixel margins, so the corners cover 10..11 and 28..29 across.
    // Everything between them is stretched from the 2-pixel middle of the source.
    EXPECT_EQ(0xFF0000FFu, BackPixel(10, 10));  // corners stay 2 x 2
    EXPECT_EQ(0xFF0000FFu, BackPixel(29, 39));
    EXPECT_EQ(0xFFFF0000u, BackPixel(12, 10));  // edges stretch
    EXPECT_EQ(0xFFFF0000u, BackPixel(27, 10));
    EXPECT_EQ(0xFFFF0000u, BackPixel(10, 37));
    EXPECT_EQ(0xFF000000u, BackPixel(20, 25));  // no centre asked for
    EXPECT_EQ(0xFFFFFFFFu, BackPixel(50, 25));
}

TEST_F(TextureTest, ScaledAndRotatedDrawing)
{
    auto t = Make(2, 2, [](int x, int y) { return Quadrants(x, y, 2, 2); });
    // Starts at -1 so that the test fails if the frame callback never runs.
    int32_t quadsAfterZeroScale = -1;
    ASSERT_TRUE(Frame([&](TQZVideo* v) {
        int32_t before = v->GetRenderCache()->QuadCount();
        // A zero scale on either axis is expected to add no quad at all.
        t->DrawScaled({0, 0, 8, 8}, {0, 0}, 0xFFFFFFFF, 0.0f, 1.0f);
        quadsAfterZeroScale = v->GetRenderCache()->QuadCount() - before;
        t->DrawScaled({10, 10, 18, 18}, {10, 10}, 0xFFFFFFFF, 4.0f, 4.0f);  // the texture at 8 x 8
        // A quarter turn clockwise (y grows downwards): top-left red goes top-right.
        t->DrawRotated(t->GetRect(), {30, 30, 40, 40}, 0xFFFFFFFF, float(M_PI / 2));
    }));
    // The 2 x 2 texture scaled by 4 covers 10..17, with each quadrant 4 pixels wide, so (11, 11)
    // is red and (17, 17) is white.
    EXPECT_EQ(0, quadsAfterZeroScale);
    EXPECT_EQ(0xFFFF0000u, BackPixel(11, 11));
    EXPECT_EQ(0xFFFFFFFFu, BackPixel(17, 17));
    // The quarter turn moves green from top-right to bottom-right and blue from bottom-left to
    // top-left.
    EXPECT_EQ(0xFFFF0000u, BackPixel(38, 31));
    EXPECT_EQ(0xFF00FF00u, BackPixel(38, 38));
    EXPECT_EQ(0xFF0000FFu, BackPixel(31, 31));
}

TEST_F(TextureTest, LoadingFromMemoryAppliesTheKeyAndRefusesBadInput)
{
    // The middle pixel equals the colour key. It is expected to load as 0, fully transparent,
    // while its neighbours keep their colour.
    auto t = Make(3, 1, [](int x, int) { return x == 1 ? 0xFFFF00FFu : 0xFF102030u; }, 0xFFFF00FF);
    ASSERT_TRUE(t);
    TQZTexturePixelData* pd = t->PixelData();
    ASSERT_EQ(QZRES_OK, pd->Lock(1));
    EXPECT_EQ(0u, pd->GetPixel(1, 0));
    EXPECT_EQ(0xFF102030u, pd->GetPixel(0, 0));
    pd->Unlock();

    TQZTexture tex;
    const uint8_t junk[] = {1, 2, 3, 4};
    // A null buffer or a zero size is refused as a bad argument, while bytes that fail to decode
    // give QZRES_FAILED. In every case the texture stays empty.
    EXPECT_EQ(QZRES_BADARG, tex.LoadFromMemory(nullptr, 10, 0, 0));
    EXPECT_EQ(QZRES_BADARG, tex.LoadFromMemory(junk, 0, 0, 0));
    EXPECT_EQ(QZRES_FAILED, tex.LoadFromMemory(junk, 4, 0, 0));
    EXPECT_FALSE(tex.HasTexture());
}

TEST_F(TextureTest, SizesBeyondTheDeviceOrBelowOneAreRefusedUnallocated)
{
    im::Image wide;
    // The test expects a width of 8193 to be refused and 8192, checked at the end, to be accepted.
    ASSERT_TRUE(wide.Allocate(8193, 1, 0xFF000000));
    std::vector<uint8_t> png = Png(wide);
    TQZTexture tex;
    // Decoding succeeds here, so the refusal comes from the size check, and no device texture is
    // left behind.
    EXPECT_EQ(QZRES_BADARG, tex.LoadFromMemory(png.data(), int32_t(png.size()), 0, 0));
    EXPECT_FALSE(tex.HasTexture());
    const TQZPoint sizes[] = {{0, 5}, {5, 0}, {-1, 5}, {8193, 1}, {1, 8193}};
    for (TQZPoint s : sizes) {
        // Packs both sizes into one traced number, for example {8193, 1} becomes 819300001.
        SCOPED_TRACE(s.x * 100000 + s.y);
        EXPECT_EQ(QZRES_BADARG, tex.CreateD3DTexture(s.x, s.y));
        EXPECT_FALSE(tex.HasTexture());
        std::unique_ptr<TQZTexture> rt;
        // The factory must leave the pointer empty when it refuses a size, not just return an
        // error.
        EXPECT_EQ(QZRES_BADARG, TQZTexture::CreateRenderTarget(rt, s.x, s.y));
        EXPECT_FALSE(rt);
    }
    EXPECT_EQ(QZRES_OK, tex.CreateD3DTexture(8192, 1));
}

TEST_F(TextureTest, LoadFromFileRaisesWithTheFileAndFolder)
{
    vqtest::TempDir dir;
    TQZTexture tex;
    // An empty name returns QZRES_BADARG instead of raising.
    EXPECT_EQ(QZRES_BADARG, tex.LoadFromFile("", 0, false));
    std::string name = dir.File("missing.png");
    try {
        (void)tex.LoadFromFile(name, 0, false);  // raises
        FAIL() << "no exception";
    } catch (const EQZTextureError& e) {
        std::string m = e.what();
        // rfind at position 0 checks that the message starts with the name and reason. The two
        // checks after it require it to end with the quoted current directory and a closing
        // bracket.
        EXPECT_EQ(0u, m.rfind("Texture.LoadFromFile(\"" + name + "\") error - file not found (current dir=\"", 0));
        EXPECT_EQ('"', m[m.size() - 2]);
        EXPECT_EQ(')', m.back());
    }
    vqtest::WriteFile(dir.File("junk.png"), "not an image");
    try {
        (void)tex.LoadFromFile(dir.File("junk.png"), 0, false);  // raises
        FAIL() << "no exception";
    } catch (const EQZTextureError& e) {
        // An undecodable file raises with only the name and no reason or directory.
        EXPECT_EQ("Texture.LoadFromFile(\"" + dir.File("junk.png") + "\") error", std::string(e.what()));
    }
    im::Image img;
    (void)img.Allocate(2, 3, 0xFF445566);  // setup: what the test checks after it shows whether it took
    std::vector<uint8_t> png = Png(img);
    vqtest::WriteFile(dir.File("Ok.png"), std::string(png.begin(), png.end()));
    // The file is written as "Ok.png" but loaded as "ok.PNG". The test expects this to succeed
    // when the last argument is true.
    EXPECT_EQ(QZRES_OK, tex.LoadFromFile(dir.Path() + "ok.PNG", 0, true));
    EXPECT_EQ(2, tex.GetWidth());
    EXPECT_EQ(3, tex.GetHeight());
}

TEST_F(TextureTest, SaveToMemoryWritesTheFormatAsked)
{
    // Each pixel's blue byte is x * 80 + y * 20. Pixel (2, 1) gets 160 + 20 = 180, which is 0xB4.
    auto t = Make(3, 2, [](int x, int y) { return 0xFF000000u | uint32_t(x * 80 + y * 20); });
    struct Case {
        int32_t format;
        std::vector<uint8_t> magic;
    };
    // The expected leading bytes mark formats 0 and 1 as PNG, 2 as JPEG, and 3 and 7 as BMP.
    const Case cases[] = {{0, {0x89, 'P'}}, {1, {0x89, 'P'}}, {2, {0xFF, 0xD8}}, {7, {'B', 'M'}}, {3, {'B', 'M'}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        std::unique_ptr<TQZMemory> mem;
        ASSERT_EQ(QZRES_OK, t->SaveToMemory(mem, c.format));
        ASSERT_TRUE(mem);
        ASSERT_GE(mem->Size(), 2);
        EXPECT_EQ(c.magic[0], mem->GetByte(0));
        EXPECT_EQ(c.magic[1], mem->GetByte(1));
        if (c.format == 1) {
            im::Image back;
            ASSERT_TRUE(im::DecodeImage(mem->Data(), size_t(mem->Size()), back));
            // Decoding format 1 back must give the exact colour: 0xFF000000 | 0xB4.
            EXPECT_EQ(0xFF0000B4u, back.Pixel(2, 1));
        }
    }
    auto existing = std::make_unique<TQZMemory>(5);
    ASSERT_EQ(QZRES_OK, t->SaveToMemory(existing, 7));
    // A BMP here takes a 54-byte header plus 4 bytes for each of the 3 x 2 pixels, which is 78
    // bytes. A buffer passed in is expected to be resized to that, whatever its earlier size of 5.
    EXPECT_EQ(54 + 3 * 2 * 4, existing->Size());  // resized to the encoded size
}

TEST_F(TextureTest, PixelFillsAndCopiesStayInside)
{
    auto t = Make(4, 4, [](int, int) { return 0xFF000000u; });
    TQZTexturePixelData* pd = t->PixelData();
    // Filling is refused before Lock.
    EXPECT_EQ(QZRES_BADARG, pd->FillRect({0, 0, 1, 1}, 7));  // not locked
    ASSERT_EQ(QZRES_OK, pd->Lock(0));
    // A rectangle reaching past the 4-pixel width is refused whole, leaving even its inside pixels
    // unchanged.
    EXPECT_EQ(QZRES_BADARG, pd->FillRect({0, 0, 5, 1}, 0xFFFFFFFF));
    EXPECT_EQ(0xFF000000u, pd->GetPixel(0, 0));
    // Right and bottom are exclusive, so only pixels (1, 1) and (2, 1) turn green.
    EXPECT_EQ(QZRES_OK, pd->FillRect({1, 1, 3, 2}, 0xFF00FF00));
    EXPECT_EQ(0xFF00FF00u, pd->GetPixel(2, 1));
    EXPECT_EQ(0xFF000000u, pd->GetPixel(3, 1));
    EXPECT_EQ(0u, pd->GetPixel(4, 0));  // outside reads 0
    pd->SetPixel(-1, 0, 5);             // and writes nothing

    auto src = Make(2, 1, [](int x, int) { return x ? 0xFFC8C8C8u : 0xFF000000u; });
    TQZTexturePixelData* sp = src->PixelData();
    ASSERT_EQ(QZRES_OK, sp->Lock(1));
    // A source rectangle 3 wide exceeds the 2-pixel source, and one from 2 to 2 has zero width.
    // Both fail without copying.
    EXPECT_EQ(QZRES_FAILED, pd->CopyScaled(sp, {0, 0, 3, 1}, {0, 0, 4, 1}));  // source outside
    EXPECT_EQ(QZRES_FAILED, pd->CopyScaled(sp, {2, 0, 2, 1}, {0, 0, 4, 1}));  // empty source
    // Scaling 2 pixels to 4 by nearest pixel repeats each source pixel twice along row 3.
    ASSERT_EQ(QZRES_OK, pd->CopyScaled(sp, {0, 0, 2, 1}, {0, 3, 4, 4}));
    EXPECT_EQ(0xFF000000u, pd->GetPixel(1, 3));
    EXPECT_EQ(0xFFC8C8C8u, pd->GetPixel(2, 3));
    ASSERT_EQ(QZRES_OK, pd->CopyResampled(sp, {0, 0, 2, 1}, {0, 2, 4, 3}));
    // Positions 0, 0.5, 1, 1.5: the last two lean on the edge pixel.
    EXPECT_EQ(0xFF000000u, pd->GetPixel(0, 2));
    // Position 0.5 lies halfway between 0x00 and 0xC8, giving 0x64 in each channel.
    EXPECT_EQ(0xFF646464u, pd->GetPixel(1, 2));
    EXPECT_EQ(0xFFC8C8C8u, pd->GetPixel(3, 2));
    sp->Unlock();
    pd->Unlock();
}

TEST_F(TextureTest, BlendingCopyMixesBySourceAlpha)
{
    struct Case {
        uint32_t src, dst, want;
    };
    const Case cases[] = {
        {0x00FF0000, 0x000000FF, 0xFF0000FE},  // transparent source: destination, 255/256 of it
        {0xFFFF0000, 0xFF0000FF, 0xFFFE0000},
        {0x80FFFFFF, 0xFF000000, 0xFF7F7F7F},
    };
    // For the half-transparent case, 255 * 128 / 256 = 127.5 is kept as 127, which is 0x7F. Each
    // expected result is opaque, even when both inputs have zero alpha.
    for (const Case& c : cases) EXPECT_EQ(c.want, BlendPixel(c.src, c.dst)) << std::hex << c.src;

    auto dst = Make(2, 1, [](int, int) { return 0xFF000000u; });
    auto src = Make(1, 1, [](int, int) { return 0x80FFFFFFu; });
    ASSERT_EQ(QZRES_OK, dst->PixelData()->Lock(0));
    ASSERT_EQ(QZRES_OK, src->PixelData()->Lock(1));
    // The 1-pixel source is stretched over 2 destination pixels, and each one is combined with the
    // black there by BlendPixel.
    ASSERT_EQ(QZRES_OK, dst->PixelData()->CopyTransformed(src->PixelData(), {0, 0, 1, 1}, {0, 0, 2, 1}, &BlendPixel));
    EXPECT_EQ(0xFF7F7F7Fu, dst->PixelData()->GetPixel(1, 0));
}

// Bilinear weights sum to 1 only nearly: a uniform area must still come out
// as exactly its colour, at any size, or a colour key stops matching.
TEST_F(TextureTest, ResampledUniformAreasKeepTheirExactColour)
{
    // The colours include a half-transparent one and all-zero, and the sizes include odd ratios
    // that both grow and shrink the 192 x 256 source.
    const uint32_t colours[] = {0xFFFF00FF, 0xFFFFFFFF, 0x80FE0102, 0x00000000};
    const TQZPoint sizes[] = {{120, 170}, {71, 96}, {300, 401}, {13, 7}, {191, 256}};
    for (uint32_t colour : colours) {
        auto src = Make(192, 256, [colour](int, int) { return colour; });
        ASSERT_TRUE(src);
        for (TQZPoint size : sizes) {
            auto out = TQZTexture::CreateResampled(src.get(), size.x, size.y);
            ASSERT_TRUE(out);
            ASSERT_EQ(QZRES_OK, out->PixelData()->Lock(1));
            int32_t off = 0;
            for (int32_t y = 0; y < size.y; ++y)
                for (int32_t x = 0; x < size.x; ++x) off += out->PixelData()->GetPixel(x, y) != colour;
            out->PixelData()->Unlock();
            EXPECT_EQ(0, off) << std::hex << colour << std::dec << " at " << size.x << "x" << size.y;
        }
    }
}

TEST_F(TextureTest, ResampledCopyAndRenderTargetsSurviveDeviceLoss)
{
    auto src = Make(2, 2, [](int x, int y) { return Quadrants(x, y, 2, 2); });
    auto big = TQZTexture::CreateResampled(src.get(), 4, 4);
    ASSERT_TRUE(big);
    ASSERT_EQ(QZRES_OK, big->PixelData()->Lock(1));
    // The corners of the 4 x 4 copy keep their quadrant colours, red at (0, 0) and white at (3,
    // 3).
    EXPECT_EQ(0xFFFF0000u, big->PixelData()->GetPixel(0, 0));
    EXPECT_EQ(0xFFFFFFFFu, big->PixelData()->GetPixel(3, 3));
    big->PixelData()->Unlock();

    std::unique_ptr<TQZTexture> rt;
    ASSERT_EQ(QZRES_OK, TQZTexture::CreateRenderTarget(rt, 16, 8));
    ASSERT_TRUE(rt->RenderTargetSurface());
    EXPECT_EQ(16, rt->RenderTargetSurface()->GetSize().x);
    TQZDirect3DDevice* device = Direct3DDevice();
    // After the simulated loss, Present reports it and the render target gives up its texture.
    device->Device()->SimulateDeviceLoss();
    EXPECT_EQ(QZRES_D3D_DEVICELOST, device->Present());
    EXPECT_FALSE(rt->HasTexture());
    // The first BeginScene after the loss still reports it. The next one succeeds, and the target
    // is then rebuilt at its former size with no restore failure recorded.
    EXPECT_EQ(QZRES_D3D_DEVICELOST, device->BeginScene());
    EXPECT_EQ(QZRES_OK, device->BeginScene());  // reset: possible only as the target let go
    EXPECT_EQ(QZRES_OK, device->EndScene());
    EXPECT_TRUE(rt->HasTexture());
    EXPECT_EQ(16, rt->GetWidth());
    EXPECT_FALSE(rt->TakeRestoreFailed());
}

TEST_F(TextureTest, RenderTargetTexturesAreDrawnIntoAndThenFrom)
{
    std::unique_ptr<TQZTexture> rt;
    ASSERT_EQ(QZRES_OK, TQZTexture::CreateRenderTarget(rt, 8, 8));
    ASSERT_TRUE(Frame([&](TQZVideo* v) {
        ASSERT_EQ(QZRES_OK, v->SetRenderTarget(rt->RenderTargetSurface()));
        // The whole 8 x 8 target turns blue first, then its top-left 4 x 4 turns yellow.
        v->FillRect({0, 0, 8, 8}, 0xFF0000FF);
        v->FillRect({0, 0, 4, 4}, 0xFFFFFF00);
        // The back buffer must be selected again before the target texture can be drawn from.
        EXPECT_EQ(QZRES_OK, v->SetRenderTarget(nullptr));
        rt->Draw({60, 60, 76, 76}, 0xFFFFFFFF);  // twice the size
    }));
    EXPECT_EQ(0xFF000000u, BackPixel(1, 1));  // nothing reached the back buffer directly
    EXPECT_EQ(0xFFFFFF00u, BackPixel(60, 60));
    // Drawn at double size, yellow spans 60..67 and blue starts at 68.
    EXPECT_EQ(0xFFFFFF00u, BackPixel(67, 67));
    EXPECT_EQ(0xFF0000FFu, BackPixel(68, 68));
    EXPECT_EQ(0xFF0000FFu, BackPixel(75, 60));
}

TEST_F(TextureTest, NineSlicesCutByAnInnerRectangleKeepTheirCorners)
{
    auto t = std::make_unique<TQZTexture>();
    ASSERT_EQ(QZRES_OK, t->CreateD3DTexture(8, 8));
    TQZTexturePixelData* pd = t->PixelData();
    ASSERT_EQ(QZRES_OK, pd->Lock(0));
    pd->Clear(0xFF0000FF);
    // Only the top-left 2 x 2 of the 8 x 8 texture, outside the inner rectangle {2, 2, 6, 6}, is
    // red. The rest is blue.
    pd->FillRect({0, 0, 2, 2}, 0xFFFF0000);  // top-left corner piece
    pd->Unlock();
    Frame([&](TQZVideo*) {
        t->DrawNineSlice({2, 2, 6, 6}, {10, 10, 40, 30}, true, 0xFFFFFFFF);
        t->DrawNineSlice({2, 2, 6, 6}, {50, 10, 80, 30}, true, 0x00FFFFFF);  // no alpha: nothing
    });
    // The corner keeps its 2 x 2 size in the 30 x 20 target, so red ends at 11 and blue begins at
    // 12.
    EXPECT_EQ(0xFFFF0000u, BackPixel(10, 10));
    EXPECT_EQ(0xFFFF0000u, BackPixel(11, 11));
    EXPECT_EQ(0xFF0000FFu, BackPixel(12, 12));
    EXPECT_EQ(0xFF0000FFu, BackPixel(39, 29));
    // The draw with zero alpha in its colour leaves its area black.
    EXPECT_EQ(0xFF000000u, BackPixel(60, 20));
    // Pixels are divided by the 8 x 8 size: 2 / 8 = 0.25, 4 / 8 = 0.5, and 8 / 8 = 1.
    EXPECT_EQ((TQZRectF{0.25f, 0.5f, 1.0f, 1.0f}), t->RectToUV({2, 4, 8, 8}));
}

namespace {

// The texture's pixels, row by row, as '#' where the value is set and '.' elsewhere.
std::vector<std::string> Marks(TQZTexture* t, uint32_t value)
{
    // Returns no rows if the lock fails, so a failed lock never matches a non-empty expected
    // pattern.
    std::vector<std::string> rows;
    TQZTexturePixelData* pd = t->PixelData();
    if (pd->Lock(1) != QZRES_OK) return rows;
    for (int32_t y = 0; y < t->GetHeight(); ++y) {
        std::string row;
        for (int32_t x = 0; x < t->GetWidth(); ++x) row += pd->GetPixel(x, y) == value ? '#' : '.';
        rows.push_back(row);
    }
    pd->Unlock();
    return rows;
}

}  // namespace

TEST_F(TextureTest, RectOutlinesAreOnePixelEdgesCutToTheTexture)
{
    // Each case starts from a 7 x 5 texture cleared to black and compares the outline's pixels row
    // by row.
    constexpr uint32_t kInk = 0xFFFF00FF;
    struct Case {
        const char* what;
        TQZRect rect;
        std::vector<std::string> want;
    };
    // Right and bottom are exclusive, so the outline runs along the last column or row inside the
    // rectangle. Edges lying outside the texture are cut away, as "around the texture" shows.
    const Case cases[] = {
        {"odd sizes", {1, 1, 6, 4}, {".......", ".#####.", ".#...#.", ".#####.", "......."}},
        {"one pixel", {3, 2, 4, 3}, {".......", ".......", "...#...", ".......", "......."}},
        {"one row", {0, 4, 7, 5}, {".......", ".......", ".......", ".......", "#######"}},
        {"one column", {6, 0, 7, 5}, {"......#", "......#", "......#", "......#", "......#"}},
        {"partly outside", {-2, 2, 4, 9}, {".......", ".......", "####...", "...#...", "...#..."}},
        {"around the texture", {-1, -1, 8, 6}, {".......", ".......", ".......", ".......", "......."}},
        {"wholly outside", {10, 10, 12, 12}, {".......", ".......", ".......", ".......", "......."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto t = TQZTexture::CreateOfSize(7, 5);
        ASSERT_TRUE(t);
        ASSERT_EQ(QZRES_OK, t->PixelData()->Lock(0));
        t->PixelData()->Clear(0xFF000000);
        t->PixelData()->Unlock();
        EXPECT_EQ(QZRES_OK, t->DrawRectOutline(c.rect, kInk));
        EXPECT_EQ(c.want, Marks(t.get(), kInk));
    }

    auto t = TQZTexture::CreateOfSize(4, 4);
    ASSERT_TRUE(t);
    // Zero-width, zero-height and inverted rectangles are refused, and nothing is drawn.
    const TQZRect empty[] = {{2, 2, 2, 3}, {2, 2, 3, 2}, {3, 1, 1, 3}, {1, 3, 3, 1}};
    for (const TQZRect& r : empty) EXPECT_EQ(QZRES_BADARG, t->DrawRectOutline(r, kInk));
    EXPECT_EQ((std::vector<std::string>{"....", "....", "....", "...."}), Marks(t.get(), kInk));

    // Drawn while the caller holds the lock, which it keeps.
    ASSERT_EQ(QZRES_OK, t->PixelData()->Lock(0));
    EXPECT_EQ(QZRES_OK, t->DrawRectOutline({0, 0, 4, 4}, kInk));
    EXPECT_TRUE(t->PixelData()->Locked());
    EXPECT_EQ(kInk, t->PixelData()->GetPixel(3, 3));
    // Only the edge pixels are drawn, so the interior pixel (1, 1) is left unchanged.
    EXPECT_NE(kInk, t->PixelData()->GetPixel(1, 1));
    t->PixelData()->Unlock();

    TQZTexture none;
    // A texture that was never created refuses to draw with QZRES_FAILED.
    EXPECT_EQ(QZRES_FAILED, none.DrawRectOutline({0, 0, 2, 2}, kInk));
}

TEST_F(TextureTest, RenderTargetsOfAnySizeAreDrawnIntoAndPlainTexturesAreNot)
{
    TQZTexture rt;
    ASSERT_EQ(QZRES_OK, rt.CreateD3DRenderTarget(7, 3));
    ASSERT_TRUE(rt.IsRenderTarget());
    ASSERT_TRUE(rt.RenderTargetSurface());
    EXPECT_EQ(7, rt.GetWidth());
    EXPECT_EQ(3, rt.GetHeight());
    ASSERT_TRUE(Frame([&](TQZVideo* v) {
        ASSERT_EQ(QZRES_OK, v->SetRenderTarget(rt.RenderTargetSurface()));
        v->FillRect({0, 0, 7, 3}, 0xFF0000FF);
        // The fill reaches past the 7 x 3 target, and only its overlap at x 5..6, y 1..2 lands.
        v->FillRect({5, 1, 9, 9}, 0xFFFFFF00);  // runs off the target's corner
        EXPECT_EQ(QZRES_OK, v->SetRenderTarget(nullptr));
    }));
    EXPECT_EQ((std::vector<std::string>{".......", ".....##", ".....##"}), Marks(&rt, 0xFFFFFF00));
    EXPECT_EQ((std::vector<std::string>{"#######", "#####..", "#####.."}), Marks(&rt, 0xFF0000FF));

    // The same object made again as a plain texture is no target any more.
    ASSERT_EQ(QZRES_OK, rt.CreateD3DTexture(2, 2));
    EXPECT_FALSE(rt.IsRenderTarget());
    EXPECT_EQ(nullptr, rt.RenderTargetSurface());

    // Each refused size must leave no texture, no surface and no object from CreateOfSize.
    const std::pair<int32_t, int32_t> refused[] = {{0, 5}, {5, 0}, {-1, 5}, {5, -3}, {0, 0}};
    for (auto [w, h] : refused) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        TQZTexture t;
        EXPECT_EQ(QZRES_BADARG, t.CreateD3DRenderTarget(w, h));
        EXPECT_FALSE(t.HasTexture());
        EXPECT_EQ(nullptr, t.RenderTargetSurface());
        EXPECT_EQ(nullptr, TQZTexture::CreateOfSize(w, h));
    }
    auto one = TQZTexture::CreateOfSize(1, 1);
    ASSERT_TRUE(one);
    EXPECT_FALSE(one->IsRenderTarget());
    EXPECT_EQ((TQZRect{0, 0, 1, 1}), one->GetRect());
}

TEST_F(TextureTest, SaveToFileWritesAPngThatLoadsBack)
{
    vqtest::TempDir dir;
    // Red is x * 40 and blue is y * 100. Pixel (4, 2) gives 0xA0 red and 0xC8 blue.
    auto t = Make(5, 3, [](int x, int y) { return 0xFF000000u | uint32_t(x * 40 << 16 | y * 100); });
    ASSERT_TRUE(t);
    const std::string name = dir.File("card.png");
    // The earlier 4096-byte file must not leave any trailing bytes behind the shorter PNG.
    vqtest::WriteFile(name, std::string(4096, 'x'));  // a longer file is replaced whole
    ASSERT_EQ(QZRES_OK, t->SaveToFile(name));
    const std::string bytes = vqtest::ReadFile(name);
    ASSERT_GT(bytes.size(), 8u);
    EXPECT_EQ("\x89PNG", bytes.substr(0, 4));
    auto back = TQZTexture::CreateFromFile(name, 0, false);
    ASSERT_TRUE(back);
    EXPECT_EQ((TQZRect{0, 0, 5, 3}), back->GetRect());
    ASSERT_EQ(QZRES_OK, back->PixelData()->Lock(1));
    EXPECT_EQ(0xFFA000C8u, back->PixelData()->GetPixel(4, 2));
    EXPECT_EQ(0xFF000000u, back->PixelData()->GetPixel(0, 0));
    back->PixelData()->Unlock();
    // Only the saved file remains in the directory.
    EXPECT_EQ(1u, std::distance(std::filesystem::directory_iterator(dir.Path()), {}));  // no temporary left
}

TEST_F(TextureTest, SaveToFileFailuresAreReportedAndLeaveTheFileAlone)
{
    vqtest::TempDir dir;
    auto t = Make(64, 64, [](int x, int y) { return 0xFF000000u | uint32_t(x * 977 + y * 131); });
    ASSERT_TRUE(t);
    // A missing folder is not created, and an empty name fails.
    EXPECT_EQ(QZRES_FAILED, t->SaveToFile(dir.File("missing/card.png")));
    EXPECT_FALSE(std::filesystem::exists(dir.File("missing")));
    EXPECT_EQ(QZRES_FAILED, t->SaveToFile(""));

    const std::string name = dir.File("card.png");
    const std::string old = "the earlier picture";
    vqtest::WriteFile(name, old);
    TQZTexture empty;
    // A texture without pixels fails and leaves the existing file's contents untouched.
    EXPECT_EQ(QZRES_FAILED, empty.SaveToFile(name));
    EXPECT_EQ(old, vqtest::ReadFile(name));

    // A write that fails midway (the file size limit holds for every user).
    rlimit saved{};
    ASSERT_EQ(0, ::getrlimit(RLIMIT_FSIZE, &saved));
    // Ignoring SIGXFSZ makes a write past the limit return an error instead of ending the process.
    auto* previous = ::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 64;
    ASSERT_EQ(0, ::setrlimit(RLIMIT_FSIZE, &small));
    // The limit and signal handler are restored before any assertion, so a failed check cannot
    // leave them in place for later tests.
    const int32_t r = t->SaveToFile(name);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::signal(SIGXFSZ, previous);
    EXPECT_EQ(QZRES_FAILED, r);
    EXPECT_EQ(old, vqtest::ReadFile(name));
    EXPECT_EQ(1u, std::distance(std::filesystem::directory_iterator(dir.Path()), {}));  // no temporary left

    // Skipped when running as root, since root can write into a directory marked 0555.
    if (::geteuid() != 0) {
        ::chmod(dir.Path().c_str(), 0555);
        EXPECT_EQ(QZRES_FAILED, t->SaveToFile(name));
        ::chmod(dir.Path().c_str(), 0755);
        EXPECT_EQ(old, vqtest::ReadFile(name));
    }
}

// A part drawn once at its screen size, then drawn unscaled, must give the
// very pixels of the scaled draw: tinted, blended over what lies there, on
// either filter, growing and shrinking, at odd sizes and positions, and where
// the screen's edge cuts it.
TEST_F(TextureTest, DrawnAtSizeGivesTheScaledDrawsPixels)
{
    // A fixed seed gives the same linear congruential sequence, and so the same texture, on every
    // run.
    uint32_t seed = 12345;
    auto noise = [&seed](int, int) {
        seed = seed * 1103515245u + 12345u;
        // About a third of the texels get alpha 0x80, so tinting and blending both affect the
        // result.
        const uint32_t a = (seed >> 24) % 3 == 0 ? 0x80u : 0xFFu;  // some texels half transparent
        return a << 24 | (seed >> 8 & 0xFFFFFF);
    };
    auto src = Make(71, 96, noise);
    ASSERT_TRUE(src);
    struct Case {
        TQZRect part;
        TQZPoint size, at;
        TQZColour colour;
    };
    const Case cases[] = {
        {{0, 0, 71, 96}, {100, 135}, {3, 2}, 0xFFFFFFFF},   // grown
        {{0, 0, 71, 96}, {37, 50}, {61, 17}, 0xC0FF8040},   // shrunk and tinted
        {{5, 7, 60, 90}, {41, 77}, {80, 9}, 0xFFFFFFFF},    // a part, odd size
        {{0, 0, 71, 96}, {99, 139}, {-20, -30}, 0xFFFFFFFF}, // cut by the top-left edge
        {{0, 0, 71, 96}, {99, 139}, {90, 40}, 0xE0FFFFFF},  // cut by the bottom-right edge
    };
    // The loops treat the back buffer as 128 x 96, and this holds the first draw's pixels for
    // comparison.
    std::vector<uint32_t> direct(128 * 96);
    for (bool linear : {false, true}) {
        video->SetLinearFilter(linear);
        for (const Case& c : cases) {
            const TQZRect dest{c.at.x, c.at.y, c.at.x + c.size.x, c.at.y + c.size.y};
            // The background is not flat, so blending shows.
            auto draw = [&](const std::function<void()>& card) {
                return Frame([&](TQZVideo* v) {
                    // The background is split at x = 64 into two colours.
                    v->FillRect({0, 0, 64, 96}, 0xFF204060);
                    v->FillRect({64, 0, 128, 96}, 0xFFC08020);
                    card();
                });
            };
            ASSERT_TRUE(draw([&] { src->DrawPart(c.part, dest, c.colour); }));
            for (int32_t y = 0; y < 96; ++y)
                for (int32_t x = 0; x < 128; ++x) direct[size_t(y) * 128 + x] = BackPixel(x, y);
            // CreateDrawnAt renders the part at the target size. Drawing it unscaled with the same
            // tint must reproduce the direct draw exactly.
            auto scaled = TQZTexture::CreateDrawnAt(src.get(), c.part, c.size.x, c.size.y);
            ASSERT_TRUE(scaled);
            ASSERT_TRUE(draw([&] { scaled->DrawWhole(dest, c.colour); }));
            int32_t differ = 0;
            for (int32_t y = 0; y < 96; ++y)
                for (int32_t x = 0; x < 128; ++x) differ += BackPixel(x, y) != direct[size_t(y) * 128 + x];
            EXPECT_EQ(0, differ) << (linear ? "linear " : "point ") << c.size.x << "x" << c.size.y << " at "
                                 << c.at.x << "," << c.at.y;
            // Tinted when made, drawn white: the same pixels again.
            auto tinted = TQZTexture::CreateDrawnAt(src.get(), c.part, c.size.x, c.size.y, c.colour);
            ASSERT_TRUE(tinted);
            ASSERT_TRUE(draw([&] { tinted->DrawWhole(dest, 0xFFFFFFFF); }));
            differ = 0;
            for (int32_t y = 0; y < 96; ++y)
                for (int32_t x = 0; x < 128; ++x) differ += BackPixel(x, y) != direct[size_t(y) * 128 + x];
            EXPECT_EQ(0, differ) << "tinted " << (linear ? "linear " : "point ") << c.size.x << "x" << c.size.y
                                 << " at " << c.at.x << "," << c.at.y;
        }
    }
}
