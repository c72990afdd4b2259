/*
 * Builds a chat from a rich-text view, a hint label, an edit line and a send button, and listens
 * to the game flow's "CHAT_MESSAGE" so that a line from any peer reaches AddMessage. Send trims
 * the typed line and hands it to the multiplayer manager in a shared game, which brings it back
 * through that subscription; otherwise it adds the line here. Update hides stale lines and drops
 * the oldest, and it re-places the window whenever ChatRect, fed the bidding panel's rectangle
 * from KeepClear, no longer matches the current bounds. SetActive switches between a closed chat
 * that the pointer passes through and an open one that owns the focus.
 */
#include "UIChatWindow.h"

#include "UIBidding.h"
#include "UIButton.h"
#include "UIEditBox.h"
#include "UILabel.h"
#include "UIRichContent.h"
#include "UITheme.h"
#include "mgrGameflow.h"
#include "mgrMultiplayer.h"
#include "mgrSession.h"
#include "qz7text.h"
#include "qz7timer.h"
#include "qz7video.h"

#include <algorithm>
#include <vector>

namespace {
std::string LocalName()
{
    // Gives an empty name when there is no session or no local player.
    const TSessionPlayer* p = Session ? Session->Players().LocalPlayer() : nullptr;
    return p ? p->Name() : std::string();
}
}  // namespace

// There is no background and no border until SetActive opens the chat.
TUIChatWindow::TUIChatWindow(TGUIWindow* parent) : TUIFrame("", {}, parent, 0)
{
    forwardCommands = false;
    captionFont = UIFONT_SMALL;
    noBackground = true;
    shadowBelow = false;
    borderColour = 0;
}

void TUIChatWindow::AfterCreate()
{
    TUIFrame::AfterCreate();
    // The parts must exist before SetActive(false) and Arrange, because both use entry_,
    // sendButton_ and view_.
    view_ = NewWindow<TUIRichContent>(TQZRect{}, this);
    view_->Content()->hAlign = 0;
    view_->Content()->vAlign = 2;
    view_->clickThrough = true;
    hint_ = MakeUILabel("Press TAB to toggle chat", {}, this, 0xFFFFFFFF, UIFONT_BUTTON);
    entry_ = NewWindow<TUIEditBox>("", TQZRect{}, this, UICHAT_ENTER);
    entry_->SetMaxLength(UICHAT_MAX_LENGTH);
    sendButton_ = MakeUIButton("Send", {}, this, UICHAT_SEND);
    SetActive(false);
    hint_->SetVisible(false);
    Arrange();
    if (Gameflow) {
        // The flow is kept so that Destroying unsubscribes from the same object, even if the
        // global changes later.
        subscribed_ = Gameflow;
        subscribed_->Subscribe("CHAT_MESSAGE", MakeMethod<&TUIChatWindow::OnChatMessage>(this));
    }
}

void TUIChatWindow::Destroying()
{
    if (subscribed_) subscribed_->Unsubscribe("CHAT_MESSAGE", MakeMethod<&TUIChatWindow::OnChatMessage>(this));
    subscribed_ = nullptr;
    TUIFrame::Destroying();
}

void TUIChatWindow::OnChatMessage(TQZClass* payload)
{
    // Any payload that is not a TMPChatLine is ignored.
    if (const auto* line = dynamic_cast<const TMPChatLine*>(payload)) AddMessage(line->name, line->text, line->seat);
}

void TUIChatWindow::AddMessage(const std::string& name, const std::string& text, int32_t seat)
{
    TRichContent* content = view_->Content();
    // The line is the local player's when its seat is the session's local seat; that picks the
    // name colour.
    const bool local = Session && seat == int32_t(Session->LocalSeat());
    TChatMessage message;
    // Update fades and drops lines by this stamp; the three items are kept so they can be hidden
    // or removed together.
    message.time = GetTickMS();
    TRichTextItem* nameItem = content->AddText(name + ":", local ? UICHAT_LOCAL_NAME : UICHAT_OTHER_NAME);
    nameItem->font = UIFont(UIFONT_BUTTON);
    message.name = nameItem;
    message.text = content->AddText(text, 0xFFFFFFFF);
    message.lineBreak = content->AddLineBreak(false);
    messages_.push_back(message);
    content->Layout();
    // A new line shows the chat window even if it was hidden.
    SetVisible(true);
}

bool TUIChatWindow::KeyPress(uint32_t key)
{
    // Tab toggles the chat whatever has the focus.
    if (key == UICHAT_KEY_TOGGLE) {
        SetActive(!active_);
        return true;
    }
    // The screen beneath must not take Escape while a line is being typed:
    // it would leave the screen, and the next screen take the focus (and
    // Return) from the line. Return goes to the line itself.
    if (key == UICHAT_KEY_CLOSE && active_ && entry_->IsFocused()) {
        entry_->SetCaption("");
        SetActive(false);
        return true;
    }
    return TUIFrame::KeyPress(key);
}

// A closed chat lets the pointer reach what lies under its lines.
void TUIChatWindow::SetActive(bool flag)
{
    active_ = flag;
    // Focus is dropped before the line is hidden and given back only after it is shown again.
    clickThrough = !flag;
    if (!flag && entry_->IsFocused()) entry_->SetFocus(false);
    entry_->SetVisible(flag);
    sendButton_->SetVisible(flag);
    borderColour = flag ? 0xFFFFFFFF : 0;
    if (flag) entry_->SetFocus(true);
}

void TUIChatWindow::HandleCommand(TGUIWindow* sender, int32_t id)
{
    // Only the line's Enter and the Send button's command send.
    TUIFrame::HandleCommand(sender, id);
    if (id == UICHAT_ENTER || id == UICHAT_SEND) Send();
}

// In a shared game the line makes the round through the host, which hands it
// to every peer's chat (this one's too); otherwise only this table has it.
void TUIChatWindow::Send()
{
    const std::string text = TrimText(entry_->Caption());
    // The line is cleared and given the focus back even when nothing is sent; a line that is blank
    // after trimming sends nothing.
    entry_->SetCaption("");
    if (active_) entry_->SetFocus(true);
    if (text.empty()) return;
    const TSeat seat = Session ? Session->LocalSeat() : TSeat(0);
    // In a shared game nothing is added here, because the host's echo adds it.
    if (Multiplayer && Multiplayer->IsMultiplayer()) Multiplayer->SendAction(text, LocalName(), seat);
    else AddMessage(LocalName(), text, seat);
}

void TUIChatWindow::Update()
{
    const uint32_t now = GetTickMS();
    // Lines are oldest first, so the first fresh line ends the walk. A stale line is removed while
    // at least UICHAT_KEEP lines follow it: with 13 stale lines, the checks at i=0 see 12, 11 and
    // 10 followers and remove three, then 9 keeps the rest, leaving ten. The index stays put after
    // an erase.
    for (size_t i = 0; i < messages_.size();) {
        TChatMessage& m = messages_[i];
        if (now - m.time <= UICHAT_FRESH_MS) break;  // the rest are newer
        if (messages_.size() - 1 - i >= UICHAT_KEEP) {
            for (TRichItem* item : {m.name, m.text, m.lineBreak}) view_->Content()->Remove(item);
            messages_.erase(messages_.begin() + std::ptrdiff_t(i));
            continue;
        }
        // Kept stale lines show only while the chat is open.
        for (TRichItem* item : {m.name, m.text, m.lineBreak}) item->visible = active_;
        ++i;
    }
    const bool fresh = !messages_.empty() && now - messages_.back().time <= UICHAT_FRESH_MS;
    // The hint shows only while the chat is closed (its line hidden) and the newest line is fresh.
    hint_->SetVisible(!entry_->IsVisible() && fresh);
    // The bidding panel comes and goes under the chat's place.
    if (const TGUIWindow* parent = GetParent(); parent && IsVisible())
        if (ChatRect({parent->GetWidth(), parent->GetHeight()}, KeepClear()) != GetRect()) Arrange();
    TUIFrame::Update();
}

void TUIChatWindow::Draw(const TQZRect& rect)
{
    if (active_)
        if (TQZVideo* video = CurrentVideo()) video->FillRect(rect, UICHAT_ACTIVE_GROUND);
    TUIFrame::Draw(rect);
}

// Worked example, parent 1024x768: h1=192, width=max(w/4,300)=300, height=max(142,160)=160,
// top=768-192-160-10=406, giving {0,406,300,566}. If the panel's left is 250, left=244≥180, so the
// result narrows to {0,406,244,566}. Otherwise it tries below the panel, then above it (top no
// higher than kTopBar), and finally a width of max(left,120) at the natural height.
TQZRect ChatRect(TQZPoint parent, const TQZRect& keepClear)
{
    const int32_t w = parent.x, h = parent.y;
    const int32_t h1 = std::max(h / 4, 160);
    const int32_t width = std::max(std::max(w / 4, 230), 300);
    const int32_t height = std::max(h1 - 50, 160);
    const int32_t top = h - h1 - height - 10;
    const TQZRect natural{0, top, width, top + height};
    if (keepClear.Width() <= 0 || keepClear.Height() <= 0 || !RectsIntersect(natural, keepClear)) return natural;
    constexpr int32_t kGap = 6, kTopBar = 26;
    const int32_t left = keepClear.left - kGap;
    if (left >= UICHAT_MIN_WIDTH) return {0, top, std::min(width, left), top + height};
    if (natural.bottom - (keepClear.bottom + kGap) >= UICHAT_MIN_HEIGHT)
        return {0, keepClear.bottom + kGap, width, natural.bottom};
    const int32_t above = keepClear.top - kGap;
    if (above - kTopBar >= UICHAT_MIN_HEIGHT) return {0, std::max(kTopBar, above - height), width, above};
    return {0, top, std::max(left, 120), top + height};
}

TQZRect TUIChatWindow::KeepClear() const
{
    // The auction's panel, wherever the screens hold it.
    const TGUIWindow* root = const_cast<TUIChatWindow*>(this)->GetRoot();
    // Walks the tree depth first from the root, skipping hidden windows with their subtrees and
    // the chat itself; the first visible TUIBidding found wins. Children are numbered from 1.
    std::vector<const TGUIWindow*> todo{root};
    while (!todo.empty()) {
        const TGUIWindow* w = todo.back();
        todo.pop_back();
        if (!w->IsVisible() || w == this) continue;
        if (dynamic_cast<const TUIBidding*>(w)) return w->GetScreenRect();
        for (int32_t i = 1; i <= w->ChildCount(); ++i) todo.push_back(w->GetChild(i));
    }
    return {};
}

bool TUIChatWindow::Arrange()
{
    const TGUIWindow* parent = GetParent();
    // Before AfterCreate has made the parts, or without a parent, nothing is placed.
    if (!parent || !view_) return true;
    const TQZRect r = ChatRect({parent->GetWidth(), parent->GetHeight()}, KeepClear());
    SetBounds(r);
    PlaceParts(r.Width(), r.Height());
    return true;
}

void TUIChatWindow::PlaceParts(int32_t width, int32_t height)
{
    // "Send" narrows a little with a narrow chat, so the line keeps room.
    const int32_t send = std::clamp(width / 3, 48, 68) + 2;
    entry_->SetBounds({2, height - 36, width - send, height - 2});
    sendButton_->SetBounds({width - send, height - 35, width - 2, height - 2});
    view_->SetBounds({10, 10, width - 10, height - 40});
    hint_->SetBounds({6, height - 34, width - 66, height});
}

// An open chat takes a press anywhere on it: nothing beneath (the auction's
// tiles) may take it. Its line and "Send" take their own; a press elsewhere
// on it gives the line the focus.
bool TUIChatWindow::MouseButton(const TQZMouseEvent& event)
{
    // The base goes first so the line and the button take their own presses. A press over either
    // part that the base left is not claimed here.
    if (TUIFrame::MouseButton(event)) return true;
    if (!active_ || !event.down || !IsVisible()) return false;
    const TQZPoint p{event.x, event.y};
    if (!PointInRect(p, GetScreenRect())) return false;
    for (const TGUIWindow* part : {static_cast<TGUIWindow*>(entry_), static_cast<TGUIWindow*>(sendButton_)})
        if (part->IsVisible() && PointInRect(p, part->GetScreenRect())) return false;
    // Any other press on the open chat focuses the line and is consumed.
    entry_->SetFocus(true);
    return true;
}
