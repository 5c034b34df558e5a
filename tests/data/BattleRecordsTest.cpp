// Monsters, battle commands and effects: their stored forms, older layouts, and the editing of
// an effect's timeline.
#include "CatalogTestSupport.h"
#include "RoundTrip.h"

#include "data/rom/BattleCommand.h"
#include "data/rom/Effect.h"
#include "data/rom/Monster.h"
#include "platform/Log.h"

#include <gtest/gtest.h>

namespace Morva::Test {
namespace {

using Common::EndOfData;
using Common::Rom::BattleCommand;
using Common::Rom::Effect;
using Common::Rom::Monster;
using Platform::LogCapture;
using Bytes = std::vector<std::uint8_t>;

// The ids differ from one another, so a reference read into the wrong field shows up as a wrong
// id.
const Guid kSkill = *Guid::Parse("5b1f3c2e-0000-4000-8000-000000000001");
const Guid kItem = *Guid::Parse("5b1f3c2e-0000-4000-8000-000000000002");
const Guid kSound = *Guid::Parse("5b1f3c2e-0000-4000-8000-000000000003");
const Guid kSheet = *Guid::Parse("5b1f3c2e-0000-4000-8000-000000000004");

// ---- Monsters ----

Monster sampleMonster() {
    // The parameters from attack to speed all differ, so two fields swapped between save and load
    // cannot pass unnoticed.
    Monster m;
    m.name = "Slime";
    m.graphic = kSheet;
    m.attackEffect = kSound;
    m.description = "A wobbling blob";
    m.hitpoint = 30;
    m.magicpoint = 4;
    m.attack = 11;
    m.magic = 12;
    m.defense = 13;
    m.evasion = 14;
    m.dexterity = 95;
    m.power = 16;
    m.vitarity = 17;
    m.speed = 18;
    m.attrADefense = 1;
    m.attrFDefense = -6;
    m.poisonResistant = 21;
    m.deathResistant = 26;
    m.poisonDamegePercent = 25;
    m.aiPattern = Monster::AIPattern::TRICKY;
    Monster::ActionPattern skill;
    skill.turn = 0;
    skill.minHPPercent = 10;
    skill.maxHPPercent = 60;
    skill.action = Monster::ActionType::SKILL;
    skill.refByAction = kSkill;
    skill.option = 7;
    m.actionList.push_back(skill);
    // The second rule stays at its defaults, so the list holds both a set option, 7, and the
    // default one, 50.
    m.actionList.emplace_back();
    m.money = 40;
    m.exp = 55;
    m.dropItemA = kItem;
    m.dropItemAPercent = 30;
    m.dropItemBPercent = 3;
    m.encountType = 2;
    return m;
}

// Loading depends on these defaults: a record that ends early keeps them for the fields it lacks,
// and a version-0 rule, stored without an option, gets 50.
TEST(MonsterRecord, NewMonsterDefaults) {
    Monster m;
    EXPECT_EQ(m.hitpoint, 1);
    EXPECT_EQ(m.dexterity, 100);
    EXPECT_EQ(m.power, 1);
    EXPECT_EQ(m.vitarity, 1);
    EXPECT_EQ(m.speed, 1);
    EXPECT_EQ(m.poisonDamegePercent, 10);
    EXPECT_EQ(m.encountType, 1);
    EXPECT_EQ(m.aiPattern, Monster::AIPattern::NORMAL);
    Monster::ActionPattern p;
    EXPECT_EQ(p.turn, 1);
    EXPECT_EQ(p.maxHPPercent, 100);
    EXPECT_EQ(p.option, 50);
}

TEST(MonsterRecord, RoundTripKeepsEveryFieldAndTheActionRules) {
    Monster m = sampleMonster();
    // In the check, a is the monster that was saved and b the one read back. Version 6 is tried
    // beside the current one, so a change to the stored form must keep both readable.
    roundTrip(m, {6, Common::RomVersion::CURRENT}, [](const Monster& a, const Monster& b) {
        EXPECT_EQ(b.description, a.description);
        EXPECT_EQ(b.magic, 12);
        EXPECT_EQ(b.vitarity, 17);
        EXPECT_EQ(b.attrFDefense, -6);
        EXPECT_EQ(b.poisonDamegePercent, 25);
        EXPECT_EQ(b.aiPattern, Monster::AIPattern::TRICKY);
        // The size is asserted because the lines below index into the list.
        ASSERT_EQ(b.actionList.size(), 2u);
        EXPECT_EQ(b.actionList[0].action, Monster::ActionType::SKILL);
        EXPECT_EQ(b.actionList[0].refByAction, kSkill);
        EXPECT_EQ(b.actionList[0].option, 7);
        EXPECT_EQ(b.actionList[1].option, 50);
        EXPECT_EQ(b.dropItemA, kItem);
        EXPECT_EQ(b.encountType, 2);
    });
    Catalog c;
    roundTripInCatalog(c, m);
}

// The targets already hold entries, so a copy that appended would show: the monster would have 4
// rules and not 2, and the effect 5 + 3 frames and not 3. Equal saved bytes then cover the
// remaining stored fields.
TEST(BattleRecords, CopyingOverARecordInUseReplacesItsLists) {
    Monster m = sampleMonster();
    Monster over = sampleMonster();
    over.copyFrom(&m);
    EXPECT_EQ(over.actionList.size(), m.actionList.size());
    EXPECT_EQ(savedBytes(over), savedBytes(m));

    Effect e;
    e.extraGraphic = {kItem};
    e.getFrame(2, true);
    Effect busy;
    busy.extraGraphic = {kSkill, kSound};
    busy.getFrame(4, true);
    busy.copyFrom(&e);
    EXPECT_EQ(busy.extraGraphic, e.extraGraphic);
    EXPECT_EQ(busy.timeline.size(), 3u);
    EXPECT_EQ(savedBytes(busy), savedBytes(e));
}

// A version-0 monster: the header name first, the parameters in stored order (magic after
// vitarity), and the action rules inline without their option.
TEST(MonsterRecord, VersionZeroStoresTheActionRulesInline) {
    const Guid id = Guid::NewGuid();
    BinaryWriter w;
    w.WriteString("Bat");
    w.WriteGuid(id);
    w.WriteGuid(kSheet);
    w.WriteGuid(Guid{});
    w.WriteString("");
    // Each value is ten times its place in the stored order, so the checks below show the order
    // directly: vitarity is eighth and gives 80, magic ninth and gives 90, speed last and gives
    // 100.
    for (std::int32_t v = 1; v <= 10; ++v) // hitpoint .. speed
        w.WriteInt32(v * 10);
    // The twelve values are 0 to 11, and deathResistant is the last, so it reads 11. One value too
    // many or too few would shift everything after it.
    for (int i = 0; i < 12; ++i)
        w.WriteInt32(i);
    w.WriteInt32(1); // CLEVER
    w.WriteInt32(2);
    // A rule is its turn, lowest and highest HP percent and action, followed by the id the action
    // refers to. This one has turn 3, HP 0 to 50 and action 3, SKILL.
    for (std::int32_t v : {3, 0, 50, 3})
        w.WriteInt32(v);
    w.WriteGuid(kSkill);
    // The second rule has action 4, GUARD, and an empty id, which is still written because the
    // layout has a fixed size.
    for (std::int32_t v : {0, 10, 100, 4})
        w.WriteInt32(v);
    w.WriteGuid(Guid{});
    for (std::int32_t v : {5, 7})
        w.WriteInt32(v);
    w.WriteGuid(kItem);
    w.WriteInt32(25);
    w.WriteGuid(Guid{});
    // These are the percent of the second drop item, the encountType 2 and the poisonDamegePercent
    // 15.
    for (std::int32_t v : {0, 2, 15})
        w.WriteInt32(v);

    // The bytes carry no version of their own, so the 0 passed here is what selects the old
    // layout.
    auto m = loadAs<Monster>(writtenBytes(w), 0);
    EXPECT_EQ(m->guId, id);
    EXPECT_EQ(m->name, "Bat");
    EXPECT_EQ(m->hitpoint, 10);
    EXPECT_EQ(m->vitarity, 80);
    EXPECT_EQ(m->magic, 90);
    EXPECT_EQ(m->speed, 100);
    EXPECT_EQ(m->deathResistant, 11);
    EXPECT_EQ(m->aiPattern, Monster::AIPattern::CLEVER);
    ASSERT_EQ(m->actionList.size(), 2u);
    EXPECT_EQ(m->actionList[0].turn, 3);
    EXPECT_EQ(m->actionList[0].action, Monster::ActionType::SKILL);
    EXPECT_EQ(m->actionList[0].refByAction, kSkill);
    EXPECT_EQ(m->actionList[1].action, Monster::ActionType::GUARD);
    for (const auto& rule : m->actionList)
        EXPECT_EQ(rule.option, 50);
    EXPECT_EQ(m->dropItemAPercent, 25);
    EXPECT_EQ(m->encountType, 2);
    EXPECT_EQ(m->poisonDamegePercent, 15);
}

// Cut after hitpoint: the catalog adds it, with the rest at its defaults, and logs the end.
TEST(MonsterRecord, ARecordThatEndsEarlyKeepsItsDefaults) {
    Monster m = sampleMonster();
    Bytes full = savedBytes(m);
    // The header is a 16-byte id, one length byte and the name: 16 + 1 + 5 = 22. One length byte
    // is enough only for short strings such as these.
    const std::size_t header = 16 + 1 + m.name.size();
    // After the header come two ids (32 bytes), the description with its length byte (1 + 15) and
    // hitpoint (4), so the cut falls at 22 + 32 + 16 + 4 = 74. A field stored before hitpoint
    // would move this point.
    const std::size_t upToHitpoint = header + 32 + 1 + m.description.size() + 4;
    Bytes cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(upToHitpoint));

    // The capture must exist before the load, or the message would not be caught.
    LogCapture log;
    Catalog c;
    MemoryStream file = RawDatabase().chunk(Catalog::SIGNATURE_MONSTER, cut).stream();
    // A record that ends early is not a failed load: the result is still RESULT_NOERROR.
    ASSERT_EQ(c.load(file, Catalog::NEVER), Catalog::RESULT_NOERROR);
    auto* loaded = c.getItemFromGuid<Monster>(m.guId);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->hitpoint, 30);
    // The sample has 4 here, so 0 shows that the value after the cut was not read.
    EXPECT_EQ(loaded->magicpoint, 0);
    EXPECT_EQ(loaded->dexterity, 100);
    EXPECT_EQ(loaded->poisonDamegePercent, 10);
    EXPECT_EQ(loaded->encountType, 1);
    EXPECT_TRUE(loaded->actionList.empty());
    EXPECT_FALSE(log.messages().empty());
}

// ---- Battle commands ----

TEST(BattleCommandRecord, DefaultsAndRoundTrip) {
    BattleCommand fresh;
    EXPECT_EQ(fresh.turn, 100);
    EXPECT_EQ(fresh.skillType, 1);
    EXPECT_EQ(fresh.power, 50);
    EXPECT_EQ(fresh.type, BattleCommand::CommandType::ATTACK);

    BattleCommand cmd;
    cmd.name = "Fire";
    cmd.description = "Burns one foe";
    cmd.icon.guId = kSheet;
    cmd.icon.x = 6;
    cmd.icon.y = 2;
    cmd.type = BattleCommand::CommandType::SKILL;
    cmd.turn = 90;
    cmd.percent = 12;
    cmd.refGuid = kSkill;
    roundTrip(cmd, {6, Common::RomVersion::CURRENT}, [](const BattleCommand& a, const BattleCommand& b) {
        EXPECT_EQ(b.icon, a.icon);
        EXPECT_EQ(b.type, BattleCommand::CommandType::SKILL);
        EXPECT_EQ(b.turn, 90);
        EXPECT_EQ(b.percent, 12);
        EXPECT_EQ(b.refGuid, kSkill);
    });
    // Icon cells are 32 pixels wide and high, so cell (6, 2) starts at (192, 64).
    EXPECT_EQ(cmd.icon.getRect(), (Common::Resource::Icon::Rect{192, 64, 32, 32}));
    Catalog c;
    roundTripInCatalog(c, cmd);
}

// ---- Effects ----

// A key frame with a screen flash, a sound and three nodes: colour and cell; nothing; position,
// scale and rotation.
Bytes keyFrameBytes() {
    BinaryWriter w;
    w.WriteInt32(12);
    // One word holds both the part flags and the number of nodes, here 3, so the count is simply
    // joined to the flags with an or.
    w.WriteUInt32(Effect::Frame::USE_SCR_FLASH | Effect::Frame::USE_SE | 3);
    // A flash is four colour bytes, red to alpha, and a byte that says whether the colour is
    // interpolated.
    for (std::uint8_t b : {10, 20, 30, 40, 1})
        w.WriteByte(b);
    w.WriteGuid(kSound);
    // A node starts with its index and a byte of part flags; only the parts flagged there follow.
    w.WriteByte(0);
    w.WriteByte(Effect::NodeDef::USE_COLOR | Effect::NodeDef::USE_CELL);
    for (std::uint8_t b : {1, 2, 3, 4, 0})
        w.WriteByte(b);
    // One byte holds two values: the low bits give column 3, and bit 6 gives source image 1. The
    // next byte is the row, 2.
    w.WriteByte(0x43);
    w.WriteByte(2);
    w.WriteByte(1);
    // No flags are set, so this node takes only two bytes.
    w.WriteByte(0);
    w.WriteByte(2);
    w.WriteByte(Effect::NodeDef::USE_POSSCALE | Effect::NodeDef::USE_ROTATE);
    // The first five numbers are position (5, -6), scale (100, 50) and interpolation 1, LINEAR.
    // The other four are the rotation: angle 90, interpolation 3, EASE_OUT, and its two parameters
    // 7 and 8.
    for (std::int32_t v : {5, -6, 100, 50, 1, 90, 3, 7, 8})
        w.WriteInt32(v);
    return writtenBytes(w);
}

TEST(EffectRecord, KeyFrameFlagWordAndNodePartFlags) {
    auto frame = loadAs<Effect::Frame>(keyFrameBytes());
    EXPECT_EQ(frame->timing, 12);
    ASSERT_TRUE(frame->screenFlash);
    EXPECT_EQ(frame->screenFlash->color, (Effect::ColorDef{10, 20, 30, 40, true}));
    EXPECT_FALSE(frame->targetFlash);
    EXPECT_EQ(frame->se, kSound);
    ASSERT_EQ(frame->nodes.size(), 3u);

    const Effect::NodeDef& a = frame->nodes[0];
    EXPECT_TRUE(a.color && a.cell);
    EXPECT_FALSE(a.posScale || a.rotate);
    EXPECT_EQ(a.cell->column(), 3);
    EXPECT_EQ(a.cell->sourceImage(), 1);
    EXPECT_EQ(a.cell->srcY, 2);

    const Effect::NodeDef& b = frame->nodes[1];
    EXPECT_EQ(b.index, 1);
    EXPECT_FALSE(b.color || b.posScale || b.cell || b.rotate);

    const Effect::NodeDef& c = frame->nodes[2];
    ASSERT_TRUE(c.posScale && c.rotate);
    EXPECT_EQ(*c.posScale, (Effect::PosScaleDef{5, -6, 100, 50, Effect::InterpolateType::LINEAR}));
    EXPECT_EQ(*c.rotate, (Effect::RotateDef{90, Effect::InterpolateType::EASE_OUT, 7, 8}));
    // Saving gives back the same bytes, so the flags and the node count are rebuilt from the parts
    // that are present.
    EXPECT_EQ(savedBytes(*frame), keyFrameBytes());

    BinaryWriter target;
    target.WriteInt32(0);
    // This frame has neither sound nor nodes: the count in the word is 0 and no sound id is
    // written, so se must read as empty.
    target.WriteUInt32(Effect::Frame::USE_TGT_FLASH);
    for (std::uint8_t v : {255, 0, 0, 128, 0})
        target.WriteByte(v);
    auto tint = loadAs<Effect::Frame>(writtenBytes(target));
    EXPECT_FALSE(tint->screenFlash);
    ASSERT_TRUE(tint->targetFlash);
    EXPECT_EQ(tint->targetFlash->color.a, 128);
    EXPECT_TRUE(tint->nodes.empty());
    EXPECT_TRUE(tint->se.isEmpty());
}

// An effect whose one key frame is cut inside its third node: the frame keeps the two nodes
// read whole and the effect reads on after the chunk.
TEST(EffectRecord, AKeyFrameThatEndsEarlyKeepsItsWholeNodes) {
    Bytes frame = keyFrameBytes();
    // The last node ends with four rotation numbers of 4 bytes. Ten bytes less removes the last
    // two and half of the one before, so the cut falls inside that node and leaves the first two
    // whole.
    frame.resize(frame.size() - 10);
    BinaryWriter w;
    w.WriteGuid(Guid::NewGuid());
    w.WriteString("Spark");
    w.WriteGuid(kSheet);
    w.WriteInt32(3);
    w.WriteInt32(0);
    w.WriteInt32(1);
    // The stored size is that of the shortened frame, so the reader knows where the chunk ends and
    // finds the sheet count and origPos after it.
    w.WriteInt32(static_cast<std::int32_t>(frame.size()));
    w.WriteBytes(frame);
    w.WriteInt32(0);
    w.WriteInt32(static_cast<std::int32_t>(Effect::OrigPos::ORIG_SCREEN));

    LogCapture log;
    auto effect = loadAs<Effect>(writtenBytes(w));
    ASSERT_EQ(effect->timeline.size(), 1u);
    EXPECT_EQ(effect->timeline[0].nodes.size(), 2u);
    EXPECT_EQ(effect->timeline[0].se, kSound);
    EXPECT_EQ(effect->nodeNum, 3);
    EXPECT_EQ(effect->origPos, Effect::OrigPos::ORIG_SCREEN);
    // The early end is not thrown to the caller, but it is logged.
    EXPECT_FALSE(log.messages().empty());
}

// Cut GUIDs read as empty without failing, so a sheet count far beyond the data must still end
// with the data.
TEST(EffectRecord, AHugeSheetCountEndsWithTheData) {
    BinaryWriter w;
    w.WriteGuid(Guid::NewGuid());
    w.WriteString("Haze");
    w.WriteGuid(kSheet);
    w.WriteInt32(1);
    w.WriteInt32(0);
    w.WriteInt32(0);
    // The count promises a thousand million sheets, but only one id follows.
    w.WriteInt32(1'000'000'000);
    w.WriteGuid(kItem);
    EXPECT_THROW(
        {
            Effect e;
            Bytes b = writtenBytes(w);
            Common::BinaryReaderWrapper r(b);
            try {
                // The inner catch is needed because the effect is gone once the exception leaves
                // the block. It checks that just the one whole id was kept, with no empty ones
                // after it, and throws again so that EXPECT_THROW sees the exception.
                e.load(r);
            } catch (const EndOfData&) {
                EXPECT_EQ(e.extraGraphic, std::vector<Guid>{kItem});
                throw;
            }
        },
        EndOfData);
}

TEST(EffectRecord, RoundTrip) {
    Effect e;
    e.name = "Blaze";
    e.graphic = kSheet;
    e.nodeNum = 2;
    e.numTiming = 40;
    e.extraGraphic = {kItem, kSkill};
    e.origPos = Effect::OrigPos::ORIG_FOOT;
    e.timeline.push_back(*loadAs<Effect::Frame>(keyFrameBytes()));
    // The first frame has timing 12, so the one made for 30 goes behind it and becomes index 1.
    Effect::Frame* later = e.getFrameByTiming(30, true);
    later->targetFlash.emplace();
    // This fetches the frame just made, without creating one, and gives it a node with a cell, so
    // both frames have nodes to compare. The cell byte has its top bit set, which must survive the
    // round trip.
    e.getFrame(1, false)->getNode(1, true)->cell = Effect::CellDef{0x81, 4};

    roundTrip(e, {6, Common::RomVersion::CURRENT}, [](const Effect& a, const Effect& b) {
        EXPECT_EQ(b.graphic, kSheet);
        EXPECT_EQ(b.nodeNum, 2);
        EXPECT_EQ(b.numTiming, 40);
        EXPECT_EQ(b.extraGraphic, a.extraGraphic);
        EXPECT_EQ(b.origPos, Effect::OrigPos::ORIG_FOOT);
        ASSERT_EQ(b.timeline.size(), 2u);
        EXPECT_EQ(b.timeline[0].nodes, a.timeline[0].nodes);
        EXPECT_EQ(b.timeline[1].timing, 30);
        EXPECT_TRUE(b.timeline[1].targetFlash);
        EXPECT_EQ(b.timeline[1].nodes, a.timeline[1].nodes);
    });
    Catalog c;
    roundTripInCatalog(c, e);
}

std::vector<std::int32_t> timings(const Effect& e) {
    std::vector<std::int32_t> out;
    for (const auto& f : e.timeline)
        out.push_back(f.timing);
    return out;
}

// Frames are added just as listed, with no sorting or check, so the caller must give the timings
// in ascending order.
Effect withTimings(std::initializer_list<std::int32_t> list) {
    Effect e;
    for (std::int32_t t : list) {
        Effect::Frame f;
        f.timing = t;
        e.timeline.push_back(f);
    }
    return e;
}

// The index is a place in the list, not a timing. Missing frames up to it are added, each one
// later than the last: index 3 on {0, 10} adds 11 and 12. A negative index gives null even when
// creation is asked for.
TEST(EffectTimeline, GetFrameAppendsFramesOneAfterTheLast) {
    Effect empty;
    EXPECT_EQ(empty.getFrame(0, false), nullptr);
    EXPECT_EQ(empty.getFrame(-1, true), nullptr);
    ASSERT_NE(empty.getFrame(2, true), nullptr);
    EXPECT_EQ(timings(empty), (std::vector<std::int32_t>{0, 1, 2}));

    Effect two = withTimings({0, 10});
    EXPECT_EQ(two.getFrame(3, true)->timing, 12);
    EXPECT_EQ(timings(two), (std::vector<std::int32_t>{0, 10, 11, 12}));
}

TEST(EffectTimeline, GetFrameByTimingFindsOrInsertsInOrder) {
    Effect e = withTimings({0, 4, 9});
    // This pointer into the list is compared before the inserts below, which may move the frames
    // and leave it dangling.
    Effect::Frame* existing = &e.timeline[1];
    EXPECT_EQ(e.getFrameByTiming(4, false), existing);
    EXPECT_EQ(e.getFrameByTiming(5, false), nullptr);
    EXPECT_EQ(e.getFrameByTiming(-1, true), nullptr);
    // The new frame goes between 4 and 9, while 20 is later than all others and goes to the end.
    EXPECT_EQ(e.getFrameByTiming(5, true)->timing, 5);
    EXPECT_EQ(e.getFrameByTiming(20, true)->timing, 20);
    EXPECT_EQ(timings(e), (std::vector<std::int32_t>{0, 4, 5, 9, 20}));
}

TEST(EffectTimeline, SetTiming) {
    struct Case {
        std::int32_t index, value;
        std::vector<std::int32_t> after;
    };
    // A refused change leaves the list as it was. Moving index 2 to 3 gives 0, 7, 3 and is then
    // sorted, so the frame ends up at index 1. For index 4 getFrame first adds 10 and 11, and the
    // 11 then becomes 20.
    for (const Case& c : {
             Case{1, 0, {0, 7, 9}},          // only the first frame may have timing 0
             Case{0, 7, {0, 7, 9}},          // another frame has it
             Case{2, 3, {0, 3, 7}},          // sorted afterwards
             Case{1, 7, {0, 7, 9}},          // its own timing again
             Case{4, 20, {0, 7, 9, 10, 20}}, // made with getFrame first
         }) {
        SCOPED_TRACE(::testing::Message() << c.index << " -> " << c.value);
        Effect e = withTimings({0, 7, 9});
        e.setTiming(c.index, c.value);
        EXPECT_EQ(timings(e), c.after);
    }
}

TEST(EffectTimeline, NodesOfAFrame) {
    Effect::Frame f;
    EXPECT_EQ(f.getNode(3, false), nullptr);
    f.getNode(3, true);
    // Node 3 was made first, yet node 1 comes before it: nodes are kept in order of index.
    f.getNode(1, true)->color = Effect::ColorDef{0, 0, 0, 0, true};
    ASSERT_EQ(f.nodes.size(), 2u);
    EXPECT_EQ(f.nodes[0].index, 1);
    // Asking for creation returns the existing node and does not add a second one with that index.
    EXPECT_EQ(f.getNode(1, true), &f.nodes[0]);

    // The player's view of a node without keys: white, opaque, zero position and scale; the
    // frame's list is left alone.
    for (int i = 0; i < 2; ++i) {
        // The node is returned as a copy. Asking twice shows that the first call stored nothing
        // that the second could find.
        Effect::NodeDef n = f.getNodeForEngine(5);
        EXPECT_EQ(n.index, 5);
        EXPECT_EQ(n.color, (Effect::ColorDef{}));
        EXPECT_EQ(n.posScale, (Effect::PosScaleDef{}));
        EXPECT_FALSE(n.cell || n.rotate);
    }
    EXPECT_EQ(f.nodes.size(), 2u);
    EXPECT_EQ(f.getNodeForEngine(1).color->interpolate, true);

    Effect::NodeDef replacement;
    replacement.index = 3;
    replacement.rotate.emplace();
    // setNode replaces the node with the same index. Index 9 below has no node to replace, so that
    // call changes nothing and the size stays 2.
    f.setNode(replacement);
    EXPECT_TRUE(f.nodes[1].rotate);
    replacement.index = 9;
    f.setNode(replacement);
    EXPECT_EQ(f.nodes.size(), 2u);
    // The argument is the node's index, not its place in the list: node 1 at place 0 goes, and
    // node 3 remains.
    f.removeNode(1);
    ASSERT_EQ(f.nodes.size(), 1u);
    EXPECT_EQ(f.nodes[0].index, 3);
}

} // namespace
} // namespace Morva::Test
