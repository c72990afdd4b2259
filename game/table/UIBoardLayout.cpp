#include "UIBoardLayout.h"

#include "UIPrompt.h"
#include "UITheme.h"
#include "clCardGraphics.h"
#include "mgrVideo.h"

#include <algorithm>

namespace {
// The layouts of the card-set widget.
constexpr int32_t kFan = 0, kColumn = 1, kCircle = 2;
}  // namespace

namespace {
// The middle of the table, centred, or raised as far as the top hand allows
// where the cards laid there (half a card and the circle's radius, 7/20 of
// a card, either side of its centre) would reach the prompt line over the
// bottom hand: on a large window the result of a hand lay over the pack.
TQZRect TableRect(TQZPoint board, TQZPoint card)
{
    constexpr int32_t kGap = 4;
    const int32_t w = board.x, h = board.y, cw = card.x, ch = card.y;
    const TQZRect centred{w / 2 - cw, h / 2 - ch, w / 2 + cw, h / 2 + ch};
    const int32_t reach = ch / 2 + ch * 7 / 20;
    const TQZRect line = TUIPrompt::PromptRect(BoardSeatRect(BOARD_BOTTOM, board, card));
    if (line.top < h / 2) return centred;  // no line over the hand: it stands at the top left
    const int32_t over = h / 2 + reach + kGap - line.top;
    const int32_t room = h / 2 - reach - (BoardSeatRect(BOARD_TOP, board, card).bottom + kGap);
    const int32_t up = std::min(over, room);
    return up > 0 ? OffsetRectBy(centred, {0, -up}) : centred;
}
}  // namespace

TQZRect BoardSeatRect(int32_t position, TQZPoint board, TQZPoint card)
{
    const int32_t w = board.x, h = board.y, cw = card.x, ch = card.y;
    const int32_t r = ClampLowWins(200, w / 4, 400);
    TQZRect rect;
    switch (position) {
    case BOARD_TABLE: return TableRect(board, card);
    case BOARD_BOTTOM: rect = {w / 2 - r, h - ch - 10, w / 2 + r, h - 10}; break;
    case BOARD_LEFT: return {10, 50, cw + 10, h - h / 4 - 30};
    case BOARD_TOP: rect = {w / 2 - r, BOARD_TOP_MARGIN, w / 2 + r, ch + BOARD_TOP_MARGIN}; break;
    case BOARD_RIGHT: return {w - cw - 10, h / 4 + 30, w - 10, h - 50};
    default: return {0, 0, 1, 1};
    }
    if (rect.left < BOARD_MIN_HAND_LEFT) rect = OffsetRectBy(rect, {BOARD_MIN_HAND_LEFT - rect.left, 0});
    return rect;
}

int32_t BoardSeatLayout(int32_t position)
{
    switch (position) {
    case BOARD_TABLE: return kCircle;
    case BOARD_LEFT:
    case BOARD_RIGHT: return kColumn;
    default: return kFan;
    }
}

TQZRect BoardIconRect(int32_t position, const TQZRect& hand, int32_t boardWidth)
{
    const int32_t side = ClampLowWins(32, boardWidth / 30, 64);
    TQZPoint at;
    switch (position) {
    case BOARD_BOTTOM: at = {hand.right + 10, hand.bottom - 64}; break;
    case BOARD_LEFT: at = {hand.right + 10, hand.top + 10}; break;
    case BOARD_TOP: at = {hand.right + 10, hand.top}; break;
    case BOARD_RIGHT: at = {hand.right - 64, hand.top - 74}; break;
    default: return {0, 0, side, side};
    }
    return {at.x, at.y, at.x + side, at.y + side};
}

TQZRect BoardNameRect(int32_t position, const TQZRect& hand, const TQZRect& icon, int32_t boardWidth)
{
    // The top hand's cards fill its rectangle from its first row: a name
    // written over the hand would cover them.
    if (position == BOARD_TOP)
        return {icon.right + 8, icon.top, std::max(icon.right + 8, boardWidth - 10), icon.top + BOARD_NAME_HEIGHT};
    return {hand.left, hand.top, hand.right, hand.top + BOARD_NAME_HEIGHT};
}

namespace {
int32_t SharedArea(const TQZRect& a, const TQZRect& b)
{
    TQZRect shared;
    return IntersectRects(a, b, shared) ? shared.Width() * shared.Height() : 0;
}
}  // namespace

TQZPoint BoardGatherPoint(const TQZRect& icon, TQZPoint card, TQZPoint board, const TQZRect& name)
{
    const auto onBoard = [&](TQZPoint p) {
        return TQZPoint{std::clamp(p.x, 0, std::max(0, board.x - card.x)),
                        std::clamp(p.y, BOARD_TOP_MARGIN, std::max(BOARD_TOP_MARGIN, board.y - card.y))};
    };
    const auto rectAt = [&](TQZPoint p) { return TQZRect{p.x, p.y, p.x + card.x, p.y + card.y}; };
    const TQZPoint centred = onBoard({(icon.left + icon.right - card.x) / 2, (icon.top + icon.bottom - card.y) / 2});
    if (!RectsIntersect(rectAt(centred), name)) return centred;
    const TQZPoint ways[] = {{name.left - card.x, centred.y}, {name.right, centred.y},
                             {centred.x, name.top - card.y}, {centred.x, name.bottom}};
    TQZPoint best = centred;
    int32_t bestCover = -1, bestShift = 0;
    for (TQZPoint way : ways) {
        const TQZPoint p = onBoard(way);
        if (RectsIntersect(rectAt(p), name)) continue;
        const int32_t cover = SharedArea(rectAt(p), icon);
        const int32_t shift = std::abs(p.x - centred.x) + std::abs(p.y - centred.y);
        if (cover > bestCover || (cover == bestCover && shift < bestShift)) {
            best = p;
            bestCover = cover;
            bestShift = shift;
        }
    }
    return best;
}

TQZPoint BoardCardSize()
{
    if (Video) return Video->CardSize();
    return {CARDGFX_FALLBACK_WIDTH, CARDGFX_FALLBACK_HEIGHT};
}
