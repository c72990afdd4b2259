/*
 * Evaluates achievement and statistic conditions, written as small text expressions, against the
 * live game session. Each trigger (GAME, HAND, TRICK) is a TTrigger holding a linked list of named
 * variables whose lambdas read Session. EvaluateCondition upper-cases a condition and hands it to
 * EvaluateExpression, which resolves parentheses, splits on '&' and '|', and leaves single
 * comparisons to Comparison and identifiers to Evaluate. A part that fails to parse is reported
 * through SyntaxError and reads as 0. CheckAchievementDefinitions runs every definition's
 * condition once through fresh triggers with an error sink, collecting faults as text instead of
 * showing warnings.
 */
#include "clAchievements.h"

#include "coreGameDiagnostics.h"
#include "coreVariants.h"
#include "mgrSession.h"
#include "mgrSettings.h"
#include "qz7text.h"

#include <algorithm>
#include <cmath>

bool ContractMadeWith(const TBid& bid, int32_t tricksTaken)
{
    // Under the variant rule a misere bid counts as made only with no trick taken; otherwise the
    // contract needs at least bid.count tricks, so a bid of 4 with 3 tricks is not made.
    if (IsMisereBid(bid) && RuleVariants().misereMadeByNoTrick) return tricksTaken == 0;
    return tricksTaken >= bid.count;
}

namespace {

// Without a session every variable reads 0.
TTeam LocalTeam() { return Session ? TeamOfSeat(Session->LocalSeat()) : 1; }

int32_t Flag(bool value) { return value ? 1 : 0; }

bool ContractMade(const TContract& c) { return ContractMadeWith(c.bid, Session->Tricks().TricksWon(c.team)); }

// No session or no contract yet reads 0. The local side wins the hand when it declared and made
// the contract, or when it defended and the declarers failed.
int32_t HandWin()
{
    if (!Session || !Session->HasContract()) return 0;
    TContract c = Session->GetContract();
    bool made = ContractMade(c);
    return Flag(c.team == LocalTeam() ? made : !made);
}

// Counts tricks 1 through Current() whose recorded winner is the seat, so the current trick counts
// as soon as its winner field holds that seat.
int32_t TricksWonBySeat(TSeat seat)
{
    int32_t won = 0;
    for (int32_t n = 1; n <= Session->Tricks().Current(); ++n)
        if (Session->Tricks().GetTrick(n).winner == seat) ++won;
    return won;
}

// 1 only when the local seat and its partner have both bid, and the local bid is a different bid
// worth more BidPoints than the partner's; if either seat has not bid, it reads 0.
int32_t PlayerOverbid()
{
    if (!Session) return 0;
    const TSessionBidding& b = Session->Bidding();
    TSeat me = Session->LocalSeat(), partner = PartnerOf(me);
    if (b.BidsMade(me) == 0 || b.BidsMade(partner) == 0) return 0;
    TBid mine = b.GetBid(me), theirs = b.GetBid(partner);
    return Flag(!SameBid(mine, theirs) && BidPoints(theirs) < BidPoints(mine));
}

// Maps the setting to 0 for Conservative, 1 for Moderate and 2 for anything else, including an
// empty or unknown text.
int32_t PlayStyle()
{
    std::string style = SettingText("Game.PlayStyle");
    if (SameText(style, "Conservative")) return 0;
    if (SameText(style, "Moderate")) return 1;
    return 2;
}

}  // namespace

// ---------------------------------------------------------------- TTrigger
TTrigger::TTrigger(const std::string& name) : name_(UpperText(name)) {}

// Sends the message to the installed sink when there is one, otherwise to a warning, and returns 0
// so the faulty part of a condition reads as false.
int32_t TTrigger::SyntaxError(const std::string& message, const std::string& text)
{
    std::string warning = "Syntax error " + message + " in code block \"" + text + "\"";
    if (errorSink_) errorSink_(warning);
    else ShowWarning(warning);
    return 0;
}

// Prepends the term to the list, so a later variable of the same name is found first and hides the
// earlier one. The name is upper-cased to match conditions, which EvaluateCondition upper-cases
// too.
void TTrigger::AddVariable(const std::string& name, TTriggerFunction value)
{
    auto term = std::make_unique<TTriggerTerm>();
    term->name = UpperText(name);
    term->value = std::move(value);
    term->next = std::move(terms_);
    terms_ = std::move(term);
}

int32_t TTrigger::Evaluate(const std::string& identifier)
{
    // Identifiers resolve in this order: the TRUE/FALSE literals, then the suit names as their
    // index (SPADES 0, HEARTS 3, NO TRUMPS 4), then a decimal number, then a variable, so a
    // variable named like a suit or a number is never reached.
    if (identifier == "TRUE") return 1;
    if (identifier == "FALSE") return 0;
    static const char* const suits[] = {"SPADES", "CLUBS", "DIAMONDS", "HEARTS", "NO TRUMPS"};
    for (int32_t s = 0; s < 5; ++s)
        if (identifier == suits[s]) return s;
    // Empty text, as on the right of an operator with nothing after it, reads 0 without an error.
    if (identifier.empty()) return 0;
    int32_t number = TextToIntDef(identifier, -9999);
    if (number != -9999) return number;
    for (const TTriggerTerm* t = terms_.get(); t; t = t->next.get())
        if (t->name == identifier) return t->value ? t->value() : 0;
    return SyntaxError("Unrecognised identifier", identifier);
}

int32_t TTrigger::EvaluateExpression(const std::string& e)
{
    // An empty condition is true, so a definition with no condition holds on every firing of its
    // trigger.
    if (e.empty() || e == "TRUE") return 1;
    if (e == "FALSE") return 0;
    // The first '(' is paired with the last ')'. The text between them is evaluated and replaced
    // by TRUE or FALSE, and the result is parsed again. For A=1&(B=2|C=3), the inner part gives
    // TRUE and A=1&TRUE is evaluated next.
    size_t open = e.find('(');
    if (open != std::string::npos) {
        size_t close = e.rfind(')');
        if (close == std::string::npos || close < open) return SyntaxError("Unmatched parenthesis", e);
        int32_t inner = EvaluateExpression(e.substr(open + 1, close - open - 1));
        return EvaluateExpression(e.substr(0, open) + (inner == 1 ? "TRUE" : "FALSE") + e.substr(close + 1));
    }
    // "&" splits first, so it binds loosest: A|B&C is (A|B)&C.
    for (char op : {'&', '|'}) {
        size_t at = e.find(op);
        if (at == std::string::npos) continue;
        // Each side is evaluated as a whole expression. Every path returns 0 or 1, so the bitwise
        // & and | act as logical ones; TRICKS.WON>3&WIN=1 gives (TRICKS.WON>3) and (WIN=1).
        int32_t left = EvaluateExpression(e.substr(0, at));
        int32_t right = EvaluateExpression(e.substr(at + 1));
        return op == '&' ? (left & right) : (left | right);
    }
    // With no operator left, the text must be a comparison; a bare variable such as WIN alone is
    // reported as a missing operand.
    return Comparison(e);
}

int32_t TTrigger::Comparison(const std::string& e)
{
    // The operator is the first of = < > ! in the text, and the parts on its left and right are
    // single identifiers, so HOUR>18 compares the HOUR variable with 18.
    size_t at = e.find_first_of("=<>!");
    if (at == std::string::npos || at == 0) return SyntaxError("Operand missing", e);
    int32_t a = Evaluate(e.substr(0, at));
    int32_t b = Evaluate(e.substr(at + 1));
    switch (e[at]) {
    case '=': return Flag(a == b);
    case '<': return Flag(a < b);
    case '>': return Flag(a > b);
    default: return Flag(a != b);
    }
}

bool TTrigger::EvaluateCondition(const std::string& condition)
{
    // Only a result of exactly 1 counts as true.
    return EvaluateExpression(UpperText(condition)) == 1;
}

// ---------------------------------------------------------------- triggers
TTriggerGame::TTriggerGame(std::function<double()> now) : TTrigger("Game")
{
    AddVariable("WIN", [] {
        if (!Session) return 0;
        TTeam us = LocalTeam();
        // The game counts as won once the local team reaches 500 or the opponents fall to -500.
        return Flag(Session->Score(us) >= 500 || Session->Score(OtherTeam(us)) <= -500);
    });
    AddVariable("HANDS.LOST", [] { return Session ? Session->HandsWon(OtherTeam(LocalTeam())) : 0; });
    AddVariable("OPPONENTS.SCORE", [] { return Session ? Session->Score(OtherTeam(LocalTeam())) : 0; });
    AddVariable("AI.PLAYSTYLE", [] { return PlayStyle(); });
    AddVariable("MULTIPLAYER", [] { return Flag(Session && Session->Players().CountHumans() > 1); });
    // The clock gives days, so the fractional part is the time of day: 2.75 leaves 0.75, and times
    // 24 gives hour 18. Without a clock the hour reads 0, and the clamp keeps the result within 0
    // to 23.
    AddVariable("HOUR", [now] {
        double days = now ? now() : 0.0;
        double fraction = days - std::floor(days);
        return ClampInt(0, static_cast<int32_t>(fraction * 24.0), 23);
    });
}

TTriggerHand::TTriggerHand() : TTrigger("Hand")
{
    AddVariable("WIN", [] { return HandWin(); });
    AddVariable("TRUMPS", [] {
        if (!Session) return 0;
        TBid bid = Session->GetContract().bid;
        // A misere contract reports SUIT_NOTRUMPS rather than the suit of its bid.
        return IsMisereBid(bid) ? int32_t(SUIT_NOTRUMPS) : int32_t(bid.suit);
    });
    AddVariable("TRICKS.WON", [] { return Session ? Session->Tricks().TricksWon(LocalTeam()) : 0; });
    AddVariable("TRICKS.WON.PLAYER", [] { return Session ? TricksWonBySeat(Session->LocalSeat()) : 0; });
    // 1 when the local seat has made no bid at all this hand.
    AddVariable("PLAYER.NOBID", [] { return Flag(Session && Session->Bidding().BidsMade(Session->LocalSeat()) == 0); });
    AddVariable("PLAYER.OVERBID", [] { return PlayerOverbid(); });
    AddVariable("CONTRACT.WIN", [] {
        // Checks the team of the highest bidder, not whether the contract was made.
        return Flag(Session && TeamOfSeat(Session->Bidding().HighBidder()) == LocalTeam());
    });
}

TTriggerTrick::TTriggerTrick() : TTrigger("Trick")
{
    AddVariable("WIN", [] {
        // Reads 0 before the first trick or with no session. Otherwise it looks at the winner of
        // the current trick, and a winner that is not a valid seat reads 0.
        if (!Session || Session->Tricks().Current() < 1) return 0;
        TSeat winner = TSeat(Session->Tricks().GetTrick(Session->Tricks().Current()).winner);
        return Flag(IsSeat(winner) && TeamOfSeat(winner) == LocalTeam());
    });
}

// The local team's points from the last hand, with a loss counted as 0; these are the points that
// $POINTS_FUNCTION statistics add.
int32_t LocalHandPoints()
{
    if (!Session) return 0;
    return MaxOf(0, Session->LastHandPoints(LocalTeam()));
}

std::vector<std::string> CheckAchievementDefinitions(const std::vector<TAchievementDef>& achievements,
                                                     const std::vector<TStatisticDef>& statistics)
{
    std::vector<std::string> faults;
    std::vector<std::unique_ptr<TTrigger>> triggers;
    // Fresh triggers, separate from any engine's, with no clock, so HOUR reads 0 while checking.
    triggers.push_back(std::make_unique<TTriggerGame>(nullptr));
    triggers.push_back(std::make_unique<TTriggerHand>());
    triggers.push_back(std::make_unique<TTriggerTrick>());
    auto check = [&](const std::string& what, const std::string& trigger, const std::string& condition) {
        TTrigger* found = nullptr;
        // Trigger names were upper-cased at construction, so the definition's trigger name matches
        // in any case.
        for (auto& t : triggers)
            if (t->Name() == UpperText(trigger)) found = t.get();
        if (!found) {
            faults.push_back(what + ": no trigger \"" + trigger + "\"");
            return;
        }
        // Without a session every variable reads 0, but every identifier is
        // still looked up: "&" and "|" evaluate both sides.
        found->SetErrorSink([&](const std::string& error) { faults.push_back(what + ": " + error); });
        found->EvaluateCondition(condition);
        // The sink captures this call's locals by reference, so it is removed before they go out
        // of scope.
        found->SetErrorSink(nullptr);
    };
    std::vector<int32_t> ids;
    for (const TAchievementDef& a : achievements) {
        std::string what = "achievement " + std::to_string(a.id);
        // A duplicate is reported on each repeat, so an id used three times gives two faults.
        if (std::find(ids.begin(), ids.end(), a.id) != ids.end()) faults.push_back(what + ": id used twice");
        ids.push_back(a.id);
        if (a.target < 1) faults.push_back(what + ": target below 1");
        // A @STATISTIC achievement has no condition to parse; instead it must name a defined
        // statistic, matched with SameText.
        if (UpperText(a.condition) == "@STATISTIC") {
            bool known = false;
            for (const TStatisticDef& s : statistics) known = known || SameText(s.name, a.statistic);
            if (!known) faults.push_back(what + ": no statistic \"" + a.statistic + "\"");
        } else {
            check(what, a.trigger, a.condition);
        }
    }
    std::vector<std::string> names;
    for (const TStatisticDef& s : statistics) {
        std::string what = "statistic \"" + s.name + "\"";
        // Names are compared lower-cased, so Wins and WINS count as one name.
        if (std::find(names.begin(), names.end(), LowerText(s.name)) != names.end())
            faults.push_back(what + ": name used twice");
        names.push_back(LowerText(s.name));
        // A $POINTS_FUNCTION statistic is checked with an empty condition, which tests only that
        // its trigger exists.
        check(what, s.trigger, UpperText(s.condition) == "$POINTS_FUNCTION" ? std::string() : s.condition);
    }
    return faults;
}
