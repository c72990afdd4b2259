// The opening every frame-check tool shares: one argument, a picture file
// read into an image, or a word on standard error.
#pragma once

#include "imImage.h"

#include <cstdio>
#include <string>

namespace framecheck {

// The picture of the file; false after saying why it could not be read.
inline bool ReadPicture(const char* path, plat::imaging::Image& image)
{
    std::string error;
    if (plat::imaging::DecodeImageFile(path, image, &error)) return true;
    std::fprintf(stderr, "cannot read %s: %s\n", path, error.c_str());
    return false;
}

// False (after saying why) when the tool should exit with 2.
inline bool ReadFrameArgument(int argc, char** argv, const char* usage, plat::imaging::Image& image)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s\n", usage);
        return false;
    }
    return ReadPicture(argv[1], image);
}

// The table's cloth is green; no card face, card back, plain card or box is.
inline bool Cloth(uint32_t argb)
{
    const int r = int(argb >> 16 & 0xFF), g = int(argb >> 8 & 0xFF), b = int(argb & 0xFF);
    return g > r + 25 && g > b + 25;
}

}  // namespace framecheck
