/*
 * Exercises the multipart and chunk carriers, which cut long messages for a peer link and join
 * them again, over a simulated network with faults, plus the paths that end a connection when a
 * held message is given up. TCarrierPair builds a client and a host that share a raw channel 9, so
 * SendData on a carrier targets it and the deliveries and receipts collect in two TInbox objects.
 * Many tests skip the network and feed hand-built parts, announces, slices or acknowledgements to
 * OnReceiveTS, then call Process so anything joined reaches the inbox. Others check the host's
 * cache budget, which held parts, pages and early messages share.
 */
#include "netsim.h"

#include <gtest/gtest.h>

namespace {

using namespace nettest;

// A raw channel on both sides so that multipart and chunk transfers can be
// started with exact lengths (no ordered-channel number is appended).
struct TCarrierPair : TPair {
    // The seed goes to TPair. A channel numbered 9 is added on each side's first peer, and every
    // test passes that number as the target. The client's copy reports send receipts into sent and
    // the host's copy hands delivered messages to received, so anything a carrier delivers to 9
    // ends up there.
    explicit TCarrierPair(uint64_t seed = 1) : TPair(seed)
    {
        TQZPeer* peer = client.FirstPeer();
        sender = peer->AddChannel(std::make_shared<TQZChannel>(peer, 9));
        sender->SetReceiptCallback(&TInbox::OnReceipt, &sent);
        TQZPeer* hostPeer = host.FirstPeer();
        receiver = hostPeer->AddChannel(std::make_shared<TQZChannel>(hostPeer, 9));
        receiver->SetReceiveCallback(&TInbox::OnReceive, &received);
    }
    // These look up the first peer on every call, so they return the carrier of whichever peer is
    // first at that moment.
    TQZChannelMultipart* ClientMultipart() { return client.FirstPeer()->Multipart(); }
    TQZChannelMultipart* HostMultipart() { return host.FirstPeer()->Multipart(); }
    TQZChannelChunk* ClientChunk() { return client.FirstPeer()->Chunk(); }
    TQZChannelChunk* HostChunk() { return host.FirstPeer()->Chunk(); }

    TQZChannel* sender = nullptr;
    TQZChannel* receiver = nullptr;
    // Tests count entries in both inboxes to catch lost or repeated deliveries and receipts.
    TInbox sent, received;
};

TQZByteArray Pattern(size_t length, uint8_t salt)
{
    TQZByteArray b(length);
    // Each byte is the low eight bits of (i*131 + salt) xor (i >> 8). Without the xor the bytes
    // would repeat every 256 positions, since 131*256 wraps to zero; with it each 256-byte block
    // differs, so data joined at the wrong offset changes the content. For salt 3: byte 0 is 3,
    // byte 1 is 134, and byte 256 is 2 where it would otherwise be 3.
    for (size_t i = 0; i < length; ++i) b[i] = uint8_t((i * 131 + salt) ^ (i >> 8));
    return b;
}

TQZByteArray Part(uint16_t number, uint16_t target, uint8_t index, uint8_t count, size_t length)
{
    TQZByteArray m;
    TQZNetWriter w(m);
    w.U16(number);
    w.U16(target);
    w.U8(index);
    w.U8(count);
    w.Zero(length);
    return m;
}

TEST(NetMultipart, MessagesAreCutAndJoinedUnderLoss)
{
    const struct {
        size_t length;
        int32_t parts;
    } cases[] = {{1025, 2}, {4096, 4}, {16384, 16}, {5000, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        TCarrierPair pair(11);
        pair.sim.net.SetFaults({0.2, 0.1, 0.1, 10, 10, 40});
        // Taken as a difference so relay messages already pending from the connection itself don't
        // enter the check.
        const int32_t relayBefore = pair.client.FirstPeer()->Relay()->PendingCount();
        const TQZByteArray message = Pattern(c.length, uint8_t(c.length));
        const int32_t ticket = pair.ClientMultipart()->SendData(message, 9);
        EXPECT_EQ(pair.client.FirstPeer()->Relay()->PendingCount() - relayBefore, c.parts);
        // Waits for the sender's receipt. The extra second afterwards gives any repeated part time
        // to arrive, so a second delivery or a second receipt would show in the size checks below.
        ASSERT_TRUE(pair.sim.RunUntil(60000, [&] { return !pair.sent.receipts.empty(); }));
        pair.sim.Run(1000);
        ASSERT_EQ(pair.received.messages.size(), 1u);
        EXPECT_EQ(pair.received.messages[0], message);
        ASSERT_EQ(pair.sent.receipts.size(), 1u);
        EXPECT_EQ(pair.sent.receipts[0].ticket, ticket);
        // Once the message is acknowledged and joined, neither side may still hold any of it.
        EXPECT_EQ(pair.ClientMultipart()->PendingSends(), 0);
        EXPECT_EQ(pair.HostMultipart()->PendingJoins(), 0);
    }
}

TEST(NetMultipart, MalformedPartsAreRefused)
{
    TCarrierPair pair;
    TQZChannelMultipart* m = pair.HostMultipart();
    // All but the first use target 9 and message number 1, so each is refused for the single fault
    // its comment names; the seventeen-part case fails because 17*1024 exceeds 16384.
    const TQZByteArray bad[] = {
        {},                                  // no head
        Part(1, 9, 0, 0, 10),                // no parts
        Part(1, 9, 2, 2, 10),                // index past the count
        Part(1, 9, 0, 17, 1024),             // more parts than 16384 bytes
        Part(1, 9, 0, 2, 1000),              // a part before the last must be whole
        Part(1, 9, 1, 2, 0),                 // an empty last part
        Part(1, 9, 1, 2, 1025),              // an oversized last part
        Part(1, CHANNEL_RELAY, 0, 1, 5),     // a carrier as target
        Part(1, CHANNEL_MULTIPART, 0, 1, 5),
    };
    // Parts go straight into the host's multipart carrier, skipping the network, and Process gives
    // anything joined the chance to reach received.
    for (const auto& b : bad) m->OnReceiveTS(b);
    pair.host.session->Process();
    EXPECT_EQ(m->PendingJoins(), 0);
    EXPECT_TRUE(pair.received.messages.empty());
    // One line, and the count of the rest once the flood is over.
    EXPECT_EQ(pair.host.CountLogged("Multipart dropping a malformed part"), 1);
    // Nine bad inputs were fed: one is logged at once, and after two throttle periods the summary
    // reports the other eight.
    pair.Step(2 * kThrottlePeriod + 20);
    EXPECT_TRUE(pair.host.Logged("Multipart dropping a malformed part (and 8 more like it)"));
}

TEST(NetMultipart, DuplicatePartsAndForeignCountsDoNotCompleteAMessage)
{
    TCarrierPair pair;
    TQZChannelMultipart* m = pair.HostMultipart();
    // Message 5 for channel 9 is declared as three parts, so index 0 arriving twice must still
    // count only once.
    m->OnReceiveTS(Part(5, 9, 0, 3, 1024));
    m->OnReceiveTS(Part(5, 9, 0, 3, 1024));  // the same part again
    // Same number and index as the next line but with a count of 2, so it must not help complete
    // the three-part message.
    m->OnReceiveTS(Part(5, 9, 1, 2, 1024));  // claims another count
    m->OnReceiveTS(Part(5, 9, 1, 3, 1024));
    pair.host.session->Process();
    EXPECT_TRUE(pair.received.messages.empty());
    // The same number for another target is another message.
    m->OnReceiveTS(Part(5, 7, 0, 2, 1024));
    // Number 5 for target 7 and number 5 for target 9 are held as two separate joins.
    EXPECT_EQ(m->PendingJoins(), 2);
    // The three-byte last part completes message 5 for channel 9: 1024 + 1024 + 3 = 2051 bytes,
    // which leaves only the target-7 join.
    m->OnReceiveTS(Part(5, 9, 2, 3, 3));
    pair.host.session->Process();
    ASSERT_EQ(pair.received.messages.size(), 1u);
    EXPECT_EQ(pair.received.messages[0].size(), 2051u);
    EXPECT_EQ(m->PendingJoins(), 1);
}

TEST(NetMultipart, StaleJoinsExpireAndResetClearsThem)
{
    TCarrierPair pair;
    TQZChannelMultipart* m = pair.HostMultipart();
    TQZCacheBudget& budget = pair.host.session->CacheBudget();
    // Two partly received messages hold one 1024-byte part each, so the session's budget shows
    // 2048.
    m->OnReceiveTS(Part(1, 9, 0, 2, 1024));
    m->OnReceiveTS(Part(3, 9, 0, 3, 1024));
    EXPECT_EQ(m->PendingJoins(), 2);
    EXPECT_EQ(budget.InUse(), 2048) << "the parts held count against the session's budget";
    m->Reset();
    EXPECT_EQ(m->PendingJoins(), 0);
    EXPECT_EQ(budget.InUse(), 0);
    // The number a peer reused after a reset starts a fresh message.
    m->OnReceiveTS(Part(1, 9, 1, 2, 5));
    pair.host.session->Process();
    // Only the last part of a two-part message arrived, so nothing is delivered and one join
    // waits.
    EXPECT_TRUE(pair.received.messages.empty());
    EXPECT_EQ(m->PendingJoins(), 1);
    // A message whose parts stopped coming is forgotten; they were
    // acknowledged, so the peer is cut off and what it sent goes along.
    pair.sim.net.Advance(kMultipartExpiry + 1);
    // Only the clock moved before this part is fed. Afterwards the stale join is gone, part 2 is
    // not held, the session is disconnected and the budget is back to zero.
    m->OnReceiveTS(Part(2, 9, 0, 2, 1024));
    EXPECT_EQ(m->PendingJoins(), 0);
    EXPECT_FALSE(pair.host.session->IsConnected());
    EXPECT_EQ(budget.InUse(), 0);
}

TEST(NetChunk, TransfersArriveWholeUnderLoss)
{
    const struct {
        size_t length;
        double loss;
    } cases[] = {{2048, 0.0}, {16385, 0.1}, {100000, 0.2}, {300001, 0.05}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        TCarrierPair pair(21);
        pair.sim.net.SetFaults({c.loss, 0.02, 0.02, 25, 5, 30});
        const TQZByteArray payload = Pattern(c.length, 3);
        const int32_t ticket = pair.ClientChunk()->SendData(payload, 9);
        // A positive ticket shows the transfer was accepted, and the same ticket must come back in
        // the receipt.
        ASSERT_GT(ticket, 0);
        ASSERT_TRUE(pair.sim.RunUntil(600000, [&] { return !pair.sent.receipts.empty(); }));
        ASSERT_EQ(pair.received.messages.size(), 1u);
        EXPECT_EQ(pair.received.messages[0], payload);
        EXPECT_EQ(pair.sent.receipts[0].ticket, ticket);
        EXPECT_EQ(pair.sent.receipts[0].state, PKT_ACKNOWLEDGED);
        pair.sim.Run(500);
        // Half a second after completion both carriers report a tick interval of zero, so an idle
        // carrier stops asking for time.
        EXPECT_EQ(pair.ClientChunk()->TickInterval(), 0u);
        EXPECT_EQ(pair.HostChunk()->TickInterval(), 0u);
    }
}

TEST(NetChunk, QueuedTransfersFollowInOrderWithTheirOwnTickets)
{
    TCarrierPair pair;
    const TQZByteArray a = Pattern(20000, 1), b = Pattern(30000, 2), c = Pattern(17000, 3);
    // Three transfers are started back to back: one is active and two wait, as QueuedTransfers
    // shows. Deliveries and receipts must follow the call order, each with the ticket its own call
    // returned.
    const int32_t ta = pair.ClientChunk()->SendData(a, 9);
    const int32_t tb = pair.ClientChunk()->SendData(b, 9);
    const int32_t tc = pair.ClientChunk()->SendData(c, 9);
    EXPECT_EQ(pair.ClientChunk()->QueuedTransfers(), 2);
    ASSERT_TRUE(pair.sim.RunUntil(120000, [&] { return pair.sent.receipts.size() == 3; }));
    ASSERT_EQ(pair.received.messages.size(), 3u);
    EXPECT_EQ(pair.received.messages[0], a);
    EXPECT_EQ(pair.received.messages[1], b);
    EXPECT_EQ(pair.received.messages[2], c);
    EXPECT_EQ(pair.sent.receipts[0].ticket, ta);
    EXPECT_EQ(pair.sent.receipts[1].ticket, tb);
    EXPECT_EQ(pair.sent.receipts[2].ticket, tc);
}

TEST(NetChunk, AnnouncementsOutsideTheLimitsAreRefused)
{
    TCarrierPair pair;
    TQZChannelChunk* chunk = pair.HostChunk();
    // Lengths of zero, minus one, one past kChunkMaxLength and the largest int64 must all leave
    // the receiver in state 0.
    for (int64_t length : {int64_t(0), int64_t(-1), kChunkMaxLength + 1, int64_t(0x7FFFFFFFFFFFFFFF)}) {
        chunk->OnReceiveTS(ChunkControl(CHUNK_ANNOUNCE, 1, length, 9));
        EXPECT_EQ(chunk->ReceiveState(), 0) << length;
    }
    // A valid length with CHANNEL_ADMIN as the target is refused as well.
    chunk->OnReceiveTS(ChunkControl(CHUNK_ANNOUNCE, 1, 5000, CHANNEL_ADMIN));
    EXPECT_EQ(chunk->ReceiveState(), 0);
    // A well-formed announce cut to 20 bytes tests the length check on the message itself.
    TQZByteArray shortOne = ChunkControl(CHUNK_ANNOUNCE, 1, 5000, 9);
    shortOne.resize(20);
    chunk->OnReceiveTS(shortOne);
    EXPECT_EQ(chunk->ReceiveState(), 0);
}

TEST(NetChunk, SlicesMustFitTheirPlace)
{
    TCarrierPair pair;
    TQZChannelChunk* chunk = pair.HostChunk();
    // Transfer 4 of 2058 bytes needs three slices: 1024, 1024 and a last one of 10 bytes.
    // ReceiveState 3 is what an accepted announce leaves.
    chunk->OnReceiveTS(ChunkControl(CHUNK_ANNOUNCE, 4, 2048 + 10, 9));
    ASSERT_EQ(chunk->ReceiveState(), 3);
    // Each entry breaks one rule: index -1 or 3 lies outside the three slices, 1023 and 1025 miss
    // the full size of a middle slice, 1024 and 9 miss the 10 bytes left for the last, transfer 5
    // was never announced, and the last entry is five raw bytes.
    const TQZByteArray bad[] = {ChunkSlice(4, -1, 1024), ChunkSlice(4, 3, 10),   ChunkSlice(4, 0, 1023), ChunkSlice(4, 0, 1025),
                                ChunkSlice(4, 2, 1024),  ChunkSlice(4, 2, 9),    ChunkSlice(5, 0, 1024), TQZByteArray{1, 0, 0, 0, 4}};
    for (const auto& b : bad) chunk->OnReceiveTS(b);
    // The two full slices are taken, but delivery waits for the last one.
    chunk->OnReceiveTS(ChunkSlice(4, 0, 1024));
    chunk->OnReceiveTS(ChunkSlice(4, 1, 1024));
    pair.host.session->Process();
    EXPECT_TRUE(pair.received.messages.empty());
    chunk->OnReceiveTS(ChunkSlice(4, 2, 10));
    pair.host.session->Process();
    ASSERT_EQ(pair.received.messages.size(), 1u);
    // The joined size matches the announce: 2*1024 + 10.
    EXPECT_EQ(pair.received.messages[0].size(), 2058u);
}

TEST(NetChunk, AcknowledgementsOutsideTheTransferAreIgnored)
{
    TCarrierPair pair;
    // The host is cut off, so the client's transfer stays at its announce while the forged
    // acknowledgements arrive.
    pair.sim.net.Partition("host", true);
    const TQZByteArray payload = Pattern(10 * 1024 + 20000, 5);
    pair.ClientChunk()->SendData(payload, 9);
    // Make the sender pump without the receiver: accept the announce by hand.
    TQZChannelChunk* chunk = pair.ClientChunk();
    // Writes a CHUNK_ACK for transfer 1: the gap-free count, the range count (plus extra, to claim
    // ranges that are absent), the single count, then each range's first and last and each single.
    auto ack = [&](int32_t gapFree, std::vector<std::pair<int32_t, int32_t>> ranges, std::vector<int32_t> singles,
                   int32_t extra = 0) {
        TQZByteArray m;
        TQZNetWriter w(m);
        w.I32(CHUNK_ACK);
        w.I32(1);
        w.I32(gapFree);
        w.I32(int32_t(ranges.size()) + extra);
        w.I32(int32_t(singles.size()));
        for (auto [f, l] : ranges) {
            w.I32(f);
            w.I32(l);
        }
        for (int32_t s : singles) w.I32(s);
        return m;
    };
    pair.sim.Run(10);
    // Not yet sending slices: acknowledgements change nothing and nothing breaks.
    const TQZByteArray forged[] = {
        ack(-2, {}, {}), ack(1000, {}, {}), ack(0, {{5, 3}}, {}), ack(0, {{0, 1000}}, {}), ack(0, {}, {-1}),
        ack(0, {}, {31}), ack(0, {{1, 2}}, {}, 5), ack(0, std::vector<std::pair<int32_t, int32_t>>(21, {1, 2}), {}),
    };
    for (const auto& f : forged) chunk->OnReceiveTS(f);
    pair.sim.net.Partition("host", false);
    // Once the partition lifts, the transfer must still complete whole.
    ASSERT_TRUE(pair.sim.RunUntil(120000, [&] { return !pair.received.messages.empty(); }));
    EXPECT_EQ(pair.received.messages[0], payload);
}

TEST(NetChunk, SlicesStopWhileThePeerIsGone)
{
    // A transfer to a peer that has timed out would otherwise repeat its
    // slices to nobody for as long as the peer stays in the list.
    TCarrierPair pair;
    pair.sender->SendPath(TQZByteArray(200000, 5), true);
    pair.sim.Run(2 * kLinkProof);  // players both, mid-transfer
    pair.sim.net.Partition("host", true);
    // This runs long enough past kPeerTimeout that both sides drop the link, as the asserts
    // confirm.
    pair.sim.Run(kPeerTimeout + 2000);
    ASSERT_FALSE(pair.client.FirstPeer()->IsConnected());
    ASSERT_FALSE(pair.host.FirstPeer()->IsConnected());
    // From here the network's sent counter must not move for 20000: nothing at all may go out.
    const int64_t before = pair.sim.net.Stats().sent;
    pair.sim.Run(20000);
    EXPECT_EQ(pair.sim.net.Stats().sent, before);
}

}  // namespace

namespace {

using namespace nettest;

// Whatever path gives up a reliable message after its datagram was
// acknowledged leaves the receiver waiting for it: the connection ends with
// a log line, and the other side hears the goodbye at once.
TEST(NetCarriers, AGivenUpMessageEndsTheConnectionInsteadOfStalling)
{
    // Each case names a way of giving up, how to cause it on the host, and the log line that must
    // report it.
    const struct {
        const char* name;
        std::function<void(TCarrierPair&)> drop;
        const char* line;
    } cases[] = {
        {"ordered message far ahead",
         [](TCarrierPair& p) {
             TQZByteArray m{1};
             // Appends an ordered number of kFutureWindow + 2 after the one-byte payload, and the
             // host gives up on it rather than wait.
             TQZNetWriter(m).U32(kFutureWindow + 2);
             p.hostGame->OnReceiveTS(m);
         },
         "channel 1 cannot go on past message 1"},
        {"multipart message whose parts stopped",
         [](TCarrierPair& p) {
             p.HostMultipart()->OnReceiveTS(Part(1, 9, 0, 2, 1024));
             // As in the expiry test above: the clock passes kMultipartExpiry, then a second part
             // follows.
             p.Step(kMultipartExpiry + 100);
             p.HostMultipart()->OnReceiveTS(Part(2, 9, 0, 2, 1024));
         },
         "multipart message(s) could not be completed"},
        {"chunk transfer whose slices stopped",
         [](TCarrierPair& p) {
             // Transfer 3 of 40000 bytes gets one slice, then nothing until past
             // kChunkReceiveExpiry.
             p.HostChunk()->OnReceiveTS(ChunkControl(CHUNK_ANNOUNCE, 3, 40000, 9));
             p.HostChunk()->OnReceiveTS(ChunkSlice(3, 0, 1024));
             p.Step(kChunkReceiveExpiry + 1000);
         },
         "chunk transfer 3 stopped arriving"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TCarrierPair pair;
        c.drop(pair);
        // A short step lets the host's goodbye reach the client.
        pair.Step(50);
        EXPECT_TRUE(pair.host.Logged(std::string("Ending the connection to [client]")));
        EXPECT_TRUE(pair.host.Logged(c.line));
        EXPECT_FALSE(pair.host.session->IsConnected());
        EXPECT_EQ(pair.client.session->State(), FS_DISCONNECTED) << "the goodbye reached the client";
        // Giving up also frees everything the session had charged to its budget.
        EXPECT_EQ(pair.host.session->CacheBudget().InUse(), 0);
    }
}

TEST(NetChunk, PagesAreTakenAsSlicesArriveWithinTheSessionsBudget)
{
    TCarrierPair pair;
    TQZChannelChunk* chunk = pair.HostChunk();
    TQZCacheBudget& budget = pair.host.session->CacheBudget();
    // An announce of the largest transfer costs nothing until slices come.
    chunk->OnReceiveTS(ChunkControl(CHUNK_ANNOUNCE, 1, kChunkMaxLength, 9));
    ASSERT_EQ(chunk->ReceiveState(), 3);
    EXPECT_EQ(budget.InUse(), 0);
    chunk->OnReceiveTS(ChunkSlice(1, 0, 1024));
    chunk->OnReceiveTS(ChunkSlice(1, 1, 1024));
    EXPECT_EQ(budget.InUse(), int64_t(kChunkPageSize)) << "one page for both slices";
    // A slice kChunkPageSlices*5 in lies in page 5, so a second page is taken and the pages
    // between stay untaken.
    chunk->OnReceiveTS(ChunkSlice(1, int32_t(kChunkPageSlices) * 5, 1024));
    EXPECT_EQ(budget.InUse(), 2 * int64_t(kChunkPageSize));
    // The carrier's page bytes equal the budget because nothing else has been charged yet.
    EXPECT_EQ(chunk->PageBytes(), budget.InUse());
    // The same peer's early message takes from the same budget: the last
    // page no longer fits, and its slice is not taken (the sender repeats it
    // later) while nothing more is allocated.
    TQZByteArray early(1000, 1);
    // 1000 bytes with ordered number 2 appended reach the game channel; the test expects them to
    // be held and charged to the same budget.
    TQZNetWriter(early).U32(2);
    pair.hostGame->OnReceiveTS(early);
    const int64_t pages = kChunkMaxLength / int64_t(kChunkPageSize);
    // The limit equals the pages of one largest transfer, so with the early message charged, one
    // page cannot be taken.
    ASSERT_EQ(pages * int64_t(kChunkPageSize), budget.Limit());
    // Feeds the first slice of every page, pages 0 and 5 again included.
    for (int64_t p = 0; p < pages; ++p) chunk->OnReceiveTS(ChunkSlice(1, int32_t(p * int64_t(kChunkPageSlices)), 1024));
    // All pages but one, plus the 1000 early bytes; the transfer still stays in state 3.
    EXPECT_EQ(budget.InUse(), budget.Limit() - int64_t(kChunkPageSize) + 1000);
    EXPECT_EQ(chunk->ReceiveState(), 3);
    EXPECT_TRUE(pair.host.session->IsConnected()) << "nobody else holds more";
    // What goes takes its pages along.
    chunk->Reset();
    EXPECT_EQ(budget.InUse(), 1000);
}

TEST(NetChunk, ATransferStillArrivesWholeThroughThePages)
{
    TCarrierPair pair(7);
    pair.sim.net.SetFaults({0.1, 0.05, 0.1, 2, 3, 50});
    // Three whole pages and 777 bytes more, so the last page is only partly filled.
    const TQZByteArray payload = Pattern(3 * kChunkPageSize + 777, 9);
    pair.ClientChunk()->SendData(payload, 9);
    ASSERT_TRUE(pair.sim.RunUntil(120000, [&] { return !pair.received.messages.empty(); }));
    EXPECT_EQ(pair.received.messages[0], payload);
    // After delivery the receiver holds no pages.
    EXPECT_EQ(pair.HostChunk()->PageBytes(), 0);
}

}  // namespace
