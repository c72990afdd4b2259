/*
 * Runs the version check screen: a centred frame holding a status label, a progress bar and four
 * buttons, all redrawn each frame from a TVersionCheck that the state owns. The state starts a
 * check as soon as it is constructed. Each Update calls CheckTimeout, then the window's Refresh,
 * and asks for more frames while the check is busy. Refresh sets which buttons are enabled, the
 * Download or Run Installer caption, focus, and the bar (a countdown while waiting for the server,
 * byte counts while downloading), and copies the bar onto the taskbar progress. Leaving during a
 * download first goes through a confirmation screen, whose OK answer also pops this screen when it
 * re-enters.
 */
#include "stateCheckVersion.h"

#include "UIButton.h"
#include "UIFrame.h"
#include "UILabel.h"
#include "UIProgressBar.h"
#include "UITheme.h"
#include "clTaskbarProgress.h"
#include "clVersionCheck.h"
#include "mgrVideo.h"
#include "qz7window.h"
#include "mgrGameflow.h"
#include "stateConfirm.h"
#include "stateMenu.h"

#include <cmath>

namespace {
constexpr int32_t kFrameWidth = 700, kFrameHeight = 330;
// Bar range while waiting for the server, and during a download whose size is not yet known;
// Refresh scales the remaining time by 100, so a remaining time of 10 fills it.
constexpr int32_t kBarMaximum = 1000;
}  // namespace

TCheckVersionGUI::TCheckVersionGUI(TState* owner, TGUIWindow* layout) : TStateGUI(owner, layout)
{
    frame_ = MakeUIFrame("Check for Updates", TQZRect{0, 0, kFrameWidth, kFrameHeight}, this);
    TUILabel* intro = MakeUILabel("Check online for new versions of Vantorel Qar, Download and Install.",
                                  TQZRect{20, 50, kFrameWidth - 20, 100}, frame_, 0xFFFFFFFF, UIFONT_BUTTON);
    intro->wordWrap = true;
    status_ = MakeUILabel("", TQZRect{20, 105, kFrameWidth - 20, 135}, frame_, 0xFFFFFF00, UIFONT_BUTTON);
    bar_ = MakeUIProgressBar(TQZRect{20, 145, kFrameWidth - 20, 175}, frame_, 0);
    bar_->max = kBarMaximum;
    bar_->SetVisible(false);
    NewWindow<TUIButton>("Check for New Version", TQZRect{20, 195, 340, 240}, frame_, VERCMD_CHECK);
    NewWindow<TUIButton>("View new version changes", TQZRect{360, 195, 680, 240}, frame_, VERCMD_CHANGES);
    NewWindow<TUIButton>("Download", TQZRect{20, 260, 340, 305}, frame_, VERCMD_DOWNLOAD);
    NewWindow<TUIButton>("Return to Menu", TQZRect{360, 260, 680, 305}, frame_, GUICMD_BACK);
    Arrange();
}

// Searches the frame's children, indexed from 1 to ChildCount, for the button with this command
// id, and returns null when none matches. Refresh uses the result without a null check, so the
// four buttons made in the constructor must stay in the frame.
TUIButton* TCheckVersionGUI::Button(int32_t command) const
{
    for (int32_t i = 1; i <= frame_->ChildCount(); ++i)
        if (auto* b = dynamic_cast<TUIButton*>(frame_->GetChild(i)); b && b->commandId == command) return b;
    return nullptr;
}

bool TCheckVersionGUI::Arrange()
{
    TStateGUI::Arrange();
    // Integer division centres the fixed-size frame, e.g. a window 1001 wide puts it at x = 150.
    const int32_t x = (GetWidth() - kFrameWidth) / 2, y = (GetHeight() - kFrameHeight) / 2;
    frame_->SetRect({x, y, x + kFrameWidth, y + kFrameHeight});
    return false;
}

void TCheckVersionGUI::Refresh(TVersionCheck& check, TTaskBarProgress* taskbar)
{
    const bool busy = check.IsBusy();
    Button(VERCMD_CHECK)->SetEnabled(!busy);
    Button(VERCMD_CHANGES)->SetEnabled(check.ChangelogReceived());
    status_->SetCaption(check.GetStatusText());
    TUIButton* install = Button(VERCMD_DOWNLOAD);
    install->SetCaption(check.Downloaded() ? "Run Installer" : "Download");
    // Install is offered once a newer version is known or a download has finished, and never while
    // a request is in flight.
    install->SetEnabled((check.NewVersion() || check.Downloaded()) && !busy);
    TGUIWindow* focused = GetRoot()->GetFocused();
    // Focus is moved only when nothing usable inside this screen holds it, so an enabled button
    // that already has focus keeps it from frame to frame. If Check is disabled too, focus is left
    // alone.
    if (!focused || !focused->IsEnabled() || !Contains(focused)) {
        if (Button(VERCMD_CHECK)->IsEnabled()) ChangeFocus(Button(VERCMD_CHECK));
    }
    const double remaining = check.GetTimeRemaining();
    if (remaining > 0) {
        bar_->max = kBarMaximum;
        // Waiting phase: the remaining time is multiplied by 100 and rounded, e.g. 2.5 gives 250
        // of 1000. A failed check hides the bar even while time is left.
        bar_->position = int32_t(std::lround(remaining * 100));
        bar_->caption = "Waiting for response from server...";
        bar_->SetVisible(check.State() != VERSION_FAILED);
    } else {
        int64_t received = 0, total = 0;
        check.GetProgress(received, total);
        // Download phase: the range is the total byte count capped at INT32_MAX, and the position
        // is capped at that range. For example, 300 of 1200 bytes gives 300/1200 and the caption
        // "300B / 1200B". A total of 0 hides the bar.
        bar_->max = total > 0 ? int32_t(std::min<int64_t>(total, INT32_MAX)) : kBarMaximum;
        bar_->position = int32_t(std::min<int64_t>(received, bar_->max));
        bar_->caption = std::to_string(received) + "B / " + std::to_string(total) + "B";
        bar_->SetVisible(total >= 1);
    }
    if (taskbar) {
        // The taskbar mirrors the bar's visibility, range and position exactly.
        taskbar->SetState(bar_->IsVisible());
        taskbar->SetTotal(bar_->max);
        taskbar->SetValue(bar_->position);
    }
}

// ---------------------------------------------------------------- state

TStateCheckVersion::TStateCheckVersion() : check_(std::make_unique<TVersionCheck>())
{
    // The taskbar progress is bound to the native window handle, or to 0 when there is no video
    // window yet.
    const uint64_t window = Video && Video->Window() ? uint64_t(Video->Window()->Handle()) : 0;
    taskbar_ = std::make_unique<TTaskBarProgress>(window);
    (void)check_->CheckForUpdate();  // the outcome shows in the check's state, which the screen reads
}

TStateCheckVersion::~TStateCheckVersion() = default;

void TStateCheckVersion::CreateGUI()
{
    MakeWindow<TCheckVersionGUI>();
}

void TStateCheckVersion::Enter(TState* previous, int32_t param)
{
    TState::Enter(previous, param);
    if (StateEngine) {
        // The engine's minimise handling is switched off while this screen is up; the old value is
        // saved so that Leave can restore it.
        savedMinimise_ = StateEngine->minimiseHandling;
        StateEngine->minimiseHandling = false;
    }
    // Returning from the abort-download question with OK closes this screen as well; Cancel leaves
    // it open.
    if (dynamic_cast<TStateConfirm*>(previous) && param == CONFIRM_OK && StateEngine) StateEngine->PopState();
}

void TStateCheckVersion::Leave(TState* next)
{
    TState::Leave(next);
    if (StateEngine) StateEngine->minimiseHandling = savedMinimise_;
}

void TStateCheckVersion::Update()
{
    TState::Update();
    // The timeout is checked before Refresh, so a request that has just timed out shows in the
    // same frame.
    check_->CheckTimeout();
    if (auto* w = dynamic_cast<TCheckVersionGUI*>(Window())) w->Refresh(*check_, taskbar_.get());
    if (check_->IsBusy()) UIRequestFrames();
}

void TStateCheckVersion::HandleEvent(int32_t command)
{
    if (!StateEngine) return;
    switch (command) {
        case VERCMD_CHECK:
            (void)check_->CheckForUpdate();  // the outcome shows in the check's state, which the screen reads
            break;
        case VERCMD_CHANGES:
            // If the changelog that has arrived cannot be opened, the player is told, and its path
            // is named.
            if (check_->ChangelogReceived() && !check_->ShowChangelog())
                SayNotOpened("the version changes", check_->ChangelogPath(), kNoOpener);
            break;
        case VERCMD_DOWNLOAD:
            if (check_->Downloaded()) {
                // A successful installer launch clears the whole state stack; if the launch fails,
                // the screen stays open.
                if (check_->RunInstaller()) StateEngine->Clear();
            } else {
                (void)check_->DownloadUpdate();  // the outcome shows in the check's state, which the screen reads
            }
            break;
        case GUICMD_BACK: {
            int64_t received = 0, total = 0;
            check_->GetProgress(received, total);
            // Back during a download with a known size asks for confirmation first, and the answer
            // returns through Enter. In every other case, including a busy check that has no size
            // yet, the screen simply pops.
            if (check_->IsBusy() && total > 0)
                // A screen not in this build is refused and logged inside.
                (void)StateEngine->PushById(STATE_CONFIRM, true, CONFIRM_ABORT_DOWNLOAD);
            else
                StateEngine->PopState();
            break;
        }
        default: break;
    }
}
