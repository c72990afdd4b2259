// The multiplayer manager between a host and clients on the in-memory
// transport: its game messages, the lobby's rules, the party's joins and
// leaves, and what hand-built messages from the wrong side cannot do.
//
// Sections, in order: the rigs (the event log, a host and one client);
// joining; what only the host may say; starting from the lobby; chat,
// refused moves and misere offers; leaving (players, the Steam lobby, the
// host); the log, help and floods; actions and their lines, refused floods,
// traffic; records and handlers.
#include "mgrSteam.h"
#include "mptable.h"
#include "netsim.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using namespace mptest;

// ---------------------------------------------------------------- the rigs
// What a rig's game flow announced.
class TEventLog : public TQZClass {
public:
    void Attach(TPeerRig& rig)
    {
        TPeerRig::TScope scope(rig);
        for (const char* name : {"LOBBY_WELCOME", "LOBBY_CHANGED", "GAME_STARTED", "CHAT_MESSAGE", "ACTION_REFUSED"})
            rig.gameflow.Subscribe(name, MakeMethod<&TEventLog::OnObject>(this));
        for (const char* name : {"PLAYER_JOINED", "PLAYER_LEFT", "NOTICE"})
            rig.gameflow.SubscribeText(name, MakeMethod<&TEventLog::OnText>(this));
    }
    void OnObject(TQZClass* payload)
    {
        if (auto* chat = dynamic_cast<TMPChatLine*>(payload))
            heard.push_back("chat " + std::to_string(chat->seat) + " " + chat->name + ": " + chat->text);
        else if (auto* refused = dynamic_cast<TMPRefusedAction*>(payload))
            heard.push_back("refused " + ActionTypeName(refused->action->Type()) + " " + RefusalName(refused->why) +
                            ": " + refused->text);
        else
            heard.push_back("event");
    }
    void OnText(const std::string& text) { heard.push_back("text " + text); }
    int32_t Count(const std::string& prefix) const
    {
        return int32_t(std::count_if(heard.begin(), heard.end(), [&](const std::string& h) { return h.rfind(prefix, 0) == 0; }));
    }
    std::vector<std::string> heard;
};

TTableOptions Passive(const std::string& name)
{
    TTableOptions o;
    o.name = name;
    o.drive = false;
    return o;
}

// The seat of the player of that name at the rig's table, 0 when none.
TSeat SeatOf(TPeerRig& rig, const std::string& name)
{
    for (TSeat s = 1; s <= 4; ++s)
        if (rig.session.Players().GetPlayer(s)->Name() == name) return s;
    return 0;
}

// A member written from the wire format (hostilepeer.h): it joins as an
// honest client does, hears what comes, and keeps its link alive while it
// speaks.
struct TWireMember {
    TWireMember(TSharedGame& game, const std::string& name, int32_t salt)
        : game(game), m(game.net, name, MakeIdentity(name), salt)
    {
        m.peer.Join();
    }
    void Listen()
    {
        m.Listen();
        if (speaks && game.net.Now() % 200 == 0) m.peer.KeepAlive();
    }
    // A millisecond of the game.
    void Step()
    {
        game.Run(1);
        Listen();
    }
    // Until the game's lobby welcome came: it holds a seat.
    bool Seat()
    {
        for (uint32_t ms = 0; ms < 5000 && !m.peer.seated; ++ms) Step();
        return m.peer.seated;
    }
    TSharedGame& game;
    nettest::THostile m;
    bool speaks = true;
};

class MultiplayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SeedRandom(3);
        host = &game.AddHost(Passive("Hannah"));
        client = &game.AddClient(Passive("Cleo"), "c1");
        ASSERT_TRUE(Seated(*client));
    }

    bool Seated(TPeerRig& rig)
    {
        return game.RunUntil(5000, [&] { return rig.session.Players().LocalPlayer() != nullptr && !rig.log.empty() && rig.Logged("Receive session data"); });
    }
    void Run(uint32_t ms = 200) { game.Run(ms); }
    // Bytes as the client's own manager would send them to the host.
    void ClientSends(int32_t id, const std::vector<uint8_t>& body, TPeerRig* from = nullptr)
    {
        TPeerRig& rig = from ? *from : *client;
        TPeerRig::TScope scope(rig);
        rig.multiplayer.SendToHost(PrependMessageID(id, body));
    }
    void HostSends(int32_t id, const std::vector<uint8_t>& body)
    {
        TPeerRig::TScope scope(*host);
        host->multiplayer.SendToPeers(PrependMessageID(id, body));
    }
    std::string Text(TPeerRig& rig)
    {
        TPeerRig::TScope scope(rig);
        return SharedSessionText(rig.session);
    }
    vqtest::TempDir home;
    vqtest::ScopedEnv env{"VANTOREL_DATA_HOME", home.Path()};
    TSharedGame game{3};
    TPeerRig* host = nullptr;
    TPeerRig* client = nullptr;
};

// ---------------------------------------------------------------- joining
TEST_F(MultiplayerTest, AJoinerTakesAComputerSeatAndSeesItselfLocal)
{
    const TSeat seat = SeatOf(*host, "Cleo");
    ASSERT_NE(seat, 0);
    const TSessionPlayer* onHost = host->session.Players().GetPlayer(seat);
    EXPECT_EQ(onHost->PlayerType(), PLAYER_REMOTE);
    EXPECT_EQ(onHost->PartyId(), 2);
    // The client's copy: its own seat is local, the host's remote.
    EXPECT_EQ(client->session.Players().LocalPlayer()->Name(), "Cleo");
    EXPECT_EQ(client->session.Players().LocalPlayer()->SeatId(), seat);
    EXPECT_EQ(client->session.Players().GetPlayer(SeatOf(*client, "Hannah"))->PlayerType(), PLAYER_REMOTE);
    EXPECT_EQ(client->session.ViewRotation(), SeatRotation(seat));
    EXPECT_EQ(client->multiplayer.LobbyName(), "Test lobby");
    EXPECT_EQ(Text(*client), Text(*host));
    EXPECT_EQ(client->multiplayer.GetLocalPartyID(), 2);
    EXPECT_FALSE(client->multiplayer.IsHost());
    EXPECT_TRUE(host->multiplayer.IsHost());
}

TEST_F(MultiplayerTest, WithoutASharedGameTheAnswersAreSinglePlayers)
{
    TPeerRig alone(Passive("Solo"));
    TPeerRig::TScope scope(alone);
    EXPECT_EQ(alone.multiplayer.GetLocalPartyID(), 1);
    EXPECT_FALSE(alone.multiplayer.IsHost());
    EXPECT_FALSE(alone.multiplayer.IsSessionActive());
    const std::string before = SharedSessionText(alone.session);
    alone.multiplayer.Leave(true);  // never joined: nothing happens
    alone.multiplayer.SendAction("hello", "Solo", 1);
    EXPECT_EQ(SharedSessionText(alone.session), before);
    EXPECT_FALSE(alone.Logged("SetIsMultiplayer"));
}

// ---------------------------------------------------------------- what only the host may say
// Hand-built messages from a client that only the host may send, or that
// act only on a client: the host's game stays as it was.
TEST_F(MultiplayerTest, AClientCannotSpeakWithTheHostsVoice)
{
    TEventLog hostEvents;
    hostEvents.Attach(*host);
    TSession forged;
    {
        TPeerRig::TScope scope(*client);
        forged.Initialize();
        forged.SetScore(1, 499);
    }
    TQZKeyValue tree("samegameQar");
    forged.SaveTo(&tree);
    TCardset deck;
    deck.FillDeck();
    const struct {
        const char* what;
        int32_t id;
        std::vector<uint8_t> body;
    } cases[] = {
        {"a lobby welcome", GAMEMSG_LOBBY_WELCOME, PackLobbyWelcome("Mallory's")},
        {"a session update", GAMEMSG_SESSION_UPDATE, tree.SaveToBytes()},
        {"a broadcast new game", GAMEMSG_ACTION_BROADCAST, TActionNewGame(2).SaveTo()},
        {"a broadcast deal", GAMEMSG_ACTION_BROADCAST, TActionNewHand(deck.ToText()).SaveTo()},
        {"a refusal", GAMEMSG_ACTION_REFUSED, PackRefusal(TActionNewGame(1), "no", REFUSAL_HOST_ONLY)},
        {"a game start", GAMEMSG_LOBBY, PackLobbyMessage(LOBBY_GAME_START, 1, 1)},
        {"the host's seat", GAMEMSG_LOBBY, PackLobbyMessage(LOBBY_SEAT_REQUEST, 2, SeatOf(*host, "Hannah"))},
        {"seat 0", GAMEMSG_LOBBY, PackLobbyMessage(LOBBY_SEAT_REQUEST, 2, 0)},
        {"seat 5", GAMEMSG_LOBBY, PackLobbyMessage(LOBBY_SEAT_REQUEST, 2, 5)},
        {"seat -1", GAMEMSG_LOBBY, PackLobbyMessage(LOBBY_SEAT_REQUEST, 2, -1)},
        {"a short lobby message", GAMEMSG_LOBBY, {0, 0, 0, 0, 2, 0}},
        {"a chat longer than its body", GAMEMSG_CHAT, {1, 0xFF, 0, 0, 0, 'h', 'i'}},
        {"a chat whose name runs past the end", GAMEMSG_CHAT, {1, 1, 0, 0, 0, 'h', 50, 0, 0, 0, 'x'}},
        {"a new game submitted", GAMEMSG_ACTION_SUBMITTED, TActionNewGame(1).SaveTo()},
        {"an unknown message", 99, {1, 2, 3}},
    };
    {
        TPeerRig::TScope scope(*host);
        host->table.Frame(0);
    }
    const std::string before = Text(*host);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        hostEvents.heard.clear();
        ClientSends(c.id, c.body);
        Run();
        EXPECT_EQ(Text(*host), before);
        EXPECT_EQ(host->session.Governor().QueueLength(), 0);
        EXPECT_EQ(host->multiplayer.LobbyName(), "Test lobby");
        EXPECT_EQ(hostEvents.Count("event"), 0) << "no welcome, lobby change or start";
        EXPECT_EQ(hostEvents.Count("chat"), 0);
    }
    EXPECT_EQ(host->CountLogged("Dropped game message"), 5);
    // The second within the second is counted into the next line.
    EXPECT_EQ(host->CountLogged("Dropped a chat message whose lengths do not fit"), 1);
    EXPECT_EQ(host->table.CurrentStateId(), STATE_LOBBY);
    EXPECT_TRUE(client->Logged("Refused by the host: ACTION_NEWGAME"));
}

TEST_F(MultiplayerTest, AClientTakesNoRequestsAndOnlyTheHostsWord)
{
    TEventLog clientEvents;
    clientEvents.Attach(*client);
    const std::string before = Text(*client);
    HostSends(GAMEMSG_ACTION_SUBMITTED, TActionNewGame(1).SaveTo());
    HostSends(GAMEMSG_LOBBY, PackLobbyMessage(LOBBY_SEAT_REQUEST, 1, 1));
    HostSends(GAMEMSG_LOBBY, PackLobbyMessage(LOBBY_READY, 1, 1));
    HostSends(GAMEMSG_HELP, {});
    Run();
    EXPECT_EQ(Text(*client), before);
    EXPECT_EQ(client->session.Governor().QueueLength(), 0);
    EXPECT_EQ(client->CountLogged("Dropped game message"), 1);
    // Help reaches its handler, which says it is no host's to give.
    EXPECT_TRUE(client->Logged("Received a STUCK HELP message, but not the host - ignored"));
    EXPECT_FALSE(client->Logged("Dropped game message 5"));
    // Broken records from the host itself are read only as far as they go.
    std::vector<uint8_t> welcome = {200, 'S', 'h', 'o', 'r', 't'};
    HostSends(GAMEMSG_LOBBY_WELCOME, welcome);
    Run();
    EXPECT_EQ(client->multiplayer.LobbyName(), "Short");
    HostSends(GAMEMSG_LOBBY_WELCOME, PackLobbyWelcome(std::string(80, 'L')));
    Run();
    EXPECT_EQ(client->multiplayer.LobbyName(), std::string(kLobbyNameMax, 'L'));
    HostSends(GAMEMSG_SESSION_UPDATE, {1, 2, 3, 4, 5});
    Run();
    EXPECT_EQ(Text(*client), before);
    EXPECT_TRUE(client->Logged("Session data refused"));
}

TEST_F(MultiplayerTest, SeatsMoveOnlyIntoComputerSeatsAndTheSenderIsTheTransports)
{
    TEventLog hostEvents;
    hostEvents.Attach(*host);
    const TSeat hostSeat = SeatOf(*host, "Hannah");
    TSeat free = 0;
    for (TSeat s = 1; s <= 4 && !free; ++s)
        if (host->session.Players().GetPlayer(s)->IsAI()) free = s;
    // A body that claims to come from the host (party 1) moves the sender.
    ClientSends(GAMEMSG_LOBBY, PackLobbyMessage(LOBBY_SEAT_REQUEST, 1, free));
    Run();
    EXPECT_EQ(SeatOf(*host, "Cleo"), free);
    EXPECT_EQ(SeatOf(*host, "Hannah"), hostSeat);
    EXPECT_EQ(SeatOf(*client, "Cleo"), free) << "the host's session reached the client";
    EXPECT_EQ(client->session.LocalSeat(), free);
    // The seat it holds: nothing changes.
    const std::string before = Text(*host);
    ClientSends(GAMEMSG_LOBBY, PackLobbyMessage(LOBBY_SEAT_REQUEST, 2, free));
    Run();
    EXPECT_EQ(Text(*host), before);
    // Ready: only the sender's own flag, whatever party the body names.
    ClientSends(GAMEMSG_LOBBY, PackLobbyMessage(LOBBY_READY, 1, 1));
    Run();
    EXPECT_TRUE(host->session.Players().GetPlayer(free)->Continued());
    EXPECT_FALSE(host->session.Players().GetPlayer(hostSeat)->Continued());
    EXPECT_TRUE(client->session.Players().GetPlayer(free)->Continued());
    // A party id without a seat changes nothing and triggers nothing.
    hostEvents.heard.clear();
    {
        TPeerRig::TScope scope(*host);
        TMPLobby lobby;
        const std::string was = SharedSessionText(host->session);
        lobby.OnMessage(9, PackLobbyMessage(LOBBY_SEAT_REQUEST, 9, free));
        lobby.OnMessage(9, PackLobbyMessage(LOBBY_READY, 9, 0));
        EXPECT_EQ(SharedSessionText(host->session), was);
    }
    EXPECT_EQ(hostEvents.Count("event"), 0);
}

// ---------------------------------------------------------------- starting from the lobby
TEST_F(MultiplayerTest, StartCountsOnlyFromTheHostOnceEveryPersonIsReady)
{
    {
        TPeerRig::TScope scope(*host);
        TMPLobby lobby;
        EXPECT_FALSE(lobby.StartGame()) << "the client is not ready";
        lobby.ToggleReady();
        EXPECT_FALSE(lobby.StartGame());
    }
    ClientSends(GAMEMSG_LOBBY, PackLobbyMessage(LOBBY_READY, 2, 1));
    Run();
    {
        TPeerRig::TScope scope(*host);
        TMPLobby lobby;
        EXPECT_TRUE(lobby.StartGame());
        EXPECT_EQ(host->multiplayer.Party()->PartyState(), PARTY_CLOSED);
    }
    Run();
    EXPECT_EQ(client->CountLogged("EVENT TRIGGERED: GAME_STARTED"), 1);
    EXPECT_EQ(client->table.CurrentStateId(), STATE_GAME);
}

// The host readies up and starts while its lobby's changes are held back
// (the client's ready went out as a session a moment ago): they reach the
// client before the game starts, never as a session in the middle of play.
TEST_F(MultiplayerTest, TheLobbysLastChangesReachAMemberBeforeTheGameStarts)
{
    ClientSends(GAMEMSG_LOBBY, PackLobbyMessage(LOBBY_READY, 2, 1));
    ASSERT_TRUE(game.RunUntil(1000, [&] { return client->CountLogged("Receive session data") >= 2; }));
    {
        TPeerRig::TScope scope(*host);
        TMPLobby lobby;
        lobby.ToggleReady();
        ASSERT_TRUE(lobby.StartGame());
    }
    Run(2000);
    const auto started = std::find(client->log.begin(), client->log.end(), "EVENT TRIGGERED: GAME_STARTED");
    ASSERT_NE(started, client->log.end());
    EXPECT_EQ(std::count_if(started, client->log.end(),
                            [](const std::string& l) { return l.find("Receive session data") != std::string::npos; }),
              0);
    EXPECT_EQ(client->CountLogged("Receive session data"), 3) << "the host's ready came before the start";
}

// A host on its own is no shared game: ready or not, it cannot start one.
TEST(LobbyAloneTest, AHostAloneMarkedReadyCannotStart)
{
    vqtest::TempDir home;
    vqtest::ScopedEnv env{"VANTOREL_DATA_HOME", home.Path()};
    SeedRandom(3);
    TSharedGame game{3};
    TPeerRig& host = game.AddHost(Passive("Hannah"));
    game.Run(200);
    TPeerRig::TScope scope(host);
    ASSERT_EQ(host.session.Players().CountHumans(), 1);
    TMPLobby lobby;
    lobby.ToggleReady();
    ASSERT_TRUE(TMPLobby::LocalReady());
    EXPECT_FALSE(TMPLobby::CanStart());
    EXPECT_FALSE(lobby.StartGame());
    EXPECT_NE(host.multiplayer.Party()->PartyState(), PARTY_CLOSED);
}

// ---------------------------------------------------------------- chat, refused moves and misere offers
TEST_F(MultiplayerTest, AChatLineReachesEveryoneOnceAsItsSenderWrote)
{
    TPeerRig& other = game.AddClient(Passive("Otto"), "c2");
    ASSERT_TRUE(Seated(other));
    TEventLog hostEvents, clientEvents, otherEvents;
    hostEvents.Attach(*host);
    clientEvents.Attach(*client);
    otherEvents.Attach(other);
    const TSeat cleo = SeatOf(*host, "Cleo");
    {
        TPeerRig::TScope scope(*client);
        // The record claims another seat and name: the host sends it on as
        // the member's own.
        client->multiplayer.SendAction("hello all", "Hannah", SeatOf(*client, "Hannah"));
    }
    EXPECT_EQ(clientEvents.Count("chat"), 0) << "not shown before the host's copy comes back";
    Run();
    const std::string line = "chat " + std::to_string(cleo) + " Cleo: hello all";
    for (TEventLog* log : {&hostEvents, &clientEvents, &otherEvents}) {
        ASSERT_EQ(log->Count("chat"), 1);
        EXPECT_EQ(log->heard.back(), line);
    }
    {
        TPeerRig::TScope scope(*host);
        host->multiplayer.SendAction("from the host", "Hannah", host->session.LocalSeat());
    }
    Run();
    EXPECT_EQ(hostEvents.Count("chat"), 2);
    EXPECT_EQ(clientEvents.Count("chat"), 2);
}

// The host's refusal answers what the client asked (its hand and its panel
// are free again at once) and the player reads why in the rule's words.
TEST_F(MultiplayerTest, ARefusedMoveReachesThePlayerAsAMessage)
{
    TEventLog clientEvents;
    clientEvents.Attach(*client);
    std::vector<std::string> told;
    struct TListener : TQZClass {
        std::vector<std::string>* told = nullptr;
        void OnRefusal(const TGovernAction* a, TRefusal why) { told->push_back(ActionTypeName(a->Type()) + " " + RefusalName(why)); }
    } listener;
    listener.told = &told;
    const TSeat seat = client->session.LocalSeat();
    {
        TPeerRig::TScope scope(*client);
        client->session.Governor().AddRefusalListener(MakeMethod<&TListener::OnRefusal>(&listener));
        // Not the bidding screen at the host: the bid cannot be taken now.
        client->session.Governor().Ask(ACTION_BID, seat);
        client->session.Governor().Submit(std::make_unique<TActionBid>(seat, "", TBid{SUIT_HEARTS, 7}));
    }
    Run();
    TPeerRig::TScope scope(*client);
    client->session.Governor().RemoveRefusalListener(MakeMethod<&TListener::OnRefusal>(&listener));
    EXPECT_EQ(clientEvents.Count("refused ACTION_BID"), 1);
    // The rule by name, and the words the player reads.
    EXPECT_EQ(clientEvents.Count("refused ACTION_BID REFUSAL_WRONG_STATE: " + RefusalWords(REFUSAL_WRONG_STATE)), 1);
    EXPECT_EQ(told, (std::vector<std::string>{"ACTION_BID REFUSAL_WRONG_STATE"}));
    EXPECT_FALSE(client->session.Governor().Asking(ACTION_BID, seat)) << "the ask is answered";
    EXPECT_EQ(host->session.Governor().QueueLength(), 0);
}

TEST_F(MultiplayerTest, AClientOffersMisereOnlyAsTheHostPlays)
{
    for (bool hostMisere : {false, true}) {
        SCOPED_TRACE(hostMisere);
        host->settings.SetBool("Variation.Misere", hostMisere);
        client->settings.SetBool("Variation.Misere", !hostMisere);
        {
            TPeerRig::TScope scope(*host);
            host->multiplayer.SendSessionUpdate();
        }
        Run();
        TPeerRig::TScope scope(*client);
        EXPECT_EQ(client->session.MisereAllowed(), hostMisere);
    }
    {
        TPeerRig::TScope scope(*client);
        client->multiplayer.Leave(false);
        EXPECT_FALSE(client->session.MisereAllowed()) << "alone again: its own setting";
    }
}

// ---------------------------------------------------------------- leaving
TEST_F(MultiplayerTest, APlayerWhoLeavesIsAnnouncedOnceAndTheLastTakesTheSharedGameAlong)
{
    TPeerRig& other = game.AddClient(Passive("Otto"), "c2");
    ASSERT_TRUE(Seated(other));
    TEventLog hostEvents;
    hostEvents.Attach(*host);
    const TSeat cleo = SeatOf(*host, "Cleo");
    {
        TPeerRig::TScope scope(*client);
        client->multiplayer.Leave(true);
    }
    game.Run(kPartyGoodbyeRemoval + 1500);
    EXPECT_EQ(hostEvents.Count("text Cleo"), 1);
    EXPECT_TRUE(host->session.Players().GetPlayer(cleo)->IsAI());
    EXPECT_TRUE(host->multiplayer.IsMultiplayer()) << "Otto is still there";
    EXPECT_EQ(SeatOf(other, "Cleo"), 0);
    EXPECT_FALSE(client->multiplayer.IsMultiplayer());
    EXPECT_EQ(client->table.CurrentStateId(), kScreenMenu);
    {
        TPeerRig::TScope scope(other);
        other.multiplayer.Leave(true);
    }
    game.Run(kPartyGoodbyeRemoval + 1500);
    EXPECT_EQ(hostEvents.Count("text Otto"), 1);
    EXPECT_FALSE(host->multiplayer.IsMultiplayer());
    EXPECT_TRUE(host->Logged("Last remote player has left; no longer multiplayer"));
    EXPECT_EQ(host->session.Players().CountHumans(), 1);
}

// A Steam manager that keeps a lobby: the shared game outlives its last
// remote player while the lobby is there, and leaving leaves the lobby.
class TLobbySteam : public TSteamManager {
public:
    bool InLobby() const override { return true; }
    void LeaveLobby() override { ++leaves; }
    int leaves = 0;
};

TEST_F(MultiplayerTest, WhileTheSteamLobbyIsThereTheHostStaysShared)
{
    TLobbySteam steam;
    SteamManager = &steam;
    {
        TPeerRig::TScope scope(*client);
        client->multiplayer.Leave(true);
    }
    game.Run(kPartyGoodbyeRemoval + 1500);
    EXPECT_TRUE(host->multiplayer.IsMultiplayer());
    EXPECT_FALSE(host->Logged("Last remote player has left"));
    EXPECT_GE(steam.leaves, 1) << "the client's leave left its lobby";
    const int before = steam.leaves;
    {
        TPeerRig::TScope scope(*host);
        host->multiplayer.Leave(false);
    }
    EXPECT_EQ(steam.leaves, before + 1);
    SteamManager = nullptr;
}

TEST_F(MultiplayerTest, TheHostLeavingEndsTheClientsGame)
{
    TEventLog clientEvents;
    clientEvents.Attach(*client);
    {
        TPeerRig::TScope scope(*host);
        host->multiplayer.Leave(true);
    }
    Run(500);
    EXPECT_FALSE(client->multiplayer.IsMultiplayer());
    EXPECT_TRUE(client->session.Governor().Authority());
    EXPECT_EQ(clientEvents.Count("text Multiplayer disconnected"), 1);
    EXPECT_EQ(client->session.Players().CountHumans(), 1);
    EXPECT_EQ(client->session.Players().LocalPlayer()->SeatId(), 1) << "a new single-player game";
}

TEST_F(MultiplayerTest, AHostThatVanishesEndsTheClientsGameWhenItsLinkTimesOut)
{
    game.net.Partition("host", true);
    game.Run(kPeerTimeout + 1500);
    EXPECT_FALSE(client->multiplayer.IsMultiplayer());
    EXPECT_TRUE(client->Logged("Multiplayer disconnected"));
}

// Members' links time out, then the party's grace of their places ends.
constexpr uint32_t kSweep = kPeerTimeout + kPartyDisconnectRemoval;

// A host in its lobby whose three other seats are taken by members that
// joined as honest clients do and then fell silent (their machines gone);
// with more members than seats, the others hold places in the party only.
class SilentMembersTest : public ::testing::Test {
protected:
    virtual int32_t Count() const { return 3; }
    void SetUp() override
    {
        SeedRandom(3);
        host = &game.AddHost(Passive("Hannah"));
        ASSERT_EQ(host->multiplayer.Party()->SetMaxPartySize(Count() > 3 ? Count() + 2 : 4), QZRES_OK);
        for (int i = 0; i < Count(); ++i) {
            members.push_back(std::make_unique<TWireMember>(game, "Silent" + std::to_string(i), 20 + i));
            // The others hear what comes meanwhile.
            for (uint32_t ms = 0; ms < 5000 && members.back()->m.peer.partyId == 0; ++ms) Step();
            ASSERT_NE(members.back()->m.peer.partyId, 0) << i;
        }
        ASSERT_TRUE(StepUntil(1000, [&] { return host->session.Players().CountHumans() == 4; }));
        for (auto& m : members) m->speaks = false;
        silentFrom = game.net.Now();
    }
    // A millisecond: the members hear what comes.
    void Step()
    {
        game.Run(1);
        for (auto& m : members) m->Listen();
    }
    template <class F> bool StepUntil(uint32_t limit, F done)
    {
        for (uint32_t ms = 0; ms < limit; ++ms) {
            if (done()) return true;
            Step();
        }
        return done();
    }
    int32_t ComputerSeats()
    {
        int32_t n = 0;
        for (TSeat s = 1; s <= 4; ++s) n += host->session.Players().GetPlayer(s)->IsAI() ? 1 : 0;
        return n;
    }

    vqtest::TempDir home;
    vqtest::ScopedEnv env{"VANTOREL_DATA_HOME", home.Path()};
    TSharedGame game{3};
    TPeerRig* host = nullptr;
    std::vector<std::unique_ptr<TWireMember>> members;
    uint32_t silentFrom = 0;
};

TEST_F(SilentMembersTest, TheHostSweepsThemOnItsOwnClock)
{
    // Nobody new knocks: the host notices by itself.
    ASSERT_TRUE(StepUntil(kSweep + 3 * kAdminTick, [&] { return ComputerSeats() == 3; }));
    EXPECT_GE(game.net.Now() - silentFrom, kSweep - kAdminTick);
    EXPECT_TRUE(host->Logged("HOST - Player left Party"));
    EXPECT_TRUE(StepUntil(kPartyGoodbyeRemoval + 2 * kAdminTick, [&] {
        return host->multiplayer.Party()->MemberCount() <= 1;
    })) << "their party entries are gone too";
    EXPECT_TRUE(host->Logged("Last remote player has left; no longer multiplayer"));
}

// A real player joins while they are swept: once their links have timed
// out (their seats wait for them through the party's grace), and just
// before the grace ends. Every place is theirs until then: it waits for one
// (or, in a party with a place more than the table has seats, for a seat),
// is kept when they go, and takes a seat; the game stays shared.
struct TArrival {
    uint32_t after;     // ms after they fell silent
    int32_t partySize;  // the host's party's
    const char* waits;  // the host's line as the newcomer waits
};
class SilentMembersNewcomerTest : public SilentMembersTest, public ::testing::WithParamInterface<TArrival> {};

TEST_P(SilentMembersNewcomerTest, ANewcomerWhileTheyAreSweptIsKeptAndTakesASeat)
{
    ASSERT_EQ(host->multiplayer.Party()->SetMaxPartySize(GetParam().partySize), QZRES_OK);
    while (game.net.Now() - silentFrom < GetParam().after) Step();
    TPeerRig& newcomer = game.AddClient(Passive("Nora"), "nora");
    ASSERT_TRUE(StepUntil(3000, [&] { return host->Logged(GetParam().waits); }));
    ASSERT_TRUE(StepUntil(kSweep + 3 * kAdminTick, [&] {
        return newcomer.Logged("Lobby welcome received!") && SeatOf(newcomer, "Nora") == SeatOf(*host, "Nora") &&
               ComputerSeats() == 2;
    }));
    EXPECT_TRUE(host->multiplayer.IsMultiplayer());
    EXPECT_FALSE(host->Logged("Last remote player has left"));
    EXPECT_NE(SeatOf(*host, "Nora"), 0);
    EXPECT_EQ(SeatOf(newcomer, "Nora"), SeatOf(*host, "Nora"));
    EXPECT_TRUE(newcomer.multiplayer.IsMultiplayer());
    EXPECT_TRUE(newcomer.Logged("Lobby welcome received!"));
}

// Thirty-two of them, in a party of thirty-four: their peers fill the host's
// peers through their grace, yet the newcomer comes in, waits for a seat and
// takes one.
class ThirtyTwoSilentMembersTest : public SilentMembersTest {
protected:
    int32_t Count() const override { return kPeersMax; }
};

TEST_F(ThirtyTwoSilentMembersTest, ANewcomerWhileTheyAreSweptIsKeptAndTakesASeat)
{
    while (game.net.Now() - silentFrom < kPeerTimeout + 3 * kAdminTick) Step();
    TPeerRig& newcomer = game.AddClient(Passive("Nora"), "nora");
    ASSERT_TRUE(StepUntil(5000, [&] { return host->Logged("No player spot available"); }));
    ASSERT_TRUE(StepUntil(kSweep + 3 * kAdminTick, [&] {
        return newcomer.Logged("Lobby welcome received!") && SeatOf(newcomer, "Nora") == SeatOf(*host, "Nora") &&
               ComputerSeats() == 2;
    }));
    EXPECT_TRUE(host->multiplayer.IsMultiplayer());
    EXPECT_FALSE(host->Logged("Last remote player has left"));
}

INSTANTIATE_TEST_SUITE_P(Arrivals, SilentMembersNewcomerTest,
                         ::testing::Values(TArrival{kPeerTimeout + 3 * kAdminTick, 4, "Party full for now - Nora"},
                                           TArrival{kSweep - 1500, 4, "Party full for now - Nora"},
                                           TArrival{kPeerTimeout + 3 * kAdminTick, 5, "No player spot available"}),
                         [](const ::testing::TestParamInfo<TArrival>& info) {
                             return std::to_string(info.param.after) + "msPartyOf" +
                                    std::to_string(info.param.partySize);
                         });

// ---------------------------------------------------------------- the log, help and floods
TEST_F(MultiplayerTest, LinesLoggedOnTheNetworkThreadReachTheAdminLogOnTheMainThread)
{
    // The admin log feeds the console, a widget of the main thread.
    std::thread([&] { host->multiplayer.GetFalcon()->Log("logged far away"); }).join();
    EXPECT_FALSE(host->Logged("logged far away"));
    host->Frame(1);
    EXPECT_TRUE(host->Logged("logged far away"));
}

TEST_F(MultiplayerTest, HelpFromAClientIsAnsweredWithTheWholeSession)
{
    const int32_t updates = host->CountLogged("Sending session update size");
    ClientSends(GAMEMSG_HELP, {});
    Run();
    EXPECT_TRUE(host->Logged("Received HELP message from #2! Sending full session info"));
    EXPECT_EQ(host->CountLogged("Sending session update size"), updates + 1);
}

TEST_F(MultiplayerTest, AHelpFloodIsAnsweredOnceInAWhileWithTheSessionToTheAskerAlone)
{
    // 830 helps a second for six seconds.
    const int32_t updates = host->CountLogged("Sending session update size");
    const int32_t loads = client->CountLogged("Receive session data");
    const size_t hostLines = host->log.size(), clientLines = client->log.size();
    const TMPTraffic before = host->multiplayer.Traffic();
    int64_t sent = 0;
    for (int ms = 0; ms < 6000; ++ms) {
        for (; sent < int64_t(ms) * 830 / 1000; ++sent) ClientSends(GAMEMSG_HELP, {});
        game.Run(1);
    }
    game.Run(2 * kThrottlePeriod);
    const int32_t answers = host->CountLogged("Sending session update size") - updates;
    EXPECT_GE(answers, 2);
    EXPECT_LE(answers, int32_t(6000 / kHelpInterval) + 1);
    EXPECT_EQ(host->CountLogged("Sending session update size") - updates, host->CountLogged("to #2."));
    EXPECT_LE(client->CountLogged("Receive session data") - loads, answers);
    EXPECT_TRUE(host->Logged("Ignoring HELP from #2: answered lately (and "));
    // A few lines a second on either side; the host sends less than it hears.
    EXPECT_LE(double(host->log.size() - hostLines) / 8.0, 4.0);
    EXPECT_LE(double(client->log.size() - clientLines) / 8.0, 4.0);
    const TMPTraffic after = host->multiplayer.Traffic();
    EXPECT_LT(after.bytesSent - before.bytesSent, after.bytesReceived - before.bytesReceived);
}

TEST_F(MultiplayerTest, AChatFloodIsPassedOnAFewLinesASecond)
{
    TEventLog clientEvents;
    clientEvents.Attach(*client);
    const std::vector<uint8_t> line = PackChatLine(client->session.LocalSeat(), "spam", "Cleo");
    // A burst passes whole, the line after it does not; a refill later one more.
    for (int32_t i = 0; i <= kChatBurst; ++i) ClientSends(GAMEMSG_CHAT, line);
    Run(kChatRefill / 2);
    EXPECT_EQ(clientEvents.Count("chat"), kChatBurst);
    ClientSends(GAMEMSG_CHAT, line);
    Run(10);
    EXPECT_EQ(clientEvents.Count("chat"), kChatBurst) << "within the refill";
    Run(kChatRefill / 2);
    ClientSends(GAMEMSG_CHAT, line);
    Run(kChatRefill / 2);
    EXPECT_EQ(clientEvents.Count("chat"), kChatBurst + 1);
    // 3,900 lines a second for two seconds.
    clientEvents.heard.clear();
    const size_t hostLines = host->log.size();
    for (int ms = 0; ms < 2000; ++ms) {
        for (int k = 0; k < 4; ++k) ClientSends(GAMEMSG_CHAT, line);
        game.Run(1);
    }
    game.Run(2 * kThrottlePeriod);
    EXPECT_LE(clientEvents.Count("chat"), int32_t(2000 / kChatRefill) + 2);
    EXPECT_GE(clientEvents.Count("chat"), int32_t(2000 / kChatRefill) - 1);
    EXPECT_TRUE(host->Logged("Dropped a chat line from #2: too many lines (and "));
    EXPECT_LE(double(host->log.size() - hostLines) / 4.0, 4.0);
}

TEST_F(MultiplayerTest, AMemberThatAcknowledgesNothingWhileAskingForHelpIsDroppedAndFreed)
{
    // It joins as an honest client does, takes a seat, then asks for help
    // every millisecond with every acknowledgement field 0.
    TWireMember member(game, "Deaf", 7);
    nettest::THostile& deaf = member.m;
    ASSERT_TRUE(member.Seat());
    TQZFalcon& session = *host->multiplayer.GetFalcon();
    std::shared_ptr<TQZPeer> peer = session.Peers().FindByIdentity(deaf.peer.identity);
    ASSERT_TRUE(peer);
    deaf.peer.ackNothing = true;
    int64_t held = 0;
    uint32_t ms = 0;
    for (; ms < 3 * kPeerTimeout && peer->IsConnected(); ++ms) {
        deaf.peer.SendGame(nettest::kGameMsgHelp);
        member.Step();
        held = std::max(held, session.SendBudget().Held(peer.get()));
    }
    EXPECT_FALSE(peer->IsConnected());
    EXPECT_LE(ms, kPeerTimeout + 2 * kAdminTick);
    EXPECT_LE(held, kPeerSendBudget);
    EXPECT_TRUE(host->Logged("was acknowledged for 10 s"));
    game.Run(100);
    EXPECT_EQ(session.SendBudget().Held(peer.get()), 0) << "all it held went with it";
    EXPECT_TRUE(client->multiplayer.IsMultiplayer()) << "the others play on";
}

TEST_F(MultiplayerTest, ALobbyFloodFromAMemberIsTakenAFewTimesASecondAndItsChangesSentAFewTimesASecond)
{
    // A member joins as an honest client does and takes a seat, then asks
    // for seats and readies up every millisecond, keeping its link alive.
    TWireMember member(game, "Flooder", 11);
    nettest::THostile& flooder = member.m;
    ASSERT_TRUE(member.Seat());
    auto run = [&](uint32_t ms) {
        for (uint32_t i = 0; i < ms; ++i) member.Step();
    };
    run(1000);
    // A burst of changes, as a player's quick clicks make: they go out
    // together.
    const int32_t beforeBurst = client->CountLogged("Receive session data");
    const std::pair<int32_t, int32_t> burst[] = {
        {LOBBY_SEAT_REQUEST, 4}, {LOBBY_READY, 1}, {LOBBY_SEAT_REQUEST, 3}, {LOBBY_READY, 0}};
    for (const auto& [kind, value] : burst) {
        flooder.peer.SendGame(GAMEMSG_LOBBY, PackLobbyMessage(kind, 3, value));
        member.Step();
    }
    run(1000);
    EXPECT_LE(client->CountLogged("Receive session data") - beforeBurst, 2);
    EXPECT_EQ(Text(*client), Text(*host)) << "the last of them reached the client";
    const size_t hostLines = host->log.size();
    const int32_t loads = client->CountLogged("Receive session data");
    const uint32_t flood = 4000, after = 2 * kThrottlePeriod;
    for (uint32_t i = 0; i < flood; ++i) {
        // Seats 3 and 4 in turn, ready and not in turn: each one a change.
        const bool ready = i % 2;
        const int32_t value = ready ? int32_t(i / 2 % 2) : int32_t(3 + i / 2 % 2);
        flooder.peer.SendGame(GAMEMSG_LOBBY, PackLobbyMessage(ready ? LOBBY_READY : LOBBY_SEAT_REQUEST, 3, value));
        member.Step();
    }
    run(after);
    const double seconds = double(flood + after) / 1000.0;
    EXPECT_LE(double(host->log.size() - hostLines) / seconds, 8.0) << "a few lines a second";
    EXPECT_TRUE(host->Logged("Dropped a lobby message from #3: too many (and "));
    const int32_t updates = client->CountLogged("Receive session data") - loads;
    EXPECT_GE(updates, 2) << "its changes still go out";
    EXPECT_LE(updates, int32_t(flood / kLobbyUpdateInterval) + 2);
    EXPECT_TRUE(client->multiplayer.IsMultiplayer());
    EXPECT_EQ(SeatOf(*client, "Cleo"), SeatOf(*host, "Cleo"));
    EXPECT_EQ(Text(*client), Text(*host)) << "the last change reached the client too";
}

// ---------------------------------------------------------------- actions, refused floods, traffic
TEST_F(MultiplayerTest, ActionsTravelThroughSubmitAndBroadcastWithTheirLines)
{
    {
        TPeerRig::TScope scope(*client);
        client->session.Governor().Submit(
            std::make_unique<TActionBid>(client->session.LocalSeat(), "", TBid{SUIT_HEARTS, 7}));
    }
    EXPECT_TRUE(client->Logged("Submitting ACTION_BID action to host"));
    {
        TPeerRig::TScope scope(*host);
        host->session.Governor().Enqueue(std::make_unique<TActionNewGame>(1));
        host->session.ProcessActions();
    }
    EXPECT_TRUE(host->Logged("Sending ACTION_NEWGAME action to other players"));
}

TEST_F(MultiplayerTest, AFloodOfRefusedMessagesFromAMemberWritesAFewLinesASecond)
{
    // 25,000 a second for two seconds: messages only the host may send,
    // and moves the host refuses (not its turn, not its seat).
    const size_t before = host->log.size();
    const TSeat other = client->session.LocalSeat() == 2 ? 3 : 2;
    for (int ms = 0; ms < 2000; ++ms) {
        for (int k = 0; k < 25; ++k) {
            const TSeat seat = k % 4 ? other : client->session.LocalSeat();
            if (k % 2) ClientSends(GAMEMSG_SESSION_UPDATE, {1, 2, 3});
            else ClientSends(GAMEMSG_ACTION_SUBMITTED, TActionPlaycard(seat, 12).SaveTo());
        }
        game.Run(1);
    }
    game.Run(3000);
    const size_t lines = host->log.size() - before;
    EXPECT_LE(lines, size_t(7 * 5)) << "a few a second";
    EXPECT_TRUE(host->Logged("Dropped game message 2 from party 2 (and "));
    EXPECT_TRUE(host->Logged("Dropped: ACTION_PLAYCARD"));
}

TEST_F(MultiplayerTest, AFloodOfActionsThatDoNotDecodeWritesAFewLinesASecond)
{
    // 25,000 a second for two seconds: a card that is none, an action of no
    // known type, an action cut short.
    std::vector<uint8_t> badCard = TActionPlaycard(client->session.LocalSeat(), 12).SaveTo();
    badCard[5] = 0xE7;
    badCard[6] = 0x03;
    const std::vector<uint8_t> kinds[] = {badCard, {99, 0, 0, 0, 1}, {ACTION_PLAYCARD, 0}};
    const size_t before = host->log.size();
    for (int ms = 0; ms < 2000; ++ms) {
        for (int k = 0; k < 25; ++k) ClientSends(GAMEMSG_ACTION_SUBMITTED, kinds[k % 3]);
        game.Run(1);
    }
    game.Run(3000);
    EXPECT_LE(host->log.size() - before, size_t(7 * 5)) << "a few a second";
    EXPECT_TRUE(host->Logged("Dropped game action: bad values in ACTION_PLAYCARD"));
    EXPECT_TRUE(host->Logged("more like it)"));
}

TEST_F(MultiplayerTest, TheGameMessagesAreCounted)
{
    const TMPTraffic before = client->multiplayer.Traffic();
    ClientSends(GAMEMSG_HELP, {});
    Run();
    EXPECT_EQ(client->multiplayer.Traffic().messagesSent, before.messagesSent + 1);
    EXPECT_EQ(client->multiplayer.Traffic().bytesSent, before.bytesSent + 4);
    EXPECT_GE(host->multiplayer.Traffic().messagesReceived, 1);
}

// ---------------------------------------------------------------- records and handlers
TEST(MultiplayerRecords, ChatAndWelcomeRoundTripAndRefuseWhatDoesNotFit)
{
    TMPChatLine line;
    ASSERT_TRUE(UnpackChatLine(PackChatLine(3, "hi", "Ann"), line));
    EXPECT_EQ(line.seat, 3);
    EXPECT_EQ(line.text, "hi");
    EXPECT_EQ(line.name, "Ann");
    std::vector<uint8_t> cut = PackChatLine(3, "hello", "Ann");
    cut.resize(cut.size() - 1);
    EXPECT_FALSE(UnpackChatLine(cut, line));
    EXPECT_EQ(PackLobbyWelcome("Lobby").size(), kLobbyWelcomeSize);
    EXPECT_EQ(UnpackLobbyWelcome(PackLobbyWelcome("Lobby")), "Lobby");
    EXPECT_EQ(UnpackLobbyWelcome({}), "");
    EXPECT_EQ(UnpackLobbyWelcome({255}), "");
    EXPECT_EQ(PrependMessageID(6, {9}), (std::vector<uint8_t>{6, 0, 0, 0, 9}));
    int32_t id = 0;
    std::vector<uint8_t> body;
    EXPECT_FALSE(SplitMessageID({1, 0, 0}, id, body));
    ASSERT_TRUE(SplitMessageID({2, 1, 0, 0, 7}, id, body));
    EXPECT_EQ(id, 258);
    EXPECT_EQ(body, std::vector<uint8_t>{7});
}

// Handlers of one id are called in order; one may unregister meanwhile.
class THandlerProbe {
public:
    void A(uint8_t party, const std::vector<uint8_t>&)
    {
        calls.push_back("A" + std::to_string(party));
        if (table) table->Unregister(5, MakeMethod<&THandlerProbe::B>(this));
    }
    void B(uint8_t party, const std::vector<uint8_t>&) { calls.push_back("B" + std::to_string(party)); }
    std::vector<std::string> calls;
    TMPMsgHandlers* table = nullptr;
};

TEST(MultiplayerHandlers, DispatchRunsOverACopyAndUnregisterTakesTheLastEntry)
{
    TMPMsgHandlers table;
    THandlerProbe probe;
    probe.table = &table;
    table.Register(5, MakeMethod<&THandlerProbe::A>(&probe));
    table.Register(5, MakeMethod<&THandlerProbe::B>(&probe));
    table.Register(6, MakeMethod<&THandlerProbe::B>(&probe));
    table.Dispatch(5, 2, {});
    EXPECT_EQ(probe.calls, (std::vector<std::string>{"A2", "B2"})) << "the copy still held B";
    probe.calls.clear();
    table.Dispatch(5, 3, {});
    EXPECT_EQ(probe.calls, (std::vector<std::string>{"A3"}));
    EXPECT_EQ(table.Count(6), 1);
    table.Dispatch(7, 1, {});
    EXPECT_EQ(probe.calls.size(), 1u);
}

}  // namespace
