#pragma once
// Fighters made in the test: heroes and monsters with plain values, a manager that owns them and
// replays scripted draws.
#include "battle/BattleSequenceManager.h"

#include <memory>
#include <string>
#include <vector>

namespace Morva::Test {

using namespace Morva::Engine;
using SA = Common::GameData::Hero::StatusAilments;

struct FighterValues {
    std::string name = "F";
    int hp = 100;
    int attack = 0; // AttackBase
    int defense = 0;
    int speed = 10;
    int dexterity = 100;
    int evasion = 0;
    int mp = 0;
};

inline void fill(BattleCharacterBase& c, const FighterValues& s) {
    c.Name = s.name;
    c.HitPoint = c.MaxHitPointBase = s.hp;
    c.MagicPoint = c.MaxMagicPointBase = s.mp;
    c.AttackBase = s.attack;
    c.DefenseBase = s.defense;
    c.SpeedBase = s.speed;
    c.DexterityBase = s.dexterity;
    c.EvationBase = s.evasion;
}

inline std::unique_ptr<BattlePlayerData> hero(const FighterValues& s) {
    auto h = std::make_unique<BattlePlayerData>();
    fill(*h, s);
    return h;
}

inline std::unique_ptr<BattleEnemyData> monster(const FighterValues& s) {
    auto m = std::make_unique<BattleEnemyData>();
    fill(*m, s);
    return m;
}

// Plain pointers to the fighters, in order, as the viewer's lists take them.
template <class T> std::vector<T*> pointersOf(const std::vector<std::unique_ptr<T>>& owned) {
    std::vector<T*> out;
    for (const auto& f : owned)
        out.push_back(f.get());
    return out;
}

// A manager with the given fighters and a scripted source of draws (random()).
struct Battle {
    explicit Battle(std::vector<FighterValues> heroes, std::vector<FighterValues> monsters,
                    Common::Catalog* catalog = nullptr, Common::GameData::Party* party = nullptr)
        : manager(catalog, party) {
        std::vector<std::unique_ptr<BattlePlayerData>> hs;
        for (const auto& s : heroes)
            hs.push_back(hero(s));
        std::vector<std::unique_ptr<BattleEnemyData>> ms;
        for (const auto& s : monsters)
            ms.push_back(monster(s));
        manager.setCombatants(std::move(hs), std::move(ms));
        auto scripted = std::make_unique<ScriptedBattleRandom>();
        rnd = scripted.get();
        manager.battleRandom = std::move(scripted);
    }
    BattlePlayerData& h(int i) { return *manager.playerData[static_cast<std::size_t>(i)]; }
    BattleEnemyData& m(int i) { return *manager.enemyMonsterData[static_cast<std::size_t>(i)]; }

    BattleSequenceManager manager;
    ScriptedBattleRandom* rnd;
    BattleSequenceManager::DamageTexts texts;
};

} // namespace Morva::Test
