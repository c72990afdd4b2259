#include "qz7guitheme.h"

#include <algorithm>
#include <cmath>

namespace {

uint8_t Channel(TQZColour c, int shift) { return uint8_t((c >> shift) & 0xFF); }

TQZColour MapChannels(TQZColour c, uint8_t (*f)(uint8_t))
{
    return MakeColour(Channel(c, 24), f(Channel(c, 16)), f(Channel(c, 8)), f(Channel(c, 0)));
}

}  // namespace

double ContrastRatio(TQZColour a, TQZColour b)
{
    auto luminance = [](TQZColour c) {
        auto linear = [](uint8_t v) {
            const double s = v / 255.0;
            return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(Channel(c, 16)) + 0.7152 * linear(Channel(c, 8)) + 0.0722 * linear(Channel(c, 0));
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TQZColour ReadableCaption(TQZColour face, TQZColour preferred)
{
    if (ContrastRatio(face, preferred) >= QZGUI_READABLE_CONTRAST) return preferred;
    constexpr TQZColour black = 0xFF000000, white = 0xFFFFFFFF;
    return ContrastRatio(face, black) >= ContrastRatio(face, white) ? black : white;
}

TQZColour DimmedCaption(TQZColour face)
{
    // Towards black where black reads better, else towards white; the first
    // grey far enough from the face.
    const bool darker = ContrastRatio(face, 0xFF000000) >= ContrastRatio(face, 0xFFFFFFFF);
    for (int32_t step = 0; step <= 255; ++step) {
        const uint8_t v = uint8_t(darker ? 255 - step : step);
        const TQZColour grey = MakeColour(255, v, v, v);
        if (ContrastRatio(face, grey) >= QZGUI_DIMMED_CONTRAST) return grey;
    }
    return darker ? 0xFF000000 : 0xFFFFFFFF;
}

TQZColour ThemeColour(TQZColour theme, int32_t index)
{
    switch (index) {
    case 0: return 0xFF000000;
    case 1: return MakeColour(255, 64, 64, 64);
    case 2: return MakeColour(255, 160, 160, 160);
    case 3: return MakeColour(255, 208, 208, 208);
    case 4: return 0xFFFFFFFF;
    case 5: return MapChannels(theme, [](uint8_t c) { return uint8_t(std::lround(c * 0.6)); });
    case 6: return theme;
    case 7: return MapChannels(theme, [](uint8_t c) { return uint8_t(255 - std::lround(0.6 * (255 - c))); });
    case 8: return MakeColour(255, 240, 240, 240);
    case 9: return MakeColour(0, 255, 0, 0);
    default: return MakeColour(255, 255, 0, 255);
    }
}
