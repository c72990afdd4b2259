// The rules in which the editor's build differs from the game's, each named
// for what it does. RuleVariants decides every one of them from the build;
// the cards, the rules and the achievements ask them by name.
#pragma once

struct TRuleVariants {
    // Every bid but a pass scores by the one formula of its suit and count,
    // misère and bids outside the auction too.
    bool bidsScoreByFormulaAlone;
    // In a misère the joker ranks below every card.
    bool jokerLowestInMisere;
    // In a misère a led joker leads the suit of the next card played.
    bool jokerLedInMisereTakesNextSuit;
    // In a misère the cards played are counted past the empty place of the
    // seat that sits out.
    bool cardsPlayedPassTheSitter;
    // A misère is made by taking no trick.
    bool misereMadeByNoTrick;
    // The bid-complete screen takes the declarer's discards (not only the
    // kitty screen) and the players' continues.
    bool discardsOnBidComplete;
    bool continuesOnBidComplete;
    // A bid's description gives its points as "(N points)".
    bool bidDescriptionInPoints;
    // The local player's GUID is its SteamID; otherwise a new one each time.
    bool localGuidIsSteamId;
    // A computer player draws its avatar tile each time it is made one.
    bool computerPlayersDrawTiles;
    // Resetting the players draws the opponents' names anew.
    bool resetDrawsNames;
    // A player's saved form carries its avatar tile.
    bool playersSaveAvatarTile;
};

// The rules of the build the framework was started as.
const TRuleVariants& RuleVariants();
