#pragma once
// The entries of the "assets" index, stored compactly: every path is kept once, in one buffer,
// without the resource root in front of it; folders and names are views into the same bytes, and
// the lookup tables hold entry positions only. Reading an entry gives an AssetEntry value.
//
// Sections: the list (size, entries, iteration, append), building from the index text, one entry's
// fields, lookups, memory.
#include "data/IndexIterator.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Morva::Common {

struct AssetEntry;

class AssetIndex {
public:
    // ---- The list, in index order ----
    std::size_t size() const { return records_.size(); }
    bool empty() const { return records_.empty(); }
    AssetEntry operator[](std::size_t i) const;
    AssetEntry front() const;
    AssetEntry back() const;

    using const_iterator = IndexIterator<const AssetIndex, AssetEntry>;
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, records_.size()}; }

    // Appends an entry as given (its fields are not normalised); the lookups include it.
    void push_back(const AssetEntry& e);

    // ---- Building ----
    // Empties the list; the paths added afterwards that begin with root are stored without it.
    void clear(std::string_view root = {});
    // Appends one entry. False (logged) when the index has grown too large to address; the entry is
    // then not added.
    bool add(bool file, std::string_view path, std::string_view dir, const std::vector<std::int32_t>* extras);
    // Fits the storage to what was added and builds the lookups.
    void finish();

    // ---- One entry's fields (i < size()) ----
    bool isFile(std::size_t i) const;
    std::string path(std::size_t i) const;
    std::string dir(std::size_t i) const;
    std::string_view name(std::size_t i) const;
    std::optional<std::vector<std::int32_t>> extras(std::size_t i) const;
    bool pathEndsWith(std::size_t i, std::string_view tail) const;

    // ---- Lookups (paths as stored: normalised and lower-cased) ----
    // The first entry with exactly this path; none when there is none.
    std::optional<std::size_t> first(std::string_view path) const;
    bool hasFile(std::string_view path) const;
    bool hasDir(std::string_view path) const;
    bool hasName(std::string_view name) const;
    // Positions of the entries whose folder is exactly dir, in index order.
    std::span<const std::uint32_t> in(std::string_view dir) const;
    // Positions of the entries whose folder is exactly dir and whose name begins with prefix, in
    // index order. The folder's names are sorted the first time one of its names is looked up,
    // so a lookup costs the matches it finds, not the folder's size.
    std::vector<std::uint32_t> inNamed(std::string_view dir, std::string_view prefix) const;
    // Positions of the entries whose path begins with prefix, in index order.
    std::vector<std::uint32_t> under(std::string_view prefix) const;

    // ---- Memory: the bytes the entries and their lookups hold ----
    std::size_t memoryBytes() const;

    struct Piece; // a stored string: root part and stored part

private:
    struct Record {
        std::uint32_t at;      // the stored path bytes in text_ (without the root when kRooted)
        std::uint32_t size;    // their length
        std::uint32_t dirSize; // the folder's whole length: the path's first dirSize bytes, or with kOwnDir
                               // the dirSize bytes stored after the path
        std::uint32_t extras;  // position of the extras' count in extras_, or kNone
        std::uint8_t flags;
    };
    struct DirGroup {
        std::uint32_t entry; // an entry of the folder, for its text
        std::uint32_t start; // its run in byDir_
        std::uint32_t count;
    };

    void buildLookups() const;
    void ensureLookups() const {
        if (stale_) buildLookups();
    }
    Piece pathPiece(std::size_t i) const;
    Piece dirPiece(std::size_t i) const;
    Piece keyPiece(std::string_view key) const;

    std::string root_; // the lower-case root the stored paths leave out
    std::string text_;
    mutable std::vector<Record> records_; // the lookups keep a path's kinds in its first entry's flags
    std::vector<std::int32_t> extras_;

    mutable bool stale_ = false;
    mutable std::vector<std::uint32_t> paths_; // open addressing: distinct paths, first entry of each
    mutable std::vector<std::uint32_t> names_; // distinct names, first entry of each
    mutable std::vector<std::uint32_t> dirs_;  // distinct folders, their DirGroup
    mutable std::vector<DirGroup> groups_;
    mutable std::vector<std::uint32_t> byDir_;  // entry positions by folder, index order within one
    // byDir_'s runs each sorted by name (ties in index order), for the folders in namesSorted_
    // (filled the first time a folder's names are looked up).
    mutable std::vector<std::uint32_t> byDirName_;
    mutable std::vector<bool> namesSorted_;
    mutable std::vector<std::uint32_t> byPath_; // entry positions sorted by path, ties in index order
};

} // namespace Morva::Common
