#pragma once
// The shop's part of the demo game: a shopkeeper on the lakeside's terrace who sells the herb and
// the equipment and buys anything with a price, the arrows of the shop's count pane
// ("updown.png"), and the glossary texts of the shop and the discard flow.
#include "demo/DemoContent.h"
#include "demo/DemoPack.h"

namespace Morva::Demo {

// Ids of the shop's records, in a range of their own.
namespace ShopIds {
enum : int {
    EVENT_SHOPKEEPER = 3100,
    SCRIPT_SHOPKEEPER,
};
} // namespace ShopIds

// The shopkeeper's cell on the start map (the terrace east of the stairs).
constexpr int kShopkeeperX = 26;
constexpr int kShopkeeperZ = 3;

// Adds the shopkeeper to the start map, "updown.png" and the texts. Call after buildMaps and
// addMenuContent. False when the picture cannot be written or there is no start map.
bool addShopContent(DemoPack& pack, DemoDatabase& db);

} // namespace Morva::Demo
