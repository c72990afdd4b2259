// The achievement engine over its definition files and the user's files,
// and the triggers the rules fire while games are played.
#include "achievementFixture.h"

#include "coreGameDiagnostics.h"

#include "clSelfPlay.h"
#include "mgrSession.h"
#include "qz7kvdata.h"
#include "qz7text.h"

#include <algorithm>
#include <filesystem>
#include <sys/stat.h>

namespace {

// Three achievements on two triggers. Id 1 needs three TRICK triggers with an always-true
// condition, and id 2 needs one HAND with WIN=1. Id 3 needs five and takes its progress from the
// statistic hands_seen instead of its own count.
std::vector<TAchievementDef> ThreeTrickAchievements()
{
    return {AchievementTest::Achievement(1, 3, "TRICK", "TRUE"),
            AchievementTest::Achievement(2, 1, "HAND", "WIN=1"),
            AchievementTest::Achievement(3, 5, "HAND", "@STATISTIC", "hands_seen")};
}

// hands_seen counts every HAND trigger. points adds what $POINTS_FUNCTION gives on each HAND.
// Their order here is the order GetStatistic indexes them and the order the statistics file is
// written in.
std::vector<TStatisticDef> BasicStatistics()
{
    return {AchievementTest::Statistic(1, "hands_seen", "HAND", "TRUE"),
            AchievementTest::Statistic(2, "points", "HAND", "$POINTS_FUNCTION")};
}

TEST_F(AchievementTest, DefinitionsRoundTripThroughTheScrambledFiles)
{
    std::vector<TAchievementDef> defs = ThreeTrickAchievements();
    // Lower case on purpose: the reader stores conditions in upper case, as checked below.
    defs[0].condition = "trumps=no trumps";
    WriteDefinitions(defs, BasicStatistics());
    std::string raw = vqtest::ReadFile("Assets/Config/Achievements.cfg");
    // The stored file must not hold its words in plain text.
    EXPECT_EQ(raw.find("TRICK"), std::string::npos) << "the file is scrambled";
    // The same call that scrambles the text also unscrambles the raw file here.
    std::string plain = ScrambleConfigText(raw);
    char check[16];
    // The plain text must start with the definitions' check value as eight upper-case hex digits
    // and a CRLF. rfind with position 0 succeeds only when the text starts with it.
    std::snprintf(check, sizeof check, "%08X\r\n", AchievementCheckValue(defs));
    EXPECT_EQ(plain.rfind(check, 0), 0u) << plain;

    TAchievements& a = Start();
    EXPECT_FALSE(a.Disabled());
    EXPECT_TRUE(warnings.empty());
    ASSERT_EQ(a.GetAchievementCount(), 3);
    TAchieveRec* first = a.FindAchievementById(1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->condition, "TRUMPS=NO TRUMPS");
    // The title, icon and kind are not set in this file; they come from the fixture's Achievement
    // helper for id 1.
    EXPECT_EQ(first->icon, (TQZPoint{1, 0}));
    EXPECT_EQ(first->title, "Title 1");
    EXPECT_EQ(first->kind, "hidden");
    ASSERT_EQ(a.GetStatisticCount(), 2);
    EXPECT_EQ(a.GetStatistic(1).condition, "$POINTS_FUNCTION");
    EXPECT_EQ(a.GetStatistic(1).caption, "Caption points");
}

TEST_F(AchievementTest, MissingDefinitionFileIsFatal)
{
    std::string error;
    // Only the achievement definitions are written, so the statistic definition file is missing.
    ASSERT_TRUE(WriteAchievementConfig(kAchievementConfigFile, ThreeTrickAchievements(), &error));
    // Start must end the process with the fatal exit code; EXPECT_EXIT runs it in a child process
    // so the test survives.
    EXPECT_EXIT(Start(), ::testing::ExitedWithCode(kFatalExitCode), "");
}

// No statistics is a definition file of no lines, not a missing file.
TEST_F(AchievementTest, EmptyStatisticFileDefinesNoStatistics)
{
    WriteDefinitions(ThreeTrickAchievements(), {});
    // An empty statistic list is written as a zero-byte file, which the reader must accept.
    ASSERT_EQ(0, std::filesystem::file_size(plat::os::NativePath(kStatisticConfigFile)));
    TAchievements& a = Start();
    EXPECT_EQ(0, a.GetStatisticCount());
    EXPECT_EQ(3, a.GetAchievementCount());
    EXPECT_FALSE(a.Disabled());
}

TEST_F(AchievementTest, WriterRefusesFieldsTheReaderWouldCut)
{
    std::vector<TAchievementDef> defs = ThreeTrickAchievements();
    // The comma would split the title into two fields when read back, so formatting must refuse
    // it. The error names the achievement by its id.
    defs[1].title = "Win, then win again";
    std::string text, error;
    EXPECT_FALSE(FormatAchievementConfig(defs, text, &error));
    EXPECT_NE(error.find("Achievement 2"), std::string::npos);
    std::vector<TStatisticDef> stats = BasicStatistics();
    // An empty caption is refused as well.
    stats[0].caption = "";
    EXPECT_FALSE(FormatStatisticConfig(stats, text, &error));
    EXPECT_FALSE(WriteStatisticConfig("Assets/Config/Statistics.cfg", stats, &error));
    // When formatting fails, the writer leaves no file behind.
    EXPECT_FALSE(std::filesystem::exists("Assets/Config/Statistics.cfg")) << "nothing written";
}

TEST_F(AchievementTest, AlteredConditionDisablesTheEngineShowingBothCheckValues)
{
    std::vector<TAchievementDef> defs = ThreeTrickAchievements();
    std::string text, error;
    ASSERT_TRUE(FormatAchievementConfig(defs, text, &error));
    size_t at = text.find("\"WIN=1\"");
    ASSERT_NE(at, std::string::npos);
    // at points at the opening quote. Counting quote 0, W 1, I 2, N 3 and = 4, at + 5 is the
    // digit, so the stored check value no longer matches the condition.
    text[at + 5] = '0';  // WIN=1 becomes WIN=0
    vqtest::WriteFile("Assets/Config/Achievements.cfg", ScrambleConfigText(text));
    std::string statText;
    ASSERT_TRUE(FormatStatisticConfig(BasicStatistics(), statText, &error));
    vqtest::WriteFile("Assets/Config/Statistics.cfg", ScrambleConfigText(statText));

    std::vector<TAchievementDef> altered = defs;
    altered[1].condition = "WIN=0";
    // The expected warning carries first the check value of the definitions as read (with WIN=0),
    // then the one the file carries (computed from the unaltered definitions).
    char expected[128];
    std::snprintf(expected, sizeof expected, "Achievement data altered! Achievements disabled. %08X %08X",
                  AchievementCheckValue(altered), AchievementCheckValue(defs));
    TAchievements& a = Start();
    EXPECT_TRUE(a.Disabled());
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], expected);
    // A disabled engine drops every trigger, so neither achievement progress nor statistics move.
    for (int i = 0; i < 5; ++i) a.ProcessTrigger("TRICK");
    EXPECT_FALSE(a.FindAchievementById(1)->unlocked) << "no trigger is processed";
    EXPECT_EQ(a.FindStatistic("hands_seen").value, 0);
}

TEST_F(AchievementTest, UnlocksOnTheThirdTrickWithOnePopupAndSortsUnlockedFirst)
{
    WriteDefinitions(ThreeTrickAchievements(), BasicStatistics());
    TAchievements& a = Start();
    std::vector<std::string> unlocked;
    a.SetUnlockCallback([&](const std::string& title) { unlocked.push_back(title); });
    // Trigger names match without regard to case: "trick" counts like "TRICK".
    a.ProcessTrigger("trick");
    a.ProcessTrigger("TRICK");
    EXPECT_FALSE(a.FindAchievementById(1)->unlocked);
    a.ProcessTrigger("TRICK");
    EXPECT_TRUE(a.FindAchievementById(1)->unlocked);
    // The unlock time is the fixture's clock value at the moment of the third trigger.
    EXPECT_DOUBLE_EQ(a.FindAchievementById(1)->unlockTime, now);
    // Progress keeps counting past the target, 3 + 7 = 10, but the achievement unlocks only once.
    for (int i = 0; i < 7; ++i) a.ProcessTrigger("TRICK");
    EXPECT_EQ(a.FindAchievementById(1)->progress, 10);
    // One popup with the achievement's id and one callback with its title, in spite of seven more
    // triggers after the unlock.
    EXPECT_EQ(popups, std::vector<int32_t>{1});
    EXPECT_EQ(unlocked, std::vector<std::string>{"Title 1"});
    EXPECT_TRUE(a.Changed()) << "achievement progress alone is worth saving";
    // Index order puts unlocked achievements first, so id 1 is at index 0 ahead of the locked id
    // 2.
    EXPECT_EQ(a.GetAchievement(0)->id, 1) << "unlocked first";
    EXPECT_EQ(a.GetAchievement(1)->id, 2);
}

TEST_F(AchievementTest, PointsStatisticIsUnchangedByAHandWithoutPointsButMarksChanged)
{
    WriteDefinitions(ThreeTrickAchievements(), BasicStatistics());
    TAchievements& a = Start();
    EXPECT_FALSE(a.Changed());
    // With no session there is no hand to score, so $POINTS_FUNCTION adds 0 but the trigger still
    // counts as processed.
    a.ProcessTrigger("HAND");  // no session: the partnership scored nothing
    EXPECT_EQ(a.FindStatistic("points").value, 0);
    // Statistic names are looked up without regard to case.
    EXPECT_EQ(a.FindStatistic("HANDS_SEEN").value, 1);
    EXPECT_EQ(a.FindAchievementById(3)->progress, 1) << "follows its statistic";
    EXPECT_TRUE(a.Changed());
    // A trigger no rule uses is ignored without a warning.
    a.ProcessTrigger("NOSUCH");
    EXPECT_TRUE(warnings.empty());
    // An unknown statistic name gives a value of 0 and one warning naming it.
    EXPECT_EQ(a.FindStatistic("missing").value, 0);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], "Statistic not found \"missing\"");
}

TEST_F(AchievementTest, UserFilesRoundTrip)
{
    WriteDefinitions(ThreeTrickAchievements(), BasicStatistics());
    // The user name picks the stem of both progress files, here Ann.userdata and Ann.statistics.
    SetSetting("Game.Username", "Ann");
    TAchievements& a = Start();
    for (int i = 0; i < 3; ++i) a.ProcessTrigger("TRICK");
    now += 1.25;  // a day and six hours later
    for (int i = 0; i < 2; ++i) a.ProcessTrigger("HAND");
    // A successful save clears the changed flag.
    ASSERT_TRUE(a.SaveProgress());
    EXPECT_FALSE(a.Changed());
    std::string userdata = UserFile("Ann.userdata");
    // Each progress line is id, progress and the quoted unlock time as text. The time is the
    // fixture clock at the third trick, before the clock moved on.
    EXPECT_NE(userdata.find("1,3,\"2023-03-15 12:00:00\"\r\n"), std::string::npos) << userdata;
    // A locked achievement is written with the text of time 0. Achievement 3 follows hands_seen,
    // so its progress is 2.
    EXPECT_NE(userdata.find("3,2,\"1899-12-30 00:00:00\"\r\n"), std::string::npos) << userdata;
    // The statistics file holds name=value lines with CRLF endings, in definition order.
    EXPECT_EQ(UserFile("Ann.statistics"), "hands_seen=2\r\npoints=0\r\n");

    std::vector<TAchieveRec> before;
    for (int32_t i = 0; i < a.GetAchievementCount(); ++i) before.push_back(a.GetAchievementRec(i));
    // A second Start builds a fresh engine that must read back everything the first one saved.
    TAchievements& b = Start();
    ASSERT_EQ(b.GetAchievementCount(), int32_t(before.size()));
    for (int32_t i = 0; i < b.GetAchievementCount(); ++i) {
        TAchieveRec r = b.GetAchievementRec(i);
        EXPECT_EQ(r.id, before[size_t(i)].id);
        EXPECT_EQ(r.progress, before[size_t(i)].progress);
        EXPECT_EQ(r.unlocked, before[size_t(i)].unlocked);
        // The time text keeps whole seconds, so the read-back time may differ by up to one second,
        // which is 1/86400 of a day.
        EXPECT_NEAR(r.unlockTime, before[size_t(i)].unlockTime, 1.0 / 86400);
    }
    EXPECT_EQ(b.FindStatistic("hands_seen").value, 2);
    EXPECT_EQ(popups, std::vector<int32_t>{1}) << "nothing unlocks again when loaded";
    // A save with nothing changed still reports success.
    EXPECT_TRUE(b.SaveProgress());
}

// Progress short of an unlock, on an achievement that counts no statistic,
// is a change worth saving on its own: it is in the file and comes back.
TEST_F(AchievementTest, ProgressWithoutAnUnlockOrAStatisticIsSavedAndReloads)
{
    WriteDefinitions(ThreeTrickAchievements(), BasicStatistics());
    TAchievements& a = Start();
    a.ProcessTrigger("TRICK");
    ASSERT_EQ(a.FindAchievementById(1)->progress, 1);
    ASSERT_FALSE(a.FindAchievementById(1)->unlocked);
    EXPECT_TRUE(a.Changed());
    ASSERT_TRUE(a.SaveProgress());
    // With no user name set the files are named Player. The locked achievement is written with
    // time 0 and its progress of 1.
    EXPECT_NE(UserFile("Player.userdata").find("1,1,\"1899-12-30 00:00:00\"\r\n"), std::string::npos);
    TAchievements& b = Start();
    EXPECT_EQ(b.FindAchievementById(1)->progress, 1);
    EXPECT_FALSE(b.FindAchievementById(1)->unlocked);
}

TEST_F(AchievementTest, UserFilesSkipUnknownIdsAndBadValues)
{
    WriteDefinitions(ThreeTrickAchievements(), BasicStatistics());
    // Four lines: an unknown id 99, a non-numeric id, id 2 with a day that does not exist, and id
    // 1 ending in a bare LF. The unknown and unreadable lines are skipped; the last two are read.
    vqtest::WriteFile(UserPath("Player.userdata"),
                      "99,5,\"2020-01-01 00:00:00\"\r\nx,1,\"\"\r\n2,7,\"2020-02-30 10:00:00\"\r\n1,2,\"2021-06-01 08:30:00\"\n");
    // The upper-case key matches hands_seen. The negative points line and the line without '=' do
    // not take.
    vqtest::WriteFile(UserPath("Player.statistics"), "HANDS_SEEN=4\r\npoints=-20\r\nnoise\r\n");
    TAchievements& a = Start();
    EXPECT_EQ(a.FindAchievementById(2)->progress, 7);
    EXPECT_FALSE(a.FindAchievementById(2)->unlocked) << "an impossible date reads as locked";
    EXPECT_EQ(a.FindAchievementById(1)->progress, 2);
    EXPECT_TRUE(a.FindAchievementById(1)->unlocked);
    EXPECT_EQ(DateTimeToText(a.FindAchievementById(1)->unlockTime), "2021-06-01 08:30:00");
    EXPECT_EQ(a.FindStatistic("hands_seen").value, 4);
    // The negative line gives no value, so points keeps its starting 0.
    EXPECT_EQ(a.FindStatistic("points").value, 0) << "never negative";
}

// The statistics are read by the key/value reader with bare values: notes
// and blank lines are no damage, lines are named in their order whichever
// rule dropped them, and the program's own lines read back whole.
TEST_F(AchievementTest, StatisticsLinesAreReadByTheOneKeyValueGrammar)
{
    WriteDefinitions(ThreeTrickAchievements(), BasicStatistics());
    vqtest::WriteFile(UserPath("Player.statistics"),
                      "points=1x\r\n// a note\r\n\r\n hands_seen = 5 \r\nbad key=1\r\nfuture[0]=2\r\npoints=-3\r\n");
    TAchievements& a = Start();
    EXPECT_EQ(a.FindStatistic("hands_seen").value, 5);
    EXPECT_EQ(a.FindStatistic("points").value, 0);
    // The log names the dropped lines by their 1-based numbers in file order, and says the damaged
    // file will be kept beside the new one on save.
    EXPECT_NE(UserFile("log.txt").find(UserPath("Player.statistics") +
                                       " is damaged; dropped: 3 lines that are no statistic (1, 5, 7). The file is "
                                       "kept beside the new one when the progress is saved"),
              std::string::npos)
        << UserFile("log.txt");
    a.ProcessTrigger("HAND");
    ASSERT_TRUE(a.SaveProgress());
    const std::string written = UserFile("Player.statistics");
    // Known statistics are written first in definition order, then the kept unknown key, so a
    // value this build does not know survives a save.
    EXPECT_EQ(written, "hands_seen=6\r\npoints=0\r\nfuture[0]=2\r\n");
    const TKeyValueLines back = ReadKeyValueLines(written, TLineValue::Bare);
    EXPECT_TRUE(back.dropped.empty());
    EXPECT_EQ(back.taken.size(), 3u);
}

// Damaged progress files give what they hold whole and say what they
// dropped; before the first save replaces them each is kept beside its new
// file once, so nothing the player had is lost.
TEST_F(AchievementTest, DamagedProgressFilesGiveWhatTheyHoldWholeAndAreKeptOnce)
{
    WriteDefinitions(ThreeTrickAchievements(), BasicStatistics());
    const std::string userdata = "1,2,\"2021-06-01 08:30:00\"\r\n\x81\x07\xfe,,\r\n42,1,\"1899-12-30 00:00:00\"\r\n3,4,\"1899-12-30 00:0";
    const std::string statistics = "hands_seen=4\r\n\x01\x9c=\xff\r\nfuture_count=9\r\npoints=1x\r\n";
    vqtest::WriteFile(UserPath("Player.userdata"), userdata);
    vqtest::WriteFile(UserPath("Player.statistics"), statistics);
    TAchievements& a = Start();
    EXPECT_EQ(a.FindAchievementById(1)->progress, 2);
    EXPECT_TRUE(a.FindAchievementById(1)->unlocked);
    EXPECT_EQ(a.FindAchievementById(3)->progress, 4) << "the cut date reads as locked";
    EXPECT_EQ(a.FindStatistic("hands_seen").value, 4);
    const std::string log = UserFile("log.txt");
    EXPECT_NE(log.find(UserPath("Player.userdata") +
                       " is damaged; dropped: 2 lines that are no progress (2, 4); 1 lines of achievements this "
                       "version does not have (3)"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find(UserPath("Player.statistics") + " is damaged; dropped: 2 lines that are no statistic (2, 4)"),
              std::string::npos)
        << log;
    // Two saves, so this can check that the damaged originals are copied aside only once.
    for (int round = 0; round < 2; ++round) {
        a.ProcessTrigger("HAND");
        ASSERT_TRUE(a.SaveProgress());
    }
    for (const auto& [name, original] : {std::pair{"Player.userdata", userdata}, {"Player.statistics", statistics}}) {
        std::vector<std::string> kept;
        for (const auto& e : std::filesystem::directory_iterator(UserPath("")))
            if (e.path().filename().string().rfind(std::string(name) + ".damaged-", 0) == 0) kept.push_back(e.path());
        ASSERT_EQ(kept.size(), 1u) << name;
        // The kept copy must be byte for byte the file as it was before the first save.
        EXPECT_TRUE(vqtest::ReadFile(kept[0]) == original) << name;
    }
    // future_count survives the rewrite after the known statistics; hands_seen is 4 + 2 = 6.
    EXPECT_EQ(UserFile("Player.statistics"), "hands_seen=6\r\npoints=0\r\nfuture_count=9\r\n");
    // Files as the program writes them are whole: nothing is kept again.
    TAchievements& b = Start();
    b.ProcessTrigger("HAND");
    ASSERT_TRUE(b.SaveProgress());
    int copies = 0;
    for (const auto& e : std::filesystem::directory_iterator(UserPath("")))
        copies += e.path().filename().string().find(".damaged-") != std::string::npos;
    // Files the program wrote itself read whole, so the count stays at the two copies from the
    // first engine.
    EXPECT_EQ(copies, 2);
}

// A progress file that is no file, or far larger than the program writes,
// is not read (the start stays quick): it is moved aside whole and the
// next save writes a new one.
TEST_F(AchievementTest, ProgressFilesThatAreNoFileOrHugeAreMovedAsideWhole)
{
    WriteDefinitions(ThreeTrickAchievements(), BasicStatistics());
    for (const char* name : {"Player.userdata", "Player.statistics"}) {
        for (const char* kind : {"folder", "pipe", "huge"}) {
            SCOPED_TRACE(std::string(name) + " " + kind);
            // Each round starts from an empty user folder so that the earlier rounds' files and
            // copies do not interfere.
            std::filesystem::remove_all(UserPath(""));
            const std::string file = UserPath(name);
            std::filesystem::create_directories(UserPath(""));
            // Both progress lines are inside the strange file, so any value read from it would
            // show up below.
            ASSERT_TRUE(vqtest::MakeStrangeFile(file, kind, "hands_seen=4\r\n3,4,\"1899-12-30 00:00:00\"\r\n"));
            TAchievements& a = Start();
            // Nothing in the strange file is read: the statistic and the progress both stay at 0.
            EXPECT_EQ(a.FindStatistic("hands_seen").value, 0);
            EXPECT_EQ(a.FindAchievementById(3)->progress, 0);
            EXPECT_NE(UserFile("log.txt").find(file + " was not read: no progress from it"), std::string::npos);
            a.ProcessTrigger("HAND");
            ASSERT_TRUE(a.SaveProgress());
            // The save puts a plain file back at the name.
            EXPECT_TRUE(std::filesystem::is_regular_file(file));
            const std::string aside = vqtest::KeptBeside(file);
            ASSERT_FALSE(aside.empty());
            // The strange file is moved aside whole and keeps its kind. A pipe stays a pipe, a
            // folder keeps its contents, and the huge file stays a regular file.
            EXPECT_EQ(std::string(kind) == "pipe", std::filesystem::is_fifo(aside));
            EXPECT_EQ(std::string(kind) == "folder", std::filesystem::is_regular_file(aside + "/inside"));
            EXPECT_EQ(std::string(kind) == "huge", std::filesystem::is_regular_file(aside));
        }
    }
}

// Six achievements that count statistics, and their statistics.
std::vector<TAchievementDef> SixStatisticAchievements()
{
    std::vector<TAchievementDef> defs;
    for (int32_t id = 1; id <= 6; ++id)
        defs.push_back(AchievementTest::Achievement(id, 5, "HAND", "@STATISTIC", "count_" + std::to_string(id)));
    return defs;
}

std::string SixStatisticsText()
{
    // The matching statistic definitions, each counting every HAND, returned as plain text so the
    // test can damage it before scrambling.
    std::vector<TStatisticDef> stats;
    for (int32_t id = 1; id <= 6; ++id)
        stats.push_back(AchievementTest::Statistic(id, "count_" + std::to_string(id), "HAND", "TRUE"));
    std::string text, error;
    EXPECT_TRUE(FormatStatisticConfig(stats, text, &error)) << error;
    return text;
}

// A damaged statistic file is told once, not once per lookup; the game goes
// on, the achievements it can no longer count keep the progress they had,
// and the user's values of the missing statistics are kept in their file.
TEST_F(AchievementTest, DamagedStatisticFileWarnsOnceAndLosesNothing)
{
    const std::string good = SixStatisticsText();
    std::string garbled = good;
    // Every third byte of the first half becomes 0xFF.
    for (size_t i = 0; i < garbled.size() / 2; i += 3) garbled[i] = '\xFF';  // the first three lines
    std::string renamed = good;
    // Each "count_" becomes "kount_", so the file reads well but no statistic has a name the
    // achievements follow.
    for (size_t at = renamed.find("count_"); at != std::string::npos; at = renamed.find("count_", at + 1))
        renamed[at] = 'k';
    const struct {
        const char* name;
        std::string plain;
    } cases[] = {
        {"names changed", renamed},
        {"garbled bytes", garbled},
        {"lines cut short", "1,count_1,Caption\r\n2,count_2\r\n"},
        {"no lines", "\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // WriteDefinitions writes an empty statistics file, which is then replaced by the damaged
        // variant.
        WriteDefinitions(SixStatisticAchievements(), {});
        vqtest::WriteFile("Assets/Config/Statistics.cfg", ScrambleConfigText(c.plain));
        // Achievement 2 has progress 3, and the user's count_2 value is 3.
        vqtest::WriteFile(UserPath("Player.userdata"), "2,3,\"1899-12-30 00:00:00\"\r\n");
        vqtest::WriteFile(UserPath("Player.statistics"), "count_2=3\r\n");
        warnings.clear();
        TAchievements& a = Start();
        // Start gives exactly one warning, and it names the statistic definition file.
        ASSERT_EQ(warnings.size(), 1u) << warnings.back();
        EXPECT_NE(warnings[0].find("Statistics.cfg"), std::string::npos) << warnings[0];
        for (int i = 0; i < 3; ++i) a.ProcessTrigger("HAND");
        // Lookups on the statistics that can no longer be found add no further warnings during
        // play.
        EXPECT_EQ(warnings.size(), 1u) << warnings.back();
        // The achievement whose statistic is gone keeps its progress instead of being reset.
        EXPECT_EQ(a.FindAchievementById(2)->progress, 3) << "the progress it had";
        a.SetProgress(1, 1);  // something to save
        ASSERT_TRUE(a.SaveProgress());
        // The user's value of the missing statistic is written back unchanged.
        EXPECT_NE(UserFile("Player.statistics").find("count_2=3\r\n"), std::string::npos) << UserFile("Player.statistics");
        EXPECT_EQ(warnings.size(), 1u);
    }
    // The whole file again: no warning, and the kept value counts once more.
    WriteDefinitions(SixStatisticAchievements(), {});
    vqtest::WriteFile("Assets/Config/Statistics.cfg", ScrambleConfigText(good));
    warnings.clear();
    TAchievements& a = Start();
    // With whole definitions, the count_2=3 kept in the user file counts again.
    EXPECT_TRUE(warnings.empty()) << warnings.front();
    EXPECT_EQ(a.FindStatistic("count_2").value, 3);
}

// A crash between the two writes leaves the new progress beside the old
// statistics: the next start brings the statistics the progress counted up
// to it, so unlocks and statistics agree again.
TEST_F(AchievementTest, StatisticsLeftBehindTheProgressAreCaughtUp)
{
    WriteDefinitions(ThreeTrickAchievements(), BasicStatistics());
    TAchievements& a = Start();
    // Two hands give the old pair of files.
    for (int i = 0; i < 2; ++i) a.ProcessTrigger("HAND");
    ASSERT_TRUE(a.SaveProgress());
    const std::string oldStatistics = UserFile("Player.statistics");
    ASSERT_EQ(oldStatistics, "hands_seen=2\r\npoints=0\r\n");
    // Four more hands bring hands_seen to 6, past the five achievement 3 needs.
    for (int i = 0; i < 4; ++i) a.ProcessTrigger("HAND");
    ASSERT_TRUE(a.FindAchievementById(3)->unlocked);
    ASSERT_TRUE(a.SaveProgress());
    // The kill: the progress file was replaced, the statistics file not yet.
    vqtest::WriteFile(UserPath("Player.statistics"), oldStatistics);

    TAchievements& b = Start();
    // The statistic is raised to the progress of the achievement that follows it: 6, not the stale
    // 2.
    EXPECT_EQ(b.FindStatistic("hands_seen").value, 6);
    EXPECT_EQ(b.FindAchievementById(3)->progress, 6);
    EXPECT_TRUE(b.FindAchievementById(3)->unlocked);
    // The popups seen across both engines are just the one from the first engine; the catch-up
    // does not unlock anything again.
    EXPECT_EQ(popups, std::vector<int32_t>{3}) << "nothing unlocks twice";
    b.ProcessTrigger("HAND");
    EXPECT_EQ(b.FindStatistic("hands_seen").value, 7);
}

// Whatever instant a save is cut short at, the next start finds a pair that
// agrees: both files old, the progress new over old statistics (caught up),
// or both new.
TEST_F(AchievementTest, ProgressIsWrittenBeforeTheStatistics)
{
    WriteDefinitions(ThreeTrickAchievements(), BasicStatistics());
    TAchievements& a = Start();
    a.ProcessTrigger("HAND");
    std::vector<std::string> order;
    // The observer runs at each folder sync during the save and records which of the two files
    // exist at that moment.
    plat::os::SetFolderSyncObserver([&](const std::string&) {
        const bool userdata = std::filesystem::exists(UserPath("Player.userdata"));
        const bool statistics = std::filesystem::exists(UserPath("Player.statistics"));
        order.push_back(std::string(userdata ? "U" : "-") + (statistics ? "S" : "-"));
    });
    EXPECT_TRUE(a.SaveProgress());
    plat::os::SetFolderSyncObserver(nullptr);
    // Neither file existed before, so a first sync with only the progress file proves it is
    // written and synced before the statistics.
    EXPECT_EQ(order, (std::vector<std::string>{"U-", "US"}));
}

struct NameCase {
    const char* name;
    // The file stem a name must produce.
    const char* file;  // "" when refused
};

TEST_F(AchievementTest, UserNameNamesOnlyAPlainFileOfTheUserFolder)
{
    WriteDefinitions(ThreeTrickAchievements(), BasicStatistics());
    // An empty name falls back to Player, and a leading dot is allowed. A path separator of either
    // kind, the names ".." or ".", or a control character must be refused.
    const NameCase cases[] = {{"", "Player"}, {"Bea", "Bea"}, {".hidden", ".hidden"}, {"../x", ""},
                              {"..", ""},     {".", ""},      {"a/b", ""},          {"a\\b", ""},
                              {"tab\there", ""}};
    for (const NameCase& c : cases) {
        warnings.clear();
        SetSetting("Game.Username", c.name);
        TAchievements& a = Start();
        a.ProcessTrigger("HAND");
        // A refused name makes the save fail with one warning and no files written.
        bool saved = a.SaveProgress();
        if (*c.file) {
            EXPECT_TRUE(saved) << c.name;
            EXPECT_TRUE(warnings.empty()) << c.name;
            EXPECT_TRUE(std::filesystem::exists(UserPath(std::string(c.file) + ".userdata"))) << c.name;
            EXPECT_TRUE(std::filesystem::exists(UserPath(std::string(c.file) + ".statistics"))) << c.name;
        } else {
            EXPECT_FALSE(saved) << c.name;
            ASSERT_EQ(warnings.size(), 1u) << c.name;
            EXPECT_NE(warnings[0].find("cannot name a file"), std::string::npos);
        }
    }
    // Nothing but the plain names landed anywhere.
    std::vector<std::string> found;
    // Searches the whole home folder, so a name that escaped the user folder would also be found.
    for (const auto& e : std::filesystem::recursive_directory_iterator(home.Path()))
        if (e.is_regular_file() && e.path().filename() != "log.txt") found.push_back(e.path().filename().string());
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<std::string>{".hidden.statistics", ".hidden.userdata", "Bea.statistics",
                                               "Bea.userdata", "Player.statistics", "Player.userdata"}));
    }

TEST(AchievementDates, TextFormRoundTripsAndRefusesImpossibleDates)
{
    // Time is a day count as a double, and 0 gives the base text shown here.
    EXPECT_EQ(DateTimeToText(0), "1899-12-30 00:00:00");
    // The fraction .5 of a day is noon.
    EXPECT_EQ(DateTimeToText(45000.5), "2023-03-15 12:00:00");
    EXPECT_EQ(DateTimeToText(TextToDateTime("2024-02-29 23:59:59")), "2024-02-29 23:59:59");
    // An impossible day, hour 24, or text that is no date all give 0.
    EXPECT_DOUBLE_EQ(TextToDateTime("2023-02-29 10:00:00"), 0);
    EXPECT_DOUBLE_EQ(TextToDateTime("2023-01-01 24:00:00"), 0);
    EXPECT_DOUBLE_EQ(TextToDateTime("yesterday"), 0);
    // A negative time is written as the text of 0.
    EXPECT_EQ(DateTimeToText(-5), "1899-12-30 00:00:00");
}

// Records, for every trigger the rules fire, what the session shows at that
// moment, then lets the engine process it.
class TRecordingLink : public TAchievementLink {
public:
    // Keeps a reference to the engine; the engine must outlive the link.
    explicit TRecordingLink(TAchievements& engine) : engine_(engine) {}
    void Trigger(const std::string& name) override
    {
        // Reads the global session at the moment of each trigger, so the counts reflect the state
        // when the rule fires.
        TTeam us = TeamOfSeat(Session->LocalSeat());
        if (name == "TRICK") {
            const TSessionTricks& t = Session->Tricks();
            ++tricks;
            // The current trick is the one that just ended, so its winner's team decides whether
            // the local side won it.
            if (TeamOfSeat(TSeat(t.GetTrick(t.Current()).winner)) == us) ++tricksWon;
        } else if (name == "HAND") {
            ++hands;
            int32_t won = Session->Tricks().TricksWon(us);
            handTricks += won;
            // All ten tricks of a hand.
            if (won == 10) ++allTen;
            // The session counts the hands each side won; a new game starts again at 0.
            int32_t total = Session->HandsWon(1) + Session->HandsWon(2);
            if (total <= totalBefore_) usBefore_ = 0;
            if (Session->HandsWon(us) > usBefore_) ++handsWon;
            usBefore_ = Session->HandsWon(us);
            totalBefore_ = total;
            // A hand that loses points adds nothing, matching a statistic that never goes
            // negative.
            points += std::max(0, Session->LastHandPoints(us));
            // A hearts contract counts unless it is a misère bid.
            if (Session->GetContract().bid.suit == SUIT_HEARTS && !IsMisereBid(Session->GetContract().bid))
                ++hearts;
        }
        // The engine processes the trigger only after the expected values are recorded.
        engine_.ProcessTrigger(name);
    }
    // Expected values the test compares against the engine's statistics.
    int32_t tricks = 0, tricksWon = 0, hands = 0, handTricks = 0, allTen = 0, handsWon = 0, hearts = 0;
    int64_t points = 0;

private:
    TAchievements& engine_;
    // The local side's and both sides' hand counts after the previous HAND trigger.
    int32_t usBefore_ = 0, totalBefore_ = 0;
};

TEST_F(AchievementTest, TriggerValuesFollowSelfPlayedHands)
{
    // The rules cover both triggers: trick wins, all-ten hands, points, hearts contracts, and a
    // condition true on every hand.
    WriteDefinitions({Achievement(1, 1, "HAND", "WIN=1"), Achievement(2, 40, "TRICK", "@STATISTIC", "tricks_won"),
                      Achievement(3, 1, "HAND", "TRICKS.WON=10")},
                     {Statistic(1, "tricks_won", "TRICK", "WIN=1"), Statistic(2, "tricks", "TRICK", "TRUE"),
                      Statistic(3, "hands_won", "HAND", "WIN=1"), Statistic(4, "hand_tricks_10", "HAND", "TRICKS.WON=10"),
                      Statistic(5, "points", "HAND", "$POINTS_FUNCTION"), Statistic(6, "hearts", "HAND", "TRUMPS=HEARTS"),
                      Statistic(7, "hand_tricks_total", "HAND", "TRICKS.WON>-1")});
    TAchievements& a = Start();
    TRecordingLink link(a);
    // Every trigger the self-play session fires now goes through the recording link.
    SetAchievementLink(&link);
    TSelfPlayConfig config;
    config.games = 3;
    config.seed = 20250607;
    TSelfPlayResult result = RunSelfPlay(config);
    // The link is removed before it goes out of scope.
    SetAchievementLink(nullptr);
    ASSERT_TRUE(result.failures.empty()) << result.failures.front();
    EXPECT_EQ(Session, nullptr) << "the self-play session is withdrawn";

    ASSERT_GT(link.hands, 10);
    EXPECT_TRUE(warnings.empty()) << warnings.front();
    // Every hand has exactly ten tricks.
    EXPECT_EQ(link.tricks, 10 * link.hands);
    EXPECT_EQ(a.FindStatistic("tricks").value, link.tricks);
    EXPECT_EQ(a.FindStatistic("tricks_won").value, link.tricksWon);
    // Trick wins counted one by one must add up to the per-hand totals.
    EXPECT_EQ(link.tricksWon, link.handTricks) << "tricks won one by one add up to the hands' totals";
    EXPECT_EQ(a.FindStatistic("hands_won").value, link.handsWon);
    EXPECT_EQ(a.FindStatistic("hand_tricks_10").value, link.allTen);
    EXPECT_EQ(a.FindStatistic("hearts").value, link.hearts);
    // TRICKS.WON>-1 holds on every hand, so this count equals the number of hands.
    EXPECT_EQ(a.FindStatistic("hand_tricks_total").value, link.hands);
    EXPECT_EQ(a.FindStatistic("points").value, link.points);
    EXPECT_GT(link.handsWon, 0);
    EXPECT_GT(link.points, 0);
    EXPECT_TRUE(a.FindAchievementById(1)->unlocked);
    EXPECT_EQ(a.FindAchievementById(2)->progress, link.tricksWon);
    EXPECT_EQ(a.FindAchievementById(2)->unlocked, link.tricksWon >= 40);
    EXPECT_EQ(a.FindAchievementById(3)->unlocked, link.allTen > 0);
    // Achievement 1 unlocks on the first won hand and never pops up again.
    EXPECT_EQ(std::count(popups.begin(), popups.end(), 1), 1);
}

}  // namespace

TEST_F(AchievementTest, TheSteamManagersLookupsFindAnAchievementByTitleAndStatisticsByIndex)
{
    WriteDefinitions({Achievement(4, 1, "HAND", "WIN=1"), Achievement(7, 1, "HAND", "WIN=1")},
                     {Statistic(1, "tricks", "TRICK", "TRUE")});
    TAchievements& a = Start();
    // The lookup returns the index of the exact title, which GetAchievement turns back into the
    // record.
    EXPECT_EQ(a.GetAchievement(a.IndexOfAchievement("Title 7"))->id, 7);
    EXPECT_EQ(a.GetAchievement(a.IndexOfAchievement("Title 4"))->id, 4);
    // A title that is not defined gives -1.
    EXPECT_EQ(a.IndexOfAchievement("Title 5"), -1);
    EXPECT_EQ(a.IndexOfAchievement("title 7"), -1) << "titles compare exactly";
    ASSERT_EQ(a.GetStatisticCount(), 1);
    // Statistics are indexed in definition order.
    EXPECT_EQ(a.GetStatistic(0).name, "tricks");
}

// The contract variable: the editor's build counts a misère like any bid.
class ContractVariantTest : public ::testing::TestWithParam<bool> {
protected:
    // The parameter picks the editor identity or the game's identity before the framework starts.
    void SetUp() override { FrameworkStart(GetParam() ? QZ_EDITOR_IDENTITY : "Vantorel Qar"); }
    void TearDown() override { FrameworkStop(); }
};

TEST_P(ContractVariantTest, AMisereIsMadeWithNoTrickOnlyInTheGame)
{
    const bool editor = GetParam();
    // The framework reports the variant that the identity chose.
    ASSERT_EQ(editor, EditorVariant());
    struct Case {
        TBid bid;
        int32_t taken;
        bool game, editor;
    } cases[] = {
        {BID_MISERE, 0, true, false},
        {BID_MISERE, 1, false, false},
        {BID_MISERE, BID_MISERE.count, false, true},
        {BID_MISERE, 10, false, true},
        {TBid{SUIT_HEARTS, 7}, 6, false, false},
        {TBid{SUIT_HEARTS, 7}, 7, true, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(editor ? c.editor : c.game, ContractMadeWith(c.bid, c.taken)) << c.bid.count << " " << c.taken;
}

// Names the two instances Game and Editor.
INSTANTIATE_TEST_SUITE_P(Builds, ContractVariantTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Editor" : "Game"; });

namespace {

// At a safe point (no writer: written at once) both files are written as
// the quit writes them when anything changed since the last one, and only
// then; the quit still saves what changed since its own last save. A
// damaged file read at the start is kept before the first safe point
// replaces it.
TEST_F(AchievementTest, ASafePointWritesTheProgressWhenItChangedAndOnlyThen)
{
    WriteDefinitions(ThreeTrickAchievements(), BasicStatistics());
    // A whole line for achievement 1 followed by a garbage line, and no statistics file.
    const std::string damaged = "1,2,\"2021-06-01 08:30:00\"\r\n\x81\x07,,\r\n";
    vqtest::WriteFile(UserPath("Player.userdata"), damaged);
    TAchievements& a = Start();
    // Nothing changed since the start, so nothing is written.
    a.KeepAtSafePoint();
    EXPECT_EQ(damaged, UserFile("Player.userdata")) << "nothing changed since the start";
    EXPECT_FALSE(std::filesystem::exists(UserPath("Player.statistics")));
    // Achievement 1 goes from 2 to 3 and keeps the unlock time it was read with.
    a.ProcessTrigger("TRICK");
    a.KeepAtSafePoint();
    EXPECT_NE(UserFile("Player.userdata").find("1,3,\"2021-06-01 08:30:00\"\r\n"), std::string::npos);
    // A safe point writes both files, as the quit does.
    EXPECT_EQ("hands_seen=0\r\npoints=0\r\n", UserFile("Player.statistics"));
    EXPECT_EQ(damaged, vqtest::ReadFile(vqtest::KeptBeside(UserPath("Player.userdata")))) << "kept before replaced";
    std::filesystem::remove(UserPath("Player.statistics"));
    a.KeepAtSafePoint();
    // No change since the last safe point means no write, even with the statistics file gone.
    EXPECT_FALSE(std::filesystem::exists(UserPath("Player.statistics"))) << "no change: nothing written";
    a.ProcessTrigger("HAND");
    a.KeepAtSafePoint();
    EXPECT_EQ("hands_seen=1\r\npoints=0\r\n", UserFile("Player.statistics"));
    // The safe point does not clear the flag the quit uses, so the quit still saves.
    EXPECT_TRUE(a.Changed()) << "the quit saves as before";
    std::filesystem::remove(UserPath("Player.statistics"));
    ASSERT_TRUE(a.SaveProgress());
    EXPECT_EQ("hands_seen=1\r\npoints=0\r\n", UserFile("Player.statistics"));
    // A statistic set from outside a trigger is a change too.
    a.SetStatistic(1, 7);
    a.KeepAtSafePoint();
    EXPECT_EQ("hands_seen=1\r\npoints=7\r\n", UserFile("Player.statistics"));
}

}  // namespace
