// Loads a generated database of about 50 MB shaped like a real game's: first the game's own
// records (the settings with their glossary, heroes, items of every type, skills, monsters with
// their action rules, battle commands, effects with key frames, and the resource records of the
// packaged files, a few percent of the bytes), then its map files: events with two or three
// pages, each page's script of many commands (texts, references, numbers, nested blocks) after
// its event, and some IgnoreItems. Reports MB/s and records/s of a warm load, of a load of a game
// folder's database file, read or mapped, into a heap that has given its pages back (as in a
// fresh process), and of freeing the records, and the peak heap and allocation count of a load.
//
// With --single-load[=EVENTS] it runs no benchmark: it makes a smaller database (500 events by
// default, the game's records scaled alike) and loads it once, with the instruction count of a
// profiler running under valgrind --tool=callgrind --instr-atstart=no switched on for that load
// only.
#include "data/BinaryReader.h"
#include "data/BinaryWriter.h"
#include "data/Catalog.h"
#include "data/FileUtil.h"
#include "data/GameSettings.h"
#include "data/IgnoreItem.h"
#include "data/RomItem.h"
#include "data/Util.h"
#include "data/resource/BattleBackground.h"
#include "data/resource/Bgm.h"
#include "data/resource/Bgs.h"
#include "data/resource/Character.h"
#include "data/resource/EffectSource.h"
#include "data/resource/Face.h"
#include "data/resource/Icon.h"
#include "data/resource/Item.h"
#include "data/resource/MapBackground.h"
#include "data/resource/MapChip.h"
#include "data/resource/MapObject.h"
#include "data/resource/Monster.h"
#include "data/resource/Se.h"
#include "data/resource/Sprite.h"
#include "data/resource/Window.h"
#include "data/rom/BattleCommand.h"
#include "data/rom/Effect.h"
#include "data/rom/Event.h"
#include "data/rom/Hero.h"
#include "data/rom/Item.h"
#include "data/rom/Map.h"
#include "data/rom/Monster.h"
#include "data/rom/Script.h"
#include "data/rom/Skill.h"
#include "platform/AssetStore.h"
#include "platform/Log.h"

#include <benchmark/benchmark.h>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define MORVA_CALLGRIND 1
#endif

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <memory>
#include <new>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

// ---- Heap accounting: live bytes and their peak ----

namespace {
// Counting costs time, so only the one pass that measures memory counts.
std::atomic<bool> gCounting{false};
std::atomic<std::size_t> gLive{0};
std::atomic<std::size_t> gPeak{0};
std::atomic<std::size_t> gAllocations{0};

void noteAlloc(void* p) {
    if (!p || !gCounting.load(std::memory_order_relaxed)) return;
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    std::size_t now =
        gLive.fetch_add(malloc_usable_size(p), std::memory_order_relaxed) + malloc_usable_size(p);
    std::size_t peak = gPeak.load(std::memory_order_relaxed);
    while (now > peak && !gPeak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
    }
}
void noteFree(void* p) {
    if (p && gCounting.load(std::memory_order_relaxed))
        gLive.fetch_sub(malloc_usable_size(p), std::memory_order_relaxed);
}
void* allocate(std::size_t n) {
    void* p = std::malloc(n ? n : 1);
    if (!p) throw std::bad_alloc();
    noteAlloc(p);
    return p;
}
void* allocateAligned(std::size_t n, std::align_val_t a) {
    void* p = std::aligned_alloc(static_cast<std::size_t>(a),
                                 (n + static_cast<std::size_t>(a) - 1) & ~(static_cast<std::size_t>(a) - 1));
    if (!p) throw std::bad_alloc();
    noteAlloc(p);
    return p;
}
void release(void* p) noexcept {
    noteFree(p);
    std::free(p);
}
} // namespace

void* operator new(std::size_t n) {
    return allocate(n);
}
void* operator new[](std::size_t n) {
    return allocate(n);
}
void* operator new(std::size_t n, std::align_val_t a) {
    return allocateAligned(n, a);
}
void* operator new[](std::size_t n, std::align_val_t a) {
    return allocateAligned(n, a);
}
void operator delete(void* p) noexcept {
    release(p);
}
void operator delete[](void* p) noexcept {
    release(p);
}
void operator delete(void* p, std::size_t) noexcept {
    release(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    release(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    release(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    release(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    release(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    release(p);
}

namespace {

using namespace Morva::Common;
using Rom::Event;
using Rom::Script;
using FuncType = Script::Command::FuncType;

constexpr int kEvents = 5'000;

std::string text(std::mt19937& rng, int chars) {
    // Dialogue in Japanese: three UTF-8 bytes a character.
    static const char* syllables[] = {"あ", "か", "さ", "た", "な", "は", "ま", "や", "ら", "わ", "ん", "。"};
    std::string s;
    for (int i = 0; i < chars; ++i)
        s += syllables[rng() % 12];
    return s;
}

// ---- The game's own records ----

// The packaged files the resource records name, below the resource root, and the index text
// that lists them with their folders.
struct PackagedFiles {
    std::vector<std::string> files;   // "res/bgm/bgm_001.ogg"
    std::vector<std::string> folders; // folders named as a whole ("res/face/face_001")

    std::string indexText() const {
        std::string text;
        std::set<std::string> seen;
        auto addFolders = [&](const std::string& path, bool self) {
            for (std::size_t slash = path.find('/'); slash != std::string::npos;
                 slash = path.find('/', slash + 1))
                if (std::string f = path.substr(0, slash); seen.insert(f).second) text += "D\t" + f + "\n";
            if (self && seen.insert(path).second) text += "D\t" + path + "\n";
        };
        for (const std::string& f : folders)
            addFolders(f, true);
        for (const std::string& f : files) {
            addFolders(f, false);
            text += "F\t" + f + "\t" + f.substr(0, f.rfind('/') + 1) + "\n";
        }
        return text;
    }
};

constexpr const char* kResourceRoot = "assets/resources/";

std::string numbered(const char* stem, int n) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%03d", n);
    return stem + std::string(buffer);
}

// Builds the game's own records into owned and lists their packaged files.
class GameBuilder {
public:
    // A game of the size of events events: the counts below are those of kEvents events.
    GameBuilder(std::mt19937& rng, int events, std::vector<std::unique_ptr<Rom::RomItem>>& owned,
                PackagedFiles& files)
        : rng_(rng), events_(events), owned_(owned), files_(files) {}

    void build() {
        resources();
        for (int i = 0; i < count(300); ++i)
            effects_.push_back(effect(i));
        for (int i = 0; i < count(300); ++i)
            skills_.push_back(skill(i));
        for (int i = 0; i < count(400); ++i)
            items_.push_back(item(i));
        for (int i = 0; i < count(40); ++i)
            commands_.push_back(battleCommand(i));
        for (int i = 0; i < count(200); ++i)
            monster(i);
        for (int i = 0; i < count(24); ++i)
            heroes_.push_back(hero(i));
        settings();
    }

    std::size_t resourceCount() const { return resourceCount_; }
    // For the events: the sound effects their scripts play, and the character sheets they show.
    const std::vector<Guid>& soundEffects() const { return se_; }
    const std::vector<Guid>& characters() const { return graphics_; }

private:
    template <class T> T& add() {
        auto r = std::make_unique<T>();
        T& ref = *r;
        owned_.push_back(std::move(r));
        return ref;
    }
    // The count of a kind in a game of this size, from its count in a full one.
    int count(int full) const {
        return std::max(1, static_cast<int>(static_cast<long long>(full) * events_ / kEvents));
    }
    int pick(int n) { return static_cast<int>(rng_() % static_cast<unsigned>(n)); }
    const Guid& any(const std::vector<Guid>& list) {
        return list[static_cast<std::size_t>(pick(static_cast<int>(list.size())))];
    }
    std::int32_t number(int below) { return static_cast<std::int32_t>(pick(below)); }

    // A resource record of kind T naming the packaged file (or, with folder, the folder) path.
    template <class T> T& resource(const std::string& path, bool folder = false) {
        T& r = add<T>();
        r.name = path.substr(path.rfind('/') + 1);
        r.path = kResourceRoot + path;
        (folder ? files_.folders : files_.files).push_back(path);
        ++resourceCount_;
        return r;
    }

    void resources() {
        using namespace Resource;
        for (int i = 0; i < count(80); ++i)
            bgm_.push_back(resource<Bgm>(numbered("res/bgm/bgm_", i) + ".ogg").guId);
        for (int i = 0; i < count(30); ++i)
            resource<Bgs>(numbered("res/bgs/bgs_", i) + ".ogg");
        for (int i = 0; i < count(400); ++i)
            se_.push_back(resource<Se>(numbered("res/se/se_", i) + (i % 4 ? ".wav" : ".ogg")).guId);
        // 2D sheets with their walk and run sheets beside them, all in one folder as a game keeps them.
        for (int i = 0; i < count(300); ++i) {
            const std::string stem = numbered("res/character/2d/chara_", i);
            Character& c = resource<Character>(stem + ".png");
            c.animationFrame = 3;
            c.directionType =
                i % 5 ? Character::DirectionType::DIRTYPE_4 : Character::DirectionType::DIRTYPE_SINGLE;
            for (const char* sub : {"walk", "run"}) {
                Character2DAnimSet& s = c.subItemList.emplace_back();
                s.name = sub;
                s.path = kResourceRoot + stem + "_" + sub + ".png";
                s.animationFrame = 4;
                files_.files.push_back(stem + "_" + sub + ".png");
            }
            graphics_.push_back(c.guId);
        }
        for (int i = 0; i < count(40); ++i)
            graphics_.push_back(resource<Character>(numbered("res/character/3d/model_", i) + ".fbx").guId);
        for (int i = 0; i < count(12); ++i)
            icons_.push_back(resource<Icon>(numbered("res/icon/icons_", i) + ".png").guId);
        // A face is a folder of one image per expression.
        for (int i = 0; i < count(80); ++i) {
            const std::string folder = numbered("res/face/face_", i);
            faces_.push_back(resource<Face>(folder, true).guId);
            for (const char* e : {"normal", "smile", "anger", "sorrow"})
                files_.files.push_back(folder + "/" + numbered("face_", i) + "_" + e + ".png");
        }
        for (int i = 0; i < count(150); ++i)
            monsterImages_.push_back(
                resource<Resource::Monster>(numbered("res/monster/monster_", i) + ".png").guId);
        for (int i = 0; i < count(100); ++i)
            resource<Sprite>(numbered("res/image/picture_", i) + ".png");
        for (int i = 0; i < count(10); ++i) {
            Window& w = resource<Window>(numbered("res/window/window_", i) + ".png");
            w.top = w.bottom = w.left = w.right = 12;
            windows_.push_back(w.guId);
        }
        for (int i = 0; i < count(60); ++i) {
            EffectSource& e = resource<EffectSource>(numbered("res/effect/effect_", i) + ".png");
            e.xDiv = 5;
            e.yDiv = 3;
            effectSources_.push_back(e.guId);
        }
        for (int i = 0; i < count(30); ++i)
            resource<BattleBackground>(numbered("res/battle_bg/bg_", i) + ".png");
        for (int i = 0; i < count(100); ++i) {
            const std::string stem = numbered("res/item/item_", i);
            itemModels_.push_back(resource<Resource::Item>(stem + ".fbx").guId);
            files_.files.push_back(stem + ".def");
        }
        for (int i = 0; i < count(20); ++i) {
            const std::string stem = numbered("res/map_bg/sky_", i);
            resource<MapBackground>(stem + ".fbx");
            files_.files.push_back(stem + ".def");
        }
        static const char* chipNames[] = {"grass", "sand", "water_lq_wv", "rock_uw", "steps_st", "swamp"};
        static const char* chipFolders[] = {"terrain", "artifact", "stair"};
        for (int i = 0; i < count(300); ++i) {
            MapChip& c = resource<MapChip>("res/map/" + std::string(chipFolders[i % 3]) + "/" +
                                           numbered("", i) + "_" + chipNames[i % 6] + ".png");
            c.setFlagByte(static_cast<std::uint8_t>(MapChip::FLAG_WALKABLE |
                                                    (i % 7 == 0 ? MapChip::FLAG_POISON : 0) |
                                                    (i % 3 == 2 ? MapChip::FLAG_STAIR : 0)));
        }
        // Models with a collision grid of a few occupied cells around the centre and their
        // motions beside them.
        static const char* objectFolders[] = {"house", "nature", "town", "dungeon"};
        for (int i = 0; i < count(400); ++i) {
            const std::string folder = std::string("res/mapobject/") + objectFolders[i % 4];
            MapObject& o = resource<MapObject>(folder + "/" + numbered("object_", i) + ".fbx");
            const int h = o.heightMapHalfSize;
            const int w = 1 + pick(5), d = 1 + pick(5);
            for (int x = 0; x < w; ++x)
                for (int z = 0; z < d; ++z)
                    o.setCell(h + x, h + z, {static_cast<std::uint16_t>(1 + pick(4)), x == 0 && z == 0});
            o.updateMinMax();
            o.isFoothold = i % 6 == 0;
            files_.files.push_back(folder + "/" + numbered("object_", i) + ".def");
            if (i % 10 == 0) files_.files.push_back(folder + "/motion/" + numbered("open_", i) + ".fbx");
        }
    }

    Resource::IconRef iconRef() {
        return {any(icons_), static_cast<std::uint8_t>(pick(16)), static_cast<std::uint8_t>(pick(16))};
    }

    Guid effect(int i) {
        Rom::Effect& e = add<Rom::Effect>();
        e.name = numbered("effect ", i);
        e.graphic = any(effectSources_);
        if (i % 4 == 0) e.extraGraphic = {any(effectSources_)};
        e.nodeNum = 1 + pick(4);
        e.origPos = static_cast<Rom::Effect::OrigPos>(pick(3));
        const int frames = 8 + pick(16);
        for (int f = 0; f < frames; ++f) {
            Rom::Effect::Frame& frame = e.timeline.emplace_back();
            frame.timing = f * 3;
            if (f == 0) frame.se = any(se_);
            if (f == frames / 2) frame.screenFlash = Rom::Effect::FlashDef{{255, 255, 200, 128, true}};
            if (f == frames / 2 + 1) frame.targetFlash = Rom::Effect::FlashDef{{255, 64, 64, 200, false}};
            for (int k = 0; k < e.nodeNum; ++k) {
                Rom::Effect::NodeDef& node = frame.nodes.emplace_back();
                node.index = static_cast<std::uint8_t>(k);
                node.cell = Rom::Effect::CellDef{static_cast<std::uint8_t>(f % 5),
                                                 static_cast<std::uint8_t>(f / 5 % 3)};
                node.posScale = Rom::Effect::PosScaleDef{number(64) - 32, number(64) - 32, 100, 100,
                                                         Rom::Effect::InterpolateType::LINEAR};
                if (f == 0 || f == frames - 1)
                    node.color =
                        Rom::Effect::ColorDef{255, 255, 255, static_cast<std::uint8_t>(f ? 0 : 255), true};
                if (k == 0 && i % 3 == 0)
                    node.rotate = Rom::Effect::RotateDef{f * 15, Rom::Effect::InterpolateType::LINEAR, 0, 0};
            }
        }
        e.numTiming = e.timeline.back().timing + 1;
        return e.guId;
    }

    void fillSkillEffect(Rom::Skill::SkillEffect& s, bool friends) {
        s.effect = any(effects_);
        (friends ? s.hitpoint : s.hitpoint_magicParcent) = 20 + number(200);
        s.attribute = number(7);
        s.hitRate = friends ? 100 : 90;
        s.poison = !friends && pick(8) == 0;
    }

    Guid skill(int i) {
        Rom::Skill& s = add<Rom::Skill>();
        s.name = text(rng_, 3 + pick(4));
        s.description = text(rng_, 16 + pick(20));
        s.icon = iconRef();
        s.option.target = static_cast<Rom::TargetType>(pick(13));
        s.option.consumptionMagicpoint = 2 + number(30);
        s.option.availableInBattle = true;
        s.option.availableInField = i % 3 == 0;
        s.option.motion = i % 2 ? "skill" : "magic";
        if (Rom::Skill::hasFriendEffect(s.option.target)) {
            s.friendEffect = std::make_unique<Rom::Skill::SkillEffect>();
            fillSkillEffect(*s.friendEffect, true);
        }
        if (Rom::Skill::hasEnemyEffect(s.option.target)) {
            s.enemyEffect = std::make_unique<Rom::Skill::SkillEffect>();
            fillSkillEffect(*s.enemyEffect, false);
        }
        return s.guId;
    }

    // Items of every type, each with the kind parts its type calls for.
    Guid item(int i) {
        using Rom::ItemType;
        Rom::Item& it = add<Rom::Item>();
        it.type = static_cast<ItemType>(i % 8);
        it.name = text(rng_, 3 + pick(5));
        it.description = text(rng_, 12 + pick(24));
        it.price = 10 * (1 + number(300));
        it.icon = iconRef();
        if (i % 3 == 0) it.model = any(itemModels_);
        switch (it.type) {
        case ItemType::EXPENDABLE:
            it.expendable = std::make_unique<Rom::Item::Expendable>();
            it.expendable->effect = any(effects_);
            it.expendable->hitpoint = 50 + number(500);
            it.expendable->recoveryPoison = i % 16 == 1;
            it.expendable->availableInField = it.expendable->availableInBattle = true;
            break;
        case ItemType::EXPENDABLE_WITH_SKILL:
            it.expendableWithSkill = std::make_unique<Rom::Item::ExpendableWithSkill>();
            it.expendableWithSkill->skill = any(skills_);
            it.expendableWithSkill->availableInBattle = true;
            break;
        case ItemType::NO_EFFECT:
            break;
        default:
            it.equipable = std::make_unique<Rom::Item::Equipable>();
            it.equipable->defense = number(80);
            it.equipable->power = number(20);
            it.equipable->attrADefense = number(50);
            it.equipable->poisonResistant = number(100);
            if (it.type == ItemType::WEAPON) {
                it.weapon = std::make_unique<Rom::Item::Weapon>();
                it.weapon->effect = any(effects_);
                it.weapon->attack = 5 + number(150);
                it.weapon->attribute = number(13);
                it.weapon->attrAttack = number(100);
                it.weapon->motion = "attack";
            }
            break;
        }
        return it.guId;
    }

    Guid battleCommand(int i) {
        using Type = Rom::BattleCommand::CommandType;
        Rom::BattleCommand& c = add<Rom::BattleCommand>();
        c.type = static_cast<Type>(i % 8);
        c.name = text(rng_, 2 + pick(3));
        c.description = text(rng_, 10 + pick(10));
        c.icon = iconRef();
        if (c.type == Type::SKILL) c.refGuid = any(skills_);
        return c.guId;
    }

    void monster(int i) {
        using Action = Rom::Monster::ActionType;
        Rom::Monster& m = add<Rom::Monster>();
        m.name = text(rng_, 3 + pick(5));
        m.description = text(rng_, 20 + pick(30));
        m.graphic = any(monsterImages_);
        m.attackEffect = any(effects_);
        m.hitpoint = 30 + 40 * number(100);
        m.magicpoint = number(200);
        m.attack = 10 + number(200);
        m.defense = number(150);
        m.speed = 1 + number(100);
        m.attrADefense = number(100) - 50;
        m.aiPattern = static_cast<Rom::Monster::AIPattern>(i % 3);
        m.money = number(1000);
        m.exp = number(2000);
        m.dropItemA = any(items_);
        m.dropItemAPercent = 5 + number(30);
        if (i % 2) {
            m.dropItemB = any(items_);
            m.dropItemBPercent = 1 + number(5);
        }
        m.encountType = number(3);
        for (int a = 0, n = 2 + pick(6); a < n; ++a) {
            Rom::Monster::ActionPattern& p = m.actionList.emplace_back();
            p.turn = a == 0 ? 0 : 1 + number(5);
            p.minHPPercent = a % 3 == 2 ? 0 : 30;
            p.action = static_cast<Action>(pick(7));
            if (p.action == Action::SKILL) p.refByAction = any(skills_);
            p.option = 20 + number(80);
        }
    }

    Guid hero(int i) {
        Rom::Hero& h = add<Rom::Hero>();
        h.name = text(rng_, 2 + pick(4));
        h.description = text(rng_, 30 + pick(40));
        h.graphic = graphics_[static_cast<std::size_t>(i) % graphics_.size()];
        h.face = faces_[static_cast<std::size_t>(i) % faces_.size()];
        h.level = 1 + number(5);
        h.levelGrowthRate = number(5);
        for (int k = 0, n = 10 + pick(20); k < n; ++k)
            h.skillLearnLevelsList.push_back({any(skills_), 2 + 3 * k});
        // The items the hero may not use: a few of each equipment type.
        for (int k = 0, n = 20 + pick(40); k < n; ++k)
            h.availableItemsList.set(any(items_), false);
        h.battleCommandList = {commands_[0], commands_[3 % commands_.size()], commands_[4 % commands_.size()],
                               commands_[5 % commands_.size()], commands_[6 % commands_.size()]};
        h.equipments.weapon = items_[3 % items_.size()];
        h.equipments.body = items_[6 % items_.size()];
        h.fixEquipments[0] = i == 0;
        return h.guId;
    }

    void settings() {
        Rom::GameSettings& s = add<Rom::GameSettings>();
        s.name = text(rng_, 8);
        s.subTitle = text(rng_, 12);
        s.description = text(rng_, 80);
        s.party = {heroes_.begin(), heroes_.begin() + std::min<std::size_t>(heroes_.size(), 4)};
        for (int k = 0; k < 8; ++k)
            s.items.push_back({any(items_), 1 + number(5)});
        for (int k = 0; k < 300; ++k)
            s.switchNames.set(static_cast<std::size_t>(k), text(rng_, 4 + pick(8)));
        for (int k = 0; k < 150; ++k)
            s.variableNames.set(static_cast<std::size_t>(k), text(rng_, 4 + pick(8)));
        for (int k = 0; k < 10; ++k)
            s.strVariableNames.set(static_cast<std::size_t>(k), text(rng_, 4 + pick(4)));
        for (auto field : Rom::Glossary::allTexts)
            if (field != &Rom::Glossary::levelGrowthRate) s.glossary.*field = text(rng_, 2 + pick(14));
        s.glossary.skillCostStr = "{0} {1}";
        for (std::string& a : s.glossary.attrNames)
            a = text(rng_, 2 + pick(3));
        s.money = 500;
        s.messageWindow = s.menuWindow = s.choicesWindow = windows_[0];
        s.selectedBox = windows_[windows_.size() > 1 ? 1 : 0];
        s.battleBgm = bgm_[0];
        s.battleWinBgm = any(bgm_);
        s.gameoverBgm = any(bgm_);
        for (Guid* se : {&s.seBuy, &s.seCancel, &s.seDecide, &s.seItem, &s.seSelect, &s.seSkill, &s.seLevelUp,
                         &s.seEscape, &s.seDefeat, &s.seTextInput, &s.seTextDelete})
            *se = any(se_);
        s.title.bgm = bgm_[0];
        s.title.selectItemNewGameText = text(rng_, 4);
        s.title.selectItemContinueText = text(rng_, 4);
        s.title.selectItemOptionText = text(rng_, 4);
        s.title.titleTextColor = {255, 128, 0, 255};
        s.title.splashImage = Rom::GameSettings::TitleScreen::DEFAULT_SPLASH_GUID;
        s.tpCameraPresets.push_back({"far", false, Rom::ThirdPersonCameraSettings{}, std::nullopt});
        s.fpCameraPresets.push_back({"eye", false, std::nullopt, Rom::FirstPersonCameraSettings{}});
        s.battleType = Rom::GameSettings::BattleType::MODERN;
    }

    std::mt19937& rng_;
    int events_;
    std::vector<std::unique_ptr<Rom::RomItem>>& owned_;
    PackagedFiles& files_;
    std::size_t resourceCount_ = 0;
    std::vector<Guid> bgm_, se_, graphics_, icons_, faces_, monsterImages_, windows_, effectSources_,
        itemModels_;
    std::vector<Guid> effects_, skills_, items_, commands_, heroes_;
};

// One page's script: talk, choices, flags, sounds, movement, nested blocks; with the command
// numbers and attribute layouts the interpreter reads.
void fillScript(Script& s, std::mt19937& rng, const std::vector<Guid>& sounds) {
    auto add = [&](FuncType t, int indent) { return s.commands.add(t, indent); };
    const int blocks = 4 + static_cast<int>(rng() % 6);
    for (int b = 0; b < blocks; ++b) {
        {
            auto c = add(FuncType::IFSWITCH, 0);
            c.pushAttr(static_cast<std::int32_t>(rng() % 200));
            c.pushAttr(0);
        }
        for (int m = 0, n = 1 + static_cast<int>(rng() % 3); m < n; ++m) {
            auto c = add(FuncType::MESSAGE, 1);
            c.pushAttr(text(rng, 20 + static_cast<int>(rng() % 60)));
            c.pushAttr(0);
        }
        {
            auto c = add(FuncType::CHOICES, 1);
            c.pushAttr(2);
            c.pushAttr(text(rng, 4));
            c.pushAttr(text(rng, 5));
            c.pushAttr(4);
        }
        add(FuncType::BRANCH, 1);
        {
            auto c = add(FuncType::PLAYSE, 2);
            c.pushAttr(sounds[rng() % sounds.size()]);
            c.pushAttr(100);
            c.pushAttr(100);
        }
        {
            auto c = add(FuncType::VARIABLE, 2);
            for (std::int32_t v :
                 {0, static_cast<std::int32_t>(rng() % 100), 1, 0, static_cast<std::int32_t>(rng() % 50)})
                c.pushAttr(v);
        }
        add(FuncType::BRANCH, 1);
        {
            auto c = add(FuncType::SWITCH, 2);
            c.pushAttr(static_cast<std::int32_t>(rng() % 200));
            c.pushAttr(0);
        }
        add(FuncType::ENDIF, 1);
        add(FuncType::ELSE, 0);
        {
            auto c = add(FuncType::ROTATE, 1);
            c.pushAttr(static_cast<std::int32_t>(rng() % 4));
        }
        {
            auto c = add(FuncType::WAIT, 1);
            c.pushAttr(30);
            c.pushAttr(0);
        }
        add(FuncType::ENDIF, 0);
    }
}

// What generate makes: the file's bytes and what they hold.
struct Generated {
    std::vector<std::uint8_t> bytes;
    std::string index; // the packaged index of the resource records' files
    std::size_t records = 0;
    std::size_t commands = 0;
    std::size_t resources = 0;
    std::size_t maps = 0;
    std::size_t gameBytes = 0; // what the game's own records take of the file
};

// The game's own records, then maps, each followed by its events with two or three pages and
// each page's script after its event, as a map file holds them, and a few IgnoreItems.
Generated generate(int events) {
    Generated g;
    std::mt19937 rng(12345);
    std::vector<std::unique_ptr<Rom::RomItem>> owned;
    PackagedFiles files;
    GameBuilder game(rng, events, owned, files);
    game.build();
    g.resources = game.resourceCount();
    g.index = files.indexText();
    const std::size_t gameRecords = owned.size();
    const std::vector<Guid>& sounds = game.soundEffects();
    const std::vector<Guid>& graphics = game.characters();
    // The events come in maps of 100, each map written before its events as a map file holds them.
    Rom::Map* map = nullptr;
    for (int i = 0; i < events; ++i) {
        if (i % 100 == 0) {
            auto m = std::make_unique<Rom::Map>();
            m->name = "MAP" + std::to_string(i / 100);
            const int side = 32 + static_cast<int>(rng() % 33);
            m->setSize(side, side);
            for (int x = 0; x < side; ++x)
                for (int z = 0; z < side; ++z)
                    m->setTerrain(x, z, static_cast<std::int32_t>(rng() % 4), static_cast<std::int32_t>(rng() % 5));
            map = m.get();
            owned.push_back(std::move(m));
            ++g.maps;
        }
        auto e = std::make_unique<Event>();
        e->name = "EV" + std::to_string(i);
        {
            Rom::Map::EventRef placed;
            placed.x = static_cast<std::int32_t>(rng() % 32);
            placed.y = static_cast<std::int32_t>(rng() % 32);
            placed.guId = e->guId;
            map->getEvents().push_back(placed);
        }
        std::vector<std::unique_ptr<Script>> scripts;
        for (int p = 0, pages = 2 + static_cast<int>(rng() % 2); p < pages; ++p) {
            auto s = std::make_unique<Script>();
            s->name = e->name + " page " + std::to_string(p + 1);
            s->trigger = p == 0 ? Script::Trigger::TALK : Script::Trigger::AUTO;
            fillScript(*s, rng, sounds);
            g.commands += s->commands.size();
            Event::Sheet& sheet = e->sheetList.emplace_back();
            sheet.name = "page " + std::to_string(p + 1);
            sheet.script = s->guId;
            sheet.graphic = graphics[rng() % graphics.size()];
            if (p > 0)
                sheet.condList.push_back({Event::Condition::Type::COND_TYPE_SWITCH,
                                          Script::Command::ConditionType::EQUAL,
                                          static_cast<std::int32_t>(p),
                                          0,
                                          {}});
            sheet.moveType = static_cast<Event::MoveType>(rng() % 4);
            scripts.push_back(std::move(s));
        }
        owned.push_back(std::move(e));
        for (auto& s : scripts)
            owned.push_back(std::move(s));
        if (i % 50 == 49) owned.push_back(std::make_unique<Rom::IgnoreItem>("deleted " + std::to_string(i)));
    }
    std::vector<Rom::RomItem*> list;
    for (auto& r : owned)
        list.push_back(r.get());
    g.records = list.size();
    Catalog writer;
    {
        MemoryStream out = MemoryStream::forWriting();
        writer.save(
            std::vector<Rom::RomItem*>(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(gameRecords)),
            out, false);
        g.gameBytes = out.takeBuffer().size();
    }
    MemoryStream out = MemoryStream::forWriting();
    writer.save(list, out, false);
    g.bytes = out.takeBuffer();
    return g;
}

// The resource records are read against the packaged index, which must list their files: a
// record whose file is missing is set aside and not loaded.
void usePackagedIndex(const std::string& index) {
    Catalog::sResourceDir = kResourceRoot;
    FileUtil::initializeFromText(index);
}

struct Database {
    std::vector<std::uint8_t> bytes;
    std::string index; // the packaged index of the resource records' files
    std::size_t records = 0;
    std::size_t commands = 0;
    std::size_t resources = 0;
    std::size_t maps = 0;
    std::size_t gameBytes = 0;
    explicit Database(int events = kEvents) {
        Morva::Platform::Log::setEnabled(false);
        Catalog::sResourceDir = kResourceRoot; // the writer stores paths relative to it
        Generated g = generate(events);
        usePackagedIndex(g.index);
        index = std::move(g.index);
        bytes = std::move(g.bytes);
        records = g.records;
        commands = g.commands;
        resources = g.resources;
        maps = g.maps;
        gameBytes = g.gameBytes;
    }
};
Database& database() {
    static Database db;
    return db;
}

// Empty when every record was loaded and no resource record was set aside as missing.
std::string loadError(const Catalog& catalog, const Database& db) {
    if (catalog.getFilteredItemList<Resource::ResourceItem>().size() != db.resources)
        return "resource records set aside as missing";
    if (catalog.getFullList().size() != db.records) return "records lost";
    return {};
}

void setCommonCounters(benchmark::State& state, const Database& db) {
    const double mb = static_cast<double>(db.bytes.size()) / 1e6;
    state.counters["db_MB"] = mb;
    state.counters["MB/s"] = benchmark::Counter(mb, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["records/s"] =
        benchmark::Counter(static_cast<double>(db.records), benchmark::Counter::kIsIterationInvariantRate);
}

// A warm load: the heap already holds pages from earlier iterations.
void BM_CatalogLoad(benchmark::State& state) {
    Database& db = database();

    // One pass that counts the heap: the peak during the load (the database's bytes are
    // already held), and what the loaded records keep.
    double peakAdded = 0, retained = 0, allocations = 0;
    {
        MemoryStream stream(std::move(db.bytes));
        gLive = 0;
        gPeak = 0;
        gAllocations = 0;
        gCounting = true;
        {
            Catalog catalog;
            catalog.load(stream, Catalog::NEVER);
            peakAdded = static_cast<double>(gPeak.load());
            retained = static_cast<double>(gLive.load());
            allocations = static_cast<double>(gAllocations.load());
            gCounting = false;
            if (std::string error = loadError(catalog, db); !error.empty())
                state.SkipWithError(error.c_str());
        }
        gCounting = false;
        db.bytes = stream.takeBuffer();
    }
    const double dbBytes = static_cast<double>(db.bytes.size());

    for (auto _ : state) {
        state.PauseTiming();
        MemoryStream stream(std::move(db.bytes));
        auto catalog = std::make_unique<Catalog>();
        state.ResumeTiming();

        catalog->load(stream, Catalog::NEVER);

        state.PauseTiming();
        if (catalog->getFullList().size() != db.records) state.SkipWithError("records lost");
        catalog.reset();
        db.bytes = stream.takeBuffer();
        state.ResumeTiming();
    }
    setCommonCounters(state, db);
    state.counters["commands"] = static_cast<double>(db.commands);
    state.counters["resources"] = static_cast<double>(db.resources);
    state.counters["maps"] = static_cast<double>(db.maps);
    // The share of the file that the game's own records (settings, battle data, resources) take.
    state.counters["game_share"] = static_cast<double>(db.gameBytes) / dbBytes;
    // The whole heap at its peak during the load, the database's own bytes included.
    state.counters["peak_MB"] = (dbBytes + peakAdded) / 1e6;
    state.counters["peak_x_db"] = (dbBytes + peakAdded) / dbBytes;
    // What the load added at its peak, and what the loaded records keep of it.
    state.counters["added_peak_MB"] = peakAdded / 1e6;
    state.counters["records_MB"] = retained / 1e6;
    state.counters["allocations"] = allocations;
}

// A load as in a fresh process: the database file of a game folder is opened as the catalog
// opens it, read whole (0, as from a zip) or mapped (1, as from a folder), and loaded, with the
// heap having given its free pages back to the system first, so that the load meets its page
// faults.
void BM_CatalogLoadFromFile(benchmark::State& state) {
    Database& db = database();
    const bool mapped = state.range(0) != 0;
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("morva_bench_catalog_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    {
        std::ofstream(folder / "bench.lmr", std::ios::binary)
            .write(reinterpret_cast<const char*>(db.bytes.data()),
                   static_cast<std::streamsize>(db.bytes.size()));
    }
    if (!Morva::Platform::AssetStore::mount(folder.string()))
        state.SkipWithError("cannot mount the game folder");
    usePackagedIndex(db.index + "F\tbench.lmr\t\n");
    for (auto _ : state) {
        state.PauseTiming();
        malloc_trim(0);
        state.ResumeTiming();

        MemoryStream stream =
            mapped ? Util::file.getMappedFileStream("bench.lmr") : Util::file.getFileStream("bench.lmr");
        auto catalog = std::make_unique<Catalog>();
        catalog->load(stream, Catalog::NEVER);

        state.PauseTiming();
        if (std::string error = loadError(*catalog, db); !error.empty()) state.SkipWithError(error.c_str());
        catalog.reset();
        state.ResumeTiming();
    }
    Morva::Platform::AssetStore::unmount();
    usePackagedIndex(db.index);
    std::filesystem::remove_all(folder);
    setCommonCounters(state, db);
}

// Freeing a loaded catalog, measured against the database's size like the loads.
void BM_CatalogFree(benchmark::State& state) {
    Database& db = database();
    for (auto _ : state) {
        state.PauseTiming();
        MemoryStream stream(std::move(db.bytes));
        auto catalog = std::make_unique<Catalog>();
        catalog->load(stream, Catalog::NEVER);
        db.bytes = stream.takeBuffer();
        state.ResumeTiming();

        catalog.reset();
    }
    setCommonCounters(state, db);
}

BENCHMARK(BM_CatalogLoad)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_CatalogLoadFromFile)
    ->ArgName("mapped")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_CatalogFree)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// A new catalog holding the generated file, read from its start.
std::unique_ptr<Catalog> loadedCatalog(MemoryStream& stream) {
    auto catalog = std::make_unique<Catalog>();
    stream.setPosition(0);
    catalog->load(stream, Catalog::NEVER);
    stream.setPosition(0);
    return catalog;
}

// The same file read a second time under ALWAYS: every record replaces its twin.
void BM_CatalogReloadAlways(benchmark::State& state) {
    const Database& db = database();
    const std::size_t records = db.records;
    MemoryStream stream(std::vector<std::uint8_t>(db.bytes));
    for (auto _ : state) {
        state.PauseTiming();
        auto catalog = loadedCatalog(stream);
        state.ResumeTiming();

        catalog->load(stream, Catalog::ALWAYS);
        benchmark::DoNotOptimize(catalog->getFullList().size());

        state.PauseTiming();
        if (catalog->getFullList().size() != records) state.SkipWithError("records lost");
        catalog.reset();
        state.ResumeTiming();
    }
    state.counters["records/s"] =
        benchmark::Counter(static_cast<double>(records), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_CatalogReloadAlways)->Unit(benchmark::kMillisecond);

// Rounds of deleting a record, then looking up another by name, over the whole database.
void BM_CatalogDeleteThenFindByName(benchmark::State& state) {
    constexpr int kRounds = 2000;
    const Database& db = database();
    const std::size_t records = db.records;
    MemoryStream stream(std::vector<std::uint8_t>(db.bytes));
    for (auto _ : state) {
        state.PauseTiming();
        auto catalog = loadedCatalog(stream);
        std::vector<Rom::RomItem*> order = catalog->getFullList();
        catalog->getItemFromName<Rom::RomItem>(order[0]->name); // the index is built before timing
        state.ResumeTiming();

        for (int i = 0; i < kRounds; ++i) {
            catalog->deleteItem(order[static_cast<std::size_t>(i) * 2]);
            auto* found =
                catalog->getItemFromName<Rom::RomItem>(order[static_cast<std::size_t>(i) * 2 + 1]->name);
            benchmark::DoNotOptimize(found);
        }

        state.PauseTiming();
        if (catalog->getFullList().size() != records - kRounds) state.SkipWithError("wrong removals");
        catalog.reset();
        state.ResumeTiming();
    }
    state.counters["rounds/s"] =
        benchmark::Counter(static_cast<double>(kRounds), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_CatalogDeleteThenFindByName)->Unit(benchmark::kMillisecond);

// One load of a smaller database, counted by callgrind when it runs under it: generating the
// database is left out of the count.
[[gnu::noinline]] int singleLoad(int events) {
    Database db(events);
    MemoryStream stream(std::move(db.bytes));
    Catalog catalog;
#ifdef MORVA_CALLGRIND
    CALLGRIND_ZERO_STATS;
    CALLGRIND_START_INSTRUMENTATION;
#endif
    catalog.load(stream, Catalog::NEVER);
#ifdef MORVA_CALLGRIND
    CALLGRIND_STOP_INSTRUMENTATION;
#endif
    const std::string error = loadError(catalog, db);
    std::printf("single load: %zu bytes, %zu records (%zu resources, %.1f%% the game's own records)%s%s\n",
                stream.length(), db.records, db.resources,
                100.0 * static_cast<double>(db.gameBytes) / static_cast<double>(stream.length()),
                error.empty() ? "" : ": ", error.c_str());
    return error.empty() ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    constexpr std::string_view kSingleLoad = "--single-load";
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg == kSingleLoad) return singleLoad(500);
        if (arg.starts_with(kSingleLoad) && arg.size() > kSingleLoad.size() &&
            arg[kSingleLoad.size()] == '=') {
            const int events = std::atoi(argv[i] + kSingleLoad.size() + 1);
            if (events <= 0) {
                std::fprintf(stderr, "%s=EVENTS needs a positive count\n", kSingleLoad.data());
                return 2;
            }
            return singleLoad(events);
        }
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
