#pragma once
// A monster in battle, backed by its database record: the base values filled from the record,
// its picture, its place in the formation and the white flash while it acts.
#include "battle/BattleCharacterBase.h"
#include "battle/TweenColor.h"

namespace Morva::Common::Rom {
class GameSettings;
class Monster;
} // namespace Morva::Common::Rom
namespace Morva::Common::Resource {
class ResourceItem;
}

namespace Morva::Engine {

class BattleEnemyData : public BattleCharacterBase {
public:
    enum class MonsterArrangementType : std::int32_t {
        ForwardCenter = 0,
        ForwardLeft = 1,
        ForwardRight = 2,
        MiddleCenter = 3,
        MiddleLeft = 4,
        MiddleRight = 5,
        BackCenter = 6,
        BackLeft = 7,
        BackRight = 8,
        Manual = 9
    };
    struct Point {
        int x = 0, y = 0;
    };

    BattleEnemyData() = default;

    // The base values from the record; its power and vitarity are not read, so its attack is
    // its attack value and its defence its defense value. Nothing for null.
    void SetParameters(Common::Rom::Monster* m);

    // Monster j of the encounter as the battle starts, after partySize heroes: its number, its
    // sure escape with the glossary's battle_enemy_escape text, and SetParameters; settings may
    // be null.
    void prepareForBattle(int j, int partySize, Common::Rom::Monster* m,
                          const Common::Rom::GameSettings* settings);

    void Update() override;
    void ExecuteCommandStart() override;

    Common::Rom::Monster* monster = nullptr;
    int imageId = -1;
    float imageAlpha = 1;
    MonsterArrangementType arrangmentType = MonsterArrangementType::ForwardCenter;
    TweenColor commandEffectColor;
    Common::Resource::ResourceItem* image = nullptr;
    Point pos;
};

} // namespace Morva::Engine
