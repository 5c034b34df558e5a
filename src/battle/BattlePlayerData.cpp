/*
 * Fills a hero's battle values from its saved state and changes its face image as commands and
 * hits happen. prepareForBattle sets up the fields that belong to one battle and ends in
 * SetParameters, which copies the hero's numbers or replaces them with 9999. The command and
 * reaction hooks then swap the face and start tweens, which move on when Update is called, and
 * each hook ends in the base class's version. The face image ids have to be in
 * characterEmotionPatternImageId before prepareForBattle, because it copies entry 0 as the first
 * image.
 */
#include "battle/BattlePlayerData.h"

#include "data/GameSettings.h"
#include "data/Util.h"
#include "data/rom/Hero.h"

namespace Morva::Engine {

using Common::GameData::Hero;

BattlePlayerData::BattlePlayerData() = default;

void BattlePlayerData::SetParameters(Hero* p, bool isHpMpMax, bool isParameterMax,
                                     const Common::GameData::Party* party) {
    player = p;
    // Without a hero, player is now null but the base values keep whatever they held before.
    if (!p) return;
    if (isHpMpMax) {
        HitPoint = MagicPoint = MaxHitPointBase = MaxMagicPointBase = 9999;
    } else {
        HitPoint = p->hitpoint;
        MagicPoint = p->magicpoint;
        MaxHitPointBase = p->maxHitpoint;
        MaxMagicPointBase = p->maxMagicpoint;
    }
    const Hero::EquipmentEffect& eq = p->equipmentEffect;
    if (isParameterMax) {
        ElementAttack = AttackBase = DefenseBase = PowerBase = VitalityBase = MagicBase = SpeedBase = 9999;
    } else {
        AttackBase = eq.attack;
        ElementAttack = eq.elementAttack;
        DefenseBase = eq.defense;
        PowerBase = p->power;
        MagicBase = p->magic;
        VitalityBase = p->vitality;
        SpeedBase = p->speed;
    }
    // These come from the equipment even when isParameterMax is set.
    EvationBase = eq.evation;
    DexterityBase = eq.dexterity;
    Critical = eq.critical;
    // A stored attribute outside the known ones attacks without element.
    AttackAttribute = (eq.attackElement >= 0 && eq.attackElement <= 12)
                          ? static_cast<AttackAttributeType>(eq.attackElement)
                          : AttackAttributeType::None;
    AttackEffect = eq.attackEffect;
    // The equipment's elements move up by one: element 0 lands in slot 1, and slot 0 is left with
    // no resistance.
    ResistanceAttackAttributeBase[0] = 0;
    for (int i = 0; i < Hero::MAX_ELEMENTS; ++i)
        ResistanceAttackAttributeBase[i + 1] = eq.elementDefense[i];
    // This takes an address inside the hero, while the values above are copies, so the hero must
    // live as long as the pointer is in use.
    ResistanceAilmentStatus = &p->equipmentEffect.ailmentDefense;
    if (p->rom) {
        PoisonDamegePercent = p->rom->poisonDamegePercent;
        Name = party ? party->getHeroName(p->rom->guId) : p->rom->name;
    }
}

void BattlePlayerData::prepareForBattle(int i, Hero* p, const Common::GameData::Party* party,
                                        const Common::Rom::GameSettings* settings, bool isHpMpMax,
                                        bool isParameterMax) {
    UniqueID = i + 1;
    characterImageId = characterEmotionPatternImageId[0];
    isCharacterImageReverse = i % 2 != 0;
    ExecuteCommandTurnCount = 1;
    EscapeSuccessBaseParcent = 0;
    EscapeSuccessMessage = settings ? settings->glossary.battle_escape : std::string();
    Status = p ? p->statusAilments : StatusAilments::NONE;
    viewIndex = i;
    // Indices 0 to 3 fill a two by two grid: 0 at (210, 10), 1 at (550, 10), 2 at (210, 280) and 3
    // at (550, 280).
    commandSelectWindowBasePosition =
        BrisalMath::Vector2(isCharacterImageReverse ? 550.0f : 210.0f, i < 2 ? 10.0f : 280.0f);
    SetParameters(p, isHpMpMax, isParameterMax, party);
}

bool BattlePlayerData::IsCommandSelectable() const {
    return player && player->rom && !player->rom->battleCommandList.empty() && static_cast<int>(Status) < 2;
}

void BattlePlayerData::ChangeEmotion(FaceType emotion) {
    // A negative value turns into a huge index here, so the one bound check covers both ends and
    // the image stays as it was.
    const auto i = static_cast<std::size_t>(emotion);
    if (i < characterEmotionPatternImageId.size()) characterImageId = characterEmotionPatternImageId[i];
}

void BattlePlayerData::Update() {
    if (characterImageTween.IsPlayTween) characterImageTween.Update();
    if (characterImageEffectTween.IsPlayTween) characterImageEffectTween.Update();
}

void BattlePlayerData::ExecuteCommandStart() {
    ChangeEmotion(FaceType::FACE_ANGER);
    characterImageTween.Begin(RelativePosition, 5, 1, TweenStyle::Liner);
    BattleCharacterBase::ExecuteCommandStart();
}

void BattlePlayerData::ExecuteCommandEnd() {
    ChangeEmotion(FaceType::FACE_NORMAL);
    // Returns the face from the offset that ExecuteCommandStart moved it to.
    characterImageTween.Begin(BrisalMath::Vector2(0, 0), 5, 1, TweenStyle::Liner);
    BattleCharacterBase::ExecuteCommandEnd();
}

void BattlePlayerData::CommandReactionStart() {
    if (CommandReactionType == ReactionType::Damage) {
        ChangeEmotion(FaceType::FACE_SORROW);
        characterImageEffectTween.Begin(BrisalMath::Vector2(-10, 0), BrisalMath::Vector2(10, 0), 3, 5,
                                        TweenStyle::PingPong);
    }
    BattleCharacterBase::CommandReactionStart();
}

void BattlePlayerData::CommandReactionEnd() {
    // CommandReactionType must still hold what it held in CommandReactionStart, or the sorrowful
    // face stays on.
    if (CommandReactionType == ReactionType::Damage) ChangeEmotion(FaceType::FACE_NORMAL);
    BattleCharacterBase::CommandReactionEnd();
}

} // namespace Morva::Engine
