#include "coreVariants.h"

#include "qz7core.h"

namespace {

// Every rule as a build plays it; game is false for the editor's.
constexpr TRuleVariants RulesOf(bool game)
{
    return {
        .bidsScoreByFormulaAlone = !game,
        .jokerLowestInMisere = game,
        .jokerLedInMisereTakesNextSuit = game,
        .cardsPlayedPassTheSitter = game,
        .misereMadeByNoTrick = game,
        .discardsOnBidComplete = game,
        .continuesOnBidComplete = game,
        .bidDescriptionInPoints = game,
        .localGuidIsSteamId = !game,
        .computerPlayersDrawTiles = game,
        .resetDrawsNames = game,
        .playersSaveAvatarTile = game,
    };
}

// Both sets are made once: the card strength asks its rule in the
// opponents' search.
constexpr TRuleVariants kGameRules = RulesOf(true);
constexpr TRuleVariants kEditorRules = RulesOf(false);

}  // namespace

const TRuleVariants& RuleVariants() { return EditorVariant() ? kEditorRules : kGameRules; }
