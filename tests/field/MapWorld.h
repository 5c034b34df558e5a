#pragma once
// A small world for the loaded map's tests: a packaged folder of chip images, a catalog of chip,
// map-object and map records, and a map drawer reading that catalog.
//
// Every tile of a generated chip image is one flat colour that names it: red 10 * frame + 1,
// green 10 * part + 1, blue the image's number, so a test can tell which tile landed where.
#include "../data/PackagedFolder.h"
#include "data/Catalog.h"
#include "data/CatalogDirs.h"
#include "data/FileUtil.h"
#include "data/resource/MapChip.h"
#include "data/resource/MapObject.h"
#include "data/rom/Map.h"
#include "field/MapData.h"
#include "platform/Image.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Morva::Test {

inline Platform::Rgba8 tileColour(int frame, int part, int image) {
    return {static_cast<std::uint8_t>(10 * frame + 1), static_cast<std::uint8_t>(10 * part + 1),
            static_cast<std::uint8_t>(image), 255};
}

class MapWorld {
public:
    using Map = Common::Rom::Map;
    using MapChip = Common::Resource::MapChip;
    using MapObject = Common::Resource::MapObject;

    // The folder holds the images named by addImage before the first mount().
    MapWorld() { Common::CatalogDirs::sResourceDir = "assets/resources/"; }
    ~MapWorld() { Common::FileUtil::initializeFromText(""); }

    // A frames x parts image of 48-pixel tiles (or any size in pixels with pixelSize) under
    // res/map/<name>.png; returns its path as records hold it.
    std::string addImage(const std::string& name, int frames, int parts, int number) {
        return addImageOfSize(name, frames * 48, parts * 48, number);
    }
    std::string addImageOfSize(const std::string& name, int width, int height, int number) {
        Platform::Image img(width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                img.setPixel(x, y, tileColour(x / 48, y / 48, number));
        const auto bytes = img.encodePng();
        folder.add("res/map/" + name + ".png", std::string(bytes.begin(), bytes.end()));
        index += "F\tres/map/" + name + ".png\tres/map/\n";
        return "assets/resources/res/map/" + name + ".png";
    }
    void mount() {
        folder.mount();
        Common::FileUtil::initializeFromText(index);
    }

    MapChip* addChip(const std::string& path, int guidNumber) {
        auto chip = std::make_unique<MapChip>();
        chip->guId = guid(guidNumber);
        chip->path = path;
        chip->name = path;
        MapChip* raw = chip.get();
        catalog.addItem(std::move(chip), Common::Catalog::ALWAYS);
        return raw;
    }
    MapChip* addStairChip(const std::string& path, int guidNumber, bool stair) {
        MapChip* chip = addChip(path, guidNumber);
        chip->type = MapChip::ChipType::STAIR_OR_SLOPE;
        chip->stair = stair;
        chip->slope = !stair;
        return chip;
    }
    // An object whose footprint (half size h) has the given cells, offsets from its own cell.
    struct FootCell {
        int dx, dz, height;
        bool roof = false;
    };
    MapObject* addObject(int guidNumber, std::vector<FootCell> cells, bool foothold = false, int maxx = 0,
                         int half = 32) {
        auto mo = std::make_unique<MapObject>();
        mo->guId = guid(guidNumber);
        mo->resetCollision(half);
        for (const FootCell& c : cells)
            mo->setCell(half + c.dx, half + c.dz, {static_cast<std::uint16_t>(c.height), c.roof});
        mo->isFoothold = foothold;
        mo->maxx = maxx;
        MapObject* raw = mo.get();
        catalog.addItem(std::move(mo), Common::Catalog::ALWAYS);
        return raw;
    }
    // A w x d map of height 1 and attribute 0, with its own GUID.
    Map* addMap(int w, int d, int guidNumber = 9000) {
        auto map = std::make_unique<Map>();
        map->guId = guid(guidNumber);
        map->setSize(w, d);
        Map* raw = map.get();
        catalog.addItem(std::move(map), Common::Catalog::ALWAYS);
        return raw;
    }
    static void place(Map& map, const Common::Guid& object, int x, int z, int r = 0) {
        auto ref = std::make_shared<Map::MapObjectRef>();
        ref->x = x;
        ref->y = z;
        ref->r = r;
        ref->guId = object;
        map.addMapObject(std::move(ref));
    }
    static void stair(Map& map, int x, int z, int gfxId, int stat) {
        Map::StairRef s;
        s.x = x;
        s.y = z;
        s.gfxId = gfxId;
        s.stat = stat;
        map.addStair(s);
    }

    // Loads the map into the drawer, every step.
    void load(Map& map) { drawer.setRomImpl(&map, false).runToEnd(); }

    static Common::Guid guid(int n) {
        Common::Guid g;
        g.bytes[0] = static_cast<std::uint8_t>(n);
        g.bytes[1] = static_cast<std::uint8_t>(n >> 8);
        g.bytes[15] = 0x5a;
        return g;
    }

    PackagedFolder folder;
    std::string index = "D\tres\nD\tres/map\n";
    Common::Catalog catalog;
    Engine::MapData drawer;

    struct CatalogInUse {
        explicit CatalogInUse(Engine::MapData& d, Common::Catalog& c) { d.catalog = &c; }
    } inUse{drawer, catalog};
};

} // namespace Morva::Test
