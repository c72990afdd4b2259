// A developer's record beside the captured frames (VANTOREL_FRAME_CAPTURE, or
// the folder of a moment of VANTOREL_CAPTURE_SCREENS while it is written):
// for every presented frame in which a card table was drawn, one line of
// "cards.txt" in the capture folder names the frame's file and every card
// the table's board drew in it, with who drew it and where:
//   frame_NNNNNN <card>:<seat of the set, 5 the table, 0 a flight>:<left>,<top> ...
// A script can then check every frame of a deal for a card shown twice.
// For every such frame with an achievement pop-up showing, one line of
// "popup.txt" names the frame, where the pop-up stood and how it was drawn:
//   frame_NNNNNN <left> <top> <right> <bottom> <phase 1-5> <plate alpha 0-255>
//                <words' left> <top> <right> <bottom>
// so that a script can check its words in every frame of its life.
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
    // The pop-up's line for a frame of that number; "" when none shows.
    static std::string PopupLine(int64_t frame);

private:
    int64_t lastPresent_ = 0;
    uint64_t lastBoardFrame_ = 0;
};
