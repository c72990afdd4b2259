// Checks a captured message box: its text is drawn (the box's light text on
// its dark ground), in more than one line, and no line of it runs into the
// box's right edge. Prints the text's extent.
// box_frame_check <box.png>; exit 0 when the text is there and inside.
#include "framecheck.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {
// The colours the box draws with.
bool TextPixel(uint32_t p)
{
    const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    return r > 150 && g > 150 && b > 150;
}
}  // namespace

int main(int argc, char** argv)
{
    plat::imaging::Image image;
    if (!framecheck::ReadFrameArgument(argc, argv, "box_frame_check <box.png>", image)) return 2;
    // Rows of text above the buttons (the bottom fifth holds them).
    int left = image.width, right = -1, top = image.height, bottom = -1, rows = 0;
    bool inRow = false;
    for (int y = 0; y < image.height * 4 / 5; ++y) {
        bool any = false;
        for (int x = 0; x < image.width; ++x) {
            if (!TextPixel(image.Pixel(x, y))) continue;
            any = true;
            left = std::min(left, x), right = std::max(right, x);
            top = std::min(top, y), bottom = std::max(bottom, y);
        }
        if (any && !inRow) ++rows;
        inRow = any;
    }
    std::printf("text %d..%d x %d..%d in %d rows, box %dx%d\n", left, right, top, bottom, rows, image.width,
                image.height);
    if (right < 0) return 1;  // not drawn yet
    // The box keeps a margin on both sides of its longest line.
    const bool inside = left >= 4 && right <= image.width - 5;
    if (!inside) std::printf("FAIL the text runs to the box's edge\n");
    return rows >= 2 && inside ? 0 : 1;
}
