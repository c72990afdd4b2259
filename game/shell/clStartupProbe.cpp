/*
 * Measures startup and idle cost while VANTOREL_MEASURE is set; the constructor reads the settings
 * and installs a SIGUSR1 handler in signal mode. FramePresented, called for each presented frame,
 * prints the time from construction to the first frame. It then waits for the settle time or the
 * signal, and records the idle start's time, CPU time and frame count. After seconds_ of idling it
 * prints frames, CPU share and memory, and returns true.
 */
#include "clStartupProbe.h"

#include <sys/resource.h>

#include <csignal>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {
// Seconds and microseconds of user and system time are summed separately, then combined.
double ProcessorSeconds()
{
    rusage use{};
    getrusage(RUSAGE_SELF, &use);
    return double(use.ru_utime.tv_sec + use.ru_stime.tv_sec) + double(use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e6;
}

// Only the handler sets it and nothing resets it; volatile sig_atomic_t is a type a handler may
// write.
volatile std::sig_atomic_t measureSignalled = 0;
extern "C" void OnMeasureSignal(int) { measureSignalled = 1; }

// A "Vm..." line of /proc/self/status in KiB, 0 when absent.
long StatusKiB(const std::string& key)
{
    // For "VmRSS:   1234 kB", strtol skips the spaces and stops at " kB", giving 1234.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key + ":", 0) == 0) return std::strtol(line.c_str() + key.size() + 1, nullptr, 10);
    return 0;
}
}  // namespace

TStartupProbe::TStartupProbe()
{
    if (const char* value = std::getenv("VANTOREL_MEASURE")) seconds_ = std::atof(value);
    if (const char* value = std::getenv("VANTOREL_MEASURE_SETTLE")) {
        // For "signal", atof gives 0, so settle_ is 0 but unused; a negative value is clamped to
        // 0.
        onSignal_ = std::string(value) == "signal";
        settle_ = std::max(0.0, std::atof(value));
    }
    if (Active() && onSignal_) std::signal(SIGUSR1, OnMeasureSignal);
}

bool TStartupProbe::FramePresented()
{
    if (!Active()) return false;
    const TClock::time_point now = TClock::now();
    if (++frames_ == 1) {
        const double ms = std::chrono::duration<double, std::milli>(now - started_).count();
        std::printf("first frame: %.1f ms after the start of main\n", ms);
        std::fflush(stdout);
        firstFrame_ = now;
        return false;
    }
    // The screen counts as idle once the engine has slowed down.
    if (idleFrom_ == TClock::time_point{}) {
        // The first frame that passes this test starts the idle period.
        if (onSignal_ ? !measureSignalled : std::chrono::duration<double>(now - firstFrame_).count() < settle_)
            return false;
        idleFrom_ = now;
        idleCpuFrom_ = ProcessorSeconds();
        idleFrames_ = frames_;
        return false;
    }
    const double idle = std::chrono::duration<double>(now - idleFrom_).count();
    if (idle < seconds_) return false;
    const double cpu = ProcessorSeconds() - idleCpuFrom_;
    // With 1.5 s of CPU over 10 s of idling, this prints 15.0 % of one core.
    std::printf("idle: %lld frames in %.2f s, %.1f %% of one core\n", static_cast<long long>(frames_ - idleFrames_), idle,
                100.0 * cpu / idle);
    std::printf("memory: resident %ld KiB, peak %ld KiB\n", StatusKiB("VmRSS"), StatusKiB("VmHWM"));
    std::fflush(stdout);
    return true;
}
