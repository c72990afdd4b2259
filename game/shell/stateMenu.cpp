/*
 * Builds and runs the main menu: a grid of command buttons, a store picture and a
 * multiplayer-warning picture, drawn over an animated fan of a shuffled deck and the logo.
 * TMainMenuGUI places the buttons from the kMenuCells table and enables them from the session and
 * multiplayer state. TStateMenu turns their commands into pushes of other screens, a new game, or
 * clearing the state engine to quit. Quitting or restarting with a game in progress first asks
 * through the confirm screen and keeps the request in pendingKind; Enter acts on it when the
 * answer is OK. Helpers open a web address from a setting, accepting only http and https, and
 * report each failure in the log and in a notice.
 */
#include "stateMenu.h"

#include "UIButton.h"
#include "UITheme.h"
#include "UITitle.h"
#include "clCardGraphics.h"
#include "clShellLinks.h"
#include "clVideoDraw.h"
#include "coreGameDiagnostics.h"
#include "mgrGameflow.h"
#include "mgrResources.h"
#include "mgrServices.h"
#include "mgrSession.h"
#include "mgrSettings.h"
#include "mgrVideo.h"
#include "microBenchmark.h"
#include "osClock.h"
#include "osDesktop.h"
#include "qz7texture.h"
#include "stateConfirm.h"
#include "clNotice.h"

#include <algorithm>
#include <cctype>
#include <cmath>

// The build fails if the new-game id and the benchmark's number part.
static_assert(MENUCMD_NEW_GAME == kBenchmarkNewGameCommand, "the benchmark presses Start New Game by its number");

namespace {
constexpr int32_t kLogoTexture = 6;
constexpr int32_t kStoreTexture = 28;
constexpr int32_t kMultiplayerTexture = 29;
// The fan moves on one card per 100 ms of frame time.
constexpr uint32_t kAnimStepMs = 100;

// A button's place in the menu grid and the command it sends.
struct TMenuCell {
    int32_t column, row;
    const char* caption;
    int32_t command;
};
constexpr TMenuCell kMenuCells[] = {
    {0, 0, "Continue Game", MENUCMD_CONTINUE},    {0, 1, "Start New Game", MENUCMD_NEW_GAME},
    {0, 2, "Multiplayer Game", MENUCMD_MULTIPLAYER}, {0, 3, "Exit", MENUCMD_EXIT},
    {1, 0, "Achievements", MENUCMD_ACHIEVEMENTS}, {1, 1, "Preferences", MENUCMD_PREFERENCES},
    {1, 2, "Game Options", MENUCMD_OPTIONS},      {1, 3, "About Qar", MENUCMD_ABOUT},
    {2, 0, "Check new Version", MENUCMD_CHECK_VERSION},
};

// A 210 x 55 cell centred on (width / 2, height - 240), moved by the column
// and row.
TQZRect MenuCellRect(int32_t width, int32_t height, int32_t column, int32_t row)
{
    // e.g. 1280 x 720, column 0, row 0: cx = 530, cy = 480, giving 425..635 by 453..508; each
    // column adds 220 and each row 65, leaving 10-pixel gaps.
    const int32_t cx = width / 2 + column * 220 - 110, cy = height - 240 + row * 65;
    return {cx - 105, cy - 27, cx + 105, cy + 28};
}

bool GameInProgress() { return Session && Session->GameInProgress(); }
}  // namespace

void SayNotOpened(const std::string& what, const std::string& address, const std::string& why)
{
    // The address goes to the log only: a long one would not fit the notice.
    AdminLog("Could not open \"" + address + "\": " + why);
    // Upper-cases the first letter, e.g. "the store" becomes "The store"; an empty name stays
    // empty.
    std::string title = what.empty() ? what : std::string(1, char(std::toupper(uint8_t(what[0])))) + what.substr(1);
    ShowNoticeText("*" + title + " could not be opened*<BR>" + why);
}

bool OpenWebSetting(const std::string& key, const std::string& what)
{
    const std::string address = SettingText(key);
    if (address.empty()) return false;
    // rfind at position 0 is a prefix test.
    const bool web = address.rfind("http://", 0) == 0 || address.rfind("https://", 0) == 0;
    if (!web) {
        SayNotOpened(what, address, "Its address (" + key + ") is not a web address.");
        return false;
    }
    if (plat::os::OpenWithDesktop(address)) return true;
    // The desktop's opener refused the address.
    SayNotOpened(what, address, kNoOpener);
    return false;
}

bool WebSettingConfigured(const std::string& key) { return !SettingText(key).empty(); }

// ---------------------------------------------------------------- animation

TMenuFan MenuFanLayout(int32_t width, TQZPoint card, int32_t cards, int32_t titleBottom, int32_t buttonsTop)
{
    constexpr int32_t kSwing = 20;
    TMenuFan fan;
    // e.g. width 1280, card 100 wide, 52 cards: (1280 - 100) / 51 = 23, so the last card ends at
    // 23 * 51 + 100 = 1273; one card or none has no step.
    fan.step = cards > 1 ? std::max(0, width - card.x) / (cards - 1) : 0;
    // e.g. width 1280 gives 1160 / 8 + 40 = 185.
    fan.base = (width - 120) / 8 + 40;
    if (fan.base - kSwing < titleBottom) {
        const int32_t room = buttonsTop - titleBottom - (card.y + 2 * kSwing);
        // e.g. title bottom 200, buttons at 480, card 140 high: room = 480 - 200 - 180 = 100, so
        // base = 200 + 20 + 50 = 270.
        fan.base = titleBottom + kSwing + std::max(0, room / 2);
    }
    return fan;
}

TMainMenuAnim::TMainMenuAnim(TGUIWindow* parent, const TCardset* deck)
    : TGUIWindow(parent ? TQZRect{0, 0, parent->GetWidth(), parent->GetHeight()} : TQZRect{}, parent, 0), deck_(deck)
{
    clickThrough = true;
}

bool TMainMenuAnim::Arrange()
{
    // Always covers the whole parent.
    if (TGUIWindow* parent = GetParent()) SetRect({0, 0, parent->GetWidth(), parent->GetHeight()});
    return true;
}

void TMainMenuAnim::Update()
{
    TGUIWindow::Update();
    elapsed_ += UIFrameTime();
    // Leftover time carries over, so a long frame moves several steps; e.g. 250 ms gives 2 steps
    // and keeps 50.
    while (elapsed_ >= kAnimStepMs) {
        elapsed_ -= kAnimStepMs;
        ++counter;
    }
}

void TMainMenuAnim::Draw(const TQZRect& rect)
{
    TVideoDraw* draw = Video ? Video->Draw() : nullptr;
    const int32_t n = deck_ ? deck_->Count() : 0;
    if (draw && n > 0) {
        const int32_t step = fan.step, base = fan.base;
        const double t = double(plat::os::TickMilliseconds());
        TCardGraphics* cards = Resources ? Resources->GetCardset() : nullptr;
        // Without a loaded cardset, cards are drawn left to right.
        const bool alignLeft = !cards || cards->AlignLeft;
        for (int32_t k = 1; k <= n; ++k) {
            const int32_t i = alignLeft ? k : n + 1 - k;
            // counter rotates which card stands at each place; (counter + i) % n + 1 stays within
            // the 1-based range 1..n.
            const TCard card = deck_->Get(((counter + i) % n) + 1);
            // Each card bobs up to 20 pixels either side of the base line, phase-shifted by its
            // place.
            const int32_t y = base + int32_t(std::lround(std::sin((t / 250.0 + i) / 3.14159) * 20.0));
            draw->DrawCard({rect.left + (i - 1) * step, rect.top + y}, card, 0xFFFFFFFF, true);
        }
    }
    if (TQZTexture* logo = UITexture(kLogoTexture))
        logo->Draw({rect.right - 256, rect.bottom - 64, rect.right, rect.bottom}, 0xFFFFFFFF);
}

// ---------------------------------------------------------------- window

TMainMenuGUI::TMainMenuGUI(TState* owner, TGUIWindow* layout) : TStateGUI(owner, layout)
{
    // The menu's own deck, apart from the session's.
    deck_.FillDeck();
    deck_.Shuffle();
    anim_ = NewWindow<TMainMenuAnim>(this, &deck_);
    title_ = NewWindow<TUITitle>(this, false);
    for (const TMenuCell& c : kMenuCells) NewWindow<TUIButton>(c.caption, TQZRect{}, this, c.command);
    store_ = NewWindow<TUIButton>("", TQZRect{}, this, MENUCMD_STORE);
    store_->picture = UITexture(kStoreTexture);
    // The warning picture sends MENUCMD_CONTINUE too; Button skips it so a lookup finds "Continue
    // Game" itself.
    multiplayerWarning_ = NewWindow<TUIButton>("", TQZRect{}, this, MENUCMD_CONTINUE);
    multiplayerWarning_->picture = UITexture(kMultiplayerTexture);
    PlaceButtons();
    RefreshButtons();
    if (Gameflow) {
        Gameflow->TriggerTutorial("welcome", 1);
        Gameflow->TriggerTutorial("whatsnew", 1);
    }
}

TUIButton* TMainMenuGUI::Button(int32_t command) const
{
    for (int32_t i = 1; i <= ChildCount(); ++i)
        if (auto* b = dynamic_cast<TUIButton*>(GetChild(i)); b && b->commandId == command && b != multiplayerWarning_)
            return b;
    return nullptr;
}

void TMainMenuGUI::PlaceButtons()
{
    const int32_t w = GetWidth(), h = GetHeight();
    for (const TMenuCell& c : kMenuCells)
        if (TUIButton* b = Button(c.command)) b->SetRect(MenuCellRect(w, h, c.column, c.row));
    // Store picture width, e.g. width 1280 gives min(410, 512) = 410 wide by 205 high; below 460
    // wide it is hidden.
    const int32_t f = std::max(0, std::min(w / 2 - 230, 512));
    store_->SetRect({10, h - f / 2 - 10, f + 10, h - 10});
    store_->SetVisible(f > 0 && store_->picture != nullptr);
    multiplayerWarning_->SetRect({w / 2 - 128, h - 300, w / 2 + 128, h - 44});
    const int32_t cards = deck_.Count();
    // The fan uses the current card size, title bottom and first button row.
    anim_->fan = MenuFanLayout(w, Video ? Video->CardSize() : TQZPoint{}, cards, title_->GetRect().bottom,
                               MenuCellRect(w, h, 0, 0).top);
}

bool TMainMenuGUI::Arrange()
{
    TStateGUI::Arrange();
    PlaceButtons();
    return false;
}

void TMainMenuGUI::RefreshButtons()
{
    const bool shared = IsMultiplayerActive();
    multiplayerWarning_->SetVisible(shared);
    if (TUIButton* b = Button(MENUCMD_NEW_GAME)) b->SetEnabled(!shared);
    // In a shared session Continue stays available even without a local game.
    if (TUIButton* b = Button(MENUCMD_CONTINUE)) b->SetEnabled(GameInProgress() || shared);
    // Never enabled here.
    if (TUIButton* b = Button(MENUCMD_MULTIPLAYER)) b->SetEnabled(false);
    store_->SetEnabled(WebSettingConfigured("Internet.SteamURL"));
    FocusFirstChoice();
}

void TMainMenuGUI::FocusFirstChoice()
{
    TUIButton* focus = Button(GameInProgress() ? MENUCMD_CONTINUE : MENUCMD_NEW_GAME);
    if (focus && focus->CanFocus()) ChangeFocus(focus);
}

void TMainMenuGUI::Update()
{
    TStateGUI::Update();
    // A page or pop-up over the menu that took the focus and closed leaves it
    // nowhere; the keys then reach the menu's first choice again.
    const TGUIWindow* focused = GetFocused();
    // Runs only while the menu is visible.
    if (IsVisible() && (!focused || !focused->CanFocus())) FocusFirstChoice();
}

// ---------------------------------------------------------------- state

void TStateMenu::CreateGUI()
{
    MakeWindow<TMainMenuGUI>();
}

void TStateMenu::Enter(TState* previous, int32_t param)
{
    TState::Enter(previous, param);
    if (auto* w = dynamic_cast<TMainMenuGUI*>(Window())) {
        // Layout and enabled buttons are redone on every entry to match the session as it is now.
        w->ArrangeTree();
        w->RefreshButtons();
    }
    // Only an OK from the confirm screen carries out the remembered request.
    if (dynamic_cast<TStateConfirm*>(previous) && param == CONFIRM_OK) {
        if (pendingKind == MENUCMD_EXIT) {
            if (StateEngine) StateEngine->Clear();
        } else if (pendingKind == MENUCMD_NEW_GAME) {
            StartNewGame();
        }
    }
    // Cleared on every entry, so a cancelled question forgets its request.
    pendingKind = 0;
}

void TStateMenu::Leave(TState* next)
{
    TState::Leave(next);
}

void TStateMenu::Quit()
{
    // A failed save is kept (SaveFailed) and named when the program ends.
    if (Gameflow) (void)Gameflow->SaveGame();
    // With a game in progress, quitting asks first; Enter clears the engine on OK.
    if (GameInProgress()) {
        pendingKind = MENUCMD_EXIT;
        // A screen not in this build is refused and logged inside.
        if (StateEngine) (void)StateEngine->PushById(STATE_CONFIRM, true, CONFIRM_QUIT);
    } else if (StateEngine) {
        // Clearing the state engine is how the menu quits.
        StateEngine->Clear();
    }
}

void TStateMenu::StartNewGame()
{
    // The menu stays under the game, which goes back to it.
    if (Gameflow) Gameflow->NewGame(true);
}

void TStateMenu::HandleEvent(int32_t command)
{
    if (!StateEngine) return;
    // A push of a screen not in this build is refused and logged inside.
    switch (command) {
        case MENUCMD_CONTINUE: (void)StateEngine->PushById(STATE_GAME, true); break;
        case MENUCMD_PREFERENCES: (void)StateEngine->PushById(STATE_PREFERENCES, true); break;
        case MENUCMD_ABOUT: (void)StateEngine->PushById(STATE_ABOUT, true); break;
        case MENUCMD_EXIT:
        case GUICMD_BACK: Quit(); break;
        case MENUCMD_NEW_GAME:
            if (GameInProgress()) {
                // Remembered so Enter starts the game when the restart question returns OK.
                pendingKind = MENUCMD_NEW_GAME;
                (void)StateEngine->PushById(STATE_CONFIRM, true, CONFIRM_RESTART);
            } else {
                StartNewGame();
            }
            break;
        case MENUCMD_ACHIEVEMENTS: (void)StateEngine->PushById(STATE_ACHIEVEMENTS, true); break;
        case MENUCMD_OPTIONS: (void)StateEngine->PushById(STATE_OPTIONS, true); break;
        case MENUCMD_CHECK_VERSION: (void)StateEngine->PushById(STATE_CHECKVERSION, true); break;
        case MENUCMD_TUTORIAL:
            if (ServiceManager) ServiceManager->MarshalInstruction("Tutorial.On");
            break;
        case MENUCMD_MULTIPLAYER: (void)StateEngine->PushById(STATE_MULTIPLAYER_ENTRY, true); break;
        case MENUCMD_STORE: (void)OpenWebSetting("Internet.SteamURL", "the store"); break;  // a failure is said there
        case MENUCMD_FURTHER: (void)StateEngine->PushById(STATE_FURTHER, true); break;
        case MENUCMD_DEBUG_SAVE:
            if (Session && Session->SaveGame(UserFolder() + "debugsave.txt")) ShowNoticeText("Saved game state");
            break;
        case MENUCMD_DEBUG_LOAD:
            if (Session && Session->LoadGame(UserFolder() + "debugsave.txt")) ShowNoticeText("Loaded game state");
            // A load can change whether a game is in progress, so the buttons are redone.
            if (auto* w = dynamic_cast<TMainMenuGUI*>(Window())) w->RefreshButtons();
            break;
        case GUICMD_WINDOW_CLOSE:
            // Saves and clears without asking, even with a game in progress.
            AdminLog("Force quit activated");
            if (Gameflow) (void)Gameflow->SaveGame();  // kept in SaveFailed, named at the end
            StateEngine->Clear();
            break;
        default: break;
    }
}
