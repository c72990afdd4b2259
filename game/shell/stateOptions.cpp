/*
 * Builds the game options screen and moves values between its widgets and the settings. The
 * constructor lays out ten setting rows through AddRow, each kept in rows_ with its key, kind and
 * range, then the display mode, play style and sound controls, and three buttons below the frame.
 * Refresh copies the settings into the widgets, Apply writes the widgets back, and ResetDefaults
 * copies values from the defaults file and then calls Refresh. TStateOptions creates the window
 * and sends its command ids to these methods, or pops the state.
 */
#include "stateOptions.h"

#include "UIButton.h"
#include "UICycleButton.h"
#include "UIFrame.h"
#include "UILabel.h"
#include "UISliderBar.h"
#include "UITheme.h"
#include "UIToggleButton.h"
#include "mgrServices.h"
#include "mgrSettings.h"
#include "mgrVideo.h"
#include "qz7kvdata.h"

#include <algorithm>

// Reset copies only these keys, and only those that the defaults file holds. Tutorials, play style
// and display mode are not among them, so a reset leaves them as they are.
const char* const kOptionResetKeys[14] = {
    "Audio.Volume",           "Audio.Enabled",       "Game.Achievements",       "Cards.BringToFront",
    "Cards.ForceSize",        "Speed.Deal",          "Speed.Play",              "Speed.Thinking",
    "Audio.Music.Volume",     "Audio.Music.Enabled", "Gameplay.WaitAfterBid",   "Gameplay.Discardwarning",
    "Video.Effects.TrumpPlay", "Audio.Multiplayer.Alert",
};

namespace {
constexpr int32_t kFrameWidth = 860;
constexpr int32_t kRows = 12;  // ten option rows, display and play style, sound
// A 40 pixel caption band, 12 rows of 45 pixels and a 10 pixel margin give 40 + 540 + 10 = 590.
constexpr int32_t kFrameHeight = 40 + kRows * 45 + 10;
constexpr int32_t kButtonWidth = 180, kButtonHeight = 45;
constexpr const char* kPlayStyles[] = {"Conservative", "Moderate", "Aggressive"};
}  // namespace

// Maps a value to a slider position on a reversed scale, with the minimum at 100 and the maximum
// at 0. Over 100 to 900, a value of 300 gives 100 - 200 * 100 / 800 = 75. An empty or inverted
// range gives 0.
int32_t SliderPositionOf(int32_t value, int32_t minimum, int32_t maximum)
{
    if (maximum <= minimum) return 0;
    value = std::clamp(value, minimum, maximum);
    return 100 - (value - minimum) * 100 / (maximum - minimum);
}

// Reverses SliderPositionOf, and integer division rounds the result toward the maximum. Position
// 75 over 100 to 900 gives 900 - 800 * 75 / 100 = 300. A stored 305 also maps to position 75, so
// writing the value back would turn it into 300.
int32_t SliderValueAt(int32_t position, int32_t minimum, int32_t maximum)
{
    position = std::clamp(position, 0, 100);
    return maximum - (maximum - minimum) * position / 100;
}

// ---------------------------------------------------------------- window

TOptionsGUI::TOptionsGUI(TState* owner, TGUIWindow* layout) : TStateGUI(owner, layout)
{
    frame_ = MakeUIFrame("Game Options", TQZRect{0, 0, kFrameWidth, kFrameHeight}, this);
    AddRow("Dealing speed", nullptr, 1, "Speed.Deal", 100, 900);
    AddRow("Playing speed", nullptr, 1, "Speed.Play", 100, 400);
    AddRow("Thinking speed", nullptr, 1, "Speed.Thinking", 50, 800);
    AddRow("Alert notification", "In multiplayer: play alert sound when it's your turn", 0, "Audio.Multiplayer.Alert",
           0, 0);
    AddRow("Bidding Pause", "(Single player only) pause after bidding completes", 0, "Gameplay.WaitAfterBid", 0, 0);
    AddRow("Trump animation", "Special effect when playing a winning trump", 0, "Video.Effects.TrumpPlay", 0, 0);
    AddRow("Tutorials", "Show tutorials", 0, "Tutorial.Enabled", 0, 0);
    // RowTop(6) is 40 + 6 * 45 = 310, the Tutorials row just added, so the button shares that row.
    NewWindow<TUIButton>("Mark all as unread", TQZRect{540, RowTop(6) + 3, 740, RowTop(6) + 39}, frame_,
                         OPTCMD_TUTORIALS_UNREAD);
    AddRow("Discard Protection", "Warning before discarding trumps from kitty", 0, "Gameplay.Discardwarning", 0, 0);
    AddRow("Hover in front", "Card drawn in full when mouse hovers over", 0, "Cards.BringToFront", 0, 0);
    AddRow("Limit card size", "Limit size of cards to graphic designed size", 0, "Cards.ForceSize", 0, 0);

    // rowCount_ is 10 here, so display mode and play style sit at RowTop(10) = 490 and sound at
    // RowTop(11) = 535, the last two of kRows.
    const int32_t modes = RowTop(rowCount_), sound = RowTop(rowCount_ + 1);
    MakeUILabel("Display Mode", TQZRect{20, modes + 8, 200, modes + 36}, frame_, 0xFFFFFFFF, UIFONT_BUTTON);
    displayMode_ = MakeUICycleButton("", TQZRect{200, modes + 3, 420, modes + 41}, frame_, 0);
    // Options are added in list order, so the GetSelectedIndex used in Apply indexes
    // kDisplayModeNames.
    for (const char* name : kDisplayModeNames) displayMode_->AddOption(name);
    MakeUILabel("AI Play Style", TQZRect{450, modes + 8, 610, modes + 36}, frame_, 0xFFFFFFFF, UIFONT_BUTTON);
    playStyle_ = MakeUICycleButton("", TQZRect{620, modes + 3, 830, modes + 41}, frame_, 0);
    for (const char* style : kPlayStyles) playStyle_->AddOption(style);
    MakeUILabel("Audio & Volume", TQZRect{20, sound + 8, 200, sound + 36}, frame_, 0xFFFFFFFF, UIFONT_BUTTON);
    sound_ = MakeUIToggleButton(false, TQZPoint{200, sound + 6}, frame_, 0);
    volume_ = MakeUISliderBar(TQZRect{290, sound + 10, 830, sound + 33}, frame_, 0);
    // Music has its settings but no music plays in the game: its row stays hidden.
    TUILabel* musicLabel =
        MakeUILabel("Music & Volume", TQZRect{20, sound + 8, 200, sound + 36}, frame_, 0xFFFFFFFF, UIFONT_BUTTON);
    musicLabel->SetVisible(false);
    music_ = MakeUIToggleButton(false, TQZPoint{200, sound + 6}, frame_, 0);
    music_->SetVisible(false);
    musicVolume_ = MakeUISliderBar(TQZRect{290, sound + 10, 830, sound + 33}, frame_, 0);
    musicVolume_->SetVisible(false);

    buttons_[0] = NewWindow<TUIButton>("Apply", TQZRect{0, 0, kButtonWidth, kButtonHeight}, this, OPTCMD_APPLY);
    buttons_[1] = NewWindow<TUIButton>("Main Menu", TQZRect{0, 0, kButtonWidth, kButtonHeight}, this, OPTCMD_MAIN_MENU);
    buttons_[2] = NewWindow<TUIButton>("Reset Default", TQZRect{0, 0, kButtonWidth, kButtonHeight}, this, OPTCMD_RESET);
    Arrange();
    Refresh();
    ChangeFocus(buttons_[1]);
}

// Appends a row at the next RowTop: a title, an optional grey description under it, and either a
// slider (kind 1) or a toggle right-aligned at 830 (any other kind). rows_ keeps the key and range
// so that Refresh and Apply can handle every row the same way. The widget's state is left for
// Refresh to fill.
void TOptionsGUI::AddRow(const char* title, const char* description, int32_t kind, const char* key, int32_t minimum,
                         int32_t maximum)
{
    const int32_t top = RowTop(rowCount_++);
    // With a description, the title takes the upper part of the row. Without one, it is centred in
    // the 45 pixel row.
    MakeUILabel(title, TQZRect{20, top + (description ? 2 : 8), 420, top + (description ? 24 : 36)}, frame_,
                0xFFFFFFFF, UIFONT_BUTTON);
    if (description) MakeUILabel(description, TQZRect{20, top + 24, 540, top + 42}, frame_, 0xFFC0C0C0, UIFONT_SMALL);
    TOptionMeta row{kind, key, minimum, maximum, nullptr};
    if (kind == 1)
        row.widget = MakeUISliderBar(TQZRect{430, top + 10, 830, top + 33}, frame_, 0);
    else
        row.widget = MakeUIToggleButton(false, TQZPoint{830 - UITOGGLE_WIDTH, top + 6}, frame_, 0);
    rows_.push_back(row);
}

// Centres the frame and the button row as one block. The block's top stays at least 28 pixels down
// when the window is too short.
bool TOptionsGUI::Arrange()
{
    TStateGUI::Arrange();
    const int32_t w = GetWidth(), h = GetHeight();
    const int32_t total = kFrameHeight + 10 + kButtonHeight;
    const int32_t top = std::max(28, (h - total) / 2);
    const int32_t left = (w - kFrameWidth) / 2;
    frame_->SetRect({left, top, left + kFrameWidth, top + kFrameHeight});
    const int32_t y = top + kFrameHeight + 10;
    for (int32_t i = 0; i < 3; ++i) {
        // Buttons are 200 pixels apart around the centre: in a 1280 pixel window, x is 350, 550
        // and 750.
        const int32_t x = w / 2 + (i - 1) * (kButtonWidth + 20) - kButtonWidth / 2;
        buttons_[i]->SetRect({x, y, x + kButtonWidth, y + kButtonHeight});
    }
    return false;
}

// Loads every widget from the current settings. The display mode comes from the video manager
// instead, and is skipped when there is none. Volumes are clamped to the sliders' 0 to 100.
void TOptionsGUI::Refresh()
{
    if (Video) displayMode_->SetCaption(kDisplayModeNames[std::clamp(Video->DisplayMode(), 0, 2)]);
    playStyle_->SetCaption(SettingText("Game.PlayStyle"));
    sound_->state = SettingBool("Audio.Enabled");
    volume_->position = std::clamp(SettingInt("Audio.Volume"), 0, 100);
    music_->state = SettingBool("Audio.Music.Enabled");
    musicVolume_->position = std::clamp(SettingInt("Audio.Music.Volume"), 0, 100);
    for (TOptionMeta& row : rows_) {
        if (row.kind == 1)
            static_cast<TUISliderBar*>(row.widget)->position =
                SliderPositionOf(SettingInt(row.key), row.minimum, row.maximum);
        else
            static_cast<TUIToggleButton*>(row.widget)->state = SettingBool(row.key);
    }
}

// Writes every widget to the settings, then changes the display mode when the selected index
// differs from the current mode. Nothing is stored without a settings manager.
void TOptionsGUI::Apply()
{
    if (!Settings) return;
    // The mode is stored by its caption, while the switch below uses its index.
    Settings->SetString("Video.DisplayMode", displayMode_->Caption());
    Settings->SetInt("Audio.Volume", std::clamp(volume_->position, 0, 100));
    Settings->SetBool("Audio.Enabled", sound_->state);
    Settings->SetInt("Audio.Music.Volume", std::clamp(musicVolume_->position, 0, 100));
    Settings->SetBool("Audio.Music.Enabled", music_->state);
    Settings->SetString("Game.PlayStyle", playStyle_->Caption());
    for (const TOptionMeta& row : rows_) {
        if (row.kind == 1) {
            // A slider left where the stored value puts it keeps that value:
            // the slider's hundred steps would otherwise round it on every Apply.
            const int32_t position = static_cast<TUISliderBar*>(row.widget)->position;
            if (position != SliderPositionOf(SettingInt(row.key), row.minimum, row.maximum))
                Settings->SetInt(row.key, SliderValueAt(position, row.minimum, row.maximum));
        } else
            Settings->SetBool(row.key, static_cast<TUIToggleButton*>(row.widget)->state);
    }
    const int32_t mode = displayMode_->GetSelectedIndex();
    if (Video && mode >= 0 && mode != Video->DisplayMode()) Video->SetDisplayMode(mode);
}

// Reads the defaults file on each call. If there are no settings or the load fails, nothing
// changes.
void TOptionsGUI::ResetDefaults()
{
    TQZKeyValue defaults;
    if (!Settings || !defaults.LoadFromFile(kDefaultsFile, KVFORM_LINES, true)) return;
    for (const char* key : kOptionResetKeys)
        if (defaults.FindNode(key)) Settings->SetString(key, defaults.GetString(key));
    // The restored values are already in the settings; Refresh only makes the widgets show them.
    Refresh();
}

// ---------------------------------------------------------------- state

void TStateOptions::CreateGUI()
{
    MakeWindow<TOptionsGUI>();
}

void TStateOptions::HandleEvent(int32_t command)
{
    // The cast gives null when the window is not an options window, and the commands that need it
    // then do nothing.
    auto* w = dynamic_cast<TOptionsGUI*>(Window());
    switch (command) {
        // Both leave without applying, so widget changes that were not applied are not stored.
        case OPTCMD_MAIN_MENU:
        case GUICMD_BACK:
            if (StateEngine) StateEngine->PopState();
            break;
        case OPTCMD_APPLY:
            if (w) w->Apply();
            break;
        case OPTCMD_RESET:
            if (w) w->ResetDefaults();
            break;
        case OPTCMD_TUTORIALS_UNREAD:
            if (ServiceManager) ServiceManager->MarshalInstruction("tutorial.reset");
            break;
        default: break;
    }
}
