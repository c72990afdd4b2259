// The peer session on the in-memory transport: identities, joining, the
// welcome and the salt that proves an identity, keep-alives and time-outs,
// stray datagrams, and how joiners give way when the host is full.
//
// Sections, in order: helpers; identity; joining; welcome and identity
// proof; keep-alive, silence and goodbye; stray datagrams and the session
// lock; room for joins; floods and dropped peers.
#include "netsim.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using namespace nettest;

// ---------------------------------------------------------------- helpers
struct TEvents {
    static void OnConnect(void* user, TQZPeer*) { ++static_cast<TEvents*>(user)->connects; }
    static void OnDisconnect(void* user, TQZPeer*) { ++static_cast<TEvents*>(user)->disconnects; }
    static void OnState(void* user, TQZFalcon*) { ++static_cast<TEvents*>(user)->states; }
    void Attach(TQZFalcon& s)
    {
        s.SetOnPeerConnect(&TEvents::OnConnect, this);
        s.SetOnPeerDisconnect(&TEvents::OnDisconnect, this);
        s.SetOnStateChange(&TEvents::OnState, this);
    }
    int connects = 0, disconnects = 0, states = 0;
};

// ---------------------------------------------------------------- identity
TEST(NetIdentity, RecordIs48BytesAndClampsItsLength)
{
    TQZIdentity id = MakeIdentity(std::string(40, 'n'));
    EXPECT_EQ(id.name.size(), 31u);
    TQZByteArray bytes;
    TQZNetWriter w(bytes);
    WriteIdentity(w, id);
    ASSERT_EQ(bytes.size(), kIdentitySize);
    bytes[0] = 200;  // a peer may claim any length
    TQZNetReader r(bytes);
    TQZIdentity back = ReadIdentity(r);
    EXPECT_TRUE(r.Ok());
    EXPECT_EQ(back.name, id.name);
    EXPECT_TRUE(back.SamePeer(id));
    EXPECT_FALSE(back.SamePeer(MakeIdentity("other")));
}

// ---------------------------------------------------------------- joining
TEST(NetSession, ConnectTimeRemainingRightAfterOpen)
{
    TSim sim;
    TNode& client = sim.Add("client");
    ASSERT_EQ(client.session->Open("nowhere"), 0);
    EXPECT_EQ(client.session->State(), FS_CLIENT_CONNECTING);
    EXPECT_EQ(client.FirstPeer()->Admin()->GetConnectTimeRemaining(), 17500u);
    EXPECT_TRUE(client.Logged("Open - connecting to [nowhere]:6969"));
    sim.Run(1000);
    EXPECT_EQ(client.FirstPeer()->Admin()->GetConnectTimeRemaining(), 16500u);
}

TEST(NetSession, UnansweredJoinsGiveUpAfterFiveAttempts)
{
    TSim sim;
    TNode& client = sim.Add("client");
    TEvents events;
    events.Attach(*client.session);
    (void)client.session->Open("nowhere");
    std::vector<uint32_t> joins;
    const uint32_t start = sim.net.Now();
    size_t seen = client.log.size();
    while (client.session->State() == FS_CLIENT_CONNECTING && sim.net.Now() - start < 30000) {
        sim.Run(1);
        for (; seen < client.log.size(); ++seen)
            if (client.log[seen].find("MessageJoinRequest(Sending") != std::string::npos)
                joins.push_back(sim.net.Now() - start);
    }
    joins.insert(joins.begin(), 0);  // the first went out inside Open
    ASSERT_EQ(joins.size(), 5u);
    for (size_t i = 1; i < joins.size(); ++i) {
        EXPECT_GT(joins[i] - joins[i - 1], kJoinInterval);
        EXPECT_LE(joins[i] - joins[i - 1], kJoinInterval + kAdminTick);
    }
    EXPECT_EQ(client.session->State(), FS_DISCONNECTED);
    EXPECT_TRUE(client.Logged("Maximum join attempts reached - unsuccessful"));
    EXPECT_LE(sim.net.Now() - start, 5 * (kJoinInterval + kAdminTick));
    EXPECT_GE(events.states, 1);
}

TEST(NetSession, LostJoinRequestsAreRepeatedUntilTheHostHears)
{
    TSim sim;
    TNode& host = sim.Add("host");
    TNode& client = sim.Add("client");
    (void)host.session->Host();  // setup: what the test checks after it shows whether it took
    sim.net.Partition("host", true);
    (void)client.session->Open("host");
    sim.Run(7600);
    EXPECT_EQ(client.CountLogged("MessageJoinRequest(Sending"), 2);
    sim.net.Partition("host", false);
    ASSERT_TRUE(sim.RunUntil(5000, [&] { return client.session->State() == FS_CLIENT_CONNECTED; }));
    EXPECT_EQ(client.CountLogged("MessageJoinRequest(Sending"), 3);
    EXPECT_EQ(host.session->State(), FS_HOST_CONNECTED);
    EXPECT_TRUE(client.Logged("Welcome Received - host is host"));
}

TEST(NetSession, LostWelcomeIsSentAgain)
{
    TSim sim;
    TNode& host = sim.Add("host");
    TNode& client = sim.Add("client");
    sim.net.SetFaults({0, 0, 0, 10, 0, 0});
    (void)host.session->Host();  // setup: what the test checks after it shows whether it took
    (void)client.session->Open("host");
    sim.Run(2);  // the join is on the wire; now the client goes deaf
    sim.net.Partition("client", true);
    sim.Run(100);
    EXPECT_EQ(host.session->State(), FS_HOST_CONNECTED);
    sim.net.Partition("client", false);
    ASSERT_TRUE(sim.RunUntil(3400, [&] { return client.session->State() == FS_CLIENT_CONNECTED; }));
    EXPECT_EQ(client.CountLogged("MessageJoinRequest(Sending"), 1);
    EXPECT_EQ(host.CountLogged("Adding new peer:"), 1);
}

TEST(NetSession, TheSameJoinWhileItsWelcomeIsUnansweredOnlyRepeatsTheWelcome)
{
    // The welcome was lost or is late: the joiner asks again, perhaps from a
    // new address. The join is not started over; the welcome follows it, no
    // more than once a second however often it asks.
    TSim sim;
    TNode& host = sim.Add("host");
    (void)host.session->Host();  // setup: what the test checks after it shows whether it took
    TEvents events;
    events.Attach(*host.session);
    const TQZIdentity who = MakeIdentity("joiner");
    THostile first(sim, "first", who, 4242);
    THostile moved(sim, "moved", who, 4242);
    first.peer.ackNothing = moved.peer.ackNothing = true;
    first.peer.Join();
    for (int i = 0; i < 50; ++i) {
        sim.Run(10);
        first.peer.Join();
        first.Listen();
    }
    EXPECT_EQ(first.peer.welcomes, 1) << "once within the second";
    moved.peer.Join();
    sim.Run(kRewelcomeInterval);
    moved.Listen();
    first.Listen();
    EXPECT_EQ(moved.peer.welcomes, 1) << "the welcome follows the join";
    EXPECT_EQ(first.peer.welcomes, 1);
    EXPECT_EQ(host.CountLogged("JoinReq.Identity=joiner"), 1) << "accepted once";
    EXPECT_EQ(host.session->Peers().Count(), 1);
    EXPECT_EQ(host.FirstPeer()->Connection().Address(), "moved");
    EXPECT_EQ(events.connects, 1);
}

TEST(NetSession, AJoinForAKnownIdentityNeedsItsSaltEvenFromItsOwnAddress)
{
    TPair pair;
    pair.clientGame->Send({1}, false);
    pair.sim.Run(50);
    TEvents events;
    events.Attach(*pair.host.session);
    TQZPeer* clientHost = pair.client.FirstPeer();
    const int32_t salt = clientHost->Salt();
    // Its join, as its admin channel sends it, with another salt.
    auto join = [&](int32_t with) {
        clientHost->Connection().SendDatagram(
            JoinPayload(kJoinMagic, kSessionId, pair.client.session->LocalIdentity(), with), CHANNEL_ADMIN, false);
    };
    join(salt + 1);
    pair.sim.Run(50);
    EXPECT_TRUE(pair.host.Logged("Ignoring join request: client is still connected from [client]:"));
    EXPECT_EQ(pair.hostGame->LastDelivered(), 1u) << "the channels go on";
    EXPECT_EQ(events.connects, 0);
    // Its own join again while its link lives (the network repeated it, or
    // someone sent it from there): the welcome again, and nothing else.
    pair.sim.Run(kRewelcomeInterval);
    join(salt);
    pair.sim.Run(50);
    EXPECT_TRUE(pair.host.Logged("Repeated join request; sending the welcome again"));
    EXPECT_EQ(events.connects, 0);
    pair.clientGame->Send({2}, false);
    pair.sim.Run(50);
    EXPECT_EQ(pair.hostGame->LastDelivered(), 2u) << "the channels go on";
    // Once its link is no longer live, a member that answered its welcome
    // starts over with its own salt (it opened again), and its channels
    // with it.
    pair.sim.net.Partition("client", true);
    pair.sim.Run(kLinkAlive + kAdminTick);
    pair.sim.net.Partition("client", false);
    ASSERT_TRUE(pair.host.FirstPeer()->IsConnected());
    join(salt);
    pair.sim.Run(50);
    EXPECT_TRUE(pair.host.Logged("from a peer we already recognise"));
    EXPECT_EQ(pair.hostGame->LastDelivered(), 0u);
    EXPECT_EQ(events.connects, 1);
    EXPECT_EQ(pair.host.session->Peers().Count(), 1);
}

TEST(NetSession, AClientThatOpensAgainIsTakenBackAtOnceFromItsNewAddress)
{
    TPair pair;
    TQZPeer* before = pair.host.FirstPeer();
    const uint16_t oldPort = before->Connection().Port();
    const int32_t salt = pair.client.FirstPeer()->Salt();
    // Without a goodbye its transport takes a new port; its joins to the
    // same host carry the same salt, which proves it is the same member.
    ASSERT_EQ(pair.client.session->Open("host"), 0);
    EXPECT_EQ(pair.client.FirstPeer()->Salt(), salt);
    ASSERT_TRUE(pair.sim.RunUntil(100, [&] { return pair.client.session->State() == FS_CLIENT_CONNECTED; }));
    EXPECT_TRUE(pair.host.Logged("Peer already exists but address changed - [client]:" + std::to_string(oldPort)));
    EXPECT_EQ(pair.host.session->Peers().Count(), 1);
    EXPECT_EQ(pair.host.FirstPeer(), before);
    EXPECT_NE(before->Connection().Port(), oldPort);
    // Its channels start over with it.
    TQZChannelReliable* game = TPair::AddGame(pair.client, pair.clientInbox);
    game->Send({9}, false);
    pair.sim.Run(50);
    ASSERT_EQ(pair.hostInbox.messages.size(), 1u);
    EXPECT_EQ(pair.hostInbox.messages[0], TQZByteArray{9});
}

TEST(NetSession, InvalidJoinRequestsAreIgnored)
{
    TSim sim;
    TNode& host = sim.Add("host");
    (void)host.session->Host();  // setup: what the test checks after it shows whether it took
    TRaw raw(sim, "mallory");
    const TQZIdentity who = MakeIdentity("mallory");
    struct Case {
        TQZByteArray payload;
        const char* line;
        uint16_t channel = CHANNEL_ADMIN;
    } cases[] = {
        {JoinPayload(0x1CEDC0FE, kSessionId, who, 1), "Ignoring invalid Join Request"},
        {JoinPayload(kJoinMagic, 732, who, 1), "Ignoring invalid Join Request"},
        {JoinPayload(kJoinMagic, kSessionId, who, 1, 3), "Ignoring invalid Join Request"},
        {JoinPayload(kJoinMagic, kSessionId, who, 1), "Ignoring invalid Join Request", CHANNEL_GAME},
        {TQZByteArray(63, 0), "Packet from unknown address, unexpected size - purging"},
        {TQZByteArray(65, 0), "Packet from unknown address, unexpected size - purging"},
    };
    for (const auto& c : cases) {
        host.log.clear();
        raw.Send("host", kFalconPort, c.channel, c.payload);
        // A second apart, so that no line waits behind the one before.
        sim.Run(kThrottlePeriod);
        EXPECT_TRUE(host.Logged(c.line)) << c.line;
        EXPECT_EQ(host.session->Peers().Count(), 0);
    }
    raw.Send("host", kFalconPort, CHANNEL_ADMIN, JoinPayload(kJoinMagic, kSessionId, who, 1));
    sim.Run(5);
    EXPECT_EQ(host.session->Peers().Count(), 1);
    EXPECT_EQ(host.session->State(), FS_HOST_CONNECTED);
}

TEST(NetSession, InvalidJoinFromAKnownPeerIsIgnored)
{
    TPair pair;
    TQZPeer* peer = pair.client.FirstPeer();
    TQZByteArray bad = JoinPayload(kJoinMagic, 999, pair.client.session->LocalIdentity(), peer->Salt() + 5);
    peer->Admin()->Send(bad, false);
    pair.sim.Run(20);
    EXPECT_TRUE(pair.host.Logged("Ignoring invalid Join Request"));
    EXPECT_FALSE(pair.host.Logged("from a peer we already recognise"));
}

TEST(NetSession, AnOversizeJoinFromAConnectedPeerIsIgnored)
{
    TPair pair;
    pair.clientGame->Send({1}, false);
    pair.sim.Run(50);
    TQZPeer* peer = pair.client.FirstPeer();
    TQZByteArray big = JoinPayload(kJoinMagic, kSessionId, pair.client.session->LocalIdentity(), peer->Salt() + 5);
    big.push_back(0);
    peer->Admin()->Send(big, false);
    pair.sim.Run(20);
    EXPECT_TRUE(pair.host.Logged("Ignoring invalid Join Request"));
    EXPECT_FALSE(pair.host.Logged("from a peer we already recognise"));
    EXPECT_EQ(pair.hostGame->LastDelivered(), 1u) << "the channels were not started over";
}

// ---------------------------------------------------------------- welcome and identity proof
// A join from a member's own address and port with an identity of its own
// and no salt of the member's (a forged source): the member keeps its link,
// identity and channels; the guess counts against the address.
TEST(NetSession, AForgedJoinFromAMembersAddressDoesNotEndItsLink)
{
    TPair pair;
    TQZPeer* member = pair.host.FirstPeer();
    const TQZIdentity identity = member->Identity();
    // Sent through the member's own endpoint: the source is the member's.
    TQZNetPacket forged{"host", kFalconPort, 0, {}};
    WriteNetHeader(forged.bytes, {CHANNEL_ADMIN, -1, 0, 0, 0});
    const TQZByteArray join = JoinPayload(kJoinMagic, kSessionId, MakeIdentity("mallory"), 7);
    forged.bytes.insert(forged.bytes.end(), join.begin(), join.end());
    pair.client.thread->QueueDatagram(forged);
    pair.client.thread->Pump();
    pair.sim.Run(50);
    EXPECT_TRUE(member->IsConnected());
    EXPECT_TRUE(member->Identity().SamePeer(identity));
    EXPECT_TRUE(pair.host.Logged("is a player's address"));
    pair.clientGame->Send({9}, false);
    pair.sim.Run(50);
    ASSERT_EQ(pair.hostInbox.messages.size(), 1u);
    EXPECT_EQ(pair.hostInbox.messages[0], TQZByteArray{9});
}

TEST(NetSession, AMembersIdentityIsNotTakenOverWhileItIsConnected)
{
    TPair pair;
    const TQZIdentity victim = pair.client.session->LocalIdentity();
    TQZPeer* hostPeer = pair.host.FirstPeer();
    const uint16_t port = hostPeer->Connection().Port();
    // From another address, with any salt: identities travel in every party
    // update, so knowing one proves nothing.
    TRaw mallory(pair.sim, "mallory");
    for (int32_t salt : {hostPeer->Salt() + 1, 12345}) {
        mallory.Send("host", kFalconPort, CHANNEL_ADMIN, JoinPayload(kJoinMagic, kSessionId, victim, salt));
        pair.sim.Run(20);
    }
    EXPECT_TRUE(pair.host.Logged("Ignoring join request: client is still connected from [client]:"));
    EXPECT_EQ(hostPeer->Connection().Address(), "client");
    EXPECT_EQ(hostPeer->Connection().Port(), port);
    pair.clientGame->Send({7}, false);
    pair.sim.Run(50);
    ASSERT_EQ(pair.hostInbox.messages.size(), 1u) << "the member's link carries on";
    // A connected peer cannot take another member's identity either.
    TNode& other = pair.sim.Add("other");
    (void)other.session->Open("host");
    ASSERT_TRUE(pair.sim.RunUntil(3000, [&] { return other.session->State() == FS_CLIENT_CONNECTED; }));
    other.session->SetIdentity(victim);
    other.FirstPeer()->Connection().SendDatagram(
        JoinPayload(kJoinMagic, kSessionId, victim, other.FirstPeer()->Salt() + 1), CHANNEL_ADMIN, false);
    pair.sim.Run(20);
    EXPECT_TRUE(pair.host.Logged("Ignoring join request: client is known at another address"));
    EXPECT_EQ(pair.host.session->Peers().FindByIdentity(victim).get(), hostPeer);
    // Once the member (a player by now) has timed out, a stranger's salt
    // still proves nothing; the member's own brings it back from anywhere.
    pair.sim.Run(2 * kLinkProof);
    ASSERT_TRUE(hostPeer->Proven());
    pair.sim.net.Partition("client", true);
    ASSERT_TRUE(pair.sim.RunUntil(kPeerTimeout + 2000, [&] { return !hostPeer->IsConnected(); }));
    TRaw stranger(pair.sim, "stranger");
    stranger.Send("host", kFalconPort, CHANNEL_ADMIN, JoinPayload(kJoinMagic, kSessionId, victim, 99));
    pair.sim.Run(20);
    EXPECT_FALSE(hostPeer->IsConnected());
    EXPECT_EQ(stranger.heard, 0);
    EXPECT_TRUE(pair.host.Logged("Ignoring join request: the salt does not prove it is the client that left"));
    TRaw back(pair.sim, "back");
    back.Send("host", kFalconPort, CHANNEL_ADMIN,
              JoinPayload(kJoinMagic, kSessionId, victim, pair.client.FirstPeer()->Salt()));
    pair.sim.Run(20);
    EXPECT_TRUE(hostPeer->IsConnected());
    EXPECT_EQ(hostPeer->Connection().Address(), "back");
}

TEST(NetSession, WelcomeMustBeWholeAndCarryOurSalt)
{
    TSim sim;
    TNode& client = sim.Add("client");
    TRaw host(sim, "host");
    (void)host.thread->Host(kFalconPort);  // setup: what the test checks after it shows whether it took
    (void)client.session->Open("host");
    TQZPeer* peer = client.FirstPeer();
    const TQZIdentity hostId = MakeIdentity("host");
    TQZByteArray shortOne = WelcomePayload(hostId, peer->Salt());
    shortOne.resize(22);
    host.Send("client", client.thread->LocalPort(), CHANNEL_ADMIN, shortOne, 1);
    host.Send("client", client.thread->LocalPort(), CHANNEL_ADMIN, WelcomePayload(hostId, peer->Salt() + 1), 2);
    sim.Run(5);
    EXPECT_EQ(client.session->State(), FS_CLIENT_CONNECTING);
    EXPECT_TRUE(client.Logged("WARNING in MessageWelcome(); mismatching connection salt!"));
    host.Send("client", client.thread->LocalPort(), CHANNEL_ADMIN, WelcomePayload(hostId, peer->Salt()), 3);
    sim.Run(5);
    EXPECT_EQ(client.session->State(), FS_CLIENT_CONNECTED);
    EXPECT_EQ(peer->Identity().name, "host");
}

// The client opened again while the host still holds its old link (its
// goodbye lost, its address the same): the host's welcome on that link
// acknowledges what the new one never sent, and pairing the new channels
// with the old ones would stall both. The client goes on joining until a
// welcome of a new link comes.
TEST(NetSession, AClientTakesNoWelcomeToALinkTheHostHoldsFromBefore)
{
    TSim sim;
    TNode& client = sim.Add("client");
    TRaw host(sim, "host", kFalconPort);
    (void)client.session->Open("host");
    TQZPeer* peer = client.FirstPeer();
    const uint16_t port = client.thread->LocalPort();
    const TQZIdentity hostId = MakeIdentity("host");
    auto welcome = [&](int32_t sequence, int32_t ack) {
        TQZByteArray d;
        WriteNetHeader(d, {CHANNEL_ADMIN, sequence, ack, 0, 0});
        const TQZByteArray w = WelcomePayload(hostId, peer->Salt());
        d.insert(d.end(), w.begin(), w.end());
        host.SendDatagram("client", port, d);
        sim.Run(5);
    };
    welcome(900, 740);
    EXPECT_EQ(client.session->State(), FS_CLIENT_CONNECTING);
    EXPECT_TRUE(client.Logged("Ignoring a welcome to a link the host still holds from before"));
    welcome(1, 0);
    EXPECT_EQ(client.session->State(), FS_CLIENT_CONNECTED);
}

TEST(NetSession, WelcomeFromAnUnknownAddressNeedsTheSalt)
{
    TSim sim;
    TNode& client = sim.Add("client");
    TRaw other(sim, "elsewhere");
    (void)client.session->Open("host");
    TQZPeer* peer = client.FirstPeer();
    const TQZIdentity hostId = MakeIdentity("host");
    other.Send("client", client.thread->LocalPort(), CHANNEL_ADMIN, WelcomePayload(hostId, peer->Salt() - 1), 1);
    sim.Run(5);
    EXPECT_TRUE(client.Logged("we got a welcome message from an unknown address!"));
    EXPECT_EQ(peer->Connection().Address(), "host");
    EXPECT_EQ(client.session->State(), FS_CLIENT_CONNECTING);
    // The right salt on another channel is no welcome: the host stays put.
    other.Send("client", client.thread->LocalPort(), CHANNEL_GAME, WelcomePayload(hostId, peer->Salt()), 1);
    sim.Run(5);
    EXPECT_EQ(peer->Connection().Address(), "host");
    EXPECT_EQ(client.session->State(), FS_CLIENT_CONNECTING);
    other.Send("client", client.thread->LocalPort(), CHANNEL_ADMIN, WelcomePayload(hostId, peer->Salt()), 2);
    sim.Run(5);
    EXPECT_EQ(peer->Connection().Address(), "elsewhere");
    EXPECT_EQ(client.session->State(), FS_CLIENT_CONNECTED);
}

// ---------------------------------------------------------------- keep-alive, silence and goodbye
TEST(NetSession, SilenceOfTenSecondsDisconnectsBothSides)
{
    TPair pair;
    TEvents hostEvents, clientEvents;
    hostEvents.Attach(*pair.host.session);
    clientEvents.Attach(*pair.client.session);
    pair.sim.Run(30000);  // keep-alives hold an idle link
    ASSERT_TRUE(pair.host.session->IsConnected());
    ASSERT_TRUE(pair.client.session->IsConnected());
    const uint32_t cut = pair.sim.net.Now();
    pair.sim.net.Partition("client", true);
    ASSERT_TRUE(pair.sim.RunUntil(15000, [&] { return !pair.host.session->IsConnected(); }));
    const uint32_t after = pair.sim.net.Now() - cut;
    EXPECT_GT(after, kPeerTimeout - kAdminTick);
    EXPECT_LE(after, kPeerTimeout + 2 * kAdminTick);
    EXPECT_EQ(pair.host.session->State(), FS_HOST_READY);
    EXPECT_TRUE(pair.host.Logged("Disconnecting due to timeout."));
    pair.sim.Run(3000);
    EXPECT_EQ(pair.client.session->State(), FS_DISCONNECTED);
    EXPECT_EQ(hostEvents.disconnects, 1);
    EXPECT_EQ(clientEvents.disconnects, 1);
}

TEST(NetSession, KeepAliveWaitsForEightDatagramsOrTheDelay)
{
    for (int received : {7, 8}) {
        SCOPED_TRACE(received);
        TPair pair;
        TQZPeer* clientPeer = pair.client.FirstPeer();
        TQZChannelAdmin* admin = clientPeer->Admin();
        // Stop just after the client's own tick, which sent a keep-alive.
        ASSERT_TRUE(pair.sim.RunUntil(2000, [&] { return admin->NextTick() - pair.sim.net.Now() == kAdminTick - 1; }));
        TQZPeer* hostPeer = pair.host.FirstPeer();
        auto* probe = hostPeer->AddChannel(std::make_shared<TQZChannel>(hostPeer, 5));
        for (int i = 0; i < received; ++i) probe->Send({1}, true);
        pair.sim.Run(39);
        ASSERT_EQ(clientPeer->Connection().ReceivedSinceSend(), received);
        const int32_t sent = clientPeer->Connection().Sent();
        admin->OnThreadTick();
        EXPECT_EQ(clientPeer->Connection().Sent() - sent, received >= 8 ? 1 : 0);
    }
}

TEST(NetSession, GoodbyeEndsTheConnectionAtOnce)
{
    TPair pair;
    TEvents hostEvents;
    hostEvents.Attach(*pair.host.session);
    pair.client.session->Close();
    EXPECT_EQ(pair.client.session->State(), FS_DISCONNECTED);
    EXPECT_EQ(pair.client.session->Peers().Count(), 0);
    pair.sim.Run(20);
    EXPECT_TRUE(pair.host.Logged("Client has closed the connection"));
    EXPECT_EQ(pair.host.session->State(), FS_HOST_READY);
    EXPECT_EQ(hostEvents.disconnects, 1);
    // A closed session closes nothing more.
    pair.client.log.clear();
    pair.client.session->Close();
    EXPECT_FALSE(pair.client.Logged("Close connection"));
}

TEST(NetSession, HostGoodbyeDisconnectsTheClient)
{
    TPair pair;
    pair.host.session->Close();
    pair.sim.Run(20);
    EXPECT_TRUE(pair.client.Logged("Host initiated disconnection"));
    EXPECT_EQ(pair.client.session->State(), FS_DISCONNECTED);
}

// ---------------------------------------------------------------- stray datagrams and the session lock
TEST(NetSession, SameStateChangesNothing)
{
    TSim sim;
    TNode& node = sim.Add("a");
    TEvents events;
    events.Attach(*node.session);
    node.session->StateChange(FS_DISCONNECTED);
    node.session->Process();
    EXPECT_TRUE(node.log.empty());
    EXPECT_EQ(events.states, 0);
    node.session->StateChange(FS_HOST_READY);
    node.session->Process();
    EXPECT_TRUE(node.Logged("StateChange from (Disconnected) to Listening (Host)"));
    EXPECT_EQ(events.states, 1);
}

TEST(NetSession, UnknownDatagramsWaitingForTheMainThreadAreBounded)
{
    TSim sim;
    TNode& host = sim.Add("host");
    (void)host.session->Host();  // setup: what the test checks after it shows whether it took
    const TQZByteArray junk = JoinPayload(kJoinMagic, 1, MakeIdentity("m"), 1);
    // From one address only a few wait; from many, the queue's bound holds.
    TRaw one(sim, "one");
    for (int i = 0; i < 10; ++i) one.Queue("host", kFalconPort, CHANNEL_ADMIN, junk);
    one.thread->Pump();
    std::vector<std::unique_ptr<TRaw>> many;
    for (int i = 0; i < kUnknownQueueMax + 40; ++i) {
        many.push_back(std::make_unique<TRaw>(sim, "m" + std::to_string(i)));
        many.back()->Send("host", kFalconPort, CHANNEL_ADMIN, junk);
    }
    sim.net.Advance(1);
    while (sim.net.Stats().delivered < 10 + kUnknownQueueMax + 40) host.thread->Pump();
    EXPECT_EQ(host.session->UnknownQueued(), kUnknownQueueMax);
    EXPECT_TRUE(host.Logged("Unknown packet queue holds enough from one:77 - purging"));
    EXPECT_TRUE(host.Logged("Unknown packet queue full - purging"));
    host.session->Process();
    EXPECT_EQ(host.session->UnknownQueued(), 0);
    EXPECT_EQ(host.session->Peers().Count(), 0) << "every one an invalid join";
}

TEST(NetSession, StrayDatagramsWhileIdleAreIgnored)
{
    TSim sim;
    TNode& node = sim.Add("a");
    (void)node.thread->Host(kFalconPort);  // setup: what the test checks after it shows whether it took
    TRaw raw(sim, "mallory");
    raw.Send("a", kFalconPort, CHANNEL_ADMIN, TQZByteArray(64, 1));
    sim.Run(3);
    EXPECT_TRUE(node.Logged("Received packet from unknown address mallory:77 - ignoring"));
}

// Records whether another thread could take the session's lock while the
// channel's peer was being freed.
struct TLockProbe : TQZChannel {
    TLockProbe(TQZPeer* peer, bool* held) : TQZChannel(peer, 42), held_(held) {}
    ~TLockProbe() override
    {
        TQZCriticalSection& lock = Peer()->Session()->Lock();
        std::thread probe([&] {
            *held_ = !lock.TryEnter();
            if (!*held_) lock.Leave();
        });
        probe.join();
    }
    bool* held_;
};

TEST(NetSession, APeerOutlivingTheListIsFreedUnderTheSessionLock)
{
    // An owner keeps a peer past the release of the list and lets it go later
    // on its own thread: the network thread dispatches to that peer's
    // connection under the session's lock, so the peer must go under it too.
    TPair pair;
    std::shared_ptr<TQZPeer> kept = pair.host.session->Peers().First();
    bool held = false;
    kept->AddChannel(std::make_shared<TLockProbe>(kept.get(), &held));
    pair.host.session->ReleaseAll();
    EXPECT_EQ(pair.host.session->Peers().Count(), 0);
    kept.reset();
    EXPECT_TRUE(held);
}

// ---------------------------------------------------------------- room for joins
TEST(NetSession, JoinsThatAreNeverAnsweredHoldFewPlacesAndGiveWayToNewOnes)
{
    // Anyone can make up identities; each would cost the host a peer.
    TSim sim;
    TNode& host = sim.Add("host");
    (void)host.session->Host();  // setup: what the test checks after it shows whether it took
    std::vector<std::unique_ptr<TRaw>> raws;
    auto join = [&](int i, uint32_t after) {
        raws.push_back(std::make_unique<TRaw>(sim, "m" + std::to_string(i)));
        raws.back()->Send("host", kFalconPort, CHANNEL_ADMIN,
                          JoinPayload(kJoinMagic, kSessionId, MakeIdentity("m" + std::to_string(i)), i));
        sim.Run(after);
    };
    // Joins that have only just been welcomed are sheltered: a newcomer
    // finds no place for now.
    for (int i = 0; i < kPendingJoinsMax + 1; ++i) join(i, 2);
    EXPECT_EQ(host.session->Peers().Count(), kPendingJoinsMax);
    sim.Run(kPendingShelter);
    // Past the shelter the oldest give way, so the newest are kept.
    for (int i = kPendingJoinsMax + 1; i < kPeersMax + 3; ++i) join(i, 50);
    EXPECT_EQ(host.session->Peers().Count(), kPendingJoinsMax);
    for (const auto& peer : host.session->Peers().Snapshot())
        EXPECT_GE(std::stoi(peer->Identity().name.substr(1)), kPeersMax + 3 - kPendingJoinsMax);
    // None answers its welcome: their joins are dropped with their peers,
    // and their addresses shut out for a while.
    sim.Run(kWelcomeAnswerTime + 2000);
    EXPECT_EQ(host.session->Peers().Count(), 0);
    EXPECT_TRUE(host.Logged("Ignoring join request: too many peers"));
    EXPECT_TRUE(host.Logged("room for a newer one"));
    EXPECT_TRUE(host.Logged("the welcome was never answered"));
    raws.back()->Send("host", kFalconPort, CHANNEL_ADMIN,
                      JoinPayload(kJoinMagic, kSessionId, MakeIdentity("again"), 9));
    sim.Run(2);
    EXPECT_EQ(host.session->Peers().Count(), 0);
    join(1000, 2);
    ASSERT_EQ(host.session->Peers().ConnectedPeers().size(), 1u);
    EXPECT_EQ(host.session->Peers().ConnectedPeers()[0]->Identity().name, "m1000");
}

TEST(NetSession, PlayersWhoAnsweredNeverGiveWayToJoins)
{
    TSim sim;
    TNode& host = sim.Add("host");
    (void)host.session->Host();  // setup: what the test checks after it shows whether it took
    for (int i = 0; i < kPeersMax; ++i) {
        TNode& c = sim.Add("c" + std::to_string(i));
        (void)c.session->Open("host");
        ASSERT_TRUE(sim.RunUntil(3000, [&] { return c.session->IsConnected(); })) << i;
    }
    sim.Run(10);
    ASSERT_EQ(host.session->Peers().Count(), kPeersMax);
    TRaw late(sim, "late");
    late.Send("host", kFalconPort, CHANNEL_ADMIN, JoinPayload(kJoinMagic, kSessionId, MakeIdentity("late"), 1));
    sim.Run(5);
    EXPECT_EQ(int32_t(host.session->Peers().ConnectedPeers().size()), kPeersMax);
    sim.Run(2 * kThrottlePeriod);
    EXPECT_TRUE(host.Logged("Ignoring join request: too many peers"));
    // One leaves: its place is free for the next.
    sim.nodes[1]->session->Close();
    sim.Run(kUnansweredBlock);
    late.Send("host", kFalconPort, CHANNEL_ADMIN, JoinPayload(kJoinMagic, kSessionId, MakeIdentity("late"), 2));
    sim.Run(5);
    bool lateIn = false;
    for (const auto& peer : host.session->Peers().ConnectedPeers()) lateIn |= peer->Connection().Address() == "late";
    EXPECT_TRUE(lateIn);
    EXPECT_EQ(int32_t(host.session->Peers().ConnectedPeers().size()), kPeersMax);
}

// A host whose places are taken by hand-built joiners, each on a port of
// its own.
struct TFullHost {
    TFullHost() { (void)host.session->Host(); }  // setup: what the tests check after it shows whether it took
    // Joins and answers the welcome with a keep-alive; with `again`, speaks
    // once more a little later, as a client does.
    THostile& Join(const std::string& machine, bool again)
    {
        const size_t n = joiners.size();
        joiners.push_back(std::make_unique<THostile>(sim, machine, MakeIdentity("j" + std::to_string(n)),
                                                     int32_t(n + 1), uint16_t(1000 + n)));
        THostile& j = *joiners.back();
        j.peer.Join();
        sim.Run(3);
        j.Listen();
        j.peer.KeepAlive();
        sim.Run(3);
        if (again) j.peer.KeepAlive();
        sim.Run(3);
        return j;
    }
    std::shared_ptr<TQZPeer> PeerOf(const THostile& j) { return host.session->Peers().FindByIdentity(j.peer.identity); }
    bool RoomForOneMore()
    {
        TQZLock hold(host.session->Lock());
        return host.session->MakeRoomForJoin(1);
    }
    TSim sim;
    TNode& host = sim.Add("host");
    std::vector<std::unique_ptr<THostile>> joiners;
};

TEST(NetSession, AJoinerSilentSinceItsHandshakeGivesWayOnceAClientWouldHaveSpokenAgain)
{
    TFullHost f;
    for (int32_t i = 1; i < kPeersMax; ++i) f.Join("m" + std::to_string(i), true);
    const auto once = f.PeerOf(f.Join("once", false));
    ASSERT_TRUE(once && once->Answered());
    f.sim.Run(uint32_t(NetTimeDiff(once->Record().answeredTime + 2 * kAnswerAgain, f.sim.net.Now())));
    EXPECT_FALSE(f.RoomForOneMore());
    f.sim.Run(1);
    EXPECT_TRUE(f.RoomForOneMore());
    EXPECT_FALSE(once->IsConnected());
    EXPECT_EQ(f.host.session->Peers().Count(), kPeersMax - 1);
}

TEST(NetSession, JoinersOfAMachineHoldingMoreThanItsShareGiveWayButItsPlayersNever)
{
    // Players of one machine first (their links proven), then joiners of it,
    // then joiners of other machines until every place is taken.
    struct TCase {
        int32_t players, joiners;
        int32_t givesWay;  // which of them, -1 for none
    } cases[] = {{0, kJoinersPerMachine, -1}, {0, kJoinersPerMachine + 1, 0},
                 {kJoinersPerMachine + 1, kJoinersPerMachine + 1, kJoinersPerMachine + 1}};
    for (const auto& c : cases) {
        TFullHost f;
        for (int32_t i = 0; i < c.players; ++i) f.Join("crowd", true);
        f.sim.Run(kLinkProof);
        for (auto& j : f.joiners) j->peer.KeepAlive();
        for (int32_t i = c.players; i < kPeersMax; ++i)
            f.Join(i < c.players + c.joiners ? "crowd" : "m" + std::to_string(i), true);
        const std::string what = std::to_string(c.players) + " players, " + std::to_string(c.joiners) + " joiners";
        EXPECT_EQ(f.RoomForOneMore(), c.givesWay >= 0) << what;
        for (int32_t i = 0; i < kPeersMax; ++i)
            EXPECT_EQ(f.PeerOf(*f.joiners[size_t(i)]) == nullptr, i == c.givesWay) << what << ": " << i;
    }
}

TEST(NetSession, AtAFullHostJoinersOfMixedKindsGiveWayInTheirOrderAndPlayersNever)
{
    // Players on machines of their own, then three joiners each as far as
    // it came: one acknowledged its welcome in a second join's header and
    // never kept alive, one never answered, one answered once and fell
    // silent.
    TFullHost f;
    for (int32_t i = 0; i < kPeersMax - 3; ++i) f.Join("m" + std::to_string(i), true);
    f.sim.Run(kLinkProof);
    for (auto& j : f.joiners) j->peer.KeepAlive();
    f.sim.Run(3);
    THostile half(f.sim, "half", MakeIdentity("half"), 1);
    half.peer.Join();
    f.sim.Run(3);
    half.Listen();
    half.peer.Join();
    THostile pending(f.sim, "pending", MakeIdentity("pending"), 2);
    pending.peer.ackNothing = true;
    pending.peer.Join();
    const THostile& silent = f.Join("silent", false);
    f.sim.Run(kPendingShelter + 10);
    ASSERT_EQ(f.host.session->Peers().Count(), kPeersMax);
    // Newcomers one after another, each taking the place it was given.
    std::vector<std::string> gone;
    for (int round = 0; round < 4 && f.RoomForOneMore(); ++round) {
        for (const auto& [name, j] : {std::pair<std::string, const THostile*>{"half", &half},
                                      {"pending", &pending}, {"silent", &silent}})
            if (!f.PeerOf(*j) && std::find(gone.begin(), gone.end(), name) == gone.end()) gone.push_back(name);
        f.Join("new" + std::to_string(round), true);
    }
    EXPECT_EQ(gone, (std::vector<std::string>{"half", "pending", "silent"}));
    EXPECT_EQ(f.host.session->Peers().Count(), kPeersMax) << "no player gave way";
}

// A player whose link was lost keeps its peer, and with it the salt its
// return is proven by, through the party's grace: a host full of joiners
// still heard from has then no room, rather than freeing the player's peer.
// Once the grace is over, it is the first to go.
TEST(NetSession, APlayersLostPeerIsKeptThroughThePartysGrace)
{
    TFullHost f;
    THostile& member = f.Join("member", true);
    f.sim.Run(kLinkProof);
    member.peer.KeepAlive();
    f.sim.Run(3);
    ASSERT_TRUE(f.PeerOf(member)->Proven());
    f.sim.Run(kPeerTimeout + 2 * kAdminTick);
    ASSERT_FALSE(f.PeerOf(member)->IsConnected());
    for (int32_t i = 1; i < kPeersMax; ++i) f.Join("m" + std::to_string(i), true);
    ASSERT_EQ(f.host.session->Peers().Count(), kPeersMax);
    EXPECT_FALSE(f.RoomForOneMore());
    EXPECT_NE(f.PeerOf(member), nullptr);
    f.sim.Run(kPartyDisconnectRemoval);
    TQZLock hold(f.host.session->Lock());
    EXPECT_TRUE(f.host.session->Peers().ReleaseIdlest());
    EXPECT_EQ(f.PeerOf(member), nullptr);
}

// ---------------------------------------------------------------- floods and dropped peers
TEST(NetSession, AFloodIsTakenInBatchesBetweenTicks)
{
    // However fast datagrams arrive, one pass of the loop ends after a batch,
    // so the tick and the sends queue behind it get their turn.
    TSim sim;
    TNode& node = sim.Add("a");
    (void)node.thread->Host(kFalconPort);  // setup: what the test checks after it shows whether it took
    TRaw raw(sim, "mallory");
    const int32_t flood = 2 * kNetReceiveBatch + 10;
    for (int32_t i = 0; i < flood; ++i) raw.Queue("a", kFalconPort, CHANNEL_ADMIN, TQZByteArray(8, 1));
    raw.thread->Pump();
    sim.net.Advance(1);
    const int64_t expected[] = {kNetReceiveBatch, 2 * kNetReceiveBatch, flood, flood};
    for (int64_t after : expected) {
        node.thread->Pump();
        EXPECT_EQ(sim.net.Stats().delivered, after);
    }
    EXPECT_TRUE(node.Logged("Received packet from unknown address mallory:77 - ignoring"));
}

TEST(NetSession, APeerTheHostHasDroppedHearsNothingMoreAndTimesOut)
{
    // The host has given the client up (its time-out, with the news lost on
    // the way) while the client keeps talking: answering its datagrams would
    // hold the client in a connection the host no longer has.
    TPair pair;
    pair.host.session->DisconnectPeer(pair.host.FirstPeer(), false);
    ASSERT_EQ(pair.host.session->State(), FS_HOST_READY);
    for (uint32_t t = 0; t < 15000 && pair.client.session->IsConnected(); t += 50) {
        pair.clientGame->Send({1, 2, 3}, false);
        pair.sim.Run(50);
    }
    EXPECT_EQ(pair.client.session->State(), FS_DISCONNECTED);
    EXPECT_TRUE(pair.client.Logged("Disconnecting due to timeout."));
}

}  // namespace
