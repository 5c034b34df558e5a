// A long headless run holds no more memory than a short one: every frame is handed to the driver
// and retired, and the buffers streamed each frame are reused.
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <iostream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace Morva::App {
namespace {

// The most memory a headless run of the demo on its start map held, in kB (the child's peak
// resident set); -1 when the run failed.
long peakKilobytes(int frames, const std::filesystem::path& dataHome) {
    const std::string count = std::to_string(frames);
    const pid_t pid = ::fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        ::setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
        // The sanitizer's allocator would hold freed memory back in its quarantine and make any
        // churn look like growth; this test is about the driver's memory, not about leaks.
        const char* asan = std::getenv("ASAN_OPTIONS");
        const std::string options = std::string(asan ? asan : "") + ":quarantine_size_mb=0:detect_leaks=0";
        ::setenv("ASAN_OPTIONS", options.c_str(), 1);
        if (!std::freopen("/dev/null", "w", stdout) || !std::freopen("/dev/null", "w", stderr)) ::_exit(126);
        ::execl(MORVA_EXECUTABLE, "morva", "--headless", "--frames", count.c_str(), "/SkipTitle", nullptr);
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    if (::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return usage.ru_maxrss;
}

TEST(HeadlessMemoryTest, TwoThousandFramesOnAMapHoldNoMoreThanTwoHundred) {
    const auto dataHome =
        std::filesystem::temp_directory_path() / ("morva-memory-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dataHome);
    const long at200 = peakKilobytes(200, dataHome);
    const long at2000 = peakKilobytes(2000, dataHome);
    std::filesystem::remove_all(dataHome);
    ASSERT_GT(at200, 0);
    ASSERT_GT(at2000, 0);
    std::cout << "resident memory of a headless run on the start map: " << at200 / 1024
              << " MB at frame 200, " << at2000 / 1024 << " MB at frame 2000\n";
    EXPECT_LT(at2000 - at200, 8 * 1024) << "the run grows by " << (at2000 - at200) / 1024 << " MB";
}

} // namespace
} // namespace Morva::App
