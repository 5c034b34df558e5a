#pragma once
// A hero in battle, backed by its saved state: the base values filled from the hero and its
// equipment, its face images and how its face steps forward and shakes on the 2D screen.
#include "battle/BattleCharacterBase.h"
#include "battle/BattleStatusWindowDrawer.h"
#include "battle/TweenVector2.h"
#include "data/resource/Face.h"
#include "host/adapter/ColorValue.h"

namespace Morva::Common::Rom {
class GameSettings;
}

namespace Morva::Engine {

class BattlePlayerData : public BattleCharacterBase {
public:
    // The command window always offers at least this many rows.
    static constexpr int RegisterBattleCommandCountMax = 5;

    enum class StatusWindowState : std::int32_t { Wait = 0, Active = 1 };
    using FaceType = Common::Resource::Face::FaceType;

    BattlePlayerData();

    // The base values from the hero (its HP, MP and parameters, or 9999 for the two debug
    // switches) and its equipment bonuses; the name is the party's name for the hero (the
    // record's name without a party). Nothing for a hero without a record.
    void SetParameters(Common::GameData::Hero* p, bool isHpMpMax, bool isParameterMax,
                       const Common::GameData::Party* party);
    // The hero at party index i as the battle starts: its number, side of the screen, escape
    // text (the glossary's battle_escape), ailments, window place and SetParameters; settings
    // may be null.
    void prepareForBattle(int i, Common::GameData::Hero* p, const Common::GameData::Party* party,
                          const Common::Rom::GameSettings* settings, bool isHpMpMax, bool isParameterMax);
    // The hero's record lists a battle command and it has no ailment but poison.
    bool IsCommandSelectable() const;
    void ChangeEmotion(FaceType emotion);

    void Update() override;
    void ExecuteCommandStart() override;
    void ExecuteCommandEnd() override;
    void CommandReactionStart() override;
    void CommandReactionEnd() override;

    Common::GameData::Hero* player = nullptr;
    int commandSelectedCount = 0;
    int characterImageId = -1;
    int viewIndex = 0;
    std::array<int, 4> characterEmotionPatternImageId{-1, -1, -1, -1};
    bool isCharacterImageReverse = false;
    BrisalGfx::ColorValue characterImageColor{255, 255, 255, 255};
    BrisalMath::Vector2 statusWindowDrawPosition, commandSelectWindowBasePosition, characterImagePosition,
        characterImageSize;
    TweenVector2 characterImageTween;
    TweenVector2 characterImageEffectTween;
    StatusWindowState statusWindowState = StatusWindowState::Wait;
    BrisalMath::Vector2 RelativePosition{30, 0};
    // The values of the hero's status panel: shown now, and the start and end of their
    // animation when HP or MP change.
    BattleStatusWindowDrawer::StatusData battleStatusData, startStatusData, nextStatusData;
};

} // namespace Morva::Engine
