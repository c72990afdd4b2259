// While a warning box or another program's file dialog is up over the
// editor, its frames go on: the window is drawn again when uncovered, what
// the user does to it is refused, and a close request waits until the box
// or dialog is gone.
#include "editorfixture.h"
#include "osDesktop.h"
#include "osFileDialog.h"
#include "osWindow.h"
#include "qz7guihost.h"
#include "qz7window.h"
#include "testutil.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
namespace os = plat::os;

class EditorAsideTest : public editortest::EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        ASSERT_NE(nullptr, app->OutputWindow());
        window = app->OutputWindow()->Handle();
        app->onCommand = [this](int32_t id) {
            commands.push_back(id);
            app->OnCommand(id);
        };
    }
    void TearDown() override
    {
        os::SetMessageBoxHandler(nullptr);
        os::SetBoxProgram("");
        os::SetDialogProgram(os::DialogProgram::None, "", false);
        EditorTest::TearDown();
        os::ResetWindowSystem();  // forgets a termination request
    }
    // What the user does while the box is up: the window uncovered, a click
    // on "New...", a key, a close request. Then, a frame later, whether the
    // frame drew the window again; the close has not ended the editor.
    // `release` lets the box or dialog go.
    void WatchAside(std::function<bool()> ready, std::function<void()> release)
    {
        app->onAsideFrame = [this, ready, release, frame = int32_t(0), paints = uint32_t(0)]() mutable {
            ++frame;
            if (frame > 4000) {  // about a minute: the box never came
                ADD_FAILURE() << "nothing was shown aside";
                release();
                return;
            }
            if (stage == 0 && ready()) {
                paints = app->Host()->PaintCount();
                os::InjectInput(os::MakeInput(os::InputKind::Exposed, window));
                const TQZRect r = app->FindWidget("NewButton")->GetScreenRect();
                const int32_t x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
                os::InjectInput(os::MakeInput(os::InputKind::MouseMove, window, x, y));
                os::InjectInput(os::ButtonInput(true, window, 1, x, y));
                os::InjectInput(os::ButtonInput(false, window, 1, x, y));
                os::InjectInput(os::KeyInput(true, window, 'X'));
                os::InjectInput(os::MakeInput(os::InputKind::CloseRequest, window));
                stage = 1;
            } else if (stage == 1) {
                drawnAgain = app->Host()->PaintCount() > paints;
                endedMeanwhile = app->Terminated;
                stage = 2;
                release();
            }
        };
    }
    void ExpectRefusedAndClosedAfter()
    {
        app->onAsideFrame = nullptr;
        EXPECT_EQ(2, stage) << "the box was up for two frames at least";
        EXPECT_TRUE(drawnAgain) << "the window uncovered was drawn again";
        EXPECT_FALSE(endedMeanwhile) << "the close waits for the box";
        EXPECT_FALSE(app->Aside());
        EXPECT_FALSE(os::InputHeld());
        app->Step();
        EXPECT_TRUE(commands.empty()) << "a click while the box was up";
        EXPECT_FALSE(app->NewDialog()->Visible());
        EXPECT_TRUE(app->Terminated) << "the close asked for meanwhile, once the box is gone";
    }

    os::WindowHandle window = 0;
    std::vector<int32_t> commands;
    int32_t stage = 0;
    bool drawnAgain = false, endedMeanwhile = true;
};

// A box program in a script stands in for the real one: it answers what the
// test writes into a pipe, once the test has seen the editor's frames go on.
// The box is asked for on the editor's own thread, as the windowed back end
// does, and waits in the box program.
TEST_F(EditorAsideTest, AWarningBoxLeavesTheWindowDrawnAndRefusesItsInput)
{
    const std::string fifo = (fs::path(home.Path()) / "box.fifo").string();
    ASSERT_EQ(0, ::mkfifo(fifo.c_str(), 0600));
    const std::string program = (fs::path(home.Path()) / "box.sh").string();
    const std::string request = (fs::path(home.Path()) / "request.bin").string();
    vqtest::WriteFile(program, "#!/bin/bash\nread -r n; head -c \"$n\" > '" + request + "'\nexec 3<> '" + fifo +
                                   "'\nread -t 20 -r line <&3\nprintf '%s\\n' \"$line\"\n");
    ASSERT_EQ(0, ::chmod(program.c_str(), 0755));
    os::SetBoxProgram(program);
    os::SetMessageBoxHandler(os::ShowBoxByProgram);
    int fd = -1;
    auto ready = [&] {
        if (fd < 0) fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        return fd >= 0;
    };
    auto release = [&] {
        const std::string line = os::EncodeBoxAnswer(0);
        EXPECT_EQ(ssize_t(line.size()), ::write(fd, line.data(), line.size()));
        ::close(fd);
    };
    app->onWarning = [this](const std::string& w) { app->ShowWarningBoxAside(w); };
    WatchAside(ready, release);
    EXPECT_FALSE(app->OpenCardset((fs::path(home.Path()) / "missing.cards").string()));
    os::MessageBoxRequest shown;
    os::BoxOwner owner;
    ASSERT_TRUE(os::DecodeBoxRequest(vqtest::ReadFile(request), shown, owner));
    EXPECT_EQ("Vantorel Qar - Warning", shown.caption);
    EXPECT_NE(std::string::npos, shown.text.find("does not exist")) << shown.text;
    ExpectRefusedAndClosedAfter();
}

// The pointer rests on "Save..." when a warning box comes up over it: the
// button is not left lit under the box.
TEST_F(EditorAsideTest, NothingStaysLitUnderABox)
{
    auto* save = app->FindWidget("SaveButton");
    ASSERT_NE(nullptr, save);
    const TQZRect r = save->GetScreenRect();
    os::InjectInput(os::MakeInput(os::InputKind::MouseMove, window, (r.left + r.right) / 2, (r.top + r.bottom) / 2));
    app->Step();
    ASSERT_TRUE(save->HasState(QZSTATE_HOVER)) << "lit under the pointer";
    const std::string fifo = (fs::path(home.Path()) / "box.fifo").string();
    ASSERT_EQ(0, ::mkfifo(fifo.c_str(), 0600));
    const std::string program = (fs::path(home.Path()) / "box.sh").string();
    vqtest::WriteFile(program, "#!/bin/bash\nexec 3<> '" + fifo + "'\nread -t 20 -r line <&3\nprintf '%s\\n' \"$line\"\n");
    ASSERT_EQ(0, ::chmod(program.c_str(), 0755));
    os::SetBoxProgram(program);
    os::SetMessageBoxHandler(os::ShowBoxByProgram);
    bool litUnderTheBox = true;
    int32_t frames = 0;
    app->onAsideFrame = [&] {
        if (++frames != 2) return;
        litUnderTheBox = save->HasState(QZSTATE_HOVER);
        const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        ASSERT_GE(fd, 0);
        const std::string line = os::EncodeBoxAnswer(0);
        EXPECT_EQ(ssize_t(line.size()), ::write(fd, line.data(), line.size()));
        ::close(fd);
    };
    app->ShowWarningBoxAside("A warning");
    app->onAsideFrame = nullptr;
    EXPECT_GE(frames, 2) << "the box was answered before the window was drawn under it";
    EXPECT_FALSE(litUnderTheBox);
    app->Step();
    EXPECT_TRUE(save->HasState(QZSTATE_HOVER)) << "the pointer still there once the box is gone";
}

// A termination signal while a box is up ends the box at once and the
// editor with it, asking nothing: whatever was not saved is not written.
TEST_F(EditorAsideTest, ATerminationSignalUnderABoxEndsTheBoxAndTheEditor)
{
    const std::string program = (fs::path(home.Path()) / "box.sh").string();
    const std::string pidFile = (fs::path(home.Path()) / "box.pid").string();
    vqtest::WriteFile(program, "#!/bin/bash\necho $$ > '" + pidFile + "'\nexec sleep 60\n");
    ASSERT_EQ(0, ::chmod(program.c_str(), 0755));
    os::SetBoxProgram(program);
    os::SetMessageBoxHandler(os::ShowBoxByProgram);
    std::vector<std::string> log;
    app->onLog = [&](const std::string& line) { log.push_back(line); };
    int32_t frames = 0;
    app->onAsideFrame = [&] {
        if (++frames == 3) os::RequestTermination();  // what SIGTERM does
    };
    app->onWarning = [this](const std::string& w) { app->ShowWarningBoxAside(w); };
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(app->OpenCardset((fs::path(home.Path()) / "missing.cards").string()));
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30)) << "the box waited for its answer";
    EXPECT_EQ(3, frames);
    app->Step();
    EXPECT_TRUE(app->Terminated) << "ended without a question";
    EXPECT_FALSE(os::InputHeld());
    const pid_t box = pid_t(std::stol(vqtest::ReadFile(pidFile)));
    EXPECT_TRUE(::kill(box, 0) != 0 || vqtest::ReadFile("/proc/" + std::to_string(box) + "/stat").find(") Z") !=
                                              std::string::npos)
        << "the box program lives on";
    EXPECT_NE(std::find(log.begin(), log.end(), "Ended by a termination signal: nothing more is asked or saved"),
              log.end());
}

// The dialog program stands in for zenity: it answers what the test writes
// into a pipe, once the test has seen the editor's frames go on.
TEST_F(EditorAsideTest, AFileDialogProgramLeavesTheWindowDrawnAndRefusesItsInput)
{
    const std::string fifo = (fs::path(home.Path()) / "answer.fifo").string();
    ASSERT_EQ(0, ::mkfifo(fifo.c_str(), 0600));
    const std::string program = (fs::path(home.Path()) / "dialog.sh").string();
    // Opened both ways, the pipe does not block; the read gives up after
    // 20 s, as an editor that blocks on the dialog never writes.
    vqtest::WriteFile(program, "#!/bin/bash\nexec 3<> '" + fifo + "'\nread -t 20 -r line <&3\nprintf '%s\\n' \"$line\"\n");
    ASSERT_EQ(0, ::chmod(program.c_str(), 0755));
    os::SetDialogProgram(os::DialogProgram::Zenity, program, true);
    const std::string saved = (fs::path(home.Path()) / "saved.cards").string();
    int fd = -1;
    // The pipe opens for writing once the program reads it.
    auto ready = [&] {
        if (fd < 0) fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        return fd >= 0;
    };
    auto release = [&] {
        const std::string line = saved + "\n";
        EXPECT_EQ(ssize_t(line.size()), ::write(fd, line.data(), line.size()));
        ::close(fd);
    };
    app->fileDialog = [this](const TEditorFileAsk& ask) { return app->AskFileName(ask); };
    WatchAside(ready, release);
    app->OnCommand(EDCMD_SAVE);
    EXPECT_TRUE(fs::exists(saved)) << "the name chosen is saved to";
    ExpectRefusedAndClosedAfter();
}

// A frame that throws while work is aside: the throw reaches the caller once
// the work has ended, input and commands are let through again, and the
// next work runs aside as the first would have.
TEST_F(EditorAsideTest, AFrameThatThrowsEndsTheWorkAsideCleanly)
{
    std::mutex lock;
    std::condition_variable changed;
    bool started = false, released = false;
    std::atomic<bool> finished{false};
    auto work = [&] {
        std::unique_lock<std::mutex> g(lock);
        started = true;
        changed.notify_all();
        // Bounded: a frame that never lets the work go.
        changed.wait_for(g, std::chrono::seconds(20), [&] { return released; });
        finished = true;
    };
    int32_t frames = 0;
    app->onAsideFrame = [&] {
        ++frames;
        EXPECT_TRUE(os::InputHeld());
        std::unique_lock<std::mutex> g(lock);
        // The work is under way when the frame throws.
        changed.wait_for(g, std::chrono::seconds(20), [&] { return started; });
        released = true;
        changed.notify_all();
        throw std::runtime_error("frame failed");
    };
    EXPECT_THROW(app->RunAside(work), std::runtime_error);
    EXPECT_EQ(1, frames);
    EXPECT_TRUE(finished) << "the worker was joined before the throw went on";
    EXPECT_FALSE(app->Aside());
    EXPECT_FALSE(os::InputHeld());

    app->onAsideFrame = nullptr;
    bool ranAside = false;
    app->RunAside([&] { ranAside = app->Aside() && os::InputHeld(); });
    EXPECT_TRUE(ranAside) << "the second work ran aside, input held";
    EXPECT_FALSE(app->Aside());
    EXPECT_FALSE(os::InputHeld());
}

}  // namespace
