#include "clScreenCapture.h"

#include "UIAchievement.h"
#include "UIAnim.h"
#include "UIAnimCardMove.h"
#include "UIBoardLayout.h"
#include "UIGameBoard.h"
#include "UIPlayerIcon.h"
#include "UIPrompt.h"
#include "mgrSession.h"
#include "mgrStates.h"
#include "qz7files.h"
#include "sgCapture.h"
#include "stateGame.h"
#include "stateTable.h"

#include <cstdlib>
#include <string>

namespace {
// The redraw that follows paints the moment's frame; the next one is kept too,
// in case a window system paints later.
constexpr int32_t kFramesPerMoment = 2;

// The id of an achievement pop-up on the screen, from the first frame of its
// slide in to the last of its fade; 0 for none.
int32_t PopupShown(TGUIWindow* w)
{
    if (!w || !w->IsVisible()) return 0;
    if (auto* a = dynamic_cast<TUIAchievement*>(w); a && a->Popup() && a->Phase() >= 1 && a->Phase() <= 5)
        return a->AchievementId();
    for (int32_t i = 1; i <= w->ChildCount(); ++i)
        if (const int32_t id = PopupShown(w->GetChild(i))) return id;
    return 0;
}

// The four cards of a trick gathered to the top seat's icon, all come to
// rest there (the gathering itself may be over by the time they land).
bool GatheredToTheTop(const TState* current)
{
    const auto* game = dynamic_cast<const TStateGame*>(current);
    const TUIGameBoard* board = game ? game->Board() : nullptr;
    const TUIPlayerIcon* icon = nullptr;
    for (TSeat s = 1; board && s <= 4; ++s)
        if (board->SeatPosition(s) == BOARD_TOP) icon = board->PlayerIcon(s);
    if (!icon) return false;
    const TUIAnimHost* host = board->AnimHost();
    const TQZPoint card = BoardCardSize();
    int32_t resting = 0;
    for (int32_t i = 1; host && i <= host->ChildCount(); ++i)
        if (const auto* flight = dynamic_cast<const TUIAnimCardMove*>(host->GetChild(i))) {
            const TQZRect at{flight->to.x, flight->to.y, flight->to.x + card.x, flight->to.y + card.y};
            if (flight->finished || flight->ElapsedSeconds() < flight->duration ||
                !RectsIntersect(at, icon->GetScreenRect()))
                return false;
            ++resting;
        }
    return resting == 4;
}
}  // namespace

TScreenCapture::TScreenCapture()
{
    if (const char* value = std::getenv("VANTOREL_CAPTURE_SCREENS")) folder_ = value;
    if (!folder_.empty() && folder_.back() != '/') folder_ += '/';
}

std::string TScreenCapture::Moment()
{
    if (!StateEngine || !Session || !StateEngine->Current()) return {};
    const TState* current = StateEngine->Current();
    const TSession& s = *Session;
    if (const int32_t id = PopupShown(StateEngine->RootWindow())) return "achievement-" + std::to_string(id);
    // Words in the prompt line: the player's move was refused.
    if (auto* table = dynamic_cast<const TStateTable*>(current))
        if (const TUIGameBoard* board = table->Board(); board && board->Prompt() && !board->Prompt()->Note().empty())
            return "refused";
    switch (StateEngine->CurrentId()) {
    case STATE_DEALING: return "deal";
    case STATE_BIDDING: {
        // Three seats have spoken (a pass counts) and the fourth is to.
        int32_t spoken = 0;
        for (TSeat seat = 1; seat <= 4; ++seat) spoken += s.Bidding().GetBid(seat).count != BID_NOT_YET.count;
        return spoken >= 3 && !s.Bidding().IsComplete() ? "auction" : "";
    }
    case STATE_GAME: {
        if (s.Status() != STATUS_PLAYING) return {};
        if (GatheredToTheTop(current)) return "gathered-top";
        // A trick half played, as its second card lands (its flight is drawn).
        if (s.Tricks().Current() >= 3 && s.Tricks().CardsPlayed() == 2) return "midtrick";
        // The table waiting for the player's card.
        const bool waiting = TStateTable::LocalHumanSeat(s.Tricks().SeatToPlay()) && !s.Tricks().TrickComplete() &&
                             !s.MoveInProgress() && current->TimeInState() > 500;
        return waiting ? "playing" : "";
    }
    // A result screen the computer continues from at once is up a frame or two.
    case STATE_HANDWIN: return current->TimeInState() > 0 ? "handwon" : "";
    case STATE_GAMEWIN: return current->TimeInState() > 0 ? "gamewon" : "";
    default: return {};
    }
}

void TScreenCapture::FrameDone()
{
    if (!Active()) return;
    const std::string moment = Moment();
    // The deal, a pop-up's life and a refusal's words are written for as
    // long as they last.
    const bool lasting = open_ == "deal" || open_ == "refused" || open_.rfind("achievement-", 0) == 0;
    if (framesLeft_ > 0 && lasting && moment == open_) framesLeft_ = kFramesPerMoment;
    if (framesLeft_ > 0 && --framesLeft_ == 0) plat::softgpu::SetFrameCaptureFolder("");
    if (framesLeft_ > 0) return;
    if (moment.empty() || taken_.find("|" + moment + "|") != std::string::npos) return;
    taken_ += "|" + moment + "|";
    open_ = moment;
    const std::string folder = folder_ + moment;
    if (!IsFolder(folder_)) (void)CreateFolder(folder_);
    if (!IsFolder(folder)) (void)CreateFolder(folder);
    plat::softgpu::SetFrameCaptureFolder(folder);
    framesLeft_ = kFramesPerMoment;
}
