/*
 * Tests the core framework: owned-object lists, numbered singletons, the frame pump with its
 * main-thread queue, and the helpers for rectangles, colours, numbers and random draws. Tests that
 * need a running framework use FrameworkFixture, which starts it before each body and stops it
 * after; the plain tests either need none or start and stop it themselves. Tracked objects report
 * their destruction through the shared freedLog pointer, which every test that sets it clears
 * again before its local vector goes away.
 */
#include "qz7core.h"
#include "qz7events.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Null means destructions go unrecorded; it is set only while a test's local log is alive, so no
// Tracked freed later writes into a finished vector.
std::vector<int>* freedLog = nullptr;

class Tracked : public TQZClass {
public:
    explicit Tracked(int id) : id_(id) {}
    ~Tracked() override
    {
        if (freedLog) freedLog->push_back(id_);
    }
    int id_;
};

class FrameworkFixture : public ::testing::Test {
protected:
    void SetUp() override { FrameworkStart("Test"); }
    void TearDown() override
    {
        FrameworkStop();
        // Cleared after the stop, so anything freed during FrameworkStop can still log.
        freedLog = nullptr;
    }
};

TEST(TQZClassTest, FreesOwnedLastAddedFirstAndRemovedSurvives)
{
    std::vector<int> log;
    freedLog = &log;
    auto removed = std::make_unique<Tracked>(2);
    {
        TQZClass owner;
        owner.AddOwned(std::make_unique<Tracked>(1));
        owner.AddOwned(removed.get());
        owner.AddOwned(std::make_unique<Tracked>(3));
        owner.AddOwned(std::make_unique<Tracked>(4));
        ASSERT_TRUE(owner.RemoveOwned(removed.get()));
        // The last one takes the removed one's place.
        EXPECT_EQ(static_cast<Tracked*>(owner.OwnedAt(1))->id_, 4);
        EXPECT_FALSE(owner.RemoveOwned(removed.get()));
    }
    // Removing id 2 from index 1 moved the last entry, 4, into its place, giving 1, 4, 3; the
    // owner frees from the back, so the log reads 3, 4, 1.
    EXPECT_EQ(log, (std::vector<int>{3, 4, 1}));
    removed.reset();
    EXPECT_EQ(log.back(), 2);
    freedLog = nullptr;
}

// Initialise asks the table for its own slot while being set up; the test expects that call to
// return the object being initialised and not build a second one.
struct SelfAsking : TQZClassSingleton {
    static inline int initialised = 0;
    static inline TQZClassSingleton* seen = nullptr;
    void Initialise() override
    {
        ++initialised;
        seen = GetInstance<SelfAsking>(1);
    }
};

TEST(SingletonTest, NothingBeforeStart)
{
    ASSERT_FALSE(FrameworkStarted());
    EXPECT_EQ(GetInstance<SelfAsking>(1), nullptr);
    EXPECT_FALSE(SingletonExists(1));
}

TEST_F(FrameworkFixture, InitialiseAskingForItsOwnSlotGetsItself)
{
    SelfAsking::initialised = 0;
    SelfAsking* s = GetInstance<SelfAsking>(1);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(SelfAsking::seen, s);
    EXPECT_EQ(SelfAsking::initialised, 1);
    EXPECT_EQ(GetInstance<SelfAsking>(1), s);
    EXPECT_EQ(GetInstance<SelfAsking>(12), nullptr);
}

struct Plain : TQZClassSingleton {
    int initialised = 0;
    void Initialise() override { ++initialised; }
};

TEST_F(FrameworkFixture, DirectlyCreatedSingletonInitialisesOutsideTheTable)
{
    auto s = CreateSingleton<Plain>();
    EXPECT_EQ(s->initialised, 1);
    EXPECT_FALSE(SingletonExists(3));
}

TEST_F(FrameworkFixture, FrameCounterWrapsToTwo)
{
    PumpFrame();
    EXPECT_EQ(FrameCounter(), 1);
    // After the largest int32_t value the next pump is expected to give 2, neither zero nor a
    // negative count.
    SetFrameCounter(2147483647);
    PumpFrame();
    EXPECT_EQ(FrameCounter(), 2);
}

TEST_F(FrameworkFixture, PumpRunsQueuedWorkAndLeavesStateWorking)
{
    int ran = 0;
    // The outer task runs on the first pump and queues the inner one, which adds 10 only on the
    // second pump, so ran goes 1 then 11.
    QueueForMainThread([&] {
        ++ran;
        // Queued while draining: waits for the next pump.
        QueueForMainThread([&] { ran += 10; });
    });
    // The unary plus turns the capture-free lambda into a plain function pointer. The manager is
    // in the waiting state while the frame event runs and back to working once PumpFrame returns.
    AddHandler(QZEVENT_FRAME, +[](void*) -> int32_t {
        EXPECT_EQ(EventManager()->State(), QZAPPSTATE_WAIT_WINDOWS);
        return 0;
    }, QZHANDLER_PERSISTENT);
    PumpFrame();
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(EventManager()->State(), QZAPPSTATE_WORKING);
    PumpFrame();
    EXPECT_EQ(ran, 11);
}

TEST(FrameworkStopTest, StopTwiceDoesNothingTheSecondTime)
{
    std::vector<int> log;
    freedLog = &log;
    FrameworkStart("Test");
    // The first stop empties the auto-free list, so the second finds nothing and the log keeps one
    // entry.
    AddAutoFree(new Tracked(7));
    FrameworkStop();
    EXPECT_EQ(log, std::vector<int>{7});
    FrameworkStop();
    EXPECT_EQ(log, std::vector<int>{7});
    EXPECT_EQ(GetInstance<SelfAsking>(1), nullptr);
    freedLog = nullptr;
}

struct RectCase {
    int x, y, w, h;
    TQZRect expected;
};

TEST(ValueHelpersTest, CentredRectPutsTheOddPixelRightAndBelow)
{
    // Left is the centre minus half the size rounded down: width 5 gives 10 - 2 = 8 and right 8 +
    // 5 = 13, so the odd pixel goes right; width 4 gives 8 to 12.
    const RectCase cases[] = {
        {10, 10, 5, 5, {8, 8, 13, 13}},
        {10, 10, 4, 4, {8, 8, 12, 12}},
        {0, 0, 1, 0, {0, 0, 1, 0}},
    };
    for (const auto& c : cases) EXPECT_EQ(CentredRect(c.x, c.y, c.w, c.h), c.expected);
}

TEST(ValueHelpersTest, ClampAndRandom)
{
    EXPECT_EQ(ClampInt(0, 7, 5), 5);
    EXPECT_EQ(ClampInt(0, -3, 5), 0);
    SeedRandom(42);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(RandomBetween(3, 3), 3);
    for (int i = 0; i < 1000; ++i) {
        int v = RandomBetween(-2, 2);
        EXPECT_GE(v, -2);
        EXPECT_LE(v, 2);
    }
}

TEST(ValueHelpersTest, RectanglesAndConversions)
{
    TQZRect out{1, 1, 1, 1};
    // Rectangles leave out their right and bottom edges, so sharing the line x = 10 is no overlap,
    // and a failed intersection zeroes out.
    EXPECT_FALSE(IntersectRects({0, 0, 10, 10}, {10, 0, 20, 10}, out));
    EXPECT_EQ(out, (TQZRect{0, 0, 0, 0}));
    EXPECT_TRUE(IntersectRects({0, 0, 10, 10}, {5, 5, 20, 20}, out));
    EXPECT_EQ(out, (TQZRect{5, 5, 10, 10}));
    TQZRect self{0, 0, 10, 10};
    EXPECT_TRUE(IntersectRects(self, {5, 5, 20, 20}, self));  // out may alias an input
    EXPECT_EQ(self, (TQZRect{5, 5, 10, 10}));
    EXPECT_TRUE(PointInRect({0, 0}, {0, 0, 1, 1}));
    EXPECT_FALSE(PointInRect({1, 0}, {0, 0, 1, 1}));
    EXPECT_EQ(PointFToPoint({1.5f, -1.4f}), (TQZPoint{2, -1}));
    EXPECT_EQ(MakeColour(0x80, 1, 2, 3), 0x80010203u);
    EXPECT_EQ(PackColourBytes(1, 2, 3, 4), 0x04030201u);
    EXPECT_EQ(SingleToString(1.25f, 2), "1.25");
    // A trailing non-digit spoils the whole number, giving 0 rather than 12.
    EXPECT_EQ(StringToInt("12a"), 0);
    EXPECT_EQ(StringToInt("-12"), -12);
}

// A scene may place a widget at either end of the 32-bit range: moving it
// holds the coordinate there instead of wrapping to the other end.
TEST(ValueHelpersTest, MovedRectanglesStopAtTheEndsOfTheRange)
{
    struct MoveCase {
        TQZRect rect;
        TQZPoint by;
        TQZRect expected;
    };
    const MoveCase cases[] = {
        {{1, 2, 3, 4}, {10, -10}, {11, -8, 13, -6}},
        {{INT32_MAX - 1, 0, INT32_MAX, 5}, {1, 0}, {INT32_MAX, 0, INT32_MAX, 5}},
        {{INT32_MAX - 1, 0, INT32_MAX, 5}, {2, 0}, {INT32_MAX, 0, INT32_MAX, 5}},
        {{0, INT32_MAX, 0, INT32_MAX}, {0, INT32_MAX}, {0, INT32_MAX, 0, INT32_MAX}},
        {{INT32_MIN + 1, INT32_MIN, 0, 0}, {-1, -1}, {INT32_MIN, INT32_MIN, -1, -1}},
        {{INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN}, {INT32_MIN, -1}, {INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN}},
        {{INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX}, {INT32_MIN, INT32_MIN}, {-1, -1, -1, -1}},
    };
    // Each coordinate is added and saturated: INT32_MAX - 1 moved by 2 holds at INT32_MAX, while
    // INT32_MAX moved by INT32_MIN gives -1 because that sum fits.
    for (const MoveCase& c : cases) EXPECT_EQ(OffsetRectBy(c.rect, c.by), c.expected);
    EXPECT_EQ(AdjustRect({0, 0, INT32_MAX, 10}, -1, 0, 1, INT32_MAX), (TQZRect{-1, 0, INT32_MAX, INT32_MAX}));
}

struct Counter {
    int hits = 0;
    int32_t Hit(void*) { return ++hits; }
};

TEST(MethodTest, EqualOnlyForSameMethodAndObject)
{
    Counter a, b;
    // Equality compares both the member function and the object; SameMethod compares the member
    // function alone.
    auto ma = MakeMethod<&Counter::Hit>(&a);
    auto mb = MakeMethod<&Counter::Hit>(&b);
    EXPECT_FALSE(ma == mb);
    EXPECT_TRUE(ma.SameMethod(mb));
    EXPECT_TRUE(ma == MakeMethod<&Counter::Hit>(&a));
    ma(nullptr);
    EXPECT_EQ(a.hits, 1);
    EXPECT_EQ(b.hits, 0);
}

}  // namespace

namespace {

TEST(ValueHelpersTest, RandomBetweenCoversRangesWiderThanInt32)
{
    SeedRandom(7);
    bool negative = false, positive = false;
    for (int i = 0; i < 200; ++i) {
        // The span from INT32_MIN to INT32_MAX has 2^32 values, more than int32_t holds; 200 draws
        // with seed 7 must still reach both signs.
        int32_t v = RandomBetween(INT32_MIN, INT32_MAX);
        negative |= v < 0;
        positive |= v > 0;
        int32_t w = RandomBetween(-5, INT32_MAX);
        EXPECT_GE(w, -5);
    }
    EXPECT_TRUE(negative);
    EXPECT_TRUE(positive);
}

}  // namespace

TEST(ApplicationIdentity, OnlyTheEditorsNameMakesTheEditor)
{
    FrameworkStart("Vantorel Qar");
    EXPECT_FALSE(EditorVariant());
    FrameworkStop();
    FrameworkStart(QZ_EDITOR_IDENTITY);
    EXPECT_TRUE(EditorVariant());
    FrameworkStop();
    EXPECT_FALSE(EditorVariant());
}
