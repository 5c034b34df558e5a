#include "data/FileUtil.h"

#include "data/CatalogDirs.h"
#include "data/Exceptions.h"
#include "data/PathText.h"
#include "data/TextCodec.h"
#include "platform/AssetStore.h"
#include "platform/Log.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <unordered_map>
#include <unordered_set>

namespace Morva::Common {

std::vector<AssetEntry> FileUtil::entryList;
std::optional<std::string> FileUtil::language;

namespace {

using Platform::AssetStore;
using Platform::Log;

// Lookup tables over entryList, built once with it. Every list keeps entries in index order.
struct EntryIndex {
    std::unordered_set<std::string> files; // paths of FILE entries
    std::unordered_set<std::string> dirs;  // paths of DIRECTORY entries
    std::unordered_map<std::string, std::size_t> firstByPath;
    std::unordered_map<std::string, std::vector<std::size_t>> byDir;
    std::unordered_set<std::string> names;
    // Entry positions sorted by path (ties in index order): the entries below a folder form
    // one run of it.
    std::vector<std::size_t> byPath;
    // The list the tables were built from, so that a list replaced from outside is noticed.
    const AssetEntry* builtFrom = nullptr;
    std::size_t builtSize = 0;
};

EntryIndex& storedIndex() {
    static EntryIndex index;
    return index;
}

void buildIndex() {
    EntryIndex index;
    const auto& list = FileUtil::entryList;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const AssetEntry& e = list[i];
        (e.t == AssetEntry::EntryType::FILE ? index.files : index.dirs).insert(e.path);
        index.firstByPath.try_emplace(e.path, i);
        index.byDir[e.dir].push_back(i);
        index.names.insert(e.name);
    }
    index.byPath.resize(list.size());
    for (std::size_t i = 0; i < list.size(); ++i)
        index.byPath[i] = i;
    std::stable_sort(index.byPath.begin(), index.byPath.end(),
                     [&](std::size_t a, std::size_t b) { return list[a].path < list[b].path; });
    index.builtFrom = list.data();
    index.builtSize = list.size();
    storedIndex() = std::move(index);
}

const EntryIndex& entryIndex() {
    const EntryIndex& index = storedIndex();
    if (index.builtFrom != FileUtil::entryList.data() || index.builtSize != FileUtil::entryList.size())
        buildIndex();
    return storedIndex();
}

const std::vector<std::size_t>& entriesIn(const std::string& dir) {
    static const std::vector<std::size_t> none;
    const auto& byDir = entryIndex().byDir;
    auto it = byDir.find(dir);
    return it == byDir.end() ? none : it->second;
}

// Positions of the entries whose path begins with prefix, in index order.
std::vector<std::size_t> entriesUnder(const std::string& prefix) {
    const auto& list = FileUtil::entryList;
    const auto& order = entryIndex().byPath;
    auto it = std::lower_bound(order.begin(), order.end(), prefix,
                               [&](std::size_t i, const std::string& p) { return list[i].path < p; });
    std::vector<std::size_t> found;
    for (; it != order.end() && list[*it].path.starts_with(prefix); ++it)
        found.push_back(*it);
    std::sort(found.begin(), found.end());
    return found;
}

// A decimal int32 with optional sign and surrounding white space; anything else counts as 0.
std::int32_t parseExtra(std::string_view f) {
    auto space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    while (!f.empty() && space(f.front()))
        f.remove_prefix(1);
    while (!f.empty() && space(f.back()))
        f.remove_suffix(1);
    // from_chars takes a "-" but no "+"; one sign only.
    if (f.starts_with('+')) {
        f.remove_prefix(1);
        if (f.starts_with('-')) return 0;
    }
    std::int32_t value = 0;
    auto [end, error] = std::from_chars(f.data(), f.data() + f.size(), value);
    if (f.empty() || error != std::errc() || end != f.data() + f.size()) return 0;
    return value;
}

// The text up to and including the last "/" ("" when there is none).
std::string folderOf(std::string_view path) {
    std::size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? std::string_view() : path.substr(0, slash + 1));
}

// "Name" matching of file listings: "?" is any one character, "*" any run of characters,
// everything else itself; the pattern may match anywhere in the name. Characters are code
// points, so "?" never splits a multi-byte character.
class Wildcard {
public:
    // Unanchored search is an anchored match of "*pattern*".
    explicit Wildcard(std::string_view pattern) : pattern_("*" + std::string(pattern) + "*") {}

    bool matches(std::string_view t) const {
        std::string_view p = pattern_;
        std::size_t ti = 0, pi = 0, starP = std::string_view::npos, starT = 0;
        while (ti < t.size()) {
            std::size_t tn = charLength(t, ti);
            std::size_t pn = pi < p.size() ? charLength(p, pi) : 0;
            if (pn && p[pi] == '?') {
                ti += tn;
                pi += pn;
            } else if (pn && p[pi] == '*') {
                starP = pi;
                pi += pn;
                starT = ti;
            } else if (pn && pn == tn && p.compare(pi, pn, t, ti, tn) == 0) {
                ti += tn;
                pi += pn;
            } else if (starP != std::string_view::npos) {
                pi = starP + 1;
                starT += charLength(t, starT);
                ti = starT;
            } else {
                return false;
            }
        }
        while (pi < p.size() && p[pi] == '*')
            ++pi;
        return pi == p.size();
    }

private:
    static std::size_t charLength(std::string_view s, std::size_t pos) {
        if (static_cast<unsigned char>(s[pos]) < 0x80) return 1;
        return std::max<std::size_t>(1, TextCodec::sequenceLength(s, pos));
    }
    std::string pattern_;
};

// Store paths are relative; a leading separator or a drive letter names something outside it.
bool isAbsolute(std::string_view path) {
    if (!path.empty() && PathText::isSeparator(path.front())) return true;
    return path.size() >= 2 && path[1] == ':' &&
           ((path[0] >= 'a' && path[0] <= 'z') || (path[0] >= 'A' && path[0] <= 'Z'));
}

std::vector<std::string> pathsOf(const std::vector<std::size_t>& positions, auto&& keep) {
    std::vector<std::string> paths;
    for (std::size_t i : positions) {
        const AssetEntry& e = FileUtil::entryList[i];
        if (keep(e)) paths.push_back(e.path);
    }
    return paths;
}

bool isFile(const AssetEntry& e) {
    return e.t == AssetEntry::EntryType::FILE;
}
bool isDir(const AssetEntry& e) {
    return e.t == AssetEntry::EntryType::DIRECTORY;
}

} // namespace

void FileUtil::initialize() {
    if (language && !AssetStore::exists(*language + "/assets")) language.reset();
    auto bytes = AssetStore::read("assets");
    if (!bytes) {
        Log::error("file access: the packaged assets hold no \"assets\" index; no file can be found");
        initializeFromText({});
        return;
    }
    initializeFromText(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
}

void FileUtil::initializeFromText(std::string_view text) {
    std::vector<AssetEntry> list;
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    const std::string& root = CatalogDirs::sResourceDir;
    for (std::string_view line : TextCodec::split(text, '\n')) {
        // An index saved with CR LF line ends would otherwise carry the CR in its last field.
        if (line.ends_with('\r')) line.remove_suffix(1);
        auto fields = TextCodec::split(line, '\t');
        if (fields.size() < 2) continue;
        AssetEntry e;
        bool file = fields[0] == "F";
        e.t = file ? AssetEntry::EntryType::FILE : AssetEntry::EntryType::DIRECTORY;
        e.path = toLower(removeRelativePathElement(root + std::string(fields[1])));
        std::size_t extrasFrom = 2;
        if (file && fields.size() >= 3) {
            e.dir = toLower(removeRelativePathElement(root + std::string(fields[2])));
            extrasFrom = 3;
        } else {
            // A folder never ends with "/" (its own dir would be itself); a file line without
            // a folder field is taken to sit in the folder its path names.
            if (!file)
                while (e.path.ends_with('/'))
                    e.path.pop_back();
            e.dir = folderOf(e.path);
        }
        e.name = e.path.substr(std::min(e.dir.size(), e.path.size()));
        if (fields.size() > extrasFrom) {
            std::vector<std::int32_t> extras;
            extras.reserve(fields.size() - extrasFrom);
            for (std::size_t i = extrasFrom; i < fields.size(); ++i)
                extras.push_back(parseExtra(fields[i]));
            e.extras = std::move(extras);
        }
        list.push_back(std::move(e));
    }
    entryList = std::move(list);
    buildIndex();
}

std::string FileUtil::toLower(std::string_view s) {
    return PathText::lowerAscii(s);
}

std::string FileUtil::GetPathWithoutExtension(std::string_view path) {
    std::size_t dot = path.rfind('.');
    std::size_t sep = PathText::lastSeparator(path);
    // A "." in a folder name or at the very end is no extension.
    if (dot == std::string_view::npos || (sep != std::string_view::npos && dot < sep) ||
        dot + 1 == path.size())
        return std::string(path);
    return TextCodec::replaceAll(path, path.substr(dot), "");
}

std::string FileUtil::pathConvertToHostResource(std::string_view path, bool removeExtension) {
    std::string s = PathText::lowerAscii(
        PathText::forwardSlashes(removeExtension ? GetPathWithoutExtension(path) : std::string(path)));
    std::string root = PathText::lowerAscii(CatalogDirs::sResourceDir);
    if (!root.empty()) {
        std::size_t at = s.rfind(root);
        if (at != std::string::npos) s.erase(0, at + root.size());
    }
    return TextCodec::replaceAll(s, "./", "");
}

std::string FileUtil::removeRelativePathElement(std::string_view path) {
    std::string p = PathText::forwardSlashes(path);
    std::vector<std::string_view> elements = TextCodec::split(p, '/');
    std::vector<std::string_view> kept;
    kept.reserve(elements.size());
    for (std::string_view el : elements) {
        if (el == ".") continue;
        if (el == "..") {
            // A ".." with nothing before it would climb out of the store: it is dropped.
            if (!kept.empty()) kept.pop_back();
            continue;
        }
        kept.push_back(el);
    }
    std::string out;
    out.reserve(p.size());
    for (std::size_t i = 0; i < kept.size(); ++i) {
        if (i) out.push_back('/');
        out.append(kept[i]);
    }
    return out;
}

std::string FileUtil::removeRelativePathElementForDir(std::string_view path) {
    std::string dir = toLower(removeRelativePathElement(path));
    if (!dir.ends_with('/')) dir.push_back('/');
    return dir;
}

std::string FileUtil::getFileName(std::string_view path) {
    std::string p = removeRelativePathElement(path);
    std::size_t slash = p.rfind('/');
    return slash == std::string::npos ? p : p.substr(slash + 1);
}

std::string FileUtil::getFileNameWithoutExtension(std::string_view path) {
    std::string name = getFileName(path);
    std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string FileUtil::GetFullPath(std::string_view path) {
    const std::string& root = CatalogDirs::sResourceDir;
    if (toLower(path).starts_with(toLower(root))) return removeRelativePathElement(path);
    return removeRelativePathElement(root + std::string(path));
}

bool FileUtil::exists(std::string_view path) {
    return entryIndex().files.contains(toLower(removeRelativePathElement(path)));
}

bool FileUtil::dirExists(std::string_view path) {
    return entryIndex().dirs.contains(toLower(removeRelativePathElement(path)));
}

std::vector<std::string> FileUtil::getDirectories(std::string_view path) {
    return pathsOf(entriesIn(removeRelativePathElementForDir(path)), isDir);
}

std::vector<std::string> FileUtil::getDirectories(std::string_view path, std::string_view pattern,
                                                  SearchOption option) {
    std::string folder = removeRelativePathElementForDir(path);
    std::string tail = "/" + std::string(pattern);
    auto keep = [&](const AssetEntry& e) { return isDir(e) && e.path.ends_with(tail); };
    if (option == SearchOption::TopDirectoryOnly) return pathsOf(entriesIn(folder), keep);
    return pathsOf(entriesUnder(folder), keep);
}

std::string FileUtil::getDirName(std::string_view path) {
    std::string full = toLower(GetFullPath(path));
    std::size_t slash = full.rfind('/');
    return slash == std::string::npos ? std::string() : full.substr(0, slash);
}

std::vector<std::string> FileUtil::getFiles(std::string_view path) {
    return pathsOf(entriesIn(toLower(removeRelativePathElement(path))), isFile);
}

std::vector<std::string> FileUtil::getFiles(std::string_view path, std::string_view pattern,
                                            SearchOption option) {
    std::string folder = removeRelativePathElementForDir(path);
    Wildcard wildcard(pattern);
    auto keep = [&](const AssetEntry& e) { return isFile(e) && wildcard.matches(e.name); };
    if (option == SearchOption::TopDirectoryOnly) return pathsOf(entriesIn(folder), keep);
    return pathsOf(entriesUnder(folder), keep);
}

std::optional<std::vector<std::int32_t>> FileUtil::getExtras(std::string_view path) {
    const auto& first = entryIndex().firstByPath;
    auto it = first.find(toLower(removeRelativePathElement(path)));
    if (it == first.end()) return std::nullopt;
    return entryList[it->second].extras;
}

bool FileUtil::isContainsFileName(std::string_view name) {
    return entryIndex().names.contains(std::string(name));
}

std::vector<std::string> FileUtil::getFileSystemEntries(std::string_view path) {
    // Only what lies inside the folder: "res/a" must not list "res/ab/...".
    std::string folder = removeRelativePathElement(path);
    if (!folder.empty() && !folder.ends_with('/')) folder.push_back('/');
    return pathsOf(entriesUnder(folder), [](const AssetEntry&) { return true; });
}

std::string FileUtil::packagedResource(std::string_view path, bool removeExtension) {
    if (isAbsolute(path)) {
        Log::error("file access: refused the absolute path \"" + std::string(path) + "\"");
        throw FileNotFound("\"" + std::string(path) + "\" is not a packaged file");
    }
    // Only files the index lists are opened, whether or not the caller gave the root.
    std::string full = toLower(GetFullPath(toLower(removeRelativePathElement(path))));
    if (!entryIndex().files.contains(full))
        throw FileNotFound("\"" + std::string(path) + "\" is not a packaged file");
    return pathConvertToHostResource(full, removeExtension);
}

std::vector<std::uint8_t> FileUtil::readPackaged(const std::string& resource, std::string_view path) {
    auto bytes = AssetStore::read(resource);
    if (!bytes)
        throw FileNotFound("the packaged assets hold no \"" + resource + "\" (for \"" + std::string(path) +
                           "\")");
    return std::move(*bytes);
}

std::string FileUtil::getStreamReader(std::string_view path, TextEncoding encoding) {
    auto bytes = readPackaged(packagedResource(path, false), path);
    return TextCodec::decode(bytes, encoding);
}

MemoryStream FileUtil::getFileStream(std::string_view path) {
    std::string resource = packagedResource(path, false);
    // A per-language copy replaces a whole database file; nothing else is substituted.
    if (language && resource.ends_with(".lmr")) {
        std::string localised = *language + "/" + resource;
        if (AssetStore::exists(localised)) resource = std::move(localised);
    }
    return MemoryStream(readPackaged(resource, path));
}

std::unique_ptr<XmlReader> FileUtil::getXmlReader(std::string_view path) {
    std::string resource = packagedResource(path, true);
    return XmlReader::fromBytes(readPackaged(resource, path));
}

} // namespace Morva::Common
