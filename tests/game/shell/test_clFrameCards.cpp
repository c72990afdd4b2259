// The record beside the captured frames: each frame of the table names the
// cards its board drew, under the frame's own file name; and the screen
// capture's "deal" moment writes every frame of the deal with that record.
#include "clFrameCards.h"
#include "clScreenCapture.h"
#include "tablescreens.h"

#include "qz7files.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace {

class FrameCardsTest : public shelltest::TableScreens {
protected:
    void TearDown() override
    {
        plat::softgpu::SetFrameCaptureFolder("");
        TableScreens::TearDown();
    }
    // The record's lines in the folder: how many there are, how many name
    // all 43 cards, and whether each names a frame written there and no
    // card twice.
    struct TRecord {
        int32_t lines = 0, whole = 0;
    };
    static TRecord Read(const std::string& folder)
    {
        TRecord record;
        std::ifstream in(folder + "/cards.txt");
        for (std::string line; std::getline(in, line); ++record.lines) {
            std::istringstream words(line);
            std::string name, entry;
            words >> name;
            EXPECT_TRUE(IsFile(folder + "/" + name + ".png")) << name;
            std::map<TCard, int32_t> times;
            int32_t entries = 0;
            while (words >> entry) {
                int32_t card = -1, by = -1, left = 0, top = 0;
                EXPECT_EQ(4, std::sscanf(entry.c_str(), "%d:%d:%d,%d", &card, &by, &left, &top)) << entry;
                EXPECT_GE(by, 0);
                EXPECT_LE(by, 5);
                times[card] += 1;
                ++entries;
            }
            EXPECT_EQ(size_t(entries), times.size()) << line;  // no card twice
            record.whole += entries == 43 ? 1 : 0;
        }
        return record;
    }
    vqtest::TempDir frames;
};

TEST_F(FrameCardsTest, EachFrameOfTheDealNamesItsFileAndEveryCardDrawn)
{
    SetSetting("Debug.InstantPlay", "false");
    paintFrames = true;
    Command(MENUCMD_NEW_GAME);
    ASSERT_TRUE(RunUntil(STATE_DEALING));
    plat::softgpu::SetFrameCaptureFolder(frames.Path());
    for (int32_t i = 0; i < 30; ++i) Step();
    EXPECT_GT(Read(frames.Path()).whole, 20) << "frames of the deal naming all 43 cards";
}

// The moment of the deal lasts from its first frame to its last, each
// frame written with its line of the record; the moment is taken once.
TEST_F(FrameCardsTest, TheDealMomentWritesEveryFrameOfTheDeal)
{
    vqtest::ScopedEnv moments{"VANTOREL_CAPTURE_SCREENS", frames.Path()};
    TScreenCapture capture;
    SetSetting("Debug.InstantPlay", "false");
    paintFrames = true;
    Command(MENUCMD_NEW_GAME);
    int32_t dealing = 0;
    for (int32_t i = 0; i < 5000 && CurrentId() != STATE_BIDDING; ++i) {
        dealing += CurrentId() == STATE_DEALING ? 1 : 0;
        capture.FrameDone();
        Step();
    }
    ASSERT_EQ(STATE_BIDDING, CurrentId());
    capture.FrameDone();
    Step();
    const std::string folder = frames.Path() + "/deal";
    const TRecord record = Read(folder);
    int32_t pictures = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        pictures += entry.path().extension() == ".png" ? 1 : 0;
    EXPECT_GE(record.lines, dealing - 1);
    EXPECT_GE(pictures, record.lines);
    EXPECT_GT(record.whole, 20);
}

}  // namespace
