// What a window shows when frames come with the rectangles that changed:
// the whole first frame, then only the rectangles named (the pixels outside
// them are not read), the whole frame again once the window was uncovered,
// and whole frames when the frame's size changes or no rectangle list comes.
#pragma once

#include "osWindow.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace presentcheck {

namespace os = plat::os;

// A frame of w x h whose every pixel tells its position and the frame's mark.
inline std::vector<uint32_t> Frame(int32_t w, int32_t h, uint32_t mark)
{
    std::vector<uint32_t> px(size_t(w) * size_t(h));
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) px[size_t(y) * size_t(w) + size_t(x)] = 0xFF000000u | mark << 20 | uint32_t(y * 3 + x);
    return px;
}

// The mark of the frame the window shows at (x, y), -1 when it shows none.
inline int32_t ShownMark(os::WindowHandle window, int32_t x, int32_t y)
{
    std::vector<uint32_t> shown;
    int32_t w = 0, h = 0;
    if (!os::ReadPresentedFrame(window, shown, w, h) || x >= w || y >= h) return -1;
    const uint32_t p = shown[size_t(y) * size_t(w) + size_t(x)];
    return (p & 0xFFFFF) == uint32_t(y * 3 + x) ? int32_t((p >> 20) & 0xF) : -1;
}

// The window is w x h; expose tells it it was uncovered.
inline void CheckChangedRectangles(os::WindowHandle window, int32_t w, int32_t h, const std::function<void()>& expose)
{
    const std::vector<uint32_t> a = Frame(w, h, 1), b = Frame(w, h, 2), c = Frame(w, h, 3);
    const os::OsRect changed[] = {{10, 20, 74, 84}, {w - 30, h - 10, w + 40, h + 40}};  // the second leaves the frame
    ASSERT_TRUE(os::PresentChangedPixels(window, a.data(), w * 4, w, h, changed, 2)) << "the first frame, whole";
    EXPECT_EQ(1, ShownMark(window, 0, 0));
    ASSERT_TRUE(os::PresentChangedPixels(window, b.data(), w * 4, w, h, changed, 2));
    struct {
        int32_t x, y, mark;
    } points[] = {{10, 20, 2}, {73, 83, 2}, {9, 20, 1}, {74, 50, 1}, {40, 84, 1}, {w - 30, h - 10, 2},
                  {w - 1, h - 1, 2}, {w - 31, h - 1, 1}, {0, 0, 1}};
    for (const auto& p : points) EXPECT_EQ(p.mark, ShownMark(window, p.x, p.y)) << p.x << "," << p.y;
    const os::OsRect none{};
    ASSERT_TRUE(os::PresentChangedPixels(window, c.data(), w * 4, w, h, &none, 0));
    EXPECT_EQ(1, ShownMark(window, 0, 0)) << "nothing named, nothing shown";
    expose();
    ASSERT_TRUE(os::PresentChangedPixels(window, c.data(), w * 4, w, h, &none, 0));
    EXPECT_EQ(3, ShownMark(window, 0, 0)) << "uncovered: shown whole";
    EXPECT_EQ(3, ShownMark(window, w - 1, h - 1));
    ASSERT_TRUE(os::PresentChangedPixels(window, a.data(), w * 4, w, h, nullptr, 0));
    EXPECT_EQ(1, ShownMark(window, w / 2, h / 2)) << "no list: whole";
}

}  // namespace presentcheck
