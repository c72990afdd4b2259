/*
 * Runs the networked game: one side hosts a party of up to four, the others join it, and every
 * move, chat line and copy of the session passes through here. The network session object is built
 * lazily by GetFalcon on first use, which also wires its log, state and party callbacks back into
 * this manager. Outgoing messages go to the host, to every answered peer or to one party member;
 * incoming ones are checked for the sender's role and rate before their handler runs. Process must
 * be called once a frame to pump the network, send a deferred lobby update and write the log lines
 * queued from other threads. isMultiplayer_ gates receiving, and Leave undoes what Host or
 * JoinHost set up.
 */
#include "mgrMultiplayer.h"

#include "coreGameDiagnostics.h"
#include "mgrGameflow.h"
#include "mgrSession.h"
#include "mgrSettings.h"
#include "sessionActions.h"
#include "mgrSteam.h"
#include "mpPeer.h"
#include "qz7kvdata.h"
#include "qz7memory.h"
#include "qz7netparty.h"
#include "qz7netudp.h"

#include <algorithm>

// The registered manager; the destructor clears it only while it still points at the instance
// being destroyed.
TMultiplayer* Multiplayer = nullptr;

void RegisterMultiplayerManager()
{
    RegisterManagerClass<TMultiplayer, &Multiplayer>(
        MGR_MULTIPLAYER, DomainBit(MGR_GAMEFLOW) | DomainBit(MGR_SESSION) | DomainBit(MGR_SETTINGS), "Multiplayer");
}

namespace {
// Key under which the host's misère setting travels in the session tree; a client that finds it
// absent gets no host setting (nullopt) rather than false.
constexpr const char* kMisereKey = "variation_misere";

void TriggerText(const std::string& name, const std::string& text)
{
    // The wrapper is handed to the flow, which frees it after the handlers; with no flow the text
    // is dropped.
    if (Gameflow) Gameflow->Trigger(name, std::make_unique<TEventStringWrapper>(text));
}

void TriggerEvent(const std::string& name, TQZClass* payload = nullptr)
{
    // The payload stays the caller's, so handlers must not keep the pointer past the call
    // (ShowChat passes a stack copy).
    if (Gameflow) Gameflow->Trigger(name, payload);
}
}  // namespace

// ---------------------------------------------------------------- records

std::vector<uint8_t> PackChatLine(TSeat seat, const std::string& text, const std::string& name)
{
    // Record layout is seat byte, chat text, sender name; both strings are cut to their maxima
    // before writing, so a record never carries more than a receiver would keep.
    TQZBytesStream stream;
    WriteStreamByte(stream, seat);
    WriteStreamString(stream, text.substr(0, kChatTextMax));
    WriteStreamString(stream, name.substr(0, kIdentityTextMax));
    return stream.Bytes();
}

bool UnpackChatLine(const std::vector<uint8_t>& body, TMPChatLine& line)
{
    // A body cut short makes the stream throw EQZReadError, reported as false; fields read before
    // the throw stay written in line.
    TQZBytesStream stream(body);
    try {
        line.seat = ReadStreamByte(stream);
        line.text = ReadStreamString(stream);
        line.name = ReadStreamString(stream);
    } catch (const EQZReadError&) {
        return false;
    }
    // Cut again on the receiving side because the lengths come from the sender.
    line.text = line.text.substr(0, kChatTextMax);
    line.name = line.name.substr(0, kIdentityTextMax);
    return true;
}

std::vector<uint8_t> PackLobbyWelcome(const std::string& lobby)
{
    // A fixed-size, zero-filled body: byte 0 is the name length, the name follows, and the rest
    // stays zero; kLobbyWelcomeSize must be at least kLobbyNameMax + 1 for the copy to fit.
    std::vector<uint8_t> body(kLobbyWelcomeSize, 0);
    const size_t n = std::min(lobby.size(), kLobbyNameMax);
    body[0] = uint8_t(n);
    std::copy(lobby.begin(), lobby.begin() + ptrdiff_t(n), body.begin() + 1);
    return body;
}

std::string UnpackLobbyWelcome(const std::vector<uint8_t>& body)
{
    // For example a body {5, 'a', 'b'} gives n = min(5, kLobbyNameMax, 2) = 2 and the name "ab";
    // an empty body gives an empty name.
    if (body.empty()) return std::string();
    // The length byte is the sender's word: never more than is there.
    const size_t n = std::min({size_t(body[0]), kLobbyNameMax, body.size() - 1});
    return std::string(body.begin() + 1, body.begin() + 1 + ptrdiff_t(n));
}

// ---------------------------------------------------------------- set-up

TMultiplayer::~TMultiplayer()
{
    // The callbacks that point at this object are detached first, so nothing from the network can
    // call into it while Leave closes the session below; Party() cannot build a new session here
    // because falcon_ exists.
    if (falcon_) {
        falcon_->SetLogCallback(nullptr, nullptr);
        falcon_->SetOnStateChange(nullptr, nullptr);
        Party()->SetOnChange(nullptr, nullptr);
    }
    Leave(false);
    // The game receiver is cleared before the session is destroyed so no message reaches Receive
    // on a dying object.
    if (falcon_) SetGameReceiver(falcon_.get(), nullptr);
    falcon_.reset();
    if (&MultiplayerLink() == this) SetMultiplayerLink(nullptr);
    if (Multiplayer == this) Multiplayer = nullptr;
}

// Only the link is set here; the network session is created on the first GetFalcon.
void TMultiplayer::Initialize() { SetMultiplayerLink(this); }

TQZFalcon* TMultiplayer::GetFalcon()
{
    // Every path into the network (Party, SetLocalIdentity, Host, JoinHost) goes through here, so
    // the first of them builds the session.
    if (!falcon_) Init();
    return falcon_.get();
}

TQZPartyService* TMultiplayer::Party() { return GetFalcon()->GetPartyService(); }

void TMultiplayer::Init()
{
    AdminLog("INITIALIZING MULTIPLAYER");
    // The thread that builds the session is taken as the main thread; OnLog writes directly only
    // on it.
    mainThread_ = std::this_thread::get_id();
    falcon_ = std::make_unique<TQZFalcon>(kMultiplayerSessionId, std::move(thread_));
    isMultiplayer_ = false;
    lobbyName_.clear();
    // Help, chat and refusals get handlers here; welcome and session updates are handled in
    // Receive itself, and other ids come through RegisterHandler.
    handlers_.Clear();
    falcon_->Peers().SetPeerClass(&TMPPeer::Make);
    SetGameReceiver(falcon_.get(), [this](TMPPeer& peer, const std::vector<uint8_t>& m) { Receive(peer, m); });
    falcon_->SetLogCallback(&TMultiplayer::OnLog, this);
    falcon_->SetOnStateChange(&TMultiplayer::OnStateChange, this);
    TQZPartyService* party = falcon_->GetPartyService();
    party->SetOnChange(&TMultiplayer::OnPartyChange, this);
    (void)party->SetMaxPartySize(4);  // refused only for sizes below one
    handlers_.Register(GAMEMSG_HELP, MakeMethod<&TMultiplayer::OnHelp>(this));
    handlers_.Register(GAMEMSG_CHAT, MakeMethod<&TMultiplayer::OnChat>(this));
    handlers_.Register(GAMEMSG_ACTION_REFUSED, MakeMethod<&TMultiplayer::OnRefused>(this));
    SetMultiplayerLink(this);
    // Lets the governor decode actions arriving as bytes.
    if (Session) Session->Governor().RegisterHandlers(DecodeGovernAction);
    AdminLog("MULTIPLAYER INITIALIZED!");
}

void TMultiplayer::OnLog(void* user, const std::string& line)
{
    auto* self = static_cast<TMultiplayer*>(user);
    // Lines from the network thread are queued under the lock and written by FlushLog on the next
    // Process, so AdminLog is only called from the main thread.
    if (std::this_thread::get_id() == self->mainThread_) {
        AdminLog(line);
        return;
    }
    std::lock_guard<std::mutex> guard(self->logLock_);
    self->pendingLog_.push_back(line);
}

void TMultiplayer::FlushLog()
{
    std::vector<std::string> lines;
    {
        std::lock_guard<std::mutex> guard(logLock_);
        // The queue is swapped out under the lock so AdminLog runs without holding it; lines added
        // meanwhile wait for the next flush.
        lines.swap(pendingLog_);
    }
    for (const auto& line : lines) AdminLog(line);
}

void TMultiplayer::Process()
{
    if (!falcon_) return;
    // The network is pumped first, so messages and callbacks of this frame (which may mark a lobby
    // update due) are seen before the deferred update is checked.
    falcon_->Process();
    // A deferred lobby update goes out on the first frame at least kLobbyUpdateInterval after the
    // last one sent, and only while hosting.
    if (updateDue_ && IsHost() && NetTimeDiff(GetNetTime(), lastUpdate_) >= int32_t(kLobbyUpdateInterval))
        SendLobbyUpdate();
    throttle_.Flush(GetNetTime(), [](const std::string& line) { AdminLog(line); });
    FlushLog();
}

void TMultiplayer::LogRepeated(const std::string& kind, const std::string& source, const std::string& line)
{
    // Repeats are throttled per kind and source, so one noisy member does not hide another's
    // lines.
    throttle_.Repeated(kind, source, line, GetNetTime(), [](const std::string& l) { AdminLog(l); });
}

void TMultiplayer::LogRefusal(int32_t partyId, const std::string& line)
{
    LogRepeated("refused", "party " + std::to_string(partyId), line);
}

void TMultiplayer::SetLocalIdentity()
{
    // The name comes from the session's local player when there is one, else from LocalPlayerName.
    TSessionPlayer* local = Session ? Session->Players().LocalPlayer() : nullptr;
    TQZIdentity identity;
    identity.name = local ? local->Name() : LocalPlayerName();
    AdminLog("Setting LocalIdentity to \"" + identity.name + "\"");
    // The identity outlives a game (a new game gives the local player a new
    // one), so a player who comes back is known as the one who left; and it
    // is drawn from the system's randomness, not the game's (seeded) one.
    if (localGuid_ == TPlayerGUID{}) localGuid_ = MakeIdentity(identity.name).guid;
    identity.guid = localGuid_;
    GetFalcon()->SetIdentity(identity);
}

void TMultiplayer::JoinHost(const std::string& address, uint16_t port)
{
    SetLocalIdentity();
    GetFalcon()->SetPort(port);
    // The address is clamped before it is stored and before Open uses it.
    hostAddress_ = ClampNetAddress(address);
    hostPort_ = port;
    // Reset so that only a disconnect after this join has connected counts as a lost host in
    // SessionStateChanged.
    wasConnected_ = false;
    // A failed Open is only logged; the governor still gives up authority and multiplayer turns
    // on, and Leave is what undoes both.
    if (int32_t result = falcon_->Open(ClampNetAddress(address)); result != QZRES_OK)
        WriteLog("Unable to open the session to " + hostAddress_ + ": " + ResultText(result));
    if (Session) Session->Governor().SetAuthority(false);
    SetIsMultiplayer(true);
}

bool TMultiplayer::Host(uint16_t port, const std::string& lobbyName)
{
    SetLocalIdentity();
    GetFalcon()->SetPort(port);
    // A failed Host returns before any state is changed.
    if (falcon_->Host() != 0) return false;
    lobbyName_ = lobbyName.substr(0, kLobbyNameMax);
    if (Session) Session->Governor().SetAuthority(true);
    Party()->SetPartyState(PARTY_OPEN);
    // Lobby changes made on the host are sent to the clients through OnLobbyChanged; Leave removes
    // this subscription.
    if (Gameflow) Gameflow->Subscribe("LOBBY_CHANGED", MakeMethod<&TMultiplayer::OnLobbyChanged>(this));
    SetIsMultiplayer(true);
    return true;
}

uint16_t TMultiplayer::LocalPort() const
{
    if (!falcon_) return 0;
    // With a UDP thread the port actually bound is given; otherwise the port that was set.
    if (auto* udp = dynamic_cast<TQZUdpNetworkThread*>(falcon_->Thread())) return udp->LocalPort();
    return falcon_->Port();
}

void TMultiplayer::Leave(bool backToMenu)
{
    // Nothing but the Steam lobby is touched unless a session exists and multiplayer is on.
    if (falcon_ && isMultiplayer_) {
        // Turned off before Close so Receive drops anything that arrives while the session closes.
        SetIsMultiplayer(false);
        falcon_->Close();
        if (Session) {
            // Back to a local game: the governor decides moves itself again and the host's misère
            // setting no longer applies.
            Session->Governor().SetAuthority(true);
            Session->SetHostMisere(std::nullopt);
        }
        if (Gameflow) Gameflow->Unsubscribe("LOBBY_CHANGED", MakeMethod<&TMultiplayer::OnLobbyChanged>(this));
        // A deferred lobby update and members waiting for a seat belong to the closed session.
        updateDue_ = false;
        waiting_.clear();
        if (backToMenu && Gameflow) Gameflow->ResetForNewGame();
    }
    // Left on every call, even when no network game was on.
    if (SteamManager) SteamManager->LeaveLobby();
}

void TMultiplayer::SetIsMultiplayer(bool value)
{
    AdminLog(std::string("TMultiplayer.SetIsMultiplayer(Value=") + (value ? "true" : "false") + ")");
    isMultiplayer_ = value;
}

// False whenever multiplayer is off, even if the session was opened as a host.
bool TMultiplayer::IsHost() const { return isMultiplayer_ && falcon_ && falcon_->IsHost(); }

uint8_t TMultiplayer::GetLocalPartyID()
{
    // Outside multiplayer the local player is id 1, the id SenderOf and OnPlayerLeftParty treat as
    // the host.
    if (!isMultiplayer_) return 1;
    return Party()->LocalPartyId();
}

// ---------------------------------------------------------------- sending

void TMultiplayer::Send(TMPPeer& peer, const std::vector<uint8_t>& message)
{
    // Traffic is counted before the peer sends, whatever the peer does with it.
    ++traffic_.messagesSent;
    traffic_.bytesSent += int64_t(message.size());
    peer.Send(message);
}

void TMultiplayer::SendToPeers(const std::vector<uint8_t>& message)
{
    if (!falcon_) return;
    for (const auto& peer : falcon_->Peers().ConnectedPeers()) {
        // Only peers whose handshake is done are sent to; peers that are not TMPPeer are skipped
        // by the cast.
        if (!peer->Answered()) continue;
        if (auto* p = dynamic_cast<TMPPeer*>(peer.get())) Send(*p, message);
    }
}

void TMultiplayer::SendToHost(const std::vector<uint8_t>& message)
{
    if (!falcon_) return;
    // On the host there is no host to send to, and the null pointer makes the cast fail so nothing
    // is sent; on a client the first peer is the host.
    std::shared_ptr<TQZPeer> host = IsHost() ? nullptr : falcon_->Peers().First();
    if (auto* p = dynamic_cast<TMPPeer*>(host.get())) Send(*p, message);
}

void TMultiplayer::SubmitAction(const TGovernAction& action)
{
    AdminLog("Submitting " + ActionTypeName(action.Type()) + " action to host");
    SendToHost(PrependMessageID(GAMEMSG_ACTION_SUBMITTED, action.SaveTo()));
}

void TMultiplayer::BroadcastAction(const TGovernAction& action)
{
    AdminLog("Sending " + ActionTypeName(action.Type()) + " action to other players");
    SendToPeers(PrependMessageID(GAMEMSG_ACTION_BROADCAST, action.SaveTo()));
}

void TMultiplayer::SendToHost(int32_t messageId, const std::vector<uint8_t>& bytes)
{
    SendToHost(PrependMessageID(messageId, bytes));
}

void TMultiplayer::Broadcast(int32_t messageId, const std::vector<uint8_t>& bytes)
{
    SendToPeers(PrependMessageID(messageId, bytes));
}

void TMultiplayer::SendToPlayer(int32_t partyId, int32_t messageId, const std::vector<uint8_t>& bytes)
{
    // Party ids fit in one byte and 0 is never a member, so anything outside 1 to 255 is dropped;
    // an id with no peer sends nothing.
    if (!falcon_ || partyId <= 0 || partyId > 255) return;
    std::shared_ptr<TQZPeer> peer = Party()->GetMemberPeer(uint8_t(partyId));
    if (auto* p = dynamic_cast<TMPPeer*>(peer.get())) Send(*p, PrependMessageID(messageId, bytes));
}

void TMultiplayer::RegisterHandler(int32_t messageId, THandler handler)
{
    // The table calls with (party id, body); the stored handler takes them the other way round.
    handlers_.Register(messageId, [handler](uint8_t partyId, const std::vector<uint8_t>& body) { handler(body, partyId); });
}

void TMultiplayer::SendAction(const std::string& text, const std::string& name, TSeat seat)
{
    if (!isMultiplayer_) return;
    const std::vector<uint8_t> message = PrependMessageID(GAMEMSG_CHAT, PackChatLine(seat, text, name));
    // Peers do not send a line back to its sender, so the host shows its own local line here; a
    // relayed client line is not local and OnChat shows it instead. A client sends to the host and
    // shows its line when the host relays it back.
    if (IsHost()) {
        if (Session && seat == Session->LocalSeat()) {
            TMPChatLine line;
            line.seat = seat;
            line.text = text.substr(0, kChatTextMax);
            line.name = name;
            ShowChat(line);
        }
        SendToPeers(message);
    } else {
        SendToHost(message);
    }
}

void TMultiplayer::SendSessionUpdate(uint8_t toPartyId)
{
    if (!Session) return;
    TQZKeyValue tree("samegameQar");
    Session->SaveTo(&tree);
    // What a client may offer follows the host's rules.
    tree.SetBool(kMisereKey, SettingBool("Variation.Misere"));
    const std::vector<uint8_t> bytes = tree.SaveToBytes();
    const std::vector<uint8_t> message = PrependMessageID(GAMEMSG_SESSION_UPDATE, bytes);
    // A non-zero id answers one member and leaves updateDue_ as it is, so a pending broadcast
    // still goes out.
    if (toPartyId != 0) {
        // The answer to a help: many members asking at once write a few
        // lines a second.
        LogRepeated("session to one", "party " + std::to_string(toPartyId),
                    "Sending session update size " + std::to_string(message.size()) + " to #" +
                        std::to_string(toPartyId) + ".");
        SendToPlayer(toPartyId, GAMEMSG_SESSION_UPDATE, bytes);
        return;
    }
    // A lobby flood sends a few of these a second: their lines are held to
    // a few as well.
    LogRepeated("session data", "all", "Generate session data.. size " + std::to_string(bytes.size()));
    LogRepeated("session to all", "all",
                "Sending session update size " + std::to_string(message.size()) + " to all clients.");
    // The broadcast carries the current session, which already holds every change that was
    // waiting.
    updateDue_ = false;  // this one carries the changes waiting
    SendToPeers(message);
}

void TMultiplayer::OnLobbyChanged(TQZClass*)
{
    // The changes of a flood of lobby messages go out together (Process).
    if (updateSent_ && NetTimeDiff(GetNetTime(), lastUpdate_) < int32_t(kLobbyUpdateInterval)) {
        updateDue_ = true;
        return;
    }
    SendLobbyUpdate();
}

void TMultiplayer::FlushLobbyUpdate()
{
    // Sends a pending update now, without waiting for the interval.
    if (updateDue_ && IsHost()) SendLobbyUpdate();
}

void TMultiplayer::SendLobbyUpdate()
{
    // Stamped before sending so OnLobbyChanged and Process measure from this update.
    lastUpdate_ = GetNetTime();
    updateSent_ = true;
    SendSessionUpdate();
}

// ---------------------------------------------------------------- receiving

uint8_t TMultiplayer::SenderOf(TQZPeer* peer)
{
    // 0 means no known sender and makes Accepts refuse the message.
    if (!falcon_ || !peer || !peer->IsConnected()) return 0;
    // A client talks only to the host, its first peer, which is party 1.
    if (!falcon_->IsHost()) return falcon_->Peers().First().get() == peer ? 1 : 0;
    for (const TQZPartyMember& m : Party()->Members())
        if (m.partyId != 1 && m.Present() && m.peer.lock().get() == peer) return m.partyId;
    return 0;
}

bool TMultiplayer::Accepts(int32_t id, uint8_t sender) const
{
    // Messages from unknown senders are refused whatever their id.
    if (sender == 0) return false;
    const bool host = IsHost();
    switch (id) {
    // The host's word: only a client takes it, and only from the host.
    case GAMEMSG_LOBBY_WELCOME:
    case GAMEMSG_SESSION_UPDATE:
    case GAMEMSG_ACTION_BROADCAST:
    case GAMEMSG_ACTION_REFUSED: return !host && sender == 1;
    // A client's requests: only the host takes them.
    case GAMEMSG_ACTION_SUBMITTED: return host;
    // The host takes chat from any member; a client only from the host, which relays every line.
    case GAMEMSG_CHAT: return host || sender == 1;
    // Its handler answers on the host and says it is ignored elsewhere.
    case GAMEMSG_HELP: return true;
    default: return true;  // the lobby checks roles itself; unknown ids find no handler
    }
}

void TMultiplayer::Receive(TMPPeer& peer, const std::vector<uint8_t>& message)
{
    int32_t id = 0;
    std::vector<uint8_t> body;
    // Traffic is counted even for messages dropped below.
    ++traffic_.messagesReceived;
    traffic_.bytesReceived += int64_t(message.size());
    // Nothing is handled outside multiplayer or when no message id can be split off.
    if (!isMultiplayer_ || !SplitMessageID(message, id, body)) return;
    const uint8_t sender = SenderOf(&peer);
    if (!Accepts(id, sender)) {
        LogRepeated("dropped " + std::to_string(id), peer.PlainAddress(),
                    "Dropped game message " + std::to_string(id) + " from party " + std::to_string(sender));
        return;
    }
    // The role check comes first, so a message refused by role never spends a token of its
    // sender's bucket.
    if (!WithinRate(id, sender)) return;
    if (id == GAMEMSG_LOBBY_WELCOME) ReceiveWelcome(body);
    else if (id == GAMEMSG_SESSION_UPDATE) ReceiveSessionUpdate(body);
    else handlers_.Dispatch(id, sender, body);
}

void TMultiplayer::ReceiveWelcome(const std::vector<uint8_t>& body)
{
    lobbyName_ = UnpackLobbyWelcome(body);
    AdminLog("Lobby welcome received! Lobby=" + lobbyName_);
    TriggerEvent("LOBBY_WELCOME");
}

void TMultiplayer::ReceiveSessionUpdate(const std::vector<uint8_t>& body)
{
    // A failed load of the tree or of the session is logged and leaves the rest of this method
    // undone.
    AdminLog("Receive session data... size " + std::to_string(body.size()));
    TQZKeyValue tree("savegameQar");
    if (!Session || !tree.LoadFromBytes(body) || !Session->LoadFrom(&tree)) {
        AdminLog("Session data refused");
        return;
    }
    // The host's copy names the host's own seat local: here only the seat
    // of this machine's player is.
    for (TSeat s = 1; s <= 4; ++s) {
        TSessionPlayer* p = Session->Players().GetPlayer(s);
        p->SetLocalControl(p->GUID() == localGuid_);
    }
    const std::string misere = tree.GetString(kMisereKey);
    // An empty string means the host sent no misère key, which becomes nullopt; otherwise its
    // boolean value is taken.
    Session->SetHostMisere(misere.empty() ? std::nullopt : std::optional<bool>(tree.GetBool(kMisereKey, false)));
    // The local seat may have changed, so the board's view seat is set again.
    if (Gameflow) Gameflow->SetViewSeat();
    // Only Host subscribes OnLobbyChanged, so on a client this event does not send the session
    // back.
    TriggerEvent("LOBBY_CHANGED");
}

bool TMultiplayer::WithinRate(int32_t id, uint8_t sender)
{
    // Help and chat have rates of their own (their handlers); the lobby's
    // requests count here, before the lobby reads them.
    if (id != GAMEMSG_LOBBY || !IsHost()) return true;
    if (TakeRequest(lobbies_, sender, kLobbyBurst, kLobbyRefill)) return true;
    const std::string n = std::to_string(sender);
    LogRepeated("lobby", "party " + n, "Dropped a lobby message from #" + n + ": too many");
    return false;
}

bool TMultiplayer::TakeRequest(std::map<uint8_t, TQZTokenBucket>& buckets, uint8_t partyId, int32_t burst,
                               uint32_t refill)
{
    const uint32_t now = GetNetTime();
    // The first request of a party makes its bucket with the given burst and refill; later
    // requests reuse it, as try_emplace leaves an existing entry untouched.
    return buckets.try_emplace(partyId, burst, refill, now).first->second.Take(now);
}

void TMultiplayer::AskForHelp()
{
    // Only a client in a multiplayer game asks; the host has no one to ask.
    if (!isMultiplayer_ || IsHost()) return;
    // Party id 0 in the buckets: this client's own asks.
    if (!TakeRequest(helps_, 0, 1, kHelpInterval)) return;
    AdminLog("Sending STUCK HELP to the host");
    SendToHost(PrependMessageID(GAMEMSG_HELP, {}));
}

void TMultiplayer::OnHelp(uint8_t partyId, const std::vector<uint8_t>&)
{
    const std::string from = "party " + std::to_string(partyId);
    if (!IsHost()) {
        LogRepeated("help", from, "Received a STUCK HELP message, but not the host - ignored");
        return;
    }
    // Each answer is the whole session: a flood of helps must not become a
    // flood of sessions.
    if (!TakeRequest(helps_, partyId, 1, kHelpInterval)) {
        LogRepeated("help", from, "Ignoring HELP from #" + std::to_string(partyId) + ": answered lately");
        return;
    }
    LogRepeated("help answered", from,
                "Received HELP message from #" + std::to_string(partyId) + "! Sending full session info");
    SendSessionUpdate(partyId);
}

void TMultiplayer::OnChat(uint8_t partyId, const std::vector<uint8_t>& body)
{
    TMPChatLine line;
    // A body that does not unpack is dropped before any bucket is touched.
    if (!UnpackChatLine(body, line)) {
        LogRepeated("chat", "party " + std::to_string(partyId), "Dropped a chat message whose lengths do not fit");
        return;
    }
    if (IsHost()) {
        // Every line goes on to every peer.
        if (!TakeRequest(chats_, partyId, kChatBurst, kChatRefill)) {
            LogRepeated("chat", "party " + std::to_string(partyId),
                        "Dropped a chat line from #" + std::to_string(partyId) + ": too many lines");
            return;
        }
        // The line goes out as the seat and name of the member who sent it,
        // whatever the record claims.
        TSeat seat = 0;
        // A member with no seat has its line dropped without a log line.
        if (!Session || !Session->Players().FindSeatByPartyID(partyId, seat)) return;
        line.seat = seat;
        line.name = Session->Players().GetPlayer(seat)->Name();
        // SendAction relays to every peer; the seat is not the host's own, so the line is shown
        // once, by the ShowChat below.
        SendAction(line.text, line.name, line.seat);
    }
    ShowChat(line);
}

void TMultiplayer::ShowChat(const TMPChatLine& line)
{
    TMPChatLine copy;
    copy.seat = line.seat;
    copy.text = line.text;
    copy.name = line.name;
    // The copy lives on this stack only for the call; handlers that keep the line must copy it.
    TriggerEvent("CHAT_MESSAGE", &copy);
}

void TMultiplayer::OnRefused(uint8_t, const std::vector<uint8_t>& body)
{
    TMPRefusedAction refused;
    // A refusal that does not unpack is dropped and the governor keeps waiting on the action.
    if (!UnpackRefusal(body, DecodeGovernAction, refused.reason, refused.why, refused.action)) return;
    refused.text = RefusalWords(refused.why);
    AdminLog("Refused by the host: " + (Session ? refused.action->Describe(*Session) : ActionTypeName(refused.action->Type())) +
             " (" + refused.reason + ")");
    // Answered: whoever asked for the move may ask again, and the screens
    // tell the player why.
    if (Session) Session->Governor().Refused(*refused.action, refused.why);
    TriggerEvent("ACTION_REFUSED", &refused);
}

// ---------------------------------------------------------------- party

void TMultiplayer::OnPartyChange(void* user, const TQZPartyChange& change)
{
    // Static trampoline for the party service; user is the manager given in Init.
    static_cast<TMultiplayer*>(user)->PartyChanged(change);
}

// Goes through Party(), so it can build the session if none exists.
std::string TMultiplayer::MemberName(uint8_t id) { return Party()->GetMember(id).identity.name; }

void TMultiplayer::PartyChanged(const TQZPartyChange& change)
{
    // The local member's own join or leave is not announced to itself.
    const bool self = change.partyId == Party()->LocalPartyId();
    switch (change.event) {
    case PARTY_JOINED:
        // Only the host seats the newcomer; every side announces members other than itself.
        if (IsHost()) OnPlayerJoinedParty(change.partyId);
        if (!self) TriggerText("PLAYER_JOINED", MemberName(change.partyId));
        break;
    case PARTY_LEAVE:
        // The host's notice comes with the seat it frees (once).
        if (IsHost()) OnPlayerLeftParty(change.partyId);
        else if (!self) TriggerText("PLAYER_LEFT", MemberName(change.partyId));
        break;
    case PARTY_DISCONNECT: AdminLog("PLAYER DISCONNECTED! " + std::to_string(change.partyId)); break;
    case PARTY_DISBANDED:
        // A disband left over from a session already closed must not end
        // the one being joined now.
        if (isMultiplayer_ && falcon_->State() == FS_DISCONNECTED) HostLost();
        break;
    default: break;
    }
    // The Steam manager hears of every party event, not only disconnects.
    if (SteamManager) SteamManager->PlayerDisconnected();
}

void TMultiplayer::HostLost()
{
    AdminLog("Multiplayer disconnected");
    TriggerText("NOTICE", "Multiplayer disconnected");
    // Leaving with backToMenu resets the flow for a new game.
    Leave(true);
}

void TMultiplayer::OnStateChange(void* user, TQZFalcon*) { static_cast<TMultiplayer*>(user)->SessionStateChanged(); }

void TMultiplayer::SessionStateChanged()
{
    const TQZFalconState state = falcon_->State();
    // Remembered so that only a client that had connected treats a later disconnect as a lost
    // host.
    if (state == FS_CLIENT_CONNECTED) wasConnected_ = true;
    // A host that vanished without its goodbye: the client's link times out
    // and nothing else would end its game.
    if (state == FS_DISCONNECTED && wasConnected_ && isMultiplayer_ && !falcon_->IsHost()) {
        // Cleared first so the same loss is not handled twice; Leave also turns multiplayer off,
        // which stops the disband path in PartyChanged.
        wasConnected_ = false;
        HostLost();
    }
}

void TMultiplayer::OnPlayerJoinedParty(uint8_t id)
{
    AdminLog("HOST - New Player Joined Party (PartyID=" + std::to_string(id) + ")");
    if (!Session) return;
    const TQZPartyMember member = Party()->GetMember(id);
    TSessionPlayers& players = Session->Players();
    TSeat seat = 0;
    // A member whose seat is still held for it, remote and with the same GUID, takes it back;
    // otherwise it takes the first computer seat.
    if (players.FindSeatByPartyID(id, seat) && !players.GetPlayer(seat)->IsLocal() &&
        players.GetPlayer(seat)->GUID() == member.identity.guid) {
        // Back within the grace of its disconnect: the seat waited for it.
        AdminLog("HOST - Player " + member.identity.name + " takes seat " + std::to_string(seat) + " again");
    } else if (players.FindAISeat(seat)) {
        players.GetPlayer(seat)->MakeRemote(id, member.identity.guid, member.identity.name);
    } else {
        AdminLog("ERROR - No player spot available for them!");
        // It waits in the party for a seat to be given up.
        if (std::find(waiting_.begin(), waiting_.end(), id) == waiting_.end()) waiting_.push_back(id);
        return;
    }
    // A seated member no longer waits.
    waiting_.erase(std::remove(waiting_.begin(), waiting_.end(), id), waiting_.end());
    SendToPlayer(id, GAMEMSG_LOBBY_WELCOME, PackLobbyWelcome(lobbyName_));
    AdminLog("Generate lobby welcome, " + lobbyName_ + ", size " + std::to_string(kLobbyWelcomeSize + 4));
    // The newcomer gets the lobby name first, then every member gets the session with the new
    // seat.
    SendSessionUpdate();
}

void TMultiplayer::OnPlayerLeftParty(uint8_t id)
{
    AdminLog("HOST - Player left Party (PartyID=" + std::to_string(id) + ")");
    // A member that leaves stops waiting, seated or not.
    waiting_.erase(std::remove(waiting_.begin(), waiting_.end(), id), waiting_.end());
    if (!Session) return;
    TSeat seat = 0;
    // Party 1 is the host itself, whose seat is never freed here.
    if (id != 1 && Session->Players().FindSeatByPartyID(id, seat)) {
        TSessionPlayer* p = Session->Players().GetPlayer(seat);
        TriggerText("PLAYER_LEFT", p->Name());
        p->MakeAI();
        SendSessionUpdate();
        // A member that joined while every seat was taken takes this one.
        if (!waiting_.empty()) OnPlayerJoinedParty(waiting_.front());
    }
    // Someone who came while the others went is still there: it is given a
    // seat as it joins the party, or as one frees.
    if (Session->Players().CountHumans() < 2 && !AnotherPlayerHere() && !(SteamManager && SteamManager->InLobby())) {
        AdminLog("Last remote player has left; no longer multiplayer");
        Leave(false);
    }
}

bool TMultiplayer::AnotherPlayerHere()
{
    // Its handshake complete: a client, not one datagram anyone can forge.
    for (const auto& peer : falcon_->Peers().ConnectedPeers())
        if (peer->Answered()) return true;
    return false;
}
