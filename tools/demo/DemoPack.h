#pragma once
// The demo game's folder as the packaged assets see it: every file is written below the resource
// root and listed in the "assets" index (folders too), database files are written by the
// catalog's own writer.
#include "data/RomItem.h"

#include <cstdint>
#include <filesystem>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace Morva::Demo {

class DemoPack {
public:
    // root: the folder the game is written into (it must exist and be empty).
    explicit DemoPack(std::filesystem::path root) : root_(std::move(root)) {}

    // Writes the bytes at path (lower case, "/"-separated, below the resource root) and lists
    // the file with its extras; its folders are listed first. False when it cannot be written.
    bool addFile(const std::string& path, std::span<const std::uint8_t> bytes,
                 const std::vector<std::int32_t>& extras = {});
    bool addFile(const std::string& path, const std::string& text);
    // Lists the folder (and the folders above it) once.
    void addDir(const std::string& path);
    // A database file of these records, written through the catalog's container writer; with
    // missingList its system chunk carries the (empty) list of resources whose files are missing.
    bool addDatabase(const std::string& path, const std::vector<Common::Rom::RomItem*>& records,
                     bool missingList);
    // Writes the "assets" index at the root of the folder.
    bool writeIndex() const;

    const std::filesystem::path& root() const { return root_; }

private:
    std::filesystem::path root_;
    std::string index_;
    std::set<std::string> dirs_;
};

} // namespace Morva::Demo
