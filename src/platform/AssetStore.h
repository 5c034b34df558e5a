#pragma once
// The packaged-asset store: a game folder or a zip, mounted read-only.
// Names are "/"-separated paths relative to the store root; names that would leave the
// store ("..", absolute paths) are refused by the store itself.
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
    // The whole file, or nothing when the name is not a readable file of the store.
    static std::optional<std::vector<std::uint8_t>> read(std::string_view name);
};

} // namespace Morva::Platform
