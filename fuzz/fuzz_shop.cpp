// Drives the field's shop and discard flow with arbitrary goods, prices, stack limits, item kinds
// (weapon attributes of any value), inventories, purses, inventory limits and a stream of keys and
// pointer presses, frame by frame, drawing every frame. Money must stay within 0..9999999 and
// the control lock must never go below zero.
#include "field/WalkWorld.h"

#include "data/gamedata/Hero.h"
#include "data/gamedata/Party.h"
#include "data/rom/Item.h"
#include "platform/InputDevices.h"
#include "platform/Log.h"
#include "ui/ItemTrashController.h"
#include "ui/ShopWindow.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Morva;
using Common::Rom::Item;
using Common::Rom::ItemType;

constexpr int POOL = 8;
constexpr int FRAMES = 160;

// The input read from both ends: the keys from the front, the shop's set-up from the back, so
// that short inputs already press keys in a shop with goods (zero bytes read as ordinary values).
class Bytes {
public:
    Bytes(const std::uint8_t* data, std::size_t size) : front_(data), back_(data + size) {}
    bool empty() const { return front_ == back_; }
    std::uint8_t key() { return front_ < back_ ? *front_++ : 0; }
    std::uint8_t byte() { return front_ < back_ ? *--back_ : 0; }
    std::int32_t int32() {
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v |= static_cast<std::uint32_t>(byte()) << (8 * i);
        return static_cast<std::int32_t>(v);
    }
    // Mostly small numbers around the prices of a shop; any 32-bit value now and then.
    std::int32_t number() {
        const std::uint8_t b = byte();
        return b < 224 ? ((b + 4) % 112) * 3 - 6 : int32();
    }

private:
    const std::uint8_t* front_;
    const std::uint8_t* back_;
};

struct World : Test::WalkWorld {
    World() {
        auto& g = settings->glossary;
        g.buy = "Buy";
        g.sell = "Sell";
        g.shopCancel = "Leave";
        g.tradeComplete = "Bought {0}.";
        g.sellComplete = "Sold {0} {1}.";
        g.inventoryAllOfStackThrowAway = "Throw {0} away?";
        g.inventoryAbandonItem = "Leave {0}";
        for (int i = 0; i < POOL; ++i) {
            auto item = std::make_unique<Item>();
            item->guId = Common::Guid::NewGuid();
            item->name = "item" + std::to_string(i);
            item->weapon = std::make_unique<Item::Weapon>();
            item->equipable = std::make_unique<Item::Equipable>();
            item->expendable = std::make_unique<Item::Expendable>();
            pool[static_cast<std::size_t>(i)] = item.get();
            catalog.addItem(std::move(item), Common::Catalog::ALWAYS);
        }
        frames(2);
    }
    std::array<Item*, POOL> pool{};
};

World& world() {
    static World* w = [] {
        Platform::Log::setSink([](Platform::LogLevel, std::string_view) {});
        return new World();
    }();
    return *w;
}

const char* const kKeys[] = {"Up", "Down", "Left", "Right", "Z", "X"};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    World& w = world();
    Bytes in(data, size);
    auto& party = w.party();
    for (Item* item : w.pool) {
        item->price = in.number();
        const std::uint8_t limit = in.byte();
        item->maxNum = limit < 250 ? (limit + 98) % 99 + 1 : in.int32();
        item->type = static_cast<ItemType>(in.byte() % 8);
        item->weapon->attribute = in.number();
        item->weapon->attrAttack = in.number();
        item->weapon->attack = in.number();
        item->equipable->defense = in.number();
        item->equipable->evasion = in.number();
    }
    party.items.clear();
    const int stacks = in.byte() % 10;
    for (int i = 0; i < stacks; ++i)
        party.items.push_back({w.pool[in.byte() % POOL], in.number()});
    const std::uint8_t purse = in.byte();
    party.SetMoney(purse < 200 ? purse * 10 + 100 : in.int32() % (Common::GameData::Party::MAX_MONEY + 1));
    party.inventoryMax = in.byte() % 12 - 1;

    std::vector<Item*> goods;
    std::vector<int> prices;
    const int n = (in.byte() + 3) % 7;
    for (int i = 0; i < n; ++i)
        goods.push_back(w.pool[in.byte() % POOL]);
    const int priced = in.byte() % 8;
    for (int i = 0; i < priced; ++i)
        prices.push_back(in.number());
    if (in.byte() % 4 == 3) {
        const std::uint8_t pick = in.byte();
        w.scene->ShowTrashWindow(pick % 3 == 0   ? Common::Guid{}
                                 : pick % 3 == 1 ? Common::Guid::NewGuid()
                                                 : w.pool[pick % POOL]->guId,
                                 in.number());
    } else {
        w.scene->ShowShop(goods, prices);
    }

    for (int frame = 0; frame < FRAMES && !in.empty(); ++frame) {
        const std::uint8_t b = in.key();
        if (b < 6 * 20) {
            w.frames(1, {kKeys[b % 6]});
        } else if (b < 200) {
            w.frames(1);
        } else {
            Platform::InputEvent e;
            e.device = Platform::InputEvent::Device::Mouse;
            e.name = "left";
            e.state = b % 3 == 0 ? Platform::InputEvent::State::Up : Platform::InputEvent::State::Down;
            e.x = float(in.key()) / 255.0f;
            e.y = float(in.key()) / 255.0f;
            Platform::InputDevices::apply(e);
            w.frames(1);
        }
        w.scene->Draw();
        const std::int32_t money = party.GetMoney();
        if (money < 0 || money > Common::GameData::Party::MAX_MONEY) std::abort();
        if (w.scene->playerLocked.value() < 0) std::abort();
    }
    // Back out of whatever is open, so that the next input starts on a quiet field.
    Platform::InputEvent up;
    up.device = Platform::InputEvent::Device::Mouse;
    up.name = "left";
    up.state = Platform::InputEvent::State::Up;
    Platform::InputDevices::apply(up);
    for (int i = 0; i < 40 && (w.scene->IsShopVisible() || w.scene->IsTrashVisible()); ++i) {
        w.frames(1, {"X"});
        w.frames(1);
    }
    if (w.scene->IsTrashVisible()) {
        // Only its bottom box leaves the flow: throw the first sellable stack away or give up.
        for (int i = 0; i < 60 && w.scene->IsTrashVisible(); ++i)
            w.frames(1, {i % 3 == 0 ? "Up" : "Z"});
    }
    w.frames(100);
    return 0;
}
