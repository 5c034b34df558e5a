// Read-only file maps: what is mapped, what is left to reading, and a mapped file that another
// process truncates or overwrites.
#include "platform/FileMap.h"
#include "platform/AssetStore.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace Morva::Platform;
namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Opening this way empties an existing file, so a test can call it again to restore one that was
// changed.
void writeFile(const fs::path& p, const Bytes& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The product alone repeats every 256 bytes, so all pages would look alike. The shifted index
// makes neighbouring pages differ: byte 0 is 0 and byte 4096 is 8.
Bytes pattern(std::size_t n) {
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i)
        b[i] = static_cast<std::uint8_t>((i * 131) ^ (i >> 9));
    return b;
}

// Copies the whole view, which touches every mapped page.
Bytes viewed(const FileMap::Bytes& bytes) {
    return Bytes(bytes->begin(), bytes->end());
}

// Gives each test a fresh folder, named by process id so that test programs running together don't
// share it, with one 3 MiB file that can be mapped.
class FileMapTest : public ::testing::Test {
protected:
    void SetUp() override {
        base = fs::temp_directory_path() / ("morva-maps-" + std::to_string(::getpid()));
        fs::remove_all(base);
        fs::create_directories(base);
        file = base / "map_000.lmr";
        writeFile(file, big);
    }
    void TearDown() override {
        // The store is reached through static calls, so a mount left here would carry over into
        // the next test.
        AssetStore::unmount();
        fs::remove_all(base);
    }

    fs::path base, file;
    const Bytes big = pattern(3 << 20);
};

// A second process changes the file while it is mapped: every byte still reads as it was mapped
// (without the copy, touching a page the truncation took away is a bus error).
TEST_F(FileMapTest, AMappedFileKeepsItsBytesWhenAnotherProcessChangesIt) {
    // Three ways to change the file: cut it to 4096 bytes by path and then write, write in place
    // at full size, or empty it in the act of opening.
    enum Change { kTruncate, kOverwrite, kEmptyOnOpen };
    for (Change change : {kTruncate, kOverwrite, kEmptyOnOpen}) {
        SCOPED_TRACE(change);
        // The round before left the file changed, so each starts from the full pattern again.
        writeFile(file, big);
        // The counts are compared with their values here, so the checks don't depend on what
        // earlier maps left in them.
        const std::size_t held = FileMap::heldCount(), copied = FileMap::copiedCount();
        FileMap::Bytes bytes = FileMap::map(file.string(), UINT64_MAX);
        ASSERT_NE(bytes, nullptr);
        EXPECT_EQ(FileMap::heldCount(), held + 1);
        EXPECT_EQ(viewed(bytes), big);

        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) { // only calls that are safe after a fork
            const char* path = file.c_str();
            int fd = -1;
            if (change == kTruncate && truncate(path, 4096) == 0) fd = open(path, O_WRONLY);
            if (change == kOverwrite) fd = open(path, O_WRONLY);
            if (change == kEmptyOnOpen) fd = open(path, O_WRONLY | O_TRUNC);
            // _exit ends the child without running the test program's own cleanup, and status 0
            // means that all seven bytes were written.
            _exit(fd >= 0 && pwrite(fd, "changed", 7, 0) == 7 ? 0 : 1);
        }
        int status = 0;
        // Once the child is reaped its change is complete, so the reads below can't run ahead of
        // it.
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        // Shows that the change really reached the file: 4096 bytes after the cut, 7 after
        // emptying, and the unchanged 3145728 after overwriting, which needs the extra 1 to pass a
        // strict comparison.
        EXPECT_LT(fs::file_size(file), big.size() + (change == kOverwrite ? 1 : 0));

        EXPECT_EQ(viewed(bytes), big);
        EXPECT_EQ(FileMap::copiedCount(), copied + 1);
        // Dropping the last reference is what gives up the hold, even after the bytes were copied.
        bytes.reset();
        EXPECT_EQ(FileMap::heldCount(), held);
    }
}

TEST_F(FileMapTest, FilesThatCannotBeMappedSafelyAreLeftToReading) {
    writeFile(base / "empty.lmr", {});
    fs::create_directories(base / "folder.lmr");
    // Nothing writes to this pipe, so an ordinary blocking open for reading would hang here
    // instead of returning null.
    ASSERT_EQ(mkfifo((base / "pipe.lmr").c_str(), 0600), 0);
    // The target can be mapped, so a null result comes from the link itself.
    fs::create_symlink(file, base / "link.lmr");
    std::ofstream writer(base / "written.lmr", std::ios::binary); // open for writing elsewhere
    writer << "still being written";
    // Without the flush the file could still be empty and be refused for that. The writer stays
    // open until the test ends.
    writer.flush();

    struct Case {
        const char* name;
        std::uint64_t maxBytes;
    } cases[] = {
        {"empty.lmr", UINT64_MAX}, {"folder.lmr", UINT64_MAX},  {"pipe.lmr", UINT64_MAX},
        {"link.lmr", UINT64_MAX},  {"written.lmr", UINT64_MAX}, {"missing.lmr", UINT64_MAX},
        {"map_000.lmr", 1000},
    };
    const std::size_t held = FileMap::heldCount();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FileMap::map((base / c.name).string(), c.maxBytes), nullptr);
        EXPECT_EQ(FileMap::heldCount(), held);
    }
    // The limit is inclusive: a file of exactly maxBytes is mapped. It also shows that the same
    // file failed above only because of its limit of 1000.
    EXPECT_NE(FileMap::map(file.string(), big.size()), nullptr);
}

// Only a folder's files are mapped, by the names reading takes; a zip's are read.
TEST_F(FileMapTest, TheStoreMapsTheFilesOfAFolderOnly) {
    writeFile(base / "game" / "map" / "map_001.lmr", big);
    ASSERT_TRUE(AssetStore::mount((base / "game").string()));
    FileMap::Bytes bytes = AssetStore::map("map/map_001.lmr");
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(viewed(bytes), big);
    // This path leads out of the mounted folder to the fixture's own file, which exists and can be
    // mapped, so null means the name was refused.
    EXPECT_EQ(AssetStore::map("map/../../map_000.lmr"), nullptr);
    EXPECT_EQ(AssetStore::map("map"), nullptr);

    const fs::path zip = base / "game.zip";
    // Zipping from inside the folder makes the entry names start at "map/", the same names the
    // folder mount uses.
    const std::string cmd = "cd '" + (base / "game").string() + "' && zip -qr '" + zip.string() + "' .";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << "the zip command is needed (scripts/install-deps)";
    ASSERT_TRUE(AssetStore::mount(zip.string()));
    EXPECT_EQ(AssetStore::map("map/map_001.lmr"), nullptr);
    // Reading succeeds under the name that map just refused, so null from map is no sign that the
    // file is missing.
    EXPECT_EQ(AssetStore::read("map/map_001.lmr"), big);
    // The map taken from the folder outlives its mount.
    EXPECT_EQ(viewed(bytes), big);
}

} // namespace
