// The item record: kind parts by type, the stored order of each part, the weapon's version
// rule, and records that end early.
#include "CatalogTestSupport.h"
#include "RoundTrip.h"

#include "data/rom/Item.h"
#include "platform/Log.h"

#include <gtest/gtest.h>

namespace Morva::Test {
namespace {

using Common::ChunkCount;
using Common::EndOfData;
using Common::Rom::Item;
using Common::Rom::ItemType;
using Bytes = std::vector<std::uint8_t>;

// An item's header and common fields up to its type; the caller adds the kind chunks.
BinaryWriter& itemStart(BinaryWriter& w, std::int32_t type) {
    w.WriteGuid(filledGuid(0xA0));
    w.WriteString("item");
    w.WriteString("described");
    w.WriteInt32(120);
    w.WriteGuid(filledGuid(0xA1)); // icon sheet
    w.WriteByte(3);
    w.WriteByte(4);
    // The type is written last because it decides which kind chunks the reader expects next: 1
    // takes one consumable chunk, 2 one chunk with a skill, 3 equipment and then weapon, 4
    // equipment alone, 0 none.
    w.WriteInt32(type);
    return w;
}

// These fields follow the kind chunks, so a test that reads them back right also shows that the
// chunks before them were consumed to their exact end.
void itemEnd(BinaryWriter& w) {
    w.WriteGuid(filledGuid(0xA2)); // model
    w.WriteInt32(20);              // maxNum
}

// The count is opened before the content and finished after it, so the chunk's stored length
// covers exactly what write puts out.
template <class Write> void chunk(BinaryWriter& w, Write write) {
    ChunkCount c(w);
    write();
    c.finish();
}

void ints(BinaryWriter& w, std::initializer_list<std::int32_t> values) {
    for (std::int32_t v : values)
        w.WriteInt32(v);
}

// An equipment chunk: defense 7 and a stored vitality bonus of 3, then distinct markers.
void equipmentChunk(BinaryWriter& w) {
    chunk(w, [&] {
        // The sixth value is the vitality bonus. The reader adds it to the defense, 7 + 3 = 10,
        // and leaves vitality at 0, while magic 6 and dexterity 10 keep their places behind it.
        ints(w, {7, 2, 30, 40, 5, 3, 6, 8, 9, 10});
        w.WriteInt32(999); // reserved
        // Six attribute defenses, 11 to 16, six resistances, 21 to 26, and a magic cost of 50
        // percent. The jump from 16 to 21 makes a shift by one place visible where the groups
        // meet.
        ints(w, {11, 12, 13, 14, 15, 16, 21, 22, 23, 24, 25, 26, 50});
        w.WriteBoolean(true);
        w.WriteInt32(33);
    });
}

// attribute and attrAttack are left to the caller because the version rule for old weapons depends
// on both.
void weaponChunk(BinaryWriter& w, std::int32_t attribute, std::int32_t attrAttack) {
    chunk(w, [&] {
        w.WriteGuid(filledGuid(0xB0));
        ints(w, {12, attribute, attrAttack});
        w.WriteString("slash");
    });
}

TEST(ItemTest, EquipmentAndWeaponPartsInTheirStoredOrder) {
    BinaryWriter w;
    itemStart(w, 3);
    equipmentChunk(w);
    weaponChunk(w, 1, 15);
    itemEnd(w);
    auto item = loadAs<Item>(w.stream().buffer());

    EXPECT_EQ(item->description, "described");
    EXPECT_EQ(item->price, 120);
    EXPECT_EQ(item->icon, (Common::Resource::IconRef{filledGuid(0xA1), 3, 4}));
    EXPECT_EQ(item->type, ItemType::WEAPON);
    EXPECT_EQ(item->model, filledGuid(0xA2));
    EXPECT_EQ(item->maxNum, 20);
    ASSERT_TRUE(item->equipable && item->weapon);
    EXPECT_FALSE(item->expendable || item->expendableWithSkill);

    const Item::Equipable& e = *item->equipable;
    EXPECT_EQ(e.defense, 10) << "the vitality bonus counts as defense";
    EXPECT_EQ(e.vitality, 0);
    EXPECT_EQ(e.weight, 2);
    EXPECT_EQ(e.power, 5);
    EXPECT_EQ(e.magic, 6);
    EXPECT_EQ(e.dexterity, 10);
    EXPECT_EQ(e.attrADefense, 11);
    EXPECT_EQ(e.attrFDefense, 16);
    EXPECT_EQ(e.poisonResistant, 21);
    EXPECT_EQ(e.deathResistant, 26);
    EXPECT_EQ(e.magicCostPercent, 50);
    EXPECT_TRUE(e.cannotRemove);
    EXPECT_EQ(e.critical, 33);

    const Item::Weapon& wp = *item->weapon;
    EXPECT_EQ(wp.effect, filledGuid(0xB0));
    EXPECT_EQ(wp.attack, 12);
    EXPECT_EQ(wp.attribute, 1);
    EXPECT_EQ(wp.attrAttack, 15);
    EXPECT_EQ(wp.motion, "slash");
}

TEST(ItemTest, ConsumablePartsInTheirStoredOrder) {
    BinaryWriter w;
    itemStart(w, 1);
    chunk(w, [&] {
        w.WriteGuid(filledGuid(0xC0));
        // Power, vitality and speed are 7, 8 and 9, with magic set apart behind the flags as 10; a
        // reader that took the four bonuses together would read the first flags as part of magic.
        ints(w, {1, 2, 3, 4, 5, 6, 7, 8, 9}); // ... power, vitality, speed
        for (bool b : {true, false, true, false, true, false, true, true})
            w.WriteBoolean(b);
        w.WriteInt32(10); // magic comes last
    });
    itemEnd(w);
    auto item = loadAs<Item>(w.stream().buffer());
    ASSERT_TRUE(item->expendable);
    const Item::Expendable& x = *item->expendable;
    EXPECT_EQ(x.effect, filledGuid(0xC0));
    EXPECT_EQ(x.hitpoint, 1);
    EXPECT_EQ(x.maxMagitpoint, 6);
    EXPECT_EQ(x.vitality, 8);
    EXPECT_EQ(x.speed, 9);
    EXPECT_EQ(x.magic, 10);
    EXPECT_TRUE(x.recoveryPoison);
    EXPECT_FALSE(x.recoverySleep);
    EXPECT_TRUE(x.recoveryFascination);
    EXPECT_FALSE(x.availableInField);
    EXPECT_TRUE(x.availableInBattle);
    EXPECT_TRUE(x.recoveryDown);

    BinaryWriter s;
    itemStart(s, 2);
    chunk(s, [&] {
        s.WriteBoolean(false);
        s.WriteBoolean(true);
        s.WriteGuid(filledGuid(0xC1));
    });
    itemEnd(s);
    auto withSkill = loadAs<Item>(s.stream().buffer());
    ASSERT_TRUE(withSkill->expendableWithSkill);
    EXPECT_FALSE(withSkill->expendableWithSkill->availableInField);
    EXPECT_TRUE(withSkill->expendableWithSkill->availableInBattle);
    EXPECT_EQ(withSkill->expendableWithSkill->skill, filledGuid(0xC1));
    EXPECT_EQ(withSkill->maxNum, 20);
}

TEST(ItemTest, TypesWithoutAKindPartReadNoChunk) {
    // The model follows the type at once in these bytes. A reader that expected a chunk here would
    // take the first bytes of the model GUID for a length, and model and maxNum would come out
    // wrong.
    for (std::int32_t type : {0, 9, -1, 100000}) {
        SCOPED_TRACE(type);
        BinaryWriter w;
        itemStart(w, type);
        itemEnd(w);
        auto item = loadAs<Item>(w.stream().buffer());
        EXPECT_FALSE(item->expendable || item->expendableWithSkill || item->equipable || item->weapon);
        EXPECT_EQ(item->model, filledGuid(0xA2));
        EXPECT_EQ(item->maxNum, 20);
        roundTrip(*item);
    }
}

TEST(ItemTest, OldWeaponsWithAnAilmentAndNoChanceGetTwenty) {
    struct Case {
        std::int32_t version, attribute, attrAttack, expected;
    };
    // The chance becomes 20 only when three things meet: a version below 8, an ailment attribute
    // such as 8 or 12, and a stored chance of 0. Versions 8 and 9 keep the 0, attribute 6 is no
    // ailment, and a stored 5 is left alone.
    for (const Case& c : {Case{7, 8, 0, 20}, Case{6, 12, 0, 20}, Case{8, 8, 0, 0}, Case{9, 8, 0, 0},
                          Case{7, 6, 0, 0}, Case{7, 8, 5, 5}}) {
        SCOPED_TRACE("version " + std::to_string(c.version) + ", attribute " + std::to_string(c.attribute));
        BinaryWriter w;
        itemStart(w, 3);
        equipmentChunk(w);
        weaponChunk(w, c.attribute, c.attrAttack);
        itemEnd(w);
        // The version is given to loadAs beside the bytes; the item record itself does not store
        // one.
        auto item = loadAs<Item>(w.stream().buffer(), c.version);
        ASSERT_TRUE(item->weapon);
        EXPECT_EQ(item->weapon->attrAttack, c.expected);
    }
}

TEST(ItemTest, EveryKindRoundTrips) {
    struct Case {
        ItemType type;
        bool expendable, withSkill, equipable, weapon;
    };
    for (const Case& c :
         {Case{ItemType::NO_EFFECT, false, false, false, false},
          Case{ItemType::EXPENDABLE, true, false, false, false},
          Case{ItemType::EXPENDABLE_WITH_SKILL, false, true, false, false},
          Case{ItemType::WEAPON, false, false, true, true}, Case{ItemType::SHIELD, false, false, true, false},
          Case{ItemType::HEAD, false, false, true, false}, Case{ItemType::ARMOR, false, false, true, false},
          Case{ItemType::ACCESSORY, false, false, true, false}}) {
        SCOPED_TRACE(static_cast<int>(c.type));
        Item item;
        item.name = "kind";
        item.type = c.type;
        // A price of 0 makes the item unsellable, which the check asks of the copy.
        item.price = 0;
        item.icon = {filledGuid(1), 31, 7};
        // Parts the type does not call for are not stored; missing ones are stored as defaults.
        item.expendable = std::make_unique<Item::Expendable>();
        item.expendable->recoveryDown = true;
        item.expendable->magic = 4;
        // Both parts are set whatever the type, so for NO_EFFECT the check also shows that the
        // writer goes by the type and not by which parts exist. The weapon part is never set, yet
        // a WEAPON reads one back.
        item.equipable = std::make_unique<Item::Equipable>();
        item.equipable->attrCDefense = 8;
        auto check = [&](const Item& a, const Item& b) {
            EXPECT_EQ(bool(b.expendable), c.expendable);
            EXPECT_EQ(bool(b.expendableWithSkill), c.withSkill);
            EXPECT_EQ(bool(b.equipable), c.equipable);
            EXPECT_EQ(bool(b.weapon), c.weapon);
            // The EXPECT_EQ lines above do not stop the test, so a part has to be tested before it
            // is dereferenced.
            if (b.expendable) {
                EXPECT_EQ(b.expendable->magic, 4);
            }
            if (b.equipable) {
                EXPECT_EQ(b.equipable->attrCDefense, 8);
            }
            EXPECT_EQ(b.icon, a.icon);
            EXPECT_FALSE(b.IsSellable());
        };
        auto copy = roundTrip(item, {6, 9}, check);
        Catalog catalog;
        // The copy holds just the parts its type calls for, unlike item, which still carries both.
        ASSERT_TRUE(roundTripInCatalog(catalog, *copy));
    }
}

TEST(ItemTest, SellableOnlyAtAPositivePrice) {
    Item item;
    // Zero and negative prices both mean not sellable, so the boundary lies between 0 and 1.
    for (auto [price, sellable] : {std::pair{1, true}, std::pair{0, false}, std::pair{-5, false}}) {
        item.price = price;
        EXPECT_EQ(item.IsSellable(), sellable) << price;
    }
}

TEST(ItemTest, ARecordOrPartEndingEarlyKeepsItsDefaults) {
    // The equipment chunk stops after its defense; the item still reads its model.
    BinaryWriter w;
    itemStart(w, 4);
    // The chunk holds 4 bytes. Its length bounds the equipment read, so the weight stays 0 instead
    // of taking bytes from the model behind it, and the defense stays 7 because no vitality bonus
    // is reached.
    chunk(w, [&] { w.WriteInt32(7); });
    itemEnd(w);
    auto shield = loadAs<Item>(w.stream().buffer());
    ASSERT_TRUE(shield->equipable);
    EXPECT_EQ(shield->equipable->defense, 7);
    EXPECT_EQ(shield->equipable->weight, 0);
    EXPECT_EQ(shield->model, filledGuid(0xA2));

    // The record stops after its type: the catalog adds it with the default model and stack size.
    BinaryWriter cut;
    // Nothing follows the type here, so the read runs out of data at the model; 99 is the default
    // maxNum, where itemEnd would have given 20.
    itemStart(cut, 0);
    Catalog catalog;
    Platform::LogCapture log;
    MemoryStream file = RawDatabase().chunk(Catalog::SIGNATURE_ITEM, cut.stream().buffer()).stream();
    ASSERT_EQ(catalog.load(file, Catalog::NEVER), Catalog::RESULT_NOERROR);
    auto* item = catalog.getItemFromGuid<Item>(filledGuid(0xA0));
    ASSERT_TRUE(item);
    EXPECT_EQ(log.messages().size(), 1u);
    EXPECT_EQ(item->price, 120);
    EXPECT_EQ(item->model, Guid{});
    EXPECT_EQ(item->maxNum, 99);
}

} // namespace
} // namespace Morva::Test
