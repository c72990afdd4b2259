// One set of cards on the table: a seat's hand or the cards in the middle,
// laid out as a fan, a column or a circle. Cards slide to their places when
// the set changes, rise under the pointer, are dimmed when they may not be
// played, and a click on one sends a card command naming its seat and card.
#pragma once

#include "arcqz7gui.h"
#include "clCardDrawRecord.h"
#include "clCardset.h"
#include "clRenderer.h"
#include "coreGame.h"
#include "qz7texture.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

constexpr int32_t CARDSET_FAN = 0;
constexpr int32_t CARDSET_COLUMN = 1;
constexpr int32_t CARDSET_CIRCLE = 2;
// The seat of the set in the middle of the table.
constexpr int32_t CARDSET_TABLE_SEAT = 5;
// A click on a card of a seat's hand: the command names the seat and the
// card, so whoever hears it needs no hand to find the card again: it is
// GUICMD_CARD + 100 * seat + card (2103 to 2452), clear of every other
// command of the game's windows.
constexpr int32_t GUICMD_CARD = 2000;
constexpr int32_t GUICMD_CARD_SEAT_STEP = 100;
struct TCardClick {
    TSeat seat;
    TCard card;
};
constexpr int32_t CardCommand(TSeat seat, TCard card) { return GUICMD_CARD + seat * GUICMD_CARD_SEAT_STEP + card; }
// The seat and card a card command names; nothing for any other id (a seat
// or card out of range included).
std::optional<TCardClick> DecodeCardCommand(int32_t id);
static_assert(CARD_JOKER < GUICMD_CARD_SEAT_STEP, "a card number must not reach the next seat's commands");
static_assert(GUICMD_CARD > GUICMD_WINDOW_CLOSE && CardCommand(4, CARD_JOKER) < 65533,
              "card commands lie between the window's and the confirmation's");
constexpr float CARDSET_MAX_LIFT = 20.0f;
constexpr int32_t CARDSET_POSITIONS = 43;
constexpr int32_t CARDSET_CARDS = 53;

constexpr int32_t CARDMARK_NORMAL = 0;
constexpr int32_t CARDMARK_NOT_ALLOWED = 1;
constexpr int32_t CARDMARK_ON_TOP = 2;

// Texture of the veil over a card that may not be played. Half dark: the
// card reads as barred, and its index still reads at 3:1 on the veiled face
// (a red index too).
constexpr int32_t TEXTURE_CARD_VEIL = 5;
constexpr TQZColour CARDSET_VEIL = 0x80000000;

// The step between neighbouring cards of n in an area: for the fan and the
// column the spacing, for the circle its two radii.
TQZPoint CardsetStep(int32_t layout, TQZPoint area, TQZPoint card, int32_t count);

class TUICardset : public TGUIWindow {
public:
    // The set is the session's (or the caller's); it must outlive the widget
    // or be replaced through SetCards.
    TUICardset(const TQZRect& rect, TGUIWindow* parent, int32_t layout, const TCardset* cards);

    // A click on a card of a seat's hand sends its card command, whatever
    // the card: the board decides who speaks and the screen what the card
    // may do (and says why when it may not).
    bool MouseDown(TQZPoint point) override;
    void MouseMove(TQZPoint point, TGUIWindow* hit) override;
    void Update() override;
    void Draw(const TQZRect& rect) override;

    // One frame's lifting and sliding after the given milliseconds; Update
    // runs it with the frame time.
    void Animate(uint32_t milliseconds);

    // Position (1-based) of the top-most card under a point relative to the
    // set (a raised card with the strip it rose from); 0 when none.
    int32_t HitCard(TQZPoint point) const;
    int32_t GetCardMark(int32_t position) const;
    // The target rectangle (screen coordinates) of the card at a position.
    TQZRect CalcCardPositions(int32_t position) const;
    // The top-left (screen) at which one card stands centred in the set.
    TQZPoint GetCardOrigin() const;
    // The position drawn i-th.
    int32_t DrawOrder(int32_t i) const;
    bool IsRevealed() const;
    // The hand is locked while a card of its seat asked for by a click
    // counts (the governor's ask: until the card is played or refused, or
    // the ask lapses); the screen asks, and may lock or free it here.
    bool IsClickLocked() const;
    void SetClickLock(bool flag);
    // Whether a card of the set rises under the pointer: a card that a
    // click would take now (in trick play, one that may be played).
    bool MayRise(int32_t position) const;

    // The size cards are drawn at: the video manager's, or the fallback
    // size while there is none.
    TQZPoint CardSize() const;
    int32_t Count() const;
    const TCardset* Cards() const { return cards_; }
    void SetCards(const TCardset* cards) { cards_ = cards; }
    // The sliding rectangle of a card (screen); all zero when not placed.
    TQZRect CardRect(TCard card) const;
    // How far the card at a position is raised.
    float Lift(int32_t position) const;
    TQZPoint Pointer() const { return pointer_; }

    bool spinning = false;
    int32_t seat = 0;
    bool interactive = false;
    bool faceUp = false;
    int32_t layout;
    // Where the set notes each card it draws; nullptr for none.
    TCardDrawRecord* drawRecord = nullptr;

private:
    // What a mark depends on beyond the position, looked up once for a set.
    struct TMarkContext {
        bool bringToFront = false;
        TCard tableBest = 0;  // the best card lying in the middle; 0 when none is judged
    };
    TMarkContext MarkContext() const;
    int32_t MarkOf(int32_t position, const TMarkContext& context) const;
    // A card as this frame draws it: its position, rectangle (screen) and mark.
    struct TPlacedCard {
        int32_t position;
        TQZRect rect;
        int32_t mark;
    };
    // The cards in the order they are drawn, the one brought to the front last.
    std::vector<TPlacedCard> DrawPlan() const;
    void DrawOne(int32_t position, const TQZRect& rect, TQZPoint offset, bool onTop, int32_t mark);
    // The veil scaled to the size and tinted, made on first use: the same
    // pixels as the veil drawn scaled every frame. nullptr when it cannot be made.
    TQZTexture* ScaledVeil(TQZTexture* veil, int32_t width, int32_t height);
    uint32_t DrawKey(const TQZRect& rect);

    const TCardset* cards_;
    std::array<TQZRect, CARDSET_CARDS> cardRects_{};
    // Kept by card, not by position: a card sorted in before the raised one
    // must not raise its neighbour in its place.
    std::array<float, CARDSET_CARDS> lift_{};
    TQZPoint pointer_{-1, -1};
    TRenderer renderer_;
    // The recorded drawing names the copies: they go only while a new one is
    // recorded, when the resources were unloaded or too many sizes were seen.
    struct TVeilCopy {
        const TQZTexture* from = nullptr;
        int32_t unloads = 0, width = 0, height = 0;
        uint32_t samplers = 0;
        std::unique_ptr<TQZTexture> texture;
    };
    std::vector<TVeilCopy> veils_;
    // Each position's mark as the frame's drawing worked it out.
    std::array<int32_t, CARDSET_POSITIONS + 1> marks_{};
};
