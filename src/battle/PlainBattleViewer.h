#pragma once
// The plain battle screen: the 2D screen with its windows, panels, formation and target cursor,
// on which every moving picture is over at once: a fading monster is gone (or back) in the same
// frame, effects and floating texts end as they start, and no icons are built. The battle
// simulator and its fuzz target run on it, so that a battle's course depends only on its draws
// and keys, never on how long a picture plays. Main thread only.
#include "battle/BattleViewer.h"

namespace Morva::Engine {

class PlainBattleViewer : public BattleViewer {
public:
    // game: the system sounds and the battle type (not owned; null for none).
    explicit PlainBattleViewer(GameMain* game) : BattleViewer(game) {}

    // The picture is gone, or back, at once.
    void AddFadeOutCharacter(BattleEnemyData* enemyMonster) override;
    void AddFadeInCharacter(BattleCharacterBase* character) override;
    // No effect plays, no text floats and no icon is built.
    void SetBattlePlayerEffect(const Common::Guid& guid, BattleCharacterBase* target) override {}
    void SetBattleMonsterEffect(const Common::Guid& guid, BattleCharacterBase* target) override {}
    void SetDamageTextInfo(const std::vector<BattleDamageTextInfo>& damageTextInfo) override {}
    void SetDamageTextInfo() override {}
    void SetPlayerStatusEffect(BattlePlayerData* player) override {}
};

} // namespace Morva::Engine
