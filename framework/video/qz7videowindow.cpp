/*
 * Implements the video layer's two output windows. The headless window only records what it is
 * asked (style, size, shows, invalidations, presented frames) so that tests can inspect it, and
 * its UserResize sets the size before raising onResize. TQZVideoWindow wraps the main TQZWindow it
 * owns: the window's paint and resize callbacks are routed to onPaint and onResize, frames go out
 * through the platform's changed-pixel presentation, and window kinds map to full-screen modes and
 * style bits. CreateMainVideoWindow is the default maker and applies the window kind once the
 * window exists.
 */
#include "qz7videowindow.h"

#include "qz7direct3d.h"

namespace os = plat::os;

void TQZHeadlessVideoWindow::SetStyle(int32_t width, int32_t height, int32_t kind, uint32_t flags)
{
    windowKind = kind;
    styleFlags = flags;
    SetClientSize(width, height);
}

void TQZHeadlessVideoWindow::UserResize(int32_t width, int32_t height)
{
    // The size is set first, so an onResize handler that reads ClientRect sees the new size.
    SetClientSize(width, height);
    if (onResize) onResize();
}

std::unique_ptr<TQZVideoWindowBase> CreateHeadlessVideoWindow(int32_t width, int32_t height, int32_t windowKind,
                                                              uint32_t flags)
{
    auto w = std::make_unique<TQZHeadlessVideoWindow>(width, height);
    // The constructor already set the size; this call records the kind and flags as well.
    w->SetStyle(width, height, windowKind, flags);
    return w;
}

// ---------------------------------------------------------------- the main window


TQZVideoWindow::TQZVideoWindow(std::unique_ptr<TQZWindow> window) : window_(std::move(window))
{
    // Paint and resize notices of the owned window come here and are passed on to onPaint and
    // onResize.
    window_->onPaint = MakeMethod<&TQZVideoWindow::Paint>(this);
    window_->onResize = MakeMethod<&TQZVideoWindow::Resized>(this);
}

TQZVideoWindow::~TQZVideoWindow()
{
    // The callbacks are unwired before the owned window is destroyed with this object, so nothing
    // the window raises then reaches a destroyed object.
    window_->onPaint = {};
    window_->onResize = {};
}

void* TQZVideoWindow::Handle()
{
    // nullptr while no OS window exists.
    return window_->HandleExists() ? reinterpret_cast<void*>(uintptr_t(window_->Handle())) : nullptr;
}

TQZRect TQZVideoWindow::ClientRect()
{
    TQZPoint size = window_->GetClientSize();
    return {0, 0, size.x, size.y};
}

void TQZVideoWindow::SetClientSize(int32_t width, int32_t height)
{
    window_->SetClientSize(width, height);
}

void TQZVideoWindow::SetStyle(int32_t width, int32_t height, int32_t windowKind, uint32_t flags)
{
    // Out of full screen before the style and size change, into it after.
    if (windowKind == QZWINDOW_WINDOWED) ApplyWindowKind(windowKind);
    window_->SetStyle(VideoWindowStyle(windowKind, flags));
    window_->SetClientSize(width, height);
    if (windowKind != QZWINDOW_WINDOWED) ApplyWindowKind(windowKind);
}

void TQZVideoWindow::ApplyWindowKind(int32_t windowKind)
{
    if (!window_->HandleExists()) return;
    os::FullScreenMode mode = os::FullScreenMode::Off;
    // A borderless window of 1920 by 1080 on a 1920 by 1080 screen gets the desktop mode; at 1280
    // by 720 it stays Off.
    if (windowKind == QZWINDOW_FULLSCREEN) mode = os::FullScreenMode::Exclusive;
    else if (windowKind == QZWINDOW_BORDERLESS && window_->GetClientSize() == GetScreenSize())
        mode = os::FullScreenMode::Desktop;
    // False only for a window already gone: nothing left to change.
    (void)os::SetWindowFullScreen(window_->Handle(), mode);
}

void TQZVideoWindow::Maximise()
{
    window_->Maximize();
}

void TQZVideoWindow::Show()
{
    window_->ShowHide(false);
}

void TQZVideoWindow::Invalidate()
{
    window_->Invalidate();
}

void TQZVideoWindow::ValidateRect()
{
    if (window_->HandleExists()) os::ValidateWindow(window_->Handle());
}

void TQZVideoWindow::PresentFrame(const uint32_t* pixels, int32_t pitchBytes, int32_t width, int32_t height,
                                  const TQZRect* changed, int32_t changedCount)
{
    // A frame a gone window cannot show is not seen; the next one follows.
    if (!window_->HandleExists()) return;
    // Reused each frame, and clear keeps its capacity.
    parts_.clear();
    for (int32_t i = 0; changed && i < changedCount; ++i)
        parts_.push_back({changed[i].left, changed[i].top, changed[i].right, changed[i].bottom});
    static const os::OsRect none{};  // nothing changed is not the whole frame
    // A changed of nullptr passes nullptr, meaning all of the frame. A changed given with count 0
    // passes one empty rectangle and count 0, so that it is not read as the whole frame.
    const os::OsRect* parts = !changed ? nullptr : parts_.empty() ? &none : parts_.data();
    (void)os::PresentChangedPixels(window_->Handle(), pixels, pitchBytes, width, height, parts, int32_t(parts_.size()));
}

bool TQZVideoWindow::Paint(TQZWindow*, int64_t)
{
    // Answers true whether or not onPaint is wired.
    if (onPaint) onPaint();
    return true;
}

void TQZVideoWindow::Resized(int32_t, int32_t)
{
    // The new size is not passed on; handlers read ClientRect.
    if (onResize) onResize();
}

uint32_t VideoWindowStyle(int32_t windowKind, uint32_t modeFlags)
{
    // Windowed gets a sizable frame with a maximise box, and every other kind gets popup. Windowed
    // with QZVIDEO_NOSIZEFRAME keeps only QZWS_MAXBOX.
    uint32_t flags = windowKind == QZWINDOW_WINDOWED ? (QZWS_SIZING | QZWS_MAXBOX) : QZWS_POPUP;
    if (modeFlags & QZVIDEO_TOPMOST) flags |= QZWS_TOPMOST;
    if (modeFlags & QZVIDEO_NOSIZEFRAME) flags &= ~QZWS_SIZING;
    return flags;
}

std::unique_ptr<TQZVideoWindowBase> CreateMainVideoWindow(int32_t width, int32_t height, int32_t windowKind,
                                                          uint32_t flags)
{
    std::unique_ptr<TQZWindow> window = CreateVideoWindow(width, height, windowKind, flags);
    // nullptr when the main window cannot be made.
    if (!window) return nullptr;
    auto video = std::make_unique<TQZVideoWindow>(std::move(window));
    // Full-screen mode needs an OS handle; without one this call does nothing.
    video->ApplyWindowKind(windowKind);
    return video;
}
