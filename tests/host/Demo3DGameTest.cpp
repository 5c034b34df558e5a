// The demo's 3D variant that the build writes beside the demo: its database boots whole, and it
// holds everything the 3D battle stage looks for.
#include "data/FileUtil.h"
#include "data/GameSettings.h"
#include "data/Util.h"
#include "data/resource/Character.h"
#include "data/resource/Item.h"
#include "data/resource/MapObject.h"
#include "data/resource/Monster.h"
#include "data/rom/Event.h"
#include "data/rom/Hero.h"
#include "data/rom/Item.h"
#include "data/rom/Map.h"
#include "data/rom/Monster.h"
#include "field/MapCharacter.h"
#include "game/Boot.h"
#include "platform/Log.h"
#include "platform/ModelImporter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

namespace Morva::Host {
namespace {

using Common::Catalog;
namespace Rom = Common::Rom;
namespace Res = Common::Resource;
using Display = Res::Character::DisplayType;

// Boots the 3D demo's database anew for each test and follows the links a battle depends on:
// settings to party, map or monster, record to graphic, graphic to packaged bytes. Models and
// motion clips go through the importer, so a file that exists but cannot be imported fails too.
// The fixture keeps the catalog, the settings taken from it and the captured log, and the tests
// only read them. Paths are resolved through the shared Common::Util::file, so reading comes after
// the boot in SetUp.
const std::string kDemo3D = std::string(MORVA_TEST_BINARY_DIR) + "/demo3d";

class Demo3DGameTest : public ::testing::Test {
protected:
    // A failed ASSERT here makes the test framework skip the test body, which is why the tests use
    // catalog and settings without checking them again.
    void SetUp() override {
        ASSERT_TRUE(std::filesystem::exists(kDemo3D + "/assets")) << "the build makes the 3D demo in " << kDemo3D;
        catalog = bootDatabase({kDemo3D, std::nullopt});
        ASSERT_NE(catalog, nullptr);
        settings = catalog->getGameSettings();
        ASSERT_NE(settings, nullptr);
    }

    // The packaged file of a resource, read whole (empty when it is missing).
    static std::vector<std::uint8_t> bytesOf(const std::string& path) {
        // A read that throws becomes an empty vector, so the test goes on to its own assertion
        // about the content instead of ending in an exception.
        try {
            return Common::Util::file.getFileStream(path).takeBuffer();
        } catch (const std::exception&) {
            return {};
        }
    }
    static std::vector<std::uint8_t> bytesOf(const Res::ResourceItem& item) { return bytesOf(item.path); }

    // Declared before catalog, so it already captures when SetUp boots the database and is
    // destroyed after the catalog.
    Platform::LogCapture log;
    std::unique_ptr<Catalog> catalog;
    Rom::GameSettings* settings = nullptr;
};

TEST_F(Demo3DGameTest, EveryFileReadsAndBattlesAreThreeDimensional) {
    for (const std::string& m : log.messages()) {
        EXPECT_EQ(m.find("not found"), std::string::npos) << m;
        EXPECT_EQ(m.find("could not be read"), std::string::npos) << m;
    }
    // A resource's path may name a single file or a whole folder, so either one counts as present.
    for (auto* res : catalog->getFilteredItemList<Res::ResourceItem>()) {
        EXPECT_EQ(catalog->getRemovedRomInfo(res->guId), nullptr) << res->name;
        EXPECT_TRUE(Common::Util::file.exists(res->path) || Common::Util::file.dirExists(res->path)) << res->path;
    }
    EXPECT_EQ(settings->battleType, Rom::GameSettings::BattleType::MODERN);
    // Its own camera: not the record's defaults, and moves of more than one easing.
    const Rom::GameSettings::BattleCamera defaults;
    const Rom::GameSettings::BattleCamera& camera = settings->battleCamera;
    EXPECT_FALSE(camera.normal.compare(defaults.normal));
    EXPECT_FALSE(camera.attackEnd.compare(defaults.attackEnd));
    EXPECT_NE(camera.attackTween, camera.startTween);
    // With attackTime 21 the pause is one frame; with 20 it would be none.
    EXPECT_GT(camera.attackTime, 20) << "an attack pauses attackTime - 20 frames before the strike";
    // The result screen's 3D picture.
    EXPECT_TRUE(Common::Util::file.exists(Common::FileUtil::GetFullPath("./res/battle/result.png")));
}

TEST_F(Demo3DGameTest, EveryBattleBackgroundOfTheFieldLeadsToTheStageMap) {
    // The stage is found by name during the first pass, wherever it stands in the list. Its GUID
    // can only be compared once that pass is over, hence the second loop further down.
    Rom::Map* stage = nullptr;
    int fieldMaps = 0;
    for (Rom::Map* map : catalog->getFilteredItemList<Rom::Map>()) {
        if (map->name == "Battle meadow") {
            stage = map;
            continue;
        }
        ++fieldMaps;
        Rom::Map::BattleSetting whole = map->mapBattleSetting;
        // The background resolved for the map as a whole is the reference: each area must resolve
        // to the same one. A map without areas passes this part.
        const Common::Guid bg = Rom::Map::getBattleBg(*catalog, whole);
        EXPECT_NE(catalog->getItemFromGuid<Rom::Map>(bg), nullptr) << map->name;
        for (Rom::Map::AreaBattleSetting area : map->areaBattleSettings)
            EXPECT_EQ(Rom::Map::getBattleBg(*catalog, area), bg) << map->name << " " << area.name;
    }
    // Keeps the loop above from passing just because there were hardly any maps to look at.
    EXPECT_GE(fieldMaps, 3);
    ASSERT_NE(stage, nullptr);
    for (Rom::Map* map : catalog->getFilteredItemList<Rom::Map>()) {
        if (map == stage) continue;
        // The first loop only shows that the background is some map of the database; this ties the
        // map's own setting to the stage.
        EXPECT_EQ(map->mapBattleSetting.battleBg, stage->guId) << map->name;
    }

    // Big enough for the formation around its middle, with trees and one placed event, whose
    // first page shows a graphic of the database.
    EXPECT_EQ(stage->Width(), 32);
    EXPECT_EQ(stage->Height(), 32);
    int trees = 0;
    // An object whose GUID names no map object resource is passed over, not reported; only
    // resources named "tree" count.
    for (std::int32_t i = 0; i < stage->getMapObjectNum(); ++i)
        if (auto* res = catalog->getItemFromGuid<Res::MapObject>(stage->getMapObject(i)->guId); res && res->name == "tree")
            ++trees;
    EXPECT_GE(trees, 1);
    // Must be fatal, because front() on an empty list is undefined.
    ASSERT_EQ(stage->getEvents().size(), 1u);
    const auto* event = catalog->getItemFromGuid<Rom::Event>(stage->getEvents().front().guId);
    ASSERT_NE(event, nullptr);
    EXPECT_NE(catalog->getItemFromGuid<Res::ResourceItem>(event->Graphic()), nullptr);
}

TEST_F(Demo3DGameTest, TheHeroIsARiggedModelWithHandHooksAndEveryBattleMotion) {
    const auto* hero = catalog->getItemFromGuid<Rom::Hero>(settings->party.front());
    ASSERT_NE(hero, nullptr);
    const auto* graphic = catalog->getItemFromGuid<Res::Character>(hero->graphic);
    ASSERT_NE(graphic, nullptr);
    EXPECT_EQ(graphic->getDisplayType(), Display::MODEL);
    auto model = Platform::ModelAsset::import(bytesOf(*graphic), "fbx", "hero");
    ASSERT_NE(model, nullptr);
    // Node names go into a set so that the hooks are found by exact name, wherever they hang in
    // the skeleton.
    std::set<std::string> nodes;
    for (const auto& node : model->nodes)
        nodes.insert(node.name);
    EXPECT_TRUE(nodes.contains("R_itemhook"));
    EXPECT_TRUE(nodes.contains("L_itemhook"));

    // The motions are found as the field finds them: by the file names of the "motion" folder. A
    // model is asked for every name it may play (it gets no substitutes), and for the weapon's.
    Common::FileUtil files;
    // The folder is looked for beside the model file: a model at "a/hero.fbx" has its motions in
    // "a/motion/".
    const std::string folder = files.getDirName(Common::FileUtil::GetFullPath(graphic->path)) + "/motion/";
    std::set<std::string> motions;
    for (const std::string& file : files.getFiles(folder)) {
        motions.insert(Engine::MapCharacter::motionNameOf(file));
        const auto clip = Platform::ModelAsset::import(bytesOf(file), "fbx", "clip");
        ASSERT_NE(clip, nullptr) << file;
        // One clip for each file, because the file name is all that tells one motion from another
        // here.
        EXPECT_EQ(clip->clips.size(), 1u) << file;
    }
    const auto* sword = catalog->getItemFromGuid<Rom::Item>(hero->equipments.weapon);
    ASSERT_NE(sword, nullptr);
    ASSERT_NE(sword->weapon, nullptr);
    for (const std::string name : {"wait", "wait2", "walk", "run", "attack", "damage", "guard", "charge", "skill",
                                   "item", "ko", "keepdown", "win", "jump", "happy", "disappointed", "escape"})
        EXPECT_TRUE(motions.contains(name)) << name;
    // The weapon's motion is read from the sword's record, so giving the hero another weapon
    // changes which name is needed.
    EXPECT_TRUE(motions.contains(sword->weapon->motion)) << sword->weapon->motion;

    // The sword's model, placed at the hook.
    const auto* swordModel = catalog->getItemFromGuid<Res::Item>(sword->model);
    ASSERT_NE(swordModel, nullptr);
    EXPECT_NE(Platform::ModelAsset::import(bytesOf(*swordModel), "fbx", "sword"), nullptr);
}

TEST_F(Demo3DGameTest, TheLakesideMeetsBillboardMonstersAndTheModelGolem) {
    const auto* lakeside = catalog->getItemFromGuid<Rom::Map>(settings->startMap);
    ASSERT_NE(lakeside, nullptr);
    int billboards = 0, models = 0;
    for (const auto& encount : lakeside->mapBattleSetting.encounts) {
        const auto* monster = catalog->getItemFromGuid<Rom::Monster>(encount.enemy);
        ASSERT_NE(monster, nullptr);
        // The typed lookup sorts the monsters: a graphic counts as a billboard when its GUID names
        // a Res::Monster, and as a model when it names a character of display type MODEL whose
        // file also imports. A monster placed in two encounters is counted twice.
        if (catalog->getItemFromGuid<Res::Monster>(monster->graphic)) ++billboards;
        const auto* character = catalog->getItemFromGuid<Res::Character>(monster->graphic);
        if (character && character->getDisplayType() == Display::MODEL &&
            Platform::ModelAsset::import(bytesOf(*character), "fbx", "monster"))
            ++models;
    }
    EXPECT_GE(billboards, 2);
    EXPECT_EQ(models, 1);
}

TEST_F(Demo3DGameTest, TheTurnMarkerAndTheSkillGlowAreParticleCharactersFoundByName) {
    for (const char* name : {"ef018_GlowPanel", "ef021_Glow_C"}) {
        const auto* glow = catalog->getItemFromName<Res::Character>(name);
        ASSERT_NE(glow, nullptr) << name;
        EXPECT_EQ(glow->getDisplayType(), Display::PARTICLE) << name;
        // The particle definition is plain text, so its bytes are turned into a string and
        // searched.
        const std::vector<std::uint8_t> definition = bytesOf(*glow);
        const std::string text(definition.begin(), definition.end());
        // Its texture lies in the "textures" folder beside it.
        const auto word = text.find("texture ");
        ASSERT_NE(word, std::string::npos) << name;
        // "texture " is 8 characters long, so the name starts at word + 8 and runs to the end of
        // the line. For "texture glow.png" at position 0 the line break is at 16, and 16 - 0 - 8 =
        // 8 characters give "glow.png". Without a line break find returns npos, the length becomes
        // huge and substr stops at the end of the text.
        const std::string texture = text.substr(word + 8, text.find('\n', word) - word - 8);
        Common::FileUtil files;
        EXPECT_TRUE(files.exists(files.getDirName(Common::FileUtil::GetFullPath(glow->path)) + "/textures/" + texture))
            << texture;
    }
}

} // namespace
} // namespace Morva::Host
