/*
 * Runs the achievement engine. It reads achievement and statistic definitions from scrambled
 * configuration files, counts statistics and advances achievements when the game fires a named
 * trigger, and keeps each user's progress in two text files. Initialize builds the GAME, HAND and
 * TRICK triggers, loads both definition files and then the user's progress, and registers itself
 * as the achievement link. ProcessTrigger updates statistics, evaluates achievement conditions and
 * mirrors statistics into @STATISTIC achievements; SetProgress then unlocks, re-sorts and calls
 * the hooks. Every change goes through MarkChanged: its counter lets KeepAtSafePoint skip
 * unchanged states, while changed_ tells SaveProgress at the quit whether to write.
 */
#include "mgrAchievements.h"

#include "clSafeWriter.h"
#include "clUserFiles.h"
#include "coreGameDiagnostics.h"
#include "mgrSettings.h"
#include "qz7files.h"
#include "qz7kvdata.h"
#include "qz7memory.h"
#include "qz7text.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <ctime>

TAchievements* Achievements = nullptr;

void RegisterAchievementsManager()
{
    RegisterManagerClass<TAchievements, &Achievements>(MGR_ACHIEVEMENTS, DomainBit(MGR_SETTINGS),
                                                       "Achievement Engine");
}

namespace {

// An achievement with this condition takes its progress from the statistic it names rather than
// from a trigger; the condition is compared exactly, not case-folded.
constexpr const char* kStatisticCondition = "@STATISTIC";
// A statistic with this condition adds the local team's last hand points instead of counting 1.
constexpr const char* kPointsCondition = "$POINTS_FUNCTION";
constexpr size_t kMaxUserNameLength = 200;  // the file names stay within the system's limit
constexpr const char* kProgressSaved = "the progress is saved";
// The area handed to the pop-up hook on every unlock.
const TQZRect kPopupRect{220, 25, 660, 74};

// Eight upper-case hex digits, zero-padded, as the checksum warning shows them: 0x1A2B gives
// 00001A2B.
std::string Hex8(uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%08X", value);
    return text;
}

// The scrambled file as its plain lines; a missing file ends the program.
std::vector<std::string> LoadConfigLines(const std::string& file)
{
    int32_t result = QZRES_OK;
    std::unique_ptr<TQZMemory> memory = TQZMemory::CreateFromFile(file, &result);
    // An empty file is there and defines nothing; only a missing or
    // unreadable one is fatal.
    if (!memory && IsFile(file) && FileSizeOf(file) == 0) return {};
    if (!memory) FatalError("Unable to load file \"" + ShownPath(file) + "\"");
    // The lines are split from the unscrambled text. Each line read becomes one entry, blank ones
    // included, so callers skip blank lines themselves.
    std::string plain = ScrambleConfigText(memory->AsString());
    std::vector<std::string> lines;
    TQZBytesStream stream(plain.data(), plain.size());
    while (!StreamAtEnd(stream)) lines.push_back(ReadStreamLine(stream));
    return lines;
}

// Adds in 64 bits, then clamps to 0..INT32_MAX so counts neither wrap nor go negative: INT32_MAX-1
// plus 5 gives INT32_MAX, and 3 plus -10 gives 0.
int32_t AddClamped(int32_t value, int32_t add)
{
    int64_t sum = int64_t(value) + int64_t(add);
    return static_cast<int32_t>(std::clamp<int64_t>(sum, 0, INT32_MAX));
}

using namespace std::chrono;
// Day 0 is this date, so whole days count from it and the fraction is the time of day.
constexpr sys_days kDateEpoch = sys_days{year{1899} / December / 30};
constexpr double kLastDay = 2958465.0;  // 9999-12-31

}  // namespace

// ---------------------------------------------------------------- dates
std::string DateTimeToText(double days)
{
    // Out-of-range values, and NaN (which fails both comparisons), print as day 0.
    if (!(days >= 0 && days < kLastDay + 1)) days = 0;
    int64_t whole = static_cast<int64_t>(std::floor(days));
    // For 2.5 days, whole is 2 and seconds is 43200, printed as 12:00:00. Rounding to whole
    // seconds can reach a full day: a fraction of 0.999999 rounds to 86400 s, which is carried
    // into the next day as 00:00:00.
    int64_t seconds = std::llround((days - double(whole)) * 86400.0);
    if (seconds >= 86400) {
        whole += 1;
        seconds -= 86400;
    }
    year_month_day ymd{kDateEpoch + std::chrono::days{whole}};
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u %02lld:%02lld:%02lld", int(ymd.year()), unsigned(ymd.month()),
                  unsigned(ymd.day()), static_cast<long long>(seconds / 3600),
                  static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
    return text;
}

double TextToDateTime(const std::string& text)
{
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    char tail = 0;
    // Exactly six fields must match. The trailing %c turns any extra character into a seventh
    // field, which rejects the text.
    if (std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &s, &tail) != 6) return 0;
    year_month_day ymd{year{y}, month{unsigned(mo)}, day{unsigned(d)}};
    // ok() rejects days the month lacks, such as the 30th of February, and each time field is
    // range-checked.
    if (!ymd.ok() || h > 23 || mi > 59 || s > 59 || h < 0 || mi < 0 || s < 0) return 0;
    double days = double((sys_days{ymd} - kDateEpoch).count());
    // Dates before the epoch read as 0, so 0 stands both for failure and for the epoch itself.
    if (days < 0) return 0;
    // For example, 1899-12-31 06:00:00 gives 1 + 21600/86400 = 1.25.
    return days + (h * 3600 + mi * 60 + s) / 86400.0;
}

double LocalNowDays()
{
    std::time_t t = std::time(nullptr);
    std::tm local{};
    // The local time is turned into text and parsed back, so the current time is measured to whole
    // seconds exactly as stored times are.
    localtime_r(&t, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return TextToDateTime(text);
}

// ---------------------------------------------------------------- user files
bool IsPlainFileName(const std::string& name)
{
    // Rejects an empty name, ".", "..", names over 200 bytes, a slash or backslash, control bytes
    // and DEL; bytes 0x80 and above pass.
    if (name.empty() || name == "." || name == ".." || name.size() > kMaxUserNameLength) return false;
    for (unsigned char c : name)
        if (c == '/' || c == '\\' || c < 0x20 || c == 0x7F) return false;
    return true;
}

std::string AchievementUserName()
{
    std::string name = SettingText("Game.Username");
    // A refused name gives an empty string, which both path functions turn into an empty path
    // meaning neither read nor write.
    if (name.empty()) name = "Player";
    return IsPlainFileName(name) ? name : std::string();
}

std::string TAchievements::UserDataPath() const
{
    std::string name = AchievementUserName();
    return name.empty() ? std::string() : UserFolder() + name + ".userdata";
}

std::string TAchievements::StatisticsPath() const
{
    std::string name = AchievementUserName();
    return name.empty() ? std::string() : UserFolder() + name + ".statistics";
}

// ---------------------------------------------------------------- engine
TAchievements::TAchievements() = default;

TAchievements::~TAchievements()
{
    // Clears the global link only while it still points at this engine, so a link to another
    // instance is left alone.
    if (&AchievementLink() == this) SetAchievementLink(nullptr);
}

// An installed clock takes precedence, so tests can fix unlock times and the HOUR variable.
double TAchievements::Now() const { return now_ ? now_() : LocalNowDays(); }

void TAchievements::Initialize()
{
    // Clears everything first so a second Initialize starts afresh. onUnlock_ and onStatistic_ are
    // dropped, so unlocks found while loading call neither.
    achievements_.clear();
    triggers_.clear();
    statistics_.clear();
    disabled_ = false;
    changed_ = false;
    onUnlock_ = nullptr;
    onStatistic_ = nullptr;
    // The GAME trigger reads time through Now(), so HOUR follows a clock set later with SetClock.
    triggers_.push_back(std::make_unique<TTriggerGame>([this] { return Now(); }));
    triggers_.push_back(std::make_unique<TTriggerHand>());
    triggers_.push_back(std::make_unique<TTriggerTrick>());
    // Definitions must be loaded before progress: LoadUserData matches lines by achievement id and
    // LoadStatistics by statistic name, and unmatched lines are reported or, for statistics, kept
    // aside.
    LoadAchievementConfig();
    LoadStatisticConfig();
    LoadProgress();
    // Brings @STATISTIC achievements up to their statistics' loaded values, which may unlock some.
    // The link is set last, once the engine is complete.
    CheckStatisticAchievements();
    SetAchievementLink(this);
}

void TAchievements::LoadAchievementConfig()
{
    WriteLog(std::string("Loading achievement configuration: ") + kAchievementConfigFile);
    std::vector<std::string> lines = LoadConfigLines(kAchievementConfigFile);
    // The first line holds the stored checksum in hex. A missing or unreadable one reads 0, which
    // is also what an empty file computes.
    uint32_t stored = lines.empty() ? 0 : uint32_t(HexToIntDef(TrimText(lines[0]), 0));
    uint32_t computed = 0;
    // Non-blank lines from the second on are parsed and folded into the checksum in file order
    // through AchievementCheckStep; blank lines take no part.
    for (size_t i = 1; i < lines.size(); ++i) {
        if (TrimText(lines[i]).empty()) continue;
        TAchieveRec rec;
        // Only the definition part of the record is assigned, so the progress fields keep their
        // defaults.
        static_cast<TAchievementDef&>(rec) = ParseAchievementLine(lines[i]);
        computed = AchievementCheckStep(computed, rec);
        achievements_.push_back(std::move(rec));
    }
    if (computed != stored) {
        ShowWarning("Achievement data altered! Achievements disabled. " + Hex8(computed) + " " + Hex8(stored));
        // A disabled engine ignores every trigger, though progress still loads and saves.
        disabled_ = true;
    }
    WriteLog("Achievement configuration complete; " + std::to_string(achievements_.size()) +
             " achievement criteria established.");
}

void TAchievements::LoadStatisticConfig()
{
    WriteLog(std::string("Loading statistic configuration: ") + kStatisticConfigFile);
    std::vector<std::string> lines = LoadConfigLines(kStatisticConfigFile);
    int32_t ignored = 0;
    // This file has no checksum line. Reported line numbers count from 1 and include blank lines.
    for (size_t i = 0; i < lines.size(); ++i) {
        if (TrimText(lines[i]).empty()) continue;
        TStatisticRec rec;
        // A line that does not parse is skipped and counted, and the count goes to the warning.
        if (!ParseStatisticLine(lines[i], rec)) {
            WriteLog("Statistic line " + std::to_string(i + 1) + " ignored: fewer than five items");
            ++ignored;
            continue;
        }
        statistics_.push_back(std::move(rec));
    }
    WriteLog("Statistic configuration complete; " + std::to_string(statistics_.size()) + " metrics configured.");
    WarnOfMissingStatistics(ignored);
}

// A damaged file is told once; the achievements that count a statistic it
// no longer defines then stand still (CheckStatisticAchievements skips them).
void TAchievements::WarnOfMissingStatistics(int32_t ignoredLines)
{
    // Each missing statistic name is listed once, however many achievements count it.
    std::vector<std::string> missing;
    for (const TAchieveRec& a : achievements_)
        if (a.condition == kStatisticCondition && StatisticIndex(a.statistic) < 0 &&
            std::find(missing.begin(), missing.end(), a.statistic) == missing.end())
            missing.push_back(a.statistic);
    // Nothing is shown when every line was read and every counted statistic exists.
    if (ignoredLines == 0 && missing.empty()) return;
    std::string text = std::string("The statistic definitions in \"") + kStatisticConfigFile + "\" are damaged";
    if (ignoredLines > 0) text += "; " + std::to_string(ignoredLines) + " lines could not be read";
    if (!missing.empty()) {
        text += "; missing:";
        for (size_t i = 0; i < missing.size(); ++i) text += (i ? ", " : " ") + missing[i];
        text += ". The achievements that count them will not advance";
    }
    ShowWarning(text + ".");
}

TTrigger* TAchievements::FindTrigger(const std::string& name)
{
    // Trigger names were upper-cased at construction, so the name matches in any case.
    std::string upper = UpperText(name);
    for (auto& t : triggers_)
        if (t->Name() == upper) return t.get();
    return nullptr;
}

void TAchievements::ProcessTrigger(const std::string& name)
{
    // With the checksum failed, nothing is counted or advanced.
    if (disabled_) return;
    std::string upper = UpperText(name);
    TTrigger* trigger = FindTrigger(upper);
    if (!trigger) {
        AdminLog(name + " statistic error - no associated trigger");
        return;
    }
    for (size_t i = 0; i < statistics_.size(); ++i) {
        const TStatisticRec& s = statistics_[i];
        // A statistic's trigger must equal the upper-cased name exactly.
        if (s.trigger != upper) continue;
        // Points statistics add the hand's points instead of evaluating a condition; a hand with
        // no points adds nothing.
        if (s.condition == kPointsCondition) {
            int32_t points = LocalHandPoints();
            AdminLog("SPECIAL - evaluating points_scored (+" + std::to_string(points) + ")");
            if (points > 0) SetStatistic(int32_t(i), AddClamped(s.value, points));
            MarkChanged();
        } else if (trigger->EvaluateCondition(s.condition)) {
            AdminLog(s.name + ": Evaluated for conditions \"" + s.condition + "\" result TRUE");
            // Each TRUE condition adds 1, clamped at INT32_MAX.
            SetStatistic(int32_t(i), AddClamped(s.value, 1));
            MarkChanged();
        }
    }
    // An unlock sorts the list: take the ids first so none is skipped or
    // counted twice.
    std::vector<std::pair<int32_t, std::string>> due;
    for (const TAchieveRec& a : achievements_)
        if (a.trigger == upper && a.condition != kStatisticCondition) due.emplace_back(a.id, a.condition);
    // Progress rises by 1 for each true condition, and SetProgress unlocks once it reaches the
    // target.
    for (const auto& [id, condition] : due)
        if (trigger->EvaluateCondition(condition)) IncrementProgress(id);
    // Statistics were updated above, so @STATISTIC achievements see this trigger's counts.
    CheckStatisticAchievements();
}

void TAchievements::CheckStatisticAchievements()
{
    // Ids and names are copied first because an unlock sorts achievements_, which would disturb
    // iteration over it.
    std::vector<std::pair<int32_t, std::string>> due;
    for (const TAchieveRec& a : achievements_)
        if (a.condition == kStatisticCondition) due.emplace_back(a.id, a.statistic);
    for (const auto& [id, statistic] : due)
        if (const TStatisticRec* s = StatisticNamed(statistic)) SetProgress(id, s->value);
}

void TAchievements::SetStatistic(int32_t index, int32_t value)
{
    // Indices out of range are ignored, and negative values are stored as 0. The callback fires on
    // every call, even when the value is unchanged.
    if (index < 0 || size_t(index) >= statistics_.size()) return;
    if (statistics_[size_t(index)].value != MaxOf(0, value)) MarkChanged();
    statistics_[size_t(index)].value = MaxOf(0, value);
    if (onStatistic_) onStatistic_(statistics_[size_t(index)].name);
}

void TAchievements::IncrementProgress(int32_t id)
{
    // An unknown id is ignored.
    if (TAchieveRec* a = FindAchievementById(id)) SetProgress(id, AddClamped(a->progress, 1));
}

void TAchievements::SetProgress(int32_t id, int32_t value)
{
    TAchieveRec* a = FindAchievementById(id);
    if (!a) return;
    // Progress of any kind is worth saving, not only statistics.
    if (a->progress != value) MarkChanged();
    a->progress = value;
    // Unlocks once, when progress reaches the target; later calls only update progress. With
    // target 10, going from 9 to 10 unlocks, and a later 11 does not unlock again.
    if (value < a->target || a->unlocked) return;
    a->unlockTime = Now();
    a->unlocked = true;
    MarkChanged();
    // The title is copied before Sort because sorting moves records, after which a may point at
    // another achievement.
    std::string title = a->title;
    WriteLog("Achievement unlocked: " + title);
    Sort();
    if (onUnlock_) onUnlock_(title);
    // The hook gets the id rather than an index, because indices change with the sort.
    if (popup_) popup_(id, kPopupRect);
}

void TAchievements::Sort()
{
    // Achievements whose progress reaches the target come first, oldest unlock first, and the rest
    // follow by id. The test uses progress, not the unlocked flag, and the sort is stable, so
    // records with equal keys keep their order.
    std::stable_sort(achievements_.begin(), achievements_.end(), [](const TAchieveRec& a, const TAchieveRec& b) {
        bool ua = a.progress >= a.target, ub = b.progress >= b.target;
        if (ua != ub) return ua;
        return ua ? a.unlockTime < b.unlockTime : a.id < b.id;
    });
}

TAchieveRec* TAchievements::GetAchievement(int32_t index)
{
    // Indices follow the sorted order, so they change after every unlock; an index out of range
    // gives null.
    return index >= 0 && size_t(index) < achievements_.size() ? &achievements_[size_t(index)] : nullptr;
}

int32_t TAchievements::IndexOfAchievement(const std::string& title) const
{
    for (size_t i = 0; i < achievements_.size(); ++i)
        if (achievements_[i].title == title) return int32_t(i);
    return -1;
}

TAchieveRec TAchievements::GetAchievementRec(int32_t index) const
{
    // An index out of range gives a default record.
    return index >= 0 && size_t(index) < achievements_.size() ? achievements_[size_t(index)] : TAchieveRec{};
}

TAchieveRec* TAchievements::FindAchievementById(int32_t id)
{
    for (TAchieveRec& a : achievements_)
        if (a.id == id) return &a;
    return nullptr;
}

int32_t TAchievements::StatisticIndex(const std::string& name) const
{
    // Both sides are upper-cased, so names match in any case; the search is linear.
    std::string upper = UpperText(name);
    for (size_t i = 0; i < statistics_.size(); ++i)
        if (UpperText(statistics_[i].name) == upper) return int32_t(i);
    return -1;
}

TStatisticRec* TAchievements::StatisticNamed(const std::string& name)
{
    int32_t index = StatisticIndex(name);
    return index < 0 ? nullptr : &statistics_[size_t(index)];
}

TStatisticRec TAchievements::FindStatistic(const std::string& name) const
{
    int32_t index = StatisticIndex(name);
    if (index >= 0) return statistics_[size_t(index)];
    // An absent name is shown as a warning and yields a zero record.
    ShowWarning("Statistic not found \"" + name + "\"");
    return TStatisticRec{};
}

void TAchievements::ResetProgress()
{
    // Clears unlocks and counts. Unknown statistic lines are dropped too, so the next save no
    // longer writes them, and MarkChanged makes that save write the zeros.
    for (TAchieveRec& a : achievements_) {
        a.progress = 0;
        a.unlocked = false;
        a.unlockTime = 0;
    }
    for (TStatisticRec& s : statistics_) s.value = 0;
    unknownStatistics_.clear();
    MarkChanged();
    Sort();
}

// ---------------------------------------------------------------- progress
void TAchievements::LoadProgress()
{
    // Starts from a clean state, so nothing loaded counts as unsaved.
    changed_ = false;
    unknownStatistics_.clear();
    userDataDamaged_ = statisticsDamaged_ = false;
    WriteLog("Loading achievement progress");
    std::string userData = UserDataPath(), text;
    // An empty path means the name was refused. StatisticsPath is then empty too, since both use
    // the same name, and neither file is read.
    if (userData.empty())
        ShowWarning("The user name \"" + SettingText("Game.Username") +
                    "\" cannot name a file; achievement progress is not kept");
    else if (ReadProgressFile(userData, text, userDataDamaged_))
        LoadUserData(userData, text);
    WriteLog("Loading statistics progress");
    std::string statistics = StatisticsPath();
    if (!statistics.empty() && ReadProgressFile(statistics, text, statisticsDamaged_)) LoadStatistics(statistics, text);
    // Runs after both files are read, so a statistic found older than its achievement's progress
    // is raised to that progress.
    CatchUpStatistics();
    WriteLog("Player progress loaded successfully.");
    Sort();
    // Marks what was loaded as already kept, so the first safe point writes only later changes.
    keptChanges_ = changes_;
}

bool TAchievements::ReadProgressFile(const std::string& path, std::string& text, bool& damaged)
{
    TUserFile read = ReadUserFile(path, kUserTextFileLimit);
    // One that stays in place unread is kept aside before it is replaced.
    damaged = read.state == TUserFileState::Unreadable;
    // A refused file is logged but not marked damaged; only an unreadable one is.
    if (read.state == TUserFileState::Refused || damaged) WriteLog(ShownPath(path) + " was not read: no progress from it");
    text = TextWithCrLf(read.bytes);
    // Any state other than Read returns false, and the progress from that file stays at its
    // defaults.
    return read.state == TUserFileState::Read;
}

// The two files cannot be replaced together. The progress is written first,
// so a crash between the writes leaves new progress over old statistics; an
// achievement that counts a statistic was last saved with that statistic's
// value as its progress, so the statistic is at least that. Statistics that
// no achievement counts may stay one session behind, which nothing contradicts.
void TAchievements::CatchUpStatistics()
{
    // For example, if WINS is 4 in the statistics file while its achievement's progress is 6, the
    // statistic is set to 6.
    for (const TAchieveRec& a : achievements_) {
        if (a.condition != kStatisticCondition) continue;
        TStatisticRec* s = StatisticNamed(a.statistic);
        if (s && s->value < a.progress) {
            WriteLog("Statistic " + s->name + " behind its achievement's progress; raised from " +
                     std::to_string(s->value) + " to " + std::to_string(a.progress));
            s->value = a.progress;
        }
    }
}

namespace {
// A whole decimal number and nothing else.
bool WholeNumber(const std::string& text, int32_t& value)
{
    // Trimmed and parsed with INT32_MIN as the failure value; empty text is refused.
    const std::string trimmed = TrimText(text);
    value = TextToIntDef(trimmed, INT32_MIN);
    return value != INT32_MIN && !trimmed.empty();
}
}  // namespace

void TAchievements::LoadUserData(const std::string& path, const std::string& text)
{
    std::vector<int32_t> bad, unknown;
    const std::vector<std::string> lines = SplitLines(text);
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (TrimText(line).empty()) continue;
        const int32_t number = int32_t(i + 1);
        // id,progress,"YYYY-MM-DD hh:nn:ss" as SaveProgress writes it.
        const size_t first = line.find(','), second = line.find(',', first + 1);
        int32_t id = 0, progress = 0;
        if (second == std::string::npos || line.find(',', second + 1) != std::string::npos ||
            !WholeNumber(line.substr(0, first), id) || !WholeNumber(line.substr(first + 1, second - first - 1), progress)) {
            bad.push_back(number);
            continue;
        }
        const std::string quoted = TrimText(line.substr(second + 1));
        const std::string date = quoted.size() >= 2 && quoted.front() == '"' && quoted.back() == '"'
                                     ? quoted.substr(1, quoted.size() - 2)
                                     : std::string();
        const double time = TextToDateTime(date);
        // An impossible date reads as locked, the progress still taken.
        if (time <= 0 && date != DateTimeToText(0)) bad.push_back(number);
        TAchieveRec* a = FindAchievementById(id);
        if (!a) {
            // A line already counted as bad is not counted again as unknown.
            if (bad.empty() || bad.back() != number) unknown.push_back(number);
            continue;
        }
        a->progress = progress;
        a->unlockTime = time;
        // An achievement is unlocked exactly when its stored time is after the epoch.
        a->unlocked = time > 0;
    }
    // Damage found while reading the file is kept, and any dropped line adds to it.
    userDataDamaged_ = userDataDamaged_ || !bad.empty() || !unknown.empty();
    LogDamaged(ShownPath(path),
               {DroppedLinesText(bad, "that are no progress"),
                DroppedLinesText(unknown, "of achievements this version does not have")},
               kProgressSaved);
}

void TAchievements::LoadStatistics(const std::string& path, const std::string& text)
{
    TKeyValueLines lines = ReadKeyValueLines(text, TLineValue::Bare);
    // The line numbers the key-value reader dropped start the bad list.
    std::vector<int32_t> bad = std::move(lines.dropped);
    for (const TKeyValueLine& line : lines.taken) {
        int32_t value = 0;
        if (!WholeNumber(line.value, value)) {
            bad.push_back(line.number);
            continue;
        }
        if (value < 0) bad.push_back(line.number);  // a count below zero is none
        if (TStatisticRec* s = StatisticNamed(line.key))
            s->value = MaxOf(0, value);
        else
            unknownStatistics_.push_back(line.key + "=" + line.value);  // kept for definitions that come back
    }
    // Sorted because the reader's dropped lines and those found here interleave.
    std::sort(bad.begin(), bad.end());
    statisticsDamaged_ = statisticsDamaged_ || !bad.empty();
    LogDamaged(ShownPath(path), {DroppedLinesText(bad, "that are no statistic")}, kProgressSaved);
}

void TAchievements::ProgressTexts(std::string& progress, std::string& values) const
{
    progress.clear();
    values.clear();
    for (const TAchieveRec& a : achievements_)
        progress += std::to_string(a.id) + "," + std::to_string(a.progress) + ",\"" +
                    DateTimeToText(a.unlocked ? a.unlockTime : 0) + "\"\r\n";
    for (const TStatisticRec& s : statistics_) values += s.name + "=" + std::to_string(s.value) + "\r\n";
    // Unknown statistic lines follow the defined ones unchanged.
    for (const std::string& line : unknownStatistics_) values += line + "\r\n";
}

bool TAchievements::SaveProgress()
{
    // A safe point's write of the same files lands before this one.
    FlushSafePoints();
    // With no change since the last save, nothing is written and the call counts as a success.
    if (!changed_) {
        WriteLog("Not saving statistics - no changes made");
        return true;
    }
    std::string userData = UserDataPath(), statistics = StatisticsPath();
    if (userData.empty()) {
        WriteLog("Achievement progress not saved: the user name cannot name a file");
        return false;
    }
    std::string progress, values;
    ProgressTexts(progress, values);
    // The progress first: LoadProgress mends statistics left behind it.
    if (!WriteUserFile(userData, progress, userDataDamaged_) || !WriteUserFile(statistics, values, statisticsDamaged_)) {
        WriteLog("Unable to save achievement progress in \"" + UserFolder() + "\"");
        return false;
    }
    // Only a full write clears changed_. After a failure it stays set, so a later call writes
    // again.
    changed_ = false;
    keptChanges_ = changes_;
    return true;
}

void TAchievements::KeepAtSafePoint()
{
    // Nothing has changed since the last safe point or save.
    if (changes_ == keptChanges_) return;
    // Recorded before the checks below, so a state that cannot be written here is not tried again
    // until another change; changed_ stays set for the quit's save.
    keptChanges_ = changes_;
    const std::string userData = UserDataPath(), statistics = StatisticsPath();
    // A damaged file read at the start is kept before it is replaced; one
    // that cannot be kept is not replaced here (the quit says so).
    if (userData.empty() || !KeepDamagedFirst(userData, userDataDamaged_) ||
        !KeepDamagedFirst(statistics, statisticsDamaged_))
        return;
    std::string progress, values;
    ProgressTexts(progress, values);
    int32_t unlocked = 0;
    // The unlocked count only feeds the log message.
    for (const TAchieveRec& a : achievements_) unlocked += a.unlocked ? 1 : 0;
    // The progress first, as at the quit.
    ::KeepAtSafePoint({{userData, progress, false,
                      "Kept the progress: " + std::to_string(unlocked) + " achievements unlocked"},
                     {statistics, values, false, ""}});
}
