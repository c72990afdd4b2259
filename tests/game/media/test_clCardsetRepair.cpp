// The cardset the game plays with: every card it draws has a picture, taken
// from the default cardset or drawn plain when the chosen one lost it or
// will not open, and the player is told once which cardset and which cards.
#include "clCardGraphics.h"
#include "clCardsetRepair.h"
#include "coreGame.h"
#include "ioLoadReport.h"
#include "runtimefixture.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using mediatest::PixelOf;

constexpr uint32_t kChosen = 0xFF802020, kDefault = 0xFF2040A0, kPlain = 0xFFFFFFFF;

// All 53 cards in one colour.
std::vector<uint8_t> FullCardset(const std::string& title, uint32_t colour, int32_t w, int32_t h)
{
    TCardsFileContent c;
    c.width = w;
    c.height = h;
    c.title = title;
    for (auto& image : c.images) image = mediatest::PngOf(w, h, colour);
    std::vector<uint8_t> out;
    (void)BuildCardsFile(c, out);  // setup: what the test checks after it shows whether it took
    return out;
}

// The file cut in the middle of the picture of the slot, as `head -c` would.
std::vector<uint8_t> CutInside(std::vector<uint8_t> bytes, int32_t slot)
{
    const uint32_t offset = vqtest::GetLE32(bytes, size_t(33 + 8 * slot));
    bytes.resize(offset + 10);
    return bytes;
}

std::vector<int32_t> Slots(int32_t first, int32_t last)
{
    std::vector<int32_t> out;
    for (int32_t s = first; s <= last; ++s) out.push_back(s);
    return out;
}

class CardsetRepairTest : public mediatest::MediaFixture {
protected:
    // The game's cardset after choosing the file, as the preferences do.
    TCardGraphics* Choose(const std::string& name)
    {
        SetSetting("Video.Cardface", name);
        return Resources->GetCardset();
    }
    std::string Log() { return vqtest::ReadFile(runtime.Path() + "User/VantorelQar/log.txt"); }
    // Why the readers refuse or what they lost, in their own words.
    TLoadReport ReportOf(const std::string& file)
    {
        TLoadReport report;
        (void)Loaders->LoadCardset(file, &report);
        return report;
    }
};

struct ChoiceCase {
    const char* what;
    bool defaultPresent;   // Basic.cards, the default, exists whole
    bool chosenIsDefault;  // the damaged or unreadable file is Basic.cards itself
    bool unreadable;       // the chosen file is no cardset at all
    uint32_t lostColour;   // what a lost played card is drawn in
    const char* title;     // the cardset drawn
    int32_t width;         // its card width
    const char* tail;      // the notice's end
};

TEST_F(CardsetRepairTest, EveryPlayedCardIsDrawnAndThePlayerIsToldWhichCardsetLostWhich)
{
    const ChoiceCase cases[] = {
        {"a damaged cardset, the default whole", true, false, false, kDefault, "Other", 20,
         " The game draws those it plays with from the default cardset Cardsets/Basic.cards."},
        {"the default cardset damaged", true, true, false, kPlain, "Basic", 20,
         " The game draws those it plays with as plain cards with their index."},
        {"a damaged cardset, no default", false, false, false, kPlain, "Other", 20,
         " The game draws those it plays with as plain cards with their index."},
        {"a cardset that will not open, the default whole", true, false, true, kDefault, "Basic", 40,
         " The game draws the default cardset Cardsets/Basic.cards instead."},
        {"the default will not open", true, true, true, kPlain, "", CARDSET_PLAIN_SIZE.x,
         " The game draws plain cards with their index instead."},
    };
    for (const ChoiceCase& c : cases) {
        SCOPED_TRACE(c.what);
        runtime.Everything();
        const std::string chosen = c.chosenIsDefault ? "Basic.cards" : "Other.cards";
        if (!c.defaultPresent) runtime.Remove("Cardsets/Basic.cards");
        else runtime.Write("Cardsets/Basic.cards", FullCardset("Basic", kDefault, 40, 56));
        runtime.Write("Cardsets/" + chosen, c.unreadable ? std::vector<uint8_t>(600, 'x')
                                                         : CutInside(FullCardset(c.title, kChosen, 20, 30), 30));
        Start();
        const TLoadReport report = ReportOf("Cardsets/" + chosen);
        TCardGraphics* cards = Choose(chosen);
        ASSERT_NE(nullptr, cards);
        EXPECT_EQ(c.title, cards->Title);
        EXPECT_EQ(c.width, cards->Width());
        for (int32_t slot = 0; slot < CARDGFX_SLOTS; ++slot) {
            if (!IsCardInDeck(slot)) continue;
            ASSERT_TRUE(cards->HasImage(slot)) << "slot " << slot;
            // A card read from the file keeps its picture; a lost one is the stand-in.
            const bool read = !c.unreadable && slot < 30;
            const uint32_t centre = PixelOf(cards->GetImage(slot), cards->Width() / 2, cards->Height() / 2);
            EXPECT_EQ(read ? kChosen : c.lostColour, centre) << "slot " << slot;
            // Resampled to this cardset's card size: its last pixel, and nothing beyond.
            EXPECT_EQ(read ? kChosen : c.lostColour == kPlain ? 0xFF808080 : c.lostColour,
                      PixelOf(cards->GetImage(slot), cards->Width() - 1, cards->Height() - 1)) << "slot " << slot;
            EXPECT_EQ(0u, PixelOf(cards->GetImage(slot), cards->Width(), cards->Height() - 1) >> 24) << "slot " << slot;
        }
        const std::string expected =
            (c.unreadable ? UnopenedCardsetText("Cardsets/" + chosen, report.refusal)
                          : DamagedCardsetText("Cardsets/" + chosen, report, "")) + c.tail;
        if (!c.unreadable) {
            EXPECT_EQ(report.lostSlots, Slots(30, 52));
            EXPECT_NE(std::string::npos, expected.find("23 cards were lost: " + LostCardsText(Slots(30, 52)) + "."));
        }
        EXPECT_EQ(Resources->TakeNotices(), std::vector<std::string>{expected});
        EXPECT_NE(std::string::npos, Log().find("WARNING: " + expected));
        // Loaded again (its textures lost), the player is not told twice.
        Resources->Unload(RES_CARDSET, 1);
        ASSERT_NE(nullptr, Resources->GetCardset());
        EXPECT_TRUE(Resources->TakeNotices().empty());
        EXPECT_TRUE(TakeBoxes().empty()) << "a box waits for the frame loop";
        TearDown();
        SetUp();
    }
}

TEST_F(CardsetRepairTest, AWholeCardsetIsDrawnAsItIsAndCardsItNeverHeldAreFilledWithALogLineOnly)
{
    runtime.Everything();
    runtime.Write("Cardsets/Basic.cards", FullCardset("Basic", kDefault, 40, 56));
    runtime.Write("Cardsets/Whole.cards", FullCardset("Whole", kChosen, 20, 30));
    runtime.Write("Cardsets/Two.cards", mediatest::TwoCardset("Two", kChosen, 20, 30));
    Start();
    TCardGraphics* whole = Choose("Whole.cards");
    ASSERT_NE(nullptr, whole);
    for (int32_t slot = 0; slot < CARDGFX_SLOTS; ++slot)
        EXPECT_EQ(kChosen, PixelOf(whole->GetImage(slot), 10, 15)) << "slot " << slot;
    EXPECT_TRUE(Resources->TakeNotices().empty());

    // A cardset of two cards is not damaged: the rest are filled in silently.
    TCardGraphics* two = Choose("Two.cards");
    ASSERT_NE(nullptr, two);
    EXPECT_EQ(kChosen, PixelOf(two->GetImage(12), 10, 15));
    EXPECT_EQ(kChosen, PixelOf(two->GetImage(52), 10, 15));
    EXPECT_EQ(kDefault, PixelOf(two->GetImage(3), 10, 15));
    EXPECT_FALSE(two->HasImage(0)) << "the Two of Spades is never drawn";
    EXPECT_TRUE(Resources->TakeNotices().empty());
    std::vector<int32_t> filled;
    for (int32_t slot = 0; slot < 52; ++slot)
        if (IsCardInDeck(slot) && slot != 12) filled.push_back(slot);
    EXPECT_NE(std::string::npos, Log().find("The cardset Cardsets/Two.cards has no picture of " + LostCardsText(filled) +
                                            ": the game draws them from the default cardset Cardsets/Basic.cards."));
    EXPECT_TRUE(TakeBoxes().empty());
}

}  // namespace
