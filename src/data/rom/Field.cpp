/*
 * Stores and reads a world map of spots and routes, and finds the spot or route at a position.
 * Routes hold spot ids rather than pointers, so a hit test looks both ends up in the spot table,
 * and a route can outlast its spots until consistency removes it. Spot lookups take grid
 * positions, while route hits take world map units, FIELD_GRID to a square. save and load must
 * treat the fields in the same order, since they write no marks between them.
 */
#include "data/rom/Field.h"

#include <algorithm>
#include <cmath>

namespace Morva::Common::Rom {

namespace {

// Half the width of a route, in world map units.
constexpr std::int64_t ROUTE_REACH = 16;

// The distance test of checkHitRouteImpl, in 64 bits so that spots far out cannot overflow.
bool nearRoute(std::int64_t x, std::int64_t y, std::int64_t ax, std::int64_t ay, std::int64_t bx,
               std::int64_t by) {
    auto squared = [](std::int64_t dx, std::int64_t dy) { return dx * dx + dy * dy; };
    const double dA = std::sqrt(static_cast<double>(squared(ax - x, ay - y)));
    const double dB = std::sqrt(static_cast<double>(squared(bx - x, by - y)));
    // Both distances are 0 only when the point is both ends of a route of no length.
    if (dA + dB == 0) return true;
    // The share of the way from a to b, taken from the two distances and so within 0 to 1. It is
    // not the foot of the perpendicular: with ends (0, 0) and (48, 0), the point (24, 10) is 26
    // from both, t is 0.5 and the compared point is (24, 0), a hit. The point (0, 15) gives t of
    // about 0.23 and the compared point (11, 0), whose squared distance 346 is a miss.
    const double t = dA / (dA + dB);
    const auto px = static_cast<std::int64_t>(static_cast<double>(ax) + static_cast<double>(bx - ax) * t);
    const auto py = static_cast<std::int64_t>(static_cast<double>(ay) + static_cast<double>(by - ay) * t);
    // Comparing squares needs no further root. The test is strict, so a distance of exactly 16
    // misses.
    return squared(x - px, y - py) < ROUTE_REACH * ROUTE_REACH;
}

} // namespace

void Field::save(BinaryWriter& w) {
    RomItem::save(w);
    w.WriteGuid(refMap);
    w.WriteInt32(nextId);
    w.WriteInt32(static_cast<std::int32_t>(spots.size()));
    for (const auto& [id, spot] : spots) {
        // The spot's own id is written, not the table key, and load enters the spot under it; the
        // two must agree for a lookup to work after a reload.
        w.WriteInt32(spot.id);
        w.WriteString(spot.name);
        spot.icon.save(w);
        w.WriteInt32(spot.x);
        w.WriteInt32(spot.y);
        w.WriteInt32(spot.switchIndex);
        w.WriteGuid(spot.map);
        w.WriteInt32(spot.entX);
        w.WriteInt32(spot.entY);
    }
    w.WriteInt32(static_cast<std::int32_t>(routes.size()));
    for (const Route& route : routes) {
        w.WriteInt32(route.spotId[0]);
        w.WriteInt32(route.spotId[1]);
        w.WriteInt32(route.switchIndex);
    }
}

void Field::load(BinaryReader& r) {
    RomItem::load(r);
    refMap = r.ReadGuid();
    nextId = r.ReadInt32();
    spots.clear();
    routes.clear();
    const std::int32_t spotCount = r.ReadInt32();
    for (std::int32_t i = 0; i < spotCount && r.entryStored(spotCount - i, 59); ++i) {
        Spot spot;
        spot.id = r.ReadInt32();
        spot.name = r.ReadString();
        spot.icon.load(r);
        spot.x = r.ReadInt32();
        spot.y = r.ReadInt32();
        spot.switchIndex = r.ReadInt32();
        spot.map = r.ReadGuid();
        spot.entX = r.ReadInt32();
        spot.entY = r.ReadInt32();
        spots.set(spot.id, std::move(spot));
    }
    const std::int32_t routeCount = r.ReadInt32();
    routes.reserve(r.countBound(routeCount, 12));
    // One route takes 12 bytes, three int32 values. A changed route layout needs this number and
    // the one in reserve changed too.
    for (std::int32_t i = 0; i < routeCount && r.entryStored(routeCount - i, 12); ++i) {
        Route route;
        route.spotId[0] = r.ReadInt32();
        route.spotId[1] = r.ReadInt32();
        route.switchIndex = r.ReadInt32();
        routes.push_back(route);
    }
}

const Field::Spot* Field::findSpot(std::int32_t x, std::int32_t y) const {
    for (const auto& [id, spot] : spots)
        if (spot.x == x && spot.y == y) return &spot;
    return nullptr;
}

Field::Route* Field::findRoute(std::int32_t a, std::int32_t b) {
    auto it = std::ranges::find_if(routes, [&](const Route& route) {
        return (route.spotId[0] == a && route.spotId[1] == b) ||
               (route.spotId[0] == b && route.spotId[1] == a);
    });
    // The pointer leads into the routes vector, so adding or removing routes can invalidate it.
    return it == routes.end() ? nullptr : &*it;
}

void Field::consistency() {
    std::erase_if(routes, [this](const Route& route) {
        return !spots.contains(route.spotId[0]) || !spots.contains(route.spotId[1]);
    });
}

Field::Route* Field::checkHitRoute(std::int32_t x, std::int32_t y) {
    const std::int64_t g = FIELD_GRID;
    for (Route& route : routes) {
        const Spot* a = spots.find(route.spotId[0]);
        const Spot* b = spots.find(route.spotId[1]);
        if (!a || !b) continue;
        // Because g is 64 bits wide, the products are too. A spot at grid (2, 1) becomes (48, 24).
        const std::int64_t ax = a->x * g, ay = a->y * g, bx = b->x * g, by = b->y * g;
        // A cheap rejection before the square roots. The compared point lies between the two ends,
        // so a point outside the box widened by the reach is at least 16 away from it and no hit
        // is lost.
        const bool inBox = std::min(ax, bx) - ROUTE_REACH < x && x < std::max(ax, bx) + ROUTE_REACH &&
                           std::min(ay, by) - ROUTE_REACH < y && y < std::max(ay, by) + ROUTE_REACH;
        if (!inBox) continue;
        if (nearRoute(x, y, ax, ay, bx, by)) return &route;
    }
    return nullptr;
}

bool Field::checkHitRouteImpl(std::int32_t x, std::int32_t y, std::int32_t ax, std::int32_t ay,
                              std::int32_t bx, std::int32_t by) {
    return nearRoute(x, y, ax, ay, bx, by);
}

} // namespace Morva::Common::Rom
