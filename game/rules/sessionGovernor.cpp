/*
 * Carries every change to the game through one ordered queue. Submit either forwards an action to
 * the host (on a client) or hands it to Enqueue, which refuses it at once unless it is acceptable
 * now or came from the host. ProcessQueue then runs the head while it is ready: it drops stale
 * heads, re-checks legality only for actions the host has not already judged, broadcasts on the
 * host, executes, answers the matching ask and tells the listeners. Refusals are logged, sent back
 * to the submitting client, or told to this machine's refusal listeners. The asks map stamps each
 * requested type and seat with the game clock so the same move is not asked for twice.
 */
#include "sessionGovernor.h"

#include "qz7memory.h"
#include "clShellLinks.h"
#include "coreGameDiagnostics.h"
#include "mgrSettings.h"
#include "mgrTimers.h"


std::string ActionTypeName(TGovernActionType type)
{
    static const char* const kNames[] = {"ACTION_NULL",    "ACTION_NEWGAME",  "ACTION_NEWHAND", "ACTION_BID",
                                         "ACTION_DISCARD", "ACTION_PLAYCARD", "ACTION_CONTINUE"};
    // Indices 0 to 6 follow the enum; any other value is named by its number, e.g. 9 gives
    // "ACTION_9".
    return type >= 0 && type <= 6 ? kNames[type] : "ACTION_" + std::to_string(int32_t(type));
}

// ---------------------------------------------------------------- an action
TGovernAction::TGovernAction(TGovernActionType type, int32_t awaitedState) : type_(type), awaited_(awaitedState)
{
    // The base constructor runs first, so the type is the first field of every action's byte form,
    // ahead of anything a subclass adds to the block.
    block_.AddField(&type_, sizeof(type_));
}

std::string TGovernAction::Describe(const TSession&) const { return ActionTypeName(type_); }
void TGovernAction::Execute(TSession&) {}
TRefusal TGovernAction::WhyNotAcceptable(const TSession&) const { return REFUSAL_NONE; }
TRefusal TGovernAction::WhyNotLegal(const TSession&) const { return REFUSAL_NONE; }

TRefusal TGovernAction::WhyNotReady(const TSession&) const
{
    // An awaited state of 0 waits for nothing; otherwise the current screen must match, e.g. an
    // action awaiting STATE_GAME (7) while the bidding screen (3) is up gets REFUSAL_WRONG_STATE.
    return awaited_ == 0 || CurrentStateId() == awaited_ ? REFUSAL_NONE : REFUSAL_WRONG_STATE;
}

bool TGovernAction::IsLegal(const TSession& session) const
{
    // ProcessQueue does not call this; it calls WhyNotLegal and LogIllegal itself so it can also
    // Refuse with the reason.
    const TRefusal why = WhyNotLegal(session);
    if (why != REFUSAL_NONE) LogIllegal(session, why);
    return why == REFUSAL_NONE;
}

// ---------------------------------------------------------------- governor
namespace {
// The verdicts a refused action's log line and its client read.
constexpr const char* kNotAcceptableNow = "not acceptable now";
constexpr const char* kOutOfTurn = "out of turn";
constexpr const char* kNotLegal = "not legal";
}  // namespace

void TSessionGovernor::Submit(std::unique_ptr<TGovernAction> action)
{
    if (!action) return;
    // A client never queues its own moves; they come back from the host's broadcast through
    // OnHostBroadcast, so every peer runs them in the host's order.
    if (IsMultiplayerActive() && !MultiplayerLink().IsHost()) {
        MultiplayerLink().SubmitAction(*action);
        return;
    }
    Enqueue(std::move(action));
}

void TSessionGovernor::Enqueue(std::unique_ptr<TGovernAction> action, bool fromHost)
{
    if (!action) return;
    // The host's actions skip the acceptability check and are marked decided, so ProcessQueue will
    // not judge their legality again.
    if (fromHost) {
        action->SetDecided();
    } else if (const TRefusal why = action->WhyNotAcceptable(session_); why != REFUSAL_NONE) {
        Refuse(*action, kNotAcceptableNow, why);
        return;
    }
    queue_.push_back(std::move(action));
}

TRefusal TSessionGovernor::RefusalHere(const TGovernAction& action) const
{
    // After the seat check, the checks follow the queue's order: acceptable (Enqueue), ready, then
    // legal (ProcessQueue).
    if (!action.SeatPlayedHere(session_)) return REFUSAL_NOT_LOCAL_PLAYER;
    if (const TRefusal why = action.WhyNotAcceptable(session_); why != REFUSAL_NONE) return why;
    if (const TRefusal why = action.WhyNotReady(session_); why != REFUSAL_NONE) return why;
    return action.WhyNotLegal(session_);
}

void TSessionGovernor::Refuse(const TGovernAction& action, const std::string& verdict, TRefusal reason)
{
    const std::string line = "Dropped: " + action.Describe(session_) + " (" + verdict + ")";
    // Another player's requests can come as a flood.
    if (action.Origin() != 0) MultiplayerLink().LogRefusal(action.Origin(), line);
    else AdminLog(line);
    // Origin is set only by OnClientAction, so only the host ever sends a refusal back, and only
    // for a client's action.
    if (action.Origin() != 0 && IsMultiplayerHost())
        MultiplayerLink().SendToPlayer(action.Origin(), GAMEMSG_ACTION_REFUSED, PackRefusal(action, verdict, reason));
    // This machine's own move: whoever asked for it hears why.
    if (action.Origin() == 0) Refused(action, reason);
}

void TSessionGovernor::Stuck(const TGovernAction& action, const std::string& reason)
{
    // Whatever the host sends lands here: its floods are held to a few lines.
    MultiplayerLink().LogRefusal(1, "Cannot carry out the host's " + action.Describe(session_) + " (" + reason +
                                        "): asking the host for help");
    // The log line comes before the request, so the refusal is recorded even though the session
    // that follows replaces this peer's copy.
    MultiplayerLink().AskForHelp();
}

std::vector<uint8_t> PackRefusal(const TGovernAction& action, const std::string& text, TRefusal reason)
{
    // Layout: the verdict text, the action's own bytes, then the reason as an int; UnpackRefusal
    // reads the action straight after the text and finds the reason by the action's length.
    TQZBytesStream stream;
    WriteStreamString(stream, text);
    const std::vector<uint8_t> bytes = action.SaveTo();
    WriteStreamBuffer(stream, bytes.data(), int64_t(bytes.size()));
    WriteStreamInt(stream, int32_t(reason));
    return stream.Bytes();
}

bool UnpackRefusal(const std::vector<uint8_t>& bytes, TActionDecoder decode, std::string& text, TRefusal& reason,
                   std::unique_ptr<TGovernAction>& action)
{
    TQZBytesStream stream(bytes);
    try {
        text = ReadStreamString(stream);
    } catch (const EQZReadError&) {
        return false;
    }
    // The decoder is given everything after the text, including any reason that trails the action.
    const size_t used = size_t(stream.Position());
    std::string why;
    action = decode(std::vector<uint8_t>(bytes.begin() + ptrdiff_t(used), bytes.end()), why);
    if (!action) {
        AdminLog(why);
        return false;
    }
    // The reason follows the action, whose bytes are as long as it writes them.
    reason = REFUSAL_UNNAMED;
    // The action is re-encoded to learn its length; e.g. text taking 10 bytes and a 9-byte action
    // put the reason at 19, read only when the message holds at least 23 bytes.
    const size_t at = used + action->SaveTo().size();
    if (bytes.size() >= at + sizeof(int32_t)) {
        TQZBytesStream tail(bytes.data() + at, bytes.size() - at);
        const int32_t value = ReadStreamInt(tail);
        // A number this peer does not know, or REFUSAL_NONE, leaves REFUSAL_UNNAMED.
        if (IsRefusal(value) && value != REFUSAL_NONE) reason = TRefusal(value);
    }
    return true;
}

void TSessionGovernor::ProcessQueue()
{
    // One call runs as many ready actions as there are and stops at the first head that is
    // waiting, so nothing behind it overtakes it.
    while (!queue_.empty()) {
        TGovernAction* head = queue_.front().get();
        if (!head->IsReady(session_)) {
            if (!head->IsStale(session_)) return;
            std::unique_ptr<TGovernAction> stale = std::move(queue_.front());
            queue_.pop_front();
            // The host has already judged a decided action, so instead of being refused it means
            // this peer has fallen out of step.
            if (stale->Decided()) Stuck(*stale, "out of turn here");
            else Refuse(*stale, kOutOfTurn, REFUSAL_NOT_YOUR_TURN);
            continue;
        }
        std::unique_ptr<TGovernAction> action = std::move(queue_.front());
        queue_.pop_front();
        // Legality is judged only here, for this peer's own or a client's actions; decided ones
        // run as the host judged them.
        if (!action->Decided()) {
            if (const TRefusal why = action->WhyNotLegal(session_); why != REFUSAL_NONE) {
                action->LogIllegal(session_, why);
                Refuse(*action, kNotLegal, why);
                continue;
            }
        }
        // The host ran it, so failing here means the two copies of the game have parted.
        if (action->Decided() && !action->CanExecute(session_)) {
            Stuck(*action, "not possible here");
            continue;
        }
        if (IsMultiplayerHost()) MultiplayerLink().BroadcastAction(*action);
        action->Execute(session_);
        // Running the move answers its ask, so the same type and seat may be asked for again.
        ForgetAsk(action->Type(), action->Seat());
        // Copied so a listener may add or remove listeners while they are being called.
        std::vector<TGovernListener> listeners = listeners_;
        for (const auto& l : listeners) l(action.get());
    }
}

void TSessionGovernor::RemoveActions(TGovernActionType type)
{
    for (auto it = queue_.begin(); it != queue_.end();) {
        // ACTION_NULL empties the whole queue.
        if (type == ACTION_NULL || (*it)->Type() == type) it = queue_.erase(it);
        else ++it;
    }
}

int32_t TSessionGovernor::CountActions(TGovernActionType type) const
{
    int32_t n = 0;
    for (const auto& a : queue_) n += a->Type() == type ? 1 : 0;
    return n;
}

int32_t TSessionGovernor::CountActions(TGovernActionType type, TSeat seat) const
{
    int32_t n = 0;
    for (const auto& a : queue_) n += (a->Type() == type && a->Seat() == seat) ? 1 : 0;
    return n;
}

bool TSessionGovernor::IsQueued(const TGovernAction& action) const
{
    // The given action itself is skipped when it is already queued, so it counts only against
    // others; SameAs is asked of the given action.
    for (const auto& a : queue_)
        if (a.get() != &action && a->Type() == action.Type() && action.SameAs(*a)) return true;
    return false;
}

void TSessionGovernor::AddListener(TGovernListener listener) { listeners_.push_back(listener); }

void TSessionGovernor::RemoveListener(TGovernListener listener)
{
    std::erase_if(listeners_, [&](const TGovernListener& l) { return l == listener; });
}

// ---------------------------------------------------------------- asks
namespace {
// Without timers the clock stays 0, so an ask stamped then never lapses (0 - 0 is below
// kAskLapseMs).
int64_t GameClock() { return Timers ? Timers->Now() : 0; }
}  // namespace

void TSessionGovernor::Ask(TGovernActionType type, TSeat seat)
{
    asks_[{int32_t(type), seat}] = GameClock();
}

bool TSessionGovernor::Asking(TGovernActionType type, TSeat seat) const
{
    const auto it = asks_.find({int32_t(type), seat});
    // E.g. asked at 1000: still counted at 3999, lapsed at 4000.
    return it != asks_.end() && GameClock() - it->second < kAskLapseMs;
}

void TSessionGovernor::ForgetAsk(TGovernActionType type, TSeat seat) { asks_.erase({int32_t(type), seat}); }
void TSessionGovernor::ForgetAsks() { asks_.clear(); }

// Unlike TellRefusal, this also answers the ask, so the player may try the move again.
void TSessionGovernor::Refused(const TGovernAction& action, TRefusal why)
{
    ForgetAsk(action.Type(), action.Seat());
    TellRefusal(action, why);
}

void TSessionGovernor::TellRefusal(const TGovernAction& action, TRefusal why)
{
    // Copied so listeners may change the list while being called.
    std::vector<TRefusalListener> listeners = refusalListeners_;
    for (const auto& l : listeners) l(&action, why);
}

void TSessionGovernor::AddRefusalListener(TRefusalListener listener) { refusalListeners_.push_back(listener); }

void TSessionGovernor::RemoveRefusalListener(TRefusalListener listener)
{
    std::erase_if(refusalListeners_, [&](const TRefusalListener& l) { return l == listener; });
}

void TSessionGovernor::RegisterHandlers(TActionDecoder decode)
{
    decode_ = decode;
    // The handlers keep this pointer, so the governor must stay alive while these messages can
    // arrive.
    MultiplayerLink().RegisterHandler(GAMEMSG_ACTION_SUBMITTED,
                                      [this](const std::vector<uint8_t>& b, int32_t sender) { OnClientAction(b, sender); });
    MultiplayerLink().RegisterHandler(GAMEMSG_ACTION_BROADCAST,
                                      [this](const std::vector<uint8_t>& b, int32_t) { OnHostBroadcast(b); });
}

void TSessionGovernor::OnClientAction(const std::vector<uint8_t>& bytes, int32_t senderPartyId)
{
    std::string why;
    // With no decoder nothing is decoded and nothing is logged.
    std::unique_ptr<TGovernAction> action = decode_ ? decode_(bytes, why) : nullptr;
    if (!action) {
        // A client's messages can come as a flood.
        if (decode_) MultiplayerLink().LogRefusal(senderPartyId, why);
        return;
    }
    // Only the host starts games and deals, whatever seat a new game names.
    action->SetOrigin(senderPartyId);
    if (action->Type() == ACTION_NEWGAME || action->Type() == ACTION_NEWHAND) {
        Refuse(*action, RefusalText(REFUSAL_HOST_ONLY), REFUSAL_HOST_ONLY);
        return;
    }
    // The base answer is false, so any client action without a seat is refused here.
    if (!action->SentBySeatOwner(session_, senderPartyId)) {
        Refuse(*action, RefusalText(REFUSAL_NOT_SEAT_OWNER, action->Seat(), senderPartyId), REFUSAL_NOT_SEAT_OWNER);
        return;
    }
    Submit(std::move(action));
}

void TSessionGovernor::OnHostBroadcast(const std::vector<uint8_t>& bytes)
{
    if (!decode_) return;
    std::string why;
    if (std::unique_ptr<TGovernAction> action = decode_(bytes, why)) {
        // Queued as decided, so legality is not judged again on this peer.
        Enqueue(std::move(action), true);
        return;
    }
    // What the host did here is unknown: its whole session puts this peer
    // back in step (as for an action that decodes but cannot be carried out).
    MultiplayerLink().LogRefusal(1, "Cannot carry out the host's broadcast (" + why + "): asking the host for help");
    // The message cannot be read at all, so nothing is queued and the host is asked for its
    // session.
    MultiplayerLink().AskForHelp();
}
