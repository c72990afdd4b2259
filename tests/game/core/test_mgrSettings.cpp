/*
 * Exercises the settings manager against real files. Each fixture run switches into a temporary
 * working folder that holds a small defaults file, and points the per-user folder at a second
 * temporary folder through an environment variable, so the defaults, the user's Settings.txt,
 * Version.txt and log.txt meet as they would at program start. Tests write the user files first,
 * then call Start to build and initialize a fresh manager. They then read values through the
 * global setting helpers and check what SaveSettings and ResetSettingsIfOutdated leave on disk.
 * Separate suites check the shipped defaults, how the user folder is found and named, and the
 * editor build's starting values.
 */
#include "clAsideNames.h"
#include "qz7files.h"
#include "qz7kvdata.h"
#include "mgrSettings.h"
#include "mgrSteam.h"
#include "osFiles.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <sys/stat.h>
#include <filesystem>
#include <functional>
#include <map>

namespace {

// A working folder with "Assets/Misc/Default.cfg" and a per-user folder.
class SettingsTest : public ::testing::Test {
protected:
    // The members are built before this body runs, so the environment variable is already set and
    // UserFolder resolves under the temporary home; the working folder must be current before the
    // relative Assets path is created.
    void SetUp() override
    {
        // Saved so TearDown can restore the process's working folder for the tests that follow.
        old_ = std::filesystem::current_path();
        std::filesystem::current_path(work.Path());
        std::filesystem::create_directories("Assets/Misc");
        // Three defaults in the quoted key="value" form with CRLF line ends; tests compare against
        // them, for example Speed.Deal 300 and Audio.Volume 50.
        vqtest::WriteFile("Assets/Misc/Default.cfg",
                          "Audio.Volume=\"50\"\r\nSpeed.Deal=\"300\"\r\nGame.PlayStyle=\"Moderate\"\r\n");
        // The folder string ends with a separator, so file names are appended to it directly
        // throughout.
        user = plat::os::NativePath(UserFolder());
    }
    void TearDown() override
    {
        // The manager goes first, while the temporary folder is still current, so whatever it
        // touches on destruction stays inside it.
        manager.reset();
        std::filesystem::current_path(old_);
    }
    // Can be called more than once in a test: make_unique builds the new manager before the
    // assignment destroys the old one, and Initialize then reads the defaults and the user's file
    // anew.
    void Start()
    {
        manager = std::make_unique<TSettingsManager>();
        manager->Initialize();
    }
    // Reads a per-user file by its bare name, such as Settings.txt or log.txt.
    std::string UserFile(const std::string& name) { return vqtest::ReadFile(user + name); }

    vqtest::TempDir work;
    vqtest::TempDir home;
    // Declared after home so that its initializer can use home's path.
    vqtest::ScopedEnv env{"VANTOREL_DATA_HOME", home.Path()};
    std::string user;
    // Null before the first Start; looping tests reset it at the end of each case so the next
    // Start reads the freshly written files.
    std::unique_ptr<TSettingsManager> manager;
    std::filesystem::path old_;
};

// A leftover Settings.txt.tmp. file is expected to be removed at start, while the .old file beside
// it stays; the user's values are still read afterwards.
TEST_F(SettingsTest, StartingClearsTemporaryFilesThatACrashLeftInTheUserFolder)
{
    const std::string stale = "Settings.txt.tmp.k3Jq9Z", other = "Settings.txt.old";
    for (const std::string& name : {stale, other}) {
        vqtest::WriteFile(user + name, "x");
        // Both files are backdated by the same hour, so their age cannot be what separates the
        // removed file from the kept one.
        std::filesystem::last_write_time(user + name,
                                         std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
    }
    vqtest::WriteFile(user + "Settings.txt", "Speed.Deal=\"700\"\r\n");
    Start();
    EXPECT_FALSE(std::filesystem::exists(user + stale));
    EXPECT_TRUE(std::filesystem::exists(user + other));
    // 700 from the user's file wins over the default 300, so the cleanup did not disturb reading.
    EXPECT_EQ(SettingInt("Speed.Deal"), 700);
}

// Audio.Volume equals its default of 50 and so must not be saved; Debug keys are never written; an
// older Game.Lastversion is replaced by the running version, and Tutorials.Whatsnew is cleared.
TEST_F(SettingsTest, UserValuesOverrideDefaultsAndOnlyDifferencesAreSaved)
{
    vqtest::WriteFile(user + "Settings.txt",
                      "Audio.Volume=\"50\"\r\nSpeed.Deal=\"700\"\r\nDebug.AutoPlay=\"true\"\r\n"
                      "Game.Lastversion=\"Version 1.89\"\r\nTutorials.Whatsnew=\"3\"\r\n");
    Start();
    EXPECT_EQ(SettingInt("Speed.Deal"), 700);
    EXPECT_EQ(SettingInt("Audio.Volume"), 50);
    EXPECT_TRUE(SettingBool("Debug.AutoPlay"));
    EXPECT_EQ(SettingText("Tutorials.Whatsnew"), "") << "an older version ran last";
    // The 1.89 from the file is replaced by the running version as soon as the manager starts.
    EXPECT_EQ(SettingText("Game.Lastversion"), "Version 1.90");
    // The saved text is checked both ways below: values equal to a default are absent, while
    // changed values and the version key are present.
    ASSERT_TRUE(manager->SaveSettings());
    std::string saved = UserFile("Settings.txt");
    EXPECT_EQ(saved.find("Audio.Volume"), std::string::npos) << "equal to its default";
    EXPECT_EQ(saved.find("Debug"), std::string::npos) << "never saved";
    EXPECT_NE(saved.find("Speed.Deal=\"700\""), std::string::npos);
    EXPECT_NE(saved.find("Game.Lastversion=\"Version 1.90\""), std::string::npos);
}

// Typed reads are strict: "yes" reads false while "True" counts as true, and "12a" is no integer,
// so it reads 0. Once Debug.InstantPlay is true, GetSpeedSetting returns 1 instead of the
// configured 300.
TEST_F(SettingsTest, TypedReadsFollowTheirRules)
{
    Start();
    SetSetting("Gameplay.Discardwarning", "yes");
    SetSetting("Speed.Play", "12a");
    EXPECT_FALSE(SettingBool("Gameplay.Discardwarning"));
    EXPECT_EQ(SettingInt("Speed.Play"), 0);
    EXPECT_EQ(GetSpeedSetting("Speed.Deal"), 300);
    SetSetting("Debug.InstantPlay", "True");
    EXPECT_EQ(GetSpeedSetting("Speed.Deal"), 1);
    // Key lookup ignores case, so both spellings reach the same entry.
    EXPECT_EQ(SettingText("video.displaymode"), SettingText("Video.DisplayMode"));
}

// A write that fails with no space left makes SaveSettings return false, and the previous
// Settings.txt is still there byte for byte.
TEST_F(SettingsTest, FailedSaveIsReported)
{
    vqtest::WriteFile(user + "Settings.txt", "Speed.Deal=\"700\"\r\n");
    Start();
    SetSetting("Speed.Deal", "800");
    // Write calls through the platform file layer fail with ENOSPC until the fault is cleared.
    plat::os::SetWriteFault(ENOSPC);
    EXPECT_FALSE(manager->SaveSettings());
    // Cleared before reading back so the fault does not carry over into the checks or later tests.
    plat::os::SetWriteFault(0);
    EXPECT_EQ(UserFile("Settings.txt"), "Speed.Deal=\"700\"\r\n");
}

// A damaged file gives what it holds whole and says what it dropped; before
// the first save replaces it, it is kept beside it once. A whole file keeps
// even the keys of another version.
TEST_F(SettingsTest, DamagedSettingsGiveWhatTheyHoldWholeAndAreKeptOnce)
{
    // Each case gives the file's raw text, the values expected after start, and the tail of the
    // damage line expected in log.txt.
    const struct {
        const char* name;
        std::string text;
        std::vector<std::pair<const char*, const char*>> values;  // read; "" for dropped
        const char* logged;                                        // nullptr: not damaged
    } cases[] = {
        {"whole, with a key of a newer version",
         "Speed.Deal=\"700\"\r\nFuture.Option=\"on\"\r\n// a note\r\n\r\n",
         {{"Speed.Deal", "700"}, {"Future.Option", "on"}},
         nullptr},
        {"cut short", "Speed.Deal=\"700\"\r\nAudio.Vol", {{"Speed.Deal", "700"}}, "1 lines that are no setting (2)"},
        {"garbage between",
         std::string("Speed.Deal=\"700\"\r\n\x8f\x01\xfe=\"\x02\"\r\nFuture.Option=\"on\"\r\nTutorials.Bidding=\"2\"\r\n"
                     "Audio.Volume=\"61\" trailing\r\n"),
         {{"Speed.Deal", "700"}, {"Tutorials.Bidding", "2"}, {"Future.Option", ""}, {"Audio.Volume", "50"}},
         "2 lines that are no setting (2, 5); keys the program does not know: Future.Option"},
        {"random bytes that parse", "k\x07y=\"v\"\r\nSpeed.Deal=\"20\"",
         {{"Speed.Deal", "20"}}, "1 lines that are no setting (1)"},
    };
    // Each case starts from an empty user folder, so the log and any kept damaged copy come from
    // this case alone.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(user);
        std::filesystem::create_directories(user);
        vqtest::WriteFile(user + "Settings.txt", c.text);
        Start();
        // A dropped key with no default reads as empty text. A dropped key that has a default
        // reads the default: in the third case, Audio.Volume has text after its closing quote, so
        // it reads 50.
        for (const auto& [key, value] : c.values) EXPECT_EQ(SettingText(key), value) << key;
        const std::string log = UserFile("log.txt");
        if (c.logged) {
            EXPECT_NE(log.find(std::string("Settings.txt is damaged; dropped: ") + c.logged), std::string::npos) << log;
        } else {
            EXPECT_EQ(log.find("damaged"), std::string::npos) << log;
        }
        // Two saves with different values: the damaged copy must be made before the first save
        // only, so exactly one damaged- file is expected.
        SetSetting("Speed.Play", "111");
        ASSERT_TRUE(manager->SaveSettings());
        SetSetting("Speed.Play", "112");
        ASSERT_TRUE(manager->SaveSettings());
        std::vector<std::string> kept;
        // rfind at position 0 is a prefix test for names beginning Settings.txt.damaged-.
        for (const auto& e : std::filesystem::directory_iterator(user))
            if (e.path().filename().string().rfind("Settings.txt.damaged-", 0) == 0) kept.push_back(e.path());
        ASSERT_EQ(kept.size(), c.logged ? 1u : 0u) << "kept once when damaged";
        if (c.logged) {
            // The kept copy holds the damaged text unchanged, including the lines the parser
            // dropped.
            EXPECT_EQ(vqtest::ReadFile(kept[0]), c.text);
        }
        const std::string saved = UserFile("Settings.txt");
        EXPECT_NE(saved.find("Speed.Play=\"112\""), std::string::npos) << saved;
        // Every value that was read must be written back, except dropped ones (empty) and the 50
        // that equals its default.
        for (const auto& [key, value] : c.values)
            if (*value && std::string(value) != "50") {
                EXPECT_NE(saved.find(std::string(key) + "=\"" + value + "\""), std::string::npos) << saved;
            }
        manager.reset();
    }
}

// Every setting the program writes reads back at the next start with
// nothing dropped: each key of the shipped defaults, the keys it keeps
// beside them, tutorials' pages and odd values, all changed from their
// defaults. A tutorial id no line can carry is left out of the file rather
// than damaging it.
TEST_F(SettingsTest, EverySettingTheProgramWritesReadsBackWhole)
{
    // Replaces the fixture's three-line defaults with the shipped file from the source tree, so
    // that every real key takes part.
    std::filesystem::copy_file(std::string(VQ_SOURCE_DIR) + "/assets/Misc/Default.cfg", "Assets/Misc/Default.cfg",
                               std::filesystem::copy_options::overwrite_existing);
    TQZKeyValue shipped;
    ASSERT_TRUE(shipped.LoadFromFile("Assets/Misc/Default.cfg", KVFORM_LINES, true));
    std::vector<std::string> keys;
    // Walks the key tree depth first and records the dotted path of each leaf, skipping the root's
    // empty path and every Debug. key, since those are never saved.
    const std::function<void(const TQZKeyValue*)> collect = [&](const TQZKeyValue* n) {
        if (!n->GetPath().empty() && n->ChildCount() == 0 && n->GetPath().rfind("Debug.", 0) != 0)
            keys.push_back(n->GetPath());
        for (int32_t i = 0; i < n->ChildCount(); ++i) collect(n->GetChild(i));
    };
    collect(&shipped);
    // Guards against the walk finding only a few keys, which would leave the round trip checking
    // little.
    ASSERT_GE(keys.size(), 25u);
    Start();
    std::map<std::string, std::string> set;
    // Each value keeps its default as a prefix and gains spaces, an equals sign and double quotes,
    // the characters the line format itself uses, so the save must carry them.
    for (const std::string& key : keys) set[key] = SettingText(key) + " changed = \"x\" ";
    // Keys kept beside the defaults: a bracketed pair with a negative number, a player name and
    // two tutorial pages.
    set["Admin.Console.Position"] = "[-20,30]";
    set["Multiplayer.Playername"] = "Ann";
    set["Tutorials.Whatsnew"] = "4";
    set["Tutorials.Bidding"] = "2";
    for (const auto& [key, value] : set) SetSetting(key, value);
    // A 44-byte block stored as bytes; it reads back after the restart as 0x followed by 88 zeros,
    // two hex digits per byte.
    TQZMemory placement(44);
    Settings->SetBytes("Window.Position", placement);
    // The space in this id is what no line can carry, so the saved text must not mention it at
    // all.
    SetSetting("Tutorials.My tour", "3");
    ASSERT_TRUE(manager->SaveSettings());
    const std::string saved = UserFile("Settings.txt");
    EXPECT_EQ(saved.find("My tour"), std::string::npos) << saved;
    manager.reset();

    Start();
    // No damage line in the log means the next start took every written line.
    EXPECT_EQ(UserFile("log.txt").find("damaged"), std::string::npos) << UserFile("log.txt");
    for (const auto& [key, value] : set) {
        std::string written = value;
        // Double quotes inside a value read back as single quotes, so the expected text swaps them
        // the same way.
        std::replace(written.begin(), written.end(), '"', '\'');
        EXPECT_EQ(SettingText(key), written) << key;
    }
    EXPECT_EQ(Settings->GetString("Window.Position"), std::string("0x") + std::string(88, '0'));
    // With the placement and the version that ran: every line was taken.
    EXPECT_EQ(ParseSettingsLines(saved, TQZKeyValue()).values.size(), set.size() + 2);
}

// What is no file, or far larger than any settings the program writes, is
// not read (the start stays quick) and is moved aside whole; the defaults
// hold and the next save writes a new file.
TEST_F(SettingsTest, SettingsThatAreNoFileOrHugeAreMovedAsideWhole)
{
    // Three kinds of unusable Settings.txt: a folder, a named pipe and a regular file far too
    // large; the given text goes into each where its kind allows.
    for (const char* kind : {"folder", "pipe", "huge"}) {
        SCOPED_TRACE(kind);
        std::filesystem::remove_all(user);
        std::filesystem::create_directories(user);
        const std::string file = user + "Settings.txt";
        ASSERT_TRUE(vqtest::MakeStrangeFile(file, kind, "Speed.Deal=\"700\""));
        Start();
        // The default 300 shows that the file's 700 was not taken.
        EXPECT_EQ(SettingInt("Speed.Deal"), 300);
        // An empty result would mean nothing was found moved aside next to the file.
        const std::string aside = vqtest::KeptBeside(file);
        ASSERT_FALSE(aside.empty());
        EXPECT_NE(UserFile("log.txt").find("Settings.txt was not read: the defaults are used"), std::string::npos);
        SetSetting("Speed.Deal", "800");
        ASSERT_TRUE(manager->SaveSettings());
        // Position 0 means the new Settings.txt begins with the saved line, written as a fresh
        // file.
        EXPECT_EQ(UserFile("Settings.txt").find("Speed.Deal=\"800\""), 0u);
        // The moved object keeps its kind: only the huge one is a regular file, and only the pipe
        // is still a fifo.
        EXPECT_EQ(std::string(kind) == "huge", std::filesystem::is_regular_file(aside));
        EXPECT_EQ(std::string(kind) == "pipe", std::filesystem::is_fifo(aside));
        manager.reset();
    }
}

// An older settings layout: the program's own files go into a dated folder
// beside them, whole (nothing is deleted), the log names the folder and what
// went, the player's other files stay, and the start goes on with a current
// "Version.txt". The same again in the same second takes a folder of its own.
TEST_F(SettingsTest, OutdatedFolderMovesOnlyTheProgramsOwnFilesIntoADatedFolder)
{
    // A fixed local time for the keep-aside clock makes the dated folder name predictable;
    // tm_isdst -1 lets mktime decide daylight saving.
    std::tm t{};
    t.tm_year = 124, t.tm_mon = 4, t.tm_mday = 12, t.tm_hour = 10, t.tm_min = 15, t.tm_isdst = -1;
    const std::time_t now = std::mktime(&t);
    SetKeepAsideClock([now] { return now; });
    // Both rounds use the same clock value, so the second round must get the -2 suffix because the
    // first folder already exists.
    const std::string folders[] = {user + "outdated-settings-2024-05-12-101500/",
                                   user + "outdated-settings-2024-05-12-101500-2/"};
    for (const std::string& aside : folders) {
        SCOPED_TRACE(aside);
        // Rewritten each round because the previous round moved these files away; notes.doc is the
        // one file the program does not own.
        vqtest::WriteFile(user + "Version.txt", "Version 1.80\r\nSettings 1.80");
        vqtest::WriteFile(user + "Settings.txt", "settings");
        vqtest::WriteFile(user + "Savedgame.txt", "game");
        vqtest::WriteFile(user + "ann.userdata", "progress");
        vqtest::WriteFile(user + "ann.statistics", "statistics");
        vqtest::WriteFile(user + "recording.dat", "recording");
        vqtest::WriteFile(user + "notes.doc", "mine");
        // Expected to move every program file, the old Version.txt included, into the dated folder
        // and then write a current Version.txt.
        ResetSettingsIfOutdated();
        for (const char* file : {"Settings.txt", "Savedgame.txt", "ann.userdata", "ann.statistics", "recording.dat"})
            EXPECT_FALSE(IsFile(user + file)) << file;
        EXPECT_EQ("settings", vqtest::ReadFile(aside + "Settings.txt"));
        EXPECT_EQ("game", vqtest::ReadFile(aside + "Savedgame.txt"));
        EXPECT_EQ("progress", vqtest::ReadFile(aside + "ann.userdata"));
        EXPECT_EQ("statistics", vqtest::ReadFile(aside + "ann.statistics"));
        EXPECT_EQ("recording", vqtest::ReadFile(aside + "recording.dat"));
        EXPECT_EQ("Version 1.80\r\nSettings 1.80", vqtest::ReadFile(aside + "Version.txt"));
        EXPECT_EQ(UserFile("notes.doc"), "mine");
        EXPECT_FALSE(IsFile(aside + "notes.doc"));
        EXPECT_EQ(UserFile("Version.txt"), "Version 1.90\r\nSettings 1.90");
        EXPECT_TRUE(IsSettingsFolderCurrent("Version 1.90", "Settings 1.90"));
        // The log names the folder without its trailing separator, followed by an opening
        // parenthesis before the list of moved files.
        EXPECT_NE(std::string::npos, UserFile("log.txt").find("Version.txt names an older settings layout than Settings "
                                                              "1.90: the per-user files are moved to " + aside.substr(0, aside.size() - 1) + " ("))
            << UserFile("log.txt");
        EXPECT_NE(std::string::npos, UserFile("log.txt").find("Savedgame.txt"));
    }
    // Restores the real clock so later tests name kept files by the actual time.
    SetKeepAsideClock(nullptr);
}

// A version file that names no settings layout is damaged, not outdated: the
// player's progress stays, the file is written anew and the log says so.
TEST_F(SettingsTest, DamagedVersionFileKeepsTheUsersFiles)
{
    // No case has a well-formed "Settings <number>" second line: it is missing, cut short,
    // lower-case, lacks a number, has letters in the number, or is pushed to the third line. The
    // garbled case passes a length of 6 so its embedded zero byte stays in the string.
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"one line", "Version 1.90"},
        {"cut short", "Version 1.90\r\nSettings 1.9"},
        {"lower-case key", "Version 1.90\r\nsettings 1.80"},
        {"no number", "Version 1.90\r\nSettings"},
        {"letters in the number", "Version 1.90\r\nSettings 1.8x"},
        {"garbled", std::string("\x01\xff\r\n\x00\x7f\r\n", 6)},
        {"blank second line", "Version 1.90\r\n\r\nSettings 1.80"},
    };
    // The player's files are rewritten and the log removed each round, so every case must show its
    // own kept files and its own log line.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        vqtest::WriteFile(user + "Version.txt", c.text);
        for (const char* file : {"Savedgame.txt", "Player.userdata", "Player.statistics"})
            vqtest::WriteFile(user + file, "kept");
        std::filesystem::remove(user + "log.txt");
        ResetSettingsIfOutdated();
        for (const char* file : {"Savedgame.txt", "Player.userdata", "Player.statistics"})
            EXPECT_EQ(UserFile(file), "kept") << file;
        EXPECT_EQ(UserFile("Version.txt"), "Version 1.90\r\nSettings 1.90");
        EXPECT_NE(UserFile("log.txt").find("Version.txt"), std::string::npos);
    }
}

// A version file that is no file, or far too large to be one the program
// wrote, is not read: it is moved aside whole and written anew, and the
// player's files stay.
TEST_F(SettingsTest, VersionFileThatIsNoFileOrHugeIsMovedAsideAndWrittenAnew)
{
    // As with Settings.txt, a folder, a pipe and a huge file; the moved folder must still hold its
    // inside file.
    for (const char* kind : {"folder", "pipe", "huge"}) {
        SCOPED_TRACE(kind);
        std::filesystem::remove_all(user);
        std::filesystem::create_directories(user);
        const std::string file = user + "Version.txt";
        ASSERT_TRUE(vqtest::MakeStrangeFile(file, kind, "Version 1.80\r\nSettings 1.80"));
        vqtest::WriteFile(user + "Savedgame.txt", "kept");
        ResetSettingsIfOutdated();
        EXPECT_EQ(UserFile("Savedgame.txt"), "kept");
        EXPECT_EQ(UserFile("Version.txt"), "Version 1.90\r\nSettings 1.90");
        const std::string aside = vqtest::KeptBeside(file);
        ASSERT_FALSE(aside.empty());
        EXPECT_EQ(std::string(kind) == "folder", std::filesystem::is_regular_file(aside + "/inside"));
        EXPECT_EQ(std::string(kind) == "pipe", std::filesystem::is_fifo(aside));
        // 100 << 20 is the huge file's size in bytes, 100 MiB, which the moved copy must keep
        // whole.
        EXPECT_EQ(std::string(kind) == "huge" ? 100 << 20 : 0,
                  std::filesystem::is_regular_file(aside) ? int(std::filesystem::file_size(aside)) : 0);
    }
}

// With no Version.txt, the folder counts as current rather than outdated: the files stay and a
// current version file is written.
TEST_F(SettingsTest, MissingVersionFileKeepsTheUsersFilesAndIsWritten)
{
    vqtest::WriteFile(user + "Savedgame.txt", "kept");
    ResetSettingsIfOutdated();
    EXPECT_EQ(UserFile("Savedgame.txt"), "kept");
    EXPECT_EQ(UserFile("Version.txt"), "Version 1.90\r\nSettings 1.90");
}

// Only a well-formed older layout wipes; the same or a newer one is current.
TEST_F(SettingsTest, SettingsLayoutDecidesTheWipe)
{
    // Only the second line's layout number decides; the first line is the same 1.80 in every case.
    const struct {
        const char* second;
        bool wiped;
    } cases[] = {
        {"Settings 1.80", true}, {"Settings 0.99", true},  {"Settings 1.89", true},
        {"Settings 1.90", false}, {"Settings 1.91", false}, {"Settings 2.00", false}, {"Settings 10.00", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.second);
        vqtest::WriteFile(user + "Version.txt", std::string("Version 1.80\r\n") + c.second);
        vqtest::WriteFile(user + "Savedgame.txt", "x");
        ResetSettingsIfOutdated();
        // A moved-away Savedgame.txt is the sign of a wipe.
        EXPECT_EQ(IsFile(user + "Savedgame.txt"), !c.wiped);
    }
}

// The first line is free text; only the Settings line is checked.
TEST_F(SettingsTest, CurrentFolderIsKeptWhateverTheFirstLine)
{
    vqtest::WriteFile(user + "Version.txt", "Anything\r\nSettings 1.90");
    vqtest::WriteFile(user + "Settings.txt", "x");
    ResetSettingsIfOutdated();
    EXPECT_TRUE(IsFile(user + "Settings.txt"));
}

// The game build's Steam manager answers without the service: a fixed local name, other names
// passed back unchanged, and auto play read from the Debug.AutoPlay setting, which is why Start
// comes first.
TEST_F(SettingsTest, SteamManagerOfTheGameBuildAnswersAlone)
{
    Start();
    TSteamManager steam;
    EXPECT_EQ(steam.GetLocalPlayerName(), "Player");
    EXPECT_EQ(steam.PlayerName("someone"), "someone");
    EXPECT_FALSE(steam.IsAutoPlay());
    SetSetting("Debug.AutoPlay", "true");
    EXPECT_TRUE(steam.IsAutoPlay());
}

}  // namespace

namespace {

// Reads the shipped defaults straight from the source tree, without the fixture; each listed key
// must lie within its bounds, for example Speed.Deal from 100 to 900 inclusive.
TEST(DefaultSettingsTest, ShippedDefaultsSitWithinTheirRanges)
{
    TQZKeyValue defaults;
    ASSERT_TRUE(defaults.LoadFromFile(std::string(VQ_SOURCE_DIR) + "/assets/Misc/Default.cfg", KVFORM_LINES, true));
    struct Range {
        const char* key;
        int32_t lo, hi;
    } ranges[] = {{"Speed.Deal", 100, 900}, {"Speed.Play", 100, 400}, {"Speed.Thinking", 50, 800},
                  {"Audio.Volume", 0, 100}, {"Audio.Music.Volume", 0, 100}};
    for (const Range& r : ranges) {
        int32_t v = defaults.GetInt(r.key);
        EXPECT_GE(v, r.lo) << r.key;
        EXPECT_LE(v, r.hi) << r.key;
    }
    EXPECT_EQ(defaults.GetString("Video.DisplayMode"), "Windowed");
    // The fallback of true makes a missing key fail too, so the key must exist and be false.
    EXPECT_FALSE(defaults.GetBool("Debug.AutoPlay", true));
}

}  // namespace

namespace {

// A data home that does not exist yet is created, and the user folder lies under it; rfind at
// position 0 is a prefix test.
TEST(UserFolderTest, AMissingDataFolderIsMadeRatherThanFallingBackToTheProgramFolder)
{
    vqtest::TempDir scratch;
    const std::string data = scratch.Path() + "/not/yet/there";
    vqtest::ScopedEnv env{"VANTOREL_DATA_HOME", data};
    const std::string folder = plat::os::NativePath(UserFolder());
    EXPECT_EQ(0u, folder.rfind(data, 0)) << folder;
    EXPECT_TRUE(std::filesystem::is_directory(folder));
}

// What messages show and the desktop opens: one separator throughout.
TEST(UserFolderTest, IsWrittenWithThePlatformsSeparator)
{
    vqtest::TempDir scratch;
    vqtest::ScopedEnv env{"VANTOREL_DATA_HOME", scratch.Path()};
    // The result is the data home plus a fixed subfolder name, ending with a forward slash.
    EXPECT_EQ(scratch.Path() + "VantorelQar/", UserFolder());
}

}  // namespace

namespace {

// The editor's start: Debug.Reveal false between the defaults and the user's
// file, and the game's version keys left alone.
class SettingsIdentityTest : public SettingsTest, public ::testing::WithParamInterface<bool> {
protected:
    // The identity, editor or game, is set before the base SetUp runs, and TearDown undoes the two
    // steps in reverse order.
    void SetUp() override
    {
        FrameworkStart(GetParam() ? QZ_EDITOR_IDENTITY : "Vantorel Qar");
        SettingsTest::SetUp();
    }
    void TearDown() override
    {
        SettingsTest::TearDown();
        FrameworkStop();
    }
};

// In the editor, Debug.Reveal reads false despite the defaults' true, and the older
// Game.Lastversion and its Tutorials.Whatsnew stay as written; the game build reads true and
// updates both.
TEST_P(SettingsIdentityTest, TheEditorRevealsNothingByDefaultAndKeepsTheVersionKeys)
{
    const bool editor = GetParam();
    vqtest::WriteFile("Assets/Misc/Default.cfg", "Debug.Reveal=\"true\"\r\nSpeed.Deal=\"300\"\r\n");
    vqtest::WriteFile(user + "Settings.txt", "Game.Lastversion=\"Version 1.89\"\r\nTutorials.Whatsnew=\"3\"\r\n");
    Start();
    EXPECT_EQ(!editor, SettingBool("Debug.Reveal"));
    EXPECT_EQ(editor ? "Version 1.89" : "Version 1.90", SettingText("Game.Lastversion"));
    EXPECT_EQ(editor ? "3" : "", SettingText("Tutorials.Whatsnew"));

    // A user's file still decides over the editor's default.
    vqtest::WriteFile(user + "Settings.txt", "Debug.Reveal=\"true\"\r\n");
    // The second Start reads a user file that sets Debug.Reveal to true, and the user's value wins
    // in both builds.
    Start();
    EXPECT_TRUE(SettingBool("Debug.Reveal"));
}

// Names the two instances Game and Editor rather than index numbers.
INSTANTIATE_TEST_SUITE_P(Builds, SettingsIdentityTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Editor" : "Game"; });

}  // namespace
