// REKO decks in their PC-RKP form: a little-endian header with the card
// size and the number of entries, the author and comments texts, and a
// directory of image files, one per card.
#pragma once

#include "ioDeckReader.h"

#include <cstddef>
#include <cstdint>

constexpr int32_t REKO_RKP_HEADER_SIZE = 36;
constexpr int32_t REKO_RKP_AUTHOR_AT = 36;
constexpr int32_t REKO_RKP_COMMENTS_AT = 804;
constexpr int32_t REKO_RKP_DIRECTORY_AT = 1104;
constexpr int32_t REKO_RKP_MAX_SIDE = 512;
constexpr int32_t REKO_RKP_MIN_ENTRIES = 51;

struct TRekoRkpHeader {
    int32_t width = 0, height = 0;
    int32_t entries = 0;
};

// True for a PC-RKP deck: the signature, a card size of 1..512 each way
// and at least 51 entries.
[[nodiscard]] bool ReadRekoRkpHeader(const uint8_t* data, size_t size, TRekoRkpHeader& out);

class TLoaderRekoPCRKP : public TDeckFileLoader {
public:
    TLoaderRekoPCRKP();
};
