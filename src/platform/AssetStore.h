#pragma once
// The packaged-asset store: a game folder or a zip, mounted read-only.
// Names are "/"-separated paths relative to the store root; names that would leave the
// store ("..", absolute paths) are refused by the store itself.
//
// No length an archive declares is trusted: a file is read in bounded pieces, and one larger than
// the per-file limit (a setting, and never more than the mounted archive could hold) is refused
// with a logged error, before its bytes are inflated.
#include "platform/FileMap.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Morva::Platform {

class AssetStore {
public:
    // Mounts a folder or a zip archive as the store root. Returns false (and logs) when it
    // cannot be mounted. Mounting again replaces the earlier root.
    static bool mount(const std::string& folderOrZip);
    static void unmount();
    static bool isMounted();
    static const std::string& mountedPath();

    static bool exists(std::string_view name);
    // The whole file, or nothing when the name is not a readable file of the store, is damaged, or
    // is larger than fileLimit() (logged). Never throws.
    static std::optional<std::vector<std::uint8_t>> read(std::string_view name);
    // The whole file as a read-only map (see FileMap), for a store mounted from a folder. Null for
    // a zip, for a name that is not a regular file of the store, for a file larger than
    // fileLimit(), and whenever the file cannot be mapped safely: the caller then reads it.
    // Never throws.
    static FileMap::Bytes map(std::string_view name);

    static constexpr std::uint64_t kDefaultMaxFileBytes = std::uint64_t(256) << 20;
    // The per-file limit setting (kDefaultMaxFileBytes until set); 0 restores the default.
    static void setMaxFileBytes(std::uint64_t bytes);
    static std::uint64_t maxFileBytes();
    // The limit in force: the setting, lowered for a mounted archive to what its bytes can inflate to.
    static std::uint64_t fileLimit();
};

} // namespace Morva::Platform
