/*
 * Checks the audio wrapper against a real output picked through SDL_AUDIODRIVER. The fixture
 * selects the dummy driver and writes a WAV into a temporary folder before starting the framework.
 * Each test then opens the device with InitDevice, loads sounds with LoadSound and drives Play,
 * Stop, SetVolume and FreeDevice, reading the results back through the plat::sound channel, sample
 * and rest hooks. The last test names a driver that cannot load, and every call must then answer
 * as if no library were present.
 */
#include "qz7audio.h"
#include "qz7events.h"
#include "osClock.h"
#include "sndOutput.h"
#include "testutil.h"
#include "wavutil.h"

#include <gtest/gtest.h>

namespace {

class AudioTest : public ::testing::Test {
protected:
    // Members are built before SetUp runs, so the driver override is already in the environment
    // when FrameworkStart sets up audio.
    void SetUp() override
    {
        vqtest::WriteFile(dir.File("Card.wav"), vqtest::MakeWav(20.0));
        FrameworkStart("test");
    }
    void TearDown() override { FrameworkStop(); }

    vqtest::ScopedEnv driver{"SDL_AUDIODRIVER", "dummy"};
    vqtest::TempDir dir;
};

TEST_F(AudioTest, DevicesAreListedWithEveryName)
{
    TQZAudio* audio = AudioDevice();
    ASSERT_TRUE(audio->libraryLoaded);
    // The name list holds one more entry than deviceCount, with the fixed "No sound" and "Default"
    // entries ahead of the driver's output.
    EXPECT_EQ(audio->deviceCount, 2) << "no sound, default, the dummy output";
    ASSERT_EQ(audio->deviceNames.size(), 3u);
    EXPECT_EQ(audio->deviceNames[0], "No sound");
    EXPECT_EQ(audio->deviceNames[1], "Default");
    EXPECT_FALSE(audio->deviceNames[2].empty());
}

TEST_F(AudioTest, InitDeviceChecksItsArgumentsFirst)
{
    TQZAudio* audio = AudioDevice();
    struct Case {
        int32_t device, rate, result;
    };
    // Rates 1999 and 250001 and devices -2 and 3 are refused as bad arguments. The first valid
    // call opens the device, and repeating it is refused because a device is already open.
    const Case cases[] = {
        {-1, 1999, QZRES_BADARG}, {-1, 250001, QZRES_BADARG}, {-2, 44100, QZRES_BADARG},
        {3, 44100, QZRES_BADARG}, {-1, 44100, QZRES_OK},      {-1, 44100, QZRES_AUDIO_NOINIT},
    };
    for (const Case& c : cases) EXPECT_EQ(audio->InitDevice(c.device, c.rate), c.result) << c.device << "@" << c.rate;
    EXPECT_TRUE(audio->deviceOpen);
    EXPECT_EQ(audio->device, 1);
    EXPECT_EQ(audio->CheckReady(), QZRES_OK);
    EXPECT_EQ(audio->FreeDevice(), QZRES_OK);
    EXPECT_EQ(audio->FreeDevice(), QZRES_AUDIO_NODEVICE);
    EXPECT_EQ(audio->CheckReady(), QZRES_AUDIO_NODEVICE);
}

TEST_F(AudioTest, LoadSoundNeedsAReadyDeviceAndAFile)
{
    EXPECT_EQ(LoadSound(dir.File("Card.wav")), nullptr) << "device not open yet";
    ASSERT_EQ(AudioDevice()->InitDevice(-1, 44100), QZRES_OK);
    EXPECT_EQ(LoadSound(""), nullptr);
    EXPECT_EQ(LoadSound(dir.File("Missing.wav")), nullptr);
    vqtest::WriteFile(dir.File("Broken.wav"), "not a sound");
    EXPECT_EQ(LoadSound(dir.File("Broken.wav")), nullptr);
    // For this to find the file, dir.Path() must end with a separator, and the capitals must still
    // match the Card.wav written in SetUp.
    std::string windowsStyle = dir.Path() + "CARD.WAV";
    auto sound = LoadSound(windowsStyle);
    ASSERT_NE(sound, nullptr) << "names are matched without regard to case";
    EXPECT_EQ(sound->channel, 0u);
    EXPECT_EQ(sound->volume, 100);
}

TEST_F(AudioTest, PlayingTwiceRestartsTheOnePlayback)
{
    ASSERT_EQ(AudioDevice()->InitDevice(-1, 44100), QZRES_OK);
    auto sound = LoadSound(dir.File("Card.wav"));
    ASSERT_NE(sound, nullptr);
    ASSERT_EQ(sound->Play(false), QZRES_OK);
    uint32_t first = sound->channel;
    EXPECT_TRUE(plat::sound::ChannelPlaying(first));
    // Play(true) during the first playback replaces it: the sample keeps one playback, on a new
    // channel, and the old handle is no longer valid.
    ASSERT_EQ(sound->Play(true), QZRES_OK);
    EXPECT_EQ(plat::sound::SamplePlaybacks(sound->sample), 1);
    EXPECT_TRUE(plat::sound::ChannelPlaying(sound->channel));
    EXPECT_NE(first, sound->channel);
    EXPECT_FALSE(plat::sound::ChannelValid(first)) << "the first playback was taken over";
    sound->SetVolume(40);
    // Volume is given in percent: 40 reaches the channel as 0.4.
    EXPECT_FLOAT_EQ(plat::sound::ChannelVolume(sound->channel), 0.4f);
    EXPECT_EQ(sound->Stop(), QZRES_OK);
    EXPECT_FALSE(plat::sound::ChannelPlaying(sound->channel));
}

TEST_F(AudioTest, AnOutputQuietForAWhileRestsFrameByFrameUntilASoundPlays)
{
    // The clock is replaced so that frame() moves time by exact milliseconds. Restore puts the
    // real clock back even when an ASSERT below leaves the test early.
    uint64_t nowNs = 1'000'000'000;
    plat::os::SetClockSource([&] { return nowNs; });
    struct Restore {
        ~Restore() { plat::os::SetClockSource(nullptr); }
    } restore;
    auto frame = [&](uint64_t ms) {
        nowNs += ms * 1'000'000;
        EventManager()->Fire(QZEVENT_FRAME, nullptr);
    };
    const int32_t before = EventManager()->HandlerCount(QZEVENT_FRAME);
    ASSERT_EQ(AudioDevice()->InitDevice(-1, 44100), QZRES_OK);
    auto sound = LoadSound(dir.File("Card.wav"));
    ASSERT_NE(sound, nullptr);
    // frame(0) starts the quiet period. After kQuietMs - 1 the device is still awake, and one more
    // millisecond makes it rest.
    frame(0);
    frame(plat::sound::kQuietMs - 1);
    EXPECT_FALSE(plat::sound::DeviceResting());
    frame(1);
    EXPECT_TRUE(plat::sound::DeviceResting());
    // Playing wakes the device at once, with no frame needed, and it stays awake through twice the
    // quiet time while the sound plays.
    ASSERT_EQ(sound->Play(false), QZRES_OK);
    EXPECT_FALSE(plat::sound::DeviceResting());
    EXPECT_TRUE(plat::sound::ChannelPlaying(sound->channel));
    frame(plat::sound::kQuietMs * 2);
    EXPECT_FALSE(plat::sound::DeviceResting()) << "playing";
    EXPECT_EQ(AudioDevice()->FreeDevice(), QZRES_OK);
    EXPECT_EQ(EventManager()->HandlerCount(QZEVENT_FRAME), before) << "the device's frame work goes with it";
}

TEST_F(AudioTest, SoundsOutlivingTheDeviceAnswerFailure)
{
    ASSERT_EQ(AudioDevice()->InitDevice(-1, 44100), QZRES_OK);
    auto sound = LoadSound(dir.File("Card.wav"));
    ASSERT_NE(sound, nullptr);
    AudioDevice()->FreeDevice();
    EXPECT_EQ(sound->Play(false), QZRES_FAILED);
    EXPECT_EQ(sound->Stop(), QZRES_FAILED);
    sound.reset();  // frees a sample the device already took: harmless
}

TEST(AudioMissing, WithoutADeviceEverythingAnswersNoLibrary)
{
    vqtest::ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
    vqtest::TempDir dir;
    vqtest::WriteFile(dir.File("Card.wav"), vqtest::MakeWav(0.1));
    FrameworkStart("test");
    TQZAudio* audio = AudioDevice();
    EXPECT_FALSE(audio->libraryLoaded);
    EXPECT_FALSE(IsBassLoaded());
    // Arguments are checked before the library, so a bad rate still answers BADARG.
    EXPECT_EQ(audio->InitDevice(-1, 1999), QZRES_BADARG);
    EXPECT_EQ(audio->InitDevice(-1, 44100), QZRES_AUDIO_NOLIBRARY);
    // With no library, freeing answers FAILED rather than NODEVICE, and neither loading path gives
    // a sound.
    EXPECT_EQ(audio->FreeDevice(), QZRES_FAILED);
    EXPECT_EQ(audio->CheckReady(), QZRES_AUDIO_NOLIBRARY);
    EXPECT_EQ(LoadSound(dir.File("Card.wav")), nullptr);
    EXPECT_EQ(TQZSound::Create(dir.File("Card.wav"), 1), nullptr);
    FrameworkStop();
}

}  // namespace
