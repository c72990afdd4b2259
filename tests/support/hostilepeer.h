// A peer written from the wire format alone, as an attacker writes one: it
// joins, then answers the host as far as it chooses (acknowledging in its
// headers what reaches it, as an honest peer does, or nothing at all),
// sends keep-alives when told, and game messages of its own. It keeps no
// channels: what it hears only moves its acknowledgement window and tells
// whether the welcomes came. The datagrams go out through the function
// given and come in through Hear, so one peer serves the in-memory
// transport of the tests and the UDP sockets of bench_hostile.
#pragma once

#include "qz7netadmin.h"
#include "qz7netconnection.h"

#include <functional>

namespace nettest {

constexpr int32_t kGameMsgLobbyWelcome = 0;
constexpr int32_t kGameMsgHelp = 5;
constexpr int32_t kGameMsgChat = 6;

class THostilePeer {
public:
    using TSend = std::function<void(const TQZByteArray& datagram)>;

    THostilePeer(const TQZIdentity& identity, int32_t salt, TSend send, int32_t sessionId = 731)
        : identity(identity), salt(salt), sessionId_(sessionId), send_(std::move(send))
    {
    }

    // Every acknowledgement field 0, whatever it heard.
    bool ackNothing = false;
    // The acknowledgement it last sent, repeated whatever it hears since.
    bool ackRepeated = false;

    // A join request (untracked) carrying what it acknowledges.
    void Join()
    {
        TQZByteArray m;
        TQZNetWriter w(m);
        w.I32(ADMIN_JOIN);
        w.U32(kJoinMagic);
        w.I32(sessionId_);
        WriteIdentity(w, identity);
        w.I32(salt);
        Send(CHANNEL_ADMIN, kNetUntracked, m);
    }
    void KeepAlive()
    {
        TQZByteArray m;
        TQZNetWriter w(m);
        w.I32(ADMIN_KEEPALIVE);
        w.I32(0);
        Send(CHANNEL_ADMIN, ++sequence_, m);
    }
    void Goodbye()
    {
        TQZByteArray m;
        TQZNetWriter(m).I32(ADMIN_GOODBYE);
        for (int i = 0; i < 3; ++i) Send(CHANNEL_ADMIN, kNetUntracked, m);
    }
    // A game message in one datagram of the ordered game channel.
    void SendGame(int32_t id, const TQZByteArray& body = {})
    {
        TQZByteArray m;
        TQZNetWriter w(m);
        w.I32(id);
        w.Bytes(body.data(), body.size());
        w.U32(++gameNumber_);
        Send(CHANNEL_GAME, ++sequence_, m);
    }
    // Its join was taken anew: the host numbers everything from the start.
    void StartOver()
    {
        sequence_ = 0;
        gameNumber_ = 0;
        latest_ = bits_ = sentLatest_ = sentBits_ = 0;
    }

    void Hear(const TQZByteArray& datagram)
    {
        TQZNetHeader h;
        if (!ReadNetHeader(datagram.data(), datagram.size(), h)) return;
        ++heard;
        if (h.sequence != kNetUntracked) Window(uint32_t(h.sequence));
        TQZNetReader r(datagram.data() + kNetHeaderSize, datagram.size() - kNetHeaderSize);
        if (h.channel == CHANNEL_ADMIN) {
            TQZWelcome welcome;
            if (ReadWelcome(TQZByteArray(datagram.begin() + kNetHeaderSize, datagram.end()), welcome) &&
                welcome.salt == salt)
                ++welcomes;
        } else if (h.channel == CHANNEL_PARTY) {
            const uint16_t kind = r.U16();
            const uint8_t id = r.U8();
            if (r.Ok() && kind == 2 && id != 0) partyId = id;
        } else if (h.channel == CHANNEL_GAME) {
            if (r.I32() == kGameMsgLobbyWelcome && r.Ok()) seated = true;
        }
    }

    const TQZIdentity identity;
    int32_t salt;
    int32_t welcomes = 0;  // welcomes that carried its salt
    uint8_t partyId = 0;   // from the party's welcome
    bool seated = false;   // the game's lobby welcome came: it holds a seat
    int64_t heard = 0;

private:
    void Send(uint16_t channel, int32_t sequence, const TQZByteArray& payload)
    {
        TQZByteArray d;
        if (!ackRepeated) {
            sentLatest_ = latest_;
            sentBits_ = bits_;
        }
        WriteNetHeader(d, {channel, sequence, ackNothing ? 0 : int32_t(sentLatest_), ackNothing ? 0u : sentBits_, 0});
        d.insert(d.end(), payload.begin(), payload.end());
        send_(d);
    }
    // The receive window as the protocol keeps it.
    void Window(uint32_t s)
    {
        if (s > latest_) {
            const uint32_t d = s - latest_;
            bits_ = d > 32 ? 0 : ((d == 32 ? 0 : bits_ << d) | (1u << (d - 1)));
            latest_ = s;
        } else if (s < latest_ && latest_ - s <= 32) {
            bits_ |= 1u << (latest_ - s - 1);
        }
    }

    int32_t sessionId_;
    TSend send_;
    int32_t sequence_ = 0;
    uint32_t gameNumber_ = 0;
    uint32_t latest_ = 0, bits_ = 0;
    uint32_t sentLatest_ = 0, sentBits_ = 0;
};

}  // namespace nettest
