// The governor: actions' byte forms, the queue that holds each move until
// it is ready and legal, the one answer to whether a card may be played,
// the host's checks and the refusals it names, and host and client roles.
//
// Sections, in order: action byte forms; moves in the queue; listeners and
// continues; host and client; the host's checks and refusals; queue,
// turns, host, client and kitty.
#include "sessionFixture.h"

#include <functional>
#include <map>

namespace {

// Turns a brace list into a byte vector, so SaveTo's result can be compared directly.
std::vector<uint8_t> Bytes(std::initializer_list<uint8_t> b) { return b; }

// ---------------------------------------------------------------- action byte forms
TEST(GovernActionTest, PlayAndBidByteForms)
{
    // A play is the type as a little-endian int32 (5), the seat as one byte, then the card as an
    // int32 (0x34 is 52).
    EXPECT_EQ(TActionPlaycard(3, 52).SaveTo(), Bytes({5, 0, 0, 0, 3, 0x34, 0, 0, 0}));
    // A bid is type 3, the seat byte, then the suit and the count as int32s; the note adds no
    // bytes.
    EXPECT_EQ(TActionBid(2, "note", {SUIT_HEARTS, 7}).SaveTo(),
              Bytes({3, 0, 0, 0, 2, 3, 0, 0, 0, 7, 0, 0, 0}));  // the note is not sent
    std::vector<uint8_t> hand = TActionNewHand("cardset:{}").SaveTo();
    // Type and string length take four bytes each, then the ten characters of "cardset:{}".
    EXPECT_EQ(hand.size(), 4u + 4u + 10u);
}

TEST(GovernActionTest, DecodingDropsWhatIsNotAWellFormedAction)
{
    // A full deck, for the one new-hand row that must decode.
    TCardset d;
    d.FillDeck();
    struct Row {
        const char* what;
        std::vector<uint8_t> bytes;
        bool decoded;
    } rows[] = {
        {"a play", TActionPlaycard(3, 52).SaveTo(), true},
        {"type 7", Bytes({7, 0, 0, 0, 1}), false},
        {"too short for the type", Bytes({5, 0}), false},
        {"play cut short", Bytes({5, 0, 0, 0, 3, 0x34}), false},
        {"seat 9", Bytes({5, 0, 0, 0, 9, 0x34, 0, 0, 0}), false},
        {"card 2 is not in the deck", Bytes({5, 0, 0, 0, 1, 2, 0, 0, 0}), false},
        {"bid of eleven", TActionBid(1, "", {SUIT_HEARTS, 11}).SaveTo(), false},
        {"bid of suit 9", Bytes({3, 0, 0, 0, 1, 9, 0, 0, 0, 7, 0, 0, 0}), false},
        {"string longer than the bytes", Bytes({2, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F, 'c'}), false},
        {"negative string length", Bytes({2, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}), false},
        {"deck of 42 cards", TActionNewHand("cardset:{3,4,5}").SaveTo(), false},
        {"a full deck", TActionNewHand(d.ToText()).SaveTo(), true},
        {"continue of seat 0", Bytes({6, 0, 0, 0, 0}), false},
    };
    // Each row checks only whether DecodeGovernAction returns an action or null, so a rejected
    // form must yield null rather than a partial action.
    for (const Row& r : rows) {
        auto a = DecodeGovernAction(r.bytes);
        EXPECT_EQ(a != nullptr, r.decoded) << r.what;
    }
    // A decoded play keeps its seat and card, not just its type.
    auto a = DecodeGovernAction(TActionPlaycard(3, 52).SaveTo());
    auto* play = dynamic_cast<TActionPlaycard*>(a.get());
    ASSERT_NE(play, nullptr);
    EXPECT_EQ(play->Seat(), 3);
    EXPECT_EQ(play->Card(), 52);
}

// ---------------------------------------------------------------- moves in the queue
class GovernorTest : public SessionTest {
protected:
    // Spades trumps by seat 1; each seat's hand.
    void Spades()
    {
        // Seat 1 declares spades 7 and leads; the four sets are the hands of seats 1 to 4 in
        // order.
        StartPlay(1, {SUIT_SPADES, 7},
                  {Set({12, 11, 40}), Set({10, 41, 42}), Set({8, 43, 30}), Set({7, 44, 31})});
    }
};

TEST_F(GovernorTest, PlayWaitsWhileTheCardBeforeItIsFlying)
{
    // With Speed.Play at 100, a played card stays in flight for 100 ms of the fixture's timers.
    SetSetting("Speed.Play", "100");
    Spades();
    Play(1, 12);
    // Seat 2 is in turn, but its play waits in the queue until seat 1's card lands.
    Play(2, 10);  // queued behind the flight
    EXPECT_EQ(S().Governor().QueueLength(), 1);
    EXPECT_TRUE(S().HandOf(2).Contains(10));
    // After exactly 100 ms the flight is over, and the next processing runs the waiting play.
    timers.Tick(100);
    S().ProcessActions();
    EXPECT_EQ(S().Governor().QueueLength(), 0);
    EXPECT_FALSE(S().HandOf(2).Contains(10));
    SetSetting("Speed.Play", "");
}

TEST_F(GovernorTest, OutOfTurnPlayIsRejectedWhenQueuedAndHoldsNothingBack)
{
    Spades();
    // The out-of-turn play is refused on arrival rather than queued, so it does not block seat 1's
    // lead below.
    Play(3, 8);  // seat 1 leads
    EXPECT_EQ(S().Governor().QueueLength(), 0);
    EXPECT_TRUE(S().HandOf(3).Contains(8));
    Play(1, 12);
    Play(2, 10);
    EXPECT_EQ(S().Tricks().CardsPlayed(), 2);
}

// A move this machine asked for and the governor refuses, as it comes or at
// the head of the queue, answers its ask at once (the hand is free for the
// next click, not only when the ask lapses) and tells the listeners why.
TEST_F(GovernorTest, AMoveAskedHereAndRefusedAnswersItsAskAndSaysWhy)
{
    // Records the seat and the reason of every refusal the governor reports.
    struct TEar : TQZClass {
        std::vector<std::pair<TSeat, TRefusal>> heard;
        void On(const TGovernAction* a, TRefusal why) { heard.emplace_back(a->Seat(), why); }
    } ear;
    // Two rows are refused on arrival (wrong turn, wrong screen) and one only at the head of the
    // queue (a spade when seat 2 can follow hearts).
    const struct {
        const char* what;
        int32_t screen;
        TSeat seat;
        TCard card;
        TRefusal why;
    } rows[] = {
        {"out of turn, as it comes", STATE_GAME, 3, 8, REFUSAL_NOT_YOUR_TURN},
        {"on another screen, as it comes", STATE_KITTY, 1, 12, REFUSAL_WRONG_STATE},
        {"a spade on a heart led, at the head", STATE_GAME, 2, 10, REFUSAL_MUST_FOLLOW_SUIT},
    };
    // One listener serves every row and is removed at the end with the same method and object.
    S().Governor().AddRefusalListener(MakeMethod<&TEar::On>(&ear));
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        // Spades restarts the hand, so each row begins from the same deal.
        Spades();
        // Seat 1 leads card 40 (a heart), so seat 2's spade 10 breaks the follow-suit rule once it
        // reaches the head.
        if (r.why == REFUSAL_MUST_FOLLOW_SUIT) Play(1, 40);  // hearts led
        screen.id = r.screen;
        ear.heard.clear();
        // The ask marks the seat as waiting; the refusal has to clear it straight away rather than
        // leave it to lapse.
        S().Governor().Ask(ACTION_PLAYCARD, r.seat);
        Play(r.seat, r.card);
        EXPECT_TRUE(S().HandOf(r.seat).Contains(r.card));
        EXPECT_FALSE(S().Governor().Asking(ACTION_PLAYCARD, r.seat)) << "the ask still holds the hand";
        ASSERT_EQ(1u, ear.heard.size());
        EXPECT_EQ(r.seat, ear.heard[0].first);
        EXPECT_EQ(RefusalName(r.why), RefusalName(ear.heard[0].second));
        // The game screen is restored so the next row's setup starts from it.
        screen.id = STATE_GAME;
    }
    S().Governor().RemoveRefusalListener(MakeMethod<&TEar::On>(&ear));
}

// An ask whose answer never comes (a host's lost) holds the hand only for a
// while of the game's clock, then lets the player ask again.
TEST_F(GovernorTest, AnAskWithoutAnAnswerLapses)
{
    // The lapse is timed on the fixture's timers, which must be the global Timers for Tick to
    // reach it.
    ASSERT_EQ(&timers, Timers);
    S().Governor().Ask(ACTION_PLAYCARD, 1);
    // One millisecond short of kAskLapseMs the ask still holds; the final Tick(1) reaches the
    // limit exactly.
    timers.Tick(int32_t(kAskLapseMs) - 1);
    EXPECT_TRUE(S().Governor().Asking(ACTION_PLAYCARD, 1));
    EXPECT_FALSE(S().Governor().Asking(ACTION_PLAYCARD, 2)) << "one seat's ask is its own";
    timers.Tick(1);
    EXPECT_FALSE(S().Governor().Asking(ACTION_PLAYCARD, 1));
}

TEST_F(GovernorTest, PlaysMustFollowSuitAndComeFromTheHand)
{
    Spades();
    Play(1, 40);  // the three of hearts... led by seat 1
    Play(2, 10);  // holds hearts: a spade may not be played
    EXPECT_TRUE(S().HandOf(2).Contains(10));
    // The refused spade left the trick at one card.
    EXPECT_EQ(S().Tricks().CardsPlayed(), 1);
    Play(2, 42);  // a card it holds, of the led suit
    EXPECT_EQ(S().Tricks().CardsPlayed(), 2);
    // Seat 3 holds 8, 43 and 30, so card 52 is refused and the count stays at 2.
    Play(3, 52);  // not held
    EXPECT_EQ(S().Tricks().CardsPlayed(), 2);
}

TEST_F(GovernorTest, BidsExecuteOnlyForTheSeatTheyNameAndMustRaise)
{
    // With no contract set up, the opening seat is whatever the session picked, so the test reads
    // it instead of assuming it.
    S().NewHand(DeckText());
    S().StartBidding();
    screen.id = STATE_BIDDING;
    TSeat first = S().Bidding().CurrentBidder();
    // The seat taken as other turns out to be the next bidder after first, as the check after
    // first's bid shows.
    TSeat other = NextSeat(first, 2);
    auto bid = [&](TSeat seat, TBid b) {
        S().Governor().Submit(std::make_unique<TActionBid>(seat, "", b));
        S().ProcessActions();
    };
    bid(other, {SUIT_HEARTS, 7});  // not its turn
    EXPECT_EQ(S().Bidding().GetBid(first).count, 0);
    EXPECT_EQ(S().Bidding().GetBid(other).count, 0);
    bid(first, {SUIT_HEARTS, 7});
    EXPECT_EQ(S().Bidding().GetBid(first).count, 7);
    bid(other, {SUIT_SPADES, 7});  // 140 does not beat 200
    EXPECT_EQ(S().Bidding().CurrentBidder(), other);
    // Misère is off by default, so this bid is refused and the turn stays with other.
    bid(other, BID_MISERE);  // misere is off
    EXPECT_EQ(S().Bidding().CurrentBidder(), other);
    // With misère switched on, the same bid goes through; the setting is cleared again at once.
    SetSetting("Variation.Misere", "true");
    bid(other, BID_MISERE);
    EXPECT_TRUE(IsMisereBid(S().Bidding().GetBid(other)));
    SetSetting("Variation.Misere", "");
    TSeat third = S().Bidding().CurrentBidder();
    // A count-one bid is a pass, and it is recorded with count 1.
    bid(third, {SUIT_SPADES, 1});
    EXPECT_EQ(S().Bidding().GetBid(third).count, 1);
}

TEST_F(GovernorTest, DiscardsComeFromTheDeclarerWhoKeepsTen)
{
    // Seat 2 declared clubs and holds thirteen cards (its ten plus the kitty), while seat 3 holds
    // ten.
    Contract(2, {SUIT_CLUBS, 7});
    for (TSeat s = 1; s <= 4; ++s) S().HandOf(s).Clear();
    for (TCard c = 3; c <= 15; ++c) S().HandOf(2).Add(c);  // 13 cards after the kitty
    for (TCard c = 16; c <= 25; ++c) S().HandOf(3).Add(c);
    S().SetStatus(STATUS_KITTY);
    screen.id = STATE_KITTY;
    // Discards are only submitted here; the one ProcessActions call below runs the whole queue.
    auto discard = [&](TSeat seat, TCard card) {
        S().Governor().Submit(std::make_unique<TActionDiscard>(seat, card));
    };
    discard(3, 16);  // not the declarer
    // Three discards take seat 2 from thirteen cards to ten; the fourth would leave nine and is
    // refused, so card 6 stays.
    for (TCard c = 3; c <= 6; ++c) discard(2, c);  // the fourth would leave nine
    S().ProcessActions();
    EXPECT_EQ(S().HandOf(3).Count(), 10);
    EXPECT_EQ(S().HandOf(2).Count(), 10);
    EXPECT_TRUE(S().HandOf(2).Contains(6));
}

// A declarer's discard that comes while the kitty still lies on the table
// (a client's table ran ahead of the host's) is held, not refused: it runs
// once the kitty has come, and the declarer keeps ten.
TEST_F(GovernorTest, ADiscardBeforeTheKittyHasComeWaitsForIt)
{
    // Seat 2 holds ten cards, and the three kitty cards are still in the deck.
    Contract(2, {SUIT_CLUBS, 7});
    for (TSeat s = 1; s <= 4; ++s) S().HandOf(s).Clear();
    for (TCard c = 3; c <= 12; ++c) S().HandOf(2).Add(c);
    S().Deck().Clear();
    for (TCard c : {13, 14, 15}) S().Deck().Add(c);
    S().SetStatus(STATUS_KITTY);
    screen.id = STATE_KITTY;
    std::vector<TRefusal> refused;
    struct TEar : TQZClass {
        std::vector<TRefusal>* heard = nullptr;
        void On(const TGovernAction*, TRefusal why) { heard->push_back(why); }
    } ear;
    ear.heard = &refused;
    S().Governor().AddRefusalListener(MakeMethod<&TEar::On>(&ear));
    // These discards arrive before the kitty has been dealt to the declarer, so they wait in the
    // queue.
    for (TCard c : {3, 4, 5}) S().Governor().Submit(std::make_unique<TActionDiscard>(2, c));
    S().ProcessActions();
    EXPECT_EQ(S().Governor().QueueLength(), 3) << "held for the kitty";
    EXPECT_EQ(S().HandOf(2).Count(), 10);
    // As each kitty card is dealt, the held discards may run, but never so far that the hand drops
    // below ten.
    for (TCard c : {15, 14, 13}) {
        S().MoveCard(2, c, MOVE_DEAL);
        S().ProcessActions();
        EXPECT_GE(S().HandOf(2).Count(), 10);
    }
    // FinishMoves completes the deals, so the held discards run and take the hand from thirteen
    // back to ten.
    S().FinishMoves();
    S().ProcessActions();
    EXPECT_EQ(S().Governor().QueueLength(), 0);
    EXPECT_EQ(S().HandOf(2).Count(), 10);
    for (TCard c : {3, 4, 5}) EXPECT_FALSE(S().HandOf(2).Contains(c));
    EXPECT_TRUE(refused.empty());
    S().Governor().RemoveRefusalListener(MakeMethod<&TEar::On>(&ear));
}

TEST_F(GovernorTest, InMisereThePartnerDiscardsAllAndTheDeclarerStillKeepsTen)
{
    // In misère the partner, seat 3, throws all ten cards on the bid-complete screen; the declarer
    // then discards on the kitty screen.
    SetSetting("Variation.Misere", "true");
    Contract(1, BID_MISERE);
    for (TSeat s = 1; s <= 4; ++s) S().HandOf(s).Clear();
    for (TCard c = 3; c <= 15; ++c) S().HandOf(1).Add(c);
    for (TCard c = 16; c <= 25; ++c) S().HandOf(3).Add(c);
    S().SetStatus(STATUS_BID_COMPLETE);
    screen.id = STATE_BIDCOMPLETE;
    for (TCard c = 16; c <= 25; ++c) S().Governor().Submit(std::make_unique<TActionDiscard>(3, c));
    S().ProcessActions();
    EXPECT_EQ(S().HandOf(3).Count(), 0);
    screen.id = STATE_KITTY;
    // Six discards are submitted from thirteen cards; only three run, since any more would leave
    // fewer than ten.
    for (TCard c = 3; c <= 8; ++c) S().Governor().Submit(std::make_unique<TActionDiscard>(1, c));
    S().ProcessActions();
    EXPECT_EQ(S().HandOf(1).Count(), 10);
    SetSetting("Variation.Misere", "");
}

// The one answer to "may this machine's player play this card now": what
// the queue would do with the play, refused by the rule's name; where the
// answer is yes the play runs the moment it is submitted, and where it is no
// it does not.
TEST_F(GovernorTest, ThePlayGateAnswersAsTheQueueActs)
{
    using Arrange = std::function<void()>;
    // Each arrangement is a lambda, so every row builds its table again after the fixture is
    // reset.
    const Arrange leads = [this] { Spades(); };
    // Seat 4 leads the six of hearts; seat 1 holds a heart and two spades.
    const Arrange follows = [this] {
        StartPlay(4, {SUIT_SPADES, 7}, {Set({12, 11, 40}), Set({10, 41, 42}), Set({8, 43, 30}), Set({7, 44, 31})});
        // Seat 4 leads card 44, the six of hearts, so seat 1 must follow with its heart, 40.
        Play(4, 44);
    };
    const Arrange flying = [this, follows] {
        // The same table as follows, but the lead is still in flight when the gate is asked.
        SetSetting("Speed.Play", "100");
        follows();
    };
    struct Row {
        const char* what;
        Arrange arrange;
        TSeat seat;
        TCard card;
        TRefusal why;
    };
    // REFUSAL_NONE means the play is allowed; any other value is the rule that refuses it.
    const Row rows[] = {
        {"the leader's card", leads, 1, 12, REFUSAL_NONE},
        {"a card the leader does not hold", leads, 1, 43, REFUSAL_NOT_HELD},
        {"the card of a computer's seat", leads, 2, 10, REFUSAL_NOT_LOCAL_PLAYER},
        {"the local seat played by the computer",
         [this] {
             Spades();
             // Debug.AutoPlay hands the local seat to the computer, so a click for it is refused.
             SetSetting("Debug.AutoPlay", "true");
         },
         1, 12, REFUSAL_NOT_LOCAL_PLAYER},
        {"once the leader has played",
         [this] {
             Spades();
             Play(1, 12);
         },
         1, 11, REFUSAL_NOT_YOUR_TURN},
        {"a heart on a heart lead", follows, 1, 40, REFUSAL_NONE},
        {"a spade on a heart lead", follows, 1, 12, REFUSAL_MUST_FOLLOW_SUIT},
        {"while the lead is flying", flying, 1, 40, REFUSAL_CARD_MOVING},
        {"while a play of the seat waits",
         [this, flying] {
             flying();
             // Seat 1's play is already waiting behind the flying lead, so another play for the
             // seat is refused as queued.
             S().Governor().Submit(std::make_unique<TActionPlaycard>(1, 40));
         },
         1, 40, REFUSAL_PLAY_QUEUED},
        {"a complete trick",
         [this] {
             // Four plays complete the trick, and until it is closed no trick accepts another
             // card.
             Spades();
             Play(1, 12);
             Play(2, 10);
             Play(3, 8);
             Play(4, 7);
         },
         1, 11, REFUSAL_NO_TRICK},
        {"on the kitty screen",
         [this] {
             Spades();
             screen.id = STATE_KITTY;
         },
         1, 12, REFUSAL_WRONG_STATE},
        {"no trick being played",
         [this] {
             Spades();
             // Only the status changes; the screen stays on the game, so the refusal comes from
             // the missing trick.
             S().SetStatus(STATUS_KITTY);
         },
         1, 12, REFUSAL_NO_TRICK},
    };
    // TearDown then SetUp gives each row a new session, but the settings member lives on, which is
    // why both settings are cleared at the end of each row.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        TearDown();
        SetUp();
        r.arrange();
        // The names are compared instead of the values, so a failure shows which rule was
        // expected.
        EXPECT_EQ(RefusalName(r.why), RefusalName(PlayRefusal(S(), r.seat, r.card)));
        // Who plays a seat is asked of the screens, not of the queue.
        if (r.why != REFUSAL_NOT_LOCAL_PLAYER) {
            // Noted before the play: yes must mean the card was held and has left the hand at
            // once, and no must leave the hand as it was.
            const bool held = S().HandOf(r.seat).Contains(r.card);
            Play(r.seat, r.card);
            EXPECT_EQ(r.why == REFUSAL_NONE, held && !S().HandOf(r.seat).Contains(r.card)) << "played at once";
        }
        SetSetting("Speed.Play", "");
        SetSetting("Debug.AutoPlay", "");
    }
}

// ---------------------------------------------------------------- listeners and continues
struct Listener {
    // Counts how many actions the governor reported to this listener.
    int calls = 0;
    void Heard(TGovernAction*) { ++calls; }
};

TEST_F(GovernorTest, RemovingAListenerLeavesOtherObjectsListening)
{
    Listener a, b;
    S().Governor().AddListener(MakeMethod<&Listener::Heard>(&a));
    S().Governor().AddListener(MakeMethod<&Listener::Heard>(&b));
    // Removing by method and object takes out only a's entry, leaving b's in place.
    S().Governor().RemoveListener(MakeMethod<&Listener::Heard>(&a));
    // Processing the new game goes through the queue, and b hears it exactly once.
    S().Governor().Submit(std::make_unique<TActionNewGame>(2));
    S().ProcessActions();
    EXPECT_EQ(a.calls, 0);
    EXPECT_EQ(b.calls, 1);
}

TEST_F(GovernorTest, ContinueWaitsForAResultScreen)
{
    screen.id = STATE_GAME;
    // On the game screen, Enqueue rejects the continue outright instead of keeping it.
    S().Governor().Enqueue(std::make_unique<TActionContinue>(1));
    EXPECT_EQ(S().Governor().QueueLength(), 0) << "not acceptable outside the result screens";
    screen.id = STATE_HANDWIN;
    // Submitted while a result screen shows, the continue is queued, then it waits while the
    // screen is switched away.
    S().Governor().Submit(std::make_unique<TActionContinue>(1));
    screen.id = STATE_GAME;
    S().ProcessActions();
    EXPECT_EQ(S().Governor().QueueLength(), 1);
    screen.id = STATE_HANDWIN;
    // Back on the hand-win screen, the waiting continue runs and marks seat 1 as continued.
    S().ProcessActions();
    EXPECT_TRUE(S().Players().GetPlayer(1)->Continued());
}

// ---------------------------------------------------------------- host and client
class FakeNetwork : public TMultiplayerLink {
public:
    bool IsSessionActive() const override { return true; }
    bool IsHost() const override { return host; }
    // All four outgoing kinds go into the one list, so their order is kept between kinds.
    void SendToHost(int32_t id, const std::vector<uint8_t>& b) override { sent.push_back({id, b}); }
    void Broadcast(int32_t id, const std::vector<uint8_t>& b) override { sent.push_back({id, b}); }
    void SubmitAction(const TGovernAction& a) override { sent.push_back({GAMEMSG_ACTION_SUBMITTED, a.SaveTo()}); }
    void BroadcastAction(const TGovernAction& a) override { sent.push_back({GAMEMSG_ACTION_BROADCAST, a.SaveTo()}); }
    // A second registration for the same id replaces the first.
    void RegisterHandler(int32_t id, THandler h) override { handlers[id] = std::move(h); }
    void SendToPlayer(int32_t party, int32_t id, const std::vector<uint8_t>& b) override
    {
        toPlayer.push_back({party, id, b});
    }
    struct TToPlayer {
        int32_t party, id;
        std::vector<uint8_t> bytes;
    };
    // Counts the client's requests for help when it cannot carry out a move from the host.
    void AskForHelp() override { ++helps; }
    bool host = true;
    int32_t helps = 0;
    std::vector<TToPlayer> toPlayer;
    std::vector<std::pair<int32_t, std::vector<uint8_t>>> sent;
    std::map<int32_t, THandler> handlers;
};

TEST_F(GovernorTest, HostAcceptsOnlyActionsForSeatsTheSenderOwns)
{
    FakeNetwork net;
    SetMultiplayerLink(&net);
    Spades();
    TPlayerGUID guid{};
    // Seat 2 now belongs to the remote party 7; the other seats stay local to the host.
    S().Players().GetPlayer(2)->MakeRemote(7, guid, "Remote");
    // Registering fills net.handlers with the governor's message handlers, which decode with
    // DecodeGovernAction.
    S().Governor().RegisterHandlers(DecodeGovernAction);
    // As host, its own play runs locally and goes out as exactly one broadcast.
    Play(1, 12);
    ASSERT_EQ(net.sent.size(), 1u);
    EXPECT_EQ(net.sent[0].first, GAMEMSG_ACTION_BROADCAST);
    // The second argument is the sending party; party 9 does not own seat 2, so the card stays in
    // the hand.
    net.handlers[GAMEMSG_ACTION_SUBMITTED](TActionPlaycard(2, 10).SaveTo(), 9);  // party 9 is not seat 2
    S().ProcessActions();
    EXPECT_TRUE(S().HandOf(2).Contains(10));
    net.handlers[GAMEMSG_ACTION_SUBMITTED](TActionPlaycard(2, 10).SaveTo(), 7);
    S().ProcessActions();
    EXPECT_FALSE(S().HandOf(2).Contains(10));
    // A new game from a client is dropped on arrival, even from a party that owns a seat.
    net.handlers[GAMEMSG_ACTION_SUBMITTED](TActionNewGame(1).SaveTo(), 7);  // only the host starts games
    EXPECT_EQ(S().Governor().QueueLength(), 0);
    SetMultiplayerLink(nullptr);
}

TEST_F(GovernorTest, ClientSendsToTheHostAndRunsWhatTheHostBroadcasts)
{
    FakeNetwork net;
    // Client role: its own moves go to the host and wait there instead of running.
    net.host = false;
    SetMultiplayerLink(&net);
    Spades();
    S().Governor().RegisterHandlers(DecodeGovernAction);
    Play(1, 12);
    ASSERT_EQ(net.sent.size(), 1u);
    EXPECT_EQ(net.sent[0].first, GAMEMSG_ACTION_SUBMITTED);
    EXPECT_TRUE(S().HandOf(1).Contains(12)) << "nothing runs until the host says so";
    // The client's own submission comes back as the host's broadcast, and only then does the card
    // leave the hand.
    net.handlers[GAMEMSG_ACTION_BROADCAST](net.sent[0].second, 0);
    S().ProcessActions();
    EXPECT_FALSE(S().HandOf(1).Contains(12));
    // Four bytes hold only the type, so decoding fails and nothing is queued.
    net.handlers[GAMEMSG_ACTION_BROADCAST](Bytes({5, 0, 0, 0}), 0);  // cut short: dropped
    EXPECT_EQ(S().Governor().QueueLength(), 0);
    SetMultiplayerLink(nullptr);
}

TEST_F(GovernorTest, AClientThatCannotCarryOutTheHostsMoveAsksForHelpAndDropsIt)
{
    FakeNetwork net;
    net.host = false;
    SetMultiplayerLink(&net);
    Spades();
    S().Governor().RegisterHandlers(DecodeGovernAction);
    // Seat 1 is to play, so each case below is a move the client cannot carry out.
    ASSERT_EQ(S().Tricks().SeatToPlay(), 1);
    const struct {
        const char* what;
        TActionPlaycard play;
    } cases[] = {
        {"a card the seat does not hold", TActionPlaycard(1, 41)},
        {"another seat's turn", TActionPlaycard(3, 8)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        net.helps = 0;
        // Each broadcast the client cannot carry out brings exactly one call for help and is
        // dropped instead of left at the head of the queue.
        net.handlers[GAMEMSG_ACTION_BROADCAST](c.play.SaveTo(), 1);
        S().ProcessActions();
        EXPECT_EQ(net.helps, 1);
        EXPECT_EQ(S().Governor().QueueLength(), 0) << "nothing waits behind it";
        // Both hands keep their three cards, so nothing from the bad move was applied.
        EXPECT_EQ(S().HandOf(1).Count(), 3);
        EXPECT_EQ(S().HandOf(3).Count(), 3);
    }
    // The host's move as it was made asks nothing.
    net.helps = 0;
    // A broadcast that fits the table runs at once without asking for help.
    net.handlers[GAMEMSG_ACTION_BROADCAST](TActionPlaycard(1, 12).SaveTo(), 1);
    S().ProcessActions();
    EXPECT_EQ(net.helps, 0);
    EXPECT_FALSE(S().HandOf(1).Contains(12));
    SetMultiplayerLink(nullptr);
}

// ---------------------------------------------------------------- the host's checks and refusals
// The host's own checks, each met by an action a client sent: dropped, and
// the client told so (never left waiting for a move that will not come).
class GovernorLegalityTest : public SessionTest {
protected:
    // Host role (net.host stays true); seats 2 to 4 belong to remote parties numbered like the
    // seats, so FromClient can send each action as its own seat's party.
    void SetUp() override
    {
        SessionTest::SetUp();
        SetMultiplayerLink(&net);
        S().Governor().RegisterHandlers(DecodeGovernAction);
        TPlayerGUID guid{};
        for (TSeat s = 2; s <= 4; ++s) S().Players().GetPlayer(s)->MakeRemote(s, guid, "R" + std::to_string(s));
    }
    void TearDown() override
    {
        SetMultiplayerLink(nullptr);
        SessionTest::TearDown();
    }
    // The seat's client sends the action; the host runs its queue.
    void FromClient(const TGovernAction& action)
    {
        // The party passed equals the action's seat, so seat ownership never causes the refusal in
        // these tests.
        net.handlers[GAMEMSG_ACTION_SUBMITTED](action.SaveTo(), action.Seat());
        S().ProcessActions();
    }
    // Expects exactly one message, to the sender's party, of type ACTION_REFUSED, whose body
    // unpacks to a non-empty text, the named rule and the same action bytes; the action must
    // appear in no broadcast.
    void ExpectRefused(const TGovernAction& action, TRefusal why)
    {
        ASSERT_EQ(net.toPlayer.size(), 1u);
        EXPECT_EQ(net.toPlayer[0].party, action.Seat());
        EXPECT_EQ(net.toPlayer[0].id, GAMEMSG_ACTION_REFUSED);
        std::string reason;
        TRefusal named = REFUSAL_NONE;
        std::unique_ptr<TGovernAction> back;
        ASSERT_TRUE(UnpackRefusal(net.toPlayer[0].bytes, DecodeGovernAction, reason, named, back));
        EXPECT_EQ(back->SaveTo(), action.SaveTo());
        EXPECT_FALSE(reason.empty());
        EXPECT_EQ(RefusalName(why), RefusalName(named));
        for (const auto& [id, bytes] : net.sent) EXPECT_NE(bytes, action.SaveTo()) << "never broadcast";
    }
    // Bids in turn from seat 2, by the host's own queue.
    void Auction(std::initializer_list<TBid> bids)
    {
        // The host's own queue runs the auction from seat 2; sent is cleared afterwards, so the
        // checks look only at what the client's action causes.
        S().NewHand(DeckText());
        S().Bidding().SetOpeningSeat(2);
        S().Bidding().Reset();
        S().StartBidding();
        screen.id = STATE_BIDDING;
        for (TBid b : bids) {
            S().Governor().Submit(std::make_unique<TActionBid>(S().Bidding().CurrentBidder(), "", b));
            S().ProcessActions();
        }
        net.sent.clear();
    }
    FakeNetwork net;
};

TEST_F(GovernorLegalityTest, ABidAfterTheAuctionIsOverIsDropped)
{
    // Seat 2 bids hearts 7 and the three others pass, leaving one seat that has not passed.
    Auction({{SUIT_HEARTS, 7}, {SUIT_SPADES, 1}, {SUIT_SPADES, 1}, {SUIT_SPADES, 1}});
    ASSERT_EQ(S().Bidding().SeatsNotPassed(), 1);
    const TSeat last = S().Bidding().CurrentBidder();
    const TBid before = S().Bidding().GetBid(last);
    TActionBid late(last, "", {SUIT_NOTRUMPS, 8});
    FromClient(late);
    EXPECT_TRUE(BidEquals(S().Bidding().GetBid(last), before));
    ExpectRefused(late, REFUSAL_AUCTION_OVER);
}

TEST_F(GovernorLegalityTest, AnEqualBidIsDropped)
{
    Auction({{SUIT_HEARTS, 7}});
    const TSeat next = S().Bidding().CurrentBidder();
    ASSERT_EQ(next, 3);
    // Seat 3 repeats hearts 7; equal is not higher, so it is refused as too low.
    TActionBid equal(next, "", {SUIT_HEARTS, 7});
    FromClient(equal);
    EXPECT_EQ(S().Bidding().CurrentBidder(), next) << "the turn did not move on";
    ExpectRefused(equal, REFUSAL_BID_TOO_LOW);
}

TEST_F(GovernorLegalityTest, ADeclarersDiscardBeyondTheLimitIsDropped)
{
    // Seat 2 holds eleven cards with nothing left in the deck, so one discard brings it to ten and
    // the next is over the limit.
    Contract(2, {SUIT_CLUBS, 7});
    for (TSeat s = 1; s <= 4; ++s) S().HandOf(s).Clear();
    for (TCard c = 3; c <= 13; ++c) S().HandOf(2).Add(c);  // eleven cards
    S().Deck().Clear();
    screen.id = STATE_KITTY;
    FromClient(TActionDiscard(2, 3));
    ASSERT_EQ(S().HandOf(2).Count(), 10);
    // Cleared so the broadcast check in ExpectRefused sees only what followed the second discard.
    net.sent.clear();
    TActionDiscard tooMany(2, 4);
    FromClient(tooMany);
    EXPECT_EQ(S().HandOf(2).Count(), 10);
    EXPECT_TRUE(S().HandOf(2).Contains(4));
    ExpectRefused(tooMany, REFUSAL_TOO_MANY_DISCARDS);
}

TEST_F(GovernorLegalityTest, AMisereBidIsDroppedWhileTheHostPlaysWithoutIt)
{
    // Switched off explicitly, so the client's misère is refused because of the host's setting.
    SetSetting("Variation.Misere", "false");
    Auction({});
    TActionBid misere(S().Bidding().CurrentBidder(), "", BID_MISERE);
    FromClient(misere);
    EXPECT_FALSE(IsMisereBid(S().Bidding().GetBid(misere.Seat())));
    ExpectRefused(misere, REFUSAL_MISERE_OFF);
    // A client learns the host's choice with the session: its own setting
    // does not decide what it may offer.
    SetSetting("Variation.Misere", "true");
    // The host's choice overrides the local setting; resetting it to nullopt falls back to the
    // local true.
    S().SetHostMisere(false);
    EXPECT_FALSE(S().MisereAllowed());
    S().SetHostMisere(std::nullopt);
    EXPECT_TRUE(S().MisereAllowed());
}

// Each rule the host refuses a client's move by, named in the refusal the
// client gets, beside the verdict its player has always read. Spades are
// trumps; seat 1 (the host's own) leads the three of hearts.
TEST_F(GovernorLegalityTest, EachRefusalNamesItsRule)
{
    using Arrange = std::function<void()>;
    const Arrange led = [this] {
        // Seat 1 leads card 40, a heart, with spades as trumps.
        StartPlay(1, {SUIT_SPADES, 7}, {Set({12, 11, 40}), Set({10, 41, 42}), Set({8, 43, 30}), Set({7, 44, 31})});
        Play(1, 40);
    };
    const Arrange flying = [this, led] {
        SetSetting("Speed.Play", "100");
        led();
        // Stops the row if the lead has already landed, since the flying rows rely on it still
        // moving.
        ASSERT_TRUE(S().MoveInProgress());
    };
    // Seat 2 declares clubs; a kitty of three came to the seat.
    const Arrange kitty = [this] {
        Contract(2, {SUIT_CLUBS, 7});
        for (TSeat s = 1; s <= 4; ++s) S().HandOf(s).Clear();
        for (TCard c = 3; c <= 15; ++c) S().HandOf(2).Add(c);
        for (TCard c = 16; c <= 26; ++c) S().HandOf(3).Add(c);  // eleven, to pass the count
        S().Deck().Clear();
        S().SetStatus(STATUS_KITTY);
        screen.id = STATE_KITTY;
    };
    const Arrange hearts7 = [this] { Auction({{SUIT_HEARTS, 7}}); };
    using Make = std::function<std::unique_ptr<TGovernAction>()>;
    // Factories instead of actions, so each row can build the refused action again to compare its
    // bytes with the one sent back.
    auto play = [](TSeat seat, TCard card) -> Make { return [=] { return std::make_unique<TActionPlaycard>(seat, card); }; };
    auto bid = [](TSeat seat, TBid b) -> Make { return [=] { return std::make_unique<TActionBid>(seat, "", b); }; };
    auto discard = [](TSeat seat, TCard card) -> Make { return [=] { return std::make_unique<TActionDiscard>(seat, card); }; };
    struct Row {
        const char* what;
        Arrange arrange;
        std::vector<Make> sent;  // the last one is refused
        int32_t party;           // that sends the last
        const char* verdict;
        TRefusal why;
    };
    // For example, the row with a dropped play sends seat 2's 43, which it does not hold, then
    // seat 3's 43; the second is checked and is refused as not seat 3's turn.
    const Row rows[] = {
        {"a spade on a heart lead", led, {play(2, 10)}, 2, "not legal", REFUSAL_MUST_FOLLOW_SUIT},
        {"a heart seat 2 does not hold", led, {play(2, 43)}, 2, "not legal", REFUSAL_NOT_HELD},
        {"seat 3 before seat 2", led, {play(3, 43)}, 3, "not acceptable now", REFUSAL_NOT_YOUR_TURN},
        {"a second play while the first waits", flying, {play(2, 41), play(2, 42)}, 2, "not acceptable now",
         REFUSAL_PLAY_QUEUED},
        {"a play on the kitty screen", kitty, {play(2, 3)}, 2, "not acceptable now", REFUSAL_WRONG_STATE},
        {"seat 3 left waiting behind a play that was dropped", flying, {play(2, 43), play(3, 43)}, 3, "out of turn",
         REFUSAL_NOT_YOUR_TURN},
        {"a bid out of turn", hearts7, {bid(4, {SUIT_NOTRUMPS, 8})}, 4, "not legal", REFUSAL_NOT_BIDDERS_TURN},
        {"a bid below the standing one", hearts7, {bid(3, {SUIT_SPADES, 7})}, 3, "not legal", REFUSAL_BID_TOO_LOW},
        {"misere where it is not played",
         [this] {
             SetSetting("Variation.Misere", "false");
             Auction({});
         },
         {bid(2, BID_MISERE)}, 2, "not legal", REFUSAL_MISERE_OFF},
        {"a bid once three have passed",
         [this] { Auction({{SUIT_HEARTS, 7}, {SUIT_SPADES, 1}, {SUIT_SPADES, 1}, {SUIT_SPADES, 1}}); },
         {bid(2, {SUIT_NOTRUMPS, 8})}, 2, "not legal", REFUSAL_AUCTION_OVER},
        {"a bid on the game screen", led, {bid(2, {SUIT_NOTRUMPS, 8})}, 2, "not acceptable now", REFUSAL_WRONG_STATE},
        {"a bid with no auction running",
         [this] {
             S().SetStatus(STATUS_PLAYING);
             screen.id = STATE_BIDDING;
         },
         {bid(2, {SUIT_NOTRUMPS, 8})}, 2, "not legal", REFUSAL_NO_AUCTION},
        {"a discard by a defender", kitty, {discard(3, 16)}, 3, "not legal", REFUSAL_NOT_DECLARER},
        {"a discard of a card not held", kitty, {discard(2, 16)}, 2, "not legal", REFUSAL_DISCARD_NOT_HELD},
        {"a discard below ten cards", kitty, {discard(2, 3), discard(2, 4), discard(2, 5), discard(2, 6)}, 2,
         "not acceptable now", REFUSAL_TOO_MANY_DISCARDS},
        {"a discard during trick play", led, {discard(2, 41)}, 2, "not acceptable now", REFUSAL_WRONG_STATE},
        {"a new game from a client", led, {[] { return std::make_unique<TActionNewGame>(2); }}, 2,
         "only the host starts games and deals", REFUSAL_HOST_ONLY},
        {"seat 2's play from party 3", led, {play(2, 41)}, 3, "party 3 does not own seat 2", REFUSAL_NOT_SEAT_OWNER},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // A fresh fixture for each row; the settings member survives, so both settings are cleared
        // at the end of every row.
        TearDown();
        SetUp();
        r.arrange();
        // Cleared so that only messages caused by the row's own sends are examined.
        net.toPlayer.clear();
        for (const Make& make : r.sent) {
            // Each from its seat's client; the refused one from the row's.
            const std::unique_ptr<TGovernAction> action = make();
            // The last factory is found by address within the row's vector; only it is sent from
            // the row's party, which lets the ownership row send seat 2's play from party 3.
            net.handlers[GAMEMSG_ACTION_SUBMITTED](action->SaveTo(), &make == &r.sent.back() ? r.party : action->Seat());
        }
        // Ticking 100 ms lands the flying lead, so plays waiting behind it reach the head and meet
        // their checks.
        timers.Tick(100);
        S().ProcessActions();
        ASSERT_FALSE(net.toPlayer.empty());
        // Only the last refusal is checked; earlier sends in a row may have been refused for other
        // reasons.
        const auto& last = net.toPlayer.back();
        EXPECT_EQ(r.party, last.party);
        std::string verdict;
        TRefusal why = REFUSAL_NONE;
        std::unique_ptr<TGovernAction> back;
        ASSERT_TRUE(UnpackRefusal(last.bytes, DecodeGovernAction, verdict, why, back));
        // Calling the factory again builds an equal action whose bytes must match the one sent
        // back.
        EXPECT_EQ(r.sent.back()()->SaveTo(), back->SaveTo());
        EXPECT_EQ(r.verdict, verdict);
        EXPECT_EQ(RefusalName(r.why), RefusalName(why));
        SetSetting("Speed.Play", "");
        SetSetting("Variation.Misere", "");
    }
}

// The reason rides behind the action: a peer that knows no reasons reads
// the text and the action as it always has, and a host that sends none (or
// one this peer does not know) leaves the reason unnamed.
TEST(GovernRefusalTest, TheReasonFollowsTheActionAndOldPeersReadPastIt)
{
    TCardset deck;
    deck.FillDeck();
    const TActionNewHand hand(deck.ToText());
    // The packed body is the text, then the action, then a four-byte reason, so a peer that stops
    // after the action still reads it.
    const std::vector<uint8_t> bytes = PackRefusal(TActionPlaycard(3, 52), "not legal", REFUSAL_MUST_FOLLOW_SUIT);
    // What a peer without reasons does with the body.
    TQZBytesStream stream(bytes);
    EXPECT_EQ("not legal", ReadStreamString(stream));
    const std::vector<uint8_t> rest(bytes.begin() + ptrdiff_t(stream.Position()), bytes.end());
    std::unique_ptr<TGovernAction> old = DecodeGovernAction(rest);
    ASSERT_NE(nullptr, old);
    EXPECT_EQ(TActionPlaycard(3, 52).SaveTo(), old->SaveTo());
    // What remains after the text is the action's bytes plus the four reason bytes.
    EXPECT_EQ(rest.size(), old->SaveTo().size() + 4);

    // A reason by number, as a host newer than this peer (or a hostile one)
    // may send it.
    auto numbered = [](int32_t value) {
        // Overwrites the trailing four bytes with the value, least significant byte first, to fake
        // any reason number.
        std::vector<uint8_t> b = PackRefusal(TActionPlaycard(3, 52), "x", REFUSAL_MUST_FOLLOW_SUIT);
        for (size_t i = 0; i < 4; ++i) b[b.size() - 4 + i] = uint8_t(uint32_t(value) >> (8 * i));
        return b;
    };
    TQZBytesStream older;
    // Text and action with no reason bytes, as a host that names no reasons sends them.
    WriteStreamString(older, "not legal");
    for (uint8_t b : TActionPlaycard(3, 52).SaveTo()) WriteStreamByte(older, b);
    struct Row {
        const char* what;
        std::vector<uint8_t> bytes;
        TRefusal why;
    } rows[] = {
        {"a play, followed by its reason", bytes, REFUSAL_MUST_FOLLOW_SUIT},
        {"a deck text of its own length first", PackRefusal(hand, "not legal", REFUSAL_NOT_A_DECK), REFUSAL_NOT_A_DECK},
        {"from a host that names none", older.Bytes(), REFUSAL_UNNAMED},
        {"a number this peer does not know", numbered(0x7F), REFUSAL_UNNAMED},
        {"one past the last reason", numbered(REFUSAL_COUNT), REFUSAL_UNNAMED},
        {"the last reason", numbered(REFUSAL_COUNT - 1), TRefusal(REFUSAL_COUNT - 1)},
        {"no reason", numbered(REFUSAL_NONE), REFUSAL_UNNAMED},
        {"a negative number", numbered(-1), REFUSAL_UNNAMED},
    };
    // Every body must unpack; only the named reason changes, and numbers that are unknown, out of
    // range, zero or negative all come out as REFUSAL_UNNAMED.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        std::string text;
        TRefusal why = REFUSAL_NONE;
        std::unique_ptr<TGovernAction> action;
        ASSERT_TRUE(UnpackRefusal(r.bytes, DecodeGovernAction, text, why, action));
        EXPECT_EQ(RefusalName(r.why), RefusalName(why));
    }
    // The text takes the seat, then the party.
    EXPECT_EQ("party 7 does not own seat 2", RefusalText(REFUSAL_NOT_SEAT_OWNER, 2, 7));
    // This text starts with a space, so it can be appended to a verdict.
    EXPECT_EQ(" not player 3's turn", RefusalText(REFUSAL_NOT_YOUR_TURN, 3));
}

// A reason is a number from the wire: only those of the table are named.
TEST(GovernRefusalTest, OnlyTheTablesNumbersAreReasons)
{
    const struct {
        int32_t value;
        bool reason;
        const char* name;
    } rows[] = {
        {-1, false, "REFUSAL_-1"},
        {0, true, "REFUSAL_NONE"},
        {REFUSAL_COUNT - 1, true, "REFUSAL_NOT_A_DECK"},
        {REFUSAL_COUNT, false, "REFUSAL_32"},
        {0x7F, false, "REFUSAL_127"},
    };
    // IsRefusal holds only from 0 up to REFUSAL_COUNT - 1; for any other number the name falls
    // back to REFUSAL_ followed by the number, and the text to the generic one.
    for (const auto& r : rows) {
        SCOPED_TRACE(r.value);
        EXPECT_EQ(r.reason, IsRefusal(r.value));
        EXPECT_EQ(r.name, RefusalName(TRefusal(r.value)));
        if (!r.reason) {
            EXPECT_EQ("for a reason not named", RefusalText(TRefusal(r.value)));
        }
    }
}

}  // namespace

// ---------------------------------------------------------------- queue, turns, host, client and kitty
namespace {

class GovernorQueueTest : public SessionTest {};

TEST_F(GovernorQueueTest, NewHandOnlyBetweenHandsAndWithAWholeDeck)
{
    screen.id = STATE_GAME;
    // A deck of only two cards is refused, so the session stays in STATUS_STARTING.
    S().Governor().Submit(std::make_unique<TActionNewHand>("cardset:{3,4}"));
    S().ProcessActions();
    EXPECT_EQ(S().Status(), STATUS_STARTING);
    // A whole deck is accepted and starts the deal.
    S().Governor().Submit(std::make_unique<TActionNewHand>(DeckText()));
    S().ProcessActions();
    EXPECT_EQ(S().Status(), STATUS_DEALING);
    S().Governor().Submit(std::make_unique<TActionNewHand>(DeckText()));
    // Once a card has been dealt, the new hand submitted just before is refused and the hand in
    // progress keeps its deck.
    S().MoveCard(1, S().Deck().Get(43), MOVE_DEAL);
    S().ProcessActions();
    EXPECT_EQ(S().Deck().Count(), 42) << "a hand in progress is not replaced";
}

TEST_F(GovernorQueueTest, ActionsWaitForTheirScreenAndCanBeRemoved)
{
    S().NewHand(DeckText());
    S().StartBidding();
    screen.id = STATE_BIDDING;
    TSeat bidder = S().Bidding().CurrentBidder();
    // Queued on the bidding screen; switching to the game screen makes it wait instead of run.
    S().Governor().Submit(std::make_unique<TActionBid>(bidder, "", TBid{SUIT_SPADES, 1}));
    screen.id = STATE_GAME;
    S().ProcessActions();
    EXPECT_EQ(S().Governor().CountActions(ACTION_BID), 1) << "waits for the bidding screen";
    // IsQueued matches by content: same seat and same bid, so a different suit does not match.
    EXPECT_TRUE(S().Governor().IsQueued(TActionBid(bidder, "", TBid{SUIT_SPADES, 1})));
    EXPECT_FALSE(S().Governor().IsQueued(TActionBid(bidder, "", TBid{SUIT_HEARTS, 1})));
    S().Governor().Enqueue(std::make_unique<TActionNewGame>(1));
    // Removing by type drops only the bid; removing with ACTION_NULL also removes the remaining
    // new game.
    S().Governor().RemoveActions(ACTION_BID);
    EXPECT_EQ(S().Governor().QueueLength(), 1);
    S().Governor().RemoveActions(ACTION_NULL);
    EXPECT_EQ(S().Governor().QueueLength(), 0);
}

TEST_F(GovernorQueueTest, DescriptionsNameTheAction)
{
    S().Players().GetPlayer(3)->SetName("Cy");
    EXPECT_EQ(TActionPlaycard(3, 52).Describe(S()), "ACTION_PLAYCARD Cy plays Joker");
    // A hearts 7 bid is worth 200 points.
    EXPECT_EQ(TActionBid(3, "", {SUIT_HEARTS, 7}).Describe(S()), "ACTION_BID Cy bid 7 Hearts (200 points)");
    // A count-one bid is described as a pass.
    EXPECT_EQ(TActionBid(3, "", {SUIT_HEARTS, 1}).Describe(S()), "ACTION_BID Cy passed");
    EXPECT_EQ(TActionContinue(3).Describe(S()), "ACTION_CONTINUE Cy continues");
    EXPECT_EQ(TActionNewGame(1).Describe(S()), "ACTION_NEWGAME");
}

}  // namespace

namespace {

class GovernorTurnTest : public SessionTest {};

TEST_F(GovernorTurnTest, PlaysForTheNextTrickWaitForItsLeaderOnly)
{
    // Two cards each, so one trick remains after the first.
    StartPlay(1, {SUIT_SPADES, 7}, {Set({12, 40}), Set({10, 41}), Set({8, 43}), Set({7, 44})});
    Play(1, 12);
    Play(2, 10);
    Play(3, 8);
    Play(4, 7);
    ASSERT_TRUE(S().Tricks().TrickComplete());
    // Seat 1 won the trick with its spade, so seat 2's lead is refused rather than queued.
    Play(2, 41);  // seat 1 won: seat 2 may not lead
    EXPECT_EQ(S().Governor().QueueLength(), 0);
    // The winner's lead is queued, because the completed trick has not been closed yet.
    Play(1, 40);  // the winner's lead waits for the trick to close
    EXPECT_EQ(S().Governor().QueueLength(), 1);
    // Once the trick is closed, the queued lead runs and becomes the new trick's card at index 1.
    S().Tricks().CloseTrick();
    S().ProcessActions();
    EXPECT_EQ(S().Tricks().CurrentTrickRef().Card(1), 40);
}

TEST_F(GovernorTurnTest, AnOutOfTurnPlayThatSlippedInIsDroppedAtTheHead)
{
    StartPlay(1, {SUIT_SPADES, 7}, {Set({12, 40}), Set({10, 41}), Set({8, 43}), Set({7, 44})});
    // Queued directly, as a host's broadcast would be, past the turn check.
    S().Governor().Enqueue(std::make_unique<TActionPlaycard>(3, 8), true);
    S().Governor().Enqueue(std::make_unique<TActionPlaycard>(1, 12), true);
    S().ProcessActions();
    EXPECT_TRUE(S().HandOf(3).Contains(8));
    EXPECT_FALSE(S().HandOf(1).Contains(12)) << "the action behind it ran";
}

}  // namespace

namespace {

class GovernorHostTest : public SessionTest {};

TEST_F(GovernorHostTest, AClientCannotStartAGameEvenForItsOwnSeat)
{
    FakeNetwork net;
    SetMultiplayerLink(&net);
    TPlayerGUID guid{};
    S().Players().GetPlayer(2)->MakeRemote(7, guid, "Remote");
    S().Governor().RegisterHandlers(DecodeGovernAction);
    // A score is set so that a restarted game would show as a reset score.
    S().SetScore(1, 120);
    screen.id = STATE_GAME;
    TCardset deck;
    deck.FillDeck();
    // Party 7 owns seat 2, yet both its new game and its new hand are dropped before queuing and
    // nothing is broadcast.
    net.handlers[GAMEMSG_ACTION_SUBMITTED](TActionNewGame(2).SaveTo(), 7);
    net.handlers[GAMEMSG_ACTION_SUBMITTED](TActionNewHand(deck.ToText()).SaveTo(), 7);
    EXPECT_EQ(S().Governor().QueueLength(), 0);
    S().ProcessActions();
    EXPECT_EQ(S().Score(1), 120) << "the game was not restarted";
    EXPECT_EQ(S().Status(), STATUS_STARTING) << "nothing was dealt";
    EXPECT_TRUE(net.sent.empty());
    SetMultiplayerLink(nullptr);
}

}  // namespace

namespace {

class GovernorClientTest : public SessionTest {};

TEST_F(GovernorClientTest, AClientRunsTheHostsDecisionWhateverItsOwnSettings)
{
    // The host plays with misere on; this client's own setting is off.
    FakeNetwork net;
    net.host = false;
    SetMultiplayerLink(&net);
    S().Governor().RegisterHandlers(DecodeGovernAction);
    S().NewHand(DeckText());
    S().StartBidding();
    screen.id = STATE_BIDDING;
    TSeat bidder = S().Bidding().CurrentBidder();
    // The local misère setting is off by default, yet the host's misère bid must still run.
    net.handlers[GAMEMSG_ACTION_BROADCAST](TActionBid(bidder, "", BID_MISERE).SaveTo(), 0);
    S().ProcessActions();
    EXPECT_TRUE(IsMisereBid(S().Bidding().GetBid(bidder))) << "the auction stays in step with the host's";
    SetMultiplayerLink(nullptr);
}

}  // namespace

namespace {

class GovernorKittyTest : public SessionTest {};

TEST_F(GovernorKittyTest, ADiscardWaitsForTheKittyCardsStillFlyingToTheDeclarer)
{
    // With Speed.Deal at 100, dealt cards stay in flight for 100 ms.
    SetSetting("Speed.Deal", "100");
    Contract(2, {SUIT_CLUBS, 7});
    for (TSeat s = 1; s <= 4; ++s) S().HandOf(s).Clear();
    for (TCard c = 3; c <= 12; ++c) S().HandOf(2).Add(c);
    S().Deck() = Set({40, 41, 42});
    S().SetStatus(STATUS_KITTY);
    screen.id = STATE_KITTY;
    // All three kitty cards are dealt to seat 2 and are still in the air.
    for (TCard c : {42, 41, 40}) S().MoveCard(2, c, MOVE_DEAL);  // the kitty is in the air
    S().Governor().Submit(std::make_unique<TActionDiscard>(2, 3));
    S().ProcessActions();
    EXPECT_EQ(S().Governor().QueueLength(), 1) << "waits for the cards in flight rather than being refused";
    // Once the cards land, the discard runs: 10 + 3 cards, less one, leaves 12.
    timers.Tick(100);
    S().ProcessActions();
    EXPECT_EQ(S().Governor().QueueLength(), 0);
    EXPECT_FALSE(S().HandOf(2).Contains(3));
    EXPECT_EQ(S().HandOf(2).Count(), 12);
    SetSetting("Speed.Deal", "");
}

TEST_F(GovernorKittyTest, TheHostsDiscardOfAKittyCardWaitsForTheKittyToBeDealtOut)
{
    // A client still on the bid-complete screen gets the declarer's
    // discards, decided at the host after its own kitty was dealt.
    Contract(2, {SUIT_CLUBS, 7});
    for (TSeat s = 1; s <= 4; ++s) S().HandOf(s).Clear();
    for (TCard c = 3; c <= 12; ++c) S().HandOf(2).Add(c);
    S().Deck() = Set({40, 41, 42});
    screen.id = STATE_BIDCOMPLETE;
    // Enqueued with true, as the host's broadcast would be: first a discard of kitty card 41, then
    // card 3, which waits behind it.
    S().Governor().Enqueue(std::make_unique<TActionDiscard>(2, 41), true);
    S().Governor().Enqueue(std::make_unique<TActionDiscard>(2, 3), true);
    S().ProcessActions();
    EXPECT_EQ(S().Governor().QueueLength(), 2) << "the kitty card is not in the hand yet";
    // On the kitty screen the deck is dealt out to seat 2 from its last card down.
    screen.id = STATE_KITTY;
    while (S().Deck().Count() > 0) S().MoveCard(2, S().Deck().Get(S().Deck().Count()), MOVE_DEAL);
    S().ProcessActions();
    EXPECT_EQ(S().Governor().QueueLength(), 0);
    // 10 cards + 3 from the kitty - 2 discards = 11.
    EXPECT_EQ(S().HandOf(2).Count(), 11);
    EXPECT_FALSE(S().HandOf(2).Contains(41));
    EXPECT_FALSE(S().HandOf(2).Contains(3));
}

}  // namespace
