// Why the governor refuses an action: one name a rule, each with the text
// the logs and a refused player have always read. The refused-action
// message carries the name as a number after the action, so the values
// never change: a new reason takes the next one.
#pragma once

#include "coreGame.h"

#include <cstdint>
#include <string>

enum TRefusal : int32_t {
    REFUSAL_NONE = 0,
    // A refusal whose rule this peer does not know (a host that names none,
    // or one newer than this peer).
    REFUSAL_UNNAMED = 1,

    // Who may ask.
    REFUSAL_HOST_ONLY = 2,
    REFUSAL_NOT_SEAT_OWNER = 3,
    REFUSAL_NOT_LOCAL_PLAYER = 4,

    // Any action.
    REFUSAL_WRONG_STATE = 5,
    REFUSAL_NO_SUCH_SEAT = 6,

    // A card played.
    REFUSAL_NO_TRICK = 7,
    REFUSAL_NOT_YOUR_TURN = 8,
    REFUSAL_CARD_MOVING = 9,
    REFUSAL_NOT_HELD = 10,
    REFUSAL_ALREADY_PLAYED = 11,
    REFUSAL_SEAT_BUSY = 12,
    REFUSAL_PLAY_QUEUED = 13,
    REFUSAL_MUST_FOLLOW_SUIT = 14,

    // A discard.
    REFUSAL_NOT_KITTY = 15,
    REFUSAL_NOT_KITTY_OR_BID_COMPLETE = 16,
    REFUSAL_NO_CONTRACT = 17,
    REFUSAL_NOT_DECLARER = 18,
    REFUSAL_TOO_MANY_DISCARDS = 19,
    REFUSAL_DISCARD_NOT_HELD = 20,
    REFUSAL_DISCARD_QUEUED = 21,
    REFUSAL_KITTY_COMING = 22,

    // A bid.
    REFUSAL_NO_AUCTION = 23,
    REFUSAL_NOT_BIDDERS_TURN = 24,
    REFUSAL_AUCTION_OVER = 25,
    REFUSAL_BID_QUEUED = 26,
    REFUSAL_NO_SUCH_BID = 27,
    REFUSAL_MISERE_OFF = 28,
    REFUSAL_BID_TOO_LOW = 29,

    // A new hand.
    REFUSAL_HAND_IN_PROGRESS = 30,
    REFUSAL_NOT_A_DECK = 31,
};

// One past the last reason.
constexpr int32_t REFUSAL_COUNT = 32;

bool IsRefusal(int32_t value);
// The reason's name ("REFUSAL_MUST_FOLLOW_SUIT"), for test output and logs.
std::string RefusalName(TRefusal reason);
// The reason's text, with %1 the seat and %2 the party that asked
// ("party %2 does not own seat %1").
std::string RefusalText(TRefusal reason, TSeat seat = 0, int32_t party = 0);
// What the player whose move it was reads ("Wait for your turn"); a number
// this peer does not know reads as REFUSAL_UNNAMED.
std::string RefusalWords(TRefusal reason);
