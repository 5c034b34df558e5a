// The hero record: its stored order, a repeated item in its list, and a record that ends early.
#include "CatalogTestSupport.h"
#include "RoundTrip.h"

#include "data/rom/Hero.h"
#include "platform/Log.h"

#include <gtest/gtest.h>

namespace Morva::Test {
namespace {

using Common::EndOfData;
using Common::Rom::Hero;
using Bytes = std::vector<std::uint8_t>;

// A hero written by hand in its stored order; the item list names filledGuid(0x21) twice. With
// complete false it ends after the six fixed-equipment flags.
Bytes heroBytes(bool complete = true) {
    BinaryWriter w;
    w.WriteGuid(filledGuid(0xA0));
    w.WriteString("Aldo");
    w.WriteGuid(filledGuid(1)); // graphic
    w.WriteInt32(3);            // level
    // The four rounds stand for power, vitality, magic and speed, each a value, a growth and a
    // growth rate. Adding p keeps them apart: round 1 gives vitality a growth of 3 + 1 = 4 and
    // round 3 gives speed the value 23, so fields read in the wrong order fail the test.
    for (int p = 0; p < 4; ++p) {
        w.WriteInt32(20 + p);
        w.WriteSingle(3 + p);
        w.WriteSingle(1.5f);
    }
    // A count of 2, then pairs of a skill GUID and the level that goes with it.
    w.WriteInt32(2);
    w.WriteGuid(filledGuid(0x10));
    w.WriteInt32(4);
    w.WriteGuid(filledGuid(0x11));
    w.WriteInt32(9);
    // The count is of stored entries, so it is 3 although the list names two items. The repeated
    // GUID carries false first and true last, which lets the test tell from the flag which entry
    // was kept.
    w.WriteInt32(3);
    w.WriteGuid(filledGuid(0x21));
    w.WriteBoolean(false);
    w.WriteGuid(filledGuid(0x22));
    w.WriteBoolean(true);
    w.WriteGuid(filledGuid(0x21));
    w.WriteBoolean(true);
    for (std::uint8_t i = 0; i < 5; ++i)
        w.WriteGuid(filledGuid(0x30 + i)); // weapon, shield, head, body, first accessory
    w.WriteBoolean(true);                  // isAutoBattle
    w.WriteBoolean(false);                 // isLevelFixed
    w.WriteInt32(2);
    w.WriteGuid(filledGuid(0x40));
    w.WriteGuid(filledGuid(0x41));
    // The second accessory is stored apart from the other five slots, after the battle commands; a
    // reader that took both accessories together would misread what follows the first.
    w.WriteGuid(filledGuid(0x35)); // second accessory
    w.WriteString("a wandering knight");
    w.WriteGuid(filledGuid(2)); // face
    // hp comes as value, growth and growth rate, then mp in the same form.
    w.WriteInt32(55);
    w.WriteSingle(6);
    w.WriteSingle(1.1f);
    w.WriteInt32(15);
    w.WriteSingle(3);
    w.WriteSingle(1.2f);
    for (bool fixed : {false, false, false, false, true, false})
        w.WriteBoolean(fixed);
    // Without these two the bytes stop 8 short, exactly between two fields, so the flags before
    // them are still read whole.
    if (complete) {
        w.WriteInt32(4);  // levelGrowthRate
        w.WriteInt32(25); // poisonDamegePercent
    }
    return w.stream().buffer();
}

TEST(HeroTest, ReadsItsStoredOrderAndKeepsTheFirstOfARepeatedItem) {
    auto h = loadAs<Hero>(heroBytes());
    EXPECT_EQ(h->name, "Aldo");
    EXPECT_EQ(h->graphic, filledGuid(1));
    EXPECT_EQ(h->face, filledGuid(2));
    EXPECT_EQ(h->level, 3);
    EXPECT_EQ(h->power, 20);
    EXPECT_EQ(h->vitalityGrowth, 4);
    EXPECT_EQ(h->magic, 22);
    EXPECT_EQ(h->speed, 23);
    EXPECT_EQ(h->speedGrowthRate, 1.5f);
    ASSERT_EQ(h->skillLearnLevelsList.size(), 2u);
    EXPECT_EQ(h->skillLearnLevelsList[1], (Hero::SkillLearnLevel{filledGuid(0x11), 9}));

    // The original failed the whole file here; the first entry of a GUID stands.
    ASSERT_EQ(h->availableItemsList.size(), 2u);
    ASSERT_TRUE(h->availableItemsList.find(filledGuid(0x21)));
    // The first stored entry said false and the last true; false here shows that the later one did
    // not overwrite it.
    EXPECT_FALSE(*h->availableItemsList.find(filledGuid(0x21)));
    EXPECT_TRUE(*h->availableItemsList.find(filledGuid(0x22)));

    EXPECT_EQ(h->equipments.weapon, filledGuid(0x30));
    EXPECT_EQ(h->equipments.body, filledGuid(0x33));
    EXPECT_EQ(h->equipments.accessory[0], filledGuid(0x34));
    EXPECT_EQ(h->equipments.accessory[1], filledGuid(0x35));
    EXPECT_TRUE(h->isAutoBattle);
    EXPECT_FALSE(h->isLevelFixed);
    EXPECT_EQ(h->battleCommandList, (std::vector<Guid>{filledGuid(0x40), filledGuid(0x41)}));
    EXPECT_EQ(h->description, "a wandering knight");
    EXPECT_EQ(h->hp, 55);
    EXPECT_EQ(h->hpGrowthRate, 1.1f);
    EXPECT_EQ(h->mp, 15);
    EXPECT_EQ(h->mpGrowthRate, 1.2f);
    EXPECT_EQ(h->fixEquipments, (std::array<bool, 6>{false, false, false, false, true, false}))
        << "entry 4 locks the first accessory";
    EXPECT_EQ(h->levelGrowthRate, 4);
    EXPECT_EQ(h->poisonDamegePercent, 25);

    // Written again, the repeated entry is gone and the rest reads back the same.
    auto again = roundTrip(*h);
    EXPECT_EQ(again->availableItemsList.size(), 2u);
    EXPECT_EQ(again->fixEquipments, h->fixEquipments);
}

TEST(HeroTest, ARecordEndingBeforeItsLastFieldsKeepsTheirDefaults) {
    // Read directly, the missing end reaches the caller as an exception; the catalog below takes
    // the same bytes, logs one message and keeps the hero.
    EXPECT_THROW(loadAs<Hero>(heroBytes(false)), EndOfData);

    Catalog catalog;
    Platform::LogCapture log;
    MemoryStream file = RawDatabase().chunk(Catalog::SIGNATURE_HERO, heroBytes(false)).stream();
    ASSERT_EQ(catalog.load(file, Catalog::NEVER), Catalog::RESULT_NOERROR);
    auto* h = catalog.getItemFromGuid<Hero>(filledGuid(0xA0));
    ASSERT_TRUE(h) << "still added";
    EXPECT_EQ(log.messages().size(), 1u);
    EXPECT_EQ(h->mp, 15);
    EXPECT_TRUE(h->fixEquipments[4]);
    // The complete bytes hold 4 and 25 here, so 2 and 10 can only be the defaults of a new hero.
    EXPECT_EQ(h->levelGrowthRate, 2);
    EXPECT_EQ(h->poisonDamegePercent, 10);
}

TEST(HeroTest, RoundTripsThroughItsFile) {
    Hero h;
    h.name = "Bea";
    h.skillLearnLevelsList = {{filledGuid(1), 1}, {filledGuid(2), 30}};
    h.availableItemsList.set(filledGuid(3), false);
    h.availableItemsList.set(filledGuid(4), true);
    h.battleCommandList = {filledGuid(5), filledGuid(6), filledGuid(7)};
    h.equipments.accessory = {filledGuid(8), filledGuid(9)};
    h.fixEquipments = {true, false, true, false, false, true};
    h.hpGrowth = 7.25f;
    h.isLevelFixed = true;
    // a is the hero that was written and b the one read back.
    auto check = [](const Hero& a, const Hero& b) {
        EXPECT_EQ(b.skillLearnLevelsList, a.skillLearnLevelsList);
        EXPECT_EQ(b.battleCommandList, a.battleCommandList);
        EXPECT_EQ(b.equipments, a.equipments);
        EXPECT_EQ(b.fixEquipments, a.fixEquipments);
        EXPECT_EQ(b.hpGrowth, a.hpGrowth);
        EXPECT_TRUE(b.isLevelFixed);
    };
    // The numbers are database versions, passed where the map test names Common::RomVersion
    // values, so the hero is checked under both.
    roundTrip(h, {6, 9}, check);

    Catalog catalog;
    ASSERT_TRUE(roundTripInCatalog(catalog, h));
    EXPECT_EQ(Catalog::getRomFileName(typeid(Hero)), "Hero.lmr");
}

} // namespace
} // namespace Morva::Test
