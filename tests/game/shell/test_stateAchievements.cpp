// The achievements screen over none, one and many achievements, and the
// reset behind its confirmation.
#include "shellfixture.h"

#include "UIAchievement.h"
#include "UIButton.h"
#include "UILabel.h"
#include "UIProgressBar.h"
#include "qz7fonts.h"
#include "UIScrollBar.h"
#include "mgrAchievements.h"
#include "mgrGameflow.h"
#include "stateAchievements.h"
#include "stateConfirm.h"

namespace {

// Runs the achievements screen on the engine fixture, either over the shipped achievements or,
// after Reload, over definitions written by the test.
class AchievementsScreen : public shelltest::EngineFixture {
protected:
    // The manager started again over definitions of the test's own.
    void Reload(const std::vector<TAchievementDef>& defs)
    {
        // The temporary folder holds the written configs only until Initialize has read them; it
        // is removed when Reload returns.
        vqtest::TempDir dir;
        std::filesystem::create_directories(std::filesystem::path(dir.Path()) / "Assets/Config");
        // The config file names are relative, so the working folder moves into the temporary one
        // for writing and reading, then back to the runtime folder.
        std::filesystem::current_path(dir.Path());
        std::string error;
        ASSERT_TRUE(WriteAchievementConfig(kAchievementConfigFile, defs, &error)) << error;
        ASSERT_TRUE(WriteStatisticConfig(kStatisticConfigFile, {{1, "hands", "Hands", "HAND", "TRUE"}}, &error))
            << error;
        Achievements->Initialize();
        std::filesystem::current_path(VQ_RUNTIME_DIR);
    }
    // Builds a definition whose texts follow from the id, e.g. 7 gives "Title 7" and "About 7",
    // with a trick trigger and a TRUE condition; target defaults to 1.
    static TAchievementDef Def(int32_t id, const std::string& kind, int32_t target = 1)
    {
        TAchievementDef d;
        d.id = id;
        d.target = target;
        d.title = "Title " + std::to_string(id);
        d.description = "About " + std::to_string(id);
        d.kind = kind;
        d.trigger = "TRICK";
        d.condition = "TRUE";
        return d;
    }
    TAchieveGUI* Open()
    {
        // Setup: what the test checks after it shows whether it took.
        (void)StateEngine->PushById(STATE_ACHIEVEMENTS, true);
        // The frame lets the push take effect before the id check. A window that is not an
        // achievements GUI gives null, which callers assert on.
        Frame();
        EXPECT_EQ(STATE_ACHIEVEMENTS, CurrentId());
        return dynamic_cast<TAchieveGUI*>(StateEngine->Current()->Window());
    }
};

}  // namespace

TEST_F(AchievementsScreen, WithoutAchievementsShowsAnEmptyListAndNoDetails)
{
    Reload({});
    TAchieveGUI* gui = Open();
    ASSERT_NE(nullptr, gui);
    // Shown() is the number of the tile whose details are shown, counting from 1; 0 means none.
    EXPECT_EQ(0, gui->TileCount());
    EXPECT_EQ(0, gui->Shown());
    EXPECT_FALSE(gui->Title()->IsVisible());
    EXPECT_FALSE(gui->Progress()->IsVisible());
    EXPECT_FALSE(gui->ScrollBar()->IsVisible());
    // A tile command past the end of the list changes nothing.
    StateEngine->Current()->HandleEvent(ACHCMD_FIRST_TILE + 1);  // the second of none
    EXPECT_EQ(0, gui->Shown());
    StateEngine->Current()->HandleEvent(ACHCMD_MAIN_MENU);
    Frame();
    EXPECT_EQ(STATE_MENU, CurrentId());
}

TEST_F(AchievementsScreen, OneHiddenLockedAchievementShowsTheHiddenTextsAndNoUnlockLine)
{
    Reload({Def(7, "hidden", 3)});
    // Progress 1 of target 3 keeps it locked, so the hidden texts show and the bar reads "1 of 3".
    Achievements->SetProgress(7, 1);
    TAchieveGUI* gui = Open();
    ASSERT_NE(nullptr, gui);
    ASSERT_EQ(1, gui->TileCount());
    EXPECT_EQ(1, gui->Shown()) << "the one there is, not a second";
    EXPECT_EQ("Hidden Achievement", gui->Title()->Caption());
    EXPECT_EQ("Details for achievement hidden until unlocked", gui->Description()->Caption());
    EXPECT_EQ("", gui->UnlockText()->Caption());
    EXPECT_EQ(3, gui->Progress()->max);
    EXPECT_EQ(1, gui->Progress()->position);
    EXPECT_EQ("1 of 3", gui->Progress()->caption);
    EXPECT_EQ(7, gui->Image()->achievementId);
    // Tiles count from 1, and each tile's command id is its number.
    EXPECT_EQ(1, gui->Tile(1)->commandId);
    EXPECT_EQ(7, gui->Tile(1)->AchievementId());
}

TEST_F(AchievementsScreen, ManyAchievementsScrollShowTheChosenOneAndResetBehindTheConfirmation)
{
    TAchieveGUI* gui = Open();  // the shipped set
    ASSERT_NE(nullptr, gui);
    const int32_t count = Achievements->GetAchievementCount();
    // The shipped set must be long enough to need the scroll bar.
    ASSERT_GE(count, 12);
    EXPECT_EQ(count, gui->TileCount());
    EXPECT_EQ(1, gui->Shown());
    EXPECT_TRUE(gui->ScrollBar()->IsVisible());
    EXPECT_GT(gui->ScrollBar()->Max(), 0);
    EXPECT_FALSE(gui->Button(997)->IsEnabled());
    EXPECT_FALSE(gui->Button(996)->IsEnabled());

    // Unlocking sorts the list: the unlocked one comes first.
    const int32_t id = Achievements->GetAchievement(count - 1)->id;
    // Progress equal to the target unlocks it; the re-sorted list puts it at tile 1, which
    // ACHCMD_FIRST_TILE shows.
    Achievements->SetProgress(id, Achievements->FindAchievementById(id)->target);
    StateEngine->Current()->HandleEvent(ACHCMD_FIRST_TILE);
    EXPECT_EQ(Achievements->FindAchievementById(id)->title, gui->Title()->Caption());
    EXPECT_EQ(UnlockedText(Achievements->FindAchievementById(id)->unlockTime), gui->UnlockText()->Caption());
    // find returning 0 means the unlock line starts with "Unlocked on ".
    EXPECT_EQ(0u, gui->UnlockText()->Caption().find("Unlocked on "));

    // A click on a tile flashes it and shows its details.
    gui->Tile(count)->Click();
    // The click sets the flash phase at once; the details follow only on the next frame.
    EXPECT_EQ(2, gui->Tile(count)->Phase());
    Frame();
    EXPECT_EQ(count, gui->Shown());
    // Tile number count shows the record at index count - 1.
    EXPECT_EQ(Achievements->GetAchievementRec(count - 1).description, gui->Description()->Caption());

    StateEngine->Current()->HandleEvent(ACHCMD_RESET);
    Frame();
    ASSERT_EQ(STATE_CONFIRM, CurrentId());
    StateEngine->Current()->HandleEvent(CONFIRM_CANCEL);
    Frame();
    ASSERT_EQ(STATE_ACHIEVEMENTS, CurrentId());
    EXPECT_TRUE(Achievements->FindAchievementById(id)->unlocked) << "cancel keeps everything";
    StateEngine->Current()->HandleEvent(ACHCMD_RESET);
    Frame();
    StateEngine->Current()->HandleEvent(CONFIRM_OK);
    Frame();
    ASSERT_EQ(STATE_ACHIEVEMENTS, CurrentId());
    EXPECT_FALSE(Achievements->FindAchievementById(id)->unlocked);
    // After the reset the details go back to tile 1, and the unlock line is empty.
    EXPECT_EQ(1, gui->Shown());
    EXPECT_EQ("", gui->UnlockText()->Caption());
    EXPECT_EQ(Achievements->GetAchievement(0)->id, gui->Tile(1)->AchievementId()) << "tiles follow the new order";
}

// The wheel over the screen scrolls the list a tile at a time, within its
// ends, as the bar does.
TEST_F(AchievementsScreen, TheWheelScrollsTheListByWholeTiles)
{
    TAchieveGUI* gui = Open();
    ASSERT_NE(nullptr, gui);
    ASSERT_GT(gui->ScrollBar()->Max(), 0);
    TGUIWindow* root = engine->Root();
    // The first tile's top before any scrolling, the reference for each moved position.
    const int32_t firstTop = gui->Tile(1)->GetRect().top;
    const int32_t step = gui->ScrollBar()->step;
    // A wheel value of -1 moves the list one step down; DispatchWheel returns true when the wheel
    // was taken.
    EXPECT_TRUE(root->DispatchWheel(-1));  // towards the user: down the list
    Frame();
    EXPECT_EQ(step, gui->ScrollBar()->Position());
    EXPECT_EQ(firstTop - step, gui->Tile(1)->GetRect().top) << "the tiles moved with the bar";
    root->DispatchWheel(1);
    root->DispatchWheel(1);  // not past the start
    Frame();
    EXPECT_EQ(0, gui->ScrollBar()->Position());
    EXPECT_EQ(firstTop, gui->Tile(1)->GetRect().top);
    // A hundred steps exceed any list here, so the position must stop at Max.
    for (int32_t i = 0; i < 100; ++i) root->DispatchWheel(-1);
    Frame();
    EXPECT_EQ(gui->ScrollBar()->Max(), gui->ScrollBar()->Position());
}

// Every title of the shipped set, and the hidden one's, fits the detail
// panel whole: a long one is written smaller, never cut at the edge.
TEST_F(AchievementsScreen, EveryTitleFitsTheDetailPanel)
{
    Reload({Def(7, "hidden", 3)});
    TAchieveGUI* gui = Open();
    ASSERT_NE(nullptr, gui);
    auto fits = [&gui] {
        const TUILabel* title = gui->Title();
        // A title fits when its width in the label's font is no greater than the label's width.
        return title->GetFont()->TextWidth(title->Caption()) <= title->GetWidth();
    };
    EXPECT_TRUE(fits()) << gui->Title()->Caption();
    // After the pop, Initialize reads the shipped definitions again, from the runtime folder that
    // Reload moved back to.
    StateEngine->PopState();
    Frame();
    Achievements->Initialize();  // the shipped set again
    gui = Open();
    ASSERT_NE(nullptr, gui);
    for (int32_t n = 1; n <= gui->TileCount(); ++n) {
        // Shows each tile's details in turn, by tile number from 1 to TileCount.
        gui->ShowDetails(n);
        EXPECT_TRUE(fits()) << gui->Title()->Caption();
    }
}
