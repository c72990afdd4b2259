// Lays one part of every captured frame of a moment out on sheets, in the
// frames' order, to look at them all at a glance.
// frame_sheet <sheet prefix> <left> <top> <right> <bottom> <frame.png>...;
// writes <prefix>-<n>.png; exit 0 when every frame was read.
#include "framecheck.h"

#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc < 7) {
        std::fprintf(stderr, "usage: frame_sheet <sheet prefix> <left> <top> <right> <bottom> <frame.png>...\n");
        return 2;
    }
    const int32_t left = std::atoi(argv[2]), top = std::atoi(argv[3]), right = std::atoi(argv[4]),
                  bottom = std::atoi(argv[5]);
    std::vector<plat::imaging::Image> crops;
    int failures = 0;
    for (int i = 6; i < argc; ++i) {
        plat::imaging::Image image;
        std::string error;
        if (!plat::imaging::DecodeImageFile(argv[i], image, &error)) {
            std::fprintf(stderr, "cannot read %s: %s\n", argv[i], error.c_str());
            ++failures;
            continue;
        }
        crops.push_back(framecheck::Crop(image, left, top, right, bottom));
    }
    // Wide parts two across, narrow ones four.
    const int32_t columns = right - left > 700 ? 2 : 4;
    std::printf("%d frames on %d sheets: %s-<n>.png\n", int(crops.size()),
                framecheck::WriteSheets(argv[1], crops, columns, columns * 8), argv[1]);
    return failures == 0 ? 0 : 1;
}
