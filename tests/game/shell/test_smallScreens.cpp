/*
 * Drives the about, version-check and confirmation screens through the whole engine fixture. Each
 * test sends commands to the current state and runs frames until state switches take effect.
 * Addresses go through the platform opener: its requests are drained with TakeOpenRequests, and
 * when no opener program exists each failure shows in a toast and the log. The version check reads
 * its address from settings. When one is given, it downloads from a local OneReply listener on
 * background work, so the test pumps queued work and main-thread callbacks until the changelog
 * arrives.
 */
#include "shellfixture.h"

#include "UIButton.h"
#include "UILabel.h"
#include "mgrGameflow.h"
#include "mgrSettings.h"
#include "osDesktop.h"
#include "UIToast.h"
#include "clVersionCheck.h"
#include "coreEngine.h"
#include "stateAbout.h"
#include "stateCheckVersion.h"
#include "stateConfirm.h"
#include "stateMenu.h"

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

using shelltest::EngineFixture;

TEST_F(EngineFixture, AboutReturnsToTheMenuAndItsBlogButtonNeedsAWebAddress)
{
    // Drains open requests left from earlier work, so the check at the end sees only what this
    // test's blog button asked for.
    plat::os::TakeOpenRequests();
    StateEngine->Current()->HandleEvent(MENUCMD_ABOUT);
    ASSERT_EQ(STATE_ABOUT, CurrentId());
    // With an empty address the blog button asks for nothing, so the list checked below holds
    // exactly the one later address.
    SetSetting("Internet.BlogURL", "");
    StateEngine->Current()->HandleEvent(ABOUTCMD_BLOG);
    SetSetting("Internet.BlogURL", "https://example.org/blog");
    StateEngine->Current()->HandleEvent(ABOUTCMD_BLOG);
    EXPECT_EQ((std::vector<std::string>{"https://example.org/blog"}), plat::os::TakeOpenRequests());
    StateEngine->Current()->HandleEvent(GUICMD_BACK);
    // Leaving takes effect on the next frame; the menu is checked only after it.
    Frame();
    EXPECT_EQ(STATE_MENU, CurrentId());
}

// The default settings name no update address: no request is made.
TEST_F(EngineFixture, VersionCheckWithoutAnAddressSaysSoAndLeavesAtOnce)
{
    ASSERT_EQ("", SettingText("Internet.CheckUpdateURL"));
    StateEngine->Current()->HandleEvent(MENUCMD_CHECK_VERSION);
    ASSERT_EQ(STATE_CHECKVERSION, CurrentId());
    // The check screen clears minimiseHandling while it is current; the last expectation shows it
    // set again once the menu is back.
    EXPECT_FALSE(StateEngine->minimiseHandling);
    Frame();
    auto* gui = dynamic_cast<TCheckVersionGUI*>(StateEngine->Current()->Window());
    ASSERT_NE(nullptr, gui);
    EXPECT_EQ("No update address is configured.", gui->Status()->Caption());
    EXPECT_FALSE(gui->Button(2)->IsEnabled());
    EXPECT_FALSE(gui->Button(3)->IsEnabled());
    EXPECT_EQ("Download", gui->Button(3)->Caption());
    StateEngine->Current()->HandleEvent(GUICMD_BACK);  // nothing downloads: no question
    Frame();
    EXPECT_EQ(STATE_MENU, CurrentId());
    EXPECT_TRUE(StateEngine->minimiseHandling);
}

TEST_F(EngineFixture, AConfirmationAnsweredWithCancelLeavesTheScreenBelowAsItWas)
{
    // An empty address makes the check screen below settle at once, with no download under way.
    SetSetting("Internet.CheckUpdateURL", "");
    StateEngine->Current()->HandleEvent(MENUCMD_CHECK_VERSION);
    TState* below = StateEngine->Current();
    // Setup: what the test checks after it shows whether it took.
    (void)StateEngine->PushById(STATE_CONFIRM, true, CONFIRM_ABORT_DOWNLOAD);
    EXPECT_TRUE(below->Window()->IsVisible());  // stays visible underneath
    // Cancel pops only the confirmation: after the frame the very same state object is current
    // again.
    StateEngine->Current()->HandleEvent(CONFIRM_CANCEL);
    Frame();
    EXPECT_EQ(below, StateEngine->Current());
    // Setup: what the test checks after it shows whether it took.
    (void)StateEngine->PushById(STATE_CONFIRM, true, CONFIRM_ABORT_DOWNLOAD);
    StateEngine->Current()->HandleEvent(CONFIRM_OK);  // OK on this one leaves the check
    Frame();
    EXPECT_EQ(STATE_MENU, CurrentId());
}

TEST(ConfirmTextTest, EveryKindHasItsQuestion)
{
    // Kinds 1 to 5 each have a question; kind 6, past the last, gives an empty text.
    EXPECT_EQ("Are you sure you want to quit?", ConfirmText(1));
    EXPECT_EQ("This will abort download. Continue?", ConfirmText(2));
    EXPECT_EQ("Game in progress. Restart anyway?", ConfirmText(3));
    EXPECT_EQ("Reset all achievements. Are you SURE?", ConfirmText(4));
    EXPECT_EQ("Leave party - are you sure?", ConfirmText(5));
    EXPECT_EQ("", ConfirmText(6));
}

// A loopback listener that answers the first request it reads with the body
// given, then closes.
class OneReply {
public:
    explicit OneReply(const std::string& body)
    {
        // The zeroed address leaves port 0, so the kernel picks a free loopback port, and
        // getsockname reads it back into port_.
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof at;
        // On any failure the constructor returns with port_ still 0 and no thread started, so Url
        // names port 0 and the request it describes fails.
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&at), size) != 0 || ::listen(listener_, 1) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&at), &size) != 0)
            return;
        port_ = ntohs(at.sin_port);
        // The body is captured by copy, since the caller's string need not outlive the thread. The
        // object itself must outlive the thread, which the destructor's join ensures.
        server_ = std::thread([this, body] {
            const int peer = ::accept(listener_, nullptr, nullptr);
            if (peer < 0) return;
            std::string request;
            char buffer[512];
            // Reads until the blank line that ends the request headers, or until the peer closes
            // or errs; any request body is left unread.
            while (request.find("\r\n\r\n") == std::string::npos) {
                const ssize_t n = ::recv(peer, buffer, sizeof buffer, 0);
                if (n <= 0) break;
                request.append(buffer, size_t(n));
            }
            // Content-Length and Connection: close tell the client where the body ends; for
            // example, a 12-byte body gives "Content-Length: 12".
            const std::string reply = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) +
                                      "\r\nConnection: close\r\n\r\n" + body;
            (void)::send(peer, reply.data(), reply.size(), MSG_NOSIGNAL);  // a short reply fails the test's check
            ::close(peer);
        });
    }
    ~OneReply()
    {
        ::shutdown(listener_, SHUT_RDWR);
        if (server_.joinable()) server_.join();
        ::close(listener_);
    }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

private:
    int listener_ = -1;
    uint16_t port_ = 0;
    std::thread server_;
};

// "View new version changes", "Visit Game Blog" and "Visit the store" with
// no program to open a page or file (no desktop opener): each says so in a
// notice, and the log names what could not be opened.
TEST_F(EngineFixture, ButtonsThatOpenAnAddressSaySoWhenNothingCanOpenIt)
{
    // Every open below then fails with the no-program message; the last line of the test puts the
    // default opener back.
    plat::os::SetDesktopOpener("vq-no-such-opener", true);
    const auto said = [&](const std::string& what) {
        const std::string& notice = engine->Toast()->Current().text;
        // rfind at position 0 is a prefix test: the notice must start with the quoted text, and
        // anything after it is allowed.
        return notice.rfind("*" + what + " could not be opened*<BR>No program to open it was found.", 0) == 0;
    };
    const auto logged = [&](const std::string& address) {
        return Logged("Could not open \"" + address + "\": No program to open it was found.");
    };

    SetSetting("Internet.SteamURL", "https://example.org/store");
    StateEngine->Current()->HandleEvent(MENUCMD_STORE);
    EXPECT_TRUE(said("The store"));
    EXPECT_TRUE(logged("https://example.org/store"));

    SetSetting("Internet.BlogURL", "https://example.org/blog");
    StateEngine->Current()->HandleEvent(MENUCMD_ABOUT);
    ASSERT_EQ(STATE_ABOUT, CurrentId());
    StateEngine->Current()->HandleEvent(ABOUTCMD_BLOG);
    EXPECT_TRUE(said("The game blog"));
    EXPECT_TRUE(logged("https://example.org/blog"));
    StateEngine->Current()->HandleEvent(GUICMD_BACK);
    Frame();

    OneReply server("VANTOREL update information\r\nVersion 1.90\r\n\r\n\r\nWhat changed:\r\n- nothing\r\n");
    SetSetting("Internet.CheckUpdateURL", server.Url("/version"));
    StateEngine->Current()->HandleEvent(MENUCMD_CHECK_VERSION);  // the version check, which asks at once
    ASSERT_EQ(STATE_CHECKVERSION, CurrentId());
    // The id was just asserted, so the current state is known to be the version check.
    auto* screen = static_cast<TStateCheckVersion*>(StateEngine->Current());
    // Polls for up to 20 seconds. Each pass waits at most 50 ms for queued work, runs the
    // callbacks that hand results to the main thread, then draws a frame.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!screen->Check().ChangelogReceived() && std::chrono::steady_clock::now() < deadline) {
        (void)WaitForQueuedWork(50);
        ProcessSynchronize();
        Frame();
    }
    ASSERT_TRUE(screen->Check().ChangelogReceived());
    Frame();
    // Button 2 is enabled once a changelog is received; VERCMD_CHANGES then tries to open the
    // stored changelog file, whose path the log must name.
    EXPECT_TRUE(static_cast<TCheckVersionGUI*>(screen->Window())->Button(2)->IsEnabled());
    screen->HandleEvent(VERCMD_CHANGES);
    EXPECT_TRUE(said("The version changes"));
    EXPECT_TRUE(logged(screen->Check().ChangelogPath()));
    plat::os::SetDesktopOpener("", false);
}

}  // namespace
