#pragma once
// The pause menu's screens with a small party: a headless drawing device, the window world's
// skins and sounds, a database with three heroes, field and battle items, a sword and a vest
// worn by the leader, the glossary texts the screens read, and the icon, face and status
// pictures loaded from memory.
#include "../data/SavedStateWorld.h"
#include "WindowWorld.h"

#include "data/MemoryStream.h"
#include "data/gamedata/Party.h"
#include "game/RunState.h"
#include "host/Graphics.h"
#include "host/adapter/Texture.h"
#include "platform/GraphicsDevice.h"
#include "ui/EquipItemList.h"
#include "ui/EquipWindow.h"
#include "ui/ItemList.h"
#include "ui/ItemNumWindow.h"
#include "ui/SkillList.h"
#include "ui/StatusDigest.h"
#include "ui/StatusWindow.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace Morva::Test {

using BrisalMath::Vector2;

// A picture of w x h in one colour, loaded from memory as a grid of that cell.
inline int loadPicture(int w, int h, Platform::Rgba8 colour, int cell) {
    const std::vector<std::uint8_t> png = Platform::Image(w, h, colour).encodePng();
    return Engine::Graphics::LoadImage(Common::MemoryStream(png), cell, cell);
}

struct MenuScreensWorld {
    std::unique_ptr<Platform::GraphicsDevice> device = [] {
        Platform::GraphicsOptions options;
        options.headless = true;
        return Platform::GraphicsDevice::create(options);
    }();
    WindowWorld world;
    SavedStateWorld data;
    Common::GameData::Party party{data.catalog};
    Common::Rom::Hero* leader = nullptr;
    Common::Rom::Item *potion = nullptr, *antidote = nullptr, *chime = nullptr, *battleOnly = nullptr;
    Common::Rom::Item *sword = nullptr, *vest = nullptr;
    std::array<int, 3> faceIds{};

    MenuScreensWorld() {
        Common::Rom::Glossary& g = data.settings->glossary;
        g.noItem = "No items";
        g.noSkill = "No skills";
        g.removeItem = "Remove";
        g.nothing = "(nothing)";
        g.holdNum = "Held";
        g.level = "Lv";
        g.hp = "HP";
        g.mp = "MP";
        g.exp = "Exp";
        g.nextLevel = "Next";
        g.ailments = "State";
        g.normal = "Normal";
        g.poison = "Poison";
        g.dead = "Fallen";
        g.attackPower = "Attack";
        g.elementAttackPower = "Element";
        g.magic = "Magic";
        g.defense = "Defence";
        g.speed = "Speed";
        g.dexterity = "Accuracy";
        g.evasion = "Evasion";
        g.equipment = "Equipment";
        g.close = "Close";
        g.battle_cancel = "Back";
        world.params.gs = data.settings;

        potion = expendable("Potion", true);
        antidote = expendable("Antidote", true);
        battleOnly = expendable("Smoke ball", false);
        chime = data.item("Healing chime");
        chime->type = Common::Rom::ItemType::EXPENDABLE_WITH_SKILL;
        chime->expendableWithSkill = std::make_unique<Common::Rom::Item::ExpendableWithSkill>();
        chime->expendableWithSkill->availableInField = true;
        sword = data.weapon("Bronze sword", 8);
        vest = data.armor("Leather vest");
        vest->equipable->defense = 5;

        const char* names[] = {"Aldo", "Mira", "Tobin"};
        for (int i = 0; i < 3; ++i) {
            Common::Rom::Hero* rom = data.hero(names[i]);
            rom->description = std::string(names[i]) + " walks by the lake.";
            Common::GameData::Hero* hero = party.AddMember(rom);
            hero->level = 5 + i;
            hero->maxHitpoint = hero->hitpoint = 60 + 10 * i;
            hero->maxMagicpoint = hero->magicpoint = 20;
            hero->power = 10;
            hero->vitality = 6;
            hero->magic = 8 + i;
            hero->speed = 7;
            faceIds[size_t(i)] = loadPicture(320 + i, 512, {std::uint8_t(200 - 40 * i), 150, 120, 255}, 0);
            world.params.partyChars.push_back({});
            world.params.partyChars.back().imgId = faceIds[size_t(i)];
        }
        leader = party.members[0]->rom;
        Common::GameData::Hero& first = *party.members[0];
        first.equipments[0] = sword;
        first.equipments[3] = vest;
        first.refreshEquipmentEffect(false, data.catalog);

        Engine::StatusDigest::sStatusIconImgId = loadPicture(256, 64, {255, 255, 255, 255}, 32);
    }
    ~MenuScreensWorld() { Game::resetRunState(); }

    Common::Rom::Item* expendable(const std::string& name, bool field) {
        Common::Rom::Item* item = data.item(name);
        item->type = Common::Rom::ItemType::EXPENDABLE;
        item->expendable = std::make_unique<Common::Rom::Item::Expendable>();
        item->expendable->availableInField = field;
        item->expendable->availableInBattle = true;
        return item;
    }

    // Places the window with the world's parameter set, as the menu does.
    void place(Engine::CommonWindow& w, int x, int y, int width, int height) {
        w.Initialize(&world.params, x, y, width, height);
    }
    // Opens the window and runs updates until it is shown.
    static void open(Engine::CommonWindow& w) {
        w.Show();
        for (int i = 0; i < 20 && w.windowState != Engine::CommonWindow::WindowState::SHOW_WINDOW; ++i)
            w.Update();
    }
    // One update with the keys held, then released.
    static void tap(Engine::CommonWindow& w, Input::KeyStates keys) {
        WindowWorld::press(keys);
        w.Update();
        WindowWorld::release();
    }
    // The queued quads of one loaded image.
    static std::vector<Platform::QuadCall> quadsOf(int imageId) {
        const auto* def =
            Engine::Graphics::instance() ? Engine::Graphics::instance()->find(imageId) : nullptr;
        std::vector<Platform::QuadCall> out;
        if (!def || !def->tex) return out;
        for (const Platform::QuadCall& q : queuedQuads())
            if (q.texture && q.texture == def->tex->obj()) out.push_back(q);
        return out;
    }
};

} // namespace Morva::Test
