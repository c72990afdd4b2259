// The admission's rules as tables of join records and verdicts: who proves
// itself, who gives way to a newcomer and in what order, and who is
// dropped. (What they do to real peers is tested through the datagrams in
// test_qz7falcon and test_qz7nethostile.)
//
// Sections, in order: records; who proves itself; who gives way; who is
// dropped.
#include "qz7netadmission.h"

#include <gtest/gtest.h>

namespace {

// ---------------------------------------------------------------- records
constexpr uint32_t kNow = 100000;

// A joiner as far as its handshake has come, at kNow.
TQZJoinRecord Pending(uint32_t acceptedAgo, bool acknowledged = false)
{
    TQZJoinRecord r;
    r.connected = true;
    r.acceptTime = kNow - acceptedAgo;
    r.heardTime = r.acceptTime;
    r.welcomeAcknowledged = acknowledged;
    return r;
}
// Its handshake completed `answeredAgo` ms ago and it was last heard
// `heardAgo` ms ago.
TQZJoinRecord Answered(uint32_t answeredAgo, uint32_t heardAgo)
{
    TQZJoinRecord r = Pending(answeredAgo + 10, true);
    r.answered = true;
    r.answeredTime = kNow - answeredAgo;
    r.heardTime = kNow - heardAgo;
    return r;
}
TQZJoinRecord Player() { return Answered(5000, 100); }
TQZJoinRecord Lost(TQZJoinRecord r, bool goodbye = false)
{
    r.connected = false;
    r.gone = true;
    r.saidGoodbye = goodbye;
    return r;
}
TQZJoinRecord WithSalt(TQZJoinRecord r, int32_t salt)
{
    r.salt = salt;
    return r;
}
TQZJoinRecord GuessedAt(TQZJoinRecord r)
{
    for (int32_t i = 0; i < kSaltGuessesMax; ++i) (void)r.saltGuesses.Guess(kNow);
    return r;
}

TEST(JoinRecord, HowFarAJoinerHasComeAtTheBounds)
{
    EXPECT_TRUE(Pending(0).Pending());
    EXPECT_FALSE(Lost(Pending(0)).Pending());
    EXPECT_TRUE(Answered(1000, 1000 - kLinkProof).Proven());
    EXPECT_FALSE(Answered(1000, 1000 - kLinkProof + 1).Proven());
    EXPECT_FALSE(Pending(1000).Proven());
    // Silent since its handshake: not heard since, past twice kAnswerAgain.
    EXPECT_TRUE(Answered(2 * kAnswerAgain + 1, 2 * kAnswerAgain + 1).SilentSinceHandshake(kNow));
    EXPECT_FALSE(Answered(2 * kAnswerAgain, 2 * kAnswerAgain).SilentSinceHandshake(kNow));
    EXPECT_FALSE(Answered(2 * kAnswerAgain + 1, 2 * kAnswerAgain).SilentSinceHandshake(kNow)) << "heard since";
    EXPECT_TRUE(Answered(1800, kJoinQuietGiveWay + 1).QuietSinceHandshake(kNow, kJoinQuietGiveWay));
    EXPECT_FALSE(Answered(1800, kJoinQuietGiveWay).QuietSinceHandshake(kNow, kJoinQuietGiveWay));
    EXPECT_FALSE(Player().QuietSinceHandshake(kNow + 10000, kJoinQuietGiveWay)) << "a player is never quiet here";
    EXPECT_TRUE(Pending(kJoinQuietGiveWay + 1, true).HalfAnswered(kNow));
    EXPECT_FALSE(Pending(kJoinQuietGiveWay, true).HalfAnswered(kNow));
    EXPECT_FALSE(Pending(kJoinQuietGiveWay + 1, false).HalfAnswered(kNow));
}

// ---------------------------------------------------------------- who proves itself
TEST(JoinRules, WhatAValidJoinComesTo)
{
    const TQZJoinRecord player = WithSalt(Player(), 7);
    const TQZJoinRecord pending = WithSalt(Pending(100), 7);
    const TQZJoinRecord lostPlayer = Lost(player);
    struct Row {
        const char* what;
        const TQZJoinRecord* at;
        const TQZJoinRecord* holder;
        bool holderIsAt, holdersMachine, addressSpent;
        int32_t salt;
        TQZJoinVerdict verdict;
        bool takesJoin, countsGuess, guessAtHolder;
    };
    const TQZJoinRecord quieted = WithSalt(Answered(kLinkAlive + 1000, kLinkAlive), 7);
    const TQZJoinRecord dead = WithSalt(Answered(kLinkAlive + 1000, kLinkAlive + 1), 7);
    const TQZJoinRecord spentPlayer = GuessedAt(player);
    const TQZJoinRecord spentLost = GuessedAt(lostPlayer);
    const Row rows[] = {
        {"a stranger from a new address", nullptr, nullptr, false, false, false, 1, JOIN_NEW_PEER, true, false, false},
        {"a new identity at a joiner's address", &pending, nullptr, false, false, false, 1,
         JOIN_ADDRESS_STARTS_OVER, true, false, false},
        {"a new identity at a player's address, its salt", &player, nullptr, false, false, false, 7,
         JOIN_ADDRESS_STARTS_OVER, true, false, false},
        {"a new identity at a player's address, another salt", &player, nullptr, false, false, false, 8,
         JOIN_REFUSED_PLAYERS_ADDRESS, true, true, false},
        {"a player's identity from another peer's address, its salt", &pending, &player, false, false, false, 7,
         JOIN_REFUSED_IDENTITY_ELSEWHERE, false, false, false},
        {"a player's identity from another peer's address, a guess", &pending, &player, false, false, false, 8,
         JOIN_REFUSED_IDENTITY_ELSEWHERE, false, true, true},
        {"a player that moved, its salt", nullptr, &player, false, false, false, 7, JOIN_HOLDER_STARTS_OVER, true,
         false, false},
        {"a connected player's identity elsewhere, a guess", nullptr, &player, false, false, false, 8,
         JOIN_REFUSED_STILL_CONNECTED, false, true, true},
        {"a lost player's identity, a guess", nullptr, &lostPlayer, false, false, false, 8, JOIN_REFUSED_WRONG_SALT,
         false, true, true},
        {"from an address that spent its guesses, the right salt", nullptr, &player, false, false, true, 7,
         JOIN_REFUSED_GUESSES_SPENT, false, false, false},
        {"an identity whose guesses are spent, the right salt", nullptr, &spentPlayer, false, false, false, 7,
         JOIN_REFUSED_GUESSES_SPENT, false, false, false},
        {"a lost player back from its machine, its guesses spent by others", nullptr, &spentLost, false, true, false,
         7, JOIN_HOLDER_STARTS_OVER, true, false, false},
        {"a lost player back from another machine, its guesses spent", nullptr, &spentLost, false, false, false, 7,
         JOIN_REFUSED_GUESSES_SPENT, false, false, false},
        {"from its own address, whatever its address guessed", &lostPlayer, &lostPlayer, true, true, true, 7,
         JOIN_HOLDER_STARTS_OVER, true, false, false},
        {"a joiner's join again, from anywhere", nullptr, &pending, false, false, false, 7, JOIN_WELCOME_AGAIN, false,
         false, false},
        {"a player's own join again while its link lives", &player, &player, true, true, false, 7,
         JOIN_WELCOME_AGAIN, false, false, false},
        {"a player's own join again as its link stops being live", &quieted, &quieted, true, true, false, 7,
         JOIN_WELCOME_AGAIN, false, false, false},
        {"a player's own join once its link is no longer live", &dead, &dead, true, true, false, 7,
         JOIN_HOLDER_STARTS_OVER, true, false, false},
        {"a joiner's join again, another salt", &pending, &pending, true, true, false, 8,
         JOIN_REFUSED_STILL_CONNECTED, false, true, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        TQZJoinFacts f;
        f.at = r.at;
        f.holder = r.holder;
        f.holderIsAt = r.holderIsAt;
        f.holdersMachine = r.holdersMachine;
        f.addressGuessesSpent = r.addressSpent;
        f.salt = r.salt;
        f.now = kNow;
        const TQZJoinJudgement j = JudgeJoin(f);
        EXPECT_EQ(JoinVerdictName(r.verdict), JoinVerdictName(j.verdict));
        EXPECT_EQ(r.takesJoin, j.takesJoin);
        EXPECT_EQ(r.countsGuess, j.countsGuess);
        if (r.countsGuess) {
            EXPECT_EQ(r.guessAtHolder, j.guessAtHolder);
        }
    }
}

// ---------------------------------------------------------------- who gives way
TEST(JoinRules, HowPlainlyAJoinerMayGiveWay)
{
    const struct {
        const char* what;
        TQZJoinRecord record;
        int32_t machineJoiners;
        int32_t rank;
    } rows[] = {
        {"a player", Player(), 9, -1},
        {"a lost player", Lost(Player()), 9, -1},
        {"acknowledged the welcome without a keep-alive", Pending(50, true), 1, 2},
        {"quiet since its handshake", Answered(2000, 1600), 1, 2},
        {"a pending join", Pending(50), 1, 1},
        {"silent since its handshake", Answered(300, 300), 1, 1},
        {"heard since its handshake, its machine within its share", Answered(300, 100), kJoinersPerMachine, -1},
        {"heard since its handshake, its machine over its share", Answered(300, 100), kJoinersPerMachine + 1, 0},
    };
    for (const auto& r : rows) EXPECT_EQ(r.rank, GiveWayRank(r.record, r.machineJoiners, kNow)) << r.what;
}

// A host's peers by name: a record, its machine, its address's joins.
struct TNamed {
    std::string name;
    TQZRoomCandidate candidate;
};
TNamed Named(const std::string& name, const TQZJoinRecord& record, const std::string& machine, int32_t asked = 0)
{
    return {name, {record, machine, asked, record.heardTime}};
}

// Newcomers arrive one after another at a full host: who gives way to each.
std::vector<std::string> GiveWayOrder(std::vector<TNamed> peers, int32_t joins)
{
    std::vector<std::string> order;
    // At most as many as there are places (a newcomer that gave way to the
    // next would go on for ever).
    while (order.size() < size_t(kPeersMax)) {
        std::vector<TQZRoomCandidate> candidates;
        for (const auto& p : peers) candidates.push_back(p.candidate);
        const TQZRoom room = ChooseRoom(candidates, joins, kNow);
        if (room.what != TQZRoom::GIVE_WAY) break;
        order.push_back(peers[room.index].name);
        // The newcomer takes the place as a pending join that is sheltered.
        peers[room.index] = Named("new" + std::to_string(order.size()), Pending(0), "n" + std::to_string(order.size()));
    }
    return order;
}

TEST(JoinRules, WhenTheHostIsFullJoinersOfEveryKindGiveWayInTheirOrder)
{
    std::vector<TNamed> peers = {
        // Plainly no honest clients first, the address that asked the most
        // before the other.
        Named("quiet", Answered(2000, 1600), "q", 1),
        Named("half answered", Pending(600, true), "h", 2),
        // Then pending joins and joiners silent since their handshake, the
        // address that asked the most first.
        Named("silent", Answered(300, 300), "s", 0),
        Named("pending", Pending(600), "p", 3),
        Named("pending asked less", Pending(600), "p2", 1),
        // Then the joiners of a machine over its share, while it is.
        Named("crowd 1", Answered(300, 100), "crowd"),
        Named("crowd 2", Answered(300, 100), "crowd"),
        Named("crowd 3", Answered(300, 100), "crowd"),
        Named("crowd 4", Answered(300, 100), "crowd"),
        Named("crowd 5", Answered(300, 150), "crowd"),
        // Never: a pending join within its shelter whose address asked no
        // more than the newcomer's, a joiner heard since of a machine
        // within its share, and players.
        Named("sheltered", Pending(kPendingShelter - 1), "sh", 1),
        Named("heard", Answered(300, 100), "ok"),
    };
    while (peers.size() < size_t(kPeersMax))
        peers.push_back(Named("player " + std::to_string(peers.size()), Player(), "m" + std::to_string(peers.size())));
    EXPECT_EQ(GiveWayOrder(peers, 1), (std::vector<std::string>{"half answered", "quiet", "pending",
                                                              "pending asked less", "silent", "crowd 5"}));
    // A newcomer whose address asked more than the sheltered one's takes its
    // place too, in the order of pending joins.
    const std::vector<std::string> asking = GiveWayOrder(peers, 0);
    ASSERT_EQ(asking.size(), 7u);
    EXPECT_EQ(asking[2], "pending");
    EXPECT_EQ(asking[3], "pending asked less");
    EXPECT_EQ(asking[4], "sheltered");
}

TEST(JoinRules, RoomComesFirstFromFreePlacesThenFromLostPeersThenFromJoiners)
{
    std::vector<TQZRoomCandidate> peers;
    for (int32_t i = 0; i < kPeersMax - 1; ++i) peers.push_back({Player(), "m" + std::to_string(i), 0, kNow - 10});
    EXPECT_EQ(TQZRoom::ROOM, ChooseRoom(peers, 1, kNow).what) << "a free place";
    peers.push_back({Pending(600), "p", 0, kNow - 600});
    EXPECT_EQ(TQZRoom::GIVE_WAY, ChooseRoom(peers, 1, kNow).what);
    EXPECT_EQ(size_t(kPeersMax - 1), ChooseRoom(peers, 1, kNow).index);
    // A lost peer is freed before a joiner gives way.
    peers[3] = {Lost(Player(), true), "m3", 0, kNow - 2000};
    const TQZRoom room = ChooseRoom(peers, 1, kNow);
    EXPECT_EQ(TQZRoom::RELEASE, room.what);
    EXPECT_EQ(3u, room.index);
    // Only players: no room.
    peers[3] = {Player(), "m3", 0, kNow};
    peers.back() = {Player(), "p", 0, kNow};
    EXPECT_EQ(TQZRoom::NONE, ChooseRoom(peers, 1, kNow).what);
}

TEST(JoinRules, WhenThePendingJoinsAreFullOneOfThemGivesWay)
{
    std::vector<TQZRoomCandidate> peers;
    // A joiner that plainly is no client, then pending joins up to their
    // limit: one of these gives way, though there are free places.
    peers.push_back({Answered(2000, 1600), "q", 0, kNow});
    for (int32_t i = 0; i < kPendingJoinsMax; ++i)
        peers.push_back({Pending(600 + uint32_t(i)), "p" + std::to_string(i), 0, kNow});
    const TQZRoom room = ChooseRoom(peers, 1, kNow);
    EXPECT_EQ(TQZRoom::GIVE_WAY, room.what);
    EXPECT_EQ(size_t(kPendingJoinsMax), room.index) << "the pending join heard from longest ago";
    // All of them sheltered: none.
    for (size_t i = 1; i < peers.size(); ++i) peers[i].record = Pending(10);
    EXPECT_EQ(TQZRoom::NONE, ChooseRoom(peers, 1, kNow).what);
}

TEST(JoinRules, TheIdlestLostPeerIsFreedButAPlayersPeerWaitsThroughTheGrace)
{
    const uint32_t grace = kPeerTimeout + kPartyDisconnectRemoval;
    const struct {
        const char* what;
        std::vector<TQZRoomCandidate> peers;
        int32_t idlest;
    } rows[] = {
        {"none lost", {{Player(), "a", 0, kNow - 50000}}, -1},
        {"a player lost without a goodbye, within the grace", {{Lost(Player()), "a", 0, kNow - grace + 1}}, -1},
        {"a player lost without a goodbye, past the grace", {{Lost(Player()), "a", 0, kNow - grace}}, 0},
        {"a player that said goodbye", {{Lost(Player(), true), "a", 0, kNow - 10}}, 0},
        {"the one heard from longest ago",
         {{Lost(Pending(10)), "a", 0, kNow - 100}, {Lost(Pending(10)), "b", 0, kNow - 300},
          {Lost(Pending(10)), "c", 0, kNow - 200}},
         1},
    };
    for (const auto& r : rows) EXPECT_EQ(r.idlest, ChooseIdlest(r.peers, kNow)) << r.what;
    // Players lost together within their grace: as many as are kept are
    // spared; one more, and the one heard from longest ago gives way (a
    // joiner lost first).
    std::vector<TQZRoomCandidate> lost;
    for (int32_t i = 0; i < kLostPlayersKept; ++i)
        lost.push_back({Lost(Player()), "m" + std::to_string(i), 0, kNow - 1000 - uint32_t(i)});
    EXPECT_EQ(-1, ChooseIdlest(lost, kNow));
    lost.push_back({Lost(Player()), "last", 0, kNow - 500});
    EXPECT_EQ(kLostPlayersKept - 1, ChooseIdlest(lost, kNow));
    lost.push_back({Lost(Pending(10)), "joiner", 0, kNow - 10});
    EXPECT_EQ(kLostPlayersKept + 1, ChooseIdlest(lost, kNow));
}

// ---------------------------------------------------------------- who is dropped
TEST(JoinRules, JoinersThatDoNotCompleteTheirHandshakeAreDropped)
{
    const struct {
        const char* what;
        TQZJoinRecord record;
        TQZDropVerdict verdict;
    } rows[] = {
        {"pending within its time", Pending(kWelcomeAnswerTime), DROP_NONE},
        {"pending past its time", Pending(kWelcomeAnswerTime + 1), DROP_UNANSWERED},
        {"acknowledged without a keep-alive, within a tick", Pending(kJoinQuietGiveWay, true), DROP_NONE},
        {"acknowledged without a keep-alive, past a tick", Pending(kJoinQuietGiveWay + 1, true), DROP_HALF_ANSWERED},
        {"quiet after its handshake, within its time", Answered(kJoinQuiet + 100, kJoinQuiet), DROP_NONE},
        {"quiet after its handshake, past its time", Answered(kJoinQuiet + 100, kJoinQuiet + 1), DROP_QUIET},
        {"a player silent as long", Answered(kJoinQuiet + 1000, kJoinQuiet + 1), DROP_NONE},
        {"a lost joiner", Lost(Pending(kWelcomeAnswerTime + 1)), DROP_NONE},
    };
    for (const auto& r : rows) EXPECT_EQ(DropReason(r.verdict), DropReason(JudgeJoiner(r.record, kNow))) << r.what;
}

}  // namespace
