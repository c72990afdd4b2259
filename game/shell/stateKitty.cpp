/*
 * Runs the kitty step: the remaining deck is dealt out one card at a time, then the declarer (the
 * high bidder) discards down to ten cards before play starts. phase_ is 0 while cards remain in
 * the deck and 1 once it is empty; Update advances the deal only when the board is not animating
 * and no move is in progress. In phase 1 a local human discards by clicking cards, checked in
 * HandleEvent, while a seat decided on this machine is asked through the AI. Once the hand holds
 * ten or fewer cards Update starts play, sets STATUS_PLAYING and pops, and Leave removes any
 * queued discards.
 */
#include "stateKitty.h"

#include "GameTextHelpers.h"
#include "UICardset.h"
#include "clNotice.h"
#include "mgrAI.h"
#include "mgrGameflow.h"
#include "mgrSession.h"
#include "mgrSettings.h"
#include "sessionActions.h"
#include "sessionTricks.h"

namespace {
// Cards the declarer keeps; every card above this must be discarded.
constexpr int32_t kHandSize = 10;
}

// The high bidder, or seat 0 without a session.
TSeat TStateKitty::Declarer() const { return Session ? Session->Bidding().HighBidder() : 0; }

void TStateKitty::Enter(TState* previous, int32_t param)
{
    TStateTable::Enter(previous, param);
    CreateBoard();
    warning_ = SettingBool("Gameplay.Discardwarning");
    alerted_ = false;
    if (!Session) return;
    // An already empty deck skips dealing and goes straight to discards.
    if (Session->Deck().Count() == 0) {
        phase_ = 1;
        RefreshPrompt();
    } else {
        phase_ = 0;
        Session->SetPrompt("Distributing kitty...");
        if (Declarer() == Session->LocalSeat() && Gameflow) Gameflow->TriggerTutorial("kitty", 1);
    }
}

void TStateKitty::Leave(TState* next)
{
    if (Session) Session->Governor().RemoveActions(ACTION_DISCARD);
    FreeBoard();
    TStateTable::Leave(next);
}

void TStateKitty::ActionExecuted(TGovernAction*)
{
    // Each executed action can change the declarer's count, so the discard prompt is recomputed.
    if (phase_ == 1) RefreshPrompt();
}

void TStateKitty::RefreshPrompt()
{
    if (!Session) return;
    const TSeat d = Declarer();
    if (LocalHumanSeat(d)) {
        // e.g. 13 cards held gives extra = 3 and "Discard 3 card(s)".
        const int32_t extra = Session->HandOf(d).Count() - kHandSize;
        // After the last discard the line waits for the next step's prompt.
        if (extra <= 0) {
            Session->SetPrompt("");
            return;
        }
        Session->SetPrompt(FormatNumbered("Discard %1 card(s)", {std::to_string(extra)}));
        // The alert plays once per visit; alerted_ is reset in Enter.
        if (!alerted_ && Gameflow) Gameflow->PlayMultiplayerAlert();
        alerted_ = true;
    } else {
        Session->SetPrompt("Waiting for other player...");
    }
}

void TStateKitty::HandleEvent(int32_t commandId)
{
    if (!IsCurrent() || !Session) return;
    if (commandId == GUICMD_BACK) {
        // The kitty is handed out now, not left half way for a saved game
        // or a recording to keep.
        Session->DealOutNow();
        StateEngine->PopState(GUICMD_BACK);
        return;
    }
    // Commands that are not card clicks are ignored.
    const std::optional<TCardClick> click = DecodeCardCommand(commandId);
    if (!click) return;
    TSession& s = *Session;
    const auto [seat, card] = *click;
    const TSeat d = Declarer();
    const TCardset& hand = s.HandOf(d);
    // A card not taken is answered in words. Discards already on their way
    // count: never below ten.
    const TRefusal why = seat != d || !LocalHumanSeat(d)                                           ? REFUSAL_NOT_DECLARER
                         : phase_ != 1                                                          ? REFUSAL_KITTY_COMING
                         : hand.Count() - s.Governor().CountActions(ACTION_DISCARD, d) <= kHandSize ? REFUSAL_TOO_MANY_DISCARDS
                                                                                                 : REFUSAL_NONE;
    // Checks run in order: wrong seat or not a local human, still dealing, then the count; e.g. 12
    // held with 2 discards queued leaves 10, so a third click is refused.
    if (why != REFUSAL_NONE) {
        s.Governor().TellRefusal(TActionDiscard(seat, card), why);
        return;
    }
    // Only the first trump click of a visit warns; warning_ is then cleared, so clicking the same
    // card again discards it.
    if (warning_ && IsTrumpCard(card, s.GetContract().trump)) {
        ShowNoticeText("*Discarding Trump warning*<HR>click again to continue<BR>(you can disable this warning in Game "
                       "Options)");
        warning_ = false;
        return;
    }
    if (Gameflow) Gameflow->Discard(card, d);
}

void TStateKitty::Update()
{
    TStateTable::Update();
    if (!Session || !IsCurrent()) return;
    TSession& s = *Session;
    // If the session leaves STATUS_KITTY by another route, this state ends at once.
    if (s.Status() != STATUS_KITTY) {
        StateEngine->PopState(0);
        return;
    }
    const TSeat d = Declarer();
    if (!IsSeat(d)) return;
    const bool idle = !BoardAnimating() && !s.MoveInProgress();
    if (phase_ == 0) {
        // One card per idle frame, so each deal finishes animating before the next starts.
        if (!idle) return;
        if (s.Deck().Count() == 0) {
            phase_ = 1;
            RefreshPrompt();
        } else {
            s.DealNextCard();
        }
        return;
    }
    const int32_t held = s.HandOf(d).Count();
    if (held > kHandSize) {
        // A seat decided here is asked only when idle, with no discard already queued and not yet
        // asked for this action.
        if (idle && DecidesFor(d) && AI && s.Governor().CountActions(ACTION_DISCARD, d) == 0 &&
            !Asked(ACTION_DISCARD, d)) {
            MarkAsked(ACTION_DISCARD, d);
            if (Gameflow) Gameflow->Discard(AI->ChooseDiscard(s, d), d);
        }
        return;
    }
    if (!idle) return;
    // Reached only when idle with ten or fewer cards held.
    s.StartPlay();
    s.SetStatus(STATUS_PLAYING);
    StateEngine->PopState(0);
}
