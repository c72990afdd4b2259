// The opening every frame-check tool shares: one argument, a picture file
// read into an image, or a word on standard error.
#pragma once

#include "imImage.h"

#include <cstdio>
#include <string>

namespace framecheck {

// False (after saying why) when the tool should exit with 2.
inline bool ReadFrameArgument(int argc, char** argv, const char* usage, plat::imaging::Image& image)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s\n", usage);
        return false;
    }
    std::string error;
    if (!plat::imaging::DecodeImageFile(argv[1], image, &error)) {
        std::fprintf(stderr, "cannot read %s: %s\n", argv[1], error.c_str());
        return false;
    }
    return true;
}

}  // namespace framecheck
