/*
 * Tests opening addresses through the desktop and showing message boxes with no window system.
 * With VQ_TEST set, OpenWithDesktop records each address instead of starting anything, and
 * TakeOpenRequests hands back the record and empties it. SetDesktopOpener swaps in another opener
 * program, and WaitForOpeners lets a test wait for it before checking what it did. Each test that
 * sets an opener sets it back with an empty name so later tests get the usual one.
 */
#include "osDesktop.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace os = plat::os;

namespace {

TEST(DesktopOpenTest, HeadlessRecordsEveryRequestInOrder)
{
    vqtest::ScopedEnv headless("VQ_TEST", "1");
    // Empties whatever earlier tests recorded, so the comparison below sees only this test's two
    // addresses.
    os::TakeOpenRequests();
    EXPECT_TRUE(os::OpenWithDesktop("https://example.org/a b"));
    EXPECT_TRUE(os::OpenWithDesktop("/tmp/Read me.txt"));
    EXPECT_EQ(os::TakeOpenRequests(), (std::vector<std::string>{"https://example.org/a b", "/tmp/Read me.txt"}));
    EXPECT_TRUE(os::TakeOpenRequests().empty());
}

TEST(DesktopOpenTest, EmptyAddressesAndOptionsAreRefused)
{
    vqtest::ScopedEnv headless("VQ_TEST", "1");
    os::TakeOpenRequests();
    EXPECT_FALSE(os::OpenWithDesktop(""));
    // An address starting with a dash is refused, so it cannot reach the opener as an option;
    // neither refusal is recorded.
    EXPECT_FALSE(os::OpenWithDesktop("--help"));
    EXPECT_TRUE(os::TakeOpenRequests().empty());
}

// The opener gets the address as its one argument, untouched by any shell:
// `touch` makes a file whose name is exactly the address.
TEST(DesktopOpenTest, TheOpenerIsStartedDirectlyWithTheAddressAsItsOneArgument)
{
    vqtest::TempDir dir;
    os::SetDesktopOpener("touch", true);
    const std::string odd = dir.Path() + "a b;echo x>$HOME`id` 'q\"";
    EXPECT_TRUE(os::OpenWithDesktop(odd));
    // The opener runs on its own, so the file only surely exists once it has finished.
    os::WaitForOpeners();
    os::SetDesktopOpener("", false);
    EXPECT_TRUE(std::filesystem::exists(odd));
    size_t files = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.Path())) ++files;
    // Exactly one file shows the blank, quotes and shell signs neither split the address nor made
    // other files.
    EXPECT_EQ(files, 1u);
}

TEST(DesktopOpenTest, AnOpenerThatCannotStartIsAFailure)
{
    os::SetDesktopOpener("/nonexistent/opener", true);
    EXPECT_FALSE(os::OpenWithDesktop("https://example.org/"));
    os::SetDesktopOpener("", false);
}

// Without a window system a box answers its default button, the first.
TEST(MessageBoxTest, HeadlessBoxesAnswerTheirDefaultButton)
{
    os::SetMessageBoxHandler(nullptr);
    using B = os::BoxButtons;
    using A = os::BoxAnswer;
    const std::pair<B, A> cases[] = {{B::Ok, A::Ok}, {B::OkCancel, A::Ok}, {B::YesNo, A::Yes}, {B::YesNoCancel, A::Yes}};
    for (const auto& [buttons, answer] : cases) {
        os::MessageBoxRequest box{"Caption", "Text", os::BoxIcon::Question, buttons};
        // Every kind of buttons is expected to answer its first button.
        EXPECT_EQ(answer, os::ShowMessageBox(box)) << int(buttons);
    }
}

}  // namespace
