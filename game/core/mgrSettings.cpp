#include "mgrSettings.h"

#include "qz7files.h"
#include "qz7kvdata.h"
#include "qz7text.h"
#include "clUserFiles.h"
#include "coreGameDiagnostics.h"
#include "osFiles.h"

#include <cerrno>

TSettingsManager* SettingsManager = nullptr;
TQZKeyValue* Settings = nullptr;

namespace {
// Groups the program never writes back, whatever they hold.
const char* const kNeverSave[] = {"Debug"};
constexpr const char* kUserFolderName = "VantorelQar";

void ClearModifiedTree(TQZKeyValue* node)
{
    node->modified = false;
    for (int32_t i = 0; i < node->ChildCount(); ++i) ClearModifiedTree(node->GetChild(i));
}

void CollectDifferences(const TQZKeyValue* node, const TQZKeyValue& defaults, TQZKeyValue& diff)
{
    std::string path = node->GetPath();
    if (!path.empty()) {
        const TQZKeyValue* d = defaults.FindNode(path);
        std::string def = d ? d->Value() : std::string();
        if (def != node->Value()) diff.SetPath(path, node->Value());
    }
    for (int32_t i = 0; i < node->ChildCount(); ++i) CollectDifferences(node->GetChild(i), defaults, diff);
}
}  // namespace

void RegisterSettingsManager()
{
    RegisterManagerClass<TSettingsManager, &SettingsManager>(MGR_SETTINGS, 0, "User Settings");
}

TSettingsManager::TSettingsManager() = default;

TSettingsManager::~TSettingsManager()
{
    if (Settings == tree_.get()) Settings = nullptr;
}

void TSettingsManager::Initialize()
{
    tree_ = std::make_unique<TQZKeyValue>();
    Settings = tree_.get();
    // A missing or unreadable file is no error: the tree holds what could be read.
    (void)tree_->LoadFromFile(kDefaultsFile, KVFORM_LINES, true);
    // The editor never reveals hidden cards; a user's file may still say so.
    if (EditorVariant()) tree_->SetBool("Debug.Reveal", false);
    // What writes cut short by a crash left behind is cleared away first.
    int32_t stale = plat::os::RemoveStaleTemporaryFiles(UserFolder());
    if (stale > 0) WriteLog("Removed " + std::to_string(stale) + " unfinished temporary files");
    LoadUserSettings(UserFolder() + kSettingsFile);
    // The editor leaves the game's version keys alone.
    if (EditorVariant()) {
        ClearModifiedTree(tree_.get());
        return;
    }
    const std::string last = tree_->GetString("Game.Lastversion");
    if (last < kProgramVersion) tree_->DeletePath("Tutorials.Whatsnew");
    if (last > kProgramVersion)
        WriteLog(std::string(kSettingsFile) + " was last saved by " + last + ", newer than " + kProgramVersion +
                 "; what it holds is kept");
    ClearModifiedTree(tree_.get());
    tree_->SetString("Game.Lastversion", kProgramVersion);
}

void TSettingsManager::LoadUserSettings(const std::string& file)
{
    damaged_ = false;
    TUserFile read = ReadUserFile(file, kUserTextFileLimit);
    if (read.state == TUserFileState::Absent) return;
    if (read.state != TUserFileState::Read) {
        WriteLog(std::string(kSettingsFile) + " was not read: the defaults are used");
        // One left in place is kept aside before the new one replaces it.
        damaged_ = read.state == TUserFileState::Unreadable;
        return;
    }
    // The tree holds the defaults alone yet: the keys the program knows.
    TSettingsLines lines = ParseSettingsLines(read.bytes, *tree_);
    for (const auto& [key, value] : lines.values) tree_->SetPath(key, value);
    if (!lines.Damaged()) return;
    damaged_ = true;
    std::string unknown;
    if (!lines.unknownKeys.empty()) {
        unknown = "keys the program does not know:";
        for (size_t i = 0; i < lines.unknownKeys.size() && i < 10; ++i) unknown += " " + lines.unknownKeys[i];
        if (lines.unknownKeys.size() > 10) unknown += " ...";
    }
    LogDamaged(kSettingsFile, {DroppedLinesText(lines.badLines, "that are no setting"), unknown}, "the settings are saved");
}

bool TSettingsManager::SaveSettings()
{
    TQZKeyValue defaults;
    (void)defaults.LoadFromFile(kDefaultsFile, KVFORM_LINES, true);  // as in Initialize
    TQZKeyValue diff;
    CollectDifferences(tree_.get(), defaults, diff);
    for (const char* group : kNeverSave) diff.DeletePath(group);
    std::string file = UserFolder() + kSettingsFile;
    // The damaged file read at the start outlives its replacement, once.
    if (!WriteUserFile(file, diff.LinesText(), damaged_)) {
        WriteLog("Unable to save settings to " + file + (damaged_ ? ": the damaged file could not be kept" : ""));
        return false;
    }
    ClearModifiedTree(tree_.get());
    return true;
}

bool SettingBool(const std::string& key) { return Settings && Settings->GetBool(key, false); }
int32_t SettingInt(const std::string& key) { return Settings ? Settings->GetInt(key) : 0; }
std::string SettingText(const std::string& key) { return Settings ? Settings->GetString(key) : std::string(); }

void SetSetting(const std::string& key, const std::string& value)
{
    if (Settings) Settings->SetString(key, value);
}

std::string DefaultSettingText(const std::string& key)
{
    TQZKeyValue defaults;
    (void)defaults.LoadFromFile(kDefaultsFile, KVFORM_LINES, true);  // missing: every key reads empty
    return defaults.GetString(key);
}

int32_t GetSpeedSetting(TQZKeyValue* tree, const std::string& key)
{
    if (!tree) return 0;
    if (tree->GetBool("Debug.InstantPlay", false)) return 1;
    return tree->GetInt(key);
}

int32_t GetSpeedSetting(const std::string& key) { return GetSpeedSetting(Settings, key); }

namespace {
// The data folder may not exist yet on a fresh account (or a moved one):
// every missing folder on the way is made, so the user's files never fall
// back into the program folder.
void MakeFolderChain(const std::string& path)
{
    for (size_t i = 1; i < path.size(); ++i)
        if ((path[i] == '/' || path[i] == '\\') && !IsFolder(path.substr(0, i))) (void)CreateFolder(path.substr(0, i));
}
}  // namespace

std::string UserFolder()
{
    std::string base = AppDataFolder();
    if (!base.empty()) {
        MakeFolderChain(AddTrailingBackslash(base));
        std::string folder = AddTrailingBackslash(base + kUserFolderName);
        if (IsFolder(folder) || CreateFolder(folder) == QZRES_OK) return folder;
    }
    return AddTrailingBackslash(ProgramFolder());
}

std::string UserFolderWriteProblem()
{
    // Named as the settings' own temporary file: the longest name beside
    // them that every save makes.
    const std::string probe = UserFolder() + kSettingsFile;
    std::string temp;
    errno = 0;
    plat::os::FileHandle h = plat::os::CreateTempBeside(probe, temp);
    int error = h.Valid() ? 0 : (errno ? errno : EIO);
    const std::string line = "Vantorel Qar checks that it can write here.\r\n";
    if (error == 0 && h.Write(line.data(), int64_t(line.size())) != int64_t(line.size())) error = errno ? errno : EIO;
    if (h.Valid() && !h.Close() && error == 0) error = errno ? errno : EIO;
    if (!temp.empty()) (void)plat::os::RemoveFile(temp);
    return error == 0 ? std::string() : WriteProblem(probe, error);
}

namespace {
// Keys the program reads or writes beside those of the defaults.
const char* const kKnownKeys[] = {"Admin.Console.Position", "Admin.Console.Size", "Game.Lastversion",
                                  "Game.Playername",        "Multiplayer.Playername", "Window.Position"};
// A group whose keys are named by data (the tutorials' ids).
constexpr std::string_view kTutorialGroup = "Tutorials.";

bool KnownKey(const std::string& key, const TQZKeyValue& defaults)
{
    const std::string normal = NormaliseKey(key);
    if (const TQZKeyValue* d = defaults.FindNode(normal); d && (!d->Value().empty() || d->ChildCount() == 0)) return true;
    for (const char* known : kKnownKeys)
        if (normal == NormaliseKey(known)) return true;
    const std::string group = NormaliseKey(kTutorialGroup);
    return normal.compare(0, group.size(), group) == 0 && normal.find('.', group.size()) == std::string::npos;
}
}  // namespace

TSettingsLines ParseSettingsLines(std::string_view text, const TQZKeyValue& defaults)
{
    TKeyValueLines lines = ReadKeyValueLines(text, TLineValue::Quoted);
    TSettingsLines out;
    out.badLines = std::move(lines.dropped);
    for (TKeyValueLine& line : lines.taken) out.values.emplace_back(std::move(line.key), std::move(line.value));
    // Keys of other versions are kept as the file's own; from a damaged file
    // only those the program knows are trusted.
    if (!out.badLines.empty())
        std::erase_if(out.values, [&](const auto& entry) {
            if (KnownKey(entry.first, defaults)) return false;
            out.unknownKeys.push_back(entry.first);
            return true;
        });
    return out;
}

const std::vector<std::string>& OwnUserFiles()
{
    static const std::vector<std::string> files = {
        "Settings.txt", "Version.txt", "Savedgame.txt", "changelog.txt", "benchmark.txt", "debugsave.txt", "recording.dat",
        "log.txt",      "log.1.txt",   "Tables.ice",    "Cardsets.ice",  "Cardbacks.ice", "*.userdata",
        "*.statistics",
    };
    return files;
}

namespace {
enum class TFolderState { Current, Newer, Outdated, Missing, Damaged };

// "Settings <major>.<two-digit minor>" as two numbers; false for any other text.
bool ParseSettingsVersion(const std::string& text, int32_t& major, int32_t& minor)
{
    const std::string prefix = "Settings ";
    if (text.compare(0, prefix.size(), prefix) != 0) return false;
    std::string number = text.substr(prefix.size());
    size_t dot = number.find('.');
    if (dot == 0 || dot == std::string::npos || dot > 4 || number.size() - dot - 1 != 2) return false;
    for (size_t i = 0; i < number.size(); ++i)
        if (i != dot && (number[i] < '0' || number[i] > '9')) return false;
    major = std::stoi(number.substr(0, dot));
    minor = std::stoi(number.substr(dot + 1));
    return true;
}

// Only a second line that names a settings layout, older or not, is trusted;
// an unreadable, empty, cut or garbled file names none and so never wipes.
TFolderState SettingsFolderState(const std::string& settingsVersion)
{
    TUserFile file = ReadUserFile(UserFolder() + kVersionFile, kUserTextFileLimit);
    if (file.state == TUserFileState::Absent) return TFolderState::Missing;
    // Refused (logged and moved aside) or unreadable: written anew.
    if (file.state != TUserFileState::Read) return TFolderState::Damaged;
    const std::string& text = file.bytes;
    size_t crlf = text.find("\r\n");
    std::string second = crlf == std::string::npos ? std::string() : text.substr(crlf + 2);
    size_t end = second.find("\r\n");
    if (end != std::string::npos) second.resize(end);
    int32_t major = 0, minor = 0, currentMajor = 0, currentMinor = 0;
    if (!ParseSettingsVersion(second, major, minor) || !ParseSettingsVersion(settingsVersion, currentMajor, currentMinor))
        return TFolderState::Damaged;
    if (major < currentMajor || (major == currentMajor && minor < currentMinor)) return TFolderState::Outdated;
    if (major > currentMajor || minor > currentMinor) return TFolderState::Newer;
    return TFolderState::Current;
}

// An older settings layout: the files the program keeps in the folder go
// into a dated folder beside them rather than away, so the player can take
// back what the new layout would not read. The start then goes on as after
// a wipe. A file that will not move stays where it is.
void MoveOutdatedFiles(const std::string& folder)
{
    std::vector<std::string> names;
    for (const std::string& mask : OwnUserFiles())
        for (const std::string& name : ListFiles(folder + mask, true, false, true)) names.push_back(name);
    if (names.empty()) return;
    const std::string aside = MakeDatedFolder(folder, kOutdatedFolderName);
    if (aside.empty()) {
        WriteLog(std::string(kVersionFile) + " names an older settings layout, but no folder could be made in " +
                 ShownPath(folder) + " to keep its files: they stay where they are");
        return;
    }
    std::string moved, stayed;
    for (const std::string& name : names) {
        if (plat::os::RenameNoReplace(folder + name, AddTrailingBackslash(aside) + name) == plat::os::NewNameResult::Done)
            moved += (moved.empty() ? "" : ", ") + name;
        else
            stayed += (stayed.empty() ? "" : ", ") + name;
    }
    WriteLog(std::string(kVersionFile) + " names an older settings layout than " + kSettingsVersion +
             ": the per-user files are moved to " + ShownPath(aside) + " (" + moved + ")" +
             (stayed.empty() ? std::string() : "; unable to move, they stay: " + stayed));
}

void WriteVersionFile(const std::string& folder)
{
    std::string text = std::string(kProgramVersion) + "\r\n" + kSettingsVersion;
    if (!ClearWayFor(folder + kVersionFile)) return;  // logged there
    if (int32_t result = WriteTextFile(folder + kVersionFile, text); result != QZRES_OK)
        WriteLog(std::string("Unable to write ") + kVersionFile + ": " + ResultText(result));
}
}  // namespace

bool IsSettingsFolderCurrent(const std::string&, const std::string& settingsVersion)
{
    const TFolderState state = SettingsFolderState(settingsVersion);
    return state == TFolderState::Current || state == TFolderState::Newer;
}

void ResetSettingsIfOutdated()
{
    TFolderState state = SettingsFolderState(kSettingsVersion);
    if (state == TFolderState::Newer)
        WriteLog(std::string(kVersionFile) + " names a newer settings layout than " + kSettingsVersion +
                 "; the per-user files are kept as they are");
    if (state == TFolderState::Current || state == TFolderState::Newer) return;
    std::string folder = UserFolder();
    if (state == TFolderState::Damaged)
        WriteLog(std::string(kVersionFile) + " is unreadable or names no settings layout; the per-user files are kept "
                 "and it is written anew");
    if (state == TFolderState::Outdated) MoveOutdatedFiles(folder);
    WriteVersionFile(folder);
}
