// The cardset's texts in their one-line fields: a line break kept and shown
// as a mark, each field showing its text from the start after an open, and
// a character typed that the texts cannot hold told in the note line.
#include "clCardGraphics.h"
#include "editorfixture.h"
#include "ioCardset.h"
#include "mgrLoaders.h"
#include "osWindow.h"
#include "qz7guiedit.h"
#include "qz7guihost.h"
#include "qz7window.h"

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
namespace os = plat::os;

class EditorTextsTest : public editortest::EditorTest {
protected:
    // A cardset of empty cards with the texts given.
    std::string Cardset(const std::string& name, const std::string& title, const std::string& comments)
    {
        TCardsFileContent c;
        c.width = 71;
        c.height = 96;
        c.title = title;
        c.comments = comments;
        std::vector<uint8_t> bytes;
        EXPECT_TRUE(BuildCardsFile(c, bytes));
        const std::string file = (fs::path(home.Path()) / name).string();
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return file;
    }
    TQZGUIEdit* Edit(const char* title) { return dynamic_cast<TQZGUIEdit*>(app->FindWidget(title)); }
};

TEST_F(EditorTextsTest, ALineBreakInACommentIsKeptAndShownAsAMark)
{
    for (const std::string& comments : {std::string("First line\r\nSecond line"), std::string("First line\nSecond line")}) {
        ASSERT_TRUE(app->OpenCardset(Cardset("broken.cards", "Title", comments)));
        TQZGUIEdit* field = Edit("editCardComments");
        ASSERT_NE(nullptr, field);
        EXPECT_EQ("First line\nSecond line", field->Text()) << "the break is kept, not run together";
        EXPECT_EQ("First line\xB6Second line", field->ShownText());
        EXPECT_FALSE(app->Unsaved());
        answer = (fs::path(home.Path()) / "kept.cards").string();
        app->OnCommand(EDCMD_SAVE);
        std::unique_ptr<TCardGraphics> back = Loaders->LoadCardset(answer);
        ASSERT_NE(nullptr, back);
        EXPECT_EQ("First line\nSecond line", back->Comments);
    }
    EXPECT_EQ("a\nb\r\rc\r", WithLineFeeds("a\r\nb\r\rc\r"));
}

TEST_F(EditorTextsTest, EveryFieldShowsItsTextFromTheStartAfterAnOpen)
{
    const std::string longTitle(70, 'T');
    ASSERT_TRUE(app->OpenCardset(Cardset("long.cards", longTitle, std::string(200, 'c'))));
    for (const char* title : {"editCardTitle", "editCardComments"}) {
        SCOPED_TRACE(title);
        TQZGUIEdit* field = Edit(title);
        ASSERT_NE(nullptr, field);
        // Where a user leaves it: at the end, the tail in view.
        field->SetCursor(field->MaxLength());
        ASSERT_GT(field->FirstVisible(), 0);
    }
    ASSERT_TRUE(app->OpenCardset(Cardset("other.cards", longTitle + "!", std::string(200, 'd'))));
    for (const char* title : {"editCardTitle", "editCardAuthor", "editCardComments"}) {
        SCOPED_TRACE(title);
        EXPECT_EQ(0, Edit(title)->FirstVisible());
        EXPECT_EQ(0, Edit(title)->Cursor());
    }
}

// Typed as a user types it: the window system's text, through the
// keyboard, to the focused field.
TEST_F(EditorTextsTest, ACharacterTheTextsCannotHoldIsToldAndLeftOut)
{
    const std::string hint = app->FindWidget(kNoteLine)->Text();
    TQZGUIEdit* field = Edit("editCardTitle");
    field->SetText("Caf");
    field->SetCursor(3);
    app->Host()->SetFocus(field);
    const os::WindowHandle window = app->OutputWindow()->Handle();
    struct Case {
        const char* typed;
        const char* note;
    } cases[] = {{"\xC3\xA9", "\"\xE9\" was left out: the cardset's texts hold only plain letters, digits and signs "
                              "(ASCII, codes 32 to 126)."},
                 {"\xE2\x82\xAC", "\"U+20AC\" was left out"},
                 {"\xC2\x9F", "\"U+009F\" was left out"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        os::InputEvent typed = os::MakeInput(os::InputKind::Text, window);
        typed.text = c.typed;
        os::InjectInput(typed);
        app->Step();
        EXPECT_EQ("Caf", field->Text());
        EXPECT_EQ(0u, app->FindWidget(kNoteLine)->Text().find(c.note)) << app->FindWidget(kNoteLine)->Text();
        EXPECT_EQ(kNoteColour, app->FindWidget(kNoteLine)->Color());
    }
    // The note stays until the next command, which brings the hint back.
    app->Step();
    EXPECT_NE(hint, app->FindWidget(kNoteLine)->Text());
    app->OnCommand(EDCMD_ZOOM_2);
    EXPECT_EQ(hint, app->FindWidget(kNoteLine)->Text());
    // The dialogs' fields tell it too.
    bool told = false;
    app->onDialogFrame = [&](TQZGUIDialog* d) {
        TQZGUIWindow* width = FindByTitleDeep(d, "editWidth");
        d->SetFocus(width);
        os::InputEvent typed = os::MakeInput(os::InputKind::Text, window);
        typed.text = "\xC3\xA9";
        os::InjectInput(typed);
        app->Step();
        told = app->FindWidget(kNoteLine)->Text() != hint;
        d->CancelButton()->Click();
    };
    app->OnCommand(EDCMD_RESIZE);
    EXPECT_TRUE(told);
}

}  // namespace
