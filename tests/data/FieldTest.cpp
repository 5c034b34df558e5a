// World maps: their stored form, spot and route lookups, and the route hit test.
#include "RoundTrip.h"

#include "data/rom/Field.h"

#include <gtest/gtest.h>

namespace Morva::Test {
namespace {

using Common::Guid;
using Common::Rom::Field;

Field::Spot spot(std::int32_t id, std::int32_t x, std::int32_t y) {
    Field::Spot s;
    s.id = id;
    s.name = "spot " + std::to_string(id);
    s.x = x;
    s.y = y;
    return s;
}

// Spots 3 at (0, 0), 5 at (10, 0) and 7 at (10, 10); routes 3–5 and 7–5.
Field sampleField() {
    Field f;
    f.name = "World";
    f.refMap = *Guid::Parse("0f1e1d00-0000-4000-8000-000000000001");
    f.nextId = 8;
    for (Field::Spot s : {spot(3, 0, 0), spot(5, 10, 0), spot(7, 10, 10)})
        f.spots.set(s.id, s);
    Field::Spot* town = f.spots.find(5);
    town->icon = {*Guid::Parse("1c0e0000-0000-4000-8000-000000000002"), 4, 9};
    town->switchIndex = 12;
    town->map = f.refMap;
    town->entX = 6;
    town->entY = 7;
    f.routes = {{{3, 5}, -1}, {{7, 5}, 2}};
    return f;
}

TEST(FieldRecord, RoundTripKeepsSpotsInTableOrderAndRoutes) {
    Field f = sampleField();
    roundTrip(f, {9, 6}, [](const Field& a, const Field& b) {
        EXPECT_EQ(b.refMap, a.refMap);
        EXPECT_EQ(b.nextId, 8);
        std::vector<std::int32_t> ids;
        for (const auto& [id, s] : b.spots)
            ids.push_back(id);
        EXPECT_EQ(ids, (std::vector<std::int32_t>{3, 5, 7}));
        EXPECT_EQ(*b.spots.find(5), *a.spots.find(5));
        EXPECT_EQ(b.routes, a.routes);
    });
    Common::Catalog catalog;
    EXPECT_NE(roundTripInCatalog(catalog, f), nullptr);

    // Reading replaces what the record held; a spot id stored twice keeps the later spot.
    Field twice;
    twice.spots.set(5, spot(5, 1, 1));
    twice.spots.set(3, spot(3, 2, 2));
    twice.routes.push_back({});
    auto copy = loadAs<Field>(savedBytes(twice));
    EXPECT_EQ(copy->spots.size(), 2u);
    EXPECT_TRUE(copy->spots.find(5) && copy->spots.find(3));
    EXPECT_EQ(copy->routes.size(), 1u);
}

TEST(FieldRecord, LookupsAndConsistency) {
    Field f = sampleField();
    Field fresh;
    EXPECT_EQ(fresh.getEmptyID(), 0);
    EXPECT_EQ(fresh.getEmptyID(), 1);

    ASSERT_NE(f.findSpot(10, 0), nullptr);
    EXPECT_EQ(f.findSpot(10, 0)->id, 5);
    EXPECT_EQ(f.findSpot(0, 10), nullptr);
    EXPECT_EQ(f.findRoute(5, 3), &f.routes[0]) << "either order";
    EXPECT_EQ(f.findRoute(5, 7), &f.routes[1]);
    EXPECT_EQ(f.findRoute(3, 7), nullptr);

    f.routes.push_back({{3, 7}, -1});
    f.spots.erase(3);
    f.consistency();
    EXPECT_EQ(f.routes, (std::vector<Field::Route>{{{7, 5}, 2}}));
}

TEST(FieldRecord, RouteHitTest) {
    Field f = sampleField();
    struct Case {
        std::int32_t x, y;
        const Field::Route* want;
    };
    const Field::Route* across = &f.routes[0]; // (0, 0) to (240, 0)
    const Field::Route* down = &f.routes[1];   // (240, 240) to (240, 0)
    for (Case c :
         {Case{120, 0, across}, Case{120, 15, across}, Case{120, 16, nullptr}, Case{0, 0, across},
          Case{-5, 0, across},
          // Inside the box but too far from the point the distances pick on the route.
          Case{-15, 0, nullptr},
          // On the box's edge: outside.
          Case{-16, 0, nullptr}, Case{240, 120, down}, Case{256, 120, nullptr}, Case{100, 100, nullptr}}) {
        EXPECT_EQ(f.checkHitRoute(c.x, c.y), c.want) << c.x << ", " << c.y;
    }

    // A route between two spots on the same square, hit right on it: no division by zero.
    Field same;
    same.spots.set(1, spot(1, 2, 2));
    same.spots.set(2, spot(2, 2, 2));
    same.routes = {{{1, 2}, -1}};
    EXPECT_EQ(same.checkHitRoute(48, 48), &same.routes[0]);
    EXPECT_EQ(same.checkHitRoute(48, 60), &same.routes[0]);
    EXPECT_EQ(same.checkHitRoute(70, 48), nullptr);
    EXPECT_TRUE(Field::checkHitRouteImpl(5, 5, 5, 5, 5, 5));

    // A route to a spot that is not in the table is passed over.
    same.routes.insert(same.routes.begin(), {{1, 9}, -1});
    EXPECT_EQ(same.checkHitRoute(48, 48), &same.routes[1]);
}

} // namespace
} // namespace Morva::Test
