// Change detection for one render target: its pixels in tiles, each tile
// with a digest of its content, and the draws recorded for it since it was
// last brought up to date. A draw is not rasterised when it is recorded: it
// is mixed into the digest of every tile it may touch (its vertices, its
// states, the version of the texture or surface it reads); a tile whose
// first draw overwrites all of it starts its digest afresh. When the pixels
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
#include <vector>

namespace plat::softgpu {

class TargetTiles;

// Side of a tile in pixels.
constexpr int32_t kTileSize = 64;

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
        uint64_t digest = 0;  // what is recorded, up to the last draw
        uint64_t drawn = 0;   // what the pixels hold
        uint64_t shown = 0;   // what was last presented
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
    uint64_t drawDigest_ = 0;   // the draw being recorded: its states
    bool drawCopies_ = false;   // ... and whether it writes without reading
    bool settling_ = false;
    bool contentKnown_ = false;
    uint64_t content_ = 0;
};

}  // namespace plat::softgpu
