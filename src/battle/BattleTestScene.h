#pragma once
// The battle test scene of the building tool's test play: the game main object fills it from
// the "/BattleTest" argument and switches to it. It fights one battle after another on the
// field scene's battle manager, restoring the party before each: a won or escaped battle is
// followed by the next as soon as its closing fade has ended, a lost one waits on the game-over
// picture for decide. The field scene itself is not running meanwhile, so the scene also does
// the little of the field's battle hand-off that a run of test battles needs: the rewards of a
// win, the release of each battle's images and handlers, the discard flow the result screen may
// open, and the game-over picture.
#include "battle/BattleEnemyData.h"
#include "data/Guid.h"
#include "data/rom/BattleBgSettings.h"
#include "data/rom/Map.h"
#include "host/TestPlayArguments.h"

#include <memory>
#include <optional>
#include <vector>

namespace Morva::Common::Resource {
class Bgm;
class Bgs;
} // namespace Morva::Common::Resource

namespace Morva::Engine {

class BattleSequenceManager;
class GameMain;
class MapScene;

class BattleTestScene {
public:
    // Keeps the owner, its current field scene and that scene's battle manager (none of them
    // owned).
    explicit BattleTestScene(GameMain* owner);

    // True while a battle is shown or its effects still play; false without a battle manager.
    bool IsBattleScene() const;
    void Initialize() {}
    // One frame: the running battle, or the start of the next one once the last is over (after a
    // loss only on decide). No battle starts while the field's map change still runs, nor
    // without a monster to fight (said once in the log; the screen stays black).
    void Update();
    // A black screen for the 2D battle type, the battle, and after a loss the game-over picture
    // over the battle's last frame; the discard flow while it is open.
    void Draw();

    // What the next battle is fought with: the named monsters, or an encounter drawn from
    // BattleSetting (then with that setting and the automatic layout); with named monsters the
    // background named in the argument (the field's current setting when there is none or it
    // names no record) and the manual places.
    struct BattlePlan {
        std::vector<Common::Guid> monsters;
        const Common::Rom::Map::BattleSetting* setting = nullptr;
        std::optional<std::vector<BattleEnemyData::Point>> places;
    };
    BattlePlan planBattle();

    GameMain* owner;
    MapScene* mapScene = nullptr;
    BattleSequenceManager* battleSequenceManager = nullptr;
    // The battle music and background sound, chosen before the first battle and kept (an
    // empty optional: not chosen yet; a null choice: none).
    std::optional<Common::Resource::Bgm*> battleBGM;
    std::optional<Common::Resource::Bgs*> battleBGS;
    // The last battle was lost; the game-over picture shows until decide.
    bool isGameover = false;
    // Manual monster positions; none for the automatic layout.
    std::optional<std::vector<LayoutPoint>> layout;
    // The battle background record and its centre; none for the setting's own.
    std::optional<Common::Rom::BattleBgSettings> battleBg;
    // The monsters of the test battle; empty: an encounter drawn from BattleSetting.
    std::vector<Common::Guid> BattleMonsters;
    // The battle setting of the test (the battle map's or one of its areas'; not owned); none
    // before the game main object sets it.
    Common::Rom::Map::BattleSetting* BattleSetting = nullptr;

private:
    // Takes the owner's current field scene and its battle manager when a reset replaced them.
    void followField();
    // The rewards of the finished battle (a win's money and experience) and the release of its
    // images and handlers; nothing when no battle was started.
    void finishBattle();
    // Restores the party, plays the battle music and starts the next battle; false, with the
    // screen left black, when there is nothing to fight.
    bool startBattle();
    // The field's game-over picture, loaded when no game over of the field has, and whole.
    void showGameOver();

    // The field scene mapScene is, to notice its replacement.
    std::weak_ptr<MapScene> followed;
    // A battle was started and not yet finished.
    bool battleStarted = false;
    // The "nothing to fight" notice was logged.
    bool noMonsterLogged = false;
    // The setting made for a background named in the argument; the battle reads it while it runs.
    Common::Rom::Map::BattleSetting backgroundSetting;
};

} // namespace Morva::Engine
