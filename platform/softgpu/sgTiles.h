// Change detection for one render target: its pixels in tiles, each tile
// with a digest of its content, and the draws recorded for it since it was
// last brought up to date. A draw is not rasterised when it is recorded: it
// is mixed into the digest of every tile it may touch (its vertices, its
// states, the version of the texture or surface it reads). The digest goes
// on from the one of the pixels before, unless the draws since have
// overwritten every row of the tile (copies, fills, and quads that write
// opaque colours whatever they are drawn over): the tile's content then no
// longer depends on what it held, and its digest is of those draws alone.
// When the pixels
// are needed (the frame ends, the surface is read, or something is about to
// change what a recorded draw reads), the recorded draws are replayed only
// over the tiles whose digest differs from the one their pixels hold: the
// others would come out exactly as they are. The rasteriser gives the same
// pixel whatever part of a draw it is asked for, so a draw replayed over a
// few tiles writes there what the whole draw would.
#pragma once

#include "sgRaster.h"
#include "sgResources.h"
#include "sgTypes.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace plat::softgpu {

class TargetTiles;

// Size of a tile in pixels; a tile's rows are bits of a 64-bit mask.
constexpr int32_t kTileWidth = 64, kTileHeight = 32;
static_assert(kTileHeight <= 64);

// Rows from (inclusive) to (exclusive) of a tile as bits.
constexpr uint64_t RowMask(int32_t from, int32_t to)
{
    return (to - from == 64 ? ~0ull : ((1ull << (to - from)) - 1)) << from;
}

// The targets of one device that hold recorded draws: what has to be
// brought up to date before anything those draws read may change. Shared
// between the device and its targets' trackers, so either may go first.
struct TileLink final : PixelReaders {
    std::vector<TargetTiles*> waiting;
    // Redraw counts since the device was made, for tests and benchmarks.
    int64_t tilesRedrawn = 0, tilesKept = 0;
    // Every tracked target brought up to date.
    void SettleAll() override;
};

class TargetTiles final : public PixelTracker {
public:
    TargetTiles(Surface& surface, std::shared_ptr<TileLink> link);
    ~TargetTiles() override;
    TargetTiles(const TargetTiles&) = delete;
    TargetTiles& operator=(const TargetTiles&) = delete;

    const std::shared_ptr<TileLink>& Link() const { return link_; }

    // ------------------------------------------------ recording
    // The area (inside the surface) in one colour, nothing blended.
    void RecordFill(const Rect& area, uint32_t colour);
    // A copy of sr of the source onto dr (inside the surface), as
    // StretchPixels makes it.
    void RecordCopy(std::shared_ptr<Surface> source, const Rect& sr, const Rect& dr, uint32_t filter, uint32_t fix);
    // A draw: BeginDraw with the raster state (its target this surface, its
    // texture the level of the texture given), then each quad (four
    // corners: the rasteriser's AlignedQuad) or triangle (three) in order.
    void BeginDraw(const RasterState& state, std::shared_ptr<Texture> texture);
    void AddQuad(const ScreenVertex* corners);
    void AddTriangle(const ScreenVertex* corners);
    void EndDraw();

    // ------------------------------------------------ bringing up to date
    bool Waiting() const override { return !ops_.empty(); }
    // Replays what was recorded over the tiles it changed.
    void Settle() override;
    // The pixels in the area (all of them for nullptr) were or will be
    // written by something not recorded: after a Settle, their tiles take
    // digests nothing recorded can match.
    void Unknown(const Rect* area) override;
    // A digest of the whole content (equal digests: equal pixels); settles first.
    uint64_t ContentDigest() override;

    // ------------------------------------------------ presenting
    // The rectangles (merged tiles) whose pixels changed since the last
    // call; settles first. All of them the first time.
    void ChangedSinceShown(std::vector<Rect>& out);
    // The next ChangedSinceShown answers every tile.
    void ShowAllNext();

private:
    struct Tile {
        uint64_t drawn = 0;   // the digest of what the pixels hold
        uint64_t shown = 0;   // ... of what was last presented
        uint64_t since = 0;   // the draws recorded since the pixels were brought up to date
        uint64_t rows = 0;    // the tile's rows they overwrote, a bit each
        // Draws (since) that, replayed on pixels that held stableOn, left them as they were.
        uint64_t stableSince = 0, stableOn = 0;
    };
    struct Unit {
        Rect bounds;  // inside the draw's clip
        uint32_t first = 0;
        bool quad = false;
    };
    enum class OpKind : uint8_t { Fill, Copy, Draw };
    struct Op {
        OpKind kind = OpKind::Fill;
        Rect bounds;
        uint32_t colour = 0;
        std::shared_ptr<Surface> source;
        std::shared_ptr<Texture> texture;
        Rect from;
        uint32_t filter = 0;
        RasterState state;
        uint32_t firstUnit = 0, unitCount = 0;
    };

    void Wait();
    void Read(Surface* source);
    void Mix(const Rect& area, uint64_t word, const Rect* overwritten);
    void Restart(Tile& t) const;
    Rect TileRect(int32_t column, int32_t row) const;
    static uint64_t AllRows(const Rect& tile) { return RowMask(0, tile.Height()); }
    bool Independent(size_t index) const;
    uint64_t Recorded(size_t index) const;
    bool CopyTile(size_t index, bool keeping);
    void DirtyRects(bool againstShown, std::vector<Rect>& out) const;
    void Replay(const Op& op, const Rect& clip);
    void Drop();

    Surface& surface_;
    std::shared_ptr<TileLink> link_;
    int32_t columns_ = 0, rows_ = 0;
    std::vector<Tile> tiles_;
    std::vector<Op> ops_;
    std::vector<Unit> units_;
    std::vector<ScreenVertex> corners_;
    std::vector<Rect> rects_;
    std::vector<uint8_t> dirty_;       // settling: the tiles replayed
    std::vector<uint64_t> recorded_;   // ... and their digests
    std::vector<uint32_t> kept_;       // ... pixels of tiles before the replay
    std::vector<size_t> keptTiles_;
    size_t keptAt_ = 0;
    uint64_t drawDigest_ = 0;    // the draw being recorded: its states
    bool drawCopies_ = false;    // ... whether it writes without reading
    bool drawOver_ = false;      // ... whether it blends over: opaque colours overwrite, clear ones write nothing
    bool drawOpaque_ = false;    // ... and whether what it samples is opaque
    bool settling_ = false;
    bool contentKnown_ = false;
    uint64_t content_ = 0;
    std::vector<std::pair<uint64_t, bool>> opaque_;  // textures' versions known opaque or not
};

}  // namespace plat::softgpu
