/*
 * Two atomic counters give each call a new value: digests mixed with a seed, surface versions
 * directly.
 */
#include "sgDigest.h"

#include <atomic>

namespace plat::softgpu {

uint64_t FreshDigest()
{
    static std::atomic<uint64_t> next{0};
    return MixDigest(0x5EED0F0E5F7E5A11ull, next.fetch_add(1) + 1);
}

uint64_t NextSurfaceVersion()
{
    static std::atomic<uint64_t> next{0};
    return next.fetch_add(1) + 1;
}

}  // namespace plat::softgpu
