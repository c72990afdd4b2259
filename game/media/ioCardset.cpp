/*
 * Reads and writes the game's `.cards` cardset files. DetectCardsFile checks the magic, the marker
 * flag and the version. ParseCardsFile builds on that check: it reads the card size, the three
 * texts and the 53-entry directory into a TCardsFileInfo, and clears entries that reach past the
 * data instead of failing. TLoaderCardset::Load turns that info into a TCardGraphics, decoding
 * each present picture and reporting cut or undecodable slots, while Refusal explains why a file
 * carrying the magic was not taken. In the other direction, WriteCardsetFile encodes a cardset's
 * pictures as PNG and BuildCardsFile lays out the bytes.
 */
#include "ioCardset.h"

#include "clCardGraphics.h"
#include "coreGame.h"
#include "qz7memory.h"
#include "qz7texture.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {
// Little-endian 32-bit value at p; the caller must already have checked that four bytes are there.
uint32_t U32(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// Stores v little-endian at at..at+3, which must already lie inside b; it never grows the vector.
void PutU32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

// Taking int64_t lets both the unsigned sides read from a file and the int32_t sides of a content
// be compared without wrapping; a file value of 0xFFFFFFFF stays 4294967295 and fails.
bool SideFits(int64_t side) { return side >= 1 && side <= CARD_MAX_SIDE; }

// Reads the three length-prefixed texts from p; stops at the first that
// does not fit the file, leaving it and the rest empty.
bool ReadTexts(const uint8_t* data, size_t size, uint64_t p, TCardsFileInfo& out)
{
    // Texts are stored in this order, each as a 32-bit length followed by that many bytes with no
    // terminator.
    std::string* texts[3] = {&out.title, &out.author, &out.comments};
    for (std::string* text : texts) {
        if (p + 4 > size) return false;
        uint64_t n = U32(data + p);
        // Subtracting from size rather than adding to p keeps the test from wrapping, since p + 4
        // <= size holds here. Example: size 500, p 457, n 10 gives 10 <= 39, so the title is bytes
        // 461..470 and p becomes 471.
        if (n > size - p - 4) return false;
        text->assign(reinterpret_cast<const char*>(data + p + 4), size_t(n));
        p += n + 4;
    }
    return true;
}
}  // namespace

bool DetectCardsFile(const uint8_t* data, size_t size)
{
    // A file shorter than the header is refused before any field is read, so every fixed offset
    // used afterwards lies inside the data.
    if (!data || size < size_t(CARDS_HEADER_SIZE)) return false;
    return std::memcmp(data, CARDS_MAGIC, CARDS_MAGIC_SIZE) == 0 &&
           HasFlags(U32(data + CARDS_AT_FLAGS), CARDS_FLAG_MARKER) && U32(data + CARDS_AT_VERSION) == CARDS_VERSION;
}

TCardsParse ParseCardsFile(const uint8_t* data, size_t size, TCardsFileInfo& out)
{
    // Reset first, so a refused file leaves no fields from an earlier parse and a cut text block
    // leaves the later strings empty.
    out = TCardsFileInfo();
    if (!DetectCardsFile(data, size)) return TCardsParse::NotCards;
    // The sides are unsigned in the file: anything above 4096 (a negative
    // number written as one too) is refused.
    uint32_t w = U32(data + CARDS_AT_WIDTH), h = U32(data + CARDS_AT_HEIGHT);
    if (!SideFits(w) || !SideFits(h)) return TCardsParse::BadSize;
    out.flags = U32(data + CARDS_AT_FLAGS);
    out.width = int32_t(w);
    out.height = int32_t(h);
    // The texts start wherever the header's text offset points; an offset beyond the data only
    // sets textCut and does not refuse the file.
    out.textCut = !ReadTexts(data, size, U32(data + CARDS_AT_TEXT), out);
    for (size_t i = 0; i < out.images.size(); ++i) {
        const uint8_t* e = data + CARDS_AT_DIRECTORY + 8 * i;
        TCardsImageEntry entry{U32(e), U32(e + 4)};
        // claimedEnd is taken before the check so the damage note can say how long the file should
        // be, and 64-bit sums cannot wrap. Example: in a 1000-byte file, an entry at 900 of size
        // 200 gives claimedEnd 1100; since 1100 > 1000 that slot is recorded as cut and cleared.
        if (entry.size != 0) out.claimedEnd = std::max(out.claimedEnd, uint64_t(entry.offset) + entry.size);
        if (entry.size != 0 && uint64_t(entry.offset) + entry.size > size) {
            ++out.badEntries;
            out.cutSlots.push_back(int32_t(i));
            entry = {};
        }
        out.images[i] = entry;
    }
    return TCardsParse::Ok;
}

bool BuildCardsFile(const TCardsFileContent& c, std::vector<uint8_t>& out)
{
    out.clear();
    if (!SideFits(c.width) || !SideFits(c.height)) return false;
    // The 12 is the three 4-byte text lengths. The sum is kept in 64 bits so the check below can
    // refuse files whose offsets would not fit a 32-bit directory field.
    uint64_t total = uint64_t(CARDS_HEADER_SIZE) + 12 + c.title.size() + c.author.size() + c.comments.size();
    for (const auto& image : c.images) total += image.size();
    if (total > std::numeric_limits<uint32_t>::max()) return false;

    // The header starts zeroed, so any header byte not written below stays 0.
    std::vector<uint8_t> b(CARDS_HEADER_SIZE, 0);
    b.reserve(size_t(total));
    std::memcpy(b.data(), CARDS_MAGIC, CARDS_MAGIC_SIZE);
    // The file stores "not aligned left", so the default left alignment sets no bit.
    uint32_t flags = CARDS_FLAG_MARKER | (c.alignLeft ? 0 : CARDS_FLAG_NOT_ALIGN_LEFT) |
                     (c.optionB ? CARDS_FLAG_OPTION_B : 0);
    PutU32(b, CARDS_AT_FLAGS, flags);
    // The texts follow the header directly.
    PutU32(b, CARDS_AT_TEXT, uint32_t(CARDS_HEADER_SIZE));
    PutU32(b, CARDS_AT_WIDTH, uint32_t(c.width));
    PutU32(b, CARDS_AT_HEIGHT, uint32_t(c.height));
    PutU32(b, CARDS_AT_VERSION, CARDS_VERSION);
    for (const std::string* text : {&c.title, &c.author, &c.comments}) {
        size_t at = b.size();
        b.resize(at + 4);
        PutU32(b, at, uint32_t(text->size()));
        b.insert(b.end(), text->begin(), text->end());
    }
    // Each picture's offset is the current end of the buffer; an empty picture gets that offset
    // with size 0, which the reader treats as no picture.
    for (size_t i = 0; i < c.images.size(); ++i) {
        size_t entry = size_t(CARDS_AT_DIRECTORY) + 8 * i;
        PutU32(b, entry, uint32_t(b.size()));
        PutU32(b, entry + 4, uint32_t(c.images[i].size()));
        b.insert(b.end(), c.images[i].begin(), c.images[i].end());
    }
    // out is filled only on success, so a refusal leaves it cleared.
    out = std::move(b);
    return true;
}

std::unique_ptr<TQZMemory> WriteCardsetFile(TCardGraphics& cardset, bool deckOnly)
{
    TCardsFileContent c;
    c.width = cardset.Width();
    c.height = cardset.Height();
    c.alignLeft = cardset.AlignLeft;
    c.optionB = cardset.OptionB;
    c.title = cardset.Title;
    c.author = cardset.Author;
    c.comments = cardset.Comments;
    for (int32_t i = 0; i < CARDGFX_SLOTS; ++i) {
        TQZTexture* picture = cardset.GetImage(i);
        // A skipped slot keeps an empty byte vector and becomes a size-0 entry.
        if (!picture || (deckOnly && !IsCardInDeck(i))) continue;
        std::unique_ptr<TQZMemory> encoded;
        // One picture that fails to encode abandons the whole file rather than writing it without
        // that slot.
        if (picture->SaveToMemory(encoded, QZTEXFMT_PNG) != QZRES_OK || !encoded) return nullptr;
        c.images[size_t(i)].assign(encoded->Data(), encoded->Data() + encoded->Size());
    }
    std::vector<uint8_t> bytes;
    // The int32_t bound matches the size type that AssignBytes takes.
    if (!BuildCardsFile(c, bytes) || bytes.size() > size_t(std::numeric_limits<int32_t>::max())) return nullptr;
    auto memory = std::make_unique<TQZMemory>();
    if (memory->AssignBytes(bytes.data(), int32_t(bytes.size())) != QZRES_OK) return nullptr;
    return memory;
}

bool TLoaderCardset::Detect(const TQZMemory& memory) const
{
    return DetectCardsFile(memory.Data(), size_t(memory.Size()));
}

std::string TLoaderCardset::Refusal(const TQZMemory& memory) const
{
    const uint8_t* data = memory.Data();
    const size_t size = size_t(memory.Size());
    // Without the magic, the empty string means this loader has no explanation to give.
    if (!data || size < size_t(CARDS_MAGIC_SIZE) || std::memcmp(data, CARDS_MAGIC, CARDS_MAGIC_SIZE) != 0) return {};
    if (size < size_t(CARDS_HEADER_SIZE))
        return "it is damaged: it ends at byte " + std::to_string(size) + ", inside its " +
               std::to_string(CARDS_HEADER_SIZE) + "-byte header";
    // The marker flag and the version are checked together, as DetectCardsFile does, so any file
    // Detect refused with a full header gets this message.
    if (!HasFlags(U32(data + CARDS_AT_FLAGS), CARDS_FLAG_MARKER) || U32(data + CARDS_AT_VERSION) != CARDS_VERSION)
        return "it is a .cards file of a version this program does not read (version " +
               std::to_string(U32(data + CARDS_AT_VERSION)) + ")";
    return {};
}

std::unique_ptr<TCardGraphics> TLoaderCardset::Load(const TQZMemory& memory, TLoadReport& report)
{
    TCardsFileInfo info;
    // NotCards covers both a foreign file and a header that Refusal can explain.
    switch (ParseCardsFile(memory.Data(), size_t(memory.Size()), info)) {
    case TCardsParse::Ok: break;
    case TCardsParse::NotCards: report.refusal = Refusal(memory); return nullptr;
    case TCardsParse::BadSize:
        // BadSize is returned only after DetectCardsFile has passed, so the width and height bytes
        // read here exist.
        report.refusal = "it is damaged: its card size (at byte " + std::to_string(CARDS_AT_WIDTH) + ", " +
                         std::to_string(U32(memory.Data() + CARDS_AT_WIDTH)) + " x " +
                         std::to_string(U32(memory.Data() + CARDS_AT_HEIGHT)) + ") is outside 1 to " +
                         std::to_string(CARD_MAX_SIDE);
        return nullptr;
    }
    auto cardset = std::make_unique<TCardGraphics>();
    cardset->SetCardSize(info.width, info.height);
    cardset->Title = info.title;
    cardset->Author = info.author;
    cardset->Comments = info.comments;
    const uint64_t size = uint64_t(memory.Size());
    // claimedEnd spans all entries, so the note gives the full length the directory asks for.
    if (!info.cutSlots.empty())
        report.NoteDamage("it ends at byte " + std::to_string(size) + ", short of the " +
                          std::to_string(info.claimedEnd) + " bytes its pictures take");
    if (info.textCut) report.NoteDamage("its title, author and comments run past the end of the file");
    for (int32_t slot : info.cutSlots) report.Lose(slot);
    const bool ownIndices = HasFlags(info.flags, CARDS_FLAG_OWN_INDICES);
    for (int32_t i = 0; i < CARDGFX_SLOTS; ++i) {
        const TCardsImageEntry& e = info.images[size_t(i)];
        if (e.size == 0) continue;
        // A picture that does not decode leaves its slot empty; the others load.
        auto picture = std::make_unique<TQZTexture>();
        // Entries that survived parsing lie inside the data, so offset and size address only the
        // file's bytes.
        if (picture->LoadFromMemory(memory.Data() + e.offset, int32_t(e.size), QZTEXLOAD_NOFILTER, 0) != QZRES_OK) {
            report.Lose(i);
            report.NoteDamage("the picture of slot " + std::to_string(i) + " (at byte " + std::to_string(e.offset) +
                              ") does not decode");
            continue;
        }
        // Such files hold pictures made for the game's 256-pixel card textures.
        if (ownIndices)
            picture = ComposeCardImage(i, picture.get(), false, {CARDS_OWN_INDICES_SIDE, CARDS_OWN_INDICES_SIDE});
        cardset->SetImage(i, std::move(picture));
    }
    // The flag is stored negated, so a file with the bit clear aligns left.
    cardset->AlignLeft = !HasFlags(info.flags, CARDS_FLAG_NOT_ALIGN_LEFT);
    cardset->OptionB = HasFlags(info.flags, CARDS_FLAG_OPTION_B);
    return cardset;
}
