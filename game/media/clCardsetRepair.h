// A cardset the game can always draw. The cards the game plays with that a
// cardset has no picture of are taken from the game's default cardset, and
// those the default lacks too are drawn as plain cards with their index; a
// cardset that will not open at all gives way to the default whole. What was
// lost is said in the words the editor uses for a damaged cardset.
#pragma once

#include "qz7core.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TCardGraphics;
class TLoaders;

// The card size of plain cards when no cardset gives one.
constexpr TQZPoint CARDSET_PLAIN_SIZE{120, 168};

struct TCardsFilled {
    std::vector<int32_t> fromSource;  // slots taken from the source cardset
    std::vector<int32_t> plain;       // slots drawn as plain cards
    bool Any() const { return !fromSource.empty() || !plain.empty(); }
};

// The slots the game draws (the 43 cards of the deck and the joker) that
// hold no picture, ascending.
std::vector<int32_t> MissingPlayedCards(TCardGraphics& cardset);
// Fills every missing played card: from the source cardset (asked for only
// when a card is missing; it may give nullptr) resampled to this cardset's
// card size, else a plain card.
TCardsFilled FillMissingCards(TCardGraphics& cardset, const std::function<TCardGraphics*()>& source);

struct TCardsetForPlay {
    std::unique_ptr<TCardGraphics> cardset;  // never nullptr while a texture can be made
    // For the player, once: which cardset lost which cards, or would not
    // open, and what is drawn instead. Empty for a whole cardset.
    std::string notice;
    // Cards the file never held (no damage) that were filled in.
    std::string logLine;
};

// The cardset of the file as the game plays with it. defaultFile is the
// game's default cardset (empty: none).
TCardsetForPlay LoadCardsetForPlay(const TLoaders& loaders, const std::string& file, const std::string& defaultFile);
