#include "platform/AssetStore.h"

#include "platform/Log.h"

#include <physfs.h>

namespace Morva::Platform {
namespace {

std::string& mounted() {
    static std::string path;
    return path;
}

bool ensureInit() {
    if (PHYSFS_isInit()) return true;
    if (!PHYSFS_init(nullptr)) {
        Log::error(std::string("asset store: cannot start PhysicsFS: ") +
                   PHYSFS_getErrorByCode(PHYSFS_getLastErrorCode()));
        return false;
    }
    PHYSFS_permitSymbolicLinks(0);
    return true;
}

std::string lastError() {
    return PHYSFS_getErrorByCode(PHYSFS_getLastErrorCode());
}

// PhysicsFS names never start with "/" and never hold "." or ".." elements; anything else
// is refused here rather than guessed at.
bool validName(std::string_view name) {
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string_view::npos) return false;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string_view::npos) end = name.size();
        std::string_view element = name.substr(start, end - start);
        if (element == "." || element == ".." || (element.empty() && end != name.size())) return false;
        start = end + 1;
    }
    return true;
}

} // namespace

bool AssetStore::mount(const std::string& folderOrZip) {
    if (!ensureInit()) return false;
    unmount();
    if (!PHYSFS_mount(folderOrZip.c_str(), nullptr, 0)) {
        Log::error("asset store: cannot mount \"" + folderOrZip + "\": " + lastError());
        return false;
    }
    mounted() = folderOrZip;
    return true;
}

void AssetStore::unmount() {
    if (!PHYSFS_isInit() || mounted().empty()) return;
    PHYSFS_unmount(mounted().c_str());
    mounted().clear();
}

bool AssetStore::isMounted() {
    return !mounted().empty();
}

const std::string& AssetStore::mountedPath() {
    return mounted();
}

bool AssetStore::exists(std::string_view name) {
    if (!isMounted() || !validName(name)) return false;
    std::string n(name);
    PHYSFS_Stat st;
    return PHYSFS_stat(n.c_str(), &st) && st.filetype == PHYSFS_FILETYPE_REGULAR;
}

std::optional<std::vector<std::uint8_t>> AssetStore::read(std::string_view name) {
    if (!isMounted() || !validName(name)) return std::nullopt;
    std::string n(name);
    PHYSFS_File* f = PHYSFS_openRead(n.c_str());
    if (!f) return std::nullopt;
    std::vector<std::uint8_t> bytes;
    PHYSFS_sint64 len = PHYSFS_fileLength(f);
    if (len > 0) {
        bytes.resize(static_cast<size_t>(len));
        PHYSFS_sint64 got = PHYSFS_readBytes(f, bytes.data(), static_cast<PHYSFS_uint64>(len));
        if (got != len) {
            Log::error("asset store: short read of \"" + n + "\": " + lastError());
            PHYSFS_close(f);
            return std::nullopt;
        }
    } else if (len < 0) {
        // Length unknown: read in blocks.
        std::uint8_t block[65536];
        PHYSFS_sint64 got;
        while ((got = PHYSFS_readBytes(f, block, sizeof block)) > 0)
            bytes.insert(bytes.end(), block, block + got);
    }
    PHYSFS_close(f);
    return bytes;
}

} // namespace Morva::Platform
