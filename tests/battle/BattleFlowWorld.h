/*
 * Builds a whole battle in memory and drives it frame by frame. The constructor turns two lists of
 * plain values into catalog records, a party and a manager, start() hands these to the manager,
 * and step() or the runUntil family then advance it. Heroes choose through the chooser, which
 * step() calls just before the manager's update. The manager holds plain pointers to the host,
 * viewer and result screen beside it, so tests read what happened from those objects.
 */
#pragma once
// A small battle database and a manager that runs whole battles headless: game settings with
// the battle's texts, battle commands, heroes in a party, monsters with action patterns, a host
// that counts the sounds and presses decide when told, and a result screen that notes its start.
#include "battle/BattleSequenceManager.h"
#include "battle/HeadlessBattleViewer.h"
#include "data/Catalog.h"
#include "data/GameSettings.h"
#include "data/gamedata/Party.h"
#include "data/rom/BattleCommand.h"
#include "data/rom/Hero.h"
#include "data/rom/Item.h"
#include "data/rom/Monster.h"
#include "host/FrameStep.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Morva::Test {

using namespace Morva::Engine;
using Manager = BattleSequenceManager;
using State = Manager::BattleState;
using Result = Manager::BattleResultState;
using Ailment = Common::GameData::Hero::StatusAilments;
using Common::Rom::BattleCommand;
using Common::Rom::Monster;

// Sound counts need no setup: indexing the map creates a missing entry at 0, so the first play of
// a sound makes it 1.
struct CountingHost : BattleHost {
    void playSystemSound(SystemSound sound) override { sounds[sound] += 1; }
    bool isDecideTriggered() override { return decide; }
    bool isBattle2D() override { return true; }
    bool debugHpAndMpMax() override { return false; }
    bool debugStatusMax() override { return false; }
    GameOverType gameOverType() override { return gameOver; }

    std::map<SystemSound, int> sounds;
    bool decide = false;
    GameOverType gameOver = GameOverType::DEFAULT;
};

struct NotingResultScreen : BattleResultHooks {
    void SetResultData(const std::vector<BattlePlayerData*>&, int e, int m,
                       const std::vector<Common::Rom::Item*>& i) override {
        exp = e;
        money = m;
        items = i.size();
    }
    void Start() override { starts += 1; }
    // The -1 values tell a result screen that got no data from a battle that paid 0, and starts is
    // a count so that a second start shows too.
    int starts = 0, exp = -1, money = -1;
    std::size_t items = 0;
};

struct FlowWorld {
    struct HeroValues {
        std::string name;
        int hp = 50, power = 10, speed = 10;
        // False leaves the hero's record with an empty command list; true gives it the fight
        // command and the item menu, in that order.
        bool commands = true;
        Ailment status = Ailment::NONE;
    };
    struct MonsterValues {
        std::string name;
        int hp = 30, attack = 10, speed = 5;
        Monster::ActionType action = Monster::ActionType::ATTACK;
        int money = 0, exp = 0;
    };

    // The catalog stands above the party because members are initialised in order and the party is
    // built from it.
    Common::Catalog catalog;
    Common::Rom::GameSettings* settings;
    BattleCommand* attack;
    BattleCommand* itemMenu;
    Common::GameData::Party party{catalog};
    // Holds one id per monster in the order given; start() passes these ids, not the records.
    std::vector<Common::Guid> monsterGuids;
    std::unique_ptr<Manager> manager;
    CountingHost host;
    HeadlessBattleViewer viewer;
    NotingResultScreen result;
    // A borrowed pointer: the generator itself is moved into the manager, so this is valid only
    // while the manager keeps it.
    ScriptedBattleRandom* rnd = nullptr;
    int frames = 0;
    // Called while a hero's command window waits; it sets the hero's choice.
    std::function<void(BattlePlayerData&)> chooser;

    // The raw pointer is taken before the move, since the unique_ptr is empty afterwards; callers
    // go on using the record through it.
    template <class T> T* add(std::unique_ptr<T> record) {
        T* raw = record.get();
        catalog.addItem(std::move(record), Common::Catalog::ALWAYS);
        return raw;
    }

    FlowWorld(std::vector<HeroValues> heroes, std::vector<MonsterValues> monsters) {
        settings = catalog.getGameSettings();
        auto& g = settings->glossary;
        g.battle_wait = "{0} waits";
        g.battle_attack = "{0} attacks";
        g.battle_item = "{0} uses {1}";
        g.battle_sleep = "{0} is asleep";
        g.battle_poison = "{0} is poisoned";
        g.battle_escape = "The party got away";
        g.battle_escape_command = "Run";
        g.battle_escape_failed = "No way out";
        g.battle_back = "Back";
        g.battle_enemy_escape = "{0} flees";
        // Both commands are made before the heroes, because each hero's record stores their ids.
        attack = command("Fight", BattleCommand::CommandType::ATTACK);
        itemMenu = command("Items", BattleCommand::CommandType::ITEMMENU);
        for (const HeroValues& v : heroes) {
            auto rom = std::make_unique<Common::Rom::Hero>();
            rom->name = v.name;
            if (v.commands) rom->battleCommandList = {attack->guId, itemMenu->guId};
            Common::GameData::Hero* h = party.AddMember(add(std::move(rom)));
            // The maximum is assigned first and copied to the current value, so a hero given 50
            // starts at 50 of 50.
            h->hitpoint = h->maxHitpoint = v.hp;
            h->power = v.power;
            h->speed = v.speed;
            h->statusAilments = v.status;
        }
        for (const MonsterValues& v : monsters) {
            auto m = std::make_unique<Monster>();
            m->name = v.name;
            m->hitpoint = v.hp;
            m->attack = v.attack;
            m->speed = v.speed;
            m->dexterity = 100;
            m->money = v.money;
            m->exp = v.exp;
            m->actionList.resize(1);
            // One pattern spans 0 to 100 percent of health, so a monster stays within its range
            // however much damage it takes.
            m->actionList[0].turn = 0;
            m->actionList[0].minHPPercent = 0;
            m->actionList[0].maxHPPercent = 100;
            m->actionList[0].action = v.action;
            monsterGuids.push_back(add(std::move(m))->guId);
        }
        manager = std::make_unique<Manager>(&catalog, &party);
        manager->host = &host;
        manager->viewer = &viewer;
        manager->resultViewer = &result;
        auto scripted = std::make_unique<ScriptedBattleRandom>();
        rnd = scripted.get();
        manager->battleRandom = std::move(scripted);
        // A fixed step of a sixtieth of a second makes timed parts advance alike on each run,
        // however fast the machine is.
        FrameStep::setElapsed(1.0f / 60.0f);
    }

    BattleCommand* command(const std::string& name, BattleCommand::CommandType type) {
        auto c = std::make_unique<BattleCommand>();
        c->name = name;
        c->type = type;
        return add(std::move(c));
    }

    Common::Rom::Item* potion(int count) {
        auto item = std::make_unique<Common::Rom::Item>();
        item->name = "Potion";
        item->type = Common::Rom::ItemType::EXPENDABLE;
        item->expendable = std::make_unique<Common::Rom::Item::Expendable>();
        item->expendable->hitpoint = 10;
        Common::Rom::Item* raw = add(std::move(item));
        party.AddItem(raw->guId, count);
        return raw;
    }

    void start(bool escape = true, bool gameover = true) {
        manager->BattleStart(&party, monsterGuids, nullptr, escape, gameover, nullptr);
    }

    BattlePlayerData& hero(int i) { return *manager->playerData[static_cast<std::size_t>(i)]; }

    // One frame; the chooser answers an open command window first.
    void step() {
        // The choice is closed with CommandEnd before Update, so the manager sees a finished
        // choice in the same frame. Without a chooser the window is left as it is.
        if (manager->GetBattleState() == State::SelectPlayerBattleCommand &&
            manager->battleCommandState == Manager::SelectBattleCommandState::CommandSelect && chooser) {
            chooser(*manager->commandSelectPlayer);
            manager->battleCommandState = Manager::SelectBattleCommandState::CommandEnd;
        }
        manager->Update();
        frames += 1;
    }
    // Frames until the predicate holds (at most the limit); false when it never did.
    bool runUntil(const std::function<bool()>& done, int limit = 5000) {
        // The test comes before each step, so a condition that already holds costs no frame. With
        // a limit of 3 there are at most 3 steps and 4 tests, the last after the final step.
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            step();
        }
        return done();
    }
    bool runUntilState(State s, int limit = 5000) {
        // The state is read between updates, so one that is entered and left inside a single
        // Update goes unnoticed.
        return runUntil([&] { return manager->GetBattleState() == s; }, limit);
    }
    bool runToEnd(int limit = 20000) {
        // A decided result alone is not enough: the run goes on until the effect still playing has
        // finished too.
        return runUntil(
            [&] { return manager->BattleResult != Result::NonFinish && !manager->IsPlayingBattleEffect; },
            limit);
    }
    // Whole messages are compared, so the text must be given with its names already filled in.
    int count(const std::string& message) const {
        return static_cast<int>(std::count(viewer.messages.begin(), viewer.messages.end(), message));
    }
};

// Every hero attacks the first living monster.
inline void attackFirst(Manager& m, BattlePlayerData& hero) {
    hero.selectedBattleCommandType = BattleCommandType::Attack;
    m.commandTargetSelector->Clear();
    // With hit points 0, 30, 30 the second monster is taken. If none is alive the selector stays
    // empty, as it was cleared above, while the hero keeps the attack command.
    for (BattleEnemyData* e : m.enemyMonsterData)
        if (e->HitPoint > 0) {
            m.commandTargetSelector->AddBattleCharacter(e);
            m.commandTargetSelector->SetSelect(e);
            return;
        }
}

} // namespace Morva::Test
