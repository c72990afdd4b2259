// The card table drawn with the device's change detection on and off: every
// frame of a hand the computer plays on every seat, at three window sizes,
// comes out byte for byte the same either way, and what the window shows is
// the whole frame each time.
#include "tablescreens.h"

#include "clScreenCapture.h"
#include "sgImageFiles.h"

#include "mgrVideo.h"
#include "osWindow.h"
#include "qz7direct3d.h"
#include "sgDigest.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

namespace {

namespace sg = plat::softgpu;

class TableChangeDetection : public shelltest::TableScreens {
protected:
    struct THand {
        std::vector<uint64_t> frames;  // a digest of each frame's every byte
        int32_t shownWrong = -1;       // the first frame the window showed otherwise, if any
        int64_t tilesKept = 0;
        // The frames the screen capture wrote (with change detection on):
        // the frame's index and the digest of the picture read back.
        std::vector<std::pair<size_t, uint64_t>> captured;
    };

    // A fresh engine on an empty per-user folder (nothing saved by the run
    // before), its clock starting where the run before started.
    void Restart()
    {
        clockStart = 1000000000000ull;
        TearDown();
        std::filesystem::remove_all(home.Path());
        std::filesystem::create_directories(home.Path());
        SeedRandom(7);  // the engine's own draws (the opponents' first names) too
        SetUp();
    }

    // Four lanes of eight bytes a step, folded at the end: a picture's bytes
    // in a few hundred microseconds.
    static uint64_t Digest(const uint32_t* pixels, size_t count)
    {
        uint64_t lane[4] = {1, 2, 3, 4};
        size_t i = 0;
        for (; i + 8 <= count; i += 8)
            for (int k = 0; k < 4; ++k) {
                uint64_t w;
                std::memcpy(&w, pixels + i + 2 * k, 8);
                lane[k] = (lane[k] ^ w) * 0x9E3779B97F4A7C15ull;
                lane[k] ^= lane[k] >> 31;
            }
        uint64_t d = sg::MixDigest(count, lane[0]);
        for (int k = 1; k < 4; ++k) d = sg::MixDigest(d, lane[k]);
        return sg::MixDigestBytes(d, pixels + i, (count - i) * sizeof(uint32_t));
    }

    // One hand from "Start New Game" to its result, every frame painted; on
    // the way the window is uncovered (what it showed is lost) and resized.
    // With VQ_TABLE_FRAMES set to a folder, every frame is written there.
    THand PlayHand(int32_t width, int32_t height, bool detect, bool captureScreens = false)
    {
        THand hand;
        Direct3DDevice()->SetChangeDetection(detect);
        Video->Window()->SetClientSize(width, height);
        SetSetting("Debug.InstantPlay", "false");
        SetSetting("Debug.AutoPlay", "true");
        SetSetting("Speed.Deal", "40");
        SetSetting("Speed.Play", "60");
        SetSetting("Speed.Thinking", "20");
        SetSetting("Speed.Bid", "20");
        paintFrames = true;
        Command(5);  // "Start New Game"
        const sg::Device* device = Direct3DDevice()->Device();
        const int64_t keptBefore = device->TilesKept();
        std::vector<uint32_t> shown;
        const plat::os::WindowHandle window = Video->Window()->Handle();
        // The screen capture's moments after the deal (the auction, a trick
        // half played, ...) as the program takes them (the deal's every
        // frame would take long to write).
        vqtest::TempDir moments;
        vqtest::ScopedEnv capturing{"VANTOREL_CAPTURE_SCREENS", captureScreens ? moments.Path() : std::string()};
        TScreenCapture capture;
        std::vector<int64_t> presents;
        for (int32_t i = 0; i < 20000 && CurrentId() != STATE_HANDWIN; ++i) {
            if (i == 150) plat::os::InjectInput(plat::os::MakeInput(plat::os::InputKind::Exposed, window));
            if (i == 250) Video->Window()->SetClientSize(width - 100, height + 32);
            if (CurrentId() != STATE_DEALING) capture.FrameDone();
            Step(33);
            presents.push_back(device->PresentCount());
            std::shared_ptr<sg::Surface> back;
            (void)device->GetBackBuffer(0, 0, back);
            const sg::Surface& frame = *back;
            const size_t count = size_t(frame.Width()) * size_t(frame.Height());
            hand.frames.push_back(Digest(frame.Pixels(), count));
            if (const char* folder = std::getenv("VQ_TABLE_FRAMES")) {
                char name[64];
                std::snprintf(name, sizeof name, "/%dx%d-%s-%04zu.png", width, height, detect ? "changed" : "whole",
                              hand.frames.size() - 1);
                (void)sg::WritePng(frame, folder + std::string(name));  // a look, not a check
            }
            int32_t w = 0, h = 0;
            if (hand.shownWrong < 0 &&
                (!plat::os::ReadPresentedFrame(window, shown, w, h) || w != frame.Width() ||
                 h != frame.Height() || Digest(shown.data(), shown.size()) != hand.frames.back()))
                hand.shownWrong = int32_t(hand.frames.size()) - 1;
        }
        EXPECT_EQ(STATE_HANDWIN, CurrentId());
        hand.tilesKept = device->TilesKept() - keptBefore;
        sg::SetFrameCaptureFolder("");
        for (const auto& entry : std::filesystem::recursive_directory_iterator(moments.Path())) {
            long long n = 0;
            if (std::sscanf(entry.path().filename().c_str(), "frame_%lld.png", &n) != 1) continue;
            const auto at = std::find(presents.begin(), presents.end(), n);
            std::shared_ptr<sg::Texture> read;
            if (at == presents.end() ||
                sg::CreateTextureFromFile(*Direct3DDevice()->Device(), entry.path().string(), 0, sg::kFormatA8R8G8B8,
                                          sg::kPoolManaged, 0, read) != sg::kOk)
                continue;
            const sg::Surface& picture = read->Level0();
            hand.captured.push_back({size_t(at - presents.begin()),
                                     Digest(picture.Pixels(), size_t(picture.Width()) * size_t(picture.Height()))});
        }
        return hand;
    }
};

TEST_F(TableChangeDetection, EveryFrameOfAHandIsTheSameDrawnWholeOrByChangedTiles)
{
    const struct {
        int32_t width, height;
    } sizes[] = {{1024, 768}, {1280, 800}, {1366, 768}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        Restart();
        const bool first = &size == &sizes[0];
        const THand changed = PlayHand(size.width, size.height, true, first);
        Restart();
        const THand whole = PlayHand(size.width, size.height, false);
        EXPECT_EQ(-1, changed.shownWrong) << "the window showed another picture than the frame";
        EXPECT_EQ(-1, whole.shownWrong);
        EXPECT_GT(changed.tilesKept, 0) << "change detection kept no tile as it was";
        ASSERT_EQ(whole.frames.size(), changed.frames.size());
        for (size_t i = 0; i < whole.frames.size(); ++i)
            ASSERT_EQ(whole.frames[i], changed.frames[i]) << "frame " << i << " of " << whole.frames.size();
        // The captured moments are whole frames, each the frame drawn whole.
        if (first) {
            EXPECT_GE(changed.captured.size(), 4u) << "the auction's frames and a trick's at least";
        }
        for (const auto& [frame, picture] : changed.captured)
            EXPECT_EQ(whole.frames[frame], picture) << "the capture of frame " << frame;
    }
}

}  // namespace
