// The 2D overlay over the 3D battle stage: the actors' tints, the status list, the icon rows,
// the damage texts, the effect animations and the command window.
#include "battle/BattleViewer3D.h"

namespace Morva::Engine {

void BattleViewer3D::drawEnemyInfo(const Monsters& /*enemyMonsterData*/) {}

void BattleViewer3D::drawPlayerInfo(const Players& /*playerData*/) {}

void BattleViewer3D::drawPlayerPanel(BattlePlayerData* /*player*/, int /*n*/) {}

void BattleViewer3D::drawDamageText(const Players& /*playerData*/, const Monsters& /*enemyMonsterData*/) {}

void BattleViewer3D::drawEffect() {}

void BattleViewer3D::drawCommandWindow() {}

} // namespace Morva::Engine
