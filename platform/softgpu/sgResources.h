// Memory objects of the software graphics device: surfaces (plain, render
// target, back buffer, texture level), textures and vertex or index buffers.
// Every colour surface keeps 32-bit pixels (bytes B, G, R, A) whatever format
// it reports, so drawing and copies never convert. Objects are shared: the
// device and its callers hold them as std::shared_ptr, the way references to
// device objects are counted.
#pragma once

#include "sgTypes.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace plat::softgpu {

class Texture;

// Counts the default-pool objects alive for one device: a device cannot be
// reset while any remains, exactly the rule that makes loss listeners matter.
class PoolTicket {
public:
    PoolTicket() = default;
    explicit PoolTicket(std::shared_ptr<std::atomic<int32_t>> counter);
    ~PoolTicket();
    PoolTicket(const PoolTicket&) = delete;
    PoolTicket& operator=(const PoolTicket&) = delete;

private:
    std::shared_ptr<std::atomic<int32_t>> counter_;
};

// What a render target's pixels wait for: draws recorded for it and not
// yet rasterised (the device's change detection, sgTiles.h).
class PixelTracker {
public:
    virtual ~PixelTracker() = default;
    virtual bool Waiting() const = 0;
    // Rasterises what the pixels wait for.
    virtual void Settle() = 0;
    // The pixels in the area (all for nullptr) change by other means.
    virtual void Unknown(const Rect* area) = 0;
    // Equal digests, equal pixels; settles first.
    virtual uint64_t ContentDigest() = 0;
};

// The trackers of one device that hold recorded draws.
class PixelReaders {
public:
    virtual ~PixelReaders() = default;
    virtual void SettleAll() = 0;
};

class Surface : public std::enable_shared_from_this<Surface> {
public:
    // A colour surface of width x height pixels, cleared to 0; a depth format
    // makes a surface without pixel storage.
    Surface(const SurfaceDesc& desc, std::shared_ptr<std::atomic<int32_t>> poolCounter = {});
    ~Surface();
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    const SurfaceDesc& GetDesc() const { return desc_; }
    int32_t Width() const { return int32_t(desc_.width); }
    int32_t Height() const { return int32_t(desc_.height); }
    bool HasPixels() const { return !pixels_.empty(); }

    // rect nullptr = whole surface. A rectangle outside the surface or a
    // second lock: kInvalidCall. Until the unlock, what is written there is
    // the caller's: draws that read or write the surface are done at once.
    [[nodiscard]] int32_t LockRect(LockedRect& out, const Rect* rect, uint32_t flags);
    [[nodiscard]] int32_t UnlockRect();
    bool IsLocked() const { return locked_; }

    // Pixels to read (pitch in pixels): every draw into the surface so far
    // is in them.
    const uint32_t* Pixels() const;
    // Pixels to write at once, before the next draw or copy that touches the
    // surface: it counts as changed. A pointer kept for writes later is
    // taken with HoldPixels.
    uint32_t* Pixels();
    int32_t PitchPixels() const { return Width(); }
    uint32_t PixelAt(int32_t x, int32_t y) const { return Pixels()[size_t(y) * desc_.width + size_t(x)]; }
    void SetPixelAt(int32_t x, int32_t y, uint32_t argb) { Pixels()[size_t(y) * desc_.width + size_t(x)] = argb; }
    Rect Bounds() const { return {0, 0, Width(), Height()}; }

    // Pixels written from outside over a while (a device context kept on
    // them): until ReleasePixels the surface may change at any time, so
    // draws that read or write it are done at once and never skipped.
    uint32_t* HoldPixels();
    void ReleasePixels();
    bool Held() const { return holds_ > 0; }

    // What the surface holds, for the digests of draws that read it: equal
    // versions mean equal pixels.
    uint64_t Version() const;

    // The texture whose level this surface is; empty for plain surfaces.
    std::shared_ptr<Texture> GetContainer() const { return container_.lock(); }

private:
    friend class Texture;
    friend class Device;
    friend class TargetTiles;
    // The pixels as they stand, for the device's own reads and writes.
    uint32_t* Raw() { return pixels_.data(); }
    // Before a change: draws recorded elsewhere that read this surface are
    // brought up to date. After it (area nullptr = all of it): a new version.
    void WillChange() const;
    void DidChange(const Rect* area);

    SurfaceDesc desc_;
    std::vector<uint32_t> pixels_;
    bool locked_ = false, lockedForReading_ = false;
    Rect lockedArea_;
    std::weak_ptr<Texture> container_;
    PoolTicket ticket_;
    uint64_t version_;
    int32_t holds_ = 0;
    // Change detection while the surface is a tracked render target.
    std::unique_ptr<PixelTracker> tiles_;
    // Recorded draws that read this surface, and the targets that hold them.
    mutable int32_t pendingReads_ = 0;
    std::weak_ptr<PixelReaders> readers_;
};

class Texture : public std::enable_shared_from_this<Texture> {
public:
    static std::shared_ptr<Texture> Make(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                                         uint32_t format, uint32_t pool,
                                         std::shared_ptr<std::atomic<int32_t>> poolCounter);

    // Only level 0 is kept: the system draws every texture unscaled or with
    // one filter, so a mip chain request yields one level.
    uint32_t GetLevelCount() const { return 1; }
    int32_t GetLevelDesc(uint32_t level, SurfaceDesc& out) const;
    int32_t GetSurfaceLevel(uint32_t level, std::shared_ptr<Surface>& out) const;
    [[nodiscard]] int32_t LockRect(uint32_t level, LockedRect& out, const Rect* rect, uint32_t flags);
    [[nodiscard]] int32_t UnlockRect(uint32_t level);

    int32_t Width() const { return level0_->Width(); }
    int32_t Height() const { return level0_->Height(); }
    Surface& Level0() { return *level0_; }
    const Surface& Level0() const { return *level0_; }

private:
    Texture() = default;
    std::shared_ptr<Surface> level0_;
};

// A vertex or an index buffer: bytes with a lock count.
class Buffer {
public:
    Buffer(uint32_t length, uint32_t usage, uint32_t fvfOrIndexFormat, uint32_t pool, bool indices,
           std::shared_ptr<std::atomic<int32_t>> poolCounter);

    // offset and size in bytes; size 0 locks from offset to the end.
    [[nodiscard]] int32_t Lock(uint32_t offset, uint32_t size, void** data, uint32_t flags);
    [[nodiscard]] int32_t Unlock();
    int32_t LockCount() const { return lockCount_; }

    uint32_t Length() const { return uint32_t(bytes_.size()); }
    uint32_t Usage() const { return usage_; }
    uint32_t Pool() const { return pool_; }
    bool HoldsIndices() const { return indices_; }
    uint32_t Fvf() const { return indices_ ? 0 : format_; }
    uint32_t IndexFormat() const { return indices_ ? format_ : kFormatUnknown; }
    const uint8_t* Data() const { return bytes_.data(); }

private:
    std::vector<uint8_t> bytes_;
    uint32_t usage_, format_, pool_;
    bool indices_;
    int32_t lockCount_ = 0;
    PoolTicket ticket_;
};

// Size check shared by every creation: 1..kMaxTextureSize on both sides.
inline bool SizeAllowed(int64_t width, int64_t height)
{
    return width >= 1 && height >= 1 && width <= kMaxTextureSize && height <= kMaxTextureSize;
}

}  // namespace plat::softgpu
