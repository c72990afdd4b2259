// The game's actions: a new game, a new hand, a bid, a discard, a card
// played and a continue, each with its byte form, what it checks of the
// session and what it does to it. The governor (sessionGovernor.h) queues
// them; the game flow makes them.
#pragma once

#include "sessionGovernor.h"

#include <memory>
#include <string>
#include <vector>

// The action in the bytes, or nullptr when they do not hold a well-formed
// action: with `why` the line that says so, else with that line logged. The
// governor reads what the network brings with the first (TActionDecoder).
std::unique_ptr<TGovernAction> DecodeGovernAction(const std::vector<uint8_t>& bytes, std::string& why);
std::unique_ptr<TGovernAction> DecodeGovernAction(const std::vector<uint8_t>& bytes);

// The one answer to "may this machine's player play this card for the seat
// now?": the governor's (RefusalHere) for that play, REFUSAL_NONE when it
// may. The play screen asks it of a click, the hand of the cards it raises.
TRefusal PlayRefusal(const TSession& session, TSeat seat, TCard card);

// An action for one seat: the seat is its first field.
class TSeatAction : public TGovernAction {
public:
    TSeat Seat() const override { return seat_; }
    bool HasValidFields() const override { return IsSeat(seat_); }
    bool SentBySeatOwner(const TSession& session, int32_t partyId) const override;
    bool SeatPlayedHere(const TSession& session) const override;

protected:
    TSeatAction(TGovernActionType type, int32_t awaitedState, TSeat seat);
    TSeat seat_;
};

class TActionNewGame : public TSeatAction {
public:
    explicit TActionNewGame(TSeat seat = 0);
    void Execute(TSession& session) override;
};

class TActionNewHand : public TGovernAction {
public:
    explicit TActionNewHand(const std::string& deckText = std::string());
    const std::string& DeckText() const { return deck_; }
    std::string Describe(const TSession& session) const override;
    void Execute(TSession& session) override;
    TRefusal WhyNotLegal(const TSession& session) const override;
    bool HasValidFields() const override;

private:
    std::string deck_;
};

class TActionBid : public TSeatAction {
public:
    TActionBid(TSeat seat = 0, const std::string& note = std::string(), TBid bid = BID_NONE);
    const TBid& Bid() const { return bid_; }
    std::string Describe(const TSession& session) const override;
    void Execute(TSession& session) override;
    TRefusal WhyNotAcceptable(const TSession& session) const override;
    bool SameAs(const TGovernAction& other) const override;
    TRefusal WhyNotLegal(const TSession& session) const override;
    bool HasValidFields() const override { return IsSeat(seat_) && IsValidBid(bid_); }
    bool CanExecute(const TSession& session) const override;

private:
    TBid bid_;
    std::string note_;  // kept with the bid; not part of the byte form
};

class TActionPlaycard : public TSeatAction {
public:
    TActionPlaycard(TSeat seat = 0, TCard card = 0);
    TCard Card() const { return card_; }
    std::string Describe(const TSession& session) const override;
    void Execute(TSession& session) override;
    TRefusal WhyNotAcceptable(const TSession& session) const override;
    bool SameAs(const TGovernAction& other) const override;
    TRefusal WhyNotLegal(const TSession& session) const override;
    TRefusal WhyNotReady(const TSession& session) const override;
    void LogIllegal(const TSession& session, TRefusal reason) const override;
    bool HasValidFields() const override { return IsSeat(seat_) && IsCardInDeck(card_); }
    bool IsStale(const TSession& session) const override;
    bool CanExecute(const TSession& session) const override;

protected:
    TActionPlaycard(TGovernActionType type, int32_t awaited, TSeat seat, TCard card);
    TCard card_;
};

class TActionDiscard : public TActionPlaycard {
public:
    TActionDiscard(TSeat seat = 0, TCard card = 0);
    void Execute(TSession& session) override;
    TRefusal WhyNotAcceptable(const TSession& session) const override;
    TRefusal WhyNotLegal(const TSession& session) const override;
    TRefusal WhyNotReady(const TSession& session) const override;
    void LogIllegal(const TSession& session, TRefusal reason) const override;
    bool IsStale(const TSession&) const override { return false; }
    bool CanExecute(const TSession& session) const override;
};

class TActionContinue : public TSeatAction {
public:
    explicit TActionContinue(TSeat seat = 0);
    std::string Describe(const TSession& session) const override;
    void Execute(TSession& session) override;
    TRefusal WhyNotAcceptable(const TSession& session) const override;
    bool SameAs(const TGovernAction& other) const override;
    TRefusal WhyNotReady(const TSession& session) const override;
};
