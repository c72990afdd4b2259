#include "coreVariants.h"

#include "qz7core.h"

TRuleVariants RuleVariants()
{
    const bool game = !EditorVariant();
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
