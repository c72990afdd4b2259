// Sections, in order: events (their names); peers (a peer as its channels'
// host and its admin channel's, its join record read, routing, steps, the
// peer list); services (the list the session calls); session (open, host,
// close, events, the main-thread step, the network-thread step, datagrams
// from unknown addresses); admission (the one owner of joins: a join judged
// and admitted, the handshake, the host's welcome at a client, dropped
// joins, room for a newcomer); unknown addresses (joins at a host, a
// welcome from a new address).
#include "qz7falcon.h"

#include "qz7netchunk.h"
#include "qz7netmultipart.h"

#include "osMemory.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <tuple>

// ---------------------------------------------------------------- events

std::string FalconEventName(TQZFalconEvent event)
{
    // Each event value returns its own spelling; a value outside the enumeration falls past the
    // switch to the "Unknown" at the end.
    switch (event) {
    case IDENTITY_CHANGE: return "IDENTITY_CHANGE";
    case PEER_CONNECT: return "PEER_CONNECT";
    case PEER_GOODBYE: return "PEER_GOODBYE";
    case PEER_DISCONNECT: return "PEER_DISCONNECT";
    case PEER_RELEASE: return "PEER_RELEASE";
    }
    return "Unknown";
}

// ---------------------------------------------------------------- peers

std::shared_ptr<TQZChannel> TQZChannels::Find(uint16_t id)
{
    // Linear scan under the list's lock: the first channel with a matching id wins, and an id no
    // channel has gives nullptr, which the routing callbacks treat as "no such channel".
    TQZLock guard(lock_);
    for (const auto& c : items_)
        if (c->Id() == id) return c;
    return nullptr;
}

// The connection is built on the session's network thread for the given address, and the peer
// registers itself as the user pointer of both callbacks, so the connection must not outlive this
// object; the destructor resets it last for that reason.
TQZPeer::TQZPeer(TQZFalcon* session, const std::string& address, uint16_t port)
    : session_(session), connection_(std::make_unique<TQZConnection>(session->Thread(), address, port))
{
    // The heard clock starts at creation, so time since last heard counts from when the peer was
    // made even if nothing arrives.
    record_.heardTime = GetNetTime();
    connection_->SetReceiptCallback(&TQZPeer::RouteReceipt, this);
    connection_->SetReceiveCallback(&TQZPeer::RouteReceive, this);
    // The four channels are added in this order and each keeps its returned handle; Find in the
    // channel list returns the first match by id, so ids are looked up in this order.
    admin_ = AddChannel(std::make_shared<TQZChannelAdmin>(this));
    relay_ = AddChannel(std::make_shared<TQZChannelRelay>(this));
    relay_->SetDeliverOnNetworkThread(true);
    chunk_ = AddChannel(std::make_shared<TQZChannelChunk>(this));
    multipart_ = AddChannel(std::make_shared<TQZChannelMultipart>(this));
}

// Teardown order: caches and sends are handed back to the session budgets first, then the channels
// are cleared, then the connection is destroyed, all while the session's lock is held.
TQZPeer::~TQZPeer()
{
    // The last reference may be dropped by any owner on any thread; the
    // network thread dispatches to this peer's connection under the session's
    // lock, so the receive target goes away under it too.
    TQZLock hold(session_->Lock());
    // What the channels keep goes back to the session's budgets while this
    // peer, its holder, is whole.
    ReleaseCaches();
    ReleaseSends();
    // Channels go before the connection they send through.
    channels_.Clear();
    connection_.reset();
}

TQZCriticalSection& TQZPeer::SessionLock() { return session_->Lock(); }

void TQZPeer::Log(const std::string& line) { session_->Log(line); }

// The size picks the carrier: a message of at most kMultipartMax bytes goes through the multipart
// channel, anything longer through the chunk channel. The result is whatever that channel's
// SendData returns.
int32_t TQZPeer::SendCarried(const TQZByteArray& message, uint16_t target)
{
    if (message.size() <= kMultipartMax) return multipart_->SendData(message, target);
    return chunk_->SendData(message, target);
}

// Does nothing for a peer whose record is not connected, so calling it again after the disconnect
// has been recorded only repeats the check.
void TQZPeer::Abandon(const std::string& reason)
{
    TQZLock hold(session_->Lock());
    if (!IsConnected()) return;
    session_->Log("Ending the connection to " + NetAddressText(connection_->Address(), connection_->Port()) + ": " +
                  reason);
    // The goodbye tells the other end at once instead of after its time-out.
    admin_->Goodbye();
}

bool TQZPeer::TakeCacheBytes(int64_t bytes) { return session_->TakeCacheBytes(this, bytes); }

void TQZPeer::ReturnCacheBytes(int64_t bytes) { session_->CacheBudget().Release(this, bytes); }

// A gone peer is refused outright. The share is charged per peer in the session's send budget;
// when the charge fails, the atomic flag is set and only the call that found it clear logs, so a
// burst of refused sends writes one line until Step clears the flag.
bool TQZPeer::TakeSendBytes(int64_t bytes)
{
    if (Gone()) return false;
    if (session_->SendBudget().Charge(this, bytes)) return true;
    if (!sendsSpent_.exchange(true))
        session_->LogRepeated("sends spent", PlainAddress(),
                              "Nothing more is sent to " + PlainAddress() + ": it has left " +
                                  std::to_string(kPeerSendBudget >> 20) + " MiB unacknowledged");
    return false;
}

void TQZPeer::ReturnSendBytes(int64_t bytes) { session_->SendBudget().Release(this, bytes); }

// The session lock is held across the walk so no channel's send bookkeeping changes while its
// bytes go back to the budget.
void TQZPeer::ReleaseSends()
{
    TQZLock hold(session_->Lock());
    for (const auto& channel : channels_.Snapshot()) channel->ReleaseSends();
}

void TQZPeer::LogRepeated(const std::string& kind, const std::string& line)
{
    session_->LogRepeated(kind, PlainAddress(), line);
}

// Same pattern as ReleaseSends, over each channel's cached early messages; the destructor and
// DisconnectPeer both call it before the channels are reset or dropped.
void TQZPeer::ReleaseCaches()
{
    TQZLock hold(session_->Lock());
    for (const auto& channel : channels_.Snapshot()) channel->ReleaseCaches();
}

TQZAdminSession& TQZPeer::AdminSession() { return *session_; }

void TQZPeer::Disconnect(bool goodbye) { session_->DisconnectPeer(this, goodbye); }

void TQZPeer::Heard() { session_->Heard(*this); }

void TQZPeer::JoinRead(const TQZJoinRequest& join) { session_->JoinAt(*this, join); }

void TQZPeer::WelcomeRead(const TQZWelcome& welcome) { session_->Welcomed(*this, welcome); }

// A keep-alive is passed to Handshake as the second half of the welcome exchange; it completes the
// handshake only after the acknowledgement below has been seen.
void TQZPeer::KeepAliveRead() { session_->Handshake(*this, false, true); }

// The welcome's acknowledgement is the first half; Handshake keeps it sticky so a later keep-alive
// can finish the exchange.
void TQZPeer::WelcomeAcknowledged() { session_->Handshake(*this, true, false); }

std::string TQZPeer::PlainAddress()
{
    return NetAddressPlain(connection_->Address(), connection_->Port());
}

// Returns a copy taken under the record's own lock, so callers read one consistent record; the
// accessors below each take a fresh copy, so two of them called one after the other can see
// different states.
TQZJoinRecord TQZPeer::Record()
{
    TQZLock guard(recordLock_);
    return record_;
}

bool TQZPeer::IsConnected() const
{
    TQZLock guard(recordLock_);
    return record_.connected;
}

bool TQZPeer::Gone() const
{
    TQZLock guard(recordLock_);
    return record_.gone;
}

TQZIdentity TQZPeer::Identity() { return Record().identity; }

int32_t TQZPeer::Salt() { return Record().salt; }

bool TQZPeer::Answered() { return Record().answered; }

bool TQZPeer::Pending() { return Record().Pending(); }

bool TQZPeer::Proven() { return Record().Proven(); }

// The connection is re-pointed first and every channel is then started over, so nothing sent or
// held for the old address carries into the new one.
void TQZPeer::ResetAddress(const std::string& address, uint16_t port)
{
    TQZLock hold(session_->Lock());
    connection_->Reset(address, port);
    for (const auto& channel : channels_.Snapshot()) channel->Reset();
}

// Static trampoline for the connection: the user pointer is this peer, and a receipt for a channel
// id the peer lacks is dropped silently.
void TQZPeer::RouteReceipt(void* user, uint16_t channel, int32_t sequence, TQZNetPacketState state)
{
    auto* peer = static_cast<TQZPeer*>(user);
    if (auto c = peer->FindChannel(channel)) c->OnReceiptTS(sequence, state);
}

// Called by the connection for each datagram; the sequence is not used here because each channel
// does its own ordering from the payload.
void TQZPeer::RouteReceive(void* user, uint16_t channel, int32_t sequence, const TQZByteArray& payload)
{
    (void)sequence;
    auto* peer = static_cast<TQZPeer*>(user);
    // Anything but a join shows the link alive; the admin channel tells its
    // own datagrams apart.
    if (channel != CHANNEL_ADMIN) peer->Heard();
    if (auto c = peer->FindChannel(channel)) {
        c->OnReceiveTS(payload);
    } else {
        peer->LogRepeated("no channel",
                          "Abandoning packet for channel " + std::to_string(channel) + " as doesn't exist!");
    }
    // Acknowledge at once before the window of 32 runs past what we hold;
    // a peer we have given up hears nothing, so that it times out as well.
    if (peer->IsConnected() && peer->connection_->ReceivedSinceSend() >= kImmediateAck)
        peer->admin_->SendKeepAlive();
}

// Main-thread step for one peer: a pending send cut-off first, then loss detection with the
// connection's own timeout, then each channel's Process, then the peer's own.
void TQZPeer::Step()
{
    // Cut off here rather than inside the send that found the share spent.
    if (sendsSpent_.exchange(false)) Abandon("it acknowledges too little of what it is sent");
    connection_->CheckLoss(connection_->LossTimeout());
    for (const auto& channel : channels_.Snapshot()) channel->Process();
    Process();
}

namespace {

// The earlier of two tick times as the wrapping clock sees them from now.
uint32_t EarlierTick(uint32_t a, uint32_t b, uint32_t now)
{
    // An unset time on either side yields the other, so two unset times yield kNetNoTick; on a tie
    // the first argument is kept.
    if (a == kNetNoTick) return b;
    if (b == kNetNoTick) return a;
    return NetTimeDiff(a, now) <= NetTimeDiff(b, now) ? a : b;
}

}  // namespace

// Network-thread pass over one peer. Deferred receipts are delivered before any channel runs, each
// channel flushes its resends, a channel with a positive interval whose NextTick has come is
// ticked, and the returned time is the earliest NextTick read after those ticks. A channel with
// interval zero is never ticked and never sets the result.
uint32_t TQZPeer::TickChannels(uint32_t now)
{
    connection_->DeliverDeferredReceipts();
    uint32_t next = kNetNoTick;
    for (const auto& channel : channels_.Snapshot()) {
        channel->FlushResends();
        if (channel->TickInterval() > 0 && NetTimeDiff(now, channel->NextTick()) >= 0) channel->OnThreadTick();
        if (channel->TickInterval() > 0) next = EarlierTick(next, channel->NextTick(), now);
    }
    return next;
}

std::shared_ptr<TQZPeer> TQZPeers::AddPeer(const std::string& address, uint16_t port)
{
    // A registered peer factory, when set, makes the peer; otherwise a plain TQZPeer. Setup runs
    // before the peer is listed, and services hear of it only after it is listed, so a service can
    // already find it.
    std::shared_ptr<TQZPeer> peer =
        peerClass_ ? peerClass_(session_, address, port) : std::make_shared<TQZPeer>(session_, address, port);
    peer->Setup();
    Add(peer);
    session_->Services().OnPeerAdded(peer.get());
    return peer;
}

std::shared_ptr<TQZPeer> TQZPeers::FindByIdentity(const TQZIdentity& identity)
{
    // Holds the list's lock while each peer's Identity takes that peer's record lock, so the order
    // is list lock, then record lock. The first peer whose identity SamePeer matches is returned.
    TQZLock guard(lock_);
    for (const auto& p : items_)
        if (p->Identity().SamePeer(identity)) return p;
    return nullptr;
}

std::shared_ptr<TQZPeer> TQZPeers::FindByAddress(const std::string& address, uint16_t port)
{
    // Exact match on port and address string over a snapshot; callers pass a clamped address so it
    // compares like the stored one.
    for (const auto& p : Snapshot())
        if (p->Connection().Port() == port && p->Connection().Address() == address) return p;
    return nullptr;
}

std::shared_ptr<TQZPeer> TQZPeers::Find(const TQZPeer* peer)
{
    TQZLock guard(lock_);
    for (const auto& p : items_)
        if (p.get() == peer) return p;
    return nullptr;
}

std::shared_ptr<TQZPeer> TQZPeers::First()
{
    TQZLock guard(lock_);
    return items_.empty() ? nullptr : items_.front();
}

bool TQZPeers::ReleaseIdlest()
{
    // Candidates are built from the same snapshot in the same order, so the index ChooseIdlest
    // returns names the right peer. A negative index means nothing is chosen and nothing is
    // released.
    const std::vector<std::shared_ptr<TQZPeer>> peers = Snapshot();
    std::vector<TQZRoomCandidate> candidates;
    // Recent-join counts are given as zero here, unlike RoomCandidates, which reads them from the
    // ledger.
    for (const auto& p : peers) candidates.push_back({p->Record(), p->Machine(), 0, p->Connection().LastReceiveTime()});
    const int32_t idlest = ChooseIdlest(candidates, GetNetTime());
    if (idlest < 0) return false;
    // Freed when the snapshot goes, outside the list's lock.
    Remove(peers[size_t(idlest)]);
    return true;
}

std::vector<std::shared_ptr<TQZPeer>> TQZPeers::ConnectedPeers()
{
    std::vector<std::shared_ptr<TQZPeer>> out;
    // Connected means the record's connected flag at the moment of the check; a peer can change
    // right after.
    for (const auto& p : Snapshot())
        if (p->IsConnected()) out.push_back(p);
    return out;
}

// ---------------------------------------------------------------- services

std::shared_ptr<TQZFalconService> TQZFalconServices::FindByName(const std::string& name)
{
    TQZLock guard(lock_);
    for (const auto& s : items_)
        if (s->Name() == name) return s;
    return nullptr;
}

void TQZFalconServices::Close()
{
    // Every service call walks a snapshot, so a service may be added while the loop runs without
    // disturbing it.
    for (const auto& s : Snapshot()) s->Close();
}

void TQZFalconServices::OnEvent(const TQZFalconEventRec& event)
{
    for (const auto& s : Snapshot()) s->OnEvent(event);
}

void TQZFalconServices::OnPeerAdded(TQZPeer* peer)
{
    for (const auto& s : Snapshot()) s->OnPeerAdded(peer);
}

void TQZFalconServices::Process()
{
    for (const auto& s : Snapshot()) s->Process();
}

void TQZFalconServices::OnThreadTick()
{
    for (const auto& s : Snapshot()) {
        // Each service's lastThreadTick is stamped after its own tick returns, so a slow service's
        // stamp shows when it finished.
        s->OnThreadTick();
        s->lastThreadTick = GetNetTime();
    }
}

// ---------------------------------------------------------------- session

TQZFalcon::TQZFalcon(int32_t sessionId, std::unique_ptr<TQZNetworkThread> thread)
    : sessionId_(sessionId), thread_(thread ? std::move(thread) : CreateNetworkThread()),
      mainThread_(std::this_thread::get_id())
{
    // With no thread the identity is made from an empty address, and Open and Host then fail with
    // QZRES_FAILED.
    identity_ = MakeIdentity(thread_ ? thread_->GetLocalAddress() : std::string());
    if (thread_) {
        thread_->SetDispatchLock(&logic_);
        thread_->SetTickCallback(&TQZFalcon::ThreadTick, this);
        thread_->SetUnknownCallback(&TQZFalcon::OnUnknown, this);
    }
}

TQZFalcon::~TQZFalcon()
{
    // The thread is stopped and both callbacks cleared before anything is freed, so no tick or
    // unknown datagram reaches a session that is being torn down.
    if (thread_) {
        thread_->Stop();
        thread_->SetTickCallback(nullptr, nullptr);
        thread_->SetUnknownCallback(nullptr, nullptr);
    }
    // Services, then queued events, then peers are cleared under logic_; the events still hold
    // peers, so clearing them before peers_ lets the peers' last references go with the list.
    TQZLock hold(logic_);
    services_.Clear();
    events_.Clear();
    peers_.Clear();
}

void TQZFalcon::SetLogCallback(TQZLogCallback callback, void* user)
{
    TQZLock guard(logLock_);
    log_ = callback;
    logUser_ = user;
}

void TQZFalcon::LogRepeated(const std::string& kind, const std::string& source, const std::string& line)
{
    throttle_.Repeated(kind, source, line, GetNetTime(), [this](const std::string& l) { Log(l); });
}

// The callback and its user pointer are copied under logLock_ and called outside it, so a callback
// that logs again or replaces itself does not block on logLock_.
void TQZFalcon::Log(const std::string& text)
{
    TQZLogCallback callback;
    void* user;
    {
        TQZLock guard(logLock_);
        callback = log_;
        user = logUser_;
    }
    if (!callback) return;
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    char stamp[32];
    // Local time as HH:MM:SS.mmm, with the milliseconds taken from the epoch count modulo 1000: a
    // moment 42 ms past 14:03:07 prints as 14:03:07.042.
    std::snprintf(stamp, sizeof(stamp), "%02d:%02d:%02d.%03d", local.tm_hour, local.tm_min, local.tm_sec,
                  int(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000));
    callback(user, std::string(stamp) + ": " + text);
}

TQZIdentity TQZFalcon::LocalIdentity()
{
    TQZLock guard(identityLock_);
    return identity_;
}

// The name is cut to at most kIdentityTextMax characters under identityLock_; the change event is
// queued outside that lock and carries no peer.
void TQZFalcon::SetIdentity(const TQZIdentity& identity)
{
    {
        TQZLock guard(identityLock_);
        identity_ = identity;
        identity_.name = identity_.name.substr(0, kIdentityTextMax);
    }
    QueueEvent(IDENTITY_CHANGE, nullptr);
}

// A session that is searching counts as a host as well as one that is ready or connected.
bool TQZFalcon::IsHost() const
{
    const TQZFalconState s = state_.load();
    return s == FS_HOST_READY || s == FS_HOST_CONNECTED || s == FS_SEARCH_HOST;
}

bool TQZFalcon::IsConnected() const
{
    const TQZFalconState s = state_.load();
    return s == FS_HOST_CONNECTED || s == FS_CLIENT_CONNECTED;
}

// A change to the same state neither logs nor raises stateChanged_; any real change sets the flag,
// and DispatchEvents reports it once however many changes came before it.
void TQZFalcon::StateChange(TQZFalconState state)
{
    const TQZFalconState old = state_.load();
    if (old == state) return;
    Log("StateChange from (" + FalconStateName(old) + ") to " + FalconStateName(state));
    state_.store(state);
    stateChanged_.store(true);
}

// Under logic_, any earlier connection is closed before anything else, even when there is no
// thread. A failed connect leaves the session disconnected and returns the thread's code; success
// returns 0 after the remote peer is listed, given its salt and told to start joining.
int32_t TQZFalcon::Open(const std::string& address)
{
    TQZLock hold(logic_);
    CloseConnection();
    if (!thread_) return QZRES_FAILED;
    TQZNetPacket remote;
    const int32_t result = thread_->Connect(address, port_, remote);
    if (result != 0) {
        Log("Error - Failed to open Outbound channel");
        StateChange(FS_DISCONNECTED);
        return result;
    }
    StateChange(FS_CLIENT_CONNECTING);
    Log("Open - connecting to " + NetAddressText(remote.address, remote.port));
    std::shared_ptr<TQZPeer> peer = peers_.AddPeer(remote.address, remote.port);
    const int32_t salt = JoinSalt(NetAddressPlain(remote.address, remote.port));
    peer->EditRecord([&](TQZJoinRecord& r) { r.salt = salt; });
    peer->Admin()->StartJoin();
    return result;
}

// Keyed by the host's plain address plus this identity's guid, so joining the same host as the
// same member repeats the salt while it is stored.
int32_t TQZFalcon::JoinSalt(const std::string& host)
{
    const TQZIdentity local = LocalIdentity();
    const std::string key = host + "/" + std::string(local.guid.begin(), local.guid.end());
    // A client joins few hosts; should it join many, the oldest salts go.
    if (joinSalts_.size() >= 64 && !joinSalts_.count(key)) joinSalts_.clear();
    // Not the clock: whoever knows the salt can answer for the host, or
    // come back as this member.
    return joinSalts_.try_emplace(key, NewConnectionSalt()).first->second;
}

// Closes any earlier connection first; on a failed bind the state is left as CloseConnection set
// it, disconnected.
int32_t TQZFalcon::Host()
{
    TQZLock hold(logic_);
    CloseConnection();
    if (!thread_) return QZRES_FAILED;
    const int32_t result = thread_->Host(port_);
    if (result != 0) {
        Log("Error - Failed to open the host port " + std::to_string(port_));
        return result;
    }
    StateChange(FS_HOST_READY);
    return result;
}

// A disconnected session returns at once. Otherwise services are closed, goodbyes go to connected
// peers only when the session itself is connected, and then the transport is closed.
void TQZFalcon::Close()
{
    TQZLock hold(logic_);
    if (state_.load() == FS_DISCONNECTED) return;
    services_.Close();
    if (IsConnected())
        for (const auto& peer : peers_.ConnectedPeers()) peer->Admin()->Goodbye();
    CloseConnection();
}

// Each listed peer gets a PEER_RELEASE, and each one dispatched calls ReleaseAll: the first clears
// the list, the rest find it empty. Events are dispatched here only on the thread that made the
// session; elsewhere they wait for the next Process.
void TQZFalcon::CloseConnection()
{
    if (thread_) {
        // The goodbyes queued just now leave before the transport closes.
        thread_->Flush();
        thread_->Close();
    }
    Log("Close connection");
    StateChange(FS_DISCONNECTED);
    for (const auto& peer : peers_.Snapshot()) QueueEvent(PEER_RELEASE, peer.get());
    if (std::this_thread::get_id() == mainThread_) DispatchEvents();
}

void TQZFalcon::DisconnectPeer(TQZPeer* peer, bool goodbye)
{
    TQZLock hold(logic_);
    // A null or already disconnected peer is ignored, so a second call for the same peer queues no
    // second event.
    if (!peer || !peer->IsConnected()) return;
    peer->EditRecord([&](TQZJoinRecord& r) {
        r.connected = false;
        r.gone = true;
        r.saidGoodbye = goodbye;
    });
    // What it sent ahead of time can no longer be used, nor what waits to be
    // sent to it: its return starts the channels over.
    peer->ReleaseCaches();
    peer->ReleaseSends();
    // The peer's record already says disconnected, so a host whose last connected client this was
    // goes back to FS_HOST_READY; a client always becomes disconnected.
    if (IsHost()) {
        if (peers_.ConnectedPeers().empty()) StateChange(FS_HOST_READY);
    } else {
        StateChange(FS_DISCONNECTED);
    }
    if (goodbye) {
        Log(IsHost() ? "Client has closed the connection" : "Host initiated disconnection");
        QueueEvent(PEER_GOODBYE, peer);
    } else {
        QueueEvent(PEER_DISCONNECT, peer);
    }
}

void TQZFalcon::QueueEvent(TQZFalconEvent event, TQZPeer* peer)
{
    // The peer is held by shared pointer in the event, so it outlives removal from the list until
    // the event is popped; a peer no longer listed gives an event with a null peer.
    events_.Push(TQZFalconEventRec{event, peer ? peers_.Find(peer) : nullptr});
}

void TQZFalcon::ReleaseAll()
{
    TQZLock hold(logic_);
    if (peers_.Count() == 0) return;
    peers_.Clear();
    Log("All Peers Released");
}

void TQZFalcon::ForceKick(TQZPeer* peer)
{
    Log("Force-kicking peer");
    peer->Admin()->Goodbye();
}

// A service made late is told of every peer already listed, so it sees the same OnPeerAdded calls
// as one made before them. The returned pointer is owned by the services list.
TQZFalconService* TQZFalcon::GetService(const std::string& name, TQZServiceMaker make)
{
    TQZLock hold(logic_);
    auto service = services_.FindByName(name);
    if (!service) {
        service = make(this);
        services_.Add(service);
        for (const auto& peer : peers_.Snapshot()) service->OnPeerAdded(peer.get());
    }
    return service.get();
}

// Services see each event before the connect and disconnect callbacks do. The state callback fires
// at most once per dispatch, after all queued events.
void TQZFalcon::DispatchEvents()
{
    TQZFalconEventRec rec;
    while (events_.Pop(rec)) {
        services_.OnEvent(rec);
        switch (rec.event) {
        case PEER_CONNECT:
            if (onConnect_) onConnect_(onConnectUser_, rec.peer.get());
            break;
        case PEER_GOODBYE:
        case PEER_DISCONNECT:
            if (onDisconnect_) onDisconnect_(onDisconnectUser_, rec.peer.get());
            break;
        case PEER_RELEASE: ReleaseAll(); break;
        case IDENTITY_CHANGE: break;
        }
    }
    if (stateChanged_.load() && onState_) {
        stateChanged_.store(false);
        onState_(onStateUser_, this);
    }
}

void TQZFalcon::WatchCaches()
{
    const int64_t cached = cacheBudget_.InUse();
    // Once cache use falls under half its limit, the next time the budget is spent logs again.
    if (cached < cacheBudget_.Limit() / 2) budgetSpentLogged_.store(false);
    const int64_t inUse = cached + sendBudget_.InUse();
    // cacheHigh_ tracks the high-water mark of cached plus unacknowledged bytes together.
    cacheHigh_ = std::max(cacheHigh_, inUse);
    // Caches are many small blocks: once most of a large amount has been
    // freed (its peers gone), the allocator is told to give the pages back.
    if (cacheHigh_ >= kCacheTrimFrom && inUse < cacheHigh_ / 4) {
        plat::os::ReturnFreeMemory();
        cacheHigh_ = inUse;
    }
}

// One main-thread pass under logic_: throttled log lines, cache watch, queued unknown datagrams,
// services, each peer's step, timed-out joins on a host, then events.
void TQZFalcon::Process()
{
    TQZLock hold(logic_);
    throttle_.Flush(GetNetTime(), [this](const std::string& l) { Log(l); });
    WatchCaches();
    TQZNetPacket packet;
    while (PopUnknown(packet)) AdminProcessUnknown(*this, packet);
    services_.Process();
    for (const auto& peer : peers_.Snapshot()) peer->Step();
    if (IsHost()) DropFailedJoins();
    DispatchEvents();
}

// Static trampoline for the network thread; the returned tick tells the thread when a channel next
// needs it, or kNetNoTick when none does.
uint32_t TQZFalcon::ThreadTick(void* user)
{
    return static_cast<TQZFalcon*>(user)->DoThread();
}

uint32_t TQZFalcon::DoThread()
{
    TQZLock hold(logic_);
    services_.OnThreadTick();
    const uint32_t now = GetNetTime();
    uint32_t next = kNetNoTick;
    // The earliest due time over all peers; each peer's TickChannels already ran any channel that
    // was due.
    for (const auto& peer : peers_.Snapshot()) next = EarlierTick(next, peer->TickChannels(now), now);
    return next;
}

void TQZFalcon::OnUnknown(void* user, const TQZNetPacket& packet)
{
    static_cast<TQZFalcon*>(user)->Unknown(packet);
}

// Runs on the network thread for datagrams from addresses no peer has. A host accepts only
// join-sized datagrams from addresses the ledger has not blocked; a connecting client accepts
// anything up to the largest datagram; every other state drops them.
void TQZFalcon::Unknown(const TQZNetPacket& packet)
{
    const std::string source = NetAddressPlain(packet.address, packet.port);
    if (IsHost()) {
        if (packet.bytes.size() != kJoinDatagramSize) {
            LogRepeated("unexpected size", source, "Packet from unknown address, unexpected size - purging");
            return;
        }
        // Shut out cheaply, before anything is queued for the main thread.
        if (ledger_.Blocked(source, GetNetTime())) {
            LogRepeated("shut out", source, "Ignoring joins from " + source + " for a while");
            return;
        }
    } else if (state_.load() == FS_CLIENT_CONNECTING) {
        if (packet.bytes.size() > kNetMaxDatagram) {
            LogRepeated("oversize", source, "Packet from unknown address " + source + " is too long - purging");
            return;
        }
        LogRepeated("while connecting", source, "Packet from unknown address, while we were connecting... allow it");
    } else {
        LogRepeated("ignoring", source, "Received packet from unknown address " + source + " - ignoring");
        return;
    }
    QueueUnknown(packet, source);
}

void TQZFalcon::QueueUnknown(const TQZNetPacket& packet, const std::string& source)
{
    // Both caps are checked under unknownLock_: the whole queue is capped at kUnknownQueueMax,
    // each address at kUnknownPerAddress.
    std::string kind, refused;
    {
        TQZLock guard(unknownLock_);
        auto [from, fresh] = unknownFrom_.try_emplace(source, 0);
        if (unknown_.Count() >= kUnknownQueueMax) {
            kind = "queue full";
            refused = "Unknown packet queue full - purging";
        } else if (from->second >= kUnknownPerAddress) {
            kind = "queue share";
            refused = "Unknown packet queue holds enough from " + source + " - purging";
        }
        if (refused.empty()) {
            ++from->second;
            unknown_.Push(packet);
        } else if (from->second == 0) {
            unknownFrom_.erase(from);
        }
        (void)fresh;
    }
    // Logging happens after the lock is released, so the log callback never runs while
    // unknownLock_ is held.
    if (!refused.empty()) {
        LogRepeated(kind, source, refused);
        return;
    }
    LogRepeated("queued", source, "Adding packet from \"" + source + "\" to unknown_packet_queue");
}

// Each pop lowers its address's count and erases the entry at zero, keeping the map in step with
// the queue.
bool TQZFalcon::PopUnknown(TQZNetPacket& packet)
{
    TQZLock guard(unknownLock_);
    if (!unknown_.Pop(packet)) return false;
    auto from = unknownFrom_.find(NetAddressPlain(packet.address, packet.port));
    if (from != unknownFrom_.end() && --from->second <= 0) unknownFrom_.erase(from);
    return true;
}

int32_t TQZFalcon::UnknownQueued() { return unknown_.Count(); }

bool TQZFalcon::TakeCacheBytes(TQZPeer* peer, int64_t bytes)
{
    // A gone peer is refused. When the charge fails, the peer holding the most cached bytes is
    // made to give them up and is abandoned, and the charge is tried once more.
    if (peer->Gone()) return false;
    if (cacheBudget_.Charge(peer, bytes)) return true;
    if (!budgetSpentLogged_.exchange(true))
        Log("The session's room for early messages (" + std::to_string(cacheBudget_.Limit() >> 20) +
            " MiB) is spent: the peer that holds the most gives it up");
    const auto* largest = static_cast<const TQZPeer*>(cacheBudget_.Largest());
    // No holder, or the asking peer being the largest itself, means refusal: a peer is never made
    // to evict its own cache to grow it.
    if (!largest || largest == peer) return false;
    std::shared_ptr<TQZPeer> victim = peers_.Find(largest);
    if (!victim) return false;
    victim->ReleaseCaches();
    victim->Abandon("it sent more ahead of time than the session keeps");
    // The retry can still fail if the freed bytes were not enough.
    return cacheBudget_.Charge(peer, bytes);
}

// ---------------------------------------------------------------- admission

void TQZFalcon::JoinAt(TQZPeer& peer, const TQZJoinRequest& join)
{
    // A join from an address that already has a peer. If that peer is no longer listed the join is
    // ignored.
    std::shared_ptr<TQZPeer> at = peers_.Find(&peer);
    if (!at) return;
    peer.LogRepeated("rejoin", "ChannelAdmin.MessageJoinRequest(Receive,from a peer we already recognise)");
    TQZConnection& c = at->Connection();
    HandleJoin(at, join, c.Address(), c.Port());
}

void TQZFalcon::HandleJoin(const std::shared_ptr<TQZPeer>& at, const TQZJoinRequest& join, const std::string& address,
                           uint16_t port)
{
    const std::string source = NetAddressPlain(address, port);
    const uint32_t now = GetNetTime();
    std::shared_ptr<TQZPeer> holder = peers_.FindByIdentity(join.identity);
    // The records are copied so the pointers in facts stay valid through JudgeJoin; a missing peer
    // gives a default record and a null pointer.
    const TQZJoinRecord atRecord = at ? at->Record() : TQZJoinRecord{};
    const TQZJoinRecord holderRecord = holder ? holder->Record() : TQZJoinRecord{};
    TQZJoinFacts facts;
    facts.at = at ? &atRecord : nullptr;
    facts.holder = holder ? &holderRecord : nullptr;
    facts.holderIsAt = holder && holder == at;
    // The machine test compares only the clamped address with the holder's address, so a different
    // port from the same address counts as the holder's machine.
    facts.holdersMachine = holder && ClampNetAddress(address) == holder->Connection().Address();
    facts.addressGuessesSpent = ledger_.GuessesSpent(source, now);
    facts.salt = join.salt;
    facts.now = now;
    const TQZJoinJudgement judged = JudgeJoin(facts);
    // Only joins the judgement says take a slot are charged against the address's join rate, and a
    // refused charge ends here, before any wrong salt is counted.
    if (judged.takesJoin && !ledger_.TakeJoin(source, now)) {
        LogRepeated("too many joins", source, "Ignoring join request: too many joins from " + source);
        return;
    }
    if (judged.countsGuess) {
        // Counted only: whether they are spent is asked at the next join.
        TQZPeer& guessed = judged.guessAtHolder ? *holder : *at;
        guessed.EditRecord([&](TQZJoinRecord& r) { (void)r.saltGuesses.Guess(now); });
        (void)ledger_.GuessSalt(source, now);
    }
    Admit(judged, at, holder, join, address, port);
}

void TQZFalcon::Admit(const TQZJoinJudgement& judged, const std::shared_ptr<TQZPeer>& at,
                      const std::shared_ptr<TQZPeer>& holder, const TQZJoinRequest& join, const std::string& address,
                      uint16_t port)
{
    const std::string source = NetAddressPlain(address, port);
    const std::string& name = join.identity.name;
    switch (judged.verdict) {
    case JOIN_NEW_PEER: {
        // Every new identity costs a peer with its channels and buffers.
        if (!MakeRoomForJoin(ledger_.RecentJoins(source, GetNetTime()))) {
            LogRepeated("too many peers", source, "Ignoring join request: too many peers");
            return;
        }
        LogRepeated("new peer", source, "Adding new peer:" + name + " at " + NetAddressText(address, port));
        std::shared_ptr<TQZPeer> peer = peers_.AddPeer(address, port);
        Accept(*peer, join);
        return;
    }
    case JOIN_ADDRESS_STARTS_OVER: {
        // A join still waiting for its answer keeps its deadline: joining
        // again and again must not hold a place for good.
        const TQZJoinRecord was = at->Record();
        at->ResetAddress(address, port);
        Accept(*at, join);
        // Accept sets acceptTime to now, so the old time is restored after it: a join pending
        // since tick 1000 that rejoins at tick 5000 still has its deadline counted from 1000.
        if (was.Pending()) at->EditRecord([&](TQZJoinRecord& r) { r.acceptTime = was.acceptTime; });
        return;
    }
    case JOIN_HOLDER_STARTS_OVER: {
        TQZConnection& c = holder->Connection();
        // The move is logged only when the new address has no peer of its own.
        if (!at)
            LogRepeated("moved", source,
                        "Peer already exists but address changed - " + NetAddressText(c.Address(), c.Port()) +
                            " to " + NetAddressText(address, port));
        holder->ResetAddress(address, port);
        Accept(*holder, join);
        return;
    }
    case JOIN_WELCOME_AGAIN:
        // Only the address changes here; the channels are not reset, and the welcome is sent again
        // on the same link.
        holder->Connection().Readdress(address, port);
        holder->Admin()->RepeatWelcome();
        return;
    case JOIN_REFUSED_IDENTITY_ELSEWHERE:
        LogRepeated("taken identity", source, " Ignoring join request: " + name + " is known at another address");
        return;
    case JOIN_REFUSED_PLAYERS_ADDRESS:
        LogRepeated("taken address", source, " Ignoring join request: " + source + " is a player's address");
        return;
    case JOIN_REFUSED_GUESSES_SPENT:
        LogRepeated("guesses spent", source,
                    "Ignoring join request: too many wrong salts for " + name + " or from " + source);
        return;
    case JOIN_REFUSED_STILL_CONNECTED: {
        TQZConnection& c = holder->Connection();
        LogRepeated("still connected", source,
                    "Ignoring join request: " + name + " is still connected from " +
                        NetAddressText(c.Address(), c.Port()));
        return;
    }
    case JOIN_REFUSED_WRONG_SALT:
        LogRepeated("wrong salt", source,
                    "Ignoring join request: the salt does not prove it is the " + name + " that left");
        return;
    }
}

// The record restarts as a fresh join: answered and welcomeAcknowledged go false so Handshake
// tracks the exchange anew, and the welcome goes out before the peer is marked connected. A host
// that had no client moves to FS_HOST_CONNECTED.
void TQZFalcon::Accept(TQZPeer& peer, const TQZJoinRequest& join)
{
    peer.LogRepeated("accepted join",
                     " JoinReq.Identity=" + join.identity.name + ", Salt=" + std::to_string(join.salt));
    const uint32_t now = GetNetTime();
    peer.EditRecord([&](TQZJoinRecord& r) {
        r.identity = join.identity;
        r.salt = join.salt;
        r.answered = false;
        r.welcomeAcknowledged = false;
        r.acceptTime = now;
        r.heardTime = now;
    });
    peer.Admin()->SendWelcome();
    peer.EditRecord([](TQZJoinRecord& r) {
        r.connected = true;
        r.gone = false;
    });
    QueueEvent(PEER_CONNECT, &peer);
    if (State() == FS_HOST_READY) StateChange(FS_HOST_CONNECTED);
}

void TQZFalcon::Handshake(TQZPeer& peer, bool welcomeAcknowledged, bool keepAlive)
{
    // Only a host tracks the handshake. It is ignored for a disconnected peer or one already
    // answered.
    if (!IsHost()) return;
    const uint32_t now = GetNetTime();
    peer.EditRecord([&](TQZJoinRecord& r) {
        if (!r.connected || r.answered) return;
        // Example: a keep-alive before the acknowledgement changes nothing; the acknowledgement
        // then sets the flag; the next keep-alive marks the peer answered and records the time.
        r.welcomeAcknowledged |= welcomeAcknowledged;
        // Only a keep-alive after the acknowledgement completes it.
        if (!r.welcomeAcknowledged || !keepAlive) return;
        r.answered = true;
        r.answeredTime = now;
    });
}

void TQZFalcon::Heard(TQZPeer& peer)
{
    const uint32_t now = GetNetTime();
    peer.EditRecord([&](TQZJoinRecord& r) { r.heardTime = now; });
}

void TQZFalcon::Welcomed(TQZPeer& peer, const TQZWelcome& welcome)
{
    const TQZFalconState state = State();
    // Only a client that is connecting or connected takes a welcome.
    if (IsHost() || (state != FS_CLIENT_CONNECTING && state != FS_CLIENT_CONNECTED)) return;
    const TQZJoinRecord record = peer.Record();
    // The welcome must carry the salt this client sent with its join.
    if (welcome.salt != record.salt) {
        // A welcome to another join (an old one, or not ours) is refused.
        peer.LogRepeated("wrong salt", "WARNING in MessageWelcome(); mismatching connection salt!");
        return;
    }
    if (state == FS_CLIENT_CONNECTED && record.connected) {
        peer.Admin()->SendKeepAlive();  // a repeated welcome: acknowledge it, nothing more
        return;
    }
    // The host still holds a link of ours from before we opened again (its
    // welcome acknowledges what this link never sent): taking it would pair
    // our new channels with its old ones. We go on joining; once that link
    // is no longer live at the host, our join starts it over.
    if (peer.Connection().AcksUnsent()) {
        peer.LogRepeated("older link", "Ignoring a welcome to a link the host still holds from before: joining again");
        return;
    }
    StateChange(FS_CLIENT_CONNECTED);
    const uint32_t now = GetNetTime();
    peer.EditRecord([&](TQZJoinRecord& r) {
        r.connected = true;
        r.gone = false;
        r.answered = true;
        r.answeredTime = now;
        r.identity = welcome.identity;
    });
    Log("Welcome Received - host is " + welcome.identity.name);
    QueueEvent(PEER_CONNECT, &peer);
    peer.Admin()->Welcomed();
}

// Host-only, from Process. Each peer whose record JudgeJoiner rejects is reported unanswered to
// the ledger under its address before its join is dropped.
void TQZFalcon::DropFailedJoins()
{
    const uint32_t now = GetNetTime();
    for (const auto& peer : peers_.Snapshot()) {
        const TQZDropVerdict verdict = JudgeJoiner(peer->Record(), now);
        if (verdict == DROP_NONE) continue;
        ledger_.Unanswered(peer->PlainAddress(), now);
        DropJoin(peer, DropReason(verdict));
    }
}

// The disconnect queues its event while the peer is still listed, so the event holds it; removing
// it first would leave the event with a null peer.
void TQZFalcon::DropJoin(const std::shared_ptr<TQZPeer>& peer, const std::string& reason)
{
    TQZConnection& c = peer->Connection();
    LogRepeated("dropped join", peer->PlainAddress(),
                "Dropping the join of " + peer->Identity().name + " at " + NetAddressText(c.Address(), c.Port()) +
                    ": " + reason);
    DisconnectPeer(peer.get(), false);
    peers_.Remove(peer);
}

// Candidates follow the order of the given peers, so an index into the result indexes the same
// peers vector.
std::vector<TQZRoomCandidate> TQZFalcon::RoomCandidates(const std::vector<std::shared_ptr<TQZPeer>>& peers,
                                                        uint32_t now)
{
    std::vector<TQZRoomCandidate> candidates;
    for (const auto& p : peers)
        candidates.push_back({p->Record(), p->Machine(), ledger_.RecentJoins(p->PlainAddress(), now),
                              p->Connection().LastReceiveTime()});
    return candidates;
}

bool TQZFalcon::MakeRoomForJoin(int32_t joins)
{
    const uint32_t now = GetNetTime();
    const std::vector<std::shared_ptr<TQZPeer>> peers = peers_.Snapshot();
    const TQZRoom room = ChooseRoom(RoomCandidates(peers, now), joins, now);
    // ROOM needs nothing; RELEASE takes a peer out of the list without a disconnect event;
    // GIVE_WAY drops a pending join, which does raise one; NONE refuses the newcomer.
    switch (room.what) {
    case TQZRoom::ROOM: return true;
    case TQZRoom::RELEASE: peers_.Remove(peers[room.index]); return true;
    case TQZRoom::GIVE_WAY: DropJoin(peers[room.index], "room for a newer one"); return true;
    case TQZRoom::NONE: break;
    }
    return false;
}

// ---------------------------------------------------------------- unknown addresses

void TQZFalcon::WelcomeFromElsewhere(const TQZNetPacket& packet, const TQZByteArray& payload)
{
    const std::string source = NetAddressPlain(packet.address, packet.port);
    const uint32_t now = GetNetTime();
    LogRepeated("welcome elsewhere", source, "DoProcessUnknown - we got a welcome message from an unknown address!");
    TQZWelcome welcome;
    std::shared_ptr<TQZPeer> host = peers_.First();
    if (!host || !ReadWelcome(payload, welcome)) return;
    const TQZJoinRecord record = host->Record();
    // Once wrong salts on this peer are spent, every welcome from a new address is refused before
    // its salt is even compared.
    if (record.saltGuesses.Spent(now)) {
        LogRepeated("welcomes shut out", source,
                    "Ignoring welcomes from unknown addresses: too many came with the wrong salt");
        return;
    }
    if (welcome.salt != record.salt) {
        // Counted only: Spent above shuts the next ones out.
        host->EditRecord([&](TQZJoinRecord& r) { (void)r.saltGuesses.Guess(now); });
        LogRepeated("wrong salt", source, "WARNING in MessageWelcome(); mismatching connection salt!");
        return;
    }
    // The host answers from another address: follow it, then take the
    // datagram through the connection so its header is counted too.
    host->Connection().Readdress(packet.address, packet.port);
    host->Connection().OnDatagram(packet);
}

// Main-thread handling of one queued unknown datagram. It must parse as a header, and the payload
// is everything after kNetHeaderSize bytes.
void AdminProcessUnknown(TQZFalcon& session, const TQZNetPacket& packet)
{
    const std::string source = NetAddressPlain(packet.address, packet.port);
    const uint32_t now = GetNetTime();
    session.LogRepeated("unknown", source, "DoProcessUnknown - incoming packet from \"" + source + "\"");
    TQZNetHeader header;
    if (!ReadNetHeader(packet.bytes.data(), packet.bytes.size(), header)) return;
    const TQZByteArray payload(packet.bytes.begin() + kNetHeaderSize, packet.bytes.end());
    if (session.IsHost()) {
        TQZJoinRequest join;
        switch (ReadJoin(header.channel, payload, session.SessionId(), join)) {
        case JOIN_READ_WRONG_SIZE:
            session.LogRepeated("unknown client", source, "Ignoring packet from unknown client");
            return;
        case JOIN_READ_INVALID: session.LogRepeated("invalid join", source, "Ignoring invalid Join Request"); return;
        case JOIN_READ_VALID: break;
        }
        // Shut out since it was queued.
        if (session.Ledger().Blocked(source, now)) {
            session.LogRepeated("shut out", source, "Ignoring joins from " + source + " for a while");
            return;
        }
        // Queued before the address had a peer: its peer takes it now.
        if (auto known = session.Peers().FindByAddress(ClampNetAddress(packet.address), packet.port)) {
            known->Connection().OnDatagram(packet);
            return;
        }
        session.HandleJoin(nullptr, join, packet.address, packet.port);
        return;
    }
    // A welcome is an admin message; the same bytes on another channel are
    // something else.
    if (session.State() != FS_CLIENT_CONNECTING || header.channel != CHANNEL_ADMIN) return;
    TQZNetReader r(payload);
    // The first 32-bit value is the admin message kind; anything but a welcome, or a payload too
    // short to read it, is dropped.
    if (r.I32() != ADMIN_WELCOME || !r.Ok()) return;
    session.WelcomeFromElsewhere(packet, payload);
}
