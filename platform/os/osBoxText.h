// The text of a message box laid out to fit its room: broken into lines no
// wider than the box may be on its screen and over its window, whatever the
// text's length.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace plat::os {

// The width of a piece of text in pixels, as the box will draw it.
using TextWidth = std::function<int32_t(std::string_view)>;

struct BoxTextRoom {
    int32_t width = 0;     // pixels a line may take
    int32_t maxLines = 0;  // lines that fit; 0 for no limit
};

// The text with line breaks put in: at blanks wherever a word fits; a word
// wider than a line (a long path) is broken after a '/', '\\', '-', '_' or
// '.' within it where it can, else between two characters, never inside one
// (UTF-8). The text's own line breaks stay. When more lines come out than
// fit, the rest is cut and the last line kept ends with "...".
std::string WrapBoxText(std::string_view text, const BoxTextRoom& room, const TextWidth& width);

}  // namespace plat::os
