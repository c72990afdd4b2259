/*
 * Keeps every resource of the game in five content tables, one per kind, and fills them from the
 * fixed resource table, either a group at a time or one row on first use. Group 0 rows load at
 * start: textures come from the packed archive, sounds and fonts from their files. Group 1 rows
 * take their file from a "Video" setting and are loaded again through OnSettingChange when that
 * setting changes. Get is the way in for callers: it calls EnsureLoaded, which skips rows already
 * loaded or marked failed, and a failed row is not tried again until its setting changes. A
 * required file that is missing ends the program, while a file that will not load gives a warning
 * and a failed mark.
 */
#include "mgrResources.h"

#include "GameTextHelpers.h"
#include "clAnimBackdrop.h"
#include "clCardGraphics.h"
#include "clCardsetRepair.h"
#include "coreGameDiagnostics.h"
#include "ioLoader.h"
#include "mgrLoaders.h"
#include "mgrSettings.h"
#include "qz7audio.h"
#include "qz7files.h"
#include "qz7fonts.h"
#include "qz7icedata.h"
#include "qz7kvdata.h"
#include "qz7texture.h"

TResourceEngine* Resources = nullptr;

namespace {
// Indexed by TResourceKind: 1 backdrop, 32 textures (the 31 packed ones plus the card back at id
// 32), 8 sounds, 5 fonts and 1 cardset.
constexpr int32_t kCapacities[RES_KINDS] = {1, 32, 8, 5, 1};
constexpr const char* kMisc = "Assets\\Misc\\";

// Ids run from 1 in array order, so "Labels.png", the tenth texture, gets id 10, which is
// TEXTURE_INDEX_SHEET. The loop counts 31, 8 and 5 must match the array lengths. With the three
// group 1 rows this makes 47 rows.
std::vector<TResourceRecord> MakeTable()
{
    static const char* const textures[] = {
        "Title2.png",       "Tileframe.png",    "Cyclebutton.png",  "Smooth.png",      "Darkmask2.png",
        "Vantorel.png",     "Shadow.png",       "Suits2.png",       "Checkers.png",    "Labels.png",
        "Plasma.png",       "Firework.png",     "PlayerIcons.png",  "ComputerIcon.png", "RemoteIcon.png",
        "Globe.png",        "Buttons.png",      "ProgressBar.png",  "Controlknob.png", "OnOffButton.png",
        "AchievePlate.png", "AchieveIcons2.png", "Shine.png",       "Smoke.png",       "Emboss.png",
        "Particle.png",     "AchieveNull.png",  "SteamButton.png",  "Multiplayer_warning.png",
        "Blackflowers.png", "AIAvatars.png"};
    static const char* const sounds[] = {"Firework.wav", "Cardplay.wav", "Trick.wav",   "Dealing.mp3",
                                         "Button.wav",   "Achieve.wav",  "Alert.mp3",   "Thump.wav"};
    static const char* const fonts[] = {"alien17.qz7", "alien20.qz7", "alien36.qz7", "narrow20.qz7",
                                        "monospace20.qz7"};
    std::vector<TResourceRecord> t;
    // Every interface texture is group 0, so LoadGroup(0) reads it from the archive; the folder is
    // used only by the file path route.
    for (int32_t i = 0; i < 31; ++i) t.push_back({RES_TEXTURE, i + 1, 0, textures[i], kMisc});
    for (int32_t i = 0; i < 8; ++i) t.push_back({RES_SOUND, i + 1, 0, sounds[i], "Assets\\Audio\\"});
    for (int32_t i = 0; i < 5; ++i) t.push_back({RES_FONT, i + 1, 0, fonts[i], kMisc});
    // In group 1 the name is a setting key and not a file name; ResourcePath reads the file name
    // from that setting.
    t.push_back({RES_TEXTURE, TEXTURE_CARDBACK, 1, "Video.Cardback", "Cardbacks\\"});
    t.push_back({RES_BACKDROP, 1, 1, "Video.Table", "Tables\\"});
    t.push_back({RES_CARDSET, 1, 1, "Video.Cardface", "Cardsets\\"});
    return t;
}

// Exact text match, trailing backslash included, against the folders the user picks files from.
bool IsChoiceFolder(const std::string& folder)
{
    for (const TChoiceFolder& c : ChoiceFolders())
        if (folder == c.folder) return true;
    return false;
}

// "*" for a folder that offers no choice; ResourcePath only asks for choice folders.
const char* MaskOf(const std::string& folder)
{
    for (const TChoiceFolder& c : ChoiceFolders())
        if (folder == c.folder) return c.mask;
    return "*";
}

// Given to SetIndexSheetSource so the index sheet comes through Get and loads on first use, which
// is what the editor relies on.
TQZTexture* IndexSheet()
{
    return Resources ? Resources->GetTexture(TEXTURE_INDEX_SHEET) : nullptr;
}

// The game's samples wait for its audio manager; the editor runs none, so
// its samples load whenever the framework's audio device is open.
std::function<bool()>& GameSoundsReady()
{
    static std::function<bool()> query;
    return query;
}

bool SoundsPlayable()
{
    // The editor needs the framework's audio singleton and an open device; the game asks only the
    // query its audio manager set.
    if (EditorVariant()) return SingletonExists(QZSLOT_AUDIO) && AudioDevice()->deviceOpen;
    // An unset query counts as not playable, so sounds are skipped and not marked failed.
    return GameSoundsReady() && GameSoundsReady()();
}
}  // namespace

void SetGameSoundsReady(std::function<bool()> query) { GameSoundsReady() = std::move(query); }

const std::vector<TResourceRecord>& ResourceTable()
{
    // Built once, on first call; FindRecord and OnSettingChange hand out pointers into it, which
    // stay valid for the run.
    static const std::vector<TResourceRecord> table = MakeTable();
    return table;
}

const std::vector<TChoiceFolder>& ChoiceFolders()
{
    static const std::vector<TChoiceFolder> folders = {
        {"Cardbacks\\", "*.png"}, {"Cardsets\\", "*.cards"}, {"Tables\\", "*.jpg"}};
    return folders;
}

void RegisterResourcesManager()
{
    // The game names audio, loaders, settings and video in its domain bits; the editor
    // registration below leaves out audio and video.
    RegisterManagerClass<TResourceEngine, &Resources>(
        MGR_RESOURCES,
        DomainBit(MGR_AUDIO) | DomainBit(MGR_LOADERS) | DomainBit(MGR_SETTINGS) | DomainBit(MGR_VIDEO),
        "Resource Manager");
}

void RegisterEditorResourcesManager()
{
    RegisterManagerClass<TResourceEngine, &Resources>(MGR_RESOURCES, DomainBit(MGR_LOADERS) | DomainBit(MGR_SETTINGS),
                                                      "Resource Manager");
}

TResourceEngine::TResourceEngine() = default;

TResourceEngine::~TResourceEngine()
{
    // Unhooked first, so nothing asks for the index sheet while the tables are being freed.
    SetIndexSheetSource(nullptr);
    // The tables are freed in a fixed order, with the cardset first and backdrops last.
    for (int32_t kind : {RES_CARDSET, RES_FONT, RES_SOUND, RES_TEXTURE, RES_BACKDROP}) tables_[size_t(kind)].reset();
    // The handler is cleared only when the "Video" node is still the one hooked and still holds
    // this engine's method, so a handler installed elsewhere is left alone.
    if (videoGroup_ && Settings && Settings->FindNode("Video") == videoGroup_ &&
        videoGroup_->onChange == MakeMethod<&TResourceEngine::OnSettingChange>(this))
        videoGroup_->onChange = {};
}

void TResourceEngine::Initialize()
{
    // The tables must exist before anything below can load into them.
    for (int32_t kind = 0; kind < RES_KINDS; ++kind)
        tables_[size_t(kind)] = std::make_unique<TQZContentManager>(kCapacities[kind]);
    if (Settings) {
        videoGroup_ = Settings->GetNode("Video");
        // From here on, a change in the "Video" group reaches OnSettingChange.
        videoGroup_->onChange = MakeMethod<&TResourceEngine::OnSettingChange>(this);
    }
    SetIndexSheetSource(&IndexSheet);
    LoadOpponentLists();
    // The editor draws none of the game's interface: what it asks for (the
    // index sheet) loads on first use, which keeps its start quick.
    if (!EditorVariant()) LoadGroup(0, false);
}

TQZContentManager* TResourceEngine::Table(int32_t kind) const
{
    // Any kind outside 0..4 has no table; Get and IsLoaded then answer null and false.
    return kind >= 0 && kind < RES_KINDS ? tables_[size_t(kind)].get() : nullptr;
}

// A linear search over the 47 rows; the first row matching both kind and id wins.
const TResourceRecord* TResourceEngine::FindRecord(int32_t kind, int32_t id) const
{
    for (const TResourceRecord& r : ResourceTable())
        if (r.kind == kind && r.id == id) return &r;
    return nullptr;
}

bool TResourceEngine::IsLoaded(int32_t kind, int32_t id) const
{
    TQZContentManager* t = Table(kind);
    return t && t->Has(id);
}

void TResourceEngine::Unload(int32_t kind, int32_t id)
{
    if (!IsLoaded(kind, id)) return;
    (void)Table(kind)->Remove(id);  // loaded, so in the table
    // Counts only real removals; a call for a resource that was not loaded changes nothing.
    ++unloadCount_;
}

void TResourceEngine::LoadGroup(int32_t group, bool reload)
{
    // It stays null for groups other than 0, which sends their textures, such as the card back,
    // down the file route.
    std::unique_ptr<TQZIceData> archive;
    if (group == 0) {
        // A missing archive reads as an empty one: its first texture is fatal.
        archive = TQZIceData::CreateFromFile(kPackedTexturesFile);
        if (!archive) archive = std::make_unique<TQZIceData>();
    }
    for (const TResourceRecord& r : ResourceTable()) {
        if (r.group != group) continue;
        // On reload each row is dropped first, so the IsLoaded test below lets it load again.
        if (reload) Unload(r.kind, r.id);
        if (IsLoaded(r.kind, r.id)) continue;
        if (r.kind == RES_TEXTURE && archive) LoadPacked(r, *archive);
        else LoadResource(r);
    }
}

void TResourceEngine::LoadPacked(const TResourceRecord& r, TQZIceData& archive)
{
    // The row's id is also its child id in the archive; the text form is used only in the error
    // messages.
    const std::string id = IntToString(r.id);
    TQZIceData* node = archive.GetChildById(uint32_t(r.id));
    if (!node) FatalError("Expected texture \"" + id + "\" in icedata; not found, terminating application.");
    WriteLog("Loading Resource \"" + std::string(r.name) + "\" from packed resource.");
    std::unique_ptr<TQZTexture> t = TQZTexture::CreateFromMemory(node->Data().Data(), node->Data().Size(), 0);
    if (!t) FatalError("Fatal error - failed to load \"" + id + " from IceData.");
    Store(r, std::move(t));
}

// Loads one row on demand: loaded or failed rows are left as they are, and an id that no row names
// does nothing.
void TResourceEngine::EnsureLoaded(int32_t kind, int32_t id)
{
    if (IsLoaded(kind, id) || LoadFailed(kind, id)) return;
    const TResourceRecord* r = FindRecord(kind, id);
    if (!r) return;
    if (r->kind == RES_TEXTURE && r->group == 0) {
        // The interface textures live only in the archive.
        std::unique_ptr<TQZIceData> archive = TQZIceData::CreateFromFile(kPackedTexturesFile);
        if (!archive) archive = std::make_unique<TQZIceData>();
        LoadPacked(*r, *archive);
        return;
    }
    LoadResource(*r);
}

std::string TResourceEngine::ResourcePath(const TResourceRecord& r, bool warn) const
{
    const std::string folder = r.folder;
    // For a group 1 row the setting's value is the file name, e.g. "Video.Cardface" yields
    // "Cardsets\" plus the chosen file.
    std::string path = folder + (r.group == 1 ? SettingText(r.name) : std::string(r.name));
    if (!IsFile(path) && IsChoiceFolder(folder)) {
        if (warn) ShowWarning("Unable to load file \"" + ShownPath(path) + "\" - attempting to determine substitute file");
        // The first file the folder lists under its mask stands in, e.g. the first "*.cards" in
        // "Cardsets\"; when none matches, only the bare folder is left to check.
        std::vector<std::string> found = ListFiles(folder + MaskOf(folder), true, false, true);
        path = folder + (found.empty() ? std::string() : found.front());
    }
    // A required file that is missing, and has no substitute, ends the program.
    if (!IsFile(path)) FatalError("Unable to load file \"" + ShownPath(path) + "\" - terminating application");
    return path;
}

void TResourceEngine::LoadResource(const TResourceRecord& r)
{
    if (IsLoaded(r.kind, r.id) || LoadFailed(r.kind, r.id)) return;
    const std::string path = ResourcePath(r, true);
    // Set by LoadFile when sounds cannot play yet; such a row is not marked failed, so a later
    // request tries it again.
    bool skipped = false;
    std::unique_ptr<TQZClass> object = LoadFile(r, path, skipped);
    if (object) Store(r, std::move(object));
    else if (!skipped) failed_.insert({r.kind, r.id});
}

std::unique_ptr<TQZClass> TResourceEngine::LoadFile(const TResourceRecord& r, const std::string& path, bool& skipped)
{
    skipped = false;
    switch (r.kind) {
    case RES_BACKDROP:
        // Each case either returns the object or warns and returns null; the caller marks the
        // failure.
        if (auto b = TAnimatedBackdrop::Create(path)) return b;
        ShowWarning("ERROR failed to load backdrop \"" + ShownPath(path) + "\"");
        return nullptr;
    case RES_TEXTURE: {
        std::unique_ptr<TQZTexture> t;
        try {
            // A texture exception counts the same as a null result: a warning and a failed mark.
            t = TQZTexture::CreateFromFile(path, 0, false);
        } catch (const EQZTextureError&) {
            t.reset();
        }
        if (t) return t;
        ShowWarning("ERROR failed to load texture \"" + ShownPath(path) + "\"");
        return nullptr;
    }
    case RES_SOUND:
        if (!SoundsPlayable()) {
            skipped = true;
            return nullptr;
        }
        if (auto s = LoadSound(path)) return s;
        ShowWarning("ERROR failed to load audio file \"" + ShownPath(path) + "\"");
        return nullptr;
    case RES_FONT: {
        // The font is built first and then checked through LoadResult; a failed one is freed as it
        // goes out of scope.
        auto f = std::make_unique<TQZFontTexture>(path);
        if (f->LoadResult() == QZRES_OK) return f;
        ShowWarning("ERROR failed to load font \"" + ShownPath(path) + "\"");
        return nullptr;
    }
    case RES_CARDSET: {
        // The editor shows cardsets as they are; the game draws every card.
        if (!Loaders || EditorVariant()) {
            if (auto c = Loaders ? Loaders->LoadCardset(path) : nullptr) return c;
            ShowWarning("ERROR failed to load cardface \"" + ShownPath(path) + "\"");
            return nullptr;
        }
        // The cardset setting's default, tried when the chosen cardset cannot be used; with no
        // default an empty path is passed.
        const std::string fallback = DefaultSettingText(r.name);
        TCardsetForPlay play = LoadCardsetForPlay(*Loaders, path, fallback.empty() ? fallback : r.folder + fallback);
        if (!play.logLine.empty()) WriteLog(play.logLine);
        // Notices are queued for the caller to show; the log line is written at once.
        if (!play.notice.empty()) Notice(play.notice);
        return std::move(play.cardset);
    }
    }
    return nullptr;
}

void TResourceEngine::Notice(const std::string& text)
{
    // A cardset loaded again (a device reset) is not told of twice.
    if (!told_.insert(text).second) return;
    WriteLog("WARNING: " + text);
    notices_.push_back(text);
}

// Hands over the queue and leaves it empty, so each notice is returned once.
std::vector<std::string> TResourceEngine::TakeNotices()
{
    std::vector<std::string> out;
    out.swap(notices_);
    return out;
}

void TResourceEngine::Store(const TResourceRecord& r, std::unique_ptr<TQZClass> object)
{
    // A successful store clears any failed mark, so the row counts as loaded again.
    failed_.erase({r.kind, r.id});
    // A refusal is reported inside (ErrorResult) and the object freed: the
    // resource then reads as not loaded.
    (void)Table(r.kind)->Add(std::move(object), r.id);
}

TQZClass* TResourceEngine::Get(int32_t kind, int32_t id)
{
    TQZContentManager* t = Table(kind);
    // A bad kind returns before any load is tried.
    if (!t) return nullptr;
    EnsureLoaded(kind, id);
    return t->Get(id);
}

TAnimatedBackdrop* TResourceEngine::GetBackdrop(int32_t id)
{
    return dynamic_cast<TAnimatedBackdrop*>(Get(RES_BACKDROP, id));
}

TQZTexture* TResourceEngine::GetTexture(int32_t id)
{
    return dynamic_cast<TQZTexture*>(Get(RES_TEXTURE, id));
}

TQZSound* TResourceEngine::GetSound(int32_t id)
{
    return dynamic_cast<TQZSound*>(Get(RES_SOUND, id));
}

TQZFont* TResourceEngine::GetFont(int32_t id)
{
    return dynamic_cast<TQZFont*>(Get(RES_FONT, id));
}

TCardGraphics* TResourceEngine::GetCardset()
{
    // The cardset is always row id 1.
    auto* cs = dynamic_cast<TCardGraphics*>(Get(RES_CARDSET, 1));
    // When the cardset's textures have lost their contents, it is dropped and built again from its
    // file, which bumps UnloadCount.
    if (cs && cs->TexturesLost()) {
        Unload(RES_CARDSET, 1);
        cs = dynamic_cast<TCardGraphics*>(Get(RES_CARDSET, 1));
    }
    return cs;
}

void TResourceEngine::OnSettingChange(TQZKeyValue* node)
{
    if (!node) return;
    AdminLog("OnSettingChange: \"" + node->GetKey() + "\"");
    const std::string path = node->GetPath();
    for (const TResourceRecord& r : ResourceTable()) {
        // The node's full path must equal the row's setting key, e.g. "Video.Table" matches only
        // the backdrop row.
        if (r.group == 1 && path == r.name) {
            Reload(r);
            return;
        }
    }
}

void TResourceEngine::Reload(const TResourceRecord& r)
{
    // A new choice gets its own chance; while it does not load, what was
    // shown before stays.
    failed_.erase({r.kind, r.id});
    // Nothing is loaded yet, so the row takes the usual route, and its cleared failed mark gives
    // it a fresh try.
    if (!IsLoaded(r.kind, r.id)) {
        EnsureLoaded(r.kind, r.id);
        return;
    }
    bool skipped = false;
    // The new file is loaded before the old object goes; a failed or skipped load leaves the old
    // one in place.
    std::unique_ptr<TQZClass> object = LoadFile(r, ResourcePath(r, true), skipped);
    if (!object) return;
    Unload(r.kind, r.id);
    Store(r, std::move(object));
}
