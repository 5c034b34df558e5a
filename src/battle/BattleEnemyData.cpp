/*
 * Fills a monster's battle values from its database record and runs the colour flash shown when it
 * acts. prepareForBattle sets the per-battle state and ends with SetParameters, which copies the
 * record's numbers into the base fields. After that ExecuteCommandStart begins the flash and
 * Update carries it on frame by frame.
 */
#include "battle/BattleEnemyData.h"

#include "data/GameSettings.h"
#include "data/TextFormat.h"
#include "data/rom/Monster.h"

namespace Morva::Engine {

void BattleEnemyData::SetParameters(Common::Rom::Monster* m) {
    monster = m;
    // Without a record the monster keeps the values it already had.
    if (!m) return;
    HitPoint = MaxHitPointBase = m->hitpoint;
    MagicPoint = MaxMagicPointBase = m->magicpoint;
    ElementAttack = 0;
    AttackBase = m->attack;
    DefenseBase = m->defense;
    MagicBase = m->magic;
    SpeedBase = m->speed;
    EvationBase = m->evasion;
    DexterityBase = m->dexterity;
    Critical = 0;
    AttackAttribute = AttackAttributeType::None;
    ResistanceAttackAttributeBase = {0,
                                     m->attrADefense,
                                     m->attrBDefense,
                                     m->attrCDefense,
                                     m->attrDDefense,
                                     m->attrEDefense,
                                     m->attrFDefense};
    ownAilmentResistance = {m->poisonResistant,    m->sleepResistant,       m->paralysisResistant,
                            m->confusionResistant, m->fascinationResistant, m->deathResistant};
    // Points into this same object, so a copied monster would still refer to the resistances of
    // the one it was copied from.
    ResistanceAilmentStatus = &ownAilmentResistance;
    PoisonDamegePercent = m->poisonDamegePercent;
    AttackEffect = m->attackEffect;
    Name = m->name;
}

void BattleEnemyData::prepareForBattle(int j, int partySize, Common::Rom::Monster* m,
                                       const Common::Rom::GameSettings* settings) {
    // Numbers continue after the heroes: with 4 heroes, monsters 0 and 1 get 5 and 6.
    UniqueID = partySize + j + 1;
    EscapeSuccessBaseParcent = 100;
    EscapeSuccessMessage = settings ? Common::formatComposite(settings->glossary.battle_enemy_escape,
                                                              {m ? m->name : std::string()})
                                    : std::string();
    ExecuteCommandTurnCount = 1;
    imageAlpha = 1;
    SetParameters(m);
}

void BattleEnemyData::Update() {
    if (commandEffectColor.IsPlayTween) commandEffectColor.Update();
}

void BattleEnemyData::ExecuteCommandStart() {
    // White runs from transparent to opaque and back again.
    commandEffectColor.Begin(BrisalGfx::ColorValue(255, 255, 255, 0),
                             BrisalGfx::ColorValue(255, 255, 255, 255), 4, 4, TweenStyle::PingPong);
    BattleCharacterBase::ExecuteCommandStart();
}

} // namespace Morva::Engine
