// What a safe point of play costs. On the frame: the game flow's safe point
// (where the game stands, the saved game as text, handed to the writer) and
// the progress's (both files as text, handed on), each on states of real
// play: games played by the computer, the session taken at every closed
// trick, the progress counted by the real definitions. Off the frame: the
// writer's work for them (a temporary file flushed to the disk, renamed, the
// folder flushed), and the time from a safe point to its files on the disk
// (the window in which a crash loses the trick just closed).
// The per-user folder is a scratch folder beside the system's temporary
// files: its disk decides the write figures. Run on one core:
//   taskset -c 3 build/bench/bench_safepoint
#include "clSafeWriter.h"
#include "clSelfPlay.h"
#include "clShellLinks.h"
#include "coreGameDiagnostics.h"
#include "mgrAI.h"
#include "mgrAchievements.h"
#include "mgrGameflow.h"
#include "mgrSession.h"
#include "mgrSettings.h"
#include "mgrSteam.h"
#include "mgrTimers.h"
#include "qz7files.h"
#include "testutil.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// Forwards the triggers to the achievements and keeps the session, as the
// saved game's text, at every closed trick.
class TCapture : public TAchievementLink {
public:
    void Trigger(const std::string& name) override
    {
        if (Achievements) Achievements->ProcessTrigger(name);
        std::string text;
        if (name == "TRICK" && Session && SaveGameText(*Session, text)) games.push_back(text);
    }
    std::vector<std::string> games;
};

// The managers the safe points use, over the generated assets, with games
// played to gather states; made once.
struct TWorld {
    vqtest::TempDir home;
    std::vector<std::string> games;  // saved games that load: mid-game states
    TWorld()
    {
        std::filesystem::current_path(VQ_RUNTIME_DIR);
        ::setenv("VANTOREL_DATA_HOME", home.Path().c_str(), 1);
        SetAdminConsole([](const std::string&) {});
        FrameworkStart("Vantorel Qar");
        ResetManagerRegistry();
        RegisterAIManager();
        RegisterSettingsManager();
        RegisterTimersManager();
        RegisterSteamManager();
        RegisterSessionManager();
        RegisterGameflowManager();
        RegisterAchievementsManager();
        CreateManagers();
        TCapture capture;
        SetAchievementLink(&capture);
        TSelfPlayConfig config;
        config.games = 2;
        config.seed = 41;
        config.checkInvariants = false;
        (void)RunSelfPlay(config);
        SetAchievementLink(Achievements);
        for (const std::string& text : capture.games)
            if (LoadGameText(*Session, text)) games.push_back(text);
        std::printf("per-user folder %s; %zu states of play; the progress of %d statistics and %d achievements\n",
                    home.Path().c_str(), games.size(), Achievements->GetStatisticCount(),
                    Achievements->GetAchievementCount());
    }
};

TWorld& World()
{
    static TWorld world;
    return world;
}

// The flow's safe point on the frame: each round another state of play,
// moved on (its score changed) so that the safe point keeps it.
void BM_GameSafePointOnTheFrame(benchmark::State& state)
{
    TWorld& w = World();
    TSafeWriter writer;
    SetSafeWriter(&writer);
    size_t i = 0;
    int32_t bump = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (!LoadGameText(*Session, w.games[i++ % w.games.size()])) state.SkipWithError("a state did not load");
        Session->SetScore(1, Session->Score(1) + (++bump % 2 ? 10 : -10));
        state.ResumeTiming();
        Gameflow->KeepAtSafePoint();
    }
    writer.Flush();
    SetSafeWriter(nullptr);
    state.counters["written"] = double(writer.Written());
}

// The progress's safe point on the frame: a statistic changed each round.
void BM_ProgressSafePointOnTheFrame(benchmark::State& state)
{
    World();
    TSafeWriter writer;
    SetSafeWriter(&writer);
    int32_t value = 0;
    for (auto _ : state) {
        Achievements->SetStatistic(0, ++value);
        Achievements->KeepAtSafePoint();
    }
    writer.Flush();
    SetSafeWriter(nullptr);
}

// The writer's work off the frame for one safe point of each kind, as
// WriteSafeFile does it: whole files flushed to the disk.
void BM_SafeWriteOffTheFrame(benchmark::State& state)
{
    TWorld& w = World();
    const bool game = state.range(0) == 1;
    std::string progress, statistics;
    for (int32_t i = 0; i < Achievements->GetAchievementCount(); ++i)
        progress += std::to_string(Achievements->GetAchievement(i)->id) + ",1,\"2025-01-02 03:04:05\"\r\n";
    for (int32_t i = 0; i < Achievements->GetStatisticCount(); ++i)
        statistics += Achievements->GetStatistic(i).name + "=12345\r\n";
    const std::string folder = UserFolder();
    for (auto _ : state) {
        if (game) {
            (void)WriteSafeFile({folder + kSavedGameFile, w.games.front(), false, ""});
        } else {
            (void)WriteSafeFile({folder + "Player.userdata", progress, false, ""});
            (void)WriteSafeFile({folder + "Player.statistics", statistics, false, ""});
        }
    }
    state.SetLabel(game ? "Savedgame.txt" : "Player.userdata and .statistics");
}

// From a trick's safe point to its files on the disk: progress and game
// handed to the writer, and waited for.
void BM_SafePointToTheDisk(benchmark::State& state)
{
    TWorld& w = World();
    TSafeWriter writer;
    SetSafeWriter(&writer);
    int32_t value = 0;
    (void)LoadGameText(*Session, w.games.back());
    for (auto _ : state) {
        Achievements->SetStatistic(0, ++value);
        Session->SetScore(1, Session->Score(1) + (value % 2 ? 10 : -10));
        Achievements->KeepAtSafePoint();
        Gameflow->KeepAtSafePoint();
        writer.Flush();
    }
    SetSafeWriter(nullptr);
}

}  // namespace

BENCHMARK(BM_GameSafePointOnTheFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ProgressSafePointOnTheFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SafeWriteOffTheFrame)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SafePointToTheDisk)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
