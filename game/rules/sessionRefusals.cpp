#include "sessionRefusals.h"

#include "GameTextHelpers.h"

#include <iterator>

namespace {
struct TReasonRow {
    TRefusal reason;
    const char* name;
    const char* text;
    const char* words;
};

constexpr TReasonRow kReasons[] = {
#define VQ_REFUSAL_ROW(name, value, text, words) {name, #name, text, words},
    VQ_REFUSALS(VQ_REFUSAL_ROW)
#undef VQ_REFUSAL_ROW
};

// Each row stands at its value: two rows swapped, a value given twice or
// one left out would name and tell the wrong rule on the wire.
constexpr bool EachRowAtItsValue()
{
    for (size_t i = 0; i < std::size(kReasons); ++i)
        if (kReasons[i].reason != int32_t(i)) return false;
    return true;
}
static_assert(EachRowAtItsValue(), "the reasons are listed by value, each once");
}  // namespace

bool IsRefusal(int32_t value) { return value >= 0 && value < REFUSAL_COUNT; }

std::string RefusalName(TRefusal reason)
{
    return IsRefusal(reason) ? kReasons[reason].name : "REFUSAL_" + std::to_string(int32_t(reason));
}

std::string RefusalText(TRefusal reason, TSeat seat, int32_t party)
{
    if (!IsRefusal(reason)) reason = REFUSAL_UNNAMED;
    return FormatNumbered(kReasons[reason].text, {std::to_string(seat), std::to_string(party)});
}

std::string RefusalWords(TRefusal reason)
{
    return kReasons[IsRefusal(reason) ? reason : REFUSAL_UNNAMED].words;
}
