#include "platform/KeyValueStore.h"
#include "platform/Log.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Morva::Platform;
namespace fs = std::filesystem;

namespace {

class KeyValueStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("morva-kv-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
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
    EXPECT_TRUE(capture.contains("cannot open"));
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

} // namespace
