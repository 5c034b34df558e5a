#include "support/TestFolder.h"
#include "platform/KeyValueStore.h"
#include "platform/Log.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Morva::Platform;
namespace fs = std::filesystem;

namespace {

class KeyValueStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = ::Morva::Test::freshTestFolder("morva-kv");
        file = (dir / "prefs.db").string();
    }
    void TearDown() override { fs::remove_all(dir); }

    fs::path dir;
    std::string file;
};

TEST_F(KeyValueStoreTest, SavedWritesSurviveAndUnsavedOnesAreDropped) {
    {
        KeyValueStore store;
        ASSERT_TRUE(store.open(file));
        EXPECT_TRUE(store.isPersistent());
        EXPECT_TRUE(store.set("savedata/Save_01.lms", "AAAA"));
        EXPECT_TRUE(store.set("quote's \"key\"; DROP TABLE entries; --", "v'1"));
        EXPECT_TRUE(store.set("gone", "x"));
        EXPECT_TRUE(store.save());
        EXPECT_TRUE(store.set("savedata/Save_01.lms", "BBBB")); // overwritten, not saved
        EXPECT_TRUE(store.set("unsaved", "y"));
        EXPECT_TRUE(store.remove("gone"));
        // Reads see the unsaved state.
        EXPECT_EQ(store.get("savedata/Save_01.lms"), "BBBB");
        EXPECT_TRUE(store.has("unsaved"));
        EXPECT_FALSE(store.has("gone"));
        store.close();
    }
    KeyValueStore store;
    ASSERT_TRUE(store.open(file));
    EXPECT_EQ(store.get("savedata/Save_01.lms"), "AAAA");
    EXPECT_EQ(store.get("quote's \"key\"; DROP TABLE entries; --"), "v'1");
    EXPECT_EQ(store.get("gone"), "x");
    EXPECT_FALSE(store.has("unsaved"));
    EXPECT_EQ(store.get("unsaved", "fallback"), "fallback");
    EXPECT_EQ(store.get("missing"), std::nullopt);

    // Values keep every byte, also NULs and non-ASCII text.
    const std::string odd("a\0b\xe6\x97\xa5", 5);
    EXPECT_TRUE(store.set(odd, odd));
    EXPECT_TRUE(store.save());
    store.close();
    ASSERT_TRUE(store.open(file));
    EXPECT_EQ(store.get(odd), odd);
}

TEST_F(KeyValueStoreTest, DamagedOrUnopenableFilesGiveAnEmptyStoreAndLeaveTheFileAlone) {
    const std::string junk = "this is not a store at all, just some bytes that happen to be here....";
    {
        std::ofstream out(file, std::ios::binary);
        for (int i = 0; i < 64; ++i)
            out << junk;
    }
    const auto sizeBefore = fs::file_size(file);
    {
        LogCapture capture;
        KeyValueStore store;
        EXPECT_FALSE(store.open(file));
        EXPECT_TRUE(capture.contains("damaged or not a store"));
        EXPECT_TRUE(store.isOpen());
        EXPECT_FALSE(store.isPersistent());
        EXPECT_FALSE(store.has("anything"));
        // Works in memory, but says that it cannot save.
        EXPECT_TRUE(store.set("k", "v"));
        EXPECT_EQ(store.get("k"), "v");
        EXPECT_FALSE(store.save());
    }
    EXPECT_EQ(fs::file_size(file), sizeBefore);
    std::ifstream in(file, std::ios::binary);
    std::string head(junk.size(), '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    EXPECT_EQ(head, junk);

    LogCapture capture;
    KeyValueStore nowhere;
    EXPECT_FALSE(nowhere.open((dir / "no" / "such" / "folder" / "prefs.db").string()));
    EXPECT_TRUE(capture.contains("cannot be opened"));
    EXPECT_FALSE(capture.contains("damaged"));
    EXPECT_FALSE(nowhere.has("k"));
}

TEST_F(KeyValueStoreTest, ClosedStoreRefusesWrites) {
    LogCapture capture;
    KeyValueStore store;
    EXPECT_FALSE(store.set("k", "v"));
    EXPECT_FALSE(store.save());
    EXPECT_EQ(store.get("k"), std::nullopt);
    EXPECT_TRUE(capture.contains("while closed"));
}

// A write that fails part-way (here the file may grow no further) can end the open transaction, and
// the writes since the last save with it. The writes after it still wait for a save, and that save
// says that some were lost.
TEST_F(KeyValueStoreTest, AWriteThatEndsTheTransactionLeavesLaterWritesUnsaved) {
    KeyValueStore store;
    auto failingWrite = [&] {
        LogCapture capture;
        rlimit old{};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
        rlimit small = old;
        small.rlim_cur = 256 * 1024;
        auto previousSignal = std::signal(SIGXFSZ, SIG_IGN);
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        // Larger than the page cache, so it spills into the file while the transaction is open.
        const bool written = store.set("big", std::string(8 << 20, 'x'));
        ::setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, previousSignal);
        EXPECT_FALSE(written);
        EXPECT_TRUE(capture.contains("cannot write \"big\""));
    };
    ASSERT_TRUE(store.open(file));
    ASSERT_TRUE(store.set("kept", "1"));
    ASSERT_TRUE(store.save());

    // Closed without a save.
    ASSERT_TRUE(store.set("lost", "1"));
    failingWrite();
    EXPECT_TRUE(store.set("unsaved", "2"));
    store.close();
    ASSERT_TRUE(store.open(file));
    EXPECT_EQ(store.get("kept"), "1");
    EXPECT_FALSE(store.has("lost"));
    EXPECT_FALSE(store.has("big"));
    EXPECT_FALSE(store.has("unsaved"));

    // Saved: what came after the failure is kept, and the save reports the loss.
    ASSERT_TRUE(store.set("lost", "1"));
    failingWrite();
    EXPECT_TRUE(store.set("after", "3"));
    {
        LogCapture capture;
        EXPECT_FALSE(store.save());
        EXPECT_TRUE(capture.contains("lost"));
    }
    EXPECT_TRUE(store.save()); // nothing lost since
    store.close();
    ASSERT_TRUE(store.open(file));
    EXPECT_FALSE(store.has("lost"));
    EXPECT_EQ(store.get("after"), "3");
}

// A process killed in the middle of a transaction loses that transaction and nothing else.
TEST_F(KeyValueStoreTest, KilledProcessKeepsEveryCommittedSave) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(ready[0]);
        KeyValueStore store;
        if (!store.open(file)) ::_exit(2);
        for (int round = 0; round < 5; ++round) {
            store.set("round", std::to_string(round));
            store.set("key" + std::to_string(round), std::string(4096, static_cast<char>('a' + round)));
            if (!store.save()) ::_exit(3);
        }
        store.set("round", "unsaved");
        store.remove("key0");
        for (int i = 0; i < 200; ++i)
            store.set("pending" + std::to_string(i), std::string(1024, 'p'));
        char byte = 1;
        if (::write(ready[1], &byte, 1) != 1) ::_exit(4);
        for (;;)
            ::pause();
    }
    ::close(ready[1]);
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));

    KeyValueStore store;
    ASSERT_TRUE(store.open(file));
    EXPECT_EQ(store.get("round"), "4");
    for (int round = 0; round < 5; ++round)
        EXPECT_EQ(store.get("key" + std::to_string(round)),
                  std::string(4096, static_cast<char>('a' + round)));
    for (int i = 0; i < 200; ++i)
        EXPECT_FALSE(store.has("pending" + std::to_string(i)));
}

// Root ignores file modes, so a store that cannot be written is made with a mount: a read-only bind
// mount or a small tmpfs, in a mount namespace of this process alone. Empty when that worked, else why not.
std::string privateMounts() {
    static const std::string error = []() -> std::string {
        if (::unshare(CLONE_NEWNS) != 0) return std::string("unshare: ") + std::strerror(errno);
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return std::string("private mounts: ") + std::strerror(errno);
        return {};
    }();
    return error;
}

std::string mountReadOnly(const fs::path& dir) {
    if (std::string error = privateMounts(); !error.empty()) return error;
    if (::mount(dir.c_str(), dir.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
        ::mount(nullptr, dir.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
        return std::string("read-only bind mount: ") + std::strerror(errno);
    return {};
}

std::string mountTmpfs(const fs::path& dir, const char* options) {
    if (std::string error = privateMounts(); !error.empty()) return error;
    if (::mount("tmpfs", dir.c_str(), "tmpfs", 0, options) != 0)
        return std::string("tmpfs: ") + std::strerror(errno);
    return {};
}

TEST_F(KeyValueStoreTest, AStoreThatCannotBeWrittenReadsButNeverSaysSaved) {
    {
        KeyValueStore store;
        ASSERT_TRUE(store.open(file));
        ASSERT_TRUE(store.set("savedata/Save_01.lms", "old"));
        ASSERT_TRUE(store.save());
    }
    if (std::string error = mountReadOnly(dir); !error.empty())
        GTEST_SKIP() << "no read-only mount: " << error;
    {
        LogCapture capture;
        KeyValueStore store;
        EXPECT_TRUE(store.open(file));
        EXPECT_TRUE(store.isReadOnly());
        EXPECT_TRUE(capture.contains("cannot be written"));
        EXPECT_FALSE(capture.contains("damaged")) << "an intact store is not damaged";
        EXPECT_EQ(store.get("savedata/Save_01.lms"), "old");
        EXPECT_FALSE(store.set("savedata/Save_01.lms", "new"));
        EXPECT_FALSE(store.remove("savedata/Save_01.lms"));
        EXPECT_TRUE(capture.contains("is read-only: \"savedata/Save_01.lms\" is not written"));
        EXPECT_FALSE(store.save());
        EXPECT_EQ(store.get("savedata/Save_01.lms"), "old");
    }
    ASSERT_EQ(::umount2(dir.c_str(), MNT_DETACH), 0);
    KeyValueStore store;
    ASSERT_TRUE(store.open(file));
    EXPECT_FALSE(store.isReadOnly());
    EXPECT_EQ(store.get("savedata/Save_01.lms"), "old");
}

TEST_F(KeyValueStoreTest, AFailedWriteMakesTheNextSaveFalse) {
    KeyValueStore store;
    ASSERT_TRUE(store.open(file));
    ASSERT_TRUE(store.set("a", "1"));
    {
        LogCapture capture;
        EXPECT_FALSE(store.set(std::string_view("k", 0x80000000u), "v")); // too long to bind, never read
        EXPECT_FALSE(store.save());
        EXPECT_TRUE(capture.contains("writes that failed"));
    }
    EXPECT_TRUE(store.save());
    EXPECT_EQ(store.get("a"), "1"); // what did not fail was stored
}

TEST_F(KeyValueStoreTest, CreationFailuresNameTheirCause) {
    struct Case {
        const char* what;
        std::string (*prepare)(const fs::path&);
        const char* cause;
    } cases[] = {
        {"read-only folder", [](const fs::path& d) { return mountReadOnly(d); }, "read-only file system"},
        {"full disk",
         [](const fs::path& d) {
             std::string error = mountTmpfs(d, "size=64k");
             if (!error.empty()) return error;
             std::ofstream fill(d / "fill", std::ios::binary);
             const std::string block(4096, 'x');
             for (int i = 0; i < 64 && fill; ++i)
                 fill.write(block.data(), static_cast<std::streamsize>(block.size())).flush();
             return std::string();
         },
         "disk is full"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path sub = dir / c.what;
        fs::create_directories(sub);
        if (std::string error = c.prepare(sub); !error.empty()) GTEST_SKIP() << "cannot make it: " << error;
        LogCapture capture;
        KeyValueStore store;
        EXPECT_FALSE(store.open((sub / "prefs.db").string()));
        EXPECT_TRUE(capture.contains(c.cause));
        EXPECT_FALSE(capture.contains("damaged"));
        EXPECT_FALSE(store.isPersistent());
        EXPECT_FALSE(store.save());
        ::umount2(sub.c_str(), MNT_DETACH);
    }
}

TEST_F(KeyValueStoreTest, ADamagedPageIsReportedWithWhatIsWrong) {
    {
        KeyValueStore store;
        ASSERT_TRUE(store.open(file));
        for (int i = 0; i < 200; ++i)
            ASSERT_TRUE(store.set("key" + std::to_string(i), std::string(1000, 'v')));
        ASSERT_TRUE(store.save());
    }
    {
        // The header page stays; the pages after it are overwritten.
        std::fstream f(file, std::ios::binary | std::ios::in | std::ios::out);
        f.seekp(4096);
        const std::string junk(4096 * 8, '\x5a');
        f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
    }
    LogCapture capture;
    KeyValueStore store;
    EXPECT_FALSE(store.open(file));
    EXPECT_TRUE(capture.contains("is damaged or not a store"));
    EXPECT_FALSE(capture.contains("not an error"));
}

} // namespace
