// Every change to a game in progress is an action that passes one ordered
// queue. Screens, computer opponents and the network submit actions; the
// game screens run the queue head once a frame while it is ready. In a
// shared game the host checks each action and broadcasts it, so every peer
// executes the same sequence. The queue knows an action by what every action
// answers (TGovernAction); the game's actions themselves are in
// sessionActions.h.
#pragma once

#include "qz7core.h"
#include "clDatablocks.h"
#include "coreGame.h"
#include "sessionRefusals.h"

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class TSession;

enum TGovernActionType : int32_t {
    ACTION_NULL = 0,
    ACTION_NEWGAME = 1,
    ACTION_NEWHAND = 2,
    ACTION_BID = 3,
    ACTION_DISCARD = 4,
    ACTION_PLAYCARD = 5,
    ACTION_CONTINUE = 6,
};
std::string ActionTypeName(TGovernActionType type);

// Game messages the governor sends and receives.
constexpr int32_t GAMEMSG_ACTION_SUBMITTED = 3;
constexpr int32_t GAMEMSG_ACTION_BROADCAST = 4;
// Host to one client: an action it submitted was dropped, with the reason;
// the client tells its player and offers the move again. Peers that do not
// know it drop it as an unknown message.
constexpr int32_t GAMEMSG_ACTION_REFUSED = 7;

// Screen ids the actions wait for.
constexpr int32_t STATE_BIDDING = 3;
constexpr int32_t STATE_DEALING = 6;
constexpr int32_t STATE_GAME = 7;
constexpr int32_t STATE_GAMEWIN = 8;
constexpr int32_t STATE_HANDWIN = 9;
constexpr int32_t STATE_KITTY = 10;
constexpr int32_t STATE_BIDCOMPLETE = 20;

class TGovernAction {
public:
    TGovernAction(TGovernActionType type, int32_t awaitedState);
    virtual ~TGovernAction() = default;
    TGovernAction(const TGovernAction&) = delete;
    TGovernAction& operator=(const TGovernAction&) = delete;

    TGovernActionType Type() const { return type_; }
    int32_t AwaitedState() const { return awaited_; }
    // The seat the action is for; 0 for an action of no seat.
    virtual TSeat Seat() const { return 0; }

    virtual std::string Describe(const TSession& session) const;
    virtual void Execute(TSession& session);
    virtual bool SameAs(const TGovernAction& other) const { return this == &other; }
    // The queue's three checks, each answering with the rule that refuses
    // (REFUSAL_NONE when the check passes): may the action be queued now,
    // may it run now (one that may not waits at the head), and is it legal
    // as it runs. The base: any time, once its screen is up, always.
    virtual TRefusal WhyNotAcceptable(const TSession& session) const;
    virtual TRefusal WhyNotReady(const TSession& session) const;
    virtual TRefusal WhyNotLegal(const TSession& session) const;
    bool Acceptable(const TSession& session) const { return WhyNotAcceptable(session) == REFUSAL_NONE; }
    bool IsReady(const TSession& session) const { return WhyNotReady(session) == REFUSAL_NONE; }
    // The legality check as the queue makes it: a refusal goes to the log
    // the way the action words it.
    bool IsLegal(const TSession& session) const;
    virtual void LogIllegal(const TSession&, TRefusal) const {}
    // Whether every field holds a value the game can have (decoded bytes).
    virtual bool HasValidFields() const { return true; }
    // Not ready and never going to be: the queue drops it rather than wait.
    virtual bool IsStale(const TSession&) const { return false; }
    // Whether Execute, once the action is ready, would change the game (a
    // host's action this peer cannot carry out means its copy of the game
    // has parted from the host's).
    virtual bool CanExecute(const TSession&) const { return true; }
    // Whether the party holds the action's seat as a person (a client's
    // action for a seat it does not own is refused); an action of no seat is
    // nobody's.
    virtual bool SentBySeatOwner(const TSession&, int32_t /*partyId*/) const { return false; }
    // Whether the action's seat is this machine's own player, a person (not
    // one the computer plays); an action of no seat is nobody's.
    virtual bool SeatPlayedHere(const TSession&) const { return false; }

    // Queued from the host's broadcast: the host has judged it, and a client
    // runs it as judged so that every peer executes the same sequence.
    bool Decided() const { return decided_; }
    void SetDecided() { decided_ = true; }
    // The party id of the client that submitted it (host only); 0 for this
    // peer's own actions.
    int32_t Origin() const { return origin_; }
    void SetOrigin(int32_t partyId) { origin_ = partyId; }

    void LoadFrom(const std::vector<uint8_t>& bytes) { block_.ReadFrom(bytes); }
    std::vector<uint8_t> SaveTo() const { return block_.WriteTo(); }

protected:
    TDatablock block_;

private:
    TGovernActionType type_;
    int32_t awaited_;
    bool decided_ = false;
    int32_t origin_ = 0;
};

// Reads an action from its bytes (the actions' own module knows their byte
// forms); nullptr when the bytes hold no well-formed action, with the line
// that says why (for the reader to log as a flood of them allows).
using TActionDecoder = std::unique_ptr<TGovernAction> (*)(const std::vector<uint8_t>& bytes, std::string& why);

// What the host sends with GAMEMSG_ACTION_REFUSED: the text its player reads,
// the action, then the reason's number (4 bytes). A peer that knows no
// reasons reads the text and the action and leaves the rest, as it always
// has; from such a host the reason is REFUSAL_UNNAMED, as is a number this
// peer does not know.
std::vector<uint8_t> PackRefusal(const TGovernAction& action, const std::string& text, TRefusal reason);
// False when the bytes hold no text followed by a well-formed action.
[[nodiscard]] bool UnpackRefusal(const std::vector<uint8_t>& bytes, TActionDecoder decode, std::string& text,
                                 TRefusal& reason, std::unique_ptr<TGovernAction>& action);

using TGovernListener = TQZMethod<void(TGovernAction*)>;
// Hears why one of this machine's moves was refused.
using TRefusalListener = TQZMethod<void(const TGovernAction*, TRefusal)>;

// A move asked for and not answered counts this long on the game's clock
// (the timers' frame time): after that its answer is taken as lost.
constexpr int64_t kAskLapseMs = 3000;

class TSessionGovernor {
public:
    explicit TSessionGovernor(TSession& session) : session_(session) {}

    // From this peer: to the host when this peer is a client, else queued.
    void Submit(std::unique_ptr<TGovernAction> action);
    // Queues the action unless it is not acceptable now. Actions broadcast by
    // the host are queued as they come (the host has checked them).
    void Enqueue(std::unique_ptr<TGovernAction> action, bool fromHost = false);
    void ProcessQueue();
    void RemoveActions(TGovernActionType type);
    int32_t CountActions(TGovernActionType type) const;
    int32_t CountActions(TGovernActionType type, TSeat seat) const;
    bool IsQueued(const TGovernAction& action) const;
    int32_t QueueLength() const { return int32_t(queue_.size()); }
    const TGovernAction* Head() const { return queue_.empty() ? nullptr : queue_.front().get(); }

    // What the governor answers this machine's player about an action it
    // would submit now: REFUSAL_NONE when the action would be queued and run
    // at once, else the first rule that refuses it (the seat must be this
    // machine's person's, then the queue's checks in the order it makes them).
    TRefusal RefusalHere(const TGovernAction& action) const;

    void AddListener(TGovernListener listener);
    // Removes the entries of that method bound to that object.
    void RemoveListener(TGovernListener listener);

    // What this machine has asked for (its player's click, its computer's
    // choice), one move per type and seat, not asked again while it counts:
    // until it runs, is refused (here or by the host) or forgotten, or lapses
    // (kAskLapseMs). A hand is locked while its card counts.
    void Ask(TGovernActionType type, TSeat seat);
    bool Asking(TGovernActionType type, TSeat seat) const;
    void ForgetAsk(TGovernActionType type, TSeat seat);
    void ForgetAsks();
    // One of this machine's moves refused, by this governor or by the host:
    // its ask is answered, and the refusal listeners hear why.
    void Refused(const TGovernAction& action, TRefusal why);
    // A move refused before anything was asked (a click on a card that may
    // not be played now): the refusal listeners hear why, nothing asked
    // changes.
    void TellRefusal(const TGovernAction& action, TRefusal why);
    void AddRefusalListener(TRefusalListener listener);
    void RemoveRefusalListener(TRefusalListener listener);

    bool Authority() const { return authority_; }
    void SetAuthority(bool value) { authority_ = value; }

    // The host's and the clients' handlers of game messages 3 and 4, which
    // read actions with the decoder.
    void RegisterHandlers(TActionDecoder decode);
    // The host receiving a client's action: dropped unless the sender owns
    // the action's seat.
    void OnClientAction(const std::vector<uint8_t>& bytes, int32_t senderPartyId);
    // A peer receiving the host's broadcast; one that does not decode cannot
    // be carried out, and the host is asked for help as for any such.
    void OnHostBroadcast(const std::vector<uint8_t>& bytes);

private:
    // Drops an action with a log line naming the verdict; a client's action
    // is reported back to it with the verdict and the reason, so its player
    // is told and the game never waits for it.
    void Refuse(const TGovernAction& action, const std::string& verdict, TRefusal reason);
    // Drops a host's action this peer cannot carry out, with a log line, and
    // asks the host for help: its whole session, which this peer goes on from.
    void Stuck(const TGovernAction& action, const std::string& reason);

    TSession& session_;
    std::deque<std::unique_ptr<TGovernAction>> queue_;
    std::vector<TGovernListener> listeners_;
    std::vector<TRefusalListener> refusalListeners_;
    std::map<std::pair<int32_t, TSeat>, int64_t> asks_;  // when, on the game's clock
    bool authority_ = true;
    TActionDecoder decode_ = nullptr;
};
