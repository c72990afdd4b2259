// A message box shown by a program of its own (`message-box`, beside the
// program that asks): the request as that program reads it on its standard
// input, its answer as it writes it on its standard output, and the run of
// it. The box lives in its own process group, which the asking program ends
// when it must end at once; the box program ends itself with its group when
// the asking program is gone (killed) or closes its side of the pipe.
#pragma once

#include "osDesktop.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace plat::os {

// The file name of the box program, in the folder of the program that runs it.
inline constexpr const char* kBoxProgramName = "message-box";

// Where a box is to fit, in screen coordinates: the window it belongs to
// (0 x 0 when none) and that window's screen (0 x 0 when unknown).
struct BoxOwner {
    int32_t x = 0, y = 0, width = 0, height = 0;
    int32_t screenX = 0, screenY = 0, screenWidth = 0, screenHeight = 0;
    bool operator==(const BoxOwner&) const = default;
};

std::string EncodeBoxRequest(const MessageBoxRequest& request, const BoxOwner& owner);
// False, with nothing promised of the outputs, for bytes that are not one
// whole request (cut short, a field too long, an unknown icon or buttons).
[[nodiscard]] bool DecodeBoxRequest(std::string_view bytes, MessageBoxRequest& request, BoxOwner& owner);
// The answer line for the button at a position (0 the first).
std::string EncodeBoxAnswer(size_t position);
// The position an answer names among so many buttons; -1 for none.
int32_t DecodeBoxAnswer(std::string_view output, size_t buttons);

// The request as the asking side writes it: its length on a line, then it.
std::string FramedBoxRequest(const MessageBoxRequest& request, const BoxOwner& owner);

inline constexpr int32_t kBoxEnded = -1;     // ended by the asking side
inline constexpr int32_t kBoxNotShown = -2;  // no box came (no program, no display)

struct BoxProgramRun {
    std::string program;  // the box program's path
    MessageBoxRequest request;
    BoxOwner owner;
    // Called about every 15 ms while the box is up.
    std::function<void()> waiting;
    // Asked as often: true ends the box at once (the program is ending).
    std::function<bool()> ending;
};
// Shows the box through the program and waits for it: the position of the
// button chosen, kBoxEnded or kBoxNotShown.
int32_t RunBoxProgram(const BoxProgramRun& run);

}  // namespace plat::os
