/*
 * Implements the scroll bar. value_ lies between min_ and ValueHigh, the highest value that still
 * leaves a full page in the range. Each bound setter goes through Clamp, which fits the page to
 * the range and passes the value back through SetValue, the one place that calls onValueChange.
 * The thumb's length and start come from the track length, Coverage and the value. Presses beside
 * the thumb, drags and keys all change the value through SetValue. Sums of bounds are done in 64
 * bits and saturated back to 32.
 */
#include "qz7videochoice.h"
#include "qz7guiscrollbar.h"

#include "qz7text.h"

#include <algorithm>
#include <cmath>

const std::vector<std::string>& ScrollBarStyleNames()
{
    // Order must match TScrollBarStyle, since the style's value indexes this list.
    static const std::vector<std::string> names = {"scrVertical", "scrHorizontal"};
    return names;
}

const TQZGUIPropertyList& TQZGUIScrollBar::Properties() const
{
    using W = TQZGUIScrollBar;
    namespace p = qz7props;
    // Coverage has no setter, and OnValueChange is listed but cannot be set through the
    // properties.
    static const TQZGUIPropertyList list = p::Extend(
        WindowProperties(),
        {p::Float<W>("Coverage", &W::Coverage, nullptr), p::Integer<W>("InsetPixels", &W::InsetPixels, &W::SetInsetPixels, true, 1),
         p::Integer<W>("LargeStep", &W::LargeStep, &W::SetLargeStep, true, 20),
         p::Integer<W>("Max", &W::Max, &W::SetMax, true, 100), p::Integer<W>("Min", &W::Min, &W::SetMin, true, 0),
         p::Integer<W>("PageSize", &W::PageSize, &W::SetPageSize, true, 20),
         p::Integer<W>("SmallStep", &W::SmallStep, &W::SetSmallStep, true, 1),
         p::Enumeration<W, TScrollBarStyle>("Style", ScrollBarStyleNames(), &W::Style, &W::SetStyle),
         p::Integer<W>("Value", &W::Value, &W::SetValue, true, 50),
         p::Unsettable("OnValueChange", TQZPropKind::Method)});
    return list;
}

void TQZGUIScrollBar::InitDefaults()
{
    SetRepaintOptions(QZREPAINT_PRESSED);
    SetCanClick(true);
    SetCanDrag(true);
    SetCanFocus(true);
}

// ---------------------------------------------------------------- value

namespace {
int32_t Saturate(int64_t v)
{
    return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}
}  // namespace

int32_t TQZGUIScrollBar::ValueHigh() const
{
    // With min 0, max 100 and page 20, the value runs from 0 to 81. A page larger than the range
    // would go below min, so min is the floor.
    return MaxOf(min_, Saturate(int64_t(max_) - pageSize_ + 1));
}

void TQZGUIScrollBar::Clamp()
{
    // The page is kept between 1 and the number of values in the range; an empty or reversed range
    // still allows a page of 1.
    pageSize_ = ClampInt(1, pageSize_, MaxOf(1, Saturate(int64_t(max_) - min_ + 1)));
    // value_ is passed back so the new bounds clamp it; if it does not change, no handler runs.
    SetValue(value_);
}

void TQZGUIScrollBar::SetValue(int32_t v)
{
    v = ClampInt(min_, v, ValueHigh());
    if (v == value_) return;
    value_ = v;
    Invalidate(true);
    // The handler is copied first, so the call does not run through the member itself if the
    // handler replaces it.
    if (auto handler = onValueChange) handler(this);
}

void TQZGUIScrollBar::SetBound(int32_t& field, int32_t v)
{
    field = v;
    Clamp();
    // Repaints even when Clamp left the value unchanged, since the thumb's size may still change.
    Invalidate(true);
}

void TQZGUIScrollBar::SetMax(int32_t v) { SetBound(max_, v); }

void TQZGUIScrollBar::SetMin(int32_t v) { SetBound(min_, v); }

void TQZGUIScrollBar::SetPageSize(int32_t v) { SetBound(pageSize_, v); }

void TQZGUIScrollBar::SetRange(int32_t lo, int32_t hi, int32_t page)
{
    // The page as it will be kept: one larger than the range is no change
    // the second time, and must not repaint every frame.
    const int32_t kept = ClampInt(1, page, MaxOf(1, Saturate(int64_t(hi) - lo + 1)));
    // Unchanged bounds return before any field is touched, so there is no repaint.
    if (lo == min_ && hi == max_ && kept == pageSize_) return;
    min_ = lo;
    max_ = hi;
    // The raw page is stored, and Clamp then fits it to the same value as kept.
    pageSize_ = page;
    Clamp();
    Invalidate(true);
}

void TQZGUIScrollBar::SetInsetPixels(int32_t v)
{
    inset_ = v;
    Invalidate(true);
}

void TQZGUIScrollBar::SetStyle(TScrollBarStyle s)
{
    style_ = s;
    Invalidate(true);
}

float TQZGUIScrollBar::Coverage() const
{
    // The range counts values inclusively, in 64 bits so that max - min cannot overflow. For 0..99
    // with page 20, coverage is 20 / 100 = 0.2.
    const int64_t range = int64_t(max_) - min_ + 1;
    if (range <= 0) return 1.0f;
    return ClampSingle(0.0f, float(pageSize_) / float(range), 1.0f);
}

// ---------------------------------------------------------------- geometry

int32_t TQZGUIScrollBar::TrackLength() const
{
    // The track is the bar's long side minus the inset at each end.
    return MaxOf(0, (Vertical() ? GetHeight() : GetWidth()) - 2 * inset_);
}

int32_t TQZGUIScrollBar::ThumbLength() const
{
    const int32_t track = TrackLength();
    const int32_t thickness = (Vertical() ? GetWidth() : GetHeight()) - 2 * inset_;
    // The thumb is at least as long as the bar is thick and never longer than the track. A track
    // of 200, coverage 0.2 and thickness 14 give 40.
    const int32_t thumb = MaxOf(int32_t(std::lround(track * Coverage())), thickness);
    return ClampInt(0, thumb, track);
}

int32_t TQZGUIScrollBar::ThumbStart() const
{
    const int64_t span = int64_t(max_) - min_ - pageSize_;
    // A page covering the whole range leaves the thumb at the start.
    if (span < 0) return 0;
    const int32_t free = TrackLength() - ThumbLength();
    // With min 0, max 100 and page 20, span + 1 is 81, so value 81 (ValueHigh) maps to the whole
    // free length, the track's end.
    return int32_t(std::lround(double(int64_t(value_) - min_) / double(span + 1) * free));
}

TQZRect TQZGUIScrollBar::ThumbRect() const
{
    const int32_t start = inset_ + ThumbStart(), end = start + ThumbLength();
    if (Vertical()) return {inset_, start, GetWidth() - inset_, end};
    return {start, inset_, end, GetHeight() - inset_};
}

// ---------------------------------------------------------------- input

void TQZGUIScrollBar::MouseDown(bool down, TQZPoint point)
{
    TQZGUIWindow::MouseDown(down, point);
    // Only a press that the base handler turned into a drag is handled.
    if (!down || !HasState(QZSTATE_DRAGGING)) return;
    // Drag counters restart at each press, since DragMove's delta counts from the press.
    dragDone_ = 0;
    dragCarry_ = 0;
    const TQZRect thumb = ThumbRect();
    if (PointInRect(point, thumb)) return;
    // Beside the thumb: a large step toward the press, and no drag.
    SetState(QZSTATE_DRAGGING, false);
    const bool before = Vertical() ? point.y < thumb.top : point.x < thumb.left;
    SetValue(value_ + (before ? -largeStep_ : largeStep_));
}

void TQZGUIScrollBar::DragMove(TQZPoint delta)
{
    const int32_t along = Vertical() ? delta.y : delta.x;
    // delta is the total since the press; only the part since the last move is applied.
    const int32_t movement = along - dragDone_;
    dragDone_ = along;
    // A thumb that fills its track has no room to move in: nothing to do.
    const int32_t free = TrackLength() - ThumbLength();
    if (free <= 0 || movement == 0) return;
    // Pixels are scaled to values, span + 1 values over free pixels. Fractions carry over in
    // dragCarry_, so slow drags still move the value. With free 160 and 81 values, each pixel adds
    // 0.506, and two pixels step the value by 1.
    dragCarry_ += double(movement) * double(int64_t(max_) - min_ - pageSize_ + 1) / free;
    const double whole = std::trunc(dragCarry_);
    dragCarry_ -= whole;
    // whole is clamped before the int64 cast, so the cast stays defined for any size of drag.
    if (whole != 0) SetValue(Saturate(int64_t(std::clamp(whole, -4e9, 4e9)) + value_));
}

bool TQZGUIScrollBar::HandleKey(uint32_t key)
{
    if (Enabled() && HasFocus()) {
        switch (key) {
        // The first two codes step by largeStep_ down and up; the next two pairs step by
        // smallStep_ down and up.
        case 0x1000021: SetValue(value_ - largeStep_); return true;
        case 0x1000022: SetValue(value_ + largeStep_); return true;
        case 0x1000025:
        case 0x1000026: SetValue(value_ - smallStep_); return true;
        case 0x1000027:
        case 0x1000028: SetValue(value_ + smallStep_); return true;
        default: break;
        }
    }
    return TQZGUIWindow::HandleKey(key);
}

// ---------------------------------------------------------------- painting

void TQZGUIScrollBar::Paint(const TQZRect& r)
{
    TQZVideo* video = GetVideo();
    if (!video) return;
    // A BGColor of 0 leaves the area unfilled.
    if (BGColor() != 0) video->FillRect(r, BGColor());
    video->DrawRoundRect(AdjustRect(r, inset_, inset_, -inset_, -inset_), GetThemeColor(2), 0);
    // ThumbRect is in the bar's own coordinates, so it is moved by r's corner.
    const TQZRect thumb = OffsetRectBy(ThumbRect(), {r.left, r.top});
    // Dragging takes precedence over hover when choosing the thumb colour.
    int32_t face = HasState(QZSTATE_DRAGGING) ? 5 : HasState(QZSTATE_HOVER) ? 7 : 6;
    if (!IsShownInTree()) face = 3;  // greyed while it or a parent is disabled
    video->DrawRoundRect(thumb, GetThemeColor(face), 0);
    if (HasFocus()) video->DrawRoundRect(thumb, GetThemeColor(3), 1);
    if (!Text().empty()) {
        // %value% in the text becomes the current value, so "Volume %value%" shows "Volume 50".
        const std::string caption = ReplacePairs(Text(), {{"%value%", std::to_string(value_)}});
        DrawText(CaptionRect(r, thumb, TextWidth(caption)), caption, QZFD_ALIGN_CENTRE | QZFD_ALIGN_MIDDLE, GetColor());
    }
}

TQZRect TQZGUIScrollBar::CaptionRect(const TQZRect& r, const TQZRect& thumb, int32_t textWidth) const
{
    // The caption keeps to the track's longer free part, so the thumb never
    // covers it; it is drawn in the window's colour, which reads on the track.
    if (Vertical()) return r;
    // In a bar 200 wide with the thumb at 40..80, the left part is 40 and the right part 120. The
    // caption goes in 80..200 if it is at most 120 wide, and otherwise uses the whole bar.
    const int32_t before = thumb.left - r.left, after = r.right - thumb.right;
    const TQZRect side = before >= after ? TQZRect{r.left, r.top, thumb.left, r.bottom}
                                         : TQZRect{thumb.right, r.top, r.right, r.bottom};
    return side.Width() >= textWidth ? side : r;
}
