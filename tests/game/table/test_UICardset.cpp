#include "UICardset.h"

#include "qz7input.h"
#include "tablefixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using tabletest::TableFixture;

constexpr TQZPoint kCard{71, 96};  // the fallback size: no video manager here

// ---------------------------------------------------------------- steps

struct StepCase {
    int32_t layout;
    TQZPoint area, card;
    int32_t count;
    TQZPoint step;
};

TEST(CardsetStep, FollowsTheLayoutAndSpreadsAtLeastNine)
{
    const StepCase cases[] = {
        {CARDSET_FAN, {600, 96}, {80, 96}, 10, {40, 0}},     // half a card is the widest step
        {CARDSET_FAN, {400, 96}, {80, 96}, 10, {32, 0}},     // (400 - 80) div 10
        {CARDSET_FAN, {400, 96}, {80, 96}, 3, {35, 0}},      // few cards stay close: div 9
        {CARDSET_COLUMN, {80, 500}, {80, 96}, 12, {0, 33}},  // (500 - 96) div 12
        {CARDSET_COLUMN, {80, 900}, {80, 96}, 12, {0, 48}},
        {CARDSET_CIRCLE, {160, 192}, {80, 96}, 4, {40, 33}},  // the two radii
    };
    for (const StepCase& c : cases) {
        const TQZPoint step = CardsetStep(c.layout, c.area, c.card, c.count);
        EXPECT_EQ(c.step, step) << "layout " << c.layout << " count " << c.count;
    }
}

// ---------------------------------------------------------------- card commands

// A card command names a seat of the four and a card of the deck; every
// other id, the old hand positions among them, names nothing.
TEST(CardCommand, DecodesTheSeatAndCardItWasMadeOfAndNothingElse)
{
    const TCardClick made[] = {{1, 3}, {1, CARD_JOKER}, {4, 3}, {4, CARD_JOKER}, {2, 13 + 3}, {3, 39 + 12}};
    for (const TCardClick& c : made) {
        const std::optional<TCardClick> back = DecodeCardCommand(CardCommand(c.seat, c.card));
        ASSERT_TRUE(back.has_value()) << int(c.seat) << " " << c.card;
        EXPECT_EQ(c.seat, back->seat);
        EXPECT_EQ(c.card, back->card);
    }
    const int32_t none[] = {GUICMD_CARD,           GUICMD_CARD + 1,           GUICMD_CARD + CARDSET_POSITIONS,
                            GUICMD_CARD + 99,      CardCommand(1, 2),         CardCommand(1, CARD_JOKER + 1),
                            CardCommand(0, 5),     CardCommand(5, 5),         CardCommand(4, CARD_JOKER) + 1,
                            GUICMD_BACK,           GUICMD_WINDOW_CLOSE,       0,
                            -3,                    65533,                     65534};
    for (int32_t id : none) EXPECT_FALSE(DecodeCardCommand(id).has_value()) << id;
}

// ---------------------------------------------------------------- layout

class CardsetTest : public TableFixture {
public:
    TUICardset* Make(const TQZRect& rect, int32_t layout, const TCardset* cards)
    {
        return NewWindow<TUICardset>(rect, root.get(), layout, cards);
    }
    static TQZPoint TopLeft(const TQZRect& r) { return {r.left, r.top}; }
    static TQZPoint Centre(const TQZRect& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }
    // A point on the visible part of the card at the position, relative to the set.
    static TQZPoint On(const TUICardset* set, int32_t position)
    {
        const TQZRect r = set->CalcCardPositions(position), s = set->GetScreenRect();
        return {r.left + 3 - s.left, r.top + 3 - s.top};
    }

    TCardset ten = Set({3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
};

TEST_F(CardsetTest, FanCentresItsBlockAndStepsRight)
{
    TUICardset* set = Make({340, 694, 940, 790}, CARDSET_FAN, &ten);
    // Step min((600 - 71) div 10, 35) = 35; block 9 * 35 + 71 = 386 wide.
    const int32_t left = 340 + (600 - 386) / 2;
    EXPECT_EQ((TQZRect{left, 694, left + 71, 790}), set->CalcCardPositions(1));
    EXPECT_EQ((TQZPoint{left + 9 * 35, 694}), TopLeft(set->CalcCardPositions(10)));
    EXPECT_EQ((TQZPoint{340 + (600 - 71) / 2, 694}), set->GetCardOrigin());
}

TEST_F(CardsetTest, ColumnStepsDownAndLiftsSideways)
{
    TUICardset* set = Make({10, 50, 81, 550}, CARDSET_COLUMN, &ten);
    // Step min((500 - 96) div 10, 48) = 40; block 9 * 40 + 96 = 456 high.
    const int32_t top = 50 + (500 - 456) / 2;
    EXPECT_EQ((TQZPoint{10, top}), TopLeft(set->CalcCardPositions(1)));
    EXPECT_EQ((TQZPoint{10, top + 2 * 40}), TopLeft(set->CalcCardPositions(3)));
}

TEST_F(CardsetTest, CircleLaysEachSeatsCardTowardsItsPlayer)
{
    TCardset table;
    table.ResetTable();
    for (TSeat s = 1; s <= 4; ++s) table.SetAt(s, 3 + s);
    const TQZRect rect{640 - kCard.x, 400 - kCard.y, 640 + kCard.x, 400 + kCard.y};
    TUICardset* set = Make(rect, CARDSET_CIRCLE, &table);
    const TQZPoint centre = Centre(rect);
    auto at = [&](int32_t position) { return Centre(set->CalcCardPositions(position)); };
    // Slot 0 below the centre, then left, top and right (the base angle
    // turns the circle a little).
    EXPECT_GT(at(1).y, centre.y + 20);
    EXPECT_LT(at(2).x, centre.x - 20);
    EXPECT_LT(at(3).y, centre.y - 20);
    EXPECT_GT(at(4).x, centre.x + 20);
    EXPECT_EQ((TQZPoint{rect.left - 35 + 71 + int32_t(std::lround(0.1 - std::sin(0.2) * 35)),
                        rect.top + 288 / 3 - 48 + int32_t(std::lround(std::cos(0.2) * 33 + 0.1))}),
              TopLeft(set->CalcCardPositions(1)));

    // Seat 2 at the bottom: the circle turns with the view.
    S().SetViewRotation(3);
    EXPECT_GT(at(2).y, centre.y + 20);
    EXPECT_LT(at(3).x, centre.x - 20);
}

TEST_F(CardsetTest, HitFindsTheTopMostCardAndOnlyCards)
{
    TUICardset* set = Make({340, 694, 940, 790}, CARDSET_FAN, &ten);
    const TQZRect s = set->GetScreenRect();
    const TQZRect third = set->CalcCardPositions(3);
    // Where cards 3 and 4 overlap, 4 (drawn later) is on top.
    EXPECT_EQ(4, set->HitCard({third.right - 5 - s.left, third.top + 5 - s.top}));
    EXPECT_EQ(3, set->HitCard({third.left + 5 - s.left, third.top + 5 - s.top}));
    EXPECT_EQ(0, set->HitCard({2, 2}));  // left of the block
}

TEST_F(CardsetTest, CardsSlideToNewPlacesAndALeftCardIsForgotten)
{
    TCardset hand = Set({3, 4, 5});
    TUICardset* set = Make({340, 694, 940, 790}, CARDSET_FAN, &hand);
    set->Animate(16);
    EXPECT_EQ(set->CalcCardPositions(1), set->CardRect(3));  // unplaced cards jump

    hand.Delete(1);
    set->Animate(16);  // at most trunc(16 / 6 * 1.5 + 0.99) = 4 pixels an edge
    const TQZRect target = set->CalcCardPositions(1), was = set->CardRect(4);
    EXPECT_NE(target, was);
    EXPECT_EQ(TQZRect{}, set->CardRect(3));
    set->Animate(16);
    const TQZRect now = set->CardRect(4);
    EXPECT_EQ(4, std::abs(now.left - was.left));
    EXPECT_EQ(target.top, now.top);

    hand.Add(3);  // back again: starts at its place, not where it left
    set->Animate(16);
    EXPECT_EQ(set->CalcCardPositions(3), set->CardRect(3));
}

TEST_F(CardsetTest, CardUnderThePointerRisesAndOthersSink)
{
    TUICardset* set = Make({340, 694, 940, 790}, CARDSET_FAN, &ten);
    set->interactive = true;
    set->MouseMove(On(set, 2), set);
    for (int i = 0; i < 10; ++i) set->Animate(16);
    EXPECT_EQ(CARDSET_MAX_LIFT, set->Lift(2));
    EXPECT_EQ(0.0f, set->Lift(1));
    EXPECT_EQ(694 - 20, set->CalcCardPositions(2).top);

    set->MouseMove(On(set, 2), root.get());  // the pointer is elsewhere
    EXPECT_EQ((TQZPoint{-1, -1}), set->Pointer());
    set->Animate(6);
    EXPECT_FLOAT_EQ(CARDSET_MAX_LIFT - 1.0f / 3, set->Lift(2));
}

// A pointer near a card's lower edge: the card rises off it, yet stays the
// card under the pointer (raised, and taking the click) instead of handing
// the pointer to its neighbour beneath and back again, frame after frame.
TEST_F(CardsetTest, ACardRaisedOffThePointerStaysTheCardUnderIt)
{
    const struct {
        int32_t layout;
        TQZRect rect;
    } sets[] = {{CARDSET_FAN, {340, 694, 940, 790}}, {CARDSET_COLUMN, {1199, 230, 1270, 750}}};
    for (const auto& c : sets) {
        TUICardset* set = Make(c.rect, c.layout, &ten);
        set->interactive = true;
        const TQZRect r = set->CalcCardPositions(4), s = set->GetScreenRect();
        // Inside the card, 5 pixels from the edge it rises away from.
        const TQZPoint near = c.layout == CARDSET_FAN ? TQZPoint{r.left + 3 - s.left, r.bottom - 5 - s.top}
                                                       : TQZPoint{r.left + 5 - s.left, r.top + 3 - s.top};
        set->MouseMove(near, set);
        for (int i = 0; i < 30; ++i) {
            set->Animate(16);
            if (i >= 8) {
                EXPECT_EQ(CARDSET_MAX_LIFT, set->Lift(4)) << "layout " << c.layout << " frame " << i;
            }
        }
        EXPECT_EQ(4, set->HitCard(near)) << "layout " << c.layout;
        for (int32_t p = 1; p <= ten.Count(); ++p)
            EXPECT_EQ(p == 4 ? CARDSET_MAX_LIFT : 0.0f, set->Lift(p)) << "layout " << c.layout << " position " << p;
        TGUIWindow::Free(set);
    }
}

// The deal sorts each new card in, often before the raised one: the lift
// goes with its card, and under a still pointer only the card under it
// rises.
TEST_F(CardsetTest, CardsSortedInUnderAStillPointerRaiseTheCardUnderIt)
{
    TCardset hand = Set({8, 9, 10, 11, 12});
    TUICardset* set = Make({340, 694, 940, 790}, CARDSET_FAN, &hand);
    set->interactive = true;
    const TQZPoint pointer = On(set, 4);
    set->MouseMove(pointer, set);
    for (int i = 0; i < 10; ++i) set->Animate(16);
    ASSERT_EQ(CARDSET_MAX_LIFT, set->Lift(hand.IndexOf(11)));
    const auto liftOf = [&](TCard c) { return set->Lift(hand.IndexOf(c)); };
    for (TCard added : {7, 3, 10 + 13, 5}) {
        std::map<TCard, float> before;
        for (int32_t i = 1; i <= hand.Count(); ++i) before[hand.Get(i)] = set->Lift(i);
        hand.Add(added);
        hand.SortForTrump(SUIT_NOTRUMPS);
        for (const auto& [card, lift] : before) EXPECT_EQ(lift, liftOf(card)) << "card " << card << " after " << added;
        EXPECT_EQ(0.0f, liftOf(added));
        for (int i = 0; i < 30; ++i) set->Animate(16);
        const TCard under = hand.Get(set->HitCard(pointer));
        for (int32_t i = 1; i <= hand.Count(); ++i)
            EXPECT_EQ(hand.Get(i) == under ? CARDSET_MAX_LIFT : 0.0f, set->Lift(i)) << "card " << hand.Get(i);
    }
}

// A pointer that rests over the hand without moving: the card under it
// rises as soon as a card lies there (the set learns where the pointer is
// every frame, not only when it moves), at the first and the last place of
// the hand alike; a pointer off the window raises nothing.
TEST_F(CardsetTest, TheCardUnderAStillPointerRisesWithoutAMove)
{
    struct TFramework {  // the pointer's place is kept by the framework's mouse
        TFramework() { FrameworkStart("Test"); }
        ~TFramework() { FrameworkStop(); }
    } framework;
    TCardset hand;
    TUICardset* set = Make({340, 694, 940, 790}, CARDSET_FAN, &hand);
    set->interactive = true;
    const TQZRect s = set->GetScreenRect();
    const TQZPoint rest{s.left + 300, s.top + 40};  // the middle of the set
    GetMouse()->SetPosition(rest);
    const auto frame = [&] {
        set->Update();
        set->Animate(16);
    };
    frame();
    EXPECT_EQ(0, set->HitCard({rest.x - s.left, rest.y - s.top})) << "no card there yet";
    for (TCard c : {3, 4, 5, 6, 7, 8, 9, 10, 11, 12}) {
        hand.Add(c);  // dealt in, the pointer still
        frame();
    }
    const int32_t under = set->HitCard({rest.x - s.left, rest.y - s.top});
    ASSERT_NE(0, under);
    for (int i = 0; i < 10; ++i) frame();
    EXPECT_EQ(CARDSET_MAX_LIFT, set->Lift(under));

    for (int32_t p : {1, hand.Count()}) {
        SCOPED_TRACE(p);
        const TQZRect r = set->CalcCardPositions(p);
        // On the part of the card that shows (the last one shows whole).
        GetMouse()->SetPosition({p == 1 ? r.left + 3 : r.right - 3, r.top + 5});
        for (int i = 0; i < 40; ++i) frame();
        for (int32_t q = 1; q <= hand.Count(); ++q) EXPECT_EQ(q == p ? CARDSET_MAX_LIFT : 0.0f, set->Lift(q)) << q;
    }
    GetMouse()->SetPosition(QZ_NOWHERE);
    for (int i = 0; i < 80; ++i) frame();
    for (int32_t q = 1; q <= hand.Count(); ++q) EXPECT_EQ(0.0f, set->Lift(q)) << q;
}

// With "Cards.BringToFront" the fully raised card is drawn over its
// neighbours: a click on the part of it that covers the next card is a
// click on it, as the player sees it.
TEST_F(CardsetTest, TheCardBroughtToTheFrontTakesThePointerOverItsNeighbour)
{
    TUICardset* set = Make({340, 694, 940, 790}, CARDSET_FAN, &ten);
    set->interactive = true;
    set->MouseMove(On(set, 4), set);
    for (int i = 0; i < 10; ++i) set->Animate(16);
    ASSERT_EQ(CARDSET_MAX_LIFT, set->Lift(4));
    const TQZRect four = set->CalcCardPositions(4), five = set->CalcCardPositions(5), s = set->GetScreenRect();
    ASSERT_LT(five.left, four.right - 5);
    const TQZPoint over{four.right - 5 - s.left, five.top + 10 - s.top};  // on 4's face, inside 5's place
    EXPECT_EQ(5, set->HitCard(over)) << "drawn in order, 5 lies over 4";
    settings.SetBool("Cards.BringToFront", true);
    EXPECT_EQ(4, set->HitCard(over)) << "4 brought to the front";
    set->MouseMove(over, set);
    for (int i = 0; i < 30; ++i) set->Animate(16);
    EXPECT_EQ(CARDSET_MAX_LIFT, set->Lift(4)) << "it stays the card under the pointer";
    EXPECT_EQ(0.0f, set->Lift(5));
}

TEST_F(CardsetTest, ASpinningCircleTurnsWithTheClockAndNeverSlides)
{
    TUICardset* set = Make({500, 300, 642, 492}, CARDSET_CIRCLE, &ten);
    set->spinning = true;
    const TQZRect before = set->CalcCardPositions(1);
    ms += 400;  // two radians on
    EXPECT_NE(before, set->CalcCardPositions(1));
    set->Animate(16);
    EXPECT_EQ(TQZRect{}, set->CardRect(3));
}

TEST_F(CardsetTest, FullyRaisedCardComesToTheFrontOnlyWhenAsked)
{
    TUICardset* set = Make({340, 694, 940, 790}, CARDSET_FAN, &ten);
    set->interactive = true;
    set->MouseMove(On(set, 4), set);
    for (int i = 0; i < 10; ++i) set->Animate(16);
    EXPECT_EQ(CARDMARK_NORMAL, set->GetCardMark(4));
    settings.SetBool("Cards.BringToFront", true);
    EXPECT_EQ(CARDMARK_ON_TOP, set->GetCardMark(4));
    EXPECT_EQ(CARDMARK_NORMAL, set->GetCardMark(3));
    EXPECT_FALSE(set->IsRevealed());
    settings.SetBool("Debug.Reveal", true);
    EXPECT_TRUE(set->IsRevealed());
}

// ---------------------------------------------------------------- clicks

// Seat 4 leads a spade; seat 1 (this machine's player) must follow with its
// spade, and its club may not be played.
class CardClickTest : public CardsetTest {
public:
    static constexpr TCard kSpade = 5, kClub = 13 + 6, kLead = 8;

    void SetUp() override
    {
        CardsetTest::SetUp();
        StartPlay(4, {SUIT_HEARTS, 6}, {Set({kSpade, kClub}), Set({26 + 5}), Set({26 + 6}), Set({kLead, 13 + 8})});
        Play(4, kLead);
        S().FinishMoves();
        ASSERT_EQ(1, S().Tricks().SeatToPlay());
        hand = Make({340, 694, 940, 790}, CARDSET_FAN, &S().HandOf(1));
        hand->seat = 1;
        hand->interactive = hand->faceUp = true;
        S().Governor().AddRefusalListener(MakeMethod<&CardClickTest::OnRefusal>(this));
    }
    void TearDown() override
    {
        S().Governor().RemoveRefusalListener(MakeMethod<&CardClickTest::OnRefusal>(this));
        CardsetTest::TearDown();
    }
    int32_t PositionOf(TCard card) { return S().HandOf(1).IndexOf(card); }
    void Click(TCard card) { hand->MouseDown(On(hand, PositionOf(card))); }
    // The refusals the player was told of, by name; emptied.
    std::vector<std::string> Told() { return std::exchange(told_, {}); }
    void OnRefusal(const TGovernAction*, TRefusal why) { told_.push_back(RefusalName(why)); }

    TUICardset* hand = nullptr;

private:
    std::vector<std::string> told_;
};

// The hand names its seat and the card, whatever the card: a card that may
// not follow suit, a second card of the same turn and a card out of turn
// are all sent, and the hand answers none of them itself (the screen
// decides what a card may do, and says why not).
TEST_F(CardClickTest, EveryClickSendsTheSeatAndTheCardAndTheHandAnswersNothing)
{
    EXPECT_EQ(CARDMARK_NOT_ALLOWED, hand->GetCardMark(PositionOf(kClub)));
    EXPECT_EQ(CARDMARK_NORMAL, hand->GetCardMark(PositionOf(kSpade)));

    Click(kClub);
    EXPECT_EQ((std::vector<int32_t>{CardCommand(1, kClub)}), Heard());
    Click(kSpade);
    EXPECT_EQ((std::vector<int32_t>{CardCommand(1, kSpade)}), Heard());
    hand->SetClickLock(true);  // the screen asks for the card
    Click(kSpade);             // the same turn again
    EXPECT_EQ((std::vector<int32_t>{CardCommand(1, kSpade)}), Heard());
    EXPECT_TRUE(hand->IsClickLocked()) << "the hand neither frees nor takes the lock";
    hand->SetClickLock(false);
    Play(1, kSpade);
    S().FinishMoves();
    ASSERT_EQ(2, S().Tricks().SeatToPlay());
    Click(kClub);  // out of turn
    EXPECT_EQ((std::vector<int32_t>{CardCommand(1, kClub)}), Heard());
    EXPECT_FALSE(hand->IsClickLocked());
    EXPECT_TRUE(Told().empty());
}

// Only a card that may be played now rises under the pointer: out of
// turn, a card that would follow suit stays down (it looks no more
// playable than the rest).
TEST_F(CardClickTest, OutOfTurnNoCardRises)
{
    const auto hover = [&](TCard card) {
        hand->MouseMove(On(hand, PositionOf(card)), hand);
        for (int i = 0; i < 10; ++i) hand->Animate(16);
        return hand->Lift(PositionOf(card));
    };
    EXPECT_EQ(CARDSET_MAX_LIFT, hover(kSpade)) << "to play, following suit";
    EXPECT_EQ(0.0f, hover(kClub)) << "to play, a card that may not follow";
    Play(1, kSpade);
    S().FinishMoves();
    ASSERT_EQ(2, S().Tricks().SeatToPlay());
    ASSERT_EQ(CARDMARK_NORMAL, hand->GetCardMark(PositionOf(kClub))) << "no spade left: the club would follow";
    for (int i = 0; i < 80; ++i) hand->Animate(16);
    EXPECT_EQ(0.0f, hover(kClub)) << "out of turn";
    EXPECT_EQ("Wait for your turn", RefusalWords(REFUSAL_NOT_YOUR_TURN));
}

TEST_F(CardClickTest, APressOnTheScreenReachesTheOwnerOfTheSet)
{
    const TQZRect r = hand->CalcCardPositions(PositionOf(kSpade));
    TQZMouseEvent press;
    press.button = 1;
    press.down = true;
    press.x = r.left + 3;
    press.y = r.top + 3;
    root->DispatchMouseButton(press);
    EXPECT_EQ((std::vector<int32_t>{CardCommand(1, kSpade)}), Heard());
}

// Who may speak for the seat is the board's question and what the card may
// do the screen's: the hand sends whenever it takes clicks at all.
TEST_F(CardClickTest, TheHandSendsWheneverItTakesClicks)
{
    struct Case {
        const char* what;
        std::function<void(CardClickTest&)> arrange;
        std::vector<int32_t> heard;
    };
    const Case cases[] = {
        {"a computer plays the seat", [](CardClickTest& t) { t.S().Players().GetPlayer(1)->MakeAI(); },
         {CardCommand(1, kSpade)}},
        {"another machine's player", [](CardClickTest& t) { t.S().Players().GetPlayer(1)->SetLocalControl(false); },
         {CardCommand(1, kSpade)}},
        {"the set of another seat", [](CardClickTest& t) { t.hand->seat = 2; }, {CardCommand(2, kSpade)}},
        {"a card still moving",
         [](CardClickTest& t) {
             t.settings.SetString("Speed.Play", "500");
             t.S().MoveCard(2, 26 + 5, MOVE_PLAY);
         },
         {CardCommand(1, kSpade)}},
        {"not interactive", [](CardClickTest& t) { t.hand->interactive = false; }, {}},
        {"a set of no seat", [](CardClickTest& t) { t.hand->seat = 0; }, {}},
        {"the set in the middle", [](CardClickTest& t) { t.hand->seat = CARDSET_TABLE_SEAT; }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        c.arrange(*this);
        Click(kSpade);
        EXPECT_EQ(c.heard, Heard());
        EXPECT_TRUE(Told().empty());
    }
}

TEST_F(CardClickTest, OutsideTrickPlayTheClickIsSentAndLogged)
{
    screen.id = STATE_KITTY;
    Click(kSpade);
    EXPECT_EQ((std::vector<int32_t>{CardCommand(1, kSpade)}), Heard());
    EXPECT_EQ("ActiveStateiD=10", admin.back());
}

// The lock is the card's ask: it holds until the card is played, or refused
// (here or by a host), or the ask lapses, whichever comes first; a card
// going out of play by itself does not answer it.
TEST_F(CardClickTest, TheLockHoldsUntilTheCardIsPlayedOrRefused)
{
    hand->SetClickLock(true);
    EXPECT_TRUE(hand->IsClickLocked());
    S().OutOfPlay().Add(26 + 9);
    EXPECT_TRUE(hand->IsClickLocked()) << "another card out of play";
    Play(1, kSpade);
    EXPECT_FALSE(hand->IsClickLocked()) << "played";

    hand->SetClickLock(true);
    S().Governor().Refused(TActionPlaycard(1, kSpade), REFUSAL_WRONG_STATE);
    EXPECT_FALSE(hand->IsClickLocked()) << "refused";
    EXPECT_EQ((std::vector<std::string>{"REFUSAL_WRONG_STATE"}), Told());

    hand->SetClickLock(true);
    timers.Tick(int32_t(kAskLapseMs) - 1);
    EXPECT_TRUE(hand->IsClickLocked()) << "a moment before the lapse";
    timers.Tick(1);
    EXPECT_FALSE(hand->IsClickLocked()) << "lapsed";

    hand->SetClickLock(true);
    hand->SetClickLock(false);
    EXPECT_FALSE(hand->IsClickLocked());
}

TEST_F(CardsetTest, TheTableMarksTheCardWinningSoFar)
{
    // Spades are trumps and a club was led: an empty slot (0, a spade by
    // number) must never count as the winning card.
    StartPlay(4, {SUIT_SPADES, 6}, {Set({13 + 5}), Set({26 + 5}), Set({26 + 6}), Set({13 + 8})});
    Play(4, 13 + 8);
    S().FinishMoves();
    TCardset table;
    table.ResetTable();
    table.SetAt(4, 13 + 8);
    table.SetAt(1, 13 + 5);
    TUICardset* middle = Make({500, 300, 642, 492}, CARDSET_CIRCLE, &table);
    middle->seat = CARDSET_TABLE_SEAT;
    EXPECT_EQ(CARDMARK_ON_TOP, middle->GetCardMark(4));
    EXPECT_EQ(CARDMARK_NOT_ALLOWED, middle->GetCardMark(1));
    EXPECT_EQ(CARDMARK_NORMAL, middle->GetCardMark(2));
}

}  // namespace
