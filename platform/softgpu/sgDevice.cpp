// Sections, in order: helpers (rectangles, the alpha of targets without
// one, the walk through a triangle list); device (its back buffer and
// default states, change detection); life cycle (cooperative level, loss,
// reset, present and frame capture); objects
// (textures, surfaces, render targets, vertex and index buffers); scene and
// states (begin and end, clear, render, stage and sampler states, streams,
// targets, scissor); drawing (primitives, the raster state, the triangles,
// effects); copies (stretch, fill, update).
#include "sgDevice.h"

#include "sgCapture.h"
#include "sgCopy.h"
#include "sgDigest.h"
#include "sgEffect.h"
#include "sgRaster.h"
#include "sgTiles.h"

#include <algorithm>
#include <utility>
#include <vector>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>
#include <thread>

namespace plat::softgpu {

// ---------------------------------------------------------------- helpers

namespace {

bool Intersect(const Rect& a, const Rect& b, Rect& out) { return RectIntersection(a, b, out); }

// True only for a non-empty rectangle lying wholly within the surface.
bool Inside(const Rect& r, const Surface& s)
{
    return r.left >= 0 && r.top >= 0 && r.right <= s.Width() && r.bottom <= s.Height() && r.left < r.right &&
           r.top < r.bottom;
}

// Surfaces without an alpha channel hold opaque pixels whatever is written.
inline uint32_t AlphaFix(const Surface& s) { return HasAlphaChannel(s.GetDesc().format) ? 0u : 0xFF000000u; }

// The triangles of an indexed list as the rasterizer takes them: two
// triangles (a, b, c) and (a, c, d) of an axis-aligned quad go together as
// one quad (emit with four corners), the others one by one (three). An
// index outside the vertices skips its triangle and makes the answer
// kInvalidCall.
template <class Emit>
int32_t WalkTriangles(const Rasterizer& raster, const uint8_t* vertices, uint32_t vertexBytes, uint32_t stride,
                      const void* indices, bool indices32, uint32_t indexCount, int32_t baseVertex, Emit emit)
{
    // Any partial vertex left at the end of the buffer is not counted, so fetch never reads past
    // vertexBytes.
    const uint32_t vertexCount = vertexBytes / stride;
    auto indexAt = [&](uint32_t i) -> int64_t {
        int64_t v = indices32 ? int64_t(static_cast<const uint32_t*>(indices)[i])
                              : int64_t(static_cast<const uint16_t*>(indices)[i]);
        return v + baseVertex;
    };
    auto fetch = [&](int64_t index, ScreenVertex& out) {
        // baseVertex can push an index below zero or past the end; such triangles are refused here
        // instead of read.
        if (index < 0 || index >= int64_t(vertexCount)) return false;
        std::memcpy(&out, vertices + size_t(index) * stride, sizeof(ScreenVertex));
        return true;
    };
    ScreenVertex v[4];
    int32_t result = kOk;
    // Only whole triples are walked; one or two trailing indices are ignored.
    for (uint32_t t = 0; t + 3 <= indexCount; t += 3) {
        int64_t i0 = indexAt(t), i1 = indexAt(t + 1), i2 = indexAt(t + 2);
        if (!fetch(i0, v[0]) || !fetch(i1, v[1]) || !fetch(i2, v[2])) {
            result = kInvalidCall;  // an index outside the vertices: that triangle is skipped
            continue;
        }
        // The next triple is paired only when it reads (a, c, d) and the rasterizer accepts the
        // four corners as an aligned quad. If d is out of range or the shape is rejected, this
        // triangle is drawn alone, and the next pass meets that triple again, flagging it if
        // needed.
        if (t + 6 <= indexCount && indexAt(t + 3) == i0 && indexAt(t + 4) == i2 && fetch(indexAt(t + 5), v[3]) &&
            raster.AcceptsAlignedQuad(v[0], v[1], v[2], v[3])) {
            emit(v, 4);
            // Together with the loop's own += 3, this skips the second triangle of the quad.
            t += 3;
            continue;
        }
        emit(v, 3);
    }
    return result;
}

}  // namespace

// ---------------------------------------------------------------- device

Device::Device(const PresentParameters& params)
    : params_(params), liveDefault_(std::make_shared<std::atomic<int32_t>>(0)), link_(std::make_shared<TileLink>())
{
    // The back buffer must exist before DefaultStates, which sizes the scissor from the
    // parameters.
    MakeBackBuffer();
    DefaultStates();
}

// Any recorded work still pending is settled before the device goes away.
Device::~Device() { link_->SettleAll(); }

void Device::SetChangeDetection(bool on)
{
    // Switching is a no-op when unchanged; otherwise pending recordings are settled first, so no
    // target is left half recorded across the switch.
    if (on == detect_) return;
    link_->SettleAll();
    detect_ = on;
}

int64_t Device::TilesRedrawn() const { return link_->tilesRedrawn; }
int64_t Device::TilesKept() const { return link_->tilesKept; }

// Returns the tile recorder that should take a draw into target, or null when the draw must write
// pixels now. A recorder is returned only when change detection is on, the target is a render
// target, the caller says the draw can be recorded, and the target is not Held. Otherwise any
// tracker is settled or dropped first.
TargetTiles* Device::Recorder(Surface& target, bool recordable)
{
    const bool tracked = detect_ && (target.GetDesc().usage & kUsageRenderTarget);
    // Every tracker is the tiles of a device.
    auto* tiles = static_cast<TargetTiles*>(target.tiles_.get());
    // A tracker is dropped when detection is off or when it belongs to another device's link.
    if (tiles && (!tracked || tiles->Link() != link_)) {
        // Off, or the tracker of another device: the pixels stand as drawn.
        target.tiles_->Settle();
        target.tiles_.reset();
        // Dropping a tracker bumps the version, since the pixels no longer match what it tracked.
        target.version_ = NextSurfaceVersion();
    }
    if (!tracked) return nullptr;
    // The first tracked draw into a target creates its tracker, tied to this device's link.
    if (!target.tiles_) {
        auto made = std::make_unique<TargetTiles>(target, link_);
        tiles = made.get();
        target.tiles_ = std::move(made);
    }
    // The tracker stays, but its pending work is settled so an immediate draw lands on current
    // pixels.
    if (!recordable || target.Held()) {
        tiles->Settle();
        return nullptr;
    }
    return tiles;
}

void Device::MakeBackBuffer()
{
    SurfaceDesc d;
    // An unknown back-buffer format falls back to X8R8G8B8.
    d.format = params_.backBufferFormat == kFormatUnknown ? kFormatX8R8G8B8 : params_.backBufferFormat;
    d.usage = kUsageRenderTarget;
    d.width = params_.backBufferWidth;
    d.height = params_.backBufferHeight;
    backBuffer_ = std::make_shared<Surface>(d);
    target_ = backBuffer_;
    // An old depth surface is dropped even when the new parameters ask for none.
    depth_.reset();
    if (params_.enableAutoDepthStencil) {
        d.format = params_.autoDepthStencilFormat;
        d.usage = kUsageDepthStencil;
        depth_ = std::make_shared<Surface>(d);
    }
}

void Device::DefaultStates()
{
    renderStates_.fill(0);
    // Depth testing starts on only when an automatic depth surface exists.
    renderStates_[kRsZEnable] = params_.enableAutoDepthStencil ? 1 : 0;
    renderStates_[kRsFillMode] = kFillSolid;
    renderStates_[kRsZWriteEnable] = 1;
    renderStates_[kRsSrcBlend] = kBlendOne;
    renderStates_[kRsDestBlend] = kBlendZero;
    // Only screen-space 2-D triangles are drawn here: nothing is culled unless asked.
    renderStates_[kRsCullMode] = kCullNone;
    renderStates_[kRsLighting] = 1;
    renderStates_[kRsColorWriteEnable] = 0xF;
    renderStates_[kRsBlendOp] = kBlendOpAdd;
    renderStates_[kRsSrcBlendAlpha] = kBlendOne;
    renderStates_[kRsDestBlendAlpha] = kBlendZero;
    renderStates_[kRsBlendOpAlpha] = kBlendOpAdd;
    stageStates_.fill(0);
    stageStates_[kTssColorOp] = kTopModulate;
    stageStates_[kTssColorArg1] = kArgTexture;
    stageStates_[kTssColorArg2] = kArgCurrent;
    stageStates_[kTssAlphaOp] = kTopSelectArg1;
    stageStates_[kTssAlphaArg1] = kArgTexture;
    stageStates_[kTssAlphaArg2] = kArgCurrent;
    samplerStates_.fill(0);
    samplerStates_[kSampAddressU] = kAddressWrap;
    samplerStates_[kSampAddressV] = kAddressWrap;
    samplerStates_[kSampMagFilter] = kFilterPoint;
    samplerStates_[kSampMinFilter] = kFilterPoint;
    // The scissor starts as the whole back buffer.
    scissor_ = {0, 0, int32_t(params_.backBufferWidth), int32_t(params_.backBufferHeight)};
    texture_.reset();
    stream_.reset();
    indexBuffer_.reset();
    // Textures, streams and indices are unbound, so the device holds none after a reset.
    streamOffset_ = streamStride_ = fvf_ = 0;
}

// ---------------------------------------------------------------- life cycle

int32_t Device::TestCooperativeLevel()
{
    // Sequence after SimulateDeviceLoss: the first call reports kDeviceLost and moves to NotReset;
    // later calls report kDeviceNotReset until Reset succeeds.
    switch (lost_) {
    case LossState::None: return kOk;
    case LossState::Lost: lost_ = LossState::NotReset; return kDeviceLost;
    case LossState::NotReset: return kDeviceNotReset;
    }
    return kOk;
}

void Device::SimulateDeviceLoss()
{
    lost_ = LossState::Lost;
    inScene_ = false;
}

int32_t Device::Reset(PresentParameters& params)
{
    // Reset is refused while the counter shared with the resources made below is nonzero.
    if (liveDefault_->load() != 0) return kInvalidCall;
    link_->SettleAll();
    if (!SizeAllowed(params.backBufferWidth, params.backBufferHeight)) return kBadArgument;
    // The caller's parameters are updated too, so they see the format actually used.
    if (params.backBufferFormat == kFormatUnknown) params.backBufferFormat = kFormatX8R8G8B8;
    void* window = params_.deviceWindow;
    params_ = params;
    // A reset that names no window keeps the earlier one.
    if (!params_.deviceWindow) params_.deviceWindow = window;
    MakeBackBuffer();
    DefaultStates();
    inScene_ = false;
    lost_ = LossState::None;
    return kOk;
}

int32_t Device::Present()
{
    // A lost device presents nothing and counts no frame; a present is also refused mid-scene.
    if (lost_ != LossState::None) return kDeviceLost;
    if (inScene_) return kInvalidCall;
    // Counted before naming the capture file, so the first captured frame is frame_000001.png.
    ++presents_;
    Surface& b = *backBuffer_;
    const Rect* changed = nullptr;
    int32_t count = 0;
    // Changed rectangles are reported only when tiles track the back buffer. Otherwise the
    // receiver gets null and 0.
    if (detect_ && b.tiles_) {
        // Pixels written from outside while held may be anywhere.
        if (b.Held()) b.tiles_->Unknown(nullptr);
        // changed_ is a member, so the pointer handed on below stays valid during the call.
        static_cast<TargetTiles*>(b.tiles_.get())->ChangedSinceShown(changed_);
        changed = changed_.data();
        count = int32_t(changed_.size());
    }
    const uint32_t* pixels = std::as_const(b).Pixels();
    // A device's own sink takes the frame; with none, it goes to the process-wide router with the
    // device window.
    if (sink_) sink_(pixels, b.Width() * 4, b.Width(), b.Height(), changed, count);
    else RoutePresent(params_.deviceWindow, pixels, b.Width() * 4, b.Width(), b.Height(), changed, count);
    const std::string folder = FrameCaptureFolder();
    if (!folder.empty()) {
        char name[32];
        // Six digits, zero padded; larger counts simply widen the name.
        std::snprintf(name, sizeof name, "frame_%06lld.png", static_cast<long long>(presents_));
        (void)WritePng(b, folder + (folder.back() == '/' ? "" : "/") + name);  // a developer aid: a lost frame is skipped
    }
    return kOk;
}

// ---------------------------------------------------------------- objects

int32_t Device::CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, uint32_t format,
                              uint32_t pool, std::shared_ptr<Texture>& out)
{
    out.reset();
    // Size is checked before format; the two failures give different codes.
    if (!SizeAllowed(width, height)) return kBadArgument;
    if (!IsColourFormat(format)) return kInvalidCall;
    // A render-target texture must live in the default pool.
    if ((usage & kUsageRenderTarget) && pool != kPoolDefault) return kInvalidCall;
    out = Texture::Make(width, height, levels, usage, format, pool, liveDefault_);
    return kOk;
}

int32_t Device::CreateOffscreenPlainSurface(uint32_t width, uint32_t height, uint32_t format, uint32_t pool,
                                            std::shared_ptr<Surface>& out)
{
    out.reset();
    if (!SizeAllowed(width, height)) return kBadArgument;
    // Plain off-screen surfaces cannot be managed.
    if (!IsColourFormat(format) || pool == kPoolManaged) return kInvalidCall;
    SurfaceDesc d;
    d.format = format;
    d.pool = pool;
    d.width = width;
    d.height = height;
    out = std::make_shared<Surface>(d, liveDefault_);
    return kOk;
}

int32_t Device::CreateRenderTarget(uint32_t width, uint32_t height, uint32_t format, uint32_t, uint32_t, bool,
                                   std::shared_ptr<Surface>& out)
{
    out.reset();
    if (!SizeAllowed(width, height)) return kBadArgument;
    if (!IsColourFormat(format)) return kInvalidCall;
    SurfaceDesc d;
    d.format = format;
    d.usage = kUsageRenderTarget;
    d.width = width;
    d.height = height;
    out = std::make_shared<Surface>(d, liveDefault_);
    return kOk;
}

int32_t Device::CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, uint32_t pool,
                                   std::shared_ptr<Buffer>& out)
{
    out.reset();
    // A zero-length buffer is refused; the vertex format is stored as given.
    if (length == 0) return kInvalidCall;
    out = std::make_shared<Buffer>(length, usage, fvf, pool, false, liveDefault_);
    return kOk;
}

int32_t Device::CreateIndexBuffer(uint32_t length, uint32_t usage, uint32_t format, uint32_t pool,
                                  std::shared_ptr<Buffer>& out)
{
    out.reset();
    // Index buffers accept only 16- or 32-bit formats.
    if (length == 0 || (format != kFormatIndex16 && format != kFormatIndex32)) return kInvalidCall;
    out = std::make_shared<Buffer>(length, usage, format, pool, true, liveDefault_);
    return kOk;
}

int32_t Device::GetBackBuffer(uint32_t swapChain, uint32_t index, std::shared_ptr<Surface>& out) const
{
    out.reset();
    // There is one swap chain with one back buffer, so any other index is refused.
    if (swapChain != 0 || index != 0) return kInvalidCall;
    out = backBuffer_;
    return kOk;
}

int32_t Device::GetDepthStencilSurface(std::shared_ptr<Surface>& out) const
{
    out = depth_;
    // out is cleared when no depth surface exists.
    return depth_ ? kOk : kNotAvailable;
}

// ---------------------------------------------------------------- scene and states

int32_t Device::BeginScene()
{
    // Scenes cannot nest; Present is refused while one is open.
    if (inScene_) return kInvalidCall;
    inScene_ = true;
    return kOk;
}

int32_t Device::EndScene()
{
    if (!inScene_) return kInvalidCall;
    inScene_ = false;
    // The frame's draws into every target are rasterised where they change it.
    link_->SettleAll();
    return kOk;
}

int32_t Device::Clear(uint32_t count, const Rect* rects, uint32_t flags, uint32_t colour, float, uint32_t)
{
    if ((flags & (kClearZBuffer | kClearStencil)) && !depth_) return kInvalidCall;
    // The depth check runs first, so asking to clear a missing depth surface fails even on a lost
    // device. Clearing only depth or stencil, or clearing on a lost device, does nothing and still
    // succeeds.
    if (!(flags & kClearTarget) || lost_ != LossState::None) return kOk;
    Rect limit = target_->Bounds(), area;
    // With the scissor test on, a scissor that misses the target clears nothing.
    if (renderStates_[kRsScissorTestEnable] && !Intersect(limit, scissor_, limit)) return kOk;
    // The alpha fix makes the colour opaque on targets without alpha.
    colour |= AlphaFix(*target_);
    Surface& target = *target_;
    target.WillChange();
    // Fills go through the recorder when there is one, and are written at once otherwise.
    TargetTiles* recorder = Recorder(target, true);
    auto fill = [&](const Rect& r) {
        if (!Intersect(limit, r, area)) return;
        if (recorder) {
            recorder->RecordFill(area, colour);
            return;
        }
        FillArea({target.Raw(), target.PitchPixels()}, area, colour);
        target.DidChange(&area);
    };
    // Null rects or a count of zero clears the whole limit. Each given rectangle is cut to the
    // limit, and those that miss it are skipped.
    if (!rects || count == 0) fill(limit);
    else
        for (uint32_t i = 0; i < count; ++i) fill(rects[i]);
    return kOk;
}

int32_t Device::SetRenderState(uint32_t state, uint32_t value)
{
    // Any index below kRenderStateCount is stored as is, with no check of its value.
    if (state >= kRenderStateCount) return kInvalidCall;
    renderStates_[state] = value;
    return kOk;
}

int32_t Device::GetRenderState(uint32_t state, uint32_t& value) const
{
    if (state >= kRenderStateCount) return kInvalidCall;
    value = renderStates_[state];
    return kOk;
}

int32_t Device::SetTextureStageState(uint32_t stage, uint32_t type, uint32_t value)
{
    if (type >= kStageStateCount) return kInvalidCall;
    if (stage == 0) stageStates_[type] = value;  // later stages are accepted and never used
    // Stages 1 to 7 succeed without storing anything. Stage 8 and up fail, also without storing.
    return stage < 8 ? kOk : kInvalidCall;
}

int32_t Device::GetTextureStageState(uint32_t stage, uint32_t type, uint32_t& value) const
{
    if (stage != 0 || type >= kStageStateCount) return kInvalidCall;
    value = stageStates_[type];
    return kOk;
}

int32_t Device::SetSamplerState(uint32_t sampler, uint32_t type, uint32_t value)
{
    if (type >= kSamplerStateCount) return kInvalidCall;
    if (sampler == 0) samplerStates_[type] = value;
    // Samplers 1 to 15 succeed but are not stored, as with texture stages.
    return sampler < 16 ? kOk : kInvalidCall;
}

int32_t Device::GetSamplerState(uint32_t sampler, uint32_t type, uint32_t& value) const
{
    // Only stage 0's state can be read back.
    if (sampler != 0 || type >= kSamplerStateCount) return kInvalidCall;
    value = samplerStates_[type];
    return kOk;
}

int32_t Device::SetTexture(uint32_t stage, std::shared_ptr<Texture> texture)
{
    // Stages 1 to 7 accept a texture and drop it.
    if (stage >= 8) return kInvalidCall;
    if (stage == 0) texture_ = std::move(texture);
    return kOk;
}

std::shared_ptr<Texture> Device::GetTexture(uint32_t stage) const
{
    // Stages other than 0 always read back null.
    return stage == 0 ? texture_ : nullptr;
}

int32_t Device::SetFVF(uint32_t fvf)
{
    fvf_ = fvf;
    return kOk;
}

int32_t Device::SetStreamSource(uint32_t stream, std::shared_ptr<Buffer> buffer, uint32_t offset, uint32_t stride)
{
    // Only stream 0 exists. Null unbinds it, and an index buffer is refused as a vertex source.
    if (stream != 0 || (buffer && buffer->HoldsIndices())) return kInvalidCall;
    stream_ = std::move(buffer);
    streamOffset_ = offset;
    streamStride_ = stride;
    return kOk;
}

int32_t Device::SetIndices(std::shared_ptr<Buffer> buffer)
{
    // Null unbinds; a vertex buffer cannot serve as indices.
    if (buffer && !buffer->HoldsIndices()) return kInvalidCall;
    indexBuffer_ = std::move(buffer);
    return kOk;
}

int32_t Device::SetRenderTarget(uint32_t index, std::shared_ptr<Surface> surface)
{
    // The surface must be a render target with pixel memory.
    if (index != 0 || !surface || !(surface->GetDesc().usage & kUsageRenderTarget) || !surface->HasPixels())
        return kInvalidCall;
    target_ = std::move(surface);
    // Setting a target resets the scissor rectangle to its size.
    scissor_ = target_->Bounds();
    return kOk;
}

int32_t Device::GetRenderTarget(uint32_t index, std::shared_ptr<Surface>& out) const
{
    out.reset();
    if (index != 0) return kInvalidCall;
    out = target_;
    return kOk;
}

int32_t Device::SetScissorRect(const Rect& rect)
{
    // An empty rectangle (left == right) is allowed; only inverted ones are refused.
    if (rect.left > rect.right || rect.top > rect.bottom) return kInvalidCall;
    scissor_ = rect;
    return kOk;
}

int32_t Device::GetScissorRect(Rect& out) const
{
    out = scissor_;
    return kOk;
}

// ---------------------------------------------------------------- drawing

int32_t Device::DrawIndexedPrimitive(uint32_t type, int32_t baseVertex, uint32_t, uint32_t, uint32_t startIndex,
                                     uint32_t primitiveCount)
{
    // Only indexed triangle lists from bound buffers are drawn.
    if (type != kPrimitiveTriangleList || !stream_ || !indexBuffer_) return kInvalidCall;
    if (primitiveCount == 0) return kOk;
    // The limit keeps primitiveCount * 3 inside 32 bits: 0x3FFFFFFF * 3 is 0xBFFFFFFD.
    if (primitiveCount > 0x3FFFFFFFu) return kInvalidCall;
    bool wide = indexBuffer_->IndexFormat() == kFormatIndex32;
    // Computed in 64 bits so a large startIndex cannot wrap. For example, startIndex 10 with 2
    // triangles of 16-bit indices needs (10 + 6) * 2 = 32 bytes.
    uint64_t indexBytes = (uint64_t(startIndex) + uint64_t(primitiveCount) * 3) * (wide ? 4 : 2);
    if (indexBytes > indexBuffer_->Length()) return kInvalidCall;
    // The vertex range starts at the stream offset. Indices past its end are caught per triangle
    // in WalkTriangles, not here.
    if (streamOffset_ > stream_->Length()) return kInvalidCall;
    const uint8_t* indices = indexBuffer_->Data() + size_t(startIndex) * (wide ? 4 : 2);
    return DrawTriangles(stream_->Data() + streamOffset_, stream_->Length() - streamOffset_, streamStride_, indices,
                         wide, primitiveCount * 3, baseVertex);
}

int32_t Device::DrawIndexedPrimitiveUP(uint32_t type, uint32_t, uint32_t numVertices, uint32_t primitiveCount,
                                       const void* indices, uint32_t indexFormat, const void* vertices,
                                       uint32_t stride)
{
    if (type != kPrimitiveTriangleList || !indices || !vertices) return kInvalidCall;
    if (indexFormat != kFormatIndex16 && indexFormat != kFormatIndex32) return kInvalidCall;
    // Drawing from user memory leaves no stream or indices bound.
    stream_.reset();
    indexBuffer_.reset();
    // Both buffers are unbound before the size checks, so they are gone even when the draw is
    // refused.
    if (uint64_t(numVertices) * stride > 0xFFFFFFFFu || primitiveCount > 0x3FFFFFFFu) return kInvalidCall;
    return DrawTriangles(static_cast<const uint8_t*>(vertices), numVertices * stride, stride, indices,
                         indexFormat == kFormatIndex32, primitiveCount * 3, 0);
}

int32_t Device::DrawPrimitiveUP(uint32_t type, uint32_t primitiveCount, const void* vertices, uint32_t stride)
{
    // Non-indexed drawing builds the index list 0, 1, 2, and so on, so it follows the same path as
    // indexed drawing.
    if (type != kPrimitiveTriangleList || !vertices || primitiveCount > 0x1000000u) return kInvalidCall;
    if (uint64_t(primitiveCount) * 3 * stride > 0xFFFFFFFFu) return kInvalidCall;
    // The indices are 32-bit because the count may exceed what 16 bits hold.
    std::vector<uint32_t> indices(size_t(primitiveCount) * 3);
    for (size_t i = 0; i < indices.size(); ++i) indices[i] = uint32_t(i);
    stream_.reset();
    indexBuffer_.reset();
    return DrawTriangles(static_cast<const uint8_t*>(vertices), uint32_t(indices.size()) * stride, stride,
                         indices.data(), true, uint32_t(indices.size()), 0);
}

// The render target, clip, texture and states drawing uses now; false when
// nothing could be drawn (clipped away, or no channel written).
bool Device::CurrentRasterState(RasterState& st) const
{
    // The clip starts as the whole target and is cut by the scissor only when the scissor test is
    // on.
    st.target = target_->Raw();
    st.targetPitch = target_->PitchPixels();
    st.clip = target_->Bounds();
    // The target's pixels are handed over as they are, without settling anything first.
    if (renderStates_[kRsScissorTestEnable] && !Intersect(st.clip, scissor_, st.clip)) return false;
    if (texture_) {
        const Surface& level = texture_->Level0();
        st.texture = level.Pixels();
        st.texturePitch = level.PitchPixels();
        st.textureWidth = level.Width();
        st.textureHeight = level.Height();
    }
    // Linear filtering is used when either the magnification or the minification filter asks for
    // it.
    st.linear = samplerStates_[kSampMagFilter] == kFilterLinear || samplerStates_[kSampMinFilter] == kFilterLinear;
    st.addressU = samplerStates_[kSampAddressU];
    st.addressV = samplerStates_[kSampAddressV];
    st.colourOp = stageStates_[kTssColorOp];
    st.colourArg1 = stageStates_[kTssColorArg1];
    st.colourArg2 = stageStates_[kTssColorArg2];
    st.alphaOp = stageStates_[kTssAlphaOp];
    st.alphaArg1 = stageStates_[kTssAlphaArg1];
    st.alphaArg2 = stageStates_[kTssAlphaArg2];
    st.blend = renderStates_[kRsAlphaBlendEnable] != 0;
    st.srcBlend = renderStates_[kRsSrcBlend];
    st.destBlend = renderStates_[kRsDestBlend];
    // Without separate alpha blending, alpha uses the colour blend factors.
    bool separate = renderStates_[kRsSeparateAlphaBlendEnable] != 0;
    st.srcBlendAlpha = separate ? renderStates_[kRsSrcBlendAlpha] : st.srcBlend;
    st.destBlendAlpha = separate ? renderStates_[kRsDestBlendAlpha] : st.destBlend;
    st.writeMask = renderStates_[kRsColorWriteEnable] & 0xF;
    st.cull = renderStates_[kRsCullMode];
    st.opaqueTarget = !HasAlphaChannel(target_->GetDesc().format);
    // A write mask of zero means no draw can change anything.
    return st.writeMask != 0;
}

int32_t Device::DrawTriangles(const uint8_t* vertices, uint32_t vertexBytes, uint32_t stride, const void* indices,
                              bool indices32, uint32_t indexCount, int32_t baseVertex)
{
    // Only the screen-vertex format is drawn, and each vertex must be at least one ScreenVertex
    // wide.
    if (fvf_ != kFvfScreenVertex || stride < sizeof(ScreenVertex)) return kInvalidCall;
    // Draw and triangle counts grow even on a lost device and for draws clipped away entirely.
    ++drawCalls_;
    triangles_ += indexCount / 3;
    if (lost_ != LossState::None) return kOk;  // a lost device swallows drawing

    RasterState st;
    // Nothing to draw (clipped away or a zero write mask) still counts as success.
    if (!CurrentRasterState(st)) return kOk;
    Rasterizer raster(st);
    Surface& target = *target_;
    target.WillChange();
    const Surface* level = texture_ ? &texture_->Level0() : nullptr;
    // A draw may be recorded only when its texture's level 0 is not Held and is not the target
    // itself. A texture that is the target must be read as it stands now.
    TargetTiles* recorder = Recorder(target, !level || (!level->Held() && level != &target));
    if (recorder) {
        // Passing the texture lets the recorder hold it for a later replay.
        recorder->BeginDraw(st, texture_);
        const int32_t result = WalkTriangles(raster, vertices, vertexBytes, stride, indices, indices32, indexCount,
                                             baseVertex, [&](const ScreenVertex* v, int32_t corners) {
                                                 if (corners == 4) recorder->AddQuad(v);
                                                 else recorder->AddTriangle(v);
                                             });
        // EndDraw runs even when an index was bad, so the triangles that were valid stay recorded.
        recorder->EndDraw();
        return result;
    }
    const int32_t result = WalkTriangles(raster, vertices, vertexBytes, stride, indices, indices32, indexCount,
                                         baseVertex, [&](const ScreenVertex* v, int32_t corners) {
                                             if (corners == 4) (void)raster.AlignedQuad(v[0], v[1], v[2], v[3]);
                                             else raster.Triangle(v[0], v[1], v[2]);
                                         });
    // In the immediate path the whole clip counts as changed.
    target.DidChange(&st.clip);
    return result;
}

bool DefaultChangeDetection()
{
    // Change detection is on unless VANTOREL_DRAW_ALL is set to something other than "0".
    const char* all = std::getenv("VANTOREL_DRAW_ALL");
    return !all || std::string(all) == "0";
}

int32_t DefaultEffectThreads()
{
    // Hardware concurrency capped at 4, or 1 when it cannot be told.
    const unsigned n = std::thread::hardware_concurrency();
    return n == 0 ? 1 : int32_t(std::min(n, 4u));
}

int32_t Device::DrawEffect(Effect& effect, int32_t technique, const Rect& dest, float u0, float v0, float u1,
                           float v1)
{
    // Counting happens only after this check; a zero-sized destination is counted but draws
    // nothing.
    if (dest.left > dest.right || dest.top > dest.bottom) return kInvalidCall;
    ++drawCalls_;
    triangles_ += 2;
    if (lost_ != LossState::None) return kOk;
    const int32_t w = dest.Width(), h = dest.Height();
    if (w == 0 || h == 0) return kOk;
    // Begin runs before clipping, so a technique it rejects fails even when the area would be
    // clipped away.
    if (!effect.Begin(technique, w, h)) return kInvalidCall;
    RasterState st;
    Rect area;
    // No write mask, or a destination outside the clip, draws nothing and succeeds.
    if (!CurrentRasterState(st) || !Intersect(st.clip, dest, area)) return kOk;
    st.texture = nullptr;  // the effect samples its own textures
    // Effects are drawn at once: what the target waits for goes first, and
    // the area then holds pixels no recorded draw describes.
    Surface& target = *target_;
    target.WillChange();
    (void)Recorder(target, false);
    const Rasterizer raster(st);
    // Texture steps per destination pixel. Shading starts from the area's offset within dest, so a
    // clipped draw matches the unclipped one.
    const float du = (u1 - u0) / float(w), dv = (v1 - v0) / float(h);
    // Rows are independent: bands of them are shaded side by side.
    auto band = [&](int32_t top, int32_t bottom) {
        std::vector<float> scratch = effect.NewScratch();
        std::vector<uint32_t> row(size_t(area.Width()));
        for (int32_t y = top; y < bottom; ++y) {
            effect.Shade(scratch, area.left - dest.left, y - dest.top, area.Width(), u0, v0, du, dv, row.data());
            raster.WriteRow(area.left, y, row.data(), area.Width());
        }
    };
    const int64_t pixels = int64_t(area.Width()) * area.Height();
    // One worker per kEffectPixelsPerThread pixels, from 1 up to effectThreads_.
    const int32_t workers = int32_t(std::clamp<int64_t>(pixels / kEffectPixelsPerThread, 1, effectThreads_));
    // Rows are split into equal bands, rounded up. For example, 100 rows and 3 workers give a step
    // of 34 and bands 0 to 33, 34 to 67 and 68 to 99.
    const int32_t rows = area.Height(), step = (rows + workers - 1) / workers;
    std::vector<std::thread> helpers;
    // Helper threads take every band but the first, which this thread shades itself.
    for (int32_t top = area.top + step; top < area.bottom; top += step) {
        const int32_t bottom = std::min(top + step, area.bottom);
        try {
            helpers.emplace_back(band, top, bottom);
        } catch (const std::system_error&) {
            band(top, bottom);  // no thread to be had: this one does it
        }
    }
    // The first band runs here, concurrently with the helpers; all bands write separate rows.
    band(area.top, std::min(area.top + step, area.bottom));
    // Every helper is joined before the area is marked changed.
    for (std::thread& t : helpers) t.join();
    target.DidChange(&area);
    return kOk;
}

// ---------------------------------------------------------------- copies

int32_t Device::StretchRect(Surface* source, const Rect* sourceRect, Surface* dest, const Rect* destRect,
                            uint32_t filter)
{
    if (!source || !dest || !source->HasPixels() || !dest->HasPixels()) return kInvalidCall;
    // A missing rectangle means the whole surface, and both rectangles must lie wholly inside
    // their surfaces.
    Rect sr = sourceRect ? *sourceRect : source->Bounds(), dr = destRect ? *destRect : dest->Bounds();
    if (!Inside(sr, *source) || !Inside(dr, *dest)) return kInvalidCall;
    // Within one surface, overlapping source and destination are refused.
    if (source == dest) {
        Rect overlap;
        if (Intersect(sr, dr, overlap)) return kInvalidCall;
    }
    // Either surface lacking alpha forces the copied pixels opaque.
    const uint32_t fix = AlphaFix(*source) | AlphaFix(*dest);
    dest->WillChange();
    // A source nobody shares cannot be kept for later: copied at once.
    std::shared_ptr<Surface> owned = source->weak_from_this().lock();
    // A copy may be recorded only when the source is shared, not Held, and not the destination
    // itself. Recording keeps the shared source alive until the copy is done.
    TargetTiles* recorder = Recorder(*dest, owned && !source->Held() && source != dest);
    if (recorder) {
        recorder->RecordCopy(std::move(owned), sr, dr, filter, fix);
        return kOk;
    }
    const uint32_t* from = std::as_const(*source).Pixels();
    // The immediate copy clips to dr alone.
    StretchPixels(from, source->PitchPixels(), sr, {dest->Raw(), dest->PitchPixels()}, dr, filter, fix, dr);
    dest->DidChange(&dr);
    return kOk;
}

int32_t Device::ColorFill(Surface* surface, const Rect* rect, uint32_t colour)
{
    if (!surface || !surface->HasPixels()) return kInvalidCall;
    Rect r = rect ? *rect : surface->Bounds(), area;
    // An explicit rectangle outside the surface is an error, while the default whole-surface
    // rectangle cannot miss. A rectangle hanging partly over the edge is cut to the surface.
    if (!Intersect(r, surface->Bounds(), area)) return rect ? kInvalidCall : kOk;
    colour |= AlphaFix(*surface);
    surface->WillChange();
    // Recorded when possible; otherwise filled at once and marked changed.
    if (TargetTiles* recorder = Recorder(*surface, true)) {
        recorder->RecordFill(area, colour);
        return kOk;
    }
    FillArea({surface->Raw(), surface->PitchPixels()}, area, colour);
    surface->DidChange(&area);
    return kOk;
}

int32_t Device::UpdateSurface(Surface* source, const Rect* sourceRect, Surface* dest, const Point* destPoint)
{
    if (!source || !dest) return kInvalidCall;
    Rect sr = sourceRect ? *sourceRect : source->Bounds();
    // With no point given, the copy lands at the source rectangle's own position.
    Point p = destPoint ? *destPoint : Point{sr.left, sr.top};
    Rect dr{p.x, p.y, p.x + sr.Width(), p.y + sr.Height()};
    // Formats must match exactly, since no conversion is done.
    if (source->GetDesc().format != dest->GetDesc().format) return kInvalidCall;
    // The sizes are equal, so StretchRect takes its straight row copy, and its bounds checks
    // apply.
    return StretchRect(source, &sr, dest, &dr, kFilterNone);
}

}  // namespace plat::softgpu
