// A session with its own timers and a settable screen id, for tests that
// drive the rules without any shell.
#pragma once

#include "qz7kvdata.h"
#include "clShellLinks.h"
#include "mgrSettings.h"
#include "mgrTimers.h"
#include "mgrSession.h"
#include "sessionActions.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>

// Screen link whose current state id is whatever a test last wrote into id, so actions that check
// the screen can be steered without any screens running.
class TTestScreen : public TScreenLink {
public:
    int32_t CurrentStateId() const override { return id; }
    int32_t id = 0;
};

// Each test gets its own settings, timers, screen and session; SetUp installs them through the
// globals and TearDown removes them in the reverse order.
class SessionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fixed seed keeps random draws, such as deals, the same from run to run.
        SeedRandom(11);
        Settings = &settings;
        timers.Initialize();
        Timers = &timers;
        SetScreenLink(&screen);
        // Created only once the settings, timers and screen are installed; TearDown destroys it
        // before it clears them.
        session = std::make_unique<TSession>();
        session->Initialize();
    }
    void TearDown() override
    {
        session.reset();
        SetScreenLink(nullptr);
        Timers = nullptr;
        Settings = nullptr;
    }

    TSession& S() { return *session; }

    static TCardset Set(std::initializer_list<TCard> cards)
    {
        TCardset s;
        for (TCard c : cards) s.Add(c);
        return s;
    }

    // An auction that ended with the seat's bid, everyone else passing.
    void Contract(TSeat declarer, TBid bid)
    {
        // The opening seat bids, then each of the three others places a count-one bid, which the
        // auction takes as a pass, so the auction must be complete after four bids.
        S().NewHand(DeckText());
        S().Bidding().SetOpeningSeat(declarer);
        S().Bidding().Reset();
        S().StartBidding();
        S().Bidding().PlaceBid(bid, "");
        for (int i = 0; i < 3; ++i) S().Bidding().PlaceBid({SUIT_SPADES, 1}, "");
        ASSERT_TRUE(S().Bidding().IsComplete());
    }

    // Play begins with the given hands, led by the declarer.
    void StartPlay(TSeat declarer, TBid bid, std::initializer_list<TCardset> hands)
    {
        Contract(declarer, bid);
        // Seats count from 1: the first hand in the list goes to seat 1, the second to seat 2, and
        // so on.
        TSeat s = 1;
        for (const TCardset& h : hands) S().HandOf(s++) = h;
        // The deck is emptied so that no kitty is left waiting to be dealt.
        S().Deck().Clear();
        S().StartPlay();
        S().SetStatus(STATUS_PLAYING);
        // With the game screen set, plays pass the governor's screen check.
        screen.id = STATE_GAME;
    }

    void Play(TSeat seat, TCard card)
    {
        // Submitting and processing in one step means a ready, legal play has already run by the
        // time this returns.
        S().Governor().Submit(std::make_unique<TActionPlaycard>(seat, card));
        S().ProcessActions();
    }

    static std::string DeckText()
    {
        TCardset d;
        d.FillDeck();
        return d.ToText();
    }

    TQZKeyValue settings;
    TTimers timers;
    TTestScreen screen;
    std::unique_ptr<TSession> session;
};
