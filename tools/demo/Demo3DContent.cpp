/*
 * Turns a copy of the finished demo into a second game with battles on a 3D stage. buildDemo3D
 * drives the work: it copies the folder, keeps the text of the copied index, adds particle files,
 * models and a stage map, edits the shared records, and writes the database over the copy. The new
 * pack then writes its own index to the same file, and mergedIndex joins it with the kept text.
 * Records refer to each other by ids from demoId, and failures come back as false with the
 * database left as changed so far.
 */
#include "demo/Demo3DContent.h"

#include "data/CatalogDirs.h"
#include "data/GameSettings.h"
#include "data/resource/Character.h"
#include "data/resource/Item.h"
#include "data/rom/Event.h"
#include "data/rom/Hero.h"
#include "data/rom/Item.h"
#include "data/rom/Map.h"
#include "data/rom/Monster.h"
#include "demo/DemoEvents.h"
#include "demo/DemoMedia.h"
#include "demo/DemoModels.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

namespace Morva::Demo {

namespace {

namespace fs = std::filesystem;
namespace Rom = Common::Rom;
namespace Res = Common::Resource;
using Rom::GameSettings;

// Joined to file names by plain concatenation, so each must keep its closing slash.
constexpr const char* kCommon = "samples/common/";
constexpr const char* kParticles = "res/character/3d/particle/";
constexpr const char* kArmedHero = "res/character/3d/swordsman/";

// Searches in list order and stops at the first record with the id. The result is null when no
// record has the id, and also when the one that has it is of another type. The pointer is
// borrowed: the file's list goes on owning the record.
template <class T> T* findIn(DatabaseFile& file, int id) {
    for (auto& record : file.records)
        if (record->guId == demoId(id)) return dynamic_cast<T*>(record.get());
    return nullptr;
}

// A resource record of the game's own folder, or of the common folder with `system`.
template <class T> T& addResource(DemoDatabase& db, int id, const std::string& name, const std::string& file,
                                  bool system = false) {
    // The system flag picks the list here, and the path prefix and the source below; the three
    // have to agree.
    T& record = addRecord<T>(system ? db.systemResources : db.resources, id, name);
    // The record's path carries the resource folder, while the pack is given the same path without
    // it. With the folders set by build_demo, the system file res/a.ptcl is recorded as
    // assets/resources/samples/common/res/a.ptcl and packed as samples/common/res/a.ptcl.
    record.path = Common::CatalogDirs::sResourceDir + (system ? std::string(kCommon) : "") + file;
    record.source = system ? Res::ResourceSource::RES_SYSTEM : Res::ResourceSource::RES_USER;
    return record;
}

// An empty encoding counts as a failure, so a picture that could not be encoded never becomes an
// empty file in the pack.
bool addPicture(DemoPack& pack, const std::string& file, const Image& image) {
    const std::vector<std::uint8_t> png = image.encodePng();
    return !png.empty() && pack.addFile(file, png);
}

// ---- The turn marker and the skill glow ----

// A soft disc of the colour, clear at the rim, on a square of `size` pixels; with `ring` it is
// brightest in a band near the rim (a panel's glowing edge) and faint inside.
Image glowDisc(int size, Rgba8 colour, bool ring) {
    Image image(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Measures from the pixel's centre on a scale from -1 to 1, which keeps the disc
            // symmetric: at size 128 the first column is at about -0.992 and the last at 0.992.
            const double dx = (x + 0.5) / size * 2 - 1, dy = (y + 0.5) / size * 2 - 1;
            const double d = std::sqrt(dx * dx + dy * dy);
            // The ring peaks at distance 0.8 and its band falls to zero at 0.65 and 0.95. Nearer
            // the middle the faint slope is the larger of the two, reaching 0.25 at the centre.
            // Without the ring, opacity falls evenly from 1 at the centre to 0 at the rim.
            double a = ring ? std::max(0.25 * (1 - d), 1 - std::abs(d - 0.8) / 0.15) : 1 - d;
            // In the corners the distance exceeds 1 and the value turns negative, so it must be
            // clamped before it is narrowed to a byte.
            a = std::clamp(a, 0.0, 1.0);
            image.setPixel(x, y, {colour.r, colour.g, colour.b, static_cast<std::uint8_t>(std::lround(a * colour.a))});
        }
    return image;
}

// The marker: one flat panel lying on the ground, pulsing as each panel fades in and out.
constexpr const char* kGlowPanelDefinition = "name panel\n"
                                             "emitterType point\n"
                                             "emitterAmount 3\n"
                                             "emitterSize 0 0 0\n"
                                             "gravity 0 0 0\n"
                                             "billboard False\n"
                                             "particleLifeTime 1\n"
                                             "particleLifeRandom 0\n"
                                             "baseSpeed 0\n"
                                             "linearVelocity 0 0 0\n"
                                             "linearVelocityRandom 0\n"
                                             "randomColorCount 1\n"
                                             "randomColor0 0.6 0.9 1 1\n"
                                             "minSize 0.5\n"
                                             "maxSize 0.5\n"
                                             "startAlpha 0\n"
                                             "middleAlpha 0.8\n"
                                             "endAlpha 0\n"
                                             "startAlphaTime 0\n"
                                             "endAlphaTime 1\n"
                                             "startBrightness 1\n"
                                             "middleBrightness 1\n"
                                             "endBrightness 1\n"
                                             "startBrightnessTime 0\n"
                                             "endBrightnessTime 1\n"
                                             "startScale 1 1 1\n"
                                             "middleScale 1 1 1\n"
                                             "endScale 1 1 1\n"
                                             "startScaleTime 0\n"
                                             "endScaleTime 1\n"
                                             "angle 90 0 0\n"
                                             "angleRandRange 0 0 0\n"
                                             "angluarVelocity 0 0 0\n"
                                             "texPatternH 1\n"
                                             "texPatternV 1\n"
                                             "texPatternStart 0\n"
                                             "texPatternEnd 0\n"
                                             "texPatternCycle 0\n"
                                             "texture glow_panel.png\n"
                                             "positionOffset 0 0.05 0\n";

// The skill glow: golden sparks rising from a disc of the ground around the user.
constexpr const char* kGlowSparksDefinition = "name sparks\n"
                                              "emitterType box\n"
                                              "emitterAmount 40\n"
                                              "emitterSize 0.9 0.1 0.9\n"
                                              "gravity 0 0 0\n"
                                              "billboard True\n"
                                              "particleLifeTime 1.2\n"
                                              "particleLifeRandom 0.5\n"
                                              "baseSpeed 0\n"
                                              "linearVelocity 0 1.5 0\n"
                                              "linearVelocityRandom 0.5\n"
                                              "randomColorCount 2\n"
                                              "randomColor0 1 0.85 0.4 1\n"
                                              "randomColor1 1 0.95 0.7 1\n"
                                              "randomColor2 1 1 1 1\n"
                                              "randomColor3 1 1 1 1\n"
                                              "minSize 0.05\n"
                                              "maxSize 0.12\n"
                                              "startAlpha 0\n"
                                              "middleAlpha 1\n"
                                              "endAlpha 0\n"
                                              "startAlphaTime 0\n"
                                              "endAlphaTime 1\n"
                                              "startBrightness 1\n"
                                              "middleBrightness 1\n"
                                              "endBrightness 0.8\n"
                                              "startBrightnessTime 0\n"
                                              "endBrightnessTime 1\n"
                                              "startScale 1 1 1\n"
                                              "middleScale 1 1 1\n"
                                              "endScale 0.5 0.5 0.5\n"
                                              "startScaleTime 0\n"
                                              "endScaleTime 1\n"
                                              "angle 0 0 0\n"
                                              "angleRandRange 0 0 0\n"
                                              "angluarVelocity 0 0 0\n"
                                              "texPatternH 1\n"
                                              "texPatternV 1\n"
                                              "texPatternStart 0\n"
                                              "texPatternEnd 0\n"
                                              "texPatternCycle 0\n"
                                              "texture glow_spark.png\n"
                                              "positionOffset 0 0.1 0\n";

// The two particle characters of the common resources, found by name by the stage.
bool addGlows(DemoPack& pack, DemoDatabase& db) {
    // The texture column has to match the texture line inside the definition, because the picture
    // is written under exactly that name in the textures folder beside the definition. The record
    // name is separate from the file name and differs from it in case.
    const struct {
        int id;
        const char* name;
        const char* file;
        const char* definition;
        const char* texture;
        Image picture;
    } rows[] = {
        {Demo3DIds::GLOW_PANEL, "ef018_GlowPanel", "ef018_glowpanel.ptcl", kGlowPanelDefinition, "glow_panel.png",
         glowDisc(128, {150, 230, 255, 255}, true)},
        {Demo3DIds::GLOW_SPARKS, "ef021_Glow_C", "ef021_glow_c.ptcl", kGlowSparksDefinition, "glow_spark.png",
         glowDisc(32, {255, 240, 200, 255}, false)},
    };
    // This is the packed folder, with the common prefix. The record below is given the path
    // without that prefix, since addResource puts it in front itself.
    const std::string folder = std::string(kCommon) + kParticles;
    for (const auto& row : rows) {
        addResource<Res::Character>(db, row.id, row.name, std::string(kParticles) + row.file, true);
        if (!pack.addFile(folder + row.file, std::string(row.definition)) ||
            !addPicture(pack, folder + "textures/" + row.texture, row.picture))
            return false;
    }
    return true;
}

// ---- Models ----

// The armed hero with every battle motion (a one-shot motion's file is marked "_o_"), the sword
// and the golem.
bool addModels(DemoPack& pack, DemoDatabase& db) {
    // One string serves both the record and the packed file, so the two cannot drift apart. The
    // sword and golem paths are spelled out twice and must be changed in both places.
    const std::string hero = std::string(kArmedHero) + "swordsman.fbx";
    addResource<Res::Character>(db, Demo3DIds::ARMED_HERO, "swordsman", hero);
    addResource<Res::Item>(db, Demo3DIds::SWORD_MODEL, "sword", "res/item/sword/sword.fbx");
    addResource<Res::Character>(db, Demo3DIds::GOLEM_MODEL, "golem", "res/character/3d/golem/golem.fbx");
    // The three models are made before the first is packed, so if one comes out empty none of them
    // is written.
    const std::vector<std::uint8_t> model = armedHeroModel(), sword = swordModel(), golem = golemModel();
    if (model.empty() || sword.empty() || golem.empty() || !pack.addFile(hero, model) ||
        !pack.addFile("res/item/sword/sword.fbx", sword) || !pack.addFile("res/character/3d/golem/golem.fbx", golem))
        return false;
    for (const std::string& name : battleMotionNames()) {
        const std::vector<std::uint8_t> clip = battleMotion(name);
        // The motion files go in a folder beside the model and start with the model's name. A
        // one-shot motion called Slash would become motion/swordsman_o_slash.fbx, a looping one
        // called Wait motion/swordsman_wait.fbx.
        std::string file = std::string(kArmedHero) + "motion/swordsman_" + (battleMotionPlaysOnce(name) ? "o_" : "");
        for (char c : name)
            file += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (clip.empty() || !pack.addFile(file + ".fbx", clip)) return false;
    }
    return true;
}

// ---- Records ----

// The stage: grass with a trodden square of dirt under the formation, a low rise around the edge,
// trees and a chest beside the field.
void addStage(DemoDatabase& db) {
    constexpr int kGrass = Ids::CHIP_FIRST, kDirt = Ids::CHIP_FIRST + 1;
    // Held apart from the map at first, because the plan below refers to it through a plain
    // pointer.
    auto event = std::make_unique<Rom::Event>();
    event->guId = demoId(Demo3DIds::STAGE_EVENT);
    event->name = "stage chest";
    Rom::Event::Sheet page;
    page.name = "closed";
    page.graphic = demoId(Ids::CHEST_SHEET);
    page.direction = 1;
    page.fixDirection = true;
    event->sheetList.push_back(std::move(page));

    MapPlan plan;
    plan.id = Demo3DIds::STAGE_MAP;
    plan.name = "Battle meadow";
    plan.width = plan.depth = kStageSize;
    plan.bgm = Ids::BGM_BATTLE;
    const int middle = kStageSize / 2;
    // Cells are appended row by row with x running fastest, so cell (x, z) has index z *
    // kStageSize + x. Chips and heights each get one entry per cell and must stay in step.
    for (int z = 0; z < kStageSize; ++z)
        for (int x = 0; x < kStageSize; ++x) {
            // With the middle at 16 this covers cells 12 to 20 both ways, a square of 9 by 9.
            const bool trodden = std::abs(x - middle) <= 4 && std::abs(z - middle) <= 4;
            // Distance to the nearest border, 0 for the outermost cells. Distances 0, 1 and 2 get
            // height 2, which makes the rise three cells wide; the ground inside has height 1.
            const int edge = std::min(std::min(x, z), std::min(kStageSize - 1 - x, kStageSize - 1 - z));
            plan.chips.push_back(trodden ? kDirt : kGrass);
            plan.heights.push_back(edge < 3 ? 2 : 1);
        }
    // The trees stand at (9, 10), (22, 8), (24, 19) and (8, 21), outside the dirt square of cells
    // 12 to 20. Keep them clear of it when moving them or widening the square.
    plan.objects = {{Ids::OBJECT_TREE, middle - 7, middle - 6, 0},
                    {Ids::OBJECT_TREE, middle + 6, middle - 8, 1},
                    {Ids::OBJECT_TREE, middle + 8, middle + 3, 0},
                    {Ids::OBJECT_TREE, middle - 8, middle + 5, 1}};
    // At (21, 11), one column outside the dirt.
    plan.events = {{event.get(), middle + 5, middle - 5}};

    DatabaseFile file;
    char name[40];
    // Numbered by the count of maps before this one is added: with five maps present the file is
    // map/map_005.lmr. The name must therefore be made before the push at the end.
    std::snprintf(name, sizeof name, "map/map_%03zu.lmr", db.maps.size());
    file.path = name;
    // The map record is made while the event is still owned here, as the plan points to it. The
    // event moves into the same file afterwards.
    file.records.push_back(makeMapRecord(plan));
    file.records.push_back(std::move(event));
    db.maps.push_back(std::move(file));
}

// The most monsters the lakeside's encounters bring in the 3D variant.
constexpr std::int32_t kLakesideBand = 4;

// Battles on the stage, the camera's moves, the armed hero and the golem.
bool changeRecords(DemoDatabase& db) {
    // Everything that is to be edited is looked up before the first change, so a missing record
    // makes this return false with the database as it was found. The sword's weapon part is a
    // pointer of its own and is tested too, because its motion is set below.
    auto* settings = findIn<GameSettings>(db.settings, Ids::SETTINGS);
    auto* hero = findIn<Rom::Hero>(db.heroes, Ids::HERO);
    auto* sword = findIn<Rom::Item>(db.items, Ids::ITEM_SWORD);
    auto* slime = findIn<Rom::Monster>(db.monsters, Ids::MONSTER_SLIME);
    if (!settings || !hero || !sword || !sword->weapon || !slime) return false;

    settings->name = "Morva Demo 3D";
    settings->battleType = GameSettings::BattleType::MODERN;
    using Tween = GameSettings::BattleCamera::TweenType;
    GameSettings::BattleCamera& camera = settings->battleCamera;
    // From high above the stage down to the party's shoulder, attacks swung round the fighters.
    camera.start = {-70, 300, 0, 60, 12, 0, 0, 0};
    camera.normal = {-22, 339, 0, 30, 9, 0, 0, 0};
    // Holds the same values as the normal view, so an attack starts from the view the camera rests
    // in. Change the two together to keep that.
    camera.attackStart = {-22, 339, 0, 30, 9, 0, 0, 0};
    camera.attackEnd = {-30, 20, 0, 28, 8, 0, 0, 0};
    camera.skillStart = {-55, 290, 0, 10, 15, 0, 0, 0};
    camera.skillEnd = {-5, 180, 0, 4, 21, 0, 0, 0};
    camera.itemStart = {-55, 70, 0, 10, 15, 0, 0, 0};
    camera.itemEnd = {-5, 180, 0, 4, 21, 0, 0, 0};
    camera.resultStart = {-10, 180, 0, 3, 21, 0, 0, 1};
    camera.resultEnd = {-5, 200, 0, 4, 21, 0, 0, 1};
    camera.startTime = 60;
    camera.attackTime = 24;
    camera.skillTime = 40;
    camera.itemTime = 30;
    camera.resultTime = 60;
    camera.startTween = Tween::EASE_OUT;
    camera.attackTween = Tween::EASE_IN_OUT;
    camera.skillTween = Tween::EASE_IN;
    camera.itemTween = Tween::LINEAR;
    camera.resultTween = Tween::EASE_OUT;

    hero->graphic = demoId(Demo3DIds::ARMED_HERO);
    sword->model = demoId(Demo3DIds::SWORD_MODEL);
    sword->weapon->motion = "slash";

    // The slime pointer stays valid while the list grows, since it points to the record itself and
    // not to a place in the list.
    auto& golem = addRecord<Rom::Monster>(db.monsters, Demo3DIds::MONSTER_GOLEM, "Golem");
    golem.copyFrom(slime);
    // Id and name are set again after the copy, so they are right whatever the copy carries over.
    // The golem's own values below must follow the copy for the same reason.
    golem.guId = demoId(Demo3DIds::MONSTER_GOLEM);
    golem.name = "Golem";
    golem.graphic = demoId(Demo3DIds::GOLEM_MODEL);
    golem.hitpoint = 10;
    golem.defense = 1;
    golem.speed = 2;
    // It leads a band of the lakeside's other monsters.
    golem.encountType = 2;

    // Every battle is fought on the stage, and the golem walks the lakeside with the others.
    for (DatabaseFile& file : db.maps)
        for (auto& record : file.records)
            if (auto* map = dynamic_cast<Rom::Map*>(record.get()); map && map->guId != demoId(Demo3DIds::STAGE_MAP)) {
                // Both the map's own setting and those of its areas are redirected, so that an
                // area does not keep its earlier background. The stage itself is left out and does
                // not name itself as its background.
                map->mapBattleSetting.battleBg = demoId(Demo3DIds::STAGE_MAP);
                for (Rom::Map::AreaBattleSetting& area : map->areaBattleSettings)
                    area.battleBg = demoId(Demo3DIds::STAGE_MAP);
                // Only the start map gets the golem. Its entry joins the existing encounters at
                // the default weight, and the limit on monsters is replaced, not added to.
                if (map->guId == demoId(Ids::MAP_START)) {
                    map->mapBattleSetting.encounts.push_back(
                        {Rom::Map::defaultEncountWeight, demoId(Demo3DIds::MONSTER_GOLEM)});
                    map->mapBattleSetting.maxMonsters = kLakesideBand;
                }
            }
    return true;
}

// ---- The folder ----

std::string readText(const fs::path& file) {
    // Reads the bytes unchanged. A file that cannot be opened gives an empty text and no error.
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The path an index line lists (its second field).
std::string listedPath(const std::string& line) {
    // Takes what lies between the first and second tab, or up to the end when there is just one
    // tab. A line without tabs is returned whole, so it is compared by its full text.
    const auto from = line.find('\t');
    if (from == std::string::npos) return line;
    const auto to = line.find('\t', from + 1);
    return line.substr(from + 1, to == std::string::npos ? std::string::npos : to - from - 1);
}

// The demo's index with the entries the variant wrote in place of those of the same paths.
std::string mergedIndex(const std::string& demo, const std::string& variant) {
    std::set<std::string> written;
    std::istringstream lines(variant);
    for (std::string line; std::getline(lines, line);)
        written.insert(line.substr(0, 1) + listedPath(line));
    std::string merged;
    std::istringstream old(demo);
    for (std::string line; std::getline(old, line);)
        if (!line.empty() && !written.contains(line.substr(0, 1) + listedPath(line))) merged += line + "\n";
    // The kept lines come first and the variant's text follows whole. If the demo lists A and B
    // and the variant B and C, the result is the demo's A, then the variant's B and C. Each kept
    // line got its line break back above, so the two parts do not run together.
    return merged + variant;
}

} // namespace

fs::path demo3dFolder(const fs::path& demoFolder) {
    fs::path folder = demoFolder;
    // A path ending in a slash has no file name, and its parent is the same folder without the
    // slash. Removing it first makes out/demo/ and out/demo both give out/demo3d; otherwise the
    // first would give out/demo/demo3d.
    if (!folder.has_filename()) folder = folder.parent_path();
    return folder.parent_path() / "demo3d";
}

bool buildDemo3D(const DemoPack& demo, DemoDatabase& db) {
    const fs::path out = demo3dFolder(demo.root());
    std::error_code ec;
    // A folder is replaced only if it is empty or holds an assets file, the mark of an earlier
    // build. This test must stay ahead of the removal below, which deletes everything in it.
    if (fs::exists(out, ec) && !fs::is_empty(out, ec) && !fs::exists(out / "assets", ec)) {
        std::fprintf(stderr, "build_demo: %s is not empty and holds no earlier game\n", out.string().c_str());
        return false;
    }
    fs::remove_all(out, ec);
    // Copies the whole tree, so the demo has to be complete on disk by now, its index included.
    // Fonts, pictures and sounds that the variant does not touch come from this copy.
    fs::copy(demo.root(), out, fs::copy_options::recursive, ec);
    if (ec) {
        std::fprintf(stderr, "build_demo: cannot copy the demo to %s: %s\n", out.string().c_str(),
                     ec.message().c_str());
        return false;
    }
    // Must be read before the new pack writes its index, which goes to the same file and replaces
    // the demo's entries.
    const std::string demoIndex = readText(out / "assets");

    DemoPack pack(out);
    if (!addGlows(pack, db) || !addModels(pack, db)) return false;
    addStage(db);
    // Each step runs only if the one before it succeeded. The index is written after the database
    // files, in the same order as for the demo itself.
    if (!changeRecords(db) || !writeDatabase(pack, db) || !pack.writeIndex()) return false;
    const std::string index = mergedIndex(demoIndex, readText(out / "assets"));
    std::ofstream file(out / "assets", std::ios::binary | std::ios::trunc);
    file << index;
    // Closing flushes the buffered text, so a write that fails only at that point is still seen by
    // the test below.
    file.close();
    if (!file) std::fprintf(stderr, "build_demo: cannot write %s\n", (out / "assets").string().c_str());
    return static_cast<bool>(file);
}

} // namespace Morva::Demo
