// A greyed button's caption: a grey on the face's side of the better
// reading, still at 3:1, and dimmed against the enabled button's caption
// (mid-tone faces once got the enabled caption itself).
#include "contrast.h"
#include "qz7guitheme.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Every grey face and a grid through the colours, with alpha of both kinds.
std::vector<TQZColour> Faces()
{
    std::vector<TQZColour> faces;
    for (uint32_t v = 0; v <= 255; ++v) faces.push_back(MakeColour(255, uint8_t(v), uint8_t(v), uint8_t(v)));
    for (uint32_t r = 0; r <= 255; r += 17)
        for (uint32_t g = 0; g <= 255; g += 17)
            for (uint32_t b = 0; b <= 255; b += 17)
                faces.push_back(MakeColour((r + g) & 1 ? 0 : 255, uint8_t(r), uint8_t(g), uint8_t(b)));
    return faces;
}

TEST(ThemeTest, DimmedCaptionsReadBelowTheEnabledCaption)
{
    for (TQZColour face : Faces()) {
        const TQZColour dimmed = DimmedCaption(face);
        const double contrast = vqtest::Contrast(dimmed, face);
        const double enabled = vqtest::Contrast(ReadableCaption(face, ThemeColour(face, 0)), face);
        SCOPED_TRACE(::testing::Message() << std::hex << dimmed << " on " << face);
        EXPECT_EQ(0xFFu, dimmed >> 24);
        EXPECT_TRUE((dimmed >> 16 & 0xFF) == (dimmed & 0xFF) && (dimmed >> 8 & 0xFF) == (dimmed & 0xFF)) << "a grey";
        EXPECT_GE(contrast, 3.0);
        EXPECT_LT(contrast, enabled) << "dimmed against the enabled caption";
        const bool darker = vqtest::Contrast(face, 0xFF000000) >= vqtest::Contrast(face, 0xFFFFFFFF);
        EXPECT_EQ(darker, vqtest::Luminance(dimmed) <= vqtest::Luminance(face)) << "on the side that reads better";
    }
}

}  // namespace
