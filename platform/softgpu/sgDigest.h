// 64-bit digests of what a draw writes: a running value that words are
// mixed into in order, so that the same draws in the same order give the
// same digest and any difference (a byte of a vertex, a state, a texture's
// version) gives another with overwhelming likelihood.
#pragma once

#include <cstdint>
#include <cstring>

namespace plat::softgpu {

// The running digest after a word (order matters: mixing a then b differs
// from b then a).
inline uint64_t MixDigest(uint64_t digest, uint64_t word)
{
    uint64_t h = (digest ^ word) * 0x9E3779B97F4A7C15ull;
    h ^= h >> 32;
    h *= 0xD6E8FEB86659FD93ull;
    h ^= h >> 29;
    return h;
}

// Bytes mixed in eight at a time (a partial last word padded with zeros).
inline uint64_t MixDigestBytes(uint64_t digest, const void* bytes, size_t count)
{
    const auto* p = static_cast<const unsigned char*>(bytes);
    for (; count >= 8; count -= 8, p += 8) {
        uint64_t w;
        std::memcpy(&w, p, 8);
        digest = MixDigest(digest, w);
    }
    if (count > 0) {
        uint64_t w = 0;
        std::memcpy(&w, p, count);
        digest = MixDigest(digest, w ^ (uint64_t(count) << 56));
    }
    return digest;
}

// A value no digest and no other call gives: content that nothing recorded
// describes (written from outside, or not known).
uint64_t FreshDigest();

// The next version of a surface changed in place (counts up from 1).
uint64_t NextSurfaceVersion();

}  // namespace plat::softgpu
