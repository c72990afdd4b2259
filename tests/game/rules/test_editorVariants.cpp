// The editor's build differs from the game's in a few rules, chosen by the
// application identity at start-up; the game's answers must not change.
#include "coreGame.h"
#include "mgrSteam.h"
#include "qz7kvdata.h"
#include "qz7text.h"
#include "sessionFixture.h"
#include "sessionPlayer.h"
#include "sessionTricks.h"

#include <gtest/gtest.h>

namespace {

// An application identity, paired with whether starting under it should select the editor's rules.
struct Identity {
    const char* name;
    bool editor;
};

class EditorVariantTest : public ::testing::TestWithParam<Identity> {
protected:
    // The framework is started under each parameter's identity, and TearDown stops it so the next
    // parameter starts afresh.
    void SetUp() override { FrameworkStart(GetParam().name); }
    void TearDown() override { FrameworkStop(); }
    bool Editor() const { return GetParam().editor; }
};

TEST_P(EditorVariantTest, MisereScoresAndTheJokersStrength)
{
    // Checks first that the identity really chose the expected variant, so a failure below points
    // at the rule and not at the start-up.
    ASSERT_EQ(Editor(), EditorVariant());
    // Only misère's points and the joker's strength with notrumps differ between the builds.
    EXPECT_EQ(Editor() ? 20 : 250, BidPoints(BID_MISERE));
    EXPECT_EQ(Editor() ? 25 : -1, CardStrength(CARD_JOKER, SUIT_SPADES, SUIT_NOTRUMPS, true));
    // Everything else scores alike.
    EXPECT_EQ(0, BidPoints(TBid{SUIT_HEARTS, 1}));
    // The expected value is written as the formula for an eight-count hearts bid, so it stays tied
    // to the suit's value.
    EXPECT_EQ(SUIT_HEARTS * 20 + 800 - 560, BidPoints(TBid{SUIT_HEARTS, 8}));
    EXPECT_EQ(25, CardStrength(CARD_JOKER, SUIT_SPADES, SUIT_HEARTS, false));
}

TEST_P(EditorVariantTest, APlayerNodeCarriesTheAvatarTileOnlyInTheGame)
{
    TSessionPlayer player(2);
    player.MakeAI();
    TQZKeyValue node;
    // Only the game's build writes an AvatarSubIcon child; either build must read back its own
    // node.
    player.SaveTo(&node);
    EXPECT_EQ(!Editor(), node.FindChild("AvatarSubIcon") != nullptr);
    TSessionPlayer back(2);
    EXPECT_TRUE(back.LoadFrom(&node)) << "each build reads what it writes";
}

struct FakeSteam : TSteamManager {
    // A fixed Steam id, so the GUID the editor derives from it can be predicted.
    uint64_t GetLocalSteamID() const override { return 0x1122334455667788ull; }
};

TEST_P(EditorVariantTest, TheLocalPlayersGuidIsItsSteamIdOnlyInTheEditor)
{
    FakeSteam steam;
    // The global manager is swapped for the fake and put back before any check runs.
    TSteamManager* old = SteamManager;
    SteamManager = &steam;
    TSessionPlayer local(1);
    local.MakeLocal();
    TSessionPlayer again(1);
    again.MakeLocal();
    SteamManager = old;
    // The editor's GUID must be exactly GuidFromUInt64 of the fake id; making a second local
    // player then shows whether the GUID is stable or drawn afresh.
    const bool fromSteam = local.GUID() == GuidFromUInt64(0x1122334455667788ull);
    EXPECT_EQ(Editor(), fromSteam);
    EXPECT_EQ(Editor(), local.GUID() == again.GUID()) << "the game draws a new GUID each time";
}

TEST_P(EditorVariantTest, AComputerPlayerKeepsItsTileAndResetKeepsNamesOnlyInTheEditor)
{
    TSessionPlayer ai(3);
    const TQZPoint tile = ai.AvatarTile();
    bool moved = false;
    // Twenty calls give the game's random draw the chance to leave the first tile, while the
    // editor must keep it every time.
    for (int i = 0; i < 20; ++i) {
        ai.MakeAI();
        moved = moved || !(ai.AvatarTile() == tile);
    }
    EXPECT_EQ(!Editor(), moved) << "the game draws a tile each time";
    EXPECT_EQ(PLAYER_AI, ai.PlayerType());
    EXPECT_EQ(0, ai.PartyId());

    TSessionPlayers players(false);
    players.Reset();
    // After Reset, only the editor leaves seats 2 to 4 named "UNNAMED AI".
    for (TSeat s = 2; s <= 4; ++s)
        EXPECT_EQ(Editor(), players.GetPlayer(s)->Name() == "UNNAMED AI") << "seat " << s;
}

// Each test runs once per build, with its name suffixed Game or Editor.
INSTANTIATE_TEST_SUITE_P(Builds, EditorVariantTest,
                         ::testing::Values(Identity{"Vantorel Qar", false}, Identity{QZ_EDITOR_IDENTITY, true}),
                         [](const auto& info) { return info.param.editor ? "Editor" : "Game"; });

// The same over a session, its governor and a settable screen.
class EditorVariantSessionTest : public SessionTest, public ::testing::WithParamInterface<Identity> {
protected:
    void SetUp() override
    {
        // The framework starts before the session fixture and stops after it, so the session never
        // outlives the framework.
        FrameworkStart(GetParam().name);
        SessionTest::SetUp();
    }
    void TearDown() override
    {
        SessionTest::TearDown();
        FrameworkStop();
    }
    bool Editor() const { return GetParam().editor; }
};

TEST_P(EditorVariantSessionTest, TheBidCompleteScreenTakesDiscardsAndContinuesOnlyInTheGame)
{
    // Seat 1 has won hearts 7 and holds thirteen cards on the bid-complete screen.
    Contract(1, {SUIT_HEARTS, 7});
    for (TSeat s = 1; s <= 4; ++s) S().HandOf(s).Clear();
    for (TCard c = 3; c <= 15; ++c) S().HandOf(1).Add(c);
    S().SetStatus(STATUS_BID_COMPLETE);
    screen.id = STATE_BIDCOMPLETE;
    const TActionDiscard discard(1, 3);
    EXPECT_EQ(!Editor(), discard.Acceptable(S()));
    EXPECT_EQ(!Editor(), discard.IsReady(S()));
    EXPECT_EQ(!Editor(), discard.IsLegal(S()));
    EXPECT_EQ(!Editor(), TActionContinue(1).Acceptable(S()));
    // On the kitty screen both builds accept the discard.
    screen.id = STATE_KITTY;
    EXPECT_TRUE(discard.Acceptable(S()));
    EXPECT_TRUE(discard.IsLegal(S()));
}

TEST_P(EditorVariantSessionTest, ABidsDescriptionGivesItsPointsInWordsOnlyInTheGame)
{
    S().Players().GetPlayer(3)->SetName("Cy");
    // The two builds differ only in how the points are written after the bid.
    EXPECT_EQ(Editor() ? "ACTION_BID Cy bid 7 Hearts 200" : "ACTION_BID Cy bid 7 Hearts (200 points)",
              TActionBid(3, "", {SUIT_HEARTS, 7}).Describe(S()));
}

TEST_P(EditorVariantSessionTest, AMisereTrickPassesTheSitterAndTheLedJokerOnlyInTheGame)
{
    // A trick object with no session: misère declared by seat 2 and played directly through
    // SetCard.
    TSessionTricks tricks;
    TCardset table;
    TContract c;
    c.bid = BID_MISERE;
    c.declarer = 2;  // seat 4 sits out
    c.team = TeamOfSeat(2);
    c.trump = BID_MISERE.suit;
    tricks.SetTable(&table);
    tricks.SetContract(c);
    tricks.Reset();
    // Seat 3 leads the joker and seat 1 follows, so seat 4's empty place lies between them.
    tricks.StartTrick(3);
    tricks.SetCard(3, CARD_JOKER);
    tricks.SetCard(1, CardOf(SUIT_CLUBS, RANK_JACK - 1));  // the ten of clubs
    // Seat 4's place is empty: the game counts past it, the editor stops there.
    EXPECT_EQ(Editor() ? 1 : 3, tricks.CardsPlayed());
    // The game's led suit is that of the card after the joker; the editor's
    // the joker's own, the misère's no-trumps.
    EXPECT_EQ(Editor() ? SUIT_NOTRUMPS : SUIT_CLUBS, tricks.LedSuit());
}

// Each session test runs once per build, named Game or Editor in the same way.
INSTANTIATE_TEST_SUITE_P(Builds, EditorVariantSessionTest,
                         ::testing::Values(Identity{"Vantorel Qar", false}, Identity{QZ_EDITOR_IDENTITY, true}),
                         [](const auto& info) { return info.param.editor ? "Editor" : "Game"; });

}  // namespace
