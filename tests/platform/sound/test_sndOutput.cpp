/*
 * Tests the sound output layer with SDL's dummy driver. The areas covered are opening the library,
 * numbering devices, loading samples with a playback limit, handing out and playing channels, and
 * letting an idle device rest. The fixture opens the library and the default device in SetUp and
 * closes the library in TearDown, so the library, device, samples and channels are process-wide
 * state that each fixture test builds again. RestTest drives the rest logic with a fake
 * millisecond time passed to RestWhenQuiet. It counts the threads listed under /proc/self/task to
 * see whether the mixer's thread is running.
 */
#include "sndOutput.h"
#include "testutil.h"
#include "wavutil.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace snd = plat::sound;

namespace {

// SDL's dummy driver plays in real time without a sound card, so playbacks
// really run; the test sounds last long enough never to end during a test.
class SoundTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The driver member is built before SetUp runs, so SDL_AUDIODRIVER already names the dummy
        // driver when the library opens here.
        ASSERT_TRUE(snd::OpenLibrary());
        // -1 asks for the default device, which CurrentDevice then reports as device 1.
        ASSERT_TRUE(snd::InitDevice(-1, 44100));
        // The wave is written only after both asserts pass, because a failed ASSERT_TRUE returns
        // from SetUp.
        vqtest::WriteFile(dir.File("long.wav"), vqtest::MakeWav(20.0));
    }
    void TearDown() override { snd::CloseLibrary(); }

    vqtest::ScopedEnv driver{"SDL_AUDIODRIVER", "dummy"};
    vqtest::TempDir dir;
};

// This is a plain TEST rather than the fixture. With a driver name SDL cannot find, OpenLibrary
// fails, and every later call must fail or return the 0 handle instead of using a library that is
// not open.
TEST(SoundMissing, NoDeviceMeansNoLibraryAndEveryCallFails)
{
    vqtest::ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
    EXPECT_FALSE(snd::OpenLibrary());
    EXPECT_FALSE(snd::LibraryOpen());
    std::string name;
    // Even device 0, the silent entry, is refused while the library is closed.
    EXPECT_FALSE(snd::GetDeviceName(0, name));
    EXPECT_FALSE(snd::InitDevice(-1, 44100));
    // A handle of 0 means failure, both for samples and for channels.
    EXPECT_EQ(snd::LoadSample("/nonexistent.wav", 1, 0), 0u);
    EXPECT_EQ(snd::GetSampleChannel(1), 0u);
    EXPECT_FALSE(snd::PlayChannel(1, true));
}

TEST_F(SoundTest, DevicesAreNumberedFromNoSound)
{
    std::string name;
    // Index 0 is the silent entry and 1 is the system default, so the driver's own outputs start
    // at 2. The dummy driver lists one output, so 3 is past the end.
    ASSERT_TRUE(snd::GetDeviceName(0, name));
    EXPECT_EQ(name, "No sound");
    ASSERT_TRUE(snd::GetDeviceName(1, name));
    EXPECT_EQ(name, "Default");
    EXPECT_TRUE(snd::GetDeviceName(2, name)) << "the dummy driver lists one output";
    EXPECT_FALSE(snd::GetDeviceName(3, name));
    EXPECT_EQ(snd::CurrentDevice(), 1) << "the default device is reported as device 1";
    // Only one device may be open at a time, and SetUp's device is still open.
    EXPECT_FALSE(snd::InitDevice(-1, 44100)) << "already open";
}

TEST_F(SoundTest, PlaybackLimitWithTakeoverOfTheFurthestAlong)
{
    // The limit is 2, with kSampleOverPosition. Once both places are taken, a new channel takes
    // over the playback that is furthest along.
    snd::SampleHandle s = snd::LoadSample(dir.File("long.wav"), 2, snd::kSampleOverPosition);
    ASSERT_NE(s, 0u);
    snd::ChannelHandle a = snd::GetSampleChannel(s);
    ASSERT_TRUE(snd::PlayChannel(a, true));
    snd::ChannelHandle b = snd::GetSampleChannel(s);
    ASSERT_TRUE(snd::PlayChannel(b, true));
    EXPECT_EQ(snd::SamplePlaybacks(s), 2);
    // This third request is over the limit of 2. Instead of refusing, it takes over a, which
    // started first. The handle of a becomes invalid, so stopping it fails.
    snd::ChannelHandle c = snd::GetSampleChannel(s);
    ASSERT_NE(c, 0u);
    EXPECT_FALSE(snd::ChannelValid(a)) << "the oldest playback was taken over";
    EXPECT_FALSE(snd::StopChannel(a));
    ASSERT_TRUE(snd::PlayChannel(c, true));
    EXPECT_TRUE(snd::ChannelPlaying(b));
    EXPECT_TRUE(snd::ChannelPlaying(c));
    // The count is still 2, because c replaced a instead of adding a third playback.
    EXPECT_EQ(snd::SamplePlaybacks(s), 2);
}

TEST_F(SoundTest, WithoutTakeoverTheLimitRefuses)
{
    // With flags 0 there is no takeover. At limit 1 with one playback running, GetSampleChannel
    // returns 0 until a stops.
    snd::SampleHandle s = snd::LoadSample(dir.File("long.wav"), 1, 0);
    ASSERT_NE(s, 0u);
    snd::ChannelHandle a = snd::GetSampleChannel(s);
    ASSERT_TRUE(snd::PlayChannel(a, true));
    EXPECT_EQ(snd::GetSampleChannel(s), 0u);
    ASSERT_TRUE(snd::StopChannel(a));
    EXPECT_FALSE(snd::ChannelPlaying(a));
    EXPECT_NE(snd::GetSampleChannel(s), 0u) << "a stopped playback frees its place";
}

TEST_F(SoundTest, ManyPlaybacksGrowTheMixer)
{
    std::vector<snd::ChannelHandle> playing;
    // Forty playbacks of one sample run at once under a limit of 40. Every one must still report
    // playing afterwards, however many mixer channels that needs.
    snd::SampleHandle s = snd::LoadSample(dir.File("long.wav"), 40, 0);
    ASSERT_NE(s, 0u);
    for (int i = 0; i < 40; ++i) {
        snd::ChannelHandle c = snd::GetSampleChannel(s);
        ASSERT_TRUE(snd::PlayChannel(c, true)) << i;
        playing.push_back(c);
    }
    for (snd::ChannelHandle c : playing) EXPECT_TRUE(snd::ChannelPlaying(c));
}

TEST_F(SoundTest, VolumeIsClampedAndLoopKept)
{
    snd::SampleHandle s = snd::LoadSample(dir.File("long.wav"), 1, 0);
    snd::ChannelHandle c = snd::GetSampleChannel(s);
    // The loop setting is given before the volume changes and the play.
    EXPECT_TRUE(snd::SetChannelLoop(c, true));
    // Each pair is the volume set and the volume read back. 0.5 is kept, -1 is clamped to 0, and 3
    // is clamped to 1.
    const float volumes[][2] = {{0.5f, 0.5f}, {-1.0f, 0.0f}, {3.0f, 1.0f}};
    for (auto& v : volumes) {
        EXPECT_TRUE(snd::SetChannelVolume(c, v[0]));
        EXPECT_FLOAT_EQ(snd::ChannelVolume(c), v[1]);
    }
    EXPECT_TRUE(snd::PlayChannel(c, true));
    EXPECT_TRUE(snd::ChannelPlaying(c));
}

TEST_F(SoundTest, BadFilesLoadNothing)
{
    // This is a RIFF/WAVE header followed only by junk, so the load must fail with handle 0.
    vqtest::WriteFile(dir.File("bad.wav"), "RIFF\x10\0\0\0WAVEjunkjunk");
    // A good half-second wave is cut to its first 30 bytes.
    std::string truncated = vqtest::MakeWav(0.5).substr(0, 30);
    vqtest::WriteFile(dir.File("short.wav"), truncated);
    EXPECT_EQ(snd::LoadSample(dir.File("bad.wav"), 1, 0), 0u);
    EXPECT_EQ(snd::LoadSample(dir.File("short.wav"), 1, 0), 0u);
    EXPECT_EQ(snd::LoadSample(dir.File("missing.wav"), 1, 0), 0u);
    // A playback limit of 0 is refused even for a good file.
    EXPECT_EQ(snd::LoadSample(dir.File("long.wav"), 0, 0), 0u) << "a limit below one";
}

TEST_F(SoundTest, FreeingTheDeviceTakesSamplesAndChannels)
{
    snd::SampleHandle s = snd::LoadSample(dir.File("long.wav"), 1, 0);
    snd::ChannelHandle c = snd::GetSampleChannel(s);
    ASSERT_TRUE(snd::PlayChannel(c, true));
    // Freeing the device also frees its samples and channels. Afterwards c is invalid, s cannot be
    // freed again, a second FreeDevice fails, and CurrentDevice reports -1.
    EXPECT_TRUE(snd::FreeDevice());
    EXPECT_FALSE(snd::ChannelValid(c));
    EXPECT_FALSE(snd::FreeSample(s));
    EXPECT_FALSE(snd::FreeDevice());
    EXPECT_EQ(snd::CurrentDevice(), -1);
}

}  // namespace

namespace {

// The threads of this process, as the system sees them (a new thread may
// not have taken its name yet, so they are counted, not named).
int Threads()
{
    int n = 0;
    // Each entry of /proc/self/task is one thread of this process, so counting the entries counts
    // the threads.
    for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task")) ++n;
    return n;
}

// Quiet for kQuietMs (a fake clock: nothing waits) and the device rests.
class RestTest : public SoundTest {
protected:
    void SetUp() override
    {
        SoundTest::SetUp();
        // The limit is 2 with no takeover, and the sample loads while the device is awake.
        sample = snd::LoadSample(dir.File("long.wav"), 2, 0);
        ASSERT_NE(sample, 0u);
        // This count includes the mixer's thread. For example, with awake = 5, MixerThreads gives
        // 5 - 4 = 1 while the thread runs and 4 - 4 = 0 once it has gone.
        awake = Threads();
    }
    // The mixer's thread runs: the process has its awake count of threads.
    int MixerThreads() const { return Threads() - (awake - 1); }
    void RestFrom(uint64_t start)
    {
        // The first call starts the quiet count at start and the second reaches kQuietMs, so the
        // device must be resting after both.
        snd::RestWhenQuiet(start);
        snd::RestWhenQuiet(start + snd::kQuietMs);
        ASSERT_TRUE(snd::DeviceResting());
    }
    snd::SampleHandle sample = 0;
    int awake = 0;
};

TEST_F(RestTest, RestsAfterTheQuietTimeAndItsThreadGoes)
{
    // Right after SetUp the mixer's thread is running.
    EXPECT_EQ(MixerThreads(), 1);
    const uint64_t t0 = 5000;
    snd::RestWhenQuiet(t0);
    // Quiet of kQuietMs - 1 is not enough; resting needs the full kQuietMs.
    snd::RestWhenQuiet(t0 + snd::kQuietMs - 1);
    EXPECT_FALSE(snd::DeviceResting()) << "one millisecond short";
    EXPECT_EQ(MixerThreads(), 1);
    snd::RestWhenQuiet(t0 + snd::kQuietMs);
    EXPECT_TRUE(snd::DeviceResting());
    EXPECT_TRUE(snd::DeviceOpen()) << "resting is not closed";
    // Resting ends the mixer's thread but keeps the device open.
    EXPECT_EQ(MixerThreads(), 0);
}

TEST_F(RestTest, WhatPlaysOrIsAboutToKeepsItAwake)
{
    // A channel that is taken but not yet played already keeps the device awake, even at 2 x
    // kQuietMs.
    snd::ChannelHandle c = snd::GetSampleChannel(sample);
    snd::RestWhenQuiet(0);
    snd::RestWhenQuiet(snd::kQuietMs * 2);
    EXPECT_FALSE(snd::DeviceResting()) << "a channel taken and not yet played";
    ASSERT_TRUE(snd::PlayChannel(c, true));
    snd::RestWhenQuiet(snd::kQuietMs * 4);
    EXPECT_FALSE(snd::DeviceResting()) << "playing";
    ASSERT_TRUE(snd::StopChannel(c));
    // The quiet counts from when something was last seen playing.
    snd::RestWhenQuiet(snd::kQuietMs * 5 - 1);
    EXPECT_FALSE(snd::DeviceResting());
    snd::RestWhenQuiet(snd::kQuietMs * 5);
    EXPECT_TRUE(snd::DeviceResting());
}

TEST_F(RestTest, AClockThatGoesBackRestartsTheCount)
{
    snd::RestWhenQuiet(10000);
    // A time earlier than the last one restarts the count from 20, so resting needs 20 + kQuietMs.
    snd::RestWhenQuiet(20);  // wrapped or replaced
    snd::RestWhenQuiet(20 + snd::kQuietMs - 1);
    EXPECT_FALSE(snd::DeviceResting());
    snd::RestWhenQuiet(20 + snd::kQuietMs);
    EXPECT_TRUE(snd::DeviceResting());
}

TEST_F(RestTest, ASoundWakesItAsItWas)
{
    snd::ChannelHandle before = snd::GetSampleChannel(sample);
    // The sample is played and stopped once while the device is awake, before it rests.
    ASSERT_TRUE(snd::PlayChannel(before, true));
    ASSERT_TRUE(snd::StopChannel(before));
    RestFrom(0);
    // Asked while resting: nothing plays, and nothing wakes it.
    EXPECT_FALSE(snd::ChannelPlaying(before));
    EXPECT_EQ(snd::SamplePlaybacks(sample), 0);
    // Setting the volume of a stopped channel, or stopping it again, succeeds while resting
    // without waking the device.
    EXPECT_TRUE(snd::SetChannelVolume(before, 0.5f));
    EXPECT_TRUE(snd::StopChannel(before));
    EXPECT_TRUE(snd::DeviceResting());
    EXPECT_EQ(MixerThreads(), 0);

    // The sample loaded before the rest plays, within its limit.
    snd::ChannelHandle a = snd::GetSampleChannel(sample);
    // Playing wakes the device, and its mixer thread comes back.
    ASSERT_TRUE(snd::PlayChannel(a, true));
    EXPECT_FALSE(snd::DeviceResting());
    EXPECT_EQ(MixerThreads(), 1);
    snd::ChannelHandle b = snd::GetSampleChannel(sample);
    ASSERT_TRUE(snd::PlayChannel(b, true));
    EXPECT_TRUE(snd::ChannelPlaying(a));
    EXPECT_TRUE(snd::ChannelPlaying(b));
    // After waking, the limit of 2 holds.
    EXPECT_EQ(snd::GetSampleChannel(sample), 0u) << "the limit of two holds";
    // The device number stays 1 across the rest.
    EXPECT_EQ(snd::CurrentDevice(), 1);
}

TEST_F(RestTest, LoadingWakesItAndFreeingWhileRestingIsSafe)
{
    RestFrom(0);
    // Freeing a sample while the device rests succeeds.
    EXPECT_TRUE(snd::FreeSample(sample));
    // Loading wakes the device.
    snd::SampleHandle again = snd::LoadSample(dir.File("long.wav"), 1, 0);
    EXPECT_NE(again, 0u);
    EXPECT_FALSE(snd::DeviceResting()) << "a sample is converted by an open mixer";
    RestFrom(10000);
    // Freeing a resting device closes it fully: it is neither open nor resting, and no mixer
    // thread is left.
    EXPECT_TRUE(snd::FreeDevice());
    EXPECT_FALSE(snd::DeviceOpen());
    EXPECT_FALSE(snd::DeviceResting());
    EXPECT_EQ(MixerThreads(), 0);
    // InitDevice succeeds again after FreeDevice of a device that had rested.
    ASSERT_TRUE(snd::InitDevice(-1, 44100)) << "opens again after a rest";
    EXPECT_EQ(MixerThreads(), 1);
}

TEST_F(RestTest, HoldsKeepItAwake)
{
    // A hold keeps the device awake through 3 x kQuietMs of quiet.
    ASSERT_TRUE(snd::HoldDevice());
    snd::RestWhenQuiet(0);
    snd::RestWhenQuiet(snd::kQuietMs * 3);
    EXPECT_FALSE(snd::DeviceResting());
    snd::ReleaseDevice();
    snd::ReleaseDevice();  // one too many: no effect
    // The quiet is counted from 4 x kQuietMs, after the hold was released.
    RestFrom(snd::kQuietMs * 4);
    // HoldDevice on a resting device wakes it.
    ASSERT_TRUE(snd::HoldDevice()) << "a hold wakes it";
    EXPECT_FALSE(snd::DeviceResting());
}

TEST(SoundDevices, ChosenDevicesOpenAndPlay)
{
    // This test does not use the fixture. It opens each listed device itself at 22050 Hz rather
    // than using SetUp's default device.
    vqtest::ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    vqtest::TempDir dir;
    ASSERT_TRUE(snd::OpenLibrary());
    const int32_t devices[] = {0, 1, 2};  // no sound, the default, the listed output
    for (int32_t d : devices) {
        // Device 0 is the silent entry, and it still opens and reports playing.
        ASSERT_TRUE(snd::InitDevice(d, 22050)) << d;
        EXPECT_EQ(snd::CurrentDevice(), d);
        // The sample is written and loaded again for each device, because FreeDevice takes the
        // device's samples with it.
        vqtest::WriteFile(dir.File("s.wav"), vqtest::MakeWav(20.0));
        snd::SampleHandle s = snd::LoadSample(dir.File("s.wav"), 1, 0);
        ASSERT_NE(s, 0u);
        snd::ChannelHandle c = snd::GetSampleChannel(s);
        EXPECT_TRUE(snd::PlayChannel(c, true));
        EXPECT_TRUE(snd::ChannelPlaying(c)) << "device " << d << " plays, silently for device 0";
        EXPECT_TRUE(snd::FreeDevice());
    }
    EXPECT_FALSE(snd::InitDevice(3, 44100)) << "past the last device";
    // -2 is refused because only -1 asks for the default, and 3 is past the last device.
    EXPECT_FALSE(snd::InitDevice(-2, 44100));
    snd::CloseLibrary();
}

}  // namespace
