/*
 * Moves payloads too long for the multipart channel as numbered slices through the relay channel,
 * and puts them back together at the other end. A send is announced with a tracked control
 * message; once that announce is acknowledged the tick pumps slices within a bandwidth budget and
 * the connection's window, and sends again any slice left unacknowledged past an age based on
 * round-trip time. The receiver allocates pages as slices arrive and acknowledges a gap-free
 * prefix plus ranges and single slices each tick. When every slice is in, it sends CHUNK_COMPLETE
 * and passes the whole payload to the target channel's OnReceiveTS. All state is kept under
 * "Falcon Logic", and one transfer is sent at a time, with the rest queued.
 */
#include "qz7netchunk.h"

#include <algorithm>

TQZChannelChunk::TQZChannelChunk(TQZChannelHost* host) : TQZChannel(host, CHANNEL_CHUNK)
{
    SetDeliverOnNetworkThread(true);
}

TQZChannelChunk::~TQZChannelChunk()
{
    ReleasePages();
    DropSends();
}

void TQZChannelChunk::DropSends()
{
    // Adds up what SendData took with TakeSendBytes for the current and the queued transfers. A
    // finished transfer's payload is already cleared, so its bytes are not returned twice.
    int64_t bytes = int64_t(current_.payload.size());
    for (const auto& op : queue_) bytes += int64_t(op.payload.size());
    if (bytes > 0) host_->ReturnSendBytes(bytes);
    current_ = TQZChunkOperation{};
    std::deque<TQZChunkOperation>().swap(queue_);
    std::vector<TQZSliceState>().swap(out_);
    sendState_ = 0;
}

void TQZChannelChunk::ReleaseSends()
{
    DropSends();
    // The tick keeps running only while a receive is under way.
    if (recvState_ != 3) SetTickInterval(0);
}

uint8_t* TQZChannelChunk::PageFor(int32_t index)
{
    // With 64 slices to a page, slice 130 lands in page 2, which starts at byte 131072. For a
    // 140000-byte transfer that last page holds only 140000 - 131072 = 8928 bytes.
    TQZByteArray& page = pages_[size_t(index) / kChunkPageSlices];
    if (page.empty()) {
        const int64_t from = int64_t(size_t(index) / kChunkPageSlices * kChunkPageSize);
        const size_t size = size_t(std::min<int64_t>(int64_t(kChunkPageSize), recvLength_ - from));
        // Nothing is allocated when the cache budget refuses the bytes.
        if (!host_->TakeCacheBytes(int64_t(size))) return nullptr;
        page.resize(size);
        pageBytes_ += int64_t(size);
    }
    return page.data();
}

TQZByteArray TQZChannelChunk::Assemble()
{
    // Only called once every slice is in, so every page has been allocated. Each page is freed as
    // soon as it is copied.
    TQZByteArray whole;
    whole.reserve(size_t(recvLength_));
    for (auto& page : pages_) {
        whole.insert(whole.end(), page.begin(), page.end());
        TQZByteArray().swap(page);
    }
    // The whole page budget goes back here, which leaves pageBytes_ at 0 for the ReleasePages that
    // follows.
    host_->ReturnCacheBytes(pageBytes_);
    pageBytes_ = 0;
    return whole;
}

void TQZChannelChunk::ReleasePages()
{
    if (pageBytes_ > 0) host_->ReturnCacheBytes(pageBytes_);
    pageBytes_ = 0;
    std::vector<TQZByteArray>().swap(pages_);
    std::vector<bool>().swap(in_);
}

void TQZChannelChunk::ReleaseCaches()
{
    // A receive cut short returns to state 0, so OnSlice ignores its later slices.
    if (recvState_ == 3) recvState_ = 0;
    ReleasePages();
}

// Always 32 bytes: kind, op, id, 4 zero bytes, the 64-bit length, the target and 6 zero bytes.
// OnControl reads the same layout, and the message goes through the relay to the chunk channel at
// the other end.
int32_t TQZChannelChunk::SendControl(int32_t op, int32_t id, int64_t length, uint16_t target, bool receipt)
{
    TQZByteArray m;
    TQZNetWriter w(m);
    w.I32(CHUNK_CONTROL);
    w.I32(op);
    w.I32(id);
    w.Zero(4);
    w.I64(length);
    w.U16(target);
    w.Zero(6);
    return host_->Relay()->RelaySend(CHANNEL_CHUNK, m, receipt);
}

int32_t TQZChannelChunk::Start(TQZChunkOperation op)
{
    current_ = std::move(op);
    // One state per 1024 bytes: a 20000-byte payload gives 20 slices, the last one 544 bytes long.
    out_.assign(size_t(SliceCount(int64_t(current_.payload.size()))), TQZSliceState{});
    cursor_ = 0;
    ackedPrefix_ = -1;
    sendState_ = 1;
    SetTickInterval(kChunkTick);
    // Only the acknowledgement of this ticket moves the send from state 1 to pumping (state 2), in
    // OnReceiptTS.
    announceTicket_ = SendControl(CHUNK_ANNOUNCE, current_.transferId, int64_t(current_.payload.size()),
                                  current_.target, true);
    return announceTicket_;
}

int32_t TQZChannelChunk::SendData(const TQZByteArray& bytes, uint16_t target)
{
    TQZLock hold(SessionLock());
    if (bytes.empty() || int64_t(bytes.size()) > kChunkMaxLength) return kNetUntracked;
    // The payload counts against the peer's send budget until it is completed or dropped.
    if (!host_->TakeSendBytes(int64_t(bytes.size()))) return kNetUntracked;
    lastSend_ = GetNetTime();
    TQZChunkOperation op{ids_.Next(), 0, target, bytes};
    // Starts at once when idle or when the last transfer has finished. Otherwise the transfer is
    // queued, and the untracked CHUNK_QUEUED message's ticket becomes the one reported on
    // completion.
    if (sendState_ == 0 || sendState_ == 4) {
        int32_t ticket = Start(std::move(op));
        current_.ticket = ticket;
        return ticket;
    }
    op.ticket = SendControl(CHUNK_QUEUED, op.transferId, int64_t(bytes.size()), target, false);
    queue_.push_back(std::move(op));
    return queue_.back().ticket;
}

void TQZChannelChunk::SendSlice(int32_t index)
{
    const size_t from = size_t(index) * kChunkSliceSize;
    const size_t length = std::min(kChunkSliceSize, current_.payload.size() - from);
    TQZByteArray m;
    m.reserve(12 + length);
    TQZNetWriter w(m);
    w.I32(CHUNK_SLICE);
    w.I32(current_.transferId);
    w.I32(index);
    w.Bytes(current_.payload.data() + from, length);
    // Slices are untracked: a lost slice is sent again by Pump once its age passes resendAge, not
    // through a receipt.
    host_->Relay()->RelaySend(CHANNEL_CHUNK, m, false);
}

void TQZChannelChunk::Pump(uint32_t now)
{
    TQZConnection& connection = host_->Connection();
    const int32_t count = int32_t(out_.size());
    if (ackedPrefix_ + 1 >= count) return;
    // For example, 30000 bytes per second and 10 queued datagrams leave 65536 - 30000 - 14000 =
    // 21536. At 1056 per slice that allows 21 slices, because the loop continues while any budget
    // remains.
    int32_t budget = kChunkBudget - connection.BytesPerSecond();
    if (budget > 0) budget -= 1400 * connection.Thread()->QueuedCount();
    // A raw RTT of 400 gives 600, raised to 1000. A raw RTT of 1000 gives 1500.
    const int32_t resendAge = std::clamp(connection.RawRtt() * 3 / 2, 1000, 3000);
    if (cursor_ <= ackedPrefix_ || cursor_ >= count) cursor_ = ackedPrefix_ + 1;
    const int32_t start = cursor_;
    while (budget > 0 && connection.InFlight() < kNetSendWindow) {
        TQZSliceState& s = out_[size_t(cursor_)];
        if (!s.acknowledged) {
            // Stops at the first unacknowledged slice sent within resendAge. The cursor stays on
            // it, so the next tick resumes from there.
            if (s.sent && NetTimeDiff(now, s.lastSend) < resendAge) break;
            SendSlice(cursor_);
            s.sent = true;
            s.lastSend = now;
            budget -= kChunkSliceCost;
        }
        if (++cursor_ >= count) cursor_ = ackedPrefix_ + 1;
        // One full circle over the unacknowledged slices is the most a single tick sends.
        if (cursor_ == start) break;
    }
}

void TQZChannelChunk::SendAck()
{
    const int32_t count = int32_t(in_.size());
    std::vector<std::pair<int32_t, int32_t>> ranges;
    std::vector<int32_t> singles;
    // Starts after the gap-free prefix, or where the last report stopped. With gapFree_ 2 and
    // slices 4, 5, 6 and 9 received, this reports range (4,6) and single 9.
    int32_t i = std::max(ackCursor_, gapFree_ + 1);
    while (i < count && int32_t(ranges.size()) < kChunkMaxRanges && int32_t(singles.size()) < kChunkMaxSingles) {
        if (!in_[size_t(i)]) {
            ++i;
            continue;
        }
        int32_t j = i;
        while (j + 1 < count && in_[size_t(j + 1)]) ++j;
        if (j > i) ranges.emplace_back(i, j);
        else singles.push_back(i);
        i = j + 1;
    }
    // When the scan stops at the 20-range or 60-single limit, the next tick carries on from there.
    // Reaching the end wraps back to just after the prefix.
    ackCursor_ = i >= count ? gapFree_ + 1 : i;
    TQZByteArray m;
    TQZNetWriter w(m);
    w.I32(CHUNK_ACK);
    w.I32(recvId_);
    w.I32(gapFree_);
    w.I32(int32_t(ranges.size()));
    w.I32(int32_t(singles.size()));
    for (auto [first, last] : ranges) {
        w.I32(first);
        w.I32(last);
    }
    for (int32_t s : singles) w.I32(s);
    // Untracked: a lost acknowledgement is replaced by the next tick's.
    TQZChannel::Send(m, false);
}

void TQZChannelChunk::OnThreadTick()
{
    TQZLock hold(SessionLock());
    TQZChannel::OnThreadTick();
    const uint32_t now = GetNetTime();
    // A peer that is gone hears nothing until it is back; its join starts
    // the channels over, a return from a new address carries on.
    const bool connected = host_->IsConnected();
    if (sendState_ == 2 && connected) Pump(now);
    // Expiry is checked whether or not the peer is connected, so the pages of a sender that never
    // came back are still freed.
    if (recvState_ == 3 && NetTimeDiff(now, recvLast_) > int32_t(kChunkReceiveExpiry)) {
        // The sender went quiet mid-transfer: what it carried is lost for
        // good. Its pages go even when it never connected (or is gone).
        ReleasePages();
        recvState_ = 0;
        host_->Abandon("chunk transfer " + std::to_string(recvId_) + " stopped arriving");
        if (sendState_ != 1 && sendState_ != 2) SetTickInterval(0);
        return;
    }
    if (recvState_ == 3 && connected) SendAck();
    // The tick stops when no send is announced or pumping and nothing is being received.
    if (sendState_ != 1 && sendState_ != 2 && recvState_ != 3) SetTickInterval(0);
}

void TQZChannelChunk::OnReceiptTS(int32_t ticket, TQZNetPacketState state)
{
    TQZLock hold(SessionLock());
    // Any other ticket or packet state leaves the send waiting.
    if (sendState_ == 1 && ticket == announceTicket_ && state == PKT_ACKNOWLEDGED) {
        sendState_ = 2;
        SetTickInterval(kChunkTick);
    }
}

void TQZChannelChunk::OnReceiveTS(const TQZByteArray& payload)
{
    TQZLock hold(SessionLock());
    lastReceive_ = GetNetTime();
    TQZNetReader r(payload);
    const int32_t kind = r.I32();
    if (!r.Ok()) return;
    switch (kind) {
    case CHUNK_CONTROL: OnControl(r); break;
    case CHUNK_SLICE: OnSlice(r); break;
    case CHUNK_ACK: OnAck(r); break;
    default: break;
    }
}

void TQZChannelChunk::OnControl(TQZNetReader& r)
{
    const int32_t op = r.I32();
    const int32_t id = r.I32();
    r.Skip(4);
    const int64_t length = r.I64();
    const uint16_t target = r.U16();
    r.Skip(6);
    if (!r.Ok()) return;
    if (op == CHUNK_ANNOUNCE) {
        // A carrier target is refused so that carried messages cannot nest.
        if (length <= 0 || length > kChunkMaxLength || IsCarrierChannel(target)) {
            host_->LogRepeated("chunk announce", "Chunk announce refused: length " + std::to_string(length));
            return;
        }
        // A repeated announce of the transfer already being received keeps its slices. A new id
        // drops the old pages and starts over.
        if (recvState_ == 3 && recvId_ == id) return;
        // Nothing is allocated for the announced length until slices come.
        ReleasePages();
        recvLength_ = length;
        recvLast_ = GetNetTime();
        // For example, 140000 bytes gives 137 slices and 3 pages, each one empty until its first
        // slice arrives.
        pages_.resize((size_t(SliceCount(length)) + kChunkPageSlices - 1) / kChunkPageSlices);
        in_.assign(size_t(SliceCount(length)), false);
        recvId_ = id;
        recvTarget_ = target;
        gapFree_ = -1;
        ackCursor_ = 0;
        recvState_ = 3;
        SetTickInterval(kChunkTick);
    } else if ((op == CHUNK_DONE || op == CHUNK_COMPLETE) && (sendState_ == 1 || sendState_ == 2) &&
               id == current_.transferId) {
        // Returns the budget and starts the next queued transfer, keeping its CHUNK_QUEUED ticket.
        // Only then is the finished ticket reported to the target channel as acknowledged.
        sendState_ = 4;
        const int32_t ticket = current_.ticket;
        const uint16_t to = current_.target;
        host_->ReturnSendBytes(int64_t(current_.payload.size()));
        current_ = TQZChunkOperation{};
        out_.clear();
        if (!queue_.empty()) {
            TQZChunkOperation next = std::move(queue_.front());
            queue_.pop_front();
            const int32_t keep = next.ticket;
            Start(std::move(next));
            current_.ticket = keep;
        }
        if (auto channel = host_->FindChannel(to)) channel->OnReceiptTS(ticket, PKT_ACKNOWLEDGED);
    }
}

void TQZChannelChunk::OnSlice(TQZNetReader& r)
{
    const int32_t id = r.I32();
    const int32_t index = r.I32();
    if (!r.Ok() || recvState_ != 3 || id != recvId_) return;
    const int32_t count = int32_t(in_.size());
    if (index < 0 || index >= count) return;
    const size_t from = size_t(index) * kChunkSliceSize;
    const size_t expected = size_t(std::min<int64_t>(int64_t(kChunkSliceSize), recvLength_ - int64_t(from)));
    // Each slice must have exactly its expected length. A slice already received is ignored.
    if (r.Remaining() != expected || in_[size_t(index)]) return;
    // Without room in the budget the slice is not taken (nor acknowledged):
    // the sender repeats it later.
    uint8_t* page = PageFor(index);
    if (!page) return;
    // Slice 130 goes at offset (130 % 64) * 1024 = 2048 in its page.
    std::copy(r.Here(), r.Here() + expected, page + (size_t(index) % kChunkPageSlices) * kChunkSliceSize);
    in_[size_t(index)] = true;
    recvLast_ = GetNetTime();
    while (gapFree_ + 1 < count && in_[size_t(gapFree_ + 1)]) ++gapFree_;
    if (gapFree_ + 1 < count) return;
    recvState_ = 4;
    // Sent untracked before delivery. State 4 makes OnSlice ignore further slices of this
    // transfer.
    SendControl(CHUNK_COMPLETE, recvId_, recvLength_, recvTarget_, false);
    TQZByteArray whole = Assemble();
    ReleasePages();
    // Delivered on this thread under the lock, and dropped when no channel has that id.
    if (auto channel = host_->FindChannel(recvTarget_)) channel->OnReceiveTS(whole);
}

void TQZChannelChunk::OnAck(TQZNetReader& r)
{
    const int32_t id = r.I32();
    const int32_t gapFree = r.I32();
    const int32_t ranges = r.I32();
    const int32_t singles = r.I32();
    if (!r.Ok() || sendState_ != 2 || id != current_.transferId) return;
    const int32_t count = int32_t(out_.size());
    // The remaining bytes must be exactly 8 per range and 4 per single. A gapFree of -1 means no
    // prefix.
    if (gapFree < -1 || gapFree >= count || ranges < 0 || ranges > kChunkMaxRanges || singles < 0 ||
        singles > kChunkMaxSingles || r.Remaining() != size_t(ranges) * 8 + size_t(singles) * 4)
        return;
    std::vector<std::pair<int32_t, int32_t>> spans;
    spans.emplace_back(0, gapFree);
    for (int32_t i = 0; i < ranges; ++i) {
        int32_t first = r.I32(), last = r.I32();
        // Spans are applied only after every entry has been checked, so one bad entry rejects the
        // whole acknowledgement.
        if (first < 0 || last < first || last >= count) return;
        spans.emplace_back(first, last);
    }
    for (int32_t i = 0; i < singles; ++i) {
        int32_t s = r.I32();
        if (s < 0 || s >= count) return;
        spans.emplace_back(s, s);
    }
    for (auto [first, last] : spans)
        for (int32_t i = first; i <= last; ++i) out_[size_t(i)].acknowledged = true;
    while (ackedPrefix_ + 1 < count && out_[size_t(ackedPrefix_ + 1)].acknowledged) ++ackedPrefix_;
    if (cursor_ <= ackedPrefix_) cursor_ = ackedPrefix_ + 1;
}

void TQZChannelChunk::Reset()
{
    TQZChannel::Reset();
    // Both DropSends and ReleasePages give their budget bytes back before the state is cleared.
    DropSends();
    announceTicket_ = 0;
    cursor_ = 0;
    ackedPrefix_ = -1;
    recvState_ = 0;
    ReleasePages();
    recvLength_ = 0;
    recvId_ = 0;
    gapFree_ = -1;
    ackCursor_ = 0;
}
