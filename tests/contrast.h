// How far apart two colours read: the relative luminance of an sRGB pixel
// and the contrast ratio of two (1 to 21; text wants 4.5 at least).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>

namespace vqtest {

inline double Luminance(uint32_t argb)
{
    const auto linear = [](uint32_t c) {
        const double v = double(c & 0xFF) / 255.0;
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(argb >> 16) + 0.7152 * linear(argb >> 8) + 0.0722 * linear(argb);
}

inline double Contrast(uint32_t a, uint32_t b)
{
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A text over its ground, from the count of each colour in its rectangle:
// the ground is the commonest colour, the ink the one that stands out most
// from it (the full-cover core of a glyph).
struct TextLook {
    uint32_t ground = 0, ink = 0;
    double contrast = 1;
};

inline TextLook ReadText(const std::map<uint32_t, int32_t>& colourCounts)
{
    TextLook look;
    int32_t most = 0;
    for (auto [colour, n] : colourCounts)
        if (n > most) most = n, look.ground = colour;
    for (auto [colour, n] : colourCounts)
        if (Contrast(colour, look.ground) > look.contrast)
            look.contrast = Contrast(colour, look.ground), look.ink = colour;
    return look;
}

}  // namespace vqtest
