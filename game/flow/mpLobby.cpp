/*
 * Runs the pre-game lobby through the multiplayer manager: seat moves, ready flags and the start
 * of the game. The host changes the session's seating and ready flags itself and fires
 * "LOBBY_CHANGED", while a client only sends lobby messages under GAMEMSG_LOBBY, which the host's
 * OnMessage applies. Open must come before any message, since it registers OnMessage, and Close,
 * which the destructor also runs, removes it.
 */
#include "mpLobby.h"

#include "coreGameDiagnostics.h"
#include "mgrGameflow.h"
#include "mgrMultiplayer.h"
#include "mgrSession.h"
#include "qz7netparty.h"

// Packs kind, party id and value as three little-endian 32-bit words, 12 bytes in all: a value of
// 3 becomes 03 00 00 00, and -1 becomes FF FF FF FF.
std::vector<uint8_t> PackLobbyMessage(int32_t kind, int32_t partyId, int32_t value)
{
    std::vector<uint8_t> body;
    for (int32_t v : {kind, partyId, value})
        for (int i = 0; i < 4; ++i) body.push_back(uint8_t(uint32_t(v) >> (8 * i)));
    return body;
}

namespace {
// The caller must have checked that 4 bytes are present from offset at.
int32_t ReadI32(const std::vector<uint8_t>& b, size_t at)
{
    uint32_t v = 0;
    for (size_t i = 0; i < 4; ++i) v |= uint32_t(b[at + i]) << (8 * i);
    return int32_t(v);
}

void LobbyChanged()
{
    if (Gameflow) Gameflow->Trigger("LOBBY_CHANGED", nullptr);
}
}  // namespace

TMPLobby::~TMPLobby() { Close(); }

void TMPLobby::Open()
{
    if (open_ || !Multiplayer) return;
    Multiplayer->Handlers().Register(GAMEMSG_LOBBY, MakeMethod<&TMPLobby::OnMessage>(this));
    open_ = true;
    if (Multiplayer->IsHost()) {
        AdminLog("Opening party");
        // Only the host opens the party to joins; on a client, Open only starts listening.
        Multiplayer->Party()->SetPartyState(PARTY_OPEN);
    }
}

void TMPLobby::Close()
{
    if (!open_ || !Multiplayer) return;
    Multiplayer->Handlers().Unregister(GAMEMSG_LOBBY, MakeMethod<&TMPLobby::OnMessage>(this));
    open_ = false;
}

bool TMPLobby::MoveToSeat(TSeat from, TSeat to)
{
    if (!Session || !IsSeat(from) || !IsSeat(to)) return false;
    TSessionPlayers& players = Session->Players();
    // A seat held by another person is theirs; only a computer gives way.
    if (from != to && !players.GetPlayer(to)->IsAI()) return false;
    // When from equals to, the swap changes nothing, but the call still succeeds and calls
    // SetViewSeat.
    players.SwapPlayers(from, to);
    if (Gameflow) Gameflow->SetViewSeat();
    return true;
}

void TMPLobby::TakeSeat(TSeat seat)
{
    if (!Multiplayer || !Session) return;
    // A client changes nothing itself; the host decides whether the move happens.
    if (!Multiplayer->IsHost()) {
        AdminLog("Player " + std::to_string(Multiplayer->GetLocalPartyID()) + ": sending seat request to host");
        Multiplayer->SendToHost(
            PrependMessageID(GAMEMSG_LOBBY, PackLobbyMessage(LOBBY_SEAT_REQUEST, Multiplayer->GetLocalPartyID(), seat)));
        return;
    }
    if (MoveToSeat(Session->LocalSeat(), seat)) LobbyChanged();
}

bool TMPLobby::LocalReady()
{
    if (!Session) return false;
    const TSessionPlayer* local = Session->Players().LocalPlayer();
    return local && local->Continued();
}

void TMPLobby::ToggleReady()
{
    if (!Multiplayer || !Session) return;
    TSessionPlayer* local = Session->Players().LocalPlayer();
    if (!local) return;
    if (Multiplayer->IsHost()) {
        local->SetContinue(!local->Continued());
        LobbyChanged();
        return;
    }
    // The value sent is the wanted new state, 1 for ready and 0 for not ready. The host sets it as
    // given instead of toggling, so a repeated message cannot flip it back.
    Multiplayer->SendToHost(PrependMessageID(
        GAMEMSG_LOBBY, PackLobbyMessage(LOBBY_READY, Multiplayer->GetLocalPartyID(), local->Continued() ? 0 : 1)));
}

bool TMPLobby::CanStart()
{
    if (!Session) return false;
    const TSessionPlayers& players = Session->Players();
    // Example: seat 1 a ready human, seat 2 a human not ready, seats 3 and 4 computers gives
    // false. Computer seats never hold the start back.
    if (players.CountHumans() < 2) return false;
    for (TSeat s = 1; s <= 4; ++s)
        if (!players.GetPlayer(s)->IsAI() && !players.GetPlayer(s)->Continued()) return false;
    return true;
}

bool TMPLobby::StartGame()
{
    if (!Multiplayer || !Multiplayer->IsHost() || !CanStart()) return false;
    // Held-back lobby changes go out before the start message, so members have the final seating.
    Multiplayer->FlushLobbyUpdate();
    AdminLog("Sending game start");
    Multiplayer->SendToPeers(PrependMessageID(GAMEMSG_LOBBY, PackLobbyMessage(LOBBY_GAME_START, 1, 1)));
    // Nobody new joins a game in progress; a member that drops keeps its place.
    Multiplayer->Party()->SetPartyState(PARTY_CLOSED);
    if (Gameflow) {
        Gameflow->NewGame(false);
        Gameflow->Trigger("GAME_STARTED", nullptr);
    }
    return true;
}

void TMPLobby::OnMessage(uint8_t sender, const std::vector<uint8_t>& body)
{
    // The party id packed at offset 4 is never read: the sender passed with the message decides
    // whose seat or flag changes.
    if (!Multiplayer || !Session || body.size() < kLobbyMessageSize) return;
    const int32_t kind = ReadI32(body, 0);
    const int32_t value = ReadI32(body, 8);
    const bool host = Multiplayer->IsHost();
    TSeat from = 0;
    const bool seated = Session->Players().FindSeatByPartyID(sender, from);
    // A member's requests may come as fast as the host takes them: their
    // lines, and the refusals, are held to a few a second.
    const std::string party = "party " + std::to_string(sender);
    switch (kind) {
    case LOBBY_SEAT_REQUEST:
        Multiplayer->LogRepeated("seat request", party,
                                 "Seat request: PartyID " + std::to_string(sender) + " wants seat " +
                                     std::to_string(value));
        // Every machine logs the request, but only the host acts on it. A request from an unseated
        // sender, or for a seat outside 1 to 4, is refused with a throttled log line.
        if (!host) break;
        if (seated && value >= 1 && value <= 4 && MoveToSeat(from, TSeat(value))) LobbyChanged();
        else
            Multiplayer->LogRepeated("seat refused", party,
                                     "Refused the seat request of #" + std::to_string(sender) + ": seat " +
                                         std::to_string(value) + (seated ? " is not free" : "; it holds no seat"));
        break;
    case LOBBY_READY:
        Multiplayer->LogRepeated("ready", party, "Received ReadyUp from PartyiD " + std::to_string(sender));
        if (host && seated) {
            // Any value other than 1 clears the flag.
            Session->Players().GetPlayer(from)->SetContinue(value == 1);
            LobbyChanged();
        }
        break;
    case LOBBY_GAME_START:
        // Only a client acts on the start, and only from party 1, which on a client is the host.
        if (host || sender != 1) break;
        Multiplayer->Party()->SetPartyState(PARTY_CLOSED);
        if (Gameflow) {
            Gameflow->NewGame(false);
            Gameflow->Trigger("GAME_STARTED", nullptr);
        }
        break;
    default: break;
    }
}
