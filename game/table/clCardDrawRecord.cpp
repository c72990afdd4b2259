/*
 * Each frame starts with an empty list. The counts scan every note, so Repeated names a card once,
 * in the order it was first noted.
 */
#include "clCardDrawRecord.h"

#include <algorithm>

void TCardDrawRecord::BeginFrame()
{
    cards_.clear();
    ++frames_;
}

int32_t TCardDrawRecord::TimesDrawn(TCard card) const
{
    // Every note counts, whichever set or flight drew it and wherever it was drawn.
    return int32_t(std::count_if(cards_.begin(), cards_.end(), [card](const TDrawnCard& d) { return d.card == card; }));
}

std::vector<TCard> TCardDrawRecord::Repeated() const
{
    std::vector<TCard> repeated;
    for (const TDrawnCard& d : cards_)
        if (TimesDrawn(d.card) > 1 && std::find(repeated.begin(), repeated.end(), d.card) == repeated.end())
            repeated.push_back(d.card);
    return repeated;
}
