// Writes small database files, one per record kind, as seeds of the catalog's fuzz target:
//   write_record_seeds fuzz/seeds/fuzz_catalog
// Each file is what the catalog's writer makes of a few records that reach the kind's branches.
#include "data/Catalog.h"
#include "data/GameSettings.h"
#include "data/MemoryStream.h"
#include "data/rom/Field.h"
#include "data/rom/Hero.h"
#include "data/rom/Item.h"
#include "data/rom/Map.h"
#include "data/rom/Skill.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Morva::Common;

// Repeats one byte through the whole GUID, so records refer to each other by number alone: 0x10 in
// the settings' party is the hero below, and 0x20 in their items is the first item. The same
// number gives the same GUID on every run.
Guid id(std::uint8_t n) {
    Guid g;
    g.bytes.fill(n);
    return g;
}

// The records are only borrowed for the call. They are written to memory first and the file is
// opened after that, so a failed save leaves a file already at the path untouched.
bool writeFile(const std::filesystem::path& path, const std::vector<Rom::RomItem*>& records) {
    Catalog catalog;
    MemoryStream out = MemoryStream::forWriting();
    if (catalog.save(records, out, false) != Catalog::RESULT_NOERROR) return false;
    std::vector<std::uint8_t> bytes = out.takeBuffer();
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(file);
}

std::unique_ptr<Rom::GameSettings> settings() {
    auto s = std::make_unique<Rom::GameSettings>();
    s->guId = id(0x01);
    s->name = "Seed Game";
    s->party = {id(0x10)};
    s->items = {{id(0x20), 3}};
    // Index 0 and the far index 999 are both set, so the list is stored with a wide gap between
    // its names.
    s->switchNames.set(0, "door open");
    s->switchNames.set(999, "last");
    s->variableNames.set(5, "gold found");
    s->strVariableNames.set(1, "player name");
    s->glossary.skillCostStr = "{0} {1}";
    s->glossary.hp = "HP";
    s->glossary.attrNames[1] = "Fire";
    s->dlcList = {id(0x30)};
    s->title.titleTextColor = {255, 128, 0, 255};
    s->title.splashImage = Rom::GameSettings::TitleScreen::DEFAULT_SPLASH_GUID;
    // The last two values are optional camera settings, one for each view. This preset fills the
    // third-person one and the next fills the first-person one, so the writer meets each both
    // present and absent.
    s->tpCameraPresets.push_back({"far", false, Rom::ThirdPersonCameraSettings{}, std::nullopt});
    s->fpCameraPresets.push_back({"eye", false, std::nullopt, Rom::FirstPersonCameraSettings{}});
    s->battleType = Rom::GameSettings::BattleType::MODERN;
    return s;
}

// The GUIDs match records built below: 0x40 is the first skill and 0x21 the sword. Those records
// go into files of their own, so within the hero's file these references have no target.
std::unique_ptr<Rom::Hero> hero() {
    auto h = std::make_unique<Rom::Hero>();
    h->guId = id(0x10);
    h->name = "Aldo";
    h->skillLearnLevelsList = {{id(0x40), 3}};
    h->availableItemsList.set(id(0x21), false);
    h->battleCommandList = {id(0x50), id(0x51)};
    h->equipments.weapon = id(0x21);
    h->fixEquipments[0] = true;
    return h;
}

std::vector<std::unique_ptr<Rom::Item>> items() {
    std::vector<std::unique_ptr<Rom::Item>> list;
    // The returned pointer stays good while the list grows, because the vector moves its
    // unique_ptrs and not the items they own.
    auto add = [&](std::uint8_t n, Rom::ItemType type) {
        auto item = std::make_unique<Rom::Item>();
        item->guId = id(n);
        // The number is printed in decimal, so the item with id 0x20 is named "item 32".
        item->name = "item " + std::to_string(n);
        item->type = type;
        list.push_back(std::move(item));
        return list.back().get();
    };
    // The type and its detail part are set separately: the 0x20 and 0x21 items get both here, the
    // others only a type.
    add(0x20, Rom::ItemType::EXPENDABLE)->expendable = std::make_unique<Rom::Item::Expendable>();
    add(0x22, Rom::ItemType::EXPENDABLE_WITH_SKILL);
    Rom::Item* sword = add(0x21, Rom::ItemType::WEAPON);
    sword->weapon = std::make_unique<Rom::Item::Weapon>();
    sword->weapon->attribute = 8;
    add(0x23, Rom::ItemType::ARMOR);
    add(0x24, Rom::ItemType::NO_EFFECT);
    return list;
}

std::vector<std::unique_ptr<Rom::Skill>> skills() {
    std::vector<std::unique_ptr<Rom::Skill>> list;
    for (auto [n, target] :
         {std::pair{0x40, Rom::TargetType::PARTY_ONE}, std::pair{0x41, Rom::TargetType::ENEMY_ALL},
          std::pair{0x42, Rom::TargetType::OTHERS_ENEMY_ONE}}) {
        auto skill = std::make_unique<Rom::Skill>();
        // The hex literals make n an int, so it is narrowed for id(); every value listed fits in a
        // byte.
        skill->guId = id(static_cast<std::uint8_t>(n));
        skill->name = "skill " + std::to_string(n);
        skill->option.target = target;
        skill->option.consumptionMagicpoint = 4;
        list.push_back(std::move(skill));
    }
    return list;
}

// Two maps: one with a third-person camera, grids, placed things, a group, an area and both
// chip tables; one in first-person mode with its camera.
std::vector<std::unique_ptr<Rom::Map>> maps() {
    std::vector<std::unique_ptr<Rom::Map>> list;
    auto m = std::make_unique<Rom::Map>();
    m->guId = id(0x60);
    m->name = "Seed Town";
    m->category = "towns";
    m->setSize(4, 3);
    // The third argument, 2 here and 5 on the next line, is an index that chipList fills below.
    // The stair's 4 is matched by stairList in the same way.
    m->setTerrain(1, 1, 2, 3);
    m->setTerrain(3, 2, 5, -1);
    m->addEvent({{1, 2}, id(0x70)});
    auto house = std::make_shared<Rom::Map::MapObjectRef>();
    house->x = 2;
    house->r = 90;
    house->guId = id(0x71);
    m->addMapObject(house);
    m->addStair({{0, 1}, 4, 1});
    Rom::Map::ObjectGroup group;
    // The group gets the same pointer as the map, not a second object with equal values.
    group.mapobjects = {house};
    m->groups.push_back(group);
    // Settings carry a record header: fixed GUIDs keep the seed the same on every run.
    m->mapBattleSetting.guId = id(0x65);
    m->mapBattleSetting.encounts = {{10, id(0x80)}};
    Rom::Map::AreaBattleSetting area;
    area.guId = id(0x66);
    area.areaRect = {0, 0, 2, 2};
    m->areaBattleSettings.push_back(area);
    m->chipList.set(2, id(0x61));
    m->chipList.set(5, id(0x62));
    m->stairList.set(4, id(0x63));
    m->tpCamera = Rom::ThirdPersonCameraSettings{};
    m->mapSceneName = "seed_town";
    list.push_back(std::move(m));

    auto cave = std::make_unique<Rom::Map>();
    cave->guId = id(0x64);
    cave->name = "Seed Cave";
    cave->setSize(2, 2);
    cave->mapBattleSetting.guId = id(0x67);
    cave->cameraMode = Rom::Map::CameraControlMode::VIEW;
    cave->fpCamera = Rom::FirstPersonCameraSettings{};
    cave->envEffect = Rom::Map::EnvironmentEffectType::MIST;
    list.push_back(std::move(cave));
    return list;
}

std::unique_ptr<Rom::Field> field() {
    auto f = std::make_unique<Rom::Field>();
    f->guId = id(0x90);
    f->name = "Seed World";
    f->refMap = id(0x60);
    // One more than the highest spot id, as the loop below gives out 0, 1 and 2. Keep it in step
    // when adding spots.
    f->nextId = 3;
    for (std::int32_t i = 0; i < 3; ++i) {
        Rom::Field::Spot s;
        s.id = i;
        s.name = "spot " + std::to_string(i);
        s.x = i * 4;
        s.y = i;
        s.map = id(0x60);
        f->spots.set(i, s);
    }
    // Both pairs stay within the spot ids 0 to 2, and the second number is tried once negative and
    // once positive.
    f->routes = {{{0, 1}, -1}, {{2, 1}, 5}};
    return f;
}

// Turns the owning list into the base-class pointers writeFile takes, in the same order. The
// pointers hold nothing alive, so the list must outlast them.
template <class T> std::vector<Rom::RomItem*> raw(const std::vector<std::unique_ptr<T>>& list) {
    std::vector<Rom::RomItem*> out;
    for (const auto& item : list)
        out.push_back(item.get());
    return out;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    // These locals own every record until main returns, which keeps the raw pointers passed to
    // writeFile valid.
    auto s = settings();
    auto h = hero();
    auto i = items();
    auto k = skills();
    auto m = maps();
    auto f = field();
    // The chain stops at the first file that fails: later kinds are not written, and those already
    // written stay in the folder.
    bool ok = writeFile(dir / "kind-gamesettings.lmr", {s.get()}) &&
              writeFile(dir / "kind-hero.lmr", {h.get()}) && writeFile(dir / "kind-item.lmr", raw(i)) &&
              writeFile(dir / "kind-skill.lmr", raw(k)) && writeFile(dir / "kind-map.lmr", raw(m)) &&
              writeFile(dir / "kind-field.lmr", {f.get()});
    if (!ok) std::fprintf(stderr, "could not write the seeds into %s\n", argv[1]);
    return ok ? 0 : 1;
}
