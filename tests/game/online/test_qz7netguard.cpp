// The guards' thresholds at and beside their edges, on injected times: wrong
// salts per identity and per address, join tokens per address, the doubling
// shut-out of an address that leaves its welcome unanswered, rate buckets,
// and where a join's salt comes from.
#include "qz7netguard.h"

#include "qz7core.h"

#include <gtest/gtest.h>

#include <set>

namespace {

constexpr uint32_t kT0 = 5000;

TEST(NetGuard, TheEighthWrongSaltSpendsTheGuessesForTheWindow)
{
    // Per identity (a member's own count) and per address (the ledger).
    TQZSaltGuesses identity;
    TQZJoinLedger ledger;
    const std::string from = "m:1";
    for (int32_t n = 1; n < kSaltGuessesMax; ++n) {
        EXPECT_TRUE(identity.Guess(kT0 + uint32_t(n))) << n;
        EXPECT_TRUE(ledger.GuessSalt(from, kT0 + uint32_t(n))) << n;
        EXPECT_FALSE(identity.Spent(kT0 + uint32_t(n))) << n;
        EXPECT_FALSE(ledger.GuessesSpent(from, kT0 + uint32_t(n))) << n;
    }
    EXPECT_FALSE(identity.Guess(kT0 + 100));
    EXPECT_FALSE(ledger.GuessSalt(from, kT0 + 100));
    EXPECT_FALSE(ledger.GuessesSpent("m:2", kT0 + 100)) << "another address has its own";
    // The window runs from the first guess.
    const uint32_t last = kT0 + 1 + kSaltGuessWindow - 1;
    EXPECT_TRUE(identity.Spent(last));
    EXPECT_TRUE(ledger.GuessesSpent(from, last));
    EXPECT_FALSE(identity.Spent(last + 1));
    EXPECT_FALSE(ledger.GuessesSpent(from, last + 1));
    EXPECT_TRUE(identity.Guess(last + 1)) << "a new window";
    EXPECT_TRUE(ledger.GuessSalt(from, last + 1));
}

TEST(NetGuard, AnAddressJoinsTwiceAtOnceThenOnceEveryRefill)
{
    TQZJoinLedger ledger;
    const std::string a = "a:1";
    EXPECT_TRUE(ledger.TakeJoin(a, kT0));
    EXPECT_TRUE(ledger.TakeJoin(a, kT0));
    EXPECT_FALSE(ledger.TakeJoin(a, kT0));
    EXPECT_TRUE(ledger.TakeJoin("b:1", kT0)) << "per address";
    EXPECT_FALSE(ledger.TakeJoin(a, kT0 + kJoinRefill - 1));
    EXPECT_TRUE(ledger.TakeJoin(a, kT0 + kJoinRefill));
    EXPECT_FALSE(ledger.TakeJoin(a, kT0 + kJoinRefill));
    // A long quiet spell fills the bucket to its burst, no more.
    const uint32_t later = kT0 + 20 * kJoinRefill;
    for (int32_t n = 0; n < kJoinBurst; ++n) EXPECT_TRUE(ledger.TakeJoin(a, later)) << n;
    EXPECT_FALSE(ledger.TakeJoin(a, later));
}

TEST(NetGuard, AnUnansweredWelcomeShutsTheAddressOutTwiceAsLongEachTime)
{
    TQZJoinLedger ledger;
    const std::string a = "a:1";
    const uint32_t spans[] = {kUnansweredBlock, 2 * kUnansweredBlock, 4 * kUnansweredBlock, kUnansweredBlockMax,
                              kUnansweredBlockMax};
    ASSERT_EQ(8 * kUnansweredBlock, kUnansweredBlockMax);
    uint32_t now = kT0;
    EXPECT_FALSE(ledger.Blocked(a, now));
    for (uint32_t span : spans) {
        ledger.Unanswered(a, now);
        EXPECT_TRUE(ledger.Blocked(a, now)) << span;
        EXPECT_TRUE(ledger.Blocked(a, now + span - 1)) << span;
        EXPECT_FALSE(ledger.Blocked(a, now + span)) << span;
        EXPECT_FALSE(ledger.Blocked("b:1", now)) << "per address";
        now += span;
    }
    // After a long quiet spell the strikes are forgotten.
    now += 2 * kUnansweredBlockMax;
    ledger.Unanswered(a, now);
    EXPECT_TRUE(ledger.Blocked(a, now + kUnansweredBlock - 1));
    EXPECT_FALSE(ledger.Blocked(a, now + kUnansweredBlock));
}

TEST(NetGuard, ATokenBucketRefillsOneAPeriodUpToItsBurst)
{
    TQZTokenBucket bucket(3, 100, kT0);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(bucket.Take(kT0)) << i;
    EXPECT_FALSE(bucket.Take(kT0 + 99));
    EXPECT_TRUE(bucket.Take(kT0 + 100));
    EXPECT_FALSE(bucket.Take(kT0 + 199));
    // Two periods and a half: two tokens, the half kept for the next.
    EXPECT_TRUE(bucket.Take(kT0 + 350));
    EXPECT_TRUE(bucket.Take(kT0 + 350));
    EXPECT_FALSE(bucket.Take(kT0 + 399));
    EXPECT_TRUE(bucket.Take(kT0 + 400));
    // The clock wraps.
    TQZTokenBucket wrapping(1, 100, 0xFFFFFFF0u);
    EXPECT_TRUE(wrapping.Take(0xFFFFFFF0u));
    EXPECT_FALSE(wrapping.Take(0x0000000Fu));
    EXPECT_TRUE(wrapping.Take(0x00000054u));
}

TEST(NetGuard, SaltsComeNeitherFromTheGamesSeededGeneratorNorTheClock)
{
    // Salts drawn between two runs of the game's generator from the same
    // seed neither repeat nor take from it.
    std::set<int32_t> salts;
    std::vector<int32_t> game[2];
    for (auto& draws : game) {
        SeedRandom(77);
        for (int i = 0; i < 64; ++i) {
            salts.insert(NewConnectionSalt());
            draws.push_back(RandomBetween(0, 1 << 30));
        }
    }
    EXPECT_EQ(game[0], game[1]);
    EXPECT_EQ(salts.size(), 128u) << "128 salts in the same few microseconds, all different";
}

}  // namespace
