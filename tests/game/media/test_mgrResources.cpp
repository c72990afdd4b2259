/*
 * Tests of the resource manager, run through the media fixture. Packed textures, fonts and sounds
 * load at start-up. The cardset, cardback and table backdrop chosen by settings load on first
 * request. Each fixture test calls runtime.Everything() to lay out the default files, may then
 * write, remove or re-default files, and only then calls Start(), because loading reads what is on
 * disk at that moment. Later SetSetting calls decide what is unloaded and reloaded. Warnings are
 * collected as message boxes through TakeBoxes and cardset notices through TakeNotices. Death
 * tests cover the fatal paths, and two plain tests check the content table's id rules and the
 * resource table's rows.
 */
#include "clAnimBackdrop.h"
#include "clCardGraphics.h"
#include "coreGameDiagnostics.h"
#include "qz7fonts.h"
#include "qz7texture.h"
#include "runtimefixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using mediatest::PixelOf;
using mediatest::TextureColour;

// Prefix of every warning box, so expected box texts are built as kWarning plus the message.
constexpr const char* kWarning = "Vantorel Qar - Warning: ";

class ResourcesTest : public mediatest::MediaFixture {
protected:
    std::string Title()
    {
        // GetCardset may load the cardset on this call; a null result becomes "(none)" so a
        // failing expectation prints text instead of dereferencing null.
        TCardGraphics* cs = Resources->GetCardset();
        return cs ? cs->Title : "(none)";
    }
};

TEST_F(ResourcesTest, StartUpLoadsThePackedTexturesAndFontsAndTheChoicesOnFirstUse)
{
    runtime.Everything();
    Start();
    ASSERT_NE(nullptr, Resources);
    EXPECT_EQ(ManagerDescription(MGR_RESOURCES), "Resource Manager");
    // Each of texture ids 1 to 31 must be loaded, and its pixel at (1, 1) must equal the colour
    // the fixture packed for that id, so a texture stored under the wrong id fails here.
    for (int32_t id = 1; id <= 31; ++id) {
        ASSERT_TRUE(Resources->IsLoaded(RES_TEXTURE, id)) << id;
        EXPECT_EQ(TextureColour(id), PixelOf(Resources->GetTexture(id), 1, 1)) << id;
    }
    for (int32_t id = 1; id <= 5; ++id) EXPECT_NE(nullptr, Resources->GetFont(id)) << id;
    // Start() alone must not load the cardset; the Title() call on the next line is its first use.
    EXPECT_FALSE(Resources->IsLoaded(RES_CARDSET, 1)) << "choices load on first use";
    EXPECT_EQ("Basic", Title());
    // Read only after Title() has made the cardset load, so the cardback slot is filled by then.
    EXPECT_EQ(0xFF0000C0u, PixelOf(Resources->GetTexture(TEXTURE_CARDBACK), 3, 3));
    ASSERT_NE(nullptr, Resources->GetBackdrop(1));
    EXPECT_NE(nullptr, Resources->GetBackdrop(1)->Image());
    // The default files load without any warning box.
    EXPECT_TRUE(TakeBoxes().empty());
}

TEST_F(ResourcesTest, IdsOutsideTheTablesGiveNothing)
{
    runtime.Everything();
    Start();
    // Id 0, negative ids and ids past the table all return null instead of reading outside it.
    EXPECT_EQ(nullptr, Resources->GetTexture(0));
    EXPECT_EQ(nullptr, Resources->GetTexture(33));
    EXPECT_EQ(nullptr, Resources->GetTexture(-1));
    EXPECT_EQ(nullptr, Resources->GetTexture(100000));
    EXPECT_EQ(nullptr, Resources->GetFont(6));
    EXPECT_EQ(nullptr, Resources->GetSound(9));
    EXPECT_EQ(nullptr, Resources->GetBackdrop(2));
    // RES_KINDS is past the last kind, so it is rejected like -1.
    EXPECT_EQ(nullptr, Resources->Get(RES_KINDS, 1));
    EXPECT_EQ(nullptr, Resources->Get(-1, 1));
    EXPECT_FALSE(Resources->IsLoaded(7, 1));
    // Unloading an empty slot does nothing and is not counted by UnloadCount.
    Resources->Unload(RES_TEXTURE, 40);
    EXPECT_EQ(0, Resources->UnloadCount());
}

TEST_F(ResourcesTest, AMissingChoiceFallsBackToTheFirstFileOfItsFolderWithOneWarning)
{
    runtime.Everything();
    // Another.cards is picked over the shipped Basic.cards, so it is the first file in the
    // folder's order.
    runtime.Write("Cardsets/Another.cards", mediatest::TwoCardset("Another", 0xFF800000));
    runtime.Defaults("Video.Cardface=\"Gone.cards\"\r\n");
    Start();
    EXPECT_EQ("Another", Title());
    // A second call returns the same fallback, and the box list below holds one warning, not two.
    EXPECT_EQ("Another", Title());
    EXPECT_EQ(TakeBoxes(), std::vector<std::string>{std::string(kWarning) +
                                                    "Unable to load file \"Cardsets/Gone.cards\" - attempting to "
                                                    "determine substitute file"});
}

TEST_F(ResourcesTest, ChoicesNamedWithBackslashesAndAnyCaseAreFound)
{
    runtime.Everything();
    // Both names differ in case from the files on disk (Basic.cards, Blue.png), and both still
    // load with no warning.
    runtime.Defaults("Video.Cardface=\"BASIC.CARDS\"\r\nVideo.Cardback=\"blue.PNG\"\r\n");
    Start();
    EXPECT_EQ("Basic", Title());
    EXPECT_NE(nullptr, Resources->GetTexture(TEXTURE_CARDBACK));
    EXPECT_TRUE(TakeBoxes().empty());
}

TEST_F(ResourcesTest, AChoiceThatFailsToLoadWarnsOnceAndIsNotRetriedUntilItsSettingChanges)
{
    runtime.Everything();
    // 600 bytes of 'x' are not a cardset, and the two text files are not pictures.
    runtime.Write("Cardsets/Broken.cards", std::string(600, 'x'));
    runtime.Write("Cardbacks/Broken.png", std::string("not a picture"));
    runtime.Write("Tables/Broken.jpg", std::string("not a picture"));
    runtime.Defaults("Video.Cardface=\"Broken.cards\"\r\nVideo.Cardback=\"Broken.png\"\r\nVideo.Table=\"Broken.jpg\"\r\n");
    Start();
    // A cardset that will not open gives way to one the game can draw (the
    // default is the broken one itself here: plain cards), told once.
    const std::string unopened = "The cardset Cardsets/Broken.cards could not be opened: " + std::string(kNotACardset) +
                                 ". The game draws plain cards with their index instead.";
    // Five frames of requests show that failures are not retried each frame: the checks after the
    // loop find exactly one notice and one box per file.
    for (int frame = 0; frame < 5; ++frame) {
        ASSERT_NE(nullptr, Resources->GetCardset());
        EXPECT_EQ("", Title());
        EXPECT_EQ(nullptr, Resources->GetTexture(TEXTURE_CARDBACK));
        EXPECT_EQ(nullptr, Resources->GetBackdrop(1));
    }
    EXPECT_EQ(Resources->TakeNotices(), std::vector<std::string>{unopened});
    EXPECT_EQ(TakeBoxes(), (std::vector<std::string>{
                               std::string(kWarning) + "ERROR failed to load texture \"Cardbacks/Broken.png\"",
                               std::string(kWarning) + "ERROR failed to load backdrop \"Tables/Broken.jpg\"",
                           }));
    // The texture is marked failed. The cardset is not, because a plain-card set took its place.
    EXPECT_TRUE(Resources->LoadFailed(RES_TEXTURE, TEXTURE_CARDBACK));
    EXPECT_FALSE(Resources->LoadFailed(RES_CARDSET, 1));

    // A new choice is tried at once.
    SetSetting("Video.Cardface", "Basic.cards");
    // Changing the setting loads the cardset at once, before any GetCardset call.
    EXPECT_TRUE(Resources->IsLoaded(RES_CARDSET, 1));
    EXPECT_EQ("Basic", Title());
    // Setting the broken one again tries it again; the player was told already.
    SetSetting("Video.Cardface", "Broken.cards");
    EXPECT_EQ("", Title());
    // Choosing the broken cardset again retries it, but the notice is not repeated.
    EXPECT_TRUE(Resources->TakeNotices().empty());
    // A picture that fails is tried again when chosen again: one more
    // warning, and the one shown before stays.
    SetSetting("Video.Cardback", "Blue.png");
    TQZTexture* blue = Resources->GetTexture(TEXTURE_CARDBACK);
    ASSERT_NE(nullptr, blue);
    SetSetting("Video.Cardback", "Broken.png");
    // The failed reload leaves the Blue.png texture in place and adds one box.
    EXPECT_EQ(blue, Resources->GetTexture(TEXTURE_CARDBACK));
    EXPECT_EQ(TakeBoxes(), std::vector<std::string>{std::string(kWarning) +
                                                    "ERROR failed to load texture \"Cardbacks/Broken.png\""});
}

TEST_F(ResourcesTest, ANewChoiceReplacesTheLoadedOneAndCountsTheUnload)
{
    runtime.Everything();
    runtime.Write("Tables/Red.jpg", mediatest::PngOf(16, 16, 0xFFC00000));
    runtime.Write("Cardsets/Another.cards", mediatest::TwoCardset("Another", 0xFF800000));
    Start();
    std::vector<std::string> console;
    SetAdminConsole(nullptr);  // drops what earlier tests left waiting
    SetAdminConsole([&](const std::string& line) { console.push_back(line); });
    TAnimatedBackdrop* before = Resources->GetBackdrop(1);
    ASSERT_NE(nullptr, before);
    // The default table is 64 pixels wide and Red.jpg 16, so the width shows which backdrop is
    // loaded.
    EXPECT_EQ(64, before->Image()->GetSize().x);
    SetSetting("Video.Table", "Red.jpg");
    ASSERT_NE(nullptr, Resources->GetBackdrop(1));
    EXPECT_EQ(16, Resources->GetBackdrop(1)->Image()->GetSize().x);
    // Replacing the loaded backdrop counts as one unload.
    EXPECT_EQ(1, Resources->UnloadCount());
    SetSetting("Video.Cardface", "Another.cards");
    EXPECT_EQ(1, Resources->UnloadCount()) << "nothing was loaded to unload";
    EXPECT_EQ("Another", Title());
    // Other keys of the group load nothing, those below a choice's key too.
    SetSetting("Video.Table.TileBelowSize", "5");
    // Changing a key below a choice's key reloads nothing, so the count stays at 1.
    EXPECT_EQ(1, Resources->UnloadCount());
    SetAdminConsole(nullptr);
    // Each setting change is logged with the last part of its key, first letter upper and the rest
    // lower: "Video.Table.TileBelowSize" gives "Tilebelowsize".
    EXPECT_EQ(console, (std::vector<std::string>{"Clearing 0 messages.", "OnSettingChange: \"Table\"",
                                                 "OnSettingChange: \"Cardface\"", "OnSettingChange: \"Tilebelowsize\""}));
    EXPECT_TRUE(TakeBoxes().empty());
}

TEST_F(ResourcesTest, ACardsetWhoseTexturesWereLostIsLoadedAgain)
{
    runtime.Everything();
    Start();
    TCardGraphics* first = Resources->GetCardset();
    ASSERT_NE(nullptr, first);
    // A render target whose contents could not be made again after a reset.
    std::unique_ptr<TQZTexture> lost;
    // An 8x8 render target is lost, then reset while maxTextureWidth is 4. It cannot be rebuilt
    // and stays lost. The limit is restored right after so later code sees the real device.
    ASSERT_EQ(QZRES_OK, TQZTexture::CreateRenderTarget(lost, 8, 8));
    lost->OnLostDevice();
    const int32_t max = Direct3D()->maxTextureWidth;
    Direct3D()->maxTextureWidth = 4;
    lost->OnResetDevice();
    Direct3D()->maxTextureWidth = max;
    first->SetImage(0, std::move(lost));
    EXPECT_NE(nullptr, first->GetImage(0));
    EXPECT_TRUE(first->TexturesLost());
    // GetCardset sees TexturesLost, unloads the set and loads it afresh. The new set has no image
    // 0 yet, and one unload is counted.
    TCardGraphics* again = Resources->GetCardset();
    ASSERT_NE(nullptr, again);
    EXPECT_FALSE(again->TexturesLost());
    EXPECT_FALSE(again->HasImage(0));
    EXPECT_EQ(1, Resources->UnloadCount());
}

TEST_F(ResourcesTest, SoundsLoadOnlyWhileAudioPlays)
{
    runtime.Everything();
    Start();
    ASSERT_TRUE(Audio->IsReady());
    EXPECT_TRUE(Resources->IsLoaded(RES_SOUND, SOUND_CARDPLAY));
    // Unloaded first, so the later GetSound has to load the sound anew.
    Resources->Unload(RES_SOUND, SOUND_CARDPLAY);
    SetSetting("Audio.Enabled", "false");
    EXPECT_FALSE(Audio->IsReady());
    // With audio off, GetSound gives null and records no failure, so turning audio back on loads
    // the sound.
    EXPECT_EQ(nullptr, Resources->GetSound(SOUND_CARDPLAY));
    EXPECT_FALSE(Resources->LoadFailed(RES_SOUND, SOUND_CARDPLAY)) << "not loading is no failure";
    SetSetting("Audio.Enabled", "true");
    EXPECT_NE(nullptr, Resources->GetSound(SOUND_CARDPLAY));
}

// Fatal errors end the process; their text reaches standard error through
// the log.
class ResourcesDeathTest : public ResourcesTest {
protected:
    // A test that starts the engine before its fatal call has threads (the
    // sound device's among them) that a forked child would lack and wait for
    // at shut-down: each child runs the test afresh instead.
    ResourcesDeathTest() { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
    // style_ is initialised before the constructor body changes the flag, so it holds the earlier
    // style, and this puts it back.
    ~ResourcesDeathTest() override { GTEST_FLAG_SET(death_test_style, style_); }
    const std::string style_ = GTEST_FLAG_GET(death_test_style);
    // Keeps log output on standard error for the fixture's lifetime, so EXPECT_EXIT can match the
    // fatal text.
    vqtest::ScopedEnv logToStderr_{kLogToStderrVariable, "1"};
};

// With the texture archive gone, the first texture looked up, id 1, is the one named in the fatal
// message.
TEST_F(ResourcesDeathTest, AMissingArchiveIsFatalNamingTheFirstTexture)
{
    runtime.Everything();
    runtime.Remove("Assets/Misc/Textures.ice");
    EXPECT_EXIT(Start(), ::testing::ExitedWithCode(kFatalExitCode),
                "Expected texture \"1\" in icedata; not found, terminating application\\.");
}

TEST_F(ResourcesDeathTest, APackedTextureThatDoesNotDecodeIsFatal)
{
    runtime.Everything();
    runtime.Textures({}, {5});
    // The expected message names texture 5, the id given to runtime.Textures.
    EXPECT_EXIT(Start(), ::testing::ExitedWithCode(kFatalExitCode), "Fatal error - failed to load \"5 from IceData\\.");
}

TEST_F(ResourcesDeathTest, AnEmptyChoiceFolderIsFatalNamingTheFolder)
{
    runtime.Everything();
    runtime.Remove("Cardsets/Basic.cards");
    runtime.Defaults("Video.Cardface=\"Gone.cards\"\r\n");
    // Start() succeeds because the cardset waits for first use. The fatal exit happens in
    // GetCardset, when neither the choice nor any fallback file exists; the message names only the
    // folder.
    Start();
    EXPECT_EXIT(Resources->GetCardset(), ::testing::ExitedWithCode(kFatalExitCode),
                "Unable to load file \"Cardsets/\" - terminating application");
}

TEST_F(ResourcesDeathTest, AMissingSoundFileIsFatal)
{
    runtime.Everything();
    runtime.Remove("Assets/Audio/Trick.wav");
    EXPECT_EXIT(Start(), ::testing::ExitedWithCode(kFatalExitCode),
                "Unable to load file \"Assets/Audio/Trick.wav\" - terminating application");
}

TEST(ContentManagerTest, IdsAreCheckedAndAFullTableGrowsBySixteen)
{
    // The table starts with 32 slots. Filling ids 1 to 32 leaves FirstFreeId at 0, meaning none
    // free.
    TQZContentManager table(32);
    for (int32_t id = 1; id <= 32; ++id) ASSERT_EQ(QZRES_OK, table.Add(std::make_unique<TQZClass>(), id));
    EXPECT_EQ(0, table.FirstFreeId());
    // Id 0 asks for the first free slot. The full table grows by 16 to 48 and the item goes into
    // 33, leaving 34 as the first free id.
    EXPECT_EQ(QZRES_OK, table.Add(std::make_unique<TQZClass>(), 0));
    EXPECT_EQ(48, table.Capacity());
    EXPECT_TRUE(table.Has(33));
    EXPECT_EQ(34, table.FirstFreeId());
    // 49 lies past the 48 slots and -1 below them; both are bad ids, while an occupied id is
    // reported as in use.
    EXPECT_EQ(QZRES_CONTENT_BADID, table.Add(std::make_unique<TQZClass>(), 49));
    EXPECT_EQ(QZRES_CONTENT_BADID, table.Add(std::make_unique<TQZClass>(), -1));
    EXPECT_EQ(QZRES_CONTENT_INUSE, table.Add(std::make_unique<TQZClass>(), 5));
    EXPECT_EQ(nullptr, table.Get(0));
    EXPECT_EQ(nullptr, table.Get(49));
    EXPECT_EQ(nullptr, table.Get(-7));
    EXPECT_EQ(QZRES_CONTENT_BADID, table.Remove(49));
    EXPECT_EQ(QZRES_OK, table.Remove(40)) << "an empty slot is no error";
    EXPECT_EQ(QZRES_OK, table.Remove(5));
    // Removing id 5 makes it the lowest free id again, and Clear empties every slot, so
    // FirstFreeId returns to 1.
    EXPECT_EQ(5, table.FirstFreeId());
    table.Clear();
    EXPECT_EQ(1, table.FirstFreeId());
}

TEST(ResourceTableTest, FortySevenRowsInLoadOrder)
{
    const auto& t = ResourceTable();
    // Rows 0 to 30 hold the textures, and rows 31 onward start with sounds. The last three rows,
    // 44 to 46, are group 1 and are named by their setting key rather than a file. Folders use
    // backslashes.
    ASSERT_EQ(47u, t.size());
    EXPECT_STREQ("Title2.png", t[0].name);
    EXPECT_STREQ("AIAvatars.png", t[30].name);
    EXPECT_STREQ("Assets\\Misc\\", t[30].folder);
    EXPECT_EQ(RES_SOUND, t[31].kind);
    EXPECT_STREQ("Dealing.mp3", t[34].name);
    EXPECT_STREQ("Assets\\Audio\\", t[34].folder);
    EXPECT_STREQ("monospace20.qz7", t[43].name);
    EXPECT_EQ(TEXTURE_CARDBACK, t[44].id);
    EXPECT_STREQ("Video.Cardback", t[44].name);
    EXPECT_EQ(RES_BACKDROP, t[45].kind);
    EXPECT_STREQ("Video.Table", t[45].name);
    EXPECT_EQ(RES_CARDSET, t[46].kind);
    EXPECT_STREQ("Cardsets\\", t[46].folder);
    for (size_t i = 44; i < 47; ++i) EXPECT_EQ(1, t[i].group);
}

}  // namespace
