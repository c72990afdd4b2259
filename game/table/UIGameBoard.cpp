/*
 * The board fills its parent and rebuilds all its children in Arrange: the middle set, a hand, an
 * icon and, for players who are not local, a name for each of seats 1 to 4, then the scoreboard,
 * the animation host and the prompt. It installs the session's card-move and card-played hooks, so
 * moves become card flights and trumped-in plays become smoke, and on teardown it clears only the
 * hooks that are still its own. Update rebuilds when the view rotation changes and otherwise
 * refreshes the sets' flags through FollowSession. One draw record is shared by every set and
 * flight, and a new frame of it begins after each draw.
 */
#include "UIGameBoard.h"

#include "UIAnim.h"
#include "UIAnimCardMove.h"
#include "UIAnimSmoke.h"
#include "UICardset.h"
#include "UILabel.h"
#include "UIPlayerIcon.h"
#include "UIPrompt.h"
#include "UIScoreboard2.h"
#include "UITheme.h"
#include "mgrSession.h"
#include "mgrSettings.h"

namespace {
TQZRect ParentArea(const TGUIWindow* parent)
{
    // With no parent the area is empty.
    return parent ? TQZRect{0, 0, parent->GetWidth(), parent->GetHeight()} : TQZRect{};
}

TQZPoint TopLeft(const TQZRect& r) { return {r.left, r.top}; }
// An all-zero rectangle is how CardRect reports a card that was never placed.
bool IsPlaced(const TQZRect& r) { return r.left != 0 || r.top != 0 || r.right != 0 || r.bottom != 0; }
}  // namespace

TUIGameBoard::TUIGameBoard(TGUIWindow* parent) : TGUIWindow(ParentArea(parent), parent, 0)
{
    forwardCommands = true;
    if (Session) {
        Session->SetCardMoveHook(MakeMethod<&TUIGameBoard::OnCardMove>(this));
        Session->SetCardPlayedHook(MakeMethod<&TUIGameBoard::OnCardPlayed>(this));
        // Marks that this board installed the hooks, so Destroying knows to check them.
        hooked_ = true;
    }
    Arrange();
}

void TUIGameBoard::Destroying()
{
    // A newer board (the next screen's) may have taken the hooks already:
    // only this board's own hooks are cleared.
    if (hooked_ && Session) {
        if (Session->CardMoveHook() == MakeMethod<&TUIGameBoard::OnCardMove>(this))
            Session->SetCardMoveHook(TCardMoveHook());
        if (Session->CardPlayedHook() == MakeMethod<&TUIGameBoard::OnCardPlayed>(this))
            Session->SetCardPlayedHook(TCardPlayedHook());
    }
    hooked_ = false;
    TGUIWindow::Destroying();
}

bool TUIGameBoard::HasSessionHooks() const
{
    // The cast is needed because MakeMethod is given a non-const pointer; the hooks must match the
    // ones this board installed.
    auto* self = const_cast<TUIGameBoard*>(this);
    return Session && Session->CardMoveHook() == MakeMethod<&TUIGameBoard::OnCardMove>(self) &&
           Session->CardPlayedHook() == MakeMethod<&TUIGameBoard::OnCardPlayed>(self);
}

int32_t TUIGameBoard::SeatPosition(TSeat seat) const { return DisplayPosition(seat, viewRotation_); }

TQZRect TUIGameBoard::SeatRect(int32_t position) const
{
    return BoardSeatRect(position, {GetWidth(), GetHeight()}, BoardCardSize());
}

bool TUIGameBoard::Arrange()
{
    SetBounds(ParentArea(GetParent()));
    // FreeChildren destroys the old windows, so every cached pointer is cleared before anything is
    // rebuilt.
    FreeChildren();
    animHost_ = nullptr;
    tableCards_ = nullptr;
    prompt_ = nullptr;
    scoreboard_ = nullptr;
    hands_.fill(nullptr);
    icons_.fill(nullptr);
    names_.fill(nullptr);
    // The rotation is read before SeatPosition uses it below.
    viewRotation_ = Session ? Session->ViewRotation() : 0;

    tableCards_ = NewWindow<TUICardset>(SeatRect(BOARD_TABLE), this, BoardSeatLayout(BOARD_TABLE),
                                        Session ? &Session->Deck() : nullptr);
    tableCards_->seat = CARDSET_TABLE_SEAT;
    tableCards_->drawRecord = &drawRecord_;
    // hands_, icons_ and names_ are indexed by seat minus one; names_ stays null for the local
    // player.
    for (TSeat s = 1; s <= 4; ++s) {
        const int32_t position = SeatPosition(s);
        const TQZRect hand = SeatRect(position);
        const TSessionPlayer* player = Session ? Session->Players().GetPlayer(s) : nullptr;
        TUICardset* set = NewWindow<TUICardset>(hand, this, BoardSeatLayout(position),
                                                player ? &player->Hand() : nullptr);
        set->seat = s;
        set->drawRecord = &drawRecord_;
        hands_[s - 1] = set;
        const TQZRect icon = BoardIconRect(position, hand, GetWidth());
        icons_[s - 1] = NewWindow<TUIPlayerIcon>(s, this, icon);
        if (player && !player->IsLocal())
            names_[s - 1] = MakeUILabel(player->Name(), BoardNameRect(position, hand, icon, GetWidth()), this, 0xFFFFFFFF,
                                        BOARD_NAME_FONT);
    }
    // prompt_ is still null at this point, so the prompt's visibility is set after it is made,
    // below.
    FollowSession();

    scoreboard_ = NewWindow<TUIScoreboard2>(this);
    animHost_ = NewWindow<TUIAnimHost>(this);
    const TSeat local = Session ? Session->LocalSeat() : TSeat(1);
    // The prompt covers the local seat's hand; seat 1 is used when there is no session.
    prompt_ = NewWindow<TUIPrompt>(this, hands_[local - 1]->GetRect());
    prompt_->SetVisible(promptLine);
    return true;
}

void TUIGameBoard::FollowSession()
{
    if (prompt_) prompt_->SetVisible(promptLine);
    if (!Session) return;
    const TSessionStatus status = Session->Status();
    if (tableCards_) {
        // The middle shows faces only during play and spins while dealing; a hand shows its faces
        // and takes clicks only for the local player.
        tableCards_->faceUp = status == STATUS_PLAYING;
        tableCards_->spinning = status == STATUS_DEALING;
    }
    for (TSeat s = 1; s <= 4; ++s) {
        TUICardset* set = hands_[s - 1];
        const TSessionPlayer* player = Session->Players().GetPlayer(s);
        if (!set || !player) continue;
        set->faceUp = player->IsLocal();
        set->interactive = player->IsLocal();
    }
}

void TUIGameBoard::Update()
{
    TGUIWindow::Update();
    if (Session && Session->ViewRotation() != viewRotation_) {
        Arrange();
        // Arrange already ran FollowSession for the rebuilt sets.
        return;
    }
    FollowSession();
}

void TUIGameBoard::Draw(const TQZRect& rect)
{
    TGUIWindow::Draw(rect);
    drawRecord_.BeginFrame();
}

void TUIGameBoard::PostCommand(TGUIWindow* sender, int32_t id)
{
    // A card command speaks for a seat: it passes only from that seat's own
    // hand and only for this machine's human player. Whether the card may
    // do anything is the screen's question.
    if (const std::optional<TCardClick> click = DecodeCardCommand(id))
        if (sender != hands_[click->seat - 1] || !Session || !Session->IsLocalHuman(click->seat)) return;
    TGUIWindow::PostCommand(sender, id);
}

bool TUIGameBoard::ShowNote(const std::string& words)
{
    // Returns false when there is no prompt or promptLine is off.
    if (!prompt_ || !promptLine) return false;
    prompt_->ShowNote(words);
    return true;
}

TUICardset* TUIGameBoard::GetSeatCards(int32_t index) const
{
    // Index 0 is the middle set, 1 to 4 the hands, and anything else gives null.
    if (index == 0) return tableCards_;
    return IsSeat(index) ? hands_[index - 1] : nullptr;
}

bool TUIGameBoard::IsAnimating() const { return animHost_ && animHost_->IsBusy(); }

void TUIGameBoard::StartCardMove(TQZPoint from, TQZPoint to, uint32_t timerId, bool sound, bool fadeOut, bool faceUp,
                                 TCard card, int32_t duration)
{
    if (!animHost_) return;
    TUIAnimCardMove* flight = NewWindow<TUIAnimCardMove>(animHost_, sound, fadeOut, faceUp, card, duration, to, from);
    flight->timerId = timerId;
    flight->drawRecord = &drawRecord_;
    UIRequestFrames();
}

TQZPoint TUIGameBoard::LastPlaceOf(const TUICardset* set, TCard card)
{
    // A card still in the set starts from its target place; a card already gone starts from its
    // last sliding rectangle, or from the set's centre if it was never placed.
    const int32_t position = set->Cards() ? set->Cards()->IndexOf(card) : 0;
    if (position > 0) return TopLeft(set->CalcCardPositions(position));
    const TQZRect last = set->CardRect(card);
    return IsPlaced(last) ? TopLeft(last) : set->GetCardOrigin();
}

void TUIGameBoard::OnCardMove(const TCardMove& move)
{
    if (!IsSeat(move.seat) || !tableCards_) return;
    // A move that completed at once has landed already: nothing flies.
    if (move.duration <= 0) return;
    TUICardset* hand = hands_[move.seat - 1];
    if (!hand) return;
    switch (move.kind) {
    case MOVE_DEAL: {
        const int32_t n = tableCards_->Count();
        // A dealt card leaves from the middle's card drawn last (the top of the pile), or from its
        // centre when the pile is empty, and shows its face only if the hand is revealed.
        const TQZPoint from =
            n > 0 ? TopLeft(tableCards_->CalcCardPositions(tableCards_->DrawOrder(n))) : tableCards_->GetCardOrigin();
        StartCardMove(from, hand->GetCardOrigin(), move.timerId, false, false, hand->IsRevealed(), move.card,
                      move.duration);
        break;
    }
    case MOVE_DISCARD:
        // A discard has no timer, plays its sound, fades out and shows its face only if the middle
        // is revealed.
        StartCardMove(LastPlaceOf(hand, move.card), tableCards_->GetCardOrigin(), 0, true, true,
                      tableCards_->IsRevealed(), move.card, move.duration);
        break;
    case MOVE_PLAY:
        // Tied to the move like a dealt card: the card lies on the table from
        // the moment the move lands, and the flight must not show it again.
        StartCardMove(LastPlaceOf(hand, move.card), TopLeft(tableCards_->CalcCardPositions(move.seat)), move.timerId,
                      true, false, true, move.card, move.duration);
        break;
    default: break;
    }
}

void TUIGameBoard::OnCardPlayed(TSeat seat, bool trumpedIn)
{
    // Smoke needs a trumped-in play by a seat with the trump-effect setting on.
    if (!trumpedIn || !IsSeat(seat) || !SettingBool(kTrumpEffectKey) || !animHost_ || !tableCards_) return;
    NewWindow<TUIAnimSmoke>(animHost_, SMOKE_FAST, tableCards_->CalcCardPositions(seat));
    UIPlaySound(BOARD_SOUND_TRUMP);
}
