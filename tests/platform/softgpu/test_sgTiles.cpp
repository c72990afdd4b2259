// Change detection of the device: the same frames drawn by a device that
// rasterises only the tiles they change and by one that draws each frame
// whole come out byte for byte the same, whatever the frames do (textures
// changed in place or while a draw that reads them waits, render targets,
// scissor, every state, effects, pixels written from outside, loss and
// reset, a new size), and the rectangles a present names bring a window's
// picture up to the frame.
#include "sgCapture.h"
#include "sgEffect.h"
#include "sgImageFiles.h"
#include "sgSystem.h"
#include "sgTiles.h"

#include "testutil.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace plat::softgpu;

namespace {

// What one device draws with; a scenario makes it on its first frame.
struct Kit {
    // The picture and backdrop are made by Table on its first call. The target is made by
    // whichever scenario needs one, as a render target or as a card texture. Each device has its
    // own Kit, so the two devices never share a resource.
    std::shared_ptr<Texture> picture, target;
    std::shared_ptr<Surface> backdrop;
    std::shared_ptr<Effect> effect;
    std::shared_ptr<Buffer> vertices, indices;
    // The pointer HoldPixels returned, written through directly until it is released; null while
    // nothing is held.
    uint32_t* held = nullptr;
};

// The states the video layer sets: alpha blending, texture times diffuse.
void VideoStates(Device& d)
{
    (void)d.SetFVF(kFvfScreenVertex);
    (void)d.SetRenderState(kRsAlphaBlendEnable, 1);
    (void)d.SetRenderState(kRsSrcBlend, kBlendSrcAlpha);
    (void)d.SetRenderState(kRsDestBlend, kBlendInvSrcAlpha);
    (void)d.SetTextureStageState(0, kTssAlphaOp, kTopModulate);
    (void)d.SetTextureStageState(0, kTssColorArg2, kArgDiffuse);
    (void)d.SetTextureStageState(0, kTssAlphaArg2, kArgDiffuse);
}

// A quad (two triangles sharing a diagonal) on pixel edges moved by -0.5;
// a second colour on its right makes it a gradient (the triangle road).
void Quad(Device& d, float l, float t, float r, float b, uint32_t colour, float u0 = 0, float v0 = 0, float u1 = 1,
          float v1 = 1, uint32_t right = 0)
{
    // A right colour of 0 means no gradient, so a fully transparent black cannot be asked for on
    // the right.
    const uint32_t c2 = right ? right : colour;
    // Corners run top-left, top-right, bottom-right, bottom-left, and colour fills both colour
    // fields. For example, Quad(d, 20, 20, 52, 52, ...) puts its corners at 19.5 and 51.5, with
    // (u0, v0) at the top left and (u1, v1) at the bottom right.
    const ScreenVertex v[4] = {{l - 0.5f, t - 0.5f, 0, 1, colour, colour, u0, v0},
                               {r - 0.5f, t - 0.5f, 0, 1, c2, c2, u1, v0},
                               {r - 0.5f, b - 0.5f, 0, 1, c2, c2, u1, v1},
                               {l - 0.5f, b - 0.5f, 0, 1, colour, colour, u0, v1}};
    // Both triangles share the diagonal from vertex 0 to vertex 2, so the quad has no gap along
    // it.
    const uint16_t idx[6] = {0, 1, 2, 0, 2, 3};
    // Four vertices from index 0 and two triangles, read straight from the arrays on the stack.
    EXPECT_EQ(kOk, d.DrawIndexedPrimitiveUP(kPrimitiveTriangleList, 0, 4, 2, idx, kFormatIndex16, v,
                                            sizeof(ScreenVertex)));
}

// Unlike Quad, the corners are used as given with no half-pixel shift. Each vertex has its own
// colour, one of them half transparent, so the triangle exercises blending and the interpolation
// of colour and texture coordinates.
void Triangle(Device& d, float x0, float y0, float x1, float y1, float x2, float y2)
{
    // The second colour field and v of the first two vertices are 0; u runs 0, 1, 0.5 across the
    // three corners.
    const ScreenVertex v[3] = {{x0, y0, 0, 1, 0xFFFF0000, 0, 0, 0},
                               {x1, y1, 0, 1, 0x8000FF00, 0, 1, 0},
                               {x2, y2, 0, 1, 0xFF0000FF, 0, 0.5f, 1}};
    EXPECT_EQ(kOk, d.DrawPrimitiveUP(kPrimitiveTriangleList, 1, v, sizeof(ScreenVertex)));
}

// A one-level A8R8G8B8 texture filled with a checkerboard of two alpha values, picked by the
// parity of x ^ y. The low 24 bits come from the seed and the texel position, so two seeds give
// different pictures. A nonzero usage, such as a render target, puts it in the default pool;
// otherwise it is managed. If creation fails, the null pointer is returned before any lock is
// tried.
std::shared_ptr<Texture> Pattern(Device& d, int32_t w, int32_t h, uint32_t seed, uint32_t usage = 0)
{
    std::shared_ptr<Texture> t;
    EXPECT_EQ(kOk, d.CreateTexture(uint32_t(w), uint32_t(h), 1, usage, kFormatA8R8G8B8,
                                   usage ? kPoolDefault : kPoolManaged, t));
    if (!t) return t;
    LockedRect lr;
    // The whole level is locked; pitch is in bytes, so pitch / 4 is the row stride in 32-bit
    // texels.
    EXPECT_EQ(kOk, t->LockRect(0, lr, nullptr, 0));
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            static_cast<uint32_t*>(lr.bits)[y * (lr.pitch / 4) + x] =
                (((x ^ y) & 1) ? 0xFF000000u : 0x90000000u) | ((seed * 2654435761u + uint32_t(x * 37 + y * 101)) & 0xFFFFFF);
    // The unlock is where the texture's new contents become the ones draws read.
    EXPECT_EQ(kOk, t->UnlockRect(0));
    return t;
}

// One texel of a texture changed in place, through a lock.
void ChangeTexel(Texture& t, int32_t x, int32_t y, uint32_t argb)
{
    // Locking a one-texel rectangle makes lr.bits point at that texel, so a single write changes
    // exactly it.
    LockedRect lr;
    const Rect one{x, y, x + 1, y + 1};
    // ASSERT in a void function returns from it at once, so a failed lock never leads to a write
    // through lr.bits.
    ASSERT_EQ(kOk, t.LockRect(0, lr, &one, 0));
    *static_cast<uint32_t*>(lr.bits) = argb;
    // Without the unlock the texture would stay locked for the draws that follow.
    ASSERT_EQ(kOk, t.UnlockRect(0));
}

// What every scenario draws first: a backdrop copied over the whole frame,
// then pictures, a veil, a gradient, text-like runs of small quads and
// quads that leave the frame.
void Table(Device& d, Kit& k)
{
    // Only the first call creates the backdrop and the picture; later frames reuse them, so frames
    // stay the same unless a scenario changes something.
    if (!k.backdrop) {
        // A 50 by 40 system-memory surface that the StretchRect below scales over the whole back
        // buffer.
        EXPECT_EQ(kOk, d.CreateOffscreenPlainSurface(50, 40, kFormatX8R8G8B8, kPoolSystemMem, k.backdrop));
        for (int32_t y = 0; y < 40; ++y)
            for (int32_t x = 0; x < 50; ++x) k.backdrop->SetPixelAt(x, y, 0xFF103010u + uint32_t((x * 3 + y * 5) % 64));
        // Seed 7 gives the picture every scenario that uses Table shares.
        k.picture = Pattern(d, 16, 16, 7);
    }
    std::shared_ptr<Surface> back;
    (void)d.GetBackBuffer(0, 0, back);
    // The backdrop covers the whole back buffer first, so each frame starts from the same pixels
    // whatever the last frame left.
    ASSERT_EQ(kOk, d.StretchRect(k.backdrop.get(), nullptr, back.get(), nullptr, kFilterLinear));
    (void)d.SetTexture(0, k.picture);
    // An opaque-white quad with the full picture, on whole pixel edges.
    Quad(d, 20, 20, 52, 52, 0xFFFFFFFF);
    // Fractional edges and v running up to 1.7 make coverage and the address mode matter, and the
    // 0xC0 alpha blends it over the backdrop.
    Quad(d, 70.25f, 15.5f, 101.75f, 40.25f, 0xC0FFFFFF, 0.1f, 0.2f, 0.9f, 1.7f);
    // Left of x = 0 and below the 150-pixel bottom: clipping at the frame's edges, with the
    // picture repeated two by three times.
    Quad(d, -10, 100, 30, 160, 0xFFFFFFFF, 0, 0, 2, 3);
    (void)d.SetTexture(0, nullptr);
    // A faint veil over the whole 200 by 150 frame, blended, so every tile reads what lies under
    // it.
    Quad(d, 0, 0, 200, 150, 0x30000040);
    // A horizontal gradient whose right side is half transparent.
    Quad(d, 110, 60, 190, 90, 0xFF2040A0, 0, 0, 1, 1, 0x80FFFF00);
    // Fractional corners, so edge coverage decides which pixels of the tiles it crosses are drawn.
    Triangle(d, 120.3f, 95.1f, 180.7f, 110.4f, 140.2f, 149.9f);
    (void)d.SetTexture(0, k.picture);
    // Twelve 7-pixel-wide quads at x = 8, 17, ... 107, each 2 pixels apart. Each samples one
    // quarter of the picture's width, chosen by i % 4, from its top half.
    for (int32_t i = 0; i < 12; ++i) {
        const float x = 8.0f + float(i) * 9.0f;
        Quad(d, x, 70, x + 7, 80, 0xFFFFFF00, float(i % 4) * 0.25f, 0, float(i % 4) * 0.25f + 0.25f, 0.5f);
    }
    (void)d.SetTexture(0, nullptr);
}

// A device with its own window: the whole first frame is shown, then only
// the rectangles each present names.
struct Side {
    // Initialised before the constructor body runs, which uses it to create the device.
    std::unique_ptr<System> system = System::Create(kSdkVersion);
    std::unique_ptr<Device> device;
    PresentParameters params;
    std::vector<uint32_t> window;
    // A windowWidth of 0 makes the first present fill the window whole; rectsShown stays -1 until
    // a present arrives.
    int32_t windowWidth = 0, rectsShown = -1;
    Kit kit;

    // detect chooses whether this device rasterises only changed tiles or draws each frame whole.
    Side(bool detect, int32_t w, int32_t h, uint32_t format = kFormatX8R8G8B8)
    {
        params.backBufferWidth = uint32_t(w);
        params.backBufferHeight = uint32_t(h);
        params.backBufferFormat = format;
        // A failed creation is reported here, and the lines after it then use a null device.
        EXPECT_EQ(kOk, system->CreateDevice(0, kDeviceTypeHal, nullptr, 0, params, device));
        // Set before the first frame, so the detecting device tracks from its very first draw.
        device->SetChangeDetection(detect);
        // Stands in for a window: it copies the named rectangles of each presented frame into
        // window, and only those.
        device->SetPresentSink([this](const uint32_t* px, int32_t pitch, int32_t width, int32_t height,
                                      const Rect* changed, int32_t count) {
            // Rectangles run from left/top inclusive to right/bottom exclusive, so this one covers
            // the whole frame.
            const Rect all{0, 0, width, height};
            // With no rectangle list, a new width or a window of the wrong size, the window is
            // refilled with one fixed value and the whole frame is copied. In that case rectsShown
            // becomes 1.
            if (!changed || width != windowWidth || window.size() != size_t(width) * size_t(height)) {
                window.assign(size_t(width) * size_t(height), 0xFFFF00FFu);
                windowWidth = width;
                changed = &all;
                count = 1;
            }
            // 0 here means the present named no rectangle, so the window keeps every pixel it had.
            rectsShown = count;
            // px rows are pitch bytes apart, so the stride is pitch / 4 pixels, while the window
            // is packed at width pixels a row.
            for (int32_t i = 0; i < count; ++i)
                for (int32_t y = changed[i].top; y < changed[i].bottom; ++y)
                    for (int32_t x = changed[i].left; x < changed[i].right; ++x)
                        window[size_t(y) * size_t(width) + size_t(x)] = px[int64_t(y) * (pitch / 4) + x];
        });
        // States the draws rely on; Reset calls in the scenarios set them again after the reset.
        VideoStates(*device);
    }
    // The local shared_ptr is dropped on return, so the reference stays usable only while the
    // device itself still owns that back buffer.
    const Surface& Back() const
    {
        std::shared_ptr<Surface> back;
        (void)device->GetBackBuffer(0, 0, back);
        return *back;
    }
};

// The device lost at frame 3 and reset at frame 5 (frames 3 and 4 are not presented).
void LostAndReset(Device& d, Kit&, int32_t frame)
{
    // The loss is simulated before the scene begins, so both devices lose the same frame.
    if (frame == 3) d.SimulateDeviceLoss();
    if (frame == 5) {
        // Reset with the same parameters; only the size scenario changes them.
        PresentParameters pp = d.Parameters();
        // After a reset the states are set again, just as the Side constructor did.
        ASSERT_EQ(kOk, d.Reset(pp));
        VideoStates(d);
    }
}

using Step = std::function<void(Device&, Kit&, int32_t frame)>;
// A named run of frames that FramesAgree plays on both devices alike.
struct Scenario {
    const char* name;
    // Frame numbers run from 0 to frames - 1, and draw and between get that number.
    int32_t frames;
    Step draw;                 // inside the scene
    // It runs outside the scene, for changes made between frames, such as to textures, surfaces,
    // loss or size.
    Step between = nullptr;    // before the scene
};

// The frame in two devices, change detection on and off; false once they
// differ or a window shows otherwise (the failure says where).
bool FramesAgree(const Scenario& s, Side& on, Side& off)
{
    // In each frame the detecting device runs first, then the whole one, with the same steps and
    // each with its own Kit.
    for (int32_t frame = 0; frame < s.frames; ++frame) {
        bool shown = true;
        // The lambdas are stateless apart from the Kit, so both devices get identical calls.
        for (Side* side : {&on, &off}) {
            Device& d = *side->device;
            // A null between is skipped.
            if (s.between) s.between(d, side->kit, frame);
            (void)d.BeginScene();  // refused only inside a scene, which a scenario never leaves open
            s.draw(d, side->kit, frame);
            (void)d.EndScene();
            // Present is called before the && test, so each device presents even when the other's
            // present already failed.
            shown = d.Present() == kOk && shown;
        }
        // The back buffers are compared only on frames both devices presented.
        if (!shown) continue;  // a lost device presents nothing
        // Back takes the back buffers after the present, as they are now.
        const Surface &a = on.Back(), &b = off.Back();
        // Width times Height values are copied from Pixels(), row after row with no padding
        // between rows.
        const std::vector<uint32_t> pa(a.Pixels(), a.Pixels() + size_t(a.Width()) * size_t(a.Height()));
        const std::vector<uint32_t> pb(b.Pixels(), b.Pixels() + size_t(b.Width()) * size_t(b.Height()));
        // The loops below stop at the shorter buffer, so a difference in size shows only through
        // this check.
        EXPECT_EQ(a.Width(), b.Width());
        for (size_t i = 0; i < pa.size() && i < pb.size(); ++i)
            if (pa[i] != pb[i]) {
                // The index becomes x = i % width and y = i / width; for example, i = 205 at width
                // 200 gives (5, 1).
                ADD_FAILURE() << s.name << ": frame " << frame << " differs at (" << i % size_t(a.Width()) << ", "
                              << i / size_t(a.Width()) << ")";
                // Returning at the first difference keeps a broken scenario to one failure.
                return false;
            }
        // Both windows are checked against the detecting device's buffer, which by now equals the
        // whole one's. A window smaller than the frame fails at its first missing pixel.
        for (Side* side : {&on, &off}) {
            const std::vector<uint32_t>& w = side->window;
            for (size_t i = 0; i < pa.size(); ++i)
                if (i >= w.size() || w[i] != pa[i]) {
                    ADD_FAILURE() << s.name << ": frame " << frame << " is shown otherwise at ("
                                  << i % size_t(a.Width()) << ", " << i / size_t(a.Width()) << ") by the "
                                  << (side == &on ? "detecting" : "whole") << " device";
                    return false;
                }
        }
    }
    return true;
}

// A fresh 200 by 150 pair for each scenario, so neither Kit nor tile history carries over from
// another scenario.
bool BothWays(const Scenario& s, uint32_t format = kFormatX8R8G8B8)
{
    Side on(true, 200, 150, format), off(false, 200, 150, format);
    // The result is FramesAgree's, which has already reported where the frames differed.
    return FramesAgree(s, on, off);
}

// The states a frame may change alone, each between two values.
struct StateCase {
    // The name printed when a scenario for this state fails.
    const char* name;
    // Called with true on even frames and false on odd ones, so each frame's draws differ from the
    // frame before.
    std::function<void(Device&, bool)> set;
};

}  // namespace

// Identical frames: after the first, the detecting device must neither rasterise nor present
// anything.
TEST(ChangeDetection, StillFramesRasteriseAndPresentNothing)
{
    // The same size BothWays uses.
    Side on(true, 200, 150), off(false, 200, 150);
    // Four frames, each drawing only Table, so every frame after the first is like the one before.
    const Scenario still{"still", 4, [](Device& d, Kit& k, int32_t) { Table(d, k); }};
    ASSERT_TRUE(FramesAgree(still, on, off));
    // This is the count from the fourth present.
    EXPECT_EQ(0, on.rectsShown) << "a frame like the one before changes nothing";
    // A second run of four frames draws the same picture again, so the redrawn count must not
    // move.
    const int64_t redrawn = on.device->TilesRedrawn();
    ASSERT_TRUE(FramesAgree(still, on, off));
    EXPECT_EQ(redrawn, on.device->TilesRedrawn()) << "nothing was rasterised again";
    // The kept tiles show that the unchanged frames were counted rather than skipped without
    // tracking.
    EXPECT_GT(on.device->TilesKept(), 0);
    // Both counters stay at 0 with detection off.
    EXPECT_EQ(0, off.device->TilesKept() + off.device->TilesRedrawn()) << "off, nothing is tracked";
    // Its sink got a null list each time and so copied the whole frame.
    EXPECT_EQ(1, off.rectsShown) << "off, every frame is presented whole";
}

// A single moving quad: only the tiles it touches are redrawn and shown.
TEST(ChangeDetection, AFrameWithOneThingMovedRedrawsAndShowsOnlyItsTiles)
{
    // At 640 by 480 most tiles lie away from the card, so kept and redrawn tiles are told apart.
    Side on(true, 640, 480), off(false, 640, 480);
    // Table's drawing stays within its first 200 by 150 pixels and is the same in every frame.
    const Scenario moving{"moving", 6, [](Device& d, Kit& k, int32_t frame) {
                              Table(d, k);
                              (void)d.SetTexture(0, k.picture);
                              // Frames 0 to 5 put the card's left edge at 300, 303, ... 315.
                              const float x = 300.0f + float(frame) * 3;
                              Quad(d, x, 200, x + 40, 260, 0xFFFFFFFF);
                          }};
    ASSERT_TRUE(FramesAgree(moving, on, off));
    // The card moved within the same tiles: one rectangle of them.
    EXPECT_EQ(1, on.rectsShown);
    // Ceiling division counts a partial tile at the right or bottom edge as a whole one.
    const int64_t tiles = ((640 + kTileWidth - 1) / kTileWidth) * ((480 + kTileHeight - 1) / kTileHeight);
    // The counts before the extra frame, so the differences below belong to that frame alone.
    const int64_t redrawn = on.device->TilesRedrawn(), kept = on.device->TilesKept();
    // FramesAgree starts again at frame 0, so the card jumps back to x = 300 from 315.
    ASSERT_TRUE(FramesAgree({"one more", 1, moving.draw}, on, off));
    // The card back at its first frame's place (300 to 340 across) from its
    // last (315 to 355); 200 to 260 down.
    const int64_t card = (354 / kTileWidth - 300 / kTileWidth + 1) * (259 / kTileHeight - 200 / kTileHeight + 1);
    // Only the card's tiles are rasterised again.
    EXPECT_EQ(card, on.device->TilesRedrawn() - redrawn);
    // All the other tiles are kept; kept plus redrawn accounts for every tile.
    EXPECT_EQ(tiles - card, on.device->TilesKept() - kept);
}

TEST(ChangeDetection, FramesAreTheSameWhateverTheyChange)
{
    // Each case runs on its own fresh pair of devices through BothWays.
    const Scenario cases[] = {
        {"a card moving under a veil", 8,
         [](Device& d, Kit& k, int32_t frame) {
             (void)d.SetTexture(0, nullptr);
             // An opaque quad over the whole frame, so each frame starts from the same pixels
             // without Table.
             Quad(d, 0, 0, 200, 150, 0xFF000000);
             (void)d.SetTexture(0, k.picture ? k.picture : (k.picture = Pattern(d, 16, 16, 3)));
             // The card moves 11 pixels a frame, across tile edges.
             Quad(d, 10.0f + float(frame) * 11, 30, 50.0f + float(frame) * 11, 90, 0xFFFFFFFF);
             (void)d.SetTexture(0, nullptr);
             // The veil reads every pixel, so the tiles the card leaves must be redrawn too.
             Quad(d, 0, 0, 200, 150, 0x60FFFFFF);  // blended: what is under it shows through
         }},
        {"a texture changed in place through a lock", 6,
         [](Device& d, Kit& k, int32_t) { Table(d, k); },
         [](Device&, Kit& k, int32_t frame) {
             // Odd frames change texel (3, 4), and the value includes the frame number, so no
             // change repeats an earlier one.
             if (k.picture && frame % 2 == 1) ChangeTexel(*k.picture, 3, 4, 0xFF00FF00u + uint32_t(frame));
         }},
        {"a texture written straight into its pixels", 6,
         [](Device& d, Kit& k, int32_t) { Table(d, k); },
         [](Device&, Kit& k, int32_t frame) {
             // Written directly into the pixels of level 0, with no lock.
             if (k.picture && frame % 2 == 1) k.picture->Level0().SetPixelAt(5, 5, 0xFFFF0000u + uint32_t(frame));
         }},
        {"a texture loaded from a surface", 6,
         [](Device& d, Kit& k, int32_t) { Table(d, k); },
         [](Device&, Kit& k, int32_t frame) {
             // k.picture exists only after frame 0's Table, and only odd frames change it.
             if (!k.picture || frame % 2 == 0) return;
             // An 8 by 8 region starting at x = frame, so each change lands one texel further
             // right.
             const Rect part{frame, 0, frame + 8, 8};
             // The whole backdrop goes into that region, point filtered.
             ASSERT_EQ(kOk, LoadSurfaceFromSurface(k.picture->Level0(), &part, *k.backdrop, nullptr, kFilterPoint, 0));
         }},
        {"a texture changed after a draw that reads it, in the same frame", 6,
         [](Device& d, Kit& k, int32_t frame) {
             // Table runs first, so the texture already exists before the texel change below.
             Table(d, k);
             (void)d.SetTexture(0, k.picture);
             // This quad reads the picture before this frame's change.
             Quad(d, 130, 20, 190, 60, 0xFFFFFFFF);
             // The texel moves along row 2 with the frame, and its value changes with the frame
             // too.
             ChangeTexel(*k.picture, frame % 16, 2, 0xFF0000FFu + uint32_t(frame) * 0x100u);
             // This quad reads the picture after the change, so the two quads on the same frame
             // show different contents.
             Quad(d, 130, 70, 190, 110, 0xFFFFFFFF);
         }},
        {"a render target drawn into, then onto the frame", 7,
         [](Device& d, Kit& k, int32_t frame) {
             // The target is 70 by 40, created with render-target usage, so it lives in the
             // default pool.
             Table(d, k);
             // It is made once, on frame 0.
             if (!k.target) k.target = Pattern(d, 70, 40, 1, kUsageRenderTarget);
             std::shared_ptr<Surface> level, back;
             (void)k.target->GetSurfaceLevel(0, level);
             (void)d.GetBackBuffer(0, 0, back);
             // Later draws go into the texture until the back buffer is set again.
             ASSERT_EQ(kOk, d.SetRenderTarget(0, level));
             // The whole target is cleared to zero before the quad.
             ASSERT_EQ(kOk, d.Clear(0, nullptr, kClearTarget, 0x00000000, 1, 0));
             // frame / 3 is 0, 0, 0, 1, 1, 1, 2 over the seven frames, so the target's contents
             // change only on frames 3 and 6.
             Quad(d, 5, 5, 40, 30, 0xFF00A000u + uint32_t(frame / 3) * 0x30u);
             // Draws go back to the frame, where the texture is read.
             ASSERT_EQ(kOk, d.SetRenderTarget(0, back));
             (void)d.SetTexture(0, k.target);
             // The whole target is drawn onto a 70 by 40 area of the frame.
             Quad(d, 100, 100, 170, 140, 0xFFFFFFFF);
             (void)d.SetTexture(0, nullptr);
         }},
        {"a render target read, then drawn into again in the same frame", 6,
         [](Device& d, Kit& k, int32_t frame) {
             // A 40 by 40 render target, made once.
             Table(d, k);
             // It is made on frame 0 only.
             if (!k.target) k.target = Pattern(d, 40, 40, 2, kUsageRenderTarget);
             std::shared_ptr<Surface> level, back;
             (void)k.target->GetSurfaceLevel(0, level);
             (void)d.GetBackBuffer(0, 0, back);
             (void)d.SetTexture(0, k.target);
             // The first quad reads what the target held before this frame's draw: the pattern on
             // frame 0, the previous frame's quad after that.
             Quad(d, 10, 100, 50, 140, 0xFFFFFFFF);
             ASSERT_EQ(kOk, d.SetRenderTarget(0, level));
             (void)d.SetTexture(0, nullptr);
             // The colour's low byte is frame * 40, which stays below 256 for frames 0 to 5.
             Quad(d, 0, 0, 40, 40, 0xFF000000u | uint32_t(frame * 40));
             // Draws go back to the frame.
             ASSERT_EQ(kOk, d.SetRenderTarget(0, back));
             (void)d.SetTexture(0, k.target);
             // The second quad reads the target as this frame left it.
             Quad(d, 60, 100, 100, 140, 0xFFFFFFFF);
             (void)d.SetTexture(0, nullptr);
         }},
        {"an opaque panel over part of the tiles of something moving", 6,
         [](Device& d, Kit& k, int32_t frame) {
             // Table is drawn under the moving quads and the panel.
             Table(d, k);
             // Moving 6 pixels a frame, mostly under the panel's rows.
             Quad(d, 20.0f + float(frame) * 6, 8, 50.0f + float(frame) * 6, 40, 0xFFFF0000);
             // Moving 6 pixels a frame the other way, partly under the opaque strip at the bottom.
             Quad(d, 150.0f - float(frame) * 6, 120, 180.0f - float(frame) * 6, 148, 0xFF00FF00);
             const Rect panel{0, 0, 200, 20};  // half of the first row of tiles
             // The clear writes its rectangle whatever lies beneath.
             ASSERT_EQ(kOk, d.Clear(1, &panel, kClearTarget, 0xFF202020, 1, 0));
             (void)d.SetRenderState(kRsAlphaBlendEnable, 0);
             // It covers rows 140 to 149, the bottom of the frame.
             Quad(d, 0, 140, 200, 150, 0xFF404040);  // not blended: it writes without reading
             (void)d.SetRenderState(kRsAlphaBlendEnable, 1);
         }},
        {"an opaque panel over all but the last column and row, over what changes", 7,
         [](Device& d, Kit&, int32_t frame) {
             // The frame's size is no multiple of a tile's: the last tiles
             // are narrower and shorter, and their last pixels still show
             // what is under the panel, which stays for two frames (the
             // tiles settle) and then changes.
             (void)d.SetTexture(0, nullptr);
             // frame / 2 changes the colour every second frame; frame 6 gives 3 * 0x302010 =
             // 0x906030, which still fits in 24 bits.
             Quad(d, 0, 0, 200, 150, 0xFF000000u | uint32_t(frame / 2) * 0x302010u);
             // It covers x 0 to 198 and y 0 to 148, leaving column 199 and row 149 from the quad
             // underneath.
             Quad(d, 0, 0, 199, 149, 0xFF204060);
         }},
        {"a veil blended over itself until it stops changing, a card beside it", 14,
         [](Device& d, Kit&, int32_t frame) {
             // Nothing overwrites these tiles whole (the opaque strip only a
             // part of each row of the first): each frame starts from the last.
             (void)d.SetTexture(0, nullptr);
             (void)d.SetRenderState(kRsAlphaBlendEnable, 0);
             // An opaque strip 20 pixels wide, down the left of the frame.
             Quad(d, 0, 0, 20, 150, 0xFF204060);
             (void)d.SetRenderState(kRsAlphaBlendEnable, 1);
             // Blended over whatever the last frame left there, which may already be this same
             // veil.
             Quad(d, 0, 0, 200, 150, 0x40FFC060);
             // The square's colour changes at frame 9, after the veil has had frames to stop
             // changing.
             Quad(d, 20, 20, 60, 60, frame < 9 ? 0x80000000u : 0x80FF0000u);
             // frame % 3 steps the card through x = 120, 121, 122.
             Quad(d, 120.0f + float(frame % 3), 90, 150.0f + float(frame % 3), 120, 0xFF0000FF);
         }},
        {"a card moving under a half-clear picture and a clear quad that is not blended", 6,
         [](Device& d, Kit& k, int32_t frame) {
             // Table is drawn under the card.
             Table(d, k);
             // The card moves 7 pixels a frame.
             Quad(d, 20.0f + float(frame) * 7, 40, 60.0f + float(frame) * 7, 100, 0xFFFF0000);
             (void)d.SetTexture(0, k.picture);  // alpha 0x90 in every other texel
             // Drawn whole-frame, the picture lets the card through wherever a texel's alpha is
             // below 0xFF.
             Quad(d, 0, 0, 200, 150, 0xFFFFFFFF);
             (void)d.SetTexture(0, nullptr);
             (void)d.SetRenderState(kRsAlphaBlendEnable, 0);
             // The alpha of 0 is written as it stands, since blending is off; the quad moves 5
             // pixels a frame the other way.
             Quad(d, 100.0f - float(frame) * 5, 110, 130.0f - float(frame) * 5, 130, 0x00FF00FF);
             (void)d.SetRenderState(kRsAlphaBlendEnable, 1);
         }},
        {"cards with clear corners over a card moving under them", 8,
         [](Device& d, Kit& k, int32_t frame) {
             // Table is drawn first.
             Table(d, k);
             // The card texture is made once, on frame 0.
             if (!k.target) {
                 // A card: opaque but for clear corners and a clear rim.
                 k.target = Pattern(d, 24, 32, 5);
                 // The whole level is locked so every texel's alpha can be rewritten.
                 LockedRect lr;
                 ASSERT_EQ(kOk, k.target->LockRect(0, lr, nullptr, 0));
                 // The card is 24 by 32 texels.
                 for (int32_t y = 0; y < 32; ++y)
                     for (int32_t x = 0; x < 24; ++x) {
                         uint32_t& p = static_cast<uint32_t*>(lr.bits)[y * (lr.pitch / 4) + x];
                         // The rim is the one-texel border; the corners are the 3 by 3 blocks at
                         // each end, so (1, 1) counts as both.
                         const bool rim = x == 0 || y == 0 || x == 23 || y == 31, corner = (x < 3 || x > 20) && (y < 3 || y > 28);
                         // The rim and corners get alpha 0 with their colour kept; every other
                         // texel gets alpha 0xFF.
                         p = rim || corner ? p & 0x00FFFFFFu : p | 0xFF000000u;
                     }
                 // The texture takes its new alpha from the unlock.
                 ASSERT_EQ(kOk, k.target->UnlockRect(0));
             }
             (void)d.SetTexture(0, nullptr);
             // A tall column that moves 9 pixels a frame under the cards.
             Quad(d, 10.0f + float(frame) * 9, 20, 40.0f + float(frame) * 9, 130, 0xFFFF00FF);
             (void)d.SetTexture(0, k.target);
             (void)d.SetSamplerState(0, kSampMagFilter, frame % 2 ? kFilterLinear : kFilterPoint);
             // Four 96 by 128 cards at x = 5, 50, 95 and 140, each overlapping the one before; the
             // last reaches x = 236, past the frame's edge.
             for (int32_t i = 0; i < 4; ++i) Quad(d, 5.0f + float(i) * 45, 10, 101.0f + float(i) * 45, 138, 0xFFFFFFFF);
             (void)d.SetSamplerState(0, kSampMagFilter, kFilterPoint);
             (void)d.SetTexture(0, nullptr);
         }},
        {"a scissor rectangle that moves", 7,
         [](Device& d, Kit& k, int32_t frame) {
             (void)d.SetRenderState(kRsScissorTestEnable, 1);
             (void)d.SetScissorRect({frame * 9, 10, 120 + frame * 9, 120});
             // Table's draws go through the scissor.
             Table(d, k);
             // The rectangle cleared below.
             const Rect part{30, 30, 190, 60};
             // The clear also runs with the scissor on.
             ASSERT_EQ(kOk, d.Clear(1, &part, kClearTarget, 0xFF804020, 1, 0));
             (void)d.SetRenderState(kRsScissorTestEnable, 0);
         }},
        {"an effect whose parameter and texture change", 7,
         [](Device& d, Kit& k, int32_t frame) {
             // Table supplies k.picture, which the effect's texture is bound to.
             Table(d, k);
             // The effect is compiled once, on frame 0.
             if (!k.effect) {
                 // Compile leaves its message here when it fails.
                 std::string error;
                 // The effect source: a texture sampled at twice the coordinates and scaled by a
                 // tint.
                 k.effect = Effect::Compile("float4 gTint; texture gTex;\n"
                                            "technique T { return tex2D(gTex, uv * 2) * gTint; }",
                                            "test", error);
                 // On failure, the error string is printed with the failure.
                 ASSERT_NE(nullptr, k.effect) << error;
                 // It is bound once, so the texel change on frame 4 reaches the effect only
                 // through the texture itself.
                 ASSERT_TRUE(k.effect->SetTexture(k.effect->ParameterIndex("gTex"), k.picture));
             }
             // frame / 2 gives green tints of 0.5, 0.5, 0.75, 0.75, 1.0, 1.0, 1.25 over the seven
             // frames.
             const float tint[4] = {1, 0.5f + 0.25f * float(frame / 2), 1, 0.75f};
             // The parameter changes every second frame, which the detecting device must notice.
             ASSERT_TRUE(k.effect->SetFloats(k.effect->ParameterIndex("gTint"), tint, 4));
             // Changed just before the draw that reads it.
             if (frame == 4) ChangeTexel(*k.picture, 1, 1, 0xFFFFFFFF);
             // The effect fills the rectangle from (40, 30) to (160, 110), with coordinates from 0
             // to 1.
             ASSERT_EQ(kOk, d.DrawEffect(*k.effect, 0, {40, 30, 160, 110}, 0, 0, 1, 1));
             // An opaque quad over part of the effect, drawn after it.
             Quad(d, 90, 60, 120, 80, 0xFF0000FF);
         }},
        {"the frame written from outside while held, between draws", 7,
         [](Device& d, Kit& k, int32_t frame) {
             // Table is drawn first.
             Table(d, k);
             // The back buffer, written through directly once held.
             std::shared_ptr<Surface> back;
             (void)d.GetBackBuffer(0, 0, back);
             // Held from frame 2 and released on frame 5, so frames 2 to 5 are written from
             // outside.
             if (frame == 2) k.held = back->HoldPixels();
             // k.held is null outside those frames.
             if (k.held)
                 for (int32_t x = 0; x < 30; ++x) k.held[int64_t(60 + frame) * back->Width() + 100 + x] = 0xFFFFFFFF;
             // The blended quad covers the written row from x 110 to 129, so it reads pixels the
             // device did not draw.
             Quad(d, 110, 50, 130, 70, 0x80FF0000);
             // The release comes after the frame's draws.
             if (frame == 5) {
                 // ReleasePixels is called on frame 5, after that frame's write and quad.
                 back->ReleasePixels();
                 // Cleared, so later frames write nothing.
                 k.held = nullptr;
             }
         }},
        {"a texture written from outside while held", 6,
         [](Device& d, Kit& k, int32_t frame) {
             // Table makes k.picture on frame 0, so it exists on frame 1.
             Table(d, k);
             // The pixels of level 0 are held from frame 1 onwards.
             if (frame == 1) k.held = k.picture->Level0().HoldPixels();
             // Element 17 of the held pixels changes with the frame.
             if (k.held) k.held[17] = 0xFF000000u | uint32_t(frame * 0x102030);
             (void)d.SetTexture(0, k.picture);
             // The quad reads the texture after the outside write.
             Quad(d, 140, 100, 190, 140, 0xFFFFFFFF);
             (void)d.SetTexture(0, nullptr);
         }},
        {"a backdrop surface changed by fills and copies", 7,
         [](Device& d, Kit& k, int32_t) { Table(d, k); },
         [](Device& d, Kit& k, int32_t frame) {
             // The backdrop exists only after frame 0's Table; this step runs before the draw.
             if (!k.backdrop) return;
             // A 5 by 4 rectangle that moves one pixel diagonally each frame.
             const Rect part{frame, frame, frame + 5, frame + 4};
             // Frames 1 and 4 fill the rectangle.
             if (frame % 3 == 1) {
                 // The fill changes the backdrop that Table stretches over the frame.
                 ASSERT_EQ(kOk, d.ColorFill(k.backdrop.get(), &part, 0xFFFFFF00));
             }
             // The surface UpdateSurface copies from.
             std::shared_ptr<Surface> from;
             // A new surface each frame.
             ASSERT_EQ(kOk, d.CreateOffscreenPlainSurface(50, 40, kFormatX8R8G8B8, kPoolSystemMem, from));
             // Frames 2 and 5 copy from the new surface; frames 0, 3 and 6 leave the backdrop
             // alone.
             if (frame % 3 == 2) {
                 // The copy goes to the backdrop's top-left corner.
                 ASSERT_EQ(kOk, d.UpdateSurface(from.get(), &part, k.backdrop.get(), nullptr));
             }
         }},
        {"vertices rewritten in their buffer after a draw", 5,
         [](Device& d, Kit& k, int32_t frame) {
             // Table is drawn first.
             Table(d, k);
             // The buffers are made once, on frame 0.
             if (!k.vertices) {
                 // Room for exactly the four vertices each quad rewrites.
                 ASSERT_EQ(kOk, d.CreateVertexBuffer(4 * sizeof(ScreenVertex), 0, kFvfScreenVertex, kPoolManaged,
                                                     k.vertices));
                 // Six 16-bit indices.
                 ASSERT_EQ(kOk, d.CreateIndexBuffer(6 * 2, 0, kFormatIndex16, kPoolManaged, k.indices));
                 // Where Lock leaves the index memory.
                 void* p = nullptr;
                 // The whole buffer is locked, with offset and size both 0.
                 ASSERT_EQ(kOk, k.indices->Lock(0, 0, &p, 0));
                 // The same two triangles Quad uses.
                 const uint16_t idx[6] = {0, 1, 2, 0, 2, 3};
                 // The indices are written once and never change.
                 std::memcpy(p, idx, sizeof idx);
                 // The draws below read the indices from the buffer.
                 ASSERT_EQ(kOk, k.indices->Unlock());
             }
             (void)d.SetStreamSource(0, k.vertices, 0, sizeof(ScreenVertex));
             (void)d.SetIndices(k.indices);
             // Two quads per frame through the same vertex buffer.
             for (int32_t i = 0; i < 2; ++i) {
                 // x = 20 + i * 80 + frame * 4: 20 and 100 on frame 0, moving 4 pixels a frame.
                 const float x = 20.0f + float(i * 80 + frame * 4);
                 // Unlike Quad, these corners are not shifted by half a pixel.
                 const ScreenVertex v[4] = {{x, 100, 0, 1, 0xFFFF8000, 0, 0, 0}, {x + 30, 100, 0, 1, 0xFFFF8000, 0, 1, 0},
                                            {x + 30, 130, 0, 1, 0xFFFF8000, 0, 1, 1}, {x, 130, 0, 1, 0xFFFF8000, 0, 0, 1}};
                 // Where Lock leaves the vertex memory.
                 void* p = nullptr;
                 // The discard lock rewrites the buffer while the first quad's draw may still read
                 // it.
                 ASSERT_EQ(kOk, k.vertices->Lock(0, 0, &p, kLockDiscard));
                 // The second quad's vertices replace the first quad's.
                 std::memcpy(p, v, sizeof v);
                 // The draw reads the buffer as it stands after this unlock.
                 ASSERT_EQ(kOk, k.vertices->Unlock());
                 // Base vertex 0, vertices 0 to 3, indices from 0, two triangles.
                 ASSERT_EQ(kOk, d.DrawIndexedPrimitive(kPrimitiveTriangleList, 0, 0, 4, 0, 2));
             }
         }},
        {"a lost device, reset", 8,
         [](Device& d, Kit& k, int32_t frame) {
             // Table is drawn on every frame, the lost ones included.
             Table(d, k);
             (void)d.SetTexture(0, k.picture);
             // The quad moves one pixel a frame.
             Quad(d, 60.0f + float(frame), 40, 100.0f + float(frame), 80, 0xFFFFFFFF);
         },
         LostAndReset},
        {"a lost device, reset, and the first frame after it drawn only in part", 8,
         [](Device& d, Kit& k, int32_t frame) {
             // From frame 5, the reset frame, Table is left out, so those frames draw over
             // whatever the back buffer holds after the reset.
             if (frame < 5) Table(d, k);
             (void)d.SetTexture(0, nullptr);
             // Only this quad is drawn on frames 5 to 7.
             Quad(d, 60.0f + float(frame), 40, 100.0f + float(frame), 80, 0xFF40C0FF);
         },
         LostAndReset},
        {"a new size", 6,
         [](Device& d, Kit& k, int32_t) { Table(d, k); },
         [](Device& d, Kit&, int32_t frame) {
             // Only frame 3 resizes.
             if (frame != 3) return;
             // The device's present parameters, with only the size changed below.
             PresentParameters pp = d.Parameters();
             // Width 170 and height 190.
             pp.backBufferWidth = 170;
             pp.backBufferHeight = 190;
             // The new width makes each window sink refill and copy the whole frame.
             ASSERT_EQ(kOk, d.Reset(pp));
             // The states are set again, as after any reset.
             VideoStates(d);
         }},
        {"change detection switched off and on again", 7,
         [](Device& d, Kit& k, int32_t frame) {
             // Table is drawn first.
             Table(d, k);
             // frame % 3 steps the quad through x = 30, 50, 70.
             Quad(d, 30.0f + float(frame % 3) * 20, 110, 60.0f + float(frame % 3) * 20, 140, 0xFF00FFFF);
         },
         [](Device& d, Kit&, int32_t frame) {
             // From frame 2 the detecting device draws whole frames too.
             if (frame == 2) d.SetChangeDetection(false);
             // Only a device that has counted tiles is switched back on, so the device without
             // detection stays off.
             if (frame == 4 && d.TilesKept() + d.TilesRedrawn() > 0) d.SetChangeDetection(true);
         }},
    };
    // A failing case adds its name to the message.
    for (const Scenario& s : cases) EXPECT_TRUE(BothWays(s)) << s.name;
}

// Each state a draw depends on, changed alone between frames: a tile drawn
// with the other value must never be taken for the same.
TEST(ChangeDetection, EveryStateOfADrawCounts)
{
    // Each entry gives two values that draw differently.
    const StateCase states[] = {
        {"blending", [](Device& d, bool b) { (void)d.SetRenderState(kRsAlphaBlendEnable, b); }},
        {"source factor", [](Device& d, bool b) { (void)d.SetRenderState(kRsSrcBlend, b ? kBlendSrcAlpha : kBlendOne); }},
        {"destination factor",
         [](Device& d, bool b) { (void)d.SetRenderState(kRsDestBlend, b ? kBlendInvSrcAlpha : kBlendOne); }},
        {"separate alpha factors",
         [](Device& d, bool b) {
             (void)d.SetRenderState(kRsSeparateAlphaBlendEnable, 1);
             (void)d.SetRenderState(kRsDestBlendAlpha, b ? kBlendZero : kBlendOne);
         }},
        {"write mask", [](Device& d, bool b) { (void)d.SetRenderState(kRsColorWriteEnable, b ? 0xF : 0x5); }},
        {"cull mode", [](Device& d, bool b) { (void)d.SetRenderState(kRsCullMode, b ? kCullNone : kCullClockwise); }},
        {"colour operation",
         [](Device& d, bool b) { (void)d.SetTextureStageState(0, kTssColorOp, b ? kTopModulate : kTopSelectArg2); }},
        {"colour argument",
         [](Device& d, bool b) { (void)d.SetTextureStageState(0, kTssColorArg1, b ? kArgTexture : kArgDiffuse); }},
        {"alpha operation",
         [](Device& d, bool b) { (void)d.SetTextureStageState(0, kTssAlphaOp, b ? kTopModulate : kTopSelectArg1); }},
        {"alpha argument",
         [](Device& d, bool b) { (void)d.SetTextureStageState(0, kTssAlphaArg2, b ? kArgDiffuse : kArgTexture); }},
        {"filter", [](Device& d, bool b) { (void)d.SetSamplerState(0, kSampMagFilter, b ? kFilterPoint : kFilterLinear); }},
        {"address across",
         [](Device& d, bool b) { (void)d.SetSamplerState(0, kSampAddressU, b ? kAddressWrap : kAddressClamp); }},
        {"address down",
         [](Device& d, bool b) { (void)d.SetSamplerState(0, kSampAddressV, b ? kAddressWrap : kAddressMirror); }},
        {"texture", [](Device& d, bool b) { if (!b) (void)d.SetTexture(0, nullptr); }},
    };
    // Each state gets its own fresh pair of devices.
    for (const StateCase& state : states) {
        // state is captured by reference; the array lives until the loop ends, and BothWays
        // finishes within this pass.
        const Scenario s{state.name, 5, [&state](Device& d, Kit& k, int32_t frame) {
                             // Table is drawn first.
                             Table(d, k);
                             (void)d.SetTexture(0, k.picture);
                             // The state flips every frame, while the draws around it stay the
                             // same.
                             state.set(d, frame % 2 == 0);
                             // Texture coordinates outside 0 to 1 make the address modes matter,
                             // and the 0xB0 alpha makes the blend states matter.
                             Quad(d, 30, 30, 90, 100, 0xB0FFC080, -0.25f, -0.5f, 1.75f, 1.5f);
                             // The triangle depends on the cull mode.
                             Triangle(d, 100, 20, 180, 60, 120, 140);
                             // Every state any case changes is put back, so Table starts each
                             // frame from the same states.
                             VideoStates(d);
                             (void)d.SetRenderState(kRsColorWriteEnable, 0xF);
                             (void)d.SetRenderState(kRsCullMode, kCullNone);
                             (void)d.SetRenderState(kRsSeparateAlphaBlendEnable, 0);
                             (void)d.SetTextureStageState(0, kTssColorOp, kTopModulate);
                             (void)d.SetTextureStageState(0, kTssColorArg1, kArgTexture);
                             (void)d.SetSamplerState(0, kSampMagFilter, kFilterPoint);
                             (void)d.SetSamplerState(0, kSampAddressU, kAddressWrap);
                             (void)d.SetSamplerState(0, kSampAddressV, kAddressWrap);
                         }};
        // Five frames on each of the two devices.
        EXPECT_TRUE(BothWays(s, kFormatA8R8G8B8)) << state.name;  // alpha written shows
    }
}

// Frames written to the capture folder are whole: each is the back buffer
// as presented, though only a part of it was drawn again.
TEST(ChangeDetection, CapturedFramesAreWhole)
{
    // The captured frames are written into this directory.
    vqtest::TempDir dir;
    // The detecting device.
    Side on(true, 200, 150);
    // Three frames of a quad moving 5 pixels a frame over Table.
    const Scenario moving{"capture", 3, [](Device& d, Kit& k, int32_t frame) {
                              Table(d, k);
                              Quad(d, 50.0f + float(frame) * 5, 50, 80.0f + float(frame) * 5, 80, 0xFFFFFFFF);
                          }};
    // The whole device.
    Side off(false, 200, 150);
    // The first three frames run before capture is switched on.
    ASSERT_TRUE(FramesAgree(moving, on, off));
    // Capture is on for one more frame.
    SetFrameCaptureFolder(dir.Path());
    // That frame moves the quad back to x = 50.
    ASSERT_TRUE(FramesAgree({"captured", 1, moving.draw}, on, off));
    // Capture is off again.
    SetFrameCaptureFolder("");
    // The captured frame was presented as one rectangle, yet its file must hold the whole frame.
    EXPECT_EQ(1, on.rectsShown) << "only the moved quad's tiles changed";
    // The captured image, read back as a texture.
    std::shared_ptr<Texture> read;
    // The file this capture is read from, as an A8R8G8B8 managed texture.
    ASSERT_EQ(kOk, CreateTextureFromFile(*on.device, dir.File("frame_000004.png"), 0, kFormatA8R8G8B8, kPoolManaged,
                                         0, read));
    // The detecting device's back buffer, as presented.
    const Surface& back = on.Back();
    // The widths must match before the pixel loop.
    ASSERT_EQ(back.Width(), read->Width());
    // Each pixel of the back buffer must equal the file's, including those that frame did not
    // redraw.
    for (int32_t y = 0; y < back.Height(); ++y)
        for (int32_t x = 0; x < back.Width(); ++x)
            ASSERT_EQ(back.PixelAt(x, y), read->Level0().PixelAt(x, y)) << x << "," << y;
}
