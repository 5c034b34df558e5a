// A whole battle of two heroes against two monsters, played by the rules alone with a seeded
// generator: it reaches an outcome, and the same seed repeats every action and every number.
#include "BattleTestSupport.h"

#include "data/Catalog.h"
#include "data/rom/Monster.h"
#include "data/rom/Skill.h"

#include <gtest/gtest.h>

#include <sstream>

namespace Morva::Test {
namespace {

using Common::Rom::Monster;
using Common::Rom::Skill;
using Common::Rom::TargetType;

// Two runs are compared by result and log. turns is the loop's own counter and reaches the
// comparison only as the stamp on each log line.
struct Outcome {
    std::string result; // "win", "lose" or "unfinished"
    int turns = 0;
    std::vector<std::string> log;
};

// An empty side counts as having no one alive, since any_of is false on an empty range.
bool anyAlive(const std::vector<BattleCharacterBase*>& side) {
    return std::any_of(side.begin(), side.end(), [](auto* c) { return c->HitPoint > 0; });
}

// Builds the catalog, the monsters' records and the manager afresh for each call, so the seed is
// the only thing that differs between runs. The records are declared before the manager because
// the combatants point at them: locals are destroyed in reverse order, so they outlive it.
Outcome play(std::uint64_t seed) {
    Common::Catalog catalog;
    auto fire = std::make_unique<Skill>();
    fire->name = "Fire";
    fire->option.target = TargetType::ENEMY_ONE;
    fire->option.consumptionMagicpoint = 4;
    fire->enemyEffect = std::make_unique<Skill::SkillEffect>();
    fire->enemyEffect->hitpoint_magicParcent = 150;
    fire->enemyEffect->sleep = true;
    fire->enemyEffect->hitRate = 90;
    // Taken before the move below, which leaves fire without the skill; the turn loop hands this
    // pointer to Bran.
    Skill* fireSkill = fire.get();
    catalog.addItem(std::move(fire), Common::Catalog::NEVER);

    Monster slime;
    slime.name = "Slime";
    slime.aiPattern = Monster::AIPattern::NORMAL;
    slime.actionList.push_back({});
    slime.actionList.back().turn = 0;
    Monster bat;
    bat.name = "Bat";
    bat.aiPattern = Monster::AIPattern::TRICKY;
    bat.actionList.resize(2);
    bat.actionList[0].turn = 1;
    bat.actionList[1].turn = 2;
    bat.actionList[1].action = Monster::ActionType::CHARGE;

    BattleSequenceManager manager(&catalog);
    // Set before the first turn, so that the battle's draws come from the seed.
    manager.battleRandom = std::make_unique<SeededBattleRandom>(seed);
    std::vector<std::unique_ptr<BattlePlayerData>> heroes;
    heroes.push_back(hero(
        {.name = "Aria", .hp = 60, .attack = 30, .defense = 8, .speed = 12, .dexterity = 90, .evasion = 5}));
    heroes.push_back(hero({.name = "Bran",
                           .hp = 45,
                           .attack = 18,
                           .defense = 5,
                           .speed = 9,
                           .dexterity = 95,
                           .evasion = 10,
                           .mp = 20}));
    heroes[0]->Critical = 10;
    heroes[0]->AttackAttribute = AttackAttributeType::Poison;
    heroes[0]->ElementAttack = 40;
    heroes[0]->PoisonDamegePercent = 10;
    heroes[1]->MagicBase = 20;
    std::vector<std::unique_ptr<BattleEnemyData>> monsters;
    monsters.push_back(monster(
        {.name = "Slime", .hp = 70, .attack = 28, .defense = 6, .speed = 10, .dexterity = 90, .evasion = 5}));
    monsters.push_back(monster(
        {.name = "Bat", .hp = 50, .attack = 34, .defense = 4, .speed = 20, .dexterity = 85, .evasion = 25}));
    monsters[0]->monster = &slime;
    monsters[0]->PoisonDamegePercent = 10;
    monsters[1]->monster = &bat;
    // The two vectors are given away here. From now on the combatants are reached through the
    // manager's lists, so the settings above must come before this call.
    manager.setCombatants(std::move(heroes), std::move(monsters));
    // Copied into vectors of base pointers because a vector of derived pointers does not convert
    // to the type anyAlive takes.
    std::vector<BattleCharacterBase*> heroSide(manager.playerData.begin(), manager.playerData.end());
    std::vector<BattleCharacterBase*> monsterSide(manager.enemyMonsterData.begin(),
                                                  manager.enemyMonsterData.end());

    Outcome out;
    // Captures by reference, so a line carries the turn in which it is noted: "T1 " in the first
    // turn, "T2 " in the next.
    auto note = [&](const std::string& line) {
        out.log.push_back("T" + std::to_string(out.turns) + " " + line);
    };
    // Runs after each action and again after poison, so that a character who has just fallen loses
    // the command chosen earlier in the turn. For a monster the assignment replaces its whole
    // Status, dropping other ailments.
    auto downCheck = [&] {
        for (BattlePlayerData* h : manager.playerData)
            if (h->HitPoint <= 0) {
                h->selectedBattleCommandType = BattleCommandType::Nothing_Down;
                h->SetStatusAilment(SA::DOWN);
            }
        for (BattleEnemyData* m : manager.enemyMonsterData)
            if (m->HitPoint <= 0) {
                m->Status = SA::DOWN;
                m->selectedBattleCommandType = BattleCommandType::Nothing_Down;
            }
    };
    // The heroes are tested first, so a battle in which both sides have fallen counts as "lose".
    // The result stays empty while each side has someone standing.
    auto finished = [&] {
        if (!anyAlive(heroSide))
            out.result = "lose";
        else if (!anyAlive(monsterSide))
            out.result = "win";
        return !out.result.empty();
    };

    // The limit keeps a battle that never ends from hanging the test; after turn 100 it falls
    // through to "unfinished", which the test rejects.
    for (out.turns = 1; out.turns <= 100; ++out.turns) {
        // Emptied first, so that the loop below logs this turn's recoveries and not those of
        // earlier turns.
        manager.recoveryStatusInfo.clear();
        manager.recoverTurnStartAilments();
        for (const RecoveryStatusInfo& r : manager.recoveryStatusInfo)
            note(r.character->Name + " recovers " + std::to_string(static_cast<int>(r.status)));
        manager.decayTurnStartEnhancements();
        for (BattlePlayerData* h : manager.playerData) {
            h->selectedBattleCommandType = BattleCommandType::Nothing;
            // A hero with a forced command keeps what this call set and skips the aiming below.
            if (manager.setForcedPlayerCommand(*h)) continue;
            // Bran casts while he has the MP; both aim at the weakest living monster.
            BattleCharacterBase* aim = nullptr;
            // The strict comparison keeps the earlier monster on a tie. With Slime at 70 and Bat
            // at 50 the aim goes to Bat. One is still alive here, because finished() ends the
            // battle otherwise.
            for (BattleCharacterBase* m : monsterSide)
                if (m->HitPoint > 0 && (!aim || m->HitPoint < aim->HitPoint)) aim = m;
            manager.commandTargetSelector->Clear();
            manager.commandTargetSelector->AddBattleCharacter(aim);
            manager.commandTargetSelector->SetSelect(aim);
            // The 4 matches the cost given to Fire above, so change both together. Bran's 20 MP
            // pays for five casts, then he attacks.
            const bool cast = h->Name == "Bran" && h->MagicPoint >= 4;
            h->selectedBattleCommandType = cast ? BattleCommandType::Skill : BattleCommandType::Attack;
            h->selectedSkill = cast ? fireSkill : nullptr;
            // Comes last because the command, the skill and the selected target must already be
            // this hero's own.
            h->targetCharacter = manager.GetTargetCharacters(*h);
        }
        manager.selectEnemyCommands();
        manager.buildTurnOrder();
        // Walks a copy, so a change to the manager's list during an action cannot invalidate the
        // loop.
        for (BattleCharacterBase* f : std::vector<BattleCharacterBase*>(manager.battleEntryCharacters)) {
            // A skipped or forced character does not act here, but the down check and the poison
            // below still run for it.
            if (f->selectedBattleCommandType != BattleCommandType::Skip &&
                !manager.setForcedCommandAtTurn(*f)) {
                // An earlier action this turn may have felled the chosen target, so targets are
                // checked just before acting.
                manager.CheckAndDoReTarget(*f);
                BattleSequenceManager::DamageTexts texts;
                manager.executeBattleCommand(*f, texts);
                std::ostringstream line;
                line << f->Name << " " << static_cast<int>(f->selectedBattleCommandType);
                for (const auto& t : texts)
                    line << " " << t.targetCharacter->Name << ":" << static_cast<int>(t.type) << ":"
                         << t.text;
                note(line.str());
            }
            downCheck();
            // Ends the battle in mid-turn, so those later in the order do not act.
            if (finished()) return out;
            BattleSequenceManager::DamageTexts poison;
            // Zero damage leaves no line in the log. Poison can fell the last of a side, hence the
            // second check after it.
            if (const int d = manager.processPoison(*f, poison))
                note(f->Name + " poison " + std::to_string(d));
            downCheck();
            if (finished()) return out;
        }
    }
    out.result = "unfinished";
    return out;
}

TEST(BattleSimulation, ASeededBattleReachesAnOutcomeAndRepeats) {
    for (std::uint64_t seed : {1u, 7u, 2024u}) {
        const Outcome first = play(seed);
        EXPECT_TRUE(first.result == "win" || first.result == "lose")
            << "seed " << seed << ": " << first.result;
        // Guards against a battle that ends almost at once, whose logs would agree while proving
        // little.
        EXPECT_GT(first.log.size(), 4u);
        const Outcome again = play(seed);
        EXPECT_EQ(again.result, first.result);
        // The lines hold the command numbers and damage texts, so a single differing roll shows
        // even when the winner is the same.
        EXPECT_EQ(again.log, first.log) << "seed " << seed;
    }
}

} // namespace
} // namespace Morva::Test
