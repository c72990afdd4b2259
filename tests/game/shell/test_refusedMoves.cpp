// A move of the player's that the table does not take is answered in words
// in the prompt line above the hand, and leaves the hand free: a click out
// of turn, a card command while a trick is gathered, a refusal that comes
// later (a host's). The whole engine, driven frame by frame.
#include "tablescreens.h"

#include "UIGameBoard.h"
#include "UIPrompt.h"
#include "clTableReport.h"

#include <sstream>

namespace {

using shelltest::ReportLines;
using shelltest::TableScreens;

class RefusedMoves : public TableScreens {
protected:
    void SetUp() override
    {
        TableScreens::SetUp();
        paintFrames = true;  // the note and the cards move with the frames' time
    }
    TStateGame* Game() { return dynamic_cast<TStateGame*>(StateEngine->Current()); }
    TUICardset* Hand() { return Game() && Game()->Board() ? Game()->Board()->GetSeatCards(Local()) : nullptr; }
    std::string Note() { return Game() && Game()->Board() ? Game()->Board()->Prompt()->Note() : std::string("(none)"); }
    bool LocalToPlay()
    {
        return CurrentId() == STATE_GAME && S().Status() == STATUS_PLAYING && !S().Tricks().TrickComplete() &&
               S().Tricks().SeatToPlay() == Local() && !Game()->Busy();
    }
    // Trick play with the local player to play: the computer bids and
    // discards for the local seat on the way.
    void ToLocalTurn()
    {
        Command(MENUCMD_NEW_GAME);
        for (int32_t guard = 0; guard < 40000 && !LocalToPlay(); ++guard) {
            SetSetting("Debug.AutoPlay", CurrentId() == STATE_GAME ? "false" : "true");
            Step();
        }
        SetSetting("Debug.AutoPlay", "false");
        ASSERT_TRUE(LocalToPlay());
    }
    // The local player plays a card; the next seat then thinks for a long
    // while: out of turn until it plays.
    void PlayThenWait()
    {
        SetSetting("Debug.InstantPlay", "false");
        for (const char* key : {"Speed.Play", "Speed.Deal", "Speed.Bid", "Speed.Prompt"}) SetSetting(key, "1");
        SetSetting("Speed.Thinking", "5000");
        const int32_t held = S().HandOf(Local()).Count();
        ClickCard(LegalPosition());
        for (int32_t i = 0; i < 50 && (S().HandOf(Local()).Count() == held || S().MoveInProgress()); ++i) Step();
        ASSERT_EQ(held - 1, S().HandOf(Local()).Count());
        for (int32_t i = 0; i < 20; ++i) Step();
        ASSERT_EQ(STATE_GAME, CurrentId());
        ASSERT_NE(Local(), S().Tricks().SeatToPlay());
    }
    // Where the report says a card of the local hand may be clicked.
    TQZPoint ReportedCard(int32_t position)
    {
        int32_t x = 0, y = 0;
        std::istringstream(ReportLines()["card " + std::to_string(position)]) >> x >> y;
        return {x, y};
    }
};

}  // namespace

// Out of turn the card under the pointer stays down, a click on it plays
// nothing and the prompt line says why for a moment; the hand stays free,
// and once the player is to play the card under the still pointer rises and
// a click plays it.
TEST_F(RefusedMoves, AClickOutOfTurnSaysWaitForYourTurnAndTheTurnThenPlays)
{
    ToLocalTurn();
    PlayThenWait();
    const int32_t position = LegalPosition() ? LegalPosition() : 1;
    const TQZPoint at = ReportedCard(position);
    GetMouse()->SetPosition(at);
    for (int32_t i = 0; i < 20; ++i) Step();
    ASSERT_EQ(position, Hand()->HitCard({at.x - Hand()->GetScreenRect().left, at.y - Hand()->GetScreenRect().top}));
    EXPECT_EQ(0.0f, Hand()->Lift(position)) << "raised out of turn";

    const int32_t held = S().HandOf(Local()).Count();
    ClickAt(at);
    EXPECT_EQ("Wait for your turn", Note());
    EXPECT_EQ("Wait for your turn", ReportLines()["note"]);
    EXPECT_EQ(held, S().HandOf(Local()).Count());
    EXPECT_EQ(0, S().Governor().CountActions(ACTION_PLAYCARD));
    EXPECT_FALSE(Hand()->IsClickLocked());
    for (int32_t i = 0; i < 5; ++i) Step();
    EXPECT_EQ("Wait for your turn", Game()->Board()->Prompt()->Caption()) << "in the prompt line's place";
    EXPECT_EQ(PROMPT_NOTE_COLOUR, Game()->Board()->Prompt()->colour);

    // The note goes after its moment; the player's turn comes.
    for (int32_t i = 0; i < 3000 && !LocalToPlay(); ++i) Step();
    ASSERT_TRUE(LocalToPlay());
    EXPECT_EQ("", Note());
    const int32_t now = LegalPosition();
    ASSERT_NE(0, now);
    const TQZPoint there = ReportedCard(now);
    GetMouse()->SetPosition(there);
    for (int32_t i = 0; i < 20; ++i) Step();
    EXPECT_EQ(CARDSET_MAX_LIFT, Hand()->Lift(now)) << "the card under the still pointer, playable now";
    ClickAt(there);
    for (int32_t i = 0; i < 50 && S().HandOf(Local()).Count() == held; ++i) Step();
    EXPECT_EQ(held - 1, S().HandOf(Local()).Count());
    EXPECT_EQ("", Note());
}

// A card command that reaches the play screen while the trick is gathered to
// its winner is held (nothing is played), answered in words, and leaves the
// hand free for the next trick.
TEST_F(RefusedMoves, ACardCommandWhileTheTrickIsGatheredIsHeldAndAnswered)
{
    ToLocalTurn();
    SetSetting("Debug.InstantPlay", "false");
    for (const char* key : {"Speed.Deal", "Speed.Bid", "Speed.Thinking", "Speed.Prompt"}) SetSetting(key, "1");
    SetSetting("Speed.Play", "400");
    bool gathered = false;
    for (int32_t guard = 0; guard < 4000 && !gathered; ++guard) {
        if (LocalToPlay()) ClickCard(LegalPosition());
        if (CurrentId() == STATE_GAME && Game()->GatheringTrick()) {
            gathered = true;
            break;
        }
        Step();
    }
    ASSERT_TRUE(gathered);
    const int32_t held = S().HandOf(Local()).Count();
    ClickCard(1);
    EXPECT_EQ(0, S().Governor().CountActions(ACTION_PLAYCARD));
    EXPECT_EQ(held, S().HandOf(Local()).Count());
    EXPECT_EQ("Wait for the next trick", Note());
    EXPECT_FALSE(Hand()->IsClickLocked());
}

// A refusal that comes after the card was asked for (a host's, on a client)
// frees the hand at once and says why; the next click plays.
TEST_F(RefusedMoves, ARefusalAfterTheAskFreesTheHandAndSaysWhy)
{
    ToLocalTurn();
    const TCard card = S().HandOf(Local()).Get(LegalPosition());
    Hand()->SetClickLock(true);  // the card asked for, not yet answered
    ASSERT_TRUE(Hand()->IsClickLocked());
    ClickCard(LegalPosition());
    EXPECT_EQ(0, S().Governor().CountActions(ACTION_PLAYCARD)) << "one ask at a time";
    EXPECT_EQ("Your card is on its way", Note());
    S().Governor().Refused(TActionPlaycard(Local(), card), REFUSAL_WRONG_STATE);
    EXPECT_FALSE(Hand()->IsClickLocked());
    EXPECT_EQ("Too soon: play again in a moment", Note());
    const int32_t held = S().HandOf(Local()).Count();
    ClickCard(LegalPosition());
    for (int32_t i = 0; i < 20 && S().HandOf(Local()).Count() == held; ++i) Step();
    EXPECT_EQ(held - 1, S().HandOf(Local()).Count());
}

// A click on a card that may not follow suit plays nothing and says why;
// the hand stays free, and a card that follows is played by the next click.
TEST_F(RefusedMoves, AClickOnACardThatMayNotFollowSaysYouMustFollowSuit)
{
    auto barred = [&] {
        const TCardset& hand = S().HandOf(Local());
        for (int32_t p = 1; p <= hand.Count(); ++p)
            if (PlayRefusal(S(), Local(), hand.Get(p)) == REFUSAL_MUST_FOLLOW_SUIT) return p;
        return 0;
    };
    Command(5);
    for (int32_t guard = 0; guard < 60000 && !(LocalToPlay() && barred() != 0); ++guard) {
        SetSetting("Debug.AutoPlay", CurrentId() == STATE_GAME ? "false" : "true");
        if (LocalToPlay()) ClickCard(LegalPosition());
        Step();
    }
    SetSetting("Debug.AutoPlay", "false");
    ASSERT_TRUE(LocalToPlay());
    const int32_t position = barred();
    ASSERT_NE(0, position) << "no trick in which the local player could not follow with every card";

    const int32_t held = S().HandOf(Local()).Count();
    ClickAt(ReportedCard(position));
    EXPECT_EQ("You must follow suit", Note());
    EXPECT_EQ(held, S().HandOf(Local()).Count());
    EXPECT_EQ(0, S().Governor().CountActions(ACTION_PLAYCARD));
    EXPECT_FALSE(Hand()->IsClickLocked());

    ClickAt(ReportedCard(LegalPosition()));
    for (int32_t i = 0; i < 50 && S().HandOf(Local()).Count() == held; ++i) Step();
    EXPECT_EQ(held - 1, S().HandOf(Local()).Count());
}

// The kitty answers in words a click it takes no card for, and discards
// nothing: a defender's, one while the kitty is still coming, and the
// declarer's past the tenth card.
TEST_F(RefusedMoves, TheKittySaysWhyItTakesNoCard)
{
    const struct {
        const char* what;
        bool localDeclares;
        int32_t discardsFirst;  // -1: while the kitty is still coming
        const char* words;
    } rows[] = {
        {"a defender", false, -1, "Only the declarer discards"},
        {"the kitty still coming", true, -1, "Wait for the kitty"},
        {"past the tenth card", true, 3, "You keep ten cards"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        TearDown();
        SetUp();
        Command(5);
        ASSERT_TRUE(RunUntil(STATE_BIDDING));
        SettleAuction(row.localDeclares ? Local() : NextSeat(Local(), 2), {SUIT_HEARTS, 7});
        ASSERT_TRUE(RunUntil(STATE_KITTY));
        auto* kitty = static_cast<TStateKitty*>(StateEngine->Current());
        if (row.discardsFirst < 0) {
            ASSERT_EQ(0, kitty->Phase());
        } else {
            for (int32_t i = 0; i < 1000 && kitty->Phase() != 1; ++i) Step();
            ASSERT_EQ(1, kitty->Phase());
            for (int32_t k = 1; k <= row.discardsFirst; ++k) ClickCard(k);
        }
        const int32_t held = S().HandOf(Local()).Count();
        const int32_t queued = S().Governor().CountActions(ACTION_DISCARD);
        ASSERT_EQ(std::max(row.discardsFirst, 0), queued);
        ClickCard(held);
        EXPECT_EQ(row.words, kitty->Board()->Prompt()->Note());
        EXPECT_EQ(queued, S().Governor().CountActions(ACTION_DISCARD));
        EXPECT_EQ(held, S().HandOf(Local()).Count());
    }
}
