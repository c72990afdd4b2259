// What a card table drew in its last frame: every card, where, and which
// set or flight drew it, noted as they draw. A card must show in exactly one
// place; tests and the frame capture read the record to see that it does.
#pragma once

#include "coreGame.h"
#include "qz7core.h"

#include <cstdint>
#include <vector>

// Who drew a card: the seat of the set (1-4, 5 the table), or a flight.
constexpr int32_t DRAWN_BY_FLIGHT = 0;

struct TDrawnCard {
    TCard card = 0;
    TQZRect rect;  // screen
    int32_t by = DRAWN_BY_FLIGHT;
};

class TCardDrawRecord {
public:
    // A new frame: what was noted before is forgotten.
    void BeginFrame();
    void Note(TCard card, const TQZRect& rect, int32_t by) { cards_.push_back({card, rect, by}); }

    const std::vector<TDrawnCard>& Cards() const { return cards_; }
    // Frames begun so far.
    uint64_t Frames() const { return frames_; }
    // How often the card was drawn in the frame.
    int32_t TimesDrawn(TCard card) const;
    // The cards drawn more than once, each named once.
    std::vector<TCard> Repeated() const;

private:
    std::vector<TDrawnCard> cards_;
    uint64_t frames_ = 0;
};
