#include "app/DumpFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace Morva::App {
namespace {

std::string quoted(const std::string& path) { return "\"" + path + "\""; }

std::string reason() { return std::strerror(errno); }

// A file of another kind than a regular one, as a message names it.
const char* kindName(mode_t mode) {
    if (S_ISDIR(mode)) return "a directory";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

// Closes the descriptor however the scope ends.
struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

} // namespace

std::optional<std::string> checkDumpFile(const std::string& path, std::string& error) {
    const std::string what = "--dump-state " + quoted(path);
    struct stat link = {}, info = {};
    const bool exists = ::lstat(path.c_str(), &link) == 0;
    if (exists && S_ISLNK(link.st_mode) && ::stat(path.c_str(), &info) != 0) {
        error = what + " is a symbolic link that leads to no file: " + reason();
        return std::nullopt;
    }
    if (exists) {
        if (!S_ISLNK(link.st_mode)) info = link;
        if (!S_ISREG(info.st_mode)) {
            error = what + " is " + kindName(info.st_mode) + (S_ISLNK(link.st_mode) ? " (through a link)" : "") +
                    "; it must be a regular file";
            return std::nullopt;
        }
        // Opening it for writing is the one test of "may write" that also holds for root; the
        // file is neither made nor emptied here.
        Descriptor file{::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
        if (file.fd < 0) {
            error = what + " cannot be written: " + reason();
            return std::nullopt;
        }
        if (!S_ISLNK(link.st_mode)) return path;
        std::error_code ec;
        const std::filesystem::path target = std::filesystem::canonical(path, ec);
        if (ec) {
            error = what + ": " + ec.message();
            return std::nullopt;
        }
        return target.string();
    }
    if (errno != ENOENT) {
        error = what + ": " + reason();
        return std::nullopt;
    }
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (folder.empty()) folder = ".";
    if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        error = what + ": there is no folder " + quoted(folder.string());
        return std::nullopt;
    }
    if (::access(folder.c_str(), W_OK | X_OK) != 0) {
        error = what + ": the folder " + quoted(folder.string()) + " cannot be written: " + reason();
        return std::nullopt;
    }
    return path;
}

bool writeDumpFile(const std::string& path, const std::string& text, std::string& error) {
    const std::string what = "--dump-state " + quoted(path);
    // Not following a link and not waiting for a FIFO's reader; the kind is checked on what was
    // opened, so nothing can be swapped in between the check and the write.
    Descriptor file{::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666)};
    if (file.fd < 0) {
        error = what + " was not written: " + (errno == ELOOP ? std::string("it is a symbolic link now") : reason());
        return false;
    }
    struct stat info = {};
    if (::fstat(file.fd, &info) != 0) {
        error = what + " was not written: " + reason();
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        error = what + " was not written: it is " + kindName(info.st_mode) + " now";
        return false;
    }
    if (::ftruncate(file.fd, 0) != 0) {
        error = what + " was not written: " + reason();
        return false;
    }
    for (size_t done = 0; done < text.size();) {
        const ssize_t n = ::write(file.fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = what + " was written only in part: " + reason();
            return false;
        }
        done += static_cast<size_t>(n);
    }
    const int fd = file.fd;
    file.fd = -1;
    if (::close(fd) != 0) {
        error = what + " was written only in part: " + reason();
        return false;
    }
    return true;
}

} // namespace Morva::App
