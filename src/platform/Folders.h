#pragma once
// Why a folder for the program's own files (saves, preferences, journals) cannot take them.
#include <filesystem>
#include <string>

namespace Morva::Platform {

// Empty when files can be made in the folder; else why not, as a phrase for a log line: the folder
// is missing (and whether it could be made), is no folder, cannot be written, or is on a read-only
// file system. Judged by this process's rights, so a process that may write anywhere hears of a
// read-only file system only.
std::string whyFolderCannotBeWritten(const std::filesystem::path& folder);

} // namespace Morva::Platform
