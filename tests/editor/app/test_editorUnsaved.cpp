// Work not saved is never lost unasked: closing the window, New... and
// Open... ask first whether to save the changes, let them go, or stay; and
// the editor works from the start without its first cardset.
#include "UICarddeckview.h"
#include "clCardGraphics.h"
#include "editorfixture.h"
#include "mgrLoaders.h"
#include "osWindow.h"
#include "qz7guiscrollbar.h"
#include "qz7window.h"

#include <deque>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
namespace os = plat::os;
using A = os::BoxAnswer;

// Answers the editor's file dialogs from the fileAnswers queue, noting each dialog's title in
// asked, and clicks OK on every modal dialog at its first frame, counting those dialogs in
// dialogsShown.
class EditorUnsavedTest : public editortest::EditorTest {
protected:
    std::deque<std::string> fileAnswers;  // each file dialog takes the next; none left: cancelled
    // The OK handler clicks at its first call, so each dialog adds one here; a test that sets its
    // own onDialogFrame stops the count.
    int32_t dialogsShown = 0;

    void SetUp() override
    {
        EditorTest::SetUp();
        ASSERT_NE(nullptr, app->OutputWindow());
        app->fileDialog = [this](const TEditorFileAsk& ask) {
            asked.push_back(ask.title);
            // An empty string is what a cancelled file dialog gives.
            if (fileAnswers.empty()) return std::string();
            std::string a = fileAnswers.front();
            fileAnswers.pop_front();
            return a;
        };
        // The new-cardset dialog is answered OK at its first frame.
        app->onDialogFrame = [this](TQZGUIDialog* d) {
            ++dialogsShown;
            app->Step();
            d->OKButton()->Click();
        };
    }
    // The window manager's close, as the window system delivers it.
    void CloseWindow()
    {
        // The close request goes in as window-system input, and the step that follows lets the
        // editor take it, and with it any question it asks.
        os::InjectInput(os::MakeInput(os::InputKind::CloseRequest, app->OutputWindow()->Handle()));
        app->Step();
    }
    std::string Saved(const std::string& name) { return (fs::path(home.Path()) / name).string(); }
};

// What makes work unsaved, and what does not.
TEST_F(EditorUnsavedTest, ChangesToCardsSizeOrTextsAreUnsavedWorkUntilSaved)
{
    struct Case {
        const char* name;
        std::function<void()> change;
        bool unsaved;
    };
    // Each case starts from the first cardset just opened, makes its change, checks Unsaved, then
    // saves to kept.cards, which must clear Unsaved and set FileName.
    const Case cases[] = {
        {"nothing", [] {}, false},
        {"a zoom", [&] { app->OnCommand(EDCMD_ZOOM_2); }, false},
        {"the zoom bar", [&] { dynamic_cast<TQZGUIScrollBar*>(app->FindWidget("ViewSizeScroll"))->SetValue(90); }, false},
        {"a card size the cardset has", [&] { app->OnCommand(EDCMD_CARDSIZE_X); }, false},
        {"a picture dropped", [&] { app->OnCardFileDropped(5, kCameoPreview); }, true},
        {"a fresh card", [&] { app->OnCommand(EDCMD_OVERLAY_CARD); }, true},
        {"a card size", [&] {
             app->FindWidget("EditCardSizeX")->SetText("90");
             app->OnCommand(EDCMD_CARDSIZE_X);
         }, true},
        {"a resize", [&] {
             // This handler stays in place after the case; none of the cases after it opens a
             // dialog.
             app->onDialogFrame = [&](TQZGUIDialog* d) {
                 SetField(d, "editWidth", "90");
                 app->Step();
                 d->OKButton()->Click();
             };
             app->OnCommand(EDCMD_RESIZE);
         }, true},
        {"a title", [&] { app->FindWidget("editCardTitle")->SetText("Other"); }, true},
        {"an author", [&] { app->FindWidget("editCardAuthor")->SetText("Other"); }, true},
        {"comments", [&] { app->FindWidget("editCardComments")->SetText("Other"); }, true},
        {"indices on the left", [&] {
             auto* box = dynamic_cast<TQZGUICheckbox*>(app->FindWidget("AlignLeftCheckBox"));
             // Flipped from whatever it was, so it is a change either way.
             box->SetValue(!box->Value());
         }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(app->OpenCardset(kFirstCardset));
        EXPECT_FALSE(app->Unsaved()) << "just opened";
        c.change();
        EXPECT_EQ(c.unsaved, app->Unsaved());
        fileAnswers = {Saved("kept.cards")};
        app->OnCommand(EDCMD_SAVE);
        EXPECT_FALSE(app->Unsaved()) << "saved";
        EXPECT_EQ(Saved("kept.cards"), app->FileName());
    }
    // A save cancelled or refused leaves the work unsaved.
    app->FindWidget("editCardTitle")->SetText("Again");
    // The last case's save used up the only answer, so this save's file dialog is cancelled; the
    // next one is refused because the folder does not exist.
    app->OnCommand(EDCMD_SAVE);
    fileAnswers = {Saved("no such folder/x.cards")};
    app->OnCommand(EDCMD_SAVE);
    EXPECT_TRUE(app->Unsaved());
    // Save shows its file dialog but puts no save-or-discard question.
    EXPECT_TRUE(questions.empty()) << "saving asks nothing";
}

TEST_F(EditorUnsavedTest, NothingUnsavedNothingAsked)
{
    // No cardset has been changed, so New only shows its dialog, which clicks OK.
    app->OnCommand(EDCMD_NEW);
    EXPECT_EQ(1, dialogsShown);
    EXPECT_FALSE(app->Unsaved()) << "a new cardset is no work yet";
    fileAnswers = {kFirstCardset};
    // Nothing is unsaved after New, so Open goes straight to its file dialog and takes the first
    // answer.
    app->OnCommand(EDCMD_OPEN);
    EXPECT_EQ(kFirstCardset, app->FileName());
    CloseWindow();
    EXPECT_TRUE(app->Terminated);
    EXPECT_TRUE(questions.empty());
}

// Close, New and Open, each answered Save, Discard and Cancel.
TEST_F(EditorUnsavedTest, EachWayOutAsksAndDoesWhatTheAnswerSays)
{
    enum class Way { Close, New, Open };
    const std::pair<Way, const char*> ways[] = {{Way::Close, "before the editor closes?"},
                                                {Way::New, "before a new cardset is made?"},
                                                {Way::Open, "before another cardset is opened?"}};
    const std::string other = Saved("other.cards");
    fs::copy_file(kFirstCardset, other);
    for (const auto& [way, before] : ways) {
        for (A answer : {A::Yes, A::No, A::Cancel}) {
            SCOPED_TRACE(std::string(before) + " answered " + std::to_string(int(answer)));
            // Each round starts afresh: the first cardset reopened, a picture dropped into slot 0
            // and the title changed, so there is unsaved work of both kinds.
            ASSERT_TRUE(app->OpenCardset(kFirstCardset));
            app->OnCardFileDropped(0, kCameoPreview);
            // Pointers kept to check on Cancel that the same cardset and the same picture are
            // still in place.
            TQZTexture* changed = app->Cardset()->GetImage(0);
            TCardGraphics* cardset = app->Cardset();
            app->FindWidget("editCardTitle")->SetText("Changed");
            questions.clear();
            asked.clear();
            dialogsShown = 0;
            // Reset so that only this round's close can set it.
            app->Terminated = false;
            questionAnswers = {answer};
            const std::string saved = Saved("saved.cards");
            fs::remove(saved);
            fileAnswers = {};
            // Answers are used in order: the save dialog's (only when Save is chosen) comes first,
            // then Open's own file dialog. For example, Open answered Save queues saved.cards,
            // then other.cards.
            if (answer == A::Yes) fileAnswers.push_back(saved);
            if (way == Way::Open) fileAnswers.push_back(other);
            switch (way) {
            case Way::Close: CloseWindow(); break;
            case Way::New: app->OnCommand(EDCMD_NEW); break;
            case Way::Open: app->OnCommand(EDCMD_OPEN); break;
            }
            ASSERT_EQ(1u, questions.size());
            // The question names the cardset by its path under the runtime folder and ends with
            // the way being taken.
            EXPECT_EQ("The cardset Cardsets/Basic.cards has changes that are not saved. Save them " + std::string(before),
                      questions[0]);
            if (answer == A::Cancel) {
                // Everything as it was: the same cardset, card and texts, still unsaved.
                EXPECT_FALSE(app->Terminated);
                EXPECT_EQ(cardset, app->Cardset());
                EXPECT_EQ(changed, app->Cardset()->GetImage(0));
                EXPECT_EQ("Changed", Field("editCardTitle"));
                EXPECT_TRUE(app->Unsaved());
                EXPECT_TRUE(asked.empty()) << "no file dialog";
                EXPECT_EQ(0, dialogsShown);
                continue;
            }
            if (answer == A::Yes) {
                ASSERT_FALSE(asked.empty());
                EXPECT_EQ("Save Cardset as", asked[0]);
                std::unique_ptr<TCardGraphics> back = Loaders->LoadCardset(saved);
                ASSERT_NE(nullptr, back) << "the work was saved first";
                EXPECT_EQ("Changed", back->Title);
            } else {
                EXPECT_FALSE(fs::exists(saved));
            }
            EXPECT_EQ(way == Way::Close, app->Terminated);
            // Only New shows a dialog, and only after the question is answered with Save or
            // Discard.
            EXPECT_EQ(way == Way::New ? 1 : 0, dialogsShown);
            // The work made way: an empty new cardset, or the other one opened.
            if (way == Way::New) {
                EXPECT_EQ(nullptr, app->Cardset()->GetImage(0));
            }
            if (way == Way::Open) {
                EXPECT_EQ(other, app->FileName());
                EXPECT_NE("Changed", Field("editCardTitle"));
            }
        }
    }
}

// Save chosen, but the save does not happen: the editor stays as it was.
TEST_F(EditorUnsavedTest, ASaveThatDoesNotHappenKeepsTheWork)
{
    // An empty answer cancels the file dialog; a path in a missing folder makes the save fail;
    // either way the close must not go ahead.
    for (const std::string& where : {std::string(), Saved("no such folder/x.cards")}) {
        SCOPED_TRACE(where.empty() ? "cancelled" : "refused");
        app->FindWidget("editCardTitle")->SetText("Changed");
        questionAnswers = {A::Yes};
        fileAnswers = {where};
        warnings.clear();
        CloseWindow();
        EXPECT_FALSE(app->Terminated);
        EXPECT_TRUE(app->Unsaved());
        // Only the failed save gives a warning; the cancelled file dialog gives none.
        EXPECT_EQ(where.empty() ? 0u : 1u, warnings.size()) << "a refused save says why";
    }
    // The close asked again is a close like any other.
    questionAnswers = {A::No};
    CloseWindow();
    EXPECT_TRUE(app->Terminated);
    // Two questions from the loop's closes and one from this close.
    EXPECT_EQ(3u, questions.size());
}

// Without its first cardset the editor starts empty, says so once, and New
// and Open work; the other commands say what is missing.
class EditorWithoutBasicTest : public EditorUnsavedTest {
protected:
    vqtest::TempDir runtime;
    // The runtime folder gets a link to the real Assets and an empty Cardsets folder, so the
    // editor finds its assets but not its first cardset.
    std::string RuntimeFolder() const override
    {
        fs::create_directory_symlink(fs::path(VQ_RUNTIME_DIR) / "Assets", fs::path(runtime.Path()) / "Assets");
        fs::create_directory(fs::path(runtime.Path()) / "Cardsets");
        return runtime.Path();
    }
};

TEST_F(EditorWithoutBasicTest, NewAndOpenWorkWithoutTheFirstCardset)
{
    ASSERT_EQ(nullptr, app->Cardset());
    // The only warning at start is that Basic.cards could not be opened.
    ASSERT_EQ(1u, warnings.size());
    EXPECT_NE(std::string::npos, warnings[0].find("Basic.cards could not be opened"));
    // With no cardset open, each of these commands gives the same warning and opens no file dialog
    // (asked stays empty).
    for (int32_t id : {EDCMD_SAVE, EDCMD_RESIZE, EDCMD_EXPORT_CARD, EDCMD_ZOOM_2}) {
        warnings.clear();
        app->OnCommand(id);
        ASSERT_EQ(1u, warnings.size()) << id;
        EXPECT_EQ("There is no cardset open: make one with New... or open one with Open...", warnings[0]);
    }
    EXPECT_TRUE(asked.empty());
    EXPECT_FALSE(app->Unsaved());

    // Opened by its full path inside the real runtime folder, since the test's own runtime has no
    // cardsets.
    fileAnswers = {(fs::path(VQ_RUNTIME_DIR) / kFirstCardset).string()};
    app->OnCommand(EDCMD_OPEN);
    ASSERT_NE(nullptr, app->Cardset());
    EXPECT_EQ(app->Cardset(), app->DeckView()->Cardset());
    // The size field is filled from the cardset that was just opened.
    EXPECT_EQ(std::to_string(app->Cardset()->Width()), Field("EditCardSizeX"));


    // Nothing is unsaved after the open, so New asks nothing and only its dialog appears.
    app->OnCommand(EDCMD_NEW);
    EXPECT_EQ(1, dialogsShown);
    EXPECT_EQ(nullptr, app->Cardset()->GetImage(0));
    CloseWindow();
    EXPECT_TRUE(app->Terminated);
    EXPECT_TRUE(questions.empty());
}

TEST_F(EditorWithoutBasicTest, NewMakesACardsetOfTheViewsSizeWhenNothingIsOpen)
{
    app->OnCommand(EDCMD_NEW);
    ASSERT_NE(nullptr, app->Cardset());
    // With nothing open, New makes a 71 by 96 cardset, and the size field shows its width.
    EXPECT_EQ((TQZPoint{71, 96}), (TQZPoint{app->Cardset()->Width(), app->Cardset()->Height()}));
    EXPECT_EQ("71", Field("EditCardSizeX"));
}

}  // namespace
