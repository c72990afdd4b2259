// A developer's record of the card table (VANTOREL_CAPTURE_SCREENS=<folder>):
// the frames presented at a few moments of a game are written as PNG files
// into subfolders named after the moment ("auction", "midtrick", "handwon",
// "gamewon", "playing", "gathered-top" for a trick come to rest at the top
// seat; "deal": every frame of the first deal, with the cards drawn in each
// in its "cards.txt"; "achievement-<id>": an unlock's pop-up, the first
// one's every frame from its slide in to its fade with where it stood in
// each in its "popup.txt", later ones at rest; "refused": every frame while
// the prompt line says why a move was refused), once each, so a whole game
// can be looked at afterwards without writing every frame.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class TScreenCapture {
public:
    // Reads the switch; inactive without it.
    TScreenCapture();
    bool Active() const { return !folder_.empty(); }
    // Once a frame, after the screens' update and before the redraw request.
    void FrameDone();
    // What the table shows now, as moments' names, the first to be taken
    // first; empty for none. A pop-up counts in every phase of its life, or
    // (popupLife false) only at rest.
    static std::vector<std::string> Moments(bool popupLife);
    // The first of them; "" for none.
    static std::string Moment();

private:
    std::string folder_;
    std::string open_;      // the moment being written
    std::string taken_;     // the moments already recorded, as "|name|"
    std::string firstPopup_;  // the first pop-up's moment: its whole life is written
    int32_t framesLeft_ = 0;  // frames still written into the open moment
};
