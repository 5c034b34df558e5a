/*
 * Adds the monster of the battle test with its picture. The picture is drawn and packed before a
 * record is made, so a failure leaves the database as it was, and the monster takes its graphic
 * from the picture record's id.
 */
#include "demo/DemoBattleTestContent.h"

#include "data/CatalogDirs.h"
#include "data/resource/Monster.h"
#include "data/rom/Monster.h"
#include "demo/DemoMedia.h"

#include <string>
#include <vector>

namespace Morva::Demo {

bool addBattleTestContent(DemoPack& pack, DemoDatabase& db) {
    namespace Rom = Common::Rom;
    namespace Res = Common::Resource;
    const std::string file = "res/monster/glass_ogre.png";
    const std::vector<std::uint8_t> png = monsterPicture(128, {170, 215, 235, 255}, 2).encodePng();
    if (png.empty() || !pack.addFile(file, png)) return false;
    auto& picture = addRecord<Res::Monster>(db.resources, BattleTestIds::MONSTER_GLASS_OGRE_IMAGE, "Glass Ogre");
    picture.path = Common::CatalogDirs::sResourceDir + file;
    picture.source = Res::ResourceSource::RES_USER;

    auto& ogre = addRecord<Rom::Monster>(db.monsters, BattleTestIds::MONSTER_GLASS_OGRE, "Glass Ogre");
    ogre.description = "Breaks at the first blow, but its own blows are heavy.";
    ogre.graphic = picture.guId;
    ogre.attackEffect = demoId(Ids::EFFECT_HIT);
    ogre.hitpoint = 2;
    ogre.attack = 70;
    ogre.speed = 1;
    ogre.money = 30;
    ogre.exp = 6;
    // One action with its default values, so that the list is not empty.
    ogre.actionList.emplace_back();
    return true;
}

} // namespace Morva::Demo
