/*
 * Builds a test screen with a bar of three buttons at the bottom and one image selector filling
 * the space above it. Each button replaces the selector with a new one over a different setting
 * key and folder, and the screen opens on the tables. The state routes the buttons' commands to
 * ShowSelector and pops on close or back.
 */
#include "stateTesting.h"

#include "UIButton.h"
#include "UIContainer.h"
#include "UIImageSelector.h"

#include <algorithm>

namespace {
constexpr int32_t kButtonWidth = 160, kButtonHeight = 45;
constexpr int32_t kBarHeight = 80;
}  // namespace

TTestingGUI::TTestingGUI(TState* owner, TGUIWindow* layout) : TStateGUI(owner, layout)
{
    outer_ = MakeUIContainer(TQZRect{0, 0, 600, kBarHeight}, this, 0);
    outer_->forwardCommands = true;
    // The inner container sits 20 pixels in from the edges of the 600 pixel bar, and both
    // containers have forwardCommands set.
    inner_ = MakeUIContainer(TQZRect{20, 10, 580, kBarHeight - 10}, outer_, 1);
    inner_->forwardCommands = true;
    constexpr struct {
        const char* caption;
        int32_t command;
    } kButtons[3] = {{"Test 1", TESTCMD_CARDBACKS}, {"Test 2", TESTCMD_TABLES}, {"Test 3", TESTCMD_CARDSETS}};
    for (int32_t i = 0; i < 3; ++i) {
        const int32_t x = 15 + i * (kButtonWidth + 20);
        NewWindow<TUIButton>(kButtons[i].caption, TQZRect{x, 8, x + kButtonWidth, 8 + kButtonHeight}, inner_,
                             kButtons[i].command);
    }
    Arrange();
    ShowSelector("Video.Table", "Tables\\");
}

TQZRect TTestingGUI::SelectorRect() const
{
    // The selector leaves room for the bar below it, and its right and bottom edges are kept at 60
    // or more.
    return {20, 20, std::max(60, GetWidth() - 20), std::max(60, GetHeight() - kBarHeight - 40)};
}

bool TTestingGUI::Arrange()
{
    TStateGUI::Arrange();
    const int32_t w = GetWidth(), h = GetHeight();
    // The bar is centred and kept 20 pixels above the window's bottom edge.
    outer_->SetRect({(w - 600) / 2, h - kBarHeight - 20, (w + 600) / 2, h - 20});
    if (selector_) selector_->SetRect(SelectorRect());
    return false;
}

void TTestingGUI::ShowSelector(const char* key, const char* folder)
{
    // The member is cleared and the old selector freed before the new one is made, so at most one
    // selector exists.
    TUIImageSelector* old = selector_;
    selector_ = nullptr;
    if (old) TGUIWindow::Free(old);
    selector_ = NewWindow<TUIImageSelector>(SelectorRect(), key, folder, this);
}

void TStateTesting::CreateGUI()
{
    MakeWindow<TTestingGUI>();
}

void TStateTesting::HandleEvent(int32_t command)
{
    auto* w = dynamic_cast<TTestingGUI*>(Window());
    switch (command) {
        case TESTCMD_CLOSE:
        case GUICMD_BACK:
            if (StateEngine) StateEngine->PopState();
            break;
        case TESTCMD_CARDBACKS:
            if (w) w->ShowSelector("Video.Cardback", "Cardbacks\\");
            break;
        case TESTCMD_TABLES:
            if (w) w->ShowSelector("Video.Table", "Tables\\");
            break;
        case TESTCMD_CARDSETS:
            if (w) w->ShowSelector("Video.Cardface", "Cardsets\\");
            break;
        default: break;
    }
}
