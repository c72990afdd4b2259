/*
 * Seat and team arithmetic, bid scoring and validity, and text forms of bids, contracts and
 * tricks. Seats run 1 to 4, with odd seats in team 1 and even seats in team 2. Bids and tricks
 * each have a lenient reader that leaves zero in any part it cannot find. They also have a checked
 * reader that rejects anything but the exact layout, allowing blanks only before and after it.
 */
#include "coreGame.h"

#include "coreVariants.h"
#include "qz7text.h"

namespace {
constexpr int32_t kLowestRank[4] = {3, 3, 2, 2};
// Seat s pairs with kPartner[s - 1], so 1 and 3 are partners, as are 2 and 4; kOpponents lists the
// other team's two seats.
constexpr TSeat kPartner[4] = {3, 4, 1, 2};
constexpr TSeat kOpponents[4][2] = {{2, 4}, {3, 1}, {4, 2}, {1, 3}};

// The integer between two markers; 0 when missing or not a number.
int32_t IntBetween(std::string_view text, size_t from, std::string_view start, std::string_view end,
                   size_t* after = nullptr)
{
    // The search for the end marker starts after the start marker. A missing end marker takes the
    // rest of the text.
    size_t s = text.find(start, from);
    if (s == std::string_view::npos) return 0;
    s += start.size();
    size_t e = text.find(end, s);
    if (e == std::string_view::npos) e = text.size();
    if (after) *after = e + end.size();
    return TextToIntDef(text.substr(s, e - s), 0);
}

// Strict readers: a literal, or a whole number up to a delimiter; each steps
// past what it read.
bool Expect(std::string_view text, size_t& pos, std::string_view literal)
{
    if (text.substr(pos, literal.size()) != literal) return false;
    pos += literal.size();
    return true;
}

bool IntUntil(std::string_view text, size_t& pos, std::string_view delimiter, int32_t& value)
{
    size_t e = text.find(delimiter, pos);
    if (e == std::string_view::npos || !TextToIntChecked(text.substr(pos, e - pos), value)) return false;
    pos = e + delimiter.size();
    return true;
}

bool AtEnd(std::string_view text, size_t pos) { return TrimText(text.substr(pos)).empty(); }
}  // namespace


int32_t LowestRank(TSuit suit) { return suit >= SUIT_SPADES && suit <= SUIT_HEARTS ? kLowestRank[suit] : 0; }

bool IsCardInDeck(TCard card)
{
    if (card == CARD_JOKER) return true;
    TSuit suit = CardSuit(card);
    if (suit == SUIT_NOTRUMPS) return false;
    return CardRank(card) >= kLowestRank[suit];
}


// There is no range check, so seat 0 falls in team 2.
TTeam TeamOfSeat(TSeat seat) { return (seat % 2 == 1) ? 1 : 2; }
TSeat PartnerOf(TSeat seat) { return IsSeat(seat) ? kPartner[seat - 1] : 0; }

void OpponentsOf(TSeat seat, TSeat& first, TSeat& second)
{
    first = second = 0;
    if (!IsSeat(seat)) return;
    first = kOpponents[seat - 1][0];
    second = kOpponents[seat - 1][1];
}

TTeam OtherTeam(TTeam team) { return team == 1 ? 2 : 1; }

void TeamSeats(TTeam team, TSeat& first, TSeat& second)
{
    // Any team other than 1 gets seats 2 and 4.
    first = team == 1 ? 1 : 2;
    second = team == 1 ? 3 : 4;
}

TBid MakeBid(TSuit suit, int32_t count) { return TBid{suit, count}; }
bool BidEquals(const TBid& a, const TBid& b) { return a.suit == b.suit && a.count == b.count; }
bool SameBid(TBid a, TBid b) { return BidEquals(a, b); }
bool IsMisereBid(const TBid& bid) { return BidEquals(bid, BID_MISERE); }
TQZPoint BidToPoint(const TBid& bid) { return TQZPoint{bid.suit, bid.count}; }

int32_t BidPoints(const TBid& bid)
{
    // A count of 0 or 1 scores nothing, even under the formula-only rule.
    if (bid.count == 0 || bid.count == 1) return 0;
    if (RuleVariants().bidsScoreByFormulaAlone) return bid.suit * 20 + bid.count * 100 - 560;
    if (IsMisereBid(bid)) return 250;
    if (!IsSuit(bid.suit) || bid.count < 6 || bid.count > 10) return 0;
    // For example, a suit value of 1 with count 6 gives 20 + 600 - 560 = 60, and a suit value of 4
    // with count 10 gives 80 + 1000 - 560 = 520.
    return bid.suit * 20 + bid.count * 100 - 560;
}

bool IsValidBid(const TBid& bid)
{
    if (!IsSuit(bid.suit)) return false;
    // A count of 1 is accepted for any suit, and misère is tested before the 6 to 10 range.
    return bid.count == 1 || IsMisereBid(bid) || (bid.count >= 6 && bid.count <= 10);
}

std::string BidToText(const TBid& bid)
{
    return "bid:{" + std::to_string(bid.suit) + "," + std::to_string(bid.count) + "}";
}

TBid BidFromText(const std::string& text)
{
    TBid bid{};
    bid.suit = static_cast<TSuit>(IntBetween(text, 0, "bid:{", ","));
    size_t comma = text.find(',');
    // The count is read after the first comma anywhere in the text, so a missing "bid:{" still
    // yields a count, with suit 0.
    bid.count = comma == std::string::npos ? 0 : IntBetween(text, comma, ",", "}");
    return bid;
}

bool BidFromTextChecked(const std::string& text, TBid& bid)
{
    std::string_view s = text;
    size_t pos = 0;
    int32_t suit = 0, count = 0;
    while (pos < s.size() && IsBlank(s[pos])) ++pos;
    // Each number must end exactly at its delimiter and convert fully; only blanks may follow the
    // closing brace.
    if (!Expect(s, pos, "bid:{") || !IntUntil(s, pos, ",", suit) || !IntUntil(s, pos, "}", count) || !AtEnd(s, pos))
        return false;
    bid = TBid{static_cast<TSuit>(suit), count};
    return true;
}

std::string ContractToText(const TContract& c)
{
    return BidToText(c.bid) + ",player:" + std::to_string(c.declarer) + ",team:" + std::to_string(c.team) +
           ",trump:" + std::to_string(c.trump) + "}";
}

std::string TrickToText(const TTrick& t)
{
    return "{played:{" + std::to_string(t.cards[0]) + "," + std::to_string(t.cards[1]) + "," +
           std::to_string(t.cards[2]) + "," + std::to_string(t.cards[3]) + "},lead:" + std::to_string(t.leader) +
           ",winning:" + std::to_string(t.winner) + "}";
}

TTrick TrickFromText(const std::string& text)
{
    TTrick t;
    std::string_view s(text);
    // The first 9 characters are skipped unchecked as "{played:{", so leading blanks or another
    // prefix shift every field.
    if (s.size() < 9) return t;
    size_t pos = 9;
    for (int i = 0; i < 4; ++i) {
        // The fourth card ends at "}," rather than ",".
        std::string_view end = i < 3 ? "," : "},";
        size_t e = s.find(end, pos);
        if (e == std::string_view::npos) return t;
        t.cards[i] = TextToIntDef(s.substr(pos, e - pos), 0);
        pos = e + end.size();
    }
    // Leader and winner are searched from after the cards and become 0 when their marker is
    // absent.
    t.leader = IntBetween(s, pos, "lead:", ",");
    t.winner = IntBetween(s, pos, "winning:", "}");
    return t;
}

bool TrickFromTextChecked(const std::string& text, TTrick& trick)
{
    std::string_view s = text;
    size_t pos = 0;
    TTrick t;
    while (pos < s.size() && IsBlank(s[pos])) ++pos;
    if (!Expect(s, pos, "{played:{")) return false;
    for (int i = 0; i < 4; ++i)
        if (!IntUntil(s, pos, i < 3 ? "," : "},", t.cards[i])) return false;
    if (!Expect(s, pos, "lead:") || !IntUntil(s, pos, ",", t.leader) || !Expect(s, pos, "winning:") ||
        !IntUntil(s, pos, "}", t.winner) || !AtEnd(s, pos))
        return false;
    trick = t;
    return true;
}

int32_t DrawBetween(const TRandomSource& source, int32_t lo, int32_t hi)
{
    // A supplied source replaces the default generator for every draw.
    return source ? source(lo, hi) : RandomBetween(lo, hi);
}
