// morva --dump-state FILE: what it refuses before the run starts, what it replaces, and the exit
// status it leaves alone.
#include "StartMorva.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace Morva::App {
namespace {

namespace fs = std::filesystem;

// Each test starts the real executable and judges it by exit status, by merged output and by the
// files it leaves. Everything happens in one folder named after the process id, emptied before a
// test and deleted after it, which also serves the shell runs as data home. Three tests go through
// `run`, which waits for the end; the last one takes a process id from `startMorva`, because it
// must change the dump's path while the game is running. A file that cannot be opened reads as
// empty text, so a log can be polled before it exists.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class DumpStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("morva-dump-" + std::to_string(::getpid()));
        // Process ids are reused, so leftovers of a killed earlier run may stand here; a stale
        // link would make `create_symlink` throw.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override {
        // The flag has to go before the folder: an immutable file cannot be deleted even by root,
        // and `remove_all` would throw.
        if (!immutable_.empty()) std::system(("chattr -i \"" + immutable_.string() + "\" 2>/dev/null").c_str());
        fs::remove_all(dir_);
    }

    struct Outcome {
        // Stays -1 when the wait status shows no normal exit, which matches none of the statuses
        // expected here.
        int status = -1;
        std::string output;
    };
    // The arguments are pasted into a shell command as they are, so callers wrap each path with
    // `q`. The log is overwritten by every call.
    Outcome run(const std::string& args) {
        const auto log = dir_ / "outcome.log";
        const std::string command = "XDG_DATA_HOME=\"" + dir_.string() + "\" \"" + MORVA_EXECUTABLE + "\" " + args +
                                    " >\"" + log.string() + "\" 2>&1";
        const int status = std::system(command.c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, readFile(log)};
    }
    static std::string q(const fs::path& path) { return "\"" + path.string() + "\""; }

    // A file the run may not write even as root: immutable where the file system allows it, else
    // read-only (which holds for anyone but root). Empty when neither works here.
    fs::path unwritableFile() {
        const fs::path file = dir_ / "locked.txt";
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // the file is locked.
        std::ofstream(file) << "kept\n";
        if (std::system(("chattr +i " + q(file) + " 2>/dev/null").c_str()) == 0)
            immutable_ = file;
        else
            fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        // Root passes the permission bits, so only a real attempt to open for writing tells
        // whether the lock holds for this user.
        const int fd = ::open(file.c_str(), O_WRONLY);
        if (fd < 0) return file;
        ::close(fd);
        return {};
    }

    fs::path dir_;
    // Set only after `chattr +i` succeeded; it tells TearDown that there is a flag to clear.
    fs::path immutable_;
};

TEST_F(DumpStateTest, WhatIsNotARegularFileItMayWriteStopsTheRunBeforeItStarts) {
    fs::create_directories(dir_ / "folder");
    const fs::path fifo = dir_ / "fifo";
    // Opening a FIFO for writing blocks until a reader comes, and none comes here: a run that
    // opened it would hang instead of exiting with 2.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_directory_symlink(dir_ / "folder", dir_ / "to-folder");
    fs::create_symlink("/dev/null", dir_ / "to-null");
    // The target is never created; the last check makes sure that the run did not create it
    // through the link either.
    fs::create_symlink(dir_ / "nothing", dir_ / "to-nothing");
    struct Case {
        fs::path path;
        std::string says;
    };
    std::vector<Case> cases = {
        {dir_ / "folder", "is a directory; it must be a regular file"},
        {fifo, "is a FIFO; it must be a regular file"},
        {dir_ / "to-folder", "is a directory (through a link)"},
        {dir_ / "to-null", "is a device (through a link)"},
        {"/dev/null", "is a device"},
        {dir_ / "to-nothing", "is a symbolic link that leads to no file"},
        {dir_ / "missing" / "state.txt", "there is no folder"},
    };
    // The run's own recordings and picture: replacing them would lose them.
    const fs::path recording = dir_ / "recording.txt";
    std::ofstream(recording) << "# kept\n";
    fs::create_symlink(recording, dir_ / "to-recording");
    struct Other {
        std::string option;
        fs::path dump;
        std::string says;
    };
    // The first two pairs spell one file in two ways, through a link and through a "." component,
    // so comparing the path texts would miss them. In the second pair the file does not exist yet.
    for (const Other& o : {Other{"--input " + q(recording), dir_ / "to-recording", "is the --input file"},
                           Other{"--record " + q(dir_ / "new.txt"), dir_ / "." / "new.txt", "is the --record file"},
                           Other{"--screenshot " + q(dir_ / "shot.png"), dir_ / "shot.png", "is the --screenshot file"}}) {
        const Outcome outcome = run("--headless --frames 1 " + o.option + " --dump-state " + q(o.dump));
        EXPECT_EQ(outcome.status, 2) << o.option;
        EXPECT_NE(outcome.output.find(o.says + "; the dump would overwrite it"), std::string::npos) << outcome.output;
    }
    EXPECT_EQ(readFile(recording), "# kept\n");
    // The refusal comes before the --record file is created, not only before the dump is written.
    EXPECT_FALSE(fs::exists(dir_ / "new.txt"));
    // Added after the fixed cases because it depends on the user and the file system; an empty
    // path means that this case cannot be set up here.
    if (const fs::path locked = unwritableFile(); !locked.empty())
        cases.push_back({locked, "cannot be written"});
    else
        std::printf("note: no file here is unwritable to this user, so that case went unchecked\n");
    for (const Case& c : cases) {
        const Outcome outcome = run("--headless --frames 1 --dump-state " + q(c.path));
        EXPECT_EQ(outcome.status, 2) << c.path;
        EXPECT_NE(outcome.output.find("morva: --dump-state " + q(c.path)), std::string::npos) << outcome.output;
        EXPECT_NE(outcome.output.find(c.says), std::string::npos) << outcome.output;
        // The run did not start.
        EXPECT_EQ(outcome.output.find("graphics:"), std::string::npos) << outcome.output;
    }
    // Once the option ends the command line without a value, once the shell passes an empty string
    // as its value; both are refused.
    EXPECT_EQ(run("--dump-state").status, 2);
    EXPECT_EQ(run("--dump-state \"\"").status, 2);
    EXPECT_TRUE(fs::is_directory(dir_ / "folder") && fs::is_empty(dir_ / "folder"));
    EXPECT_FALSE(fs::exists(dir_ / "nothing"));
}

TEST_F(DumpStateTest, ARegularFileIsReplacedAndALinkToOneWritesTheFileItLeadsTo) {
    const fs::path file = dir_ / "state.txt", target = dir_ / "target.txt", link = dir_ / "link.txt";
    // A shorter dump written over this without truncating would leave tildes behind the new text.
    std::ofstream(file) << std::string(20000, '~');
    std::ofstream(target) << "old\n";
    fs::create_symlink(target, link);
    // A plain file, a link to a file and a name that does not exist yet have to give the same
    // result.
    for (const fs::path& path : {file, link, dir_ / "new.txt"}) {
        const Outcome outcome = run("--headless --frames 200 --dump-state " + q(path));
        EXPECT_EQ(outcome.status, 0) << outcome.output;
        const std::string dump = readFile(path);
        EXPECT_TRUE(dump.starts_with("scene: TITLE\n")) << path << "\n" << dump;
        EXPECT_EQ(dump.find('~'), std::string::npos) << "the old content is gone";
    }
    EXPECT_TRUE(fs::is_symlink(link)) << "the link stays a link";
    // The runs differ only in the dump path, so equal contents show that the whole dump went
    // through the link into its target.
    EXPECT_EQ(readFile(target), readFile(file));
}

TEST_F(DumpStateTest, AFailedRunStillWritesItsStateAndKeepsItsStatus) {
    // The screenshot cannot be saved (its path is a folder): the run fails with 1 at the end.
    fs::create_directories(dir_ / "picture.png");
    const fs::path dump = dir_ / "state.txt";
    const Outcome outcome =
        run("--headless --frames 200 --screenshot " + q(dir_ / "picture.png") + " --dump-state " + q(dump));
    EXPECT_EQ(outcome.status, 1) << outcome.output;
    EXPECT_TRUE(readFile(dump).starts_with("scene: TITLE\n")) << readFile(dump);
}

TEST_F(DumpStateTest, ALinkPutInPlaceDuringTheRunIsNotFollowedAndTheRunKeepsItsStatus) {
    const fs::path dump = dir_ / "state.txt", victim = dir_ / "victim.txt", log = dir_ / "run.log";
    std::ofstream(dump) << "before\n";
    std::ofstream(victim) << "victim\n";
    // Without --frames the run goes on until the signal, which leaves time to swap the file.
    const pid_t child = startMorva({"--headless", "--dump-state", dump.string()}, log);
    ASSERT_GE(child, 0);
    // Once the game runs, the file becomes a link to another file; then the run is stopped.
    using Clock = std::chrono::steady_clock;
    const auto until = Clock::now() + std::chrono::seconds(60);
    while (readFile(log).find("game: scene NONE -> LOGO") == std::string::npos && Clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // The old file must go first, since `create_symlink` fails on an existing name.
    fs::remove(dump);
    fs::create_symlink(victim, dump);
    ASSERT_EQ(::kill(child, SIGTERM), 0);
    int status = 0;
    // Reaping the child before reading the log makes sure that its last messages are in it.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    const std::string output = readFile(log);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status << "\n" << output;
    EXPECT_NE(output.find("--dump-state \"" + dump.string() + "\" was not written: it is a symbolic link now"),
              std::string::npos)
        << output;
    // The run may end with 0 and still have written through the link, so the target is checked by
    // itself.
    EXPECT_EQ(readFile(victim), "victim\n");
}

} // namespace
} // namespace Morva::App
