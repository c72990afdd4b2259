/*
 * Tests for the .cards format and what is built on it. BuildCardsFile turns a TCardsFileContent
 * into bytes, which the tests edit at fixed header offsets and then read back through
 * ParseCardsFile/DetectCardsFile, TLoaderCardset or the TLoaders registry. The layout the offsets
 * rely on is a 12-byte magic, flags at 13, text offset at 17, width at 21, height at 25 and
 * version at 29, then 53 directory entries of 8 bytes (offset, size) from byte 33, which ends the
 * header at 457. The device tests compose card textures from pictures and an index sheet. The
 * file-scope testSheet must be cleared again after SetIndexSheetSource uses it.
 */
#include "clCardGraphics.h"
#include "ioCardset.h"
#include "ioLoadReport.h"
#include "mediafixture.h"
#include "mgrLoaders.h"
#include "qz7memory.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>

namespace {

using mediatest::PngOf;
using mediatest::PixelOf;
using vqtest::Bytes;
using vqtest::PutLE32;

// kMark is the second colour passed to PngOf. The tests find it at pixel (0, 0) and the first
// colour at the far corner, which shows the picture was not flipped.
constexpr uint32_t kRed = 0xFFCC0000, kBlack = 0xFF101010, kMark = 0xFF00FF00;

// Two cards: the ace of spades (slot 12) and the joker (52).
TCardsFileContent TwoCards()
{
    // Only slots 12 and 52 get pictures, so the directory has two non-empty entries and 51 empty
    // ones.
    TCardsFileContent c;
    c.width = 20;
    c.height = 30;
    c.title = "Two";
    c.author = "Tester";
    c.comments = "Just two cards";
    c.images[12] = PngOf(20, 30, kBlack, kMark);
    c.images[52] = PngOf(20, 30, kRed);
    return c;
}

// Uses EXPECT rather than ASSERT because the helper returns a value. A refused build marks the
// test failed, and the bytes returned are empty (see the refusal test).
Bytes Build(const TCardsFileContent& c)
{
    Bytes b;
    EXPECT_TRUE(BuildCardsFile(c, b));
    return b;
}

// Returns null when the loader refuses the bytes, so callers check the pointer before use.
std::unique_ptr<TCardGraphics> LoadBytes(const Bytes& b)
{
    TQZMemory m;
    EXPECT_EQ(QZRES_OK, m.AssignBytes(b.data(), int32_t(b.size())));
    TLoaderCardset loader;
    return loader.Load(m);
}

TEST(CardsFileTest, WriterLaysOutHeaderTextsAndImagesBackToBack)
{
    TCardsFileContent c = TwoCards();
    Bytes b = Build(c);
    EXPECT_EQ(0, std::memcmp(b.data(), "Vantorel-Qar", 12));
    EXPECT_EQ(0, b[12]);
    TCardsFileInfo info;
    ASSERT_EQ(TCardsParse::Ok, ParseCardsFile(b.data(), b.size(), info));
    EXPECT_EQ(CARDS_FLAG_MARKER, info.flags);
    EXPECT_EQ(20, info.width);
    EXPECT_EQ(30, info.height);
    EXPECT_EQ("Two", info.title);
    EXPECT_EQ("Tester", info.author);
    EXPECT_EQ("Just two cards", info.comments);
    // Each text is a 4-byte length followed by its characters: 457 + 3 × 4 + 3 ("Two") + 6
    // ("Tester") + 14 ("Just two cards") = 492.
    const uint32_t textEnd = 457 + 12 + 3 + 6 + 14;
    // Absent slots before the first picture point at the end of the texts.
    EXPECT_EQ(textEnd, info.images[0].offset);
    EXPECT_EQ(0u, info.images[0].size);
    EXPECT_EQ(textEnd, info.images[12].offset);
    EXPECT_EQ(uint32_t(c.images[12].size()), info.images[12].size);
    // Pictures are written back to back in slot order. An absent slot after a picture points at
    // the end of the previous picture, so slots 13 to 52 share one offset.
    EXPECT_EQ(textEnd + info.images[12].size, info.images[13].offset);
    EXPECT_EQ(info.images[13].offset, info.images[52].offset);
    EXPECT_EQ(b.size(), size_t(info.images[52].offset + info.images[52].size));
    EXPECT_EQ(0, info.badEntries);
    EXPECT_FALSE(info.textCut);
}

TEST(CardsFileTest, WriterRefusesSizesTheReaderWouldRefuse)
{
    // The accepted range for both sides is 1 to 4096. Zero, negative and 4097 are each tried on
    // one side only.
    for (auto [w, h] : {std::pair{0, 30}, {20, 0}, {-5, 30}, {4097, 30}, {20, 4097}}) {
        TCardsFileContent c = TwoCards();
        c.width = w;
        c.height = h;
        // The buffer starts non-empty so the test can show that a refusal clears it rather than
        // leaving old bytes.
        Bytes b{1, 2, 3};
        EXPECT_FALSE(BuildCardsFile(c, b)) << w << " x " << h;
        EXPECT_TRUE(b.empty());
    }
}

TEST(CardsFileTest, BothFlagsRoundTripThroughTheFile)
{
    for (bool alignLeft : {false, true})
        for (bool optionB : {false, true}) {
            TCardsFileContent c = TwoCards();
            c.alignLeft = alignLeft;
            c.optionB = optionB;
            Bytes b = Build(c);
            TCardsFileInfo info;
            ASSERT_EQ(TCardsParse::Ok, ParseCardsFile(b.data(), b.size(), info));
            // Left alignment is stored inverted, as a NOT_ALIGN_LEFT bit. A file with that bit
            // clear therefore reads as left-aligned.
            EXPECT_EQ(!alignLeft, HasFlags(info.flags, CARDS_FLAG_NOT_ALIGN_LEFT));
            EXPECT_EQ(optionB, HasFlags(info.flags, CARDS_FLAG_OPTION_B));
            // The writer leaves OWN_INDICES clear whatever the content says. The own-indices test
            // sets that bit by hand after building.
            EXPECT_FALSE(HasFlags(info.flags, CARDS_FLAG_OWN_INDICES));
        }
}

// A valid file changed by one edit, and what reading it must give.
struct HostileCase {
    const char* name;
    std::function<void(Bytes&)> edit;
    TCardsParse result;
};

TEST(CardsFileTest, HostileHeadersAreRefusedOrReadSafely)
{
    // Version, marker, magic and a header one byte short of 457 give NotCards. Sizes outside 1 to
    // 4096 give BadSize, so the file is still known as a cardset. Width 4096 and byte 12 are the
    // accepted edges.
    const HostileCase cases[] = {
        {"version 2", [](Bytes& b) { PutLE32(b, 29, 2); }, TCardsParse::NotCards},
        {"no format marker", [](Bytes& b) { PutLE32(b, 13, 0x2); }, TCardsParse::NotCards},
        {"wrong magic", [](Bytes& b) { b[0] = 'v'; }, TCardsParse::NotCards},
        {"cut inside the header", [](Bytes& b) { b.resize(456); }, TCardsParse::NotCards},
        {"width 0", [](Bytes& b) { PutLE32(b, 21, 0); }, TCardsParse::BadSize},
        {"height 0", [](Bytes& b) { PutLE32(b, 25, 0); }, TCardsParse::BadSize},
        {"width 4097", [](Bytes& b) { PutLE32(b, 21, 4097); }, TCardsParse::BadSize},
        {"negative height", [](Bytes& b) { PutLE32(b, 25, uint32_t(-96)); }, TCardsParse::BadSize},
        {"huge width", [](Bytes& b) { PutLE32(b, 21, 0x7FFFFFFF); }, TCardsParse::BadSize},
        {"width 4096 is the largest", [](Bytes& b) { PutLE32(b, 21, 4096); }, TCardsParse::Ok},
        {"byte 12 is not checked", [](Bytes& b) { b[12] = 0x7F; }, TCardsParse::Ok},
    };
    const Bytes good = Build(TwoCards());
    for (const HostileCase& c : cases) {
        Bytes b = good;
        c.edit(b);
        TCardsFileInfo info;
        EXPECT_EQ(c.result, ParseCardsFile(b.data(), b.size(), info)) << c.name;
        // DetectCardsFile answers true for BadSize as well. This lets the registry pick the cards
        // reader and report the exact size problem instead of an unknown format.
        EXPECT_EQ(c.result != TCardsParse::NotCards, DetectCardsFile(b.data(), b.size())) << c.name;
    }
}

TEST(CardsFileTest, DirectoryEntriesPastTheFileBecomeEmptySlots)
{
    const Bytes good = Build(TwoCards());
    // The ace's directory entry: 33 + 8 × 12 = 129, offset first, size at 133.
    const size_t ace = 33 + 8 * 12;
    const HostileCase cases[] = {
        {"offset past the end", [&](Bytes& b) { PutLE32(b, ace, uint32_t(b.size()) + 1); }, TCardsParse::Ok},
        {"size past the end", [&](Bytes& b) { PutLE32(b, ace + 4, uint32_t(b.size())); }, TCardsParse::Ok},
        {"offset and size wrap 32 bits", [&](Bytes& b) {
             // 0xFFFFFFF0 + 0x20 wraps to 0x10 in 32 bits, which lies inside the file. The parser
             // must still treat the entry as past the end.
             PutLE32(b, ace, 0xFFFFFFF0u);
             PutLE32(b, ace + 4, 0x20);
         }, TCardsParse::Ok},
        {"largest size", [&](Bytes& b) { PutLE32(b, ace + 4, 0xFFFFFFFFu); }, TCardsParse::Ok},
    };
    for (const HostileCase& c : cases) {
        Bytes b = good;
        c.edit(b);
        TCardsFileInfo info;
        // A bad entry empties only its own slot and is counted in badEntries. The joker and the
        // texts are read as usual.
        ASSERT_EQ(TCardsParse::Ok, ParseCardsFile(b.data(), b.size(), info)) << c.name;
        EXPECT_EQ(0u, info.images[12].size) << c.name;
        EXPECT_EQ(1, info.badEntries) << c.name;
        EXPECT_NE(0u, info.images[52].size) << c.name;
        EXPECT_EQ("Two", info.title) << c.name;
    }
}

TEST(CardsFileTest, TextsThatRunPastTheEndAreEmptyAndThePicturesStillCount)
{
    const Bytes good = Build(TwoCards());
    // Title length sits at 457 and author length at 457 + 4 + 3 = 464. A text that runs past the
    // end empties itself and every text after it. Texts before it keep their value.
    struct TextCase {
        const char* name;
        std::function<void(Bytes&)> edit;
        const char* title;
        const char* author;
    } cases[] = {
        {"text offset past the end", [](Bytes& b) { PutLE32(b, 17, uint32_t(b.size())); }, "", ""},
        {"text offset wraps", [](Bytes& b) { PutLE32(b, 17, 0xFFFFFFFEu); }, "", ""},
        {"title longer than the file", [](Bytes& b) { PutLE32(b, 457, 0xFFFFFFF0u); }, "", ""},
        {"author longer than the file", [](Bytes& b) { PutLE32(b, 457 + 7, uint32_t(b.size())); }, "Two", ""},
    };
    for (const TextCase& c : cases) {
        Bytes b = good;
        c.edit(b);
        TCardsFileInfo info;
        ASSERT_EQ(TCardsParse::Ok, ParseCardsFile(b.data(), b.size(), info)) << c.name;
        EXPECT_TRUE(info.textCut) << c.name;
        EXPECT_EQ(c.title, info.title) << c.name;
        EXPECT_EQ(c.author, info.author) << c.name;
        EXPECT_EQ("", info.comments) << c.name;
        // A cut text sets textCut but adds nothing to badEntries, so picture damage and text
        // damage stay separate counts.
        EXPECT_EQ(0, info.badEntries) << c.name;
    }
}

// The comments are the last bytes of a cardset without pictures. A length
// that claims one to four bytes more than the file holds cuts the text; the
// bytes past the end (there in memory, not in the file) are never read.
TEST(CardsFileTest, AClaimOfAFewBytesMoreThanRemainIsCutNotOverRead)
{
    // Without pictures the comments are the last bytes: 474 + 4 + 14 = 492 = fileSize.
    TCardsFileContent content = TwoCards();
    content.images = {};
    Bytes b = Build(content);
    const size_t fileSize = b.size();
    const size_t commentsAt = 457 + 4 + 3 + 4 + 6;  // past "Two" and "Tester"
    ASSERT_EQ(fileSize, commentsAt + 4 + content.comments.size());
    b.insert(b.end(), 8, 'X');  // memory beyond the file
    // extra 0 is the exact length and must read in full. 1 to 4 claim bytes that exist only in the
    // padding after fileSize.
    for (uint32_t extra = 0; extra <= 4; ++extra) {
        PutLE32(b, commentsAt, uint32_t(content.comments.size()) + extra);
        TCardsFileInfo info;
        ASSERT_EQ(TCardsParse::Ok, ParseCardsFile(b.data(), fileSize, info)) << extra;
        EXPECT_EQ(extra != 0, info.textCut) << extra;
        EXPECT_EQ(extra == 0 ? content.comments : "", info.comments) << extra;
        EXPECT_EQ("Tester", info.author) << extra;
    }
}

class CardsLoadTest : public mediatest::DeviceFixture {};

TEST_F(CardsLoadTest, WriterThenReaderGivesTheSameCardset)
{
    auto cs = LoadBytes(Build(TwoCards()));
    ASSERT_NE(nullptr, cs);
    EXPECT_EQ(20, cs->Width());
    EXPECT_EQ(30, cs->Height());
    // Aspect is height over width: 30 / 20 = 1.5.
    EXPECT_FLOAT_EQ(1.5f, cs->Aspect());
    EXPECT_EQ("Two", cs->Title);
    EXPECT_EQ("Tester", cs->Author);
    EXPECT_EQ("Just two cards", cs->Comments);
    // TwoCards never sets alignLeft, yet the loaded cardset aligns left, so the content's default
    // writes the flag clear.
    EXPECT_TRUE(cs->AlignLeft);
    EXPECT_FALSE(cs->OptionB);
    for (int32_t i = 0; i < CARDGFX_SLOTS; ++i) EXPECT_EQ(i == 12 || i == 52, cs->HasImage(i)) << i;
    EXPECT_EQ(kMark, PixelOf(cs->GetImage(12), 0, 0));
    EXPECT_EQ(kBlack, PixelOf(cs->GetImage(12), 19, 29));
    EXPECT_EQ(kRed, PixelOf(cs->GetImage(52), 5, 5));

    // And written again from the loaded cardset, it reads back the same.
    std::unique_ptr<TQZMemory> again = WriteCardsetFile(*cs, false);
    ASSERT_NE(nullptr, again);
    TLoaderCardset loader;
    auto cs2 = loader.Load(*again);
    ASSERT_NE(nullptr, cs2);
    EXPECT_EQ("Just two cards", cs2->Comments);
    EXPECT_EQ(kMark, PixelOf(cs2->GetImage(12), 0, 0));
    EXPECT_EQ(kRed, PixelOf(cs2->GetImage(52), 5, 5));
}

TEST_F(CardsLoadTest, HeaderOnlyFileLoadsWithNoPictures)
{
    // Hand-built header: all 53 directory entries stay zero and the text offset equals the file
    // size, so there are no pictures and empty texts. Version 3 is the version the parser accepts.
    Bytes b(457, 0);
    std::memcpy(b.data(), "Vantorel-Qar", 12);
    PutLE32(b, 13, CARDS_FLAG_MARKER | CARDS_FLAG_OPTION_B);
    PutLE32(b, 17, 457);
    PutLE32(b, 21, 71);
    PutLE32(b, 25, 96);
    PutLE32(b, 29, 3);
    auto cs = LoadBytes(b);
    ASSERT_NE(nullptr, cs);
    EXPECT_EQ(71, cs->Width());
    EXPECT_EQ(96, cs->Height());
    EXPECT_TRUE(cs->OptionB);
    EXPECT_EQ("", cs->Title);
    for (int32_t i = 0; i < CARDGFX_SLOTS; ++i) EXPECT_FALSE(cs->HasImage(i));
}

TEST_F(CardsLoadTest, RefusedSizesGiveNoCardset)
{
    // 0xFFFFFFFF is -1 as a signed width, and 0x7FFFFFFF is the largest positive. All are refused.
    for (uint32_t w : {0u, 4097u, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
        Bytes b = Build(TwoCards());
        PutLE32(b, 21, w);
        EXPECT_EQ(nullptr, LoadBytes(b)) << w;
    }
}

TEST_F(CardsLoadTest, APictureThatDoesNotDecodeLeavesOnlyItsSlotEmpty)
{
    TCardsFileContent c = TwoCards();
    // Twelve bytes that are no image. The directory entry is valid, so only decoding fails.
    c.images[12] = {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'};
    auto cs = LoadBytes(Build(c));
    ASSERT_NE(nullptr, cs);
    EXPECT_FALSE(cs->HasImage(12));
    EXPECT_EQ(nullptr, cs->GetImage(12));
    EXPECT_TRUE(cs->HasImage(52));
}

// A file cut short keeps the pictures that end before the cut; the report
// names the slots whose pictures ran past it and the byte where it ends. A
// cut inside the header leaves no cardset, and the refusal says so.
TEST_F(CardsLoadTest, ACutShortFileReportsTheSlotsItLost)
{
    TLoaders loaders;
    loaders.Initialize();
    TCardsFileContent c = TwoCards();
    // Slots 0, 12, 30 and 52 hold pictures laid out in that order. Each cut below therefore loses
    // a suffix of them.
    c.images[0] = PngOf(20, 30, kRed);
    c.images[30] = PngOf(20, 30, kMark);
    const Bytes whole = Build(c);
    // Reads a slot's picture offset from the directory of the whole file.
    auto at = [&](int slot) { return size_t(vqtest::GetLE32(whole, 33 + 8 * size_t(slot))); };
    struct Case {
        const char* name;
        size_t size;
        std::vector<int32_t> lost;
    } cases[] = {
        {"whole", whole.size(), {}},
        {"one byte short", whole.size() - 1, {52}},
        {"inside the third picture", at(30) + 5, {30, 52}},
        {"right after the second picture", at(30), {30, 52}},
        {"inside the texts", 470, {0, 12, 30, 52}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TQZMemory m;
        ASSERT_EQ(QZRES_OK, m.AssignBytes(whole.data(), int32_t(k.size)));
        TLoadReport report;
        auto cs = loaders.LoadCardsetFromMemory(m, &report);
        ASSERT_NE(nullptr, cs);
        EXPECT_EQ(k.lost, report.lostSlots);
        for (int32_t slot : {0, 12, 30, 52})
            EXPECT_EQ(std::find(k.lost.begin(), k.lost.end(), slot) == k.lost.end(), cs->HasImage(slot)) << slot;
        // Damaged() is true exactly when slots were lost. The damage text then names the byte
        // where the cut file ends.
        EXPECT_EQ(!k.lost.empty(), report.Damaged());
        if (!k.lost.empty()) {
            EXPECT_NE(std::string::npos, report.DamageText().find("ends at byte " + std::to_string(k.size)))
                << report.DamageText();
        }
    }
    TQZMemory header;
    // A cut at 300 is inside the 457-byte header. No cardset is returned and the refusal, not
    // lostSlots, carries the reason.
    ASSERT_EQ(QZRES_OK, header.AssignBytes(whole.data(), 300));
    TLoadReport report;
    EXPECT_EQ(nullptr, loaders.LoadCardsetFromMemory(header, &report));
    EXPECT_NE(std::string::npos, report.refusal.find("damaged: it ends at byte 300, inside its 457-byte header"))
        << report.refusal;

    // A picture whose bytes are there but do not decode is lost alone.
    c.images[12] = {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'};
    const Bytes bad = Build(c);
    TQZMemory m;
    ASSERT_EQ(QZRES_OK, m.AssignBytes(bad.data(), int32_t(bad.size())));
    TLoadReport undecoded;
    // Undecodable bytes are lost on their own. The damage text names the slot rather than an end
    // byte.
    ASSERT_NE(nullptr, loaders.LoadCardsetFromMemory(m, &undecoded));
    EXPECT_EQ(std::vector<int32_t>{12}, undecoded.lostSlots);
    EXPECT_NE(std::string::npos, undecoded.DamageText().find("slot 12")) << undecoded.DamageText();
}

// Why a file gave no cardset, in the words a person reads.
TEST_F(CardsLoadTest, TheRegistrySaysWhyAFileGaveNoCardset)
{
    vqtest::TempDir dir;
    TLoaders loaders;
    loaders.Initialize();
    Bytes badSize = Build(TwoCards());
    PutLE32(badSize, 21, 0);
    Bytes otherVersion = Build(TwoCards());
    PutLE32(otherVersion, 29, 2);
    vqtest::WriteFile(dir.File("junk.cards"), std::string(600, 'x'));
    vqtest::WriteFile(dir.File("empty.cards"), "");
    vqtest::WriteFile(dir.File("size.cards"), std::string(badSize.begin(), badSize.end()));
    vqtest::WriteFile(dir.File("version.cards"), std::string(otherVersion.begin(), otherVersion.end()));
    // Each refusal is a phrase naming the cause. The file that is no cardset at all is compared
    // with kNotACardset rather than a literal.
    const std::pair<std::string, std::string> cases[] = {
        {dir.File("missing.cards"), "the file does not exist"},
        {dir.Path(), "it is a folder, not a file"},
        {dir.File("empty.cards"), "the file is empty"},
        {dir.File("junk.cards"), kNotACardset},
        {dir.File("size.cards"), "it is damaged: its card size (at byte 21, 0 x 30) is outside 1 to 4096"},
        {dir.File("version.cards"), "it is a .cards file of a version this program does not read (version 2)"},
    };
    for (const auto& [file, why] : cases) {
        TLoadReport report;
        EXPECT_EQ(nullptr, loaders.LoadCardset(file, &report)) << file;
        EXPECT_EQ(why, report.refusal) << file;
    }
}

TEST_F(CardsLoadTest, DeckOnlyWritesTheDeckAndTheJoker)
{
    TCardsFileContent c;
    c.width = 8;
    c.height = 8;
    // Every slot gets a picture, so any empty slot in the output comes from the deck-only filter
    // alone.
    for (auto& image : c.images) image = PngOf(8, 8, kBlack);
    auto cs = LoadBytes(Build(c));
    ASSERT_NE(nullptr, cs);
    std::unique_ptr<TQZMemory> deck = WriteCardsetFile(*cs, true);
    ASSERT_NE(nullptr, deck);
    TCardsFileInfo info;
    ASSERT_EQ(TCardsParse::Ok, ParseCardsFile(deck->Data(), size_t(deck->Size()), info));
    int written = 0;
    for (int32_t i = 0; i < 53; ++i) {
        // Spades and clubs start at the 5, diamonds and hearts at the 4.
        bool inDeck = i == 52 || i % 13 >= (i / 13 < 2 ? 3 : 2);
        EXPECT_EQ(inDeck, info.images[size_t(i)].size != 0) << i;
        written += info.images[size_t(i)].size != 0;
    }
    EXPECT_EQ(43, written);
}

TEST(ComposeTest, TextureSideDoublesFrom128AndStopsAtTheLargestCard)
{
    // The side is the smallest power of two from 128 up that covers the larger side. 129 gives 256
    // and 700 gives 1024, with 4096 the largest. Sizes outside 1 to 4096 give 0.
    const std::pair<TQZPoint, int32_t> cases[] = {
        {{71, 96}, 128},    {{128, 128}, 128}, {{129, 20}, 256},        {{20, 700}, 1024},
        {{4096, 1}, 4096},  {{4097, 10}, 0},   {{0, 10}, 0},            {{10, -1}, 0},
        {{0x7FFFFFFF, 96}, 0}, {{96, INT32_MIN}, 0},
    };
    for (auto [size, side] : cases) EXPECT_EQ(side, ComposedTextureSide(size)) << size.x << " x " << size.y;
}

TEST(ComposeTest, IndexCellsFollowRankAndSuitWithTheOtherColoursForClubsAndDiamonds)
{
    // Cells are 26 wide and 46 tall, with x at rank × 26, so the ace is at 312. With false, clubs
    // sit at y 4 × 46 and diamonds at 5 × 46. true moves clubs to y 46. The joker cell is 26 × 94
    // at x 336.
    EXPECT_EQ((TQZRect{0, 0, 26, 46}), IndexCellOf(0, false));             // 2 of spades
    EXPECT_EQ((TQZRect{312, 0, 338, 46}), IndexCellOf(12, false));         // ace of spades
    EXPECT_EQ((TQZRect{312, 0, 338, 46}), IndexCellOf(12, true));
    EXPECT_EQ((TQZRect{26, 4 * 46, 52, 5 * 46}), IndexCellOf(13 + 1, false));  // 3 of clubs, row 5
    EXPECT_EQ((TQZRect{26, 46, 52, 92}), IndexCellOf(13 + 1, true));
    EXPECT_EQ((TQZRect{0, 5 * 46, 26, 6 * 46}), IndexCellOf(26, false));   // 2 of diamonds, row 6
    EXPECT_EQ((TQZRect{0, 3 * 46, 26, 4 * 46}), IndexCellOf(39, false));   // hearts keep their row
    EXPECT_EQ((TQZRect{336, 0, 362, 94}), IndexCellOf(52, false));
}

class ComposeDeviceTest : public mediatest::DeviceFixture {
protected:
    // A sheet whose every cell is opaque blue and whose backing is opaque white.
    std::unique_ptr<TQZTexture> Sheet()
    {
        // 0xFF0000FF is opaque blue in ARGB. The white block covers x 362 to 387 and y 0 to 45.
        plat::imaging::Image img;
        (void)img.Allocate(400, 280, 0xFF0000FF);  // setup: what the test checks after it shows whether it took
        for (int32_t y = 0; y < 46; ++y)
            for (int32_t x = 362; x < 388; ++x) img.SetPixel(x, y, 0xFFFFFFFF);
        std::vector<uint8_t> png;
        // Setup: what the test checks after it shows whether it took.
        (void)plat::imaging::EncodeImage(img, plat::imaging::EncodeFormat::Png, png);
        return TQZTexture::CreateFromMemory(png.data(), int32_t(png.size()), 0);
    }
};

// The sheet is blended onto the card: an opaque source may lose a step of
// its colour to the blend's rounding.
::testing::AssertionResult IsBlue(uint32_t argb)
{
    // Accepts alpha and blue at 0xFE or above, with red and green exactly zero.
    if ((argb & 0xFFFFFF00u) == 0xFF000000u && (argb & 0xFF) >= 0xFE) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << std::hex << argb << " is not opaque blue";
}

TEST_F(ComposeDeviceTest, TallJokerCellGoesInTheTopCornersOfAShortCard)
{
    auto sheet = Sheet();
    ASSERT_NE(nullptr, sheet);
    Bytes png = PngOf(80, 130, kRed);
    auto picture = TQZTexture::CreateFromMemory(png.data(), int32_t(png.size()), 0);
    ASSERT_NE(nullptr, picture);
    // The picture is already card-sized (80 × 130), so the colour beyond the corners stays red.
    auto card = ComposeCardImage(52, picture.get(), false, {80, 130}, sheet.get());
    ASSERT_NE(nullptr, card);
    EXPECT_TRUE(IsBlue(PixelOf(card.get(), 1, 1)));         // top left
    EXPECT_TRUE(IsBlue(PixelOf(card.get(), 78, 1)));        // top right
    EXPECT_EQ(kRed, PixelOf(card.get(), 1, 128));              // no bottom corners: 130 / 2 < 94
    EXPECT_EQ(kRed, PixelOf(card.get(), 40, 110));
    // A card tall enough gets all four.
    auto tall = ComposeCardImage(0, picture.get(), false, {80, 130}, sheet.get());
    ASSERT_NE(nullptr, tall);
    EXPECT_TRUE(IsBlue(PixelOf(tall.get(), 1, 128)));
    EXPECT_TRUE(IsBlue(PixelOf(tall.get(), 78, 128)));
    EXPECT_EQ(kRed, PixelOf(tall.get(), 40, 65));
}

// SetIndexSheetSource takes a function, so the sheet reaches it through this pointer. Both are
// reset to null before the first ASSERT after loading, because an ASSERT returns early and would
// leave the source pointing at a freed sheet.
TQZTexture* testSheet = nullptr;
TQZTexture* TestSheet() { return testSheet; }

// A file that asks for the game's indices holds pictures made for 256-pixel
// card textures (the card at the top left): composed at 256 x 256 such a
// picture keeps its pixels where they were and gets the indices in the
// corners of that square; a picture of another size is stretched over it.
TEST_F(ComposeDeviceTest, OwnIndicesComposeOnTheGamesSquareOf256)
{
    auto sheet = Sheet();
    ASSERT_NE(nullptr, sheet);
    testSheet = sheet.get();
    SetIndexSheetSource(&TestSheet);
    // The picture's columns 0 to 191 are red, with column 191 marked. Columns 192 to 255 stay
    // transparent, matching a 192-wide card drawn at the top left of a 256 square.
    plat::imaging::Image img;
    (void)img.Allocate(256, 256, 0);  // setup: what the test checks after it shows whether it took
    for (int32_t y = 0; y < 256; ++y)
        for (int32_t x = 0; x < 192; ++x) img.SetPixel(x, y, x == 191 ? kMark : kRed);
    TCardsFileContent c;
    c.width = 192;
    c.height = 256;
    // Setup: what the test checks after it shows whether it took.
    (void)plat::imaging::EncodeImage(img, plat::imaging::EncodeFormat::Png, c.images[0]);
    c.images[52] = PngOf(30, 65, kRed);
    Bytes b = Build(c);
    // Flags are rewritten to marker plus OWN_INDICES, because the writer never sets that bit.
    PutLE32(b, 13, CARDS_FLAG_MARKER | CARDS_FLAG_OWN_INDICES);
    auto cs = LoadBytes(b);
    SetIndexSheetSource(nullptr);
    testSheet = nullptr;
    ASSERT_NE(nullptr, cs);
    EXPECT_EQ(192, cs->Width());
    TQZTexture* card = cs->GetImage(0);
    ASSERT_NE(nullptr, card);
    EXPECT_EQ(256, card->GetWidth());
    EXPECT_EQ(256, card->GetHeight());
    EXPECT_EQ(kMark, PixelOf(card, 191, 128)) << "the card's last column stays where it was";
    EXPECT_EQ(kRed, PixelOf(card, 100, 128));
    EXPECT_TRUE(IsBlue(PixelOf(card, 1, 1)));      // top left
    // The bottom cell starts at 256 - 46 = 210, so y 254 is blue and y 209 just above it is still
    // red.
    EXPECT_TRUE(IsBlue(PixelOf(card, 1, 254)));    // bottom left, at 256 - 46
    EXPECT_EQ(kRed, PixelOf(card, 1, 209));
    EXPECT_TRUE(IsBlue(PixelOf(card, 254, 1)));    // the right-hand pair lies beyond a 192-pixel card
    TQZTexture* joker = cs->GetImage(52);
    ASSERT_NE(nullptr, joker);
    EXPECT_EQ(256, joker->GetWidth());
    EXPECT_EQ(kRed, PixelOf(joker, 128, 200)) << "a smaller picture covers the square";
}

TEST_F(ComposeDeviceTest, WithoutASheetThePictureIsComposedAlone)
{
    Bytes png = PngOf(10, 10, kRed);
    auto picture = TQZTexture::CreateFromMemory(png.data(), int32_t(png.size()), 0);
    ASSERT_NE(nullptr, picture);
    // Without a sheet the 10 × 10 picture is stretched over the 30 × 40 card inside a 128 texture.
    // The texture is transparent beyond the card.
    auto card = ComposeCardImage(5, picture.get(), false, {30, 40}, nullptr);
    ASSERT_NE(nullptr, card);
    EXPECT_EQ(128, card->GetWidth());
    EXPECT_EQ(kRed, PixelOf(card.get(), 0, 0));
    EXPECT_EQ(kRed, PixelOf(card.get(), 29, 39));
    EXPECT_EQ(0u, PixelOf(card.get(), 30, 39));
    // A width whose texture side is 0 yields no card.
    EXPECT_EQ(nullptr, ComposeCardImage(5, picture.get(), false, {0x7FFFFFFF, 40}, nullptr));
}

TEST_F(CardsLoadTest, RegistryFindsTheReaderAndRefusesWhatNoneKnows)
{
    vqtest::TempDir dir;
    TLoaders loaders;
    loaders.Initialize();
    Bytes good = Build(TwoCards());
    vqtest::WriteFile(dir.File("Two.cards"), std::string(good.begin(), good.end()));
    vqtest::WriteFile(dir.File("Junk.cards"), std::string(600, 'x'));
    TQZMemory m;
    ASSERT_EQ(QZRES_OK, m.AssignBytes(good.data(), int32_t(good.size())));
    // FindLoader gives 1 for a .cards file and 0 when no reader recognises the bytes.
    EXPECT_EQ(1, loaders.FindLoader(m));
    EXPECT_NE(nullptr, loaders.LoadCardset(dir.File("Two.cards")));
    EXPECT_NE(nullptr, loaders.LoadCardset(dir.Path() + "two.CARDS")) << "names match without case";
    ASSERT_EQ(QZRES_OK, m.AssignString(std::string(600, 'x')));
    EXPECT_EQ(0, loaders.FindLoader(m));
    EXPECT_EQ(nullptr, loaders.LoadCardset(dir.File("Junk.cards")));
    EXPECT_EQ(nullptr, loaders.LoadCardset(dir.File("Missing.cards")));
}

// The lost cards named as the warning names them: runs of neighbouring slots
// as a range, every other slot on its own.
TEST(LostCardsTextTest, RunsOfNeighboursAreRangesAndTheRestStandAlone)
{
    struct Case {
        std::vector<int32_t> slots;
        const char* text;
    } cases[] = {
        {{}, ""},
        {{0}, "2 of Spades (slot 0)"},
        {{3, 7}, "5 of Spades (slot 3), 9 of Spades (slot 7)"},
        {{3, 4}, "5 of Spades to 6 of Spades (slots 3-4)"},
        {{3, 5, 6, 7, 52}, "5 of Spades (slot 3), 7 of Spades to 9 of Spades (slots 5-7), Joker (slot 52)"},
        {{51, 52}, "Ace of Hearts to Joker (slots 51-52)"},
    };
    // Slots map to rank then suit in steps of 13, with 52 the joker. Consecutive slots merge into
    // "first to last (slots a-b)".
    for (const Case& c : cases) EXPECT_EQ(c.text, LostCardsText(c.slots));
}

}  // namespace
