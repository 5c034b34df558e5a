// Whole headless frames of the demo's shop and discard flow on the lakeside: the goods list with
// the detail pane comparing the party with the flame blade, the count pane buying two of them,
// and the discard list with its abandon button for a herb that does not fit. Compared with their
// committed images (MORVA_UPDATE_GOLDEN=1 writes them anew).
#include "support/KeyEvents.h"
#include "host/GameHarness.h"
#include "support/GoldenFrame.h"

#include "data/Catalog.h"
#include "data/gamedata/GameDataManager.h"
#include "data/gamedata/Party.h"
#include "data/rom/Item.h"
#include "field/MapScene.h"
#include "host/Graphics.h"
#include "host/adapter/Texture.h"
#include "platform/InputDevices.h"
#include "platform/OverlayRenderer.h"
#include "platform/Random.h"
#include "ui/MessageWindow.h"
#include "ui/ShopWindow.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <utility>
#include <variant>
#include <string>

namespace Morva::Host::Testing {
namespace {

const std::string kGoldenDir = std::string(MORVA_SOURCE_DIR) + "/tests/field/golden/";
// The demo's record ids: the herb, the sword, the vest, the flame blade, the shield and the cap.
constexpr int HERB = 30, SWORD = 31, VEST = 32, FLAME_BLADE = 1315, SHIELD = 1316, CAP = 1317;

Common::Guid demoGuid(int n) {
    char text[40];
    std::snprintf(text, sizeof text, "de3a0000-0000-4000-8000-%012d", n);
    return *Common::Guid::Parse(text);
}

struct ShopFrames {
    GameHarness game{{"/SkipTitle"}};

    Engine::MapScene& field() { return *game.game()->mapScene; }
    Common::Rom::Item* item(int n) {
        return game.game()->catalog->getItemFromGuid<Common::Rom::Item>(demoGuid(n));
    }
    void key(const std::string& name, bool down) { ::Morva::Test::applyKey(name, down); }
    void press(const std::string& name, int times = 1) {
        for (int i = 0; i < times; ++i) {
            key(name, true);
            game.frame();
            key(name, false);
            game.frame();
        }
    }
    // The quads of "updown.png" in the last frame's overlay.
    std::size_t arrowQuads() {
        const auto* def = Engine::Graphics::instance()->find(field().shopWindow->cursorImgId);
        std::size_t n = 0;
        for (const auto& call : game.lastOverlay.calls())
            if (auto* q = std::get_if<Platform::QuadCall>(&call); q && def && def->tex && q->texture == def->tex->obj())
                ++n;
        return n;
    }
    Platform::Image shot() {
        Platform::OverlayRenderer().draw(game.lastOverlay, game.device()->frame());
        return game.device()->readFrame();
    }
};

TEST(ShopFrames, TheDetailAndCountPanesAndTheDiscardList) {
    Platform::Random::setDefaultSeed(29);
    ShopFrames w;
    if (!w.game.hasDevice()) GTEST_SKIP() << "no graphics device";
    ASSERT_TRUE(w.game.runUntil(Engine::GameMain::Scenes::MAP));
    // The welcome on arrival: its pages are read away first.
    for (int i = 0; i < 600 && (w.field().isLoading || w.field().messageWindow->isVisible() || i < 60); ++i) {
        if (i % 20 == 0) w.press("Z");
        w.game.frame();
    }
    ASSERT_FALSE(w.field().messageWindow->isVisible());
    Common::GameData::Party& party = *w.game.game()->data->party;
    party.SetMoney(4000);

    std::map<std::string, Platform::Image> frames;
    w.field().ShowShop({w.item(HERB), w.item(SWORD), w.item(FLAME_BLADE), w.item(VEST), w.item(SHIELD), w.item(CAP)},
                       {8});
    w.game.frames(30);
    w.press("Z"); // buy
    w.game.frames(40);
    w.press("Down", 2);
    w.game.frames(10);
    ASSERT_EQ(w.field().shopWindow->itemList->selectedItem, w.item(FLAME_BLADE));
    frames["shop_detail"] = w.shot();
    w.press("Z");
    w.game.frames(20);
    w.press("Up");
    w.game.frames(10);
    ASSERT_EQ(w.field().shopWindow->windowState, Engine::ShopWindow::WindowState::SHOW_CONFIRM_WINDOW);
    EXPECT_EQ(w.field().shopWindow->confirmNum, 2);
    frames["shop_count"] = w.shot();
    // The arrows are left out only at a bound of exactly 0; a negative one (a stack held past its
    // limit) still shows them.
    for (const auto& [bound, arrows] : {std::pair{0, 0u}, std::pair{-2, 2u}, std::pair{5, 2u}}) {
        w.field().shopWindow->maxConfirmNum = bound;
        w.game.frame();
        EXPECT_EQ(w.arrowQuads(), arrows) << bound;
    }
    w.field().shopWindow->maxConfirmNum = 2;
    w.press("X");
    w.game.frames(20);
    w.press("X");
    w.game.frames(20);
    w.press("X");
    w.game.frames(40);
    ASSERT_FALSE(w.field().IsShopVisible());

    // A full bag: the herb found does not fit.
    party.items.clear();
    for (int n : {SWORD, VEST, FLAME_BLADE, SHIELD, CAP})
        party.AddItem(demoGuid(n), 1);
    party.inventoryMax = 5;
    w.field().ShowTrashWindow(demoGuid(HERB), 2);
    w.game.frames(20);
    w.press("Down", 3); // into the abandon button
    w.game.frames(10);
    frames["trash_list"] = w.shot();

    bool written = false;
    for (const auto& [name, frame] : frames) {
        bool wrote = false;
        EXPECT_TRUE(::Morva::Test::matchesGolden(frame, kGoldenDir + name + ".png", name, wrote));
        written = written || wrote;
    }
    if (written) GTEST_SKIP() << "wrote the shop's golden images";
}

} // namespace
} // namespace Morva::Host::Testing
