/*
 * Turns a message-box request into length-prefixed text fields behind a magic line and parses them
 * back with strict checks, and runs the separate box program that shows it. RunBoxProgram spawns
 * that program in its own process group with pipes on its standard input and output, writes the
 * framed request, then polls for a one-line answer, calling the run's ending and waiting callbacks
 * between polls. The write end of the request pipe stays open until the box is done, so its
 * closing is how the box program learns that this process has gone. EncodeBoxRequest and
 * DecodeBoxRequest must keep the same field order.
 */
#include "osBoxProgram.h"

#include <cerrno>
#include <charconv>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace plat::os {
namespace {
constexpr std::string_view kMagic = "VQBOX 1\n";
constexpr size_t kFieldLimit = 1u << 20;  // far beyond any box's text
// Exactly this many label fields are always written and read; labels past the third are dropped.
constexpr size_t kLabels = 3;             // the most buttons a box has

// Example: "OK" becomes "2\nOK\n".
void PutField(std::string& out, std::string_view field)
{
    out += std::to_string(field.size());
    out += '\n';
    out += field;
    out += '\n';
}

// Fields are "<length>\n<bytes>\n", read in order.
class FieldReader {
public:
    explicit FieldReader(std::string_view bytes) : rest_(bytes) {}
    bool Next(std::string& field)
    {
        const size_t newline = rest_.find('\n');
        // The length line must have one to seven characters, so an empty line or an over-long
        // number is refused before parsing.
        if (newline == std::string_view::npos || newline == 0 || newline > 7) return false;
        size_t length = 0;
        const auto [end, error] = std::from_chars(rest_.data(), rest_.data() + newline, length);
        // The whole length line must be digits, and the length is capped before any bytes are
        // taken.
        if (error != std::errc() || end != rest_.data() + newline || length > kFieldLimit) return false;
        rest_.remove_prefix(newline + 1);
        // The byte after the field must be a newline, so a wrong length is caught. Example:
        // "2\nOK\n" consumes all five bytes.
        if (rest_.size() < length + 1 || rest_[length] != '\n') return false;
        field.assign(rest_.substr(0, length));
        rest_.remove_prefix(length + 1);
        return true;
    }
    bool Number(int32_t& value, int32_t lo, int32_t hi)
    {
        std::string text;
        if (!Next(text) || text.empty()) return false;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        // Trailing text and out-of-range values both fail: "12" with range 0 to 3 is refused.
        return error == std::errc() && end == text.data() + text.size() && value >= lo && value <= hi;
    }
    bool AtEnd() const { return rest_.empty(); }

private:
    std::string_view rest_;
};
}  // namespace

std::string EncodeBoxRequest(const MessageBoxRequest& request, const BoxOwner& owner)
{
    std::string out(kMagic);
    PutField(out, request.caption);
    PutField(out, request.text);
    PutField(out, std::to_string(int(request.icon)));
    PutField(out, std::to_string(int(request.buttons)));
    for (size_t i = 0; i < kLabels; ++i) PutField(out, i < request.labels.size() ? request.labels[i] : std::string());
    // Owner fields go in this order, which DecodeBoxRequest reads back in the same order.
    for (int32_t v : {owner.x, owner.y, owner.width, owner.height, owner.screenX, owner.screenY, owner.screenWidth,
                      owner.screenHeight})
        PutField(out, std::to_string(v));
    return out;
}

bool DecodeBoxRequest(std::string_view bytes, MessageBoxRequest& request, BoxOwner& owner)
{
    if (bytes.substr(0, kMagic.size()) != kMagic) return false;
    FieldReader in(bytes.substr(kMagic.size()));
    int32_t icon = 0, buttons = 0;
    // Icon and button values above the last enumerator are refused.
    if (!in.Next(request.caption) || !in.Next(request.text) || !in.Number(icon, 0, int32_t(BoxIcon::Question)) ||
        !in.Number(buttons, 0, int32_t(BoxButtons::YesNoCancel)))
        return false;
    request.icon = BoxIcon(icon);
    request.buttons = BoxButtons(buttons);
    request.labels.assign(kLabels, std::string());
    for (std::string& label : request.labels)
        if (!in.Next(label)) return false;
    while (!request.labels.empty() && request.labels.back().empty()) request.labels.pop_back();
    // Positions may lie up to 1048576 either way; sizes must be non-negative.
    constexpr int32_t kFar = 1 << 20;
    // AtEnd makes any bytes after the last field refuse the request.
    return in.Number(owner.x, -kFar, kFar) && in.Number(owner.y, -kFar, kFar) && in.Number(owner.width, 0, kFar) &&
           in.Number(owner.height, 0, kFar) && in.Number(owner.screenX, -kFar, kFar) &&
           in.Number(owner.screenY, -kFar, kFar) && in.Number(owner.screenWidth, 0, kFar) &&
           in.Number(owner.screenHeight, 0, kFar) && in.AtEnd();
}

std::string EncodeBoxAnswer(size_t position)
{
    // Example: position 1 gives "answer 1\n".
    return "answer " + std::to_string(position) + "\n";
}

int32_t DecodeBoxAnswer(std::string_view output, size_t buttons)
{
    constexpr std::string_view kAnswer = "answer ";
    if (output.substr(0, kAnswer.size()) != kAnswer) return -1;
    output.remove_prefix(kAnswer.size());
    const size_t newline = output.find('\n');
    // Exactly one line with nothing after its newline.
    if (newline == std::string_view::npos || newline + 1 != output.size()) return -1;
    size_t position = 0;
    const auto [end, error] = std::from_chars(output.data(), output.data() + newline, position);
    // A position not below the number of buttons is refused as -1.
    if (error != std::errc() || end != output.data() + newline || position >= buttons) return -1;
    return int32_t(position);
}

std::string FramedBoxRequest(const MessageBoxRequest& request, const BoxOwner& owner)
{
    const std::string body = EncodeBoxRequest(request, owner);
    // The length line is what message-box's ReadRequest reads first.
    return std::to_string(body.size()) + "\n" + body;
}

namespace {
// Both ends of a pipe, closed with the object.
struct Pipe {
    int read = -1, write = -1;
    Pipe()
    {
        int fds[2];
        // On failure both ends stay -1 and Open reports false.
        if (::pipe2(fds, O_CLOEXEC) != 0) return;
        read = fds[0];
        write = fds[1];
    }
    ~Pipe()
    {
        Close(read);
        Close(write);
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;
    bool Open() const { return read >= 0 && write >= 0; }
    // Resetting to -1 keeps the destructor from closing the descriptor again.
    static void Close(int& fd)
    {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
};

bool WriteAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        // An interrupted write is retried; a zero-byte write counts as failure.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(size_t(n));
    }
    return true;
}

// The box program in a process group of its own, its standard input and
// output on the pipes; 0 when it could not be started.
pid_t StartBoxProgram(const std::string& program, Pipe& in, Pipe& out)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in.read, 0);
    posix_spawn_file_actions_adddup2(&actions, out.write, 1);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    for (int s : {SIGTERM, SIGINT, SIGHUP, SIGPIPE}) sigaddset(&defaults, s);
    // The child starts with no blocked signals and these four at their default action, whatever
    // this process blocks or ignores; process group 0 makes the child lead a new group, so
    // kill(-pid) reaches it and its children.
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    // The box program checks that the one who asked is still its parent.
    std::string parent = std::to_string(::getpid());
    char* argv[] = {const_cast<char*>(program.c_str()), parent.data(), nullptr};
    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, program.c_str(), &actions, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    // Closed whether or not the spawn worked, so the child alone holds its ends and out.read sees
    // end-of-file once every writer has gone.
    Pipe::Close(in.read);
    Pipe::Close(out.write);
    // When the spawn fails, the Pipe destructors close the remaining ends.
    return spawned == 0 ? pid : 0;
}
}  // namespace

int32_t RunBoxProgram(const BoxProgramRun& run)
{
    constexpr int kPeriodMs = 15;
    Pipe in, out;
    // Without a program or both pipes there is nothing to run.
    if (run.program.empty() || !in.Open() || !out.Open()) return kBoxNotShown;
    const pid_t pid = StartBoxProgram(run.program, in, out);
    if (pid == 0) return kBoxNotShown;
    // A box program that ends before reading is no reason to end this one.
    struct sigaction ignore{}, previous{};
    // SIGPIPE is ignored only around the write and then restored.
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &ignore, &previous);
    (void)WriteAll(in.write, FramedBoxRequest(run.request, run.owner));  // a failed write: the box says nothing
    ::sigaction(SIGPIPE, &previous, nullptr);
    // The write end stays open while the box is up: its closing tells the
    // box program that this one is gone.
    std::string answer;
    bool ended = false;
    for (;;) {
        pollfd p{out.read, POLLIN, 0};
        const int ready = ::poll(&p, 1, kPeriodMs);
        if (ready > 0) {
            char buffer[256];
            const ssize_t n = ::read(out.read, buffer, sizeof buffer);
            // The answer is kept to about 4096 bytes; later data is read but dropped.
            if (n > 0 && answer.size() < 4096) answer.append(buffer, size_t(n));
            // The answer is one line: what the program started may hold the
            // pipe open after it.
            if (n == 0 || answer.find('\n') != std::string::npos || (n < 0 && errno != EINTR && errno != EAGAIN))
                break;
            // Interrupted or not-ready reads go round again.
            continue;
        }
        // Reached only when poll times out or fails, so ending is not checked while data keeps
        // arriving.
        if (run.ending && run.ending()) {
            ::kill(-pid, SIGKILL);  // the whole group: whatever the box program started too
            ended = true;
            break;
        }
        if (run.waiting) run.waiting();
    }
    Pipe::Close(in.write);
    // Whatever the box program left behind goes with it.
    if (!ended) ::kill(-pid, SIGKILL);
    int status = 0;
    // The child is reaped, retrying on interruption.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (ended) return kBoxEnded;
    // The answer is checked against the number of buttons the request's button set has.
    const int32_t position = DecodeBoxAnswer(answer, BoxAnswersOf(run.request.buttons).size());
    return position >= 0 ? position : kBoxNotShown;
}

}  // namespace plat::os
