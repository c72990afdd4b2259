// A developer's record beside the captured frames (VANTOREL_FRAME_CAPTURE, or
// the folder of a moment of VANTOREL_CAPTURE_SCREENS while it is written):
// for every presented frame in which a card table was drawn, one line of
// "cards.txt" in the capture folder names the frame's file and every card
// the table's board drew in it, with who drew it and where:
//   frame_NNNNNN <card>:<seat of the set, 5 the table, 0 a flight>:<left>,<top> ...
// A script can then check every frame of a deal for a card shown twice.
#pragma once

#include <cstdint>
#include <string>

class TFrameCards {
public:
    // After each drawing of the screens; nothing while no frame is captured.
    void FrameDrawn();
    // The line for a frame of that number from the board of the current
    // screen; "" when no board was drawn since the last one.
    std::string Line(int64_t frame);

private:
    int64_t lastPresent_ = 0;
    uint64_t lastBoardFrame_ = 0;
};
