/*
 * Tests for the table's chat window. ChatLocalTest runs one peer with a stepped clock and checks
 * opening and closing by key, sending typed lines, ageing and capping of old lines, layout beside
 * the scoreboard and bidding panel, and whether the open chat keeps mouse presses. ChatSharedTest
 * joins a host and a client and checks that a line typed at either table ends up exactly once in
 * both chats. TChatScreen wraps a root window holding one chat, feeds it keys and reads back its
 * lines. Each screen is built and destroyed inside the scope of the peer it belongs to.
 */
#include "UIChatWindow.h"

#include "UIBidding.h"
#include "UIButton.h"
#include "UIEditBox.h"
#include "UILabel.h"
#include "UIRichContent.h"
#include "mptable.h"
#include "osClock.h"
#include "testutil.h"

#include <gtest/gtest.h>

namespace {

using namespace mptest;

// Table options with only the player name set and drive off; the name is what prefixes chat lines,
// as in "Solo: hello there".
TTableOptions Named(const std::string& name)
{
    TTableOptions o;
    o.name = name;
    o.drive = false;
    return o;
}

// A root with the chat window, made in the peer's scope (the chat listens
// to that peer's game flow).
struct TChatScreen {
    TGUIWindowPtr<TGUIWindow> root = NewRootWindow<TGUIWindow>(TQZRect{0, 0, 1280, 800}, nullptr, 0);
    TUIChatWindow* chat = NewWindow<TUIChatWindow>(root.get());

    // Sends each character as a key, then Enter, then runs a tree update so the checks that follow
    // see the window after the line was handled.
    void Type(const std::string& text)
    {
        for (char c : text) root->DispatchKey(uint8_t(c));
        root->DispatchKey(GUIKEY_ENTER);
        root->UpdateTree();
    }
    // The lines shown, as "name: text".
    std::vector<std::string> Lines() const
    {
        std::vector<std::string> out;
        for (const TChatMessage& m : chat->Messages())
            out.push_back(static_cast<TRichTextItem*>(m.name)->text + " " + static_cast<TRichTextItem*>(m.text)->text);
        return out;
    }
    TQZColour NameColour(size_t i) const { return chat->Messages()[i].name->colour; }
};

class ChatLocalTest : public ::testing::Test {
protected:
    // The stub clock turns the fixture's ms into nanoseconds (5000 ms gives 5,000,000,000), so a
    // test moves time by raising ms; TearDown clears the stub because the lambda captures this.
    void SetUp() override { plat::os::SetClockSource([this] { return uint64_t(ms) * 1000000ull; }); }
    void TearDown() override { plat::os::SetClockSource(nullptr); }

    uint32_t ms = 5000;
    // Member order matters: the rig exists first, then its scope is entered, then the screen is
    // built inside it; destruction runs in reverse, so the screen goes before the scope ends.
    TPeerRig alone{Named("Solo")};
    TPeerRig::TScope scope{alone};
    TChatScreen screen;
};

TEST_F(ChatLocalTest, TabOpensTheChatAndALineWithoutASharedGameIsShownHereOnly)
{
    TUIChatWindow* chat = screen.chat;
    const TQZPoint inside{100, 480};
    EXPECT_FALSE(chat->Entry()->IsVisible());
    // With the chat closed, the point finds the root itself, not the chat.
    EXPECT_EQ(screen.root.get(), screen.root->FindWindowAt(inside)) << "a closed chat lets the pointer through";
    screen.root->DispatchKey(UICHAT_KEY_TOGGLE);
    EXPECT_TRUE(chat->Active());
    EXPECT_EQ(chat, screen.root->FindWindowAt(inside));
    EXPECT_TRUE(chat->Entry()->IsVisible());
    EXPECT_TRUE(chat->SendButton()->IsVisible());
    EXPECT_TRUE(chat->Entry()->IsFocused());

    // Leading and trailing spaces are trimmed from the shown line.
    screen.Type("  hello there ");
    EXPECT_EQ((std::vector<std::string>{"Solo: hello there"}), screen.Lines());
    EXPECT_EQ(UICHAT_LOCAL_NAME, screen.NameColour(0));
    EXPECT_EQ("", chat->Entry()->Caption());
    EXPECT_TRUE(chat->Entry()->IsFocused()) << "ready for the next line";
    // A line of only spaces adds no message.
    screen.Type("   ");  // nothing to say
    EXPECT_EQ(1u, chat->Messages().size());
    // With no shared game, nothing is sent over the multiplayer link.
    EXPECT_EQ(0, alone.multiplayer.Traffic().messagesSent);

    screen.root->DispatchKey(UICHAT_KEY_TOGGLE);
    EXPECT_FALSE(chat->Active());
    EXPECT_FALSE(chat->Entry()->IsVisible());
    EXPECT_FALSE(chat->Entry()->IsFocused());
    // After closing, typed keys no longer reach the entry, so the count stays at one.
    screen.Type("x");  // keys no longer reach the hidden entry
    EXPECT_EQ(1u, chat->Messages().size());
}

// Escape closes the chat while its line has the focus, dropping what was
// typed; with the chat closed, or its line not focused, Escape is left to
// the screens.
TEST_F(ChatLocalTest, EscapeClosesTheChatOnlyWhileItsLineHasTheFocus)
{
    TUIChatWindow* chat = screen.chat;
    // DispatchKey returns whether the key was taken; false means Escape is left for other screens.
    EXPECT_FALSE(screen.root->DispatchKey(UICHAT_KEY_CLOSE));
    screen.root->DispatchKey(UICHAT_KEY_TOGGLE);
    for (char c : std::string("half a line")) screen.root->DispatchKey(uint8_t(c));
    EXPECT_TRUE(screen.root->DispatchKey(UICHAT_KEY_CLOSE));
    EXPECT_FALSE(chat->Active());
    EXPECT_FALSE(chat->Entry()->IsFocused());
    screen.root->DispatchKey(UICHAT_KEY_TOGGLE);
    EXPECT_EQ("", chat->Entry()->Caption()) << "the line typed was dropped";
    // Dropping the focus by hand leaves the chat open but its line unfocused.
    chat->Entry()->SetFocus(false);  // the player clicked elsewhere
    EXPECT_FALSE(screen.root->DispatchKey(UICHAT_KEY_CLOSE));
    EXPECT_TRUE(chat->Active());
    EXPECT_TRUE(chat->Messages().empty());
}

TEST_F(ChatLocalTest, OldLinesHideUntilTheChatOpensAndOnlyTenAreKept)
{
    TUIChatWindow* chat = screen.chat;
    for (int i = 1; i <= 11; ++i) chat->AddMessage("Ann", "line " + std::to_string(i), 2);
    // A name that is not the local player's gets the other-player colour.
    EXPECT_EQ(UICHAT_OTHER_NAME, screen.NameColour(0));
    screen.root->UpdateTree();
    EXPECT_TRUE(chat->Hint()->IsVisible()) << "fresh lines tell how to answer";
    EXPECT_EQ(11u, chat->Messages().size());

    ms += UICHAT_FRESH_MS + 1;
    screen.root->UpdateTree();
    ASSERT_EQ(10u, chat->Messages().size());
    EXPECT_EQ("Ann: line 2", screen.Lines().front());
    // Ten kept messages give 30 content items, three for each message.
    EXPECT_EQ(30, chat->View()->Content()->ItemCount());
    for (const TChatMessage& m : chat->Messages()) EXPECT_FALSE(m.text->visible);
    EXPECT_FALSE(chat->Hint()->IsVisible());

    // Opening the chat shows every kept line again, name and text.
    screen.root->DispatchKey(UICHAT_KEY_TOGGLE);
    screen.root->UpdateTree();
    for (const TChatMessage& m : chat->Messages()) EXPECT_TRUE(m.name->visible && m.text->visible);
}

TEST_F(ChatLocalTest, TheWindowSitsAboveTheScoreboard)
{
    TUIChatWindow* chat = screen.chat;
    // 1280 x 800: the scoreboard is 200 high, the chat 320 x 150... at least 160.
    EXPECT_EQ((TQZRect{0, 430, 320, 590}), chat->GetRect());
    // Child rects are relative to the chat: the chat is 160 high (430 to 590), and the entry fills
    // 124 to 158 below the view at 10 to 120.
    EXPECT_EQ((TQZRect{2, 124, 250, 158}), chat->Entry()->GetRect());
    EXPECT_EQ((TQZRect{10, 10, 310, 120}), chat->View()->GetRect());
    EXPECT_EQ(0, chat->View()->Content()->hAlign);
    EXPECT_EQ(2, chat->View()->Content()->vAlign);
}

// While the bidding panel shows, the chat stands clear of it at every
// window size the game allows (narrowed to its left, or moved), its line
// and "Send" inside it; with the panel gone it is back in its place.
TEST_F(ChatLocalTest, TheChatStandsClearOfTheBiddingPanel)
{
    const struct {
        TQZPoint window, card;
    } sizes[] = {{{900, 700}, {72, 97}}, {{1024, 768}, {118, 159}}, {{1280, 800}, {126, 170}}, {{1920, 1080}, {188, 253}}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size.window.x) + "x" + std::to_string(size.window.y));
        TGUIWindowPtr<TGUIWindow> root = NewRootWindow<TGUIWindow>(TQZRect{0, 0, size.window.x, size.window.y}, nullptr, 0);
        auto* panel = NewWindow<TUIBidding>(root.get());
        panel->SetRect(BiddingPanelRect(size.window, size.card));
        auto* chat = NewWindow<TUIChatWindow>(root.get());
        // Opened so the entry and "Send" are shown and can be measured.
        root->DispatchKey(UICHAT_KEY_TOGGLE);
        root->UpdateTree();
        const TQZRect c = chat->GetScreenRect(), p = panel->GetScreenRect();
        EXPECT_FALSE(RectsIntersect(c, p)) << "chat " << c.left << "," << c.top << "," << c.right << "," << c.bottom;
        EXPECT_GE(c.Width(), 120);
        EXPECT_GE(c.Height(), UICHAT_MIN_HEIGHT);
        // Both the entry and "Send" must sit inside the chat and be at least 48 wide.
        for (const TGUIWindow* part : {static_cast<TGUIWindow*>(chat->Entry()), static_cast<TGUIWindow*>(chat->SendButton())}) {
            const TQZRect r = part->GetScreenRect();
            EXPECT_TRUE(r.left >= c.left && r.right <= c.right && r.top >= c.top && r.bottom <= c.bottom);
            EXPECT_GE(r.Width(), 48);
        }
        panel->SetVisible(false);
        root->UpdateTree();
        // ChatRect with an empty panel rect gives the place used when no panel is shown.
        EXPECT_EQ(ChatRect(size.window, {}), chat->GetRect()) << "back in its place";
    }
    // The place at the smallest size: narrowed to the panel's left when that
    // leaves room, else above the panel.
    EXPECT_EQ((TQZRect{0, 406, 190, 566}), ChatRect({1024, 768}, {196, 189, 831, 566}));
    // The panel starts at 310, right of the chat's usual right edge of 300, so the place is
    // unchanged; in the line above, a panel at 196 narrows the chat to end at 190, six short of
    // it.
    EXPECT_EQ((TQZRect{0, 406, 300, 566}), ChatRect({1024, 768}, {310, 189, 945, 566})) << "clear already";
    EXPECT_EQ((TQZRect{0, 406, 300, 566}), ChatRect({1024, 768}, {500, 189, 1000, 300})) << "no room to the left";
    // Narrowing to the panel's left would leave only 94 wide, so the chat moves above it instead:
    // bottom 294 is six above the panel's top of 300, top 134 is 160 higher.
    EXPECT_EQ((TQZRect{0, 134, 300, 294}), ChatRect({1024, 768}, {100, 300, 1000, 500})) << "above";
    // Above a panel whose top is 110 there is no room for 160 rows, so the chat is narrowed to
    // 126, six left of the panel at 132.
    EXPECT_EQ((TQZRect{0, 355, 126, 515}), ChatRect({900, 700}, {132, 110, 767, 490})) << "no room anywhere: narrowed";
}

// An open chat takes a press anywhere on it: a tile lying beneath it is not
// pressed (a click on the chat is the chat's), the line takes the focus; a
// closed chat lets the press through.
TEST_F(ChatLocalTest, APressOnTheOpenChatStaysWithTheChat)
{
    TGUIWindowPtr<TGUIWindow> root = NewRootWindow<TGUIWindow>(TQZRect{0, 0, 1280, 800}, nullptr, 0);
    int32_t clicked = -1;
    // A full-size tile that records the x of any press it gets, so a press that passes through the
    // chat shows up in clicked.
    struct TTile : TGUIWindow {
        TTile(TGUIWindow* parent, int32_t* hit) : TGUIWindow(TQZRect{0, 0, 1280, 800}, parent, 0), hit_(hit)
        {
            mouseEnabled = true;
        }
        bool MouseDown(TQZPoint p) override
        {
            *hit_ = p.x;
            return true;
        }
        int32_t* hit_;
    };
    // Created before the chat, so the tile lies beneath it.
    NewWindow<TTile>(root.get(), &clicked);  // beneath everything
    auto* chat = NewWindow<TUIChatWindow>(root.get());
    const TQZRect view = chat->View()->GetScreenRect();
    TQZMouseEvent press;
    press.button = 1;
    press.down = true;
    press.x = (view.left + view.right) / 2;
    press.y = (view.top + view.bottom) / 2;

    EXPECT_TRUE(root->DispatchMouseButton(press));
    EXPECT_EQ(press.x, clicked) << "closed, the chat lets the press through";
    clicked = -1;
    root->DispatchKey(UICHAT_KEY_TOGGLE);
    // The focus is dropped so the test can see the press on the view give it back.
    chat->Entry()->SetFocus(false);
    EXPECT_TRUE(root->DispatchMouseButton(press));
    EXPECT_EQ(-1, clicked) << "open, the chat keeps it";
    EXPECT_TRUE(chat->Entry()->IsFocused());
    const TQZRect send = chat->SendButton()->GetScreenRect();
    press.x = (send.left + send.right) / 2;
    press.y = (send.top + send.bottom) / 2;
    // A press on "Send" goes to the button itself and still not to the tile.
    EXPECT_TRUE(root->DispatchMouseButton(press));
    EXPECT_EQ(-1, clicked);
    EXPECT_TRUE(chat->SendButton()->IsPressed()) << "\"Send\" takes its own";
}

// Two tables of a shared game: a line typed at one reaches both chats once,
// by way of the host.
class ChatSharedTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fixed seed keeps the two-peer runs repeatable.
        SeedRandom(3);
        host = &game.AddHost(Named("Hannah"));
        client = &game.AddClient(Named("Cleo"), "c1");
        // The screens are made only after the client has received the session data, waiting up to
        // 5000.
        ASSERT_TRUE(game.RunUntil(5000, [&] { return client->Logged("Receive session data"); }));
        {
            // Each screen is built in its own peer's scope; TearDown destroys them in the same
            // scopes.
            TPeerRig::TScope scope(*host);
            hostScreen = std::make_unique<TChatScreen>();
        }
        TPeerRig::TScope scope(*client);
        clientScreen = std::make_unique<TChatScreen>();
    }
    void TearDown() override
    {
        {
            TPeerRig::TScope scope(*host);
            hostScreen.reset();
        }
        TPeerRig::TScope scope(*client);
        clientScreen.reset();
    }
    void Type(TPeerRig& rig, TChatScreen& screen, const std::string& text)
    {
        TPeerRig::TScope scope(rig);
        // Toggle only when closed, since a toggle on an open chat would close it.
        if (!screen.chat->Active()) screen.root->DispatchKey(UICHAT_KEY_TOGGLE);
        screen.Type(text);
    }

    vqtest::TempDir home;
    // The data home points at a temporary folder for the length of the test.
    vqtest::ScopedEnv env{"VANTOREL_DATA_HOME", home.Path()};
    TSharedGame game{3};
    TPeerRig* host = nullptr;
    TPeerRig* client = nullptr;
    std::unique_ptr<TChatScreen> hostScreen, clientScreen;
};

TEST_F(ChatSharedTest, ALineTypedAtOneTableArrivesInTheOthersChat)
{
    Type(*client, *clientScreen, "hello all");
    // The client does not show its own line until the host's copy comes back.
    EXPECT_TRUE(clientScreen->chat->Messages().empty()) << "shown when the host's copy comes back";
    ASSERT_TRUE(game.RunUntil(3000, [&] { return hostScreen->Lines().size() == 1 && clientScreen->Lines().size() == 1; }));
    // Running a further 200 lets any duplicate copy arrive before the lines are checked for
    // exactly one.
    game.Run(200);
    EXPECT_EQ((std::vector<std::string>{"Cleo: hello all"}), hostScreen->Lines());
    EXPECT_EQ((std::vector<std::string>{"Cleo: hello all"}), clientScreen->Lines());
    EXPECT_EQ(UICHAT_OTHER_NAME, hostScreen->NameColour(0));
    EXPECT_EQ(UICHAT_LOCAL_NAME, clientScreen->NameColour(0));

    Type(*host, *hostScreen, "welcome");
    // The host shows its own line without waiting for the network.
    EXPECT_EQ(2u, hostScreen->Lines().size()) << "the host shows its own line at once";
    ASSERT_TRUE(game.RunUntil(3000, [&] { return clientScreen->Lines().size() == 2; }));
    game.Run(200);
    EXPECT_EQ("Hannah: welcome", clientScreen->Lines().back());
    EXPECT_EQ(UICHAT_OTHER_NAME, clientScreen->NameColour(1));
    // The host still has two lines, so its own line was not added a second time.
    EXPECT_EQ(2u, hostScreen->Lines().size());
}

}  // namespace
