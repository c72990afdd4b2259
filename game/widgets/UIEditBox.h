// The game's edit box: a panel whose background pulses while it has the
// focus, with an underscore for the cursor. A line longer than the box
// scrolls so that the cursor stays in view.
#pragma once

#include "arcqz7guiwidgets.h"

class TUIEditBox : public TGUIEditbox {
public:
    TUIEditBox(const std::string& caption, const TQZRect& rect, TGUIWindow* parent, int32_t commandId = 0);
    void Draw(const TQZRect& rect) override;
    // The background's alpha at a clock time: a pulse of one second while focused.
    uint8_t BackgroundAlpha(uint32_t clock) const;
    // Pixels of the line scrolled out at the left, as last drawn.
    int32_t Scroll() const { return scroll_; }
    // The scroll that keeps the cursor (x pixels into a line of the given
    // width) in a room of that many pixels, moving as little as it can.
    static int32_t ScrollToShow(int32_t scroll, int32_t cursorX, int32_t lineWidth, int32_t room);

private:
    int32_t scroll_ = 0;
};

TUIEditBox* MakeUIEditBox(const std::string& caption, const TQZRect& rect, TGUIWindow* parent);
