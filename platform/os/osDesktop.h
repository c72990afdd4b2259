// Desktop stand-in: the per-user data folder and modal message boxes.
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace plat::os {

// Environment variable that moves the per-user data folder (tests use it).
inline constexpr const char* kDataHomeVariable = "VANTOREL_DATA_HOME";

// $VANTOREL_DATA_HOME, else $XDG_DATA_HOME, else ~/.local/share, with a
// trailing '/'. Empty when none can be found.
std::string UserDataHome();

enum class BoxIcon { None, Information, Warning, Error, Question };
enum class BoxButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class BoxAnswer { Ok, Cancel, Yes, No };

struct MessageBoxRequest {
    std::string caption;
    std::string text;
    BoxIcon icon = BoxIcon::None;
    BoxButtons buttons = BoxButtons::Ok;
    // The buttons' texts in their order (OK, Cancel; Yes, No, Cancel), e.g.
    // "Save", "Discard", "Cancel"; an empty or missing one keeps its usual
    // text ("OK", "Cancel", "Yes", "No").
    std::vector<std::string> labels = {};
};

// The buttons of a kind in their order, with their answers; the first is
// the default (Return), the last the one a closed box gives (Escape).
std::vector<BoxAnswer> BoxAnswersOf(BoxButtons buttons);
// The text of the button at a position: its label, else the usual one.
std::string BoxButtonText(const MessageBoxRequest& request, size_t position);

// Shows a modal box and returns the button chosen. The headless back end
// writes the caption and text to standard error and answers the default
// button (OK, or Yes).
BoxAnswer ShowMessageBox(const MessageBoxRequest& request);

// Replaces how boxes are shown (the windowed back end, or a test capturing
// what was shown); an empty function restores the headless back end.
using MessageBoxHandler = std::function<BoxAnswer(const MessageBoxRequest&)>;
void SetMessageBoxHandler(MessageBoxHandler handler);

// What the program does while a box of the windowed back end waits for its
// answer, about every 15 ms: draws its window on, whose input the box holds
// meanwhile. It runs only on the thread that set it, and not again while it
// runs (a box it shows waits without it). An empty function: nothing.
using BoxWaitHook = std::function<void()>;
void SetBoxWaitHook(BoxWaitHook hook);
// Runs the hook once, unless it is running already; false when it did not run.
bool RunBoxWaitHook();
// True while the hook runs: what happens then happens under a box.
bool BoxWaitHookRunning();

// Opens a web address or a document with the desktop's opener: `xdg-open`
// started directly (no shell) with the address as its only argument, not
// waited for. False for an empty address, one that would read as an option
// (a leading '-'), or an opener that cannot be started. Headless (the
// VANTOREL_HEADLESS or VQ_TEST environment switch) nothing is started and
// the request is recorded instead.
[[nodiscard]] bool OpenWithDesktop(const std::string& address);
// The requests recorded while headless, oldest first; the record empties.
std::vector<std::string> TakeOpenRequests();
// Tests: another opener program (empty restores `xdg-open`), and whether
// to start it even while headless.
void SetDesktopOpener(const std::string& program, bool startWhileHeadless);
// Waits for every opener started so far to finish (tests).
void WaitForOpeners();

}  // namespace plat::os
