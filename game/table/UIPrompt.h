// The prompt line above the local player's hand: the session's prompt text,
// drawn into a picture of its own and typed in from the left with a soft
// edge each time it changes.
#pragma once

#include "arcqz7guiwidgets.h"

#include <string>

class TQZTexture;

// The reveal moves on by frame time x 10 / "Speed.Prompt" pixels a frame.
constexpr const char* kPromptSpeedKey = "Speed.Prompt";
// A note for the player (why a move was refused) shows in place of the
// prompt this long, in the note's colour, then the prompt comes back.
constexpr int32_t PROMPT_NOTE_MS = 2500;
constexpr TQZColour PROMPT_NOTE_COLOUR = 0xFFFFD75A;
// The soft edge: four strips of six pixels, fading out.
constexpr int32_t PROMPT_EDGE_STRIPS = 4;
constexpr int32_t PROMPT_EDGE_STRIP = 6;

class TUIPrompt : public TGUILabel {
public:
    // localHand: the rectangle of the local seat's hand on the board.
    TUIPrompt(TGUIWindow* board, const TQZRect& localHand);
    ~TUIPrompt() override;

    void Update() override;
    void Draw(const TQZRect& rect) override;
    void DrawAfterChildren() override;
    // One frame of the given length: follows the session's prompt text (or
    // the note while it lasts) and uncovers more of it.
    void Advance(int32_t milliseconds);
    // Shows the words in place of the prompt for PROMPT_NOTE_MS; a note
    // given while one shows replaces it and starts again.
    void ShowNote(const std::string& words);
    // The note showing now; "" when the prompt shows.
    const std::string& Note() const { return note_; }

    // Above a hand wider than 504 pixels (and above a card raised from it),
    // else at the top left.
    static TQZRect PromptRect(const TQZRect& localHand);
    // Pixels uncovered per frame of the given length.
    static float RevealStep(int32_t milliseconds);

    float RevealWidth() const { return revealWidth_; }
    // Where the line's words stand (screen), in the face Draw picks for
    // them; empty without words.
    TQZRect WordsRect() const;
    // The picture the caption is drawn into; nullptr when none could be made
    // (then the caption is drawn straight onto the screen, whole).
    TQZTexture* Picture() const { return GetRenderTarget(); }

private:
    // The face the caption is written in on a line of that width.
    TQZFont* LineFont(int32_t width) const;

    float revealWidth_ = 0;
    std::string note_;
    int32_t noteLeft_ = 0;  // ms
};
