// Sections, in order: helpers (device, formats, clipping, the back-buffer
// wrapper); base (access modes, device contexts, drawing); copies (Blit and
// its methods, drawing to the screen); loading; one section per kind:
// system memory, video memory, mirrored, render targets, bitmaps; free
// functions (CreateSurface, ScreenSurface).
#include "qz7surface.h"

#include <algorithm>
#include <cstring>

#include "qz7imagedecode.h"
#include "qz7rendercache.h"
#include "qz7videostate.h"
#include "gdiContext.h"
#include "sgImageFiles.h"

namespace sg = plat::softgpu;
namespace gdi = plat::gdi;

// ---------------------------------------------------------------- helpers

namespace {

// Gives the underlying device of the Direct3D wrapper, or nullptr when there is no wrapper;
// callers take nullptr to mean that device surfaces can be neither made nor copied.
sg::Device* NativeDevice()
{
    TQZDirect3DDevice* device = Direct3DDevice();
    return device ? device->Device() : nullptr;
}

// The texture-format flag picks the Direct3D object's texture format, and otherwise its desktop
// format is used. The slot is checked before Direct3D() is asked for. Without the object, or with
// a desktop format of zero, the fixed A8R8G8B8 or X8R8G8B8 format is used instead.
uint32_t FormatFor(uint32_t flags)
{
    TQZDirect3D* d3d = SingletonExists(QZSLOT_DIRECT3D) ? Direct3D() : nullptr;
    if (flags & QZSURFACE_TEXTUREFORMAT) return d3d ? d3d->textureFormat : sg::kFormatA8R8G8B8;
    return d3d && d3d->desktopFormat ? d3d->desktopFormat : sg::kFormatX8R8G8B8;
}

// Both sides must be from 1 to kMaxTextureSize inclusive, so zero or negative sizes are refused.
bool SizeFits(int64_t w, int64_t h) { return w >= 1 && h >= 1 && w <= sg::kMaxTextureSize && h <= sg::kMaxTextureSize; }

// Sends the drawing that is still batched in the current render cache, so it lands before a copy
// reads or writes pixels. With no current cache it does nothing.
void FlushCache()
{
    if (TQZRenderCache* cache = CurrentRenderCache()) cache->FlushBatch();
}

// A field-for-field copy with no clipping or ordering.
sg::Rect ToSg(const TQZRect& r) { return {r.left, r.top, r.right, r.bottom}; }

// True when r lies within a w×h surface and is not inverted. An empty rectangle such as {5,5,5,5}
// passes, while {-1,0,4,4} fails.
bool InsideOf(const TQZRect& r, int32_t w, int32_t h)
{
    return r.left >= 0 && r.top >= 0 && r.right <= w && r.bottom <= h && r.left <= r.right && r.top <= r.bottom;
}

// Clips two rectangles of one size against their surfaces together, so
// that they stay the same size; rectangles of different sizes are clipped
// each to its own surface.
bool ClipTogether(TQZRect& dr, int32_t dw, int32_t dh, TQZRect& sr, int32_t sw, int32_t sh)
{
    // Each edge is cut by the larger overhang of the two rectangles, so both shrink by the same
    // amount. Example: dr {-3,0,7,10} on 100×100 and sr {0,0,10,10} on 8×8. The left cut is 3,
    // giving dr {0,0,7,10} and sr {3,0,10,10}. The right cut is max(0,-93,2)=2, giving widths of 5
    // and 5.
    if (dr.Width() == sr.Width() && dr.Height() == sr.Height()) {
        int32_t cut = std::max({0, -dr.left, -sr.left});
        dr.left += cut, sr.left += cut;
        cut = std::max({0, -dr.top, -sr.top});
        dr.top += cut, sr.top += cut;
        cut = std::max({0, dr.right - dw, sr.right - sw});
        dr.right -= cut, sr.right -= cut;
        cut = std::max({0, dr.bottom - dh, sr.bottom - sh});
        dr.bottom -= cut, sr.bottom -= cut;
    } else {
        // IntersectRects writes its result into dr and sr, so the inputs are copied first. Each
        // rectangle is clipped only to its own surface, so the stretch ratio between them can
        // change.
        TQZRect d = dr, s = sr;
        IntersectRects(d, {0, 0, dw, dh}, dr);
        IntersectRects(s, {0, 0, sw, sh}, sr);
    }
    // False when either rectangle ends up empty; callers turn that into QZRES_BADARG.
    return dr.Width() > 0 && dr.Height() > 0 && sr.Width() > 0 && sr.Height() > 0;
}

// Reuses the holder's object when it already is a render-target surface, and otherwise replaces it
// with a new one, which frees the old object. Passing a null surface makes the render target let
// go of what it wraps.
void AttachBackBuffer(std::unique_ptr<TQZD3DImageClass>& holder, std::shared_ptr<sg::Surface> surface)
{
    auto* rt = dynamic_cast<TQZSurfaceRenderTarget*>(holder.get());
    if (!rt) {
        auto made = std::make_unique<TQZSurfaceRenderTarget>();
        rt = made.get();
        holder = std::move(made);
    }
    rt->AttachDevice(std::move(surface));
}

}  // namespace

// Called at the start of CreateSurface and ScreenSurface, so the device layer has this hook before
// either returns a surface.
void InstallSurfaceUnit() { SetAttachRenderTargetProc(&AttachBackBuffer); }

// ---------------------------------------------------------------- base

TQZSurface::~TQZSurface()
{
    // Release is virtual; from here only the base part is left to free.
    TQZSurface::Release();
}

// Marks the storage as made and not lost. format_ is set separately by each caller.
void TQZSurface::Allocated(int32_t w, int32_t h, uint32_t flags)
{
    width = w;
    height = h;
    flags_ = flags;
    allocated_ = true;
    lost_ = false;
}

// Release comes first, so a failed call leaves the surface empty instead of holding the old image.
// A render target gets no multisampling, and it is lockable only with QZSURFACE_LOCKABLE. A plain
// surface goes in the system-memory pool for the SYSMEM kind and in the default pool for every
// other kind.
int32_t TQZSurface::AllocateDevice(int32_t w, int32_t h, uint32_t flags, bool renderTarget)
{
    Release();
    if (!SizeFits(w, h)) return ErrorResult(QZRES_BADARG);
    sg::Device* device = NativeDevice();
    if (!device) return ErrorResult(QZRES_SURFACE_NOTMADE);
    uint32_t format = FormatFor(flags);
    std::shared_ptr<sg::Surface> s;
    int32_t r;
    if (renderTarget)
        r = device->CreateRenderTarget(uint32_t(w), uint32_t(h), format, sg::kMultiSampleNone, 0,
                                       flags & QZSURFACE_LOCKABLE, s);
    else
        r = device->CreateOffscreenPlainSurface(uint32_t(w), uint32_t(h), format,
                                                kind_ == QZSURFACE_SYSMEM ? sg::kPoolSystemMem : sg::kPoolDefault, s);
    // The device's bad-argument result becomes QZRES_BADARG; any other failure becomes
    // QZRES_SURFACE_NOTMADE.
    if (r != sg::kOk) return ErrorResult(r == sg::kBadArgument ? QZRES_BADARG : QZRES_SURFACE_NOTMADE);
    surface_ = std::move(s);
    format_ = format;
    Allocated(w, h, flags);
    return QZRES_OK;
}

// An access in mode NONE only raises the depth. BeginAccess also drops the kept stretched copy,
// and the matching EndAccess is where a mirror refreshes.
void TQZSurface::Touched()
{
    (void)BeginAccess(QZACCESS_NONE);  // a plain nesting step cannot fail
    EndAccess();
}

// Steps run in order: drop the kept stretched copy, unwind open accesses, drop a context or lock
// taken outside any access, then free the surface. width, height, flags_ and format_ are left as
// they were.
void TQZSurface::Release()
{
    stretched_.reset();
    while (accessDepth_ > 0) EndAccess();
    DropDC();
    UnlockPixels();
    surface_.reset();
    allocated_ = false;
}

// Fails when there is no surface, when the surface has no CPU pixels, or when it is locked. The
// pixels are held and wrapped as a bitmap whose row stride is the pitch in pixels times 4 bytes.
bool TQZSurface::TakeDC()
{
    std::shared_ptr<sg::Surface> s = GetD3DSurface();
    if (!s || !s->HasPixels() || s->IsLocked()) return false;
    auto bitmap = std::make_unique<gdi::Bitmap>();
    // The context writes into the pixels until it is dropped: the device
    // takes them as changing all that while.
    if (!bitmap->Wrap(s->HoldPixels(), s->Width(), s->Height(), s->PitchPixels() * 4)) {
        // Lets go of the hold taken just above, so holds and releases stay paired when wrapping
        // fails.
        s->ReleasePixels();
        return false;
    }
    // The context is built on the bitmap before its ownership moves; moving the unique_ptr keeps
    // the same address. dcSurface_ is weak, so DropDC releases pixels only on a surface that still
    // exists.
    dc_ = std::make_unique<gdi::DeviceContext>(bitmap.get());
    dcBitmap_ = std::move(bitmap);
    dcSurface_ = s;
    return true;
}

// The context is freed before the bitmap it draws on. The pixel hold is released on the surface
// the context was taken from, not on whatever GetD3DSurface gives now.
void TQZSurface::DropDC()
{
    dc_.reset();
    dcBitmap_.reset();
    if (std::shared_ptr<sg::Surface> held = dcSurface_.lock()) held->ReleasePixels();
    dcSurface_.reset();
}

// Locks the whole surface with no flags. pitch_ is stored in bytes and bits_ as the base pointer;
// a non-null bits_ is what marks the surface as locked for UnlockPixels and FillRect.
bool TQZSurface::LockPixels()
{
    std::shared_ptr<sg::Surface> s = GetD3DSurface();
    sg::LockedRect lr;
    if (!s || s->LockRect(lr, nullptr, 0) != sg::kOk) return false;
    pitch_ = lr.pitch;
    bits_ = static_cast<uint8_t*>(lr.bits);
    return true;
}

void TQZSurface::UnlockPixels()
{
    // With nothing locked this does nothing, so Release can always call it.
    if (!bits_) return;
    // Fails only when not locked, and it was locked above.
    if (std::shared_ptr<sg::Surface> s = GetD3DSurface()) (void)s->UnlockRect();
    bits_ = nullptr;
    pitch_ = 0;
}

// Accesses nest. The first access with a mode takes the DC or the lock and remembers its depth.
// Later calls with NONE or the same mode only raise the depth. Example: Begin(DC) gives depth 1
// with start 1; Begin(NONE) gives 2; End gives 1; End at the start depth drops the DC and gives 0.
int32_t TQZSurface::BeginAccess(int32_t mode)
{
    stretched_.reset();  // the picture may change
    if (accessMode_ != QZACCESS_NONE) {
        // A different mode while one is held is refused: NOACCESS if the held mode is PLAIN,
        // OTHERACCESS otherwise.
        if (mode != QZACCESS_NONE && mode != accessMode_)
            return ErrorResult(accessMode_ == QZACCESS_PLAIN ? QZRES_SURFACE_NOACCESS : QZRES_SURFACE_OTHERACCESS);
        ++accessDepth_;
        return QZRES_OK;
    }
    if (mode == QZACCESS_DC && !TakeDC()) return ErrorResult(QZRES_SURFACE_NOACCESS);
    if (mode == QZACCESS_LOCKED && !LockPixels()) return ErrorResult(QZRES_SURFACE_NOACCESS);
    ++accessDepth_;
    // PLAIN takes nothing but still claims the mode, so DC and lock requests are refused until it
    // ends.
    if (mode != QZACCESS_NONE) {
        accessMode_ = mode;
        accessStartDepth_ = accessDepth_;
    }
    return QZRES_OK;
}

int32_t TQZSurface::EndAccess()
{
    // An unbalanced call fails. The mode is let go before the decrement, when the depth is back at
    // the one where it began.
    if (accessDepth_ <= 0) return ErrorResult(QZRES_FAILED);
    if (accessMode_ != QZACCESS_NONE && accessDepth_ == accessStartDepth_) {
        if (accessMode_ == QZACCESS_DC) DropDC();
        if (accessMode_ == QZACCESS_LOCKED) UnlockPixels();
        accessMode_ = QZACCESS_NONE;
        accessStartDepth_ = 0;
    }
    --accessDepth_;
    return QZRES_OK;
}

TQZDC TQZSurface::GetDC()
{
    // Gives back a context that already exists. A new one taken here stays until ReleaseDC, an
    // access that ends in DC mode, or Release.
    if (!dc_ && !TakeDC()) return nullptr;
    return dc_.get();
}

void TQZSurface::ReleaseDC()
{
    // During a DC access the context belongs to that access, so only its EndAccess drops it.
    if (accessMode_ != QZACCESS_DC) DropDC();
}

bool TQZSurface::GetImageDC(void*& dc)
{
    dc = GetDC();
    return dc != nullptr;
}

const plat::typeface::Typeface* TQZSurface::Font()
{
    // fontTried_ is set first, so a failed open is not retried and nullptr is returned from then
    // on.
    if (!fontTried_) {
        fontTried_ = true;
        font_ = plat::typeface::Typeface::Open("Arial", 12);
    }
    return font_.get();
}

void TQZSurface::FillRect(const TQZRect& rect, TQZColour colour)
{
    TQZRect r;
    // Clips to the bounds first. Nothing is drawn unless a lock is open, a DC access is open, or
    // the surface is a bitmap.
    if (!IntersectRects(rect, GetBounds(), r) || r.Width() <= 0 || r.Height() <= 0) return;
    if (accessMode_ == QZACCESS_LOCKED && bits_) {
        for (int32_t y = r.top; y < r.bottom; ++y) {
            // Each pixel is written as 4 bytes of raw colour, with rows pitch_ bytes apart.
            auto* row = reinterpret_cast<uint32_t*>(bits_ + ptrdiff_t(pitch_) * y);
            std::fill(row + r.left, row + r.right, colour);
        }
    } else if (dc_ && (accessMode_ == QZACCESS_DC || kind_ == QZSURFACE_BITMAP)) {
        // False only without a bitmap to draw on: then nothing is drawn.
        (void)dc_->FillRect({r.left, r.top, r.right, r.bottom}, gdi::ColorRefFromArgb(colour));
    }
}

void TQZSurface::FrameRect(const TQZRect& r, TQZColour colour)
{
    // Draws four one-pixel edges, each clipped by FillRect. Example: {0,0,4,3} gives {0,0,4,1},
    // {0,2,4,3}, {0,0,1,3} and {3,0,4,3}, so the corners are drawn twice.
    FillRect({r.left, r.top, r.right, r.top + 1}, colour);
    FillRect({r.left, r.bottom - 1, r.right, r.bottom}, colour);
    FillRect({r.left, r.top, r.left + 1, r.bottom}, colour);
    FillRect({r.right - 1, r.top, r.right, r.bottom}, colour);
}

// Goes through FillRect, so the same access rules decide whether anything is drawn.
void TQZSurface::Clear(TQZColour colour) { FillRect(GetBounds(), colour); }

// A point outside the bounds clips to nothing and draws nothing.
void TQZSurface::SetPixel(TQZPoint p, TQZColour colour) { FillRect({p.x, p.y, p.x + 1, p.y + 1}, colour); }

void TQZSurface::Polyline(const std::vector<TQZPoint>& points, TQZColour colour)
{
    // Draws only through an open DC access or on a bitmap, and needs at least two points. The old
    // pen colour is restored afterwards.
    if (!dc_ || !(accessMode_ == QZACCESS_DC || kind_ == QZSURFACE_BITMAP) || points.size() < 2) return;
    std::vector<gdi::Point> pts;
    for (const TQZPoint& p : points) pts.push_back({p.x, p.y});
    gdi::ColorRef old = dc_->SetPenColor(gdi::ColorRefFromArgb(colour));
    (void)dc_->Polyline(pts.data(), pts.size());  // false only without a bitmap to draw on: then nothing is drawn
    dc_->SetPenColor(old);
}

void TQZSurface::TextOut(TQZPoint p, const std::string& text, TQZColour colour)
{
    // The background mode, text colour and font set here stay on the context after the call.
    if (!dc_ || !(accessMode_ == QZACCESS_DC || kind_ == QZSURFACE_BITMAP)) return;
    dc_->SetBkMode(gdi::BKMODE_TRANSPARENT);
    dc_->SetTextColor(gdi::ColorRefFromArgb(colour));
    dc_->SelectFont(Font());
    (void)dc_->TextOut(p.x, p.y, text);  // false only without a bitmap to draw on: then nothing is drawn
}

// ---------------------------------------------------------------- copies

int32_t TQZSurface::CopyByDC(const TQZRect& dr, TQZSurface* target, const TQZRect& sr)
{
    // Both surfaces go into DC access; if the target refuses, this surface's access is undone.
    // Equal sizes use BitBlt, and other sizes use a halftone StretchBlt with the old mode put
    // back. Accesses end target first, and success records method 4.
    if (BeginAccess(QZACCESS_DC) != QZRES_OK) return ErrorResult(QZRES_FAILED);
    if (target->BeginAccess(QZACCESS_DC) != QZRES_OK) {
        EndAccess();
        return ErrorResult(QZRES_FAILED);
    }
    gdi::DeviceContext* to = target->dc_.get();
    bool ok;
    if (dr.Width() == sr.Width() && dr.Height() == sr.Height()) {
        ok = to->BitBlt(dr.left, dr.top, dr.Width(), dr.Height(), *dc_, sr.left, sr.top);
    } else {
        int32_t old = to->SetStretchBltMode(gdi::STRETCH_HALFTONE);
        ok = to->StretchBlt(dr.left, dr.top, dr.Width(), dr.Height(), *dc_, sr.left, sr.top, sr.Width(), sr.Height());
        to->SetStretchBltMode(old);
    }
    target->EndAccess();
    EndAccess();
    lastBlitMethod_ = ok ? 4 : 0;
    return ok ? QZRES_OK : ErrorResult(QZRES_FAILED);
}

void TQZSurface::KeepStretched(bool on)
{
    // Turning the setting either way drops any kept copy, so the next stretch rebuilds it.
    keepStretched_ = on;
    stretched_.reset();
}

// Not keeping, or equal sizes, means one direct StretchRect. Otherwise the source rectangle is
// stretched once into a system-memory copy of the destination size, and each later call copies
// that copy unscaled.
bool TQZSurface::StretchBlit(sg::Device& device, const sg::Rect& s, sg::Surface& to, const sg::Rect& d)
{
    std::shared_ptr<sg::Surface> from = GetD3DSurface();
    if (!from) return false;
    const bool sameSize = s.Width() == d.Width() && s.Height() == d.Height();
    if (!keepStretched_ || sameSize)
        return device.StretchRect(from.get(), &s, &to, &d, sg::kFilterNone) == sg::kOk;
    // The copy has the source's format: alpha is fixed up the same way
    // whether the pixels go in one step or two.
    const TQZRect source{s.left, s.top, s.right, s.bottom};
    // The kept copy is reused only for the same source surface, the same source rectangle and the
    // same destination size; the destination's position may change freely.
    if (!stretched_ || stretchedFrom_ != from.get() || !(stretchedSource_ == source) ||
        stretched_->Width() != d.Width() || stretched_->Height() != d.Height()) {
        stretched_.reset();
        // The copy keeps the source's description but takes the destination size, the
        // system-memory pool and no usage. When it cannot be made or filled, the call falls back
        // to the direct stretch and keeps nothing.
        sg::SurfaceDesc desc = from->GetDesc();
        desc.width = uint32_t(d.Width());
        desc.height = uint32_t(d.Height());
        desc.pool = sg::kPoolSystemMem;
        desc.usage = 0;
        auto copy = std::make_shared<sg::Surface>(desc);
        if (!copy->HasPixels() || device.StretchRect(from.get(), &s, copy.get(), nullptr, sg::kFilterNone) != sg::kOk)
            return device.StretchRect(from.get(), &s, &to, &d, sg::kFilterNone) == sg::kOk;
        stretched_ = std::move(copy);
        stretchedFrom_ = from.get();
        stretchedSource_ = source;
    }
    // stretched_ already has the destination size, so this copy of its whole area does no scaling.
    return device.StretchRect(stretched_.get(), nullptr, &to, &d, sg::kFilterNone) == sg::kOk;
}

int32_t TQZSurface::Blit(const TQZRect& dr, TQZSurface* target, const TQZRect& sr)
{
    // The base class copies without clipping, unlike the system-memory and bitmap overrides.
    return BlitMethods(dr, target, sr);
}

// Copy methods are tried in order until one works. Video and render-target targets try STRETCH,
// LOADER, then LOCKED, and other targets try LOADER, then LOCKED. Example: a render-target source
// going to a video target tries LOADER, LOADER, LOCKED.
int32_t TQZSurface::BlitMethods(const TQZRect& dr, TQZSurface* target, const TQZRect& sr)
{
    // Reset first, so a failed call reports 0.
    lastBlitMethod_ = 0;
    FlushCache();
    // A null target means the screen; copying onto itself is refused.
    if (!target) target = ScreenSurface();
    if (!target || target == this) return ErrorResult(QZRES_FAILED);
    if (target->Kind() == QZSURFACE_BITMAP) return CopyByDC(dr, target, sr);
    // The target is held in PLAIN access for the whole copy, so no DC or lock can be taken on it
    // meanwhile. Its error is returned as is.
    if (int32_t r = target->BeginAccess(QZACCESS_PLAIN); r != QZRES_OK) return r;
    std::shared_ptr<sg::Surface> from = GetD3DSurface(), to = target->GetD3DSurface();
    enum { STRETCH = 1, LOADER = 2, LOCKED = 3 };
    std::vector<int> methods;
    switch (target->Kind()) {
    case QZSURFACE_VIDEO:
    case QZSURFACE_RENDERTARGET: methods = {STRETCH, LOADER, LOCKED}; break;
    default: methods = {LOADER, LOCKED}; break;
    }
    bool sameSize = dr.Width() == sr.Width() && dr.Height() == sr.Height();
    // Replacing the first entry lists LOADER twice, so a failed loader is tried a second time.
    if (target->Kind() == QZSURFACE_VIDEO && (kind_ == QZSURFACE_RENDERTARGET || !sameSize)) methods[0] = LOADER;
    int32_t done = 0;
    for (int m : methods) {
        // Either side lacking a device surface ends the loop, giving QZRES_SURFACE_NOCOPY.
        if (!from || !to) break;
        sg::Rect s = ToSg(sr), d = ToSg(dr);
        if (m == STRETCH) {
            sg::Device* device = NativeDevice();
            if (device && StretchBlit(*device, s, *to, d)) done = m;
        } else if (m == LOADER) {
            if (sg::LoadSurfaceFromSurface(*to, &d, *from, &s, sg::kFilterPoint, 0) == sg::kOk) done = m;
        } else if (sameSize && InsideOf(sr, from->Width(), from->Height()) &&
                   InsideOf(dr, to->Width(), to->Height()) && from->GetDesc().format == to->GetDesc().format) {
            sg::LockedRect in, out;
            if (from->LockRect(in, &s, sg::kLockReadOnly) == sg::kOk) {
                if (to->LockRect(out, &d, 0) == sg::kOk) {
                    for (int32_t y = 0; y < sr.Height(); ++y)
                        std::memcpy(static_cast<uint8_t*>(out.bits) + ptrdiff_t(out.pitch) * y,
                                    static_cast<const uint8_t*>(in.bits) + ptrdiff_t(in.pitch) * y,
                                    size_t(sr.Width()) * 4);
                    (void)to->UnlockRect();  // fails only when not locked, and it was locked above
                    done = m;
                }
                (void)from->UnlockRect();  // fails only when not locked, and it was locked above
            }
        }
        if (done) break;
    }
    // On failure the target's access is still ended before the error is returned.
    if (!done) {
        target->EndAccess();
        return ErrorResult(QZRES_SURFACE_NOCOPY);
    }
    // Records 1, 2 or 3, matching the enum above.
    lastBlitMethod_ = done;
    FlushCache();
    target->EndAccess();
    return QZRES_OK;
}

int32_t TQZSurface::DrawToScreen()
{
    TQZSurface* screen = ScreenSurface();
    if (!screen) return ErrorResult(QZRES_FAILED);
    // Puts the whole surface at the same coordinates on the screen.
    TQZRect b = GetBounds();
    return Blit(b, screen, b);
}

int32_t TQZSurface::DrawToScreenAt(const TQZRect& dest, const TQZRect& source)
{
    TQZSurface* screen = ScreenSurface();
    if (!screen) return ErrorResult(QZRES_FAILED);
    return Blit(dest, screen, source);
}

int32_t TQZSurface::DrawTiled(const TQZRect& rect, TQZPoint offset)
{
    TQZSurface* screen = ScreenSurface();
    if (!screen || width < 1 || height < 1) return ErrorResult(QZRES_FAILED);
    // The offset is wrapped into [0, size), even when negative. Example: width 64 and offset.x -10
    // give (-10+64)%64 = 54, so the first tile starts 54 pixels left of rect.left.
    int32_t ox = ((offset.x % width) + width) % width, oy = ((offset.y % height) + height) % height;
    int32_t result = QZRES_OK;
    for (int32_t y = rect.top - oy; y < rect.bottom; y += height)
        for (int32_t x = rect.left - ox; x < rect.right; x += width) {
            TQZRect tile{x, y, x + width, y + height}, part;
            if (!IntersectRects(tile, rect, part)) continue;
            // Maps the clipped part back into the tile. Example: rect.left 100 with the tile at x
            // 46 gives part 100..110 and source 54..64.
            TQZRect source{part.left - x, part.top - y, part.right - x, part.bottom - y};
            // A failing tile does not stop the rest; the last failing result is returned.
            if (int32_t r = Blit(part, screen, source); r != QZRES_OK) result = r;
        }
    return result;
}

// ---------------------------------------------------------------- loading

int32_t TQZSurface::LoadFromFile(const std::string& fileName)
{
    // The file header gives the size, and Allocate keeps the current kind and flags. When loading
    // fails, Release leaves the surface empty. Touched lets a mirror refresh its video surface.
    if (fileName.empty()) return ErrorResult(QZRES_BADARG);
    sg::ImageFileInfo info;
    if (sg::GetImageInfoFromFile(fileName, info) != sg::kOk) return ErrorResult(QZRES_FAILED);
    if (int32_t r = Allocate(int32_t(info.width), int32_t(info.height), flags_); r != QZRES_OK) return r;
    std::shared_ptr<sg::Surface> s = GetD3DSurface();
    if (!s || sg::LoadSurfaceFromFile(*s, nullptr, fileName, sg::kFilterLinear, 0) != sg::kOk) {
        Release();
        return ErrorResult(QZRES_FAILED);
    }
    Touched();
    return QZRES_OK;
}

int32_t TQZSurface::LoadFromFileInMemory(const void* data, int32_t length)
{
    // The same steps as LoadFromFile, reading the image from the length bytes at data.
    if (!data || length < 1) return ErrorResult(QZRES_BADARG);
    sg::ImageFileInfo info;
    if (sg::GetImageInfoFromFileInMemory(data, size_t(length), info) != sg::kOk) return ErrorResult(QZRES_FAILED);
    if (int32_t r = Allocate(int32_t(info.width), int32_t(info.height), flags_); r != QZRES_OK) return r;
    std::shared_ptr<sg::Surface> s = GetD3DSurface();
    if (!s || sg::LoadSurfaceFromFileInMemory(*s, nullptr, data, size_t(length), sg::kFilterLinear, 0) != sg::kOk) {
        Release();
        return ErrorResult(QZRES_FAILED);
    }
    Touched();
    return QZRES_OK;
}

int32_t TQZSurface::LoadFromD3DSurface(std::shared_ptr<sg::Surface> surface)
{
    // Allocates at the other surface's size and copies all of it with point filtering.
    if (!surface) return ErrorResult(QZRES_BADARG);
    if (int32_t r = Allocate(surface->Width(), surface->Height(), flags_); r != QZRES_OK) return r;
    std::shared_ptr<sg::Surface> s = GetD3DSurface();
    if (!s || sg::LoadSurfaceFromSurface(*s, nullptr, *surface, nullptr, sg::kFilterPoint, 0) != sg::kOk)
        return ErrorResult(QZRES_FAILED);
    return QZRES_OK;
}

int32_t TQZSurface::LoadFromPixels(int32_t w, int32_t h, const std::vector<uint32_t>& pixels)
{
    // Pixels are row-major with w per row, so w=3 and h=2 need at least 6; any extra entries are
    // ignored.
    if (w < 1 || h < 1 || int64_t(pixels.size()) < int64_t(w) * h) return ErrorResult(QZRES_BADARG);
    if (int32_t r = Allocate(w, h, flags_); r != QZRES_OK) return r;
    // Rows are written through a lock, pitch_ bytes apart, since the surface's pitch can differ
    // from w*4.
    if (int32_t r = BeginAccess(QZACCESS_LOCKED); r != QZRES_OK) return r;
    for (int32_t y = 0; y < h; ++y)
        std::memcpy(bits_ + ptrdiff_t(pitch_) * y, pixels.data() + size_t(y) * size_t(w), size_t(w) * 4);
    EndAccess();
    return QZRES_OK;
}

// ---------------------------------------------------------------- system memory

int32_t TQZSurfaceSysMem::Allocate(int32_t w, int32_t h, uint32_t flags) { return AllocateDevice(w, h, flags, false); }

int32_t TQZSurfaceSysMem::Blit(const TQZRect& destRect, TQZSurface* target, const TQZRect& sourceRect)
{
    // Both rectangles are clipped against the target's bounds and this surface's size before
    // copying. A result that clips to nothing gives QZRES_BADARG.
    if (!target) target = ScreenSurface();
    if (!target) return ErrorResult(QZRES_FAILED);
    TQZRect dr = destRect, sr = sourceRect;
    TQZRect tb = target->GetBounds();
    if (!ClipTogether(dr, tb.right, tb.bottom, sr, width, height)) return ErrorResult(QZRES_BADARG);
    return BlitMethods(dr, target, sr);
}

// Draws through the base FrameRect with its access rules.
void TQZSurfaceSysMem::FrameRect(const TQZRect& rect, TQZColour colour) { TQZSurface::FrameRect(rect, colour); }

// ---------------------------------------------------------------- video memory

int32_t TQZSurfaceVideo::Allocate(int32_t w, int32_t h, uint32_t flags) { return AllocateDevice(w, h, flags, false); }

int32_t TQZSurfaceVideo::Blit(const TQZRect& destRect, TQZSurface* target, const TQZRect& sourceRect)
{
    // No clipping, as with the base Blit.
    return BlitMethods(destRect, target, sourceRect);
}

void TQZSurfaceVideo::FillRect(const TQZRect& rect, TQZColour colour)
{
    // With a DC or lock open, the base class draws into it. Otherwise the device fills the clipped
    // area on the surface, and nothing happens without a device or surface.
    if (accessMode_ == QZACCESS_DC || accessMode_ == QZACCESS_LOCKED) {
        TQZSurface::FillRect(rect, colour);
        return;
    }
    TQZRect r;
    sg::Device* device = NativeDevice();
    std::shared_ptr<sg::Surface> s = GetD3DSurface();
    if (!device || !s || !IntersectRects(rect, GetBounds(), r) || r.Width() <= 0 || r.Height() <= 0) return;
    sg::Rect area = ToSg(r);
    (void)device->ColorFill(s.get(), &area, colour);  // refused only outside the surface, clipped to it above
}

void TQZSurfaceVideo::OnLostDevice()
{
    // Open accesses are ended first, so any DC or lock is let go before the surface is dropped.
    // The size and flags stay for OnResetDevice.
    if (!allocated_ || !surface_) return;
    while (accessDepth_ > 0) EndAccess();
    surface_.reset();
    lost_ = true;
}

void TQZSurfaceVideo::OnResetDevice()
{
    // Reallocates at the remembered size and flags; the old image is not brought back. After a
    // failure lost_ stays true, so a later reset tries again with the same size.
    if (!lost_) return;
    int32_t w = width, h = height;
    uint32_t f = flags_;
    if (Allocate(w, h, f) != QZRES_OK) {
        width = w;
        height = h;
    }
}

// ---------------------------------------------------------------- mirrored

TQZSurfaceMirror::TQZSurfaceMirror() : TQZSurfaceVideo(QZSURFACE_MIRROR) {}
// Calls its own Release so the system-memory copy is freed as well; the base destructor then frees
// the base part.
TQZSurfaceMirror::~TQZSurfaceMirror() { TQZSurfaceMirror::Release(); }

int32_t TQZSurfaceMirror::Allocate(int32_t w, int32_t h, uint32_t flags)
{
    // The copy is made first and the video surface second. copy_ is kept only when both succeed,
    // and both get the same flags and so the same format.
    Release();
    auto copy = std::make_unique<TQZSurfaceSysMem>();
    if (int32_t r = copy->Allocate(w, h, flags); r != QZRES_OK) return r;
    if (int32_t r = AllocateDevice(w, h, flags, false); r != QZRES_OK) return r;
    copy_ = std::move(copy);
    return QZRES_OK;
}

void TQZSurfaceMirror::Release()
{
    // The base part goes first. Its unwinding of open accesses runs through this class's
    // EndAccess, which can refresh from the copy while the copy still exists.
    TQZSurface::Release();
    copy_.reset();
}

std::shared_ptr<sg::Surface> TQZSurfaceMirror::GetD3DSurface() const
{
    // The copy is what base drawing, locking, contexts, loading and blits read and write; it is
    // nullptr before allocation.
    return copy_ ? copy_->GetD3DSurface() : nullptr;
}


void TQZSurfaceMirror::Refresh()
{
    // Pushes the whole copy to the video surface. It needs a device, the copy and a video surface,
    // and otherwise does nothing.
    sg::Device* device = NativeDevice();
    std::shared_ptr<sg::Surface> from = GetD3DSurface();
    // A mirror of another format is left as it was: it shows the last good copy.
    if (device && from && surface_) (void)device->UpdateSurface(from.get(), nullptr, surface_.get(), nullptr);
}

int32_t TQZSurfaceMirror::EndAccess()
{
    int32_t r = TQZSurface::EndAccess();
    // Refreshes only when the outermost access ends, so nested drawing refreshes once.
    if (r == QZRES_OK && accessDepth_ == 0) Refresh();
    return r;
}

void TQZSurfaceMirror::FrameRect(const TQZRect& rect, TQZColour colour)
{
    (void)BeginAccess(QZACCESS_NONE);  // nesting only: cannot fail
    TQZSurface::FrameRect(rect, colour);
    EndAccess();
}

void TQZSurfaceMirror::FillRect(const TQZRect& rect, TQZColour colour)
{
    (void)BeginAccess(QZACCESS_NONE);  // nesting only: cannot fail
    // With a DC or lock already open, the base class draws into it; both came from the copy.
    if (accessMode_ == QZACCESS_DC || accessMode_ == QZACCESS_LOCKED) {
        TQZSurface::FillRect(rect, colour);
    } else if (copy_ && copy_->BeginAccess(QZACCESS_LOCKED) == QZRES_OK) {
        // The copy takes the colour; the video surface follows at the end.
        copy_->FillRect(rect, colour);
        copy_->EndAccess();
    }
    EndAccess();
}

void TQZSurfaceMirror::Polyline(const std::vector<TQZPoint>& points, TQZColour colour)
{
    (void)BeginAccess(QZACCESS_NONE);  // nesting only: cannot fail
    // The base draws only when a DC access is open; the held access makes the refresh happen once
    // at its end.
    TQZSurface::Polyline(points, colour);
    EndAccess();
}

void TQZSurfaceMirror::TextOut(TQZPoint point, const std::string& text, TQZColour colour)
{
    (void)BeginAccess(QZACCESS_NONE);  // nesting only: cannot fail
    // As with Polyline, the text is drawn only through an open DC access, and the refresh follows
    // the outer EndAccess.
    TQZSurface::TextOut(point, text, colour);
    EndAccess();
}

// The context wraps the copy's pixels, since GetD3DSurface gives the copy.
TQZDC TQZSurfaceMirror::GetDC() { return TQZSurface::GetDC(); }

void TQZSurfaceMirror::ReleaseDC()
{
    TQZSurface::ReleaseDC();
    // Brings whatever was drawn through the context up to the video surface.
    Refresh();
}

int32_t TQZSurfaceMirror::LoadFromD3DSurface(std::shared_ptr<sg::Surface> surface)
{
    int32_t r = TQZSurface::LoadFromD3DSurface(std::move(surface));
    // The base load fills the copy, so the video surface is refreshed afterwards.
    if (r == QZRES_OK) Refresh();
    return r;
}

void TQZSurfaceMirror::OnLostDevice()
{
    // Unlike a plain video surface, open accesses are left alone because they are on the copy,
    // which survives the loss.
    if (!allocated_ || !surface_) return;
    surface_.reset();  // the image stays in the copy
    lost_ = true;
}

void TQZSurfaceMirror::OnResetDevice()
{
    if (!lost_) return;
    // A new video surface of the remembered size and format is made in the default pool, then
    // filled from the copy. If it cannot be made, lost_ stays true.
    sg::Device* device = NativeDevice();
    std::shared_ptr<sg::Surface> s;
    if (!device || device->CreateOffscreenPlainSurface(uint32_t(width), uint32_t(height), format_, sg::kPoolDefault,
                                                      s) != sg::kOk)
        return;
    surface_ = std::move(s);
    lost_ = false;
    Refresh();
}

// ---------------------------------------------------------------- render targets

int32_t TQZSurfaceRenderTarget::Allocate(int32_t w, int32_t h, uint32_t flags)
{
    // Owning its own surface means device loss and reset are handled.
    attached_ = false;
    return AllocateDevice(w, h, flags, true);
}

int32_t TQZSurfaceRenderTarget::Attach(std::shared_ptr<sg::Surface> surface)
{
    // A null surface gives QZRES_BADARG here; AttachDevice itself accepts null.
    if (!surface) return ErrorResult(QZRES_BADARG);
    AttachDevice(std::move(surface));
    return QZRES_OK;
}

void TQZSurfaceRenderTarget::AttachDevice(std::shared_ptr<sg::Surface> surface)
{
    // Frees the current surface through the base Release. attached_ is set even for null, so the
    // loss handlers stay idle. Size and format come from the wrapped surface, and flags_ is not
    // changed.
    TQZSurface::Release();
    attached_ = true;
    if (!surface) return;
    width = surface->Width();
    height = surface->Height();
    format_ = surface->GetDesc().format;
    surface_ = std::move(surface);
    allocated_ = true;
}

void TQZSurfaceRenderTarget::OnLostDevice()
{
    // A wrapped surface belongs to its owner, so it is neither dropped here nor remade on reset.
    if (!attached_) TQZSurfaceVideo::OnLostDevice();
}

void TQZSurfaceRenderTarget::OnResetDevice()
{
    if (!attached_) TQZSurfaceVideo::OnResetDevice();
}

// ---------------------------------------------------------------- bitmaps

TQZSurfaceBitmap::TQZSurfaceBitmap() : TQZSurface(QZSURFACE_BITMAP) {}
// Calls its own Release, which frees the bitmap and its context.
TQZSurfaceBitmap::~TQZSurfaceBitmap() { TQZSurfaceBitmap::Release(); }

int32_t TQZSurfaceBitmap::Allocate(int32_t w, int32_t h, uint32_t flags)
{
    // The bitmap is made with the given fill value, and its device context lasts until Release, so
    // drawing needs no DC access.
    Release();
    if (!SizeFits(w, h)) return ErrorResult(QZRES_BADARG);
    auto bitmap = std::make_unique<gdi::Bitmap>();
    if (!bitmap->Create(w, h, 0xFF000000u)) return ErrorResult(QZRES_SURFACE_NOTMADE);
    bitmap_ = std::move(bitmap);
    dc_ = std::make_unique<gdi::DeviceContext>(bitmap_.get());
    format_ = sg::kFormatX8R8G8B8;
    Allocated(w, h, flags);
    return QZRES_OK;
}

void TQZSurfaceBitmap::Release()
{
    // The access counters are cleared directly rather than through EndAccess. The context is freed
    // before the bitmap it draws on.
    accessDepth_ = 0;
    accessMode_ = QZACCESS_NONE;
    dc_.reset();
    bitmap_.reset();
    allocated_ = false;
}

int32_t TQZSurfaceBitmap::BeginAccess(int32_t)
{
    // Every mode is accepted and none is recorded, so accessMode_ stays NONE. Drawing takes the
    // bitmap-kind DC path, and the base EndAccess only lowers the depth.
    ++accessDepth_;  // the bitmap always has its device context
    return QZRES_OK;
}

TQZDC TQZSurfaceBitmap::GetDC() { return dc_.get(); }

int32_t TQZSurfaceBitmap::Blit(const TQZRect& destRect, TQZSurface* target, const TQZRect& sourceRect)
{
    if (!allocated_) return ErrorResult(QZRES_FAILED);
    if (!target) target = ScreenSurface();
    if (!target || target == this) return ErrorResult(QZRES_FAILED);
    TQZRect dr = destRect, sr = sourceRect, tb = target->GetBounds();
    // Clips the same way as the system-memory Blit, then always copies through device contexts.
    if (!ClipTogether(dr, tb.right, tb.bottom, sr, width, height)) return ErrorResult(QZRES_BADARG);
    return CopyByDC(dr, target, sr);
}

int32_t TQZSurfaceBitmap::LoadFromFile(const std::string& fileName)
{
    if (fileName.empty()) return ErrorResult(QZRES_BADARG);
    // Names longer than 255 characters are refused. An EQZImageError from decoding becomes
    // QZRES_FAILED.
    if (fileName.size() > 255) return ErrorResult(QZRES_FAILED);
    int32_t w = 0, h = 0;
    std::vector<uint8_t> bytes;
    try {
        DecodeImage(fileName, w, h, bytes);
    } catch (const EQZImageError&) {
        return ErrorResult(QZRES_FAILED);
    }
    // The decoded bytes are taken as w*h pixels of 4 bytes each.
    std::vector<uint32_t> pixels(size_t(w) * size_t(h));
    std::memcpy(pixels.data(), bytes.data(), pixels.size() * 4);
    return LoadFromPixels(w, h, pixels);
}

int32_t TQZSurfaceBitmap::LoadFromPixels(int32_t w, int32_t h, const std::vector<uint32_t>& pixels)
{
    // Checks the same as the base LoadFromPixels, but writes straight into the bitmap's rows.
    if (w < 1 || h < 1 || int64_t(pixels.size()) < int64_t(w) * h) return ErrorResult(QZRES_BADARG);
    if (int32_t r = Allocate(w, h, flags_); r != QZRES_OK) return r;
    (void)BeginAccess(QZACCESS_DC);  // a bitmap always has its device context
    for (int32_t y = 0; y < h; ++y)
        std::memcpy(bitmap_->Row(y), pixels.data() + size_t(y) * size_t(w), size_t(w) * 4);
    EndAccess();
    return QZRES_OK;
}

// ---------------------------------------------------------------- free functions

std::unique_ptr<TQZSurface> CreateSurface(int32_t w, int32_t h, uint32_t flags, int32_t kind)
{
    // Under the GDI back end every kind becomes a bitmap, and otherwise a bitmap request becomes
    // system memory. Every other kind needs the Direct3D device, and an unknown kind gives
    // QZRES_BADARG.
    InstallSurfaceUnit();
    if (VideoBackEnd == QZVIDEO_BACKEND_GDI) kind = QZSURFACE_BITMAP;
    else if (kind == QZSURFACE_BITMAP) kind = QZSURFACE_SYSMEM;
    std::unique_ptr<TQZSurface> s;
    if (kind != QZSURFACE_BITMAP && !Direct3DDevice()) {
        ErrorResult(QZRES_SURFACE_NOTMADE);
        return nullptr;
    }
    switch (kind) {
    case QZSURFACE_SYSMEM: s = std::make_unique<TQZSurfaceSysMem>(); break;
    case QZSURFACE_VIDEO: s = std::make_unique<TQZSurfaceVideo>(); break;
    case QZSURFACE_MIRROR: s = std::make_unique<TQZSurfaceMirror>(); break;
    case QZSURFACE_RENDERTARGET: s = std::make_unique<TQZSurfaceRenderTarget>(); break;
    case QZSURFACE_BITMAP: s = std::make_unique<TQZSurfaceBitmap>(); break;
    default: ErrorResult(QZRES_BADARG); return nullptr;
    }
    // A zero or negative size leaves the surface unallocated for a later load; a failed allocation
    // gives nullptr.
    if (w > 0 && h > 0 && s->Allocate(w, h, flags) != QZRES_OK) return nullptr;
    return s;
}

std::unique_ptr<TQZSurface> CreateSurfaceFromFile(const std::string& fileName, int32_t kind)
{
    // Makes an unallocated surface with no flags; LoadFromFile then sizes and fills it.
    std::unique_ptr<TQZSurface> s = CreateSurface(0, 0, 0, kind);
    if (!s || s->LoadFromFile(fileName) != QZRES_OK) return nullptr;
    return s;
}

TQZSurface* ScreenSurface()
{
    InstallSurfaceUnit();
    // A valid device's render target is used when it is a surface, such as the back buffer wrapped
    // by AttachBackBuffer. Otherwise the running frame's render target is used, and nullptr comes
    // back when neither is a surface.
    if (TQZDirect3DDevice* device = Direct3DDevice(); device && device->IsValid())
        if (auto* s = dynamic_cast<TQZSurface*>(device->GetRenderTarget())) return s;
    if (TQZVideoFrame* frame = RunningFrame()) return dynamic_cast<TQZSurface*>(frame->FrameRenderTarget());
    return nullptr;
}
