// Checks every captured frame of an achievement pop-up's life: the folder's
// "popup.txt" names each frame with where the pop-up stood, its phase and
// how opaque its plate was drawn (clFrameCards.h). In every frame in which
// the plate shows (a quarter opaque or more, and on the screen), light words
// stand out on it where the record says they stand, as strongly as the
// plate itself shows; once the plate is whole, the words read at 4.5:1 at
// least on it.
// popup_frame_check <folder> [<sheet prefix>]; with a prefix, every frame's
// pop-up (and a margin round it) is laid out on sheets <prefix>-<n>.png to
// look at. Exit 0 when every frame holds, 1 when one does not, 2 when the
// folder cannot be read.
#include "framecheck.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

double Luminance(uint32_t argb)
{
    const auto linear = [](uint32_t c) {
        const double v = double(c & 0xFF) / 255.0;
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(argb >> 16) + 0.7152 * linear(argb >> 8) + 0.0722 * linear(argb);
}

// The darkest channel: white words are light in all three, the table's
// green and the cards' red backs are not.
int32_t Light(uint32_t p) { return int32_t(std::min({(p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF})); }

struct TLine {
    std::string frame;
    int32_t left = 0, top = 0, right = 0, bottom = 0, phase = 0, alpha = 0;
    int32_t wordsLeft = 0, wordsTop = 0, wordsRight = 0, wordsBottom = 0;
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: popup_frame_check <folder> [<sheet prefix>]\n");
        return 2;
    }
    std::vector<plat::imaging::Image> crops;
    const std::string folder = argv[1];
    std::ifstream in(folder + "/popup.txt");
    if (!in) {
        std::fprintf(stderr, "cannot read %s/popup.txt\n", folder.c_str());
        return 2;
    }
    int32_t frames = 0, checked = 0, faint = 0, failures = 0;
    int32_t phases[6] = {};
    for (std::string text; std::getline(in, text);) {
        TLine l;
        std::istringstream(text) >> l.frame >> l.left >> l.top >> l.right >> l.bottom >> l.phase >> l.alpha >> l.wordsLeft >>
            l.wordsTop >> l.wordsRight >> l.wordsBottom;
        if (l.frame.empty()) continue;
        ++frames;
        if (l.phase >= 1 && l.phase <= 5) ++phases[l.phase];
        plat::imaging::Image image;
        std::string error;
        if (!plat::imaging::DecodeImageFile(folder + "/" + l.frame + ".png", image, &error)) {
            std::printf("FAIL %s: cannot read its picture: %s\n", l.frame.c_str(), error.c_str());
            ++failures;
            continue;
        }
        if (argc == 3) crops.push_back(framecheck::Crop(image, l.left - 12, l.top - 12, l.right + 12, l.bottom + 12));
        // The words' place on the plate, as much of it as is on the screen.
        const int32_t x0 = std::max(0, l.wordsLeft - 2), x1 = std::min(int32_t(image.width), l.wordsRight + 2);
        const int32_t y0 = std::max(0, l.wordsTop - 2), y1 = std::min(int32_t(image.height), l.wordsBottom + 2);
        if (l.alpha < 64 || x1 - x0 < 24 || y1 - y0 < 10) {
            ++faint;
            continue;
        }
        ++checked;
        std::vector<int32_t> levels;
        for (int32_t y = y0; y < y1; ++y)
            for (int32_t x = x0; x < x1; ++x) levels.push_back(Light(image.Pixel(x, y)));
        std::nth_element(levels.begin(), levels.begin() + long(levels.size() / 2), levels.end());
        const int32_t ground = levels[levels.size() / 2];
        // Light words over the plate: as far above it as the plate shows.
        const int32_t above = ground + int32_t(0.3 * l.alpha / 255.0 * (255 - ground));
        int32_t lit = 0, first = x1, last = x0;
        double brightest = 0;
        std::vector<double> luminances;
        for (int32_t y = y0; y < y1; ++y)
            for (int32_t x = x0; x < x1; ++x) {
                const uint32_t p = image.Pixel(x, y);
                luminances.push_back(Luminance(p));
                if (Light(p) < above) continue;
                ++lit;
                first = std::min(first, x), last = std::max(last, x);
                brightest = std::max(brightest, Luminance(p));
            }
        bool ok = lit >= 20 && last - first >= std::min(20, (x1 - x0) / 2);
        std::string why = ok ? "" : "no words on the plate";
        if (ok && l.alpha == 255) {
            // The words' cores on the plate's usual shade.
            std::nth_element(luminances.begin(), luminances.begin() + long(luminances.size() / 2), luminances.end());
            const double plate = luminances[luminances.size() / 2];
            const double c = (brightest + 0.05) / (plate + 0.05);
            if (c < 4.5) ok = false, why = "words at " + std::to_string(c) + ":1";
        }
        if (!ok) {
            std::printf("FAIL %s (phase %d, plate %d/255): %s (%d light pixels over %d)\n", l.frame.c_str(), l.phase,
                        l.alpha, why.c_str(), lit, ground);
            ++failures;
        }
    }
    std::printf("%d frames of the pop-up (phases 1-5: %d %d %d %d %d): %d checked, %d too faint or off the screen, "
                "%d without words\n",
                frames, phases[1], phases[2], phases[3], phases[4], phases[5], checked, faint, failures);
    if (argc == 3) std::printf("%d sheets of its frames: %s-<n>.png\n", framecheck::WriteSheets(argv[2], crops, 3, 36), argv[2]);
    if (frames == 0 || phases[1] == 0 || phases[5] == 0) {
        std::printf("FAIL not the whole life of a pop-up\n");
        return 1;
    }
    return failures == 0 ? 0 : 1;
}
