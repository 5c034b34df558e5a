#pragma once
// A throw-away game folder for tests: files written under a fresh temporary folder, which is
// then mounted as the asset store.
#include "platform/AssetStore.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace Morva::Test {

class PackagedFolder {
public:
    PackagedFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "morva-assets-XXXXXX").string();
        if (!mkdtemp(pattern.data())) ADD_FAILURE() << "cannot make a temporary folder";
        root_ = pattern;
    }
    ~PackagedFolder() {
        Platform::AssetStore::unmount();
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    PackagedFolder(const PackagedFolder&) = delete;
    PackagedFolder& operator=(const PackagedFolder&) = delete;

    // Writes name (a "/"-path below the folder) with the given bytes.
    void add(const std::string& name, std::string_view bytes) {
        auto file = root_ / name;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream out(file, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

    void mount() { ASSERT_TRUE(Platform::AssetStore::mount(root_.string())); }

    const std::filesystem::path& path() const { return root_; }

private:
    std::filesystem::path root_;
};

} // namespace Morva::Test
