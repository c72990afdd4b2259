// The about screen: title, version and date, the logo and the credits.
#pragma once

#include "mgrStates.h"

// The about screen's command ids.
enum TAboutCommand : int32_t {
    ABOUTCMD_CONTINUE = 1,
    ABOUTCMD_BLOG = 2,
    ABOUTCMD_BENCHMARK = 3,  // no button: starts the benchmark
    ABOUTCMD_LOAD_GAME = 4,  // no button: loads a saved game
};

class TAboutGUI : public TStateGUI {
public:
    TAboutGUI(TState* owner, TGUIWindow* layout);
    bool Arrange() override;
    void Draw(const TQZRect& rect) override;

private:
    TGUIWindow* block_ = nullptr;
};

class TStateAbout : public TState {
public:
    void CreateGUI() override;
    void HandleEvent(int32_t commandId) override;
};
