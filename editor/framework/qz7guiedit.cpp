/*
 * Implements a single-line edit box over the window's text. cursor_, anchor_, selStart_/selEnd_
 * and first_ (the first shown character) are byte positions in that text, pulled back inside its
 * length by SetText. Each edit goes through Insert or DeleteRange, which rebuild the string and
 * call SetText, so clamping and the change message always run, and then move the cursor. A mouse
 * press sets the anchor and a drag selects from it. HandleKey maps clipboard, editing, movement
 * and printable keys onto these helpers. ShownText swaps each line break for one mark, so widths
 * measured on it line up with text positions.
 */
#include "qz7videochoice.h"
#include "qz7guiedit.h"

#include "qz7guiclipboard.h"
#include "qz7timer.h"

namespace {
constexpr uint32_t kBackspace = 8, kEnter = 13;
constexpr uint32_t kDelete = 0x100002E, kHome = 0x1000024, kEnd = 0x1000023, kLeft = 0x1000025, kRight = 0x1000027;
// Shift is ORed into a key code, as the paired case labels in HandleKey expect.
constexpr uint32_t kShift = 0x10000;
constexpr uint32_t kKeypad0 = 0x1000060, kKeypad9 = 0x1000069;
// Ctrl with a letter: the documented codes, and the control characters the
// keyboard gives for them.
constexpr uint32_t kCopy = 0x1040043, kCut = 0x1040058, kPaste = 0x1040056, kRedo = 0x1040059;
}  // namespace

const TQZGUIPropertyList& TQZGUIEdit::Properties() const
{
    using W = TQZGUIEdit;
    namespace p = qz7props;
    // A MessageOnChange of 0 means SetText sends no change message; only values above 0 are sent.
    static const TQZGUIPropertyList list =
        p::Extend(WindowProperties(), {p::Integer<W>("MaxLength", &W::MaxLength, &W::SetMaxLength, true, 255),
                                       p::Integer<W>("MessageOnChange", &W::MessageOnChange,
                                                     &W::SetMessageOnChange, true, 0)});
    return list;
}

void TQZGUIEdit::InitDefaults()
{
    SetTextDraw(QZFD_ALIGN_LEFT | QZFD_ALIGN_MIDDLE);
    // The cursor starts at the end of any text already set, with an empty selection there.
    cursor_ = Length();
    selStart_ = selEnd_ = cursor_;
    SetRepaintOptions(RepaintOptions() | QZREPAINT_DIRTYTARGET | QZREPAINT_CLIP);
    SetCanClick(true);
    SetCanFocus(true);
    SetCanDrag(true);
    SetPointerShape(QZCURSOR_IBEAM);
}

// ---------------------------------------------------------------- text and cursor

void TQZGUIEdit::SetText(const std::string& text)
{
    // Same text returns early, so no change message is sent and positions are kept.
    if (text == Text()) return;
    std::string t = text;
    // Each CR LF pair is removed outright, not replaced by a mark; a lone CR or LF stays and shows
    // as kLineBreakMark.
    for (size_t i = t.find("\r\n"); i != std::string::npos; i = t.find("\r\n", i)) t.erase(i, 2);
    TQZGUIWindow::SetText(t);
    const int32_t n = Length();
    // Every position is clamped so a shorter text cannot leave one past its end; first_ is also
    // kept at or before the cursor.
    cursor_ = MinOf(cursor_, n);
    anchor_ = MinOf(anchor_, n);
    selStart_ = MinOf(selStart_, n);
    selEnd_ = MinOf(selEnd_, n);
    first_ = MinOf(first_, cursor_);
    // Sent for any change, including ones made by code, not only for typing.
    if (messageOnChange_ > 0) Notify(messageOnChange_, this);
}

std::string TQZGUIEdit::ShownText() const
{
    std::string t = Text();
    for (char& c : t)
        if (c == '\r' || c == '\n') c = kLineBreakMark;
    return t;
}

int32_t TQZGUIEdit::WidthOf(int32_t count) const
{
    // Pixel width of the first count shown characters; a count past the end is cut to the length.
    return count <= 0 ? 0 : TextWidth(ShownText().substr(0, size_t(MinOf(count, Length()))));
}

int32_t TQZGUIEdit::VisibleEnd(int32_t first) const
{
    // The room for text is the width minus 12 when scrolled (first > 0) or 6 otherwise, minus 2
    // more. j grows while the run from first to j fits, so the result is one past the last
    // character that fits whole.
    const int32_t avail = GetWidth() - (first > 0 ? 12 : 6) - 2;
    const std::string shown = ShownText();
    int32_t j = first;
    while (j < Length() && TextWidth(shown.substr(size_t(first), size_t(j + 1 - first))) <= avail) ++j;
    return j;
}

void TQZGUIEdit::SetCursor(int32_t position)
{
    cursor_ = ClampInt(0, position, Length());
    // If the whole text fits, there is no scrolling. Otherwise first_ jumps back to a cursor left
    // of it, or steps forward one character at a time until the cursor is within VisibleEnd.
    if (TextWidth(ShownText()) < GetWidth() - 2) {
        first_ = 0;
    } else if (cursor_ < first_) {
        first_ = cursor_;
    } else {
        while (first_ < cursor_ && cursor_ > VisibleEnd(first_)) ++first_;
    }
    Invalidate(true);
}

void TQZGUIEdit::SetSelection(int32_t from, int32_t to)
{
    // Reversed arguments are swapped so selStart_ never exceeds selEnd_, as HasSelection and
    // SelectedText need.
    selStart_ = ClampInt(0, MinOf(from, to), Length());
    selEnd_ = ClampInt(0, MaxOf(from, to), Length());
    Invalidate(true);
}

std::string TQZGUIEdit::SelectedText() const
{
    return HasSelection() ? Text().substr(size_t(selStart_), size_t(selEnd_ - selStart_)) : std::string();
}

int32_t TQZGUIEdit::CharAt(int32_t x) const
{
    // x is relative to the box, so the width of the scrolled-off characters is added to get an x
    // in the whole text.
    const int32_t xp = WidthOf(first_) + x;
    // A point right of all the text gives the end position.
    if (TextWidth(ShownText()) < xp) return Length();
    int32_t i = 0;
    while (i < Length() && WidthOf(i + 1) <= xp) ++i;
    return i;
}

void TQZGUIEdit::MoveCursor(int32_t position, bool extend)
{
    // The anchor is set only when a selection starts, so repeated shifted moves keep extending
    // from the same end.
    if (extend && !HasSelection()) anchor_ = cursor_;
    SetCursor(position);
    if (extend) {
        SetSelection(anchor_, cursor_);
    } else {
        SetSelection(cursor_, cursor_);
    }
}

void TQZGUIEdit::DeleteRange(int32_t from, int32_t to)
{
    from = ClampInt(0, from, Length());
    // to is clamped at or after from, so a reversed range becomes empty and nothing is deleted.
    to = ClampInt(from, to, Length());
    if (from == to) return;
    std::string t = Text();
    t.erase(size_t(from), size_t(to - from));
    // Positions are set to from before SetText, so its clamping finds them already valid.
    cursor_ = from;
    selStart_ = selEnd_ = from;
    SetText(t);
    SetCursor(from);
}

void TQZGUIEdit::Insert(const std::string& text)
{
    // Characters outside PassesFilter are dropped, including pasted line breaks.
    std::string add;
    for (char c : text) {
        if (PassesFilter(c)) add += c;
    }
    // The selection is deleted first, so the length limit counts the room it frees.
    if (HasSelection()) DeleteRange(selStart_, selEnd_);
    // With a limit of 10 and a length of 8, only the first two characters go in. A limit of 0 or
    // less means no limit.
    if (maxLength_ > 0) add = add.substr(0, size_t(MaxOf(0, maxLength_ - Length())));
    if (add.empty()) return;
    std::string t = Text();
    const int32_t at = cursor_;
    t.insert(size_t(at), add);
    SetText(t);
    SetCursor(at + int32_t(add.size()));
    SetSelection(cursor_, cursor_);
}

// ---------------------------------------------------------------- input

void TQZGUIEdit::MouseDown(bool down, TQZPoint point)
{
    TQZGUIWindow::MouseDown(down, point);
    // The base handler also runs for the release; only a press inside the box moves the cursor.
    if (!down || !PointInRect(point, {0, 0, GetWidth(), GetHeight()})) return;
    const int32_t pos = CharAt(point.x);
    anchor_ = pos;
    SetCursor(pos);
    SetSelection(cursor_, cursor_);
}

void TQZGUIEdit::DragMove(TQZPoint delta)
{
    // delta counts from where the drag began, so the point is the origin plus delta, and the
    // selection runs from the anchor the press set.
    const int32_t pos = CharAt(DragOrigin().x + delta.x);
    SetCursor(pos);
    SetSelection(anchor_, pos);
}

void TQZGUIEdit::Click()
{
    // Typing, not clicking, is what an edit box reports.
    SetState(QZSTATE_PRESSED, false);
}

bool TQZGUIEdit::ClipboardKey(uint32_t key)
{
    // Each clipboard key reports itself taken even when it does nothing, so it never reaches the
    // base handler.
    if (key == kCopy || key == 3) {
        // A clipboard that cannot be set keeps what it had.
        if (HasSelection()) (void)SetClipboardText(this, SelectedText());
        return true;
    }
    if (key == kCut || key == 24) {
        if (HasSelection()) {
            (void)SetClipboardText(this, SelectedText());  // a clipboard that cannot be set keeps what it had
            DeleteRange(selStart_, selEnd_);
        }
        return true;
    }
    if (key == kPaste || key == 22) {
        // Pasting goes through Insert, so the filter, the selection and the length limit all
        // apply.
        if (IsClipboardTextAvailable()) Insert(GetClipboardText(this));
        return true;
    }
    return key == kRedo || key == 25;  // taken, nothing to redo
}

bool TQZGUIEdit::HandleKey(uint32_t key)
{
    // When disabled or without focus, the box passes every key to the base window.
    if (!Enabled() || !HasFocus()) return TQZGUIWindow::HandleKey(key);
    // Clipboard keys are checked first, so their codes are never inserted as characters.
    if (ClipboardKey(key)) return true;
    switch (key) {
    case kBackspace:
        // At position 0 Backspace does nothing but is still taken.
        if (cursor_ > 0) DeleteRange(cursor_ - 1, cursor_);
        return true;
    case kDelete:
        if (HasSelection()) {
            DeleteRange(selStart_, selEnd_);
        } else {
            // Without a selection, Delete removes the character after the cursor; at the end,
            // DeleteRange sees an empty range and returns.
            DeleteRange(cursor_, cursor_ + 1);
        }
        return true;
    // Enter sends the box's own ID as the message, whatever MessageOnChange holds.
    case kEnter: Notify(ID(), this); return true;
    // key & kShift is nonzero when Shift is held, which makes the move extend the selection.
    case kHome: case kHome | kShift: MoveCursor(0, key & kShift); return true;
    case kEnd: case kEnd | kShift: MoveCursor(Length(), key & kShift); return true;
    // Moving left from 0 asks for -1, which SetCursor clamps back to 0.
    case kLeft: case kLeft | kShift: MoveCursor(cursor_ - 1, key & kShift); return true;
    case kRight: case kRight | kShift: MoveCursor(cursor_ + 1, key & kShift); return true;
    default: break;
    }
    // Printable codes 32 to 126 are inserted as typed.
    if (key >= 32 && key <= 126) {
        Insert(std::string(1, char(key)));
        return true;
    }
    if (key >= kKeypad0 && key <= kKeypad9) {
        // Keypad digits map to their character: kKeypad0 + 7 inserts '7'.
        Insert(std::string(1, char('0' + (key - kKeypad0))));
        return true;
    }
    // A character beyond the ones the text holds (not a key's code).
    if (key >= 127 && key < QZKEY_SHIFT) {
        if (auto tell = onRefusedCharacter) tell(this, key);
        return true;
    }
    return TQZGUIWindow::HandleKey(key);
}

// ---------------------------------------------------------------- painting

void TQZGUIEdit::Paint(const TQZRect& r)
{
    TQZVideo* video = GetVideo();
    if (!video) return;
    // A BGColor of 0 counts as unset and is replaced by a theme colour.
    TQZColour background = BGColor() != 0 ? BGColor() : GetThemeColor(8);
    // Greyed also when a parent is disabled (a modal dialog disables the screen's panels).
    if (!IsShownInTree()) background = GetThemeColor(2);
    const TQZRect inner = AdjustRect(r, 1, 1, -1, -1);
    video->FillRect(r, background);
    video->FillRect({r.left, inner.bottom - 3, r.right, r.bottom}, GetThemeColor(6));
    video->DrawFrame(r, GetThemeColor(9), 1, GetThemeColor(9));
    // scrolled and beyond each narrow the text area by 7 pixels on their side instead of 2,
    // leaving room for the triangles drawn at the end.
    const bool scrolled = first_ > 0, beyond = VisibleEnd(first_) < Length();
    const TQZRect a{inner.left + (scrolled ? 7 : 2), inner.top + 1, inner.right - (beyond ? 7 : 2), inner.bottom - 4};
    // offset turns text positions into drawn x: each is the width up to it minus the width
    // scrolled away.
    const int32_t offset = scrolled ? WidthOf(first_) : 0;
    const std::string shown = ShownText();
    DrawText(a, shown.substr(size_t(first_)), TextDraw(), Color());
    if (HasSelection()) {
        const TQZRect sel{a.left + WidthOf(selStart_) - offset, a.top, a.left + WidthOf(selEnd_) - offset, a.bottom};
        video->FillRect(sel, GetThemeColor(HasFocus() ? 7 : 3));
        // The selected run is drawn again over its highlight, in a different colour.
        DrawText(sel, shown.substr(size_t(selStart_), size_t(selEnd_ - selStart_)), TextDraw(), GetThemeColor(4));
    }
    if (HasFocus()) {
        const int32_t x = WidthOf(cursor_) - offset;
        // The caret alternates colours on a 1000 ms cycle, 600 ms in one and 400 in the other; it
        // changes only when the box is painted again.
        const int32_t blink = GetTickMS() % 1000 < 600 ? 6 : 7;
        video->FillRect({a.left + x + 1, a.top + 2, a.left + x + 2, a.bottom - 4}, GetThemeColor(blink));
    }
    const int32_t y = (a.top + a.bottom) / 2;
    // Triangles point left when text is scrolled off the start and right when more lies past the
    // end.
    if (scrolled)
        video->FillTriangle({{inner.left, y}, {inner.left + 5, y - 5}, {inner.left + 5, y + 5}}, GetThemeColor(6));
    if (beyond)
        video->FillTriangle({{inner.right - 5, y - 5}, {inner.right, y}, {inner.right - 5, y + 5}}, GetThemeColor(6));
}
