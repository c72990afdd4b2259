/*
 * Runs one link to a remote peer through a network thread. Each send stamps an 18-byte header
 * carrying a channel, an optional sequence number, the newest number heard with a 32-bit bitmap of
 * the ones before it, and the time since the last receive. Tracked sends enter a 33-slot table at
 * slot 0 and push older entries down, so the slot of number n is the counter minus n. Incoming
 * headers advance the receive window and mark our acknowledged entries, which feed the RTT and
 * delivery-ratio averages. Losses come from CheckLoss and from table overflow. One lock guards all
 * state, and callbacks run after it is released.
 */
#include "qz7netconnection.h"

#include <algorithm>

namespace {

// Both bytes open every header: WriteNetHeader emits them, and ReadNetHeader refuses any datagram
// whose first two bytes differ.
constexpr uint8_t kMagic0 = 0x51, kMagic1 = 0x5A;  // "QZ"

}  // namespace

// Reads the fields in the same order WriteNetHeader writes them; bytes after the header are left
// to the caller as payload.
bool ReadNetHeader(const uint8_t* data, size_t length, TQZNetHeader& header)
{
    if (length < kNetHeaderSize || data[0] != kMagic0 || data[1] != kMagic1) return false;
    // The reader covers the 16 bytes after the magic (2 + 4 + 4 + 4 + 2), which with the two magic
    // bytes make kNetHeaderSize of 18.
    TQZNetReader r(data + 2, kNetHeaderSize - 2);
    header.channel = r.U16();
    header.sequence = r.I32();
    header.ack = r.I32();
    header.ackBits = r.U32();
    header.delay = r.U16();
    return true;
}

// SendDatagram appends the payload right after these fields; OnDatagram finds it at offset
// kNetHeaderSize.
void WriteNetHeader(TQZByteArray& out, const TQZNetHeader& header)
{
    TQZNetWriter w(out);
    w.U8(kMagic0);
    w.U8(kMagic1);
    w.U16(header.channel);
    w.I32(header.sequence);
    w.I32(header.ack);
    w.U32(header.ackBits);
    w.U16(header.delay);
}

// Any other value, PKT_NIL included, gives "Unknown".
std::string NetPacketStateName(TQZNetPacketState state)
{
    switch (state) {
    case PKT_INFLIGHT: return "Inflight";
    case PKT_LOST: return "Lost";
    case PKT_ACKNOWLEDGED: return "Acknowledged";
    default: return "Unknown";
    }
}

// Registers for incoming datagrams first, then Reset starts numbering, window and statistics from
// their initial values.
TQZConnection::TQZConnection(TQZNetworkThread* thread, const std::string& address, uint16_t port)
    : thread_(thread)
{
    address_ = ClampNetAddress(address);
    port_ = port;
    if (thread_) thread_->RegisterReceiveTarget(address_, port_, &TQZConnection::OnTarget, this);
    Reset(address_, port_);
}

// Unregisters the pair current at destruction, which Readdress keeps in step with the
// registration.
TQZConnection::~TQZConnection()
{
    if (thread_) thread_->UnregisterReceiveTarget(address_, port_);
}

// The network thread hands back the this pointer given at registration as user.
void TQZConnection::OnTarget(void* user, const TQZNetPacket& packet)
{
    static_cast<TQZConnection*>(user)->OnDatagram(packet);
}

std::string TQZConnection::Address()
{
    TQZLock guard(lock_);
    return address_;
}

uint16_t TQZConnection::Port()
{
    TQZLock guard(lock_);
    return port_;
}

// Swaps the registration while holding the lock, so Address and Port change together with it; an
// unchanged clamped pair returns early.
void TQZConnection::Readdress(const std::string& address, uint16_t port)
{
    TQZLock guard(lock_);
    std::string clamped = ClampNetAddress(address);
    if (clamped == address_ && port == port_) return;
    if (thread_) {
        thread_->UnregisterReceiveTarget(address_, port_);
        thread_->RegisterReceiveTarget(clamped, port, &TQZConnection::OnTarget, this);
    }
    address_ = clamped;
    port_ = port;
}

// Readdress runs before this method's guard because it takes the lock itself.
void TQZConnection::Reset(const std::string& address, uint16_t port)
{
    Readdress(address, port);
    const uint32_t now = GetNetTime();
    TQZLock guard(lock_);
    // Whatever was in flight belongs to the old numbering; the channels are
    // reset with the connection, so its receipts would only re-send stale data.
    table_.fill(TQZInFlightEntry{});
    deferred_.clear();
    firstReceive_ = 0;
    lastReceive_ = lastSend_ = now;
    awaitingAck_ = false;
    acksUnsent_ = false;
    received_ = sent_ = lost_ = inFlight_ = receivedSinceSend_ = 0;
    // rawRtt_ starts at 0, so LossTimeout begins at its 1000 floor.
    rtt_ = 150;
    rawRtt_ = 0;
    ratio_ = 1.0f;
    for (auto& b : buckets_) b = TQZBandwidthBucket{now, 0};
    bucket_ = 0;
    sequence_ = 0;
    latest_ = bits_ = 0;
}

// Caller holds the lock. A bucket spans 256 time units named by start & ~0xFF; start 1000 (span
// 768) and now 1030 (span 1024) differ, so the next of the 16 buckets is restarted.
void TQZConnection::AddBandwidth(uint32_t now, int32_t bytes)
{
    if ((buckets_[size_t(bucket_)].start & ~0xFFu) != (now & ~0xFFu)) {
        bucket_ = (bucket_ + 1) % kBuckets;
        buckets_[size_t(bucket_)] = TQZBandwidthBucket{now, 0};
    }
    buckets_[size_t(bucket_)].bytes += bytes;
}

// Only the current bucket counts, times 4 since 4 × 256 is about a second; a span with no send yet
// reads 0 rather than an older bucket's figure.
int32_t TQZConnection::BytesPerSecond()
{
    const uint32_t now = GetNetTime();
    TQZLock guard(lock_);
    const auto& b = buckets_[size_t(bucket_)];
    return (b.start & ~0xFFu) == (now & ~0xFFu) ? 4 * b.bytes : 0;
}

// Returns the number used, or kNetUntracked. Tracked numbers start at 1 after Reset, so 0 never
// names a datagram, which MarkPacket and markAck rely on.
int32_t TQZConnection::SendDatagram(const TQZByteArray& payload, uint16_t channel, bool tracked)
{
    const uint32_t now = GetNetTime();
    TQZNetPacket packet;
    int32_t sequence = kNetUntracked;
    {
        TQZLock guard(lock_);
        // The number is taken under the lock that fills the table, so the
        // table stays in numbering order when several threads send.
        if (tracked) sequence = ++sequence_;
        TQZNetHeader header;
        header.channel = channel;
        header.sequence = sequence;
        // The far end subtracts this delay from its RTT sample in OnDatagram.
        header.delay = uint16_t(std::clamp<int32_t>(NetTimeDiff(now, lastReceive_), 0, 512));
        // Header and payload bytes are counted for every send, untracked ones too.
        AddBandwidth(now, int32_t(payload.size() + kNetHeaderSize));
        if (tracked) {
            // awaitingSince_ keeps the first tracked send after the last new acknowledgement;
            // later sends leave it.
            if (!awaitingAck_) {
                awaitingAck_ = true;
                awaitingSince_ = now;
            }
            // Slots 0..31 move to 1..32, overwriting slot 32. An entry still in flight on reaching
            // slot 32 is marked lost now, one send before it is overwritten, and its receipt is
            // queued, not invoked.
            std::move_backward(table_.begin(), table_.end() - 1, table_.end());
            table_[0] = TQZInFlightEntry{sequence, now, channel, PKT_INFLIGHT};
            ++inFlight_;
            TQZInFlightEntry& oldest = table_[kTableSize - 1];
            if (oldest.state == PKT_INFLIGHT) {
                MarkLocked(kTableSize - 1, PKT_LOST, now);
                deferred_.emplace_back(oldest.channel, oldest.sequence);
            }
        }
        // Every datagram, tracked or not, carries the current receive window.
        header.ack = int32_t(latest_);
        header.ackBits = bits_;
        lastSend_ = now;
        receivedSinceSend_ = 0;
        ++sent_;
        packet.address = address_;
        packet.port = port_;
        packet.time = now;
        packet.bytes.reserve(kNetHeaderSize + payload.size());
        WriteNetHeader(packet.bytes, header);
        packet.bytes.insert(packet.bytes.end(), payload.begin(), payload.end());
    }
    if (thread_) thread_->QueueDatagram(packet);
    return sequence;
}

// Swaps the queue out under the lock and invokes callbacks outside it, so a handler that sends
// again appends to a fresh deferred_ whose entries wait for the next call.
void TQZConnection::DeliverDeferredReceipts()
{
    std::vector<std::pair<uint16_t, int32_t>> due;
    {
        TQZLock guard(lock_);
        due.swap(deferred_);
    }
    // Without a receipt callback the swapped-out entries are dropped.
    if (!receipt_) return;
    for (const auto& [channel, sequence] : due) receipt_(receiptUser_, channel, sequence, PKT_LOST);
}

// Bit k-1 of bits_ records latest_ - k. Example: latest_ 10, bits_ 0b1, s 12 gives d 2 and bits_
// 0b110: 11 unheard, 10 and 9 heard.
void TQZConnection::UpdateWindow(uint32_t s)
{
    if (s > latest_) {
        uint32_t d = s - latest_;
        if (d <= 32) {
            // Shifting a 32-bit value by 32 is undefined, so that case is zeroed directly; the old
            // latest_ then lands in bit 31.
            bits_ = d == 32 ? 0 : bits_ << d;
            bits_ |= 1u << (d - 1);
        } else {
            // A jump over 32 forgets the window, old latest_ included.
            bits_ = 0;
        }
        latest_ = s;
    } else if (s < latest_) {
        uint32_t e = latest_ - s;
        if (e <= 32) bits_ |= 1u << (e - 1);
    }
}

// RTT is sampled for an in-flight or lost entry. Only in-flight entries change state, counts and
// ratio_, an average of weight 0.1: from 1.0 a loss gives 0.9, then an acknowledgement 0.91.
bool TQZConnection::MarkLocked(int slot, TQZNetPacketState state, uint32_t now)
{
    TQZInFlightEntry& e = table_[size_t(slot)];
    // Only an acknowledgement of something new counts as hearing: one
    // repeated over and over must not hold off the time-out.
    if (state == PKT_ACKNOWLEDGED && (e.state == PKT_INFLIGHT || e.state == PKT_LOST)) {
        awaitingAck_ = false;
        int32_t sample = std::max<int32_t>(0, NetTimeDiff(now, e.sendTime));
        // With rtt_ 150 and a 50 sample, rtt_ becomes 130.
        rawRtt_ = int32_t(0.8 * rawRtt_ + 0.2 * sample);
        rtt_ = int32_t(0.8 * rtt_ + 0.2 * sample);
    }
    // A settled entry returns false, so each entry yields at most one receipt here.
    if (e.state != PKT_INFLIGHT) return false;
    --inFlight_;
    if (state == PKT_LOST) ++lost_;
    ratio_ = 0.9f * ratio_ + 0.1f * (state == PKT_ACKNOWLEDGED ? 1.0f : 0.0f);
    e.state = state;
    return true;
}

// Numbers out of the table, overwritten, or 0 are ignored; the receipt fires only when the entry
// was still in flight.
void TQZConnection::MarkPacket(int32_t sequence, TQZNetPacketState state)
{
    if (sequence == 0) return;
    const uint32_t now = GetNetTime();
    uint16_t channel = 0;
    bool due = false;
    {
        TQZLock guard(lock_);
        // Counter 40 and sequence 35 give slot 5.
        int64_t slot = int64_t(sequence_) - sequence;
        if (slot < 0 || slot >= kTableSize || table_[size_t(slot)].sequence != sequence) return;
        channel = table_[size_t(slot)].channel;
        due = MarkLocked(int(slot), state, now);
    }
    if (due && receipt_) receipt_(receiptUser_, channel, sequence, state);
}

void TQZConnection::OnDatagram(const TQZNetPacket& packet)
{
    TQZNetHeader header;
    // Nothing of ours is longer: the rest is refused before it counts as
    // received (so it is never acknowledged) or reaches a channel.
    if (packet.bytes.size() > kNetMaxDatagram) return;
    if (!ReadNetHeader(packet.bytes.data(), packet.bytes.size(), header)) return;
    const uint32_t now = GetNetTime();
    std::vector<std::pair<uint16_t, int32_t>> acknowledged;
    {
        TQZLock guard(lock_);
        lastReceive_ = now;
        if (++received_ == 1) firstReceive_ = now;
        acksUnsent_ = header.ack > sequence_;
        if (header.sequence != kNetUntracked) {
            UpdateWindow(uint32_t(header.sequence));
            ++receivedSinceSend_;
        }
        // Skips numbers whose slot now holds a different number, for example after 33 further
        // sends.
        auto markAck = [&](int64_t sequence, bool onlyInFlight) {
            if (sequence == 0) return;
            int64_t slot = int64_t(sequence_) - sequence;
            if (slot < 0 || slot >= kTableSize) return;
            TQZInFlightEntry& e = table_[size_t(slot)];
            if (e.sequence != sequence || (onlyInFlight && e.state != PKT_INFLIGHT)) return;
            if (MarkLocked(int(slot), PKT_ACKNOWLEDGED, now)) acknowledged.emplace_back(e.channel, e.sequence);
        };
        // Oldest first, so receipts follow sending order; bitmap entries count only while in
        // flight, while the direct ack may also sample a lost entry's RTT.
        for (int n = 32; n >= 1; --n)
            if (header.ackBits & (1u << (n - 1))) markAck(int64_t(header.ack) - n, true);
        markAck(header.ack, false);
        // The sample is rawRtt_ minus the peer's delay, clamped to 0..2000: rawRtt_ 200 and delay
        // 50 give 150, and rtt_ takes 70% of it on every datagram.
        int32_t sample = std::clamp<int32_t>(rawRtt_ - header.delay, 0, 2000);
        rtt_ = int32_t(0.3 * rtt_ + 0.7 * sample);
    }
    // Receipts go out before the payload is delivered, both outside the lock.
    if (receipt_)
        for (const auto& [channel, sequence] : acknowledged) receipt_(receiptUser_, channel, sequence, PKT_ACKNOWLEDGED);
    // ReadNetHeader ensured at least kNetHeaderSize bytes, so the payload range is valid, possibly
    // empty.
    TQZByteArray payload(packet.bytes.begin() + kNetHeaderSize, packet.bytes.end());
    if (log_)
        log_(logUser_, "Received packet: target channel " + std::to_string(header.channel) + " size " +
                           std::to_string(payload.size()));
    if (receive_) receive_(receiveUser_, header.channel, header.sequence, payload);
}

// Walks from oldest slot to newest and stops at the first entry sent at or after the deadline.
// Example: now 5000, timeout 1000: deadline 4000, an entry sent at 3900 is lost, one at 4000 ends
// the walk.
void TQZConnection::CheckLoss(uint32_t timeout)
{
    DeliverDeferredReceipts();
    const uint32_t now = GetNetTime();
    const uint32_t deadline = now - timeout;
    std::vector<std::pair<uint16_t, int32_t>> lost;
    {
        TQZLock guard(lock_);
        for (int slot = kTableSize - 1; slot >= 0; --slot) {
            TQZInFlightEntry& e = table_[size_t(slot)];
            if (e.state == PKT_NIL) continue;
            if (NetTimeDiff(e.sendTime, deadline) >= 0) break;
            if (e.state == PKT_INFLIGHT && MarkLocked(slot, PKT_LOST, now)) lost.emplace_back(e.channel, e.sequence);
        }
    }
    if (receipt_)
        for (const auto& [channel, sequence] : lost) receipt_(receiptUser_, channel, sequence, PKT_LOST);
}

// A now earlier than awaitingSince_ reads as 0.
uint32_t TQZConnection::UnacknowledgedFor(uint32_t now)
{
    TQZLock guard(lock_);
    return awaitingAck_ ? uint32_t(std::max(0, NetTimeDiff(now, awaitingSince_))) : 0;
}

// rawRtt_ 400 gives 1000, 1000 gives 1500, 2500 gives 3000.
uint32_t TQZConnection::LossTimeout()
{
    TQZLock guard(lock_);
    return uint32_t(std::clamp(rawRtt_ + rawRtt_ / 2, 1000, 3000));
}

// Each expansion defines a getter returning its field read under lock_.
#define VQ_CONNECTION_FIGURE(type, name, field) \
    type TQZConnection::name()                  \
    {                                           \
        TQZLock guard(lock_);                   \
        return field;                           \
    }
VQ_CONNECTION_FIGURE(int32_t, Rtt, rtt_)
VQ_CONNECTION_FIGURE(int32_t, RawRtt, rawRtt_)
VQ_CONNECTION_FIGURE(float, DeliveryRatio, ratio_)
VQ_CONNECTION_FIGURE(int32_t, InFlight, inFlight_)
VQ_CONNECTION_FIGURE(int32_t, Lost, lost_)
VQ_CONNECTION_FIGURE(int32_t, Sent, sent_)
VQ_CONNECTION_FIGURE(int32_t, Received, received_)
VQ_CONNECTION_FIGURE(int32_t, ReceivedSinceSend, receivedSinceSend_)
VQ_CONNECTION_FIGURE(uint32_t, LastReceiveTime, lastReceive_)
VQ_CONNECTION_FIGURE(uint32_t, LastSendTime, lastSend_)
VQ_CONNECTION_FIGURE(uint32_t, AckLatest, latest_)
VQ_CONNECTION_FIGURE(uint32_t, AckBits, bits_)
VQ_CONNECTION_FIGURE(int32_t, SequenceCounter, sequence_)
VQ_CONNECTION_FIGURE(bool, AcksUnsent, acksUnsent_)
#undef VQ_CONNECTION_FIGURE

TQZInFlightEntry TQZConnection::Entry(int slot)
{
    // Slots outside 0..32 return an empty PKT_NIL entry.
    TQZLock guard(lock_);
    return slot >= 0 && slot < kTableSize ? table_[size_t(slot)] : TQZInFlightEntry{};
}
