/*
 * Shows short notices in a frame at a corner of the parent. ShowNotice and its wrappers build a
 * TToastContent; ShowContent either queues it, when its kind is lower than the one showing, or
 * replaces the current notice and fills the rich content from the markup. Update places the frame
 * in a corner whose path is clear of shown buttons, slides it with the fade alpha, ends the notice
 * once FadeTime passes its duration and then shows the next queued one. ShowContent uses the view
 * and buttons made in AfterCreate, so it needs AfterCreate to have run first.
 */
#include "UIToast.h"

#include "UIButton.h"
#include "UIRichContent.h"
#include "UITheme.h"
#include "qz7text.h"

#include <algorithm>
#include <vector>

namespace {
constexpr int32_t kWidth = 300;
constexpr int32_t kHeight = 160;
constexpr int32_t kMargin = 20, kTopBar = 26, kRise = 64;

// A button counts only if it takes the mouse and is both visible and enabled.
bool IsButtonShown(const TGUIWindow* w)
{
    const auto* b = dynamic_cast<const TGUIButton*>(w);
    return b && b->mouseEnabled && b->IsVisible() && b->IsEnabled();
}
}  // namespace

TQZRect ToastRect(TQZPoint parent, int32_t corner, int32_t alpha)
{
    // move runs from (0+1)/4 = 0 to (255+1)/4 = 64, equal to kRise, so at full alpha a bottom
    // notice rests kMargin above the bottom edge and a top one rests kTopBar below the top.
    const int32_t move = (std::clamp(alpha, 0, 255) + 1) / 4;
    const bool right = corner == TOAST_BOTTOM_RIGHT || corner == TOAST_TOP_RIGHT;
    const bool bottom = corner == TOAST_BOTTOM_RIGHT || corner == TOAST_BOTTOM_LEFT;
    // On an 800-wide parent a right-hand notice starts at 800 - 300 - 20 = 480.
    const int32_t left = right ? parent.x - kWidth - kMargin : kMargin;
    const int32_t top = bottom ? parent.y - kHeight - kMargin + kRise - move : kTopBar - kRise + move;
    return {left, top, left + kWidth, top + kHeight};
}

int32_t TUIToast::ClearCorner()
{
    const TGUIWindow* parent = GetParent();
    // Without a parent there is nothing to measure, so bottom right is used.
    if (!parent) return TOAST_BOTTOM_RIGHT;
    const TQZPoint size{parent->GetWidth(), parent->GetHeight()};
    std::vector<TQZRect> buttons;
    // A depth-first walk of the whole window tree from the root; the toast itself and hidden
    // windows are skipped together with all their children.
    std::vector<const TGUIWindow*> todo{const_cast<TUIToast*>(this)->GetRoot()};
    while (!todo.empty()) {
        const TGUIWindow* w = todo.back();
        todo.pop_back();
        if (w == this || !w->IsVisible()) continue;
        if (IsButtonShown(w)) buttons.push_back(w->GetScreenRect());
        // Children are numbered from 1.
        for (int32_t i = 1; i <= w->ChildCount(); ++i) todo.push_back(w->GetChild(i));
    }
    const TQZRect origin = parent->GetScreenRect();
    // The corners are tried in this order; the first whose whole path misses every shown button
    // wins, and bottom right is used when none does.
    for (int32_t corner : {TOAST_BOTTOM_RIGHT, TOAST_TOP_RIGHT, TOAST_BOTTOM_LEFT, TOAST_TOP_LEFT}) {
        // Its way in and its place at rest, on the screen.
        TQZRect way = ToastRect(size, corner, 0);
        const TQZRect rest = ToastRect(size, corner, 255);
        // The union of the starting and resting rectangles covers the whole slide.
        way = {std::min(way.left, rest.left), std::min(way.top, rest.top), std::max(way.right, rest.right),
               std::max(way.bottom, rest.bottom)};
        // The button rectangles are screen rectangles, so the path is moved by the parent's screen
        // origin.
        way = OffsetRectBy(way, {origin.left, origin.top});
        if (std::none_of(buttons.begin(), buttons.end(), [&](const TQZRect& b) { return RectsIntersect(way, b); }))
            return corner;
    }
    return TOAST_BOTTOM_RIGHT;
}

TUIToast::TUIToast(TGUIWindow* parent) : TUIFrame("", {0, 0, kWidth, kHeight}, parent, 0)
{
    forwardCommands = false;
    captionFont = UIFONT_SMALL;
    shadowBelow = true;
    tint = UITOAST_TINT;
}

void TUIToast::AfterCreate()
{
    TUIFrame::AfterCreate();
    view_ = NewWindow<TUIRichContent>(TQZRect{10, 10, 290, 150}, this);
    view_->clickThrough = true;
    // The buttons sit in the lower part of the frame, below where a question's view ends at 90.
    acceptButton_ = MakeUIButton("Accept", {10, 105, 135, 150}, this, UITOAST_ACCEPT);
    ignoreButton_ = MakeUIButton("Ignore", {165, 105, 290, 150}, this, UITOAST_IGNORE);
    acceptButton_->SetVisible(false);
    ignoreButton_->SetVisible(false);
    SetVisible(false);
}

void TUIToast::ShowNotice(const std::string& text, int32_t kind, bool question, int32_t duration)
{
    TToastContent notice;
    notice.text = text;
    notice.kind = kind;
    notice.isQuestion = question;
    notice.duration = duration;
    ShowContent(notice);
}

void TUIToast::ShowText(const std::string& text) { ShowNotice(text, 1, false, UITOAST_DEFAULT_DURATION); }

void TUIToast::ShowPlayerJoined(const std::string& name)
{
    // Kind 4 outranks the plain text's kind 1, so a join or leave notice is never queued behind
    // plain text.
    ShowNotice(ReplacePairs("New player connected:<HR>*%playername%*<BR>has joined the game.", {{"%playername%", name}}), 4,
               false, UITOAST_DEFAULT_DURATION);
}

void TUIToast::ShowPlayerLeft(const std::string& name)
{
    ShowNotice(ReplacePairs("Player has disconnected:<HR>*%playername%*", {{"%playername%", name}}), 4, false,
               UITOAST_DEFAULT_DURATION);
}

void TUIToast::ShowContent(const TToastContent& notice)
{
    // A lower kind waits in the queue; an equal or higher kind replaces the current notice at
    // once, and the replaced notice is dropped rather than queued.
    if (notice.kind < current_.kind) {
        queue_.push_back(notice);
        return;
    }
    current_ = notice;
    // Cleared so that each new question can be answered once.
    answered_ = false;
    // Only a question takes the pointer; a plain notice lets it reach the table.
    clickThrough = !notice.isQuestion;
    acceptButton_->SetVisible(notice.isQuestion);
    ignoreButton_->SetVisible(notice.isQuestion);
    // The view shrinks to leave room for the buttons.
    view_->SetRect(notice.isQuestion ? TQZRect{10, 10, 290, 90} : TQZRect{10, 10, 290, 150});
    TRichContent* content = view_->Content();
    content->Clear();
    for (const std::string& piece : SplitMarkup(notice.text)) {
        if (piece == "<br>") {
            content->AddLineBreak(false);
        } else if (piece == "<hr>") {
            content->AddLineBreak(true);
        } else if (piece.front() == '<') {
            // other tags show nothing
        } else if (piece.size() >= 2 && piece.front() == '*' && piece.back() == '*') {
            content->AddText(piece.substr(1, piece.size() - 2), UITOAST_NAME)->font = UIFont(UIFONT_BUTTON);
        } else {
            content->AddText(piece, UITOAST_TEXT);
        }
    }
    UIPlaySound(UITOAST_SOUND);
    SetVisible(true);
    SetShown(true);
}

// The notice rises 64 pixels as it fades in. Once its time is up it fades
// out and the next waiting notice takes its place; a hidden notice (faded
// out, or past its time again) is done.
void TUIToast::Update()
{
    // Repositioned on every update while visible: the corner is chosen again and the rectangle
    // follows the alpha, so the notice slides as it fades.
    if (const TGUIWindow* parent = GetParent(); parent && Visible()) {
        corner_ = ClearCorner();
        const TQZRect r = ToastRect({parent->GetWidth(), parent->GetHeight()}, corner_, GetAlpha());
        if (GetRect() != r) SetBounds(r);
    }
    if (Visible()) {
        UIRequestFrames();
        const bool timeUp = int64_t(current_.duration) < int64_t(FadeTime());
        // Once fading has begun and the time is up again, or the alpha reaches 0, the notice hides
        // and current_ is reset to its defaults.
        if (Hiding() && (timeUp || GetAlpha() <= 0)) {
            SetVisible(false);
            SetHiding(false);
            current_ = TToastContent{};
        } else if (timeUp && !Hiding()) {
            SetHiding(true);
            current_.kind = 0;
            if (!queue_.empty()) {
                const TToastContent next = queue_.front();
                queue_.erase(queue_.begin());
                ShowContent(next);
            }
        }
    }
    TUIFrame::Update();
}

void TUIToast::HandleCommand(TGUIWindow* sender, int32_t id)
{
    TUIFrame::HandleCommand(sender, id);
    if (id == UITOAST_ACCEPT) {
        // Answered once: the notice ends at the next update.
        if (current_.onAnswer && !answered_) current_.onAnswer(current_.tag, 1);
        answered_ = true;
        // A duration of 1 makes the time count as up at the first update after FadeTime passes 1.
        current_.duration = 1;
    } else if (id == UITOAST_IGNORE) {
        // Ignore ends the notice without calling onAnswer.
        current_.duration = 1;
    }
}

bool TUIToast::Arrange()
{
    // Placed at its resting place (alpha 255) in the current corner.
    if (const TGUIWindow* parent = GetParent()) SetBounds(ToastRect({parent->GetWidth(), parent->GetHeight()}, corner_, 255));
    if (view_) view_->Arrange();
    return true;
}
