/*
 * Gives the desktop services: the per-user data folder from environment variables or the password
 * database, and message boxes sent through a replaceable handler, or written to standard error
 * when none is set. It also keeps a wait hook tied to the thread that set it and starts the
 * desktop opener with posix_spawnp. Opener state lives in one Opener built on first use and
 * guarded by its mutex. OpenWithDesktop reaps finished children before starting another, and
 * WaitForOpeners takes the running list out under the lock before it blocks.
 */
#include "osDesktop.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <pwd.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace plat::os {
namespace {
// Guards only boxHandler.
std::mutex boxLock;
MessageBoxHandler boxHandler;

std::string WithSlash(std::string p)
{
    if (!p.empty() && p.back() != '/') p += '/';
    return p;
}

struct Opener {
    std::mutex lock;
    std::string program;       // empty: xdg-open
    bool startWhileHeadless = false;
    std::vector<std::string> recorded;
    std::vector<pid_t> running;
};

Opener& O()
{
    static Opener o;
    return o;
}

bool HeadlessSession()
{
    for (const char* name : {"VANTOREL_HEADLESS", "VQ_TEST"}) {
        const char* v = std::getenv(name);
        // Any non-empty value other than "0" switches headless on.
        if (v && *v && std::string(v) != "0") return true;
    }
    return false;
}

// Children that have finished are reaped so none stays a zombie for long.
void ReapFinished(std::vector<pid_t>& running)
{
    std::erase_if(running, [](pid_t pid) {
        int status = 0;
        // 0 means still running and is kept. A pid that was reaped (its pid returned) or that
        // waitpid rejects (-1) is dropped.
        return ::waitpid(pid, &status, WNOHANG) != 0;
    });
}

// The hook belongs to the thread that set it (the one that draws the window).
BoxWaitHook waitHook;
std::thread::id waitHookThread;
// Set only while the hook runs; it keeps a box shown from inside the hook from running the hook
// again.
bool waitHookRunning = false;

BoxAnswer Headless(const MessageBoxRequest& r)
{
    std::fprintf(stderr, "[%s] %s\n", r.caption.c_str(), r.text.c_str());
    std::fflush(stderr);
    // The first answer of the kind, OK or Yes, as the default button.
    return BoxAnswersOf(r.buttons).front();
}
}  // namespace

std::vector<BoxAnswer> BoxAnswersOf(BoxButtons buttons)
{
    switch (buttons) {
    case BoxButtons::OkCancel: return {BoxAnswer::Ok, BoxAnswer::Cancel};
    case BoxButtons::YesNo: return {BoxAnswer::Yes, BoxAnswer::No};
    case BoxButtons::YesNoCancel: return {BoxAnswer::Yes, BoxAnswer::No, BoxAnswer::Cancel};
    case BoxButtons::Ok: break;
    }
    return {BoxAnswer::Ok};
}

std::string BoxButtonText(const MessageBoxRequest& request, size_t position)
{
    // A non-empty label wins; otherwise the usual text of the answer at that position, and an
    // empty string past the last button.
    if (position < request.labels.size() && !request.labels[position].empty()) return request.labels[position];
    const std::vector<BoxAnswer> answers = BoxAnswersOf(request.buttons);
    if (position >= answers.size()) return {};
    switch (answers[position]) {
    case BoxAnswer::Ok: return "OK";
    case BoxAnswer::Cancel: return "Cancel";
    case BoxAnswer::Yes: return "Yes";
    case BoxAnswer::No: return "No";
    }
    return {};
}

bool BoxWaitHookRunning()
{
    return waitHookRunning;
}

void SetBoxWaitHook(BoxWaitHook hook)
{
    waitHook = std::move(hook);
    waitHookThread = std::this_thread::get_id();
}

bool RunBoxWaitHook()
{
    // Does nothing when no hook is set, when it is already running, or on any thread other than
    // the one that set it.
    if (!waitHook || waitHookRunning || std::this_thread::get_id() != waitHookThread) return false;
    waitHookRunning = true;
    // Clears the flag on return and when the hook throws.
    struct Done {
        ~Done() { waitHookRunning = false; }
    } done;
    const BoxWaitHook hook = waitHook;  // a copy: the hook may replace itself
    hook();
    return true;
}

std::string UserDataHome()
{
    if (const char* v = std::getenv(kDataHomeVariable); v && *v) return WithSlash(v);
    if (const char* v = std::getenv("XDG_DATA_HOME"); v && *v) return WithSlash(v);
    const char* home = std::getenv("HOME");
    if (!home || !*home) {
        // The password database is asked only when HOME is unset or empty.
        if (passwd* pw = ::getpwuid(::getuid())) home = pw->pw_dir;
    }
    if (!home || !*home) return std::string();
    return WithSlash(std::string(home) + "/.local/share");
}

BoxAnswer ShowMessageBox(const MessageBoxRequest& request)
{
    MessageBoxHandler h;
    {
        std::lock_guard<std::mutex> g(boxLock);
        // The handler is copied under the lock and called outside it, so a handler may show a box
        // or replace the handler without blocking on boxLock.
        h = boxHandler;
    }
    return h ? h(request) : Headless(request);
}

void SetMessageBoxHandler(MessageBoxHandler handler)
{
    std::lock_guard<std::mutex> g(boxLock);
    boxHandler = std::move(handler);
}

bool OpenWithDesktop(const std::string& address)
{
    // A leading '-' is refused so the opener cannot read the address as an option.
    if (address.empty() || address[0] == '-') return false;
    Opener& o = O();
    std::lock_guard<std::mutex> g(o.lock);
    ReapFinished(o.running);
    if (HeadlessSession() && !o.startWhileHeadless) {
        o.recorded.push_back(address);
        return true;
    }
    // A local copy, because argv needs non-const char pointers.
    std::string program = o.program.empty() ? "xdg-open" : o.program;
    // The address is one argument of the opener itself: no shell sees it.
    char* argv[] = {program.data(), const_cast<char*>(address.c_str()), nullptr};
    pid_t pid = 0;
    // Searches PATH for the program; on failure no pid is kept.
    if (::posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) return false;
    o.running.push_back(pid);
    return true;
}

std::vector<std::string> TakeOpenRequests()
{
    Opener& o = O();
    std::lock_guard<std::mutex> g(o.lock);
    std::vector<std::string> out;
    out.swap(o.recorded);
    return out;
}

void SetDesktopOpener(const std::string& program, bool startWhileHeadless)
{
    Opener& o = O();
    std::lock_guard<std::mutex> g(o.lock);
    o.program = program;
    o.startWhileHeadless = startWhileHeadless;
}

void WaitForOpeners()
{
    std::vector<pid_t> running;
    {
        Opener& o = O();
        std::lock_guard<std::mutex> g(o.lock);
        // The list is taken out under the lock and waited on outside it, so other threads can open
        // meanwhile; pids already reaped are no longer in it.
        running.swap(o.running);
    }
    for (pid_t pid : running) {
        int status = 0;
        ::waitpid(pid, &status, 0);
    }
}

}  // namespace plat::os
