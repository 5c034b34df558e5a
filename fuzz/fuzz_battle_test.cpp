// The building tool's battle test from arbitrary "/BattleTest" texts: the argument goes through
// the game main object's start state (the parser, the map change, the party, the monsters, the
// layout and the background) into the battle test scene, which then runs a few hundred frames of
// battles with random keys. In the text, "@" and a digit stands for the GUID of one of the small
// game's records (the map, its two areas, two heroes, a weapon, three monsters, a background), so
// that inputs reach real records as well as GUIDs that name nothing.
#include "support/KeyEvents.h"
#include "support/SceneWorld.h"

#include "battle/BattleTestScene.h"
#include "data/gamedata/GameDataManager.h"
#include "game/RunState.h"
#include "data/resource/BattleBackground.h"
#include "data/rom/BattleCommand.h"
#include "data/rom/Hero.h"
#include "data/rom/Item.h"
#include "data/rom/Monster.h"
#include "host/FrameStep.h"
#include "host/Input.h"
#include "platform/InputDevices.h"
#include "platform/Log.h"
#include "platform/Routine.h"

#include "FuzzRecords.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Morva;
using Fuzz::add;
using Fuzz::small;
using Common::Guid;
namespace Rom = Common::Rom;

constexpr int kMaxFrames = 300;
constexpr std::size_t kMaxArgument = 512;

// The small game: its records' GUIDs in the order "@0" .. "@9" name them.
struct BattleTestWorld : Test::SceneWorld {
    BattleTestWorld(Rom::GameSettings::BattleType type, FuzzedDataProvider& in) {
        settings->battleType = type;
        Rom::Map* map = addMap("arena", 8, 8);
        settings->startMap = map->guId;
        auto attack = std::make_unique<Rom::BattleCommand>();
        attack->type = Rom::BattleCommand::CommandType::ATTACK;
        const Guid attackGuid = add(catalog, std::move(attack))->guId;

        std::vector<Guid> monsters;
        for (int i = 0; i < 3; ++i) {
            auto m = std::make_unique<Rom::Monster>();
            m->name = "M" + std::to_string(i);
            m->hitpoint = small(in, 0, 40);
            m->attack = small(in, 0, 200);
            m->speed = small(in, 0, 60);
            m->encountType = small(in, 0, 3);
            m->money = small(in, 0, 50);
            m->exp = small(in, 0, 50);
            m->actionList.emplace_back();
            monsters.push_back(add(catalog, std::move(m))->guId);
        }
        map->mapBattleSetting.encounts = {{Rom::Map::defaultEncountWeight, monsters[0]}};
        map->mapBattleSetting.maxMonsters = small(in, 0, 9);
        for (int i = 0; i < 2; ++i) {
            Rom::Map::AreaBattleSetting area;
            area.encounts = {{small(in, -5, 100), monsters[static_cast<std::size_t>(1 + i)]}};
            area.maxMonsters = small(in, 0, 9);
            map->areaBattleSettings.push_back(area);
        }
        std::vector<Guid> heroes;
        for (int i = 0; i < 2; ++i) {
            auto h = std::make_unique<Rom::Hero>();
            h->name = "H" + std::to_string(i);
            h->hp = small(in, 0, 99);
            if (in.ConsumeBool()) h->battleCommandList = {attackGuid};
            heroes.push_back(add(catalog, std::move(h))->guId);
        }
        auto sword = std::make_unique<Rom::Item>();
        sword->type = Rom::ItemType::WEAPON;
        sword->weapon = std::make_unique<Rom::Item::Weapon>();
        sword->equipable = std::make_unique<Rom::Item::Equipable>();
        const Guid swordGuid = add(catalog, std::move(sword))->guId;
        const Guid bg = add(catalog, std::make_unique<Common::Resource::BattleBackground>())->guId;

        names = {map->guId,
                 map->areaBattleSettings[0].guId,
                 map->areaBattleSettings[1].guId,
                 heroes[0],
                 heroes[1],
                 swordGuid,
                 monsters[0],
                 monsters[1],
                 monsters[2],
                 bg};
    }

    // "@N" replaced by the GUID of record N.
    std::string expand(const std::string& text) const {
        std::string out;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '@' && i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '9') {
                out += names[static_cast<std::size_t>(text[i + 1] - '0')].ToString();
                ++i;
            } else {
                out += text[i];
            }
        }
        return out;
    }

    std::array<Guid, 10> names;
};

void runOne(FuzzedDataProvider& in) {
    const auto type = in.ConsumeBool() ? Rom::GameSettings::BattleType::MODERN : Rom::GameSettings::BattleType::CLASSIC;
    BattleTestWorld w(type, in);
    const std::string argument = "/BattleTest " + w.expand(in.ConsumeRandomLengthString(kMaxArgument));

    Engine::FrameStep::setElapsed(1.0f / 60);
    Engine::Input::Initialize(nullptr);
    // A new game on the start map before the battle test replaces the field scene the test
    // scene was made with.
    if (in.ConsumeBool())
        Engine::GameMain::setProcessArguments({"/SkipTitle", argument});
    else
        Engine::GameMain::setProcessArguments({argument});
    // The start state runs once the first loading text is up.
    w.game.isDrawInitializeLoadingText = true;

    static const char* keys[] = {"Z", "X", "Return", "Escape", "Up", "Down", "Left", "Right"};
    std::string held;
    for (int frame = 0; frame < kMaxFrames; ++frame) {
        // Each byte: a key to hold (or none) for the next frames.
        if (in.remaining_bytes() > 0) {
            const int k = small(in, 0, 8);
            const std::string next = k < 8 ? keys[k] : "";
            if (next != held) {
                if (!held.empty()) Test::applyKey(held, false);
                if (!next.empty()) Test::applyKey(next, true);
                held = next;
            }
        }
        w.game.update(1.0f / 60);
        Platform::Scheduler::main().tickFrame(1.0f / 60);
        Platform::Scheduler::main().tickEndOfFrame();
    }
    if (!held.empty()) Test::applyKey(held, false);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Platform::Log::setEnabled(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    runOne(in);
    // What the run left in the process (images, routines, the test-play arguments) goes with it.
    Game::resetRunState();
    Platform::Log::setEnabled(false);
    return 0;
}
