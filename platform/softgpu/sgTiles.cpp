// Sections, in order: the link between a device and its tracked targets;
// life cycle; recording (fills, copies, draws and the digests of the tiles
// they touch); settling (dirty tiles merged into rectangles, the recorded
// operations replayed over them); presenting.
#include "sgTiles.h"

#include "sgCopy.h"
#include "sgDigest.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace plat::softgpu {

namespace {

// Digest kinds: a tile whose content depends on the draws alone, the
// start of the draws since an update, and the operations.
constexpr uint64_t kFreshStart = 0xC0FFEE51DE5EED01ull;
constexpr uint64_t kSinceStart = 0x51CE0F5E7DA7A5E1ull;
constexpr uint64_t kFillOp = 1, kCopyOp = 2, kDrawOp = 3, kQuadUnit = 4, kTriangleUnit = 5;

// Recorded draws past this many corners are replayed at once: a target
// drawn into and never read holds no more than that.
constexpr size_t kMostCorners = size_t(1) << 20;

// Every pixel alpha 255 (whatever the format says: the rasterizer reads
// the bytes), worked out once for each version of the surface.
bool Opaque(const Surface& s, uint64_t version, std::vector<std::pair<uint64_t, bool>>& known)
{
    for (const auto& [v, opaque] : known)
        if (v == version) return opaque;
    const uint32_t* p = s.Pixels();
    bool opaque = true;
    for (size_t i = 0, n = size_t(s.Width()) * size_t(s.Height()); i < n && opaque; ++i)
        opaque = (p[i] >> 24) == 0xFF;
    if (known.size() >= 64) known.erase(known.begin());
    known.push_back({version, opaque});
    return opaque;
}

uint64_t Pair(float a, float b)
{
    uint32_t x, y;
    std::memcpy(&x, &a, 4);
    std::memcpy(&y, &b, 4);
    return x | uint64_t(y) << 32;
}

// What of its corners the rasteriser reads (not depth, w or the specular
// colour): an aligned quad is its top-left and bottom-right corners and its
// one colour, a triangle its three corners.
uint64_t QuadWord(uint64_t d, const ScreenVertex* c)
{
    d = MixDigest(d, Pair(c[0].x, c[0].y));
    d = MixDigest(d, Pair(c[2].x, c[2].y));
    d = MixDigest(d, Pair(c[0].u, c[0].v));
    d = MixDigest(d, Pair(c[2].u, c[2].v));
    return MixDigest(d, c[0].diffuse);
}

uint64_t TriangleWord(uint64_t d, const ScreenVertex* c)
{
    for (int32_t i = 0; i < 3; ++i) {
        d = MixDigest(d, Pair(c[i].x, c[i].y));
        d = MixDigest(d, Pair(c[i].u, c[i].v));
        d = MixDigest(d, c[i].diffuse);
    }
    return d;
}

bool CornersAlpha(const ScreenVertex* corners, int32_t count, uint32_t alpha)
{
    for (int32_t i = 0; i < count; ++i)
        if ((corners[i].diffuse >> 24) != alpha) return false;
    return true;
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
    columns_ = (surface.Width() + kTileWidth - 1) / kTileWidth;
    rows_ = (surface.Height() + kTileHeight - 1) / kTileHeight;
    tiles_.resize(size_t(columns_) * size_t(rows_));
    // Nothing recorded describes what the pixels hold now.
    for (Tile& t : tiles_) {
        t.drawn = t.shown = FreshDigest();
        Restart(t);
    }
    ShowAllNext();
}

Rect TargetTiles::TileRect(int32_t column, int32_t row) const
{
    return {column * kTileWidth, row * kTileHeight, std::min((column + 1) * kTileWidth, surface_.Width()),
            std::min((row + 1) * kTileHeight, surface_.Height())};
}

// The pixels hold what was recorded: draws from here on start a new run.
void TargetTiles::Restart(Tile& t) const
{
    t.since = kSinceStart;
    t.rows = 0;
}

// The digest of what is recorded for the tile: what the pixels hold when
// nothing was; the draws alone once they overwrote every row; else the
// pixels' digest followed by the draws.
uint64_t TargetTiles::Recorded(size_t index) const
{
    const Tile& t = tiles_[index];
    if (t.since == kSinceStart) return t.drawn;
    return Independent(index) ? MixDigest(kFreshStart, t.since) : MixDigest(t.drawn, t.since);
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

// Mixes the word into the draws recorded for every tile the area meets.
// The rows of a tile the overwritten rectangle spans from side to side
// count as overwritten; a draw that overwrites them all makes what was
// recorded before it of no account.
void TargetTiles::Mix(const Rect& area, uint64_t word, const Rect* overwritten)
{
    const int32_t c0 = area.left / kTileWidth, c1 = (area.right - 1) / kTileWidth;
    const int32_t r0 = area.top / kTileHeight, r1 = (area.bottom - 1) / kTileHeight;
    for (int32_t row = r0; row <= r1; ++row) {
        Tile* t = &tiles_[size_t(row) * size_t(columns_) + size_t(c0)];
        if (!overwritten) {
            for (int32_t col = c0; col <= c1; ++col, ++t) t->since = MixDigest(t->since, word);
            continue;
        }
        const int32_t top = row * kTileHeight, bottom = std::min(top + kTileHeight, surface_.Height());
        const uint64_t all = RowMask(0, bottom - top);
        const int32_t from = std::max(overwritten->top, top) - top, to = std::min(overwritten->bottom, bottom) - top;
        const uint64_t rows = to <= from ? 0 : RowMask(from, to);
        for (int32_t col = c0; col <= c1; ++col, ++t) {
            const bool across = overwritten->left <= col * kTileWidth &&
                                overwritten->right >= std::min((col + 1) * kTileWidth, surface_.Width());
            const uint64_t covered = across ? rows : 0;
            if (covered == all) t->since = kSinceStart;
            t->since = MixDigest(t->since, word);
            t->rows |= covered;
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
    const Rasterizer raster(state);
    drawCopies_ = raster.Overwrites();
    drawOver_ = raster.BlendsOver();
    drawOpaque_ = !op.texture || Opaque(op.texture->Level0(), version, opaque_);
    ops_.push_back(std::move(op));
}

void TargetTiles::AddQuad(const ScreenVertex* corners)
{
    // Aligned: its top-left and bottom-right corners bound it.
    Rect b, area;
    if (!PrimitiveBounds(corners, 3, b) || !RectIntersection(b, ops_.back().state.clip, area)) return;
    // Blended over, a clear colour leaves the pixels as they were and an
    // opaque one (on opaque texels) replaces them; the quad has one colour.
    const uint32_t alpha = corners[0].diffuse >> 24;
    if (drawOver_ && alpha == 0) return;
    const bool overwrites = drawCopies_ || (drawOver_ && drawOpaque_ && alpha == 0xFF);
    units_.push_back({area, uint32_t(corners_.size()), true});
    corners_.insert(corners_.end(), corners, corners + 4);
    Mix(area, QuadWord(MixDigest(drawDigest_, kQuadUnit), corners), overwrites ? &area : nullptr);
}

void TargetTiles::AddTriangle(const ScreenVertex* corners)
{
    Rect b, area;
    if (!PrimitiveBounds(corners, 3, b) || !RectIntersection(b, ops_.back().state.clip, area)) return;
    if (drawOver_ && CornersAlpha(corners, 3, 0)) return;
    units_.push_back({area, uint32_t(corners_.size()), false});
    corners_.insert(corners_.end(), corners, corners + 3);
    Mix(area, TriangleWord(MixDigest(drawDigest_, kTriangleUnit), corners), nullptr);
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
        const uint8_t* d = &dirty_[size_t(row) * size_t(columns_)];
        auto dirty = [&](int32_t c) { return againstShown ? t[c].drawn != t[c].shown : d[c] != 0; };
        next.clear();
        for (int32_t col = 0; col < columns_;) {
            if (!dirty(col)) {
                ++col;
                continue;
            }
            int32_t end = col + 1;
            while (end < columns_ && dirty(end)) ++end;
            const Rect run{col * kTileWidth, row * kTileHeight, std::min(end * kTileWidth, surface_.Width()),
                           std::min((row + 1) * kTileHeight, surface_.Height())};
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
    // The tiles whose recorded digest differs from their pixels', less those
    // whose draws, replayed on these very pixels before, left them as they
    // were (a veil blended over itself until nothing changes): they would
    // again. Of the others, those whose content follows from what they held
    // are kept, to see whether the draws change them.
    dirty_.assign(tiles_.size(), 0);
    recorded_.resize(tiles_.size());
    kept_.clear();
    keptTiles_.clear();
    for (size_t i = 0; i < tiles_.size(); ++i) {
        const Tile& t = tiles_[i];
        recorded_[i] = Recorded(i);
        if (recorded_[i] == t.drawn) continue;
        const bool independent = Independent(i);
        if (!independent && t.since == t.stableSince && t.drawn == t.stableOn) continue;
        dirty_[i] = 1;
        if (!independent) {
            keptTiles_.push_back(i);
            CopyTile(i, true);
        }
    }
    DirtyRects(false, rects_);
    // Operation by operation, each over every rectangle: the rectangles do
    // not overlap, so each pixel sees the operations in their order.
    for (const Op& op : ops_)
        for (const Rect& r : rects_) Replay(op, r);
    keptAt_ = 0;
    for (const size_t i : keptTiles_) {
        Tile& t = tiles_[i];
        t.stableSince = CopyTile(i, false) ? t.since : 0;
        t.stableOn = t.drawn;
        // Unchanged pixels keep their digest: nothing changed for readers or the window.
        if (t.stableSince != 0) dirty_[i] = 0;
    }
    size_t redrawn = 0;
    for (size_t i = 0; i < tiles_.size(); ++i) {
        Tile& t = tiles_[i];
        if (dirty_[i]) {
            t.drawn = recorded_[i];
            ++redrawn;
        }
        Restart(t);
    }
    link_->tilesRedrawn += int64_t(redrawn);
    link_->tilesKept += int64_t(tiles_.size() - redrawn);
    Drop();
    settling_ = false;
}

bool TargetTiles::Independent(size_t index) const
{
    const Rect tile = TileRect(int32_t(index % size_t(columns_)), int32_t(index / size_t(columns_)));
    return tiles_[index].rows == AllRows(tile);
}

// Keeping: the tile's pixels go to the end of kept_. Comparing: whether the
// tile's pixels equal the copy kept of them, which comes off kept_'s front.
bool TargetTiles::CopyTile(size_t index, bool keeping)
{
    const Rect tile = TileRect(int32_t(index % size_t(columns_)), int32_t(index / size_t(columns_)));
    const uint32_t* pixels = surface_.Raw();
    const size_t width = size_t(tile.Width());
    bool same = true;
    for (int32_t y = tile.top; y < tile.bottom; ++y) {
        const uint32_t* row = pixels + int64_t(y) * surface_.PitchPixels() + tile.left;
        if (keeping) {
            kept_.insert(kept_.end(), row, row + width);
        } else {
            same = same && std::memcmp(row, kept_.data() + keptAt_, width * 4) == 0;
            keptAt_ += width;
        }
    }
    return same;
}

void TargetTiles::Unknown(const Rect* area)
{
    Settle();
    Rect a = surface_.Bounds();
    if (area && !RectIntersection(*area, a, a)) return;
    const int32_t c0 = a.left / kTileWidth, c1 = (a.right - 1) / kTileWidth;
    const int32_t r0 = a.top / kTileHeight, r1 = (a.bottom - 1) / kTileHeight;
    for (int32_t row = r0; row <= r1; ++row)
        for (int32_t col = c0; col <= c1; ++col) {
            Tile& t = tiles_[size_t(row) * size_t(columns_) + size_t(col)];
            t.drawn = FreshDigest();
            Restart(t);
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
