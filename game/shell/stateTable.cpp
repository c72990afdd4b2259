/*
 * Holds what the hand's screens share: a board window, a subscription to the session governor's
 * executed and refused actions, and helpers over the session. Enter forgets earlier asks and
 * subscribes once; Leave and the destructor unsubscribe, and listening_ keeps these calls in step.
 * Refusals reach ShowRefusal and ActionRefused only for the local human, and only while this
 * screen is current. Asked, MarkAsked and ContinueLocal stop a waiting move from being asked
 * again.
 */
#include "stateTable.h"

#include "UIContinueBar.h"
#include "UIGameBoard.h"
#include "UIPlayerIcon.h"
#include "clNotice.h"
#include "clShellLinks.h"

#include "mgrGameflow.h"
#include "mgrSession.h"

#include <algorithm>

TStateTable::~TStateTable()
{
    // A screen freed while still subscribed, without passing through Leave, unsubscribes here.
    if (listening_ && Session) {
        Session->Governor().RemoveListener(MakeMethod<&TStateTable::OnExecuted>(this));
        Session->Governor().RemoveRefusalListener(MakeMethod<&TStateTable::OnRefused>(this));
    }
}

void TStateTable::Enter(TState* previous, int32_t param)
{
    TState::Enter(previous, param);
    // What was asked on another screen is that screen's business.
    if (Session) Session->Governor().ForgetAsks();
    if (!listening_ && Session) {
        Session->Governor().AddListener(MakeMethod<&TStateTable::OnExecuted>(this));
        Session->Governor().AddRefusalListener(MakeMethod<&TStateTable::OnRefused>(this));
        listening_ = true;
    }
}

void TStateTable::Leave(TState* next)
{
    if (listening_ && Session) {
        Session->Governor().RemoveListener(MakeMethod<&TStateTable::OnExecuted>(this));
        Session->Governor().RemoveRefusalListener(MakeMethod<&TStateTable::OnRefused>(this));
    }
    listening_ = false;
    TState::Leave(next);
}

void TStateTable::Update()
{
    TState::Update();
    if (Session) Session->ProcessActions();
}

void TStateTable::CreateBoard()
{
    FreeBoard();
    // Without a window, board_ stays null because FreeBoard has just cleared it.
    if (Window()) board_ = NewWindow<TUIGameBoard>(Window());
}

void TStateTable::FreeBoard()
{
    TGUIWindow::Free(board_);
    board_ = nullptr;
}

bool TStateTable::BoardAnimating() const { return board_ && board_->IsAnimating(); }

TQZRect TStateTable::LocalIconRect() const
{
    // The board's own icon where there is one.
    if (board_ && Session && Window())
        if (const TUIPlayerIcon* icon = board_->PlayerIcon(Session->LocalSeat())) {
            // The icon's screen rect is shifted by the window's screen origin into window
            // coordinates.
            const TQZRect r = icon->GetScreenRect(), o = Window()->GetScreenRect();
            return {r.left - o.left, r.top - o.top, r.right - o.left, r.bottom - o.top};
        }
    const TGUIWindow* w = Window();
    // Otherwise the rect is estimated from the window size, or from 1280 by 800 when there is no
    // window. In that case r = 320, left = 320, right = 960, side = 42, and the rect is {970, 726,
    // 1012, 768}.
    const int32_t W = w ? w->GetWidth() : 1280, H = w ? w->GetHeight() : 800;
    const int32_t r = std::clamp(W / 4, 200, 400);
    int32_t left = W / 2 - r;
    if (left < 250) left = 250;
    const int32_t right = left + 2 * r, bottom = H - 10;
    const int32_t side = std::clamp(W / 30, 32, 64);
    return {right + 10, bottom - 64, right + 10 + side, bottom - 64 + side};
}

// Without the authority outside a shared game a recording is being replayed:
// it alone moves every seat, the local one too, or the game would part from it.
static bool Replaying() { return Session && !Session->Governor().Authority() && !IsMultiplayerActive(); }

bool TStateTable::DecidesFor(TSeat seat)
{
    if (!Session || Replaying()) return false;
    const TSessionPlayer* p = Session->Players().GetPlayer(seat);
    // Only computer-controlled players qualify, and the local seat counts even where this machine
    // is not the authority.
    return p && p->IsComputerControlled() && (Session->Governor().Authority() || p->IsLocal());
}

bool TStateTable::LocalHumanSeat(TSeat seat) { return Session && Session->IsLocalHuman(seat); }

bool TStateTable::Asked(TGovernActionType type, TSeat seat) const
{
    return Session && Session->Governor().Asking(type, seat);
}

void TStateTable::MarkAsked(TGovernActionType type, TSeat seat)
{
    if (Session) Session->Governor().Ask(type, seat);
}

void TStateTable::ShowRefusal(const std::string& words)
{
    if (words.empty()) return;
    // The board's note is tried first; a notice is used when there is no board or the board does
    // not show the note.
    if (board_ && board_->ShowNote(words)) return;
    ShowNoticeText(words);
}

void TStateTable::ContinueLocal()
{
    if (!Session || !Gameflow || Replaying()) return;
    const TSeat local = Session->LocalSeat();
    const TSessionPlayer* p = Session->Players().GetPlayer(local);
    // Nothing is asked if the player has already continued or an ask is still pending. Marking
    // before the call stops a second call from asking again.
    if (!p || p->Continued() || Asked(ACTION_CONTINUE, local)) return;
    MarkAsked(ACTION_CONTINUE, local);
    Gameflow->ContinueGame(local);
}

TUIContinueBar* TStateTable::ContinueBar() const
{
    // Looked up, not kept: the bar goes with the window.
    if (TGUIWindow* w = Window())
        for (int32_t i = 0; i < w->ChildCount(); ++i)
            if (auto* bar = dynamic_cast<TUIContinueBar*>(w->GetChild(i))) return bar;
    return nullptr;
}

void TStateTable::UpdateContinueBar(bool raise)
{
    if (!Window()) return;
    TUIContinueBar* bar = ContinueBar();
    if (!bar) bar = MakeUIContinueBar(Window());
    bar->SetVisible(Session && Session->Players().CountHumans() >= 2);
    if (raise) bar->BringToFront();
}

void TStateTable::OnExecuted(TGovernAction* action)
{
    if (action) ActionExecuted(action);
}

void TStateTable::OnRefused(const TGovernAction* action, TRefusal why)
{
    // Only the screen on top speaks, and only for this machine's player: the
    // computer's moves are asked again without a word.
    if (!action || !IsCurrent() || !LocalHumanSeat(action->Seat())) return;
    // The words are shown before ActionRefused runs.
    ShowRefusal(RefusalWords(why));
    ActionRefused(*action, why);
}
