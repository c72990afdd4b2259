/*
 * Drives the client's connecting screen from the multiplayer manager's session. Each Update
 * refreshes the host address, a status text for the session state and, while a join is under way,
 * a bar showing how much of the current attempt's interval has passed. Retry joins the stored host
 * address and port again; Cancel leaves the session and pops. While entered, the state subscribes
 * to LOBBY_WELCOME and pushes the lobby when that message arrives with this screen on top.
 */
#include "stateConnecting.h"

#include "UIButton.h"
#include "UIFrame.h"
#include "UILabel.h"
#include "UIProgressBar.h"
#include "UITheme.h"
#include "mgrGameflow.h"
#include "mgrMultiplayer.h"
#include "qz7falcon.h"
#include "qz7netadmin.h"

#include <algorithm>

namespace {
constexpr int32_t kFrameWidth = 500, kFrameHeight = 260;

// The join attempt under way and how long it has waited, while connecting.
bool JoinProgress(int32_t& attempt, uint32_t& waited)
{
    // Fails unless the session is connecting and its first peer, read as the host, has an admin
    // object.
    if (!Multiplayer) return false;
    TQZFalcon* falcon = Multiplayer->GetFalcon();
    if (falcon->State() != FS_CLIENT_CONNECTING) return false;
    std::shared_ptr<TQZPeer> host = falcon->Peers().First();
    if (!host || !host->Admin()) return false;
    attempt = host->Admin()->JoinAttempts();
    // What is left of this attempt, less the attempts still to come.
    const int64_t left = int64_t(host->Admin()->GetConnectTimeRemaining()) -
                         int64_t(kJoinAttempts - attempt) * int64_t(kJoinInterval);
    // The remaining connect time covers every attempt still to come, so subtracting those attempts
    // leaves this attempt's share. If kJoinAttempts were 3 and kJoinInterval 5000, then on attempt
    // 2 with 7000 left, left = 2000 and waited = 3000. The clamp keeps waited within
    // 0..kJoinInterval.
    waited = uint32_t(std::clamp<int64_t>(int64_t(kJoinInterval) - left, 0, kJoinInterval));
    return true;
}
}  // namespace

std::string ConnectionStateText(int32_t state)
{
    static const char* const texts[] = {"Disconnected", "Listening (Host)", "Connected (Host)", "Connecting",
                                        "Connected",    "Searching (Host)", "Searching (Outbound)"};
    // Indexed directly by the state value, so the order of the texts must follow the session state
    // values 0..6. Any other value gives an empty string.
    return state >= 0 && state <= 6 ? texts[state] : std::string();
}

TConnectingGUI::TConnectingGUI(TState* owner, TGUIWindow* layout) : TStateGUI(owner, layout)
{
    frame_ = MakeUIFrame("Attempting to Connect...", TQZRect{0, 0, kFrameWidth, kFrameHeight}, this);
    const std::string address = Multiplayer ? Multiplayer->HostAddress() : std::string();
    address_ = MakeUILabel(address, TQZRect{20, 40, kFrameWidth - 20, 70}, frame_, 0xFFFFFFFF, UIFONT_BUTTON);
    address_->centreHorizontal = true;
    status_ = MakeUILabel("", TQZRect{20, 75, kFrameWidth - 20, 105}, frame_, 0xFFFFFF00, UIFONT_BUTTON);
    status_->centreHorizontal = true;
    bar_ = MakeUIProgressBar(TQZRect{20, 120, kFrameWidth - 20, 150}, frame_, 0);
    // One bar covers one join attempt's interval, not the whole connection.
    bar_->max = int32_t(kJoinInterval);
    bar_->SetVisible(false);
    retry_ = NewWindow<TUIButton>("Retry", TQZRect{40, 190, 230, 235}, frame_, CONNCMD_RETRY);
    TUIButton* cancel = NewWindow<TUIButton>("Cancel", TQZRect{270, 190, 460, 235}, frame_, GUICMD_BACK);
    Arrange();
    ChangeFocus(cancel);
}

bool TConnectingGUI::Arrange()
{
    TStateGUI::Arrange();
    const int32_t x = (GetWidth() - kFrameWidth) / 2, y = (GetHeight() - kFrameHeight) / 2;
    frame_->SetRect({x, y, x + kFrameWidth, y + kFrameHeight});
    return false;
}

void TConnectingGUI::Refresh()
{
    // With no multiplayer manager, the screen reads as disconnected.
    const int32_t state = Multiplayer ? int32_t(Multiplayer->GetFalcon()->State()) : int32_t(FS_DISCONNECTED);
    status_->SetCaption(ConnectionStateText(state));
    if (Multiplayer) address_->SetCaption(Multiplayer->HostAddress());
    int32_t attempt = 0;
    uint32_t waited = 0;
    if (state == FS_CLIENT_CONNECTING && JoinProgress(attempt, waited)) {
        bar_->max = int32_t(kJoinInterval);
        bar_->position = int32_t(waited);
        bar_->caption = "Attempt " + std::to_string(attempt);
        bar_->SetVisible(true);
        retry_->SetVisible(false);
        return;
    }
    bar_->SetVisible(false);
    // Retry shows only when the session is neither connected nor connecting. When the session is
    // connecting but JoinProgress fails, both the bar and Retry stay hidden.
    retry_->SetVisible(state != FS_CLIENT_CONNECTED && state != FS_CLIENT_CONNECTING);
}

// ---------------------------------------------------------------- state

void TStateConnecting::CreateGUI()
{
    MakeWindow<TConnectingGUI>();
}

void TStateConnecting::Enter(TState* previous, int32_t param)
{
    TState::Enter(previous, param);
    // subscribed_ pairs the subscribe with the unsubscribe in Leave, so entering again does not
    // subscribe twice.
    if (Gameflow && !subscribed_) {
        Gameflow->Subscribe("LOBBY_WELCOME", MakeMethod<&TStateConnecting::OnWelcome>(this));
        subscribed_ = true;
    }
}

void TStateConnecting::Leave(TState* next)
{
    TState::Leave(next);
    if (Gameflow && subscribed_) Gameflow->Unsubscribe("LOBBY_WELCOME", MakeMethod<&TStateConnecting::OnWelcome>(this));
    subscribed_ = false;
}

// The Current check ignores a welcome that arrives while another screen is above this one.
void TStateConnecting::OnWelcome(TQZClass*)
{
    // The lobby takes this screen's place.
    // A screen not in this build is refused and logged inside.
    if (StateEngine && StateEngine->Current() == this) (void)StateEngine->PushById(STATE_LOBBY, false);
}

void TStateConnecting::Update()
{
    TState::Update();
    if (auto* w = dynamic_cast<TConnectingGUI*>(Window())) w->Refresh();
    // The bar moves while a join is under way.
    if (Multiplayer && Multiplayer->GetFalcon()->State() == FS_CLIENT_CONNECTING) UIRequestFrames();
}

void TStateConnecting::HandleEvent(int32_t command)
{
    switch (command) {
    case CONNCMD_RETRY:
        // Nothing happens when no host address has been stored.
        if (Multiplayer && !Multiplayer->HostAddress().empty())
            Multiplayer->JoinHost(Multiplayer->HostAddress(), Multiplayer->HostPort());
        break;
    case GUICMD_BACK:
        // The session is left before the pop, so Cancel abandons any join still in flight.
        if (Multiplayer) Multiplayer->Leave(false);
        if (StateEngine) StateEngine->PopState();
        break;
    default: break;
    }
}
