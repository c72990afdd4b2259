/*
 * Lays out and draws the scoreboard. ScoreboardLayout sizes the plate and its columns from the
 * parent's size, ScoreboardRows reads the session into four rows, and ScoreboardNameStyle picks
 * one face for every name. Arrange stores the layout, and Draw, DrawHeader, DrawRow and
 * TeamScoreCell all read it. Draw rebuilds the rows from the session on each call, so nothing from
 * the session is kept between frames. DrawRow walks the columns left to right, moving x on by each
 * column's width, in the same order the header steps through them.
 */
#include "UIScoreboard2.h"

#include "UIAvatar.h"
#include "UITheme.h"
#include "clVideoDraw.h"
#include "mgrSession.h"
#include "mgrVideo.h"
#include "qz7fonts.h"

namespace {
constexpr uint32_t kNameFlags = 0x11;
constexpr uint32_t kScoreFlags = 0x12;
constexpr uint32_t kBidFlags = GUITEXT_RIGHT | GUITEXT_VCENTRE;
constexpr int32_t kHeaderTop = 6;
constexpr int32_t kInset = 4;

TVideoDraw* VideoDraw() { return Video ? Video->Draw() : nullptr; }
}  // namespace

int32_t DisplayPosition(TSeat seat, int32_t rotation)
{
    // Wraps seat plus rotation into 1..4 for a rotation of any sign or size: seat 3 with rotation
    // 2 gives 5, then 1; seat 1 with rotation -3 gives -2, then 2.
    int32_t p = int32_t(seat) + rotation;
    while (p > 4) p -= 4;
    while (p < 1) p += 4;
    return p;
}

TScoreboardLayout ScoreboardLayout(int32_t parentWidth, int32_t parentHeight)
{
    TScoreboardLayout l;
    // A quarter of the parent, but never less than 250 by 160: a 1600x900 parent gives a 400x225
    // plate.
    const int32_t w = MaxOf(parentWidth / 4, 250), h = MaxOf(parentHeight / 4, 160);
    // Docked at the bottom-left corner of the parent.
    l.rect = {0, parentHeight - h, w, parentHeight};
    // Four pixels of inset on each side, the same inset Draw adds as kInset.
    l.rowWidth = w - 8;
    // The 32 pixels left over hold the 24-pixel header and a margin; at a height of 225 each row
    // is (225 - 32) / 4 = 48 pixels.
    l.rowHeight = (h - 32) / 4;
    l.seatColumn = ClampLowWins(16, w / 12, 36);
    // The avatar column is never wider than a row is high, so its square fits inside the row.
    l.avatarColumn = MinOf(ClampLowWins(26, w / 10, 68), l.rowHeight);
    l.bidColumn = ClampLowWins(40, w / 9, 80);
    l.scoreColumn = ClampLowWins(40, w / 12, 64);
    // Two digits at most: the room goes to the names, which must fit one line
    // ("AI Fenwick" in the small face at the narrowest board).
    l.tricksColumn = ClampLowWins(28, w / 12, 64);
    // The name column takes whatever the other columns, the 8 pixels of inset and 2 more pixels
    // leave.
    l.nameColumn = w - 8 - l.seatColumn - 2 - l.avatarColumn - l.scoreColumn - l.tricksColumn - l.bidColumn;
    return l;
}

TScoreboardName ScoreboardNameStyle(const std::vector<std::string>& names, const TScoreboardLayout& layout)
{
    // The widest name decides, in the rows' own face.
    std::string widest;
    // Without the button face no name is measured, and the widest name stays empty.
    if (TQZFont* f = UIFont(UIFONT_BUTTON))
        for (const std::string& name : names)
            if (f->TextWidth(name) > f->TextWidth(widest)) widest = name;
    TScoreboardName style;
    style.font = UIFontThatFits(widest, layout.nameColumn, {UIFONT_BUTTON, UIFONT_SMALL});
    TQZFont* f = UIFont(style.font);
    // Names wrap only when even the chosen face leaves the widest name wider than the column; a
    // missing face means no wrap.
    style.wrap = f && f->TextWidth(widest) > layout.nameColumn;
    return style;
}

std::vector<TScoreboardRow> ScoreboardRows(const TSession& session)
{
    std::vector<TScoreboardRow> rows;
    const TSeat toPlay = session.Tricks().SeatToPlay();
    const bool contract = session.Bidding().HasContract();
    const TSeat declarer = contract ? session.Bidding().HighBidder() : TSeat(0);
    // Seat 1 sits above seat 3 and seat 2 above seat 4, so the score and tricks drawn two rows
    // tall from seats 1 and 2 span the row below them.
    for (TSeat seat : {TSeat(1), TSeat(3), TSeat(2), TSeat(4)}) {
        TScoreboardRow row;
        row.seat = seat;
        row.position = DisplayPosition(seat, session.ViewRotation());
        // A seat with no player keeps an empty name.
        if (const TSessionPlayer* p = session.Players().GetPlayer(seat)) row.name = p->Name();
        row.toPlay = seat == toPlay;
        row.teamFirst = seat == 1 || seat == 2;
        // Only seats 1 and 2 fill in score and tricks; the rows for seats 3 and 4 leave them
        // empty.
        if (row.teamFirst) {
            const TTeam team = TeamOfSeat(seat);
            row.score = std::to_string(session.Score(team));
            row.tricks = std::to_string(session.Tricks().TricksWon(team));
        }
        row.declarer = contract && seat == declarer;
        if (row.declarer) row.bid = session.Bidding().GetBid(seat);
        rows.push_back(row);
    }
    return rows;
}

TUIScoreboard2::TUIScoreboard2(TGUIWindow* parent) : TUIFrame("", TQZRect{}, parent)
{
    tint = SCOREBOARD_TINT;
    Arrange();
}

bool TUIScoreboard2::Arrange()
{
    TGUIWindow* parent = GetParent();
    if (!parent) return true;
    layout_ = ScoreboardLayout(parent->GetWidth(), parent->GetHeight());
    SetRect(layout_.rect);
    return true;
}

TQZRect TUIScoreboard2::TeamScoreCell(TTeam team) const
{
    const TQZRect s = GetScreenRect();
    const int32_t left = s.left + layout_.seatColumn + layout_.avatarColumn + layout_.nameColumn;
    // Team 1 starts at the first row and team 2 two rows lower: with rows 48 high, team 2's cell
    // starts at 24 + 96 = 120 below the plate's top.
    const int32_t top = s.top + SCOREBOARD_ROWS_TOP + (team - 1) * 2 * layout_.rowHeight;
    return {left, top, left + layout_.scoreColumn, top + 2 * layout_.rowHeight};
}

void TUIScoreboard2::Draw(const TQZRect& rect)
{
    TUIFrame::Draw(rect);
    DrawHeader(rect);
    // The frame and header still draw without a session; only the rows need one.
    if (!Session) return;
    int32_t top = rect.top + SCOREBOARD_ROWS_TOP;
    const std::vector<TScoreboardRow> rows = ScoreboardRows(*Session);
    std::vector<std::string> names;
    for (const TScoreboardRow& row : rows) names.push_back(row.name);
    // One style serves all four rows, so every name is written alike even when only one of them is
    // long.
    const TScoreboardName nameStyle = ScoreboardNameStyle(names, layout_);
    for (const TScoreboardRow& row : rows) {
        DrawRow(row, {rect.left + kInset, top, rect.left + kInset + layout_.rowWidth, top + layout_.rowHeight},
                nameStyle);
        top += layout_.rowHeight;
    }
}

void TUIScoreboard2::DrawHeader(const TQZRect& rect)
{
    TVideoDraw* d = VideoDraw();
    if (!d) return;
    // Seat, Avatar, Name, Score, Tricks, Bid; the avatar column has no icon.
    const int32_t widths[6] = {layout_.seatColumn,  layout_.avatarColumn, layout_.nameColumn,
                               layout_.scoreColumn, layout_.tricksColumn, layout_.bidColumn};
    // A zero means the column has no icon; its width is still stepped over, so the later icons
    // line up with the row cells.
    const int32_t icons[6] = {1, 0, 2, 3, 4, 5};
    int32_t x = rect.left + kInset;
    const int32_t y = rect.top + kHeaderTop;
    for (int32_t c = 0; c < 6; ++c) {
        if (icons[c] != 0) {
            // An icon cell is at least 32 pixels wide even when its column is narrower.
            const int32_t w = MaxOf(widths[c], 32);
            // The icon's height runs from the header top to the first row: 24 - 6 = 18 pixels.
            d->DrawIconCell(icons[c], 8, {x, y, x + w, y + SCOREBOARD_ROWS_TOP - kHeaderTop});
        }
        x += widths[c];
    }
}

void TUIScoreboard2::DrawRow(const TScoreboardRow& row, const TQZRect& r, const TScoreboardName& nameStyle)
{
    TVideoDraw* d = VideoDraw();
    // The pulse is filled first, so the row's contents draw on top of it.
    if (row.toPlay && d) d->FillPulse(SCOREBOARD_TO_PLAY, r);
    int32_t x = r.left;
    const TQZRect seatCell{x, r.top, x + layout_.seatColumn, r.bottom};
    // Position 1..4 becomes index 0..3.
    if (d) d->DrawIconRow3(row.position - 1, seatCell);
    x = seatCell.right;

    // The avatar in a square centred in its cell, inside a black outline.
    const TQZRect avatarCell{x, r.top, x + layout_.avatarColumn, r.bottom};
    const int32_t side = layout_.avatarColumn - 2;
    const int32_t ax = avatarCell.left + (avatarCell.Width() - side) / 2;
    const int32_t ay = avatarCell.top + (avatarCell.Height() - side) / 2;
    // With a side of 2 or less, nothing would remain inside the one-pixel outline, so neither the
    // outline nor the avatar is drawn.
    if (side > 2) {
        UIFill({ax, ay, ax + side, ay + side}, 0xFF000000);
        DrawAvatar(Session ? Session->Players().GetPlayer(row.seat) : nullptr,
                   {ax + 1, ay + 1, ax + side - 1, ay + side - 1}, 0xFFFFFFFF);
    }
    x = avatarCell.right;

    const TQZRect nameCell{x, r.top, x + layout_.nameColumn, r.bottom};
    if (TQZFont* f = UIFont(nameStyle.font))
        f->DrawText(nameCell, row.name, kNameFlags | (nameStyle.wrap ? QZTEXT_WORDWRAP : 0), 0xFFFFFFFF);
    x = nameCell.right;

    TQZFont* scoreFont = UIFont(SCOREBOARD_FONT_SCORE);
    // Drawn two rows tall, so the value covers this row and the one below it.
    if (row.teamFirst && scoreFont) {
        const TQZRect scoreCell{x, r.top, x + layout_.scoreColumn, r.top + 2 * layout_.rowHeight};
        scoreFont->DrawText(scoreCell, row.score, kScoreFlags, 0xFFFFFFFF);
        const TQZRect tricksCell{scoreCell.right, r.top, scoreCell.right + layout_.tricksColumn, scoreCell.bottom};
        scoreFont->DrawText(tricksCell, row.tricks, kScoreFlags, 0xFFFFFFFF);
    }
    // x moves past the score and tricks columns in every row, so the bid cell lines up even in
    // rows that show no score.
    x += layout_.scoreColumn + layout_.tricksColumn;

    if (!row.declarer) return;
    const TQZRect bidCell{x, r.top, x + layout_.bidColumn, r.bottom};
    // A misère bid shows a single icon in place of the count and suit.
    if (IsMisereBid(row.bid)) {
        if (d) d->DrawIconCell(6, 6, bidCell);
        return;
    }
    // The count right-aligned in the upper part, the suit icon beside it.
    const int32_t icon = MinOf(bidCell.Height(), bidCell.Width() / 2);
    const int32_t split = bidCell.right - icon;
    if (scoreFont)
        scoreFont->DrawText({bidCell.left, bidCell.top, split - 2, bidCell.top + bidCell.Height() * 2 / 3},
                            std::to_string(row.bid.count), kBidFlags, 0xFFFFFFFF);
    if (d) d->DrawSuitIcon(row.bid.suit, {split, bidCell.top, bidCell.right, bidCell.top + icon});
}
