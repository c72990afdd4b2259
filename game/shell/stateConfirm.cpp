/*
 * Provides the confirmation dialog pushed over another screen, and the idle state used while the
 * game window is minimised. TStateConfirm builds its window in Enter with the question for the
 * kind passed in, keeps the asking screen visible underneath, and pops with CONFIRM_OK or
 * CONFIRM_CANCEL as the value the asking screen receives. TStateMinimised sleeps on window
 * messages in each Update and pops itself once the window is no longer minimised.
 */
#include "stateConfirm.h"

#include "UIButton.h"
#include "UIFrame.h"
#include "UILabel.h"
#include "UITheme.h"
#include "mgrVideo.h"
#include "osWindow.h"
#include "qz7window.h"

#include <algorithm>

namespace {
constexpr int32_t kFrameWidth = 400, kFrameHeight = 150;
}

std::string ConfirmText(int32_t kind)
{
    switch (kind) {
        case CONFIRM_QUIT: return "Are you sure you want to quit?";
        case CONFIRM_ABORT_DOWNLOAD: return "This will abort download. Continue?";
        case CONFIRM_RESTART: return "Game in progress. Restart anyway?";
        case CONFIRM_RESET_ACHIEVEMENTS: return "Reset all achievements. Are you SURE?";
        case CONFIRM_LEAVE_PARTY: return "Leave party - are you sure?";
        default: return {};
    }
}

// ---------------------------------------------------------------- window

TConfirmGUI::TConfirmGUI(TState* owner, TGUIWindow* layout, const std::string& text) : TStateGUI(owner, layout)
{
    frame_ = MakeUIFrame("", TQZRect{0, 0, kFrameWidth, kFrameHeight}, this);
    TUILabel* label = MakeUILabel(text, TQZRect{20, 20, kFrameWidth - 20, 80}, frame_, 0xFFFFFFFF, UIFONT_BUTTON);
    label->centreHorizontal = true;
    label->centreVertical = true;
    label->wordWrap = true;
    NewWindow<TUIButton>("OK", TQZRect{40, 90, 180, 135}, frame_, CONFIRM_OK);
    TUIButton* cancel = NewWindow<TUIButton>("Cancel", TQZRect{220, 90, 360, 135}, frame_, CONFIRM_CANCEL);
    Arrange();
    // Cancel starts focused, so activating the focused button without moving focus answers Cancel.
    ChangeFocus(cancel);
}

bool TConfirmGUI::Arrange()
{
    TStateGUI::Arrange();
    const int32_t x = (GetWidth() - kFrameWidth) / 2, y = (GetHeight() - kFrameHeight) / 2;
    frame_->SetRect({x, y, x + kFrameWidth, y + kFrameHeight});
    return false;
}

// The screen underneath darkens over the first 256 ms.
void TConfirmGUI::Draw(const TQZRect& rect)
{
    // With no owner, the time counts as 256, which is already past the fade. Alpha is half the
    // elapsed milliseconds, capped at 128; for example, 100 ms gives 50.
    const uint32_t time = Owner() ? Owner()->TimeInState() : 256;
    const uint32_t alpha = std::min<uint32_t>(time / 2, 128);
    UIFill(rect, alpha << 24);
}

// ---------------------------------------------------------------- state

void TStateConfirm::Enter(TState* previous, int32_t kind)
{
    kind_ = kind;
    TGUIWindow* layout = StateEngine ? StateEngine->LayoutWindow() : nullptr;
    // The window is made only once, and only when the engine offers a layout window.
    if (!Window() && layout) SetWindow(NewWindow<TConfirmGUI>(this, layout, ConfirmText(kind)));
    TState::Enter(previous, kind);
    // The asking screen stays visible underneath.
    if (previous && previous->Window()) previous->Window()->SetVisible(true);
}

void TStateConfirm::HandleEvent(int32_t code)
{
    // Back counts as Cancel; any other command is ignored.
    if (code == GUICMD_BACK) code = CONFIRM_CANCEL;
    if ((code != CONFIRM_OK && code != CONFIRM_CANCEL) || answered_ || !StateEngine) return;
    answered_ = true;  // a second click in the same frame answers nothing
    StateEngine->PopState(code);
}

// ---------------------------------------------------------------- minimised

void TStateMinimised::Enter(TState*, int32_t) {}

void TStateMinimised::Update()
{
    TState::Update();
    TQZWindow* window = Video ? Video->Window() : nullptr;
    // With no video window, or with the window closed, the state pops at once instead of waiting.
    if (StateEngine && StateEngine->WindowMinimised() && window && !window->Closed()) {
        // Sleep on the window's messages, then look again next frame.
        plat::os::WaitForWindowMessages(kWaitMs);
        PumpFrame();
        // If the window is still minimised after pumping, the state waits again on the next
        // Update. The Current check below stops a state pushed during PumpFrame from being popped
        // in this one's place.
        if (StateEngine->WindowMinimised()) return;
    }
    if (StateEngine && StateEngine->Current() == this) StateEngine->PopState();
}
