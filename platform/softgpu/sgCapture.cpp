/*
 * Hands presented frames to the installed router and writes frames as PNG files. The router and
 * the capture folder are shared state guarded by one mutex. EncodePng builds a PNG in memory from
 * 32-bit ARGB rows: each row gets a leading filter byte, the whole block is deflated through zlib,
 * and then the IHDR, IDAT and IEND chunks are wrapped around it. WritePng feeds a surface's pixels
 * through EncodePng and writes the bytes to a file.
 */
#include "sgCapture.h"

#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace plat::softgpu {

namespace {

// Guards router, folderSet and folder; every reader and writer below takes it.
std::mutex captureLock;
PresentRouter router;
bool folderSet = false;
// Counts only while folderSet is true; until then the environment variable decides.
std::string folder;

// Appends v most significant byte first, as PNG requires: 0x01020304 becomes 01 02 03 04.
void PutBE32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(v >> shift));
}

// Writes the data length (type and CRC not counted), then the four type bytes, the data and a
// CRC-32 over the type and data only.
void Chunk(std::vector<uint8_t>& out, const char type[4], const std::vector<uint8_t>& data)
{
    PutBE32(out, uint32_t(data.size()));
    // The CRC starts at the type bytes, so the length just written stays outside it.
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    uLong crc = crc32(0L, out.data() + start, uInt(out.size() - start));
    PutBE32(out, uint32_t(crc));
}

}  // namespace

void SetPresentRouter(PresentRouter r)
{
    std::lock_guard<std::mutex> hold(captureLock);
    router = std::move(r);
}

// Copies the router under the lock and calls the copy after releasing it, so a frame is never
// delivered while captureLock is held. With no router installed the frame goes nowhere.
void RoutePresent(void* window, const uint32_t* pixels, int32_t pitchBytes, int32_t width, int32_t height,
                  const Rect* changed, int32_t changedCount)
{
    PresentRouter r;
    {
        std::lock_guard<std::mutex> hold(captureLock);
        r = router;
    }
    if (r) r(window, pixels, pitchBytes, width, height, changed, changedCount);
}

void SetFrameCaptureFolder(const std::string& f)
{
    std::lock_guard<std::mutex> hold(captureLock);
    folderSet = true;
    folder = f;
}

std::string FrameCaptureFolder()
{
    std::lock_guard<std::mutex> hold(captureLock);
    // Once SetFrameCaptureFolder has been called, even with "", the environment is no longer
    // consulted; before that it is read on every call.
    if (folderSet) return folder;
    const char* env = std::getenv("VANTOREL_FRAME_CAPTURE");
    return env ? env : "";
}

std::vector<uint8_t> EncodePng(const uint32_t* pixels, int32_t pitchPixels, int32_t width, int32_t height, bool opaque)
{
    std::vector<uint8_t> raw;
    raw.reserve(size_t(width * 4 + 1) * size_t(height));
    for (int32_t y = 0; y < height; ++y) {
        raw.push_back(0);  // no filter
        // Rows are pitchPixels apart, which may be more than width; the 64-bit product keeps the
        // offset of tall images from overflowing.
        const uint32_t* row = pixels + int64_t(y) * pitchPixels;
        for (int32_t x = 0; x < width; ++x) {
            uint32_t p = row[x];
            raw.push_back(uint8_t(p >> 16));
            raw.push_back(uint8_t(p >> 8));
            raw.push_back(uint8_t(p));
            // ARGB becomes R, G, B, A in that order; an opaque surface's top byte is ignored and
            // written as 255.
            raw.push_back(opaque ? 0xFF : uint8_t(p >> 24));
        }
    }
    // compressBound gives the worst-case deflated size, so one compress2 call always has room. The
    // buffer is then trimmed to the size actually produced.
    uLongf packedSize = compressBound(uLong(raw.size()));
    std::vector<uint8_t> packed(packedSize);
    // An empty result means encoding failed; WritePng checks for this.
    if (compress2(packed.data(), &packedSize, raw.data(), uLong(raw.size()), 6) != Z_OK) return {};
    packed.resize(packedSize);

    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    PutBE32(header, uint32_t(width));
    PutBE32(header, uint32_t(height));
    header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, no filter set, no interlace
    Chunk(png, "IHDR", header);
    Chunk(png, "IDAT", packed);
    Chunk(png, "IEND", {});
    return png;
}

bool WritePng(const Surface& surface, const std::string& path)
{
    // A surface without pixel memory cannot be captured.
    if (!surface.HasPixels()) return false;
    std::vector<uint8_t> png = EncodePng(surface.Pixels(), surface.PitchPixels(), surface.Width(), surface.Height(),
                                         surface.GetDesc().format == kFormatX8R8G8B8);
    // Formats other than X8R8G8B8 keep their alpha byte.
    if (png.empty()) return false;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(png.data(), 1, png.size(), f) == png.size();
    // fclose flushes buffered bytes, so a close that fails makes the write fail even when fwrite
    // reported every byte.
    ok = std::fclose(f) == 0 && ok;
    return ok;
}

}  // namespace plat::softgpu
