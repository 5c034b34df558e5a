/*
 * Finds the reason a folder refuses new files by asking the file system, creating nothing: the
 * folder itself is judged first, and when nothing stands at its path, a climb through its parents
 * lets the nearest existing one decide.
 */
#include "platform/Folders.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace Morva::Platform {

namespace {

// Why this process may not make files in an existing folder, or empty.
std::string whyNotWritable(const std::filesystem::path& folder) {
    // Making a file in a folder takes the right to search it as well as to write to it, so both
    // are asked for at once.
    if (::access(folder.c_str(), W_OK | X_OK) == 0) return {};
    if (errno == EROFS) return "is on a read-only file system";
    return std::string("cannot be written: ") + std::strerror(errno);
}

std::string quoted(const std::filesystem::path& p) {
    return "\"" + p.string() + "\"";
}

} // namespace

std::string whyFolderCannotBeWritten(const std::filesystem::path& folder) {
    namespace fs = std::filesystem;
    const fs::path target = folder.empty() ? fs::path(".") : folder;
    std::error_code ec;
    if (fs::is_directory(target, ec)) {
        std::string why = whyNotWritable(target);
        return why.empty() ? why : "the folder " + quoted(target) + " " + why;
    }
    if (fs::exists(target, ec)) return quoted(target) + " is not a folder";
    // Missing: the nearest folder that exists says whether it could have been made.
    fs::path parent = target;
    // For /a/b/c with just /a present, /a/b is tried first and then /a, whose rights settle the
    // answer. The root has no relative part, so the climb stops there.
    while (parent.has_relative_path() && parent.has_parent_path() && parent.parent_path() != parent) {
        parent = parent.parent_path();
        if (fs::is_directory(parent, ec)) {
            std::string why = whyNotWritable(parent);
            if (why.empty()) return "no such folder " + quoted(target);
            return "the folder " + quoted(target) + " cannot be created: " + quoted(parent) + " " + why;
        }
        if (fs::exists(parent, ec))
            return "the folder " + quoted(target) + " cannot be created: " + quoted(parent) +
                   " is not a folder";
    }
    return "no such folder " + quoted(target);
}

} // namespace Morva::Platform
