// The card-table widgets drawn on the generated assets on the headless
// device: a hand with a card that may not be played, the other seats, the
// trick, a card in flight and the bidding panel. With VQ_TABLE_FRAMES set
// to a folder the frames are written there as PNG files to look at.
#include "UIAnim.h"
#include "UIAnimCardMove.h"
#include "UIBidButton.h"
#include "UIBidding.h"
#include "UIButton.h"
#include "UICardset.h"
#include "UIContinueBar.h"
#include "UILobbyPlayer.h"
#include "UIPrompt.h"
#include "UITheme.h"

#include "clVideoDraw.h"
#include "contrast.h"
#include "sgCapture.h"
#include "mgrAudio.h"
#include "mgrLoaders.h"
#include "mgrResources.h"
#include "mgrVideo.h"
#include "osWindow.h"
#include "qz7direct3d.h"
#include "qz7texture.h"
#include "qz7video.h"
#include "qz7videochoice.h"
#include "tablefixture.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

namespace {

class LookTest : public tabletest::TableFixture {
public:
    void SetUp() override
    {
        TableFixture::SetUp();
        std::filesystem::current_path(VQ_RUNTIME_DIR);
        plat::os::SelectWindowBackEnd(plat::os::WindowBackEnd::Headless);
        FrameworkStart("Vantorel Qar");
        ResetManagerRegistry();
        RegisterSettingsManager();
        RegisterLoadersManager();
        RegisterAudioManager();
        RegisterResourcesManager();
        RegisterVideoManager();
        CreateManagers();
        ASSERT_NE(nullptr, Video);
        const TQZRect client = Video->ClientRect();
        root->SetRect(client);
        cards = Video->CardSize();
    }
    void TearDown() override
    {
        root.reset();
        ResetManagerRegistry();
        FrameworkStop();
        plat::os::ResetWindowSystem();
        plat::os::SelectWindowBackEnd(plat::os::WindowBackEnd::Automatic);
        std::filesystem::current_path(old);
        TableFixture::TearDown();
    }

    void Frame(const std::string& name)
    {
        TQZVideo* video = GetVideo();
        ASSERT_EQ(QZRES_OK, video->BeginFrame());
        video->Clear(0xFF000000);
        Video->Draw()->DrawBackdrop(0xFFFFFFFF, root->GetRect());
        root->DrawTree();
        ASSERT_EQ(QZRES_OK, video->EndFrame());
        if (const char* folder = std::getenv("VQ_TABLE_FRAMES")) Save(std::string(folder) + "/" + name + ".png");
    }
    static uint32_t Pixel(int32_t x, int32_t y)
    {
        std::shared_ptr<plat::softgpu::Surface> back;
        Direct3DDevice()->Device()->GetBackBuffer(0, 0, back);
        return back->PixelAt(x, y);
    }
    // Mean brightness (0..255) of a rectangle of the frame.
    static double Brightness(const TQZRect& r)
    {
        double sum = 0;
        int32_t n = 0;
        for (int32_t y = r.top; y < r.bottom; ++y)
            for (int32_t x = r.left; x < r.right; ++x, ++n) {
                const uint32_t p = Pixel(x, y);
                sum += ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF);
            }
        return n ? sum / n / 3 : 0;
    }
    static void Save(const std::string& path)
    {
        std::shared_ptr<plat::softgpu::Surface> back;
        Direct3DDevice()->Device()->GetBackBuffer(0, 0, back);
        (void)plat::softgpu::WritePng(*back, path);  // a look, not a check
    }

    // Ten cards a seat dealt round from the deck in order, hearts trumps;
    // seat 4 leads its first club; false when it has none.
    bool ClubLed()
    {
        TCardset deck;
        deck.FillDeck();
        TCardset hands[4];
        for (int32_t i = 1; i <= 40; ++i) hands[(i - 1) % 4].Add(deck.Get(i));
        StartPlay(4, {SUIT_HEARTS, 6}, {hands[0], hands[1], hands[2], hands[3]});
        TCard lead = 0;
        for (int32_t i = 1; i <= S().HandOf(4).Count() && lead == 0; ++i)
            if (CardSuit(S().HandOf(4).Get(i)) == SUIT_CLUBS) lead = S().HandOf(4).Get(i);
        if (lead == 0) return false;
        Play(4, lead);
        S().FinishMoves();
        return true;
    }

    TUICardset* Hand(TSeat seat, const TQZRect& rect, int32_t layout)
    {
        auto* set = NewWindow<TUICardset>(rect, root.get(), layout, &S().HandOf(seat));
        set->seat = seat;
        set->faceUp = set->interactive = seat == 1;
        set->Animate(16);
        return set;
    }

    vqtest::TempDir home;
    vqtest::ScopedEnv env{"VANTOREL_DATA_HOME", home.Path()};
    vqtest::ScopedEnv audio{"SDL_AUDIODRIVER", "dummy"};
    std::filesystem::path old = std::filesystem::current_path();
    TQZPoint cards;
};

TEST_F(LookTest, TrickPlayDimsTheCardsThatMayNotBePlayed)
{
    ASSERT_TRUE(ClubLed());

    const int32_t w = root->GetWidth(), h = root->GetHeight();
    const int32_t r = std::clamp(w / 4, 200, 400);
    TUICardset* bottom = Hand(1, {std::max(250, w / 2 - r), h - cards.y - 10, std::max(250, w / 2 - r) + 2 * r, h - 10},
                              CARDSET_FAN);
    Hand(2, {10, 50, cards.x + 10, h - h / 4 - 30}, CARDSET_COLUMN);
    Hand(3, {std::max(250, w / 2 - r), 25, std::max(250, w / 2 - r) + 2 * r, cards.y + 25}, CARDSET_FAN);
    Hand(4, {w - cards.x - 10, h / 4 + 30, w - 10, h - 50}, CARDSET_COLUMN);
    auto* table = NewWindow<TUICardset>(TQZRect{w / 2 - cards.x, h / 2 - cards.y, w / 2 + cards.x, h / 2 + cards.y},
                                        root.get(), CARDSET_CIRCLE, &S().Deck());
    table->seat = CARDSET_TABLE_SEAT;
    table->faceUp = true;
    auto* host = NewWindow<TUIAnimHost>(root.get());
    NewWindow<TUIAnimCardMove>(host, false, false, false, TCard(5), 1000,
                               TQZPoint{w / 2 - cards.x / 2, h / 2 - cards.y / 2}, TQZPoint{w - 200, 100});
    ms += 300;
    Frame("trick");

    // A club may be played and is bright; a card of another suit is veiled.
    int32_t allowed = 0, barred = 0;
    for (int32_t p = 1; p <= S().HandOf(1).Count(); ++p)
        (bottom->GetCardMark(p) == CARDMARK_NOT_ALLOWED ? barred : allowed) = p;
    ASSERT_NE(0, allowed);
    ASSERT_NE(0, barred);
    auto strip = [&](int32_t p) {
        const TQZRect c = bottom->CalcCardPositions(p);
        return TQZRect{c.left + 2, c.top + 40, c.left + 10, c.top + 60};
    };
    // Half as bright: dark enough to read as barred, light enough for the
    // index to read (below).
    EXPECT_GT(Brightness(strip(allowed)), 1.9 * Brightness(strip(barred)));
}

// A veiled card's corner index still reads: at least 3:1 against the veiled
// face, for a red index and a black one.
TEST_F(LookTest, AVeiledCardsIndexReadsOnItsDimmedFace)
{
    ASSERT_TRUE(ClubLed());
    const int32_t w = root->GetWidth(), h = root->GetHeight();
    TUICardset* bottom = Hand(1, {20, h - cards.y - 10, w - 20, h - 10}, CARDSET_FAN);
    Frame("veiled indices");
    int32_t red = 0, black = 0;
    for (int32_t p = 1; p <= bottom->Count(); ++p) {
        if (bottom->GetCardMark(p) != CARDMARK_NOT_ALLOWED) continue;
        const TCard card = S().HandOf(1).Get(p);
        const bool isRed = CardSuit(card) == SUIT_HEARTS || CardSuit(card) == SUIT_DIAMONDS;
        if (card == 52 || (isRed ? red : black)) continue;
        (isRed ? red : black) = p;
    }
    ASSERT_NE(0, red);
    ASSERT_NE(0, black);
    for (int32_t p : {red, black}) {
        const TQZRect c = bottom->CalcCardPositions(p);
        // The corner that shows, clear of the card's edge and its neighbour.
        const int32_t right = p < bottom->Count() ? bottom->CalcCardPositions(p + 1).left : c.right;
        std::map<uint32_t, int32_t> counts;
        for (int32_t y = c.top + 3; y < c.top + c.Height() / 3; ++y)
            for (int32_t x = c.left + 3; x < std::min(right, c.right) - 3; ++x) ++counts[Pixel(x, y) | 0xFF000000u];
        const vqtest::TextLook look = vqtest::ReadText(counts);
        SCOPED_TRACE(p == red ? "red" : "black");
        EXPECT_GE(look.contrast, 3.0) << std::hex << "ink " << look.ink << " on " << look.ground;
        if (p == red) {
            EXPECT_GT(int32_t((look.ink >> 16) & 0xFF), int32_t((look.ink >> 8) & 0xFF) + 30) << "a red ink";
        }
    }
}

TEST_F(LookTest, BiddingPanelGreysWhatCannotBeBid)
{
    SetSetting("Variation.Misere", "true");  // the settings manager's tree from here on
    screen.id = STATE_BIDDING;
    Auction(3, {{SUIT_CLUBS, 10}, {SUIT_NOTRUMPS, 1}});
    S().SetStatus(STATUS_BIDDING);
    auto* panel = NewWindow<TUIBidding>(root.get());
    panel->Arrange();
    panel->SelectSuit(SUIT_HEARTS);
    panel->AdvanceFade(2000);  // faded in
    Frame("bidding");
    auto centre = [](TGUIWindow* window) {
        const TQZRect s = window->GetScreenRect();
        return TQZRect{s.left + 40, s.top + 12, s.left + 60, s.top + 24};
    };
    // Spades cannot beat ten clubs; hearts can.
    EXPECT_GT(Brightness(centre(panel->SuitButton(SUIT_HEARTS))),
              1.3 * Brightness(centre(panel->SuitButton(SUIT_SPADES))));
    // Misere (250 points) cannot beat it either, but the game plays it: shown, greyed.
    EXPECT_TRUE(panel->MisereButton()->IsVisible());
    EXPECT_GT(Brightness(centre(panel->SuitButton(SUIT_HEARTS))),
              1.3 * Brightness(centre(panel->MisereButton())));
}

// The lobby's seat rows (this player, a ready remote player, two open seats)
// over a continue bar: the ready tab of a ready player is not the one of a
// player still choosing.
TEST_F(LookTest, LobbyRowsShowWhoIsReady)
{
    const TSeat local = S().Players().LocalPlayer()->SeatId();
    const TSeat remote = local % 4 + 1;
    S().Players().LocalPlayer()->SetName("Lou");
    S().Players().GetPlayer(remote)->MakeRemote(2, TPlayerGUID{1}, "Remy");
    S().Players().GetPlayer(remote)->SetContinue(true);
    TUILobbyPlayer* rows[5] = {};
    for (TSeat s = 1; s <= 4; ++s) {
        const int32_t top = 40 + s * 94 - 59 + (s >= 3 ? 30 : 0);
        rows[s] = MakeUILobbyPlayer({340, top, 900, top + 88}, s, root.get());
    }
    MakeUIContinueBar(root.get());
    root->UpdateTree();
    Frame("lobby");
    auto tab = [&](TSeat s) {
        const TQZRect r = rows[s]->GetScreenRect();
        return TQZRect{r.left + 14, r.top + 54, r.left + 62, r.top + 72};
    };
    auto green = [&](const TQZRect& r) {
        double sum = 0;
        for (int32_t y = r.top; y < r.bottom; ++y)
            for (int32_t x = r.left; x < r.right; ++x) sum += (Pixel(x, y) >> 8) & 0xFF;
        return sum / (r.Width() * r.Height());
    };
    EXPECT_NE(green(tab(local)), green(tab(remote)));
    const TSeat open = remote % 4 + 1;
    EXPECT_TRUE(rows[open]->TakeSeatButton()->IsVisible());
    EXPECT_FALSE(rows[remote]->TakeSeatButton()->IsVisible());
}

TEST_F(LookTest, ALongPromptIsWrittenWholeWithinItsLine)
{
    // The hand's result with two long names, over a hand 512 pixels wide.
    S().Players().GetPlayer(1)->SetName("Bartholomew");
    S().Players().GetPlayer(3)->SetName("Maximiliane");
    S().SetPrompt(S().Players().TeamName(1) + ": Misere failed! 250 points lost!");
    auto* prompt = NewWindow<TUIPrompt>(root.get(), TQZRect{256, 600, 768, 700});
    prompt->Advance(10000);
    Frame("prompt-long");
    const TQZRect r = prompt->GetScreenRect();
    // White text reaches neither end of the line.
    auto white = [&](int32_t x) {
        int32_t n = 0;
        for (int32_t y = r.top; y < r.bottom; ++y) {
            const uint32_t p = Pixel(x, y);
            n += ((p >> 16) & 0xFF) > 200 && ((p >> 8) & 0xFF) > 200 && (p & 0xFF) > 200 ? 1 : 0;
        }
        return n;
    };
    int32_t first = r.right, last = r.left;
    for (int32_t x = r.left; x < r.right; ++x)
        if (white(x) > 0) first = std::min(first, x), last = x;
    ASSERT_LT(first, last) << "written";
    // Cut off, it would run to both ends.
    EXPECT_GE(first - r.left, 4);
    EXPECT_GE(r.right - 1 - last, 4);
}

}  // namespace

TEST_F(LookTest, VeiledCardsLookAsTheVeilDrawnStraightAtEachSizeAndFilter)
{
    // The barred cards' veil comes from a copy scaled and tinted once: after
    // the filter or the card size changes it must still give the pixels of
    // the veil drawn scaled over each card.
    ASSERT_TRUE(ClubLed());
    const int32_t w = root->GetWidth(), h = root->GetHeight();
    TUICardset* bottom = Hand(1, {20, h - 300, w - 20, h - 10}, CARDSET_FAN);
    const TQZRect area = bottom->GetScreenRect();
    std::vector<uint32_t> widget;
    auto check = [&](const std::string& what) {
        bottom->Animate(5000);  // slid into place
        Frame("veil " + what);
        widget.clear();
        int32_t barred = 0;
        for (int32_t y = area.top; y < area.bottom; ++y)
            for (int32_t x = area.left; x < area.right; ++x) widget.push_back(Pixel(x, y));
        // The same hand drawn by hand: each card, then the veil scaled over a barred one.
        TQZVideo* video = GetVideo();
        ASSERT_EQ(QZRES_OK, video->BeginFrame());
        video->Clear(0xFF000000);
        Video->Draw()->DrawBackdrop(0xFFFFFFFF, root->GetRect());
        for (int32_t p = 1; p <= bottom->Count(); ++p) {
            const TQZRect r = bottom->CalcCardPositions(p);
            Video->Draw()->DrawCard({r.left, r.top}, S().HandOf(1).Get(p), 0xFFFFFFFF, true);
            if (bottom->GetCardMark(p) == CARDMARK_NOT_ALLOWED) {
                UITexture(TEXTURE_CARD_VEIL)->Draw(r, CARDSET_VEIL);
                ++barred;
            }
        }
        ASSERT_EQ(QZRES_OK, video->EndFrame());
        ASSERT_GT(barred, 0);
        int32_t differ = 0;
        size_t i = 0;
        for (int32_t y = area.top; y < area.bottom; ++y)
            for (int32_t x = area.left; x < area.right; ++x) differ += Pixel(x, y) != widget[i++];
        EXPECT_EQ(0, differ) << what << ", cards " << Video->CardSize().x << "x" << Video->CardSize().y;
    };
    const TQZPoint first = Video->CardSize();
    check("point");
    GetVideo()->SetLinearFilter(true);
    check("linear");
    GetVideo()->SetLinearFilter(false);
    Video->Window()->SetClientSize(w - 150, h - 90);  // smaller cards
    ASSERT_NE(first, Video->CardSize());
    check("smaller");
    Video->Window()->SetClientSize(w, h);
    ASSERT_EQ(first, Video->CardSize());
    check("point again");
}
