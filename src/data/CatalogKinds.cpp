/*
 * Builds the two-way table between chunk signatures and record classes that reading and writing
 * container files depend on. The first call to signatureTable() fills one shared table line by
 * line, and each line goes through SignatureTable::add, which keeps both maps in step and refuses
 * conflicts. The container reader then looks up a chunk's signature here to get the function that
 * makes an empty record, and passes over the chunk when there is none.
 */
#include "data/CatalogKinds.h"

#include "data/GameSettings.h"
#include "data/IgnoreItem.h"
#include "data/rom/Hero.h"
#include "data/rom/Item.h"
#include "data/rom/Skill.h"
#include "data/ResourceItem.h"
#include "data/resource/BattleBackground.h"
#include "data/resource/Bgm.h"
#include "data/resource/Bgs.h"
#include "data/resource/Character.h"
#include "data/resource/EffectSource.h"
#include "data/resource/Face.h"
#include "data/resource/Icon.h"
#include "data/resource/Item.h"
#include "data/resource/MapBackground.h"
#include "data/resource/MapChip.h"
#include "data/resource/MapChipOld.h"
#include "data/resource/MapObject.h"
#include "data/resource/Monster.h"
#include "data/resource/Se.h"
#include "data/resource/Sprite.h"
#include "data/resource/Window.h"
#include "data/rom/BattleCommand.h"
#include "data/rom/Effect.h"
#include "data/rom/Field.h"
#include "data/rom/Map.h"
#include "data/rom/Monster.h"
#include "data/rom/Event.h"
#include "data/rom/Script.h"

#include <stdexcept>

namespace Morva::Common {

// Both conflict checks stand before the first insert, so a refused kind leaves the two maps as
// they were. Say 7 already names Hero: adding Hero under 7 again returns quietly, adding Map under
// 7 throws at the first check, and adding Hero under 8 throws at the second.
void SignatureTable::add(std::int16_t signature, RomType type, std::unique_ptr<Rom::RomItem> (*create)(),
                         std::string fileName) {
    auto it = romSignatureToTypeDic.find(signature);
    if (it != romSignatureToTypeDic.end()) {
        if (it->second.type != type)
            throw std::logic_error("signature " + std::to_string(signature) + " already names " +
                                   Catalog::getTypeFullName(it->second.type));
        // On a repeat the first entry stays whole; the create function and file name passed this
        // time are dropped.
        return;
    }
    if (romTypeToSignatureDic.contains(type))
        throw std::logic_error(Catalog::getTypeFullName(type) + " already has a signature");
    // The two maps must stay inverses of each other, so an entry goes into both or neither.
    romSignatureToTypeDic.emplace(signature, KindInfo{type, create, std::move(fileName)});
    romTypeToSignatureDic.emplace(type, signature);
}

// The kinds built into the program, one line each: t.addRecord<Kind>(signature, file name) for
// a record kind, t.addPart<Kind>(signature) for a signed part of other records. A signature
// without a line is skipped like an unknown one.
SignatureTable& signatureTable() {
    // A function-local static is built once, on the first call, even with several threads. A
    // conflict between the lines below therefore shows up at run time as a std::logic_error from
    // that first call.
    static SignatureTable table = [] {
        SignatureTable t;
        t.addRecord<Rom::GameSettings>(Catalog::SIGNATURE_SETTINGS, "GameSettings");
        t.addRecord<Rom::Hero>(Catalog::SIGNATURE_HERO, "Hero");
        t.addRecord<Rom::Map>(Catalog::SIGNATURE_MAP, "Map");
        t.addRecord<Rom::Field>(Catalog::SIGNATURE_FIELD, "Field");
        // A part gets a null create function, so its signature is known in both directions but a
        // chunk of it at a file's top level makes no record.
        t.addPart<Rom::Map::MapObjectRef>(Catalog::SIGNATURE_MAPOBJECT_REF);
        t.addPart<Rom::Map::StairRef>(Catalog::SIGNATURE_STAIR_REF);
        t.addRecord<Rom::Item>(Catalog::SIGNATURE_ITEM, "Item");
        t.addRecord<Rom::Skill>(Catalog::SIGNATURE_SKILL, "Skill");
        t.addRecord<Rom::BattleCommand>(Catalog::SIGNATURE_BATTLE_COMMAND, "BattleCommand");
        t.addRecord<Rom::Monster>(Catalog::SIGNATURE_MONSTER, "Monster");
        t.addRecord<Rom::Effect>(Catalog::SIGNATURE_EFFECT, "Effect");
        // Types are matched exactly through typeid, so this line does not cover classes derived
        // from ResourceItem; each needs its own line.
        t.addRecord<Resource::ResourceItem>(Catalog::SIGNATURE_RESOURCE, "ResourceItem");
        t.addRecord<Resource::Bgm>(Catalog::SIGNATURE_BGM, "Bgm");
        t.addRecord<Resource::Se>(Catalog::SIGNATURE_SE, "Se");
        t.addRecord<Resource::MapChipOld>(Catalog::SIGNATURE_MAPCHIP_OLD, "MapChipOld");
        t.addRecord<Resource::Character>(Catalog::SIGNATURE_CHARACTER, "Character");
        t.addRecord<Resource::Icon>(Catalog::SIGNATURE_ICON, "Icon");
        // The file name repeats that of Rom::Monster, as Item does further down. That is no
        // conflict, because add compares signatures and types, not file names.
        t.addRecord<Resource::Monster>(Catalog::SIGNATURE_MONSTER_IMG, "Monster");
        t.addRecord<Resource::Sprite>(Catalog::SIGNATURE_SPRITE, "Sprite");
        t.addRecord<Resource::Window>(Catalog::SIGNATURE_WINDOW, "Window");
        t.addRecord<Resource::EffectSource>(Catalog::SIGNATURE_EFFECT_SOURCE, "EffectSource");
        t.addRecord<Resource::MapObject>(Catalog::SIGNATURE_BUILDING, "MapObject");
        t.addRecord<Resource::Face>(Catalog::SIGNATURE_FACE, "Face");
        t.addRecord<Resource::Bgs>(Catalog::SIGNATURE_BGS, "Bgs");
        t.addRecord<Resource::BattleBackground>(Catalog::SIGNATURE_BATTLE_BG, "BattleBackground");
        t.addRecord<Resource::MapChip>(Catalog::SIGNATURE_MAPCHIP, "MapChip");
        t.addRecord<Resource::Item>(Catalog::SIGNATURE_ITEM_MODEL, "Item");
        t.addRecord<Resource::MapBackground>(Catalog::SIGNATURE_MAP_BG, "MapBackground");
        t.addRecord<Rom::IgnoreItem>(Catalog::SIGNATURE_IGNORE, "IgnoreItem");
        t.addRecord<Rom::Event>(Catalog::SIGNATURE_EVENT, "Event");
        t.addRecord<Rom::Script>(Catalog::SIGNATURE_SCRIPT, "Script");
        return t;
    }();
    return table;
}

} // namespace Morva::Common
