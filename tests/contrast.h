// How far apart two colours read: the relative luminance of an sRGB pixel
// and the contrast ratio of two (1 to 21; text wants 4.5 at least).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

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

}  // namespace vqtest
