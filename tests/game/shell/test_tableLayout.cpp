// The card table where the layout meets real fonts and card sizes, at the
// window sizes players use: nothing a player reads or clicks lies over the
// cards of a hand. With VQ_TABLE_FRAMES set to a folder the frames are
// written there (<size>-<moment>.png) to look at.
#include "tablescreens.h"

#include "UIAchievement.h"
#include "UIAnim.h"
#include "UIBidding.h"
#include "UIButton.h"
#include "UICardset.h"
#include "UIChatWindow.h"
#include "UIGameBoard.h"
#include "UILabel.h"
#include "UIPlayerIcon.h"
#include "UIPrompt.h"
#include "UIScoreboard2.h"
#include "UITheme.h"
#include "UIRichContent.h"
#include "UIToast.h"
#include "mgrAchievements.h"
#include "qz7files.h"
#include "qz7fonts.h"
#include "stateAbout.h"
#include "stateBidding.h"
#include "stateMenu.h"
#include "contrast.h"
#include "osClock.h"
#include "osDesktop.h"
#include "clCardDrawRecord.h"

#include <map>

namespace {

struct TSize {
    int32_t width, height;
};

std::string Text(const TQZRect& r)
{
    return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " + std::to_string(r.right) + ", " +
           std::to_string(r.bottom) + ")";
}

class TableLayout : public shelltest::TableScreens, public ::testing::WithParamInterface<TSize> {
protected:
    void SetUp() override
    {
        TableScreens::SetUp();
        // Fades move on with painted frames, as in the program.
        paintFrames = true;
        Video->Window()->SetClientSize(GetParam().width, GetParam().height);
        PumpFrame();
        Step();
    }
    std::string Name(const std::string& moment) const
    {
        return std::to_string(GetParam().width) + "x" + std::to_string(GetParam().height) + "-" + moment;
    }
    TUIGameBoard* Board() const
    {
        auto* table = dynamic_cast<TStateTable*>(StateEngine->Current());
        return table ? table->Board() : nullptr;
    }
    TSeat SeatAt(int32_t position) const
    {
        for (TSeat s = 1; s <= 4; ++s)
            if (Board()->SeatPosition(s) == position) return s;
        return 0;
    }
    // The cards of the hand at a display position, where they are drawn.
    std::vector<TQZRect> Cards(int32_t position) const
    {
        std::vector<TQZRect> cards;
        const TUICardset* hand = Board()->GetSeatCards(SeatAt(position));
        for (int32_t p = 1; hand && p <= hand->Count(); ++p) cards.push_back(hand->CalcCardPositions(p));
        return cards;
    }
    // Fails naming the first card of the hand the box overlaps.
    void ExpectClearOf(const TQZRect& box, int32_t position, const std::string& what) const
    {
        const std::vector<TQZRect> cards = Cards(position);
        ASSERT_FALSE(cards.empty()) << what;
        for (size_t i = 0; i < cards.size(); ++i)
            if (RectsIntersect(box, cards[i])) {
                ADD_FAILURE() << what << " " << Text(box) << " overlaps card " << i + 1 << " " << Text(cards[i])
                              << " of the hand at position " << position;
                return;
            }
    }
    // A pixel of the frame last drawn.
    static uint32_t PixelAt(int32_t x, int32_t y)
    {
        std::shared_ptr<plat::softgpu::Surface> back;
        Direct3DDevice()->Device()->GetBackBuffer(0, 0, back);
        return back->PixelAt(x, y);
    }
    // Plays on until the local player is to bid and the panel has faded in.
    void ToTheLocalBid()
    {
        Command(MENUCMD_NEW_GAME);
        ASSERT_TRUE(RunUntil(STATE_BIDDING));
        for (int32_t i = 0; i < 20000; ++i) {
            if (CurrentId() == STATE_BIDDING && !S().Bidding().IsComplete() &&
                S().Bidding().CurrentBidder() == Local())
                break;
            Step();
        }
        ASSERT_EQ(STATE_BIDDING, CurrentId());
        for (int32_t i = 0; i < 120; ++i) Step();
    }
};

TEST_P(TableLayout, TheNamesAndTheBiddingPanelStayOffTheHands)
{
    ASSERT_EQ(GetParam().width, engine->Root()->GetWidth());
    ASSERT_EQ(GetParam().height, engine->Root()->GetHeight());
    ToTheLocalBid();
    ASSERT_NE(nullptr, Board());
    Render(Name("auction"));
    const TSeat top = SeatAt(BOARD_TOP);
    ASSERT_NE(nullptr, Board()->NameLabel(top));
    ExpectClearOf(Board()->NameLabel(top)->GetScreenRect(), BOARD_TOP, "the top player's name");
    const TUIBidding* panel = static_cast<TStateBidding*>(StateEngine->Current())->Panel();
    ASSERT_NE(nullptr, panel);
    const TQZRect box = panel->GetScreenRect();
    for (int32_t position : {BOARD_TOP, BOARD_BOTTOM}) ExpectClearOf(box, position, "the bidding panel");
    // The panel writes the prompt on a line of its own; the board's is off.
    EXPECT_FALSE(Board()->Prompt()->IsVisible() && RectsIntersect(box, Board()->Prompt()->GetScreenRect()))
        << "the panel " << Text(box) << " lies over the prompt line " << Text(Board()->Prompt()->GetScreenRect());
    EXPECT_GE(box.top, 0);
    EXPECT_LE(box.bottom, GetParam().height);
    // Faded in, the panel is solid: a seat's row reads the same over the
    // kitty as beside it.
    const TQZRect kitty = Board()->GetSeatCards(0)->GetScreenRect();
    const int32_t rowMiddle = box.top + 32 * 2 + 47 + 16;
    ASSERT_LT(kitty.top, rowMiddle);
    EXPECT_EQ(PixelAt(box.right - 20, rowMiddle), PixelAt(kitty.right - 10, rowMiddle))
        << "the kitty shows through the panel";

    // The chat opened over the table: the left player's cards under it stay
    // dark enough for white text to read.
    engine->Root()->DispatchKey(UICHAT_KEY_TOGGLE);
    Step();
    Render(Name("chat"));
    TQZRect under;
    ASSERT_TRUE(IntersectRects(engine->Chat()->GetScreenRect(), Cards(BOARD_LEFT).back(), under));
    const uint32_t pixel = PixelAt((under.left + under.right) / 2, (under.top + under.bottom) / 2);
    for (int shift : {0, 8, 16}) EXPECT_LT(int((pixel >> shift) & 0xFF), 0x30) << std::hex << pixel;
}

// A card raised under the pointer covers neither the bidding panel (which
// writes "Place your bid") at the auction nor the prompt line ("Discard 3
// card(s)") at the discard.
TEST_P(TableLayout, ARaisedCardLeavesThePanelAndThePromptInView)
{
    ToTheLocalBid();
    const auto raised = [&] {
        const TUICardset* hand = Board()->GetSeatCards(Local());
        const TQZRect r = hand->CalcCardPositions(5);
        GetMouse()->SetPosition({r.left + 5, r.bottom - 10});
        for (int32_t i = 0; i < 30; ++i) Step();
        EXPECT_EQ(CARDSET_MAX_LIFT, hand->Lift(5));
        return hand->CalcCardPositions(5);
    };
    TQZRect card = raised();
    const TQZRect panel = static_cast<TStateBidding*>(StateEngine->Current())->Panel()->GetScreenRect();
    Render(Name("raised-auction"));
    EXPECT_FALSE(RectsIntersect(card, panel)) << "the raised card " << Text(card) << " meets the panel " << Text(panel);
    EXPECT_FALSE(Board()->Prompt()->IsVisible());

    SettleAuction(Local(), {SUIT_NOTRUMPS, 7});
    for (int32_t i = 0; i < 2000 && S().Prompt().rfind("Discard", 0) != 0; ++i) Step();
    ASSERT_EQ("Discard 3 card(s)", S().Prompt());
    card = raised();
    for (int32_t i = 0; i < 100; ++i) Step();  // the line typed in whole
    Render(Name("raised-discard"));
    const TUIPrompt* line = Board()->Prompt();
    EXPECT_TRUE(line->IsVisible());
    EXPECT_FALSE(RectsIntersect(card, line->GetScreenRect()))
        << "the raised card " << Text(card) << " meets the prompt line " << Text(line->GetScreenRect());
}

// An achievement unlocked at the card table: in every frame from its
// arrival to its going, its pop-up lies off every seat's icon and name.
TEST_P(TableLayout, AnAchievementsPopupKeepsOffTheSeats)
{
    ToTheLocalBid();
    std::vector<TQZRect> seats;
    for (TSeat s = 1; s <= 4; ++s) {
        seats.push_back(Board()->PlayerIcon(s)->GetScreenRect());
        if (const TUILabel* name = Board()->NameLabel(s)) seats.push_back(name->GetScreenRect());
    }
    const TAchieveRec* first = Achievements->GetAchievement(0);
    ASSERT_NE(nullptr, first);
    Achievements->SetProgress(first->id, first->target);
    TUIAnimHost* host = engine->AnimHost();
    ASSERT_GT(host->ChildCount(), 0);
    auto* popup = dynamic_cast<TUIAchievement*>(host->GetChild(host->ChildCount()));
    ASSERT_NE(nullptr, popup);
    const auto inHost = [&] {
        for (int32_t i = 1; i <= host->ChildCount(); ++i)
            if (host->GetChild(i) == popup) return true;
        return false;
    };
    int32_t shown = 0;
    bool rendered = false;
    // Drawn once before its first update, too.
    for (int32_t i = 0; i < 1000 && inHost(); ++i) {
        if (i > 0) Step();
        if (!inHost() || !popup->IsVisible()) continue;
        ++shown;
        const TQZRect plate = popup->GetScreenRect();
        for (const TQZRect& seat : seats)
            EXPECT_FALSE(RectsIntersect(plate, seat)) << "the pop-up " << Text(plate) << " over " << Text(seat)
                                                      << " in phase " << popup->Phase();
        if (!rendered && popup->Phase() == 3) {
            Render(Name("popup"));
            rendered = true;
        }
    }
    EXPECT_FALSE(inHost());
    EXPECT_GT(shown, 8000 / 16 - 10);
}

// The waving fan of the menu lies between the title and the buttons, its
// last card whole.
TEST_P(TableLayout, TheMenuFanStandsWholeBetweenTheTitleAndTheButtons)
{
    auto* menu = dynamic_cast<TMainMenuGUI*>(StateEngine->Current()->Window());
    ASSERT_NE(nullptr, menu);
    Render(Name("menu"));
    const TQZPoint card = Video->CardSize();
    const TMenuFan fan = menu->Anim()->fan;
    const int32_t top = fan.base - 20, bottom = fan.base + 20 + card.y;
    EXPECT_GE(top, menu->Title()->GetRect().bottom) << "the title covers the fan";
    EXPECT_LE(bottom, menu->Button(1)->GetRect().top) << "the fan runs under the buttons";
    EXPECT_LE(42 * fan.step + card.x, GetParam().width) << "the last card is cut";
    EXPECT_GE(42 * fan.step + card.x, GetParam().width - 42) << "the fan leaves the right side empty";
}

// Every name the computer players can have is written whole in the
// scoreboard's name column, alone or beside the longest of them, on one
// line: a name on two lines ran down to the board's frame.
TEST_P(TableLayout, EveryOpponentsNameFitsTheScoreboard)
{
    const std::string list = ReadTextFile("Assets\\Config\\Opponents.txt");
    const std::string line = list.substr(0, list.find_first_of("\r\n"));
    std::vector<std::string> names;
    for (size_t from = 0; from <= line.size();) {
        const size_t end = std::min(line.find(',', from), line.size());
        names.push_back("AI " + line.substr(from, end - from));
        from = end + 1;
    }
    ASSERT_GE(names.size(), 3u);
    const TScoreboardLayout layout = ScoreboardLayout(GetParam().width, GetParam().height);
    for (const std::string& name : names) {
        for (const TScoreboardName& style :
             {ScoreboardNameStyle({name, "Player"}, layout), ScoreboardNameStyle(names, layout)}) {
            TQZFont* font = UIFont(style.font);
            ASSERT_NE(nullptr, font);
            EXPECT_FALSE(style.wrap) << name;
            EXPECT_LE(font->TextWidth(name), layout.nameColumn) << name;
            EXPECT_LE(font->LineHeight(), layout.rowHeight) << name;
        }
    }
}

// The hand's result in the prompt line ("... points lost!") stands clear of
// the pack gathered in the middle and reads at 4.5:1 at least.
TEST_P(TableLayout, TheHandsResultLineStandsClearOfThePackAndReads)
{
    SetSetting("Debug.AutoPlay", "true");
    Command(MENUCMD_NEW_GAME);
    ASSERT_TRUE(RunUntil(STATE_HANDWIN, 40000));
    SetSetting("Debug.AutoPlay", "false");
    for (int32_t i = 0; i < 200; ++i) Step();  // the line typed in whole
    ASSERT_EQ(STATE_HANDWIN, CurrentId());
    Render(Name("handwon"));
    const TUIPrompt* line = Board()->Prompt();
    ASSERT_TRUE(line->IsVisible());
    ASSERT_FALSE(line->Caption().empty());
    const TQZRect words = line->WordsRect();
    ASSERT_GT(words.Width(), 0);
    int32_t pack = 0;
    for (const TDrawnCard& d : Board()->DrawRecord().Cards()) {
        if (d.by != CARDSET_TABLE_SEAT) continue;
        ++pack;
        const TQZRect card{d.rect.left, d.rect.top, d.rect.left + Video->CardSize().x, d.rect.top + Video->CardSize().y};
        EXPECT_FALSE(RectsIntersect(words, card)) << "the result " << Text(words) << " over a card of the pack " << Text(card);
    }
    EXPECT_EQ(43, pack);
    std::map<uint32_t, int32_t> counts;
    for (int32_t y = words.top; y < words.bottom; ++y)
        for (int32_t x = words.left; x < words.right; ++x) ++counts[PixelAt(x, y) | 0xFF000000u];
    const vqtest::TextLook look = vqtest::ReadText(counts);
    EXPECT_GE(look.contrast, 4.5) << std::hex << look.ink << " on " << look.ground;
}

// The names in the scoreboard read at 4.5:1 at least on their rows, the row
// of the seat to play at its brightest pulse too, each on one line inside
// its row.
TEST_P(TableLayout, TheScoreboardsNamesReadInsideTheirRows)
{
    SetSetting("Debug.AutoPlay", "true");
    Command(MENUCMD_NEW_GAME);
    for (int32_t i = 0; i < 40000 && !(CurrentId() == STATE_GAME && S().Status() == STATUS_PLAYING); ++i) Step();
    ASSERT_EQ(STATE_GAME, CurrentId());
    // The longest names there are, on the board and in the scoreboard.
    for (TSeat s = 1; s <= 4; ++s)
        if (s != Local()) S().Players().GetPlayer(s)->SetName(s % 2 ? "AI Fenwick" : "AI Tamsin");
    // The pulse of the row to play at its brightest: a clock at 1 s of its 2 s.
    now += (3000 - plat::os::MonotonicNanoseconds() / 1000000 % 2000) * 1000000ull;
    Render(Name("scoreboard"));
    const TUIScoreboard2* board = Board()->Scoreboard();
    const TScoreboardLayout& l = board->Layout();
    const TQZRect r = board->GetScreenRect();
    for (int32_t row = 0; row < 4; ++row) {
        SCOPED_TRACE(row);
        const int32_t left = r.left + 4 + l.seatColumn + l.avatarColumn;
        const int32_t top = r.top + SCOREBOARD_ROWS_TOP + row * l.rowHeight;
        std::map<uint32_t, int32_t> counts;
        for (int32_t y = top + 1; y < top + l.rowHeight - 1; ++y)
            for (int32_t x = left; x < left + l.nameColumn; ++x) ++counts[PixelAt(x, y) | 0xFF000000u];
        const vqtest::TextLook look = vqtest::ReadText(counts);
        EXPECT_GE(look.contrast, 4.5) << std::hex << look.ink << " on " << look.ground;
        // Nothing of the name below its row (a second line ran down to the frame).
        int32_t below = 0;
        for (int32_t y = top + l.rowHeight; y < top + l.rowHeight + 6 && y < r.bottom; ++y)
            for (int32_t x = left; x < left + l.nameColumn; ++x) below += PixelAt(x, y) == look.ink;
        EXPECT_EQ(0, below);
    }
}

// A notice ("The game blog could not be opened" on the About screen) lies
// on none of the screen's buttons, and its words read at 4.5:1 at least on
// its plate, its heading and its text alike.
TEST_P(TableLayout, ANoticeReadsAndKeepsOffTheScreensButtons)
{
    plat::os::SetDesktopOpener("vq-no-such-opener", true);
    SetSetting("Internet.BlogURL", "https://example.org/blog");
    Command(MENUCMD_ABOUT);
    ASSERT_EQ(STATE_ABOUT, CurrentId());
    for (int32_t i = 0; i < 30; ++i) Step();
    Command(ABOUTCMD_BLOG);
    TUIToast* notice = engine->Toast();
    ASSERT_TRUE(notice->IsVisible());
    for (int32_t i = 0; i < 120 && notice->GetAlpha() < notice->maxAlpha; ++i) Step();
    Render(Name("notice"));
    const TQZRect plate = notice->GetScreenRect();
    std::vector<const TGUIWindow*> todo{StateEngine->Current()->Window()};
    int32_t buttons = 0;
    while (!todo.empty()) {
        const TGUIWindow* w = todo.back();
        todo.pop_back();
        if (!w->IsVisible()) continue;
        if (auto* b = dynamic_cast<const TGUIButton*>(w); b && b->mouseEnabled) {
            ++buttons;
            EXPECT_FALSE(RectsIntersect(plate, b->GetScreenRect()))
                << "the notice " << Text(plate) << " over \"" << b->Caption() << "\" " << Text(b->GetScreenRect());
        }
        for (int32_t i = 1; i <= w->ChildCount(); ++i) todo.push_back(w->GetChild(i));
    }
    EXPECT_GE(buttons, 2);
    // Each run of its words, the heading's and the text's, on the plate.
    const TQZRect view = notice->View()->GetScreenRect();
    const TRichContent* content = notice->View()->Content();
    int32_t runs = 0;
    for (int32_t i = 0; i < content->ItemCount(); ++i) {
        auto* item = dynamic_cast<TRichTextItem*>(content->Item(i));
        if (!item) continue;
        for (const TRichTextItem::Run& run : item->runs) {
            const TQZPoint at = content->LineOffset(run.line);
            const int32_t x = view.left + at.x + run.x, y = view.top + at.y;
            const TQZRect box{x, y, x + item->GetFont()->TextWidth(run.text), y + content->Cursor().lines[size_t(run.line)].height};
            std::map<uint32_t, int32_t> counts;
            for (int32_t py = box.top; py < box.bottom; ++py)
                for (int32_t px = box.left; px < box.right; ++px) ++counts[PixelAt(px, py) | 0xFF000000u];
            const vqtest::TextLook look = vqtest::ReadText(counts);
            EXPECT_GE(look.contrast, 4.5) << "\"" << run.text << "\" " << std::hex << look.ink << " on " << look.ground;
            ++runs;
        }
    }
    EXPECT_GE(runs, 2);
}

INSTANTIATE_TEST_SUITE_P(Sizes, TableLayout,
                         ::testing::Values(TSize{1024, 768}, TSize{1280, 800}, TSize{1920, 1080}),
                         [](const ::testing::TestParamInfo<TSize>& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

}  // namespace
