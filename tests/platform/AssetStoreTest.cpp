#include "platform/AssetStore.h"
#include "platform/Log.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

using namespace Morva::Platform;
namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<std::uint8_t>;

void writeFile(const fs::path& p, const Bytes& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

class AssetStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        base = fs::temp_directory_path() / ("morva-assets-" + std::to_string(::getpid()));
        fs::remove_all(base);
        folder = base / "game";
        for (int i = 0; i < 3000; ++i)
            big.push_back(static_cast<std::uint8_t>((i * 7) ^ (i >> 3)));
        writeFile(folder / "assets", Bytes{'F', '\t', 'a', '\n'});
        writeFile(folder / "res" / "map" / "chip.png", big);
        writeFile(folder / "empty.txt", {});
        writeFile(base / "secret.txt", Bytes{'s'});
        zip = base / "game.zip";
        std::string cmd = "cd '" + folder.string() + "' && zip -qr '" + zip.string() + "' .";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << "the zip command is needed (scripts/install-deps)";
    }
    void TearDown() override {
        AssetStore::unmount();
        fs::remove_all(base);
    }

    fs::path base, folder, zip;
    Bytes big;
};

TEST_F(AssetStoreTest, FolderAndZipGiveTheSameBytes) {
    for (const fs::path& root : {folder, zip}) {
        SCOPED_TRACE(root.string());
        ASSERT_TRUE(AssetStore::mount(root.string()));
        EXPECT_TRUE(AssetStore::isMounted());
        EXPECT_EQ(AssetStore::mountedPath(), root.string());
        EXPECT_EQ(AssetStore::read("assets"), (Bytes{'F', '\t', 'a', '\n'}));
        EXPECT_EQ(AssetStore::read("res/map/chip.png"), big);
        EXPECT_EQ(AssetStore::read("empty.txt"), Bytes{});
        EXPECT_TRUE(AssetStore::exists("res/map/chip.png"));
        EXPECT_FALSE(AssetStore::exists("res/map")); // a folder is not a file
        EXPECT_EQ(AssetStore::read("res/map"), std::nullopt);
        EXPECT_EQ(AssetStore::read("res/map/missing.png"), std::nullopt);
        EXPECT_FALSE(AssetStore::exists("missing"));
    }
}

TEST_F(AssetStoreTest, NamesThatWouldLeaveTheStoreAreRefused) {
    ASSERT_TRUE(AssetStore::mount(folder.string()));
    const char* refused[] = {
        "../secret.txt",     "res/../../secret.txt", "/assets", "./assets",
        "res//map/chip.png", "res\\map\\chip.png",   "",        "res/map/../map/chip.png"};
    for (const char* name : refused) {
        EXPECT_EQ(AssetStore::read(name), std::nullopt) << name;
        EXPECT_FALSE(AssetStore::exists(name)) << name;
    }
}

TEST_F(AssetStoreTest, UnmountableRootsAreLoggedAndNothingIsRead) {
    LogCapture capture;
    EXPECT_FALSE(AssetStore::mount((base / "nowhere").string()));
    EXPECT_TRUE(capture.contains("cannot mount"));
    EXPECT_FALSE(AssetStore::isMounted());
    EXPECT_EQ(AssetStore::read("assets"), std::nullopt);
}

} // namespace
