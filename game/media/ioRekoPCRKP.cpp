/*
 * Reads REKO PC-RKP decks. ReadRekoRkpHeader checks the signature, the card size and the entry
 * count. LoadRkp reads the author and comments texts at fixed offsets and hands the directory, as
 * RkpEntries describes it, to ReadDeckEntries. The loader itself is a TDeckFileLoader built from
 * the header size and these two functions.
 */
#include "ioRekoPCRKP.h"

#include "clCardGraphics.h"
#include "ioDeckReader.h"
#include "qz7memory.h"
#include "qz7texture.h"

#include <cstring>

namespace {
constexpr size_t kTextLimit = 255;

bool SideFits(int32_t side) { return side >= 1 && side <= REKO_RKP_MAX_SIDE; }

// The header's count names count - 1 entries, each the image file's length
// and the file; the joker is composed at the deck's card size.
TDeckEntries RkpEntries(const TRekoRkpHeader& h)
{
    TDeckEntries deck;
    // Worked: the minimum of 51 entries gives a count of 50.
    deck.count = h.entries - 1;
    deck.positions = DeckPositions(1, 4, 1, 53);
    deck.recordSize = sizeof(uint32_t);
    // Each record is a single little-endian 32-bit length.
    deck.readRecord = [](TDeckReader& e) { return e.U32LE(); };
    const TQZPoint size{h.width, h.height};
    // The size is captured by value, so the joker is composed at the header's card size.
    deck.composeJoker = [size](TQZTexture& picture) { return ComposeCardImage(52, &picture, false, size); };
    return deck;
}
}  // namespace

bool ReadRekoRkpHeader(const uint8_t* data, size_t size, TRekoRkpHeader& out)
{
    out = TRekoRkpHeader();
    if (!data || size < size_t(REKO_RKP_HEADER_SIZE) || std::memcmp(data, "PCRK", 4) != 0) return false;
    TDeckReader r(data, size);
    r.Seek(16);
    // Width is at 16, height at 20 and entries at 28, all within the 36-byte header.
    out.width = int32_t(r.U32LE());
    out.height = int32_t(r.U32LE());
    r.Seek(28);
    out.entries = int32_t(r.U32LE());
    return SideFits(out.width) && SideFits(out.height) && out.entries >= REKO_RKP_MIN_ENTRIES;
}

namespace {

bool DetectRkp(const TQZMemory& memory)
{
    TRekoRkpHeader h;
    return ReadRekoRkpHeader(memory.Data(), size_t(memory.Size()), h);
}

std::unique_ptr<TCardGraphics> LoadRkp(const TQZMemory& memory, TLoadReport& report)
{
    TRekoRkpHeader h;
    if (!ReadRekoRkpHeader(memory.Data(), size_t(memory.Size()), h)) return nullptr;
    TDeckReader r(memory);
    TDeckPixelBudget budget(r.Size());
    r.Seek(REKO_RKP_AUTHOR_AT);
    const std::string author = r.Text(kTextLimit);
    r.Seek(REKO_RKP_COMMENTS_AT);
    const std::string comments = r.Text(kTextLimit);
    auto cardset = NewDeckCardset("Rekoset (PC-RKP)", author, comments, h.width, h.height);

    r.Seek(REKO_RKP_DIRECTORY_AT);
    ReadDeckEntries(r, RkpEntries(h), budget, *cardset, report);
    return cardset;
}

}  // namespace

TLoaderRekoPCRKP::TLoaderRekoPCRKP() : TDeckFileLoader({REKO_RKP_HEADER_SIZE, &DetectRkp, &LoadRkp}) {}
