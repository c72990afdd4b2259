// The opening every frame-check tool shares: one argument, a picture file
// read into an image, or a word on standard error.
#pragma once

#include "imImage.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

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

// The part of a picture inside a rectangle (clipped to it; what lies
// outside is black).
inline plat::imaging::Image Crop(const plat::imaging::Image& image, int32_t left, int32_t top, int32_t right,
                                 int32_t bottom)
{
    plat::imaging::Image out;
    if (!out.Allocate(std::max(1, right - left), std::max(1, bottom - top), 0xFF000000)) return out;
    for (int32_t y = std::max(0, top); y < std::min(int32_t(image.height), bottom); ++y)
        for (int32_t x = std::max(0, left); x < std::min(int32_t(image.width), right); ++x)
            out.SetPixel(x - left, y - top, image.Pixel(x, y));
    return out;
}

// Crops of one size laid out in order, `columns` across and `perSheet` to a
// sheet, with a grey line between: <prefix>-<n>.png, to look at every frame
// of a moment at a glance. The number of sheets written.
inline int32_t WriteSheets(const std::string& prefix, const std::vector<plat::imaging::Image>& crops, int32_t columns,
                           int32_t perSheet)
{
    if (crops.empty()) return 0;
    const int32_t w = crops.front().width + 2, h = crops.front().height + 2;
    int32_t sheets = 0;
    for (size_t first = 0; first < crops.size(); first += size_t(perSheet)) {
        const int32_t n = int32_t(std::min(crops.size() - first, size_t(perSheet)));
        const int32_t rows = (n + columns - 1) / columns;
        plat::imaging::Image sheet;
        if (!sheet.Allocate(w * std::min(n, columns), h * rows, 0xFF808080)) return sheets;
        for (int32_t i = 0; i < n; ++i) {
            const plat::imaging::Image& c = crops[first + size_t(i)];
            for (int32_t y = 0; y < std::min(c.height, h - 2); ++y)
                for (int32_t x = 0; x < std::min(c.width, w - 2); ++x)
                    sheet.SetPixel((i % columns) * w + 1 + x, (i / columns) * h + 1 + y, c.Pixel(x, y));
        }
        std::vector<uint8_t> png;
        if (!plat::imaging::EncodeImage(sheet, plat::imaging::EncodeFormat::Png, png)) return sheets;
        std::ofstream(prefix + "-" + std::to_string(++sheets) + ".png", std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    }
    return sheets;
}

}  // namespace framecheck
