/*
 * Runs the whole editor through the EditorTest fixture and checks what it does. Each test sets the
 * fixture's hooks first: onDialogFrame fills a dialog, `answer` answers the file dialog,
 * `onCommand` watches queued commands. It then runs commands through OnCommand, OpenCardset or
 * OnCardFileDropped and reads the result back from the widgets, the cardset, files reloaded
 * through Loaders, or the recorded `warnings` and `asks`. A dialog hook has to be set before the
 * command that opens the dialog, and cleared after it so that later dialogs are not filled too.
 * SizeVerdictTest is the one test that needs no application; it calls SizeVerdict directly.
 */
#include "CardsetEditor.h"
#include "UICarddeckview.h"
#include "clCardGraphics.h"
#include "clCardImage.h"
#include "coreManager.h"
#include "editorfixture.h"
#include "editortestutil.h"
#include "foreigndecks.h"
#include "ioLoader.h"
#include "ioCardset.h"
#include "mgrLoaders.h"
#include "mgrResources.h"
#include "qz7memory.h"
#include "mgrSettings.h"
#include "mgrSteam.h"
#include "mgrTimers.h"
#include "qz7guibutton.h"
#include "qz7guidialog.h"
#include "qz7guiedit.h"
#include "qz7guihost.h"
#include "qz7guiscrollbar.h"
#include "testutil.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>

namespace {

namespace fs = std::filesystem;

using editortest::EditorTest;

// After Init, the editor should already hold a cardset whose size and title fill their fields, its
// three dialogs should exist with the new-cardset one hidden, and only the managers it runs should
// be created.
TEST_F(EditorTest, StartsWithTheBasicCardsetItsFieldsAndEveryDialog)
{
    ASSERT_NE(nullptr, app->Cardset());
    EXPECT_EQ(ApplicationName(), QZ_EDITOR_IDENTITY);
    EXPECT_FALSE(IsManagerCreated(MGR_STEAM)) << "the editor drops the managers it does not run";
    EXPECT_TRUE(IsManagerCreated(MGR_LOADERS));
    EXPECT_EQ(std::to_string(app->Cardset()->Width()), Field("EditCardSizeX"));
    EXPECT_EQ(std::to_string(app->Cardset()->Height()), Field("EditCardSizeY"));
    EXPECT_EQ(app->Cardset()->Title, Field("editCardTitle"));
    ASSERT_NE(nullptr, app->NewDialog());
    ASSERT_NE(nullptr, app->CameoDialog());
    ASSERT_NE(nullptr, app->ResizeDialog());
    EXPECT_FALSE(app->NewDialog()->Visible());
    ASSERT_NE(nullptr, app->DeckView());
    EXPECT_EQ(app->Cardset(), app->DeckView()->Cardset());
    // A depth-first search by ID in which the first match wins and nullptr means none was found.
    // It is a std::function so that the lambda can call itself.
    std::function<TQZGUIWindow*(TQZGUIWindow*, int32_t)> byId = [&](TQZGUIWindow* w, int32_t id) -> TQZGUIWindow* {
        for (int32_t i = 0; i < w->ChildCount(); ++i) {
            if (w->GetChild(i)->ID() == id) return w->GetChild(i);
            if (TQZGUIWindow* f = byId(w->GetChild(i), id)) return f;
        }
        return nullptr;
    };
    // Every command number listed here has to be found on some widget under the host, and a
    // missing one is reported with its number.
    for (int32_t id : {5, 7, 8, 9, 11, 12, 13, 14, 15, 16, 17})
        EXPECT_NE(nullptr, byId(app->Host(), id)) << "a button sends command " << id;
    EXPECT_TRUE(warnings.empty());
}

TEST_F(EditorTest, ZoomsFollowTheCardsAspect)
{
    NewCardset(71, 96);
    ASSERT_EQ(71, app->Cardset()->Width());
    struct Case {
        int32_t command;
        TQZPoint view;
    } cases[] = {{EDCMD_ZOOM_1, {71, 96}}, {EDCMD_ZOOM_2, {142, 192}}, {EDCMD_ZOOM_3, {213, 288}}};
    for (const Case& c : cases) {
        app->OnCommand(c.command);
        EXPECT_EQ(c.view.x, app->ViewSize().x);
        EXPECT_EQ(c.view.y, app->ViewSize().y);
        EXPECT_EQ(c.view.x, app->DeckView()->CardSize().x);
    }
    EXPECT_EQ("213x288", Field("ViewSizeScroll"));
}

// The text is height over width to two decimals: 100×120 gives 1.20 and 100×151 gives 1.51. A zero
// side gives "n/a" and a side above 4096 gives "too large", both with 0xFFD08080 and ok false.
// Exactly 4096 and exactly 1 are still accepted.
TEST(SizeVerdictTest, RatioTextColourAndOk)
{
    struct Case {
        int32_t w, h;
        const char* text;
        TQZColour colour;
        bool ok;
    } cases[] = {{0, 96, "n/a", 0xFFD08080, false},   {71, 0, "n/a", 0xFFD08080, false},
                 {100, 120, "1.20", 0xFF80D080, true}, {100, 100, "1.00", 0xFFD0D080, true},
                 {100, 151, "1.51", 0xFFD0D080, true}, {5000, 10, "too large", 0xFFD08080, false},
                 {4096, 4096, "1.00", 0xFFD0D080, true}, {4097, 4096, "too large", 0xFFD08080, false},
                 {4096, 4097, "too large", 0xFFD08080, false}, {1, 1, "1.00", 0xFFD0D080, true}};
    for (const Case& c : cases) {
        const TSizeVerdict v = SizeVerdict(c.w, c.h);
        EXPECT_EQ(c.text, v.text);
        EXPECT_EQ(c.colour, v.colour);
        EXPECT_EQ(c.ok, v.ok);
    }
}

// Texts typed and not yet saved belong to the user: no command but opening
// a cardset puts other texts into the fields.
TEST_F(EditorTest, TypedTextsSurviveEveryCommandThatIsNotAboutThem)
{
    // The file exists but is not a cardset, so the "open that fails" case fails while reading it,
    // not at the file dialog.
    const std::string junk = (fs::path(home.Path()) / "junk.cards").string();
    std::ofstream(junk) << "not a cardset";
    // Builds a case that runs a dialog command. Its hook types only the sizes given (nullptr
    // leaves a field alone), steps one frame so the dialog checks the fields, and clicks OK only
    // if the dialog enabled it.
    auto okDialog = [&](int32_t command, const char* width, const char* height) {
        // The copies of command, width and height keep the closure valid after okDialog has
        // returned.
        return [=, this] {
            app->onDialogFrame = [&, width, height](TQZGUIDialog* d) {
                if (width) SetField(d, "editWidth", width);
                if (height) SetField(d, "editHeight", height);
                app->Step();
                if (d->OKButton()->Enabled()) d->OKButton()->Click();
            };
            app->OnCommand(command);
            app->onDialogFrame = nullptr;
        };
    };
    struct Case {
        const char* name;
        std::function<void()> run;
    } cases[] = {
        {"resize", okDialog(EDCMD_RESIZE, "88", "120")},
        {"new", okDialog(EDCMD_NEW, "71", "96")},
        {"new with white cards", [&] { NewCardset(60, 90, true); }},
        {"cameo", okDialog(EDCMD_CAMEO, nullptr, nullptr)},
        {"fresh card", [&] { app->OnCommand(EDCMD_OVERLAY_CARD); }},
        {"card size", [&] {
             // Only the field is typed here; the card size changes when the command reads it on
             // the next line.
             app->FindWidget("EditCardSizeX")->SetText("80");
             app->OnCommand(EDCMD_CARDSIZE_X);
         }},
        {"zoom 1", [&] { app->OnCommand(EDCMD_ZOOM_1); }},
        {"zoom 2", [&] { app->OnCommand(EDCMD_ZOOM_2); }},
        {"zoom 3", [&] { app->OnCommand(EDCMD_ZOOM_3); }},
        {"zoom bar", [&] { dynamic_cast<TQZGUIScrollBar*>(app->FindWidget("ViewSizeScroll"))->SetValue(100); }},
        {"open that fails", [&] {
             answer = junk;
             app->OnCommand(EDCMD_OPEN);
         }},
    };
    // The alignment tick is part of the user's unsaved work as well, so it is flipped every round
    // and checked afterwards.
    auto* align = dynamic_cast<TQZGUICheckbox*>(app->FindWidget("AlignLeftCheckBox"));
    ASSERT_NE(nullptr, align);
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh number each round means that a text restored from an earlier round, or from the
        // cardset, does not match.
        const std::string mark = std::to_string(++n);
        app->FindWidget("editCardTitle")->SetText("Title " + mark);
        app->FindWidget("editCardAuthor")->SetText("Author " + mark);
        app->FindWidget("editCardComments")->SetText("Comments " + mark);
        // Alternates between false and true so that both states are checked to survive.
        align->SetValue(n % 2 == 0);
        c.run();
        EXPECT_EQ("Title " + mark, Field("editCardTitle"));
        EXPECT_EQ("Author " + mark, Field("editCardAuthor"));
        EXPECT_EQ("Comments " + mark, Field("editCardComments"));
        EXPECT_EQ(n % 2 == 0, align->Value());
        // The size fields, unlike the texts, must follow whatever size the command left the
        // cardset at.
        EXPECT_EQ(std::to_string(app->Cardset()->Width()), Field("EditCardSizeX"));
        EXPECT_EQ(std::to_string(app->Cardset()->Height()), Field("EditCardSizeY"));
    }
    // The last commands that change the size are "new with white cards" (60×90) and then "card
    // size" (X = 80). The zooms, the cameo, the fresh card and the failed open leave it, so 80×90
    // remains.
    EXPECT_EQ((TQZPoint{80, 90}), (TQZPoint{app->Cardset()->Width(), app->Cardset()->Height()})) << "the commands ran";
    answer = (fs::path(home.Path()) / "kept.cards").string();
    // The save writes the texts typed in the last of the 11 rounds, so the reloaded file has to
    // show "Title 11".
    app->OnCommand(EDCMD_SAVE);
    std::unique_ptr<TCardGraphics> back = Loaders->LoadCardset(answer);
    ASSERT_NE(nullptr, back);
    EXPECT_EQ("Title " + std::to_string(n), back->Title);
    EXPECT_EQ("Comments " + std::to_string(n), back->Comments);
    EXPECT_EQ(n % 2 == 0, back->AlignLeft);
}

TEST_F(EditorTest, ResizeDialogRefusesAZeroWidth)
{
    const int32_t before = app->Cardset()->Width();
    bool checked = false;
    int32_t frame = 0;
    // The fields are checked once a frame: the first frame types, the next one looks.
    app->onDialogFrame = [&](TQZGUIDialog* d) {
        // onDialogFrame runs once a frame while the dialog is open, so this counter separates the
        // frame that types from the frame that checks.
        if (frame++ == 0) {
            SetField(d, "editWidth", "0");
            return;
        }
        TQZGUIWindow* ratio = FindByTitleDeep(d, "editAspectRatio");
        ASSERT_NE(nullptr, ratio);
        EXPECT_EQ("n/a", ratio->Text());
        // The same colour SizeVerdict gives for a zero side.
        EXPECT_EQ(0xFFD08080u, ratio->Color());
        EXPECT_FALSE(d->OKButton()->Enabled());
        checked = true;
        // Cancel, not OK, so the width checked after the command shows that nothing was applied.
        d->CancelButton()->Click();
    };
    app->OnCommand(EDCMD_RESIZE);
    EXPECT_TRUE(checked);
    EXPECT_EQ(before, app->Cardset()->Width());
}

TEST_F(EditorTest, ResizeScalesEveryPicture)
{
    app->onDialogFrame = [&](TQZGUIDialog* d) {
        SetField(d, "editWidth", "90");
        SetField(d, "editHeight", "126");
        app->Step();
        d->OKButton()->Click();
    };
    app->OnCommand(EDCMD_RESIZE);
    EXPECT_EQ(90, app->Cardset()->Width());
    EXPECT_EQ("126", Field("EditCardSizeY"));
    ASSERT_NE(nullptr, app->Cardset()->GetImage(0));
    // The picture is held on a texture wider than the card: 128 pixels for a 90-pixel card.
    EXPECT_EQ(128, app->Cardset()->GetImage(0)->GetWidth());
}

TEST_F(EditorTest, ANewEmptyCardsetSavesAsHeaderAndTexts)
{
    NewCardset(71, 96);
    for (int32_t i = 0; i < CARDGFX_SLOTS; ++i) EXPECT_FALSE(app->Cardset()->HasImage(i));
    // The fields keep what they showed; the texts are the user's to change.
    app->FindWidget("editCardTitle")->SetText("Mine");
    // With Author and Comments emptied, only the 4 bytes of "Mine" add text to the file size
    // checked below.
    app->FindWidget("editCardAuthor")->SetText("");
    app->FindWidget("editCardComments")->SetText("");
    answer = (fs::path(home.Path()) / "mine.cards").string();
    app->OnCommand(EDCMD_SAVE);
    EXPECT_EQ("Save Cardset as", asked.back());
    ASSERT_TRUE(fs::exists(answer));
    EXPECT_EQ(CARDS_HEADER_SIZE + 12 + 4, int64_t(fs::file_size(answer)))
        << "the header, then the lengths of the three texts and \"Mine\"; no pictures";
    EXPECT_TRUE(warnings.empty());
    // Reopening the file just written shows that the short file is still a cardset the editor
    // reads.
    EXPECT_TRUE(app->OpenCardset(answer));
    EXPECT_EQ("Mine", app->Cardset()->Title);
}

TEST_F(EditorTest, ASaveThatFailsSaysSoAndAFailedOpenKeepsTheCardset)
{
    // The pointer is kept so that the later checks compare identity: a failed open must not
    // replace the cardset, even with an equal one.
    TCardGraphics* before = app->Cardset();
    answer = (fs::path(home.Path()) / "no such folder" / "x.cards").string();
    app->OnCommand(EDCMD_SAVE);
    ASSERT_EQ(1u, warnings.size());
    EXPECT_NE(std::string::npos, warnings[0].find("could not be saved"));

    const std::string junk = (fs::path(home.Path()) / "junk.cards").string();
    std::ofstream(junk) << "not a cardset";
    EXPECT_FALSE(app->OpenCardset(junk));
    EXPECT_EQ(before, app->Cardset());
    EXPECT_EQ(before, app->DeckView()->Cardset());
    // Both the save and the open are expected to warn once each.
    EXPECT_EQ(2u, warnings.size());
}

// The size fields are filled by the editor (an open, a new cardset, a
// resize) without running their own commands, even where a scene has them
// send one on every change: X filled first would set the card size from the
// new X and the old Y.
TEST_F(EditorTest, FillingTheSizeFieldsRunsNoCardSizeCommand)
{
    for (const char* field : {"EditCardSizeX", "EditCardSizeY"}) {
        auto* edit = dynamic_cast<TQZGUIEdit*>(app->FindWidget(field));
        ASSERT_NE(nullptr, edit);
        // Makes both edits send their command on every change, as a scene can.
        edit->SetMessageOnChange(std::string(field) == "EditCardSizeX" ? EDCMD_CARDSIZE_X : EDCMD_CARDSIZE_Y);
    }
    std::vector<int32_t> ran;
    // Records the card-size commands and still runs every command, so the new-cardset dialog's OK
    // takes effect.
    app->onCommand = [&](int32_t id) {
        if (id == EDCMD_CARDSIZE_X || id == EDCMD_CARDSIZE_Y) ran.push_back(id);  // not the dialogs' OK
        app->OnCommand(id);
    };
    NewCardset(60, 90);
    // Each fill is followed by a frame, so that any change message queued by the fill would be run
    // and recorded.
    app->Step();
    ASSERT_TRUE(app->OpenCardset(kFirstCardset));
    app->Step();
    // 180 is the width of kFirstCardset, which shows that the open did fill the field.
    EXPECT_EQ("180", Field("EditCardSizeX"));
    EXPECT_TRUE(ran.empty()) << ran.size() << " card-size commands ran";
    // Typed by the user, the same change is the command.
    app->FindWidget("EditCardSizeX")->SetText("170");
    app->Step();
    EXPECT_EQ((std::vector<int32_t>{EDCMD_CARDSIZE_X}), ran);
    EXPECT_EQ(170, app->Cardset()->Width());
}

TEST_F(EditorTest, CardSizesOutsideOneTo4096AreRefused)
{
    const TQZPoint before{app->Cardset()->Width(), app->Cardset()->Height()};
    // Zero, negative, too large and non-numeric text must each leave the width as it was.
    for (const char* bad : {"0", "-3", "4097", "5000", "abc"}) {
        app->FindWidget("EditCardSizeX")->SetText(bad);
        app->OnCommand(EDCMD_CARDSIZE_X);
        EXPECT_EQ(before.x, app->Cardset()->Width()) << bad;
    }
    app->FindWidget("EditCardSizeX")->SetText("100");
    app->OnCommand(EDCMD_CARDSIZE_X);
    EXPECT_EQ(100, app->Cardset()->Width());
    EXPECT_EQ(before.y, app->Cardset()->Height());
    // The largest size is one the new-cardset dialog takes too.
    NewCardset(4096, 4096);
    EXPECT_EQ(4096, app->Cardset()->Width());
    EXPECT_EQ(4096, app->Cardset()->Height());
    // The edges of the range are sizes like any other.
    for (const auto& [x, y] : {std::pair{"4096", "4096"}, std::pair{"1", "1"}}) {
        app->FindWidget("EditCardSizeX")->SetText(x);
        app->FindWidget("EditCardSizeY")->SetText(y);
        // Only the Y command runs here, yet the width is checked too: the test expects this
        // command to take both fields.
        app->OnCommand(EDCMD_CARDSIZE_Y);
        EXPECT_EQ(std::stoi(x), app->Cardset()->Width());
        EXPECT_EQ(std::stoi(y), app->Cardset()->Height());
    }
}

// What a save cut short by a crash left beside a cardset goes when that
// cardset is opened or saved again, once a minute old; a save that may still
// be running, another file's leftovers and look-alikes stay.
TEST_F(EditorTest, OpeningOrSavingACardsetRemovesItsStaleUnfinishedSaves)
{
    NewCardset(71, 96);
    const fs::path folder = home.Path();
    answer = (folder / "mine.cards").string();
    app->OnCommand(EDCMD_SAVE);
    ASSERT_TRUE(fs::exists(answer));
    // Writes a leftover file and dates it back by the given age, so that how old it looks decides
    // whether it is removed.
    auto leave = [&](const std::string& name, std::chrono::seconds age) {
        std::ofstream(folder / name) << "half a cardset";
        fs::last_write_time(folder / name, fs::file_time_type::clock::now() - age);
    };
    // Kept: Fresh1 is only 20 s old, other.cards belongs to another file, ab-def has a suffix of
    // another shape, and xmine has a name that only contains mine's. mine.cards itself must
    // survive as well.
    const std::string kept[] = {"mine.cards.tmp.Fresh1", "other.cards.tmp.Ab3xYz", "mine.cards.tmp.ab-def",
                                "xmine.cards.tmp.Ab3xYz", "mine.cards"};
    // Command 0 stands for opening; the leftovers are written again before each pass, because the
    // first pass removes some of them.
    for (int32_t command : {0, int32_t(EDCMD_SAVE)}) {
        SCOPED_TRACE(command ? "save" : "open");
        // 61 s is just over the one-minute limit, and 30 h is far over it.
        leave("mine.cards.tmp.Ab3xYz", std::chrono::seconds(61));
        leave("mine.cards.tmp.000000", std::chrono::hours(30));
        leave("mine.cards.tmp.Fresh1", std::chrono::seconds(20));
        leave("other.cards.tmp.Ab3xYz", std::chrono::hours(1));
        leave("mine.cards.tmp.ab-def", std::chrono::hours(1));
        leave("xmine.cards.tmp.Ab3xYz", std::chrono::hours(1));
        if (command)
            app->OnCommand(command);
        else
            EXPECT_TRUE(app->OpenCardset(answer));
        EXPECT_FALSE(fs::exists(folder / "mine.cards.tmp.Ab3xYz"));
        EXPECT_FALSE(fs::exists(folder / "mine.cards.tmp.000000"));
        for (const std::string& name : kept) EXPECT_TRUE(fs::exists(folder / name)) << name;
    }
    EXPECT_TRUE(warnings.empty());
}

TEST_F(EditorTest, CommandsOnAnEmptySlotOrWithoutTheirObjectsDoNothing)
{
    NewCardset(71, 96);
    // Slot 4 of a new empty cardset has no picture.
    app->DeckView()->SetSelected(4);
    app->OnCommand(EDCMD_EXPORT_CARD);
    EXPECT_TRUE(asked.empty()) << "no picture: no save dialog";
    // 99 and 4 are numbers that no command handles; they must pass without a warning.
    app->OnCommand(99);
    app->OnCommand(4);
    EXPECT_TRUE(warnings.empty());
}

TEST_F(EditorTest, OverlayCommandMakesAWhiteCardWithItsIndex)
{
    NewCardset(71, 96);
    app->DeckView()->SetSelected(0);
    app->OnCommand(EDCMD_OVERLAY_CARD);
    TQZTexture* card = app->Cardset()->GetImage(0);
    ASSERT_NE(nullptr, card);
    // 35,48 is the middle of a 71×96 card (71/2 and 96/2).
    EXPECT_EQ(0xFFFFFFFFu, editortest::PixelOf(card, 35, 48)) << "white in the middle";
    bool ink = false;
    // Searches 18×18 pixels near the top-left corner and stops at the first pixel whose RGB value,
    // read as one number, is below 0x404040.
    for (int32_t y = 2; y < 20 && !ink; ++y)
        for (int32_t x = 2; x < 20 && !ink; ++x) ink = (editortest::PixelOf(card, x, y) & 0xFFFFFF) < 0x404040;
    EXPECT_TRUE(ink) << "a dark index in the top-left corner";
}

// Pixels of the key's hue (red and blue well above green): speckles of a
// key that resampled to one step off, or ink mixed with the key.
int32_t KeyHuePixels(TQZTexture* card, TQZPoint size)
{
    // Skips fully transparent pixels and counts a pixel when both red and blue are more than 0x30
    // above green. 0xFFF020E0 counts (0xE0 − 0x20 = 0xC0), while white counts for nothing.
    int32_t n = 0;
    for (int32_t y = 0; y < size.y; ++y)
        for (int32_t x = 0; x < size.x; ++x) {
            const uint32_t p = editortest::PixelOf(card, x, y);
            const int32_t r = int32_t(p >> 16 & 0xFF), g = int32_t(p >> 8 & 0xFF), b = int32_t(p & 0xFF);
            n += (p >> 24) != 0 && std::min(r, b) - g > 0x30;
        }
    return n;
}

TEST_F(EditorTest, FreshWhiteCardsCarryNoTraceOfTheKeyIntoTheSavedFile)
{
    // Two card sizes, so that the check does not depend on one particular scale.
    for (TQZPoint size : {TQZPoint{71, 96}, TQZPoint{120, 170}}) {
        SCOPED_TRACE(std::to_string(size.x) + "x" + std::to_string(size.y));
        NewCardset(size.x, size.y, true);
        app->DeckView()->SetSelected(52);
        app->OnCommand(EDCMD_OVERLAY_CARD);  // the joker once more, by the command
        answer = (fs::path(home.Path()) / "fresh.cards").string();
        app->OnCommand(EDCMD_SAVE);
        std::unique_ptr<TCardGraphics> back = Loaders->LoadCardset(answer);
        ASSERT_NE(nullptr, back);
        // Every slot must come back with a picture, since the white-card set fills them all.
        for (int32_t slot = 0; slot < CARDGFX_SLOTS; ++slot) {
            TQZTexture* card = back->GetImage(slot);
            ASSERT_NE(nullptr, card) << slot;
            EXPECT_EQ(0, KeyHuePixels(card, size)) << "card " << slot;
        }
    }
    EXPECT_TRUE(warnings.empty());
}

// A drop that changes nothing says why, and the card stays as it was.
TEST_F(EditorTest, DroppedFilesThatChangeNothingSayWhy)
{
    const std::string text = (fs::path(home.Path()) / "notes.png").string();
    std::ofstream(text) << "garbage";
    const std::string cut = (fs::path(home.Path()) / "cut.jpg").string();
    {
        // Green is x*4 and blue is y*5, which stays within a byte for a 64×48 picture: 63*4 = 252
        // and 47*5 = 235.
        auto photo = editortest::MakeTexture(64, 48, [](int32_t x, int32_t y) { return 0xFF000000u | uint32_t(x * 4 << 8 | y * 5); });
        std::unique_ptr<TQZMemory> jpeg;
        ASSERT_EQ(QZRES_OK, photo->SaveToMemory(jpeg, QZTEXFMT_JPEG));
        // Only the first half of the JPEG is written, so the file starts as a JPEG and decodes as
        // damaged.
        std::ofstream(cut, std::ios::binary).write(reinterpret_cast<const char*>(jpeg->Data()), jpeg->Size() / 2);
    }
    const struct {
        std::string file;
        bool cameo;
        const char* why;
    } cases[] = {
        {text, false, "it is not a picture (PNG, JPEG, BMP, GIF or TGA)"},
        {text, true, "it is not a picture (PNG, JPEG, BMP, GIF or TGA)"},
        {cut, false, "the picture is damaged (JPEG: "},
        {(fs::path(home.Path()) / "missing.png").string(), false, "there is no such file"},
    };
    auto* cameo = dynamic_cast<TQZGUICheckbox*>(app->FindWidget("CameoCheckBox"));
    ASSERT_NE(nullptr, cameo);
    // Slot 2 is the card the expected warning calls the 4 of Spades; its texture pointer must not
    // change after any of the drops.
    TQZTexture* before = app->Cardset()->GetImage(2);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file + (c.cameo ? " as a cameo" : ""));
        cameo->SetValue(c.cameo);
        warnings.clear();
        app->OnCardFileDropped(2, c.file);
        EXPECT_EQ(before, app->Cardset()->GetImage(2));
        ASSERT_EQ(1u, warnings.size());
        // find returning 0 means the warning begins with this text, not merely contains it.
        EXPECT_EQ(0u, warnings[0].find("The file " + c.file + " dropped onto the 4 of Spades was not used: " + c.why))
            << warnings[0];
        EXPECT_NE(std::string::npos, warnings[0].find("The card is unchanged."));
    }
    // Failed drops must not mark the cardset as changed.
    EXPECT_FALSE(app->Unsaved());
}

// "Keep the card's index on top" keeps what is not the key colour: on a card
// without it the picture would not show, and the editor says so; on a card
// with it the picture shows where the key was.
TEST_F(EditorTest, KeepingTheIndexOnACardWithoutTheKeySaysWhyNothingChanged)
{
    auto* keep = dynamic_cast<TQZGUICheckbox*>(app->FindWidget("OverlayCheckBox"));
    ASSERT_NE(nullptr, keep);
    // The tick is set before the white cards are made, and the drop below reads it.
    keep->SetValue(true);
    NewCardset(71, 96, true);  // white cards with their indices: no key
    TQZTexture* white = app->Cardset()->GetImage(0);
    app->OnCardFileDropped(0, kCameoPreview);
    EXPECT_EQ(white, app->Cardset()->GetImage(0));
    ASSERT_EQ(1u, warnings.size());
    EXPECT_EQ(0u, warnings[0].find("The picture " + std::string(kCameoPreview) + " was not put on the 2 of Spades: "
                                   "\"Keep the card's index on top\" keeps every pixel of the card that is not the key "
                                   "colour (magenta, FF00FF), and this card has none"))
        << warnings[0];
    EXPECT_FALSE(app->Unsaved());

    // The key in the card's last pixel alone is a way through.
    app->Cardset()->SetImage(1, editortest::MakeTexture(128, 128, [](int32_t x, int32_t y) {
        return x == 70 && y == 95 ? CARDIMAGE_KEY_COLOUR : 0xFF112233u;
    }));
    warnings.clear();
    app->OnCardFileDropped(1, kCameoPreview);
    EXPECT_TRUE(warnings.empty());
    // The picture replaces only the keyed pixel; its neighbour keeps the card's colour.
    EXPECT_NE(0xFF112233u, editortest::PixelOf(app->Cardset()->GetImage(1), 70, 95)) << "the picture shows there";
    EXPECT_EQ(0xFF112233u, editortest::PixelOf(app->Cardset()->GetImage(1), 69, 95)) << "the card elsewhere";
    // A key beyond the card is no way through: it never shows.
    app->Cardset()->SetImage(3, editortest::MakeTexture(128, 128, [](int32_t x, int32_t) {
        // Column 71 is one past the last column of a 71-pixel card, so this key lies outside the
        // card.
        return x == 71 ? CARDIMAGE_KEY_COLOUR : 0xFF112233u;
    }));
    app->OnCardFileDropped(3, kCameoPreview);
    // The list was cleared before slot 1, and slot 1 gave no warning, so one warning here comes
    // from slot 3 alone.
    EXPECT_EQ(1u, warnings.size());
}

TEST_F(EditorTest, ADropOnAnEmptySlotWithCameoTickedIsAPlainPicture)
{
    NewCardset(71, 96);
    auto* cameo = dynamic_cast<TQZGUICheckbox*>(app->FindWidget("CameoCheckBox"));
    ASSERT_NE(nullptr, cameo);
    cameo->SetValue(true);
    app->OnCardFileDropped(3, kCameoPreview);
    TQZTexture* card = app->Cardset()->GetImage(3);
    ASSERT_NE(nullptr, card);
    EXPECT_EQ(128, card->GetWidth());
    // 100,100 is outside the 71×96 card but inside the 128-pixel texture.
    EXPECT_EQ(0u, editortest::PixelOf(card, 100, 100) >> 24) << "outside the card stays clear";
}

TEST_F(EditorTest, ClosingTheWindowDuringADialogEndsItAsCancel)
{
    const int32_t before = app->Cardset()->Width();
    app->onDialogFrame = [&](TQZGUIDialog* d) {
        SetField(d, "editWidth", "50");
        // Ends the dialog from inside its own frame loop, as closing the window would.
        app->Terminated = true;  // what the window's close request sets
    };
    app->OnCommand(EDCMD_NEW);
    EXPECT_EQ(before, app->Cardset()->Width());
    EXPECT_FALSE(app->NewDialog()->Modal());
    EXPECT_FALSE(app->NewDialog()->Visible());
}

TEST_F(EditorTest, ButtonScriptsBecomeTheFramesCommand)
{
    auto* button = dynamic_cast<TQZGUIButton*>(app->FindWidget("NewButton"));
    ASSERT_NE(nullptr, button);
    // A script is a command number given as text.
    button->SetScript("42");
    std::vector<int32_t> seen;
    // This hook records the command without running it, so no new-cardset dialog opens.
    app->onCommand = [&](int32_t id) { seen.push_back(id); };
    button->Click();
    // The click only queues the script; the command arrives at the next Step.
    EXPECT_EQ("42", app->PendingCommand());
    app->Step();
    EXPECT_EQ(std::vector<int32_t>{EDCMD_NEW}, seen);
    EXPECT_EQ("", app->PendingCommand());
}


// One colour as a PNG file's bytes.
vqdecks::Bytes PlainPng(int32_t w, int32_t h, uint32_t colour)
{
    auto t = editortest::MakeTexture(w, h, [colour](int32_t, int32_t) { return colour; });
    std::unique_ptr<TQZMemory> png;
    // Empty bytes mean the texture could not be made or encoded, and the callers check for that.
    if (!t || t->SaveToMemory(png, QZTEXFMT_PNG) != QZRES_OK || !png) return {};
    return vqdecks::Bytes(png->Data(), png->Data() + png->Size());
}

// Every foreign format composes its joker with the index from the game's
// sheet: opened in the editor it matches the game's composition of the same
// picture, and its index corners are not those of a card without a sheet.
TEST_F(EditorTest, ForeignDecksShowTheJokersIndexAsTheGameDoes)
{
    ASSERT_TRUE(IsManagerCreated(MGR_RESOURCES));
    TQZTexture* sheet = Resources->GetTexture(TEXTURE_INDEX_SHEET);
    ASSERT_NE(nullptr, sheet);
    const vqdecks::Bytes png = PlainPng(71, 96, 0xFF3060A0);
    ASSERT_FALSE(png.empty());
    vqdecks::RekoAmiga amiga;
    amiga.paletteRgb = {0x3060A0};
    // Every pixel takes palette entry 0, so the Amiga deck is one colour throughout.
    amiga.value = [](int, int, int) { return uint8_t(0); };
    vqdecks::RekoPC pc;
    pc.pixel = [](int, int, int) { return uint16_t(0x0C54); };
    vqdecks::RekoRkp rkp;
    rkp.width = 71;
    rkp.height = 96;
    // 54 entries for the RKP deck and, on the next line, 53 for WizSol, each the same plain 71×96
    // PNG.
    for (int position = 0; position < 54; ++position) rkp.entries.push_back(png);
    std::vector<vqdecks::WizSolEntry> wiz(53, vqdecks::WizSolEntry{71, 96, png});
    struct Case {
        const char* file;
        vqdecks::Bytes bytes;
        TQZPoint size;
    } cases[] = {
        {"deck.amiga", vqdecks::Build(amiga), {88, 130}},
        {"deck.reko", vqdecks::Build(pc), {88, 130}},
        {"deck.rkp", vqdecks::Build(rkp), {71, 96}},
        {"deck.wiz", vqdecks::BuildWizSol(wiz), {71, 96}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string file = (fs::path(home.Path()) / c.file).string();
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(c.bytes.data()), std::streamsize(c.bytes.size()));
        ASSERT_TRUE(app->OpenCardset(file));
        TQZTexture* joker = app->Cardset()->GetImage(52);
        ASSERT_NE(nullptr, joker);
        // The joker's own colour, from the middle where no index lies.
        const uint32_t colour = editortest::PixelOf(joker, c.size.x / 2, c.size.y / 2);
        auto plain = editortest::MakeTexture(c.size.x, c.size.y, [colour](int32_t, int32_t) { return colour; });
        // The same plain joker composed once with the game's index sheet and once without it: the
        // first must match the opened joker exactly, and the second must differ from it in the
        // index column.
        auto game = ComposeCardImage(52, plain.get(), false, c.size, sheet);
        auto blank = ComposeCardImage(52, plain.get(), false, c.size, nullptr);
        ASSERT_TRUE(game && blank);
        int32_t differing = 0, indexed = 0;
        for (int32_t y = 0; y < c.size.y; ++y)
            for (int32_t x = 0; x < c.size.x; ++x) {
                const uint32_t p = editortest::PixelOf(joker, x, y);
                differing += p != editortest::PixelOf(game.get(), x, y);
                // Only the columns narrower than the joker's index cell are compared, across every
                // row of the card.
                if (x < INDEX_JOKER_CELL.Width()) indexed += p != editortest::PixelOf(blank.get(), x, y);
            }
        EXPECT_EQ(0, differing) << "pixels unlike the game's joker";
        EXPECT_GT(indexed, 100) << "index pixels in the top-left corner";
    }
    EXPECT_TRUE(warnings.empty());
}


// A cardset that asks for the game's own indices gets them when the editor
// opens it; the editor writes no such flag, so the indices stay in the
// pictures it saves instead of being lost.
TEST_F(EditorTest, ACardsetAskingForTheGamesIndicesKeepsThemThroughASave)
{
    TCardsFileContent c;
    c.width = 71;
    c.height = 96;
    c.title = "Own indices";
    c.images[0] = PlainPng(71, 96, 0xFF3060A0);
    c.images[52] = c.images[0];
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(BuildCardsFile(c, bytes));
    // The flags are written by hand, lowest byte first at CARDS_AT_FLAGS, because BuildCardsFile
    // is not given them.
    const uint32_t flags = CARDS_FLAG_MARKER | CARDS_FLAG_OWN_INDICES;
    for (int i = 0; i < 4; ++i) bytes[size_t(CARDS_AT_FLAGS + i)] = uint8_t(flags >> (8 * i));
    const std::string file = (fs::path(home.Path()) / "own.cards").string();
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    ASSERT_TRUE(app->OpenCardset(file));

    const std::string saved = (fs::path(home.Path()) / "saved.cards").string();
    // Saved without the flag, so the reloaded pictures must already contain the indices.
    ASSERT_TRUE(SaveCardset(*app->Cardset(), saved, false));
    std::unique_ptr<TCardGraphics> back = Loaders->LoadCardset(saved);
    ASSERT_NE(nullptr, back);
    for (int32_t slot : {0, 52}) {
        SCOPED_TRACE(slot);
        TQZTexture* opened = app->Cardset()->GetImage(slot);
        TQZTexture* reread = back->GetImage(slot);
        ASSERT_TRUE(opened && reread);
        int32_t indexed = 0, differing = 0;
        for (int32_t y = 0; y < 96; ++y)
            for (int32_t x = 0; x < 71; ++x) {
                const uint32_t p = editortest::PixelOf(opened, x, y);
                // Any pixel in the index cell that is not the plain colour counts as index ink.
                if (x < INDEX_CELL_WIDTH && y < INDEX_CELL_HEIGHT) indexed += p != 0xFF3060A0u;
                differing += p != editortest::PixelOf(reread, x, y);
            }
        EXPECT_GT(indexed, 100) << "the index drawn in the top-left corner";
        EXPECT_EQ(0, differing) << "pixels changed by saving and reading back";
    }
    EXPECT_TRUE(warnings.empty());
}

// Open offers every kind of cardset and deck the editor reads (and every
// file); Save offers .cards and starts at the open file's name as a .cards
// file, never at a foreign deck's own name.
TEST_F(EditorTest, FileDialogsOfferTheKindsOfFileTheEditorReadsAndWrites)
{
    // `answer` is still empty, so both dialogs are only recorded.
    app->OnCommand(EDCMD_OPEN);
    app->OnCommand(EDCMD_SAVE);
    ASSERT_EQ(2u, asks.size());
    std::string open;
    for (const TQZFileFilter& f : asks[0].filters) open += f.patterns + " ";
    for (const char* kind : {"*.cards ", "*.rko ", "*.rkp ", "*.reko ", "*.wiz ", "*.png "}) {
        // The space after each pattern matches whole patterns only, so "*.rko " cannot be found
        // inside "*.rkp".
        EXPECT_NE(std::string::npos, (asks[0].filters[0].patterns + " ").find(kind)) << "first, all together: " << kind;
        EXPECT_NE(std::string::npos, open.find(kind)) << kind;
    }
    EXPECT_EQ("*", asks[0].filters.back().patterns) << "any file can be opened: decks are known by their bytes";
    EXPECT_FALSE(asks[0].save);
    EXPECT_TRUE(asks[1].save);
    EXPECT_EQ("*.cards *.CARDS", asks[1].filters[0].patterns);
    EXPECT_EQ(kFirstCardset, asks[1].initialName);

    const std::string deck = (fs::path(home.Path()) / "sheet.png").string();
    // A 520×300 PNG (13 × 40 by 5 × 60) that the editor opens as a deck.
    const vqdecks::Bytes png = PlainPng(13 * 40, 5 * 60, 0xFF336699);
    std::ofstream(deck, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    ASSERT_TRUE(app->OpenCardset(deck));
    app->OnCommand(EDCMD_SAVE);
    ASSERT_EQ(3u, asks.size());
    // Save starts at the opened file's own name with .cards in place of .png.
    EXPECT_EQ((fs::path(home.Path()) / "sheet.cards").string(), asks[2].initialName);
}

TEST_F(EditorTest, ExportedCardsArePngFilesAndAFailedExportSaysSo)
{
    const int32_t slot = 0;
    app->DeckView()->SetSelected(slot);
    // A dropped picture is kept on the square texture that holds the card.
    app->OnCardFileDropped(slot, kCameoPreview);
    TQZTexture* card = app->Cardset()->GetImage(slot);
    ASSERT_NE(nullptr, card);
    answer = (fs::path(home.Path()) / "card.png").string();
    app->OnCommand(EDCMD_EXPORT_CARD);
    EXPECT_TRUE(warnings.empty());
    ASSERT_EQ(1u, asks.size());
    EXPECT_EQ("Save image as", asks[0].title);
    ASSERT_FALSE(asks[0].filters.empty());
    EXPECT_NE(std::string::npos, asks[0].filters[0].patterns.find("*.png")) << "PNG offered first";
    auto back = TQZTexture::CreateFromFile(answer, 0, false);
    ASSERT_TRUE(back);
    // The card at its own size, every pixel as the cardset holds it.
    const int32_t w = app->Cardset()->Width(), h = app->Cardset()->Height();
    // The texture is larger than the card, so the exported PNG has to be cut down to w × h.
    ASSERT_LT(w, card->GetWidth()) << "the card's texture is larger than the card";
    EXPECT_EQ((TQZRect{0, 0, w, h}), back->GetRect());
    // The four corners and the middle stand for the whole card.
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{w - 1, 0}, std::pair{0, h - 1}, std::pair{w - 1, h - 1},
                               std::pair{w / 2, h / 2}})
        EXPECT_EQ(editortest::PixelOf(card, x, y), editortest::PixelOf(back.get(), x, y)) << x << "," << y;

    answer = (fs::path(home.Path()) / "no such folder" / "card.png").string();
    // A folder that does not exist makes the export fail, and the failure must show up as a
    // warning.
    app->OnCommand(EDCMD_EXPORT_CARD);
    ASSERT_EQ(1u, warnings.size());
    EXPECT_NE(std::string::npos, warnings[0].find("could not be saved"));
}

}  // namespace
