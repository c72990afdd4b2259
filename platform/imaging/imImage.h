// Image stand-in: decodes PNG, JPEG, BMP, GIF and TGA into 32-bit BGRA rows
// and encodes PNG, JPEG and BMP, all in memory. Every decoder checks the
// sizes it is given against the data it has and never reads past it.
#pragma once
#include "imPixels.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace plat::imaging {

// Format from the leading bytes; TGA, which has no signature, is recognised
// by a plausible header.
ImageFormat DetectFormat(const uint8_t* data, size_t size);

// Size and format without decoding the pixels; false for data no decoder
// accepts or a size outside the limits.
[[nodiscard]] bool ReadImageInfo(const uint8_t* data, size_t size, ImageInfo& info);

// Whole image; on failure the image is left empty and error (when given)
// says why.
[[nodiscard]] bool DecodeImage(const uint8_t* data, size_t size, Image& out, std::string* error = nullptr);
[[nodiscard]] bool DecodeImageFile(std::string_view fileName, Image& out, std::string* error = nullptr);
// As DecodeImage, the image made smaller by halves while it stays at least
// minWidth x minHeight: JPEG is decoded at 1/2, 1/4 or 1/8 of its size
// (its sides rounded up), other formats are decoded whole and then
// averaged over 2 x 2 pixels at a time. A large photograph shown small needs
// a fraction of its pixels; `full` (when given) receives its whole size.
[[nodiscard]] bool DecodeImageReduced(const uint8_t* data, size_t size, int32_t minWidth, int32_t minHeight,
                                      Image& out, std::string* error = nullptr, ImageInfo* full = nullptr);
// Each pixel the mean of a 2 x 2 block (an odd last row or column is kept
// as it is, averaged along the other way only).
void HalveImage(Image& image);

// Reads a whole file (Windows-style names accepted); false when it cannot.
[[nodiscard]] bool ReadWholeFile(std::string_view fileName, std::vector<uint8_t>& out);

// Pixels equal to the ARGB key become transparent black; a key of 0 means
// no key. Returns the number of pixels changed.
size_t ApplyColourKey(Image& image, uint32_t key);

enum class EncodeFormat { Png, Jpeg, Bmp };
constexpr int JPEG_QUALITY = 90;

[[nodiscard]] bool EncodeImage(const Image& image, EncodeFormat format, std::vector<uint8_t>& out);

}  // namespace plat::imaging
