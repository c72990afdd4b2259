// message-box: shows one message box for the program that started it and
// writes the button chosen on its standard output. The request comes on its
// standard input (osBoxProgram.h); the argument is the asking program's
// process id. The box ends with the asking program: when that program is
// gone (killed) or closes the pipe, or ends the box itself, this process
// ends its whole process group, the box's own helpers included.
#include "osBoxProgram.h"
#include "osWindow.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/prctl.h>
#include <thread>
#include <unistd.h>

namespace {
constexpr int kNoBox = 2;    // no box could be shown
constexpr int kBadRequest = 3;
constexpr int kOrphan = 4;   // the asking program was gone already

extern "C" void EndGroup(int)
{
    ::kill(0, SIGKILL);
    ::_exit(kOrphan);
}

// The framed request: its length on a line, then it.
bool ReadRequest(std::string& body)
{
    std::string line;
    char c = 0;
    while (line.size() < 12) {
        if (::read(0, &c, 1) != 1) return false;
        if (c == '\n') break;
        line += c;
    }
    const long long length = std::atoll(line.c_str());
    if (length <= 0 || length > (1 << 22)) return false;
    body.resize(size_t(length));
    size_t have = 0;
    while (have < body.size()) {
        const ssize_t n = ::read(0, body.data() + have, body.size() - have);
        if (n <= 0) return false;
        have += size_t(n);
    }
    return true;
}
}  // namespace

int main(int argc, char** argv)
{
    // Killed or not, the asking program's end ends this one (and the group).
    struct sigaction end{};
    end.sa_handler = EndGroup;
    sigemptyset(&end.sa_mask);
    for (int s : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(s, &end, nullptr);
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    const long asking = argc > 1 ? std::atol(argv[1]) : 0;
    if (asking > 0 && ::getppid() != pid_t(asking)) return kOrphan;

    std::string body;
    plat::os::MessageBoxRequest request;
    plat::os::BoxOwner owner;
    if (!ReadRequest(body) || !plat::os::DecodeBoxRequest(body, request, owner)) {
        std::fputs("message-box: the request could not be read\n", stderr);
        return kBadRequest;
    }
    // The pipe stays open while the asking program waits: its end is the
    // asking program's end.
    std::thread([] {
        char c = 0;
        while (::read(0, &c, 1) > 0) {
        }
        EndGroup(0);
    }).detach();

    const int32_t chosen = plat::os::ShowBoxHere(request, owner);
    if (chosen < 0) {
        std::fputs("message-box: no box could be shown\n", stderr);
        ::_exit(kNoBox);
    }
    const std::string answer = plat::os::EncodeBoxAnswer(size_t(chosen));
    const bool written = ::write(1, answer.data(), answer.size()) == ssize_t(answer.size());
    // Nothing to tidy: the thread waiting on the pipe goes with the process.
    ::_exit(written ? 0 : kNoBox);
}
