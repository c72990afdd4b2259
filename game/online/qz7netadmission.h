// Admission at a host: the record a session keeps of the join between it
// and each peer, and the rules that judge joins by those records alone: who
// proves itself, who gives way to a newcomer and in what order, and who is
// dropped. The rules are plain functions of records and the time, so that
// they can be read, and tested, as tables; the session (its admission
// section) is the one owner that applies them and writes the records.
#pragma once

#include "qz7netguard.h"
#include "qz7netsession.h"

#include <vector>

// The admin channel ticks once a second; a peer silent for ten seconds is
// given up.
constexpr uint32_t kAdminTick = 1000;
constexpr uint32_t kPeerTimeout = 10000;
// A joiner that has not acknowledged the welcome by then never heard it (a
// forged sender, or gone): its peer is dropped. Long enough for two more
// joins of a real client whose welcome was lost. The time runs from the
// first acceptance: joining again does not restart it.
constexpr uint32_t kWelcomeAnswerTime = 8000;
// A repeated join is answered with the welcome again at most this often.
constexpr uint32_t kRewelcomeInterval = 1000;
// A joiner has completed its handshake once it has acknowledged the welcome
// and then sent a keep-alive (a join is one datagram anyone can forge, and
// acknowledging in its header costs a flood nothing). It is a player once
// it is heard from again, a join aside, kLinkProof later: it keeps its link
// alive. A joiner quiet for kJoinQuiet after its handshake is dropped, and
// one quiet for kJoinQuietGiveWay gives way to a newcomer: an honest client
// speaks at least once a tick of its admin channel. A client also speaks
// again kAnswerAgain after its handshake, long before its link is proven: a
// port that answered once and fell silent is told from it at once (see
// SilentSinceHandshake) and gives way first.
constexpr uint32_t kLinkProof = 500;
constexpr uint32_t kAnswerAgain = 100;
constexpr uint32_t kJoinQuiet = 4000;
constexpr uint32_t kJoinQuietGiveWay = kAdminTick + 500;
// Peers a host keeps at most. Joins whose handshake is not complete
// (pending) hold at most kPendingJoinsMax of them. When they are all taken
// a newcomer takes the place of a joiner not yet a player (see GiveWayRank
// and ChooseRoom): the machine with the most joiners gives way first, then
// the address that asked the most, then the one heard from longest ago. A
// pending join is sheltered kPendingShelter unless its address asked more
// than the newcomer's. So a flood of joins that never complete, or that
// answer once or twice and fall silent, from another machine or the real
// player's own, cannot keep the real player out, nor push its join out
// before it could answer. A player never gives way.
constexpr int32_t kPeersMax = 32;
constexpr int32_t kPendingJoinsMax = 16;
constexpr uint32_t kPendingShelter = 500;
constexpr int32_t kJoinersPerMachine = 4;
// A player heard from (anything but a join) within this long has a live
// link: a join from its own address meanwhile is the same join again (the
// network repeated it, or someone sent it from there), and it changes
// nothing. A client that opened again sends nothing but joins until it is
// welcomed, so its old link soon stops being live and its join then starts
// it over.
constexpr uint32_t kLinkAlive = kPeerTimeout / 2;
// A member whose link was lost keeps its party place this long; its peer,
// which holds the salt that proves it, is kept as long (see ChooseIdlest),
// for at most kLostPlayersKept players at once: beyond them, the one heard
// from longest ago gives way to a newcomer, so that players gone together
// cannot keep everyone out until their grace ends.
constexpr uint32_t kPartyDisconnectRemoval = 12000;
constexpr int32_t kLostPlayersKept = kPeersMax / 2;

// The join between a session and one peer. At a host: the joiner's (or
// player's) identity and salt and how far its handshake has come; at a
// client: the join to its host. A plain value: the session's admission is
// the one writer, everyone else reads a copy (TQZPeer::Record).
struct TQZJoinRecord {
    TQZIdentity identity;  // the other end's
    // The join's salt: the joiner's at a host, our own at a client.
    int32_t salt = 0;
    bool connected = false;
    // Was connected and is no longer: what it sends before it joins again
    // is of no use, so none of it is kept.
    bool gone = false;
    // Went with a goodbye: it will not come back to claim its place.
    bool saidGoodbye = false;
    // At a host: the handshake is complete (see kLinkProof). At a client:
    // the host's welcome came.
    bool answered = false;
    // At a host: the joiner acknowledged the welcome (with no keep-alive
    // after it, it is no honest client: one acknowledges with its
    // keep-alive).
    bool welcomeAcknowledged = false;
    // When the last join was accepted, when the handshake completed, and
    // when anything but a join was last heard (network clock).
    uint32_t acceptTime = 0;
    uint32_t answeredTime = 0;
    uint32_t heardTime = 0;
    // At a host: wrong salts tried at this identity from other addresses.
    // At a client: wrong salts in welcomes from unknown addresses during
    // this join; once they are spent no such welcome is followed.
    TQZSaltGuesses saltGuesses;

    // Accepted at a host and not yet answered.
    bool Pending() const { return connected && !answered; }
    // Answered, and heard from again kLinkProof after: a player.
    bool Proven() const;
    // Answered, not yet proven, and quiet since for longer than `quiet`.
    bool QuietSinceHandshake(uint32_t now, uint32_t quiet) const;
    // Answered, not yet proven, and not heard from since, well past the time
    // a client speaks again (kAnswerAgain): a port that answered once and
    // fell silent.
    bool SilentSinceHandshake(uint32_t now) const;
    // Pending long after it acknowledged the welcome without a keep-alive
    // (an honest client's keep-alive carries the acknowledgement; one that
    // was lost is followed within a tick).
    bool HalfAnswered(uint32_t now) const;
};

// ---------------------------------------------------------------- who proves itself
// What one valid join comes to at a host. The facts it is judged on: the
// record of the peer at the join's address and of the peer that holds its
// identity (either may be missing, or both the same peer), and what the
// ledger knows of the address.
struct TQZJoinFacts {
    const TQZJoinRecord* at = nullptr;
    const TQZJoinRecord* holder = nullptr;
    // The identity's holder is the peer at the join's address.
    bool holderIsAt = false;
    // The join comes from the machine (the address without its port) the
    // holder's link was at.
    bool holdersMachine = false;
    // The address has spent its wrong salts for now.
    bool addressGuessesSpent = false;
    int32_t salt = 0;
    uint32_t now = 0;
};

enum TQZJoinVerdict {
    // A new identity from an address without a peer: a peer of its own,
    // when there is room for one.
    JOIN_NEW_PEER,
    // The address's peer starts over as the new identity it speaks as (a
    // join still waiting for its answer keeps its deadline).
    JOIN_ADDRESS_STARTS_OVER,
    // The identity's own peer starts over, at the join's address: it left,
    // lost its link or opened again.
    JOIN_HOLDER_STARTS_OVER,
    // The same join again (its welcome was lost or is late, or the network
    // repeated it while its link lives): the welcome again, following the
    // join's address while the handshake is not complete, and nothing else.
    JOIN_WELCOME_AGAIN,
    // Refused: the identity is known at another address.
    JOIN_REFUSED_IDENTITY_ELSEWHERE,
    // Refused: a player's address speaking as someone new without its salt.
    JOIN_REFUSED_PLAYERS_ADDRESS,
    // Refused: too many wrong salts from the address, or for the identity.
    JOIN_REFUSED_GUESSES_SPENT,
    // Refused: the wrong salt for an identity still connected elsewhere.
    JOIN_REFUSED_STILL_CONNECTED,
    // Refused: the wrong salt for an identity whose link was lost.
    JOIN_REFUSED_WRONG_SALT,
};
std::string JoinVerdictName(TQZJoinVerdict verdict);

struct TQZJoinJudgement {
    TQZJoinVerdict verdict = JOIN_NEW_PEER;
    // It costs the address one of its joins (refused when it has none
    // left, before anything else is done).
    bool takesJoin = false;
    // A wrong salt, counted against the address and the record named.
    bool countsGuess = false;
    bool guessAtHolder = false;  // else at the address's peer
};

TQZJoinJudgement JudgeJoin(const TQZJoinFacts& facts);

// ---------------------------------------------------------------- who gives way
// A peer as room is made among them.
struct TQZRoomCandidate {
    TQZJoinRecord record;
    std::string machine;      // its address without the port
    int32_t asked = 0;        // joins its address asked for lately
    uint32_t lastReceive = 0; // anything at all last received from it
};

// How plainly a joiner may give way, or -1 when it may not: 2 plainly no
// honest client (a pending join that acknowledged the welcome without a
// keep-alive, or a joiner quiet since its handshake for kJoinQuietGiveWay);
// 1 a pending join, or a joiner silent since its handshake; 0 a joiner heard
// since, if its machine holds more than kJoinersPerMachine joiners (given).
// A player (proven) never gives way.
int32_t GiveWayRank(const TQZJoinRecord& record, int32_t machineJoiners, uint32_t now);

struct TQZRoom {
    enum TWhat {
        ROOM,      // there is room as things are
        RELEASE,   // free the peer no longer connected (index)
        GIVE_WAY,  // drop the joiner (index): room for a newer one
        NONE,      // no room for now
    } what = NONE;
    size_t index = 0;
};

// Room for a newcomer whose address asked `joins` times lately, among the
// host's peers.
TQZRoom ChooseRoom(const std::vector<TQZRoomCandidate>& peers, int32_t joins, uint32_t now);
// The peer no longer connected heard from longest ago, sparing a player's
// peer lost without a goodbye within the party's grace (while there are no
// more than kLostPlayersKept of them); -1 when none.
int32_t ChooseIdlest(const std::vector<TQZRoomCandidate>& peers, uint32_t now);

// ---------------------------------------------------------------- who is dropped
enum TQZDropVerdict {
    DROP_NONE,
    // Nobody answered from there: a forged sender, or one that only asks.
    DROP_UNANSWERED,
    DROP_HALF_ANSWERED,
    // It answered once and no more: a flood that acknowledges.
    DROP_QUIET,
};
TQZDropVerdict JudgeJoiner(const TQZJoinRecord& record, uint32_t now);
// The reason the log gives for a drop.
std::string DropReason(TQZDropVerdict verdict);
