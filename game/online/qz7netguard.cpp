/*
 * Holds the host's defences: a token bucket for rates, a per-address ledger of joins, wrong salts
 * and shut-outs, one byte budget shared by holders with per-holder shares, and a throttle that
 * counts repeated log lines and writes them later. Times come from the wrapping net clock and are
 * compared through NetTimeDiff. The ledger, budget and throttle each lock their own state, while
 * the token bucket and TQZSaltGuesses rely on their owner's lock. The throttle builds lines under
 * its lock and calls the writer after releasing it.
 */
#include "qz7netguard.h"

#include "osRandom.h"

#include <algorithm>

namespace {

// Later than `at` on the wrapping clock.
bool Passed(uint32_t now, uint32_t at, uint32_t span) { return NetTimeDiff(now, at) >= int32_t(span); }

// Half-life of the join count that Entry decays and RecentJoins reads.
constexpr uint32_t kJoinsHalfLife = 10000;

}  // namespace

// The random 32 bits are reinterpreted as signed, so a salt may be negative.
int32_t NewConnectionSalt() { return int32_t(plat::os::SystemRandom32()); }

// ---------------------------------------------------------------- tokens

void TQZTokenBucket::Refill(uint32_t now)
{
    // Adds one token per whole period passed. Example: refill 2000, tokens 0, refilled_ 1000, now
    // 4500: one period gives one token and refilled_ 3000, keeping the leftover 1500.
    if (!Passed(now, refilled_, refill_)) return;
    const uint32_t periods = uint32_t(NetTimeDiff(now, refilled_)) / refill_;
    tokens_ = int32_t(std::min<uint32_t>(uint32_t(burst_), uint32_t(tokens_) + periods));
    // A full bucket restarts its period at now, so time spent full earns nothing.
    refilled_ = tokens_ == burst_ ? now : refilled_ + periods * refill_;
}

// Refill runs first so the count reflects now; an empty bucket refuses without going negative.
bool TQZTokenBucket::Take(uint32_t now)
{
    Refill(now);
    if (tokens_ <= 0) return false;
    --tokens_;
    return true;
}

// ---------------------------------------------------------------- ledger

TQZJoinLedger::TEntry& TQZJoinLedger::Entry(const std::string& address, uint32_t now)
{
    // Caller holds lock_. Finds or creates the entry, evicting one when full, then marks it seen
    // and decays its join count.
    auto it = entries_.find(address);
    if (it == entries_.end()) {
        if (entries_.size() >= kLedgerAddresses) {
            // Make room with the address heard from longest ago, sparing the
            // ones shut out while any other can go.
            auto victim = entries_.end();
            // Unblocked entries are preferred over blocked ones; within the same class the oldest
            // seen wins.
            for (auto e = entries_.begin(); e != entries_.end(); ++e) {
                const bool shut = NetTimeDiff(e->second.blockedUntil, now) > 0;
                const bool victimShut = victim != entries_.end() && NetTimeDiff(victim->second.blockedUntil, now) > 0;
                if (victim == entries_.end() || (victimShut && !shut) ||
                    (victimShut == shut && NetTimeDiff(victim->second.seen, e->second.seen) > 0))
                    victim = e;
            }
            entries_.erase(victim);
        }
        it = entries_.emplace(address, TEntry(now)).first;
    }
    TEntry& e = it->second;
    e.seen = now;
    // One halving per elapsed half-life, capped at 32. Example: joins 8, joinsHalved 0, now 25000:
    // two halvings give 2 and joinsHalved 20000.
    for (int i = 0; i < 32 && e.joins > 0 && Passed(now, e.joinsHalved, kJoinsHalfLife); ++i) {
        e.joins /= 2;
        e.joinsHalved += kJoinsHalfLife;
    }
    // An empty count, or one still behind after the cap, restarts its clock at now.
    if (e.joins == 0 || Passed(now, e.joinsHalved, kJoinsHalfLife)) e.joinsHalved = now;
    return e;
}

bool TQZJoinLedger::Blocked(const std::string& address, uint32_t now)
{
    TQZLock guard(lock_);
    auto it = entries_.find(address);
    return it != entries_.end() && NetTimeDiff(it->second.blockedUntil, now) > 0;
}

bool TQZJoinLedger::TakeJoin(const std::string& address, uint32_t now)
{
    // Every attempt is counted in joins, refused or not.
    TQZLock guard(lock_);
    TEntry& e = Entry(address, now);
    ++e.joins;
    return e.joinTokens.Take(now);
}

bool TQZJoinLedger::GuessSalt(const std::string& address, uint32_t now)
{
    TQZLock guard(lock_);
    TEntry& e = Entry(address, now);
    // The eighth guess in a window returns false, so guesses 1 to 7 pass.
    if (e.guesses == 0 || Passed(now, e.guessStart, kSaltGuessWindow)) {
        e.guesses = 0;
        e.guessStart = now;
    }
    return ++e.guesses < kSaltGuessesMax;
}

bool TQZJoinLedger::GuessesSpent(const std::string& address, uint32_t now)
{
    // Unknown addresses have spent nothing; a spent count lapses when its 60 s window ends, even
    // without a new guess.
    TQZLock guard(lock_);
    auto it = entries_.find(address);
    return it != entries_.end() && it->second.guesses >= kSaltGuessesMax &&
           !Passed(now, it->second.guessStart, kSaltGuessWindow);
}

void TQZJoinLedger::Unanswered(const std::string& address, uint32_t now)
{
    TQZLock guard(lock_);
    // Spans double from 10 s: strikes 0, 1, 2, 3 give 10, 20, 40, 80 s; the shift caps at 3.
    TEntry& e = Entry(address, now);
    // Strikes are forgotten after a long quiet spell.
    if (e.strikes > 0 && Passed(now, e.blockedUntil, 2 * kUnansweredBlockMax)) e.strikes = 0;
    const int32_t shift = std::min(e.strikes, 3);
    ++e.strikes;
    const uint32_t span = std::min(kUnansweredBlock << shift, kUnansweredBlockMax);
    // A block only lengthens; a later blockedUntil is kept.
    if (NetTimeDiff(now + span, e.blockedUntil) > 0) e.blockedUntil = now + span;
}

int32_t TQZJoinLedger::RecentJoins(const std::string& address, uint32_t now)
{
    TQZLock guard(lock_);
    // The presence check keeps a query from creating an entry; Entry then applies decay up to now.
    auto it = entries_.find(address);
    if (it == entries_.end()) return 0;
    return Entry(address, now).joins;
}

size_t TQZJoinLedger::Size()
{
    TQZLock guard(lock_);
    return entries_.size();
}

bool TQZSaltGuesses::Guess(uint32_t now)
{
    if (count_ == 0 || Passed(now, start_, kSaltGuessWindow)) {
        count_ = 0;
        start_ = now;
    }
    return ++count_ < kSaltGuessesMax;
}

bool TQZSaltGuesses::Spent(uint32_t now) const
{
    return count_ >= kSaltGuessesMax && !Passed(now, start_, kSaltGuessWindow);
}

// ---------------------------------------------------------------- budget

bool TQZCacheBudget::Charge(const void* holder, int64_t bytes)
{
    // Zero or negative amounts succeed without touching the map.
    if (bytes <= 0) return true;
    TQZLock guard(lock_);
    if (inUse_ + bytes > limit_) return false;
    // operator[] inserts a zero share for a new holder; a refused first charge erases it again.
    int64_t& held = held_[holder];
    if (held + bytes > perHolder_) {
        if (held == 0) held_.erase(holder);
        return false;
    }
    inUse_ += bytes;
    peak_ = std::max(peak_, inUse_);
    held += bytes;
    return true;
}

void TQZCacheBudget::Release(const void* holder, int64_t bytes)
{
    if (bytes <= 0) return;
    TQZLock guard(lock_);
    auto it = held_.find(holder);
    if (it == held_.end()) return;
    // Never releases more than the holder holds; an emptied holder leaves the map.
    const int64_t taken = std::min(bytes, it->second);
    inUse_ -= taken;
    it->second -= taken;
    if (it->second == 0) held_.erase(it);
}

int64_t TQZCacheBudget::InUse()
{
    TQZLock guard(lock_);
    return inUse_;
}

int64_t TQZCacheBudget::Peak()
{
    TQZLock guard(lock_);
    return peak_;
}

int64_t TQZCacheBudget::Held(const void* holder)
{
    TQZLock guard(lock_);
    auto it = held_.find(holder);
    return it == held_.end() ? 0 : it->second;
}

const void* TQZCacheBudget::Largest()
{
    TQZLock guard(lock_);
    const void* largest = nullptr;
    // Starting at 0 gives nullptr when nothing is held; ties go to the first holder met, in the
    // unordered map's order.
    int64_t most = 0;
    for (const auto& [holder, bytes] : held_) {
        if (bytes > most) {
            most = bytes;
            largest = holder;
        }
    }
    return largest;
}

// ---------------------------------------------------------------- throttle

std::string TQZLogThrottle::Counted(const std::string& line, int64_t held, bool others)
{
    // Held 3 without others gives "line (and 3 more like it)".
    if (held <= 0) return line;
    return line + " (and " + std::to_string(held) + (others ? " more from other sources)" : " more like it)");
}

bool TQZLogThrottle::MayWrite(uint32_t now)
{
    // Caller holds lock_. If over two periods passed, the previous period held nothing, so
    // heldBefore_ is 0.
    if (Passed(now, second_, kThrottlePeriod)) {
        heldBefore_ = Passed(now, second_, 2 * kThrottlePeriod) ? 0 : held_;
        held_ = 0;
        written_ = 0;
        second_ = now;
    }
    const bool flood = held_ >= kThrottleFlood || heldBefore_ >= kThrottleFlood;
    return !flood || written_ < kThrottleLines;
}

void TQZLogThrottle::Repeated(const std::string& kind, const std::string& source, const std::string& line, uint32_t now,
                              const TWrite& write)
{
    std::string out;
    {
        TQZLock guard(lock_);
        auto it = entries_.find({kind, source});
        if (it == entries_.end()) {
            // The kind's one source, or the entry of all the others.
            auto mine = entries_.lower_bound({kind, std::string()});
            const bool taken = mine != entries_.end() && mine->first.first == kind;
            // When another source already owns the kind, the line goes to the shared entry keyed
            // by two empty strings.
            const auto key = taken ? std::make_pair(std::string(), std::string()) : std::make_pair(kind, source);
            it = entries_.try_emplace(key, TEntry{now, 0, line, false}).first;
        }
        TEntry& e = it->second;
        // Otherwise the line is counted and kept as the entry's last.
        const bool due = !e.told || Passed(now, e.start, kThrottlePeriod);
        if (due && MayWrite(now)) {
            // The first, or the first of a new period with the count of the last.
            out = Counted(line, e.held, it->first.first.empty());
            // Writing restarts the entry's period with a zero count.
            e = TEntry{now, 0, line, true};
            ++written_;
        } else {
            ++e.held;
            e.last = line;
            ++held_;
        }
    }
    if (!out.empty()) write(out);
}

void TQZLogThrottle::Flush(uint32_t now, const TWrite& write)
{
    std::vector<std::string> out;
    {
        TQZLock guard(lock_);
        // An entry quiet for a whole period is over: its count is told and it
        // goes (a flood still going tells its count with its next line).
        for (auto it = entries_.begin(); it != entries_.end();) {
            if (!Passed(now, it->second.start, 2 * kThrottlePeriod)) {
                ++it;
                continue;
            }
            if (it->second.held > 0) {
                // Reaching the per-second limit ends the walk; remaining entries wait for a later
                // Flush.
                if (!MayWrite(now)) break;
                out.push_back(Counted(it->second.last, it->second.held, it->first.first.empty()));
                ++written_;
            }
            // Entries holding nothing go without a line.
            it = entries_.erase(it);
        }
    }
    for (const auto& l : out) write(l);
}

size_t TQZLogThrottle::Entries()
{
    TQZLock guard(lock_);
    return entries_.size();
}
