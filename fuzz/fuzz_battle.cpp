// Starts a battle from arbitrary bytes and plays it with arbitrary keys for a bounded number of
// frames: heroes with any HP, ailments, skills and battle commands (GUIDs that name nothing
// among them), monsters with any values, action patterns, skills and drops, a monster list that
// may hold GUIDs of other records or of nothing and more monsters than a screen has places for,
// any manual places, either battle type, escape and game over on or off, and an inventory of
// items whose skills may be missing. The command menu runs on the plain viewer.
#include "battle/BattleSimulator.h"
#include "data/Catalog.h"
#include "data/GameSettings.h"
#include "data/gamedata/Party.h"
#include "data/rom/BattleCommand.h"
#include "data/rom/Hero.h"
#include "data/rom/Item.h"
#include "data/rom/Monster.h"
#include "data/rom/Skill.h"
#include "platform/Log.h"

#include "FuzzRecords.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace {

using namespace Morva;
using Fuzz::small;
using Fuzz::add;
using Common::Guid;
namespace Rom = Common::Rom;
using Engine::BattleSimulator;
using Engine::Input;

// Serves as both the simulator's frame limit and the cap on the key list, so a battle that nobody
// can win still ends and no key is stored for a frame that cannot be reached.
constexpr int kMaxFrames = 2500;

// A GUID among the given records, or one that names nothing.
Guid pick(FuzzedDataProvider& in, const std::vector<Guid>& among) {
    // The upper bound is the size itself, one past the last index. With three records, 0 to 2
    // choose one and 3 gives the fresh GUID; an empty list leaves only 0, which gives the fresh
    // GUID as well.
    const int i = small(in, 0, static_cast<int>(among.size()));
    return i < static_cast<int>(among.size()) ? among[static_cast<std::size_t>(i)] : Guid::NewGuid();
}

// Null when the first bool is false, so a skill can have an effect on friends, on enemies, on both
// or on neither.
std::unique_ptr<Rom::Skill::SkillEffect> effect(FuzzedDataProvider& in) {
    if (!in.ConsumeBool()) return nullptr;
    auto e = std::make_unique<Rom::Skill::SkillEffect>();
    e->hitpoint = small(in, -200, 200);
    e->hitpointPercent = small(in, -150, 150);
    e->magicpoint = small(in, -50, 50);
    e->hitpoint_powerParcent = small(in, 0, 300);
    e->power = small(in, -50, 50);
    e->speed = small(in, -50, 50);
    e->poison = in.ConsumeBool();
    e->sleep = in.ConsumeBool();
    e->paralysis = in.ConsumeBool();
    e->confusion = in.ConsumeBool();
    e->fascination = in.ConsumeBool();
    e->down = in.ConsumeBool();
    e->attribute = small(in, -1, 14);
    e->hitRate = small(in, 0, 120);
    return e;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Platform::Log::setEnabled(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Draws take bytes in program order, so adding, removing or moving one changes what saved
    // inputs mean. Once the bytes run out, a range gives its lower bound and a bool gives false:
    // empty input builds the nine commands with power -100, but no skills, items, monsters or
    // heroes.
    FuzzedDataProvider in(data, size);
    // Made anew for each input and declared before the party, which refers to it, so that it is
    // destroyed after the party.
    Common::Catalog catalog;
    Rom::GameSettings* settings = catalog.getGameSettings();
    settings->glossary.battle_attack = "{0} attacks";
    settings->glossary.battle_skill = "{0} uses {1} {2}";
    settings->glossary.battle_item = "{1}";

    std::vector<Guid> skills;
    for (int i = small(in, 0, 3); i > 0; --i) {
        auto s = std::make_unique<Rom::Skill>();
        s->name = "skill";
        s->option.target = static_cast<Rom::TargetType>(small(in, -1, 14));
        s->option.consumptionHitpoint = small(in, 0, 30);
        s->option.consumptionMagicpoint = small(in, 0, 30);
        s->option.drain = in.ConsumeBool();
        s->option.selfDestruct = in.ConsumeBool();
        s->friendEffect = effect(in);
        s->enemyEffect = effect(in);
        // The catalog takes ownership of the record; only its GUID is kept here, for later picks.
        skills.push_back(add(catalog, std::move(s))->guId);
    }
    std::vector<Guid> commands;
    // One command for each type value from 0 to 8, whatever the input. The skill reference is
    // drawn for all of them, not just for types that would use one.
    for (int t = 0; t <= 8; ++t) {
        auto c = std::make_unique<Rom::BattleCommand>();
        c->name = "command";
        c->type = static_cast<Rom::BattleCommand::CommandType>(t);
        c->power = small(in, -100, 200);
        c->refGuid = pick(in, skills);
        commands.push_back(add(catalog, std::move(c))->guId);
    }
    std::vector<Guid> items;
    for (int i = small(in, 0, 3); i > 0; --i) {
        auto item = std::make_unique<Rom::Item>();
        item->name = "item";
        item->type = static_cast<Rom::ItemType>(small(in, 0, 8));
        // Drawn apart from the type and from the skill part below, so an item can carry either
        // part, both or neither, whether or not its type fits.
        if (in.ConsumeBool()) {
            item->expendable = std::make_unique<Rom::Item::Expendable>();
            item->expendable->hitpoint = small(in, -50, 500);
            item->expendable->recoveryDown = in.ConsumeBool();
            item->expendable->recoveryPoison = in.ConsumeBool();
        }
        if (in.ConsumeBool()) {
            item->expendableWithSkill = std::make_unique<Rom::Item::ExpendableWithSkill>();
            item->expendableWithSkill->skill = pick(in, skills);
        }
        items.push_back(add(catalog, std::move(item))->guId);
    }
    std::vector<Guid> monsters;
    for (int i = small(in, 0, 4); i > 0; --i) {
        auto m = std::make_unique<Rom::Monster>();
        m->name = "monster";
        // The range reaches below 1, so a monster can enter the battle with zero or negative HP.
        m->hitpoint = small(in, -5, 120);
        m->magicpoint = small(in, 0, 40);
        m->attack = small(in, 0, 200);
        m->defense = small(in, 0, 100);
        m->speed = small(in, 0, 60);
        m->dexterity = small(in, 0, 120);
        m->evasion = small(in, 0, 120);
        m->poisonDamegePercent = small(in, -5, 120);
        m->money = small(in, 0, 100);
        m->exp = small(in, 0, 100);
        m->dropItemA = pick(in, items);
        m->dropItemAPercent = small(in, 0, 100);
        m->aiPattern = static_cast<Rom::Monster::AIPattern>(small(in, 0, 3));
        for (int p = small(in, 0, 3); p > 0; --p) {
            Rom::Monster::ActionPattern a;
            a.turn = small(in, 0, 3);
            // The two bounds are drawn separately and may be reversed, such as a minimum of 80
            // with a maximum of 20.
            a.minHPPercent = small(in, 0, 100);
            a.maxHPPercent = small(in, 0, 100);
            a.action = static_cast<Rom::Monster::ActionType>(small(in, 0, 7));
            a.refByAction = pick(in, skills);
            a.option = small(in, -100, 200);
            m->actionList.push_back(a);
        }
        monsters.push_back(add(catalog, std::move(m))->guId);
    }

    Common::GameData::Party party(catalog);
    for (int i = small(in, 0, 4); i > 0; --i) {
        auto rom = std::make_unique<Rom::Hero>();
        rom->name = "hero";
        rom->poisonDamegePercent = small(in, -5, 120);
        for (int c = small(in, 0, 5); c > 0; --c)
            rom->battleCommandList.push_back(pick(in, commands));
        // The command list has to be filled before this line, since the move leaves rom empty. The
        // party gets a pointer to the record the catalog now owns.
        Common::GameData::Hero* hero = party.AddMember(add(catalog, std::move(rom)));
        // A refused hero skips the draws below, so the next hero reads the bytes these values
        // would have taken.
        if (!hero) continue;
        hero->maxHitpoint = small(in, 0, 200);
        // Not clamped to the maximum drawn above: a hero may have 220 HP of a maximum of 0, or
        // start below zero.
        hero->hitpoint = small(in, -5, 220);
        hero->maxMagicpoint = small(in, 0, 50);
        hero->magicpoint = small(in, 0, 60);
        hero->power = small(in, 0, 120);
        hero->speed = small(in, 0, 60);
        // 0 to 63 covers every combination of the six lowest bits.
        hero->statusAilments = static_cast<Common::GameData::Hero::StatusAilments>(small(in, 0, 63));
        // Without the empty test the index range would be 0 to -1, and the provider aborts when
        // the lower bound is above the upper one. The same skill may be drawn twice.
        for (int s = small(in, 0, 3); s > 0 && !skills.empty(); --s)
            hero->skills.push_back(catalog.getItemFromGuid<Rom::Skill>(
                skills[static_cast<std::size_t>(small(in, 0, static_cast<int>(skills.size()) - 1))]));
    }
    for (const Guid& item : items)
        party.AddItem(item, small(in, 0, 3));

    std::vector<Guid> encounter;
    // Monsters come first, then skills: with two monsters and one skill, 0 and 1 pick a monster, 2
    // the skill and 3 a GUID of nothing.
    std::vector<Guid> anyRecord = monsters;
    anyRecord.insert(anyRecord.end(), skills.begin(), skills.end());
    for (int i = small(in, 0, 12); i > 0; --i)
        encounter.push_back(pick(in, anyRecord));

    BattleSimulator::Options options;
    options.seed = in.ConsumeIntegral<std::uint32_t>();
    options.escapeAvailable = in.ConsumeBool();
    options.gameoverOnLose = in.ConsumeBool();
    options.battle2D = in.ConsumeBool();
    options.party = &party;
    options.maxFrames = kMaxFrames;
    if (in.ConsumeBool()) {
        // An engaged but empty list is a different case from no layout. The number of places is
        // drawn without regard to the encounter, so there may be too few or too many.
        options.layout.emplace();
        for (int i = small(in, 0, 12); i > 0; --i)
            options.layout->push_back({small(in, -40, 40), small(in, -40, 40)});
    }
    // Any key mix; the reached frames run the battle's states on, the rest without keys.
    while (in.remaining_bytes() > 0 && static_cast<int>(options.frameKeys.size()) < kMaxFrames)
        options.frameKeys.push_back(static_cast<Input::KeyStates>(in.ConsumeIntegral<std::uint8_t>() & 0x3f));

    // The key loop above takes all the bytes left, up to its cap, so any new draw belongs before
    // it; after it, a draw would mostly see spent input and return its lower bound.
    options.monsterGuids = encounter;
    // The result is ignored, as any outcome of the battle is acceptable; an input fails only by a
    // crash, a sanitizer report or a timeout.
    BattleSimulator::run(catalog, options);
    return 0;
}
