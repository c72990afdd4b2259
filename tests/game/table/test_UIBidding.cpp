/*
 * Drives the bidding panel through a session in which seat 1 is this machine's player. Each test
 * places the earlier seats' bids straight into the auction, builds the panel over the fixture's
 * root window, and reads which suit, trick, misere, pass and Place Bid tiles it enables. Bids the
 * panel sends go through the global game flow into the session's governor, where Queued reads the
 * head of the queue. ProcessActions then applies them and moves the turn on. Table-driven tests
 * rebuild the whole fixture for each case, so no panel, session or setting carries over.
 */
#include "UIBidButton.h"
#include "UIBidding.h"

#include "tablefixture.h"

#include "GameTextHelpers.h"
#include "mgrGameflow.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <vector>

namespace {

// A pass, as these tests place and compare it: no trumps with a count of 1.
constexpr TBid kPass{SUIT_NOTRUMPS, 1};

class BiddingTest : public tabletest::TableFixture {
public:
    void SetUp() override
    {
        // The base set-up runs first so the session exists before this fixture changes it. Misere
        // is on by default, and any test that needs it otherwise sets it again.
        TableFixture::SetUp();
        settings.SetBool("Variation.Misere", true);
        screen.id = STATE_BIDDING;
        Gameflow = &gameflow;  // the panel's bids go in through the game flow
    }
    void TearDown() override
    {
        // Cleared before the session is removed, so the global never points at this fixture's game
        // flow once the test is over.
        Gameflow = nullptr;
        TableFixture::TearDown();
    }
    // The seats before seat 1 bid, then it is this machine's player's turn.
    void LocalTurnAfter(const std::vector<TBid>& bids)
    {
        // The opener is chosen from the number of bids so that, once they are placed, seat 1 is to
        // bid, which the assertion below checks.
        Auction(NextSeat(1, 5 - int32_t(bids.size())), {});
        for (const TBid& b : bids) S().Bidding().PlaceBid(b, "");
        S().SetStatus(STATUS_BIDDING);
        ASSERT_EQ(1, S().Bidding().CurrentBidder());
        panel = NewWindow<TUIBidding>(root.get());
        panel->Arrange();
    }
    static std::string Enabled(const std::array<TUIBidButton*, 5>& buttons)
    {
        std::string s;
        // One character per button in the order given, '1' for enabled, so a row of tiles compares
        // as a short string such as "00111".
        for (TUIBidButton* b : buttons) s += b->IsEnabled() ? '1' : '0';
        return s;
    }
    std::string Suits() const { return Enabled({panel->SuitButton(0), panel->SuitButton(1), panel->SuitButton(2),
                                                panel->SuitButton(3), panel->SuitButton(4)}); }
    std::string Tricks() const { return Enabled({panel->TrickButton(6), panel->TrickButton(7), panel->TrickButton(8),
                                                 panel->TrickButton(9), panel->TrickButton(10)}); }
    // The bid the governor holds from the panel, or nothing.
    const TActionBid* Queued() const { return dynamic_cast<const TActionBid*>(session->Governor().Head()); }

    TUIBidding* panel = nullptr;
    TGameflow gameflow;
};

// One auction before seat 1's turn, with the tile states the panel must show once the suit is
// chosen.
struct AuctionCase {
    const char* what;
    std::vector<TBid> bids;  // seats 2, 3, 4
    TSuit suit;              // the suit chosen on the panel
    const char* suits;       // enabled suit tiles, spades to no trumps
    const char* tricks;      // enabled trick tiles, 6 to 10
    bool misere;
};

TEST_F(BiddingTest, OnlyBidsThatBeatTheHighBidAreOffered)
{
    const AuctionCase cases[] = {
        {"nothing bid yet", {}, SUIT_SPADES, "11111", "11111", true},
        {"six spades stand", {kPass, kPass, {SUIT_SPADES, 6}}, SUIT_SPADES, "11111", "01111", true},
        {"seven hearts (200)", {{SUIT_HEARTS, 7}, kPass, kPass}, SUIT_SPADES, "11111", "00111", true},
        {"eight spades (240)", {{SUIT_SPADES, 8}, kPass, kPass}, SUIT_CLUBS, "11111", "00111", true},
        {"misere (250)", {BID_MISERE, kPass, kPass}, SUIT_SPADES, "11111", "00011", false},
        {"ten clubs (460)", {{SUIT_CLUBS, 10}, kPass, kPass}, SUIT_DIAMONDS, "00111", "00001", false},
        {"ten no trumps (520)", {{SUIT_NOTRUMPS, 10}, kPass, kPass}, SUIT_NOTRUMPS, "00000", "00000", false},
    };
    for (const AuctionCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Tearing down and setting up again gives each case a fresh session, root and panel. The
        // fixture's own TearDown still runs once after the last case.
        TearDown();
        SetUp();
        LocalTurnAfter(c.bids);
        panel->SelectSuit(c.suit);
        EXPECT_TRUE(panel->ButtonArea()->IsVisible());
        EXPECT_EQ(c.suits, Suits());
        EXPECT_EQ(c.tricks, Tricks());
        EXPECT_EQ(c.misere, panel->MisereButton()->IsEnabled());
        EXPECT_TRUE(panel->PassButton()->IsEnabled());
        // Every count the panel offers can be placed and passes the rules.
        for (int32_t n = 6; n <= 10; ++n) {
            // Pressing a tile that is not offered must leave the count at 0 and Place Bid
            // disabled, so what is offered, what can be placed and what the rules accept must
            // agree for all five counts.
            panel->TrickButton(n)->Press();
            const bool offered = panel->TrickButton(n)->IsEnabled();
            EXPECT_EQ(offered, panel->PlaceBidButton()->IsEnabled()) << n << " tricks";
            EXPECT_EQ(offered ? n : 0, panel->selectedCount);
            // The panel's view of a legal bid is checked against the action's own rules for the
            // same seat and bid.
            EXPECT_EQ(offered, TActionBid(1, "", MakeBid(c.suit, n)).IsLegal(S())) << n << " tricks";
        }
    }
}

TEST_F(BiddingTest, ComposingSelectsTilesAndASuitClearsMisere)
{
    LocalTurnAfter({kPass, kPass});
    panel->SuitButton(SUIT_HEARTS)->Press();
    panel->TrickButton(8)->Press();
    EXPECT_TRUE(BidEquals(MakeBid(SUIT_HEARTS, 8), panel->ComposedBid()));
    EXPECT_TRUE(panel->SuitButton(SUIT_HEARTS)->IsSelected());
    EXPECT_TRUE(panel->TrickButton(8)->IsSelected());
    EXPECT_FALSE(panel->MisereButton()->IsSelected());

    // Misere replaces the suit choice, so no suit stays selected and every trick tile is disabled.
    panel->MisereButton()->Press();
    EXPECT_TRUE(IsMisereBid(panel->ComposedBid()));
    EXPECT_TRUE(panel->MisereButton()->IsSelected());
    EXPECT_FALSE(panel->SuitButton(SUIT_NOTRUMPS)->IsSelected());
    EXPECT_EQ("00000", Tricks());  // no count with misere

    // A suit chosen after misere clears it but brings no count back: the composed bid has 0 tricks
    // and cannot be placed.
    panel->SuitButton(SUIT_CLUBS)->Press();
    EXPECT_TRUE(BidEquals(MakeBid(SUIT_CLUBS, 0), panel->ComposedBid()));
    EXPECT_FALSE(panel->PlaceBidButton()->IsEnabled());
}

TEST_F(BiddingTest, PlaceBidSubmitsTheComposedBidForTheLocalSeatOnce)
{
    LocalTurnAfter({{SUIT_SPADES, 7}, kPass, kPass});
    panel->SuitButton(SUIT_DIAMONDS)->Press();
    panel->TrickButton(7)->Press();
    // The command is handed to the panel directly, as if the Place Bid tile had sent it to its
    // owner.
    panel->HandleCommand(nullptr, BIDCMD_PLACE);
    ASSERT_NE(nullptr, Queued());
    EXPECT_EQ(1, Queued()->Seat());
    EXPECT_TRUE(BidEquals(MakeBid(SUIT_DIAMONDS, 7), Queued()->Bid()));
    EXPECT_FALSE(panel->PlaceBidButton()->IsEnabled());
    EXPECT_FALSE(panel->PassButton()->IsEnabled());

    // Once a bid is queued the panel is locked, so neither a second Place nor a Pass adds to the
    // queue, which stays at one action.
    panel->HandleCommand(nullptr, BIDCMD_PLACE);  // again, before the bid is made
    panel->HandleCommand(nullptr, BIDCMD_PASS);
    EXPECT_EQ(1, S().Governor().QueueLength());

    // Only when the queued bid is applied does the turn pass to seat 2; Update then hides the
    // tiles.
    S().ProcessActions();
    EXPECT_EQ(2, S().Bidding().CurrentBidder());
    panel->Update();
    EXPECT_FALSE(panel->ButtonArea()->IsVisible());
    EXPECT_EQ("Waiting for other player...", panel->Prompt());
}

// The panel's bid is a move like any other: it goes in through the game
// flow, and without one nothing reaches the governor behind its back.
TEST_F(BiddingTest, TheBidGoesInThroughTheGameFlow)
{
    LocalTurnAfter({{SUIT_SPADES, 7}, kPass, kPass});
    Gameflow = nullptr;
    panel->HandleCommand(nullptr, BIDCMD_PASS);
    EXPECT_EQ(0, S().Governor().QueueLength());
    Gameflow = &gameflow;
    // Any lock left by the pass that went nowhere is cleared, so the second pass is judged on the
    // game flow alone.
    panel->Lock(false);
    panel->HandleCommand(nullptr, BIDCMD_PASS);
    ASSERT_NE(nullptr, Queued());
    EXPECT_EQ(1, Queued()->Seat());
    EXPECT_TRUE(BidEquals(kPass, Queued()->Bid()));
}

TEST_F(BiddingTest, PassStaysLockedUntilTheTurnChanges)
{
    LocalTurnAfter({{SUIT_SPADES, 7}, kPass});
    panel->HandleCommand(nullptr, BIDCMD_PASS);
    ASSERT_NE(nullptr, Queued());
    EXPECT_TRUE(BidEquals(kPass, Queued()->Bid()));
    // Update alone does not free the panel: the queued pass has not been processed and the turn is
    // still seat 1's.
    panel->Update();
    EXPECT_FALSE(panel->PassButton()->IsEnabled());
    EXPECT_TRUE(panel->Locked());
}

// Place Bid takes only a bid worth more than the high bid: the same bid
// again is not enough.
TEST_F(BiddingTest, PlaceBidNeedsMoreThanTheHighBid)
{
    const struct {
        TBid high, composed;
        bool placeable;
    } cases[] = {
        {{SUIT_HEARTS, 8}, {SUIT_HEARTS, 8}, false},   {{SUIT_HEARTS, 8}, {SUIT_NOTRUMPS, 8}, true},
        {{SUIT_SPADES, 6}, {SUIT_SPADES, 6}, false},   {{SUIT_SPADES, 6}, {SUIT_CLUBS, 6}, true},
        {{SUIT_NOTRUMPS, 7}, {SUIT_HEARTS, 7}, false}, {{SUIT_CLUBS, 10}, {SUIT_CLUBS, 10}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(BidText(c.high) + " against " + BidText(c.composed));
        TearDown();
        SetUp();
        LocalTurnAfter({c.high, kPass, kPass});
        // The fields are written directly, past the tiles, so a bid the tiles would never offer
        // can be tried. Refresh then works out the tile states from them.
        panel->selectedSuit = c.composed.suit;
        panel->selectedCount = c.composed.count;
        panel->Refresh();
        EXPECT_EQ(c.placeable, panel->PlaceBidButton()->IsEnabled());
        panel->HandleCommand(nullptr, BIDCMD_PLACE);
        EXPECT_EQ(c.placeable, Queued() != nullptr);
    }
}

TEST_F(BiddingTest, ABidThatDoesNotBeatTheHighBidCannotBePlaced)
{
    LocalTurnAfter({{SUIT_HEARTS, 8}, kPass, kPass});
    panel->selectedSuit = SUIT_SPADES;
    // Refresh drops a count that does not beat the high bid, so the composed bid is left with no
    // count.
    panel->selectedCount = 8;  // 240 against 300
    panel->Refresh();
    EXPECT_FALSE(panel->PlaceBidButton()->IsEnabled());
    EXPECT_EQ(0, panel->selectedCount);
    panel->HandleCommand(nullptr, BIDCMD_PLACE);
    EXPECT_EQ(nullptr, Queued());
}

TEST_F(BiddingTest, MisereIsOfferedOnlyWhereTheSessionAllowsIt)
{
    struct Case {
        const char* what;
        bool setting;
        std::optional<bool> host;
        bool offered;
    };
    const Case cases[] = {
        {"allowed here", true, std::nullopt, true},
        {"not played here", false, std::nullopt, false},
        {"the host refuses it", true, false, false},
        {"the host plays it", false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        settings.SetBool("Variation.Misere", c.setting);
        // When the host gives a value, it decides over the local setting, as the last two cases
        // show.
        S().SetHostMisere(c.host);
        LocalTurnAfter({kPass, kPass});
        EXPECT_EQ(c.offered, panel->MisereButton()->IsVisible());
        EXPECT_EQ(c.offered, panel->MisereButton()->IsEnabled());
        panel->selectedSuit = SUIT_NOTRUMPS;
        panel->selectedCount = 5;  // misere composed all the same
        panel->Refresh();
        EXPECT_EQ(c.offered, panel->PlaceBidButton()->IsEnabled());
        panel->HandleCommand(nullptr, BIDCMD_PLACE);
        EXPECT_EQ(c.offered, Queued() != nullptr);
    }
}

TEST_F(BiddingTest, AnotherSeatsTurnOffersNothing)
{
    // Seat 3 opens and passes, so the turn is not seat 1's, and the panel must neither show tiles
    // nor queue any command.
    Auction(3, {kPass});  // seat 4, a computer, is to bid
    S().SetStatus(STATUS_BIDDING);
    panel = NewWindow<TUIBidding>(root.get());
    panel->Arrange();
    EXPECT_FALSE(panel->ButtonArea()->IsVisible());
    EXPECT_EQ("Waiting for other player...", panel->Prompt());
    panel->HandleCommand(nullptr, BIDCMD_PASS);
    panel->HandleCommand(nullptr, BIDCMD_PLACE);
    EXPECT_EQ(0, S().Governor().QueueLength());
}

TEST_F(BiddingTest, PromptNamesTheWinnerOnceTheAuctionIsOver)
{
    LocalTurnAfter({{SUIT_HEARTS, 8}, kPass, kPass});
    EXPECT_EQ("Place your bid", panel->Prompt());
    // Seat 1's pass closes the auction with seat 2's eight hearts standing, so the prompt names
    // seat 2's player.
    S().Bidding().PlaceBid(kPass, "");
    panel->Update();
    const std::string name = S().Players().GetPlayer(2)->Name();
    EXPECT_EQ(name + " WINS: " + BidText(MakeBid(SUIT_HEARTS, 8)), panel->Prompt());
    EXPECT_FALSE(panel->ButtonArea()->IsVisible());
}

TEST_F(BiddingTest, PanelSitsAboveTheMiddleOfItsParent)
{
    // The panel is 635 by 380. Its x is (1280 - 635) div 2 = 322, and its y is min(420 div 2 - 40,
    // 420 - 170) - 10 = min(170, 250) - 10 = 160, so it spans 160 to 540.
    LocalTurnAfter({kPass});
    // y = min((800 - 380) div 2 - 40, 800 - 380 - 170) - 10
    EXPECT_EQ((TQZRect{(1280 - 635) / 2, 160, (1280 - 635) / 2 + 635, 540}), panel->GetRect());
    EXPECT_EQ("Bidding", panel->caption);
}

}  // namespace
