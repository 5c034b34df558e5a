#pragma once
// Read-only maps of files, for reading large files without copying them into memory.
//
// A file mapped into memory that another process then truncates makes every touch of its lost
// pages a bus error, which would end the game. So a file is mapped only when that cannot happen
// unnoticed: it must be a regular file on a local file system, and this process must be able to
// take a read lease on it (it owns the file, or may lease any file, and nobody has it open for
// writing). The lease makes the kernel signal this process before anyone opens the file for
// writing or truncates it; the writer waits while the mapped bytes are copied into memory of the
// process's own, put in place of the map at the same addresses, so that every view into the bytes
// stays valid and shows what the file held when it was mapped.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace Morva::Platform {

class FileMap {
public:
    // The bytes of a mapped file: valid, and unchanged, while the handle is held.
    using Bytes = std::shared_ptr<const std::span<const std::uint8_t>>;

    // The whole file at path (a path of the operating system), mapped read-only. Null when the
    // file is not a regular, non-empty file of at most maxBytes on a local file system, when no
    // read lease can be had on it, or when it changes while being mapped: the caller then reads
    // the file instead. Failures that should not happen are logged. Never throws.
    static Bytes map(const std::string& path, std::uint64_t maxBytes);

    // How many maps are held now, and how many of them were copied because their file was about
    // to change (for tests and measurements).
    static std::size_t heldCount();
    static std::size_t copiedCount();

    // The most maps held at once (each keeps its file open); past it files are read.
    static constexpr std::size_t kMaxMaps = 256;
};

} // namespace Morva::Platform
