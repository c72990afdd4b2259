/*
 * Builds small BMP, TGA, GIF and PNG files byte by byte, with PNG made through libpng's simplified
 * write API, and checks what the image decoder makes of them. It covers dimensions, pixels read as
 * 0xAARRGGBB and stored B, G, R, A in memory, refusal of damaged or oversized data with an empty
 * image and a reason, case-insensitive file names, colour keying, encoder round trips and reduced
 * decoding by halving. The helpers in the anonymous namespace only produce bytes, and every
 * assertion goes through DecodeImage, DecodeImageReduced, EncodeImage or the Image methods. Pixel
 * lists given to the builders are 0xRRGGBB, top row first.
 */
#include "imImage.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstring>

#include "testutil.h"

using namespace plat::imaging;

namespace {

using Bytes = std::vector<uint8_t>;

// Little-endian writers, as the BMP and GIF headers need; Put32 writes the low half first.
void Put16(Bytes& b, uint32_t v) { b.push_back(uint8_t(v)), b.push_back(uint8_t(v >> 8)); }
void Put32(Bytes& b, uint32_t v) { Put16(b, v & 0xFFFF), Put16(b, v >> 16); }

// 24-bit bottom-up BMP: rows are padded to four bytes, the last row first.
Bytes Bmp24(int32_t w, int32_t h, const std::vector<uint32_t>& rgbTopDown, uint32_t dataOffset = 54)
{
    Bytes b{'B', 'M'};
    // Each row is padded to a multiple of four bytes: for w = 3, 9 bytes round up to 12.
    uint32_t row = (uint32_t(w) * 3 + 3) & ~3u;
    // The file-size field counts a 54-byte header even when dataOffset places the pixels
    // elsewhere.
    Put32(b, 54 + row * uint32_t(h));
    Put32(b, 0);
    // Readers start the pixels here, so a value past the end makes a header that points outside
    // the file.
    Put32(b, dataOffset);
    // From here: info header size 40, width at byte 18, height at byte 22, one plane, 24 bits per
    // pixel, then six zero fields ending at byte 54.
    Put32(b, 40);
    Put32(b, uint32_t(w));
    Put32(b, uint32_t(h));
    Put16(b, 1);
    Put16(b, 24);
    for (int i = 0; i < 6; ++i) Put32(b, 0);
    // Bottom-up: the last image row is written first.
    for (int32_t y = h - 1; y >= 0; --y) {
        for (int32_t x = 0; x < w; ++x) {
            uint32_t c = rgbTopDown[size_t(y * w + x)];
            // Stored B, G, R, the reverse of the 0xRRGGBB input.
            b.push_back(uint8_t(c)), b.push_back(uint8_t(c >> 8)), b.push_back(uint8_t(c >> 16));
        }
        for (uint32_t p = uint32_t(w) * 3; p < row; ++p) b.push_back(0);
    }
    return b;
}

// Uncompressed 24-bit TGA; bottom-up unless topDown.
Bytes Tga24(int w, int h, const std::vector<uint32_t>& rgbTopDown, bool topDown)
{
    // 18-byte header: image type 2 (uncompressed true colour) at byte 2, little-endian width at 12
    // and height at 14, bits per pixel at 16.
    Bytes b(18, 0);
    b[2] = 2;
    b[12] = uint8_t(w), b[13] = uint8_t(w >> 8), b[14] = uint8_t(h), b[15] = uint8_t(h >> 8);
    b[16] = 24;
    // Descriptor bit 0x20 marks a top-left origin; without it, readers take rows from the bottom.
    b[17] = topDown ? 0x20 : 0;
    for (int r = 0; r < h; ++r) {
        int y = topDown ? r : h - 1 - r;
        for (int x = 0; x < w; ++x) {
            uint32_t c = rgbTopDown[size_t(y * w + x)];
            b.push_back(uint8_t(c)), b.push_back(uint8_t(c >> 8)), b.push_back(uint8_t(c >> 16));
        }
    }
    return b;
}

// GIF whose LZW stream resets before every pixel, so codes stay 3 bits wide.
Bytes Gif4Colours(int w, int h, const uint32_t palette[4], const std::vector<uint8_t>& indices)
{
    Bytes b{'G', 'I', 'F', '8', '9', 'a'};
    Put16(b, uint32_t(w));
    Put16(b, uint32_t(h));
    // The flag with size field 1 means a global table of 2^(1+1) = 4 entries, which lets the
    // minimum code size below be 2.
    b.push_back(0x81);  // global table of 4 entries
    b.push_back(0);
    b.push_back(0);
    for (int i = 0; i < 4; ++i)
        b.push_back(uint8_t(palette[i] >> 16)), b.push_back(uint8_t(palette[i] >> 8)),
            b.push_back(uint8_t(palette[i]));
    // Image descriptor at 0,0 covering the full width and height, with no local table and no
    // interlacing.
    b.push_back(',');
    Put16(b, 0), Put16(b, 0), Put16(b, uint32_t(w)), Put16(b, uint32_t(h));
    b.push_back(0);
    // With a minimum code size of 2, code 4 clears the table, 5 ends the stream, and codes start 3
    // bits wide.
    b.push_back(2);  // minimum code size
    Bytes lzw;
    uint32_t acc = 0;
    int bits = 0;
    // Packs each 3-bit code least significant bit first and emits whole bytes as they fill.
    auto code = [&](uint32_t c) {
        acc |= c << bits;
        bits += 3;
        while (bits >= 8) lzw.push_back(uint8_t(acc)), acc >>= 8, bits -= 8;
    };
    // A clear before each index keeps the table from growing enough to widen the codes. For 4
    // pixels that is 9 codes, 27 bits, 4 bytes.
    for (uint8_t i : indices) code(4), code(i);
    code(5);
    if (bits) lzw.push_back(uint8_t(acc));
    // All data goes in one sub-block whose length is a single byte, so only streams of up to 255
    // bytes fit; the block terminator and trailer follow.
    b.push_back(uint8_t(lzw.size()));
    b.insert(b.end(), lzw.begin(), lzw.end());
    b.push_back(0);
    b.push_back(';');
    return b;
}

Bytes PngFrom(uint32_t format, int w, int h, const Bytes& pixels, const Bytes* colormap = nullptr,
              int colours = 0)
{
    // Zero-initialised, with the version set, as the simplified API expects.
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    img.width = png_uint_32(w);
    img.height = png_uint_32(h);
    img.format = format;
    img.colormap_entries = png_uint_32(colours);
    png_alloc_size_t size = 0;
    const void* map = colormap ? colormap->data() : nullptr;
    // The first call, with a null buffer, only reports the size needed; the second writes into a
    // buffer of that size, which is then trimmed. A row stride of 0 means packed rows.
    EXPECT_TRUE(png_image_write_to_memory(&img, nullptr, &size, 0, pixels.data(), 0, map));
    Bytes out(size);
    EXPECT_TRUE(png_image_write_to_memory(&img, out.data(), &size, 0, pixels.data(), 0, map));
    out.resize(size);
    return out;
}

}  // namespace

TEST(ImageDecode, PngRgbaGivesBgraRowsFromTheTop)
{
    // 3 x 2, RGBA in the file; the first four bytes out are the top-left's B, G, R, A.
    Bytes rgba = {10, 20, 30, 40, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 200, 210, 220, 230};
    Bytes png = PngFrom(PNG_FORMAT_RGBA, 3, 2, rgba);
    Image img;
    ASSERT_TRUE(DecodeImage(png.data(), png.size(), img));
    EXPECT_EQ(img.width, 3);
    EXPECT_EQ(img.height, 2);
    ASSERT_EQ(img.pixels.size(), 24u);
    // Top-left RGBA 10, 20, 30, 40 comes out as B 30, G 20, R 10, A 40.
    EXPECT_EQ((Bytes{img.pixels.begin(), img.pixels.begin() + 4}), (Bytes{30, 20, 10, 40}));
    // Bottom-right RGBA 200, 210, 220, 230 reads through Pixel as A 0xE6, R 0xC8, G 0xD2, B 0xDC.
    EXPECT_EQ(img.Pixel(2, 1), 0xE6C8D2DCu);
}

TEST(ImageDecode, PaletteAnd24BitPngComeOutOpaque)
{
    Bytes rgb = {255, 0, 0, 0, 255, 0};
    Bytes png24 = PngFrom(PNG_FORMAT_RGB, 2, 1, rgb);
    // Two RGB palette entries: index 0 is blue and index 1 is yellow, so idx puts yellow first.
    Bytes map = {0, 0, 255, 255, 255, 0};
    Bytes idx = {1, 0};
    Bytes pngPal = PngFrom(PNG_FORMAT_RGB_COLORMAP, 2, 1, idx, &map, 2);
    Image a, b;
    ASSERT_TRUE(DecodeImage(png24.data(), png24.size(), a));
    ASSERT_TRUE(DecodeImage(pngPal.data(), pngPal.size(), b));
    // Neither file carries alpha, so each pixel comes out with alpha 0xFF.
    EXPECT_EQ(a.Pixel(0, 0), 0xFFFF0000u);
    EXPECT_EQ(a.Pixel(1, 0), 0xFF00FF00u);
    EXPECT_EQ(b.Pixel(0, 0), 0xFFFFFF00u);
    EXPECT_EQ(b.Pixel(1, 0), 0xFF0000FFu);
}

TEST(ImageDecode, BmpTgaAndGifGiveTheSamePixels)
{
    const std::vector<uint32_t> rgb = {0xFF0000, 0x00FF00, 0x0000FF, 0x102030, 0xFFFFFF, 0x000000};
    const uint32_t palette[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0x102030};
    struct Case {
        const char* name;
        Bytes data;
        int w, h;
        ImageFormat format;
    };
    // The 3-wide BMP exercises row padding, and the two TGA cases cover both origins.
    const Case cases[] = {
        {"bmp 3x2 padded rows", Bmp24(3, 2, rgb), 3, 2, ImageFormat::Bmp},
        {"tga bottom-up", Tga24(3, 2, rgb, false), 3, 2, ImageFormat::Tga},
        {"tga top-down", Tga24(3, 2, rgb, true), 3, 2, ImageFormat::Tga},
        {"gif 2x2", Gif4Colours(2, 2, palette, {0, 1, 2, 3}), 2, 2, ImageFormat::Gif},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DetectFormat(c.data.data(), c.data.size()), c.format);
        ImageInfo info;
        ASSERT_TRUE(ReadImageInfo(c.data.data(), c.data.size(), info));
        EXPECT_EQ(info.width, c.w);
        EXPECT_EQ(info.height, c.h);
        Image img;
        ASSERT_TRUE(DecodeImage(c.data.data(), c.data.size(), img));
        ASSERT_EQ(img.width, c.w);
        ASSERT_EQ(img.height, c.h);
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                // GIF pixels come from the palette by index, and indices 0 to 3 run in row order,
                // so the expected colour is palette[y * 2 + x].
                uint32_t want = c.format == ImageFormat::Gif ? palette[y * 2 + x] : rgb[size_t(y * c.w + x)];
                EXPECT_EQ(img.Pixel(x, y), 0xFF000000u | want) << x << "," << y;
            }
    }
}

TEST(ImageDecode, DamagedOrOversizedDataIsRefusedAndLeavesNothing)
{
    const std::vector<uint32_t> rgb(4, 0x123456);
    Bytes goodPng = PngFrom(PNG_FORMAT_RGB, 2, 2, Bytes(12, 7));
    // Cuts 20 bytes from the end, more than PNG's 12-byte closing chunk.
    Bytes truncatedPng(goodPng.begin(), goodPng.end() - 20);
    Bytes hugePng = goodPng;  // IHDR width at 16: 100000, CRC now wrong too
    hugePng[16] = 0, hugePng[17] = 1, hugePng[18] = 0x86, hugePng[19] = 0xA0;
    Bytes bmp = Bmp24(2, 2, rgb);
    Bytes bmpTruncated(bmp.begin(), bmp.end() - 5);
    Bytes bmpHuge = bmp;  // 20000 x 20000 with 16 bytes of pixels
    // Bytes 18-19 and 22-23 are the low halves of Bmp24's width and height fields, while the pixel
    // data stays 2 x 2.
    bmpHuge[18] = 0x20, bmpHuge[19] = 0x4E, bmpHuge[22] = 0x20, bmpHuge[23] = 0x4E;
    Bytes bmpOffsetPastEnd = Bmp24(2, 2, rgb, 100000);
    Bytes tgaTruncated = Tga24(3, 3, std::vector<uint32_t>(9, 1), false);
    // Drops the last 4 bytes, leaving the final row short of pixels.
    tgaTruncated.resize(tgaTruncated.size() - 4);
    const uint32_t palette[4] = {0, 1, 2, 3};
    Bytes gifHuge = Gif4Colours(2, 2, palette, {0, 1, 2, 3});
    // Bytes 6 to 9 are the screen width and height written by Gif4Colours; both become 65535.
    gifHuge[6] = 0xFF, gifHuge[7] = 0xFF, gifHuge[8] = 0xFF, gifHuge[9] = 0xFF;
    // A JPEG start marker and an APP0 segment with nothing after them.
    Bytes jpegHeaderOnly = {0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F', 0};
    struct Case {
        const char* name;
        Bytes data;
    };
    const Case cases[] = {
        {"empty", {}},
        {"not an image", Bytes{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}},
        {"png truncated", truncatedPng},
        {"png too wide", hugePng},
        {"bmp truncated", bmpTruncated},
        {"bmp too large", bmpHuge},
        {"bmp data offset past the end", bmpOffsetPastEnd},
        {"tga truncated", tgaTruncated},
        {"gif too large", gifHuge},
        {"jpeg header only", jpegHeaderOnly},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Image img;
        (void)img.Allocate(1, 1, 0xFFFFFFFF);  // setup: what the test checks after it shows whether it took
        std::string why;
        EXPECT_FALSE(DecodeImage(c.data.data(), c.data.size(), img, &why));
        // The 1 x 1 image allocated before must be gone: a failed decode clears its output rather
        // than leaving the old pixels.
        EXPECT_TRUE(img.Empty());
        EXPECT_TRUE(img.pixels.empty());
        EXPECT_FALSE(why.empty());
    }
    Image img;
    // Null data with a nonzero size is refused too.
    EXPECT_FALSE(DecodeImage(nullptr, 100, img));
}

TEST(ImageDecode, FilesAreReadByWindowsStyleNames)
{
    vqtest::TempDir dir;
    Bytes png = PngFrom(PNG_FORMAT_RGB, 1, 1, Bytes{1, 2, 3});
    vqtest::WriteFile(dir.File("Pic.png"), std::string(png.begin(), png.end()));
    Image img;
    std::string why;
    // The file written as Pic.png is found as PIC.PNG, so the name match ignores case.
    ASSERT_TRUE(DecodeImageFile(dir.Path() + "PIC.PNG", img, &why)) << why;
    EXPECT_EQ(img.Pixel(0, 0), 0xFF010203u);
    EXPECT_FALSE(DecodeImageFile(dir.File("missing.png"), img, &why));
    // A missing file fails with exactly this reason.
    EXPECT_EQ(why, "file cannot be read");
    // A directory path is refused.
    EXPECT_FALSE(DecodeImageFile(dir.Path(), img));
}

TEST(ImageColourKey, OnlyExactMatchesBecomeTransparentBlack)
{
    Image img;
    ASSERT_TRUE(img.Allocate(3, 1, 0xFFFF00FF));
    img.SetPixel(1, 0, 0xFEFF00FF);  // differs in alpha only
    // The two exact matches are counted and cleared to 0; the middle pixel differs only in alpha
    // and is kept.
    EXPECT_EQ(ApplyColourKey(img, 0xFFFF00FF), 2u);
    EXPECT_EQ(img.Pixel(0, 0), 0u);
    EXPECT_EQ(img.Pixel(1, 0), 0xFEFF00FFu);
    EXPECT_EQ(img.Pixel(2, 0), 0u);
    EXPECT_EQ(ApplyColourKey(img, 0), 0u);  // no key: transparent black stays as it is
}

TEST(ImageEncode, PngAndBmpRoundTripExactlyJpegClosely)
{
    Image img;  // JPEG blocks are 16 pixels: the odd corners stay in the first
    ASSERT_TRUE(img.Allocate(32, 16, 0xFF336699));
    // A half-transparent corner and a fully transparent corner check that PNG and BMP keep alpha
    // exactly.
    img.SetPixel(0, 0, 0x80FF0000);
    img.SetPixel(31, 15, 0x00000000);
    struct Case {
        EncodeFormat format;
        Bytes magic;
        ImageFormat detected;
    };
    const Case cases[] = {
        {EncodeFormat::Png, {0x89, 'P', 'N', 'G'}, ImageFormat::Png},
        {EncodeFormat::Bmp, {'B', 'M'}, ImageFormat::Bmp},
        {EncodeFormat::Jpeg, {0xFF, 0xD8, 0xFF}, ImageFormat::Jpeg},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.format));
        Bytes out;
        ASSERT_TRUE(EncodeImage(img, c.format, out));
        ASSERT_GE(out.size(), c.magic.size());
        EXPECT_TRUE(std::equal(c.magic.begin(), c.magic.end(), out.begin()));
        EXPECT_EQ(DetectFormat(out.data(), out.size()), c.detected);
        Image back;
        ASSERT_TRUE(DecodeImage(out.data(), out.size(), back));
        ASSERT_EQ(back.width, 32);
        ASSERT_EQ(back.height, 16);
        // PNG and BMP must give back identical bytes, alpha included.
        if (c.format != EncodeFormat::Jpeg) {
            EXPECT_EQ(back.pixels, img.pixels);
            continue;
        }
        // JPEG drops alpha and precision, so a pixel in the plain area must be opaque and within 6
        // of each channel.
        uint32_t mid = back.Pixel(20, 8);
        EXPECT_EQ(mid >> 24, 0xFFu);
        EXPECT_NEAR(int((mid >> 16) & 0xFF), 0x33, 6);
        EXPECT_NEAR(int((mid >> 8) & 0xFF), 0x66, 6);
        EXPECT_NEAR(int(mid & 0xFF), 0x99, 6);
    }
    Image empty;
    Bytes out;
    // An image with no pixels is not encoded.
    EXPECT_FALSE(EncodeImage(empty, EncodeFormat::Png, out));
}

TEST(ImageAllocate, SizesOutsideTheLimitsAreRefused)
{
    Image img;
    EXPECT_FALSE(img.Allocate(0, 5));
    EXPECT_FALSE(img.Allocate(5, -1));
    EXPECT_FALSE(img.Allocate(MAX_IMAGE_SIDE + 1, 1));
    // Each side is within the limit, yet the total is refused.
    EXPECT_FALSE(img.Allocate(MAX_IMAGE_SIDE, MAX_IMAGE_SIDE));
    // The failed Allocate calls leave pixels empty.
    EXPECT_TRUE(img.pixels.empty());
    EXPECT_TRUE(img.Allocate(2, 2, 7));
    EXPECT_EQ(img.Pixel(1, 1), 7u);
    EXPECT_EQ(img.Pixel(2, 0), 0u);  // outside reads as 0
}

TEST(ImageDecode, JpegCutShortIsRefusedLikeTheOtherFormats)
{
    Image img;
    ASSERT_TRUE(img.Allocate(64, 48, 0xFF336699));
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) img.SetPixel(x, y, 0xFF000000u | uint32_t(x * 4) << 16 | uint32_t(y * 5));
    Bytes whole;
    ASSERT_TRUE(EncodeImage(img, EncodeFormat::Jpeg, whole));
    Image back;
    ASSERT_TRUE(DecodeImage(whole.data(), whole.size(), back));
    // Cut halfway through the scan data: the lower rows never arrived.
    size_t scan = 0;
    // The first 0xFF 0xDA pair is the start-of-scan marker; scan stays 0 if none is found.
    for (size_t i = 0; i + 1 < whole.size() && !scan; ++i)
        if (whole[i] == 0xFF && whole[i + 1] == 0xDA) scan = i;
    ASSERT_GT(scan, 0u);
    // Keeps the headers and roughly half of the scan data.
    Bytes cut(whole.begin(), whole.begin() + std::ptrdiff_t((scan + whole.size()) / 2));
    std::string why;
    EXPECT_FALSE(DecodeImage(cut.data(), cut.size(), back, &why));
    // A refused JPEG also empties the image that held the earlier successful decode.
    EXPECT_TRUE(back.pixels.empty());
    EXPECT_FALSE(why.empty());
    // Only the end-of-image marker missing: every row is there, so it stays readable.
    Bytes noEnd(whole.begin(), whole.end() - 2);
    EXPECT_TRUE(DecodeImage(noEnd.data(), noEnd.size(), back));
}

// Data that runs out before the last row is refused whatever marker comes
// after it: an end-of-image marker, another marker, or a header that claims
// more rows than the data holds.
TEST(ImageDecode, JpegWhoseDataRunsOutBeforeTheLastRowIsRefusedWhateverFollows)
{
    auto encoded = [](int32_t w, int32_t h) {
        Image img;
        EXPECT_TRUE(img.Allocate(w, h));
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                img.SetPixel(x, y, 0xFF000000u | uint32_t(x * 7 % 256) << 16 | uint32_t(y * 3 % 256) << 8 | uint32_t((x ^ y) & 0xFF));
        Bytes b;
        EXPECT_TRUE(EncodeImage(img, EncodeFormat::Jpeg, b));
        return b;
    };
    auto find = [](const Bytes& b, uint8_t marker) {
        for (size_t i = 0; i + 1 < b.size(); ++i)
            if (b[i] == 0xFF && b[i + 1] == marker) return i;
        // Returns 0 when absent; byte 0 holds the start-of-image marker, so the markers searched
        // for are never found there.
        return size_t(0);
    };
    Bytes small = encoded(64, 48);
    size_t scan = find(small, 0xDA);
    ASSERT_GT(scan, 0u);
    // Cut at the midpoint between the start of the scan and the end of the file.
    Bytes half(small.begin(), small.begin() + std::ptrdiff_t((scan + small.size()) / 2));
    // Takes b by value, so each case appends to its own copy of half.
    auto with = [&](Bytes b, std::initializer_list<uint8_t> tail) {
        b.insert(b.end(), tail);
        return b;
    };
    // 640 x 480 of data under a frame header that says 8192 x 8192.
    Bytes raised = encoded(640, 480);
    // In the 0xFF 0xC0 frame header, two length bytes and one precision byte come before the
    // height at +5 and the width at +7, both big-endian.
    size_t frame = find(raised, 0xC0);
    ASSERT_GT(frame, 0u);
    raised[frame + 5] = 0x20, raised[frame + 6] = 0x00;  // height
    raised[frame + 7] = 0x20, raised[frame + 8] = 0x00;  // width
    struct Case {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"cut short, then the end-of-image marker", with(half, {0xFF, 0xD9})},
        {"cut short, then a comment and the end-of-image marker", with(half, {0xFF, 0xFE, 0, 4, 'h', 'i', 0xFF, 0xD9})},
        {"cut short, then a restart marker", with(half, {0xFF, 0xD0})},
        {"a header raised to 8192 x 8192 over 640 x 480 data", raised},
    };
    for (const Case& c : cases) {
        Image back;
        std::string why;
        EXPECT_FALSE(DecodeImage(c.bytes.data(), c.bytes.size(), back, &why)) << c.what;
        EXPECT_TRUE(back.pixels.empty()) << c.what;
        EXPECT_FALSE(why.empty()) << c.what;
    }
    Image back;
    // The uncut file still decodes, so the refusals above come from the damage and not the
    // encoding.
    ASSERT_TRUE(DecodeImage(small.data(), small.size(), back)) << "the whole file still decodes";
    EXPECT_EQ(back.width, 64);
}

namespace {

// Four quarters of four colours, encoded in the format.
Bytes Quarters(int32_t w, int32_t h, EncodeFormat format)
{
    Image img;
    EXPECT_TRUE(img.Allocate(w, h));
    const uint32_t colours[4] = {0xFFC02020, 0xFF20C020, 0xFF2020C0, 0xFFE0E0E0};
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) img.SetPixel(x, y, colours[(y >= h / 2) * 2 + (x >= w / 2)]);
    Bytes out;
    EXPECT_TRUE(EncodeImage(img, format, out));
    return out;
}

bool Near(uint32_t a, uint32_t b, int tolerance)
{
    // Compares all four channels, alpha included.
    for (int s = 0; s < 32; s += 8)
        if (std::abs(int((a >> s) & 0xFF) - int((b >> s) & 0xFF)) > tolerance) return false;
    return true;
}

// A picture needed small is decoded small: by halves, never below the size
// asked for; its colours stay where they were.
TEST(ImageDecodeReduced, HalvesWhileAtLeastTheSizeAsked)
{
    struct Case {
        EncodeFormat format;
        int32_t minW, minH, w, h;
    } cases[] = {
        {EncodeFormat::Jpeg, 100, 75, 100, 75},    // an eighth: the most a JPEG is reduced
        {EncodeFormat::Jpeg, 20, 10, 100, 75},
        {EncodeFormat::Jpeg, 101, 75, 200, 150},   // one more pixel: a quarter
        {EncodeFormat::Jpeg, 401, 75, 800, 600},   // more than half: whole
        {EncodeFormat::Png, 100, 75, 100, 75},
        {EncodeFormat::Png, 20, 10, 25, 19},       // halved on past an eighth (600 / 32 rounded up)
        {EncodeFormat::Png, 101, 75, 200, 150},
        {EncodeFormat::Png, 400, 300, 400, 300},   // exactly half
        {EncodeFormat::Png, 401, 300, 800, 600},
        {EncodeFormat::Png, 0, 0, 1, 1},
    };
    // Both files are 800 x 600, and full must report that size whatever size comes out.
    const Bytes jpeg = Quarters(800, 600, EncodeFormat::Jpeg), png = Quarters(800, 600, EncodeFormat::Png);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(int(c.format)) + " at least " + std::to_string(c.minW) + "x" + std::to_string(c.minH));
        const Bytes& data = c.format == EncodeFormat::Jpeg ? jpeg : png;
        Image out;
        ImageInfo full;
        std::string why;
        // Trace for PNG at 20 x 10: 800 x 600 halves to 400 x 300, 200 x 150, 100 x 75, 50 x 38
        // and 25 x 19, odd sides rounding up. One more halving would give 13 x 10, narrower than
        // 20, so it stops at 25 x 19.
        ASSERT_TRUE(DecodeImageReduced(data.data(), data.size(), c.minW, c.minH, out, &why, &full)) << why;
        EXPECT_EQ(800, full.width);
        EXPECT_EQ(600, full.height);
        EXPECT_EQ(c.w, out.width);
        EXPECT_EQ(c.h, out.height);
        ASSERT_EQ(size_t(out.width) * size_t(out.height) * 4, out.pixels.size());
        // Below 4 pixels the quarter positions no longer fall inside separate quadrants, so the 1
        // x 1 case is only checked for size.
        if (out.width < 4) continue;
        // Samples at a quarter and three quarters of each side, inside the top-left and
        // bottom-right quadrants, and allows 8 per channel.
        EXPECT_TRUE(Near(0xFFC02020, out.Pixel(out.width / 4, out.height / 4), 8)) << std::hex << out.Pixel(out.width / 4, out.height / 4);
        EXPECT_TRUE(Near(0xFFE0E0E0, out.Pixel(out.width * 3 / 4, out.height * 3 / 4), 8));
    }
    Image out;
    std::string why;
    const Bytes junk = {'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c'};
    EXPECT_FALSE(DecodeImageReduced(junk.data(), junk.size(), 10, 10, out, &why));
    EXPECT_TRUE(out.Empty());
    EXPECT_FALSE(why.empty());
    const Bytes cut(jpeg.begin(), jpeg.begin() + std::ptrdiff_t(jpeg.size() / 2));
    // A reduced decode refuses a truncated JPEG just as a full decode does.
    EXPECT_FALSE(DecodeImageReduced(cut.data(), cut.size(), 10, 10, out, &why)) << "a JPEG cut short, reduced";
    EXPECT_TRUE(out.Empty());
}

// A 2 x 2 block becomes its mean; an odd edge keeps its own pixels, averaged
// the other way only.
TEST(ImageDecodeReduced, HalvingAveragesTwoByTwo)
{
    Image img;
    ASSERT_TRUE(img.Allocate(3, 2));
    img.SetPixel(0, 0, 0xFF000000);
    img.SetPixel(1, 0, 0xFF0000FF);
    img.SetPixel(0, 1, 0xFF00FF00);
    img.SetPixel(1, 1, 0xFFFF0000);
    img.SetPixel(2, 0, 0x00101010);
    img.SetPixel(2, 1, 0x00303030);
    // 3 x 2 becomes 2 x 1: the odd width rounds up.
    HalveImage(img);
    ASSERT_EQ(2, img.width);
    ASSERT_EQ(1, img.height);
    // The mean of black, blue, green and red: each colour channel is 255 / 4 = 63.75, which rounds
    // to 0x40, and alpha stays 0xFF.
    EXPECT_EQ(0xFF404040u, img.Pixel(0, 0));
    // The lone third column is averaged only vertically: (0x10 + 0x30) / 2 = 0x20 per channel,
    // with alpha 0.
    EXPECT_EQ(0x00202020u, img.Pixel(1, 0));
}

}  // namespace
