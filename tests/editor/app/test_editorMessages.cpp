// What the editor tells when a file will not open, opens only in part or
// will not save: the cause the system knows, in the warning box and once in
// the log.
#include "UICarddeckview.h"
#include "clCardGraphics.h"
#include "editorfixture.h"
#include "ioLoadReport.h"
#include "mgrLoaders.h"
#include "osFiles.h"
#include "qz7files.h"
#include "testutil.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// Reads the whole file through vqtest::ReadFile and copies its characters into a byte vector, so a
// cardset can be cut at a chosen offset and written back under a new name.
vqtest::Bytes Bytes(const std::string& file)
{
    const std::string text = vqtest::ReadFile(file);
    return vqtest::Bytes(text.begin(), text.end());
}

// Sets WarningBoxes to true, so each warning comes up as a box (its caption lands in boxCaptions)
// as well as in warnings; every test also counts the warning's lines in the log under the scratch
// home.
class EditorMessagesTest : public editortest::EditorTest {
protected:
    bool WarningBoxes() const override { return true; }
    std::string Scratch(const std::string& name) const { return (fs::path(home.Path()) / name).string(); }
    void Write(const std::string& file, const vqtest::Bytes& bytes) const
    {
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // the file is whole before the editor opens it.
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    // How often the warning stands in the log.
    int32_t Logged(const std::string& warning) const
    {
        std::ifstream in(fs::path(home.Path()) / "VantorelQar" / "log.txt", std::ios::binary);
        int32_t n = 0;
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            // Each line counts at most once, however often the warning appears in it, so a result
            // of 1 means exactly one log line holds the warning.
            n += line.find(warning) != std::string::npos;
        }
        return n;
    }
};

// The starting cardset cut short inside a picture opens with every picture
// before the cut; the warning says the file is damaged, where it ends and
// which cards were lost.
TEST_F(EditorMessagesTest, ADamagedCardsetOpensWithWhatWasReadAndNamesWhatWasLost)
{
    const vqtest::Bytes whole = Bytes(kFirstCardset);
    // The cut must fall past the header: entries start at byte 33, eight bytes each (a
    // little-endian offset, then a size), and 33 + 8 * 53 = 457 covers slots 0 to 52.
    ASSERT_GT(whole.size(), 457u);
    // The offset of slot 30's picture plus 100 bytes, so the file ends partway into that picture.
    const size_t cut = vqtest::GetLE32(whole, 33 + 8 * 30) + 100;  // inside the 31st picture
    const std::string file = Scratch("damaged.cards");
    Write(file, vqtest::Bytes(whole.begin(), whole.begin() + long(cut)));
    ASSERT_TRUE(app->OpenCardset(file));
    std::vector<int32_t> lost;
    for (int32_t slot = 0; slot < CARDGFX_SLOTS; ++slot) {
        // Offset plus size is summed in 64 bits so it cannot wrap; a slot whose picture ends after
        // the cut is lost, and HasImage must agree slot by slot.
        const uint64_t end = uint64_t(vqtest::GetLE32(whole, 33 + 8 * size_t(slot))) +
                             vqtest::GetLE32(whole, 37 + 8 * size_t(slot));
        if (end > cut) lost.push_back(slot);
        EXPECT_EQ(end <= cut, app->Cardset()->HasImage(slot)) << slot;
    }
    // Pictures lie in slot order, so everything from slot 30 to the last slot, 52, is lost: 23
    // slots, the number the warning gives.
    ASSERT_EQ(std::vector<int32_t>({30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49,
                                    50, 51, 52}),
              lost);
    ASSERT_EQ(1u, warnings.size());
    EXPECT_EQ("The cardset " + file + " is damaged: it ends at byte " + std::to_string(cut) + ", short of the " +
                  std::to_string(whole.size()) + " bytes its pictures take. 23 cards were lost and left empty: " +
                  LostCardsText(lost) + ". The rest is open; saving keeps only what was read.",
              warnings[0]);
    EXPECT_NE(std::string::npos, warnings[0].find("6 of Diamonds to Joker (slots 30-52)")) << warnings[0];
    EXPECT_EQ(1, Logged(warnings[0]));
    EXPECT_EQ(std::vector<std::string>{"Vantorel Qar - Warning"}, boxCaptions);
    // The deck view shows the partly read cardset, not the one open before.
    EXPECT_EQ(app->Cardset(), app->DeckView()->Cardset());
}

// A file that gives no cardset leaves the open one; the warning says why.
TEST_F(EditorMessagesTest, AFileThatWillNotOpenSaysWhy)
{
    TCardGraphics* before = app->Cardset();
    const vqtest::Bytes whole = Bytes(kFirstCardset);
    Write(Scratch("header.cards"), vqtest::Bytes(whole.begin(), whole.begin() + 200));
    Write(Scratch("notes.txt"), {'n', 'o', 't', 'e', 's'});
    const std::pair<std::string, std::string> cases[] = {
        {Scratch("missing.cards"), "the file does not exist"},
        {Scratch("notes.txt"), kNotACardset},
        {home.Path(), "it is a folder, not a file"},
        {Scratch("header.cards"), "it is damaged: it ends at byte 200, inside its 457-byte header"},
    };
    // The four causes, in turn: no file, a file that is not a cardset, a folder, and a file cut at
    // byte 200 inside its 457-byte header.
    for (const auto& [file, why] : cases) {
        SCOPED_TRACE(file);
        warnings.clear();
        EXPECT_FALSE(app->OpenCardset(file));
        ASSERT_EQ(1u, warnings.size());
        EXPECT_EQ("The cardset " + file + " could not be opened: " + why + ".", warnings[0]);
        EXPECT_EQ(1, Logged(warnings[0]));
        // The open cardset is the very same object, not a reloaded copy.
        EXPECT_EQ(before, app->Cardset());
    }
}

// A save or an export that fails says why and leaves nothing at the name.
TEST_F(EditorMessagesTest, ASaveThatFailsNamesTheCause)
{
    // A plain file named "plain", so "plain/x.cards" puts a file where a folder should be.
    Write(Scratch("plain"), {'x'});
    struct Case {
        const char* name;
        std::string file;
        // The errno that SetWriteFault makes writes fail with; 0 means no fault, and the first two
        // cases then fail from their paths alone.
        int fault;
        std::string why;
    } cases[] = {
        {"no such folder", Scratch("gone/x.cards"), 0, "the folder " + Scratch("gone/") + " does not exist"},
        {"a file in place of the folder", Scratch("plain/x.cards"), 0,
         "a part of the path " + Scratch("plain/") + " is not a folder"},
        {"disk full", Scratch("full.cards"), ENOSPC, "the disk is full"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        warnings.clear();
        // The save's file dialog is answered with this path.
        answer = c.file;
        plat::os::SetWriteFault(c.fault);
        app->OnCommand(EDCMD_SAVE);
        // The fault is cleared before the checks, so later writes in the test are not failed.
        plat::os::SetWriteFault(0);
        ASSERT_EQ(1u, warnings.size());
        EXPECT_EQ("The cardset could not be saved to " + c.file + ": " + c.why + ". Nothing was written there.",
                  warnings[0]);
        EXPECT_EQ(1, Logged(warnings[0]));
        EXPECT_FALSE(fs::exists(c.file));
    }
    warnings.clear();
    // A card is selected so the export has a picture to write.
    app->DeckView()->SetSelected(0);
    answer = Scratch("card.png");
    plat::os::SetWriteFault(ENOSPC);
    app->OnCommand(EDCMD_EXPORT_CARD);
    plat::os::SetWriteFault(0);
    ASSERT_EQ(1u, warnings.size());
    // The export's warning names the card picture and ends at the cause, with no "Nothing was
    // written there."
    EXPECT_EQ("The card picture could not be saved to " + answer + ": the disk is full.", warnings[0]);
    EXPECT_FALSE(fs::exists(answer));
}

}  // namespace
