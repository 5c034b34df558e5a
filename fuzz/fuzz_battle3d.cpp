// 3D battles from arbitrary bytes, started on a field through the battle manager of a game of
// the modern battle type and played with arbitrary keys for a bounded number of frames, drawn
// every frame: stage maps of any size and height (also a read-only one, one that names nothing,
// so that the stage is a fresh map), with placed events of any graphic, any field centre, any
// battle camera settings (move lengths of 0 or negative, any easing value, any pose), up to ten
// monsters at any places, and heroes and monsters drawn as billboards, as models with hook nodes
// or without (a rigged character, a map object), as models whose file is missing, or as nothing;
// heroes carry weapon models (a sword, any of those) or none. A second battle on the same field reuses what the first
// left. The encounter on the field's own path starts some of them.
#include "demo/DemoModels.h"
#include "support/BridgeRoots.h"
#include "support/KeyEvents.h"
#include "support/SceneWorld.h"

#include "battle/BattleSequenceManager.h"
#include "data/Catalog.h"
#include "data/CatalogDirs.h"
#include "data/FileUtil.h"
#include "data/GameSettings.h"
#include "data/gamedata/GameDataManager.h"
#include "data/gamedata/Hero.h"
#include "data/gamedata/Party.h"
#include "data/gamedata/SystemData.h"
#include "data/resource/Character.h"
#include "data/rom/BattleCommand.h"
#include "data/rom/Event.h"
#include "data/rom/Hero.h"
#include "data/rom/Item.h"
#include "data/rom/Map.h"
#include "data/rom/Monster.h"
#include "data/rom/Skill.h"
#include "field/MapEngine.h"
#include "field/MapScene.h"
#include "game/HostEntry.h"
#include "host/FrameStep.h"
#include "host/Input.h"
#include "host/adapter/Render.h"
#include "platform/AssetStore.h"
#include "platform/Camera.h"
#include "platform/Image.h"
#include "platform/InputDevices.h"
#include "platform/Log.h"
#include "platform/Routine.h"
#include "platform/SceneManager.h"
#include "support/FuzzGame.h"

#include "FuzzRecords.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace Morva;
using Fuzz::add;
using Fuzz::small;
using Common::Guid;
namespace Rom = Common::Rom;
using Common::Resource::Character;
using Engine::BattleEnemyData;
using Engine::BattleSequenceManager;
using Engine::MapScene;

constexpr int kMaxFrames = 300;
constexpr int kMaxMonsters = 10;
const char* const kKeys[] = {"Up", "Down", "Left", "Right", "Z", "X"};

std::filesystem::path gameFolder;

void writeFile(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    const auto file = gameFolder / name;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A character sheet of 2 x 4 frames, a sheet of its "KO" animation, and as models: the demo's
// rigged character without hook nodes, a map object, the armed fighter with both hook nodes and
// a sword.
void writeGameFiles() {
    const auto sheet = Platform::Image(96, 192, {200, 120, 60, 255}).encodePng();
    writeFile("res/character/sheet.png", sheet);
    writeFile("res/character/sheet_KO.png", sheet);
    writeFile("res/character/3d/hero/hero.fbx", Demo::heroModel());
    writeFile("res/character/3d/tree/tree.fbx", Demo::treeModel());
    writeFile("res/character/3d/armed/armed.fbx", Demo::armedHeroModel());
    writeFile("res/character/3d/sword/sword.fbx", Demo::swordModel());
    if (!Platform::AssetStore::mount(gameFolder.string())) std::abort();
    Common::CatalogDirs::sResourceDir = "assets/resources/";
    Common::FileUtil::initializeFromText("D\tres\nD\tres/character\nD\tres/character/3d\n"
                                         "D\tres/character/3d/hero\nD\tres/character/3d/tree\n"
                                         "D\tres/character/3d/armed\nD\tres/character/3d/sword\n"
                                         "F\tres/character/sheet.png\tres/character/\n"
                                         "F\tres/character/sheet_KO.png\tres/character/\n"
                                         "F\tres/character/3d/hero/hero.fbx\tres/character/3d/hero/\n"
                                         "F\tres/character/3d/tree/tree.fbx\tres/character/3d/tree/\n"
                                         "F\tres/character/3d/armed/armed.fbx\tres/character/3d/armed/\n"
                                         "F\tres/character/3d/sword/sword.fbx\tres/character/3d/sword/\n");
}

// A game of the modern battle type on a flat 12 x 12 field, the hero on (6, 6), with the
// graphics the bytes may pick from: a billboard, the four models and a model whose file is
// missing.
struct World : Test::SceneWorld {
    World(FuzzedDataProvider& in) {
        settings->battleType = Rom::GameSettings::BattleType::MODERN;
        settings->glossary.battle_attack = "{0} attacks";
        settings->glossary.battle_start = "Monsters!";
        fuzzCamera(in);
        field = addMap("field", 12, 12);
        for (int z = 0; z < 12; ++z)
            for (int x = 0; x < 12; ++x)
                field->setTerrainHeight(x, z, 1);
        auto billboard = std::make_unique<Character>();
        billboard->guId = Guid::NewGuid();
        billboard->path = "assets/resources/res/character/sheet.png";
        Common::Resource::Character2DAnimSet ko;
        ko.name = "KO";
        ko.path = "assets/resources/res/character/sheet_KO.png";
        billboard->subItemList.push_back(ko);
        graphics.push_back(add(catalog, std::move(billboard))->guId);
        for (const char* path : {"res/character/3d/hero/hero.fbx", "res/character/3d/tree/tree.fbx",
                                 "res/character/3d/none/none.fbx", "res/character/3d/armed/armed.fbx",
                                 "res/character/3d/sword/sword.fbx"}) {
            auto model = std::make_unique<Character>();
            model->guId = Guid::NewGuid();
            model->path = std::string("assets/resources/") + path;
            graphics.push_back(add(catalog, std::move(model))->guId);
        }
        auto attack = std::make_unique<Rom::BattleCommand>();
        attack->name = "Attack";
        attack->type = Rom::BattleCommand::CommandType::ATTACK;
        commands.push_back(add(catalog, std::move(attack))->guId);
        // A skill that hurts its targets and heals its user's side, and a healing item, so that
        // the skill and item camera moves are reached too.
        auto skill = std::make_unique<Rom::Skill>();
        skill->guId = Guid::NewGuid();
        skill->name = "skill";
        skill->option.target = static_cast<Rom::TargetType>(small(in, -1, 14));
        skill->enemyEffect = std::make_unique<Rom::Skill::SkillEffect>();
        skill->enemyEffect->hitpoint = -small(in, 0, 80);
        skill->friendEffect = std::make_unique<Rom::Skill::SkillEffect>();
        skill->friendEffect->hitpoint = small(in, 0, 80);
        this->skill = add(catalog, std::move(skill));
        auto potion = std::make_unique<Rom::Item>();
        potion->guId = Guid::NewGuid();
        potion->name = "potion";
        potion->type = Rom::ItemType::EXPENDABLE;
        potion->expendable = std::make_unique<Rom::Item::Expendable>();
        potion->expendable->hitpoint = small(in, 0, 100);
        item = add(catalog, std::move(potion))->guId;
        for (int i = small(in, 0, 2); i >= 0; --i) {
            auto other = std::make_unique<Rom::BattleCommand>();
            other->name = "command";
            other->type = static_cast<Rom::BattleCommand::CommandType>(small(in, 1, 8));
            other->refGuid = this->skill->guId;
            commands.push_back(add(catalog, std::move(other))->guId);
        }
        for (int i = 0; i < 2; ++i) {
            auto weapon = std::make_unique<Rom::Item>();
            weapon->guId = Guid::NewGuid();
            weapon->name = "weapon";
            weapon->type = Rom::ItemType::WEAPON;
            weapon->model = graphic(in);
            weapons.push_back(add(catalog, std::move(weapon)));
        }
    }
    ~World() {
        Platform::Scheduler::main().stopAll();
        for (const std::string& name : held)
            Test::applyKey(name, false);
        Engine::Input::reset();
        Platform::InputDevices::reset();
        // The field and its stage go now, and with them the scene objects they made.
        game.mapScene.reset();
        scene.reset();
        endFrame();
        // The maps' built geometry is kept by map GUID across maps; these maps end here.
        Rom::Map::clearAllCaches();
    }

    // A graphic among the four, a GUID that names nothing, or none.
    Guid graphic(FuzzedDataProvider& in) {
        const int i = small(in, 0, static_cast<int>(graphics.size()) + 1);
        if (i < static_cast<int>(graphics.size())) return graphics[static_cast<std::size_t>(i)];
        return i == static_cast<int>(graphics.size()) ? Guid::NewGuid() : Guid{};
    }

    void fuzzCamera(FuzzedDataProvider& in) {
        Rom::GameSettings::BattleCamera& c = settings->battleCamera;
        if (!in.ConsumeBool()) return;
        for (Rom::ThirdPersonCameraSettings* p : {&c.start, &c.normal, &c.attackStart, &c.attackEnd, &c.skillStart,
                                                  &c.skillEnd, &c.itemStart, &c.itemEnd, &c.resultStart, &c.resultEnd}) {
            if (!in.ConsumeBool()) continue;
            p->xAngle = in.ConsumeFloatingPointInRange(-400.0f, 400.0f);
            p->yAngle = in.ConsumeFloatingPointInRange(-800.0f, 800.0f);
            p->zAngle = in.ConsumeFloatingPoint<float>();
            p->distance = in.ConsumeFloatingPointInRange(-10.0f, 300.0f);
            p->fov = in.ConsumeFloatingPointInRange(-10.0f, 200.0f);
            p->x = in.ConsumeFloatingPointInRange(-50.0f, 50.0f);
            p->y = in.ConsumeFloatingPointInRange(-50.0f, 50.0f);
            p->height = in.ConsumeFloatingPointInRange(-50.0f, 50.0f);
        }
        for (std::int32_t* t : {&c.startTime, &c.attackTime, &c.skillTime, &c.itemTime, &c.resultTime})
            *t = small(in, -5, 90);
        using Tween = Rom::GameSettings::BattleCamera::TweenType;
        for (Tween* t : {&c.startTween, &c.attackTween, &c.skillTween, &c.itemTween, &c.resultTween})
            *t = static_cast<Tween>(small(in, -1, 5));
    }

    // The party: up to four heroes of any graphic, weapon and values.
    void fuzzParty(FuzzedDataProvider& in) {
        Common::GameData::Party& party = *game.data->party;
        party.members.clear();
        for (int i = small(in, 0, 5); i > 0; --i) {
            auto rom = std::make_unique<Rom::Hero>();
            rom->guId = Guid::NewGuid();
            rom->name = "hero";
            rom->graphic = graphic(in);
            rom->battleCommandList = commands;
            Common::GameData::Hero* hero = party.AddMember(add(catalog, std::move(rom)));
            if (!hero) continue;
            hero->maxHitpoint = small(in, 1, 300);
            hero->hitpoint = small(in, 0, 300);
            hero->power = small(in, 0, 200);
            hero->speed = small(in, 0, 100);
            hero->statusAilments = static_cast<Common::GameData::Hero::StatusAilments>(small(in, 0, 63));
            if (in.ConsumeBool()) hero->skills.push_back(skill);
            const int w = small(in, 0, 2);
            hero->equipments[0] = w < 2 ? weapons[static_cast<std::size_t>(w)] : nullptr;
        }
        party.AddItem(item, small(in, 0, 3));
    }

    // The stage: a map of any size and heights, maybe read-only, with placed events, named by
    // the field's battle setting (or a GUID that names nothing), and a centre anywhere.
    void fuzzStage(FuzzedDataProvider& in) {
        const int w = small(in, 0, 40), d = small(in, 0, 40);
        Rom::Map* stage = addMap("stage", w, d);
        const int hills = small(in, 0, 3);
        for (int z = 0; z < d; ++z)
            for (int x = 0; x < w; ++x)
                stage->setTerrainHeight(x, z, hills == 0 ? 1 : (x * 7 + z * 3) % (hills * 4) + 1);
        if (in.ConsumeBool()) stage->setToReadOnly();
        for (int i = small(in, 0, 4); i > 0; --i) {
            auto event = std::make_unique<Rom::Event>();
            event->guId = Guid::NewGuid();
            Rom::Event::Sheet page;
            page.graphic = graphic(in);
            page.direction = small(in, -1, 5);
            page.graphicMotion = in.ConsumeBool() ? "wait" : "";
            event->sheetList.push_back(page);
            Rom::Map::EventRef ref;
            ref.guId = in.ConsumeBool() ? add(catalog, std::move(event))->guId : Guid::NewGuid();
            ref.x = small(in, -3, w + 3);
            ref.y = small(in, -3, d + 3);
            stage->addEvent(ref);
        }
        Rom::Map::BattleSetting& s = field->mapBattleSetting;
        s.battleBg = in.ConsumeBool() ? stage->guId : Guid::NewGuid();
        s.battleBgCenterX = small(in, -3, 45);
        s.battleBgCenterY = small(in, -3, 45);
    }

    // Up to three monster kinds of any graphic and values, and a list of up to ten of them.
    std::vector<Guid> fuzzMonsters(FuzzedDataProvider& in) {
        std::vector<Guid> kinds;
        Rom::Map::BattleSetting& s = field->mapBattleSetting;
        s.encounts.clear();
        for (int i = small(in, 1, 3); i > 0; --i) {
            auto m = std::make_unique<Rom::Monster>();
            m->guId = Guid::NewGuid();
            m->name = "monster";
            m->graphic = graphic(in);
            m->hitpoint = small(in, 1, 60);
            m->attack = small(in, 0, 100);
            m->speed = small(in, 0, 60);
            m->encountType = small(in, 0, 2);
            kinds.push_back(m->guId);
            s.encounts.push_back({small(in, 1, 10), m->guId});
            add(catalog, std::move(m));
        }
        s.encountPercent = 100;
        s.maxMonsters = small(in, 1, kMaxMonsters);
        std::vector<Guid> group;
        for (int i = small(in, 0, kMaxMonsters); i > 0; --i)
            group.push_back(kinds[static_cast<std::size_t>(small(in, 0, static_cast<int>(kinds.size()) - 1))]);
        return group;
    }

    void enterField() {
        Engine::FrameStep::setElapsed(1.0f / 60);
        Engine::Input::Initialize(nullptr);
        scene = std::make_shared<MapScene>(&game);
        game.mapScene = scene;
        scene->mapDrawer->catalog = &catalog;
        MapScene::ChangeMapParams p = MapScene::ChangeMapParams::defaultParams;
        p.guid = field->guId;
        p.x = 6;
        p.y = 6;
        scene->ChangeMap(p);
        // The map change prepares the stage too; no battle starts before it has ended.
        for (int i = 0; i < 200 && (i == 0 || scene->isLoading); ++i)
            frame({});
    }

    // What the encounter's hand-off does, with the group and places the bytes chose.
    Platform::Routine startBattle(std::vector<Guid> group, std::optional<std::vector<BattleEnemyData::Point>> layout,
                                  bool escape, bool gameover) {
        BattleSequenceManager& battle = *scene->battleSequenceManager;
        const Guid bg = Rom::Map::getBattleBg(catalog, *scene->battleSetting);
        if (battle.isWrongFromCurrentBg(bg)) co_await battle.prepare(bg);
        battle.BattleStart(game.data->party.get(), group, scene->battleSetting, escape, gameover,
                           layout ? &*layout : nullptr);
        scene->StartBattleMode(nullptr);
        scene->isBattleLoading = false;
    }

    // One frame with exactly these keys held.
    void frame(const std::vector<std::string>& names) {
        for (const std::string& name : held)
            if (std::find(names.begin(), names.end(), name) == names.end()) Test::applyKey(name, false);
        for (const std::string& name : names)
            if (std::find(held.begin(), held.end(), name) == held.end()) Test::applyKey(name, true);
        held = names;
        Engine::Input::Update();
        scene->Update();
        Platform::Scheduler::main().tickFrame(1.0f / 60);
        scene->Draw();
        endFrame();
    }
    // What the host does after drawing: the end-of-frame waits, then the release of destroyed
    // scene objects (a map's terrain meshes among them).
    static void endFrame() {
        Platform::Scheduler::main().tickEndOfFrame();
        Platform::SceneManager::main().endFrame();
    }

    Rom::Map* field = nullptr;
    std::vector<Guid> graphics, commands;
    std::vector<Rom::Item*> weapons;
    Rom::Skill* skill = nullptr;
    Guid item;
    std::vector<std::string> held;
    std::shared_ptr<MapScene> scene;
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Platform::Log::setSink([](Platform::LogLevel, std::string_view) {});
    gameFolder = MorvaFuzz::tempGameFolder("battle3d");
    writeGameFiles();
    if (!Test::loadBridgeRoots()) std::abort();
    // A main camera and the default render target, so that the stage is drawn through the
    // battle camera's matrices.
    Platform::SceneManager::main().createObject("Main Camera")->addComponent<Platform::Camera>();
    BrisalGfx::Render::InitializeRender(*Platform::SceneManager::main().createObject("Entry"));
    BrisalGfx::Render::InitializeCamera();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    World w(in);
    w.fuzzParty(in);
    w.fuzzStage(in);
    w.game.data->system->encountAvailable = true;
    w.enterField();
    int frames = 0;
    for (int battle = 0; battle < 2 && frames < kMaxFrames && in.remaining_bytes() > 0; ++battle) {
        const std::vector<Guid> group = w.fuzzMonsters(in);
        if (in.ConsumeBool()) {
            // The field's own encounter: its group size, the monsters' places of the stage.
            w.scene->mapEngine->restStep = 0;
            w.scene->mapEngine->procEncount();
        } else {
            std::optional<std::vector<BattleEnemyData::Point>> layout;
            if (in.ConsumeBool()) {
                layout.emplace();
                for (int i = small(in, 0, kMaxMonsters + 2); i > 0; --i)
                    layout->push_back({small(in, -40, 40), small(in, -40, 40)});
            }
            w.scene->isBattleLoading = true;
            Engine::HostEntry::startCoroutine(w.startBattle(group, layout, in.ConsumeBool(), in.ConsumeBool()));
        }
        // Keys until the battle is over and the field has taken it back, or the frames run out.
        for (; frames < kMaxFrames; ++frames) {
            // Once the bytes are used up, no key is held.
            const int b = in.remaining_bytes() > 0 ? in.ConsumeIntegral<std::uint8_t>() : 255;
            std::vector<std::string> keys;
            if (b < 6 * 30) keys.push_back(kKeys[b % 6]);
            w.frame(keys);
            if (!w.scene->isBattle && !w.scene->isBattleLoading && frames > 0) break;
        }
    }
    return 0;
}
