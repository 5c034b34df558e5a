// Arbitrary bytes mounted as a game zip: the "assets" index, the start-up load of the database,
// the downloaded-content descriptions and a read of every listed file, with the per-file limit
// small and no single allocation allowed past a small bound.
#include "data/Catalog.h"
#include "data/CatalogDirs.h"
#include "data/Exceptions.h"
#include "data/FileUtil.h"
#include "data/Util.h"
#include "game/Boot.h"
#include "platform/AssetStore.h"
#include "platform/Log.h"
#include "support/AllocationLimit.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <unistd.h>

using namespace Morva::Common;
using Morva::Platform::AssetStore;

namespace {

// Whatever a file of the store claims, it is read within this.
constexpr std::uint64_t kFileLimit = 1 << 20;
// No allocation comes near this: every file is under kFileLimit, and what is built from one is a
// small multiple of it.
constexpr std::size_t kAllocationLimit = 96u << 20;

std::string zipPath;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    MorvaFuzz::installAllocationLimit();
    MorvaFuzz::setAllocationLimit(kAllocationLimit);
    Morva::Platform::Log::setSink([](Morva::Platform::LogLevel, std::string_view) {});
    const char* shm = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    zipPath = std::string(shm) + "/morva-fuzz-game-" + std::to_string(getpid()) + ".zip";
    AssetStore::setMaxFileBytes(kFileLimit);
    std::atexit([] { std::remove(zipPath.c_str()); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FILE* f = std::fopen(zipPath.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    // The boot a game gets: the mount, the index, the downloaded content and the database.
    if (!Morva::Host::bootDatabase({zipPath, std::nullopt})) return 0;
    if (AssetStore::fileLimit() > kFileLimit) __builtin_trap();
    // The downloaded content once more, Japanese preferred this time.
    Catalog::createDlcList(true);
    FileUtil& files = Util::file;
    for (std::size_t i = 0; i < FileUtil::entryList.size(); ++i) {
        if (!FileUtil::entryList.isFile(i)) continue;
        const std::string path = FileUtil::entryList.path(i);
        try {
            MemoryStream s = files.getFileStream(path);
            if (s.length() > AssetStore::fileLimit()) __builtin_trap();
            files.getXmlReader(path);
        } catch (const FileNotFound&) {
            // listed but not in the store, or refused by it
        }
    }
    AssetStore::unmount();
    FileUtil::initializeFromText({});
    return 0;
}
