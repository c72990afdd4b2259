/*
 * Draws a white panel and then the smooth texture, whose alpha follows the clock. The caption goes
 * on top, clipped to an inner rectangle and shifted left by the stored scroll. Each Draw
 * recomputes that scroll through ScrollToShow from the cursor's pixel offset, so a line longer
 * than the box keeps its cursor in view.
 */
#include "UIEditBox.h"

#include "UITheme.h"
#include "qz7fonts.h"
#include "qz7texture.h"
#include "qz7timer.h"
#include "qz7video.h"

#include <algorithm>
#include <cmath>
#include <numbers>

TUIEditBox::TUIEditBox(const std::string& caption, const TQZRect& rect, TGUIWindow* parent, int32_t commandId)
    : TGUIEditbox(caption, rect, parent, commandId)
{
    font = UIFont(UIFONT_BUTTON);
    colour = 0xFFFFFF00;
    centreVertical = true;
}

TUIEditBox* MakeUIEditBox(const std::string& caption, const TQZRect& rect, TGUIWindow* parent)
{
    return NewWindow<TUIEditBox>(caption, rect, parent);
}

uint8_t TUIEditBox::BackgroundAlpha(uint32_t clock) const
{
    if (!IsFocused()) return 32;
    // Half a sine each second: 96 at 0 ms, 160 at 500 ms, and back toward 96.
    return uint8_t(96 + std::lround(std::sin(double(clock % 1000) / 1000.0 * std::numbers::pi) * 64));
}

int32_t TUIEditBox::ScrollToShow(int32_t scroll, int32_t cursorX, int32_t lineWidth, int32_t room)
{
    // Example: room 100, cursor at 250, scroll 100 gives 150, which puts the cursor right at the
    // edge.
    if (cursorX - scroll > room) scroll = cursorX - room;
    if (cursorX < scroll) scroll = cursorX;
    // Text taken away at the end gives the room back.
    scroll = std::min(scroll, std::max(0, lineWidth - room));
    return std::max(0, scroll);
}

void TUIEditBox::Draw(const TQZRect& rect)
{
    UIDrawPanel(0xFFFFFFFF, rect);
    if (TQZTexture* smooth = UITexture(UITEX_SMOOTH))
        smooth->Draw(AdjustRect(rect, 4, 4, -4, -4), (TQZColour(BackgroundAlpha(GetTickMS())) << 24) | 0xFFFFFF);
    TQZFont* f = GetFont();
    if (!f) return;
    const TQZRect text{rect.left + 4, rect.top + 2, rect.right - 2, rect.bottom - 4};
    const uint32_t flags = centreVertical ? GUITEXT_VCENTRE : 0;
    const bool focused = IsFocused();
    // Clamped so that substr never starts past the end of the caption.
    const size_t before = size_t(ClampInt(0, Cursor(), int32_t(caption_.size())));
    const int32_t cursorX = f->TextWidth(caption_.substr(0, before));
    // When focused, one underscore's width is kept free, so a cursor after the last character
    // stays inside the clip.
    const int32_t room = std::max(0, text.Width() - (focused ? f->TextWidth("_") : 0));
    scroll_ = ScrollToShow(scroll_, cursorX, f->TextWidth(caption_), room);
    TQZVideo* video = CurrentVideo();
    if (video) video->PushClip(text);
    const int32_t left = text.left - scroll_;
    // The rectangle reaches past the whole shifted line; the clip pushed above bounds what shows.
    f->DrawText({left, text.top, std::max(text.right, left + f->TextWidth(caption_) + 1), text.bottom}, caption_,
                flags, colour);
    if (focused) f->DrawText({left + cursorX, text.top, text.right, text.bottom}, "_", flags, colour);
    if (video) video->PopClip();
}
