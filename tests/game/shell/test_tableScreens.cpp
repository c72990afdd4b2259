// The screens of a game at the card table, on the whole engine without a
// display: a hand bid, discarded and played for the local seat with injected
// input, whole games played by the computer, and input that arrives at the
// wrong moment.
//
// Sections, in order: a hand played; card clicks; prompt and input; chat;
// discards, wrong moments and whole games; leaving the table; gathered
// tricks and prompts; every frame of a deal.
#include "UIChatWindow.h"
#include "UIEditBox.h"
#include "UIAnim.h"
#include "UIAnimCardMove.h"
#include "UIGameBoard.h"
#include "UILabel.h"
#include "clRichContent.h"
#include "cardNames.h"
#include "clTableReport.h"
#include "stateKitty.h"
#include "stateTable.h"
#include "tablescreens.h"

#include "qz7files.h"
#include "qz7input.h"

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <sstream>

namespace {

using shelltest::TableScreens;

using shelltest::ReportLines;

// ---------------------------------------------------------------- a hand played
TEST_F(TableScreens, StartNewGameDealsAndTheLocalSeatPlaysAHandToItsResult)
{
    ASSERT_EQ(STATE_MENU, CurrentId());
    Command(MENUCMD_NEW_GAME);
    ASSERT_EQ(STATE_GAME, CurrentId());
    ASSERT_TRUE(RunUntil(STATE_DEALING));
    ASSERT_TRUE(RunUntil(STATE_BIDDING));
    for (TSeat s = 1; s <= 4; ++s) EXPECT_EQ(10, S().HandOf(s).Count()) << s;
    EXPECT_EQ(3, S().Deck().Count());
    bool declared = false;
    // Hands are thrown in or won by others until the local seat declares.
    for (int32_t hand = 0; hand < 12 && !declared; ++hand) {
        PlayLocalHand(declared);
        ASSERT_EQ(STATE_HANDWIN, CurrentId());
        EXPECT_EQ(10, S().Tricks().TricksWon(1) + S().Tricks().TricksWon(2));
        EXPECT_EQ(STATUS_STARTING, S().Status());
        if (declared) break;
        engine->Root()->DispatchKey(' ');  // Continue
        ASSERT_TRUE(RunUntil(STATE_BIDDING));
    }
    ASSERT_TRUE(declared) << "the local seat never won an auction";
    EXPECT_NE(0, S().Score(1) + S().Score(2));
    // Continue (Enter) deals the next hand.
    engine->Root()->DispatchKey(GUIKEY_ENTER);
    EXPECT_TRUE(RunUntil(STATE_DEALING));
}

TEST_F(TableScreens, WithWaitAfterBidTheBidResultWaitsForContinue)
{
    SetSetting("Gameplay.WaitAfterBid", "true");
    Command(MENUCMD_NEW_GAME);
    // The local seat passes; hands are dealt until one has a contract.
    for (int32_t guard = 0; guard < 20000 && CurrentId() != STATE_BIDCOMPLETE; ++guard) {
        if (CurrentId() == STATE_BIDDING && !S().Bidding().IsComplete() && S().Bidding().CurrentBidder() == Local() &&
            S().Governor().CountActions(ACTION_BID) == 0)
            S().Governor().Submit(
                std::make_unique<TActionBid>(Local(), "LOCAL_PLAYER", TBid{S().Bidding().GetBid(Local()).suit, 1}));
        Step();
    }
    ASSERT_EQ(STATE_BIDCOMPLETE, CurrentId());
    for (int32_t i = 0; i < 100; ++i) Step();
    EXPECT_EQ(STATE_BIDCOMPLETE, CurrentId());
    EXPECT_EQ("Bidding completed!", S().Prompt());
    // Back to the menu and on again: the bid result is where the game stands.
    Command(GUICMD_BACK);
    ASSERT_TRUE(RunUntil(STATE_MENU, 200));
    EXPECT_EQ(STATUS_BID_COMPLETE, S().Status());
    Command(MENUCMD_CONTINUE);
    EXPECT_TRUE(RunUntil(STATE_BIDCOMPLETE, 50));
    for (int32_t i = 0; i < 100; ++i) Step();
    EXPECT_EQ(STATE_BIDCOMPLETE, CurrentId());
    engine->Root()->DispatchKey(' ');
    EXPECT_TRUE(RunUntil(STATE_KITTY, 50));
}

// ---------------------------------------------------------------- card clicks
TEST_F(TableScreens, AClickForASeatThatIsNotTheLocalPlayersPlaysNothing)
{
    Command(MENUCMD_NEW_GAME);
    for (int32_t guard = 0; guard < 20000; ++guard) {
        if (CurrentId() == STATE_GAME && S().Status() == STATUS_PLAYING && !S().Tricks().TrickComplete() &&
            S().Tricks().SeatToPlay() != Local())
            break;
        if (CurrentId() == STATE_BIDDING || CurrentId() == STATE_KITTY) {
            // Let the computer decide for the local seat too, to get to play.
            SetSetting("Debug.AutoPlay", "true");
        }
        Step();
    }
    SetSetting("Debug.AutoPlay", "false");
    ASSERT_EQ(STATE_GAME, CurrentId());
    const TSeat toPlay = S().Tricks().SeatToPlay();
    ASSERT_NE(Local(), toPlay);
    const int32_t held = S().HandOf(toPlay).Count();
    for (int32_t i = 1; i <= 10; ++i) ClickCard(i);
    EXPECT_EQ(0, S().Governor().CountActions(ACTION_PLAYCARD));
    S().ProcessActions();
    EXPECT_EQ(held, S().HandOf(toPlay).Count());
}

// Scripts that drive the real program click a card when the table report
// shows the local player to play and nothing moving; every such click must
// be taken. (While a complete trick waits to be gathered, the table takes no
// card: the report must not name anybody to play then.)
TEST_F(TableScreens, ACardClickedWhenTheReportShowsThePlayerToPlayIsPlayed)
{
    auto toPlay = [&](std::map<std::string, std::string>& r) {
        return CurrentId() == STATE_GAME && r["status"] == std::to_string(STATUS_PLAYING) &&
               r["toplay"] == r["local"] && r["moving"] == "0";
    };
    Command(MENUCMD_NEW_GAME);
    int32_t clicks = 0;
    for (int32_t guard = 0; guard < 40000 && CurrentId() != STATE_HANDWIN; ++guard) {
        if (CurrentId() == STATE_BIDDING || CurrentId() == STATE_KITTY) SetSetting("Debug.AutoPlay", "true");
        if (CurrentId() == STATE_GAME && S().Status() == STATUS_PLAYING) SetSetting("Debug.AutoPlay", "false");
        auto r = ReportLines();
        if (!toPlay(r)) {
            Step();
            continue;
        }
        const int32_t position = LegalPosition();
        ASSERT_NE(0, position);
        int32_t x = 0, y = 0;
        std::istringstream(r["card " + std::to_string(position)]) >> x >> y;
        const int32_t held = S().HandOf(Local()).Count();
        const TQZPoint at{x, y};
        GetMouse()->SetPosition(at);
        Step();
        GetMouse()->AddButtonEvent(1, true, 0, 0, at);
        Step();
        GetMouse()->AddButtonEvent(1, false, 0, 0, at);
        for (int32_t i = 0; i < 300 && S().HandOf(Local()).Count() == held; ++i) Step();
        ASSERT_EQ(held - 1, S().HandOf(Local()).Count())
            << "the click in trick " << S().Tricks().Current() << " was not taken\n" << TTableReport::Text();
        ++clicks;
    }
    EXPECT_EQ(STATE_HANDWIN, CurrentId());
    EXPECT_GT(clicks, 0) << "the local seat never played by a click";
}

// The refusals the governor told, by name.
struct TToldRefusals {
    std::vector<std::string> names;
    void OnRefusal(const TGovernAction*, TRefusal why) { names.push_back(RefusalName(why)); }
};

// Whether a card of the local hand may be played is decided in one place:
// the hand sends a click on any of its cards, the board passes on the clicks
// of this machine's human player (who speaks), and the play screen plays the
// card exactly when the governor's answer (PlayRefusal) is yes, answering a
// refused one in words, in each arrangement of a trick below. Hearts are
// trumps; the cards are spades and clubs of the queen and above.
TEST_F(TableScreens, TheHandTheBoardAndThePlayScreenPlayExactlyWhatTheGovernorTakes)
{
    const TCard sQ = CardOf(SUIT_SPADES, RANK_QUEEN), sK = CardOf(SUIT_SPADES, RANK_KING),
                sA = CardOf(SUIT_SPADES, RANK_ACE), cQ = CardOf(SUIT_CLUBS, RANK_QUEEN),
                cK = CardOf(SUIT_CLUBS, RANK_KING), cA = CardOf(SUIT_CLUBS, RANK_ACE);
    auto set = [](std::initializer_list<TCard> cards) {
        TCardset s;
        for (TCard c : cards) s.Add(c);
        return s;
    };
    // A new trick led by the seat, the local hand as given, the others
    // holding what is left; the cards listed after the leader already lie.
    auto trick = [&](TSeat leader, std::initializer_list<TCard> local, std::initializer_list<TCard> lying) {
        TContract c;
        c.bid = MakeBid(SUIT_HEARTS, 7);
        c.trump = SUIT_HEARTS;
        S().Tricks().SetContract(c);
        S().Tricks().StartTrick(leader);
        TSeat seat = leader;
        for (TCard card : lying) {
            S().Tricks().SetCard(seat, card);
            seat = NextSeat(seat, 2);
        }
        for (TSeat s = 1; s <= 4; ++s) S().HandOf(s) = s == Local() ? set(local) : set({CardOf(SUIT_DIAMONDS, 7 + s)});
    };
    auto flying = [&] {
        SetSetting("Debug.InstantPlay", "false");
        SetSetting("Speed.Play", "500");
        const TSeat before = NextSeat(Local(), 0);
        trick(before, {sQ, cQ}, {});
        S().HandOf(before).Add(sA);
        S().MoveCard(before, sA, MOVE_PLAY);
        ASSERT_TRUE(S().MoveInProgress());
    };
    const struct {
        const char* what;
        std::function<void()> arrange;
    } rows[] = {
        {"the local seat leads", [&] { trick(Local(), {sQ, sK, cQ}, {}); }},
        {"the local seat follows a spade", [&] { trick(NextSeat(Local(), 0), {sQ, cQ, cK}, {sA}); }},
        {"the next seat is to play", [&] { trick(NextSeat(Local(), 2), {sQ, cQ}, {}); }},
        {"the lead is still flying", flying},
        {"a play of the local seat already waits",
         [&] {
             flying();
             S().Governor().Submit(std::make_unique<TActionPlaycard>(Local(), sQ));
         }},
        {"the trick is complete", [&] { trick(NextSeat(Local(), 0), {sQ, cQ}, {sA, sK, cA, cK}); }},
        {"the computer plays the local seat",
         [&] {
             trick(Local(), {sQ, cQ}, {});
             SetSetting("Debug.AutoPlay", "true");
         }},
    };
    int32_t yes = 0, no = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        TearDown();
        SetUp();
        Command(MENUCMD_NEW_GAME);
        for (int32_t guard = 0; guard < 40000; ++guard) {
            if (CurrentId() == STATE_BIDDING || CurrentId() == STATE_KITTY) SetSetting("Debug.AutoPlay", "true");
            if (CurrentId() == STATE_GAME && S().Status() == STATUS_PLAYING) {
                SetSetting("Debug.AutoPlay", "false");
                if (!static_cast<TStateGame*>(StateEngine->Current())->Busy()) break;
            }
            Step();
        }
        ASSERT_EQ(STATE_GAME, CurrentId());
        auto* game = static_cast<TStateGame*>(StateEngine->Current());
        TUIGameBoard* board = game->Board();
        ASSERT_NE(nullptr, board);
        TUICardset* hand = board->GetSeatCards(Local());
        TGUIWindow* root = game->Window();  // the first window that keeps commands
        auto heard = [&] {
            std::vector<int32_t> ids;
            TGUIWindow* sender = nullptr;
            int32_t id = 0;
            while (root->PopCommand(sender, id))
                if (DecodeCardCommand(id)) ids.push_back(id);
            return ids;
        };
        TToldRefusals told;
        S().Governor().AddRefusalListener(MakeMethod<&TToldRefusals::OnRefusal>(&told));
        row.arrange();
        const bool speaks = S().IsLocalHuman(Local());
        TUICardset* other = board->GetSeatCards(NextSeat(Local(), 2));
        // The cards refused first: a card played holds the hand and the screen.
        std::vector<int32_t> positions;
        for (int32_t p = 1; p <= S().HandOf(Local()).Count(); ++p) positions.push_back(p);
        std::stable_partition(positions.begin(), positions.end(), [&](int32_t p) {
            return PlayRefusal(S(), Local(), S().HandOf(Local()).Get(p)) != REFUSAL_NONE;
        });
        for (int32_t p : positions) {
            const TCard card = S().HandOf(Local()).Get(p);
            SCOPED_TRACE(CardName(card));
            const TRefusal why = PlayRefusal(S(), Local(), card);
            const bool takes = why == REFUSAL_NONE;
            (takes ? yes : no)++;
            (void)heard();
            told.names.clear();
            const std::vector<int32_t> passed = speaks ? std::vector<int32_t>{CardCommand(Local(), card)}
                                                       : std::vector<int32_t>{};
            const TQZRect r = hand->CalcCardPositions(p), at = hand->GetScreenRect();
            hand->SetClickLock(false);
            hand->MouseDown({r.left + 3 - at.left, r.top + 3 - at.top});
            EXPECT_FALSE(hand->IsClickLocked()) << "the hand asks nothing itself";
            EXPECT_EQ(passed, heard()) << "the hand and the board";
            board->PostCommand(hand, CardCommand(Local(), card));
            EXPECT_EQ(passed, heard()) << "the board";
            board->PostCommand(other, CardCommand(Local(), card));
            EXPECT_TRUE(heard().empty()) << "another seat's hand never speaks for this one";
            EXPECT_TRUE(told.names.empty()) << "only the screen answers";
            const int32_t waiting = S().Governor().CountActions(ACTION_PLAYCARD);
            game->HandleEvent(CardCommand(Local(), card));
            EXPECT_EQ(takes ? waiting + 1 : waiting, S().Governor().CountActions(ACTION_PLAYCARD)) << "the screen";
            EXPECT_EQ(takes, hand->IsClickLocked()) << "the screen's ask locks the hand";
            EXPECT_EQ(takes ? std::vector<std::string>{} : std::vector<std::string>{RefusalName(why)}, told.names)
                << "a card not played is answered, once";
        }
        S().Governor().RemoveRefusalListener(MakeMethod<&TToldRefusals::OnRefusal>(&told));
        SetSetting("Debug.AutoPlay", "false");
    }
    EXPECT_GT(yes, 0);
    EXPECT_GT(no, 0);
}

// ---------------------------------------------------------------- prompt and input
// The auction's prompt is the bidding panel's own, and the session's prompt
// (what the table report prints and a saved game keeps) follows it frame by
// frame, through the local player's turn and after its pass.
TEST_F(TableScreens, TheAuctionsPromptIsThePanelsAndTheSessionKeepsIt)
{
    Command(MENUCMD_NEW_GAME);
    ASSERT_TRUE(RunUntil(STATE_BIDDING, 20000));
    std::set<std::string> seen;
    bool passed = false;
    for (int32_t guard = 0; guard < 20000 && CurrentId() == STATE_BIDDING; ++guard) {
        TUIBidding* panel = static_cast<TStateBidding*>(StateEngine->Current())->Panel();
        ASSERT_NE(nullptr, panel);
        EXPECT_EQ(panel->Prompt(), S().Prompt());
        EXPECT_EQ(S().Prompt(), ReportLines()["prompt"]);
        seen.insert(S().Prompt());
        if (!passed && panel->ButtonArea()->IsVisible()) {
            EXPECT_EQ("Place your bid", S().Prompt());
            BidOnPanel({SUIT_SPADES, 1});
            passed = true;
        }
        Step();
    }
    EXPECT_TRUE(passed);
    EXPECT_EQ(1u, seen.count("Place your bid"));
    EXPECT_EQ(1u, seen.count("Waiting for other player..."));
}

// Scripts send their next key once the report's "input" line shows every
// key and click they sent taken and acted on: until the screen has answered
// one, it must count as waiting, or a key sent again could reach the next
// screen (a second Escape on the menu asks to quit). A click, then keys.
TEST_F(TableScreens, TheReportCountsInputAsWaitingUntilTheScreenHasAnswered)
{
    auto input = [] {
        std::pair<uint64_t, uint64_t> arrivedAndWaiting{0, 0};
        auto lines = ReportLines();
        EXPECT_EQ(1u, lines.count("input")) << "no input line";
        std::istringstream(lines["input"]) >> arrivedAndWaiting.first >> arrivedAndWaiting.second;
        return arrivedAndWaiting;
    };
    auto buttonCentre = [] {
        TQZPoint at{};
        std::istringstream(ReportLines()["button 6"]) >> at.x >> at.y;
        return at;
    };
    struct Case {
        const char* what;
        std::function<void()> send;
        int32_t from, to;
    };
    const Case cases[] = {
        {"a click on Achievements", [&] {
             const TQZPoint at = buttonCentre();
             GetMouse()->SetPosition(at);
             GetMouse()->AddButtonEvent(1, true, 0, 0, at);
             GetMouse()->AddButtonEvent(1, false, 0, 0, at);
         }, STATE_MENU, STATE_ACHIEVEMENTS},
        {"Escape", [] { GetKeyboard()->RecordKey(27); }, STATE_ACHIEVEMENTS, STATE_MENU},
        {"Enter on Start New Game", [] { GetKeyboard()->RecordKey(13); }, STATE_MENU, STATE_GAME},
    };
    for (const Case& c : cases) {
        for (int32_t i = 0; i < 100 && CurrentId() != c.from; ++i) Step();
        for (int32_t i = 0; i < 30; ++i) Step();  // the screen settled in
        ASSERT_EQ(c.from, CurrentId()) << c.what;
        const auto before = input();
        ASSERT_EQ(0u, before.second) << c.what;
        c.send();
        EXPECT_GT(input().first, before.first) << c.what;
        int32_t frames = 0;
        for (; frames < 200 && input().second != 0; ++frames) {
            EXPECT_EQ(c.from, CurrentId()) << c.what << ": answered, yet still waiting, frame " << frames;
            Step();
        }
        EXPECT_EQ(0u, input().second) << c.what;
        EXPECT_EQ(c.to, CurrentId()) << c.what << ": no longer waiting, yet not answered";
        EXPECT_GT(frames, 1) << c.what << ": a press shows before it clicks";
    }
}

// ---------------------------------------------------------------- chat
// The chat over a screen: while its line has the focus, Escape closes the
// chat and Return sends the line; the screen beneath (the About screen with
// its focused "Continue", the card table with its Escape "Menu") takes
// neither and stays.
TEST_F(TableScreens, TheChatsLineTakesEscapeAndReturnOverAnyScreen)
{
    SetSetting("Debug.InstantPlay", "false");
    SetSetting("Speed.Bid", "100000");  // the table stays in its auction
    TUIChatWindow* chat = engine->Chat();
    const auto keys = [&](const std::string& vks) {
        for (char vk : vks) {
            GetKeyboard()->RecordKey(uint8_t(vk));
            for (int32_t i = 0; i < 10; ++i) Step();
        }
    };
    const struct {
        const char* name;
        int32_t command, state;
    } screens[] = {{"About", 3, STATE_ABOUT}, {"the table", 5, STATE_BIDDING}};
    for (const auto& screen : screens) {
        SCOPED_TRACE(screen.name);
        Command(screen.command);
        ASSERT_TRUE(RunUntil(screen.state));
        for (int32_t i = 0; i < 30; ++i) Step();
        const size_t lines = chat->Messages().size();
        keys("\tHI\x1b");  // Tab, "hi", Escape
        EXPECT_FALSE(chat->Active());
        EXPECT_EQ(screen.state, CurrentId());
        keys("\tHELLO\r");  // Tab, "hello", Return
        EXPECT_EQ(screen.state, CurrentId());
        ASSERT_EQ(lines + 1, chat->Messages().size());
        EXPECT_EQ("hello", static_cast<TRichTextItem*>(chat->Messages().back().text)->text);
        EXPECT_TRUE(chat->Active());
        EXPECT_TRUE(chat->Entry()->IsFocused());
        keys("\t");
        Command(GUICMD_BACK);
        ASSERT_TRUE(RunUntil(STATE_MENU));
    }
}

// ---------------------------------------------------------------- discards, wrong moments and whole games
// The declarer keeps ten cards: with thirteen, three discard clicks are
// taken, however fast they come, and a fourth is refused by the screen
// itself; not even the trump warning answers it.
TEST_F(TableScreens, ADiscardClickBeyondTheKittyIsRefused)
{
    SetSetting("Gameplay.Discardwarning", "true");
    Command(MENUCMD_NEW_GAME);
    ASSERT_TRUE(RunUntil(STATE_BIDDING));
    SettleAuction(Local(), {SUIT_HEARTS, 7});
    ASSERT_TRUE(RunUntil(STATE_KITTY));
    auto* kitty = static_cast<TStateKitty*>(StateEngine->Current());
    for (int32_t i = 0; i < 1000 && kitty->Phase() != 1; ++i) Step();
    ASSERT_EQ(1, kitty->Phase());
    const TCardset& hand = S().HandOf(Local());
    ASSERT_EQ(13, hand.Count());
    std::vector<int32_t> plain, trump;
    for (int32_t i = 1; i <= hand.Count(); ++i) (IsTrumpCard(hand.Get(i), SUIT_HEARTS) ? trump : plain).push_back(i);
    ASSERT_GE(plain.size(), 3u);
    ASSERT_GE(trump.size(), 1u);
    for (int32_t k = 0; k < 3; ++k) ClickCard(plain[size_t(k)]);
    EXPECT_EQ(3, S().Governor().CountActions(ACTION_DISCARD, Local()));
    ClickCard(trump[0]);
    EXPECT_EQ(3, S().Governor().CountActions(ACTION_DISCARD, Local()));
    EXPECT_FALSE(Logged(
        "*Discarding Trump warning*<HR>click again to continue<BR>(you can disable this warning in Game Options)"));
    S().ProcessActions();
    S().FinishMoves();
    EXPECT_EQ(10, hand.Count());
}

// A click on a card of the local hand in the auction picks the card's suit
// on the bidding panel, from the first card of the hand to the last.
TEST_F(TableScreens, ACardClickedInTheAuctionPicksItsSuitOnThePanel)
{
    Command(5);
    ASSERT_TRUE(RunUntil(STATE_BIDDING));
    TUIBidding* panel = static_cast<TStateBidding*>(StateEngine->Current())->Panel();
    ASSERT_NE(nullptr, panel);
    const TCardset& hand = S().HandOf(Local());
    ASSERT_EQ(10, hand.Count());
    std::set<int32_t> picked;
    for (int32_t p : {1, 10, 2, 9, 3, 8, 4, 7, 5, 6}) {
        const TCard card = hand.Get(p);
        if (card == CARD_JOKER) continue;  // no suit of its own
        SCOPED_TRACE(CardName(card));
        ClickCard(p);
        EXPECT_EQ(CardSuit(card), panel->selectedSuit);
        picked.insert(panel->selectedSuit);
    }
    EXPECT_GE(picked.size(), 2u) << "the hand held one suit only";
}

TEST_F(TableScreens, InputAndTimersInTheWrongStateAreIgnored)
{
    Command(MENUCMD_NEW_GAME);
    ASSERT_TRUE(RunUntil(STATE_BIDDING));
    TState* bidding = StateEngine->Current();
    // The game screen under the auction gets a card click: it is not on top.
    // The auction screen gets clicks far outside any hand, and Continue.
    for (int32_t id : {1, GUICMD_CARD, GUICMD_CARD + 16, GUICMD_CARD + 99, 65534}) bidding->HandleEvent(id);
    EXPECT_EQ(0, S().Governor().CountActions(ACTION_PLAYCARD));
    EXPECT_EQ(0, S().Governor().CountActions(ACTION_DISCARD));
    EXPECT_EQ(STATE_BIDDING, CurrentId());
    // Flushing every timer at a moment none was meant for breaks nothing.
    Timers->FlushAll();
    for (int32_t i = 0; i < 5; ++i) Step();
    EXPECT_EQ(0, S().Governor().CountActions(ACTION_PLAYCARD));
    EXPECT_EQ(0, S().Governor().CountActions(ACTION_DISCARD));
}

TEST_F(TableScreens, AutoPlayPlaysWholeGamesAndStartsANewOne)
{
    SetSetting("Debug.AutoPlay", "true");
    Command(MENUCMD_NEW_GAME);
    for (int32_t i = 0; i < 200000 && !Logged("Game Over! Winning Team = "); ++i) Step();
    ASSERT_TRUE(Logged("Game Over! Winning Team = "));
    EXPECT_TRUE(S().WinningTeam() != 0 || S().Score(1) == 0);
    // A new game starts by itself.
    EXPECT_TRUE(RunUntil(STATE_BIDDING));
    EXPECT_EQ(3, StateEngine->Depth());  // the menu, the game and the auction
}

// ---------------------------------------------------------------- leaving the table
// Escape while a flight still holds the game screen up as the next hand
// starts: the deal's screen must not open over the request and drop it.
TEST_F(TableScreens, BackWhileTheNextHandStartsLeavesForTheMenu)
{
    SetSetting("Debug.AutoPlay", "true");
    Command(MENUCMD_NEW_GAME);
    ASSERT_TRUE(RunUntil(STATE_HANDWIN, 100000));
    ASSERT_TRUE(RunUntil(STATE_GAME, 5000));
    ASSERT_EQ(STATUS_STARTING, S().Status());
    auto* game = static_cast<TStateTable*>(StateEngine->Current());
    ASSERT_NE(nullptr, game->Board());
    game->Board()->StartCardMove({0, 0}, {300, 300}, 0, false, false, false, 0, 500);
    Command(GUICMD_BACK);
    EXPECT_TRUE(RunUntil(STATE_MENU, 5000)) << "still in screen " << CurrentId();
    EXPECT_EQ(1, StateEngine->Depth());
}

// Leaving the table half way through handing out cards (the next hand's deal
// just begun or under way, the kitty on its way to the declarer) finishes
// handing them out: the hands the menu, a saved game or a recording keep are
// whole, whatever the frame rate let the screens deal before.
TEST_F(TableScreens, LeavingWhileCardsAreHandedOutFinishesHandingThemOut)
{
    SetSetting("Debug.AutoPlay", "true");
    Command(MENUCMD_NEW_GAME);
    const struct {
        const char* name;
        std::function<bool()> moment;
    } cases[] = {
        {"the deal queued", [&] { return S().Governor().CountActions(ACTION_NEWHAND) > 0; }},
        {"the deal begun", [&] { return S().Status() == STATUS_DEALING && S().Deck().Count() >= 40; }},
        {"the deal under way",
         [&] { return S().Status() == STATUS_DEALING && S().Deck().Count() < 30 && S().Deck().Count() > 3; }},
        {"the kitty under way", [&] { return S().Status() == STATUS_KITTY && S().Deck().Count() == 2; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int32_t i = 0;
        for (; i < 100000 && !c.moment(); ++i) Step();
        ASSERT_TRUE(c.moment());
        const bool kitty = S().Status() == STATUS_KITTY;
        for (int32_t k = 0; k < 1000 && CurrentId() != STATE_MENU; ++k) {
            Command(GUICMD_BACK);
            Step();
        }
        ASSERT_EQ(STATE_MENU, CurrentId());
        EXPECT_FALSE(S().MoveInProgress());
        if (kitty) {
            EXPECT_EQ(0, S().Deck().Count());
            EXPECT_EQ(13, S().HandOf(S().Bidding().HighBidder()).Count());
        } else {
            EXPECT_EQ(STATUS_DEALING, S().Status());
            EXPECT_EQ(3, S().Deck().Count());
            for (TSeat seat = 1; seat <= 4; ++seat) EXPECT_EQ(10, S().HandOf(seat).Count()) << "seat " << seat;
        }
        Command(MENUCMD_CONTINUE);  // "Continue Game"; the game goes on from there
    }
}

TEST_F(TableScreens, BackingOutMidHandAndContinuingResumesTheSameHand)
{
    Command(MENUCMD_NEW_GAME);
    SetSetting("Debug.AutoPlay", "true");
    for (int32_t i = 0; i < 20000; ++i) {
        if (CurrentId() == STATE_GAME && S().Status() == STATUS_PLAYING && S().Tricks().Current() == 4 &&
            S().Tricks().CardsPlayed() == 2)
            break;
        Step();
    }
    ASSERT_EQ(STATE_GAME, CurrentId());
    SetSetting("Debug.AutoPlay", "false");
    Command(GUICMD_BACK);
    ASSERT_TRUE(RunUntil(STATE_MENU, 200));
    EXPECT_EQ(1, StateEngine->Depth());
    std::string before;
    ASSERT_TRUE(SaveGameText(S(), before));
    (void)Gameflow->SaveGame();
    ASSERT_TRUE(IsFile(UserFolder() + "Savedgame.txt"));
    // As after a restart: a fresh session reads the saved game.
    S().NewGame(1);
    Gameflow->LoadGame();
    std::string after;
    ASSERT_TRUE(SaveGameText(S(), after));
    EXPECT_EQ(before, after);
    Command(MENUCMD_CONTINUE);
    ASSERT_EQ(STATE_GAME, CurrentId());
    Step();
    EXPECT_EQ(STATUS_PLAYING, S().Status());
    EXPECT_EQ(4, S().Tricks().Current());
}

TEST_F(TableScreens, LeavingTheGameWhileATrickIsGatheredClosesIt)
{
    SetSetting("Debug.AutoPlay", "true");
    SetSetting("Debug.InstantPlay", "false");
    SetSetting("Speed.Play", "500");
    Command(MENUCMD_NEW_GAME);
    auto* game = static_cast<TStateGame*>(StateEngine->Current());
    for (int32_t i = 0; i < 50000; ++i) {
        if (CurrentId() == STATE_GAME && S().Status() == STATUS_PLAYING && S().Tricks().TrickComplete() &&
            game->GatheringTrick())
            break;
        Step();
    }
    ASSERT_TRUE(S().Tricks().TrickComplete());
    const int32_t trick = S().Tricks().Current();
    const int32_t won = S().Tricks().TricksWon(1) + S().Tricks().TricksWon(2);
    StateEngine->PopState(GUICMD_BACK);
    EXPECT_EQ(won + 1, S().Tricks().TricksWon(1) + S().Tricks().TricksWon(2));
    if (trick < 10) {
        EXPECT_EQ(trick + 1, S().Tricks().Current());
    }
}

// ---------------------------------------------------------------- gathered tricks and prompts
// A trick gathered to a seat that shows its player's name (the left, top
// and right seats): the cards fly to the seat's icon and come to rest off
// the name.
TEST_F(TableScreens, ATrickGatheredToASeatLeavesItsNameInView)
{
    SetSetting("Debug.AutoPlay", "true");
    SetSetting("Debug.InstantPlay", "false");
    SetSetting("Speed.Play", "200");
    Command(MENUCMD_NEW_GAME);
    std::set<int32_t> seen;
    for (int32_t i = 0; i < 200000 && seen.size() < 3; ++i) {
        Step();
        auto* game = dynamic_cast<TStateGame*>(StateEngine->Current());
        if (!game || !game->GatheringTrick() || !game->Board()) continue;
        const TUIGameBoard* board = game->Board();
        const TSeat winner = S().Tricks().TrickWinner();
        const TUILabel* name = board->NameLabel(winner);
        const TUIAnimHost* host = board->AnimHost();
        if (!name || host->ChildCount() == 0) continue;
        const TQZPoint card = board->GetSeatCards(0)->CardSize();
        for (int32_t k = 1; k <= host->ChildCount(); ++k)
            if (auto* flight = dynamic_cast<const TUIAnimCardMove*>(host->GetChild(k))) {
                const TQZRect rest{flight->to.x, flight->to.y, flight->to.x + card.x, flight->to.y + card.y};
                EXPECT_FALSE(RectsIntersect(rest, name->GetScreenRect())) << "position " << board->SeatPosition(winner);
            }
        seen.insert(board->SeatPosition(winner));
        while (game->GatheringTrick() && CurrentId() == STATE_GAME) Step();
    }
    EXPECT_EQ(3u, seen.size()) << "tricks gathered to the left, top and right seats";
}

// After the declarer's last discard the prompt line is the next step's:
// the local declarer leads the first trick, so "Discard 1 card(s)" is
// followed by "Play a card" (with at most an empty line between), and no
// "Discard" line stands once the hand is down to ten cards.
TEST_F(TableScreens, AfterTheLastDiscardThePromptIsTheLeadersPlayACard)
{
    SetSetting("Debug.InstantPlay", "false");
    SetSetting("Speed.Play", "200");
    SetSetting("Speed.Deal", "40");
    Command(MENUCMD_NEW_GAME);
    ASSERT_TRUE(RunUntil(STATE_BIDDING, 20000));
    SettleAuction(Local(), {SUIT_NOTRUMPS, 7});
    ASSERT_TRUE(RunUntil(STATE_KITTY, 20000));
    std::vector<std::string> prompts;
    for (int32_t i = 0; i < 20000; ++i) {
        const std::string prompt = S().Prompt();
        if (prompts.empty() || prompts.back() != prompt) prompts.push_back(prompt);
        if (CurrentId() == STATE_GAME && S().Status() == STATUS_PLAYING && !prompt.empty()) break;
        if (S().HandOf(Local()).Count() <= 10) {
            EXPECT_NE(0u, prompt.rfind("Discard", 0)) << prompt;
        }
        auto* kitty = dynamic_cast<TStateKitty*>(StateEngine->Current());
        if (kitty && kitty->Phase() == 1 && S().HandOf(Local()).Count() > 10 &&
            S().Governor().CountActions(ACTION_DISCARD) == 0 && !S().MoveInProgress())
            ClickCard(1);
        Step();
    }
    std::vector<std::string> shown;
    for (const std::string& p : prompts)
        if (!p.empty()) shown.push_back(p);
    const std::vector<std::string> tail = {"Discard 3 card(s)", "Discard 2 card(s)", "Discard 1 card(s)", "Play a card"};
    ASSERT_GE(shown.size(), tail.size());
    EXPECT_EQ(tail, std::vector<std::string>(shown.end() - std::ptrdiff_t(tail.size()), shown.end()));
    EXPECT_EQ(Local(), S().Tricks().SeatToPlay());
}

// ---------------------------------------------------------------- every frame of a deal
// Every frame of a deal, as the program runs a frame (the screens, then the
// timers, then the drawing), at frame rates slow and fast, even and uneven,
// and at instant speed: each of the 43 cards is drawn exactly once, in the
// deck, in flight or in the hand that holds it.
struct TDealRate {
    const char* name;
    std::vector<int32_t> frames;  // milliseconds, taken in turn
    bool instant;
};
void PrintTo(const TDealRate& rate, std::ostream* out) { *out << rate.name; }

class DealFrames : public TableScreens, public ::testing::WithParamInterface<TDealRate> {
protected:
    void ProgramFrame(int32_t ms)
    {
        now += uint64_t(ms) * 1000000ull;
        Frame();
        Timers->Tick(Video->FrameTime());
        Video->Window()->Paint(0);
    }
};

TEST_P(DealFrames, EachCardIsDrawnInExactlyOnePlace)
{
    const TDealRate& rate = GetParam();
    SetSetting("Debug.InstantPlay", rate.instant ? "true" : "false");
    SetSetting("Speed.Deal", "250");
    Command(MENUCMD_NEW_GAME);
    int32_t frames = 0, flying = 0;
    for (size_t i = 0; i < 20000 && CurrentId() != STATE_BIDDING; ++i) {
        ProgramFrame(rate.frames[i % rate.frames.size()]);
        auto* table = dynamic_cast<TStateTable*>(StateEngine->Current());
        if (CurrentId() != STATE_DEALING || !table || !table->Board()) continue;
        const TCardDrawRecord& drawn = table->Board()->DrawRecord();
        ++frames;
        std::map<TCard, int32_t> times;
        for (const TDrawnCard& d : drawn.Cards()) times[d.card] += 1;
        TCardset deck;
        deck.FillDeck();
        for (int32_t k = 1; k <= deck.Count(); ++k)
            ASSERT_EQ(1, times[deck.Get(k)]) << "card " << deck.Get(k) << " in frame " << frames;
        for (TSeat s = 1; s <= 4; ++s)
            for (int32_t k = 1; k <= S().HandOf(s).Count(); ++k) {
                const TCard card = S().HandOf(s).Get(k);
                const auto in = std::find_if(drawn.Cards().begin(), drawn.Cards().end(),
                                             [card](const TDrawnCard& d) { return d.card == card; });
                ASSERT_EQ(int32_t(s), in->by) << "card " << card << " in frame " << frames;
            }
        flying += table->Board()->IsAnimating() ? 1 : 0;
    }
    ASSERT_EQ(STATE_BIDDING, CurrentId());
    for (TSeat s = 1; s <= 4; ++s) EXPECT_EQ(10, S().HandOf(s).Count());
    EXPECT_GT(flying, 0) << "no frame with a flight";
}

INSTANTIATE_TEST_SUITE_P(Rates, DealFrames,
                         ::testing::Values(TDealRate{"slow", {100}, false}, TDealRate{"usual", {16}, false},
                                           TDealRate{"fast", {4}, false}, TDealRate{"uneven", {5, 40, 16, 70}, false},
                                           TDealRate{"instant", {16}, true}),
                         [](const ::testing::TestParamInfo<TDealRate>& info) { return std::string(info.param.name); });

}  // namespace
