#pragma once
// A small database for the tests of the saved game state: game settings with a start party,
// heroes, items of each kind, skills and effects, all held by one catalog.
#include "data/Catalog.h"
#include "data/GameSettings.h"
#include "data/rom/Hero.h"
#include "data/rom/Item.h"
#include "data/rom/Skill.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

namespace Morva::Test {

// Stands for the effect record kind where the program does not define one.
class StandInEffect : public Common::Rom::RomItem {};

struct SavedStateWorld {
    Common::Catalog catalog;
    Common::Rom::GameSettings* settings = nullptr;

    SavedStateWorld() { settings = add(std::make_unique<Common::Rom::GameSettings>()); }

    template <class T> T* add(std::unique_ptr<T> record) {
        T* raw = record.get();
        catalog.addItem(std::move(record), Common::Catalog::ALWAYS);
        return raw;
    }

    Common::Rom::Hero* hero(std::string name, int level = 1, int curve = 2) {
        auto h = std::make_unique<Common::Rom::Hero>();
        h->name = std::move(name);
        h->level = level;
        h->levelGrowthRate = curve;
        return add(std::move(h));
    }

    Common::Rom::Item* item(std::string name, int maxNum = 99) {
        auto i = std::make_unique<Common::Rom::Item>();
        i->name = std::move(name);
        i->maxNum = maxNum;
        return add(std::move(i));
    }

    Common::Rom::Item* armor(std::string name, Common::Rom::ItemType type = Common::Rom::ItemType::ARMOR) {
        Common::Rom::Item* i = item(std::move(name));
        i->type = type;
        i->equipable = std::make_unique<Common::Rom::Item::Equipable>();
        return i;
    }

    Common::Rom::Item* weapon(std::string name, int attack,
                              const Common::Guid& effect = Common::Guid::NewGuid()) {
        Common::Rom::Item* i = armor(std::move(name), Common::Rom::ItemType::WEAPON);
        i->weapon = std::make_unique<Common::Rom::Item::Weapon>();
        i->weapon->attack = attack;
        i->weapon->effect = effect;
        return i;
    }

    Common::Rom::Skill* skill(std::string name) {
        auto s = std::make_unique<Common::Rom::Skill>();
        s->name = std::move(name);
        return add(std::move(s));
    }

    // A record of the effect kind (the program's own when it has one).
    Common::Rom::RomItem* effect(std::string name) {
        using Common::Catalog;
        std::unique_ptr<Common::Rom::RomItem> e;
        try {
            e = Catalog::createItem(Catalog::getTypeFromSignature(Catalog::SIGNATURE_EFFECT));
        } catch (const std::out_of_range&) {
            Catalog::registerRomKind<StandInEffect>(Catalog::SIGNATURE_EFFECT, "Effect");
            e = Catalog::createItem(Catalog::getTypeFromSignature(Catalog::SIGNATURE_EFFECT));
        }
        e->name = std::move(name);
        return add(std::move(e));
    }
};

} // namespace Morva::Test
