/*
 * Plain and checkbox buttons publish their settings through property lists built on the window's
 * list, take clicks and a keyboard press, and paint themselves from theme colours. A key press on
 * a focused button sets the pressed state and starts a timer, and Update, run each frame, calls
 * Click once KEY_PRESS_MS has passed, so the pressed face shows for that long. The checkbox reuses
 * the button's defaults and click path, flipping its value before the base Click runs.
 */
#include "qz7videochoice.h"
#include "qz7guibutton.h"

#include "qz7timer.h"

// ---------------------------------------------------------------- button

const TQZGUIPropertyList& TQZGUIButton::ButtonProperties()
{
    using W = TQZGUIButton;
    // Built once on first call; the checkbox list extends this one, so it inherits Script as well.
    static const TQZGUIPropertyList list =
        qz7props::Extend(WindowProperties(), {qz7props::String<W>("Script", &W::Script, &W::SetScript)});
    return list;
}

const TQZGUIPropertyList& TQZGUIButton::Properties() const
{
    return ButtonProperties();
}

void TQZGUIButton::InitDefaults()
{
    // ORed in so repaint bits already set survive.
    SetRepaintOptions(RepaintOptions() | QZREPAINT_PRESSED | QZREPAINT_DIRTYTARGET);
    SetCanClick(true);
    SetCanFocus(true);
}

void TQZGUIButton::SetSelected(bool flag)
{
    // An unchanged value returns early, so repeated calls cause no repaint.
    if (flag == selected_) return;
    selected_ = flag;
    Invalidate(true);
}

bool TQZGUIButton::HandleKey(uint32_t key)
{
    // Only key 13 on an enabled, focused button is taken; true tells the caller the key was used,
    // and any other key goes to the window's handling.
    if (key == 13 && Enabled() && HasFocus()) {
        SetState(QZSTATE_PRESSED, true);
        Invalidate(true);
        keyPressed_ = true;
        keyPressTick_ = GetTickMS();
        return true;
    }
    return TQZGUIWindow::HandleKey(key);
}

void TQZGUIButton::Update()
{
    // Waits until a key press is pending and at least KEY_PRESS_MS milliseconds have passed since
    // it.
    if (!keyPressed_ || TickDiff(keyPressTick_, GetTickMS()) < KEY_PRESS_MS) return;
    keyPressed_ = false;
    // If the pressed state was cleared in the meantime, no click fires.
    if (HasState(QZSTATE_PRESSED)) {
        Invalidate(true);
        Click();
    }
}

void TQZGUIButton::Paint(const TQZRect& rect)
{
    PaintPlain(rect);
}

void TQZGUIButton::PaintPlain(const TQZRect& r)
{
    TQZVideo* video = GetVideo();
    if (!video) return;
    // Theme indices are chosen by precedence: pressed beats hover, not shown in the tree beats
    // both, and selected beats all, so a selected, disabled button still gets face 4.
    int32_t face = 6, band = 5, caption = 4;
    if (HasState(QZSTATE_PRESSED)) {
        face = 5;
    } else if (HasState(QZSTATE_HOVER)) {
        face = 7;
    }
    const bool live = IsShownInTree();
    if (!live) face = 2;
    if (selected_) {
        face = 4;
        band = 4;
        caption = 0;
    }
    const TQZColour faceColour = GetThemeColor(face);
    // The face fills all but the bottom 6 pixels and the band fills those; a 30-high button gets
    // 24 face rows.
    video->FillRect({r.left, r.top, r.right, r.bottom - 6}, faceColour);
    video->FillRect({r.left, r.bottom - 6, r.right, r.bottom}, GetThemeColor(band));
    video->DrawFrame(r, GetThemeColor(9), 1, GetThemeColor(9));
    // The caption reads on whatever face the state gives; greyed, it is dimmed.
    const TQZColour ink = live || selected_ ? ReadableCaption(faceColour, GetThemeColor(caption))
                                            : DimmedCaption(faceColour);
    if (!Text().empty()) DrawText(r, Text(), QZFD_ALIGN_CENTRE | QZFD_ALIGN_MIDDLE, ink);
}

// ---------------------------------------------------------------- checkbox

const TQZGUIPropertyList& TQZGUICheckbox::Properties() const
{
    using W = TQZGUICheckbox;
    static const TQZGUIPropertyList list =
        qz7props::Extend(ButtonProperties(), {qz7props::Boolean<W>("Value", &W::Value, &W::SetValue, false)});
    return list;
}

void TQZGUICheckbox::InitDefaults()
{
    TQZGUIButton::InitDefaults();
    // The value is reset after the button defaults.
    value_ = false;
}

void TQZGUICheckbox::SetValue(bool v)
{
    if (v == value_) return;
    value_ = v;
    Invalidate(true);
}

void TQZGUICheckbox::Click()
{
    // The value flips first, so whatever the base Click runs sees the new value.
    SetValue(!value_);
    TQZGUIButton::Click();
}

void TQZGUICheckbox::Paint(const TQZRect& r)
{
    TQZVideo* video = GetVideo();
    if (!video) return;
    const int32_t h = GetHeight();
    // A 20x20 box centred vertically: with h = 30 it spans rows 5 to 25, offset to r's origin.
    const TQZRect box = OffsetRectBy({0, h / 2 - 10, 20, h / 2 + 10}, {r.left, r.top});
    // What the caption stands on: a colour of the box's own, else the
    // panel's white it is placed on.
    TQZColour ground = GetThemeColor(4);
    // Zero paints theme 6 or 4; a value with a non-zero top byte paints itself; any other value
    // paints nothing and keeps theme 4 as the ground.
    if (BGColor() == 0) {
        ground = GetThemeColor(Selected() ? 6 : 4);
        video->FillRect(r, ground);
    } else if (BGColor() > 0xFFFFFF) {
        ground = BGColor();
        video->FillRect(r, ground);
    }
    // Not shown in the tree (it or a parent disabled): greyed as a button is.
    const bool live = IsShownInTree();
    video->FillRect(box, GetThemeColor(!live ? 3 : HasState(QZSTATE_HOVER) ? 8 : 4));
    const TQZColour inner = GetThemeColor(live ? 6 : 2), outer = GetThemeColor(live ? 0 : 2);
    video->DrawFrame(AdjustRect(box, 1, 1, -1, -1), inner, 1, inner);
    video->DrawFrame(box, outer, 1, outer);
    // The caption starts 25 pixels right, clear of the 20-wide box.
    if (!Text().empty())
        DrawText({r.left + 25, r.top, r.right, r.bottom}, Text(), QZFD_ALIGN_MIDDLE,
                 live ? ReadableCaption(ground, GetThemeColor(0)) : DimmedCaption(ground));
    if (!value_) return;
    // The tick is centred 2 pixels left of the box centre; two passes one pixel apart thicken both
    // strokes. For a box at 0,5 to 20,25: cx = 8, cy = 15, lines (4,15)-(8,19)-(16,11).
    const int32_t cx = (box.left + box.right) / 2 - 2, cy = (box.top + box.bottom) / 2;
    const TQZColour tick = GetThemeColor(live ? 6 : 2);
    for (int32_t d = 0; d <= 1; ++d) {
        video->DrawLine({cx - 4, cy - d}, {cx, cy + 4 - d}, tick, tick, 2);
        video->DrawLine({cx, cy + 4 - d}, {cx + 8, cy - 4 - d}, tick, tick, 2);
    }
}
