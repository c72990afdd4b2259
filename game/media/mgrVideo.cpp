/*
 * Owns the game's main window and display mode on top of the framework's video layer.
 * CreateDisplay either restyles the window in place or builds a new TVideoWindow inside a
 * TQZVideoWindow and hands it to the video, keeping raw pointers to both. Each paint goes through
 * TVideoWindow::Paint, which stamps the frame time and then runs renderCallback. Resizes and new
 * displays are passed to the one registered TResizeReceiver. The card size is worked out each time
 * from the current cardset and client area by ComputeCardSize.
 */
#include "mgrVideo.h"

#include "clCardGraphics.h"
#include "clVideoDraw.h"
#include "coreGameDiagnostics.h"
#include "imImage.h"
#include "mgrResources.h"
#include "mgrSettings.h"
#include "osClock.h"
#include "qz7kvdata.h"
#include "qz7memory.h"
#include "qz7video.h"
#include "qz7videochoice.h"
#include "qz7videowindow.h"

#include <algorithm>
#include <cmath>

namespace os = plat::os;

TVideo* Video = nullptr;
// Indexed by the DISPLAY_ constants 0, 1 and 2.
const char* const kDisplayModeNames[3] = {"Windowed", "Fullscreen Window", "Fullscreen"};

namespace {
// The largest windowed client size; WindowedSize makes it smaller to fit the work area.
constexpr int32_t kWindowedWidth = 1024;
constexpr int32_t kWindowedHeight = 768;

uint32_t WindowFlagsOf(int32_t mode)
{
    return mode == DISPLAY_WINDOWED ? (QZWS_HIDDEN | QZWS_SIZING | QZWS_MAXBOX) : QZWS_POPUP;
}

// The clamp of the card size rules: when the bounds cross, the lower wins.
int32_t ClampLowerWins(int32_t lo, int32_t v, int32_t hi)
{
    // For example lo 96 and hi 90 give 96, whatever v is.
    return std::max(lo, std::min(v, hi));
}

// Pascal's rounding: halves go to the even neighbour.
int32_t RoundEven(double v)
{
    // Under the default rounding mode, 2.5 gives 2 and 3.5 gives 4.
    return int32_t(std::nearbyint(v));
}
}  // namespace

int32_t DisplayModeOfName(const std::string& name)
{
    // The match is case sensitive: "fullscreen" falls through to windowed.
    if (name == kDisplayModeNames[DISPLAY_FULLSCREEN]) return DISPLAY_FULLSCREEN;
    if (name == kDisplayModeNames[DISPLAY_FULLSCREEN_WINDOW]) return DISPLAY_FULLSCREEN_WINDOW;
    return DISPLAY_WINDOWED;
}

// Example: client 1024x768 with a 71x96 card gives h = clamp(96, 159, 288) = 159 and w = clamp(71,
// 158, 213) = 158, so a = 158x214 and b = 118x159. The narrower b wins, and 118 is already even:
// 118x159. With forceSize the bounds shrink to 71x96, both candidates are 71x96, and the width is
// raised to 72.
TQZPoint ComputeCardSize(TQZPoint client, TQZPoint card, bool forceSize)
{
    if (card.x <= 0 || card.y <= 0) card = {CARDGFX_FALLBACK_WIDTH, CARDGFX_FALLBACK_HEIGHT};
    int32_t h = ClampLowerWins(96, (client.y - 290) / 3, 3 * card.y);
    int32_t w = ClampLowerWins(71, (client.x - 550) / 3, 3 * card.x);
    if (forceSize) {
        w = std::min(w, card.x);
        h = std::min(h, card.y);
    }
    const float aspect = float(3 * card.y) / float(3 * card.x);
    TQZPoint a{w, RoundEven(double(w) * aspect)};
    TQZPoint b{RoundEven(double(h) / aspect), h};
    // The narrower candidate is the one that fits both the width and the height limit.
    TQZPoint size = a.x < b.x ? a : b;
    if (size.x % 2 != 0) ++size.x;
    return size;
}

void RegisterVideoManager()
{
    RegisterManagerClass<TVideo, &Video>(MGR_VIDEO, DomainBit(MGR_SETTINGS), "Video Engine");
}

// ---------------------------------------------------------------- window
TVideoWindow::TVideoWindow(int32_t width, int32_t height, int32_t mode)
    : TQZWindow(kVideoWindowTitle, WindowFlagsOf(mode), width, height)
{
}

// A paint that arrives while the callback is still running returns at once and does not nest.
bool TVideoWindow::Paint(int64_t argument)
{
    TVideo* video = Video;
    if (!video || !video->renderCallback) return TQZWindow::Paint(argument);
    if (painting_) return true;
    painting_ = true;
    // Clears painting_ on every way out of the function, including an exception thrown by the
    // callback.
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{painting_};
    // The time is stamped before rendering, so timers driven by FrameTime see the gap up to this
    // frame.
    video->FramePainted();
    video->renderCallback();
    if (HandleExists()) os::ValidateWindow(Handle());
    return true;
}

// ---------------------------------------------------------------- manager
TVideo::TVideo() = default;

TVideo::~TVideo()
{
    // Drawing is freed first; when the framework never started, there is no video left to unhook.
    draw_.reset();
    if (!FrameworkStarted()) return;
    if (TQZVideo* video = GetVideo()) {
        if (video->resizeMethod == MakeMethod<&TVideo::OnVideoResize>(this)) video->resizeMethod = {};
        video->Finalise();
    }
}

void TVideo::Initialize()
{
    draw_ = std::make_unique<TVideoDraw>([this] { return CardSize(); });
    previousTime_ = os::TickMilliseconds();
    // One millisecond apart, so FrameTime returns 1 until the first frame is painted.
    lastTime_ = previousTime_ + 1;
    CreateDisplay(DisplayModeOfName(SettingText("Video.DisplayMode")));
    TQZVideo* video = GetVideo();
    video->repaintMode = 0;
    WindowWaitForInput = false;
    if (window_) window_->SetMinClientSize(kMinClientWidth, kMinClientHeight);
    video->resizeMethod = MakeMethod<&TVideo::OnVideoResize>(this);
    RestoreWindowPlacement();
    initialised_ = true;
}

std::string VideoFailureText()
{
    // Without a window system the program would run on unseen.
    const std::string cause = os::WindowSystemFailure();
    // With no cause reported, the fixed text is used.
    if (cause.empty()) return kVideoFatal;
    return "Vantorel Qar cannot open its window: " + cause +
           ". Start it on a desktop, or set VANTOREL_HEADLESS=1 to run it without a window.";
}

TQZPoint WindowedSize()
{
    // Whole in the screen's work area, frame and all: on a screen no larger
    // than the window its bottom rows went off the screen.
    const TQZPoint room = GetMaxClientSize(WindowFlagsOf(DISPLAY_WINDOWED));
    // Each side is held to 1..1024 and 1..768, e.g. room for 1366x700 gives 1024x700.
    return {std::clamp(room.x, 1, kWindowedWidth), std::clamp(room.y, 1, kWindowedHeight)};
}

// mode_ is set first, so ClientRect and the placement calls that follow see the new mode.
void TVideo::CreateDisplay(int32_t mode)
{
    mode_ = mode;
    TQZPoint size = mode == DISPLAY_WINDOWED ? WindowedSize() : GetScreenSize();
    TQZVideo* video = GetVideo();
    // The window in place is restyled; without one (or when that fails) a new one is made.
    const bool restyled =
        video && video->IsReady() && window_ && video->SetWindowStyle(size.x, size.y, mode) == QZRES_OK;
    if (!restyled) {
        auto window = std::make_unique<TVideoWindow>(size.x, size.y, mode);
        TVideoWindow* raw = window.get();
        auto wrapped = std::make_unique<TQZVideoWindow>(std::move(window));
        TQZVideoWindow* wrappedRaw = wrapped.get();
        uint32_t flags = mode == DISPLAY_WINDOWED ? 0 : QZVIDEO_NOSIZEFRAME;
        // Ownership of the window passes to the video here, so only raw pointers are kept; any
        // failure is fatal.
        if (!video || video->SetMode(size.x, size.y, std::move(wrapped), mode, flags) != QZRES_OK)
            FatalError(VideoFailureText());
        window_ = raw;
        videoWindow_ = wrappedRaw;
        videoWindow_->ApplyWindowKind(mode);
    }
    // The receiver learns of the new client area right away.
    if (receiver_) receiver_->ClientResized(ClientRect());
    SetWindowIcon();
}

void TVideo::SetWindowIcon()
{
    if (!window_) return;
    // A program resource is tried first; only without one is the icon file decoded and registered
    // under the same name.
    os::IconHandle icon = os::LoadIconResource(kWindowIconName);
    if (!icon) {
        plat::imaging::Image image;
        if (!plat::imaging::DecodeImageFile(kWindowIconFile, image)) return;
        std::vector<uint32_t> pixels(size_t(image.width) * size_t(image.height));
        for (int32_t y = 0; y < image.height; ++y)
            for (int32_t x = 0; x < image.width; ++x) pixels[size_t(y) * size_t(image.width) + size_t(x)] = image.Pixel(x, y);
        icon = os::RegisterIcon(kWindowIconName, image.width, image.height, std::move(pixels));
    }
    if (icon) window_->SetIcon(icon);
}

void TVideo::SetDisplayMode(int32_t mode)
{
    if (mode == mode_) return;
    // The placement is saved before CreateDisplay changes mode_, because SaveWindowPlacement only
    // acts while mode_ is windowed.
    if (mode_ == DISPLAY_WINDOWED) SaveWindowPlacement();
    CreateDisplay(mode);
    if (mode == DISPLAY_WINDOWED) RestoreWindowPlacement();
}

void TVideo::SaveWindowPlacement()
{
    if (mode_ != DISPLAY_WINDOWED || !window_ || !window_->HandleExists() || !Settings) return;
    os::WindowPlacement p;
    if (!os::GetWindowPlacement(window_->Handle(), p)) return;
    // Stored as raw bytes under "Window.Position", which RestoreWindowPlacement decodes.
    std::vector<uint8_t> bytes = os::EncodePlacement(p);
    TQZMemory memory;
    if (memory.AssignBytes(bytes.data(), int32_t(bytes.size())) != QZRES_OK) return;
    Settings->SetBytes("Window.Position", memory);
}

void TVideo::RestoreWindowPlacement()
{
    if (mode_ != DISPLAY_WINDOWED || !window_ || !window_->HandleExists()) return;
    std::unique_ptr<TQZMemory> saved = Settings ? Settings->GetBytes("Window.Position") : nullptr;
    os::WindowPlacement p;
    // Only a whole record that says it is one, and that puts the window
    // where it can be seen; anything else leaves the window where it is.
    if (saved && os::DecodePlacement(saved->Data(), size_t(saved->Size()), p) &&
        os::SetWindowPlacement(window_->Handle(), p))
        return;
    window_->ShowHide(false);
}

void TVideo::SetResizeReceiver(TResizeReceiver* receiver)
{
    receiver_ = receiver;
    // The receiver is told of the current client area as soon as it is set, not only at the next
    // resize.
    if (receiver_) receiver_->ClientResized(ClientRect());
}

void TVideo::OnVideoResize(TQZVideo*)
{
    if (receiver_) receiver_->ClientResized(ClientRect());
}

void TVideo::FramePainted()
{
    previousTime_ = lastTime_;
    lastTime_ = os::TickMilliseconds();
}

int32_t TVideo::FrameTime() const
{
    // The clock wraps: the difference is taken modulo 2^32.
    int32_t elapsed = int32_t(lastTime_ - previousTime_);
    return elapsed > 0 ? elapsed : 1;
}

void TVideo::Redraw()
{
    if (window_) window_->Invalidate();
    if (TQZVideo* video = GetVideo()) video->Repaint();
}

TQZRect TVideo::ClientRect() const
{
    // With no window handle the size is 0x0.
    TQZPoint size = window_ && window_->HandleExists() ? window_->GetClientSize() : TQZPoint{};
    return {0, 0, size.x, size.y};
}

TQZPoint TVideo::CardSize() const
{
    // GetCardset may rebuild a cardset whose textures were lost; with no cardset the native size
    // is 0x0, which ComputeCardSize replaces with 71x96.
    TCardGraphics* cardset = Resources ? Resources->GetCardset() : nullptr;
    TQZPoint card = cardset ? TQZPoint{cardset->Width(), cardset->Height()} : TQZPoint{};
    TQZRect client = ClientRect();
    return ComputeCardSize({client.Width(), client.Height()}, card, SettingBool("Cards.ForceSize"));
}
