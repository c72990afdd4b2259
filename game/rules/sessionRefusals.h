// Why the governor refuses an action: one name a rule, each with the text
// the logs and a refused player have always read. The refused-action
// message carries the name as a number after the action, so the values
// never change: a new reason takes the next one.
#pragma once

#include "coreGame.h"

#include <cstdint>
#include <string>

// Every reason once, in the order of its value: name, value, the text the
// logs and a refused player have always read (%1 the seat, %2 the party
// that asked; the odd leading space of the turn's included; the ones no log
// showed before are plain descriptions), and the words the player whose
// move it was reads: why, and what to do instead. The enumeration, the
// names and the texts all come from this list; a row out of its place does
// not compile (sessionRefusals.cpp).
#define VQ_REFUSALS(X)                                                                                                 \
    X(REFUSAL_NONE, 0, "", "")                                                                                         \
    /* A refusal whose rule this peer does not know (a host that names none, or one newer than this peer). */          \
    X(REFUSAL_UNNAMED, 1, "for a reason not named", "The host did not take that move")                                 \
    /* Who may ask. */                                                                                                 \
    X(REFUSAL_HOST_ONLY, 2, "only the host starts games and deals", "Only the host starts games and deals")            \
    X(REFUSAL_NOT_SEAT_OWNER, 3, "party %2 does not own seat %1", "That seat is not yours")                            \
    X(REFUSAL_NOT_LOCAL_PLAYER, 4, "seat %1 is not this machine's player", "The computer is playing this hand")        \
    /* Any action. */                                                                                                  \
    X(REFUSAL_WRONG_STATE, 5, "not at this point of the game", "Too soon: play again in a moment")                     \
    X(REFUSAL_NO_SUCH_SEAT, 6, "no such seat", "There is no such seat")                                                \
    /* A card played. */                                                                                               \
    X(REFUSAL_NO_TRICK, 7, "no trick to play to", "Wait for the next trick")                                           \
    X(REFUSAL_NOT_YOUR_TURN, 8, " not player %1's turn", "Wait for your turn")                                         \
    X(REFUSAL_CARD_MOVING, 9, "a card is still moving", "Wait for the card to land")                                   \
    X(REFUSAL_NOT_HELD, 10, "player %1 not holding card.", "That card is not in your hand")                            \
    X(REFUSAL_ALREADY_PLAYED, 11, "card already played", "That card has been played")                                  \
    X(REFUSAL_SEAT_BUSY, 12, "action already in progress for this player", "Your card is on its way")                  \
    X(REFUSAL_PLAY_QUEUED, 13, "duplicate action already in queue", "Your card is on its way")                         \
    X(REFUSAL_MUST_FOLLOW_SUIT, 14, "must follow suit", "You must follow suit")                                        \
    /* A discard. */                                                                                                   \
    X(REFUSAL_NOT_KITTY, 15, "not in KITTY state", "Not the time to discard")                                          \
    X(REFUSAL_NOT_KITTY_OR_BID_COMPLETE, 16, "not in KITTY or BID_COMPLETE state", "Not the time to discard")          \
    X(REFUSAL_NO_CONTRACT, 17, "no contract", "Not the time to discard")                                               \
    X(REFUSAL_NOT_DECLARER, 18, "only the declarer discards", "Only the declarer discards")                            \
    X(REFUSAL_TOO_MANY_DISCARDS, 19, "cannot discard so many cards", "You keep ten cards")                             \
    X(REFUSAL_DISCARD_NOT_HELD, 20, "hand does not contain card", "That card is not in your hand")                     \
    X(REFUSAL_DISCARD_QUEUED, 21, "duplicate discard action already queued", "That card is on its way")                \
    X(REFUSAL_KITTY_COMING, 22, "the kitty is still coming", "Wait for the kitty")                                     \
    /* A bid. */                                                                                                       \
    X(REFUSAL_NO_AUCTION, 23, "no auction running", "The bidding is over")                                             \
    X(REFUSAL_NOT_BIDDERS_TURN, 24, "not the seat's turn to bid", "Wait for your turn to bid")                         \
    X(REFUSAL_AUCTION_OVER, 25, "the auction is over", "The bidding is over")                                          \
    X(REFUSAL_BID_QUEUED, 26, "the same bid is already queued", "Your bid is on its way")                              \
    X(REFUSAL_NO_SUCH_BID, 27, "no such bid", "There is no such bid")                                                  \
    X(REFUSAL_MISERE_OFF, 28, "misere is not played", "Misere is not played")                                          \
    X(REFUSAL_BID_TOO_LOW, 29, "does not beat the highest bid", "Bid higher than the highest bid")                     \
    /* A new hand. */                                                                                                  \
    X(REFUSAL_HAND_IN_PROGRESS, 30, "a hand is in progress", "A hand is in progress")                                  \
    X(REFUSAL_NOT_A_DECK, 31, "not a whole deck", "Not a whole deck")

enum TRefusal : int32_t {
#define VQ_REFUSAL_VALUE(name, value, text, words) name = value,
    VQ_REFUSALS(VQ_REFUSAL_VALUE)
#undef VQ_REFUSAL_VALUE
};

// One past the last reason.
#define VQ_REFUSAL_ONE(name, value, text, words) +1
constexpr int32_t REFUSAL_COUNT = 0 VQ_REFUSALS(VQ_REFUSAL_ONE);
#undef VQ_REFUSAL_ONE

bool IsRefusal(int32_t value);
// The reason's name ("REFUSAL_MUST_FOLLOW_SUIT"), for test output and logs.
std::string RefusalName(TRefusal reason);
// The reason's text, with %1 the seat and %2 the party that asked
// ("party %2 does not own seat %1").
std::string RefusalText(TRefusal reason, TSeat seat = 0, int32_t party = 0);
// What the player whose move it was reads ("Wait for your turn"); a number
// this peer does not know reads as REFUSAL_UNNAMED.
std::string RefusalWords(TRefusal reason);
