/*
 * Sets a monster's imageAlpha straight to its end value, 0 or 1, so that a fade takes no frames.
 */
#include "battle/PlainBattleViewer.h"

namespace Morva::Engine {

void PlainBattleViewer::AddFadeOutCharacter(BattleEnemyData* enemyMonster) {
    if (enemyMonster) enemyMonster->imageAlpha = 0;
}

void PlainBattleViewer::AddFadeInCharacter(BattleCharacterBase* character) {
    if (auto* monster = dynamic_cast<BattleEnemyData*>(character)) monster->imageAlpha = 1;
}

} // namespace Morva::Engine
