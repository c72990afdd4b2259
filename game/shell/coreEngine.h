// The game program's top object: builds the managers and the permanent
// windows, runs one frame per Tick until the window closes or no screen is
// left, and takes everything down in order.
#pragma once

#include "arcqz7gui.h"
#include "clFrameCards.h"
#include "clScreenCapture.h"
#include "clTableReport.h"
#include "qz7core.h"

#include <memory>
#include <string>
#include <vector>

class TUIAdminConsole;
class TUIChatWindow;
class TUITable;
class TUIToast;
class TUIAnimHost;
class TQZWindow;
class TSafeWriter;

// The full-window container the screens are placed in.
class TLayoutGUI : public TGUIWindow {
public:
    explicit TLayoutGUI(TGUIWindow* parent);
    bool Arrange() override;
};

class TMainEngine : public TQZClass {
public:
    TMainEngine();
    ~TMainEngine() override;

    void Start();
    void Tick();
    // Draws the screens (the window's paint).
    void Render();
    bool Terminated() const;
    // The length of the last frame's period, work and wait together: what a
    // measurement of the loop's CPU use divides by.
    uint32_t FramePeriodMs() const { return period_; }

    TGUIWindow* Root() const { return root_.get(); }
    TUITable* Table() const { return table_; }
    TGUIWindow* Layout() const { return layout_; }
    TUIAdminConsole* Console() const { return console_; }
    TUIToast* Toast() const { return toast_; }
    TUIChatWindow* Chat() const { return chat_; }
    // Over the screens: the achievement pop-ups live here.
    TUIAnimHost* AnimHost() const { return animHost_; }

    // The window-close command path, also for tests. Under a message box it
    // waits for the box to go.
    void OnWindowClose(TQZWindow* window);
    // The frame's safe point: the progress and the game in progress kept
    // when a trick, a hand or a game ended or the progress changed (Tick
    // runs it after the timers).
    void KeepAtSafePoint();
    // One frame while a message box waits for its answer: the window's
    // messages (its input held by the box) and the screens drawn again.
    void BoxFrame();

private:
    void OnTableCaption(const std::string& text);
    void OnNotice(const std::string& text);
    void OnPlayerJoined(const std::string& name);
    void OnPlayerLeft(const std::string& name);

    TGUIWindowPtr<TGUIWindow> root_;
    TUITable* table_ = nullptr;
    TGUIWindow* layout_ = nullptr;
    TUIAdminConsole* console_ = nullptr;
    TUIToast* toast_ = nullptr;
    TUIChatWindow* chat_ = nullptr;
    TUIAnimHost* animHost_ = nullptr;
    uint32_t lastActive_ = 0;  // the last frame with input, animation or a timer
    bool closeHeld_ = false;   // a close request that came under a box
    uint32_t period_ = 0;
    // Writes the safe points' files off the frame; made first, gone last.
    std::unique_ptr<TSafeWriter> safeWriter_;
    TScreenCapture capture_;
    TTableReport report_;
    TFrameCards frameCards_;
};

// The managers of the game program, registered in one place.
void RegisterGameManagers();
// The warning shown at shut-down naming what could not be saved.
std::string UnsavedText(const std::vector<std::string>& what);
// The warning at the start when nothing can be written in the per-user
// folder, with the system's reason.
std::string UnwritableText(const std::string& folder, const std::string& problem);
// The warning when the saved game of a game that is over could not be deleted.
std::string NotRemovedText(const std::string& file);
// What the main routine does; returns the exit code.
[[nodiscard]] int RunGame();
