// Sections, in order: the link between a device and its tracked targets;
// life cycle; recording (fills, copies, draws and the digests of the tiles
// they touch); settling (dirty tiles merged into rectangles, the recorded
// operations replayed over them); presenting.
#include "sgTiles.h"

#include "sgCopy.h"
#include "sgDigest.h"

#include <algorithm>
#include <utility>

namespace plat::softgpu {

namespace {

// Digest kinds: a tile whose digest starts afresh, and the operations.
constexpr uint64_t kFreshStart = 0xC0FFEE51DE5EED01ull;
constexpr uint64_t kFillOp = 1, kCopyOp = 2, kDrawOp = 3, kQuadUnit = 4, kTriangleUnit = 5;

// Recorded draws past this many corners are replayed at once: a target
// drawn into and never read holds no more than that.
constexpr size_t kMostCorners = size_t(1) << 20;

bool Contains(const Rect& outer, const Rect& inner)
{
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

uint64_t StateDigest(const RasterState& st, uint64_t textureVersion)
{
    const uint64_t words[] = {
        uint64_t(uint32_t(st.clip.left)) | uint64_t(uint32_t(st.clip.top)) << 32,
        uint64_t(uint32_t(st.clip.right)) | uint64_t(uint32_t(st.clip.bottom)) << 32,
        st.texture ? textureVersion : 0,
        uint64_t(uint32_t(st.texturePitch)) | uint64_t(uint32_t(st.textureWidth)) << 32,
        uint64_t(uint32_t(st.textureHeight)) | uint64_t(st.linear) << 32 | uint64_t(st.blend) << 33 |
            uint64_t(st.opaqueTarget) << 34 | uint64_t(WideVectorsInUse()) << 35,
        uint64_t(st.addressU) | uint64_t(st.addressV) << 32,
        uint64_t(st.colourOp) | uint64_t(st.colourArg1) << 32,
        uint64_t(st.colourArg2) | uint64_t(st.alphaOp) << 32,
        uint64_t(st.alphaArg1) | uint64_t(st.alphaArg2) << 32,
        uint64_t(st.srcBlend) | uint64_t(st.destBlend) << 32,
        uint64_t(st.srcBlendAlpha) | uint64_t(st.destBlendAlpha) << 32,
        uint64_t(st.writeMask) | uint64_t(st.cull) << 32,
    };
    uint64_t d = kDrawOp;
    for (uint64_t w : words) d = MixDigest(d, w);
    return d;
}

uint64_t RectWord(const Rect& r, uint64_t seed)
{
    return MixDigest(MixDigest(seed, uint64_t(uint32_t(r.left)) | uint64_t(uint32_t(r.top)) << 32),
                     uint64_t(uint32_t(r.right)) | uint64_t(uint32_t(r.bottom)) << 32);
}

}  // namespace

// ---------------------------------------------------------------- link

void TileLink::SettleAll()
{
    // Settling one may settle another (a copy reads it): go by a copy.
    const std::vector<TargetTiles*> now = waiting;
    for (TargetTiles* t : now)
        if (std::find(waiting.begin(), waiting.end(), t) != waiting.end()) t->Settle();
}

// ---------------------------------------------------------------- life cycle

TargetTiles::TargetTiles(Surface& surface, std::shared_ptr<TileLink> link)
    : surface_(surface), link_(std::move(link))
{
    columns_ = (surface.Width() + kTileSize - 1) / kTileSize;
    rows_ = (surface.Height() + kTileSize - 1) / kTileSize;
    tiles_.resize(size_t(columns_) * size_t(rows_));
    // Nothing recorded describes what the pixels hold now.
    for (Tile& t : tiles_) t.digest = t.drawn = t.shown = FreshDigest();
    ShowAllNext();
}

TargetTiles::~TargetTiles() { Drop(); }

void TargetTiles::Drop()
{
    for (Op& op : ops_) {
        if (op.source) --op.source->pendingReads_;
        if (op.texture) --op.texture->Level0().pendingReads_;
    }
    ops_.clear();
    units_.clear();
    corners_.clear();
    auto& waiting = link_->waiting;
    waiting.erase(std::remove(waiting.begin(), waiting.end(), this), waiting.end());
}

// ---------------------------------------------------------------- recording

void TargetTiles::Wait()
{
    if (ops_.empty()) link_->waiting.push_back(this);
    contentKnown_ = false;
}

// A recorded operation reads the source: the source must be brought up to
// date first if anything is about to change it.
void TargetTiles::Read(Surface* source)
{
    ++source->pendingReads_;
    source->readers_ = link_;
}

// Mixes the word into the digest of every tile the area meets; tiles that
// lie wholly inside the overwritten rectangle start afresh from it.
void TargetTiles::Mix(const Rect& area, uint64_t word, const Rect* overwritten)
{
    const int32_t c0 = area.left / kTileSize, c1 = (area.right - 1) / kTileSize;
    const int32_t r0 = area.top / kTileSize, r1 = (area.bottom - 1) / kTileSize;
    for (int32_t row = r0; row <= r1; ++row) {
        Tile* t = &tiles_[size_t(row) * size_t(columns_) + size_t(c0)];
        for (int32_t col = c0; col <= c1; ++col, ++t) {
            bool fresh = false;
            if (overwritten) {
                const Rect tile{col * kTileSize, row * kTileSize, std::min((col + 1) * kTileSize, surface_.Width()),
                                std::min((row + 1) * kTileSize, surface_.Height())};
                fresh = Contains(*overwritten, tile);
            }
            t->digest = MixDigest(fresh ? kFreshStart : t->digest, word);
        }
    }
}

void TargetTiles::RecordFill(const Rect& area, uint32_t colour)
{
    Wait();
    Op op;
    op.kind = OpKind::Fill;
    op.bounds = area;
    op.colour = colour;
    ops_.push_back(std::move(op));
    Mix(area, RectWord(area, MixDigest(kFillOp, colour)), &area);
}

void TargetTiles::RecordCopy(std::shared_ptr<Surface> source, const Rect& sr, const Rect& dr, uint32_t filter,
                             uint32_t fix)
{
    const uint64_t version = source->Version();
    Wait();
    Read(source.get());
    Op op;
    op.kind = OpKind::Copy;
    op.bounds = dr;
    op.from = sr;
    op.filter = filter;
    op.colour = fix;
    uint64_t word = MixDigest(MixDigest(kCopyOp, version), uint64_t(filter) | uint64_t(fix) << 32);
    word = MixDigest(word, uint64_t(uint32_t(source->PitchPixels())));
    word = RectWord(dr, RectWord(sr, word));
    op.source = std::move(source);
    ops_.push_back(std::move(op));
    Mix(dr, word, &dr);
}

void TargetTiles::BeginDraw(const RasterState& state, std::shared_ptr<Texture> texture)
{
    const uint64_t version = texture ? texture->Level0().Version() : 0;
    Wait();
    Op op;
    op.kind = OpKind::Draw;
    op.bounds = {};
    op.state = state;
    op.firstUnit = uint32_t(units_.size());
    if (texture) Read(&texture->Level0());
    op.texture = std::move(texture);
    drawDigest_ = StateDigest(state, version);
    drawCopies_ = Rasterizer(state).Overwrites();
    ops_.push_back(std::move(op));
}

void TargetTiles::AddQuad(const ScreenVertex* corners)
{
    Rect b, area;
    if (!PrimitiveBounds(corners, 4, b) || !RectIntersection(b, ops_.back().state.clip, area)) return;
    units_.push_back({area, uint32_t(corners_.size()), true});
    corners_.insert(corners_.end(), corners, corners + 4);
    Mix(area, MixDigestBytes(MixDigest(drawDigest_, kQuadUnit), corners, 4 * sizeof(ScreenVertex)),
        drawCopies_ ? &area : nullptr);
}

void TargetTiles::AddTriangle(const ScreenVertex* corners)
{
    Rect b, area;
    if (!PrimitiveBounds(corners, 3, b) || !RectIntersection(b, ops_.back().state.clip, area)) return;
    units_.push_back({area, uint32_t(corners_.size()), false});
    corners_.insert(corners_.end(), corners, corners + 3);
    Mix(area, MixDigestBytes(MixDigest(drawDigest_, kTriangleUnit), corners, 3 * sizeof(ScreenVertex)), nullptr);
}

void TargetTiles::EndDraw()
{
    Op& op = ops_.back();
    op.unitCount = uint32_t(units_.size()) - op.firstUnit;
    if (op.unitCount == 0) {
        // Nothing of it lands on the target.
        if (op.texture) --op.texture->Level0().pendingReads_;
        ops_.pop_back();
        if (ops_.empty()) Drop();
        return;
    }
    Rect b = units_[op.firstUnit].bounds;
    for (uint32_t i = op.firstUnit + 1; i < op.firstUnit + op.unitCount; ++i) {
        const Rect& u = units_[i].bounds;
        b = {std::min(b.left, u.left), std::min(b.top, u.top), std::max(b.right, u.right), std::max(b.bottom, u.bottom)};
    }
    op.bounds = b;
    if (corners_.size() > kMostCorners) Settle();
}

// ---------------------------------------------------------------- settling

// Rectangles of the tiles whose digest differs from what the pixels hold
// (or, againstShown, whose pixels differ from what was presented): runs of
// tiles along each row, merged with the run above when they line up.
void TargetTiles::DirtyRects(bool againstShown, std::vector<Rect>& out) const
{
    out.clear();
    std::vector<size_t> open, next;  // rectangles that reach the row above, and this row
    for (int32_t row = 0; row < rows_; ++row) {
        const Tile* t = &tiles_[size_t(row) * size_t(columns_)];
        auto dirty = [&](int32_t c) { return againstShown ? t[c].drawn != t[c].shown : t[c].digest != t[c].drawn; };
        next.clear();
        for (int32_t col = 0; col < columns_;) {
            if (!dirty(col)) {
                ++col;
                continue;
            }
            int32_t end = col + 1;
            while (end < columns_ && dirty(end)) ++end;
            const Rect run{col * kTileSize, row * kTileSize, std::min(end * kTileSize, surface_.Width()),
                           std::min((row + 1) * kTileSize, surface_.Height())};
            auto same = std::find_if(open.begin(), open.end(),
                                     [&](size_t i) { return out[i].left == run.left && out[i].right == run.right; });
            if (same != open.end()) {
                out[*same].bottom = run.bottom;
                next.push_back(*same);
            } else {
                out.push_back(run);
                next.push_back(out.size() - 1);
            }
            col = end;
        }
        open.swap(next);
    }
}

void TargetTiles::Replay(const Op& op, const Rect& clip)
{
    Rect area;
    if (!RectIntersection(op.bounds, clip, area)) return;
    const PixelPlane plane{surface_.Raw(), surface_.PitchPixels()};
    switch (op.kind) {
    case OpKind::Fill: FillArea(plane, area, op.colour); return;
    case OpKind::Copy:
        StretchPixels(op.source->Raw(), op.source->PitchPixels(), op.from, plane, op.bounds, op.filter, op.colour, area);
        return;
    case OpKind::Draw: break;
    }
    RasterState st = op.state;
    if (!RectIntersection(st.clip, area, st.clip)) return;
    Rasterizer raster(st);
    for (uint32_t i = op.firstUnit; i < op.firstUnit + op.unitCount; ++i) {
        const Unit& u = units_[i];
        Rect part;
        if (!RectIntersection(u.bounds, st.clip, part)) continue;
        const ScreenVertex* c = &corners_[u.first];
        if (u.quad) (void)raster.AlignedQuad(c[0], c[1], c[2], c[3]);  // taken when it was recorded
        else raster.Triangle(c[0], c[1], c[2]);
    }
}

void TargetTiles::Settle()
{
    if (ops_.empty() || settling_) return;
    settling_ = true;
    DirtyRects(false, rects_);
    size_t redrawn = 0;
    for (Tile& t : tiles_)
        if (t.digest != t.drawn) {
            t.drawn = t.digest;
            ++redrawn;
        }
    link_->tilesRedrawn += int64_t(redrawn);
    link_->tilesKept += int64_t(tiles_.size() - redrawn);
    // Operation by operation, each over every rectangle: the rectangles do
    // not overlap, so each pixel sees the operations in their order.
    for (const Op& op : ops_)
        for (const Rect& r : rects_) Replay(op, r);
    Drop();
    settling_ = false;
}

void TargetTiles::Unknown(const Rect* area)
{
    Settle();
    Rect a = surface_.Bounds();
    if (area && !RectIntersection(*area, a, a)) return;
    const int32_t c0 = a.left / kTileSize, c1 = (a.right - 1) / kTileSize;
    const int32_t r0 = a.top / kTileSize, r1 = (a.bottom - 1) / kTileSize;
    for (int32_t row = r0; row <= r1; ++row)
        for (int32_t col = c0; col <= c1; ++col) {
            Tile& t = tiles_[size_t(row) * size_t(columns_) + size_t(col)];
            t.digest = t.drawn = FreshDigest();
        }
    contentKnown_ = false;
}

uint64_t TargetTiles::ContentDigest()
{
    Settle();
    if (!contentKnown_) {
        uint64_t d = MixDigest(uint64_t(uint32_t(surface_.Width())) | uint64_t(uint32_t(surface_.Height())) << 32,
                               surface_.GetDesc().format);
        for (const Tile& t : tiles_) d = MixDigest(d, t.drawn);
        content_ = d;
        contentKnown_ = true;
    }
    return content_;
}

// ---------------------------------------------------------------- presenting

void TargetTiles::ChangedSinceShown(std::vector<Rect>& out)
{
    Settle();
    DirtyRects(true, out);
    for (Tile& t : tiles_) t.shown = t.drawn;
}

void TargetTiles::ShowAllNext()
{
    for (Tile& t : tiles_) t.shown = ~t.drawn;
}

}  // namespace plat::softgpu
