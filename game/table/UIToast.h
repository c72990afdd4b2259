// The notice pop-up: a marked-up notice that rises at the bottom right and
// fades out after its time, optionally asking a question with "Accept" and
// "Ignore". A notice of lower priority than the one showing waits its turn.
// It keeps off the buttons of what it shows over: where the bottom right
// would cover one, it stands at the next corner clear of them (top right,
// bottom left, top left). Its plate is dark and its words light, at 4.5:1
// at least.
#pragma once

#include "UIFrame.h"
#include "qz7core.h"

#include <string>
#include <vector>

class TUIButton;
class TUIRichContent;

constexpr int32_t UITOAST_ACCEPT = 1;
constexpr int32_t UITOAST_IGNORE = 2;
// Sound of a new notice.
constexpr int32_t UITOAST_SOUND = 7;
constexpr int32_t UITOAST_DEFAULT_DURATION = 5000;
// The plate's tint (the frames' fill made darker) and the words on it.
constexpr TQZColour UITOAST_TINT = 0xFF5A646C;
constexpr TQZColour UITOAST_TEXT = 0xFFF2F2F2;
constexpr TQZColour UITOAST_NAME = 0xFFFFFF00;

// The corners a notice stands at, in the order tried.
enum TToastCorner : int32_t { TOAST_BOTTOM_RIGHT, TOAST_TOP_RIGHT, TOAST_BOTTOM_LEFT, TOAST_TOP_LEFT };
// Where a notice stands at a corner of a parent of that size, faded in by
// alpha (0..255): at the bottom it rises 64 pixels into place, at the top it
// comes down as far, below the top bar.
TQZRect ToastRect(TQZPoint parent, int32_t corner, int32_t alpha);

// Told the notice's tag and the answer (1 accept).
using TToastAnswer = TQZMethod<void(const std::string&, int32_t)>;

struct TToastContent {
    std::string text;      // with markup
    int32_t kind = 0;      // the priority
    int32_t duration = 0;  // ms
    bool isQuestion = false;
    TToastAnswer onAnswer;
    std::string tag;       // handed to onAnswer
};

class TUIToast : public TUIFrame {
public:
    explicit TUIToast(TGUIWindow* parent);

    void AfterCreate() override;
    void Update() override;
    void HandleCommand(TGUIWindow* sender, int32_t id) override;
    bool Arrange() override;

    void ShowNotice(const std::string& text, int32_t kind, bool question, int32_t duration);
    void ShowContent(const TToastContent& notice);
    void ShowText(const std::string& text);
    void ShowPlayerJoined(const std::string& name);
    void ShowPlayerLeft(const std::string& name);

    const TToastContent& Current() const { return current_; }
    const std::vector<TToastContent>& Queue() const { return queue_; }
    TUIRichContent* View() const { return view_; }
    TUIButton* AcceptButton() const { return acceptButton_; }
    TUIButton* IgnoreButton() const { return ignoreButton_; }

    int32_t Corner() const { return corner_; }

private:
    // The first corner whose place (on its way in, and at rest) covers no
    // visible button; the bottom right when none is clear.
    int32_t ClearCorner();

    TUIRichContent* view_ = nullptr;
    int32_t corner_ = TOAST_BOTTOM_RIGHT;
    TUIButton* acceptButton_ = nullptr;
    TUIButton* ignoreButton_ = nullptr;
    TToastContent current_;
    std::vector<TToastContent> queue_;
    bool answered_ = false;
};
