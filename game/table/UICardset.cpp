/*
 * Shows a card set as a fan, a column or a circle, and turns clicks on its cards into card
 * commands. Each frame, Update reads the pointer and Animate raises the card under it (when
 * MayRise allows), then slides each card's rectangle towards its CalcCardPositions place. lift_
 * and cardRects_ are indexed by card, so both follow a card that changes position. Draw calls
 * DrawKey, which fills marks_, before DrawPlan, which reads it. DecodeCardCommand turns a
 * MouseDown command id back into seat and card.
 */
#include "UICardset.h"

#include "UITheme.h"
#include "clCardGraphics.h"
#include "clShellLinks.h"
#include "clVideoDraw.h"
#include "coreGameDiagnostics.h"
#include "mgrResources.h"
#include "mgrSession.h"
#include "mgrSettings.h"
#include "mgrVideo.h"
#include "qz7texture.h"
#include "qz7timer.h"
#include "sessionActions.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr double kTwoPi = 6.283185307179586;

bool IsPlaced(const TQZRect& r)
{
    // The all-zero rectangle is what an unplaced card holds: cardRects_ starts that way, and
    // CardRect returns it out of range.
    return r.left != 0 || r.top != 0 || r.right != 0 || r.bottom != 0;
}

// One edge towards its target by at most step.
int32_t Towards(int32_t value, int32_t target, int32_t step)
{
    // The value never passes the target: 100 towards 110 by 4 gives 104, and 108 by 4 gives 110.
    if (value < target) return std::min(value + step, target);
    return std::max(value - step, target);
}

int32_t FloatBits(float value)
{
    int32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Whether a click on the card of the seat's hand would be taken now, as
// far as the hand shows it (which cards rise): in trick play the
// governor's answer to the play; elsewhere the card must be this machine's
// player's. The screen that hears the click asks for itself.
bool WouldTake(TSeat seat, TCard card)
{
    if (!Session) return false;
    if (CurrentStateId() == STATE_GAME) return PlayRefusal(*Session, seat, card) == REFUSAL_NONE;
    return Session->IsLocalHuman(seat);
}

}  // namespace

TQZPoint CardsetStep(int32_t layout, TQZPoint area, TQZPoint card, int32_t count)
{
    // At least nine steps are shared out, so a short hand keeps a tight spacing, and a step never
    // passes half a card. A fan 500 wide with 100-wide cards steps 400 / 13 = 30 for 13 cards but
    // 400 / 9 = 44 for 3. For the circle, cards of 100 by 140 step 50 by 49.
    const int32_t spread = std::max(9, count);
    switch (layout) {
    case CARDSET_FAN:
        return {std::min((area.x - card.x) / spread, card.x / 2), 0};
    case CARDSET_COLUMN:
        return {0, std::min((area.y - card.y) / spread, card.y / 2)};
    default:
        return {card.x * 10 / 20, card.y * 7 / 20};
    }
}

std::optional<TCardClick> DecodeCardCommand(int32_t id)
{
    const int32_t code = id - GUICMD_CARD;
    // Ids below one seat step carry seat 0 and are refused, as are a seat or card out of range.
    if (code < GUICMD_CARD_SEAT_STEP) return std::nullopt;
    const int32_t seat = code / GUICMD_CARD_SEAT_STEP;
    const TCard card = code % GUICMD_CARD_SEAT_STEP;
    if (!IsSeat(seat) || !IsCardInDeck(card)) return std::nullopt;
    return TCardClick{TSeat(seat), card};
}

TUICardset::TUICardset(const TQZRect& rect, TGUIWindow* parent, int32_t layout, const TCardset* cards)
    : TGUIWindow(rect, parent, 0), layout(layout), cards_(cards)
{
    mouseEnabled = true;
    forwardCommands = true;
}

TQZPoint TUICardset::CardSize() const
{
    if (Video) return Video->CardSize();
    return {CARDGFX_FALLBACK_WIDTH, CARDGFX_FALLBACK_HEIGHT};
}

int32_t TUICardset::Count() const
{
    return cards_ ? std::min(cards_->Count(), CARDSET_POSITIONS) : 0;
}

TQZRect TUICardset::CardRect(TCard card) const
{
    return card >= 0 && card < CARDSET_CARDS ? cardRects_[size_t(card)] : TQZRect{};
}

float TUICardset::Lift(int32_t position) const
{
    if (!cards_ || position < 1 || position > Count()) return 0.0f;
    const TCard card = cards_->Get(position);
    // Lift is kept per card rather than per position, so a raised card stays raised when a sort
    // moves it.
    return card >= 0 && card < CARDSET_CARDS ? lift_[size_t(card)] : 0.0f;
}

// ---------------------------------------------------------------- geometry

TQZRect TUICardset::CalcCardPositions(int32_t position) const
{
    const TQZPoint card = CardSize();
    const TQZRect screen = GetScreenRect();
    const int32_t n = Count();
    const TQZPoint step = CardsetStep(layout, {screen.Width(), screen.Height()}, card, n);
    TQZPoint block;
    // The circle's block is three cards each way, whatever the count; the other layouts span n - 1
    // steps plus one card.
    if (layout == CARDSET_CIRCLE) block = {3 * card.x, 3 * card.y};
    else block = {(n - 1) * step.x + card.x, (n - 1) * step.y + card.y};
    const int32_t left = screen.left + (screen.Width() - block.x) / 2;
    const int32_t top = screen.top + (screen.Height() - block.y) / 2;
    const int32_t lift = int32_t(std::lround(Lift(position)));

    TQZPoint at;
    if (layout == CARDSET_FAN) {
        at = {left + (position - 1) * step.x, top - lift};
    } else if (layout == CARDSET_COLUMN) {
        at = {left + lift, top + (position - 1) * step.y};
    } else {
        const int32_t slots = std::max(4, std::min(n, 50));
        // While spinning, the angle gains one radian each 200 ms and repeats every 12566 ms, which
        // is ten whole turns. When still, every slot is turned by 0.2.
        const double base = spinning ? double(GetTickMS() % 12566) / 200.0 : 0.2;
        int32_t k = position + (Session ? Session->ViewRotation() : 0);
        // Each position is shifted by the session's ViewRotation and wrapped once past 4: position
        // 3 with rotation 2 gives 5 - 4 = 1, which is slot 0.
        if (k > 4) k -= 4;
        k -= 1;
        const double a = k * kTwoPi / slots + base;
        // The circle's centre is one card in from the block's top-left corner; at angle 0 a card
        // lies step.y below it.
        at = {left + block.x / 3 + int32_t(std::lround(0.1 - std::sin(a) * step.x)),
              top + block.y / 3 + int32_t(std::lround(std::cos(a) * step.y + 0.1))};
    }
    return {at.x, at.y, at.x + card.x, at.y + card.y};
}

TQZPoint TUICardset::GetCardOrigin() const
{
    const TQZPoint card = CardSize();
    const TQZRect s = GetScreenRect();
    return {s.left + (s.Width() - card.x) / 2, s.top + (s.Height() - card.y) / 2};
}

int32_t TUICardset::DrawOrder(int32_t i) const
{
    if (layout == CARDSET_CIRCLE) return i;
    TCardGraphics* cardset = Resources ? Resources->GetCardset() : nullptr;
    // Left-aligned corner indices stay visible when the left card is at the bottom.
    const bool alignLeft = cardset ? cardset->AlignLeft : true;
    // The order is reversed when the cardset's corner indices are not left-aligned: with five
    // cards, an i of 1 draws position 5.
    return alignLeft ? i : Count() - i + 1;
}

int32_t TUICardset::HitCard(TQZPoint point) const
{
    const TQZRect s = GetScreenRect();
    const TQZPoint at{point.x + s.left, point.y + s.top};
    const auto under = [&](int32_t p) {
        if (cards_->Get(p) == 0) return false;
        // A raised card keeps the strip it rose from: a pointer there would
        // otherwise find the card beneath, which would rise in its turn, and
        // the two would take turns for as long as the pointer stays.
        TQZRect r = CalcCardPositions(p);
        const int32_t lift = int32_t(std::lround(Lift(p)));
        if (layout == CARDSET_FAN) r.bottom += lift;
        if (layout == CARDSET_COLUMN) r.left -= lift;
        return PointInRect(at, r);
    };
    // As the cards are drawn: the one brought to the front lies over all.
    const TMarkContext context = MarkContext();
    for (int32_t p = 1; p <= Count(); ++p)
        if (MarkOf(p, context) == CARDMARK_ON_TOP && under(p)) return p;
    // Next comes the reverse of the drawing order, so the card drawn last, on top, is found first;
    // 0 means no card.
    for (int32_t i = Count(); i >= 1; --i)
        if (const int32_t p = DrawOrder(i); under(p)) return p;
    return 0;
}

// ---------------------------------------------------------------- marks

TUICardset::TMarkContext TUICardset::MarkContext() const
{
    TMarkContext c;
    c.bringToFront = SettingBool("Cards.BringToFront");
    if (seat != CARDSET_TABLE_SEAT || !cards_ || !Session || Session->Status() != STATUS_PLAYING) return c;
    const TSessionTricks& tricks = Session->Tricks();
    // Empty slots hold 0, which would count as a card: judge only what lies there.
    TCardset played;
    for (int32_t i = 1; i <= Count(); ++i)
        if (cards_->Get(i) != 0) played.Add(cards_->Get(i));
    c.tableBest = played.BestCard(tricks.CurrentTrump(), tricks.LedSuit(), tricks.IsMisere());
    return c;
}

int32_t TUICardset::MarkOf(int32_t position, const TMarkContext& context) const
{
    if (position < 1 || position > Count()) return CARDMARK_NORMAL;
    int32_t mark = CARDMARK_NORMAL;
    if (context.bringToFront && Lift(position) == CARDSET_MAX_LIFT) mark = CARDMARK_ON_TOP;
    const TCard card = cards_->Get(position);
    if (seat == 0 || card == 0 || !Session || Session->Status() != STATUS_PLAYING) return mark;
    const TSessionTricks& tricks = Session->Tricks();
    // On the table set, only the card winning so far is marked on top; every other table card is
    // marked not allowed, which dims it.
    if (seat == CARDSET_TABLE_SEAT) return card == context.tableBest ? CARDMARK_ON_TOP : CARDMARK_NOT_ALLOWED;
    // In a hand, once the trick has a card, a card that IsLegalPlay rejects against the led suit
    // and trump is marked not allowed. When leading, every card keeps its mark.
    if (tricks.CardsPlayed() > 0 && !IsLegalPlay(card, *cards_, tricks.LedSuit(), tricks.CurrentTrump()))
        return CARDMARK_NOT_ALLOWED;
    return mark;
}

int32_t TUICardset::GetCardMark(int32_t position) const
{
    if (position < 1 || position > Count()) return CARDMARK_NORMAL;
    return MarkOf(position, MarkContext());
}

bool TUICardset::IsRevealed() const
{
    return faceUp || SettingBool("Debug.Reveal");
}

// ---------------------------------------------------------------- click lock

bool TUICardset::IsClickLocked() const
{
    return Session && IsSeat(seat) && Session->Governor().Asking(ACTION_PLAYCARD, TSeat(seat));
}

void TUICardset::SetClickLock(bool flag)
{
    if (!Session || !IsSeat(seat)) return;
    if (flag) Session->Governor().Ask(ACTION_PLAYCARD, TSeat(seat));
    else Session->Governor().ForgetAsk(ACTION_PLAYCARD, TSeat(seat));
}

// ---------------------------------------------------------------- input

void TUICardset::MouseMove(TQZPoint point, TGUIWindow* hit)
{
    TGUIWindow::MouseMove(point, hit);
    pointer_ = {-1, -1};
    // The pointer is kept only when this set is the window under it, so a card never rises beneath
    // another window.
    if (hit == this && interactive) pointer_ = point;
}

bool TUICardset::MouseDown(TQZPoint point)
{
    const bool result = TGUIWindow::MouseDown(point);
    if (!interactive || !cards_ || !IsSeat(seat)) return result;
    const int32_t hit = HitCard(point);
    if (hit == 0) return result;
    // The base handling runs first and its result is returned unchanged; a click on an empty spot
    // sends nothing.
    SendCommand(CardCommand(TSeat(seat), cards_->Get(hit)));
    if (const int32_t state = CurrentStateId(); state != STATE_GAME) AdminLog("ActiveStateiD=" + std::to_string(state));
    return result;
}

bool TUICardset::MayRise(int32_t position) const
{
    if (!interactive || !cards_ || position < 1 || position > Count()) return false;
    // A card marked not allowed never rises. In the game state, a pending ask for the seat's play
    // stops every card of that seat.
    if (GetCardMark(position) == CARDMARK_NOT_ALLOWED) return false;
    if (!IsSeat(seat)) return true;  // a set of no seat's: every card rises
    if (CurrentStateId() == STATE_GAME && IsClickLocked()) return false;
    return WouldTake(TSeat(seat), cards_->Get(position));
}

// ---------------------------------------------------------------- per frame

void TUICardset::Update()
{
    TGUIWindow::Update();
    // The pointer as it is now, moved or not: a card that comes to lie under
    // a still pointer (dealt, sorted in, a new board) rises at once.
    if (interactive) {
        const TQZPoint here = PointerHere();
        pointer_ = here == QZ_NOWHERE ? TQZPoint{-1, -1} : here;
    }
    Animate(UIFrameTime());
}

void TUICardset::Animate(uint32_t milliseconds)
{
    const float s = float(milliseconds) / 6.0f;
    if (interactive) {
        int32_t hit = pointer_.x == -1 && pointer_.y == -1 ? 0 : HitCard(pointer_);
        // Position 0 (no card under the pointer) is refused by MayRise, so every card then sinks.
        if (!MayRise(hit)) hit = 0;
        const TCard hitCard = hit > 0 && cards_ ? cards_->Get(hit) : -1;
        for (TCard c = 0; c < CARDSET_CARDS; ++c) {
            float& lift = lift_[size_t(c)];
            // A 16 ms frame raises the hit card by 2.67 and lowers the rest by 0.89, each held
            // between 0 and CARDSET_MAX_LIFT.
            lift += c == hitCard ? s : -s / 3.0f;
            lift = ClampSingle(0.0f, lift, CARDSET_MAX_LIFT);
        }
    }
    // A spinning circle takes its places from the clock in CalcCardPositions, so nothing slides.
    if (spinning) return;
    std::array<TQZRect, CARDSET_CARDS> next{};
    // This roughly rounds up: 16 ms gives 4.0 + 0.99, so 4 pixels, while a frame of 0 ms moves
    // nothing.
    const int32_t step = int32_t(s * 1.5f + 0.99f);
    for (int32_t i = 1; i <= Count(); ++i) {
        const TCard card = cards_->Get(i);
        if (card < 0 || card >= CARDSET_CARDS) continue;
        const TQZRect target = CalcCardPositions(i);
        const TQZRect& now = cardRects_[size_t(card)];
        if (!IsPlaced(now)) {
            next[size_t(card)] = target;
            continue;
        }
        next[size_t(card)] = {Towards(now.left, target.left, step), Towards(now.top, target.top, step),
                              Towards(now.right, target.right, step), Towards(now.bottom, target.bottom, step)};
    }
    cardRects_ = next;  // a card that left the set is forgotten
}

// ---------------------------------------------------------------- drawing

uint32_t TUICardset::DrawKey(const TQZRect& rect)
{
    // The marks of the frame, worked out once for the key and the drawing.
    const TMarkContext context = MarkContext();
    // Positions past Count are zeroed so no mark left from a longer set is read. DrawPlan reads
    // these marks, so this must run first.
    for (int32_t i = 1; i <= CARDSET_POSITIONS; ++i) marks_[size_t(i)] = i <= Count() ? MarkOf(i, context) : 0;
    // While spinning, the key differs from the renderer's current one, so the cache redraws every
    // frame.
    if (spinning) return renderer_.Key() + 1;
    TRenderKey key;
    const TQZPoint card = CardSize();
    key.Add(rect).Add(IsRevealed()).Add(IsClickLocked()).Add(Count()).Add(card.x).Add(card.y);
    for (const TQZRect& r : cardRects_) key.Add(r);
    key.Add(int32_t(reinterpret_cast<uintptr_t>(cards_)));
    for (int32_t i = 1; i <= Count(); ++i) key.Add(cards_->Get(i));
    for (float lift : lift_) key.Add(FloatBits(lift));
    key.Add(int32_t(reinterpret_cast<uintptr_t>(UITexture(TEXTURE_CARDBACK))));
    key.Add(SettingText("Video.Cardface"));
    key.Add(int32_t(TQZTexture::SamplerStates()));  // the scaled copies follow the filter
    for (int32_t i = 1; i <= Count(); ++i) key.Add(marks_[size_t(i)]);
    return key.Value();
}

TQZTexture* TUICardset::ScaledVeil(TQZTexture* veil, int32_t width, int32_t height)
{
    const uint32_t samplers = TQZTexture::SamplerStates();
    if (!veil || width < 1 || height < 1 || samplers == 0) return nullptr;
    const int32_t unloads = Resources ? Resources->UnloadCount() : 0;
    // A copy is reused only while the source, the resources' unload count, the size and the
    // sampler states all match.
    for (const TVeilCopy& c : veils_)
        if (c.from == veil && c.unloads == unloads && c.width == width && c.height == height && c.samplers == samplers)
            return c.texture.get();
    std::unique_ptr<TQZTexture> copy = TQZTexture::CreateDrawnAt(veil, veil->GetRect(), width, height, CARDSET_VEIL);
    if (!copy) return nullptr;
    veils_.push_back({veil, unloads, width, height, samplers, std::move(copy)});
    return veils_.back().texture.get();
}

void TUICardset::DrawOne(int32_t position, const TQZRect& rect, TQZPoint offset, bool onTop, int32_t mark)
{
    TVideoDraw* draw = Video ? Video->Draw() : nullptr;
    if (!draw) return;
    const TQZPoint at{rect.left + offset.x, rect.top + offset.y};
    const float lift = Lift(position);
    // A card brought to the front gets a white shadow; a raised one gets a black shadow whose
    // alpha is ten times the lift, 120 at a lift of 12.
    if (onTop) draw->DrawCardShadow(0xFFFFFFFF, at);
    else if (lift > 0) draw->DrawCardShadow(ColorWithAlpha(uint8_t(std::lround(lift * 10)), 0xFF000000), at);
    draw->DrawCard(at, cards_->Get(position), 0xFFFFFFFF, IsRevealed());
    // Marks dim only face-up cards and never the one on top; a click lock veils every card of the
    // set.
    const bool dimmed = !onTop && mark == CARDMARK_NOT_ALLOWED && IsRevealed();
    if (dimmed || IsClickLocked())
        if (TQZTexture* veil = UITexture(TEXTURE_CARD_VEIL)) {
            const TQZRect dest{at.x, at.y, at.x + rect.Width(), at.y + rect.Height()};
            if (TQZTexture* scaled = ScaledVeil(veil, rect.Width(), rect.Height())) scaled->DrawWhole(dest, 0xFFFFFFFF);
            else veil->Draw(dest, CARDSET_VEIL);
        }
}

std::vector<TUICardset::TPlacedCard> TUICardset::DrawPlan() const
{
    std::vector<TPlacedCard> plan, onTop;
    for (int32_t i = 1; i <= Count(); ++i) {
        const int32_t p = DrawOrder(i);
        const TCard card = cards_->Get(p);
        if (card == 0) continue;
        TQZRect r = CalcCardPositions(p);
        // The sliding rectangle is used once the card has one; while spinning, the computed place
        // is used instead.
        if (!spinning && IsPlaced(CardRect(card))) r = CardRect(card);
        const int32_t mark = marks_[size_t(p)];
        (mark == CARDMARK_ON_TOP ? onTop : plan).push_back({p, r, mark});
    }
    // Cards marked on top go last, so they are drawn over all the rest.
    plan.insert(plan.end(), onTop.begin(), onTop.end());
    return plan;
}

void TUICardset::Draw(const TQZRect& rect)
{
    if (!cards_) return;
    const TQZRect screen = GetScreenRect();
    const TQZPoint offset{rect.left - screen.left, rect.top - screen.top};
    const uint32_t key = DrawKey(rect);
    const std::vector<TPlacedCard> plan = DrawPlan();
    if (drawRecord)
        for (const TPlacedCard& c : plan) drawRecord->Note(cards_->Get(c.position), c.rect, seat);
    DrawCached(renderer_, key, [&] {
        // Nothing recorded names the veil copies now.
        const int32_t unloads = Resources ? Resources->UnloadCount() : 0;
        // The copies are dropped when more than four are held, or when the resources were unloaded
        // since the first was made.
        if (veils_.size() > 4 || (!veils_.empty() && veils_.front().unloads != unloads)) veils_.clear();
        for (const TPlacedCard& c : plan) DrawOne(c.position, c.rect, offset, c.mark == CARDMARK_ON_TOP, c.mark);
    });
}
