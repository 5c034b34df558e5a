// The skill record: its stored order, the effects its target calls for, and the help texts of
// skills and equipment.
#include "CatalogTestSupport.h"
#include "RoundTrip.h"

#include "data/GameSettings.h"
#include "data/TextFormat.h"
#include "data/Util.h"
#include "data/rom/Item.h"
#include "data/rom/Skill.h"

#include <gtest/gtest.h>

namespace Morva::Test {
namespace {

using Common::ChunkCount;
using Common::Util;
using Common::Rom::GameSettings;
using Common::Rom::Item;
using Common::Rom::Skill;
using Common::Rom::TargetType;
using Bytes = std::vector<std::uint8_t>;

// Writes one effect in its stored order: the GUID, ten integers, six flags, ten more integers. The
// marker fills the GUID and is added to the first ten values, so with 0x10 hitpoint is stored as
// 0x11 and evation as 0x1A. Since neighbours differ by one, two swapped fields show up as wrong
// numbers.
void effectChunk(BinaryWriter& w, std::uint8_t marker) {
    ChunkCount c(w);
    w.WriteGuid(filledGuid(marker));
    // hitpoint, magicpoint, the two percents, power, vitality, magic, speed, dexterity, evation
    for (std::int32_t v : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10})
        w.WriteInt32(v + marker);
    // Three of the six flags are set; the reading test expects them as poison, confusion and down.
    for (bool b : {true, false, false, true, false, true})
        w.WriteBoolean(b);
    // six defenses, attribute, hitRate, then the two percents of power and magic
    for (std::int32_t v : {11, 12, 13, 14, 15, 16, 17, 80, 18, 19})
        w.WriteInt32(v);
    // Closes the chunk, so it has to follow the last field written.
    c.finish();
}

// Builds a whole skill record by hand, without the class's own save, so a reading error cannot be
// hidden by a matching writing error. The number of effect chunks is given apart from the target,
// which lets a test store fewer effects than the target calls for.
Bytes skillBytes(std::int32_t target, int effectChunks) {
    BinaryWriter w;
    w.WriteGuid(filledGuid(0xA0));
    w.WriteString("Fire");
    w.WriteString("burns");
    w.WriteGuid(filledGuid(0xA1));
    // These two bytes complete the icon reference begun by the GUID before them: it reads back as
    // {0xA1..., 2, 5}.
    w.WriteByte(2);
    w.WriteByte(5);
    {
        ChunkCount option(w);
        w.WriteBoolean(true);
        w.WriteBoolean(false);
        w.WriteInt32(5); // HP cost
        w.WriteInt32(3); // MP cost
        // Taken as a plain integer so that values such as -3 can be stored too.
        w.WriteInt32(target);
        w.WriteBoolean(true);  // drain
        w.WriteBoolean(false); // selfDestruct
        w.WriteInt32(4);       // group
        w.WriteString("cast");
        option.finish();
    }
    // The first chunk gets marker 0x10 and the second 0x20, so a test can tell from an effect's
    // GUID which chunk it was read from.
    for (int i = 0; i < effectChunks; ++i)
        effectChunk(w, static_cast<std::uint8_t>(0x10 * (i + 1)));
    return w.stream().buffer();
}

TEST(SkillTest, ReadsItsStoredOrder) {
    auto s = loadAs<Skill>(skillBytes(4, 1));
    EXPECT_EQ(s->description, "burns");
    EXPECT_EQ(s->icon, (Common::Resource::IconRef{filledGuid(0xA1), 2, 5}));
    EXPECT_TRUE(s->option.availableInField);
    EXPECT_FALSE(s->option.availableInBattle);
    EXPECT_EQ(s->option.consumptionHitpoint, 5);
    EXPECT_EQ(s->option.consumptionMagicpoint, 3);
    EXPECT_EQ(s->option.target, TargetType::SELF);
    EXPECT_TRUE(s->option.drain);
    EXPECT_EQ(s->option.group, 4);
    EXPECT_EQ(s->option.motion, "cast");
    ASSERT_TRUE(s->friendEffect);
    // Target 4 asks for a friend's effect alone, so this pointer stays null and is not given a
    // default effect.
    EXPECT_FALSE(s->enemyEffect);
    const Skill::SkillEffect& e = *s->friendEffect;
    EXPECT_EQ(e.effect, filledGuid(0x10));
    EXPECT_EQ(e.hitpoint, 0x11);
    EXPECT_EQ(e.speed, 0x18);
    EXPECT_EQ(e.dexterity, 0x19) << "dexterity is stored before evation";
    EXPECT_EQ(e.evation, 0x1A);
    EXPECT_TRUE(e.poison);
    EXPECT_TRUE(e.confusion);
    EXPECT_TRUE(e.down);
    // The last ten integers are stored without the marker, so the defenses read back as the plain
    // run 11 to 16.
    EXPECT_EQ(e.attrAdefense, 11);
    EXPECT_EQ(e.attrFdefense, 16);
    EXPECT_EQ(e.attribute, 17);
    EXPECT_EQ(e.hitRate, 80);
    EXPECT_EQ(e.hitpoint_powerParcent, 18);
    EXPECT_EQ(e.hitpoint_magicParcent, 19);
}

// Targets 0, 1, 4 and 5 store a friend's effect, 2 and 3 an enemy's. The others tried, -3 among
// them, store both, so a value with no case of its own must not lose an effect.
TEST(SkillTest, TheTargetDecidesWhichEffectsAreStored) {
    struct Case {
        std::int32_t target;
        bool friendly, hostile;
    };
    for (const Case& c :
         {Case{0, true, false}, Case{1, true, false}, Case{4, true, false}, Case{5, true, false},
          Case{2, false, true}, Case{3, false, true}, Case{6, true, true}, Case{7, true, true},
          Case{12, true, true}, Case{13, true, true}, Case{-3, true, true}}) {
        SCOPED_TRACE(c.target);
        // Gives the record exactly the chunks its target calls for: one for target 2, two for
        // target 6.
        int chunks = int(c.friendly) + int(c.hostile);
        auto s = loadAs<Skill>(skillBytes(c.target, chunks));
        EXPECT_EQ(bool(s->friendEffect), c.friendly);
        // An assertion that stops the test, because the pointer is followed just below.
        ASSERT_EQ(bool(s->enemyEffect), c.hostile);
        // The friend's effect comes first when there are both.
        if (c.hostile) {
            // An enemy effect on its own sits in the first chunk (0x10); behind a friend's effect
            // it is in the second (0x20).
            EXPECT_EQ(s->enemyEffect->effect, filledGuid(c.friendly ? 0x20 : 0x10));
        }
        roundTrip(*s);
    }
}

// The skill has an enemy effect but no friend effect, while its target calls for both. Saving must
// still fill the friend's place with a default effect, or the reader would take the enemy's chunk
// for the friend's. The copy therefore has both, and its sleep flag is still on the enemy's side.
TEST(SkillTest, RoundTripsWithMissingEffectsStoredAsDefaults) {
    Skill s;
    s.name = "Heal all";
    s.option.target = TargetType::OTHERS_ENEMY_ONE;
    s.option.motion = "pray";
    s.enemyEffect = std::make_unique<Skill::SkillEffect>();
    s.enemyEffect->sleep = true;
    auto copy = roundTrip(s, {6, 9}, [](const Skill& a, const Skill& b) {
        ASSERT_TRUE(b.friendEffect && b.enemyEffect);
        EXPECT_EQ(b.friendEffect->hitRate, 100);
        EXPECT_TRUE(b.enemyEffect->sleep);
        EXPECT_EQ(b.option.motion, "pray");
        // The group is not set above, so 1 is the default of a new skill.
        EXPECT_EQ(b.option.group, 1);
    });
    Catalog catalog;
    ASSERT_TRUE(roundTripInCatalog(catalog, *copy));
}

// Target 0 calls for a friend's effect, but the record stops after its options. Loading still
// succeeds, and the effect is made with its defaults: a hit rate of 100 and an empty GUID.
TEST(SkillTest, ARecordEndingBeforeItsEffectsKeepsTheirDefaults) {
    Catalog catalog;
    MemoryStream file = RawDatabase().chunk(Catalog::SIGNATURE_SKILL, skillBytes(0, 0)).stream();
    ASSERT_EQ(catalog.load(file, Catalog::NEVER), Catalog::RESULT_NOERROR);
    auto* s = catalog.getItemFromGuid<Skill>(filledGuid(0xA0));
    ASSERT_TRUE(s) << "still added";
    EXPECT_EQ(s->option.motion, "cast");
    ASSERT_TRUE(s->friendEffect);
    EXPECT_EQ(s->friendEffect->hitRate, 100);
    EXPECT_EQ(s->friendEffect->effect, Guid{});
}

// ---- Help texts ----

GameSettings& settingsWithGlossary() {
    // One object serves all callers; each call writes the same values again. In the cost format
    // {0} is the name and {1} the amount, giving "HP 5".
    static GameSettings s;
    s.glossary.skillCostStr = "{0} {1}";
    s.glossary.hp = "HP";
    s.glossary.mp = "MP";
    s.glossary.attackPower = "Attack";
    s.glossary.defense = "Defense";
    s.glossary.attrNames[1] = "Fire";
    return s;
}

// A cost of zero or less is left out, as -2 shows. Costs are joined by " / ", and newLine changes
// only the break before the description; with no cost there is no break at all, so {0, 0, true}
// gives just "burns".
TEST(HelpTextTest, SkillCostsThenDescription) {
    struct Case {
        std::int32_t hpCost, mpCost;
        bool newLine;
        const char* expected;
    };
    for (const Case& c :
         {Case{5, 0, false, "HP 5 / burns"}, Case{0, 0, false, "burns"}, Case{0, 0, true, "burns"},
          Case{5, 3, true, "HP 5 / MP 3\nburns"}, Case{5, 3, false, "HP 5 / MP 3 / burns"},
          Case{0, 3, true, "MP 3\nburns"}, Case{-2, 0, false, "burns"}}) {
        SCOPED_TRACE(c.expected);
        Skill s;
        s.description = "burns";
        s.option.consumptionHitpoint = c.hpCost;
        s.option.consumptionMagicpoint = c.mpCost;
        EXPECT_EQ(Util::createSkillDescription(settingsWithGlossary().glossary, s, c.newLine), c.expected);
    }
    // A cost format that is only white space leaves no separator behind.
    GameSettings blank;
    // The format has no placeholders, so the cost text is one space. That space is kept, but no "
    // / " follows it.
    blank.glossary.skillCostStr = " ";
    Skill s;
    s.description = "d";
    s.option.consumptionHitpoint = 1;
    EXPECT_EQ(Util::createSkillDescription(blank.glossary, s, false), " d");
}

TEST(HelpTextTest, EquipmentStatThenDescription) {
    auto weapon = [](std::int32_t attribute, std::int32_t attrAttack) {
        auto item = std::make_unique<Item>();
        item->description = "sharp";
        item->weapon = std::make_unique<Item::Weapon>();
        item->weapon->attack = 12;
        item->weapon->attribute = attribute;
        item->weapon->attrAttack = attrAttack;
        item->equipable = std::make_unique<Item::Equipable>();
        // The weapon has a defense as well, yet no expected text shows it: the attack takes
        // precedence.
        item->equipable->defense = 3;
        return item;
    };
    const GameSettings& s = settingsWithGlossary();
    EXPECT_EQ(Util::createEquipmentDescription(s, *weapon(0, 0)), "Attack 12 / sharp");
    // Attribute 1 picks attrNames[1], and attrAttack is added right behind the name. Attribute 0
    // above adds nothing.
    EXPECT_EQ(Util::createEquipmentDescription(s, *weapon(1, 20)), "Attack 12 + Fire20 / sharp");
    EXPECT_EQ(Util::createEquipmentDescription(s, *weapon(40, 20)), "Attack 12 / sharp")
        << "an attribute beyond the named ones shows the attack alone";

    Item armour;
    armour.description = "sturdy";
    armour.equipable = std::make_unique<Item::Equipable>();
    armour.equipable->defense = 7;
    EXPECT_EQ(Util::createEquipmentDescription(s, armour), "Defense 7 / sturdy");

    Item plain;
    plain.description = "a stone";
    // With neither weapon nor equipable the stat is empty, but the separator stays, unlike in the
    // skill text.
    EXPECT_EQ(Util::createEquipmentDescription(s, plain), " / a stone");
}

// Doubled braces stand for single ones. A placeholder that cannot be filled stays as written:
// index 2 with two arguments, a name such as {x}, or one left unclosed. The arguments are strings,
// so D3 pads "7" to "007" but leaves "MP" alone.
TEST(HelpTextTest, CompositeFormatting) {
    struct Case {
        const char* format;
        const char* expected;
    };
    for (const Case& c :
         {Case{"{0} costs {1}", "MP costs 7"}, Case{"{1}{0}", "7MP"}, Case{"{{0}} {0}", "{0} MP"},
          Case{"{1:D3}", "007"}, Case{"{2} {x} {0", "{2} {x} {0"}, Case{"}", "}"}, Case{"{0:D3}", "MP"}}) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(Common::formatComposite(c.format, {"MP", "7"}), c.expected);
    }
    // The width counts digits only, so the minus sign comes on top of the two.
    EXPECT_EQ(Common::formatComposite("{0:D2}", {"-5"}), "-05");
}

} // namespace
} // namespace Morva::Test
