// Input played into the editor's window the way a quick user gives it: keys
// and clicks that reach the window system within one frame are taken in
// the order they came, so typed text stays in the field it was typed into
// and a button clicked right after sees it.
#include "clCardGraphics.h"
#include "editorfixture.h"
#include "ioLoader.h"
#include "mgrLoaders.h"
#include "osKeys.h"
#include "osWindow.h"
#include "qz7guibutton.h"
#include "qz7guidialog.h"
#include "qz7window.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;
namespace os = plat::os;

class EditorInputTest : public editortest::EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        ASSERT_NE(nullptr, app->OutputWindow());
        window = app->OutputWindow()->Handle();
        for (const char* field : {"editCardTitle", "editCardAuthor", "editCardComments"})
            app->FindWidget(field)->SetText("");
    }
    TQZPoint Centre(const std::string& title) const
    {
        const TQZRect r = app->FindWidget(title)->GetScreenRect();
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    void Click(const std::string& title) const
    {
        const TQZPoint p = Centre(title);
        os::InjectInput(os::MakeInput(os::InputKind::MouseMove, window, p.x, p.y));
        os::InjectInput(os::ButtonInput(true, window, 1, p.x, p.y));
        os::InjectInput(os::ButtonInput(false, window, 1, p.x, p.y));
    }
    // Lower-case letters only: each is its key pressed and released.
    void Type(const std::string& letters) const
    {
        for (char c : letters) {
            const auto key = uint8_t(os::kVkA + (c - 'a'));
            os::InjectInput(os::KeyInput(true, window, key));
            os::InjectInput(os::KeyInput(false, window, key));
        }
    }

    os::WindowHandle window = 0;
};

TEST_F(EditorInputTest, KeysTypedBeforeAClickInTheSameFrameStayInTheirField)
{
    Click("editCardTitle");
    app->Step();
    // One frame: letters, then a click on the next field, then more letters.
    Type("harbour");
    Click("editCardAuthor");
    Type("ann");
    app->Step();
    EXPECT_EQ("harbour", Field("editCardTitle"));
    EXPECT_EQ("ann", Field("editCardAuthor"));

    // One frame: letters, then Save: the command sees the whole text.
    answer = (fs::path(home.Path()) / "typed.cards").string();
    Type("e");
    Click("SaveButton");
    app->Step();
    ASSERT_EQ(1u, asked.size()) << "the save ran";
    std::unique_ptr<TCardGraphics> back = Loaders->LoadCardset(answer);
    ASSERT_NE(nullptr, back);
    EXPECT_EQ("harbour", back->Title);
    EXPECT_EQ("anne", back->Author);
    EXPECT_EQ("", back->Comments);
}

// Escape, pressed with the focus in one of its fields, cancels each of the
// editor's dialogs: nothing they would change changes.
TEST_F(EditorInputTest, EscapeCancelsTheNewResizeAndCameoDialogs)
{
    const TQZPoint size{app->Cardset()->Width(), app->Cardset()->Height()};
    const bool unsaved = app->Unsaved();  // the fields emptied above
    auto* cameo = dynamic_cast<TQZGUICheckbox*>(app->FindWidget("CameoCheckBox"));
    ASSERT_NE(nullptr, cameo);
    for (int32_t command : {EDCMD_NEW, EDCMD_RESIZE, EDCMD_CAMEO}) {
        SCOPED_TRACE(command);
        TCardGraphics* before = app->Cardset();
        int32_t frames = 0;
        app->onDialogFrame = [&](TQZGUIDialog* d) {
            if (++frames == 1) {
                // A size that OK would take, typed into the focused field.
                const char* field = command == EDCMD_CAMEO ? "DistanceX" : "editWidth";
                TQZGUIWindow* edit = FindByTitleDeep(d, field);
                ASSERT_NE(nullptr, edit);
                edit->SetText("60");
                d->SetFocus(edit);
                os::InjectInput(os::KeyInput(true, window, os::kVkEscape));
                os::InjectInput(os::KeyInput(false, window, os::kVkEscape));
            }
            if (frames > 50) d->OKButton()->Click();  // Escape was not taken: end it as OK, which fails below
        };
        app->OnCommand(command);
        app->onDialogFrame = nullptr;
        EXPECT_LT(frames, 50);
        EXPECT_EQ(before, app->Cardset());
        EXPECT_EQ(size, (TQZPoint{app->Cardset()->Width(), app->Cardset()->Height()}));
        EXPECT_FALSE(cameo->Value()) << "the cameo settings were not taken";
        EXPECT_EQ((TQZPoint{10, 10}), app->CameoDistance());
    }
    EXPECT_EQ(unsaved, app->Unsaved());
}

}  // namespace
