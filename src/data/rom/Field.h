#pragma once
// A world map drawn on a grid: named spots with icons, each leading to an entrance cell of a
// map, and routes that join pairs of spots. The game reads no rule from it; only its stored
// form and its lookups matter.
#include "data/BinaryReader.h"
#include "data/BinaryWriter.h"
#include "data/Guid.h"
#include "data/OrderedMap.h"
#include "data/RomItem.h"
#include "data/rom/IconRef.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace Morva::Common::Rom {

class Field : public RomItem {
public:
    // One grid square in world map units: a spot at grid position (x, y) lies at (24 x, 24 y).
    static constexpr std::int32_t FIELD_GRID = 24;

    struct Spot {
        std::int32_t id = 0;
        std::string name;
        Resource::IconRef icon;
        // The grid position.
        std::int32_t x = 0;
        std::int32_t y = 0;
        std::int32_t switchIndex = -1;
        // The map entered, and its entrance cell.
        Guid map;
        std::int32_t entX = 0;
        std::int32_t entY = 0;
        friend bool operator==(const Spot&, const Spot&) = default;
    };

    struct Route {
        // The ids of the two spots the route joins.
        std::array<std::int32_t, 2> spotId{};
        std::int32_t switchIndex = -1;
        friend bool operator==(const Route&, const Route&) = default;
    };

    void save(BinaryWriter& writer) override;
    // Replaces the spots and routes; a spot whose id repeats replaces the earlier one.
    void load(BinaryReader& reader) override;

    // Returns nextId and then increases it.
    std::int32_t getEmptyID() { return nextId++; }
    // The first spot in table order at that grid position; none when there is none.
    const Spot* findSpot(std::int32_t x, std::int32_t y) const;
    // The first route joining spots a and b, in either order; none when there is none.
    Route* findRoute(std::int32_t a, std::int32_t b);
    // Removes every route one of whose ends is not a spot of the table.
    void consistency();
    // The first route that passes within 16 units of the point (x, y), in world map units;
    // none when no route does. A route whose spots are not both in the table is passed over.
    Route* checkHitRoute(std::int32_t x, std::int32_t y);
    // Whether the point lies within 16 units of the point on the segment a–b that divides it
    // in the ratio of the point's distances to a and b. A point on both ends of a segment of
    // no length lies on it.
    static bool checkHitRouteImpl(std::int32_t x, std::int32_t y, std::int32_t ax, std::int32_t ay,
                                  std::int32_t bx, std::int32_t by);

    // The map record the world map refers to.
    Guid refMap;
    std::int32_t nextId = 0;
    // Spots by id, in the order they were entered.
    OrderedMap<std::int32_t, Spot> spots;
    std::vector<Route> routes;
};

} // namespace Morva::Common::Rom
