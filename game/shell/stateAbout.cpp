/*
 * Builds the about screen as one fixed 900 by 600 block of labels and buttons, centred across the
 * window and placed lower on tall windows, with the logo drawn at the bottom-right corner of the
 * screen. The buttons' commands are forwarded through the block to TStateAbout::HandleEvent, which
 * closes the screen, opens the blog link, sends the benchmark instruction or loads the saved game.
 * The benchmark and load commands have no button here and reach the handler only from elsewhere.
 */
#include "stateAbout.h"

#include "UIButton.h"
#include "UILabel.h"
#include "UITheme.h"
#include "UITitle.h"
#include "mgrGameflow.h"
#include "mgrServices.h"
#include "mgrSession.h"
#include "mgrSettings.h"
#include "qz7texture.h"
#include "stateMenu.h"

#include <algorithm>
#include <string>

namespace {
constexpr int32_t kBlockWidth = 900, kBlockHeight = 600;
constexpr int32_t kLogoTexture = 6;

struct TCredit {
    const char* heading;
    const char* lines;
};
// Three columns of two headings each.
constexpr TCredit kCredits[6] = {
    {"Game Design & Coding", "The Vantorel Qar team"},
    {"Application Framework", "QZ7\nDirect3D engine, UI, logic"},
    {"Opponent AI", "The Vantorel Qar team\nConservative, moderate and\naggressive play styles"},
    {"Graphics & Audio", "Drawn and synthesised by\nthe asset generator\nDejaVu fonts"},
    {"Additional Cardset Graphics", "Cardsets made with the\ncardset editor"},
    {"Music", "Synthesised by the\nasset generator"},
};
}  // namespace

TAboutGUI::TAboutGUI(TState* owner, TGUIWindow* layout) : TStateGUI(owner, layout)
{
    NewWindow<TUITitle>(this, false);
    block_ = NewWindow<TGUIWindow>(TQZRect{0, 0, kBlockWidth, kBlockHeight}, this, 0);
    // The buttons' commands pass through the block to the screen.
    block_->forwardCommands = true;
    // The version and date lines are centred across the block's full width.
    TUILabel* version = MakeUILabel("Version 1.90", TQZRect{0, 250, kBlockWidth, 280}, block_, 0xFFAAAAAA, UIFONT_BUTTON);
    version->centreHorizontal = true;
    TUILabel* date = MakeUILabel("2024/05/21", TQZRect{0, 280, kBlockWidth, 305}, block_, 0xFFAAAAAA, UIFONT_SMALL);
    date->centreHorizontal = true;
    for (int32_t i = 0; i < 6; ++i) {
        // Column is i / 2 and row is i % 2: for i = 3, x = 20 + 290 = 310 and y = 320 + 110 = 430.
        const int32_t x = 20 + (i / 2) * 290, y = 320 + (i % 2) * 110;
        MakeUILabel(kCredits[i].heading, TQZRect{x, y, x + 280, y + 26}, block_, 0xFFFFFF00, UIFONT_BUTTON);
        // One label a line: labels draw a single line.
        const std::string text = kCredits[i].lines;
        int32_t line = 0;
        // Running while from <= size gives one label for each piece between '\n' characters:
        // "QZ7\nDirect3D engine, UI, logic" makes "QZ7" (end 3, from 4), then the rest (find gives
        // npos, clamped to size), and from = size + 1 ends the loop. An empty text still makes one
        // empty label, and so does a trailing '\n'.
        for (size_t from = 0; from <= text.size(); ++line) {
            const size_t end = std::min(text.find('\n', from), text.size());
            const int32_t top = y + 28 + line * 20;
            MakeUILabel(text.substr(from, end - from), TQZRect{x, top, x + 280, top + 20}, block_, 0xFFFFFFFF,
                        UIFONT_SMALL);
            from = end + 1;
        }
    }
    TUIButton* cont = NewWindow<TUIButton>("Continue", TQZRect{230, 545, 440, 595}, block_, ABOUTCMD_CONTINUE);
    TUIButton* blog = NewWindow<TUIButton>("Visit Game Blog", TQZRect{460, 545, 670, 595}, block_, ABOUTCMD_BLOG);
    // The blog button is enabled only when its web setting is configured.
    blog->SetEnabled(WebSettingConfigured("Internet.BlogURL"));
    Arrange();
    // Arrange runs first so the block stands at its final place before the focus is set.
    ChangeFocus(cont);
}

bool TAboutGUI::Arrange()
{
    TStateGUI::Arrange();
    const int32_t w = GetWidth(), h = GetHeight();
    // Higher than 600 pixels: the block moves down by a third of the excess.
    const int32_t top = h > kBlockHeight ? (h - kBlockHeight) / 3 : 0;
    // For a width of 1280 the left edge is 190; a window narrower than 900 gives a negative left,
    // and the block overhangs both sides equally.
    const int32_t left = (w - kBlockWidth) / 2;
    block_->SetRect({left, top, left + kBlockWidth, top + kBlockHeight});
    return false;
}

void TAboutGUI::Draw(const TQZRect& rect)
{
    TStateGUI::Draw(rect);
    // Drawn after the base screen so it lies on top; a 256 by 64 area at the bottom-right of rect,
    // skipped when the texture is not available.
    if (TQZTexture* logo = UITexture(kLogoTexture))
        logo->Draw({rect.right - 256, rect.bottom - 64, rect.right, rect.bottom}, 0xFFFFFFFF);
}

void TStateAbout::CreateGUI()
{
    MakeWindow<TAboutGUI>();
}

void TStateAbout::HandleEvent(int32_t command)
{
    switch (command) {
        case ABOUTCMD_CONTINUE:
        // The Continue button and the back command both close the screen.
        case GUICMD_BACK:
            if (StateEngine) StateEngine->PopState();
            break;
        case ABOUTCMD_BLOG:
            (void)OpenWebSetting("Internet.BlogURL", "the game blog");  // a failure is said there
            break;
        case ABOUTCMD_BENCHMARK:
            if (ServiceManager) ServiceManager->MarshalInstruction("Benchmark.Start");
            break;
        case ABOUTCMD_LOAD_GAME:
            // A file that does not load says why itself and leaves the session as it was.
            if (Gameflow) Gameflow->LoadGame();
            break;
        default: break;
    }
}
