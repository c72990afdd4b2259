/*
 * Works out an image's format from its leading bytes and hands the data to the matching
 * per-library reader, decoder or encoder in the detail namespace. DecodeImage first reads the
 * header through ReadImageInfo and refuses data too short for the size it claims, then decodes and
 * checks that the result holds exactly four bytes per pixel. DecodeImageReduced asks the JPEG
 * decoder for a scaled image when a reduction fits, and otherwise decodes the whole image and
 * halves it step by step with HalveImage. On any failure the output image or info is reset to
 * empty.
 */
#include "imImage.h"

#include <algorithm>
#include <cstring>

#include "imCodecs.h"
#include "osFiles.h"

namespace plat::imaging {

ImageFormat DetectFormat(const uint8_t* data, size_t size)
{
    static const uint8_t png[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    // Null data is Unknown whatever the size.
    if (!data) return ImageFormat::Unknown;
    if (size >= 8 && std::memcmp(data, png, 8) == 0) return ImageFormat::Png;
    if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) return ImageFormat::Jpeg;
    if (size >= 2 && data[0] == 'B' && data[1] == 'M') return ImageFormat::Bmp;
    if (size >= 6 && std::memcmp(data, "GIF8", 4) == 0) return ImageFormat::Gif;
    // Reached only when no signature above matched, since TGA has none.
    if (detail::StbLooksLikeTga(data, size)) return ImageFormat::Tga;
    return ImageFormat::Unknown;
}

bool ReadImageInfo(const uint8_t* data, size_t size, ImageInfo& info)
{
    // Reset first so every failure path hands back an empty info.
    info = ImageInfo();
    ImageFormat format = DetectFormat(data, size);
    bool ok = false;
    switch (format) {
    case ImageFormat::Png: ok = detail::PngInfo(data, size, info); break;
    case ImageFormat::Jpeg: ok = detail::JpegInfo(data, size, info); break;
    case ImageFormat::Bmp:
    case ImageFormat::Gif:
    case ImageFormat::Tga: ok = detail::StbInfo(data, size, info); break;
    case ImageFormat::Unknown: break;
    }
    // The size limit is applied after the decoder's own header read succeeds; either failure
    // leaves info empty.
    if (!ok || !detail::SizeAllowed(info.width, info.height)) {
        info = ImageInfo();
        return false;
    }
    info.format = format;
    return true;
}

namespace {

// Most pixels one byte of each format can describe at its best compression
// (run lengths, deflate, LZW); a header promising more than its data can
// hold is refused before the pixels are allocated. JPEG has no useful bound.
bool DataCanHold(ImageFormat format, size_t size, const ImageInfo& info)
{
    int64_t perByte = 0;
    switch (format) {
    case ImageFormat::Png: perByte = 8300; break;
    case ImageFormat::Bmp: perByte = 16384; break;
    case ImageFormat::Gif: perByte = 4096; break;
    case ImageFormat::Tga: perByte = 128; break;
    default: return true;
    }
    // The products are taken in 64 bits so large sides cannot overflow. Example: 100 bytes of PNG
    // allow 100 * 8300 + 4096 = 834096 pixels, so a header claiming 1000 x 1000 is refused.
    return int64_t(info.width) * info.height <= int64_t(size) * perByte + 4096;
}

}  // namespace

bool DecodeImage(const uint8_t* data, size_t size, Image& out, std::string* error)
{
    out = Image();
    std::string why;
    bool ok = false;
    ImageFormat format = DetectFormat(data, size);
    ImageInfo info;
    // The bound is checked only when the header reads; a header ReadImageInfo rejects still goes
    // to the decoder, which gives its own reason.
    if (format != ImageFormat::Unknown && ReadImageInfo(data, size, info) && !DataCanHold(format, size, info)) {
        if (error) *error = "image data too short for its size";
        return false;
    }
    switch (format) {
    case ImageFormat::Png: ok = detail::PngDecode(data, size, out, why); break;
    case ImageFormat::Jpeg: ok = detail::JpegDecode(data, size, out, why); break;
    case ImageFormat::Bmp:
    case ImageFormat::Gif:
    case ImageFormat::Tga: ok = detail::StbDecode(data, size, out, why); break;
    case ImageFormat::Unknown: why = "unknown image format"; break;
    }
    // A decoder reporting success without exactly width * height * 4 bytes is treated as a
    // failure.
    if (ok && (out.Empty() || out.pixels.size() != size_t(out.width) * size_t(out.height) * 4)) {
        ok = false;
        why = "decoder gave no pixels";
    }
    if (!ok) {
        out = Image();
        if (error) *error = why.empty() ? "image could not be decoded" : why;
    }
    return ok;
}

void HalveImage(Image& image)
{
    const int32_t w = image.width, h = image.height;
    // Only a 1 x 1 or smaller image is left alone; a 5 x 1 image still halves to 3 x 1.
    if (w < 2 && h < 2) return;
    const int32_t hw = (w + 1) / 2, hh = (h + 1) / 2;
    std::vector<uint8_t> half(size_t(hw) * size_t(hh) * 4);
    const uint8_t* px = image.pixels.data();
    for (int32_t y = 0; y < hh; ++y) {
        const uint8_t* r0 = px + size_t(2 * y) * size_t(w) * 4;
        // On an odd last row the row is paired with itself, as the last column is with b == a
        // below.
        const uint8_t* r1 = 2 * y + 1 < h ? r0 + size_t(w) * 4 : r0;
        uint8_t* o = half.data() + size_t(y) * size_t(hw) * 4;
        for (int32_t x = 0; x < hw; ++x, o += 4) {
            const size_t a = size_t(2 * x) * 4, b = 2 * x + 1 < w ? a + 4 : a;
            // Adding 2 rounds to nearest: samples 1, 2, 2, 2 give (7 + 2) / 4 = 2.
            for (int c = 0; c < 4; ++c) o[c] = uint8_t((r0[a + c] + r0[b + c] + r1[a + c] + r1[b + c] + 2) / 4);
        }
    }
    image.pixels.swap(half);
    image.width = hw;
    image.height = hh;
}

bool DecodeImageReduced(const uint8_t* data, size_t size, int32_t minWidth, int32_t minHeight, Image& out,
                        std::string* error, ImageInfo* full)
{
    ImageInfo info;
    // On failure info is all zeros, so fits is false for every d and the whole-decode path is
    // taken.
    const bool sized = ReadImageInfo(data, size, info);
    if (full) *full = info;
    minWidth = std::max(minWidth, 1);
    minHeight = std::max(minHeight, 1);
    // The largest reduction whose sides (rounded up) stay at least the minimum.
    auto fits = [&](int d) { return (info.width + d - 1) / d >= minWidth && (info.height + d - 1) / d >= minHeight; };
    if (sized && info.format == ImageFormat::Jpeg) {
        int d = 8;
        while (d > 1 && !fits(d)) d /= 2;
        if (d > 1) {
            out = Image();
            std::string why;
            // A failed scaled decode does not fall back to a whole decode.
            if (detail::JpegDecode(data, size, out, why, d) &&
                out.pixels.size() == size_t(out.width) * size_t(out.height) * 4 && !out.Empty())
                return true;
            out = Image();
            if (error) *error = why.empty() ? "image could not be decoded" : why;
            return false;
        }
    }
    if (!DecodeImage(data, size, out, error)) return false;
    // Example: a 1000 x 600 PNG with minimum 200 x 100 goes to 500 x 300, then 250 x 150, and
    // stops because 125 is below 200.
    while ((out.width + 1) / 2 >= minWidth && (out.height + 1) / 2 >= minHeight && (out.width > 1 || out.height > 1))
        HalveImage(out);
    return true;
}

bool ReadWholeFile(std::string_view fileName, std::vector<uint8_t>& out)
{
    out.clear();
    std::string path = os::NativePath(fileName);
    os::FileFacts facts = os::Facts(path);
    if (!facts.exists || facts.folder) return false;
    os::FileHandle file = os::OpenFile(path, os::OpenMode::Read);
    if (!file.Valid()) return false;
    uint8_t chunk[65536];
    for (;;) {
        int64_t n = file.Read(chunk, sizeof chunk);
        // On a read error out keeps the bytes read so far.
        if (n < 0) return false;
        if (n == 0) break;
        out.insert(out.end(), chunk, chunk + n);
    }
    return true;
}

bool DecodeImageFile(std::string_view fileName, Image& out, std::string* error)
{
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(fileName, bytes)) {
        out = Image();
        if (error) *error = "file cannot be read";
        return false;
    }
    return DecodeImage(bytes.data(), bytes.size(), out, error);
}

size_t ApplyColourKey(Image& image, uint32_t key)
{
    if (key == 0) return 0;
    size_t changed = 0;
    // Trailing bytes short of a whole pixel are never looked at.
    for (size_t i = 0; i + 4 <= image.pixels.size(); i += 4) {
        uint32_t v;
        // The bytes are read in host order; on a little-endian machine BGRA bytes read this way
        // give the ARGB value.
        std::memcpy(&v, image.pixels.data() + i, 4);
        if (v == key) {
            std::memset(image.pixels.data() + i, 0, 4);
            ++changed;
        }
    }
    return changed;
}

bool EncodeImage(const Image& image, EncodeFormat format, std::vector<uint8_t>& out)
{
    out.clear();
    // Malformed images are refused before any encoder sees them.
    if (image.Empty() || image.pixels.size() != size_t(image.width) * size_t(image.height) * 4)
        return false;
    switch (format) {
    case EncodeFormat::Png: return detail::PngEncode(image, out);
    case EncodeFormat::Jpeg: return detail::JpegEncode(image, JPEG_QUALITY, out);
    case EncodeFormat::Bmp: return detail::BmpEncode(image, out);
    }
    // Reached only for a value outside the enumeration.
    return false;
}

}  // namespace plat::imaging
