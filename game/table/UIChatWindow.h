// The chat at the bottom left, above the scoreboard, narrowed (or moved)
// clear of the bidding panel while the panel shows. Tab opens it for typing
// and, while its line has the focus, it owns the keyboard: Escape closes it
// and Return sends the line, whatever screen lies beneath; open, it takes
// every press on it, so none reaches what lies under it. A line goes to
// every peer of a shared game through the multiplayer
// manager (and comes back as "CHAT_MESSAGE"), or is shown here alone when no
// shared game runs. Lines fade from view after a while and only the last ten
// old ones are kept for when the chat is opened.
#pragma once

#include "UIFrame.h"
#include "qz7core.h"

#include <cstdint>
#include <string>
#include <vector>

class TGameflow;
class TRichItem;
class TUIButton;
class TUIEditBox;
class TUILabel;
class TUIRichContent;

constexpr int32_t UICHAT_ENTER = 1;
constexpr int32_t UICHAT_SEND = 2;
constexpr uint32_t UICHAT_KEY_TOGGLE = 9;  // Tab
// Closes the chat while its line has the focus; the line typed is dropped.
constexpr uint32_t UICHAT_KEY_CLOSE = 27;  // Escape
constexpr int32_t UICHAT_MAX_LENGTH = 100;
// A line this old shows only while the chat is open.
constexpr uint32_t UICHAT_FRESH_MS = 10000;
// Old lines kept behind the newest.
constexpr size_t UICHAT_KEEP = 10;
constexpr TQZColour UICHAT_LOCAL_NAME = 0xFFFFFF00;
constexpr TQZColour UICHAT_OTHER_NAME = 0xFF00FF00;
// The ground of the open chat: it lies over the left player's cards, which
// must not show through what is typed and read there.
constexpr TQZColour UICHAT_ACTIVE_GROUND = 0xE0000000;

struct TChatMessage {
    TRichItem* name = nullptr;  // owned by the view
    TRichItem* text = nullptr;
    TRichItem* lineBreak = nullptr;
    uint32_t time = 0;  // tick clock, ms
};

// Where the chat stands in a parent of that size: just above the scoreboard
// (a quarter of the height, at least 160), and clear of the rectangle to
// keep clear when it is not empty: narrowed to its left, else below it,
// else above it, else narrowed to what is left.
TQZRect ChatRect(TQZPoint parent, const TQZRect& keepClear);
constexpr int32_t UICHAT_MIN_WIDTH = 180;
constexpr int32_t UICHAT_MIN_HEIGHT = 110;

class TUIChatWindow : public TUIFrame {
public:
    explicit TUIChatWindow(TGUIWindow* parent);

    void AfterCreate() override;
    void Destroying() override;
    bool KeyPress(uint32_t key) override;
    void HandleCommand(TGUIWindow* sender, int32_t id) override;
    void Update() override;
    void Draw(const TQZRect& rect) override;
    bool Arrange() override;
    bool MouseButton(const TQZMouseEvent& event) override;

    void AddMessage(const std::string& name, const std::string& text, int32_t seat);
    void SetActive(bool flag);

    bool Active() const { return active_; }
    const std::vector<TChatMessage>& Messages() const { return messages_; }
    TUIRichContent* View() const { return view_; }
    TUIEditBox* Entry() const { return entry_; }
    TUIButton* SendButton() const { return sendButton_; }
    TUILabel* Hint() const { return hint_; }

    // The screen rectangle the chat keeps clear of now: the bidding panel
    // while it shows; empty when none.
    TQZRect KeepClear() const;

private:
    void Send();
    // The chat's parts inside a chat of that size.
    void PlaceParts(int32_t width, int32_t height);
    void OnChatMessage(TQZClass* payload);

    std::vector<TChatMessage> messages_;
    TUIRichContent* view_ = nullptr;
    TUILabel* hint_ = nullptr;
    TUIEditBox* entry_ = nullptr;
    TUIButton* sendButton_ = nullptr;
    bool active_ = false;
    TGameflow* subscribed_ = nullptr;  // the game flow whose chat lines this window shows
};
