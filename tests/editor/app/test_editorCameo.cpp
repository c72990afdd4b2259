// A picture dropped onto a card with "Set into the card as a cameo" ticked:
// on every cardset the editor starts with and on a deck of each foreign kind
// (whose pictures are stored at the card size, or larger, or square), the
// card is kept around the picture exactly as the cameo dialog previews it,
// and the saved file holds that card.
#include "UICarddeckview.h"
#include "clCardGraphics.h"
#include "clCardImage.h"
#include "editorfixture.h"
#include "editortestutil.h"
#include "foreigndecks.h"
#include "mgrLoaders.h"
#include "qz7guiimage.h"
#include "qz7memory.h"

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// The pixels of the card's rectangle, row by row.
std::vector<uint32_t> CardPixels(TQZTexture* t, TQZPoint size)
{
    std::vector<uint32_t> out;
    TQZTexturePixelData* px = t ? t->PixelData() : nullptr;
    if (!px || px->Lock(1) != QZRES_OK) return out;
    for (int32_t y = 0; y < size.y; ++y)
        for (int32_t x = 0; x < size.x; ++x) out.push_back(px->GetPixel(x, y));
    px->Unlock();
    return out;
}

vqdecks::Bytes Png(int32_t w, int32_t h, const std::function<uint32_t(int32_t, int32_t)>& f)
{
    auto t = editortest::MakeTexture(w, h, f);
    std::unique_ptr<TQZMemory> png;
    if (!t || t->SaveToMemory(png, QZTEXFMT_PNG) != QZRES_OK || !png) return {};
    return vqdecks::Bytes(png->Data(), png->Data() + png->Size());
}

// Colours that change across a card, so a card moved or scaled shows.
uint32_t Pattern(int32_t x, int32_t y) { return 0xFF000000u | uint32_t(x * 3 % 256) << 16 | uint32_t(y * 5 % 256) << 8 | 0x40; }

class EditorCameoTest : public editortest::EditorTest {
protected:
    std::string Write(const std::string& name, const vqdecks::Bytes& bytes)
    {
        const std::string file = (fs::path(home.Path()) / name).string();
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return file;
    }
    // A deck of each foreign kind: REKO decks keep 256 x 256 pictures, PC-RKP
    // and WizSolitaire decks pictures of the card size, a single picture
    // becomes square composed cards.
    std::vector<std::string> ForeignDecks()
    {
        vqdecks::RekoAmiga amiga;
        for (uint32_t i = 0; i < 256; ++i) amiga.paletteRgb.push_back(i * 0x010203u);
        amiga.value = [](int position, int x, int y) { return uint8_t(position + x * 2 + y); };
        vqdecks::RekoPC pc;
        pc.pixel = [](int position, int x, int y) { return uint16_t((position * 613 + x * 37 + y * 1024) & 0x7FFF); };
        vqdecks::RekoRkp rkp;
        rkp.width = 71;
        rkp.height = 96;
        const vqdecks::Bytes card = Png(71, 96, Pattern);
        for (int position = 0; position < 54; ++position) rkp.entries.push_back(card);
        std::vector<vqdecks::WizSolEntry> wiz(53, vqdecks::WizSolEntry{71, 96, card});
        return {Write("deck.amiga", vqdecks::Build(amiga)), Write("deck.reko", vqdecks::Build(pc)),
                Write("deck.rkp", vqdecks::Build(rkp)), Write("deck.wiz", vqdecks::BuildWizSol(wiz)),
                Write("deck.png", Png(300, 400, Pattern))};
    }
    TQZPoint CardSize() const { return {app->Cardset()->Width(), app->Cardset()->Height()}; }
    // Saves the open cardset and reads the slot's card back from the file.
    std::vector<uint32_t> SavedCard(int32_t slot)
    {
        answer = (fs::path(home.Path()) / "saved.cards").string();
        app->OnCommand(EDCMD_SAVE);
        std::unique_ptr<TCardGraphics> back = Loaders->LoadCardset(answer);
        if (!back) return {};
        return CardPixels(back->GetImage(slot), {back->Width(), back->Height()});
    }
    void TickCameo()
    {
        auto* cameo = dynamic_cast<TQZGUICheckbox*>(app->FindWidget("CameoCheckBox"));
        ASSERT_NE(nullptr, cameo);
        cameo->SetValue(true);
    }
};

// The cameo dialog's preview of the sample picture, with its margins and the
// shape kept or not, is what dropping that picture gives.
TEST_F(EditorCameoTest, ADroppedCameoIsThePreviewOnEveryCardsetAndDeck)
{
    std::vector<std::string> files = {kFirstCardset, "Cardsets/FourColour.cards"};
    for (const std::string& deck : ForeignDecks()) files.push_back(deck);
    const int32_t slot = 12;  // the ace of spades: every deck has it
    bool keepShape = false;
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        ASSERT_TRUE(app->OpenCardset(file));
        const TQZPoint size = CardSize();
        const std::vector<uint32_t> before = CardPixels(app->Cardset()->GetImage(slot), size);
        ASSERT_EQ(size_t(size.x) * size_t(size.y), before.size());
        app->DeckView()->SetSelected(slot);
        keepShape = !keepShape;
        std::vector<uint32_t> preview;
        int32_t frame = 0;
        app->onDialogFrame = [&](TQZGUIDialog* d) {
            if (frame++ == 0) {
                SetField(d, "DistanceX", "9");
                SetField(d, "DistanceY", "14");
                dynamic_cast<TQZGUICheckbox*>(FindByTitleDeep(d, "AspectCheckBox"))->SetValue(keepShape);
                return;
            }
            auto* image = dynamic_cast<TQZGUIImage*>(FindByTitleDeep(d, "PreviewImage"));
            ASSERT_NE(nullptr, image);
            preview = CardPixels(image->PictureTexture(), size);
            d->OKButton()->Click();
        };
        app->OnCommand(EDCMD_CAMEO);
        app->onDialogFrame = nullptr;
        ASSERT_EQ(before.size(), preview.size());

        app->OnCardFileDropped(slot, kCameoPreview);
        const std::vector<uint32_t> saved = SavedCard(slot);
        ASSERT_EQ(before.size(), saved.size());
        int32_t unlike = 0, kept = 0, framed = 0;
        for (int32_t y = 0; y < size.y; ++y)
            for (int32_t x = 0; x < size.x; ++x) {
                const size_t i = size_t(y) * size_t(size.x) + size_t(x);
                unlike += saved[i] != preview[i];
                const bool margin = x < 8 || y < 13 || x >= size.x - 8 || y >= size.y - 13;
                kept += margin && saved[i] == before[i];
                framed += (x == 8 || y == 13) && saved[i] == 0xFF000000u;
            }
        EXPECT_EQ(0, unlike) << "pixels of the saved card unlike the preview";
        const int32_t margins = size.x * size.y - (size.x - 16) * (size.y - 26);
        EXPECT_EQ(margins, kept) << "the card's own pixels kept around the frame";
        EXPECT_GT(framed, size.x) << "the black frame around the picture";
    }
    EXPECT_TRUE(warnings.empty());
}

// Pictures of any size and shape fill the inside of the frame; the card
// keeps its margins, whatever the sizes of card and picture.
TEST_F(EditorCameoTest, PicturesOfAnySizeFillTheFrameAndLeaveTheMargins)
{
    ASSERT_TRUE(app->OpenCardset(kFirstCardset));
    const TQZPoint size = CardSize();
    TickCameo();
    const TQZPoint distance = app->CameoDistance();
    const TQZRect inner{distance.x, distance.y, size.x - distance.x, size.y - distance.y};
    const uint32_t colour = 0xFF2080E0;
    const TQZPoint pictures[] = {{1, 1}, {5, 300}, {640, 480}, {size.x, size.y}, {256, 256}};
    int32_t slot = 0;
    for (TQZPoint picture : pictures) {
        SCOPED_TRACE(std::to_string(picture.x) + "x" + std::to_string(picture.y));
        const std::vector<uint32_t> before = CardPixels(app->Cardset()->GetImage(slot), size);
        ASSERT_FALSE(before.empty());
        const std::string file =
            Write("picture.png", Png(picture.x, picture.y, [colour](int32_t, int32_t) { return colour; }));
        app->OnCardFileDropped(slot, file);
        const std::vector<uint32_t> saved = SavedCard(slot);
        ASSERT_EQ(before.size(), saved.size());
        int32_t wrong = 0;
        for (int32_t y = 0; y < size.y; ++y)
            for (int32_t x = 0; x < size.x; ++x) {
                const size_t i = size_t(y) * size_t(size.x) + size_t(x);
                const bool inside = PointInRect({x, y}, inner);
                const bool onFrame = !inside && x >= inner.left - 1 && x <= inner.right && y >= inner.top - 1 &&
                                     y <= inner.bottom;
                wrong += saved[i] != (inside ? colour : onFrame ? 0xFF000000u : before[i]);
            }
        EXPECT_EQ(0, wrong) << "pixels neither picture, frame nor the card's own";
        ++slot;
    }
}

// A card stored smaller than the card size (a deck whose header claims more
// than its pictures hold) keeps what it has; the picture is set in at the
// card size all the same.
TEST_F(EditorCameoTest, ACardStoredSmallerThanTheCardSizeStillTakesTheCameo)
{
    auto card = editortest::MakeTexture(40, 60, Pattern);
    auto picture = editortest::MakeTexture(3, 3, [](int32_t, int32_t) { return 0xFF10E010u; });
    std::unique_ptr<TQZTexture> out = CameoCard({10, 10}, {71, 96}, card.get(), false, true, picture.get());
    ASSERT_NE(nullptr, out);
    EXPECT_EQ(71, out->GetWidth());
    EXPECT_EQ(96, out->GetHeight());
    EXPECT_EQ(Pattern(5, 5), editortest::PixelOf(out.get(), 5, 5)) << "the card's own corner";
    EXPECT_EQ(0xFF10E010u, editortest::PixelOf(out.get(), 60, 85)) << "the picture up to the card size";
    EXPECT_EQ(0u, editortest::PixelOf(out.get(), 65, 5)) << "beyond the stored card: clear";
    EXPECT_EQ(nullptr, CameoCard({10, 10}, {71, 96}, nullptr, false, true, picture.get()));
}

// A card stored larger than the card size (the square textures fitted
// pictures and foreign decks keep) keeps its stored size through a cameo;
// each way the larger of the stored and the card size.
TEST_F(EditorCameoTest, ACardStoredLargerThanTheCardSizeKeepsItsSize)
{
    auto picture = editortest::MakeTexture(3, 3, [](int32_t, int32_t) { return 0xFF10E010u; });
    struct Case {
        TQZPoint stored, result;
    } cases[] = {{{128, 128}, {128, 128}}, {{128, 64}, {128, 96}}, {{71, 96}, {71, 96}}, {{72, 97}, {72, 97}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.stored.x) + "x" + std::to_string(c.stored.y));
        auto card = editortest::MakeTexture(c.stored.x, c.stored.y, Pattern);
        std::unique_ptr<TQZTexture> out = CameoCard({10, 10}, {71, 96}, card.get(), false, true, picture.get());
        ASSERT_NE(nullptr, out);
        EXPECT_EQ(c.result, (TQZPoint{out->GetWidth(), out->GetHeight()}));
        EXPECT_EQ(Pattern(5, 5), editortest::PixelOf(out.get(), 5, 5));
        EXPECT_EQ(0xFF10E010u, editortest::PixelOf(out.get(), 60, 85));
    }
}

}  // namespace
