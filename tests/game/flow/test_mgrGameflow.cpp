#include "mgrGameflow.h"

#include "coreGameDiagnostics.h"
#include "mgrAI.h"
#include "mgrSession.h"
#include "mgrSettings.h"
#include "mgrSteam.h"
#include "mgrTimers.h"
#include "clShellLinks.h"
#include "clUserFiles.h"
#include "osDesktop.h"
#include "osFiles.h"
#include "qz7files.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <filesystem>
#include <functional>
#include <sys/stat.h>

namespace {

// A listener that records what reaches it and can unsubscribe itself.
class TListener : public TQZClass {
public:
    void OnObject(TQZClass* payload)
    {
        auto* w = dynamic_cast<TEventStringWrapper*>(payload);
        heard.push_back("object:" + (w ? w->text : std::string("?")));
        if (leaveOnHear && flow) flow->Unsubscribe(leaveName, MakeMethod<&TListener::OnObject>(this));
    }
    void OnText(const std::string& text) { heard.push_back("text:" + text); }

    std::vector<std::string> heard;
    TGameflow* flow = nullptr;
    bool leaveOnHear = false;
    std::string leaveName;
};

std::unique_ptr<TEventStringWrapper> Text(const std::string& s) { return std::make_unique<TEventStringWrapper>(s); }

class GameflowEventsTest : public ::testing::Test {
protected:
    TGameflow flow;
    TListener a, b;
    void SetUp() override
    {
        flow.Initialize();
        a.flow = b.flow = &flow;
    }
};

TEST_F(GameflowEventsTest, SubscribingOneMethodTwiceLeavesOneEntry)
{
    flow.SubscribeText("TABLE_CAPTION", MakeMethod<&TListener::OnText>(&a));
    flow.SubscribeText("TABLE_CAPTION", MakeMethod<&TListener::OnText>(&a));
    EXPECT_EQ(1, flow.SubscriptionCount());
    flow.Trigger("TABLE_CAPTION", Text("Hello"));
    EXPECT_EQ((std::vector<std::string>{"text:Hello"}), a.heard);
}

TEST_F(GameflowEventsTest, NamesAreCaseSensitiveAndCutToTwentyFourCharacters)
{
    flow.SubscribeText("TABLE_CAPTION", MakeMethod<&TListener::OnText>(&a));
    flow.SubscribeText("ABCDEFGHIJKLMNOPQRSTUVWXYZ", MakeMethod<&TListener::OnText>(&b));
    flow.Trigger("Table_Caption", Text("x"));
    EXPECT_TRUE(a.heard.empty());
    flow.Trigger("ABCDEFGHIJKLMNOPQRSTUVWX!!", Text("cut"));
    EXPECT_EQ((std::vector<std::string>{"text:cut"}), b.heard);
}

TEST_F(GameflowEventsTest, AHandlerLeavingDuringATriggerDoesNotDisturbTheRest)
{
    a.leaveOnHear = true;
    a.leaveName = "LOBBY";
    flow.Subscribe("LOBBY", MakeMethod<&TListener::OnObject>(&a));
    flow.Subscribe("LOBBY", MakeMethod<&TListener::OnObject>(&b));  // same method, other object: not added
    flow.SubscribeText("LOBBY", MakeMethod<&TListener::OnText>(&b));
    flow.Trigger("LOBBY", Text("1"));
    flow.Trigger("LOBBY", Text("2"));
    EXPECT_EQ((std::vector<std::string>{"object:1"}), a.heard);
    EXPECT_EQ((std::vector<std::string>{"text:1", "text:2"}), b.heard);
}

TEST_F(GameflowEventsTest, ObjectPayloadsStayTheCallersAndTextHandlersGetNothingFromThem)
{
    flow.SubscribeText("X", MakeMethod<&TListener::OnText>(&a));
    TListener notAWrapper;
    flow.Trigger("X", &notAWrapper);
    flow.TriggerTutorial("bidding", 2);
    EXPECT_EQ((std::vector<std::string>{"text:"}), a.heard);
    flow.SubscribeText("TUTORIAL", MakeMethod<&TListener::OnText>(&b));
    flow.TriggerTutorial("bidding", 2);
    EXPECT_EQ((std::vector<std::string>{"text:bidding 2"}), b.heard);
}

TEST(GameflowSeatsTest, LocalSeatRotatesTheBoard)
{
    const int32_t expected[] = {0, 0, 3, 2, 1, 0};
    for (int32_t seat = 0; seat <= 5; ++seat) EXPECT_EQ(expected[seat], SeatRotation(TSeat(seat))) << seat;
}

// The screen the actions see, set by the test.
class TFixedScreen : public TScreenLink {
public:
    int32_t CurrentStateId() const override { return id; }
    int32_t id = STATE_GAME;
};

// The session and the flow as the program creates them.
class GameflowSessionTest : public ::testing::Test {
protected:
    TFixedScreen screen;
    vqtest::TempDir home;
    vqtest::ScopedEnv env{"VANTOREL_DATA_HOME", home.Path()};
    std::vector<std::string> admin;

    void SetUp() override
    {
        ResetManagerRegistry();
        RegisterAIManager();
        RegisterSettingsManager();
        RegisterTimersManager();
        RegisterSteamManager();
        RegisterSessionManager();
        RegisterGameflowManager();
        CreateManagers();
        SetAdminConsole([this](const std::string& line) { admin.push_back(line); });
        SetScreenLink(&screen);
    }
    void TearDown() override
    {
        SetScreenLink(nullptr);
        SetAdminConsole(nullptr);
        ResetManagerRegistry();
    }
    bool Logged(const std::string& line) const { return std::find(admin.begin(), admin.end(), line) != admin.end(); }
};

TEST_F(GameflowSessionTest, ContinueForASeatThatContinuedSubmitsNothing)
{
    ASSERT_NE(Gameflow, nullptr);
    screen.id = STATE_HANDWIN;
    Session->Players().GetPlayer(2)->SetContinue(true);
    Gameflow->ContinueGame(2);
    EXPECT_EQ(0, Session->Governor().QueueLength());
    Gameflow->ContinueGame(3);
    EXPECT_EQ(1, Session->Governor().QueueLength());
    Gameflow->ContinueGame(9);  // no such seat
    EXPECT_EQ(1, Session->Governor().QueueLength());
}

// The local time a kept file is named with.
std::string TimeStamp(std::time_t t)
{
    std::tm local{};
    localtime_r(&t, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d-%H%M%S", &local);
    return text;
}

// A game dealt and bid on: one in progress, as a saved game holds it.
void DealAGame()
{
    Gameflow->NewGame(false);
    Session->ProcessActions();
    Gameflow->NewHand();
    Session->ProcessActions();
    // The deal as the dealing screen does it, every card landed.
    while (Session->Deck().Count() > 3) {
        const int32_t n = Session->Deck().Count();
        Session->MoveCard(TSeat((n - 3) % 4 + 1), Session->Deck().Get(n), MOVE_DEAL);
        Session->FinishMoves();
    }
    Session->StartBidding();
}

TEST_F(GameflowSessionTest, SavingWithoutAGameDeletesTheSavedFileAndLoadingRestoresAGame)
{
    const std::string file = UserFolder() + "Savedgame.txt";
    DealAGame();
    ASSERT_TRUE(Session->GameInProgress());
    (void)Gameflow->SaveGame();
    EXPECT_TRUE(Logged("Saving game"));
    ASSERT_TRUE(IsFile(file));
    const std::string hand = Session->HandOf(1).ToText();
    ASSERT_EQ(10, Session->HandOf(1).Count());

    ResetManagerRegistry();
    SetUp();
    EXPECT_FALSE(Session->GameInProgress());
    Gameflow->LoadGame();
    EXPECT_TRUE(Logged("Loading saved game"));
    EXPECT_EQ(hand, Session->HandOf(1).ToText());

    // The loaded game ends: its file goes.
    Session->NewGame(1);
    ASSERT_FALSE(Session->GameInProgress());
    EXPECT_TRUE(Gameflow->SaveGame());
    EXPECT_TRUE(Logged("Saved game data deleted"));
    EXPECT_FALSE(IsFile(file));
}

// A run that never loaded the saved game leaves it alone: it is the
// player's, whatever this run did.
TEST_F(GameflowSessionTest, ASavedGameThisRunDidNotLoadIsNeverDeleted)
{
    const std::string file = UserFolder() + "Savedgame.txt";
    vqtest::WriteFile(plat::os::NativePath(file), "the player's");
    EXPECT_TRUE(Gameflow->SaveGame());
    EXPECT_TRUE(Logged("Saved game data kept: " + file + " was not loaded"));
    EXPECT_EQ("the player's", vqtest::ReadFile(plat::os::NativePath(file)));
}

// A saved game that does not load is moved aside, so that no quit deletes it
// and no start reads it as the saved game again; the box that says why also
// says where it is. The same damage at the next start is not kept twice:
// the box names the copy kept before (a folder, never taken for another, is
// kept beside the first).
TEST_F(GameflowSessionTest, ASavedGameThatDoesNotLoadIsKeptAsideAndTheBoxSaysWhere)
{
    const std::string user = plat::os::NativePath(UserFolder()), file = user + "Savedgame.txt";
    DealAGame();
    std::string whole;
    ASSERT_TRUE(SaveGameText(*Session, whole));
    std::string newer = whole;
    newer.replace(newer.find("Version 1.90"), 12, "Version 1.95");
    ResetManagerRegistry();
    SetUp();
    std::time_t now = 1715508900;
    SetKeepAsideClock([&now] { return now; });
    std::vector<plat::os::MessageBoxRequest> boxes;
    plat::os::SetMessageBoxHandler([&](const plat::os::MessageBoxRequest& r) {
        boxes.push_back(r);
        return plat::os::BoxAnswer::Ok;
    });
    const struct {
        const char* name;
        std::function<void()> make;
        const char* why;     // the word in the kept file's name
        const char* reason;  // the start of the box
    } cases[] = {
        {"truncated", [&] { vqtest::WriteFile(file, whole.substr(0, whole.size() - 5)); }, "failed-to-load",
         "Unable to load the saved game: the file is not a saved game"},
        {"garbage", [&] { vqtest::WriteFile(file, "\x13\x99garbage{{"); }, "failed-to-load",
         "Unable to load the saved game: the file is not a saved game"},
        {"newer", [&] { vqtest::WriteFile(file, newer); }, "failed-to-load",
         "Load game version mismatch! Loading \"Version 1.95\", expected \"Version 1.90\""},
        {"folder", [&] { ASSERT_TRUE(vqtest::MakeStrangeFile(file, "folder")); }, "not-a-file",
         "Unable to load the saved game: it is a folder, not a file"},
        {"pipe", [&] { ASSERT_TRUE(vqtest::MakeStrangeFile(file, "pipe")); }, "not-a-file",
         "Unable to load the saved game: it is a named pipe, not a file"},
        {"huge",
         [&] {
             vqtest::WriteFile(file, whole);
             std::filesystem::resize_file(file, kUserTextFileLimit + 1);
         },
         "too-large", "Unable to load the saved game: it is larger than 64 KiB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        now += 60;  // each case's files under a time of their own
        for (const char* suffix : {"", "-2"}) {
            std::filesystem::remove_all(file);
            c.make();
            const auto type = std::filesystem::status(file).type();
            const std::string bytes = type == std::filesystem::file_type::regular ? vqtest::ReadFile(file) : "";
            boxes.clear();
            Gameflow->LoadGame();
            EXPECT_FALSE(Session->GameInProgress());
            const bool twice = std::string(c.name) == "folder";
            const std::string kept = file + "." + c.why + "-" + TimeStamp(now) + (twice ? suffix : "");
            ASSERT_EQ(1u, boxes.size());
            EXPECT_EQ(0u, boxes[0].text.find(c.reason)) << boxes[0].text;
            EXPECT_NE(std::string::npos, boxes[0].text.find("\n\nThe file is kept as " + kept + ".")) << boxes[0].text;
            EXPECT_EQ(type, std::filesystem::status(kept).type());
            EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(file)));
            if (!twice) {
                EXPECT_FALSE(std::filesystem::exists(file + "." + c.why + "-" + TimeStamp(now) + "-2"));
            }
            if (!bytes.empty()) {
                EXPECT_TRUE(bytes == vqtest::ReadFile(kept));
            }
            // No game: the quit deletes nothing, the kept file stays.
            EXPECT_TRUE(Gameflow->SaveGame());
            EXPECT_FALSE(std::filesystem::exists(file));
            EXPECT_EQ(type, std::filesystem::status(kept).type());
        }
    }
    plat::os::SetMessageBoxHandler(nullptr);
    SetKeepAsideClock(nullptr);
}

// The old saved game of a game that is over cannot be deleted: that is
// told, not passed over, and the file stays.
TEST_F(GameflowSessionTest, ASavedGameThatCannotBeDeletedIsReported)
{
    const std::string file = UserFolder() + "Savedgame.txt";
    DealAGame();
    ASSERT_TRUE(Gameflow->SaveGame());
    Session->NewGame(1);
    plat::os::SetRemoveFault(EACCES);
    EXPECT_FALSE(Gameflow->SaveGame());
    plat::os::SetRemoveFault(0);
    EXPECT_TRUE(Gameflow->RemoveFailed());
    EXPECT_FALSE(Gameflow->SaveFailed());
    EXPECT_TRUE(Logged("The saved game could not be deleted: " + file));
    EXPECT_TRUE(IsFile(file));
    EXPECT_TRUE(Gameflow->SaveGame()) << "tried again";
    EXPECT_FALSE(Gameflow->RemoveFailed());
    EXPECT_FALSE(IsFile(file));
}

}  // namespace

namespace {

// A shared game in progress, as far as the flow asks.
class TSharedGame : public TMultiplayerLink {
public:
    bool IsSessionActive() const override { return true; }
};

// The flow's safe points, without a writer (each write done at once): the
// game is kept when it moved on (a hand's play begun, a trick closed, a hand
// scored), as the quit saves it, and only then; never during a deal or an
// auction, while a card moves, or in a shared game; a game that is over
// takes the file this run kept with it, and a file it never loaded or wrote
// stays.
TEST_F(GameflowSessionTest, ASafePointKeepsTheGameWhenItMovedOnAndOnlyThen)
{
    const std::string file = plat::os::NativePath(UserFolder() + "Savedgame.txt");
    auto saved = [&] { return std::filesystem::exists(file) ? vqtest::ReadFile(file) : std::string("none"); };
    auto now = [&] {
        std::string text;
        EXPECT_TRUE(SaveGameText(*Session, text));
        return text;
    };
    Gameflow->KeepAtSafePoint();
    EXPECT_EQ("none", saved()) << "no game yet";
    DealAGame();
    Session->SetScore(1, 60);  // moved on, but in an auction
    Gameflow->KeepAtSafePoint();
    EXPECT_EQ("none", saved()) << "an auction is no safe point";
    // A hand scored: kept, once.
    Session->SetStatus(STATUS_STARTING);
    Session->SetScore(1, 120);
    Gameflow->KeepAtSafePoint();
    EXPECT_EQ(now(), saved());
    std::filesystem::remove(file);
    Gameflow->KeepAtSafePoint();
    EXPECT_EQ("none", saved()) << "nothing moved on: nothing written";
    // A card on its way, then a shared game: not kept until it lands, never
    // in a shared game.
    Session->SetScore(2, 40);
    SetSetting("Speed.Play", "300");
    Session->MoveCard(1, Session->HandOf(1).Get(1), MOVE_PLAY);
    ASSERT_TRUE(Session->MoveInProgress());
    Gameflow->KeepAtSafePoint();
    EXPECT_EQ("none", saved()) << "a card in flight";
    Session->FinishMoves();
    TSharedGame shared;
    SetMultiplayerLink(&shared);
    Gameflow->KeepAtSafePoint();
    SetMultiplayerLink(nullptr);
    EXPECT_EQ("none", saved()) << "a shared game";
    Gameflow->KeepAtSafePoint();
    EXPECT_EQ(now(), saved());
    // Won: the file goes, as the quit after the game would take it.
    Session->SetScore(1, 510);
    Gameflow->KeepAtSafePoint();
    EXPECT_EQ("none", saved());
    // A file this run did not write or load stays, whatever happens.
    vqtest::WriteFile(file, "the player's");
    Session->NewGame(1);
    Gameflow->KeepAtSafePoint();
    EXPECT_EQ("the player's", saved());
}

}  // namespace
