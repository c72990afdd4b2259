#include "shellfixture.h"

#include "UIAdminConsole.h"
#include "UIButton.h"
#include "UIChatWindow.h"
#include "UIEditBox.h"
#include "UITable.h"
#include "UIToast.h"
#include "clNotice.h"
#include "osClock.h"
#include "mgrAchievements.h"
#include "mgrGameflow.h"
#include "mgrSession.h"
#include "mgrVideo.h"
#include "mgrSettings.h"
#include "osDesktop.h"
#include "osFiles.h"
#include "osWindow.h"
#include "qz7files.h"
#include "stateConfirm.h"
#include "stateMenu.h"

#include <cerrno>
#include <functional>
#include <sys/stat.h>

namespace {

using shelltest::EngineFixture;

// A screen standing over the menu, as the game screens will.
class TOverScreen : public TState {};

// Puts a game in progress without dealing it out.
void GameInProgress()
{
    Session->SetScore(1, 120);
}

TEST_F(EngineFixture, StartsOnTheMenuAndExitWithoutAGameEndsTheProgram)
{
    ASSERT_EQ(STATE_MENU, CurrentId());
    EXPECT_FALSE(engine->Terminated());
    StateEngine->Current()->HandleEvent(4);
    Frame();
    EXPECT_TRUE(engine->Terminated());
    EXPECT_TRUE(IsFile(UserFolder() + "Version.txt"));
}

TEST_F(EngineFixture, ExitDuringAGameAsksAndOkSavesAndEnds)
{
    GameInProgress();
    StateEngine->Current()->HandleEvent(4);
    ASSERT_EQ(STATE_CONFIRM, CurrentId());
    EXPECT_EQ(CONFIRM_QUIT, static_cast<TStateConfirm*>(StateEngine->Current())->Kind());
    EXPECT_TRUE(IsFile(UserFolder() + "Savedgame.txt"));
    StateEngine->Current()->HandleEvent(CONFIRM_OK);
    Frame();
    EXPECT_TRUE(engine->Terminated());
}

TEST_F(EngineFixture, NewGameDuringAGameCancelledLeavesEverythingAsItWas)
{
    GameInProgress();
    StateEngine->Current()->HandleEvent(5);
    ASSERT_EQ(STATE_CONFIRM, CurrentId());
    EXPECT_EQ(CONFIRM_RESTART, static_cast<TStateConfirm*>(StateEngine->Current())->Kind());
    StateEngine->Current()->HandleEvent(CONFIRM_CANCEL);
    StateEngine->Current()->HandleEvent(CONFIRM_CANCEL);  // a second click answers nothing
    Frame();
    EXPECT_EQ(STATE_MENU, CurrentId());
    EXPECT_EQ(1, StateEngine->Depth());
    EXPECT_EQ(120, Session->Score(1));
}

TEST_F(EngineFixture, NewGameDuringAGameConfirmedStartsAFreshGame)
{
    GameInProgress();
    StateEngine->Current()->HandleEvent(5);
    StateEngine->Current()->HandleEvent(CONFIRM_OK);
    Session->ProcessActions();
    EXPECT_EQ(0, Session->Score(1));
    // The game screen goes over the menu, which it returns to.
    EXPECT_EQ(STATE_GAME, CurrentId());
    EXPECT_EQ(2, StateEngine->Depth());
}

TEST_F(EngineFixture, ClosingTheWindowPopsToTheMenuWhichSavesAndQuits)
{
    GameInProgress();
    StateEngine->PushState(std::make_unique<TOverScreen>(), true);
    StateEngine->PushState(std::make_unique<TOverScreen>(), true);
    engine->OnWindowClose(nullptr);
    EXPECT_TRUE(Logged("Force quit activated"));
    EXPECT_TRUE(IsFile(UserFolder() + "Savedgame.txt"));
    Frame();
    EXPECT_TRUE(engine->Terminated());
}

// The game's warning box waits in its own program (a script stands in for
// it here) while the window is drawn on; a close request under it waits for
// it, leaving the screens under the box as they were; a termination signal
// ends the box at once, and the game then quits as a close would.
TEST_F(EngineFixture, AWarningBoxKeepsTheWindowDrawnAndACloseWaitsForItOrATerminationEndsIt)
{
    vqtest::TempDir box;
    const std::string program = box.File("box.sh"), go = box.File("go");
    vqtest::WriteFile(program, "#!/bin/bash\nread -r n; head -c \"$n\" >/dev/null\n"
                               "for i in $(seq 3000); do [ -e '" + go + "' ] && break; sleep 0.01; done\ncat '" + go + "'\n");
    ASSERT_EQ(0, ::chmod(program.c_str(), 0755));
    plat::os::SetBoxProgram(program);
    plat::os::SetMessageBoxHandler(plat::os::ShowBoxByProgram);
    struct Restore {
        ~Restore()
        {
            plat::os::SetMessageBoxHandler(nullptr);
            plat::os::SetBoxProgram("");
        }
    } restore;
    GameInProgress();
    StateEngine->PushState(std::make_unique<TOverScreen>(), true);
    TState* top = StateEngine->Current();
    const plat::os::WindowHandle window = Video->Window()->Handle();
    int32_t renders = 0;
    std::function<void()> atRender;
    Video->renderCallback = [&] {
        engine->Render();
        ++renders;
        if (atRender) atRender();
    };
    atRender = [&] {
        if (renders == 3) plat::os::InjectInput(plat::os::MakeInput(plat::os::InputKind::CloseRequest, window));
        if (renders == 6) vqtest::WriteFile(go, plat::os::EncodeBoxAnswer(0));
    };
    ShowWarning("The disk is full.");
    EXPECT_GE(renders, 6) << "frames went on under the box";
    EXPECT_EQ(top, StateEngine->Current()) << "the close did not take the screens down under the box";
    EXPECT_FALSE(Logged("Force quit activated"));
    engine->Tick();
    EXPECT_TRUE(Logged("Force quit activated")) << "the close came once the box was gone";

    // Asked to end while a box waits that no one answers.
    std::filesystem::remove(go);
    renders = 0;
    atRender = [&] {
        if (renders == 2) plat::os::RequestTermination();
    };
    ShowWarning("Nobody answers this one.");
    EXPECT_EQ(2, renders) << "the box ended at once";
    Frame();
    EXPECT_TRUE(engine->Terminated());
    plat::os::ForgetTerminationRequest();
}

// A full disk at the end: every save fails, the files from before stay, and
// one box names all that could not be saved, whether the player quit from
// the menu or closed the window.
class FullDiskAtQuit : public EngineFixture, public ::testing::WithParamInterface<bool> {
protected:
    std::vector<plat::os::MessageBoxRequest> boxes;
    void SetUp() override
    {
        EngineFixture::SetUp();
        plat::os::SetMessageBoxHandler([this](const plat::os::MessageBoxRequest& r) {
            boxes.push_back(r);
            return plat::os::BoxAnswer::Ok;
        });
    }
    void TearDown() override
    {
        plat::os::SetWriteFault(0);
        EngineFixture::TearDown();
        plat::os::SetMessageBoxHandler(nullptr);
    }
    // Quits as the player would: from the menu with OK to the question, or
    // by closing the window.
    void Quit()
    {
        if (GetParam()) {
            engine->OnWindowClose(nullptr);
        } else {
            StateEngine->Current()->HandleEvent(4);
            ASSERT_EQ(STATE_CONFIRM, CurrentId());
            StateEngine->Current()->HandleEvent(CONFIRM_OK);
        }
        Frame();
        ASSERT_TRUE(engine->Terminated());
        engine.reset();
    }
};

TEST_P(FullDiskAtQuit, OneBoxNamesWhatCouldNotBeSavedAndTheOldFilesStay)
{
    const std::string user = UserFolder();
    ASSERT_EQ(QZRES_OK, WriteTextFile(user + "Savedgame.txt", "old game"));
    ASSERT_EQ(QZRES_OK, WriteTextFile(user + "Settings.txt", "Audio.Volume=\"7\"\r\n"));
    GameInProgress();
    Achievements->ResetProgress();  // progress to save
    plat::os::SetWriteFault(ENOSPC);
    Quit();
    plat::os::SetWriteFault(0);
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ("Vantorel Qar - Warning", boxes[0].caption);
    for (const char* what : {"the saved game", "the settings", "the achievements and statistics"})
        EXPECT_NE(std::string::npos, boxes[0].text.find(what)) << what << " in: " << boxes[0].text;
    EXPECT_EQ("old game", vqtest::ReadFile(plat::os::NativePath(user + "Savedgame.txt")));
    EXPECT_EQ("Audio.Volume=\"7\"\r\n", vqtest::ReadFile(plat::os::NativePath(user + "Settings.txt")));
}

TEST_P(FullDiskAtQuit, NothingIsShownWhenEverythingIsSaved)
{
    GameInProgress();
    Achievements->ResetProgress();
    Quit();
    EXPECT_TRUE(boxes.empty()) << boxes.front().text;
    EXPECT_TRUE(IsFile(UserFolder() + "Savedgame.txt"));
}

INSTANTIATE_TEST_SUITE_P(Way, FullDiskAtQuit, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "WindowClosed" : "MenuQuit"; });

// The old saved game of a game that is over could not be deleted: the box
// at the end says so, whichever way the player quit, and the file stays.
TEST_P(FullDiskAtQuit, AnOldSavedGameThatCannotBeDeletedIsNamed)
{
    GameInProgress();
    ASSERT_TRUE(Gameflow->SaveGame());
    Session->NewGame(1);  // the game is over
    plat::os::SetRemoveFault(EACCES);
    if (GetParam()) {
        engine->OnWindowClose(nullptr);
    } else {
        StateEngine->Current()->HandleEvent(4);
    }
    Frame();
    ASSERT_TRUE(engine->Terminated());
    engine.reset();
    plat::os::SetRemoveFault(0);
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ(NotRemovedText(UserFolder() + "Savedgame.txt"), boxes[0].text);
    EXPECT_TRUE(IsFile(UserFolder() + "Savedgame.txt"));
}

// A per-user folder nothing can be written in is told at the start, with
// the reason, before any game is played that could not be kept; a folder
// that takes files is not. The menu comes either way.
TEST(UnwritableFolderTest, IsToldAtTheStartWithItsReason)
{
    const struct {
        const char* name;
        int fault;           // every write of a file fails with it
        size_t folderLength; // the per-user folder's path, nested to this length
        const char* reason;  // empty: no box
    } cases[] = {
        {"writable", 0, 0, ""},
        {"full disk", ENOSPC, 0, "the disk is full"},
        {"read-only", EROFS, 0, "is read-only: it is on a read-only file system"},
        {"path too long for a file beside", 0, 4076, "the name is too long"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        vqtest::TempDir home;
        std::string base = home.Path();
        while (base.size() + 13 < c.folderLength) {
            base += std::string(std::min<size_t>(200, c.folderLength - base.size() - 14), 'd') + "/";
            std::filesystem::create_directories(base);
        }
        vqtest::ScopedEnv env{"VANTOREL_DATA_HOME", base};
        std::vector<std::string> boxes;
        plat::os::SetMessageBoxHandler([&](const plat::os::MessageBoxRequest& r) {
            boxes.push_back(r.text);
            return plat::os::BoxAnswer::Ok;
        });
        const auto old = std::filesystem::current_path();
        std::filesystem::current_path(VQ_RUNTIME_DIR);
        ResetManagerRegistry();
        RegisterGameManagers();
        FrameworkStart("Vantorel Qar");
        {
            auto engine = std::make_unique<TMainEngine>();
            plat::os::SetWriteFault(c.fault);
            engine->Start();
            plat::os::SetWriteFault(0);
            EXPECT_EQ(STATE_MENU, StateEngine->CurrentId());
            // No ASSERT here: the engine and the folder must be taken down below.
            if (*c.reason) {
                EXPECT_EQ(1u, boxes.size());
                if (boxes.empty()) boxes.push_back("no box");
                EXPECT_EQ(0u, boxes[0].find("Vantorel Qar cannot write in its folder " + UserFolder() + ": ")) << boxes[0];
                EXPECT_NE(std::string::npos, boxes[0].find(c.reason)) << boxes[0];
                EXPECT_NE(std::string::npos, boxes[0].find("will not be kept")) << boxes[0];
            } else {
                EXPECT_TRUE(boxes.empty()) << boxes.front();
            }
            boxes.clear();
            if (c.fault) plat::os::SetWriteFault(c.fault);
            engine.reset();
            plat::os::SetWriteFault(0);
        }
        FrameworkStop();
        ResetManagerRegistry();
        std::filesystem::current_path(old);
        plat::os::SetMessageBoxHandler(nullptr);
        EXPECT_GE(1u, boxes.size()) << "no more than the box at the quit";
    }
}

TEST(UnsavedTextTest, NamesOneTwoOrThreeThings)
{
    EXPECT_NE(std::string::npos, UnsavedText({"the settings"}).find("could not save the settings in "));
    EXPECT_NE(std::string::npos, UnsavedText({"a", "b"}).find("could not save a and b in "));
    EXPECT_NE(std::string::npos, UnsavedText({"a", "b", "c"}).find("could not save a, b and c in "));
}

TEST_F(EngineFixture, ScreensThatAreNotBuiltAreRefusedWithALogLine)
{
    // The menu asks for 13 and 19, which no screen fills.
    const std::pair<int32_t, int32_t> asks[] = {{11, 13}, {14, 19}};
    for (const auto& [command, id] : asks) {
        StateEngine->Current()->HandleEvent(command);
        EXPECT_TRUE(Logged("TStateEngine.PushById: no state class registered for id " + std::to_string(id) +
                           "; push refused"))
            << command;
    }
    EXPECT_EQ(STATE_MENU, CurrentId());
    EXPECT_EQ(1, StateEngine->Depth());
}

TEST_F(EngineFixture, TheTableCaptionShowsInTheStatusLine)
{
    SetTableCaption("Benchmark complete");
    EXPECT_EQ("Benchmark complete", engine->Table()->status);
}

TEST_F(EngineFixture, TheOverlaysStandAboveEveryScreenAndTakeNoticesAndKeys)
{
    TGUIWindow* root = engine->Root();
    ASSERT_NE(nullptr, engine->Console());
    ASSERT_NE(nullptr, engine->Toast());
    ASSERT_NE(nullptr, engine->Chat());
    EXPECT_GT(engine->Console()->GetIndex(), engine->Layout()->GetIndex());
    EXPECT_LT(engine->Console()->GetIndex(), engine->Toast()->GetIndex());
    EXPECT_LT(engine->Toast()->GetIndex(), engine->Chat()->GetIndex());
    EXPECT_FALSE(engine->Console()->IsVisible());
    EXPECT_FALSE(engine->Toast()->IsVisible());
    EXPECT_TRUE(engine->Chat()->IsVisible());

    ShowNoticeText("Saved game state");
    EXPECT_TRUE(engine->Toast()->IsVisible());
    EXPECT_EQ("Saved game state", engine->Toast()->Current().text);
    Gameflow->Trigger("PLAYER_JOINED", std::make_unique<TEventStringWrapper>("Cleo"));
    EXPECT_EQ("New player connected:<HR>*Cleo*<BR>has joined the game.", engine->Toast()->Current().text);
    Gameflow->Trigger("NOTICE", std::make_unique<TEventStringWrapper>("Multiplayer disconnected"));
    ASSERT_EQ(1u, engine->Toast()->Queue().size()) << "waits behind the player's notice";
    Gameflow->Trigger("PLAYER_LEFT", std::make_unique<TEventStringWrapper>("Dan"));
    EXPECT_EQ("Player has disconnected:<HR>*Dan*", engine->Toast()->Current().text);

    root->DispatchKey(UICHAT_KEY_TOGGLE);
    EXPECT_TRUE(engine->Chat()->Active());
    uint32_t ms = 1000;
    plat::os::SetClockSource([&ms] { return uint64_t(ms) * 1000000ull; });
    root->DispatchKey(UICONSOLE_KEY);
    ms += 100;
    Frame();
    Frame();
    plat::os::SetClockSource(nullptr);
    EXPECT_TRUE(engine->Console()->IsVisible());
    EXPECT_TRUE(engine->Console()->Entry()->IsFocused());
    EXPECT_EQ(STATE_MENU, CurrentId());

    engine.reset();
    ShowNoticeText("after the engine");  // the pop-up is gone: only the log has it
}

TEST_F(EngineFixture, TheMenuOffersContinueOnlyWithAGameInProgress)
{
    auto* menu = dynamic_cast<TMainMenuGUI*>(StateEngine->Current()->Window());
    ASSERT_NE(nullptr, menu);
    EXPECT_FALSE(menu->Button(1)->IsEnabled());
    EXPECT_TRUE(menu->Button(5)->IsFocused());
    EXPECT_FALSE(menu->Button(11)->IsEnabled());
    GameInProgress();
    menu->RefreshButtons();
    EXPECT_TRUE(menu->Button(1)->IsEnabled());
    EXPECT_TRUE(menu->Button(1)->IsFocused());
}

// Only http and https addresses reach the opener; a refused address, and
// one no program can open (no desktop opener installed), is said in a
// notice and logged with the address.
TEST(OpenWebSettingTest, OnlyWebAddressesReachTheOpenerAndAFailureIsSaid)
{
    vqtest::TempDir home;
    vqtest::ScopedEnv env{"VANTOREL_DATA_HOME", home.Path()};
    ResetManagerRegistry();
    RegisterSettingsManager();
    CreateManagers();
    std::vector<std::string> notices, admin;
    SetNoticeSink([&](const std::string& text) { notices.push_back(text); });
    SetAdminConsole([&](const std::string& line) { admin.push_back(line); });
    plat::os::TakeOpenRequests();
    struct {
        const char* value;
        bool opened;
    } cases[] = {{"", false},
                 {"file:///etc/passwd", false},
                 {"-x https://a", false},
                 {"javascript:alert(1)", false},
                 {"HTTPS://upper.example", false},
                 {"https://example.org/store", true},
                 {"http://example.org/", true}};
    for (const auto& c : cases) {
        notices.clear();
        SetSetting("Internet.SteamURL", c.value);
        EXPECT_EQ(c.opened, OpenWebSetting("Internet.SteamURL", "the store")) << c.value;
        // Nothing configured: the button is disabled, and nothing is said.
        const bool said = !c.opened && *c.value != 0;
        ASSERT_EQ(said ? 1u : 0u, notices.size()) << c.value;
        if (said) {
            EXPECT_EQ(0u, notices[0].rfind("*The store could not be opened*<BR>", 0)) << notices[0];
        }
    }
    EXPECT_EQ((std::vector<std::string>{"https://example.org/store", "http://example.org/"}),
              plat::os::TakeOpenRequests());

    // No program to open it with.
    plat::os::SetDesktopOpener("vq-no-such-opener", true);
    notices.clear();
    admin.clear();
    SetSetting("Internet.BlogURL", "https://example.org/blog");
    EXPECT_FALSE(OpenWebSetting("Internet.BlogURL", "the game blog"));
    plat::os::SetDesktopOpener("", false);
    EXPECT_EQ((std::vector<std::string>{"*The game blog could not be opened*<BR>No program to open it was found."}),
              notices);
    EXPECT_NE(admin.end(), std::find(admin.begin(), admin.end(),
                                     "Could not open \"https://example.org/blog\": No program to open it was found."));
    SetAdminConsole(nullptr);
    SetNoticeSink(nullptr);
    ResetManagerRegistry();
}

}  // namespace
