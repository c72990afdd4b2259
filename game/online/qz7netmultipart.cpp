/*
 * Splits an outgoing message larger than one part into parts. Each part carries a 6-byte head
 * (message number, target, index, count) and goes reliably through the relay channel. The send is
 * tracked by all its part tickets and is reported to the target channel as acknowledged once every
 * part is. Incoming parts are checked and stored in a join keyed by (number, target), with their
 * bytes taken from the host's cache budget. The joined message goes to the target channel when no
 * part is missing. A join that is lost through expiry, eviction or lack of budget makes the host
 * Abandon. lock_ guards sends_ and joins_; where the session lock is also held, it is taken first.
 */
#include "qz7netmultipart.h"

#include <algorithm>

TQZChannelMultipart::TQZChannelMultipart(TQZChannelHost* host)
    : TQZChannel(host, CHANNEL_MULTIPART), lock_("Channel[" + std::to_string(int16_t(CHANNEL_MULTIPART)) + "] - Multipart")
{
    SetDeliverOnNetworkThread(true);
}

int32_t TQZChannelMultipart::SendData(const TQZByteArray& bytes, uint16_t target)
{
    TQZLock hold(SessionLock());
    TQZChannelRelay* relay = host_->Relay();
    // A message that fits in one part goes straight to the target through the relay, with no head,
    // and the relay's ticket is returned as is.
    if (bytes.size() <= kMultipartPartSize) return relay->RelaySend(target, bytes, true);
    if (bytes.size() > kMultipartMax) return kNetUntracked;
    // Only 16 bits of the counter travel, so message numbers repeat after 65536 sends.
    const uint16_t number = uint16_t(++counter_);
    // Rounds up: a 2500-byte message makes 3 parts of 1024, 1024 and 452 bytes.
    const size_t count = (bytes.size() + kMultipartPartSize - 1) / kMultipartPartSize;
    TMultiSendInfo info;
    info.target = target;
    info.number = number;
    info.remaining = int32_t(count);
    for (size_t i = 0; i < count; ++i) {
        const size_t from = i * kMultipartPartSize;
        const size_t length = std::min(kMultipartPartSize, bytes.size() - from);
        TQZByteArray part;
        part.reserve(kMultipartHeadSize + length);
        TQZNetWriter w(part);
        // This field order has to match the reads in OnReceiveTS.
        w.U16(number);
        w.U16(target);
        w.U8(uint8_t(i));
        w.U8(uint8_t(count));
        w.Bytes(bytes.data() + from, length);
        info.tickets.push_back(relay->RelaySend(CHANNEL_MULTIPART, part, true));
    }
    // The first part's ticket stands for the whole message, both as the return value and in the
    // receipt given to the target channel.
    info.ticket = info.tickets.front();
    lastSend_ = GetNetTime();
    // OnReceiptTS takes the session lock too, so no receipt for these parts is handled before this
    // entry is recorded.
    TQZLock guard(lock_);
    sends_.push_back(std::move(info));
    return sends_.back().ticket;
}

void TQZChannelMultipart::OnReceiptTS(int32_t ticket, TQZNetPacketState state)
{
    // Lost parts are repeated by the relay channel; only arrivals count.
    if (state != PKT_ACKNOWLEDGED) return;
    TQZLock hold(SessionLock());
    uint16_t target = 0;
    int32_t first = 0;
    {
        TQZLock guard(lock_);
        auto it = std::find_if(sends_.begin(), sends_.end(), [&](const TMultiSendInfo& s) {
            return std::find(s.tickets.begin(), s.tickets.end(), ticket) != s.tickets.end();
        });
        // Each acknowledged part counts down remaining, and only the last one removes the entry.
        // Tickets that belong to no tracked send are ignored.
        if (it == sends_.end() || --it->remaining > 0) return;
        target = it->target;
        first = it->ticket;
        sends_.erase(it);
    }
    // The receipt is reported after lock_ is released.
    if (auto channel = host_->FindChannel(target)) channel->OnReceiptTS(first, PKT_ACKNOWLEDGED);
}

TQZChannelMultipart::~TQZChannelMultipart() { ReleaseCaches(); }

template <class F> int32_t TQZChannelMultipart::Forget(F pick)
{
    int32_t gone = 0;
    // Callers must hold lock_.
    for (auto it = joins_.begin(); it != joins_.end();) {
        if (!pick(*it)) {
            ++it;
            continue;
        }
        if (it->bytes > 0) host_->ReturnCacheBytes(it->bytes);
        it = joins_.erase(it);
        ++gone;
    }
    return gone;
}

int32_t TQZChannelMultipart::Expire(uint32_t now)
{
    // A join last touched at 1000 counts as expired from now 31001 onward, since the difference
    // must exceed 30000.
    return Forget([&](const TJoin& j) { return NetTimeDiff(now, j.lastTime) > int32_t(kMultipartExpiry); });
}

void TQZChannelMultipart::ReleaseCaches()
{
    TQZLock guard(lock_);
    Forget([](const TJoin&) { return true; });
}

void TQZChannelMultipart::ReleaseSends()
{
    TQZLock guard(lock_);
    // Swapping with an empty vector also frees the capacity, which clear would keep.
    std::vector<TMultiSendInfo>().swap(sends_);
}

void TQZChannelMultipart::OnReceiveTS(const TQZByteArray& payload)
{
    TQZLock hold(SessionLock());
    const uint32_t now = GetNetTime();
    lastReceive_ = now;
    TQZNetReader r(payload);
    const uint16_t number = r.U16();
    const uint16_t target = r.U16();
    const uint8_t index = r.U8();
    const uint8_t count = r.U8();
    const size_t length = r.Remaining();
    const size_t maxCount = kMultipartMax / kMultipartPartSize;
    const bool last = index + 1 == count;
    // Every part except the last must be exactly full, and the last must not be empty. A bad head,
    // a count of 0 or above maxCount, or a carrier target drops the part.
    if (!r.Ok() || count == 0 || count > maxCount || index >= count || IsCarrierChannel(target) ||
        length == 0 || length > kMultipartPartSize || (!last && length != kMultipartPartSize)) {
        host_->LogRepeated("malformed part", "Multipart dropping a malformed part");
        return;
    }
    TQZByteArray whole;
    int32_t lost = 0;
    {
        TQZLock guard(lock_);
        // Stale joins are swept before the lookup, so a late part of an expired message starts a
        // fresh join.
        lost = Expire(now);
        auto it = std::find_if(joins_.begin(), joins_.end(),
                               [&](const TJoin& j) { return j.number == number && j.target == target; });
        if (it == joins_.end()) {
            // At the limit, the front join is the oldest, since new joins are appended; it is
            // dropped and counted as lost.
            if (joins_.size() >= kMultipartPending) {
                const uint16_t oldest = joins_.front().number;
                const uint16_t oldestTarget = joins_.front().target;
                lost += Forget([&](const TJoin& j) { return j.number == oldest && j.target == oldestTarget; });
            }
            TJoin join;
            join.target = target;
            join.number = number;
            join.count = count;
            join.missing = count;
            join.parts.resize(count);
            join.have.resize(count, false);
            joins_.push_back(std::move(join));
            it = joins_.end() - 1;
        }
        // A part whose count disagrees with its join, or an index that is already held, is ignored
        // without touching the budget.
        if (it->count == count && !it->have[index]) {
            if (!host_->TakeCacheBytes(int64_t(length))) {
                // Its relay datagram was acknowledged: the message is lost.
                host_->LogRepeated("no budget", "Multipart dropping a part: no room left for early messages");
                const uint16_t n = it->number, t = it->target;
                lost += Forget([&](const TJoin& j) { return j.number == n && j.target == t; });
            } else {
                it->have[index] = true;
                it->bytes += int64_t(length);
                it->parts[index] = TQZByteArray(r.Here(), r.Here() + length);
                it->lastTime = now;
                if (--it->missing == 0) {
                    // Parts are joined in index order, whatever order they arrived in.
                    for (auto& part : it->parts) whole.insert(whole.end(), part.begin(), part.end());
                    host_->ReturnCacheBytes(it->bytes);
                    joins_.erase(it);
                }
            }
        }
    }
    // The parts came reliably and are acknowledged: a message given up here
    // is never sent again, and a channel waiting for it would wait for good.
    if (lost > 0) {
        // Once anything is lost, nothing is delivered, not even a message that this same part
        // completed.
        host_->Abandon(std::to_string(lost) + " multipart message(s) could not be completed");
        return;
    }
    if (!whole.empty()) {
        if (auto channel = host_->FindChannel(target)) channel->OnReceiveTS(whole);
    }
}

void TQZChannelMultipart::Reset()
{
    // Joins are forgotten through Forget so that their budget bytes go back to the host.
    TQZChannel::Reset();
    TQZLock guard(lock_);
    sends_.clear();
    Forget([](const TJoin&) { return true; });
}

int32_t TQZChannelMultipart::PendingSends()
{
    TQZLock guard(lock_);
    return int32_t(sends_.size());
}

int32_t TQZChannelMultipart::PendingJoins()
{
    TQZLock guard(lock_);
    return int32_t(joins_.size());
}

int64_t TQZChannelMultipart::JoinBytes()
{
    TQZLock guard(lock_);
    int64_t bytes = 0;
    // The sum is the budget the joins currently hold, that is, the bytes of the parts stored so
    // far.
    for (const auto& j : joins_) bytes += j.bytes;
    return bytes;
}
