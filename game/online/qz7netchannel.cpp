/*
 * Moves one channel's payloads over a peer's connection and hands what arrives to a callback,
 * either at once on the network thread or queued until Process drains it on another thread. The
 * reliable channel keeps each sent message, charged to the host's send budget, until its receipt
 * comes; it repeats a lost single datagram when the send window has room. When ordered, it appends
 * a four-byte number and holds early arrivals in a bounded, sorted cache charged to the host's
 * cache budget. The relay is an ordered reliable channel whose messages start with a two-byte
 * target channel, to which it hands payloads and receipts. The session's lock is taken before the
 * channel's own lock.
 */
#include "qz7netchannel.h"

#include <algorithm>

TQZChannel::TQZChannel(TQZChannelHost* host, uint16_t id) : host_(host), id_(id)
{
    // Named by its class, so both clocks start at the time of construction.
    TQZChannel::Reset();
}

void TQZChannel::Log(const std::string& line)
{
    host_->Log(line);
}

void TQZChannel::SetTickInterval(uint32_t interval)
{
    interval_ = interval;
    // A nonzero interval makes the first tick due at once, and OnThreadTick schedules the ones
    // after it; zero turns ticking off.
    nextTick_ = interval ? GetNetTime() : kNetNoTick;
}

void TQZChannel::SetReceiveCallback(TQZChannelReceive callback, void* user)
{
    TQZLock guard(callbackLock_);
    receive_ = callback;
    receiveUser_ = user;
}

void TQZChannel::SetReceiptCallback(TQZChannelReceipt callback, void* user)
{
    TQZLock guard(callbackLock_);
    receipt_ = callback;
    receiptUser_ = user;
}

void TQZChannel::Reset()
{
    const uint32_t now = GetNetTime();
    lastSend_ = now;
    lastReceive_ = now;
}

void TQZChannel::OnThreadTick()
{
    // Measured from when the tick ran, not from when it was due, so a late tick pushes the later
    // ones back.
    nextTick_ = interval_ ? GetNetTime() + interval_ : kNetNoTick;
}

void TQZChannel::OnReceiptTS(int32_t ticket, TQZNetPacketState state)
{
    DeliverReceipt(ticket, state, {});
}

void TQZChannel::OnReceiveTS(const TQZByteArray& payload)
{
    // Stamped before delivery, whether the payload is handed on now or queued.
    lastReceive_ = GetNetTime();
    Deliver(payload);
}

int32_t TQZChannel::Send(const TQZByteArray& bytes, bool tracked)
{
    TQZLock hold(SessionLock());
    lastSend_ = GetNetTime();
    return host_->Connection().SendDatagram(bytes, id_, tracked);
}

int32_t TQZChannel::SendPath(const TQZByteArray& bytes, bool tracked)
{
    TQZLock hold(SessionLock());
    // Named by its class, so an override such as the reliable channel's numbering is not applied;
    // anything larger goes through the host's carrier under this channel's id.
    if (bytes.size() <= kNetMaxDatagramPayload) return TQZChannel::Send(bytes, tracked);
    return host_->SendCarried(bytes, id_);
}

void TQZChannel::Deliver(const TQZByteArray& payload)
{
    // Off the network thread, the payload waits for Process. On it, the callback is copied under
    // callbackLock_ and called after that lock is released.
    if (!onNetworkThread_) {
        receiveQueue_.Push(payload);
        return;
    }
    TQZChannelReceive callback;
    void* user;
    {
        TQZLock guard(callbackLock_);
        callback = receive_;
        user = receiveUser_;
    }
    if (callback) callback(user, this, payload);
}

void TQZChannel::DeliverReceipt(int32_t ticket, TQZNetPacketState state, const TQZByteArray& payload)
{
    TReceiptRec rec{ticket, state, payload};
    if (!onNetworkThread_) {
        receiptQueue_.Push(rec);
        return;
    }
    TQZChannelReceipt callback;
    void* user;
    {
        TQZLock guard(callbackLock_);
        callback = receipt_;
        user = receiptUser_;
    }
    if (callback) callback(user, this, rec);
}

void TQZChannel::Process()
{
    // Nothing is ever queued when the channel delivers directly. Receipts are drained before
    // payloads.
    if (onNetworkThread_) return;
    TQZChannelReceive receive;
    TQZChannelReceipt receipt;
    void *receiveUser, *receiptUser;
    {
        TQZLock guard(callbackLock_);
        receive = receive_;
        receiveUser = receiveUser_;
        receipt = receipt_;
        receiptUser = receiptUser_;
    }
    if (!receipt) {
        // With no receipt callback, queued receipts are thrown away unreported.
        receiptQueue_.Clear();
    } else {
        TReceiptRec rec;
        while (receiptQueue_.Pop(rec)) receipt(receiptUser, this, rec);
    }
    if (!receive) {
        int32_t count = receiveQueue_.Count();
        if (count > 0) {
            host_->LogRepeated("purging " + std::to_string(id_), "Channel " + std::to_string(id_) + " purging " +
                                                                std::to_string(count) +
                                                                " received packets; no callback!");
            // Received payloads with no callback are discarded, and the discard is logged through
            // LogRepeated keyed by the channel id.
            receiveQueue_.Clear();
        }
    } else {
        TQZByteArray payload;
        while (receiveQueue_.Pop(payload)) receive(receiveUser, this, payload);
    }
}

// ---------------------------------------------------------------- reliable

TQZChannelReliable::TQZChannelReliable(TQZChannelHost* host, bool ordered, uint16_t id)
    : TQZChannel(host, id), ordered_(ordered), lock_("Channel[" + std::to_string(int16_t(id)) + "] - Reliable")
{
}

int32_t TQZChannelReliable::SendCarried(const TQZByteArray& message)
{
    // Messages over one reliable datagram always travel through a carrier
    // that repeats what is lost, so an ordered channel never waits for good.
    return host_->SendCarried(message, id_);
}

int32_t TQZChannelReliable::Send(const TQZByteArray& bytes, bool reportReceipt)
{
    // The session's lock orders sends against receipts; the channel's own
    // lock is never held while another channel is called.
    TQZLock hold(SessionLock());
    // A message that no carrier takes must not use up a number: an ordered
    // receiver would wait for that number for good.
    if (bytes.size() + (ordered_ ? 4 : 0) > size_t(kChunkMaxLength)) {
        Log("Channel " + std::to_string(id_) + " refusing a message of " + std::to_string(bytes.size()) + " bytes");
        return kNetUntracked;
    }
    // Kept until acknowledged: a peer that acknowledges too little gets
    // nothing more (and no number an ordered receiver would wait for).
    const int64_t cost = int64_t(bytes.size() + (ordered_ ? 4 : 0)) + kSendEntryCost;
    // The cost covers the number and a fixed entry cost: a 100-byte message on an ordered channel
    // costs 104 + kSendEntryCost. A refusal returns kNetUntracked before counter_ moves.
    if (!host_->TakeSendBytes(cost)) return kNetUntracked;
    TQZByteArray copy = bytes;
    if (ordered_) {
        TQZNetWriter w(copy);
        // The receiver reads the number from the message's last four bytes. After Reset the first
        // number sent is 1.
        w.U32(++counter_);
    }
    int32_t ticket;
    if (copy.size() > kReliableSingleMax) {
        // A carried message is still cached and charged, but OnReceiptTS never repeats it.
        ticket = SendCarried(copy);
    } else {
        lastSend_ = GetNetTime();
        ticket = host_->Connection().SendDatagram(copy, id_, true);
    }
    TQZLock guard(lock_);
    // ticket and current start equal. current changes with each repeat so later receipts still
    // match, while ticket stays the one the caller got back and the one receipts report.
    sendCache_.push_back(TPacketSendCache{ticket, ticket, reportReceipt, std::move(copy)});
    return ticket;
}

void TQZChannelReliable::OnReceiptTS(int32_t sequence, TQZNetPacketState state)
{
    TQZLock hold(SessionLock());
    std::unique_lock<TQZCriticalSection> guard(lock_);
    // Receipts name the sequence last used for an entry, so the search is by current.
    auto it = std::find_if(sendCache_.begin(), sendCache_.end(),
                           [&](const TPacketSendCache& e) { return e.current == sequence; });
    if (it == sendCache_.end()) {
        // A peer that is gone had its cache freed; its losses still come in.
        if (host_->IsConnected())
            Log("Error! Reliable receipt received with no cache (SeqID=" + std::to_string(sequence) + ", receipt " +
                NetPacketStateName(state) + ")");
        return;
    }
    if (state == PKT_ACKNOWLEDGED) {
        // Taking the entry returns its budget. The receipt goes out after the channel lock is
        // released.
        TPacketSendCache entry = TakeEntry(it);
        guard.unlock();
        if (entry.reportReceipt) DeliverReceipt(entry.ticket, PKT_ACKNOWLEDGED, entry.message);
    } else if (state == PKT_LOST) {
        if (!host_->IsConnected()) {
            (void)TakeEntry(it);
        } else if (it->message.size() <= kReliableSingleMax) {
            // Repeated when the window has room: repeating at once would push
            // the next datagram out of a full table, and so on for ever.
            it->current = 0;
            resend_.push_back(it->ticket);
            guard.unlock();
            FlushResends();
        } else {
            // Carried messages are repeated by their carrier and never
            // reported lost; should one be, it is given up and reported.
            TPacketSendCache entry = TakeEntry(it);
            guard.unlock();
            if (entry.reportReceipt) DeliverReceipt(entry.ticket, PKT_LOST, entry.message);
        }
    } else {
        Log("Error! Unexpected packet state " + NetPacketStateName(state));
    }
}

void TQZChannelReliable::OnReceiveTS(const TQZByteArray& bytes)
{
    TQZLock hold(SessionLock());
    lastReceive_ = GetNetTime();
    if (!ordered_) {
        Deliver(bytes);
        return;
    }
    if (bytes.size() < 4) {
        host_->LogRepeated("unnumbered", "Channel " + std::to_string(id_) + " dropping a message without its number");
        return;
    }
    TQZNetReader r(bytes.data() + bytes.size() - 4, 4);
    const uint32_t n = r.U32();
    std::vector<TQZByteArray> due;
    bool dropped = false;
    uint32_t waiting = 0;
    {
        TQZLock guard(lock_);
        // Numbers already delivered are repeats and are dropped.
        if (n <= lastDelivered_) return;
        TQZByteArray payload(bytes.begin(), bytes.end() - 4);
        // With lastDelivered_ at 5, message 7 is cached and 6 is awaited; when 6 arrives it is
        // delivered and FutureCheck adds 7, leaving lastDelivered_ at 7.
        if (n == lastDelivered_ + 1) {
            lastDelivered_ = n;
            due.push_back(std::move(payload));
            FutureCheck(due);
        } else {
            dropped = !FutureCacheAdd(n, std::move(payload));
            waiting = lastDelivered_ + 1;
        }
    }
    // Its datagram is acknowledged, so the sender never repeats it: the
    // channel would wait for it for good.
    if (dropped) host_->Abandon("channel " + std::to_string(id_) + " cannot go on past message " + std::to_string(waiting));
    // Delivered outside the channel's lock: a relay hands these to other
    // channels, which may send on this one.
    for (const auto& payload : due) Deliver(payload);
}

bool TQZChannelReliable::FutureCacheAdd(uint32_t number, TQZByteArray payload)
{
    const std::string dropping = "Channel " + std::to_string(id_) + " dropping message " + std::to_string(number);
    // The caller only passes numbers above lastDelivered_, so the unsigned difference is the
    // distance ahead. The per-channel byte cap is checked before the host's budget.
    if (number - lastDelivered_ > kFutureWindow || futureBytes_ + payload.size() > kFutureBytesMax) {
        host_->LogRepeated("too far ahead", dropping + ": too far ahead of " + std::to_string(lastDelivered_));
        return false;
    }
    auto it = std::lower_bound(future_.begin(), future_.end(), number,
                               [](const TPacketRecvCache& e, uint32_t n) { return e.number < n; });
    // A number already held counts as kept and is not charged again.
    if (it != future_.end() && it->number == number) return true;
    if (!host_->TakeCacheBytes(int64_t(payload.size()))) {
        host_->LogRepeated("no budget", dropping + ": no room left for early messages");
        return false;
    }
    futureBytes_ += payload.size();
    future_.insert(it, TPacketRecvCache{number, std::move(payload)});
    return true;
}

void TQZChannelReliable::FutureCheck(std::vector<TQZByteArray>& due)
{
    size_t taken = 0;
    size_t bytes = 0;
    // future_ is sorted by number, so the run that follows lastDelivered_ sits at its front.
    while (taken < future_.size() && future_[taken].number == lastDelivered_ + 1) {
        lastDelivered_ = future_[taken].number;
        bytes += future_[taken].payload.size();
        due.push_back(std::move(future_[taken].payload));
        ++taken;
    }
    future_.erase(future_.begin(), future_.begin() + ptrdiff_t(taken));
    // The whole run's bytes leave the channel's count and the host's budget together.
    futureBytes_ -= bytes;
    host_->ReturnCacheBytes(int64_t(bytes));
}

// Every caller holds lock_. The swap frees the vector's storage, not just its elements.
void TQZChannelReliable::DropFuture()
{
    if (futureBytes_ > 0) host_->ReturnCacheBytes(int64_t(futureBytes_));
    futureBytes_ = 0;
    std::vector<TPacketRecvCache>().swap(future_);
}

void TQZChannelReliable::ReleaseCaches()
{
    TQZLock guard(lock_);
    DropFuture();
}

TPacketSendCache TQZChannelReliable::TakeEntry(std::vector<TPacketSendCache>::iterator it)
{
    TPacketSendCache entry = std::move(*it);
    sendCache_.erase(it);
    host_->ReturnSendBytes(SendCost(entry));
    return entry;
}

void TQZChannelReliable::DropSends()
{
    int64_t bytes = 0;
    for (const auto& e : sendCache_) bytes += SendCost(e);
    if (bytes > 0) host_->ReturnSendBytes(bytes);
    std::vector<TPacketSendCache>().swap(sendCache_);
    // Queued repeats go too, since they name entries that no longer exist.
    std::deque<int32_t>().swap(resend_);
}

void TQZChannelReliable::ReleaseSends()
{
    TQZLock guard(lock_);
    DropSends();
}

TQZChannelReliable::~TQZChannelReliable()
{
    TQZLock guard(lock_);
    DropFuture();
    DropSends();
}

void TQZChannelReliable::FlushResends()
{
    TQZLock hold(SessionLock());
    TQZLock guard(lock_);
    TQZConnection& connection = host_->Connection();
    while (!resend_.empty()) {
        const int32_t ticket = resend_.front();
        auto it = std::find_if(sendCache_.begin(), sendCache_.end(),
                               [&](const TPacketSendCache& e) { return e.ticket == ticket && e.current == 0; });
        // Skipped when the entry was acknowledged, dropped or already repeated since the ticket
        // was queued.
        if (it == sendCache_.end()) {
            resend_.pop_front();
            continue;
        }
        if (!host_->IsConnected()) {
            (void)TakeEntry(it);
            resend_.pop_front();
            continue;
        }
        // A full window stops the loop; the rest stay queued, in order, for a later call.
        if (connection.InFlight() >= kNetSendWindow) break;
        lastSend_ = GetNetTime();
        // The new sequence goes into current so the repeat's receipt finds the entry.
        it->current = connection.SendDatagram(it->message, id_, true);
        resend_.pop_front();
    }
}

void TQZChannelReliable::Reset()
{
    TQZChannel::Reset();
    TQZLock guard(lock_);
    // Both ends then count from 1 again. Cached sends and early messages are dropped and their
    // budgets returned.
    lastDelivered_ = 0;
    counter_ = 0;
    DropSends();
    DropFuture();
}

// These counts take the channel lock, so they are consistent with a send or receipt running on
// another thread.
int32_t TQZChannelReliable::PendingCount()
{
    TQZLock guard(lock_);
    return int32_t(sendCache_.size());
}

int32_t TQZChannelReliable::FutureCount()
{
    TQZLock guard(lock_);
    return int32_t(future_.size());
}

size_t TQZChannelReliable::FutureBytes()
{
    TQZLock guard(lock_);
    return futureBytes_;
}

uint32_t TQZChannelReliable::LastDelivered()
{
    TQZLock guard(lock_);
    return lastDelivered_;
}

// ---------------------------------------------------------------- relay

TQZChannelRelay::TQZChannelRelay(TQZChannelHost* host)
    : TQZChannelReliable(host, true, CHANNEL_RELAY), receipts_([](const TRelayReceiptRec& a, const TRelayReceiptRec& b) {
          // Two records are the same when both ticket and target match.
          return a.ticket == b.ticket && a.target == b.target;
      })
{
}

int32_t TQZChannelRelay::RelaySend(uint16_t target, const TQZByteArray& bytes, bool wantReceipt)
{
    TQZLock hold(SessionLock());
    // For example, 10 bytes for channel 5 become 12 bytes, and then 16 once the reliable Send
    // appends its number.
    TQZByteArray message;
    message.reserve(bytes.size() + 2);
    TQZNetWriter(message).U16(target);
    message.insert(message.end(), bytes.begin(), bytes.end());
    int32_t ticket = TQZChannelReliable::Send(message, wantReceipt);
    // Remembered so that DeliverReceipt can pass this ticket's receipt on to the target.
    if (wantReceipt) receipts_.Add(TRelayReceiptRec{ticket, target});
    return ticket;
}

void TQZChannelRelay::Deliver(const TQZByteArray& payload)
{
    // A payload too short to hold its target is dropped.
    if (payload.size() < 2) return;
    TQZNetReader r(payload);
    uint16_t target = r.U16();
    // A relayed message cannot reach the admin channel or pass back through the relay.
    if (target == CHANNEL_RELAY || target == CHANNEL_ADMIN) return;
    auto channel = host_->FindChannel(target);
    if (!channel) return;
    // The target handles the payload as if it had arrived on it directly, with its own timestamp
    // and any ordering of its own.
    channel->OnReceiveTS(TQZByteArray(payload.begin() + 2, payload.end()));
}

void TQZChannelRelay::DeliverReceipt(int32_t ticket, TQZNetPacketState state, const TQZByteArray& payload)
{
    TQZChannelReliable::DeliverReceipt(ticket, state, payload);
    // A snapshot is iterated because records are removed inside the loop. Each target recorded
    // with the ticket gets the receipt once.
    for (const auto& rec : receipts_.Snapshot()) {
        if (rec.ticket != ticket) continue;
        receipts_.Remove(rec);
        if (auto channel = host_->FindChannel(rec.target)) channel->OnReceiptTS(ticket, state);
    }
}

void TQZChannelRelay::Reset()
{
    TQZChannelReliable::Reset();
    // After Reset the cached sends are gone, so no receipt for an old ticket can be passed on.
    receipts_.Clear();
}
