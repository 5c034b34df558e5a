// The menu screens painted headless, one whole frame each, compared with their committed images:
// the inventory with the info window, the party panel choosing a target (a poisoned member and a
// fallen one), the equipment preview, and the status window with the hero's picture.
//
// MORVA_UPDATE_GOLDEN=1 writes the committed images anew instead of comparing with them
// (support/GoldenFrame.h).
#include "MenuScreensWorld.h"

#include "platform/OverlayRenderer.h"
#include "platform/RenderTarget.h"

#include "support/GoldenFrame.h"

#include <gtest/gtest.h>

#include <functional>

namespace Morva::Test {
namespace {

using Ailment = Common::GameData::Hero::StatusAilments;

// An icon sheet of 8 x 4 cells of 32, each a square of its own colour on a clear ground.
int iconSheet() {
    Platform::Image sheet(256, 128);
    // Cell 10 has its corner at (64, 32): column 10 % 8 = 2, row 10 / 8 = 1. Each square covers 6
    // to 25 inside its cell. Over cells 0 to 31 the colour channels stay between 60 and 246, so
    // the casts to a byte lose nothing.
    for (int cell = 0; cell < 32; ++cell)
        for (int y = 6; y < 26; ++y)
            for (int x = 6; x < 26; ++x)
                sheet.setPixel((cell % 8) * 32 + x, (cell / 8) * 32 + y,
                               {std::uint8_t(60 + cell * 6), std::uint8_t(220 - cell * 5),
                                std::uint8_t(120 + (cell % 3) * 50), 255});
    return Engine::Graphics::LoadImage(Common::MemoryStream(sheet.encodePng()), 32, 32);
}

class MenuScreensGalleryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A failed assertion here keeps the test body from running, and the renderer is made only
        // once a device is known to exist.
        ASSERT_NE(w.device, nullptr);
        renderer = std::make_unique<Platform::OverlayRenderer>();
        sheet = iconSheet();
        const Common::Guid sheetGuid = Common::Guid::NewGuid();
        // The six items get the numbers 0 to 5 in this order, so their pictures differ; the Sabre
        // later takes 6.
        for (Common::Rom::Item* item : {w.potion, w.antidote, w.chime, w.battleOnly, w.sword, w.vest})
            item->icon = {sheetGuid, std::uint8_t(iconX++), 1};
        dic[sheetGuid] = sheet;
        w.potion->description = "Restores 50 HP.";
        // The tests count on this order: entry 0, the potion, is what the info window shows.
        w.party.items = {{w.potion, 3}, {w.antidote, 2}, {w.chime, 1}, {w.battleOnly, 4}, {w.sword, 1}};
    }
    // Lets the renderer go while w, which holds the device, is still there.
    void TearDown() override { renderer.reset(); }

    // Opens the windows, lets draw queue them over a dark field, paints the frame and compares it.
    void expectFrame(const std::vector<Engine::CommonWindow*>& windows, const std::string& name,
                     const std::function<void()>& beforeDraw = {}) {
        for (Engine::CommonWindow* window : windows)
            MenuScreensWorld::open(*window);
        // Runs after the opening, so the selection it sets is the one drawn, whatever opening did
        // to it.
        if (beforeDraw) beforeDraw();
        // Anything queued earlier is dropped before the background goes in; clearing later would
        // lose the field itself.
        WindowWorld::clearQueue();
        Engine::Graphics::DrawFillRect(0, 0, 960, 540, 40, 60, 50, 255, 0);
        for (Engine::CommonWindow* window : windows)
            window->Draw();
        Platform::RenderTarget& target = w.device->frame();
        target.bind();
        target.clear(0, 0, 0, 1);
        Platform::OverlayQueue queue;
        // The windows' Draw calls only queue. DrawAll hands the queue over for the target's size,
        // the renderer paints it, and the pixels can be read only after that.
        BrisalGfx::SpriteBatch::DrawAll(queue, target.width(), target.height());
        renderer->draw(queue, target);
        const Platform::Image frame = target.readPixels();
        MORVA_EXPECT_GOLDEN_FRAME(frame, std::string(MORVA_SOURCE_DIR) + "/tests/ui/golden/" + name + ".png",
                                  name);
    }

    MenuScreensWorld w;
    std::unique_ptr<Platform::OverlayRenderer> renderer;
    std::map<Common::Guid, int> dic;
    int sheet = -1;
    int iconX = 0;
};

TEST_F(MenuScreensGalleryTest, TheInventoryBesideTheInfoWindow) {
    Engine::ItemList list;
    list.party = &w.party;
    w.place(list, 634, 291, 624, 422);
    list.iconDic = dic;
    Engine::ItemNumWindow info;
    w.place(info, 168, 259, 312, 486);
    info.stack = w.party.items[0];
    // The info window takes the item's icon and the image id directly, whereas the list is given
    // the map from Guid to image.
    info.icon = w.potion->icon;
    info.imgId = sheet;
    expectFrame({&list, &info}, "menu_items");
}

TEST_F(MenuScreensGalleryTest, ThePartyPanelChoosingATarget) {
    w.party.members[1]->statusAilments = Ailment::POISON;
    w.party.members[2]->statusAilments = Ailment::DOWN;
    // Assigning the flag leaves the hit points as they were, so they are set to 0 by hand.
    w.party.members[2]->hitpoint = 0;
    Engine::StatusDigest digest;
    digest.party = &w.party;
    digest.showReturn = true;
    w.place(digest, 634, 291, 624, 422);
    expectFrame({&digest}, "menu_party", [&] {
        digest.selectable = true;
        digest.selected = 1;
    });
}

TEST_F(MenuScreensGalleryTest, TheEquipmentPreviewOfAStrongerWeapon) {
    Common::Rom::Item* sabre = w.data.weapon("Sabre", 20);
    // The map holds one sheet, so its first key is the sheet's Guid.
    sabre->icon = {dic.begin()->first, 6, 1};
    w.party.items.push_back({sabre, 1});
    Engine::StatusDigest digest;
    digest.party = &w.party;
    w.place(digest, 634, 291, 624, 422);
    // The digest is not passed to expectFrame and so is neither opened nor drawn there; it only
    // feeds the info window through its status pointer, and its layout is refreshed by hand.
    digest.refreshLayoutInfo();
    Engine::EquipItemList candidates;
    candidates.party = &w.party;
    candidates.hero = w.leader;
    w.place(candidates, 634, 291, 624, 422);
    candidates.iconDic = dic;
    Engine::ItemNumWindow info;
    w.place(info, 168, 259, 312, 486);
    info.status = &digest;
    info.statusIndex = 0;
    info.stack = Common::GameData::Party::ItemStack{w.sword, -1};
    info.icon = w.sword->icon;
    info.imgId = sheet;
    info.showDescription = false;
    info.showStatusDetail = info.showDiff = true;
    info.destItem = sabre;
    expectFrame({&candidates, &info}, "menu_equip", [&] { candidates.selected = 2; });
}

TEST_F(MenuScreensGalleryTest, TheStatusWindowWithTheHerosPicture) {
    Engine::StatusWindow status;
    status.party = &w.party;
    w.place(status, 634, 323, 624, 486);
    status.iconDic = dic;
    expectFrame({&status}, "menu_status");
}

} // namespace
} // namespace Morva::Test
