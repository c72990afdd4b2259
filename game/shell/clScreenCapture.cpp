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

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {
// The redraw that follows paints the moment's frame; the next one is kept too,
// in case a window system paints later.
constexpr int32_t kFramesPerMoment = 2;

// The id of an achievement pop-up on the screen, from the first frame of its
// slide in to the last of its fade, or only at rest in full view (after it
// has slid in); 0 for none.
int32_t PopupShown(TGUIWindow* w, bool wholeLife)
{
    if (!w || !w->IsVisible()) return 0;
    if (auto* a = dynamic_cast<TUIAchievement*>(w);
        a && a->Popup() && (wholeLife ? a->Phase() >= 1 && a->Phase() <= 5 : a->Phase() == 3))
        return a->AchievementId();
    for (int32_t i = 1; i <= w->ChildCount(); ++i)
        if (const int32_t id = PopupShown(w->GetChild(i), wholeLife)) return id;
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

std::vector<std::string> TScreenCapture::Moments(bool popupLife)
{
    std::vector<std::string> moments;
    if (!StateEngine || !Session || !StateEngine->Current()) return moments;
    const TState* current = StateEngine->Current();
    const TSession& s = *Session;
    // A result screen the computer continues from at once is up a frame or
    // two: it goes before what lasts.
    if (StateEngine->CurrentId() == STATE_HANDWIN && current->TimeInState() > 0) moments.push_back("handwon");
    if (StateEngine->CurrentId() == STATE_GAMEWIN && current->TimeInState() > 0) moments.push_back("gamewon");
    if (const int32_t id = PopupShown(StateEngine->RootWindow(), popupLife))
        moments.push_back("achievement-" + std::to_string(id));
    // Words in the prompt line: the player's move was refused.
    if (auto* table = dynamic_cast<const TStateTable*>(current))
        if (const TUIGameBoard* board = table->Board(); board && board->Prompt() && !board->Prompt()->Note().empty())
            moments.push_back("refused");
    switch (StateEngine->CurrentId()) {
    case STATE_DEALING: moments.push_back("deal"); break;
    case STATE_BIDDING: {
        // Three seats have spoken (a pass counts) and the fourth is to.
        int32_t spoken = 0;
        for (TSeat seat = 1; seat <= 4; ++seat) spoken += s.Bidding().GetBid(seat).count != BID_NOT_YET.count;
        if (spoken >= 3 && !s.Bidding().IsComplete()) moments.push_back("auction");
        break;
    }
    case STATE_GAME: {
        if (s.Status() != STATUS_PLAYING) break;
        if (GatheredToTheTop(current)) moments.push_back("gathered-top");
        // A trick half played, as its second card lands (its flight is drawn).
        if (s.Tricks().Current() >= 3 && s.Tricks().CardsPlayed() == 2) moments.push_back("midtrick");
        // The table waiting for the player's card.
        const bool waiting = TStateTable::LocalHumanSeat(s.Tricks().SeatToPlay()) && !s.Tricks().TrickComplete() &&
                             !s.MoveInProgress() && current->TimeInState() > 500;
        if (waiting) moments.push_back("playing");
        break;
    }
    default: break;
    }
    return moments;
}

std::string TScreenCapture::Moment()
{
    const std::vector<std::string> moments = Moments(false);
    return moments.empty() ? std::string() : moments.front();
}

void TScreenCapture::FrameDone()
{
    if (!Active()) return;
    const std::vector<std::string> moments = Moments(firstPopup_.empty() || open_ == firstPopup_);
    // The deal, the first pop-up's life and a refusal's words are written
    // for as long as they last, whatever else comes meanwhile (later
    // pop-ups at rest only: a result screen at a game's end, up a frame or
    // two, must not wait behind them).
    const bool lasting = open_ == "deal" || open_ == "refused" || open_ == firstPopup_;
    const bool holds = std::find(moments.begin(), moments.end(), open_) != moments.end();
    if (framesLeft_ > 0 && lasting && holds) framesLeft_ = kFramesPerMoment;
    if (framesLeft_ > 0 && --framesLeft_ == 0) plat::softgpu::SetFrameCaptureFolder("");
    if (framesLeft_ > 0) return;
    const auto fresh = std::find_if(moments.begin(), moments.end(), [&](const std::string& m) {
        return taken_.find("|" + m + "|") == std::string::npos;
    });
    if (fresh == moments.end()) return;
    const std::string moment = *fresh;
    if (firstPopup_.empty() && moment.rfind("achievement-", 0) == 0) firstPopup_ = moment;
    taken_ += "|" + moment + "|";
    open_ = moment;
    const std::string folder = folder_ + moment;
    if (!IsFolder(folder_)) (void)CreateFolder(folder_);
    if (!IsFolder(folder)) (void)CreateFolder(folder);
    plat::softgpu::SetFrameCaptureFolder(folder);
    framesLeft_ = kFramesPerMoment;
}
