#pragma once
// The battle test scene of the building tool's test play: the game main object fills it from
// the "/BattleTest" argument and switches to it. In this form it restores the party and notes
// (once, in the log) the battle it would start; the battle itself comes with the battle
// subsystem.
#include "data/Guid.h"
#include "data/rom/BattleBgSettings.h"
#include "data/rom/Map.h"
#include "host/TestPlayArguments.h"

#include <optional>
#include <vector>

namespace Morva::Engine {

class BattleSequenceManager;
class GameMain;
class MapScene;

class BattleTestScene {
public:
    // Keeps the owner, its current field scene and that scene's battle manager (none of them
    // owned).
    explicit BattleTestScene(GameMain* owner);

    // True while a battle is shown; no battle runs yet.
    bool IsBattleScene() const { return false; }
    void Initialize() {}
    // While no battle runs: every party member back to full HP and MP without ailments, and the
    // battle that would start is logged once.
    void Update();
    // A black screen for the 2D battle type.
    void Draw();

    GameMain* owner;
    MapScene* mapScene = nullptr;
    BattleSequenceManager* battleSequenceManager = nullptr;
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
    bool announced = false;
};

} // namespace Morva::Engine
