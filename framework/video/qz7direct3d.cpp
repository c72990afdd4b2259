/*
 * Wraps the software graphics device in a framework singleton and a device object. TQZDirect3D
 * opens the system, reads the adapter's capabilities and owns one TQZDirect3DDevice. That device
 * builds present parameters, creates and resets the device, and caches the bound texture, vertex
 * buffer and render target so that repeated binds are skipped. Loss runs through NotifyLost, and
 * restore runs through Restore, which resets the device and then calls NotifyReset; both walk the
 * listener list under its lock before firing an event. The back buffer is exposed as an image
 * object made by a replaceable attach procedure, and a clip stack drives the scissor test.
 */
#include "qz7direct3d.h"

#include "qz7events.h"

#include <algorithm>
#include <mutex>

namespace sg = plat::softgpu;

namespace {

// Set by SetDirect3DMissing; while true, Initialise never creates the system, so it ends with
// QZRES_D3D_NODIRECT3D.
bool direct3DMissing = false;

// The plain back-buffer wrapper used until the surface unit installs its own.
class TQZAttachedSurface : public TQZD3DImageClass {
public:
    // The wrapped back buffer; empty while detached.
    std::shared_ptr<sg::Surface> surface;
    std::shared_ptr<sg::Surface> DeviceSurface() const override { return surface; }
};

// Only the plain wrapper is updated: a holder of any other image type is left untouched. A null
// surface detaches the wrapper and zeroes its size.
void DefaultAttach(std::unique_ptr<TQZD3DImageClass>& holder, std::shared_ptr<sg::Surface> surface)
{
    if (!holder) holder = std::make_unique<TQZAttachedSurface>();
    if (auto* plain = dynamic_cast<TQZAttachedSurface*>(holder.get())) {
        plain->surface = surface;
        plain->width = surface ? surface->Width() : 0;
        plain->height = surface ? surface->Height() : 0;
    }
}

// Called with a null surface before loss or reset and with the new back buffer after it;
// SetAttachRenderTargetProc replaces it, and passing null restores DefaultAttach.
TQZAttachRenderTargetProc attachProc = &DefaultAttach;

}  // namespace

void SetAttachRenderTargetProc(TQZAttachRenderTargetProc proc) { attachProc = proc ? proc : &DefaultAttach; }

void SetDirect3DMissing(bool missing) { direct3DMissing = missing; }

TQZDirect3D* Direct3D()
{
    // Outside the framework's run no singleton is looked up or made.
    return FrameworkStarted() ? GetInstance<TQZDirect3D>(QZSLOT_DIRECT3D) : nullptr;
}

TQZDirect3DDevice* Direct3DDevice()
{
    // Checked first because Direct3D() would create the singleton, while this accessor only reads
    // an existing one.
    if (!SingletonExists(QZSLOT_DIRECT3D)) return nullptr;
    TQZDirect3D* d3d = Direct3D();
    return d3d ? d3d->device : nullptr;
}

// ---------------------------------------------------------------- listener

TQZLostDeviceListener::TQZLostDeviceListener()
{
    // Constructing a listener may create the singleton. It joins only when the device object
    // exists; otherwise it stays unjoined and hears nothing.
    if (TQZDirect3D* d3d = Direct3D())
        if (d3d->device) d3d->device->AddListener(this);
}

TQZLostDeviceListener::~TQZLostDeviceListener()
{
    // The device's destructor clears joined_, so a listener that outlives its device skips
    // RemoveListener.
    if (joined_) joined_->RemoveListener(this);
}

// ---------------------------------------------------------------- clip stack

void TQZClipStack::Apply(const Entry& e)
{
    if (e.none) device_->DisableScissor();
    else device_->SetScissor(e.rect);
}

void TQZClipStack::Push(const TQZRect& rect, bool combine)
{
    // An empty stack is seeded with a no-clipping entry so that entries_[0] always exists below.
    if (entries_.empty()) entries_.push_back(Entry{});
    Entry next;
    if (combine) {
        // With combine, the current entry is saved at the back for Pop and the new rectangle is
        // intersected with it.
        const Entry current = entries_[0];
        entries_.push_back(current);
        if (current.none) {
            next.rect = rect;
            next.none = RectIsPoint(rect);
        } else {
            const TQZRect& c = current.rect;
            // Intersection: current (0,0,100,100) and new (50,50,200,80) give (50,50,100,80).
            next.rect = {std::max(c.left, rect.left), std::max(c.top, rect.top), std::min(c.right, rect.right),
                         std::min(c.bottom, rect.bottom)};
            next.none = false;  // clips that do not meet draw nothing
        }
    } else {
        // Without combine the rectangle replaces the current entry and nothing is pushed for Pop.
        next.rect = rect;
        next.none = RectIsPoint(rect);
    }
    // Clamping turns clips that do not meet into an empty scissor: current (0,0,10,10) and new
    // (20,20,30,30) intersect to (20,20,10,10), which is clamped to (20,20,20,20).
    next.rect.right = std::max(next.rect.right, next.rect.left);
    next.rect.bottom = std::max(next.rect.bottom, next.rect.top);
    entries_[0] = next;
    Apply(next);
}

void TQZClipStack::Pop()
{
    // The last saved entry is moved back into [0] and reapplied.
    if (entries_.size() > 1) {
        entries_[0] = entries_.back();
        entries_.pop_back();
        Apply(entries_[0]);
        return;
    }
    // With nothing saved, the stack falls back to no clipping.
    if (!entries_.empty()) entries_[0] = Entry{};
    device_->DisableScissor();
}

// ---------------------------------------------------------------- device

TQZDirect3DDevice::TQZDirect3DDevice(TQZDirect3D* owner) : owner_(owner)
{
    listeners_.reserve(256);
    // The clip stack is made with the device object, so ClipStack() is non-null even before any
    // device is created.
    clipStack_ = AddOwned(std::make_unique<TQZClipStack>(this));
}

TQZDirect3DDevice::~TQZDirect3DDevice()
{
    // The back buffer object goes first, while this device and its listener list are still intact,
    // so ReleaseDevice then has nothing to detach.
    backBufferObject_.reset();
    ReleaseDevice();
    // Listeners that outlive the device have nothing left to leave.
    std::lock_guard<TQZCriticalSection> hold(listenerLock_);
    for (TQZLostDeviceListener* l : listeners_) l->joined_ = nullptr;
    listeners_.clear();
}

namespace {
// The back buffer of the display mode closest to the size asked for.
int32_t FullScreenBackBuffer(TQZD3DDisplayModes* modes, int32_t width, int32_t height, sg::PresentParameters& pp)
{
    // Modes are searched at 32 bits per pixel; an index of 0 is treated as no match.
    int32_t n = modes->FindClosest(width, height, 32);
    TQZD3DDisplayMode mode;
    if (n == 0 || modes->GetMode(n, mode) != QZRES_OK) return QZRES_D3D_NOFULLSCREENMODE;
    pp.backBufferWidth = uint32_t(mode.width);
    pp.backBufferHeight = uint32_t(mode.height);
    pp.backBufferFormat = uint32_t(mode.format);
    return QZRES_OK;
}
}  // namespace

// Any earlier device is released first. On success the parameters and size are stored and Restore
// runs, so even a first creation tells listeners of a reset and attaches the back buffer.
int32_t TQZDirect3DDevice::CreateDevice(uint32_t adapter, void* window, int32_t width, int32_t height,
                                        int32_t windowKind)
{
    sg::System* system = owner_->System();
    if (!system) return QZRES_D3D_NODIRECT3D;
    ReleaseDevice();

    sg::PresentParameters pp;
    if (windowKind == QZWINDOW_FULLSCREEN) {
        if (int32_t r = FullScreenBackBuffer(owner_->Modes(), width, height, pp); r != QZRES_OK) return r;
    } else {
        // Negative sizes are clamped to 0.
        pp.backBufferWidth = uint32_t(std::max(width, 0));
        pp.backBufferHeight = uint32_t(std::max(height, 0));
        pp.backBufferFormat = sg::kFormatX8R8G8B8;
    }
    uint32_t depth = sg::kFormatD16;
    // Depth formats are tried deepest first; D16 is used if none passes the check.
    for (uint32_t f : {sg::kFormatD32, sg::kFormatD24X8, sg::kFormatD16}) {
        if (system->CheckDeviceFormat(adapter, sg::kDeviceTypeHal, owner_->desktopFormat, sg::kUsageDepthStencil,
                                      sg::kResourceSurface, f) == sg::kOk) {
            depth = f;
            break;
        }
    }
    // Floating-point exceptions are masked by default on this platform.
    const bool windowed = windowKind != QZWINDOW_FULLSCREEN;
    uint32_t quality = 0;
    // Multisampling is turned on only when the back buffer format reports at least 4 quality
    // levels; level 3 is then used.
    if (system->CheckDeviceMultiSampleType(adapter, sg::kDeviceTypeHal, pp.backBufferFormat, windowed,
                                           sg::kMultiSampleNonMaskable, &quality) == sg::kOk &&
        quality >= 4) {
        pp.multiSampleType = sg::kMultiSampleNonMaskable;
        pp.multiSampleQuality = 3;
    }
    pp.backBufferCount = 1;
    pp.swapEffect = sg::kSwapDiscard;
    pp.deviceWindow = window;
    pp.windowed = windowed;
    pp.enableAutoDepthStencil = true;
    pp.autoDepthStencilFormat = depth;
    pp.presentationInterval = owner_->VSync() ? sg::kPresentIntervalOne : sg::kPresentIntervalImmediate;

    // Hardware vertex processing needs hardware transform and lighting in the caps and no forced
    // software mode.
    uint32_t behaviour = (owner_->hardwareTnL && !owner_->forceSoftwareVertexProcessing)
                             ? sg::kCreateHardwareVertexProcessing
                             : sg::kCreateSoftwareVertexProcessing;
    behaviour |= sg::kCreateFpuPreserve | sg::kCreateMultithreaded;
    // If the first attempt fails, creation is retried with software vertex processing alone, which
    // drops the FPU-preserve and multithreaded flags; only when both attempts fail is QZRES_FAILED
    // returned, with nothing stored.
    if (system->CreateDevice(adapter, sg::kDeviceTypeHal, window, behaviour, pp, device_) != sg::kOk &&
        system->CreateDevice(adapter, sg::kDeviceTypeHal, window, sg::kCreateSoftwareVertexProcessing, pp,
                             device_) != sg::kOk)
        return QZRES_FAILED;
    params_ = pp;
    width_ = width;
    height_ = height;
    windowKind_ = windowKind;
    device_->SetChangeDetection(changeDetection_);
    return Restore();
}

void TQZDirect3DDevice::SetChangeDetection(bool on)
{
    changeDetection_ = on;
    if (device_) device_->SetChangeDetection(on);
}

int32_t TQZDirect3DDevice::Reset(int32_t width, int32_t height, int32_t windowKind)
{
    if (!device_) return QZRES_D3D_NODEVICE;
    // Only a switch from windowed to full screen looks up a display mode; going from full screen
    // to full screen takes the given size as is and keeps the mode's format.
    const bool wasFull = windowKind_ == QZWINDOW_FULLSCREEN, full = windowKind == QZWINDOW_FULLSCREEN;
    if (full && !wasFull) {
        if (int32_t r = FullScreenBackBuffer(owner_->Modes(), width, height, params_); r != QZRES_OK) return r;
    } else {
        params_.backBufferWidth = uint32_t(std::max(width, 0));
        params_.backBufferHeight = uint32_t(std::max(height, 0));
        // Leaving full screen replaces the mode's format with X8R8G8B8.
        if (!full && wasFull) params_.backBufferFormat = sg::kFormatX8R8G8B8;
    }
    params_.windowed = !full;
    params_.presentationInterval = owner_->VSync() ? sg::kPresentIntervalOne : sg::kPresentIntervalImmediate;
    width_ = width;
    height_ = height;
    windowKind_ = windowKind;
    return Restore();
}

// Detaches the back buffer object and forgets every cached binding, so the next SetTexture,
// BindVertexBuffer or SetRenderTarget reaches the new device; listeners are not told.
void TQZDirect3DDevice::ReleaseDevice()
{
    if (!device_) return;
    if (backBufferObject_) attachProc(backBufferObject_, nullptr);
    depthStencil_.reset();
    boundTexture_ = nullptr;
    boundBuffer_ = nullptr;
    renderTarget_ = nullptr;
    resourcesLive_ = false;
    inScene_ = false;
    device_.reset();
}

bool TQZDirect3DDevice::TestDevice()
{
    // While resources are live the cooperative level is not polled; the device is asked again only
    // after a loss.
    if (resourcesLive_) return true;
    if (!device_) return false;
    int32_t r = device_->TestCooperativeLevel();
    if (r == sg::kOk) return true;
    // A lost device that can be reset is restored here, so the next Present or BeginScene can go
    // on.
    if (r == sg::kDeviceNotReset) return Restore() == QZRES_OK;
    inScene_ = false;
    return false;
}

int32_t TQZDirect3DDevice::Restore()
{
    inScene_ = false;
    if (!device_) return QZRES_D3D_NODEVICE;
    if (backBufferObject_) attachProc(backBufferObject_, nullptr);
    // Listeners hear of loss only if they last heard of a reset, so a failed Reset retried next
    // frame does not notify them twice.
    if (resourcesLive_) NotifyLost();
    if (device_->Reset(params_) != sg::kOk) return QZRES_FAILED;  // the next frame tries again
    // Caps are read again after the reset, then the stored filtering choice is reapplied.
    owner_->RefreshCaps();
    SetTextureFilter(linearFiltering_);
    NotifyReset();
    std::shared_ptr<sg::Surface> back;
    // Without a back buffer the reset still counts as done, but resourcesLive_ is cleared so that
    // TestDevice polls the device again next frame.
    if (device_->GetBackBuffer(0, 0, back) != sg::kOk) {
        resourcesLive_ = false;
        return QZRES_OK;
    }
    if (backBufferObject_) attachProc(backBufferObject_, back);
    device_->GetDepthStencilSurface(depthStencil_);
    return QZRES_OK;
}

TQZD3DImageClass* TQZDirect3DDevice::BackBufferObject()
{
    if (!device_) return nullptr;
    // Made or reattached on demand when there is no object or its surface has been detached.
    if (!backBufferObject_ || !backBufferObject_->DeviceSurface()) {
        std::shared_ptr<sg::Surface> back;
        device_->GetBackBuffer(0, 0, back);
        attachProc(backBufferObject_, back);
    }
    return backBufferObject_.get();
}

void TQZDirect3DDevice::NotifyLost()
{
    resourcesLive_ = false;
    if (backBufferObject_) attachProc(backBufferObject_, nullptr);
    depthStencil_.reset();
    // The device lets go of what it holds, so the listeners' memory really goes.
    if (device_) {
        std::shared_ptr<sg::Surface> back;
        device_->GetBackBuffer(0, 0, back);
        // Refused only for arguments out of range; these are fixed.
        if (back) (void)device_->SetRenderTarget(0, back);
        (void)device_->SetTexture(0, nullptr);
        (void)device_->SetStreamSource(0, nullptr, 0, 0);
        (void)device_->SetIndices(nullptr);
    }
    renderTarget_ = nullptr;
    boundTexture_ = nullptr;
    boundBuffer_ = nullptr;
    {
        std::lock_guard<TQZCriticalSection> hold(listenerLock_);
        // The list is copied, and each listener is checked against the live list before its call,
        // so one removed by an earlier callback is skipped; loss runs from the newest joined to
        // the oldest.
        std::vector<TQZLostDeviceListener*> all = listeners_;
        for (auto it = all.rbegin(); it != all.rend(); ++it)
            if (std::find(listeners_.begin(), listeners_.end(), *it) != listeners_.end()) (*it)->OnLostDevice();
    }
    EventManager()->Fire(QZEVENT_DEVICELOST, nullptr);
}

void TQZDirect3DDevice::NotifyReset()
{
    // Set before listeners run, so TestDevice reports the device as usable inside OnResetDevice.
    resourcesLive_ = true;
    boundBuffer_ = nullptr;
    SetDefaultStates();
    {
        std::lock_guard<TQZCriticalSection> hold(listenerLock_);
        // Same copy-and-recheck walk as in NotifyLost, but reset runs from the oldest joined to
        // the newest.
        std::vector<TQZLostDeviceListener*> all = listeners_;
        for (TQZLostDeviceListener* l : all)
            if (std::find(listeners_.begin(), listeners_.end(), l) != listeners_.end()) l->OnResetDevice();
    }
    EventManager()->Fire(QZEVENT_DEVICERESET, nullptr);
}

int32_t TQZDirect3DDevice::Present()
{
    // A lost device returns DEVICELOST without presenting; any failing Present tells the listeners
    // the device is lost.
    if (!TestDevice()) return QZRES_D3D_DEVICELOST;
    int32_t r = device_->Present();
    if (r == sg::kOk) return QZRES_OK;
    NotifyLost();
    return r == sg::kDeviceLost ? QZRES_D3D_DEVICELOST : QZRES_FAILED;
}

int32_t TQZDirect3DDevice::BeginScene()
{
    if (!TestDevice()) return QZRES_D3D_DEVICELOST;
    if (device_->BeginScene() != sg::kOk) return QZRES_D3D_NOSCENE;
    inScene_ = true;
    // The counters cover one scene: BeginScene zeroes them and CountDraw adds to them.
    drawCalls = 0;
    triangles = 0;
    return QZRES_OK;
}

int32_t TQZDirect3DDevice::EndScene()
{
    // Only a scene begun by BeginScene can end.
    if (!inScene_ || !device_) return QZRES_D3D_NOSCENE;
    (void)SetRenderTarget(nullptr);  // the scene ends on the back buffer even if the device refuses
    // The vertex buffer and texture are unbound before the scene ends, so the cached bindings are
    // empty at the start of the next scene.
    BindVertexBuffer(nullptr);
    SetTexture(nullptr);
    int32_t r = device_->EndScene();
    inScene_ = false;
    return r == sg::kOk ? QZRES_OK : QZRES_FAILED;
}

int32_t TQZDirect3DDevice::Clear(TQZColour colour)
{
    if (!device_) return QZRES_D3D_NODEVICE;
    if (!TestDevice()) return QZRES_D3D_DEVICELOST;
    // The Z buffer is cleared only when drawing to the back buffer; an off-screen target has only
    // its colour cleared.
    uint32_t flags = renderTarget_ ? sg::kClearTarget : sg::kClearTarget | sg::kClearZBuffer;
    if (device_->Clear(0, nullptr, flags, colour, 1.0f, 0) != sg::kOk) return QZRES_FAILED;
    // A clear counts as one draw call with no triangles.
    CountDraw(0);
    return QZRES_OK;
}

int32_t TQZDirect3DDevice::SetRenderState(uint32_t state, uint32_t value)
{
    if (!device_) return QZRES_D3D_NODEVICE;
    return device_->SetRenderState(state, value) == sg::kOk ? QZRES_OK : QZRES_FAILED;
}

int32_t TQZDirect3DDevice::SetColorWriteMask(bool alpha, bool red, bool green, bool blue)
{
    // Red, green, blue and alpha are bits 1, 2, 4 and 8, so all channels but alpha give 7.
    uint32_t mask = (alpha ? 8u : 0u) | (red ? 1u : 0u) | (green ? 2u : 0u) | (blue ? 4u : 0u);
    return SetRenderState(sg::kRsColorWriteEnable, mask);
}

int32_t TQZDirect3DDevice::SetTexture(TQZD3DImageClass* texture)
{
    // The cached pointer short-cuts a repeated bind before the device is checked, so binding the
    // same image returns OK even without a device.
    if (texture == boundTexture_) return QZRES_OK;
    if (!device_) return QZRES_D3D_NODEVICE;
    boundTexture_ = texture;
    return device_->SetTexture(0, texture ? texture->DeviceTexture() : nullptr) == sg::kOk ? QZRES_OK : QZRES_FAILED;
}

int32_t TQZDirect3DDevice::BindVertexBuffer(TQZD3DVertexStream* buffer)
{
    if (buffer == boundBuffer_) return QZRES_OK;
    if (!device_) return QZRES_D3D_NODEVICE;
    boundBuffer_ = buffer;
    if (!buffer) {
        // Refused only for arguments out of range; these are fixed.
        (void)device_->SetStreamSource(0, nullptr, 0, 0);
        (void)device_->SetIndices(nullptr);
        return QZRES_OK;
    }
    buffer->BindStream(*device_);
    return QZRES_OK;
}

void TQZDirect3DDevice::SetTextureFilter(bool linear)
{
    // Linear filtering needs both the caller's choice and the adapter support found by
    // RefreshCaps; linearFiltering_ records the filter that was actually set.
    uint32_t filter = linear && owner_->linearFiltering ? sg::kFilterLinear : sg::kFilterPoint;
    if (device_) {
        // Refused only for arguments out of range; these are fixed.
        (void)device_->SetSamplerState(0, sg::kSampMagFilter, filter);
        (void)device_->SetSamplerState(0, sg::kSampMinFilter, filter);
    }
    linearFiltering_ = filter == sg::kFilterLinear;
}

TQZD3DImageClass* TQZDirect3DDevice::GetRenderTarget()
{
    // With no off-screen target, drawing goes to the back buffer.
    return renderTarget_ ? renderTarget_ : BackBufferObject();
}

int32_t TQZDirect3DDevice::SetRenderTarget(TQZD3DImageClass* surface)
{
    if (surface == renderTarget_) return QZRES_OK;
    if (!device_) return QZRES_D3D_NODEVICE;
    // Both the back buffer object and nullptr select the back buffer.
    if (!surface || surface == backBufferObject_.get()) {
        if (!renderTarget_) return QZRES_OK;
        renderTarget_ = nullptr;
        std::shared_ptr<sg::Surface> back;
        device_->GetBackBuffer(0, 0, back);
        return device_->SetRenderTarget(0, back) == sg::kOk ? QZRES_OK : QZRES_FAILED;
    }
    std::shared_ptr<sg::Surface> s = surface->DeviceSurface();
    if (!s || !(s->GetDesc().usage & sg::kUsageRenderTarget)) return QZRES_OK;  // not a render target: ignored
    if (device_->SetRenderTarget(0, s) != sg::kOk) return QZRES_FAILED;
    // The target is remembered only after the device accepts it.
    renderTarget_ = surface;
    return QZRES_OK;
}

TQZRect TQZDirect3DDevice::GetClipRect() const
{
    uint32_t on = 0;
    // An empty rectangle is returned when there is no device or the scissor test is off.
    if (!device_ || device_->GetRenderState(sg::kRsScissorTestEnable, on) != sg::kOk || !on) return {};
    sg::Rect r;
    device_->GetScissorRect(r);
    return {r.left, r.top, r.right, r.bottom};
}

void TQZDirect3DDevice::SetScissor(const TQZRect& rect)
{
    if (!device_) return;
    // Refused only for an inverted rectangle (ruled out here) or a state out
    // of range (a constant).
    (void)device_->SetScissorRect(
        {rect.left, rect.top, std::max(rect.left, rect.right), std::max(rect.top, rect.bottom)});
    (void)device_->SetRenderState(sg::kRsScissorTestEnable, 1);
}

void TQZDirect3DDevice::DisableScissor()
{
    // Refused only for arguments out of range; these are fixed.
    if (device_) (void)device_->SetRenderState(sg::kRsScissorTestEnable, 0);
}

void TQZDirect3DDevice::AddListener(TQZLostDeviceListener* listener)
{
    std::lock_guard<TQZCriticalSection> hold(listenerLock_);
    // Duplicates are not checked: a listener added twice is listed twice, and each RemoveListener
    // call takes out one entry.
    listeners_.push_back(listener);
    listener->joined_ = this;
}

void TQZDirect3DDevice::RemoveListener(TQZLostDeviceListener* listener)
{
    {
        std::lock_guard<TQZCriticalSection> hold(listenerLock_);
        auto it = std::find(listeners_.begin(), listeners_.end(), listener);
        if (it != listeners_.end()) listeners_.erase(it);
        // joined_ is cleared only if it pointed to this device.
        if (listener->joined_ == this) listener->joined_ = nullptr;
    }
    // A freed object must not stay bound: its address may be reused by the
    // next one, whose bind would then be skipped.
    if (listener == boundTexture_) SetTexture(nullptr);
    if (listener == renderTarget_) (void)SetRenderTarget(nullptr);  // forgotten even if the device refuses
    if (listener == boundBuffer_) BindVertexBuffer(nullptr);
}

void TQZDirect3DDevice::SetDefaultStates()
{
    if (!device_) return;
    device_->ClearVertexShader();
    // Refused only for arguments out of range; these are fixed.
    (void)device_->SetStreamSource(0, nullptr, 0, 0);
    (void)device_->SetTexture(0, nullptr);
    boundTexture_ = nullptr;
    boundBuffer_ = nullptr;  // stream 0 is unbound: the next bind must not be skipped
    // Defaults for 2-D drawing: no lighting or depth test, solid fill, and source-over-destination
    // blending by source alpha for both colour and alpha.
    const std::pair<uint32_t, uint32_t> states[] = {
        {sg::kRsLighting, 0},
        {sg::kRsZEnable, 0},
        {sg::kRsZWriteEnable, 0},
        {sg::kRsFillMode, sg::kFillSolid},
        {sg::kRsAlphaBlendEnable, 1},
        {sg::kRsAlphaTestEnable, 0},
        {sg::kRsSrcBlend, sg::kBlendSrcAlpha},
        {sg::kRsDestBlend, sg::kBlendInvSrcAlpha},
        {sg::kRsSeparateAlphaBlendEnable, 0},
        {sg::kRsSrcBlendAlpha, sg::kBlendSrcAlpha},
        {sg::kRsDestBlendAlpha, sg::kBlendInvSrcAlpha},
        {sg::kRsBlendOpAlpha, sg::kBlendOpAdd},
    };
    // Refused only for arguments out of range; these are fixed.
    for (const auto& s : states) (void)device_->SetRenderState(s.first, s.second);
    (void)device_->SetFVF(QZFVF_SCREEN);
    // Stage 0 multiplies the texture's colour and alpha by the vertex diffuse.
    const std::pair<uint32_t, uint32_t> stage[] = {
        {sg::kTssColorOp, sg::kTopModulate}, {sg::kTssColorArg1, sg::kArgTexture},
        {sg::kTssColorArg2, sg::kArgDiffuse}, {sg::kTssAlphaOp, sg::kTopModulate},
        {sg::kTssAlphaArg1, sg::kArgTexture}, {sg::kTssAlphaArg2, sg::kArgDiffuse},
    };
    // Refused only for arguments out of range; these are fixed.
    for (const auto& s : stage) (void)device_->SetTextureStageState(0, s.first, s.second);
}

// ---------------------------------------------------------------- Direct3D

TQZDirect3D::~TQZDirect3D() = default;

void TQZDirect3D::Initialise()
{
    adapterIndex = 0;
    vsync_ = true;
    forceSoftwareVertexProcessing = false;
    // With the test switch set, no system is created and initialisation stops with the missing
    // result.
    if (!direct3DMissing) system_ = sg::System::Create(sg::kSdkVersion);
    if (!system_) {
        initResult_ = QZRES_D3D_NODIRECT3D;
        return;
    }
    adapterCount = system_->GetAdapterCount();
    // The display modes and the device object exist before SelectAdapter runs, because it rebuilds
    // the modes and may release the device.
    modes_ = AddOwned(std::make_unique<TQZD3DDisplayModes>(system_.get()));
    device = AddOwned(std::make_unique<TQZDirect3DDevice>(this));
    (void)SelectAdapter(0);  // without an adapter CreateDevice fails with its own result
}

int32_t TQZDirect3D::SelectAdapter(uint32_t index)
{
    // An index out of range falls back to adapter 0 without reading its caps.
    if (index >= adapterCount) {
        adapterIndex = 0;
        return QZRES_BADARG;
    }
    adapterIndex = index;
    // Changing adapter releases an existing device, so CreateDevice must be called again.
    if (device && device->IsValid()) device->ReleaseDevice();
    RefreshCaps();
    return QZRES_OK;
}

void TQZDirect3D::RefreshCaps()
{
    if (!system_) return;
    modes_->Rebuild(adapterIndex);
    sg::DisplayMode current;
    system_->GetAdapterDisplayMode(adapterIndex, current);
    desktopFormat = current.format;
    // A 16-bit desktop gets A1R5G5B5 textures; anything else gets A8R8G8B8.
    textureFormat = modes_->desktop.bitsPerPixel == 16 ? sg::kFormatA1R5G5B5 : sg::kFormatA8R8G8B8;
    sg::DeviceCaps caps;
    system_->GetDeviceCaps(adapterIndex, sg::kDeviceTypeHal, caps);
    hardwareTnL = caps.vertexProcessingCaps != 0 && (caps.devCaps & sg::kDevCapsHwTransformAndLight);
    // Any texture size is allowed only when none of the power-of-two, square-only or conditional
    // non-power-of-two limits is reported.
    anyTextureSize = (caps.textureCaps & (sg::kTextureCapsPow2 | sg::kTextureCapsSquareOnly |
                                          sg::kTextureCapsNonPow2Conditional)) == 0;
    maxTextureWidth = int32_t(caps.maxTextureWidth);
    maxTextureHeight = int32_t(caps.maxTextureHeight);
    maxActiveLights = int32_t(caps.maxActiveLights);
    vertexShaderVersion = int32_t(caps.vertexShaderVersion);
    pixelShaderVersion = int32_t(caps.pixelShaderVersion);
    // Linear filtering is allowed when the texture format can be filtered on this adapter against
    // the desktop format.
    linearFiltering = system_->CheckDeviceFormat(adapterIndex, sg::kDeviceTypeHal, desktopFormat,
                                                 sg::kUsageQueryFilter, sg::kResourceTexture,
                                                 textureFormat) == sg::kOk;
}

int32_t TQZDirect3D::CreateDevice(void* window, int32_t width, int32_t height, int32_t windowKind)
{
    if (!device) return QZRES_D3D_NODIRECT3D;
    return device->CreateDevice(adapterIndex, window, width, height, windowKind);
}

void TQZDirect3D::SetVSync(bool on)
{
    // The device is reset only when the setting changes and a device exists, keeping its size and
    // window kind.
    bool changed = on != vsync_;
    vsync_ = on;
    // A reset that fails is tried again by the next frame's TestDevice.
    if (changed && device && device->IsValid())
        (void)device->Reset(device->Width(), device->Height(), device->WindowKind());
}
