// The editor's tests that run the whole application: the managers it
// needs, the generated assets of the runtime folder, a scratch per-user
// folder, and file dialogs and warnings that the test answers and records.
#pragma once

#include "CardsetEditor.h"
#include "coreManager.h"
#include "mgrLoaders.h"
#include "mgrResources.h"
#include "mgrSettings.h"
#include "mgrSteam.h"
#include "mgrTimers.h"
#include "osDesktop.h"
#include "qz7guibutton.h"
#include "qz7guidialog.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace editortest {

class EditorTest : public ::testing::Test {
protected:
    vqtest::TempDir home;
    vqtest::ScopedEnv env{"VANTOREL_DATA_HOME", home.Path()};
    std::filesystem::path old = std::filesystem::current_path();
    std::unique_ptr<TEditorApp> app;
    std::vector<std::string> warnings;
    std::vector<std::string> asked;
    std::vector<TEditorFileAsk> asks;
    std::string answer;
    std::vector<std::string> boxCaptions;
    // The questions asked (save, discard or cancel unsaved work) and the
    // answers given, in turn; Discard once they run out.
    std::vector<std::string> questions;
    std::deque<plat::os::BoxAnswer> questionAnswers;

    // True: warnings are recorded from the message boxes the editor shows,
    // not where it hands them over.
    virtual bool WarningBoxes() const { return false; }
    // The folder the editor starts in (its Assets and Cardsets).
    virtual std::string RuntimeFolder() const { return VQ_RUNTIME_DIR; }

    void SetUp() override
    {
        std::filesystem::current_path(RuntimeFolder());
        ResetManagerRegistry();
        RegisterSettingsManager();
        RegisterTimersManager();
        RegisterSteamManager();
        RegisterLoadersManager();
        RegisterEditorResourcesManager();
        app = std::make_unique<TEditorApp>();
        // Warnings in boxes (when asked for) and questions are recorded and
        // answered here.
        plat::os::SetMessageBoxHandler([this](const plat::os::MessageBoxRequest& box) {
            if (box.buttons == plat::os::BoxButtons::YesNoCancel) {
                questions.push_back(box.text);
                if (questionAnswers.empty()) return plat::os::BoxAnswer::No;
                const plat::os::BoxAnswer a = questionAnswers.front();
                questionAnswers.pop_front();
                return a;
            }
            warnings.push_back(box.text);
            boxCaptions.push_back(box.caption);
            return plat::os::BoxAnswer::Ok;
        });
        if (!WarningBoxes()) app->onWarning = [this](const std::string& w) { warnings.push_back(w); };
        app->fileDialog = [this](const TEditorFileAsk& ask) {
            asked.push_back(ask.title);
            asks.push_back(ask);
            return answer;
        };
        app->Init();
    }
    void TearDown() override
    {
        app.reset();
        plat::os::SetMessageBoxHandler(nullptr);
        FreeManagers();
        FrameworkStop();
        ResetManagerRegistry();
        std::filesystem::current_path(old);
    }
    std::string Field(const std::string& title) const
    {
        TQZGUIWindow* w = app->FindWidget(title);
        return w ? w->Text() : "<missing>";
    }
    void SetField(TQZGUIWindow* within, const std::string& title, const std::string& text)
    {
        TQZGUIWindow* w = FindByTitleDeep(within, title);
        ASSERT_NE(nullptr, w) << title;
        w->SetText(text);
    }
    // A new empty cardset of the size through the dialog.
    void NewCardset(int32_t w, int32_t h, bool overlay = false)
    {
        app->onDialogFrame = [&](TQZGUIDialog* d) {
            SetField(d, "editWidth", std::to_string(w));
            SetField(d, "editHeight", std::to_string(h));
            if (auto* box = dynamic_cast<TQZGUICheckbox*>(FindByTitleDeep(d, "checkboxOverlay"))) box->SetValue(overlay);
            app->Step();  // a frame to check the fields
            if (d->OKButton()->Enabled()) d->OKButton()->Click();
        };
        app->OnCommand(EDCMD_NEW);
        app->onDialogFrame = nullptr;
    }
};

}  // namespace editortest
