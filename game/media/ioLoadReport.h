// What a cardset reader tells besides the cardset it gives: why the bytes
// gave none, or, for a file it could read only in part, which card slots it
// had to leave empty and where the file is damaged. Callers show it; the
// readers show nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TLoadReport {
    // Why no cardset came of the file; empty when one did.
    std::string refusal;
    // Slots the file promised a picture for that stayed empty, ascending.
    std::vector<int32_t> lostSlots;
    // Where the file is damaged, one note per place; empty when it is whole.
    std::vector<std::string> damage;

    bool Damaged() const { return !lostSlots.empty() || !damage.empty(); }
    // Records a slot once, keeping the list in order.
    void Lose(int32_t slot);
    void NoteDamage(const std::string& where) { damage.push_back(where); }
    // The damage notes joined into one sentence part ("a; b").
    std::string DamageText() const;
};

// The slots as ranges of card names with their numbers: "Six of Diamonds to
// Joker (slots 30-52), Two of Spades (slot 0)"; a list in ascending order.
std::string LostCardsText(const std::vector<int32_t>& slots);
// The words a damaged cardset is told by: "The cardset F is damaged: where."
// and, when cards were lost, " N cards were lost<how>: <cards>.".
std::string DamagedCardsetText(const std::string& fileName, const TLoadReport& report, const std::string& how);
// "The cardset F could not be opened: why."
std::string UnopenedCardsetText(const std::string& fileName, const std::string& refusal);
