// Random encounters, the battle hand-off and the revivals from arbitrary bytes, on a small field:
// the map's battle setting and its areas with any step counts, percents, group sizes and weights
// (negative ones, sums past 32 bits, GUIDs that name nothing or no monster), monsters of any
// encounter type, heroes with any hit and magic points and maxima, any game-over settings
// (revival percents, a map and a cell anywhere, an event that may be missing), then steps,
// rolls, groups, battle outcomes, revivals and field frames in any order.
#include "field/WalkWorld.h"

#include "battle/BattleSequenceManager.h"
#include "data/gamedata/GameDataManager.h"
#include "data/gamedata/Hero.h"
#include "data/gamedata/StartSettings.h"
#include "data/gamedata/SystemData.h"
#include "data/rom/Monster.h"
#include "platform/Log.h"
#include "platform/Routine.h"

#include "FuzzRecords.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace {

using namespace Morva;
using Fuzz::small;
using Common::Guid;
using Map = Common::Rom::Map;
using Result = Engine::BattleSequenceManager::BattleResultState;
using GameOverSettings = Common::GameData::GameOverSettings;

// Caps the work of one input; the loop also ends once the input's bytes are used up, so a short
// input runs fewer operations.
constexpr int kMaxOps = 64;

// Serves both the map's own setting and each area's. The four numbers are drawn raw, so the
// minimum steps may exceed the maximum and both may be negative. The order of the draws decides
// which bytes become which field: adding or moving one changes what every saved input means from
// there on.
void fillSetting(FuzzedDataProvider& in, Map::BattleSetting& s, const std::vector<Guid>& monsters) {
    s.encountMinSteps = in.ConsumeIntegral<std::int32_t>();
    s.encountMaxSteps = in.ConsumeIntegral<std::int32_t>();
    s.encountPercent = in.ConsumeIntegral<std::int32_t>();
    s.maxMonsters = in.ConsumeIntegral<std::int32_t>();
    s.useDefaultBattleBgm = in.ConsumeBool();
    s.encounts.clear();
    const int n = small(in, 0, 6);
    for (int i = 0; i < n; ++i) {
        // k may equal the number of monsters, one past the last index. With four monsters, 0 to 3
        // pick a record and 4 gives a fresh GUID that the catalog doesn't hold.
        const int k = small(in, 0, static_cast<int>(monsters.size()));
        s.encounts.push_back({in.ConsumeIntegral<std::int32_t>(),
                              k < static_cast<int>(monsters.size()) ? monsters[static_cast<std::size_t>(k)]
                                                                    : Guid::NewGuid()});
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Platform::Log::setEnabled(false);
    return 0;
}

// Each input gets its own WalkWorld: the records are filled first, then the operations run on
// them. There are no checks of its own here, so a failure shows as a crash, a hang or a sanitizer
// report.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    Test::WalkWorld w;
    Engine::MapScene& field = *w.scene;
    Engine::MapEngine& engine = w.engine();

    // The monsters come before the settings because fillSetting picks from their GUIDs.
    std::vector<Guid> monsters;
    for (int i = 0; i < 4; ++i) {
        auto m = std::make_unique<Common::Rom::Monster>();
        m->guId = Guid::NewGuid();
        m->encountType = in.ConsumeIntegral<std::int32_t>();
        m->hitpoint = small(in, 0, 50);
        // Noted before the move below, which leaves m null.
        monsters.push_back(m->guId);
        w.catalog.addItem(std::move(m), Common::Catalog::ALWAYS);
    }
    fillSetting(in, w.map->mapBattleSetting, monsters);
    const int areas = small(in, 0, 3);
    for (int i = 0; i < areas; ++i) {
        Map::AreaBattleSetting area;
        fillSetting(in, area, monsters);
        area.enable = in.ConsumeBool();
        // Braces evaluate their items left to right, so the same bytes give the same rectangle
        // with every compiler; plain call arguments would not promise that.
        area.areaRect = {in.ConsumeIntegral<std::int32_t>(), in.ConsumeIntegral<std::int32_t>(),
                         in.ConsumeIntegral<std::int32_t>(), in.ConsumeIntegral<std::int32_t>()};
        w.map->areaBattleSettings.push_back(area);
    }
    for (auto& m : w.party().members) {
        m->maxHitpoint = in.ConsumeIntegral<std::int32_t>();
        m->hitpoint = in.ConsumeIntegral<std::int32_t>();
        m->maxMagicpoint = in.ConsumeIntegral<std::int32_t>();
        m->magicpoint = in.ConsumeIntegral<std::int32_t>();
        // 0 to 63 covers every combination of the six lowest bits.
        m->statusAilments = static_cast<Common::GameData::Hero::StatusAilments>(small(in, 0, 63));
    }
    // Has to follow the loop above, which dereferences each member. Size 0 leaves an empty party;
    // a size past the present one appends default-constructed entries.
    if (in.ConsumeBool()) w.party().members.resize(static_cast<std::size_t>(small(in, 0, 3)));
    // A reference into the game's own start settings, so the writes below change the game's
    // record, and operation 2 hands over that same object.
    GameOverSettings& s = w.game.data->start->gameOverSettings;
    s.gameOverType = static_cast<GameOverSettings::GameOverType>(small(in, 0, 3));
    s.rivivalType = static_cast<GameOverSettings::RivivalType>(small(in, 0, 2));
    s.rivivalHp = in.ConsumeIntegral<std::int32_t>();
    s.rivivalMp = in.ConsumeIntegral<std::int32_t>();
    s.mapGuid = in.ConsumeBool() ? w.map->guId : Guid::NewGuid();
    s.x = small(in, -5, 20);
    s.y = small(in, -5, 20);
    s.eventGuid = in.ConsumeBool() ? Guid::NewGuid() : Guid{};
    w.game.data->system->encountAvailable = in.ConsumeBool();

    // The bytes may run out in the middle of an operation; the provider then returns fallback
    // values, so its remaining arguments are still in range.
    for (int op = 0; op < kMaxOps && in.remaining_bytes() > 0; ++op) {
        switch (small(in, 0, 7)) {
        case 0:
            // Overwriting the counter reaches any countdown state, negative ones too, without
            // walking there.
            engine.restStep = in.ConsumeIntegral<std::int32_t>();
            engine.procEncount();
            break;
        case 1:
            engine.GetEncountMonsters(w.map->mapBattleSetting);
            break;
        case 2:
            field.changePartyHpAndMp(s);
            break;
        case 3:
            // Starts a battle only if none is running. The result and the effect flag are then set
            // by hand, so a battle has an outcome without a turn being played, and later
            // operations meet it in that state.
            if (!field.isBattle) field.StartBattleMode(nullptr);
            field.battleSequenceManager->BattleResult = static_cast<Result>(small(in, 0, 7));
            field.battleSequenceManager->IsPlayingBattleEffect = false;
            break;
        case 4:
            if (field.isBattle) field.EndBattleMode(0);
            break;
        case 5:
            field.DoGameOver();
            break;
        case 6:
            // Placing the hero directly skips the walk, so the battle setting is brought up to
            // date by hand for the new cell.
            w.hero().setPosition(static_cast<float>(small(in, 0, 11)), static_cast<float>(small(in, 0, 11)));
            engine.updateBattleSetting();
            break;
        // Reached only by the value 7, since 0 to 6 have their own cases: one of the five keys
        // goes in for 1 to 30 frames.
        default: {
            static const char* keys[] = {"Up", "Down", "Left", "Right", "Z"};
            w.frames(small(in, 1, 30), {keys[small(in, 0, 4)]});
            break;
        }
        }
    }
    // The freeze frame's release waits for the end of a frame.
    Platform::Scheduler::main().tickEndOfFrame();
    return 0;
}
