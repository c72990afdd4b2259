// Message boxes of the SDL back end. Each is shown by the box program, a
// process of its own: SDL wants its box on the thread of the window it
// belongs to, leaves per-thread storage behind on any other, and blocks the
// thread that shows it, so no frame would be drawn meanwhile. Here the
// asking thread waits for the box program instead, runs the box wait hook
// (the program draws its window on, its input held) and ends the box when
// the program is asked to end.
#include "osBoxProgram.h"
#include "osWindow.h"
#include "osWindowBackEnd.h"

#include <SDL.h>

#include <atomic>
#include <cstdio>
#include <thread>
#include <unistd.h>

namespace plat::os {
using namespace detail;

namespace {
std::string& BoxProgramOverride()
{
    static std::string path;
    return path;
}

// Read on whichever thread waits for a box.
std::atomic<bool> terminationRequested{false};

std::string BoxProgramPath()
{
    if (!BoxProgramOverride().empty()) return BoxProgramOverride();
    char self[4096];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return {};
    const std::string path(self, size_t(n));
    return path.substr(0, path.rfind('/') + 1) + kBoxProgramName;
}

}  // namespace

BoxAnswer ShowBoxByProgram(const MessageBoxRequest& request)
{
    const std::vector<BoxAnswer> answers = BoxAnswersOf(request.buttons);
    // Only on the windows' own thread are their input and SDL's queue touched.
    const bool home = S().backEnd && std::this_thread::get_id() == S().thread;
    const bool sdl = home && S().backEnd->Kind() == WindowBackEnd::Sdl;
    struct Held {
        const bool was = InputHeld();
        ~Held() { SetInputHeld(was); }
    } held;
    if (home) SetInputHeld(true);
    BoxProgramRun run;
    run.program = BoxProgramPath();
    run.request = request;
    if (sdl) run.owner = BoxOwnerNow();
    // Without a hook SDL's queue is still pumped: the window manager's ping
    // is answered and a termination signal seen.
    run.waiting = [sdl] {
        if (!RunBoxWaitHook() && sdl) SDL_PumpEvents();
    };
    run.ending = [sdl] { return TerminationRequested() || (sdl && SDL_HasEvent(SDL_QUIT) == SDL_TRUE); };
    const int32_t position = RunBoxProgram(run);
    if (position == kBoxEnded) return answers.back();
    if (position < 0) {
        // No box could be shown: say it in the log and take the default
        // button, as the headless back end does.
        std::fprintf(stderr, "[%s] %s\n", request.caption.c_str(), request.text.c_str());
        std::fflush(stderr);
        return answers.front();
    }
    return answers[size_t(position)];
}

namespace detail {
void UseWindowedMessageBoxes() { SetMessageBoxHandler(ShowBoxByProgram); }

BoxOwner BoxOwnerNow()
{
    BoxOwner owner;
    WindowRecord* r = FindRecord(S().focused);
    for (auto it = S().windows.begin(); !(r && r->native) && it != S().windows.end(); ++it)
        if (it->second && it->second->shown) r = it->second.get();
    auto* window = r ? static_cast<SDL_Window*>(r->native) : nullptr;
    SDL_Rect screen{0, 0, 0, 0};
    const int display = window ? std::max(0, SDL_GetWindowDisplayIndex(window)) : 0;
    if (SDL_GetDisplayBounds(display, &screen) == 0) {
        owner.screenX = screen.x;
        owner.screenY = screen.y;
        owner.screenWidth = screen.w;
        owner.screenHeight = screen.h;
    }
    if (window) {
        SDL_GetWindowPosition(window, &owner.x, &owner.y);
        SDL_GetWindowSize(window, &owner.width, &owner.height);
    }
    return owner;
}

}  // namespace detail

void ForgetTerminationRequest() { terminationRequested = false; }

void RequestTermination()
{
    terminationRequested = true;
    for (const auto& [handle, record] : S().windows)
        if (record && record->shown) InjectInput(MakeInput(InputKind::CloseRequest, handle));
}

bool TerminationRequested() { return terminationRequested; }

void SetBoxProgram(const std::string& path) { BoxProgramOverride() = path; }

int32_t ShowBoxHere(const MessageBoxRequest& request, const BoxOwner& owner)
{
    const uint32_t flags = request.icon == BoxIcon::Error     ? SDL_MESSAGEBOX_ERROR
                           : request.icon == BoxIcon::Warning ? SDL_MESSAGEBOX_WARNING
                                                              : SDL_MESSAGEBOX_INFORMATION;
    const std::vector<BoxAnswer> answers = BoxAnswersOf(request.buttons);
    const int count = int(answers.size());
    std::vector<std::string> texts;
    std::vector<SDL_MessageBoxButtonData> buttons;
    for (int i = 0; i < count; ++i) texts.push_back(BoxButtonText(request, size_t(i)));
    for (int i = 0; i < count; ++i) {
        uint32_t f = 0;
        if (i == 0) f |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        if (i == count - 1) f |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        buttons.push_back(SDL_MessageBoxButtonData{f, i, texts[size_t(i)].c_str()});
    }
    SDL_MessageBoxData data{};
    data.flags = flags | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
    data.window = nullptr;  // the owner is another process's window
    data.title = request.caption.c_str();
    const std::string text = FitBoxText(request.text, owner);
    data.message = text.c_str();
    data.numbuttons = count;
    data.buttons = buttons.data();
    int chosen = -1;
    if (SDL_ShowMessageBox(&data, &chosen) != 0) return -1;
    // Closed by the window manager: the escape answer.
    return chosen >= 0 && chosen < count ? chosen : count - 1;
}

}  // namespace plat::os
