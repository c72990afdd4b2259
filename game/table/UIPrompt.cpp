#include "UIPrompt.h"

#include "UICardset.h"
#include "UITheme.h"
#include "clRenderer.h"
#include "mgrSession.h"
#include "mgrSettings.h"
#include "qz7fonts.h"
#include "qz7texture.h"

#include <cmath>

namespace {
constexpr int32_t kWideHand = 504;
}  // namespace

TQZRect TUIPrompt::PromptRect(const TQZRect& localHand)
{
    // Clear of a card raised under the pointer, which would cover the line.
    const int32_t above = localHand.top - int32_t(CARDSET_MAX_LIFT);
    if (localHand.Width() > kWideHand) return {localHand.left, above - 50, localHand.right, above - 5};
    return {10, 20, 515, 65};
}

TUIPrompt::TUIPrompt(TGUIWindow* board, const TQZRect& localHand)
    : TGUILabel(Session ? Session->Prompt() : std::string(), PromptRect(localHand), board, 0)
{
    font = UIFont(UIFONT_CAPTION);
    centreHorizontal = GetRect().left != 10;
    centreVertical = true;
    std::unique_ptr<TQZTexture> picture;
    if (TQZTexture::CreateRenderTarget(picture, GetWidth(), GetHeight()) != QZRES_OK) picture.reset();
    SetRenderTarget(std::move(picture));
}

TUIPrompt::~TUIPrompt() { SetRenderTarget(nullptr); }

float TUIPrompt::RevealStep(int32_t milliseconds)
{
    // An absent or zero speed setting reads as 0: a division by it would
    // make the step infinite (or NaN for a zero frame), so it counts as 1.
    int32_t speed = GetSpeedSetting(kPromptSpeedKey);
    if (speed <= 0) speed = 1;
    return float(MaxOf(0, milliseconds)) * 10.0f / float(speed);
}

void TUIPrompt::Update()
{
    TGUILabel::Update();
    Advance(int32_t(UIFrameTime()));
}

void TUIPrompt::ShowNote(const std::string& words)
{
    note_ = words;
    noteLeft_ = words.empty() ? 0 : PROMPT_NOTE_MS;
    // The same words again are shown afresh: the player sees the answer.
    if (!note_.empty() && caption_ == note_) revealWidth_ = 0;
}

void TUIPrompt::Advance(int32_t milliseconds)
{
    if (noteLeft_ > 0) {
        noteLeft_ -= MaxOf(0, milliseconds);
        if (noteLeft_ <= 0) note_.clear();
    }
    const std::string& line = !note_.empty() ? note_ : Session ? Session->Prompt() : caption_;
    if (line != caption_) {
        SetCaption(line);
        revealWidth_ = 0;
    }
    colour = note_.empty() ? 0xFFFFFFFF : PROMPT_NOTE_COLOUR;
    const float width = float(GetWidth());
    if (revealWidth_ < width) {
        revealWidth_ = MinOfSingle(width, revealWidth_ + RevealStep(milliseconds));
        UIRequestFrames();
    }
}

TQZFont* TUIPrompt::LineFont(int32_t width) const
{
    TQZFont* f = GetFont();
    // A long line (a result with two long names) is written smaller rather
    // than cut off at both ends.
    for (int32_t id : {UIFONT_BUTTON, UIFONT_SMALL}) {
        if (!f || f->TextWidth(caption_) <= width) break;
        if (TQZFont* smaller = UIFont(id)) f = smaller;
    }
    return f;
}

TQZRect TUIPrompt::WordsRect() const
{
    const TQZRect r = GetScreenRect();
    TQZFont* f = LineFont(r.Width());
    if (!f || caption_.empty()) return {};
    const int32_t w = std::min(f->TextWidth(caption_), r.Width()), h = std::min(f->LineHeight(), r.Height());
    const int32_t x = centreHorizontal ? r.left + (r.Width() - w) / 2 : r.left;
    const int32_t y = centreVertical ? r.top + (r.Height() - h) / 2 : r.top;
    return {x, y, x + w, y + h};
}

void TUIPrompt::Draw(const TQZRect& rect)
{
    TQZFont* f = LineFont(rect.Width());
    if (!f || caption_.empty()) return;
    uint32_t flags = 0;
    if (centreHorizontal) flags |= GUITEXT_CENTRE;
    if (centreVertical) flags |= GUITEXT_VCENTRE;
    // A dark edge all round, not only the shadow: on a large window the
    // line runs over the bottom of the cards in the middle of the table.
    for (TQZPoint edge : {TQZPoint{-1, 0}, TQZPoint{1, 0}, TQZPoint{0, -1}, TQZPoint{0, 1}, TQZPoint{2, 2}})
        f->DrawText(OffsetRectBy(rect, edge), caption_, flags, 0xFF000000);
    f->DrawText(rect, caption_, flags, colour);
}

void TUIPrompt::DrawAfterChildren()
{
    TQZTexture* picture = Picture();
    if (!picture || !IsVisible()) return;
    TGUIWindow* parent = GetParent();
    const TQZRect at = parent ? OffsetRectBy(GetRect(), {parent->GetDrawRect().left, parent->GetDrawRect().top})
                              : GetRect();
    const int32_t w = GetWidth(), h = GetHeight();
    const int32_t r = MinOf(w, int32_t(std::lround(revealWidth_)));
    if (r > 0) picture->DrawPart({0, 0, r, h}, {at.left, at.top, at.left + r, at.top + h}, 0xFFFFFFFF);
    for (int32_t i = 0; i < PROMPT_EDGE_STRIPS; ++i) {
        const int32_t x = r + PROMPT_EDGE_STRIP * i;
        if (w < x + PROMPT_EDGE_STRIP) break;
        picture->DrawPart({x, 0, x + PROMPT_EDGE_STRIP, h},
                          {at.left + x, at.top, at.left + x + PROMPT_EDGE_STRIP, at.top + h},
                          ColorWithAlpha(uint8_t(255 - 63 * i), 0xFFFFFF));
    }
}
