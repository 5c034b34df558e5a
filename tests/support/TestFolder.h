#pragma once
// An empty folder of the running test's own under the system's temporary folder, named after the
// process and the test, so that tests run side by side never share files.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <unistd.h>

namespace Morva::Test {

inline std::filesystem::path freshTestFolder(std::string_view prefix) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() /
                         (std::string(prefix) + "-" + std::to_string(::getpid()) + "-" +
                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

} // namespace Morva::Test
