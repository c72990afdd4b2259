#include "ioWizSolitaire.h"

#include "clCardGraphics.h"
#include "ioDeckReader.h"
#include "qz7memory.h"
#include "qz7texture.h"

#include <cstring>

namespace {
constexpr char kSignature[] = "WizSolitaireDeck";
constexpr size_t kTrailerSize = 4;

bool SizeFits(TQZPoint size)
{
    return size.x >= 1 && size.y >= 1 && size.x <= CARD_MAX_SIDE && size.y <= CARD_MAX_SIDE;
}

// The square texture a card of this size is composed on must fit the deck's
// budget: the size is only a claim of the file's.
bool SizeFitsBudget(TQZPoint size, const TDeckPixelBudget& budget)
{
    const int64_t side = ComposedTextureSide(size);
    return SizeFits(size) && budget.Allows(side, side);
}

// The entries: a record with the card's own size and the image file's
// length, the file, and four bytes not used. Each record's size goes to
// `size`; the joker is composed at its own.
TDeckEntries WizSolEntries(TQZPoint& size, TDeckPixelBudget& budget)
{
    TDeckEntries deck;
    deck.count = WIZSOL_ENTRIES;
    deck.positions = DeckPositions(1, 1, 13, 0);
    deck.recordSize = WIZSOL_RECORD_SIZE;
    deck.trailerSize = kTrailerSize;
    deck.readRecord = [&size](TDeckReader& e) {
        size.x = int32_t(e.U32LE());
        size.y = int32_t(e.U32LE());
        e.Skip(2);
        return e.U32LE();
    };
    deck.composeJoker = [&size, &budget](TQZTexture& picture) -> std::unique_ptr<TQZTexture> {
        // Composing needs a size it can draw and the deck can pay for; an
        // entry without one stays empty.
        const int64_t side = ComposedTextureSide(size);
        if (!SizeFits(size) || !budget.Take(side, side)) return nullptr;
        return ComposeCardImage(52, &picture, false, size);
    };
    return deck;
}
}  // namespace

bool DetectWizSolDeck(const uint8_t* data, size_t size)
{
    return data && size >= 16 && std::memcmp(data, kSignature, 16) == 0;
}

namespace {

bool DetectWizSol(const TQZMemory& memory)
{
    return DetectWizSolDeck(memory.Data(), size_t(memory.Size()));
}

std::unique_ptr<TCardGraphics> LoadWizSol(const TQZMemory& memory, TLoadReport& report)
{
    if (!DetectWizSol(memory)) return nullptr;
    // The card size comes with the entries.
    auto cardset = NewDeckCardset("WizSolitaire", "Unknown", "Unknown", 0, 0);

    TDeckReader r(memory);
    TDeckPixelBudget budget(r.Size());
    TQZPoint size{0, 0};  // the card size of the entry read last
    r.Seek(WIZSOL_HEADER_SIZE);
    ReadDeckEntries(r, WizSolEntries(size, budget), budget, *cardset, report);
    // The deck's card size is the last entry's; one no texture can hold, or
    // one far beyond what the file's bytes can back, falls back to the
    // game's own size.
    if (!SizeFitsBudget(size, budget)) size = {0, 0};
    cardset->SetCardSize(size.x, size.y);
    return cardset;
}

}  // namespace

TLoaderWizSol::TLoaderWizSol() : TDeckFileLoader({WIZSOL_HEADER_SIZE, &DetectWizSol, &LoadWizSol}) {}
