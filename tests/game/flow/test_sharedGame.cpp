// Whole shared games of headless tables over the multiplayer manager, on
// the in-memory transport and between processes over UDP loopback: through
// the lobby, played to game won and back.
#include "childprocess.h"
#include "mptable.h"
#include "netsim.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

namespace {

using namespace mptest;

class SharedGameTest : public ::testing::Test {
protected:
    // No per-user folder: the log goes nowhere but the rigs.
    vqtest::TempDir home;
    vqtest::ScopedEnv env{"VANTOREL_DATA_HOME", home.Path()};
};

TTableOptions Options(const std::string& name, TSeat wantSeat = 0, int32_t people = 2)
{
    TTableOptions o;
    o.seed = 5;
    o.name = name;
    o.wantSeat = wantSeat;
    o.expectPeople = people;
    return o;
}

// Every table's view of the session, as all must agree on it.
std::vector<std::string> Texts(TSharedGame& game)
{
    std::vector<std::string> texts;
    for (auto& rig : game.rigs) {
        TPeerRig::TScope scope(*rig);
        texts.push_back(SharedSessionText(rig->session));
    }
    return texts;
}

TSeat SeatOf(TPeerRig& rig, const std::string& name)
{
    for (TSeat s = 1; s <= 4; ++s)
        if (rig.session.Players().GetPlayer(s)->Name() == name) return s;
    return 0;
}

// Host and three clients, through the lobby to game won and back: the
// finished game's text, the hands scored and the session in the lobby
// afterwards, the same at every table. Returns the finished game's text.
std::string PlayFourPeople(const TQZNetFaults& faults, uint32_t limit)
{
    SeedRandom(5);
    TSharedGame game(9);
    game.net.SetFaults(faults);
    TPeerRig& host = game.AddHost(Options("Hannah", 0, 4));
    // One after another, so that the seats are the same whatever the network.
    for (int i = 1; i <= 3; ++i) {
        const std::string name = "Client" + std::to_string(i);
        game.AddClient(Options(name), "c" + std::to_string(i));
        EXPECT_TRUE(game.RunUntil(limit, [&] { return SeatOf(host, name) == i + 1; })) << name;
    }
    EXPECT_TRUE(game.RunUntil(limit, [&] { return game.AllBackInLobby(); }));
    EXPECT_GT(host.table.handsScored, 0);
    const std::vector<std::string> after = Texts(game);
    for (size_t i = 0; i < game.rigs.size(); ++i) {
        TPeerRig& rig = *game.rigs[i];
        EXPECT_EQ(rig.table.gamesWon, 1) << i;
        EXPECT_EQ(rig.table.gameWonText, host.table.gameWonText) << i;
        EXPECT_EQ(rig.table.handsScored, host.table.handsScored) << i;
        EXPECT_EQ(rig.table.CurrentStateId(), STATE_LOBBY) << i;
        EXPECT_TRUE(rig.multiplayer.IsMultiplayer()) << i;
        EXPECT_EQ(after[i], after[0]) << i;
    }
    EXPECT_EQ(host.session.Players().CountHumans(), 4);
    return host.table.gameWonText;
}

TEST_F(SharedGameTest, HostAndThreeClientsPlayAWholeGameThroughTheLobby)
{
    PlayFourPeople({}, 600000);
}

// The identities are made up anew by each run; the game is what counts.
std::string WithoutIdentities(const std::string& text)
{
    TQZKeyValue tree;
    EXPECT_TRUE(tree.ParseText(text));
    for (int n = 1; n <= 4; ++n) tree.SetString("state.players.Player[" + std::to_string(n) + "].GUID", "");
    return tree.ToText(true);
}

TEST_F(SharedGameTest, TheSameGameCompletesIdenticallyOverALossyNetwork)
{
    const std::string clean = WithoutIdentities(PlayFourPeople({}, 600000));
    TQZNetFaults faults;
    faults.loss = 0.10;
    faults.duplicate = 0.10;
    faults.reorder = 0.10;
    faults.delay = 5;
    faults.jitter = 10;
    EXPECT_EQ(WithoutIdentities(PlayFourPeople(faults, 6000000)), clean);
}

TEST_F(SharedGameTest, AClientTakesTheSeatItAsksForAndTwoComputersPlay)
{
    SeedRandom(8);
    TSharedGame game(2);
    TPeerRig& host = game.AddHost(Options("Hannah", 0, 2));
    TPeerRig& client = game.AddClient(Options("Cleo", 3), "c1");
    ASSERT_TRUE(game.RunUntil(600000, [&] { return game.AllBackInLobby(); }));
    for (TPeerRig* rig : {&host, &client}) {
        EXPECT_EQ(SeatOf(*rig, "Cleo"), 3);
        EXPECT_EQ(SeatOf(*rig, "Hannah"), 1);
        EXPECT_EQ(rig->session.Players().CountHumans(), 2);
    }
    EXPECT_EQ(client.table.gameWonText, host.table.gameWonText);
    EXPECT_TRUE(client.Logged("Player 2: sending seat request to host"));
    EXPECT_TRUE(host.Logged("Seat request: PartyID 2 wants seat 3"));
}

// A datagram of the game channel that carries the host's card played
// (action broadcast of ACTION_PLAYCARD); the reader stands at the seat.
bool ReadPlayBroadcast(const TQZByteArray& bytes, TQZNetReader& r)
{
    TQZNetHeader head;
    if (!ReadNetHeader(bytes.data(), bytes.size(), head) || head.channel != CHANNEL_GAME) return false;
    r = TQZNetReader(bytes.data() + kNetHeaderSize, bytes.size() - kNetHeaderSize);
    return r.I32() == GAMEMSG_ACTION_BROADCAST && r.I32() == ACTION_PLAYCARD && r.Ok();
}

TEST_F(SharedGameTest, AClientThatCannotCarryOutTheHostsPlayAsksForHelpAndTheTableGoesOn)
{
    SeedRandom(8);
    TSharedGame game(2);
    TPeerRig& host = game.AddHost(Options("Hannah", 0, 2));
    TPeerRig& client = game.AddClient(Options("Cleo"), "c1");
    // The first card the host plays on to the client, in the second trick,
    // arrives altered: a card the seat does not hold there.
    bool altered = false;
    game.net.SetTamper([&](const std::string& from, const std::string& to, TQZByteArray& bytes) {
        if (altered || from != "host" || to != "c1" || client.session.Tricks().Current() < 2) return;
        TQZNetReader r(bytes.data(), 0);
        if (!ReadPlayBroadcast(bytes, r)) return;
        const TSeat seat = r.U8();
        const TCardset& other = client.session.HandOf(TSeat(seat % 4 + 1));
        if (!r.Ok() || other.Count() == 0) return;
        const TCard card = other.Get(1);
        for (size_t i = 0; i < 4; ++i) bytes[kNetHeaderSize + 9 + i] = uint8_t(uint32_t(card) >> (8 * i));
        altered = true;
    });
    ASSERT_TRUE(game.RunUntil(600000, [&] { return game.AllBackInLobby(); }));
    ASSERT_TRUE(altered);
    EXPECT_TRUE(client.Logged("Cannot carry out the host's ACTION_PLAYCARD"));
    EXPECT_TRUE(client.Logged("Sending STUCK HELP to the host"));
    EXPECT_TRUE(host.Logged("Received HELP message from #2! Sending full session info"));
    EXPECT_EQ(client.table.gameWonText, host.table.gameWonText);
    EXPECT_EQ(client.table.handsScored, host.table.handsScored);
}

// The last card of the first hand, as the host plays it on to the client,
// arrives so altered that it does not decode: a card that is none, a seat
// that is none, an action of no known type. No later action of the host's
// shows the client that it was left behind (the host waits for its
// continue), so the client must see it itself: it cannot carry the
// broadcast out, asks the host for its whole session, and the table goes on.
TEST_F(SharedGameTest, AHostsBroadcastThatDoesNotDecodeIsAnsweredWithTheWholeSessionAndTheTableGoesOn)
{
    const struct {
        const char* what;
        size_t at;  // in the action, after the message id
        uint32_t value;
        size_t width;
        const char* line;
    } cases[] = {
        {"card 999", 5, 999, 4, "bad values in ACTION_PLAYCARD"},
        {"seat 9", 4, 9, 1, "bad values in ACTION_PLAYCARD"},
        {"type 99", 0, 99, 4, "of unknown type 99"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SeedRandom(8);
        TSharedGame game(2);
        TPeerRig& host = game.AddHost(Options("Hannah", 0, 2));
        TPeerRig& client = game.AddClient(Options("Cleo"), "c1");
        bool altered = false;
        game.net.SetTamper([&](const std::string& from, const std::string& to, TQZByteArray& bytes) {
            // The host has recorded three cards of the last trick: this is
            // the fourth on its way.
            if (altered || from != "host" || to != "c1" || host.session.Tricks().Current() < 10 ||
                host.session.Tricks().CardsPlayed() < 3)
                return;
            TQZNetReader r(bytes.data(), 0);
            if (!ReadPlayBroadcast(bytes, r)) return;
            for (size_t i = 0; i < c.width; ++i) bytes[kNetHeaderSize + 4 + c.at + i] = uint8_t(c.value >> (8 * i));
            altered = true;
        });
        ASSERT_TRUE(game.RunUntil(600000, [&] { return game.AllBackInLobby(); }));
        ASSERT_TRUE(altered);
        EXPECT_TRUE(client.Logged(std::string("Cannot carry out the host's broadcast (Dropped game action")));
        EXPECT_TRUE(client.Logged(c.line));
        EXPECT_TRUE(client.Logged("Sending STUCK HELP to the host"));
        EXPECT_TRUE(host.Logged("Received HELP message from #2! Sending full session info"));
        EXPECT_EQ(client.table.gameWonText, host.table.gameWonText);
        EXPECT_EQ(client.table.handsScored, host.table.handsScored);
    }
}

// A member's own join (its datagram, salt and all) sent again from its own
// address in the middle of trick play, as the network might repeat it or
// another could send it from there: its link lives, so the host answers
// with the welcome and nothing more, and the table goes on.
TEST_F(SharedGameTest, AMembersOwnJoinSentAgainMidGameChangesNothingAndTheTableGoesOn)
{
    SeedRandom(8);
    TSharedGame game(2);
    TPeerRig& host = game.AddHost(Options("Hannah", 0, 2));
    TPeerRig& client = game.AddClient(Options("Cleo"), "c1");
    TQZByteArray join;
    game.net.SetTamper([&](const std::string& from, const std::string& to, TQZByteArray& bytes) {
        TQZNetHeader head;
        if (join.empty() && from == "c1" && to == "host" && bytes.size() == kJoinDatagramSize &&
            ReadNetHeader(bytes.data(), bytes.size(), head) && head.channel == CHANNEL_ADMIN)
            join = bytes;
    });
    ASSERT_TRUE(game.RunUntil(600000, [&] {
        return client.session.Status() == STATUS_PLAYING && client.session.Tricks().Current() >= 2;
    }));
    ASSERT_EQ(join.size(), kJoinDatagramSize);
    // Hands scored, then cards out of play in the hand.
    auto progress = [&] { return client.table.handsScored * 1000 + int32_t(client.session.OutOfPlay().Count()); };
    const int32_t before = progress();
    for (int i = 0; i < 5; ++i) {
        client.pump->QueueDatagram(TQZNetPacket{"host", kFalconPort, 0, join});
        game.Run(1000);
    }
    EXPECT_TRUE(host.Logged("Repeated join request; sending the welcome again"));
    EXPECT_GT(progress(), before) << "the table went on meanwhile";
    ASSERT_TRUE(game.RunUntil(600000, [&] { return game.AllBackInLobby(); }));
    EXPECT_EQ(client.table.gameWonText, host.table.gameWonText);
    EXPECT_EQ(client.table.handsScored, host.table.handsScored);
    EXPECT_FALSE(host.Logged("Last remote player has left"));
}

// A person at a client whose table moves faster than the host's: the
// client reaches the next screen first, and the host refuses the person's
// moves there ("not at this point of the game"). Each refusal frees the hand
// at once and tells the person why; the move is made again as soon as the
// person plays on, and the game goes on to its end at both tables.
TEST_F(SharedGameTest, AMoveTheHostRefusesFreesThePersonsHandAndSaysWhy)
{
    SeedRandom(8);
    TSharedGame game(2);
    TTableOptions slow = Options("Hannah", 0, 2);
    slow.speed = 120;
    TTableOptions fast = Options("Cleo");
    fast.speed = 4;
    fast.person = true;
    TPeerRig& host = game.AddHost(slow);
    TPeerRig& client = game.AddClient(fast, "c1");
    ASSERT_TRUE(game.RunUntil(3000000, [&] { return game.AllBackInLobby(); }));
    EXPECT_EQ(client.table.gameWonText, host.table.gameWonText);
    EXPECT_EQ(client.table.handsScored, host.table.handsScored);

    int32_t plays = 0, tooSoon = 0;
    for (const auto& r : client.table.hostRefused) {
        const std::string what = ActionTypeName(r.type) + " refused at " + std::to_string(r.at);
        plays += r.type == ACTION_PLAYCARD;
        tooSoon += r.type == ACTION_PLAYCARD && r.why == REFUSAL_WRONG_STATE;
        // The person is told why, in the rule's words, as the message comes.
        const auto told = std::find_if(client.table.told.begin(), client.table.told.end(),
                                       [&](const auto& t) { return t.at == r.at && t.type == r.type; });
        if (told == client.table.told.end()) {
            ADD_FAILURE() << what << ": the person was not told";
        } else {
            EXPECT_EQ(told->words, RefusalWords(r.why)) << what;
            EXPECT_EQ(r.words, told->words) << what;
        }
        // The same move is asked again with the person's next step, not
        // when the refused one would have lapsed.
        int64_t next = -1;
        for (const auto& [type, at] : client.table.personAsked)
            if (type == r.type && at >= r.at) {
                next = at;
                break;
            }
        ASSERT_GE(next, 0) << what << ": never asked again";
        EXPECT_LT(next - r.at, THeadlessTable::kPersonPauseMs + 300) << what;
    }
    EXPECT_GT(tooSoon, 0) << "no card of the person's was refused for being early: the tables kept in step";
    EXPECT_EQ(RefusalWords(REFUSAL_WRONG_STATE), "Too soon: play again in a moment");
}

// A client's link is cut in the middle of trick play: both sides time out.
class SharedGameLinkTest : public SharedGameTest {
protected:
    void SetUp() override
    {
        SeedRandom(4);
        host = &game.AddHost(Options("Hannah", 0, 3));
        cleo = &game.AddClient(Options("Cleo"), "c1");
        otto = &game.AddClient(Options("Otto"), "c2");
        ASSERT_TRUE(game.RunUntil(600000, [&] {
            return host->table.handsScored >= 1 && host->session.Status() == STATUS_PLAYING &&
                   host->session.Tricks().Current() >= 3;
        }));
        seat = SeatOf(*host, "Cleo");
        ASSERT_NE(seat, 0);
        game.net.Partition("c1", true);
        ASSERT_TRUE(game.RunUntil(kPeerTimeout + 3000, [&] { return !cleo->multiplayer.IsMultiplayer(); }));
    }
    // Cleo joins again and plays the game out from her seat.
    void CleoComesBack()
    {
        game.net.Partition("c1", false);
        {
            TPeerRig::TScope scope(*cleo);
            cleo->session.Players().LocalPlayer()->SetName("Cleo");
            cleo->multiplayer.JoinHost("host");
        }
        ASSERT_TRUE(game.RunUntil(600000, [&] { return game.AllBackInLobby(); }));
        EXPECT_TRUE(host->Logged("HOST - Player Cleo takes seat " + std::to_string(seat) + " again"));
        EXPECT_EQ(cleo->session.Players().LocalPlayer()->SeatId(), seat);
        EXPECT_EQ(cleo->table.gameWonText, host->table.gameWonText);
    }
    TSharedGame game{6};
    TPeerRig* host = nullptr;
    TPeerRig* cleo = nullptr;
    TPeerRig* otto = nullptr;
    TSeat seat = 0;
};

TEST_F(SharedGameLinkTest, AClientBackWithinTheGraceGetsItsSeatBack)
{
    EXPECT_TRUE(host->session.Players().GetPlayer(seat)->PlayerType() == PLAYER_REMOTE) << "the seat waits";
    EXPECT_EQ(cleo->table.CurrentStateId(), kScreenMenu);
    CleoComesBack();
    EXPECT_FALSE(host->Logged("Last remote player has left"));
    for (TPeerRig* rig : {host, cleo, otto}) {
        EXPECT_EQ(SeatOf(*rig, "Cleo"), seat);
        EXPECT_EQ(rig->table.gameWonText, host->table.gameWonText);
    }
}

TEST_F(SharedGameLinkTest, AStrangerWithTheSilentMembersNameAndGuidTakesNothingAndTheMemberResumes)
{
    // Otto, like every member, has Cleo's name and GUID from the party.
    const int32_t id = host->session.Players().GetPlayer(seat)->PartyId();
    ASSERT_GT(id, 0);
    const TQZIdentity cleoId = otto->multiplayer.Party()->GetMember(uint8_t(id)).identity;
    ASSERT_EQ(cleoId.name, "Cleo");
    // A stranger answers whatever an honest client answers, with salts of
    // its own, for the rest of the grace.
    nettest::THostile stranger(game.net, "stranger", cleoId, 1);
    for (int round = 0; round < 40; ++round) {
        stranger.peer.salt = round * 7919 + 1;
        stranger.peer.Join();
        for (int ms = 0; ms < 200; ms += 10) {
            game.Run(10);
            stranger.Listen();
        }
        stranger.peer.KeepAlive();
    }
    EXPECT_EQ(stranger.peer.welcomes, 0);
    EXPECT_FALSE(stranger.peer.seated);
    EXPECT_FALSE(host->Logged("HOST - Player Cleo takes seat"));
    // Cleo herself comes back and plays on from her seat.
    CleoComesBack();
}

TEST_F(SharedGameLinkTest, AClientThatDoesNotComeBackIsReplacedByAComputer)
{
    ASSERT_TRUE(game.RunUntil(kPartyDisconnectRemoval + kPartyGoodbyeRemoval + 5000,
                              [&] { return host->session.Players().GetPlayer(seat)->IsAI(); }));
    EXPECT_TRUE(host->multiplayer.IsMultiplayer()) << "Otto still plays";
    ASSERT_TRUE(game.RunUntil(600000, [&] { return host->table.backInLobby && otto->table.backInLobby; }));
    EXPECT_EQ(otto->table.gameWonText, host->table.gameWonText);
    EXPECT_EQ(SeatOf(*host, "Cleo"), 0);
    EXPECT_EQ(host->session.Players().CountHumans(), 2);
}

TEST_F(SharedGameTest, TheHostLeavingEndsEveryClientsGameCleanly)
{
    SeedRandom(7);
    TSharedGame game(7);
    TPeerRig& host = game.AddHost(Options("Hannah", 0, 3));
    TPeerRig& a = game.AddClient(Options("Ann"), "c1");
    TPeerRig& b = game.AddClient(Options("Bob"), "c2");
    ASSERT_TRUE(game.RunUntil(600000, [&] { return host.session.Status() == STATUS_PLAYING; }));
    {
        TPeerRig::TScope scope(host);
        host.multiplayer.Leave(true);
    }
    game.Run(1000);
    for (TPeerRig* rig : {&a, &b}) {
        EXPECT_FALSE(rig->multiplayer.IsMultiplayer());
        EXPECT_EQ(rig->table.CurrentStateId(), kScreenMenu);
        EXPECT_TRUE(rig->session.Governor().Authority());
        EXPECT_EQ(rig->session.Governor().QueueLength(), 0);
        EXPECT_EQ(rig->session.Score(1), 0);
        EXPECT_EQ(rig->session.Players().CountHumans(), 1);
        EXPECT_TRUE(rig->Logged("Multiplayer disconnected"));
    }
    // Nothing more comes from the host's side.
    game.Run(kPeerTimeout + 1000);
    EXPECT_EQ(a.table.CurrentStateId(), kScreenMenu);
}

// A started driver (it ends itself after its own time-out).
class TDriver : public vqtest::TChildProcess {
public:
    explicit TDriver(std::vector<std::string> args) : TChildProcess(WithProgram(std::move(args))) {}

private:
    static std::vector<std::string> WithProgram(std::vector<std::string> args)
    {
        args.insert(args.begin(), VQ_MPDRIVER);
        return args;
    }
};

std::vector<std::string> ReadLines(const std::string& file)
{
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// A whole game with every peer a process of its own over UDP loopback:
// the host and three clients are the driver program, started here.
TEST_F(SharedGameTest, HostAndThreeClientsInProcessesOfTheirOwnEndAlike)
{
    const std::string dir = home.Path();
    TDriver host({"--host", "--people", "4", "--speed", "2", "--name", "Hannah", "--out", dir + "host.txt", "--log", dir + "host.log"});
    const std::string portLine = host.Line();
    ASSERT_EQ(portLine.rfind("PORT ", 0), 0u) << portLine;
    const std::string port = portLine.substr(5);
    std::vector<std::unique_ptr<TDriver>> clients;
    for (int i = 1; i <= 3; ++i) {
        const std::string name = "Client" + std::to_string(i);
        clients.push_back(std::make_unique<TDriver>(std::vector<std::string>{
            "--join", "127.0.0.1", "--port", port, "--speed", "2", "--name", name, "--out", dir + name + ".txt", "--log",
            dir + name + ".log"}));
        // One at a time, so that the seats are the same as in memory.
        EXPECT_EQ(clients.back()->Line(), "SEATED " + std::to_string(i + 1)) << name;
    }
    for (auto& c : clients) EXPECT_EQ(c->Wait(), 0);
    EXPECT_EQ(host.Wait(), 0);
    const std::vector<std::string> hostOut = ReadLines(dir + "host.txt");
    ASSERT_EQ(hostOut.size(), 4u);
    EXPECT_EQ(hostOut[0], "games 1");
    EXPECT_NE(hostOut[1], "hands 0");
    for (int i = 1; i <= 3; ++i) {
        SCOPED_TRACE(i);
        const std::vector<std::string> out = ReadLines(dir + "Client" + std::to_string(i) + ".txt");
        EXPECT_EQ(out, hostOut);
    }
    // The same game as in memory: the network decides nothing.
    EXPECT_EQ(WithoutIdentities(hostOut[2]), WithoutIdentities(PlayFourPeople({}, 600000)));
}

}  // namespace
