// The record beside the captured frames: each frame of the table names the
// cards its board drew, under the frame's own file name.
#include "clFrameCards.h"
#include "tablescreens.h"

#include "qz7files.h"

#include <fstream>
#include <map>
#include <sstream>

namespace {

class FrameCardsTest : public shelltest::TableScreens {
protected:
    vqtest::TempDir frames;
    vqtest::ScopedEnv capture{"VANTOREL_FRAME_CAPTURE", frames.Path()};
};

TEST_F(FrameCardsTest, EachFrameOfTheDealNamesItsFileAndEveryCardDrawn)
{
    SetSetting("Debug.InstantPlay", "false");
    paintFrames = true;
    Command(5);  // "Start New Game"
    ASSERT_TRUE(RunUntil(STATE_DEALING));
    for (int32_t i = 0; i < 30; ++i) Step();
    std::ifstream in(frames.Path() + "/cards.txt");
    int32_t whole = 0;
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string name, entry;
        words >> name;
        EXPECT_TRUE(IsFile(frames.Path() + "/" + name + ".png")) << name;
        std::map<TCard, int32_t> times;
        int32_t entries = 0;
        while (words >> entry) {
            int32_t card = -1, by = -1, left = 0, top = 0;
            ASSERT_EQ(4, std::sscanf(entry.c_str(), "%d:%d:%d,%d", &card, &by, &left, &top)) << entry;
            EXPECT_GE(by, 0);
            EXPECT_LE(by, 5);
            times[card] += 1;
            ++entries;
        }
        EXPECT_EQ(size_t(entries), times.size()) << line;  // no card twice
        whole += entries == 43 ? 1 : 0;
    }
    EXPECT_GT(whole, 20) << "frames of the deal naming all 43 cards";
}

}  // namespace
