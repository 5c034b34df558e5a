/*
 * Packs index entries into one text buffer plus fixed-size records, and answers path, name and
 * folder lookups from tables of entry positions. Adding an entry appends its bytes and marks the
 * lookups stale; finish, or the next lookup, then rebuilds them from the records. Strings are
 * compared as a root part and a stored part, so no full path has to be assembled for a lookup. The
 * lookups are mutable and filled from const methods: the first lookup after a change writes to the
 * object, and inNamed also writes when it first meets a folder.
 */
#include "data/AssetIndex.h"

#include "data/FileUtil.h"
#include "platform/Log.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <numeric>

namespace Morva::Common {

// A stored string in two parts: the root it begins with (or nothing) and the bytes kept for it.
struct AssetIndex::Piece {
    // Both are views, into root_, text_ or a caller's key, so a Piece must not be kept across an
    // add or a clear.
    std::string_view head, tail;
    std::size_t size() const { return head.size() + tail.size(); }
    std::string str() const {
        std::string out;
        out.reserve(size());
        out.append(head).append(tail);
        return out;
    }
};

namespace {

using Piece = AssetIndex::Piece;
using Platform::Log;

constexpr std::uint32_t kNone = UINT32_MAX;
enum : std::uint8_t {
    kDirectory = 1,
    kRooted = 2,  // the stored bytes leave out the root
    kOwnDir = 4,  // the folder is not the start of the path and is stored after it
    kHasFile = 8, // on the first entry of a path: some entry of that path is a file
    kHasDir = 16, // ... a folder
};

// The bytes of p from position i up to the end of the part that holds i.
std::string_view from(Piece p, std::size_t i) {
    // At i == p.size() this gives an empty view, which compare takes as the end of the string; a
    // larger i would make substr throw.
    return i < p.head.size() ? p.head.substr(i) : p.tail.substr(i - p.head.size());
}

// Byte order, as std::string compares.
int compare(Piece a, Piece b) {
    // Heads with the same address and length are the same bytes, so the tails alone decide.
    if (a.head.size() == b.head.size() && (a.head.empty() || a.head.data() == b.head.data())) {
        int c = a.tail.compare(b.tail);
        return (c > 0) - (c < 0);
    }
    // Otherwise the split points may differ, so each round compares the longest stretch that lies
    // within one part on both sides: "ab"+"cd" against ""+"abcd" takes two rounds of two bytes.
    for (std::size_t i = 0;;) {
        std::string_view x = from(a, i), y = from(b, i);
        if (x.empty() || y.empty()) return x.empty() ? (y.empty() ? 0 : -1) : 1;
        std::size_t n = std::min(x.size(), y.size());
        if (int c = std::memcmp(x.data(), y.data(), n)) return c < 0 ? -1 : 1;
        i += n;
    }
}

bool equal(Piece a, Piece b) {
    return a.size() == b.size() && compare(a, b) == 0;
}

bool startsWith(Piece p, Piece prefix) {
    if (p.head.size() == prefix.head.size() && (p.head.empty() || p.head.data() == prefix.head.data()))
        return p.tail.starts_with(prefix.tail);
    if (prefix.size() > p.size()) return false;
    // The prefix is no longer than p here, so neither view is empty inside the loop and i advances
    // each round.
    for (std::size_t i = 0; i < prefix.size();) {
        std::string_view x = from(p, i), y = from(prefix, i);
        std::size_t n = std::min(x.size(), y.size());
        if (std::memcmp(x.data(), y.data(), n) != 0) return false;
        i += n;
    }
    return true;
}

bool endsWith(Piece p, std::string_view suffix) {
    if (suffix.size() <= p.tail.size()) return p.tail.ends_with(suffix);
    if (suffix.size() > p.size()) return false;
    // The suffix reaches into the head: for "res/" + "a.png" and the suffix "s/a.png", inHead is
    // 2, so "a.png" must equal the tail and "s/" must end the head.
    const std::size_t inHead = suffix.size() - p.tail.size();
    return suffix.substr(inHead) == p.tail && p.head.ends_with(suffix.substr(0, inHead));
}

// Pieces are split the same way wherever they come from (the root as head whenever the bytes begin
// with it), so that the parts can be hashed on their own.
std::uint64_t hashOf(Piece p) {
    // The head's bytes are left out of the hash, only its presence counts; that is enough because
    // the one non-empty head within an index is root_.
    const std::uint64_t h = std::hash<std::string_view>{}(p.tail);
    return p.head.empty() ? h : h ^ 0x9E3779B97F4A7C15u;
}

// Open addressing with linear probing, at most two thirds full; a slot holds a position or kNone.
std::size_t tableSize(std::size_t n) {
    // A power of two, as the probe masks need, and larger than n, so an empty slot remains to end
    // a probe: n = 10 gives 16, n = 11 needs 17 and gives 32.
    std::size_t size = 16;
    while (size < n + n / 2 + 1)
        size <<= 1;
    return size;
}

std::size_t home(std::uint64_t hash, std::size_t size) {
    // A multiplicative mix folded onto the low bits; size is a power of two.
    const std::uint64_t mix = hash * 0x9E3779B97F4A7C15u;
    return static_cast<std::size_t>(mix ^ (mix >> 32)) & (size - 1);
}

// The slot holding a value whose piece equals key, or the empty slot where it would go.
template <class PieceOf>
std::uint32_t& locate(std::vector<std::uint32_t>& table, Piece key, PieceOf pieceOf) {
    // The caller gets the slot by reference and fills it when it is kNone. The table must have an
    // empty slot, or a search for an absent key would not end.
    const std::size_t mask = table.size() - 1;
    for (std::size_t i = home(hashOf(key), table.size());; i = (i + 1) & mask) {
        std::uint32_t& slot = table[i];
        if (slot == kNone || compare(pieceOf(slot), key) == 0) return slot;
    }
}

template <class PieceOf>
std::optional<std::uint32_t> lookUp(const std::vector<std::uint32_t>& table, Piece key, PieceOf pieceOf) {
    // A new index has no tables and is not marked stale; without this test the mask would wrap to
    // all ones and the slot access would be out of range.
    if (table.empty()) return std::nullopt;
    const std::size_t mask = table.size() - 1;
    for (std::size_t i = home(hashOf(key), table.size());; i = (i + 1) & mask) {
        const std::uint32_t slot = table[i];
        if (slot == kNone) return std::nullopt;
        if (equal(pieceOf(slot), key)) return slot;
    }
}

template <class T> std::size_t bytesOf(const std::vector<T>& v) {
    return v.capacity() * sizeof(T);
}

} // namespace

// A key split as the stored paths are, so that it meets them part by part.
AssetIndex::Piece AssetIndex::keyPiece(std::string_view key) const {
    if (!root_.empty() && key.starts_with(root_)) return Piece{root_, key.substr(root_.size())};
    return Piece{{}, key};
}

AssetEntry AssetIndex::operator[](std::size_t i) const {
    AssetEntry e;
    e.t = isFile(i) ? AssetEntry::EntryType::FILE : AssetEntry::EntryType::DIRECTORY;
    e.path = path(i);
    e.dir = dir(i);
    e.name = std::string(name(i));
    e.extras = extras(i);
    return e;
}

AssetEntry AssetIndex::front() const {
    return (*this)[0];
}

AssetEntry AssetIndex::back() const {
    // The list must not be empty, since size() - 1 would wrap.
    return (*this)[records_.size() - 1];
}

void AssetIndex::push_back(const AssetEntry& e) {
    // The entry's name is not passed on; name() cuts it from the path by the folder's length.
    add(e.t == AssetEntry::EntryType::FILE, e.path, e.dir, e.extras ? &*e.extras : nullptr);
}

void AssetIndex::clear(std::string_view root) {
    *this = AssetIndex();
    // Set only while the list is empty, because kRooted records rely on root_ staying what it was
    // when they were added.
    root_ = root;
    stale_ = true;
}

bool AssetIndex::add(bool file, std::string_view path, std::string_view dir,
                     const std::vector<std::int32_t>* extras) {
    const bool dirInPath = path.starts_with(dir);
    // The folder must begin with the root too, as dirPiece and name subtract the root's length
    // from dirSize. With root "res/", folder "res/ui/" and path "res/ui/a.png", the stored bytes
    // are "ui/a.png" and the name starts at 7 - 4 = 3.
    const bool rooted = dirInPath && !root_.empty() && dir.starts_with(root_);
    const std::string_view stored = rooted ? path.substr(root_.size()) : path;
    const std::size_t bytes = stored.size() + (dirInPath ? 0 : dir.size());
    const std::size_t numbers = extras ? extras->size() + 1 : 0;
    // Positions are 32-bit and kNone is reserved as the empty mark. The limits are tested by
    // subtraction, which cannot wrap because earlier adds kept the sizes below them.
    if (records_.size() >= kNone - 1 || bytes > kNone - text_.size() || dir.size() >= kNone ||
        numbers > kNone - 1 - extras_.size()) {
        Log::error("file access: the \"assets\" index is too large; the entries from \"" + std::string(path) +
                   "\" on are left out");
        return false;
    }
    Record r{};
    r.at = static_cast<std::uint32_t>(text_.size());
    r.size = static_cast<std::uint32_t>(stored.size());
    r.dirSize = static_cast<std::uint32_t>(dir.size());
    r.extras = kNone;
    r.flags = static_cast<std::uint8_t>((file ? 0 : kDirectory) | (rooted ? kRooted : 0) |
                                        (dirInPath ? 0 : kOwnDir));
    text_.append(stored);
    if (!dirInPath) text_.append(dir);
    if (extras) {
        // The count goes in front of the numbers: {7, 9} is stored as 2, 7, 9. An empty list is
        // stored as a lone 0 and so stays distinct from no extras.
        r.extras = static_cast<std::uint32_t>(extras_.size());
        extras_.push_back(static_cast<std::int32_t>(extras->size()));
        extras_.insert(extras_.end(), extras->begin(), extras->end());
    }
    records_.push_back(r);
    stale_ = true;
    return true;
}

void AssetIndex::finish() {
    text_.shrink_to_fit();
    records_.shrink_to_fit();
    extras_.shrink_to_fit();
    buildLookups();
}

AssetIndex::Piece AssetIndex::pathPiece(std::size_t i) const {
    const Record& r = records_[i];
    std::string_view stored(text_.data() + r.at, r.size);
    // An unrooted record can still begin with the root, for instance when its folder is empty;
    // keyPiece then splits it as it would a search key, so hashes agree.
    return (r.flags & kRooted) ? Piece{root_, stored} : keyPiece(stored);
}

AssetIndex::Piece AssetIndex::dirPiece(std::size_t i) const {
    const Record& r = records_[i];
    if (r.flags & kOwnDir) return keyPiece(std::string_view(text_.data() + r.at + r.size, r.dirSize));
    if (r.flags & kRooted)
        return Piece{root_, std::string_view(text_.data() + r.at, r.dirSize - root_.size())};
    return keyPiece(std::string_view(text_.data() + r.at, r.dirSize));
}

bool AssetIndex::isFile(std::size_t i) const {
    return !(records_[i].flags & kDirectory);
}

std::string AssetIndex::path(std::size_t i) const {
    return pathPiece(i).str();
}

std::string AssetIndex::dir(std::size_t i) const {
    return dirPiece(i).str();
}

std::string_view AssetIndex::name(std::size_t i) const {
    const Record& r = records_[i];
    std::string_view stored(text_.data() + r.at, r.size);
    // The path without its folder's length of characters.
    std::size_t cut = r.dirSize;
    if (r.flags & kRooted) cut -= root_.size();
    // A folder stored apart can be longer than the path; the limit then gives an empty name where
    // substr would throw.
    return stored.substr(std::min<std::size_t>(cut, stored.size()));
}

std::optional<std::vector<std::int32_t>> AssetIndex::extras(std::size_t i) const {
    const Record& r = records_[i];
    if (r.extras == kNone) return std::nullopt;
    const std::int32_t* at = extras_.data() + r.extras;
    return std::vector<std::int32_t>(at + 1, at + 1 + at[0]);
}

bool AssetIndex::pathEndsWith(std::size_t i, std::string_view tail) const {
    return endsWith(pathPiece(i), tail);
}

void AssetIndex::buildLookups() const {
    const std::size_t n = records_.size();
    const auto count = static_cast<std::uint32_t>(n);
    auto pathOf = [&](std::uint32_t i) { return pathPiece(i); };
    auto nameOf = [&](std::uint32_t i) { return Piece{{}, name(i)}; };
    auto dirOf = [&](std::uint32_t g) { return dirPiece(groups_[g].entry); };

    paths_.assign(tableSize(n), kNone);
    names_.assign(tableSize(n), kNone);
    groups_.clear();
    std::vector<std::uint32_t> dirIds(n);
    std::vector<std::uint32_t> dirTable(tableSize(n), kNone);
    for (std::uint32_t i = 0; i < count; ++i) {
        // Drops the kinds left by an earlier build. Clearing during the pass is fine, since a
        // path's first entry is visited before its duplicates add theirs.
        records_[i].flags &= static_cast<std::uint8_t>(~(kHasFile | kHasDir));
        std::uint32_t& first = locate(paths_, pathPiece(i), pathOf);
        if (first == kNone) first = i;
        // If entry 3 is a file and entry 7 a folder with the same path, record 3 ends up with both
        // flags.
        records_[first].flags |= isFile(i) ? kHasFile : kHasDir;
        std::uint32_t& named = locate(names_, Piece{{}, name(i)}, nameOf);
        if (named == kNone) named = i;
        std::uint32_t& group = locate(dirTable, dirPiece(i), dirOf);
        if (group == kNone) {
            group = static_cast<std::uint32_t>(groups_.size());
            groups_.push_back({i, 0, 0});
        }
        dirIds[i] = group;
        ++groups_[group].count;
    }
    // The folders' runs, each in index order.
    std::uint32_t start = 0;
    // Counts of 2, 3 and 1 give starts 0, 2 and 5. The count is then zeroed to serve as the fill
    // position below, which brings it back to its full value.
    for (DirGroup& g : groups_) {
        g.start = start;
        start += g.count;
        g.count = 0;
    }
    byDir_.assign(n, 0);
    for (std::uint32_t i = 0; i < count; ++i) {
        DirGroup& g = groups_[dirIds[i]];
        byDir_[g.start + g.count++] = i;
    }
    groups_.shrink_to_fit();
    // Emptied so that inNamed copies the new runs and sorts them afresh.
    byDirName_.clear();
    namesSorted_.clear();
    // The folder table is sized for its folders, not for every entry.
    dirs_.assign(tableSize(groups_.size()), kNone);
    for (std::uint32_t g = 0; g < groups_.size(); ++g)
        locate(dirs_, dirPiece(groups_[g].entry), dirOf) = g;

    byPath_.resize(n);
    std::iota(byPath_.begin(), byPath_.end(), 0u);
    std::stable_sort(byPath_.begin(), byPath_.end(), [&](std::uint32_t a, std::uint32_t b) {
        const Record &ra = records_[a], &rb = records_[b];
        // Both paths share the root, so comparing the stored bytes gives the same order as the
        // full paths.
        if (ra.flags & rb.flags & kRooted)
            return std::string_view(text_.data() + ra.at, ra.size) <
                   std::string_view(text_.data() + rb.at, rb.size);
        return compare(pathPiece(a), pathPiece(b)) < 0;
    });
    byPath_.shrink_to_fit();
    // Cleared last, so a build cut short by an exception is repeated by the next lookup.
    stale_ = false;
}

std::optional<std::size_t> AssetIndex::first(std::string_view path) const {
    ensureLookups();
    auto found = lookUp(paths_, keyPiece(path), [&](std::uint32_t i) { return pathPiece(i); });
    if (!found) return std::nullopt;
    return *found;
}

bool AssetIndex::hasFile(std::string_view path) const {
    auto i = first(path);
    // The first entry carries the kinds of all its duplicates, so a file later in the list is
    // found as well.
    return i && (records_[*i].flags & kHasFile);
}

bool AssetIndex::hasDir(std::string_view path) const {
    auto i = first(path);
    return i && (records_[*i].flags & kHasDir);
}

bool AssetIndex::hasName(std::string_view name) const {
    ensureLookups();
    // Names go in with an empty head, even one that begins with the root; splitting the key by
    // keyPiece would change its hash.
    return lookUp(names_, Piece{{}, name},
                  [&](std::uint32_t i) {
                      return Piece{{}, this->name(i)};
                  })
        .has_value();
}

std::span<const std::uint32_t> AssetIndex::in(std::string_view dir) const {
    ensureLookups();
    auto g = lookUp(dirs_, keyPiece(dir), [&](std::uint32_t g) { return dirPiece(groups_[g].entry); });
    if (!g) return {};
    const DirGroup& group = groups_[*g];
    // The span views byDir_ and holds only until the lookups are next rebuilt.
    return std::span<const std::uint32_t>(byDir_.data() + group.start, group.count);
}

std::vector<std::uint32_t> AssetIndex::inNamed(std::string_view dir, std::string_view prefix) const {
    ensureLookups();
    auto g = lookUp(dirs_, keyPiece(dir), [&](std::uint32_t g) { return dirPiece(groups_[g].entry); });
    if (!g) return {};
    const DirGroup& group = groups_[*g];
    if (byDirName_.empty()) {
        byDirName_ = byDir_;
        namesSorted_.assign(groups_.size(), false);
    }
    const auto begin = byDirName_.begin() + group.start, end = begin + group.count;
    if (!namesSorted_[*g]) {
        // The run is in index order, so a stable sort keeps equal names in it.
        std::stable_sort(begin, end, [&](std::uint32_t a, std::uint32_t b) { return name(a) < name(b); });
        namesSorted_[*g] = true;
    }
    // In sorted order the names beginning with prefix stand together from the first name not below
    // it; an empty prefix matches the whole folder.
    auto it = std::lower_bound(begin, end, prefix,
                               [&](std::uint32_t i, std::string_view p) { return name(i) < p; });
    std::vector<std::uint32_t> found;
    for (; it != end && name(*it).starts_with(prefix); ++it)
        found.push_back(*it);
    // Matches were gathered in name order; positions ascending are index order.
    std::sort(found.begin(), found.end());
    return found;
}

std::vector<std::uint32_t> AssetIndex::under(std::string_view prefix) const {
    ensureLookups();
    const Piece key = keyPiece(prefix);
    // The prefix is matched as bytes, not as a folder: "ui/a" finds both "ui/a/b.png" and
    // "ui/ab.png".
    auto it = std::lower_bound(byPath_.begin(), byPath_.end(), key,
                               [&](std::uint32_t i, Piece p) { return compare(pathPiece(i), p) < 0; });
    std::vector<std::uint32_t> found;
    for (; it != byPath_.end() && startsWith(pathPiece(*it), key); ++it)
        found.push_back(*it);
    std::sort(found.begin(), found.end());
    return found;
}

std::size_t AssetIndex::memoryBytes() const {
    ensureLookups();
    // Capacities are counted, not sizes, so unused reserve is included; namesSorted_ is counted at
    // one bit per folder.
    return sizeof(*this) + root_.capacity() + text_.capacity() + bytesOf(records_) + bytesOf(extras_) +
           bytesOf(paths_) + bytesOf(names_) + bytesOf(dirs_) + bytesOf(groups_) + bytesOf(byDir_) +
           bytesOf(byPath_) + bytesOf(byDirName_) + namesSorted_.capacity() / 8;
}

} // namespace Morva::Common
