/*
 * Builds the messages callers show from a TLoadReport. The report's lost slots and damage notes
 * are kept in order and joined here, and the free functions wrap them into whole sentences about a
 * named cardset file.
 */
#include "ioLoadReport.h"

#include "cardNames.h"
#include "qz7files.h"

#include <algorithm>

void TLoadReport::Lose(int32_t slot)
{
    // lower_bound keeps lostSlots ascending and lands on a duplicate if there is one: with {3, 7},
    // Lose(5) inserts between them and Lose(7) changes nothing.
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
        // j runs to the last of a run of consecutive slots, so {0, 1, 2, 5} gives one range for
        // 0-2 and a single entry for 5.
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

std::string DamagedCardsetText(const std::string& fileName, const TLoadReport& report, const std::string& how)
{
    std::string text = "The cardset " + ShownPath(fileName) + " is damaged";
    if (!report.damage.empty()) text += ": " + report.DamageText();
    text += ".";
    const size_t lost = report.lostSlots.size();
    if (lost > 0)
        text += " " + std::to_string(lost) + (lost == 1 ? " card was" : " cards were") + " lost" + how + ": " +
                LostCardsText(report.lostSlots) + ".";
    return text;
}

std::string UnopenedCardsetText(const std::string& fileName, const std::string& refusal)
{
    // An empty refusal gets a stock reason, so the sentence never ends on a bare colon.
    return "The cardset " + ShownPath(fileName) + " could not be opened: " +
           (refusal.empty() ? std::string("no cardset reader is installed") : refusal) + ".";
}
