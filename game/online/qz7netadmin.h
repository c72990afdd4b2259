// The admin channel: join requests, the host's welcome, keep-alives that
// carry acknowledgements, the 10-second time-out and the goodbye.
//
// The channel reads and writes admin datagrams only: what it reads it hands
// to its peer (for the session's admission to judge), and what it writes it
// takes from the join's record. It sits below the session and reaches its
// peer and the session only through the two interfaces here, which the
// session's peer and the session itself implement.
#pragma once

#include "qz7netadmission.h"
#include "qz7netchannel.h"

constexpr uint32_t kJoinMagic = 0x1CEDC0FF;
constexpr size_t kJoinSize = 64;
// The only datagram a host takes from an address without a peer.
constexpr size_t kJoinDatagramSize = kNetHeaderSize + kJoinSize;
constexpr size_t kWelcomeSize = 56;
constexpr uint32_t kJoinInterval = 3500;
constexpr int32_t kJoinAttempts = 5;
constexpr uint32_t kKeepAliveIdle = 200;
constexpr int32_t kKeepAliveBatch = 8;
constexpr int32_t kImmediateAck = 16;

enum TQZAdminKind { ADMIN_JOIN = 1, ADMIN_KEEPALIVE = 2, ADMIN_WELCOME = 3, ADMIN_GOODBYE = 4 };

struct TQZJoinRequest {
    int32_t kind = 0;
    uint32_t magic = 0;
    int32_t sessionId = 0;
    TQZIdentity identity;
    int32_t salt = 0;
};
// False when the payload is not exactly one join request.
[[nodiscard]] bool ReadJoinRequest(const TQZByteArray& payload, TQZJoinRequest& join);
// The one reader of a join: a payload that arrived on `channel` is a join
// for the session when it is one whole join request on the admin channel
// with the magic and the session's identifier.
enum TQZJoinRead { JOIN_READ_VALID, JOIN_READ_WRONG_SIZE, JOIN_READ_INVALID };
[[nodiscard]] TQZJoinRead ReadJoin(uint16_t channel, const TQZByteArray& payload, int32_t sessionId,
                                   TQZJoinRequest& join);

struct TQZWelcome {
    TQZIdentity identity;
    int32_t salt = 0;
};
// False unless the payload holds a whole welcome.
[[nodiscard]] bool ReadWelcome(const TQZByteArray& payload, TQZWelcome& welcome);

// What the admin channel asks of the session (either thread, under "Falcon
// Logic" or taking it).
class TQZAdminSession {
public:
    virtual TQZIdentity LocalIdentity() = 0;
    virtual int32_t SessionId() const = 0;
    virtual TQZFalconState State() const = 0;
    virtual void StateChange(TQZFalconState state) = 0;
    virtual bool IsHost() const = 0;
    virtual bool IsConnected() const = 0;
    virtual void Log(const std::string& text) = 0;

protected:
    ~TQZAdminSession() = default;
};

// What the admin channel reaches of its peer beyond what a channel's host
// offers: the join's record to write its datagrams from, and the session's
// admission, to which it hands what it read (either thread, under "Falcon
// Logic").
class TQZAdminPeer : public TQZChannelHost {
public:
    virtual TQZAdminSession& AdminSession() = 0;
    virtual TQZJoinRecord Record() = 0;
    virtual uint32_t AckDelay() const = 0;
    // The address as "address:port".
    virtual std::string PlainAddress() = 0;
    // The session ends the peer's connection (with a goodbye heard or not).
    virtual void Disconnect(bool goodbye) = 0;
    // Read from the other end: anything but a join; a valid join (at a
    // host); a whole welcome (at a client); a keep-alive; our welcome's
    // acknowledgement.
    virtual void Heard() = 0;
    virtual void JoinRead(const TQZJoinRequest& join) = 0;
    virtual void WelcomeRead(const TQZWelcome& welcome) = 0;
    virtual void KeepAliveRead() = 0;
    virtual void WelcomeAcknowledged() = 0;

protected:
    ~TQZAdminPeer() = default;
};

class TQZChannelAdmin : public TQZChannel {
public:
    explicit TQZChannelAdmin(TQZAdminPeer* peer);

    // Under "Falcon Logic": the main thread starts a join (Open) once the
    // record holds the salt of its joins to that host, the network thread
    // repeats it from the tick; welcomes go from whichever thread accepts
    // the join.
    void StartJoin();
    void SendJoinRequest();
    void SendWelcome();
    // The same join came again (our welcome lost or late, or the join
    // repeated on the way): the welcome again, at most once in
    // kRewelcomeInterval.
    void RepeatWelcome();
    void SendKeepAlive();
    // Client: the host's welcome was taken: a keep-alive at once, another
    // soon (kAnswerAgain), then the one that proves the link (kLinkProof).
    void Welcomed();
    // Any thread; both take "Falcon Logic".
    void Goodbye();
    uint32_t GetConnectTimeRemaining();
    int32_t JoinAttempts() const { return attempts_; }

    // Network thread: join requests, welcomes, keep-alives, the time-out.
    void OnReceiveTS(const TQZByteArray& payload) override;
    void OnReceiptTS(int32_t ticket, TQZNetPacketState state) override;
    void OnThreadTick() override;

private:
    TQZAdminPeer* peer_;

    uint32_t lastJoin_ = 0;
    int32_t attempts_ = 0;
    int32_t welcomeTicket_ = 0;
    // Client: the keep-alive soon after the handshake is due, and when the
    // one that proves the link is.
    bool answerAgain_ = false;
    uint32_t proofTick_ = 0;
    uint32_t lastWelcome_ = 0;
};
