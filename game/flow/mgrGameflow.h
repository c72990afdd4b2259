// The game flow: the screen classes by number, named events between loosely
// coupled parts (the table caption, tutorial triggers, lobby changes), and
// the game's commands in one place.
#pragma once

#include "coreManager.h"
#include "mgrStates.h"
#include "qz7core.h"
#include "coreGame.h"
#include "sessionGovernor.h"

#include <cstdint>
#include <string>
#include <vector>

// The payload of a text event.
class TEventStringWrapper : public TQZClass {
public:
    explicit TEventStringWrapper(std::string value) : text(std::move(value)) {}
    std::string text;
};

using TGameEventHandler = TQZMethod<void(TQZClass*)>;
using TGameTextHandler = TQZMethod<void(const std::string&)>;

// The screens' ids (those the actions wait for come with the governor).
constexpr int32_t STATE_ABOUT = 1;
constexpr int32_t STATE_ACHIEVEMENTS = 2;
constexpr int32_t STATE_CHECKVERSION = 4;
constexpr int32_t STATE_CONFIRM = 5;
constexpr int32_t STATE_MULTIPLAYER_ENTRY = 13;
constexpr int32_t STATE_OPTIONS = 14;
constexpr int32_t STATE_PREFERENCES = 15;
constexpr int32_t STATE_TESTING = 16;
constexpr int32_t STATE_LOBBY = 17;
constexpr int32_t STATE_CONNECTING = 18;
constexpr int32_t STATE_FURTHER = 19;

// Where a game stands for its safe points: the scores, the hands scored,
// whether the hand's tricks are being played (the deal, the auction and the
// kitty done) and the tricks closed in it.
struct TGameMilestone {
    int32_t score1 = 0;
    int32_t score2 = 0;
    int32_t hands = 0;
    int32_t tricks = 0;
    bool playing = false;
    bool operator==(const TGameMilestone&) const = default;
};
class TSession;
// Where the session stands: the tricks count while the hand is played.
TGameMilestone MilestoneOf(const TSession& session);
// "hands H, tricks T, score A to B", as the log gives a position.
std::string MilestoneText(const TGameMilestone& milestone);

// The screen classes the program has. An empty entry stays unregistered,
// so a push of its id is refused (the screen is not part of this build).
struct TStateClassTable {
    TStateClass classes[STATE_CLASS_SLOTS + 1];  // index = id
};

class TGameflow : public TManagerClass {
public:
    void Initialize() override;

    void Subscribe(const std::string& name, TGameEventHandler handler);
    void SubscribeText(const std::string& name, TGameTextHandler handler);
    void Unsubscribe(const std::string& name, TGameEventHandler handler);
    void UnsubscribeText(const std::string& name, TGameTextHandler handler);
    // An object payload stays the caller's.
    void Trigger(const std::string& name, TQZClass* payload);
    // A text payload is given up by the caller and freed after the handlers.
    void Trigger(const std::string& name, std::unique_ptr<TEventStringWrapper> payload);
    void TriggerTutorial(const std::string& name, int32_t number);
    int32_t SubscriptionCount() const { return int32_t(table_.size()); }

    // Registers the program's screens in the fixed registration order.
    void RegisterStates(const TStateClassTable& table);

    void SetViewSeat();
    void ResetForNewGame();
    void NewGame(bool keep);
    void NewHand();
    // The moves: every one a screen, a panel or a computer seat makes comes
    // in here and goes to the governor. The note is the bidder's reason,
    // kept with the bid.
    void Bid(const TBid& bid, TSeat seat, const std::string& note);
    void Discard(TCard card, TSeat seat);
    void PlayCard(TCard card, TSeat seat);
    void ContinueGame(TSeat seat);
    // Saves the game in progress to "Savedgame.txt", or deletes that file
    // when there is none to keep; false (and a log line) when that fails.
    // Only a file whose game was loaded or written by this run is deleted:
    // one that never loaded stays the player's.
    [[nodiscard]] bool SaveGame();
    // Whether the last SaveGame failed to write, or to delete the old file
    // (whose game would then come back): the engine names it at shut-down.
    bool SaveFailed() const { return saveFailed_; }
    bool RemoveFailed() const { return removeFailed_; }
    // Loads "Savedgame.txt". A file that does not load is moved aside, never
    // to be read as the saved game again, and the warning says where.
    void LoadGame();
    // A safe point of play (the engine's, once a frame): when the play of a
    // hand began, a trick was closed, a hand scored or a game begun or ended
    // since the game was last kept, the game in progress goes to the safe writer as SaveGame
    // writes it ("Kept the game in progress: hands H, tricks T, ..." in the
    // log once it is on the disk), and a game that is over takes the file
    // this run wrote or loaded with it. Nothing while a card moves, during a
    // deal or an auction, or in a shared game.
    void KeepAtSafePoint();
    void PlayMultiplayerAlert();

private:
    struct TSubscription {
        std::string name;
        int32_t kind;  // 0 object, 1 text
        TGameEventHandler objectHandler;
        TGameTextHandler textHandler;
    };
    void Dispatch(const std::string& name, TQZClass* payload);

    std::vector<TSubscription> table_;
    bool saveFailed_ = false;
    bool removeFailed_ = false;
    // "Savedgame.txt" holds the game this run loaded or wrote.
    bool savedGameOwned_ = false;
    // Where the game stood when it was last loaded, saved or kept.
    TGameMilestone keptMilestone_;
};

extern TGameflow* Gameflow;
void RegisterGameflowManager();

// The longest event name; longer names are cut.
constexpr size_t kEventNameLength = 24;
// Board rotation for the local seat.
int32_t SeatRotation(TSeat localSeat);
// The table caption through the event "TABLE_CAPTION", when the flow exists.
void SetTableCaption(const std::string& text);
