// The whole game, headless, over a per-user folder where one of its files is
// damaged, foreign or strange: cut short, garbage, huge, a folder, a named
// pipe, or written by a newer version. Each start reaches the menu and logs
// what it found, and after the quit nothing the player had is gone: each
// file is its old self, a whole new one, or kept aside whole.
#include "coreEngine.h"
#include "coreGameDiagnostics.h"
#include "clThreadLoader.h"
#include "clUserFiles.h"
#include "mgrAchievements.h"
#include "mgrGameflow.h"
#include "mgrServices.h"
#include "mgrSession.h"
#include "mgrSettings.h"
#include "mgrStates.h"
#include "microGameRecorder.h"
#include "osDesktop.h"
#include "osFiles.h"
#include "qz7icedata.h"
#include "qz7kvdata.h"
#include "qz7text.h"
#include "stateConfirm.h"
#include "stateMenu.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <random>
#include <regex>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

enum class Damage { Truncated, Garbage, Huge, Folder, Pipe, Newer };
const char* DamageName(Damage d)
{
    static const char* names[] = {"Truncated", "Garbage", "Huge", "Folder", "Pipe", "Newer"};
    return names[int(d)];
}

// Files the player keeps: what they held must survive whole. The version
// file and the thumbnail cache are the program's own and may be made anew.
bool PlayersOwn(const std::string& name) { return name != "Version.txt" && name != "Tables.ice"; }

// A file as the program writes it (the test checks a new one is whole).
bool WholeAsWritten(const std::string& name, const std::string& bytes)
{
    if (name == "Version.txt") return bytes == "Version 1.90\r\nSettings 1.90";
    if (name == "Settings.txt") return !ParseSettingsLines(bytes, TQZKeyValue()).Damaged();
    if (name == "Savedgame.txt") {
        TQZKeyValue root;
        return root.ParseText(bytes) && root.GetString("game_version") == "Version 1.90";
    }
    const std::regex line = name == "Player.userdata" ? std::regex(R"(\d+,\d+,"\d{4}-\d\d-\d\d \d\d:\d\d:\d\d")")
                                                       : std::regex(R"([A-Za-z0-9_.-]+=\d+)");
    if (name == "Player.userdata" || name == "Player.statistics") {
        for (const std::string& l : SplitLines(bytes))
            if (!l.empty() && !std::regex_match(l, line)) return false;
        return !bytes.empty();
    }
    if (name == "Tables.ice") return TQZIceData().LoadFromBytes(bytes.data(), int64_t(bytes.size()));
    return false;  // a recording is never written anew here
}

// Settings written anew hold every setting of the old file but the version
// that ran last, which each version sets to itself.
bool HoldsEverySetting(const std::string& old, const std::string& now)
{
    const TSettingsLines before = ParseSettingsLines(old, TQZKeyValue()), after = ParseSettingsLines(now, TQZKeyValue());
    if (before.Damaged() || after.Damaged()) return false;
    for (const auto& entry : before.values)
        if (NormaliseKey(entry.first) != "Game.Lastversion" &&
            std::find(after.values.begin(), after.values.end(), entry) == after.values.end())
            return false;
    return true;
}

// What stood at a path, to be found again: its kind, size and bytes (the
// first megabyte of a huge one).
struct Entry {
    fs::file_type type = fs::file_type::not_found;
    uintmax_t size = 0;
    std::string head;
};
constexpr size_t kCompared = 1 << 20;

Entry Snapshot(const std::string& path)
{
    Entry e;
    e.type = fs::symlink_status(path).type();
    if (e.type == fs::file_type::regular) {
        e.size = fs::file_size(path);
        std::ifstream in(path, std::ios::binary);
        e.head.resize(std::min<size_t>(kCompared, e.size));
        in.read(e.head.data(), std::streamsize(e.head.size()));
    } else if (e.type == fs::file_type::directory) {
        e.head = vqtest::ReadFile(path + "/inside");
    }
    return e;
}

bool Same(const Entry& a, const Entry& b) { return a.type == b.type && a.size == b.size && a.head == b.head; }

// The engine as the program runs it, headless.
class TGameRun {
public:
    explicit TGameRun(const std::string& home) : env_("VANTOREL_DATA_HOME", home)
    {
        ResetManagerRegistry();
        RegisterGameManagers();
        FrameworkStart("Vantorel Qar");
        engine_ = std::make_unique<TMainEngine>();
        engine_->Start();
    }
    ~TGameRun()
    {
        engine_.reset();
        FrameworkStop();
        ResetManagerRegistry();
    }
    int32_t Screen() const { return StateEngine ? StateEngine->CurrentId() : 0; }
    // The player quits from the menu, with OK to the question a game asks.
    void Quit()
    {
        StateEngine->Current()->HandleEvent(MENUCMD_EXIT);
        if (Screen() == STATE_CONFIRM) StateEngine->Current()->HandleEvent(CONFIRM_OK);
        StateEngine->Update();
        ASSERT_TRUE(engine_->Terminated());
        engine_.reset();
    }
    TRecorderService* Recorder()
    {
        ServiceManager->MarshalInstruction("Recorder.nothing");
        return dynamic_cast<TRecorderService*>(ServiceManager->Running("RECORDER"));
    }
    // The selector's loader over the table pictures, to its end and its cache.
    static void MakeTableThumbnails()
    {
        TThreadLoader loader("Tables\\", ThumbnailMasks(), nullptr);
        loader.Start();
        while (!loader.Finished()) {
            WaitForQueuedWork(100);
            ProcessSynchronize();
        }
        ProcessSynchronize();
        loader.SaveCache();
    }

private:
    vqtest::ScopedEnv env_;
    std::unique_ptr<TMainEngine> engine_;
};

const std::vector<std::string>& FileNames()
{
    static const std::vector<std::string> names = {"Version.txt",       "Settings.txt",  "Savedgame.txt", "Player.userdata",
                                                   "Player.statistics", "recording.dat", "Tables.ice"};
    return names;
}

// A player's folder as the program leaves it: settings, a game in progress,
// progress, a recording and the tables' thumbnails. Made once.
class Template {
public:
    static const Template& Get()
    {
        static Template t;
        return t;
    }
    std::string Folder() const { return dir_.Path() + "VantorelQar/"; }
    std::string bytes(const std::string& name) const { return vqtest::ReadFile(Folder() + name); }

private:
    Template()
    {
        const fs::path old = fs::current_path();
        fs::current_path(VQ_RUNTIME_DIR);
        {
            TGameRun run(dir_.Path());
            SetSetting("Speed.Deal", "700");
            SetSetting("Tutorials.Welcome", "3");
            TRecorderService* recorder = run.Recorder();
            recorder->Execute("START");
            Gameflow->NewGame(true);
            Session->ProcessActions();
            StateEngine->PopUntil(STATE_MENU);
            StateEngine->Update();
            recorder->Execute("SAVE");
            Session->NewGame(1);
            Session->SetScore(1, 120);
            Achievements->IncrementProgress(Achievements->GetAchievement(0)->id);
            Achievements->SetStatistic(0, 3);
            TGameRun::MakeTableThumbnails();
            run.Quit();
        }
        fs::current_path(old);
        for (const std::string& name : FileNames())
            EXPECT_TRUE(fs::is_regular_file(Folder() + name)) << name << " was not written";
    }
    vqtest::TempDir dir_;
};

struct Case {
    std::string file;
    Damage damage;
    std::string logged;  // a part of the log that says what was found; "@" stands for the file's path
};

std::string Garbage()
{
    std::mt19937 gen(32);
    std::string g;
    for (int i = 0; i < 400; ++i) g += i % 37 == 36 ? '\n' : char(gen() & 0xFF);
    return g;
}

// Makes the damage in place of the file.
void Damage_(const std::string& path, Damage d, const std::string& whole)
{
    fs::remove(path);
    switch (d) {
    case Damage::Truncated: vqtest::WriteFile(path, whole.substr(0, whole.size() - 5)); break;
    case Damage::Garbage: vqtest::WriteFile(path, Garbage()); break;
    case Damage::Huge: ASSERT_TRUE(vqtest::MakeStrangeFile(path, "huge", whole)); break;
    case Damage::Folder: ASSERT_TRUE(vqtest::MakeStrangeFile(path, "folder")); break;
    case Damage::Pipe: ASSERT_TRUE(vqtest::MakeStrangeFile(path, "pipe")); break;
    case Damage::Newer: {
        std::string text = whole;
        if (path.ends_with("Version.txt")) text = "Version 1.95\r\nSettings 1.95";
        else if (path.ends_with("Settings.txt"))
            text = std::regex_replace(whole, std::regex("Version 1\\.90"), "Version 1.95") + "Video.Future=\"on\"\r\n";
        else text = std::regex_replace(whole, std::regex("Version 1\\.90"), "Version 1.95");
        vqtest::WriteFile(path, text);
        break;
    }
    }
}

void PrintTo(const Case& c, std::ostream* os) { *os << c.file << " " << DamageName(c.damage); }

class UserFileCases : public ::testing::TestWithParam<Case> {};

TEST_P(UserFileCases, StartReachesTheMenuLogsWhatItFoundAndQuitLosesNothing)
{
    const Case& c = GetParam();
    const Template& t = Template::Get();
    ASSERT_FALSE(HasFailure());
    vqtest::TempDir home;
    const std::string user = home.Path() + "VantorelQar/";
    fs::create_directory(user);
    std::map<std::string, Entry> before;
    for (const std::string& name : FileNames()) {
        if (name == c.file) Damage_(user + name, c.damage, t.bytes(name));
        else fs::copy_file(t.Folder() + name, user + name);
        before[name] = Snapshot(user + name);
    }
    std::vector<std::string> boxes;
    plat::os::SetMessageBoxHandler([&boxes](const plat::os::MessageBoxRequest& r) {
        boxes.push_back(r.text);
        return plat::os::BoxAnswer::Ok;
    });
    const fs::path old = fs::current_path();
    fs::current_path(VQ_RUNTIME_DIR);
    {
        TGameRun run(home.Path());
        EXPECT_EQ(STATE_MENU, run.Screen());
        // What a start leaves unread is read as the player would have it read.
        run.Recorder()->Execute("LOAD");
        TGameRun::MakeTableThumbnails();
        // Some play: a setting and progress to save.
        SetSetting("Speed.Play", "123");
        Achievements->IncrementProgress(Achievements->GetAchievement(0)->id);
        run.Quit();
    }
    fs::current_path(old);
    plat::os::SetMessageBoxHandler(nullptr);

    const std::string path = plat::os::NativePath(user + c.file);
    const std::string log = vqtest::ReadFile(user + "log.txt");
    const std::string logged = std::regex_replace(c.logged, std::regex("@"), path);
    EXPECT_NE(std::string::npos, log.find(logged)) << "not in the log: " << logged << "\n" << log;
    // A box only for a saved game that did not load, none at the quit.
    EXPECT_EQ(c.file == "Savedgame.txt" ? 1u : 0u, boxes.size()) << (boxes.empty() ? "" : boxes[0]);

    for (const std::string& name : FileNames()) {
        SCOPED_TRACE(name);
        const Entry now = Snapshot(user + name);
        bool kept = Same(before[name], now);
        for (const auto& e : fs::directory_iterator(user)) {
            const std::string other = e.path().filename();
            if (other.rfind(name + ".", 0) == 0 && !plat::os::IsTemporaryFileName(other))
                kept = kept || Same(before[name], Snapshot(e.path()));
        }
        const bool whole = now.type == fs::file_type::regular && WholeAsWritten(name, vqtest::ReadFile(user + name));
        if (name == "Settings.txt" && now.type == fs::file_type::regular)
            kept = kept || HoldsEverySetting(before[name].head, vqtest::ReadFile(user + name));
        if (name == c.file && PlayersOwn(name)) EXPECT_TRUE(kept) << "the player's file is lost";
        else EXPECT_TRUE(kept || whole) << "neither its old self, kept aside, nor a whole new one";
    }
}

std::vector<Case> Cases()
{
    const std::string aside = "@: it is ", notRead = "; not read, moved aside to @.";
    std::vector<Case> cases;
    for (const std::string& file : FileNames())
        for (Damage d : {Damage::Huge, Damage::Folder, Damage::Pipe})
            cases.push_back({file, d, aside + (d == Damage::Huge ? "larger than" : d == Damage::Folder ? "a folder" : "a named pipe")});
    const std::pair<std::string, std::string> damaged[] = {
        {"Version.txt", "Version.txt is unreadable or names no settings layout"},
        {"Settings.txt", "Settings.txt is damaged; dropped:"},
        {"Savedgame.txt", "WARNING: Unable to load the saved game: the file is not a saved game"},
        {"Player.userdata", "@ is damaged; dropped:"},
        {"Player.statistics", "@ is damaged; dropped:"},
        {"recording.dat", "Recorder file loaded. (size "},
        {"Tables.ice", "Thumbnail cache @ is damaged"},
    };
    for (const auto& [file, logged] : damaged)
        for (Damage d : {Damage::Truncated, Damage::Garbage}) cases.push_back({file, d, logged});
    cases.push_back({"Version.txt", Damage::Newer, "Version.txt names a newer settings layout"});
    cases.push_back({"Settings.txt", Damage::Newer, "Settings.txt was last saved by Version 1.95"});
    cases.push_back({"Savedgame.txt", Damage::Newer, "WARNING: Load game version mismatch! Loading \"Version 1.95\""});
    return cases;
}

std::string CaseName(const ::testing::TestParamInfo<Case>& info)
{
    std::string name = info.param.file + "_" + DamageName(info.param.damage);
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Files, UserFileCases, ::testing::ValuesIn(Cases()), CaseName);

// What stands beside the file under its name and more (the temporary files
// of writes aside): what the program kept of it.
std::vector<std::string> KeptOf(const std::string& user, const std::string& file)
{
    std::vector<std::string> kept;
    for (const auto& e : fs::directory_iterator(user)) {
        const std::string other = e.path().filename();
        if (other.rfind(file + ".", 0) == 0 && !plat::os::IsTemporaryFileName(other)) kept.push_back(other);
    }
    std::sort(kept.begin(), kept.end());
    return kept;
}

class SameDamageCases : public ::testing::TestWithParam<Case> {};

// The same damage before every start: what the first start kept aside (or
// the copy it kept of a file it replaced) is all there is after the last.
TEST_P(SameDamageCases, IsKeptOnceHoweverManyStartsFindIt)
{
    const Case& c = GetParam();
    const Template& t = Template::Get();
    ASSERT_FALSE(HasFailure());
    vqtest::TempDir home;
    const std::string user = home.Path() + "VantorelQar/";
    fs::create_directory(user);
    for (const std::string& name : FileNames()) fs::copy_file(t.Folder() + name, user + name);
    plat::os::SetMessageBoxHandler([](const plat::os::MessageBoxRequest&) { return plat::os::BoxAnswer::Ok; });
    const fs::path old = fs::current_path();
    fs::current_path(VQ_RUNTIME_DIR);
    std::vector<std::string> first;
    for (int start = 1; start <= 3; ++start) {
        SCOPED_TRACE("start " + std::to_string(start));
        Damage_(user + c.file, c.damage, t.bytes(c.file));
        {
            TGameRun run(home.Path());
            EXPECT_EQ(STATE_MENU, run.Screen());
            SetSetting("Speed.Play", std::to_string(100 + start));
            Achievements->IncrementProgress(Achievements->GetAchievement(0)->id);
            run.Quit();
        }
        if (start == 1) first = KeptOf(user, c.file);
        EXPECT_EQ(first, KeptOf(user, c.file));
    }
    fs::current_path(old);
    plat::os::SetMessageBoxHandler(nullptr);
    EXPECT_EQ(1u, first.size()) << "nothing kept at the first start";
}

INSTANTIATE_TEST_SUITE_P(Files, SameDamageCases,
                         ::testing::Values(Case{"Settings.txt", Damage::Garbage, ""},
                                           Case{"Savedgame.txt", Damage::Truncated, ""},
                                           Case{"Savedgame.txt", Damage::Pipe, ""},
                                           Case{"Player.userdata", Damage::Garbage, ""},
                                           Case{"Player.statistics", Damage::Truncated, ""},
                                           Case{"Settings.txt", Damage::Huge, ""}),
                         CaseName);

}  // namespace
