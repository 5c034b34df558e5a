/*
 * Adds the battle's skills, commands, monsters, texts and pictures to the demo. buildBattleContent
 * hands one database through the steps: skills, commands and glossary only change records, while
 * the picture and monster steps also write PNG files to the pack and can fail. The heroes and the
 * settings must be in the database beforehand, because they are looked up by id and silently
 * skipped when absent. Links between records are ids from demoId, so a record can be named without
 * a pointer to it.
 */
#include "demo/DemoBattleContent.h"

#include "data/CatalogDirs.h"
#include "data/GameSettings.h"
#include "data/resource/Monster.h"
#include "data/resource/Window.h"
#include "data/rom/BattleCommand.h"
#include "data/rom/Hero.h"
#include "data/rom/Monster.h"
#include "data/rom/Skill.h"
#include "demo/DemoMedia.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace Morva::Demo {

namespace {

namespace Rom = Common::Rom;
namespace Res = Common::Resource;
using Common::Guid;
using Rom::GameSettings;
using Action = Rom::Monster::ActionType;
using Target = Rom::TargetType;

// Null means either that no record has the id or that the record with it is of another type. The
// callers here test for null and leave out that part of the content.
template <class T> T* findIn(DatabaseFile& file, int id) {
    for (auto& record : file.records)
        if (record->guId == demoId(id)) return dynamic_cast<T*>(record.get());
    return nullptr;
}

// A picture of the game's own resources, written under its resource path.
bool writePicture(DemoPack& pack, const std::string& file, const Image& image) {
    // The path given here is relative to the resource folder; the records that name the picture
    // put that folder in front. An image that encodes to nothing is reported as a failure and not
    // packed.
    const std::vector<std::uint8_t> png = image.encodePng();
    return !png.empty() && pack.addFile(file, png);
}

// ---- Pictures: the battle's window skins and the status panel's parts ----

struct SkinRow {
    // The name is what the record is found by. The file is used twice, as the packed path and,
    // behind the resource folder, as the record's path.
    const char* name;
    const char* file;
    Rgba8 frame, fill;
};
// The skins the battle looks up by name; the command menu is light (its entries are black).
const SkinRow kSkins[] = {
    {"battle_message", "res/battle/window/message.png", {210, 220, 240, 255}, {20, 28, 60, 220}},
    {"battle_skilllist", "res/battle/window/skilllist.png", {210, 220, 240, 255}, {24, 32, 70, 235}},
    {"battle_command", "res/battle/window/command.png", {90, 70, 40, 255}, {240, 232, 210, 240}},
    {"battle_selected", "res/battle/window/selected.png", {255, 230, 120, 255}, {255, 230, 120, 70}},
    {"battle_unselected", "res/battle/window/unselected.png", {110, 120, 150, 255}, {30, 36, 60, 140}},
};

// A bar picture of w x h: a frame of one pixel around the fill.
Image barPicture(int w, int h, Rgba8 frame, Rgba8 fill) {
    Image image(w, h);
    // The frame takes the outermost pixel on each side, so a bar needs more than two pixels both
    // ways to show any fill.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, x == 0 || y == 0 || x == w - 1 || y == h - 1 ? frame : fill);
    return image;
}

// The glow laid over the active hero's panel: bright at the rim, clear in the middle.
Image glowPicture(int w, int h) {
    Image image(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Distance to the nearest side. Opacity is 200 at the rim and drops by 25 a pixel: 175
            // at distance 1, 25 at distance 7. It would be 0 at distance 8, so the cut to clear
            // there leaves no visible step and the value never goes negative.
            const int edge = std::min(std::min(x, w - 1 - x), std::min(y, h - 1 - y));
            const int alpha = edge >= 8 ? 0 : 200 - edge * 25;
            image.setPixel(x, y, {255, 240, 170, static_cast<std::uint8_t>(alpha)});
        }
    return image;
}

bool addPictures(DemoPack& pack, DemoDatabase& db) {
    // Ids follow the order of the table, so a row inserted in the middle shifts the ids of the
    // rows after it.
    int id = BattleIds::WINDOW_FIRST;
    for (const SkinRow& row : kSkins) {
        auto& skin = addRecord<Res::Window>(db.resources, id++, row.name);
        skin.path = Common::CatalogDirs::sResourceDir + row.file;
        skin.source = Res::ResourceSource::RES_USER;
        // The same 16 is passed to windowSkin below; the margins and the drawn skin have to change
        // together.
        skin.top = skin.bottom = skin.left = skin.right = 16;
        if (!writePicture(pack, row.file, windowSkin(64, 16, row.frame, row.fill))) return false;
    }
    // The status panel: its frame, the bar's ground and fill (tinted by the battle), the glow.
    return writePicture(pack, "res/battle/battle_status_bg.png",
                        windowSkin(192, 12, {200, 210, 230, 255}, {16, 20, 44, 225})) &&
           writePicture(pack, "res/battle/status_bar_panel.png",
                        barPicture(32, 8, {20, 20, 20, 255}, {60, 60, 70, 255})) &&
           writePicture(pack, "res/battle/status_bar.png",
                        barPicture(32, 8, {255, 255, 255, 255}, {230, 230, 230, 255})) &&
           writePicture(pack, "res/battle/battle_status_bg_effect.png", glowPicture(192, 72));
}

// ---- Skills ----

Rom::Skill::SkillEffect& effectOf(std::unique_ptr<Rom::Skill::SkillEffect>& slot) {
    // Replaces whatever the slot held with a fresh effect. Call it once per slot and set further
    // fields through the slot's pointer, as a second call would drop what was already set.
    slot = std::make_unique<Rom::Skill::SkillEffect>();
    return *slot;
}

// Sets what the skills here share: use in battle, a cost in magic points, a target and an icon
// that differs only in its column. The skill has no effect set until the caller fills an enemy or
// a friend slot.
Rom::Skill& addSkill(DemoDatabase& db, int id, const char* name, const char* description, Target target,
                     int mp, std::uint8_t iconX) {
    auto& skill = addRecord<Rom::Skill>(db.skills, id, name);
    skill.description = description;
    skill.icon = {GameSettings::DEFAULT_ICON_SHEET, iconX, 2};
    skill.option.availableInBattle = true;
    skill.option.consumptionMagicpoint = mp;
    skill.option.target = target;
    return skill;
}

// Damage is written as a negative hitpoint value and healing as a positive one. Effects on foes go
// in the enemy slot and those on the user's own side in the friend slot, so monsters and heroes
// can share a skill.
void addSkills(DemoDatabase& db, Guid burst, Guid hit, Guid poison) {
    // Hits every enemy, so it has no target step.
    auto& wave = addSkill(db, BattleIds::SKILL_FLAME_WAVE, "Flame wave", "Fire washes over every enemy.",
                          Target::ENEMY_ALL, 6, 0);
    // The slot is filled through effectOf first; the lines after it go through the pointer that
    // this call sets.
    effectOf(wave.enemyEffect).hitpoint = -10;
    wave.enemyEffect->attribute = 1;
    wave.enemyEffect->effect = burst;

    auto& lull = addSkill(db, BattleIds::SKILL_LULL, "Lull", "A soft tune that puts one enemy to sleep.",
                          Target::ENEMY_ONE, 4, 1);
    effectOf(lull.enemyEffect).sleep = true;
    lull.enemyEffect->hitRate = 80;

    auto& rally = addSkill(db, BattleIds::SKILL_RALLY, "Rally", "Raises the party's power for a while.",
                           Target::PARTY_ALL, 0, 2);
    effectOf(rally.friendEffect).power = 20;

    auto& mend = addSkill(db, BattleIds::SKILL_MEND, "Mend", "Heals one ally and cures poison.",
                          Target::PARTY_ONE, 3, 3);
    effectOf(mend.friendEffect).hitpoint = 25;
    // In a friend effect this flag cures poison, whereas in the enemy effect of the sting below it
    // inflicts it.
    mend.friendEffect->poison = true;
    // The only skill of this group that is also allowed outside battle.
    mend.option.availableInField = true;

    auto& venom =
        addSkill(db, BattleIds::SKILL_VENOM, "Venom sting", "A sting that poisons.", Target::ENEMY_ONE, 0, 4);
    effectOf(venom.enemyEffect).hitpoint = -4;
    venom.enemyEffect->poison = true;
    venom.enemyEffect->hitRate = 70;
    venom.enemyEffect->effect = poison;

    auto& bolt = addSkill(db, BattleIds::SKILL_HEX_BOLT, "Hex bolt", "A bolt of dark light at one foe.",
                          Target::ENEMY_ONE, 5, 5);
    effectOf(bolt.enemyEffect).hitpoint = -14;
    bolt.enemyEffect->attribute = 6;
    bolt.enemyEffect->effect = burst;

    // The boss's last move: it falls, and everyone on the other side is hurt.
    auto& roar = addSkill(db, BattleIds::SKILL_LAST_ROAR, "Last roar", "Spends all its life in one blast.",
                          Target::ENEMY_ALL, 0, 6);
    // The user's own fall comes from this option; the enemy effect below covers just the harm to
    // the other side.
    roar.option.selfDestruct = true;
    effectOf(roar.enemyEffect).hitpoint = -30;
    roar.enemyEffect->effect = hit;
}

// ---- Battle commands ----

void addCommands(DemoDatabase& db) {
    const Guid sheet = GameSettings::DEFAULT_ICON_SHEET;
    // Commands are stored in the heroes' file, beside the heroes whose lists name them by id.
    auto& charge = addRecord<Rom::BattleCommand>(db.heroes, BattleIds::CMD_CHARGE, "Focus");
    charge.type = Rom::BattleCommand::CommandType::CHARGE;
    charge.icon = {sheet, 7, 0};
    auto& rally = addRecord<Rom::BattleCommand>(db.heroes, BattleIds::CMD_RALLY, "Rally");
    rally.type = Rom::BattleCommand::CommandType::SKILL;
    // A skill command carries the id of its skill. The skill need not be in the hero's own learnt
    // list; Aldo gets this one through the command alone.
    rally.refGuid = demoId(BattleIds::SKILL_RALLY);
    rally.icon = {sheet, 2, 2};
    auto& back = addRecord<Rom::BattleCommand>(db.heroes, BattleIds::CMD_BACK, "Back");
    back.type = Rom::BattleCommand::CommandType::BACK;
    back.icon = {sheet, 1, 0};

    // Aldo fights with every kind but going back; Mira may also go back to the hero before her;
    // Tobin the ferryman does not fight and waits every turn.
    if (auto* aldo = findIn<Rom::Hero>(db.heroes, Ids::HERO)) {
        // Puts the two commands behind the first one, so a list of A, B becomes A, Focus, Rally,
        // B. The list must already hold at least one command, since the position is one past its
        // beginning.
        aldo->battleCommandList.insert(aldo->battleCommandList.begin() + 1,
                                       {demoId(BattleIds::CMD_CHARGE), demoId(BattleIds::CMD_RALLY)});
        // Level 1 makes the skill available from the start.
        aldo->skillLearnLevelsList.emplace_back(demoId(BattleIds::SKILL_FLAME_WAVE), 1);
        aldo->skillLearnLevelsList.emplace_back(demoId(BattleIds::SKILL_LULL), 1);
    }
    if (auto* mira = findIn<Rom::Hero>(db.heroes, Ids::HERO_MIRA)) {
        mira->battleCommandList.push_back(demoId(BattleIds::CMD_BACK));
        mira->skillLearnLevelsList.emplace_back(demoId(BattleIds::SKILL_MEND), 1);
    }
    if (auto* tobin = findIn<Rom::Hero>(db.heroes, Ids::HERO_TOBIN)) tobin->battleCommandList.clear();
}

// ---- Monsters ----

struct Pattern {
    Action action;
    // Zero stands for no skill, and addMonsters then leaves the rule's reference unset.
    int skill = 0; // a BattleIds skill for SKILL
    // A rule that leaves these out holds for turn 1 and the full range of life, 0 to 100 percent.
    int turn = 1, minHP = 0, maxHP = 100;
};

// The rows are filled by position, and the numbers in the middle are all of one type. A value put
// in the wrong place still compiles, so keep the order of the fields and of the rows the same.
struct MonsterRow {
    int id;
    const char* name;
    const char* picture;
    Rgba8 colour;
    int horns;
    std::int32_t hitpoint, magicpoint, attack, magic, defense, speed, money, exp;
    Rom::Monster::AIPattern ai;
    std::vector<Pattern> patterns;
};

// Rules read as action, skill, turn, least and greatest percent of life. Needlewing's escape, with
// 0, 0, 0, 50, has no skill, turn 0 and holds up to 50 percent, while its other rules start at 51.
// Old Tusk is split the same way at 20 and 21. Keep such bounds adjacent, so that in whole
// percents no life value is left without a rule or falls under both sets.
std::vector<MonsterRow> monsterRows() {
    using AI = Rom::Monster::AIPattern;
    return {
        {BattleIds::MONSTER_MOSSBACK,
         "Mossback",
         "mossback",
         {90, 150, 70, 255},
         0,
         24,
         0,
         7,
         0,
         3,
         5,
         6,
         4,
         AI::NORMAL,
         {{Action::ATTACK}}},
        // Quick: it usually acts first, stings, and flies off once it is down to half its life
        // (no rule of its turns holds then, so the rule of turn 0 does).
        {BattleIds::MONSTER_NEEDLEWING,
         "Needlewing",
         "needlewing",
         {200, 160, 40, 255},
         2,
         14,
         0,
         6,
         0,
         1,
         40,
         7,
         5,
         AI::NORMAL,
         {{Action::SKILL, BattleIds::SKILL_VENOM, 1, 51},
          {Action::ATTACK, 0, 2, 51},
          {Action::ESCAPE, 0, 0, 0, 50}}},
        // Clever: it only picks the bolt while it has the magic for it.
        {BattleIds::MONSTER_HEXCALLER,
         "Hexcaller",
         "hexcaller",
         {120, 80, 170, 255},
         1,
         20,
         12,
         4,
         12,
         2,
         8,
         12,
         8,
         AI::CLEVER,
         {{Action::SKILL, BattleIds::SKILL_HEX_BOLT, 1}, {Action::ATTACK, 0, 0}}},
        // Tricky: it mends the most hurt of its side.
        {BattleIds::MONSTER_MENDER,
         "Mender",
         "mender",
         {120, 200, 210, 255},
         0,
         22,
         20,
         5,
         8,
         3,
         6,
         10,
         7,
         AI::TRICKY,
         {{Action::SKILL, BattleIds::SKILL_MEND, 1}, {Action::ATTACK, 0, 2}}},
        {BattleIds::MONSTER_OLD_TUSK,
         "Old Tusk",
         "old_tusk",
         {150, 90, 60, 255},
         3,
         120,
         0,
         14,
         0,
         6,
         7,
         80,
         40,
         AI::NORMAL,
         {{Action::ATTACK, 0, 1, 21},
          {Action::CHARGE, 0, 2, 21},
          {Action::CRITICAL, 0, 3, 21},
          {Action::SKILL, BattleIds::SKILL_LAST_ROAR, 0, 0, 20}}},
        // Already knocked out when the battle starts.
        {BattleIds::MONSTER_HUSK,
         "Husk",
         "husk",
         {110, 110, 110, 255},
         0,
         0,
         0,
         1,
         0,
         0,
         1,
         1,
         1,
         AI::NORMAL,
         {{Action::ATTACK}}},
    };
}

bool addMonsters(DemoPack& pack, DemoDatabase& db, Guid hitEffect) {
    // Counts up once per monster. It names the picture's record first and the monster's graphic
    // after that, and moves on only at the second use, so both get the same id.
    int image = BattleIds::MONSTER_IMAGE_FIRST;
    for (const MonsterRow& row : monsterRows()) {
        const std::string file = std::string("res/monster/") + row.picture + ".png";
        auto& picture = addRecord<Res::Monster>(db.resources, image, row.name);
        picture.path = Common::CatalogDirs::sResourceDir + file;
        picture.source = Res::ResourceSource::RES_USER;
        // The picture is written before the monster's record is made, so a failed write adds no
        // monster that lacks its picture. Old Tusk is drawn at 192 pixels, the others at 128.
        if (!writePicture(
                pack, file,
                monsterPicture(row.id == BattleIds::MONSTER_OLD_TUSK ? 192 : 128, row.colour, row.horns)))
            return false;

        auto& m = addRecord<Rom::Monster>(db.monsters, row.id, row.name);
        m.graphic = demoId(image++);
        m.attackEffect = hitEffect;
        m.hitpoint = row.hitpoint;
        m.magicpoint = row.magicpoint;
        m.attack = row.attack;
        m.magic = row.magic;
        m.defense = row.defense;
        m.speed = row.speed;
        m.money = row.money;
        m.exp = row.exp;
        m.aiPattern = row.ai;
        // Rules are added in the order of the table. The reference taken in each round is not
        // kept, as the next addition may move the list's elements.
        for (const Pattern& p : row.patterns) {
            Rom::Monster::ActionPattern& rule = m.actionList.emplace_back();
            rule.action = p.action;
            // Only rules with a skill get a reference; turning 0 into an id would name a record
            // that is not meant.
            if (p.skill) rule.refByAction = demoId(p.skill);
            rule.turn = p.turn;
            rule.minHPPercent = p.minHP;
            rule.maxHPPercent = p.maxHP;
        }
    }
    return true;
}

// ---- Glossary ----

// What the battle shows: {0} is the fighter's name, {1} the skill's or item's.
const GlossaryRow kBattleGlossary[] = {
    {&Rom::Glossary::battle_target, "Choose a target."},
    {&Rom::Glossary::battle_attacktarget, "Attack whom?"},
    {&Rom::Glossary::battle_wait, "{0} waits."},
    {&Rom::Glossary::battle_sleep, "{0} is fast asleep."},
    {&Rom::Glossary::battle_paralysis, "{0} cannot move!"},
    {&Rom::Glossary::battle_confusion, "{0} is confused!"},
    {&Rom::Glossary::battle_fascination, "{0} is entranced!"},
    {&Rom::Glossary::battle_attack, "{0} attacks!"},
    {&Rom::Glossary::battle_critical, "{0} lands a mighty blow!"},
    {&Rom::Glossary::battle_charge, "{0} gathers strength."},
    {&Rom::Glossary::battle_guard, "{0} stands guard."},
    {&Rom::Glossary::battle_skill, "{0} uses {1}!"},
    {&Rom::Glossary::battle_item, "{0} uses {1}!"},
    {&Rom::Glossary::battle_enemy_escape, "{0} ran away!"},
    {&Rom::Glossary::battle_poison, "{0} is hurt by the poison!"},
    {&Rom::Glossary::battle_escape_failed, "You could not get away!"},
    {&Rom::Glossary::battle_back, "Back"},
    {&Rom::Glossary::battle_cancel, "Cancel"},
    {&Rom::Glossary::battle_miss, "Miss"},
    {&Rom::Glossary::battle_recover_sleep, "{0} woke up."},
    {&Rom::Glossary::battle_recover_paralysis, "{0} can move again."},
    {&Rom::Glossary::battle_recover_poison, "The poison left {0}."},
    {&Rom::Glossary::battle_recover_confusion, "{0} came to their senses."},
    {&Rom::Glossary::battle_recover_fascination, "{0} shook off the spell."},
    {&Rom::Glossary::battle_recover_dead, "{0} got back up!"},
    {&Rom::Glossary::battle_get_item, "Found {0}."},
    {&Rom::Glossary::battle_result, "Results"},
    {&Rom::Glossary::battle_result_continue, "Next"},
    {&Rom::Glossary::battle_lv, "Lv"},
    {&Rom::Glossary::battle_exp, "Exp"},
};

void addGlossary(DemoDatabase& db) {
    auto* settings = findIn<GameSettings>(db.settings, Ids::SETTINGS);
    if (!settings) return;
    // Each row points to a field of the glossary, so a new text needs only a new row. These texts
    // replace what was there, unlike the two below, which are set only when empty.
    for (const GlossaryRow& row : kBattleGlossary)
        settings->glossary.*row.field = row.text;
    // The empty skill and item lists; the menus may have named them already.
    if (settings->glossary.noSkill.empty()) settings->glossary.noSkill = "No skills";
    if (settings->glossary.noItem.empty()) settings->glossary.noItem = "No items";
}

} // namespace

// Pictures come before monsters, and if they fail the monsters are not added. The records made up
// to then stay in the database, so after false the caller should not write it.
bool buildBattleContent(DemoPack& pack, DemoDatabase& db) {
    addSkills(db, demoId(Ids::EFFECT_BURST), demoId(Ids::EFFECT_HIT), demoId(Ids::EFFECT_POISON));
    addCommands(db);
    addGlossary(db);
    return addPictures(pack, db) && addMonsters(pack, db, demoId(Ids::EFFECT_HIT));
}

} // namespace Morva::Demo
