#include "sessionRefusals.h"

#include "GameTextHelpers.h"

#include <iterator>

namespace {
struct TReasonRow {
    const char* name;
    const char* text;
    const char* words;
};

// By value. The texts are those the logs and refused players have always
// read (the odd leading space of the turn's included); the ones no log
// showed before are plain descriptions. The words are what the player whose
// move it was reads: why, and what to do instead.
constexpr TReasonRow kReasons[] = {
    {"REFUSAL_NONE", "", ""},
    {"REFUSAL_UNNAMED", "for a reason not named", "The host did not take that move"},
    {"REFUSAL_HOST_ONLY", "only the host starts games and deals", "Only the host starts games and deals"},
    {"REFUSAL_NOT_SEAT_OWNER", "party %2 does not own seat %1", "That seat is not yours"},
    {"REFUSAL_NOT_LOCAL_PLAYER", "seat %1 is not this machine's player", "The computer is playing this hand"},
    {"REFUSAL_WRONG_STATE", "not at this point of the game", "Too soon: play again in a moment"},
    {"REFUSAL_NO_SUCH_SEAT", "no such seat", "There is no such seat"},
    {"REFUSAL_NO_TRICK", "no trick to play to", "Wait for the next trick"},
    {"REFUSAL_NOT_YOUR_TURN", " not player %1's turn", "Wait for your turn"},
    {"REFUSAL_CARD_MOVING", "a card is still moving", "Wait for the card to land"},
    {"REFUSAL_NOT_HELD", "player %1 not holding card.", "That card is not in your hand"},
    {"REFUSAL_ALREADY_PLAYED", "card already played", "That card has been played"},
    {"REFUSAL_SEAT_BUSY", "action already in progress for this player", "Your card is on its way"},
    {"REFUSAL_PLAY_QUEUED", "duplicate action already in queue", "Your card is on its way"},
    {"REFUSAL_MUST_FOLLOW_SUIT", "must follow suit", "You must follow suit"},
    {"REFUSAL_NOT_KITTY", "not in KITTY state", "Not the time to discard"},
    {"REFUSAL_NOT_KITTY_OR_BID_COMPLETE", "not in KITTY or BID_COMPLETE state", "Not the time to discard"},
    {"REFUSAL_NO_CONTRACT", "no contract", "Not the time to discard"},
    {"REFUSAL_NOT_DECLARER", "only the declarer discards", "Only the declarer discards"},
    {"REFUSAL_TOO_MANY_DISCARDS", "cannot discard so many cards", "You keep ten cards"},
    {"REFUSAL_DISCARD_NOT_HELD", "hand does not contain card", "That card is not in your hand"},
    {"REFUSAL_DISCARD_QUEUED", "duplicate discard action already queued", "That card is on its way"},
    {"REFUSAL_KITTY_COMING", "the kitty is still coming", "Wait for the kitty"},
    {"REFUSAL_NO_AUCTION", "no auction running", "The bidding is over"},
    {"REFUSAL_NOT_BIDDERS_TURN", "not the seat's turn to bid", "Wait for your turn to bid"},
    {"REFUSAL_AUCTION_OVER", "the auction is over", "The bidding is over"},
    {"REFUSAL_BID_QUEUED", "the same bid is already queued", "Your bid is on its way"},
    {"REFUSAL_NO_SUCH_BID", "no such bid", "There is no such bid"},
    {"REFUSAL_MISERE_OFF", "misere is not played", "Misere is not played"},
    {"REFUSAL_BID_TOO_LOW", "does not beat the highest bid", "Bid higher than the highest bid"},
    {"REFUSAL_HAND_IN_PROGRESS", "a hand is in progress", "A hand is in progress"},
    {"REFUSAL_NOT_A_DECK", "not a whole deck", "Not a whole deck"},
};
static_assert(std::size(kReasons) == REFUSAL_COUNT, "a reason without its row");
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
