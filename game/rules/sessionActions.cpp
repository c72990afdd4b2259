// The governor's actions: what each checks of the session and does to it.
// The queue that runs them (sessionGovernor.cpp) needs nothing of the session
// itself.
#include "sessionActions.h"

#include "GameTextHelpers.h"
#include "clShellLinks.h"
#include "coreGameDiagnostics.h"
#include "coreVariants.h"
#include "mgrSession.h"
#include "mgrSettings.h"
#include "qz7memory.h"

namespace {
bool StateIs(int32_t id) { return CurrentStateId() == id; }

const std::string& PlayerName(const TSession& s, TSeat seat)
{
    static const std::string none;
    const TSessionPlayer* p = s.Players().GetPlayer(seat);
    return p ? p->Name() : none;
}

// The seats that play to the current trick, in order.
int32_t ActiveOrder(const TSessionTricks& tricks, TSeat order[4])
{
    const TTrick& t = tricks.CurrentTrickRef();
    int32_t n = 0;
    for (int32_t i = 1; i <= 4; ++i) {
        TSeat seat = NextSeat(TSeat(t.leader), i);
        if (!tricks.SitsOut(seat)) order[n++] = seat;
    }
    return n;
}
}  // namespace

// ---------------------------------------------------------------- decoding
std::unique_ptr<TGovernAction> DecodeGovernAction(const std::vector<uint8_t>& bytes, std::string& why)
{
    std::unique_ptr<TGovernAction> action;
    try {
        TGovernAction probe(ACTION_NULL, 0);
        probe.LoadFrom(bytes);
        switch (probe.Type()) {
        case ACTION_NEWGAME: action = std::make_unique<TActionNewGame>(); break;
        case ACTION_NEWHAND: action = std::make_unique<TActionNewHand>(); break;
        case ACTION_BID: action = std::make_unique<TActionBid>(); break;
        case ACTION_DISCARD: action = std::make_unique<TActionDiscard>(); break;
        case ACTION_PLAYCARD: action = std::make_unique<TActionPlaycard>(); break;
        case ACTION_CONTINUE: action = std::make_unique<TActionContinue>(); break;
        default: why = "Dropped game action of unknown type " + std::to_string(int32_t(probe.Type())); return nullptr;
        }
        action->LoadFrom(bytes);
    } catch (const EQZReadError&) {
        why = "Dropped game action: message too short";
        return nullptr;
    }
    if (!action->HasValidFields()) {
        why = "Dropped game action: bad values in " + ActionTypeName(action->Type());
        return nullptr;
    }
    return action;
}

std::unique_ptr<TGovernAction> DecodeGovernAction(const std::vector<uint8_t>& bytes)
{
    std::string why;
    std::unique_ptr<TGovernAction> action = DecodeGovernAction(bytes, why);
    if (!action) AdminLog(why);
    return action;
}

// ---------------------------------------------------------------- one seat's
TSeatAction::TSeatAction(TGovernActionType type, int32_t awaitedState, TSeat seat)
    : TGovernAction(type, awaitedState), seat_(seat)
{
    block_.AddField(&seat_, sizeof(seat_));
}

bool TSeatAction::SentBySeatOwner(const TSession& session, int32_t partyId) const
{
    const TSessionPlayer* p = session.Players().GetPlayer(seat_);
    return p && p->PartyId() == partyId && !p->IsAI();
}

bool TSeatAction::SeatPlayedHere(const TSession& session) const { return session.IsLocalHuman(seat_); }

TRefusal PlayRefusal(const TSession& session, TSeat seat, TCard card)
{
    return session.Governor().RefusalHere(TActionPlaycard(seat, card));
}

// ---------------------------------------------------------------- new game
TActionNewGame::TActionNewGame(TSeat seat) : TSeatAction(ACTION_NEWGAME, 0, seat) {}

void TActionNewGame::Execute(TSession& s) { s.NewGame(seat_); }

// ---------------------------------------------------------------- new hand
TActionNewHand::TActionNewHand(const std::string& deckText) : TGovernAction(ACTION_NEWHAND, STATE_GAME), deck_(deckText)
{
    block_.AddString(&deck_);
}

std::string TActionNewHand::Describe(const TSession&) const { return ActionTypeName(Type()) + " " + deck_; }
void TActionNewHand::Execute(TSession& s) { s.NewHand(deck_); }
bool TActionNewHand::HasValidFields() const { return IsValidDeckText(deck_); }

TRefusal TActionNewHand::WhyNotLegal(const TSession& s) const
{
    // A hand in progress is never replaced: only a finished or thrown-in one.
    if (s.Status() != STATUS_STARTING) return REFUSAL_HAND_IN_PROGRESS;
    return IsValidDeckText(deck_) ? REFUSAL_NONE : REFUSAL_NOT_A_DECK;
}

// ---------------------------------------------------------------- bid
TActionBid::TActionBid(TSeat seat, const std::string& note, TBid bid)
    : TSeatAction(ACTION_BID, STATE_BIDDING, seat), bid_(bid), note_(note)
{
    block_.AddField(&bid_, sizeof(bid_));
}

std::string TActionBid::Describe(const TSession& s) const
{
    const std::string& name = PlayerName(s, seat_);
    std::string wording;
    if (bid_.count == 1) wording = FormatNumbered("%1 passed", {name});
    else if (bid_.count == 0) wording = FormatNumbered("%1 has not yet bid", {name});
    else if (RuleVariants().bidDescriptionInPoints)
        wording = FormatNumbered("%1 bid %2 (%3 points)", {name, BidText(bid_), std::to_string(BidPoints(bid_))});
    else wording = FormatNumbered("%1 bid %2 %3", {name, BidText(bid_), std::to_string(BidPoints(bid_))});
    return ActionTypeName(Type()) + " " + wording;
}

TRefusal TActionBid::WhyNotAcceptable(const TSession&) const
{
    return StateIs(STATE_BIDDING) ? REFUSAL_NONE : REFUSAL_WRONG_STATE;
}

bool TActionBid::SameAs(const TGovernAction& other) const
{
    auto* o = dynamic_cast<const TActionBid*>(&other);
    return o && o->seat_ == seat_ && BidEquals(o->bid_, bid_);
}

TRefusal TActionBid::WhyNotLegal(const TSession& s) const
{
    const TSessionBidding& auction = s.Bidding();
    if (s.Status() != STATUS_BIDDING) return REFUSAL_NO_AUCTION;
    if (!StateIs(STATE_BIDDING)) return REFUSAL_WRONG_STATE;
    if (seat_ != auction.CurrentBidder()) return REFUSAL_NOT_BIDDERS_TURN;
    if (auction.SeatsNotPassed() <= 1) return REFUSAL_AUCTION_OVER;
    if (s.Governor().IsQueued(*this)) return REFUSAL_BID_QUEUED;
    if (!IsValidBid(bid_)) return REFUSAL_NO_SUCH_BID;
    if (bid_.count == 1) return REFUSAL_NONE;  // a pass is always allowed
    if (IsMisereBid(bid_) && !s.MisereAllowed()) return REFUSAL_MISERE_OFF;
    // A scoring bid must beat the highest bid standing.
    return BidPoints(bid_) > BidPoints(auction.WinningBid()) ? REFUSAL_NONE : REFUSAL_BID_TOO_LOW;
}

bool TActionBid::CanExecute(const TSession& s) const { return s.Bidding().CurrentBidder() == seat_; }

void TActionBid::Execute(TSession& s)
{
    // Only for the seat the action names.
    if (!CanExecute(s)) return;
    s.Bidding().PlaceBid(bid_, note_);
}

// ---------------------------------------------------------------- play
TActionPlaycard::TActionPlaycard(TSeat seat, TCard card) : TActionPlaycard(ACTION_PLAYCARD, STATE_GAME, seat, card) {}

TActionPlaycard::TActionPlaycard(TGovernActionType type, int32_t awaited, TSeat seat, TCard card)
    : TSeatAction(type, awaited, seat), card_(card)
{
    block_.AddField(&card_, sizeof(card_));
}

std::string TActionPlaycard::Describe(const TSession& s) const
{
    return ActionTypeName(Type()) + " " + PlayerName(s, seat_) + " plays " + CardName(card_);
}

TRefusal TActionPlaycard::WhyNotAcceptable(const TSession& s) const
{
    if (!StateIs(STATE_GAME)) return REFUSAL_WRONG_STATE;
    if (s.Governor().CountActions(ACTION_PLAYCARD, seat_) > 0) return REFUSAL_PLAY_QUEUED;
    if (s.Status() != STATUS_PLAYING) return REFUSAL_NO_TRICK;
    if (!IsSeat(seat_)) return REFUSAL_NO_SUCH_SEAT;
    // Out of turn: the seat is not the one to play once the cards in flight
    // and the plays already queued have landed. A play for the next trick,
    // whose leader is not known yet, waits.
    const TSessionTricks& tricks = s.Tricks();
    TSeat order[4];
    int32_t active = ActiveOrder(tricks, order);
    int32_t played = 0;
    for (int32_t i = 0; i < active; ++i) played += tricks.CurrentTrickRef().Card(order[i]) != 0 ? 1 : 0;
    int32_t inFlight = s.MovesInFlight(MOVE_PLAY);
    int32_t projected = played + inFlight + s.Governor().CountActions(ACTION_PLAYCARD);
    if (projected < active) return order[projected] == seat_ ? REFUSAL_NONE : REFUSAL_NOT_YOUR_TURN;
    // The trick is full: the next one is led by its winner, known once every
    // card has landed; after the tenth trick nobody plays.
    if (projected == active && inFlight == 0 && tricks.TrickComplete()) {
        if (tricks.Current() >= 10) return REFUSAL_NO_TRICK;
        return seat_ == tricks.TrickWinner() ? REFUSAL_NONE : REFUSAL_NOT_YOUR_TURN;
    }
    return REFUSAL_NONE;
}

bool TActionPlaycard::IsStale(const TSession& s) const
{
    // Everything has landed and the trick is open, yet it is not this seat's
    // turn: it never will be for this action.
    return StateIs(STATE_GAME) && s.Status() == STATUS_PLAYING && !s.MoveInProgress() &&
           !s.Tricks().TrickComplete() && seat_ != s.Tricks().SeatToPlay();
}

bool TActionPlaycard::SameAs(const TGovernAction& other) const
{
    auto* o = dynamic_cast<const TActionPlaycard*>(&other);
    return o && o->Type() == Type() && o->seat_ == seat_ && o->card_ == card_;
}

TRefusal TActionPlaycard::WhyNotReady(const TSession& s) const
{
    if (const TRefusal why = TGovernAction::WhyNotReady(s); why != REFUSAL_NONE) return why;
    if (s.MoveInProgress()) return REFUSAL_CARD_MOVING;
    if (seat_ != s.Tricks().SeatToPlay()) return REFUSAL_NOT_YOUR_TURN;
    return s.Tricks().TrickComplete() ? REFUSAL_NO_TRICK : REFUSAL_NONE;
}

TRefusal TActionPlaycard::WhyNotLegal(const TSession& s) const
{
    const TSessionTricks& tricks = s.Tricks();
    if (!IsSeat(seat_)) return REFUSAL_NO_SUCH_SEAT;
    if (s.Status() != STATUS_PLAYING || tricks.TrickComplete()) return REFUSAL_NO_TRICK;
    if (seat_ != tricks.SeatToPlay()) return REFUSAL_NOT_YOUR_TURN;
    const TCardset& hand = s.HandOf(seat_);
    if (!hand.Contains(card_)) return REFUSAL_NOT_HELD;
    if (s.OutOfPlay().Contains(card_)) return REFUSAL_ALREADY_PLAYED;
    if (s.MoveCount(seat_) >= 1) return REFUSAL_SEAT_BUSY;
    if (s.Governor().IsQueued(*this)) return REFUSAL_PLAY_QUEUED;
    bool leading = tricks.CardsPlayed() == 0 || tricks.LedSuit() == SUIT_NOTRUMPS;
    if (!leading && !IsLegalPlay(card_, hand, tricks.LedSuit(), tricks.CurrentTrump())) return REFUSAL_MUST_FOLLOW_SUIT;
    return REFUSAL_NONE;
}

void TActionPlaycard::LogIllegal(const TSession&, TRefusal reason) const
{
    AdminLog("ActionPlayCard (" + CardName(card_) + ") not legal - " + RefusalText(reason, seat_));
}

bool TActionPlaycard::CanExecute(const TSession& s) const
{
    return IsSeat(seat_) && seat_ == s.Tricks().SeatToPlay() && s.HandOf(seat_).Contains(card_);
}

void TActionPlaycard::Execute(TSession& s)
{
    if (!CanExecute(s)) return;
    s.MoveCard(seat_, card_, MOVE_PLAY);
}

// ---------------------------------------------------------------- discard
TActionDiscard::TActionDiscard(TSeat seat, TCard card) : TActionPlaycard(ACTION_DISCARD, STATE_KITTY, seat, card) {}

// Discards belong to the kitty (and, where the rules say, the bid-complete) screen.
static bool DiscardStateAllowed()
{
    return StateIs(STATE_KITTY) || (StateIs(STATE_BIDCOMPLETE) && RuleVariants().discardsOnBidComplete);
}

TRefusal TActionDiscard::WhyNotAcceptable(const TSession& s) const
{
    if (!IsSeat(seat_)) return REFUSAL_NO_SUCH_SEAT;
    if (!DiscardStateAllowed()) return REFUSAL_WRONG_STATE;
    // More discards than the declarer can make are refused as they come.
    // The kitty counts while it is still on its way, from the table too: a
    // host whose kitty has not left the table yet holds a declarer's early
    // discard (it is not ready) rather than refuse it.
    TContract c = s.GetContract();
    bool sittingOut = IsMisereBid(c.bid) && seat_ == PartnerOf(c.declarer);
    const int32_t kittyLeft = s.Status() == STATUS_KITTY && seat_ == c.declarer ? s.Deck().Count() : 0;
    int32_t held = s.HandOf(seat_).Count() + s.CardsComing(seat_) + kittyLeft;
    if (sittingOut || held - s.Governor().CountActions(ACTION_DISCARD, seat_) > 10) return REFUSAL_NONE;
    return REFUSAL_TOO_MANY_DISCARDS;
}

// The kitty lands first: until then the hand does not show what may go.
// A discard decided by the host may reach a client before that client has
// dealt the kitty out (the deal is each peer's own): a card the hand does
// not hold yet waits while the kitty still holds cards, or it would run as
// nothing and the kitty screen would wait for a discard that never comes.
TRefusal TActionDiscard::WhyNotReady(const TSession& s) const
{
    if (!DiscardStateAllowed()) return REFUSAL_WRONG_STATE;
    if (!IsSeat(seat_)) return REFUSAL_NONE;
    if (s.CardsComing(seat_) != 0) return REFUSAL_KITTY_COMING;
    // The declarer keeps ten: with ten in hand and the kitty still on the
    // table, a discard waits for the kitty rather than leave nine.
    if (s.Status() == STATUS_KITTY && seat_ == s.GetContract().declarer && s.Deck().Count() != 0 &&
        s.HandOf(seat_).Count() <= 10)
        return REFUSAL_KITTY_COMING;
    return s.HandOf(seat_).Contains(card_) || s.Deck().Count() == 0 ? REFUSAL_NONE : REFUSAL_KITTY_COMING;
}

TRefusal TActionDiscard::WhyNotLegal(const TSession& s) const
{
    if (!IsSeat(seat_)) return REFUSAL_NO_SUCH_SEAT;
    if (!RuleVariants().discardsOnBidComplete && !StateIs(STATE_KITTY)) return REFUSAL_NOT_KITTY;
    if (!StateIs(STATE_KITTY) && !StateIs(STATE_BIDCOMPLETE)) return REFUSAL_NOT_KITTY_OR_BID_COMPLETE;
    if (!s.HasContract()) return REFUSAL_NO_CONTRACT;
    TContract c = s.GetContract();
    bool sittingOut = IsMisereBid(c.bid) && seat_ == PartnerOf(c.declarer);
    if (seat_ != c.declarer && !sittingOut) return REFUSAL_NOT_DECLARER;
    // The declarer keeps ten cards, in misere too; the partner who sits a
    // misere out gives up every card. Cards leave the hand as their move
    // starts, so the hand itself tells how many are left.
    if (!sittingOut && s.HandOf(seat_).Count() <= 10) return REFUSAL_TOO_MANY_DISCARDS;
    if (!s.HandOf(seat_).Contains(card_)) return REFUSAL_DISCARD_NOT_HELD;
    if (s.Governor().IsQueued(*this)) return REFUSAL_DISCARD_QUEUED;
    return REFUSAL_NONE;
}

void TActionDiscard::LogIllegal(const TSession& s, TRefusal reason) const
{
    AdminLog(Describe(s) + " not legal; " + RefusalText(reason, seat_));
}

bool TActionDiscard::CanExecute(const TSession& s) const { return IsSeat(seat_) && s.HandOf(seat_).Contains(card_); }

void TActionDiscard::Execute(TSession& s)
{
    if (!CanExecute(s)) return;
    s.MoveCard(seat_, card_, MOVE_DISCARD);
}

// ---------------------------------------------------------------- continue
TActionContinue::TActionContinue(TSeat seat) : TSeatAction(ACTION_CONTINUE, 0, seat) {}

std::string TActionContinue::Describe(const TSession& s) const
{
    return ActionTypeName(Type()) + " " + PlayerName(s, seat_) + " continues";
}

TRefusal TActionContinue::WhyNotAcceptable(const TSession&) const
{
    const bool resultScreen = StateIs(STATE_GAMEWIN) || StateIs(STATE_HANDWIN) ||
                              (StateIs(STATE_BIDCOMPLETE) && RuleVariants().continuesOnBidComplete);
    return resultScreen ? REFUSAL_NONE : REFUSAL_WRONG_STATE;
}
TRefusal TActionContinue::WhyNotReady(const TSession& s) const { return WhyNotAcceptable(s); }

bool TActionContinue::SameAs(const TGovernAction& other) const
{
    auto* o = dynamic_cast<const TActionContinue*>(&other);
    return o && o->seat_ == seat_;
}

void TActionContinue::Execute(TSession& s)
{
    if (TSessionPlayer* p = s.Players().GetPlayer(seat_)) p->SetContinue(true);
}
