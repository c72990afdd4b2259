// The safe points of the whole engine while the computer plays every seat:
// at the end of each frame, what the game and the progress are is on the
// disk whenever play moved on, written by the engine's own writer thread.
#include "tablescreens.h"

#include "clSafeWriter.h"
#include "mgrAchievements.h"
#include "mgrGameflow.h"
#include "osFiles.h"
#include "qz7text.h"

namespace {

class SafePointsTest : public shelltest::TableScreens {
protected:
    // One frame as the program runs it: the screens and the timers, then
    // the frame's safe point; then the writes done, for the checks.
    void Frame()
    {
        Step();
        engine->KeepAtSafePoint();
        FlushSafePoints();
    }
    // The ids of the achievements the progress file has unlocked.
    std::vector<int32_t> UnlockedOnDisk()
    {
        std::vector<int32_t> ids;
        for (const std::string& line : SplitLines(vqtest::ReadFile(Achievements->UserDataPath())))
            if (!line.empty() && line.find("\"1899-12-30") == std::string::npos)
                ids.push_back(TextToIntDef(line.substr(0, line.find(',')), 0));
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    std::vector<int32_t> Unlocked()
    {
        std::vector<int32_t> ids;
        for (int32_t i = 0; i < Achievements->GetAchievementCount(); ++i)
            if (Achievements->GetAchievement(i)->unlocked) ids.push_back(Achievements->GetAchievement(i)->id);
        std::sort(ids.begin(), ids.end());
        return ids;
    }
};

// Hands played by the computer, frame by frame, until one unlocks an
// achievement: in every frame
// where the game moved on (play begun, a trick closed, a hand scored) the
// saved game on the disk is the game as it then stands, in every other frame
// it is the one kept before (no write while cards fly, deal or are bid); and
// every achievement unlocked is unlocked on the disk by the end of its frame.
TEST_F(SafePointsTest, EveryStepOfPlayIsOnTheDiskByTheEndOfItsFrame)
{
    SetSetting("Debug.AutoPlay", "true");
    const std::string file = plat::os::NativePath(UserFolder() + kSavedGameFile);
    Command(MENUCMD_NEW_GAME);
    TGameMilestone last = MilestoneOf(S());
    std::string kept;
    int32_t steps = 0, frames = 0;
    for (; frames < 40000 && (S().HandsWon(1) + S().HandsWon(2) < 2 || Unlocked().empty()); ++frames) {
        Frame();
        const TGameMilestone now = MilestoneOf(S());
        const bool atRest = (S().Status() == STATUS_STARTING || S().Status() == STATUS_PLAYING) && !S().MoveInProgress();
        if (atRest && !(now == last) && S().GameInProgress()) {
            ASSERT_TRUE(SaveGameText(S(), kept));
            last = now;
            ++steps;
        }
        if (!kept.empty()) {
            ASSERT_EQ(kept, vqtest::ReadFile(file)) << "frame " << frames << ", " << MilestoneText(now);
        } else {
            ASSERT_FALSE(std::filesystem::exists(file)) << "frame " << frames;
        }
        const std::vector<int32_t> disk = UnlockedOnDisk();
        for (int32_t id : Unlocked()) {
            ASSERT_TRUE(std::find(disk.begin(), disk.end(), id) != disk.end()) << "achievement " << id << ", frame " << frames;
        }
    }
    // Two hands at least: each play begun, its ten tricks (the tenth with
    // the score); and an achievement unlocked on the way.
    EXPECT_GE(steps, 2 * 11) << frames << " frames";
    EXPECT_FALSE(Unlocked().empty()) << frames << " frames";
}

}  // namespace
