#include "platform/AssetStore.h"

#include "platform/Log.h"

#include <physfs.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <new>
#include <system_error>

namespace Morva::Platform {
namespace {

std::string& mounted() {
    static std::string path;
    return path;
}

// Deflate, the only compression a zip of the store uses, turns at most 1032 bytes out of one.
constexpr std::uint64_t kMaxInflateRatio = 1032;
// The first piece read of a file; pieces then grow with what has been read.
constexpr std::size_t kFirstPiece = 64 * 1024;

std::uint64_t& maxBytesSetting() {
    static std::uint64_t bytes = AssetStore::kDefaultMaxFileBytes;
    return bytes;
}

// Whether the store is a folder, whose files can be mapped.
bool& mountedFolder() {
    static bool folder = false;
    return folder;
}

// What the mounted archive could inflate to; no bound for a folder, whose files are what they are.
std::uint64_t& archiveBound() {
    static std::uint64_t bound = UINT64_MAX;
    return bound;
}

struct CloseFile {
    void operator()(PHYSFS_File* f) const { PHYSFS_close(f); }
};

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
    std::error_code ec;
    archiveBound() = UINT64_MAX;
    mountedFolder() = std::filesystem::is_directory(folderOrZip, ec);
    if (!mountedFolder()) {
        std::uintmax_t size = std::filesystem::file_size(folderOrZip, ec);
        if (!ec) archiveBound() = size > UINT64_MAX / kMaxInflateRatio ? UINT64_MAX : size * kMaxInflateRatio;
    }
    return true;
}

void AssetStore::unmount() {
    if (!PHYSFS_isInit() || mounted().empty()) return;
    PHYSFS_unmount(mounted().c_str());
    mounted().clear();
    mountedFolder() = false;
    archiveBound() = UINT64_MAX;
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

void AssetStore::setMaxFileBytes(std::uint64_t bytes) {
    maxBytesSetting() = bytes ? bytes : kDefaultMaxFileBytes;
}

std::uint64_t AssetStore::maxFileBytes() {
    return maxBytesSetting();
}

std::uint64_t AssetStore::fileLimit() {
    return std::min(maxBytesSetting(), archiveBound());
}

std::optional<std::vector<std::uint8_t>> AssetStore::read(std::string_view name) {
    if (!isMounted() || !validName(name)) return std::nullopt;
    const std::string n(name);
    std::unique_ptr<PHYSFS_File, CloseFile> f(PHYSFS_openRead(n.c_str()));
    if (!f) return std::nullopt;
    const std::uint64_t limit = fileLimit();
    auto refuse = [&](const std::string& size) {
        Log::error("asset store: \"" + n + "\" is " + size + " bytes, over the limit of " +
                   std::to_string(limit) + "; it is not read");
        return std::nullopt;
    };
    // The declared length only refuses early; it never sizes a buffer.
    const PHYSFS_sint64 declared = PHYSFS_fileLength(f.get());
    if (declared > 0 && static_cast<std::uint64_t>(declared) > limit) return refuse(std::to_string(declared));
    try {
        std::vector<std::uint8_t> bytes;
        for (;;) {
            // One byte past the limit is asked for, so that a file that is longer is noticed.
            const std::uint64_t room = limit + 1 - std::min<std::uint64_t>(limit + 1, bytes.size());
            if (room == 0) return refuse("more than " + std::to_string(limit));
            const std::size_t piece =
                static_cast<std::size_t>(std::min<std::uint64_t>(room, std::max(kFirstPiece, bytes.size())));
            const std::size_t before = bytes.size();
            bytes.resize(before + piece);
            const PHYSFS_sint64 got = PHYSFS_readBytes(f.get(), bytes.data() + before, piece);
            if (got < 0) {
                Log::error("asset store: cannot read \"" + n + "\": " + lastError());
                return std::nullopt;
            }
            bytes.resize(before + static_cast<std::size_t>(got));
            if (static_cast<std::size_t>(got) < piece) break;
        }
        if (bytes.size() > limit) return refuse("more than " + std::to_string(limit));
        if (!PHYSFS_eof(f.get())) {
            Log::error("asset store: short read of \"" + n + "\": " + lastError());
            return std::nullopt;
        }
        if (declared >= 0 && bytes.size() != static_cast<std::uint64_t>(declared)) {
            Log::error("asset store: \"" + n + "\" holds " + std::to_string(bytes.size()) +
                       " bytes, not the " + std::to_string(declared) + " its archive declares");
            return std::nullopt;
        }
        bytes.shrink_to_fit();
        return bytes;
    } catch (const std::bad_alloc&) {
        Log::error("asset store: out of memory reading \"" + n + "\"");
        return std::nullopt;
    }
}

FileMap::Bytes AssetStore::map(std::string_view name) {
    // exists() refuses names that leave the store or pass through a link, as reading does.
    if (!mountedFolder() || !exists(name)) return nullptr;
    return FileMap::map(mounted() + "/" + std::string(name), fileLimit());
}

} // namespace Morva::Platform
