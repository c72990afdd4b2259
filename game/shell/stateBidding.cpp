/*
 * Runs the auction at the table. Enter builds the board and a bidding panel, and each Update
 * either closes the state when the session is no longer bidding, schedules OnBiddingDone once the
 * auction is complete, or schedules OnBidCallback for the seat whose turn it is when this state
 * decides for that seat. The callbacks fire later, so each checks the session again. Timers are
 * cancelled on Leave and in the destructor so that no callback reaches a state that is gone.
 */
#include "stateBidding.h"

#include "UIBidding.h"
#include "UICardset.h"
#include "UIGameBoard.h"
#include "mgrAI.h"
#include "mgrGameflow.h"
#include "mgrSession.h"
#include "mgrSettings.h"
#include "mgrTimers.h"

namespace {
// The keys let IsPending keep at most one bid timer and one completion timer pending.
constexpr uint32_t kBidKey = 1;
constexpr uint32_t kDoneKey = 2;
}  // namespace

TStateBidding::~TStateBidding() { CancelTimers(); }

void TStateBidding::CancelTimers()
{
    if (!Timers) return;
    Timers->Cancel(MakeMethod<&TStateBidding::OnBidCallback>(this), TIMER_ANY_KEY);
    Timers->Cancel(MakeMethod<&TStateBidding::OnBiddingDone>(this), TIMER_ANY_KEY);
}

void TStateBidding::Enter(TState* previous, int32_t param)
{
    TStateTable::Enter(previous, param);
    if (Session) Session->Governor().RemoveActions(ACTION_CONTINUE);
    CreateBoard();
    // The panel has a prompt line of its own; the board's would stand where
    // the panel needs the room.
    if (Board()) Board()->promptLine = false;
    // Any earlier panel is freed before a new one is made, so entering again does not leave two
    // panels.
    TGUIWindow::Free(panel_);
    panel_ = Window() ? NewWindow<TUIBidding>(Window()) : nullptr;
    if (panel_) {
        panel_->Arrange();
        panel_->Refresh();
    }
    // The session's prompt is set from the panel's prompt.
    KeepPrompt();
    if (Gameflow) Gameflow->TriggerTutorial("bidding", 1);
}

void TStateBidding::Leave(TState* next)
{
    CancelTimers();
    if (Session) Session->Governor().RemoveActions(ACTION_BID);
    TGUIWindow::Free(panel_);
    panel_ = nullptr;
    FreeBoard();
    TStateTable::Leave(next);
}

void TStateBidding::HandleEvent(int32_t commandId)
{
    if (!IsCurrent() || !Session) return;
    if (commandId == GUICMD_BACK) {
        StateEngine->PopState(GUICMD_BACK);
        return;
    }
    // A click on a card of the local hand picks its suit on the panel.
    if (const std::optional<TCardClick> click = DecodeCardCommand(commandId); click && panel_)
        panel_->SelectSuit(CardSuit(click->card));
}

void TStateBidding::ActionRefused(const TGovernAction& action, TRefusal)
{
    // A refused bid unlocks the panel so the bid can be made again.
    if (panel_ && action.Type() == ACTION_BID) panel_->Lock(false);
}

void TStateBidding::KeepPrompt()
{
    // The prompt is set only when it differs from the panel's.
    if (Session && panel_ && Session->Prompt() != panel_->Prompt()) Session->SetPrompt(panel_->Prompt());
}

void TStateBidding::Update()
{
    TStateTable::Update();
    KeepPrompt();
    // Nothing is scheduled while another state is current or the window is disabled.
    if (!Session || !Timers || !IsCurrent() || !Window() || !Window()->IsEnabled()) return;
    TSession& s = *Session;
    if (s.Status() != STATUS_BIDDING) {
        StateEngine->PopState(0);
        return;
    }
    const auto done = MakeMethod<&TStateBidding::OnBiddingDone>(this);
    const auto bid = MakeMethod<&TStateBidding::OnBidCallback>(this);
    if (s.Bidding().IsComplete()) {
        // The delay comes from the Speed.Bid setting; the pending check stops Update from adding a
        // timer every frame.
        if (!Timers->IsPending(done, kDoneKey)) Timers->Add(done, GetSpeedSetting("Speed.Bid"), 0, kDoneKey);
        return;
    }
    const TSeat bidder = s.Bidding().CurrentBidder();
    // A bid is scheduled only when none is pending, this state decides for the bidder, that seat
    // was not already asked, and no bid of that seat is queued with the governor.
    if (!Timers->IsPending(bid, kBidKey) && DecidesFor(bidder) && !Asked(ACTION_BID, bidder) &&
        s.Governor().CountActions(ACTION_BID, bidder) == 0)
        Timers->Add(bid, GetSpeedSetting("Speed.Bid"), bidder, kBidKey);
}

int32_t TStateBidding::OnBidCallback(int64_t seat, uint32_t)
{
    // Only while the auction still waits for that computer seat here.
    if (!Session || !AI || !IsCurrent()) return 0;
    TSession& s = *Session;
    // The turn may have moved on since the timer was set; a stale call returns 0 and does nothing.
    if (s.Status() != STATUS_BIDDING || s.Bidding().IsComplete() || s.Bidding().CurrentBidder() != seat ||
        !DecidesFor(TSeat(seat)))
        return 0;
    const TAIBidOutput out = AI->ChooseBid(s, TSeat(seat));
    // The seat is marked as asked before the bid is sent, so Update does not schedule that seat
    // again.
    MarkAsked(ACTION_BID, TSeat(seat));
    if (Gameflow) Gameflow->Bid(out.bid, TSeat(seat), out.note);
    return 1;
}

int32_t TStateBidding::OnBiddingDone(int64_t, uint32_t)
{
    if (!Session || !IsCurrent() || Session->Status() != STATUS_BIDDING || !Session->Bidding().IsComplete()) return 0;
    // With a contract the hand goes on; when every seat passed it is thrown in.
    Session->CompleteBidding();
    StateEngine->PopState(0);
    return 1;
}
