#pragma once
// A field for the walking tests: a flat 12 x 12 map (height 1) whose cell (9, 6) is poisonous
// ground, a party of three heroes (each shown by a sheet of its own), and a field scene that has
// entered the map with the hero on (6, 6). Frames are 1/60 s; keys are held by hold().
#include "support/KeyEvents.h"
#include "support/SceneWorld.h"

#include "data/gamedata/Party.h"
#include "data/resource/Character.h"
#include "data/resource/MapChip.h"
#include "data/rom/Hero.h"
#include "field/MapCharacter.h"
#include "field/MapData.h"
#include "field/MapEngine.h"
#include "field/MapScene.h"
#include "host/FrameStep.h"
#include "host/Input.h"
#include "platform/InputDevices.h"
#include "platform/Routine.h"

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include <memory>

namespace Morva::Test {

struct WalkWorld : SceneWorld {
    static constexpr int POISON_X = 9, POISON_Z = 6;

    WalkWorld() {
        map = addMap("flat", 12, 12);
        auto grass = std::make_unique<Common::Resource::MapChip>();
        grass->guId = Common::Guid::NewGuid();
        auto marsh = std::make_unique<Common::Resource::MapChip>();
        marsh->guId = Common::Guid::NewGuid();
        marsh->poison = true;
        map->chipList.set(0, grass->guId), map->chipListRev.set(grass->guId, 0);
        map->chipList.set(1, marsh->guId), map->chipListRev.set(marsh->guId, 1);
        catalog.addItem(std::move(grass), Common::Catalog::ALWAYS);
        catalog.addItem(std::move(marsh), Common::Catalog::ALWAYS);
        for (int z = 0; z < 12; ++z)
            for (int x = 0; x < 12; ++x)
                map->setTerrain(x, z, x == POISON_X && z == POISON_Z ? 1 : 0, 1);
        for (int i = 0; i < 3; ++i) {
            auto sheet = std::make_unique<Common::Resource::Character>();
            sheet->guId = Common::Guid::NewGuid();
            auto rom = std::make_unique<Common::Rom::Hero>();
            rom->guId = Common::Guid::NewGuid();
            rom->graphic = sheet->guId;
            sheets[i] = sheet.get();
            Common::Rom::Hero* raw = rom.get();
            catalog.addItem(std::move(sheet), Common::Catalog::ALWAYS);
            catalog.addItem(std::move(rom), Common::Catalog::ALWAYS);
            game.data->party->AddMember(raw);
        }
        Engine::FrameStep::setElapsed(1.0f / 60);
        Engine::Input::Initialize(nullptr);
        scene = std::make_shared<Engine::MapScene>(&game);
        scene->mapDrawer->catalog = &catalog;
        Engine::MapScene::ChangeMapParams p = Engine::MapScene::ChangeMapParams::defaultParams;
        p.guid = map->guId;
        p.x = 6;
        p.y = 6;
        scene->ChangeMap(p);
        Platform::Scheduler::main().tickFrame(1.0f / 60);
    }
    ~WalkWorld() {
        keys({});
        Engine::Input::reset();
        Platform::InputDevices::reset();
    }

    Engine::MapCharacter& hero() { return *scene->hero; }
    Engine::MapEngine& engine() { return *scene->mapEngine; }
    Common::GameData::Party& party() { return *game.data->party; }

    // Holds exactly these keyboard keys (SDL's names: "Up", "Left Shift", "Z"), then takes the
    // input step, so that presses and holds count as a player's would.
    void keys(std::initializer_list<std::string> names) {
        for (const std::string& name : held)
            if (std::find(names.begin(), names.end(), name) == names.end()) key(name, false);
        for (const std::string& name : names)
            if (std::find(held.begin(), held.end(), name) == held.end()) key(name, true);
        held.assign(names.begin(), names.end());
        Engine::Input::Update();
    }
    // Field frames with those keys held.
    void frames(int count, std::initializer_list<std::string> names = {}) {
        for (int i = 0; i < count; ++i) {
            keys(names);
            scene->Update();
        }
    }
    static void key(const std::string& name, bool down) { ::Morva::Test::applyKey(name, down); }
    static void padAxis(const std::string& name, float value) {
        Platform::InputEvent e;
        e.device = Platform::InputEvent::Device::Pad;
        e.state = Platform::InputEvent::State::Axis;
        e.name = name;
        e.x = value;
        Platform::InputDevices::apply(e);
    }

    std::vector<std::string> held;
    Common::Rom::Map* map = nullptr;
    Common::Resource::Character* sheets[3] = {};
    std::shared_ptr<Engine::MapScene> scene;
};

} // namespace Morva::Test
