/*
 * Checks a transactional key-value store against real files. Writes stay pending until save()
 * commits them, so many tests close the store and open it again to see what reached the disk.
 * Failures are produced for real: a file size limit, a killed child, a second connection holding
 * the lock, a read-only or full mount, a user without rights, overwritten pages. The helpers for
 * mounts and rights return a reason as text, and a test skips with that reason where the system
 * refuses. Captured log messages tell a damaged store from one that merely cannot be written.
 */
#include "support/ChildProcess.h"
#include "support/TestFolder.h"
#include "platform/KeyValueStore.h"
#include "platform/Log.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <grp.h>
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
    // Removing the whole folder also takes the files that the store keeps beside prefs.db, such as
    // the -shm one.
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
        // A key pasted into an SQL statement would end it at the quote. This one comes back intact
        // only if keys and values are handled as data.
        EXPECT_TRUE(store.set("quote's \"key\"; DROP TABLE entries; --", "v'1"));
        EXPECT_TRUE(store.set("gone", "x"));
        EXPECT_TRUE(store.save());
        EXPECT_TRUE(store.set("savedata/Save_01.lms", "BBBB")); // overwritten, not saved
        EXPECT_TRUE(store.set("unsaved", "y"));
        // A removal is pending like any other write: "gone" is back once the store has been closed
        // without a save.
        EXPECT_TRUE(store.remove("gone"));
        // Reads see the unsaved state.
        EXPECT_EQ(store.get("savedata/Save_01.lms"), "BBBB");
        EXPECT_TRUE(store.has("unsaved"));
        EXPECT_FALSE(store.has("gone"));
        store.close();
    }
    KeyValueStore store;
    ASSERT_TRUE(store.open(file));
    // The second store sees the state at the time of save(), not that at close(): the first value
    // of the slot, and "gone" still present.
    EXPECT_EQ(store.get("savedata/Save_01.lms"), "AAAA");
    EXPECT_EQ(store.get("quote's \"key\"; DROP TABLE entries; --"), "v'1");
    EXPECT_EQ(store.get("gone"), "x");
    EXPECT_FALSE(store.has("unsaved"));
    EXPECT_EQ(store.get("unsaved", "fallback"), "fallback");
    EXPECT_EQ(store.get("missing"), std::nullopt);

    // Values keep every byte, also NULs and non-ASCII text.
    const std::string odd("a\0b\xe6\x97\xa5", 5);
    // The same bytes serve as key and value, so neither may end at the NUL; a key cut there would
    // be just "a".
    EXPECT_TRUE(store.set(odd, odd));
    EXPECT_TRUE(store.save());
    store.close();
    ASSERT_TRUE(store.open(file));
    EXPECT_EQ(store.get(odd), odd);
}

TEST_F(KeyValueStoreTest, DamagedOrUnopenableFilesGiveAnEmptyStoreAndLeaveTheFileAlone) {
    const std::string junk = "this is not a store at all, just some bytes that happen to be here....";
    {
        // The inner scope closes the stream, so all the junk is on disk before the size is taken
        // and the store looks at it.
        std::ofstream out(file, std::ios::binary);
        for (int i = 0; i < 64; ++i)
            out << junk;
    }
    const auto sizeBefore = fs::file_size(file);
    {
        LogCapture capture;
        KeyValueStore store;
        // False from open() does not mean closed. The store goes on in memory, with isOpen() true
        // and isPersistent() false, so a caller that ignores the result can still read and write
        // for this run.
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
    // An unchanged size and an unchanged beginning show that open() neither truncated the file nor
    // started a new store over it.
    EXPECT_EQ(fs::file_size(file), sizeBefore);
    std::ifstream in(file, std::ios::binary);
    std::string head(junk.size(), '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    EXPECT_EQ(head, junk);

    LogCapture capture;
    KeyValueStore nowhere;
    // A missing folder also gives an empty store, but under another message: nothing was read, so
    // nothing may be called damaged.
    EXPECT_FALSE(nowhere.open((dir / "no" / "such" / "folder" / "prefs.db").string()));
    EXPECT_TRUE(capture.contains("cannot be opened"));
    EXPECT_FALSE(capture.contains("damaged"));
    EXPECT_FALSE(nowhere.has("k"));
}

TEST_F(KeyValueStoreTest, ClosedStoreRefusesWrites) {
    LogCapture capture;
    KeyValueStore store;
    // A store that was never opened answers like an empty one when read, and turns writes and
    // saves down with a log message.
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
    // Lowers the file size limit for a single write and puts everything back before returning. The
    // limit holds for the whole process, so leaving it in place would break later saves and tests.
    auto failingWrite = [&] {
        LogCapture capture;
        rlimit old{};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
        rlimit small = old;
        // Only the soft limit is lowered to 256 KiB. The hard limit stays, which is what lets an
        // ordinary process raise the soft one again.
        small.rlim_cur = 256 * 1024;
        // SIGXFSZ ends the process by default when a file would outgrow the limit. While it is
        // ignored, the write fails with an error that the store can report.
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
    // This write succeeds because it starts afresh after the failed transaction. It is still gone
    // after close(), since a write after the failure must not be committed on its own without a
    // save.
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
        // False here does not mean that nothing was stored. The save commits "after" and reports
        // that "lost", written before the failure, went with the old transaction.
        EXPECT_FALSE(store.save());
        EXPECT_TRUE(capture.contains("lost"));
    }
    // The loss is reported once; the save above cleared it.
    EXPECT_TRUE(store.save()); // nothing lost since
    store.close();
    ASSERT_TRUE(store.open(file));
    EXPECT_FALSE(store.has("lost"));
    EXPECT_EQ(store.get("after"), "3");
}

// A process killed in the middle of a transaction loses that transaction and nothing else.
TEST_F(KeyValueStoreTest, KilledProcessKeepsEveryCommittedSave) {
    // The child saves five rounds, then leaves a sixth set of changes pending before it calls
    // ready(), so the kill lands inside an open transaction. Return values 2 and 3 mark a failure
    // on the way there.
    pid_t child = ::Morva::Test::forkUntilReady([&](auto ready) {
        KeyValueStore store;
        if (!store.open(file)) return 2;
        for (int round = 0; round < 5; ++round) {
            store.set("round", std::to_string(round));
            // Each round fills its value with its own letter, 'a' to 'e', so a value from the
            // wrong round would show.
            store.set("key" + std::to_string(round), std::string(4096, static_cast<char>('a' + round)));
            if (!store.save()) return 3;
        }
        store.set("round", "unsaved");
        store.remove("key0");
        for (int i = 0; i < 200; ++i)
            store.set("pending" + std::to_string(i), std::string(1024, 'p'));
        ready();
        // The child must not return from here: the store would then be closed in good order.
        // SIGKILL leaves no chance for any cleanup.
        for (;;)
            ::pause();
    });
    ASSERT_GT(child, 0);
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Had the child ended by itself, the checks below would say nothing about a kill.
    ASSERT_TRUE(WIFSIGNALED(status));

    KeyValueStore store;
    ASSERT_TRUE(store.open(file));
    // The rounds run from 0 to 4, so "4" is the last one saved. The loop below also finds key0
    // again, as its removal was never committed.
    EXPECT_EQ(store.get("round"), "4");
    for (int round = 0; round < 5; ++round)
        EXPECT_EQ(store.get("key" + std::to_string(round)),
                  std::string(4096, static_cast<char>('a' + round)));
    for (int i = 0; i < 200; ++i)
        EXPECT_FALSE(store.has("pending" + std::to_string(i)));
}

// Two processes (here two connections) share one store: a write waits for the other's save, and only a
// lock held past the busy timeout fails it.
TEST_F(KeyValueStoreTest, AWriteWaitsForAnotherStoresSave) {
    KeyValueStore mine, other;
    ASSERT_TRUE(mine.open(file));
    ASSERT_TRUE(other.open(file));

    // What was read before the other's save does not hold the write back.
    EXPECT_EQ(mine.get("slot"), std::nullopt);
    ASSERT_TRUE(other.set("slot", "other"));
    ASSERT_TRUE(other.save());
    EXPECT_EQ(mine.get("slot"), "other") << "a read between saves sees the other's save";
    // The first read found no slot, and the other store has saved since. Had that read left its
    // transaction open, SQLite would refuse to turn the outdated view into a write.
    EXPECT_TRUE(mine.set("slot", "mine"));
    EXPECT_TRUE(mine.save());

    // A save in progress elsewhere is waited for.
    pid_t child = ::Morva::Test::forkUntilReady([&](auto ready) {
        // The child opens a store of its own, because an SQLite connection must not be used across
        // a fork.
        KeyValueStore store;
        if (!store.open(file) || !store.set("slot", "child")) return 2;
        // set() has already taken the write lock here, so the parent meets it when it goes on. The
        // lock is then held for another 300 ms before the save.
        ready();
        ::usleep(300 * 1000);
        return store.save() ? 0 : 4;
    });
    ASSERT_GT(child, 0);
    // Waits for the child's save and takes the write lock before the read that follows. A value
    // read under the lock cannot be changed by another process before it is written back.
    EXPECT_TRUE(mine.beginWrite());
    EXPECT_EQ(mine.get("slot"), "child");
    EXPECT_TRUE(mine.set("slot", "after the child"));
    EXPECT_TRUE(mine.save());
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Exit code 0 means that the child's save succeeded while this process was waiting for the
    // lock.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(other.get("slot"), "after the child");

    // A lock that is never given up fails the write, and the save says so.
    ASSERT_TRUE(other.set("held", "1"));
    LogCapture capture;
    EXPECT_FALSE(mine.set("slot", "late"));
    EXPECT_TRUE(capture.contains("database is locked"));
    // mine has nothing to commit, yet save() is false because a write since the last save failed.
    EXPECT_FALSE(mine.save());
    ASSERT_TRUE(other.save());
    EXPECT_EQ(mine.get("slot"), "after the child");
    // The same write goes through once the lock is free, so a timeout does not leave the store
    // unusable.
    EXPECT_TRUE(mine.set("slot", "late"));
    EXPECT_TRUE(mine.save());
}

// Root ignores file modes, so a store that cannot be written is made with a mount: a read-only bind
// mount or a small tmpfs, in a mount namespace of this process alone. Empty when that worked, else why not.
std::string privateMounts() {
    // The static runs this once per process and keeps the outcome, so later callers get the same
    // answer without a second unshare. The new namespace lasts until the process ends.
    static const std::string error = []() -> std::string {
        if (::unshare(CLONE_NEWNS) != 0) return std::string("unshare: ") + std::strerror(errno);
        // Mounts are often shared between namespaces, and a new namespace alone would still pass
        // them on to the rest of the system. Making the whole tree private stops that.
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return std::string("private mounts: ") + std::strerror(errno);
        return {};
    }();
    return error;
}

// Needs two calls, because Linux ignores the read-only flag while it creates a bind mount; the
// remount then applies it. Only this view of the folder becomes read-only, not the file system
// below it.
std::string mountReadOnly(const fs::path& dir) {
    if (std::string error = privateMounts(); !error.empty()) return error;
    if (::mount(dir.c_str(), dir.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
        ::mount(nullptr, dir.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
        return std::string("read-only bind mount: ") + std::strerror(errno);
    return {};
}

// The new mount hides whatever the folder held, so files for the test have to be created after
// this call.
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
        // open() returns true, unlike for a damaged file: the data is there and readable, and only
        // writing is ruled out.
        EXPECT_TRUE(store.open(file));
        EXPECT_TRUE(store.isReadOnly());
        EXPECT_TRUE(capture.contains("cannot be written"));
        EXPECT_FALSE(capture.contains("damaged")) << "an intact store is not damaged";
        EXPECT_EQ(store.get("savedata/Save_01.lms"), "old");
        EXPECT_FALSE(store.set("savedata/Save_01.lms", "new"));
        EXPECT_FALSE(store.remove("savedata/Save_01.lms"));
        EXPECT_TRUE(capture.contains("is read-only: \"savedata/Save_01.lms\" is not written"));
        EXPECT_FALSE(store.save());
        // The refused write was not kept in memory either. Reads go on showing what is on disk, so
        // the caller is not misled about what was stored.
        EXPECT_EQ(store.get("savedata/Save_01.lms"), "old");
    }
    // The read-only mount has to go before the store is opened for writing again, and before
    // TearDown can delete the folder.
    ASSERT_EQ(::umount2(dir.c_str(), MNT_DETACH), 0);
    KeyValueStore store;
    ASSERT_TRUE(store.open(file));
    EXPECT_FALSE(store.isReadOnly());
    EXPECT_EQ(store.get("savedata/Save_01.lms"), "old");
}

// Fills the file system that holds the folder to its last byte.
void fillUp(const fs::path& dir) {
    std::ofstream fill(dir / "fill", std::ios::binary);
    const std::string block(4096, 'x');
    // Each block is flushed at once, as a full disk would otherwise go unnoticed while the data
    // sits in the stream's buffer. The loop ends with the first block that does not fit.
    while (fill.write(block.data(), static_cast<std::streamsize>(block.size())).flush()) {
    }
    // The failed write leaves the stream in an error state, in which each further put() would do
    // nothing. After clearing it, single bytes use up any space smaller than a block.
    fill.clear();
    for (int i = 0; i < 4096 && fill.put('x').flush(); ++i) {
    }
}

// A store closed cleanly leaves no index of its write-ahead log behind, and a full disk has no room
// for a new one: its slots are still read.
TEST_F(KeyValueStoreTest, AStoreOnAFullDiskIsReadOnly) {
    const fs::path small = dir / "small";
    fs::create_directories(small);
    if (std::string error = mountTmpfs(small, "size=256k"); !error.empty())
        GTEST_SKIP() << "no small file system to fill: " << error;
    const std::string path = (small / "prefs.db").string();
    {
        KeyValueStore store;
        ASSERT_TRUE(store.open(path));
        ASSERT_TRUE(store.set("savedata/Save_01.lms", "kept"));
        ASSERT_TRUE(store.save());
    }
    // Confirms what the test depends on: the index is gone after a clean close, so the next open
    // would have to create one on the full disk.
    ASSERT_FALSE(fs::exists(path + "-shm"));
    fillUp(small);
    {
        LogCapture capture;
        KeyValueStore store;
        EXPECT_TRUE(store.open(path));
        EXPECT_TRUE(store.isPersistent());
        EXPECT_TRUE(store.isReadOnly());
        EXPECT_EQ(store.get("savedata/Save_01.lms"), "kept");
        // Counts the messages because opening and reading may each run into the full disk, while
        // the log should mention it once.
        int said = 0;
        for (const auto& m : capture.messages())
            said += m.find("the disk is full") != std::string::npos;
        EXPECT_EQ(said, 1) << "said once";
        EXPECT_FALSE(capture.contains("damaged"));
        EXPECT_FALSE(store.set("savedata/Save_01.lms", "new"));
        // Asking for the write lock is refused as well, so a caller that starts with beginWrite()
        // learns of the state before it has changed anything.
        EXPECT_FALSE(store.beginWrite());
        EXPECT_TRUE(capture.contains("is read-only: \"savedata/Save_01.lms\" is not written"));
        EXPECT_FALSE(store.save());
        EXPECT_EQ(store.get("savedata/Save_01.lms"), "kept");
    }
    // With room again the store is written as before.
    fs::remove(small / "fill");
    KeyValueStore store;
    ASSERT_TRUE(store.open(path));
    EXPECT_FALSE(store.isReadOnly());
    EXPECT_TRUE(store.set("savedata/Save_01.lms", "new"));
    EXPECT_TRUE(store.save());
    // The store is closed before its file system is detached, so that its last writes still reach
    // the file.
    store.close();
    ::umount2(small.c_str(), MNT_DETACH);
}

TEST_F(KeyValueStoreTest, AFailedWriteMakesTheNextSaveFalse) {
    KeyValueStore store;
    ASSERT_TRUE(store.open(file));
    ASSERT_TRUE(store.set("a", "1"));
    {
        LogCapture capture;
        // The length is 2147483648, one more than the largest int. The view really has one byte
        // behind it, so the length must be refused before any byte is touched.
        EXPECT_FALSE(store.set(std::string_view("k", 0x80000000u), "v")); // too long to bind, never read
        // The failed write is charged to this save alone; the next one returns true again.
        EXPECT_FALSE(store.save());
        EXPECT_TRUE(capture.contains("writes that failed"));
    }
    EXPECT_TRUE(store.save());
    EXPECT_EQ(store.get("a"), "1"); // what did not fail was stored
}

TEST_F(KeyValueStoreTest, CreationFailuresNameTheirCause) {
    // what names the case in the trace and also its subfolder. prepare returns an empty string
    // when the condition could be made, otherwise the reason for skipping.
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
             // Tries up to 64 blocks of 4096 bytes, 256 KiB in all, on a file system of 64 KiB. It
             // therefore runs full well before the count ends, and the loop stops at the first
             // failed write.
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
        // A skip returns from the whole test, so the cases after this one do not run either.
        if (std::string error = c.prepare(sub); !error.empty()) GTEST_SKIP() << "cannot make it: " << error;
        LogCapture capture;
        KeyValueStore store;
        // Here open() is false, while an existing store on a read-only mount opens with true:
        // without a file there is nothing to read, and the store is only in memory.
        EXPECT_FALSE(store.open((sub / "prefs.db").string()));
        EXPECT_TRUE(capture.contains(c.cause));
        EXPECT_FALSE(capture.contains("damaged"));
        EXPECT_FALSE(store.isPersistent());
        EXPECT_FALSE(store.save());
        ::umount2(sub.c_str(), MNT_DETACH);
    }
}

// Runs body in a child process without the right to write everywhere (root drops to "nobody", whom
// the folder is given to first) and gives back what it logged. Empty with why when that cannot be.
struct Unprivileged {
    // Means something only while skipped is empty. Otherwise the body did not run, or its output
    // could not be obtained.
    std::string log;
    std::string skipped;
};
// The body runs in a forked child, so a failed expectation inside it would not reach this process.
// Only the log text comes back, through a pipe, and the caller checks that.
Unprivileged runUnprivileged(const fs::path& owned, void (*body)(const fs::path&)) {
    constexpr uid_t kNobody = 65534;
    if (::geteuid() == 0) {
        // Done before the fork, while the process still has root's rights. Without it, the body
        // would fail for lack of ownership and not because of the folder's mode.
        if (::chown(owned.c_str(), kNobody, kNobody) != 0)
            return {{}, std::string("chown: ") + std::strerror(errno)};
        for (const auto& entry : fs::recursive_directory_iterator(owned))
            if (::chown(entry.path().c_str(), kNobody, kNobody) != 0)
                return {{}, std::string("chown: ") + std::strerror(errno)};
    }
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return {{}, "pipe"};
    pid_t child = ::fork();
    if (child < 0) return {{}, "fork"};
    if (child == 0) {
        ::close(pipeFds[0]);
        // The order matters: once setuid() has given up root, the process may no longer change its
        // groups. Extra groups are dropped first, as they could still grant access.
        if (::geteuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
            ::_exit(3);
        std::string text;
        Log::setSink([&text](LogLevel, std::string_view m) { text.append(m).append("\n"); });
        body(owned);
        Log::setSink({});
        // A short write counts as a failure, so a truncated log is never taken for the whole one.
        // _exit() skips the exit handlers and buffers inherited from the test process.
        if (::write(pipeFds[1], text.data(), text.size()) != static_cast<ssize_t>(text.size())) ::_exit(4);
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    // The parent's copy of the write end is closed by now. With it open, read() would never report
    // the end of the data.
    std::string text;
    char buffer[4096];
    // Reads to the end before waiting for the child. The other way round, a log larger than the
    // pipe's buffer would block the child in write() and the parent in waitpid().
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<size_t>(n));
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // Code 3 is kept apart from other failures, so that the skip message names the missing right.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 3) return {{}, "cannot drop to an unprivileged user"};
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {{}, "the child failed"};
    return {text, {}};
}

// The store's folder is made by its caller, which cannot in a folder of mode 0555.
TEST_F(KeyValueStoreTest, AFolderThatCannotBeCreatedOrWrittenIsReportedAsSuch) {
    const fs::path locked = dir / "locked";
    // The inner folder is created while the outer one is still writable; mode 0555 would prevent
    // it later.
    fs::create_directories(locked / "existing");
    struct Case {
        const char* what;
        void (*body)(const fs::path&);
        const char* said;
    } cases[] = {
        {"a folder to be made inside it",
         [](const fs::path& d) {
             // The error code swallows the failure, so the store is handed a path whose folders do
             // not exist. It must then report that they cannot be created, not just that there is
             // no such folder.
             std::error_code ec;
             fs::create_directories(d / "games" / "demo", ec);
             KeyValueStore store;
             store.open((d / "games" / "demo" / "prefs.db").string());
         },
         "cannot be created: \""},
        {"a folder of that mode",
         [](const fs::path& d) {
             KeyValueStore store;
             store.open((d / "existing" / "prefs.db").string());
         },
         "existing\" cannot be written: Permission denied"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Mode 0555 allows listing and entering but not creating. The modes are set before the
        // child starts, and they bind it even as the owner of the folders.
        fs::permissions(locked, fs::perms(0555));
        fs::permissions(locked / "existing", fs::perms(0555));
        Unprivileged run = runUnprivileged(locked, c.body);
        if (!run.skipped.empty())
            GTEST_SKIP() << "cannot run without the right to write everywhere: " << run.skipped;
        EXPECT_NE(run.log.find(c.said), std::string::npos) << run.log;
        EXPECT_EQ(run.log.find("no such folder"), std::string::npos) << run.log;
        EXPECT_NE(run.log.find("an empty store is used"), std::string::npos) << run.log;
    }
    // Deleting entries needs write permission on their folder, so without this TearDown would fail
    // for any user but root.
    fs::permissions(locked, fs::perms(0755));
    fs::permissions(locked / "existing", fs::perms(0755));
}

TEST_F(KeyValueStoreTest, ADamagedPageIsReportedWithWhatIsWrong) {
    {
        KeyValueStore store;
        ASSERT_TRUE(store.open(file));
        // About 200000 bytes of values spread over many pages, so the part overwritten below is in
        // use.
        for (int i = 0; i < 200; ++i)
            ASSERT_TRUE(store.set("key" + std::to_string(i), std::string(1000, 'v')));
        ASSERT_TRUE(store.save());
    }
    {
        // The header page stays; the pages after it are overwritten.
        std::fstream f(file, std::ios::binary | std::ios::in | std::ios::out);
        // The junk covers 32768 bytes, from offset 4096 up to 36864. Opening for both reading and
        // writing keeps the rest of the file; output mode alone would truncate it.
        f.seekp(4096);
        const std::string junk(4096 * 8, '\x5a');
        f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
    }
    LogCapture capture;
    KeyValueStore store;
    // The header is intact, so a look at the start of the file is not enough: open() itself has to
    // find the damage further in.
    EXPECT_FALSE(store.open(file));
    EXPECT_TRUE(capture.contains("is damaged or not a store"));
    // "not an error" is SQLite's text for success. It would appear if the message were built from
    // a result code that does not belong to the damage.
    EXPECT_FALSE(capture.contains("not an error"));
}

} // namespace
