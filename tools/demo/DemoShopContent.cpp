#include "demo/DemoShopContent.h"

#include "data/GameSettings.h"
#include "data/rom/Event.h"
#include "data/rom/Map.h"
#include "data/rom/Script.h"
#include "demo/DemoMenuContent.h"
#include "platform/Image.h"

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace Morva::Demo {

namespace {

namespace Rom = Common::Rom;
using FuncType = Rom::Script::Command::FuncType;
using Platform::Image;
using Platform::Rgba8;

// Two cells of 32 x 24 side by side: an arrow up, an arrow down, white with a dark rim.
Image upDownArrows() {
    constexpr int W = 32, H = 24;
    Image img(2 * W, H);
    for (int cell = 0; cell < 2; ++cell)
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                // Rows from the arrow's point: the up arrow points at the top, the down one at the bottom.
                const int row = cell == 0 ? y - 4 : H - 5 - y;
                const int half = std::abs(x - W / 2);
                if (row < 0 || row > 15) continue;
                if (half <= row) img.setPixel(cell * W + x, y, Rgba8{255, 255, 255, 255});
                else if (half <= row + 2) img.setPixel(cell * W + x, y, Rgba8{40, 40, 60, 255});
            }
    return img;
}

const GlossaryRow kShopTexts[] = {
    {&Rom::Glossary::buy, "Buy"},
    {&Rom::Glossary::sell, "Sell"},
    {&Rom::Glossary::shopCancel, "Leave"},
    {&Rom::Glossary::tradeComplete, "You bought {0}."},
    {&Rom::Glossary::sellComplete, "You sold {0}."},
    {&Rom::Glossary::noItem, "Nothing"},
    {&Rom::Glossary::expendableItem, "Consumable"},
    {&Rom::Glossary::weapon, "Weapon"},
    {&Rom::Glossary::attackPower, "Attack"},
    {&Rom::Glossary::elementAttackPower, "Element attack"},
    {&Rom::Glossary::armor, "Armour"},
    {&Rom::Glossary::defense, "Defence"},
    {&Rom::Glossary::shield, "Shield"},
    {&Rom::Glossary::evasion, "Evasion"},
    {&Rom::Glossary::head, "Head"},
    {&Rom::Glossary::accessory, "Accessory"},
    {&Rom::Glossary::holdNum, "Held"},
    {&Rom::Glossary::yes, "Yes"},
    {&Rom::Glossary::no, "No"},
};

// One command of the shopkeeper's script at its indent, with integer and GUID attributes.
struct Line {
    FuncType type;
    std::int32_t indent;
    std::vector<std::int32_t> ints;
    std::vector<int> ids;
    std::string text;
};

// Greets, opens the shop (the herb at a bargain, the other goods at their own prices), then
// thanks a buyer or bids a browser farewell.
std::unique_ptr<Rom::Script> shopkeeperScript() {
    auto script = std::make_unique<Rom::Script>();
    script->guId = demoId(ShopIds::SCRIPT_SHOPKEEPER);
    script->name = "Shopkeeper talk";
    script->trigger = Rom::Script::Trigger::TALK;
    constexpr std::int32_t kMessageBottom = 2;
    auto message = [&](std::int32_t indent, const char* text) {
        auto command = script->commands.add(FuncType::MESSAGE, indent);
        command.pushAttr(std::string_view(text));
        command.pushAttr(kMessageBottom);
    };
    message(0, "Welcome, traveller! Fine wares for the road.");
    const std::vector<int> goods{Ids::ITEM_HERB, Ids::ITEM_SWORD, MenuIds::ITEM_FLAME_BLADE, Ids::ITEM_VEST,
                                 MenuIds::ITEM_SHIELD, MenuIds::ITEM_CAP};
    auto shop = script->commands.add(FuncType::SHOP, 0);
    shop.pushAttr(static_cast<std::int32_t>(goods.size()));
    for (int id : goods)
        shop.pushAttr(demoId(id));
    // The herb's own price; the others keep the database's.
    shop.pushAttr(8);
    message(1, "Thank you kindly! Come back soon.");
    script->commands.add(FuncType::ELSE, 0);
    message(1, "Just looking? Safe travels.");
    script->commands.add(FuncType::ENDIF, 0);
    return script;
}

} // namespace

bool addShopContent(DemoPack& pack, DemoDatabase& db) {
    const std::vector<std::uint8_t> png = upDownArrows().encodePng();
    if (png.empty() || !pack.addFile("updown.png", png)) return false;

    for (auto& record : db.settings.records)
        if (auto* settings = dynamic_cast<Rom::GameSettings*>(record.get())) {
            for (const auto& [field, text] : kShopTexts)
                if ((settings->glossary.*field).empty()) settings->glossary.*field = text;
            // The discard flow asks its question and labels its button with these two.
            settings->glossary.inventoryAllOfStackThrowAway = "Throw away all of the {0}?";
            settings->glossary.inventoryAbandonItem = "Leave the {0} behind";
        }

    if (db.maps.empty() || db.maps[0].records.empty()) return false;
    auto* start = dynamic_cast<Rom::Map*>(db.maps[0].records[0].get());
    if (!start) return false;
    auto event = std::make_unique<Rom::Event>();
    event->guId = demoId(ShopIds::EVENT_SHOPKEEPER);
    event->name = "Shopkeeper";
    auto script = shopkeeperScript();
    Rom::Event::Sheet sheet;
    sheet.name = "shop";
    sheet.graphic = demoId(Ids::GUIDE_SHEET);
    sheet.direction = 1;
    sheet.priority = Rom::Event::Priority::EQUAL;
    sheet.script = script->guId;
    event->sheetList.push_back(std::move(sheet));
    Rom::Map::EventRef ref;
    ref.x = kShopkeeperX;
    ref.y = kShopkeeperZ;
    ref.guId = event->guId;
    start->addEvent(ref);
    db.maps[0].records.push_back(std::move(event));
    db.maps[0].records.push_back(std::move(script));
    return true;
}

} // namespace Morva::Demo
