/*
 * Holds the helpers the foreign deck readers share. TDeckReader walks a byte block whose reads
 * past the end give zeros or fewer bytes, and DeckPositions and SlotAtPosition map file positions
 * to the 53 card slots. LoadDeckPicture checks an image's declared size against a side limit and a
 * per-file TDeckPixelBudget before decoding it. ReadDeckEntries drives the walk over decks of
 * image files: per entry it reads the record through the format's callback, takes the image bytes
 * and lets PlaceEntry decode and store the picture. At the end it notes truncation and lost slots
 * in the report.
 */
#include "ioDeckReader.h"

#include "clCardGraphics.h"
#include "imImage.h"
#include "qz7memory.h"
#include "qz7texture.h"

#include <algorithm>
#include <climits>

TDeckReader::TDeckReader(const TQZMemory& memory) : data_(memory.Data()), size_(size_t(memory.Size())) {}

// The pointer is the current position even when nothing is left; taken is what the caller may read
// from it.
const uint8_t* TDeckReader::Take(uint64_t count, size_t& taken)
{
    const uint8_t* p = data_ + at_;
    taken = count < Remaining() ? size_t(count) : Remaining();
    at_ += taken;
    return p;
}

// Missing bytes count as 0 and the position stops at the end. Example: bytes 12 34 give 0x1234
// big-endian and 0x3412 little-endian.
uint64_t TDeckReader::Bytes(int count, bool bigEndian)
{
    uint64_t v = 0;
    for (int i = 0; i < count; ++i) {
        const uint64_t b = AtEnd() ? 0 : data_[at_++];
        v |= bigEndian ? b << (8 * (count - 1 - i)) : b << (8 * i);
    }
    return v;
}

uint8_t TDeckReader::U8() { return uint8_t(Bytes(1, false)); }
uint16_t TDeckReader::U16LE() { return uint16_t(Bytes(2, false)); }
uint16_t TDeckReader::U16BE() { return uint16_t(Bytes(2, true)); }
uint32_t TDeckReader::U32LE() { return uint32_t(Bytes(4, false)); }
uint32_t TDeckReader::U32BE() { return uint32_t(Bytes(4, true)); }

std::string TDeckReader::Text(size_t limit)
{
    std::string out;
    while (out.size() < limit && !AtEnd()) {
        const char c = char(data_[at_++]);
        // A 0 is consumed but not kept; reaching the limit leaves the following byte unread.
        if (c == 0) break;
        out += c;
    }
    return out;
}

TDeckPositions DeckPositions(int32_t base, int32_t rankStep, int32_t suitStep, int32_t joker)
{
    TDeckPositions p{};
    for (int32_t slot = 0; slot < 52; ++slot) {
        // A slot is suit * 13 + rank, with rank 12 the ace. Example: slot 12 gets r' 0 and s' 3,
        // so base + 3 * suitStep; slot 13 gets r' 1 and s' 0, so base + rankStep.
        const int32_t rank = slot % 13, suit = slot / 13;
        const int32_t r = rank == 12 ? 0 : rank + 1;  // the ace comes first
        const int32_t s = (suit + 3) % 4;              // clubs, diamonds, hearts, spades
        p[size_t(slot)] = base + rankStep * r + suitStep * s;
    }
    p[52] = joker;
    return p;
}

int32_t SlotAtPosition(const TDeckPositions& positions, int32_t position)
{
    // Linear search, so when two slots share a position the lower slot wins.
    for (size_t i = 0; i < positions.size(); ++i)
        if (positions[i] == position) return int32_t(i);
    return -1;
}

void NoteDeckEnd(TLoadReport& report, int32_t position, int32_t count, size_t fileSize)
{
    report.NoteDamage("it ends at byte " + std::to_string(fileSize) + ", at picture " + std::to_string(position + 1) +
                      " of the " + std::to_string(count) + " its header counts");
}

void NoteDeckPictureUnread(TLoadReport& report, int32_t position, size_t offset)
{
    report.NoteDamage("picture " + std::to_string(position + 1) + " (at byte " + std::to_string(offset) +
                      ") cannot be read");
}

void LoseEmptySlots(TLoadReport& report, const TCardGraphics& cardset, const TDeckPositions& positions,
                    int32_t count)
{
    // By slot, not by position: a header may promise billions of positions.
    for (int32_t slot = 0; slot < int32_t(positions.size()); ++slot) {
        const int32_t position = positions[size_t(slot)];
        // A slot is lost only when its position is within the header's count and it is the first
        // slot naming that position, so a shared position is reported once.
        if (position >= 0 && position < count && SlotAtPosition(positions, position) == slot && !cardset.HasImage(slot))
            report.Lose(slot);
    }
}

std::unique_ptr<TQZTexture> NewDeckPicture(int32_t width, int32_t height)
{
    auto t = std::make_unique<TQZTexture>();
    if (t->CreateD3DTexture(width, height) != QZRES_OK) return nullptr;
    TQZTexturePixelData* d = t->PixelData();
    // If the lock fails, the new texture is dropped and nullptr returned.
    if (d->Lock(0) != QZRES_OK) return nullptr;
    d->Clear(0);
    d->Unlock();
    return t;
}

TDeckPixels::TDeckPixels(TQZTexture* texture)
{
    if (!texture || !texture->HasTexture()) return;
    TQZTexturePixelData* d = texture->PixelData();
    if (d->Lock(0) != QZRES_OK) return;
    // data_ is set only after a successful lock, so the destructor unlocks only what was locked.
    data_ = d;
    row0_ = d->Bits();
    pitch_ = d->Pitch();
}

TDeckPixels::~TDeckPixels()
{
    if (data_) data_->Unlock();
}

TDeckPixelBudget::TDeckPixelBudget(size_t fileSize)
{
    // Capping at INT32_MAX keeps bytes * 64 within int64_t. Example: a 1000-byte file gives
    // 1,048,576 + 64,000 = 1,112,576 pixels.
    const int64_t bytes = int64_t(std::min<uint64_t>(fileSize, uint64_t(INT32_MAX)));
    total_ = left_ = DECK_PIXEL_FLOOR + bytes * DECK_PIXELS_PER_BYTE;
}

bool TDeckPixelBudget::Allows(int64_t width, int64_t height) const
{
    // Dividing instead of multiplying keeps huge sides from overflowing.
    return width >= 0 && height >= 0 && (height == 0 || width <= total_ / height);
}

bool TDeckPixelBudget::Take(int64_t width, int64_t height)
{
    // Example: with 1,112,576 left, 1024 x 1024 is taken, leaving 64,000; a following 256 x 256
    // fails, since 256 > 64,000 / 256 = 250.
    if (width < 0 || height < 0 || (height != 0 && width > left_ / height)) return false;
    left_ -= width * height;
    return true;
}

std::unique_ptr<TQZTexture> LoadDeckPicture(const uint8_t* data, size_t size, int32_t maxSide,
                                            TDeckPixelBudget* budget)
{
    plat::imaging::ImageInfo info;
    // Only the image header is read here; the size cap matches the int32_t that LoadFromMemory
    // takes.
    if (!data || size == 0 || size > size_t(INT32_MAX) || !plat::imaging::ReadImageInfo(data, size, info))
        return nullptr;
    if (info.width < 1 || info.height < 1 || info.width > maxSide || info.height > maxSide) return nullptr;
    // Pixels are taken before decoding and stay taken if the decode then fails.
    if (budget && !budget->Take(info.width, info.height)) return nullptr;
    auto t = std::make_unique<TQZTexture>();
    if (t->LoadFromMemory(data, int32_t(size), QZTEXLOAD_NOFILTER, 0) != QZRES_OK) return nullptr;
    return t;
}

std::unique_ptr<TCardGraphics> NewDeckCardset(const std::string& title, const std::string& author,
                                              const std::string& comments, int32_t width, int32_t height)
{
    auto cardset = std::make_unique<TCardGraphics>();
    cardset->Title = title;
    cardset->Author = author;
    cardset->Comments = comments;
    cardset->SetCardSize(width, height);
    return cardset;
}

namespace {
// One entry as read: where its record starts, and its image file's bytes.
struct TEntryRead {
    int32_t position;
    size_t at;
    const uint8_t* image;
    size_t taken;
    uint32_t claimed;
};

void PlaceEntry(const TDeckEntries& deck, const TEntryRead& e, TDeckPixelBudget& budget, TCardGraphics& cardset,
                TLoadReport& report)
{
    const int32_t slot = SlotAtPosition(deck.positions, e.position);
    // An entry at a position no slot names is read past but not kept.
    if (slot < 0) return;
    // An entry that does not decode leaves its slot empty; one cut short by
    // the end of the data is in the note of where it ends.
    auto picture = LoadDeckPicture(e.image, e.taken, FOREIGN_PICTURE_MAX_SIDE, &budget);
    if (!picture) {
        // A picture cut by the end of data is covered by NoteDeckEnd, so only complete entries get
        // this note.
        if (e.taken == e.claimed) NoteDeckPictureUnread(report, e.position, e.at);
        return;
    }
    // composeJoker may return nullptr, which leaves slot 52 empty.
    if (slot == 52) picture = deck.composeJoker(*picture);
    if (picture) cardset.SetImage(slot, std::move(picture));
}
}  // namespace

void ReadDeckEntries(TDeckReader& r, const TDeckEntries& deck, TDeckPixelBudget& budget, TCardGraphics& cardset,
                     TLoadReport& report)
{
    // The count comes from the file: the walk ends with the data, however
    // many entries the header promises.
    int32_t position = 0;
    bool ended = false;  // the note of where the data ends is made
    for (; position < deck.count && !ended; ++position) {
        // A record cut short reads as zeros: the data ends before its picture.
        if (r.Remaining() < deck.recordSize) break;
        TEntryRead e{position, r.Position(), nullptr, 0, 0};
        e.claimed = deck.readRecord(r);
        e.image = r.Take(e.claimed, e.taken);
        if (e.taken < e.claimed) {
            NoteDeckEnd(report, position, deck.count, r.Size());
            ended = true;
        }
        // The skip is clamped at the end, so a missing trailer costs nothing.
        r.Skip(deck.trailerSize);
        PlaceEntry(deck, e, budget, cardset, report);
    }
    // ended means the note was already made inside the loop, so the end is noted at most once.
    if (position < deck.count && !ended) NoteDeckEnd(report, position, deck.count, r.Size());
    // Lost slots are listed only when some damage was noted.
    if (report.Damaged()) LoseEmptySlots(report, cardset, deck.positions, deck.count);
}
