#include "ioLoadReport.h"

#include "cardNames.h"

#include <algorithm>

void TLoadReport::Lose(int32_t slot)
{
    const auto at = std::lower_bound(lostSlots.begin(), lostSlots.end(), slot);
    if (at == lostSlots.end() || *at != slot) lostSlots.insert(at, slot);
}

std::string TLoadReport::DamageText() const
{
    std::string out;
    for (const std::string& note : damage) out += (out.empty() ? "" : "; ") + note;
    return out;
}

std::string LostCardsText(const std::vector<int32_t>& slots)
{
    std::string out;
    for (size_t i = 0; i < slots.size();) {
        size_t j = i;
        while (j + 1 < slots.size() && slots[j + 1] == slots[j] + 1) ++j;
        if (!out.empty()) out += ", ";
        if (i == j)
            out += CardName(slots[i]) + " (slot " + std::to_string(slots[i]) + ")";
        else
            out += CardName(slots[i]) + " to " + CardName(slots[j]) + " (slots " + std::to_string(slots[i]) + "-" +
                   std::to_string(slots[j]) + ")";
        i = j + 1;
    }
    return out;
}
