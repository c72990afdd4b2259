// Sections, in order: the record's questions; who proves itself; who gives
// way; who is dropped.
#include "qz7netadmission.h"

#include <tuple>
#include <unordered_map>

// ---------------------------------------------------------------- the record

bool TQZJoinRecord::Proven() const
{
    return answered && NetTimeDiff(heardTime, answeredTime) >= int32_t(kLinkProof);
}

bool TQZJoinRecord::QuietSinceHandshake(uint32_t now, uint32_t quiet) const
{
    return connected && answered && !Proven() && NetTimeDiff(now, heardTime) > int32_t(quiet);
}

bool TQZJoinRecord::SilentSinceHandshake(uint32_t now) const
{
    return connected && answered && !Proven() && NetTimeDiff(heardTime, answeredTime) <= 0 &&
           NetTimeDiff(now, answeredTime) > int32_t(2 * kAnswerAgain);
}

bool TQZJoinRecord::HalfAnswered(uint32_t now) const
{
    return Pending() && welcomeAcknowledged && NetTimeDiff(now, acceptTime) > int32_t(kJoinQuietGiveWay);
}

// ---------------------------------------------------------------- who proves itself

std::string JoinVerdictName(TQZJoinVerdict verdict)
{
    switch (verdict) {
    case JOIN_NEW_PEER: return "JOIN_NEW_PEER";
    case JOIN_ADDRESS_STARTS_OVER: return "JOIN_ADDRESS_STARTS_OVER";
    case JOIN_HOLDER_STARTS_OVER: return "JOIN_HOLDER_STARTS_OVER";
    case JOIN_WELCOME_AGAIN: return "JOIN_WELCOME_AGAIN";
    case JOIN_REFUSED_IDENTITY_ELSEWHERE: return "JOIN_REFUSED_IDENTITY_ELSEWHERE";
    case JOIN_REFUSED_PLAYERS_ADDRESS: return "JOIN_REFUSED_PLAYERS_ADDRESS";
    case JOIN_REFUSED_GUESSES_SPENT: return "JOIN_REFUSED_GUESSES_SPENT";
    case JOIN_REFUSED_STILL_CONNECTED: return "JOIN_REFUSED_STILL_CONNECTED";
    case JOIN_REFUSED_WRONG_SALT: return "JOIN_REFUSED_WRONG_SALT";
    }
    return "JOIN_" + std::to_string(int(verdict));
}

namespace {

TQZJoinJudgement Judged(TQZJoinVerdict verdict, bool takesJoin = false) { return {verdict, takesJoin, false, false}; }

TQZJoinJudgement WrongSalt(TQZJoinVerdict verdict, bool atHolder) { return {verdict, false, true, atHolder}; }

// A join for an identity no peer holds.
TQZJoinJudgement JudgeNewIdentity(const TQZJoinFacts& f)
{
    // A player's address speaking as someone new, without its salt: a
    // forged source must not end the player's link. (It costs the address a
    // join all the same.)
    if (f.at && f.at->connected && f.at->answered && f.at->salt != f.salt)
        return {JOIN_REFUSED_PLAYERS_ADDRESS, true, true, false};
    return Judged(f.at ? JOIN_ADDRESS_STARTS_OVER : JOIN_NEW_PEER, true);
}

}  // namespace

TQZJoinJudgement JudgeJoin(const TQZJoinFacts& f)
{
    if (!f.holder) return JudgeNewIdentity(f);
    const TQZJoinRecord& holder = *f.holder;
    // One address speaks as one peer.
    if (f.at && !f.holderIsAt) {
        TQZJoinJudgement j = Judged(JOIN_REFUSED_IDENTITY_ELSEWHERE);
        j.countsGuess = j.guessAtHolder = holder.salt != f.salt;
        return j;
    }
    // Identities are no secret (every party update carries them); the salt
    // is, and wrong salts are few before the address, and the identity, are
    // shut out for a while. Only the holder speaks from its own address; a
    // member that lost its link comes back from its machine's address on a
    // new port, and strangers' guesses must not keep it out.
    const bool fromItsAddress = f.at != nullptr;
    const bool itsMachine = !holder.connected && f.holdersMachine;
    if (!fromItsAddress && (f.addressGuessesSpent || (!itsMachine && holder.saltGuesses.Spent(f.now))))
        return Judged(JOIN_REFUSED_GUESSES_SPENT);
    if (holder.salt != f.salt)
        return WrongSalt(holder.connected ? JOIN_REFUSED_STILL_CONNECTED : JOIN_REFUSED_WRONG_SALT, true);
    // The same join again, perhaps from a new address: its welcome was lost
    // or is late. Nothing flows before it is answered, so the channels stay
    // as they are.
    if (holder.Pending()) return Judged(JOIN_WELCOME_AGAIN);
    // Its own join again from its own address while its link lives: its
    // channels go on, and so must ours (a client takes a repeated welcome as
    // no more than that).
    if (f.holderIsAt && holder.connected && holder.answered &&
        NetTimeDiff(f.now, holder.heardTime) <= int32_t(kLinkAlive))
        return Judged(JOIN_WELCOME_AGAIN);
    // The member starts over: it left, lost its link or opened again.
    return Judged(JOIN_HOLDER_STARTS_OVER, true);
}

// ---------------------------------------------------------------- who gives way

int32_t GiveWayRank(const TQZJoinRecord& r, int32_t machineJoiners, uint32_t now)
{
    const bool waits = r.Pending();
    // Plainly no honest client: it answered, but not as one does.
    const bool plain = (waits && r.welcomeAcknowledged) || r.QuietSinceHandshake(now, kJoinQuietGiveWay);
    const bool silent = r.SilentSinceHandshake(now);
    const bool crowded = r.answered && !r.Proven() && machineJoiners > kJoinersPerMachine;
    if (!waits && !plain && !silent && !crowded) return -1;
    return plain ? 2 : (waits || silent) ? 1 : 0;
}

TQZRoom ChooseRoom(const std::vector<TQZRoomCandidate>& peers, int32_t joins, uint32_t now)
{
    // Joiners not yet players, by machine.
    std::unordered_map<std::string, int32_t> joiners;
    for (const auto& p : peers)
        if (p.record.connected && !p.record.Proven()) ++joiners[p.machine];
    // The one to give way among the pending joins, and among all joiners:
    // the greatest key of rank, its machine's joiners, its address's joins
    // and the time since it was heard; the first of equals.
    using TKey = std::tuple<int32_t, int32_t, int32_t, int32_t>;
    struct TChoice {
        int32_t index = -1;
        TKey key{};
        void Offer(size_t i, const TKey& k)
        {
            if (index >= 0 && k <= key) return;
            index = int32_t(i);
            key = k;
        }
    } pendingChoice, anyChoice;
    int32_t pending = 0;
    for (size_t i = 0; i < peers.size(); ++i) {
        const TQZRoomCandidate& p = peers[i];
        const int32_t machine = joiners[p.machine];
        const int32_t rank = GiveWayRank(p.record, machine, now);
        if (rank < 0) continue;
        const bool waits = p.record.Pending();
        pending += waits ? 1 : 0;
        // A pending join is sheltered a while, unless its address asked more
        // than the newcomer's.
        const bool sheltered = NetTimeDiff(now, p.record.acceptTime) < int32_t(kPendingShelter);
        if (waits && rank < 2 && p.asked <= joins && sheltered) continue;
        const TKey key{rank, machine, p.asked, NetTimeDiff(now, p.record.heardTime)};
        if (waits) pendingChoice.Offer(i, key);
        anyChoice.Offer(i, key);
    }
    const bool pendingFull = pending >= kPendingJoinsMax;
    if (!pendingFull) {
        if (int32_t(peers.size()) < kPeersMax) return {TQZRoom::ROOM, 0};
        if (const int32_t idlest = ChooseIdlest(peers, now); idlest >= 0) return {TQZRoom::RELEASE, size_t(idlest)};
    }
    const int32_t giveWay = pendingFull ? pendingChoice.index : anyChoice.index;
    if (giveWay < 0) return {TQZRoom::NONE, 0};
    return {TQZRoom::GIVE_WAY, size_t(giveWay)};
}

int32_t ChooseIdlest(const std::vector<TQZRoomCandidate>& peers, uint32_t now)
{
    int32_t idlest = -1, idlestSpared = -1, spared = 0;
    auto idler = [&](int32_t than, size_t i) {
        return than < 0 || NetTimeDiff(now, peers[i].lastReceive) > NetTimeDiff(now, peers[size_t(than)].lastReceive);
    };
    for (size_t i = 0; i < peers.size(); ++i) {
        const TQZRoomCandidate& p = peers[i];
        if (p.record.connected) continue;
        // A player's peer lost without a goodbye holds the salt its return is
        // proven by: freed within the party's grace, the member could not
        // take its place back.
        if (p.record.Proven() && !p.record.saidGoodbye &&
            NetTimeDiff(now, p.lastReceive) < int32_t(kPeerTimeout + kPartyDisconnectRemoval)) {
            ++spared;
            if (idler(idlestSpared, i)) idlestSpared = int32_t(i);
            continue;
        }
        if (idler(idlest, i)) idlest = int32_t(i);
    }
    if (idlest < 0 && spared > kLostPlayersKept) return idlestSpared;
    return idlest;
}

// ---------------------------------------------------------------- who is dropped

TQZDropVerdict JudgeJoiner(const TQZJoinRecord& r, uint32_t now)
{
    if (r.Pending() && NetTimeDiff(now, r.acceptTime) > int32_t(kWelcomeAnswerTime)) return DROP_UNANSWERED;
    if (r.HalfAnswered(now)) return DROP_HALF_ANSWERED;
    if (r.QuietSinceHandshake(now, kJoinQuiet)) return DROP_QUIET;
    return DROP_NONE;
}

std::string DropReason(TQZDropVerdict verdict)
{
    switch (verdict) {
    case DROP_UNANSWERED: return "the welcome was never answered";
    case DROP_HALF_ANSWERED: return "it acknowledged the welcome without a keep-alive";
    case DROP_QUIET: return "its link went quiet after its handshake";
    case DROP_NONE: break;
    }
    return std::string();
}
