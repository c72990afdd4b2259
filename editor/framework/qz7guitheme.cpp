#include "qz7guitheme.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

uint8_t Channel(TQZColour c, int shift) { return uint8_t((c >> shift) & 0xFF); }

TQZColour MapChannels(TQZColour c, uint8_t (*f)(uint8_t))
{
    return MakeColour(Channel(c, 24), f(Channel(c, 16)), f(Channel(c, 8)), f(Channel(c, 0)));
}

double Luminance(TQZColour c)
{
    auto linear = [](uint8_t v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(Channel(c, 16)) + 0.7152 * linear(Channel(c, 8)) + 0.0722 * linear(Channel(c, 0));
}

double Ratio(double la, double lb) { return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05); }

TQZColour Grey(int32_t v) { return MakeColour(255, uint8_t(v), uint8_t(v), uint8_t(v)); }

}  // namespace

double ContrastRatio(TQZColour a, TQZColour b) { return Ratio(Luminance(a), Luminance(b)); }

TQZColour ReadableCaption(TQZColour face, TQZColour preferred)
{
    if (ContrastRatio(face, preferred) >= QZGUI_READABLE_CONTRAST) return preferred;
    constexpr TQZColour black = 0xFF000000, white = 0xFFFFFFFF;
    return ContrastRatio(face, black) >= ContrastRatio(face, white) ? black : white;
}

TQZColour DimmedCaption(TQZColour face)
{
    // Greyed buttons ask on every repaint: the greys' luminance is worked
    // out once, a face then costs its own alone.
    static const std::array<double, 256> greys = [] {
        std::array<double, 256> l{};
        for (int32_t v = 0; v <= 255; ++v) l[size_t(v)] = Luminance(Grey(v));
        return l;
    }();
    const double lf = Luminance(face);
    // Towards black where black reads better, else towards white; the first
    // grey on that side far enough from the face (from the far side, a
    // mid-tone face got the enabled caption's black or white itself).
    const bool darker = Ratio(lf, greys[0]) >= Ratio(lf, greys[255]);
    for (int32_t step = 0; step <= 255; ++step) {
        const int32_t v = darker ? 255 - step : step;
        const double lg = greys[size_t(v)];
        if ((darker ? lg <= lf : lg >= lf) && Ratio(lf, lg) >= QZGUI_DIMMED_CONTRAST) return Grey(v);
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
