/*
 * Builds a small game folder and a zip of it in a temporary directory, then checks that the asset
 * store reads the same bytes from either and refuses names, sizes and roots it must not accept.
 * Further zips, built by hand or patched, declare false sizes to exercise the read limit. The last
 * tests cover read-only file maps, which must keep their bytes while another process changes the
 * file. The mounted root and the size limit are static, so tests that change them have to put them
 * back.
 */
#include "platform/AssetStore.h"
#include "platform/FileMap.h"
#include "platform/Log.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

using namespace Morva::Platform;
namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<std::uint8_t>;

void writeFile(const fs::path& p, const Bytes& bytes) {
    // The stream neither creates folders nor reports a missing one here, so the parents come
    // first. It closes on return, which puts the bytes on disk before a zip command or a mount
    // looks for them.
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

class AssetStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running side by side apart, and clearing the
        // directory removes what an aborted run with the same id left.
        base = fs::temp_directory_path() / ("morva-assets-" + std::to_string(::getpid()));
        fs::remove_all(base);
        folder = base / "game";
        for (int i = 0; i < 3000; ++i)
            big.push_back(static_cast<std::uint8_t>((i * 7) ^ (i >> 3)));
        writeFile(folder / "assets", Bytes{'F', '\t', 'a', '\n'});
        writeFile(folder / "res" / "map" / "chip.png", big);
        writeFile(folder / "empty.txt", {});
        // This file lies beside the mounted folder, so "../secret.txt" names something that
        // exists: a refusal comes from the name, not from a missing file.
        writeFile(base / "secret.txt", Bytes{'s'});
        zip = base / "game.zip";
        // Changing into the folder first makes the archive's names relative to it, so
        // "res/map/chip.png" means the same file in both roots.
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
    // The second mount replaces the first without an unmount between them.
    for (const fs::path& root : {folder, zip}) {
        SCOPED_TRACE(root.string());
        ASSERT_TRUE(AssetStore::mount(root.string()));
        EXPECT_TRUE(AssetStore::isMounted());
        EXPECT_EQ(AssetStore::mountedPath(), root.string());
        EXPECT_EQ(AssetStore::read("assets"), (Bytes{'F', '\t', 'a', '\n'}));
        EXPECT_EQ(AssetStore::read("res/map/chip.png"), big);
        // An empty file gives an empty vector, while a missing one gives nullopt; callers can tell
        // the two apart.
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
    // Names are judged by their spelling, not by where they lead: "res/map/../map/chip.png" and
    // "./assets" would both end inside the store and are still refused.
    const char* refused[] = {
        "../secret.txt",     "res/../../secret.txt", "/assets", "./assets",
        "res//map/chip.png", "res\\map\\chip.png",   "",        "res/map/../map/chip.png"};
    for (const char* name : refused) {
        EXPECT_EQ(AssetStore::read(name), std::nullopt) << name;
        EXPECT_FALSE(AssetStore::exists(name)) << name;
    }
}

// Little-endian fields of a hand-built zip.
void put(Bytes& b, std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
        b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// Overwrites four bytes in place, low byte first. The length stays the same, so offsets found
// earlier remain valid; the caller makes sure that at + 4 is within the buffer.
void patch32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::uint32_t crc32(const Bytes& data) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::uint8_t byte : data) {
        crc ^= byte;
        // Each turn shifts out one bit. 0u - (crc & 1u) is all ones when that bit was set and zero
        // otherwise, so the polynomial is applied only for a set bit.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A zip64 archive of one stored file whose headers declare `declared` bytes of content.
Bytes zip64Claiming(const std::string& name, const Bytes& data, std::uint64_t declared) {
    // The zip64 extra field is a tag, the length 16 of its body, then the uncompressed and
    // compressed sizes. Only the first of these carries the claim; the compressed size stays true.
    Bytes extra;
    put(extra, 0x0001, 2);
    put(extra, 16, 2);
    put(extra, declared, 8);
    put(extra, data.size(), 8);
    // Both headers share one layout. The central one adds the "made by" version in front and five
    // fields between the lengths and the name.
    auto header = [&](Bytes& b, bool central) {
        put(b, central ? 0x02014b50 : 0x04034b50, 4);
        if (central) put(b, 45, 2); // made by
        put(b, 45, 2);              // needed
        put(b, 0, 2);               // flags
        put(b, 0, 2);               // stored
        put(b, 0, 4);               // time, date
        put(b, crc32(data), 4);
        // All ones in a 32-bit size tells the reader to take the real one from the zip64 extra.
        put(b, 0xFFFFFFFF, 4); // sizes in the zip64 extra
        put(b, 0xFFFFFFFF, 4);
        put(b, name.size(), 2);
        put(b, extra.size(), 2);
        if (central) {
            put(b, 0, 2); // comment
            put(b, 0, 2); // disk
            put(b, 0, 2); // internal attributes
            put(b, 0, 4); // external attributes
            put(b, 0, 4); // local header at 0
        }
        b.insert(b.end(), name.begin(), name.end());
        b.insert(b.end(), extra.begin(), extra.end());
    };
    Bytes zip;
    header(zip, false);
    zip.insert(zip.end(), data.begin(), data.end());
    // Offsets are taken while the archive grows, since the end records have to point back at the
    // central directory and at the zip64 record.
    const std::size_t centralAt = zip.size();
    header(zip, true);
    const std::size_t centralSize = zip.size() - centralAt;
    const std::size_t zip64EndAt = zip.size();
    put(zip, 0x06064b50, 4); // zip64 end of central directory
    // Counts the bytes of this record after the field itself: 2 + 2 + 4 + 4 + 4 * 8 = 44.
    put(zip, 44, 8);
    put(zip, 45, 2);
    put(zip, 45, 2);
    put(zip, 0, 4);
    put(zip, 0, 4);
    put(zip, 1, 8);
    put(zip, 1, 8);
    put(zip, centralSize, 8);
    put(zip, centralAt, 8);
    put(zip, 0x07064b50, 4); // its locator
    put(zip, 0, 4);
    put(zip, zip64EndAt, 8);
    put(zip, 1, 4);
    put(zip, 0x06054b50, 4); // end of central directory
    put(zip, 0, 4);
    put(zip, 1, 2);
    put(zip, 1, 2);
    put(zip, centralSize, 4);
    put(zip, centralAt, 4);
    put(zip, 0, 2);
    return zip;
}

// Offsets of the uncompressed-size field of every local and central header.
std::vector<std::size_t> sizeFields(const Bytes& zip) {
    std::vector<std::size_t> at;
    for (std::size_t i = 0; i + 4 <= zip.size(); ++i) {
        // Searches for signatures instead of parsing, so compressed data that happened to hold one
        // would match too; the caller checks the number of hits before patching.
        if (zip[i] != 'P' || zip[i + 1] != 'K') continue;
        // In a local header the uncompressed size follows 22 bytes of other fields; the central
        // header's extra version field moves it to 24.
        if (zip[i + 2] == 3 && zip[i + 3] == 4) at.push_back(i + 22);
        if (zip[i + 2] == 1 && zip[i + 3] == 2) at.push_back(i + 24);
    }
    return at;
}

Bytes readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

TEST_F(AssetStoreTest, ADeclaredSizeBeyondWhatTheArchiveHoldsIsRefusedUnread) {
    const Bytes index{'F', '\t', 'a', '\n'};
    const fs::path lying = base / "lying.zip";
    // The archive claims 2^40 = 1099511627776 bytes, the number the log message must show, for a
    // content of four.
    const Bytes bytes = zip64Claiming("assets", index, std::uint64_t(1) << 40);
    writeFile(lying, bytes);
    {
        // The same archive with its true size reads, so only the claim is refused.
        writeFile(base / "honest.zip", zip64Claiming("assets", index, index.size()));
        ASSERT_TRUE(AssetStore::mount((base / "honest.zip").string()));
        ASSERT_EQ(AssetStore::read("assets"), index);
    }
    ASSERT_TRUE(AssetStore::mount(lying.string()));
    // The limit also follows the archive's own size: 1032 is the highest ratio deflate can reach,
    // so a larger claim cannot be true.
    EXPECT_EQ(AssetStore::fileLimit(), bytes.size() * 1032) << "a few hundred bytes inflate to little";
    LogCapture capture;
    EXPECT_EQ(AssetStore::read("assets"), std::nullopt);
    EXPECT_TRUE(capture.contains("\"assets\" is 1099511627776 bytes, over the limit of"));
}

// A run of zeros deflates about a thousandfold, as a compression bomb does.
TEST_F(AssetStoreTest, ADeflateBombStopsAtTheLimit) {
    const std::size_t zeros = 8 << 20;
    writeFile(base / "bomb" / "assets", Bytes(zeros, 0));
    const fs::path bomb = base / "bomb.zip";
    std::string cmd = "cd '" + (base / "bomb").string() + "' && zip -q9 '" + bomb.string() + "' assets";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    const Bytes honest = readFile(bomb);
    // 8388608 / 500 is 16777, so the archive must be smaller than that for its content to count as
    // a bomb.
    ASSERT_LT(honest.size(), zeros / 500);
    // One local and one central header: patching both leaves no true size for the reader to fall
    // back on.
    ASSERT_EQ(sizeFields(honest).size(), 2u);

    struct Case {
        const char* what;
        std::uint32_t declared; // 0: the true size
        std::uint64_t setting;
        std::size_t read; // 0: refused
    } cases[] = {
        {"within the limits", 0, AssetStore::kDefaultMaxFileBytes, zeros},
        {"over the setting", 0, 1 << 20, 0},
        {"headers claiming 4 GB", 0xFFFFFFF0u, AssetStore::kDefaultMaxFileBytes, 0},
        // Inflation stops at the declared size: a small claim never lets it run on.
        {"headers claiming less than it inflates to", 1000, AssetStore::kDefaultMaxFileBytes, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case patches a fresh copy, so no claim carries over into the next.
        Bytes zip = honest;
        // 0xFFFFFFF0 stays below the all-ones mark, so it is read as a plain size and not as a
        // pointer to a zip64 extra.
        if (c.declared)
            for (std::size_t at : sizeFields(zip))
                patch32(zip, at, c.declared);
        writeFile(bomb, zip);
        AssetStore::setMaxFileBytes(c.setting);
        ASSERT_TRUE(AssetStore::mount(bomb.string()));
        LogCapture capture;
        auto got = AssetStore::read("assets");
        // Zero brings back the default, as the check after the loop confirms. It is done before
        // the result is examined, because a failed ASSERT returns at once and would leave the
        // limit changed for later tests.
        AssetStore::setMaxFileBytes(0);
        if (c.read) {
            ASSERT_TRUE(got);
            EXPECT_EQ(got->size(), c.read);
        } else {
            EXPECT_EQ(got, std::nullopt);
            EXPECT_TRUE(capture.contains("asset store: ")) << "the refusal is logged";
        }
    }
    EXPECT_EQ(AssetStore::maxFileBytes(), AssetStore::kDefaultMaxFileBytes);
}

TEST_F(AssetStoreTest, UnmountableRootsAreLoggedAndNothingIsRead) {
    LogCapture capture;
    EXPECT_FALSE(AssetStore::mount((base / "nowhere").string()));
    EXPECT_TRUE(capture.contains("cannot mount"));
    EXPECT_FALSE(AssetStore::isMounted());
    EXPECT_EQ(AssetStore::read("assets"), std::nullopt);
}

// ---- Read-only maps ----

Bytes pattern(std::size_t n) {
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i)
        b[i] = static_cast<std::uint8_t>((i * 131) ^ (i >> 9));
    return b;
}

Bytes viewed(const FileMap::Bytes& bytes) {
    return Bytes(bytes->begin(), bytes->end());
}

// Only a folder's files are mapped, by the names reading takes; a zip's are read.
TEST_F(AssetStoreTest, TheStoreMapsTheFilesOfAFolderOnly) {
    ASSERT_TRUE(AssetStore::mount(folder.string()));
    FileMap::Bytes bytes = AssetStore::map("res/map/chip.png");
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(viewed(bytes), big);
    // An empty file cannot be mapped although it can be read, so a null map does not mean that the
    // file is missing.
    for (const char* name : {"../secret.txt", "res/map", "res/map/missing.png", "empty.txt"})
        EXPECT_EQ(AssetStore::map(name), nullptr) << name;

    ASSERT_TRUE(AssetStore::mount(zip.string()));
    EXPECT_EQ(AssetStore::map("res/map/chip.png"), nullptr);
    EXPECT_EQ(AssetStore::read("res/map/chip.png"), big);
    // The map taken from the folder outlives its mount.
    EXPECT_EQ(viewed(bytes), big);
}

// A second process changes the file while it is mapped: every byte still reads as it was mapped
// (without the copy, touching a page the truncation took away is a bus error).
TEST_F(AssetStoreTest, AMappedFileKeepsItsBytesWhenAnotherProcessChangesIt) {
    const fs::path file = base / "map_000.lmr";
    // Three megabytes span many pages, so cutting the file to 4096 bytes takes away most of what
    // is mapped.
    const Bytes pages = pattern(3 << 20);
    enum Change { kTruncate, kOverwrite, kEmptyOnOpen };
    for (Change change : {kTruncate, kOverwrite, kEmptyOnOpen}) {
        SCOPED_TRACE(change);
        writeFile(file, pages);
        // The counters cover the whole process, so the checks compare against their values at the
        // start of the round.
        const std::size_t held = FileMap::heldCount(), copied = FileMap::copiedCount();
        FileMap::Bytes bytes = FileMap::map(file.string(), UINT64_MAX);
        ASSERT_NE(bytes, nullptr);
        EXPECT_EQ(FileMap::heldCount(), held + 1);
        EXPECT_EQ(viewed(bytes), pages);

        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) { // only calls that are safe after a fork
            const char* path = file.c_str();
            // A failed step leaves -1 here and turns into exit status 1, which the parent checks.
            // _exit skips the destructors and buffer flushes that belong to the parent.
            int fd = -1;
            if (change == kTruncate && truncate(path, 4096) == 0) fd = open(path, O_WRONLY);
            if (change == kOverwrite) fd = open(path, O_WRONLY);
            if (change == kEmptyOnOpen) fd = open(path, O_WRONLY | O_TRUNC);
            _exit(fd >= 0 && pwrite(fd, "changed", 7, 0) == 7 ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        // Overwriting keeps the length, so the bound is raised by one for it: size < size + 1. The
        // other changes leave 4096 and 7 bytes.
        EXPECT_LT(fs::file_size(file), pages.size() + (change == kOverwrite ? 1 : 0));

        EXPECT_EQ(viewed(bytes), pages);
        // One change costs one copy, and the count of held maps falls back only when the last
        // reference goes.
        EXPECT_EQ(FileMap::copiedCount(), copied + 1);
        bytes.reset();
        EXPECT_EQ(FileMap::heldCount(), held);
    }
}

TEST_F(AssetStoreTest, FilesThatCannotBeMappedSafelyAreLeftToReading) {
    fs::create_directories(base / "folder.lmr");
    // Opening a pipe for reading normally waits for a writer, so a map that did not rule it out
    // could hang the test.
    ASSERT_EQ(mkfifo((base / "pipe.lmr").c_str(), 0600), 0);
    fs::create_symlink(base / "secret.txt", base / "link.lmr");
    // The writer stays open until the test ends, and the flush gives the file content, so it is
    // refused for being written and not for being empty.
    std::ofstream writer(base / "written.lmr", std::ios::binary); // open for writing elsewhere
    writer << "still being written";
    writer.flush();

    struct Case {
        fs::path path;
        std::uint64_t maxBytes;
    } cases[] = {
        {folder / "empty.txt", UINT64_MAX}, {base / "folder.lmr", UINT64_MAX},
        {base / "pipe.lmr", UINT64_MAX},    {base / "link.lmr", UINT64_MAX},
        {base / "written.lmr", UINT64_MAX}, {base / "missing.lmr", UINT64_MAX},
        {base / "secret.txt", 0},
    };
    const std::size_t held = FileMap::heldCount();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.string());
        EXPECT_EQ(FileMap::map(c.path.string(), c.maxBytes), nullptr);
        EXPECT_EQ(FileMap::heldCount(), held);
    }
    // The limit includes its own value: this one-byte file is refused at 0 above and mapped at 1.
    EXPECT_NE(FileMap::map((base / "secret.txt").string(), 1), nullptr);
}

} // namespace
