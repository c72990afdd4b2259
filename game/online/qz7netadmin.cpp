/*
 * Builds and reads the admin channel's messages (join, welcome, keep-alive, goodbye) and runs that
 * channel for one peer. OnReceiveTS runs on the network thread under the session lock and hands
 * what it reads to the peer, which passes it on to the session's admission. OnThreadTick, under
 * the same lock, sends keep-alives and ends a link that is silent or acknowledges nothing for
 * kPeerTimeout. While the client connects, it also resends the join every kJoinInterval, up to
 * kJoinAttempts. Welcomed arms an early keep-alive and a later proof tick, which OnThreadTick then
 * carries out.
 */
#include "qz7netadmin.h"

#include <algorithm>

bool ReadJoinRequest(const TQZByteArray& payload, TQZJoinRequest& join)
{
    // The size must match exactly. The result is r.Ok(), so a failed read of any field fails the
    // whole request.
    if (payload.size() != kJoinSize) return false;
    TQZNetReader r(payload);
    join.kind = r.I32();
    join.magic = r.U32();
    join.sessionId = r.I32();
    join.identity = ReadIdentity(r);
    join.salt = r.I32();
    return r.Ok();
}

TQZJoinRead ReadJoin(uint16_t channel, const TQZByteArray& payload, int32_t sessionId, TQZJoinRequest& join)
{
    // The size is checked first, so a wrong-sized payload is reported apart from a well-sized one
    // whose kind, magic or session id does not match.
    if (payload.size() != kJoinSize) return JOIN_READ_WRONG_SIZE;
    // The same bytes on another channel are something else.
    if (channel != CHANNEL_ADMIN || !ReadJoinRequest(payload, join) || join.kind != ADMIN_JOIN ||
        join.magic != kJoinMagic || join.sessionId != sessionId)
        return JOIN_READ_INVALID;
    return JOIN_READ_VALID;
}

bool ReadWelcome(const TQZByteArray& payload, TQZWelcome& welcome)
{
    // The whole record is required: identity and salt are 52 bytes.
    if (payload.size() < kWelcomeSize) return false;
    TQZNetReader r(payload);
    // The kind is checked before the identity and salt are read. Bytes past kWelcomeSize are
    // accepted and left unread.
    if (r.I32() != ADMIN_WELCOME) return false;
    welcome.identity = ReadIdentity(r);
    welcome.salt = r.I32();
    return r.Ok();
}

TQZChannelAdmin::TQZChannelAdmin(TQZAdminPeer* peer) : TQZChannel(peer, CHANNEL_ADMIN), peer_(peer)
{
    // Delivery on the network thread means OnReceiveTS runs there, under the session lock.
    SetDeliverOnNetworkThread(true);
    SetTickInterval(kAdminTick);
}

void TQZChannelAdmin::StartJoin()
{
    // Resetting attempts_ gives a fresh set of kJoinAttempts. Clearing answerAgain_ stops an
    // earlier welcome's pending keep-alive.
    attempts_ = 0;
    answerAgain_ = false;
    SendJoinRequest();
}

void TQZChannelAdmin::SendJoinRequest()
{
    TQZAdminSession* session = &peer_->AdminSession();
    // This counts the send itself, so attempts_ is 1 after the first request; OnThreadTick stops
    // resending once it reaches kJoinAttempts.
    ++attempts_;
    TQZIdentity local = session->LocalIdentity();
    session->Log("ChannelAdmin.MessageJoinRequest(Sending,attempt=" + std::to_string(attempts_) +
                 ",Identity=" + local.name + ")");
    TQZByteArray m;
    TQZNetWriter w(m);
    w.I32(ADMIN_JOIN);
    w.U32(kJoinMagic);
    w.I32(session->SessionId());
    WriteIdentity(w, local);
    // The salt is the one in the peer's join record.
    w.I32(peer_->Record().salt);
    Send(m, false);
    // OnThreadTick and GetConnectTimeRemaining both measure the retry interval from this time.
    lastJoin_ = GetNetTime();
}

void TQZChannelAdmin::SendWelcome()
{
    TQZByteArray m;
    TQZNetWriter w(m);
    w.I32(ADMIN_WELCOME);
    WriteIdentity(w, peer_->AdminSession().LocalIdentity());
    w.I32(peer_->Record().salt);
    lastWelcome_ = GetNetTime();
    // The ticket lets OnReceiptTS pick the welcome's receipt out from those of other sends.
    welcomeTicket_ = Send(m, true);
}

void TQZChannelAdmin::RepeatWelcome()
{
    // A flood of the same join gets the welcome once a second.
    if (NetTimeDiff(GetNetTime(), lastWelcome_) < int32_t(kRewelcomeInterval)) return;
    peer_->LogRepeated("repeated join", " Repeated join request; sending the welcome again");
    SendWelcome();
}

void TQZChannelAdmin::SendKeepAlive()
{
    TQZByteArray m;
    TQZNetWriter w(m);
    w.I32(ADMIN_KEEPALIVE);
    // The keep-alive carries how long ago the last datagram arrived from this peer.
    w.I32(NetTimeDiff(GetNetTime(), peer_->Connection().LastReceiveTime()));
    Send(m, true);
}

void TQZChannelAdmin::Welcomed()
{
    SendKeepAlive();
    // Another soon (kAnswerAgain), then the one that shows the host that the
    // link lives (kLinkProof, with room for the datagrams' jitter), so the
    // place comes as soon as it may.
    const uint32_t now = GetNetTime();
    // The next tick sends the keep-alive and moves nextTick_ to proofTick_. For example, with
    // kLinkProof at 1000, proofTick_ falls 1500 after now.
    answerAgain_ = true;
    proofTick_ = now + kLinkProof + kLinkProof / 2;
    nextTick_ = now + kAnswerAgain;
}

void TQZChannelAdmin::Goodbye()
{
    // The lock is taken here because Goodbye may be called from the owner's thread.
    TQZLock hold(SessionLock());
    TQZByteArray m;
    TQZNetWriter(m).I32(ADMIN_GOODBYE);
    // The goodbye is sent three times before the peer disconnects with goodbye set.
    for (int i = 0; i < 3; ++i) Send(m, false);
    peer_->Disconnect(true);
}

uint32_t TQZChannelAdmin::GetConnectTimeRemaining()
{
    // The owner asks on its thread while the network thread sends the joins.
    TQZLock hold(SessionLock());
    if (peer_->AdminSession().State() != FS_CLIENT_CONNECTING) return 0;
    int32_t waited = NetTimeDiff(GetNetTime(), lastJoin_);
    // For example, with an interval of 1000, 2 of 5 attempts made and 400 elapsed since the last
    // join, the result is 600 + 3 * 1000 = 3600.
    return uint32_t(std::max<int32_t>(0, int32_t(kJoinInterval) - waited) +
                    (kJoinAttempts - attempts_) * int32_t(kJoinInterval));
}

void TQZChannelAdmin::OnReceiveTS(const TQZByteArray& payload)
{
    TQZLock hold(SessionLock());
    lastReceive_ = GetNetTime();
    TQZNetReader r(payload);
    const int32_t kind = r.I32();
    // Anything but a join shows the link alive (a join is all a flood sends).
    if (kind != ADMIN_JOIN || !r.Ok()) peer_->Heard();
    // A payload too short even for its kind is dropped, after Heard has already been called.
    if (!r.Ok()) return;
    TQZAdminSession& session = peer_->AdminSession();
    switch (kind) {
    case ADMIN_JOIN: {
        // Only a host takes joins; a client ignores them.
        if (!session.IsHost()) break;
        TQZJoinRequest join;
        if (ReadJoin(CHANNEL_ADMIN, payload, session.SessionId(), join) != JOIN_READ_VALID)
            peer_->LogRepeated("invalid join", "Ignoring invalid Join Request");
        else
            peer_->JoinRead(join);
        break;
    }
    case ADMIN_WELCOME: {
        TQZWelcome welcome;
        if (ReadWelcome(payload, welcome)) peer_->WelcomeRead(welcome);
        else peer_->LogRepeated("short welcome", "Ignoring a short welcome");
        break;
    }
    case ADMIN_GOODBYE:
        // A goodbye only takes effect while the session is connected.
        if (session.IsConnected()) peer_->Disconnect(true);
        break;
    case ADMIN_KEEPALIVE: peer_->KeepAliveRead(); break;
    default: break;
    }
}

void TQZChannelAdmin::OnReceiptTS(int32_t ticket, TQZNetPacketState state)
{
    TQZLock hold(SessionLock());
    TQZChannel::OnReceiptTS(ticket, state);
    // Receipts of other tickets get only the base handling.
    if (welcomeTicket_ == 0 || ticket != welcomeTicket_) return;
    // Clearing the ticket means one welcome reports at most one acknowledgement or one resend.
    welcomeTicket_ = 0;
    if (state == PKT_ACKNOWLEDGED) peer_->WelcomeAcknowledged();
    if (state == PKT_LOST && peer_->IsConnected()) SendWelcome();
}

void TQZChannelAdmin::OnThreadTick()
{
    TQZLock hold(SessionLock());
    TQZChannel::OnThreadTick();
    TQZAdminSession* session = &peer_->AdminSession();
    const uint32_t now = GetNetTime();
    TQZConnection& c = peer_->Connection();
    if (session->IsConnected() && peer_->IsConnected()) {
        if (answerAgain_) {
            answerAgain_ = false;
            SendKeepAlive();
            nextTick_ = proofTick_;
        }
        const int32_t sinceSend = NetTimeDiff(now, c.LastSendTime());
        const int32_t received = c.ReceivedSinceSend();
        // A keep-alive is sent after kKeepAliveIdle of sending nothing. It is also sent when
        // datagrams arrived since the last send and either AckDelay has passed or kKeepAliveBatch
        // were received, so the peer hears back within those bounds.
        if (sinceSend > int32_t(kKeepAliveIdle) ||
            (received > 0 && (sinceSend > int32_t(peer_->AckDelay()) || received >= kKeepAliveBatch)))
            SendKeepAlive();
        const uint32_t lastReceive = c.LastReceiveTime();
        if (NetTimeDiff(now, lastReceive) > int32_t(kPeerTimeout)) {
            session->Log("Disconnecting due to timeout. LastReceivedTime=" + std::to_string(lastReceive) +
                         ", current time=" + std::to_string(now));
            peer_->Disconnect(false);
        } else if (c.UnacknowledgedFor(now) > kPeerTimeout) {
            // It speaks but hears nothing we send, or will not say so: all
            // of it would be kept to send again, for ever.
            peer_->LogRepeated("deaf", "Disconnecting: nothing sent to " + peer_->PlainAddress() +
                                           " was acknowledged for " + std::to_string(kPeerTimeout / 1000) + " s");
            peer_->Disconnect(false);
        }
    } else if (session->State() == FS_CLIENT_CONNECTING && attempts_ > 0 &&
               NetTimeDiff(now, lastJoin_) > int32_t(kJoinInterval)) {
        if (attempts_ >= kJoinAttempts) {
            session->Log("Maximum join attempts reached - unsuccessful");
            session->StateChange(FS_DISCONNECTED);
        } else {
            SendJoinRequest();
        }
    }
}
