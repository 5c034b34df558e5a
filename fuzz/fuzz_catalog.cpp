// Reads arbitrary bytes as a database file, queries the result, and checks that what the
// catalog writes of it reads back and writes again to the same bytes. The game is booted once, as
// the program boots one, from a folder that holds only the packaged index the seeds name.
#include "data/Catalog.h"
#include "data/Exceptions.h"
#include "data/FileUtil.h"
#include "data/GameSettings.h"
#include "data/IgnoreItem.h"
#include "data/rom/Map.h"
#include "game/Boot.h"
#include "platform/Log.h"
#include "support/AllocationLimit.h"
#include "support/FuzzGame.h"
#include "support/TestRecords.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

// Below this any allocation passes: a map's terrain grid is as large as its size says, up to a
// fixed bound, even when the chunk holding it was cut short by the end of its file (the cells
// beyond the stored bytes read as zeros).
static constexpr std::size_t kLeastLimit =
    std::max<std::size_t>(64 * 1024, sizeof(std::int16_t) * Morva::Common::Rom::Map::MAXMAPSIZE *
                                         Morva::Common::Rom::Map::MAXMAPSIZE);

namespace {

using namespace Morva::Common;
using namespace Morva::Test;

// The packaged files the seeds' resource records name.
constexpr const char* kIndex =
    "D\tres\n"
    "D\tres/bgm\nF\tres/bgm/theme.ogg\tres/bgm/\n"
    "D\tres/se\nF\tres/se/hit.wav\tres/se/\n"
    "D\tres/image\nF\tres/image/a.png\tres/image/\n"
    "D\tres/character\nF\tres/character/hero.png\tres/character/\n"
    "F\tres/character/hero_walk.png\tres/character/\n"
    "F\tres/character/hero_run.png\tres/character/\n"
    "D\tres/face\nD\tres/face/alice\nF\tres/face/alice/alice_normal.png\tres/face/alice/\n"
    "D\tres/map\nD\tres/map/terrain\n"
    "F\tres/map/terrain/012_grass_uw_sq.png\tres/map/terrain/\n"
    "D\tres/mapobject\nF\tres/mapobject/house.fbx\tres/mapobject/\n"
    "D\tres/mapobject/motion\nF\tres/mapobject/motion/open.fbx\tres/mapobject/motion/\n"
    "D\tres/oldchip\nD\tres/oldchip/terrain\n"
    "F\tres/oldchip/terrain/001_sand.png\tres/oldchip/terrain/\n"
    "F\tgamesettings.lmr\t\n";

std::filesystem::path gameFolder;
// The catalog of the boot; the one catalog of the run until an input's own catalog is made.
std::unique_ptr<Catalog> booted;

std::vector<std::uint8_t> written(Catalog& c) {
    MemoryStream out = MemoryStream::forWriting();
    c.save(out);
    return out.takeBuffer();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    MorvaFuzz::installAllocationLimit();
    registerTestKinds();
    Morva::Platform::Log::setSink([](Morva::Platform::LogLevel, std::string_view) {});
    gameFolder = MorvaFuzz::tempGameFolder("catalog");
    std::ofstream(gameFolder / "assets", std::ios::binary) << kIndex;
    {
        // A folder without game settings holds no game and is not booted.
        Rom::GameSettings settings;
        Catalog writer;
        MemoryStream out = MemoryStream::forWriting();
        writer.save({&settings}, out, false);
        const std::vector<std::uint8_t> bytes = out.takeBuffer();
        std::ofstream(gameFolder / "gamesettings.lmr", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    booted = Morva::Host::bootDatabase({gameFolder.string(), std::nullopt});
    if (!booted) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Catalog catalog;
    MemoryStream input(std::vector<std::uint8_t>(data, data + size));
    MorvaFuzz::setAllocationLimit(64 * size + kLeastLimit);
    try {
        catalog.load(input, Catalog::NEVER);
    } catch (const EndOfData&) {
        // A file ending inside a chunk header: the records before it are kept.
        if (input.position() != input.length()) __builtin_trap();
    } catch (const FormatError&) {
        // A malformed system chunk refuses the whole file.
        MorvaFuzz::setAllocationLimit(0);
        if (Catalog::sRomVersion != Catalog::ROM_VERSION || !catalog.getFullList().empty()) __builtin_trap();
        return 0;
    }
    MorvaFuzz::setAllocationLimit(0);
    if (Catalog::sRomVersion != Catalog::ROM_VERSION) __builtin_trap();
    if (input.position() != input.length() && catalog.getFullList().size() > 0) __builtin_trap();

    std::size_t total = catalog.getFilteredItemList<Rom::RomItem>().size();
    if (total != catalog.getFullList().size()) __builtin_trap();
    catalog.getFilteredItemList<TestTree>();
    catalog.getFilteredItemList<TestRecord>();
    catalog.getFilteredItemList<Rom::IgnoreItem>();
    catalog.findFirstItem<TestTree>();
    for (Rom::RomItem* item : catalog.getFullList()) {
        if (catalog.getItemFromGuid(item->guId, true) != item) __builtin_trap();
        catalog.getItemFromName<Rom::RomItem>(item->name);
    }
    catalog.getItemFromPath("res/a.png");
    for (auto* res : catalog.getFilteredItemList<Resource::ResourceItem>()) {
        res->getRelatedFiles();
        if (catalog.getItemFromPath(res->path) == nullptr) __builtin_trap();
    }
    catalog.getGameSettings();

    // What the catalog writes reads back to the same records and writes the same bytes.
    std::vector<std::uint8_t> once = written(catalog);
    Catalog again;
    MemoryStream in(once);
    if (again.load(in, Catalog::NEVER) != Catalog::RESULT_NOERROR) __builtin_trap();
    if (written(again) != once) __builtin_trap();
    return 0;
}
