/*
 * Answers questions about files and folders from a text index instead of a file system, and opens
 * the packaged files that the index lists. initialize has to run first: it loads the index into
 * the shared entryList, which the later queries read. Index paths are stored normalised and in
 * ASCII lower case, so existence checks bring their argument into the same form. Opening goes
 * through packagedResource, which turns a path into a name in the store, and readPackaged, which
 * fetches the bytes; both raise FileNotFound when there is nothing to give.
 */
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

namespace Morva::Common {

AssetIndex FileUtil::entryList;
// Names a folder of the store that holds per-language copies. Set it before initialize, which
// drops a language whose folder has no "assets".
std::optional<std::string> FileUtil::language;

namespace {

using Platform::AssetStore;
using Platform::Log;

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
    // The whole field must be the number: " +12 " gives 12, while "12a", an empty field and
    // 3000000000, which overflows int32, give 0.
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

    // Walks both strings and, on a mismatch, returns to the latest "*" and lets it swallow one
    // more character. For "a?c", stored as "*a?c*", and the name "xabc": x fails against a, so the
    // star takes x; then a, b and c match a, ? and c, and the last star ends the pattern.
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
                // The star is one byte, but the text moves on by a whole character, so the next
                // try does not start inside a multi-byte one.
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
        // At least 1, or a length of 0 for a malformed sequence would keep matches from advancing.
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

// Elements "." and ".." and backslashes are what normalising changes; a path without them stays.
bool plainPath(std::string_view path) {
    // Only whole elements count: "a..b/c" is plain, "a/../c" is not.
    if (path.find('\\') != std::string_view::npos) return false;
    std::size_t start = 0;
    for (;;) {
        std::size_t end = path.find('/', start);
        std::string_view element = path.substr(start, end == std::string_view::npos ? end : end - start);
        if (element == "." || element == "..") return false;
        if (end == std::string_view::npos) return true;
        start = end + 1;
    }
}

// The root followed by an index field, normalised and lower-cased, into out (reused across lines).
void indexPath(std::string& out, const std::string& root, std::string_view field) {
    out.assign(root).append(field);
    if (!plainPath(out)) out = FileUtil::removeRelativePathElement(out);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
}

std::vector<std::string> pathsOf(auto&& positions, auto&& keep) {
    const AssetIndex& list = FileUtil::entryList;
    std::vector<std::string> paths;
    paths.reserve(positions.size());
    for (std::uint32_t i : positions)
        if (keep(i)) paths.push_back(list.path(i));
    return paths;
}

bool isFile(std::uint32_t i) {
    return FileUtil::entryList.isFile(i);
}
bool isDir(std::uint32_t i) {
    return !FileUtil::entryList.isFile(i);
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

// A line holds tab-separated fields: a kind, a path, for a file its folder, then integers. With
// the root "res/", the fields F, A/B.png, A/ and 3 give the path "res/a/b.png", the folder
// "res/a/" and the extras {3}.
void FileUtil::initializeFromText(std::string_view text) {
    // Skips a UTF-8 byte order mark, which would otherwise stick to the first kind field and make
    // that line count as strange.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    const std::string& root = CatalogDirs::sResourceDir;
    entryList.clear(toLower(root));
    std::vector<std::string_view> fields;
    std::vector<std::int32_t> extras;
    std::string path, dir;
    // Lines that are not "F" or "D", a tab and a path: a damaged or foreign file says so once.
    std::size_t lineNumber = 0, strange = 0, firstStrange = 0;
    while (!text.empty()) {
        ++lineNumber;
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // An index saved with CR LF line ends would otherwise carry the CR in its last field.
        if (line.ends_with('\r')) line.remove_suffix(1);
        fields.clear();
        for (std::size_t at = 0;;) {
            std::size_t tab = line.find('\t', at);
            fields.push_back(line.substr(at, tab == std::string_view::npos ? tab : tab - at));
            if (tab == std::string_view::npos) break;
            at = tab + 1;
        }
        if (fields.size() < 2 || (fields[0] != "F" && fields[0] != "D")) {
            if (strange++ == 0) firstStrange = lineNumber;
            if (fields.size() < 2) continue;
        }
        const bool file = fields[0] == "F";
        indexPath(path, root, fields[1]);
        std::size_t extrasFrom = 2;
        if (file && fields.size() >= 3) {
            indexPath(dir, root, fields[2]);
            extrasFrom = 3;
        } else {
            // A folder never ends with "/" (its own dir would be itself); a file line without
            // a folder field is taken to sit in the folder its path names.
            if (!file)
                while (path.ends_with('/'))
                    path.pop_back();
            dir = folderOf(path);
        }
        extras.clear();
        for (std::size_t i = extrasFrom; i < fields.size(); ++i)
            extras.push_back(parseExtra(fields[i]));
        // No extra fields means a null pointer, not an empty list. When add returns false reading
        // stops, but finish still runs on the entries taken so far.
        if (!entryList.add(file, path, dir, fields.size() > extrasFrom ? &extras : nullptr)) break;
    }
    entryList.finish();
    if (strange > 0)
        Log::warning("file access: " + std::to_string(strange) + " of the " + std::to_string(lineNumber) +
                     " lines of the \"assets\" index (the first is line " + std::to_string(firstStrange) +
                     ") are not \"F\" or \"D\", a tab and a path; the index is damaged or not one");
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

// Makes the name used in the store: lower case, forward slashes and nothing up to the last
// occurrence of the root. With the root "res/", "Res\A\B.png" becomes "a/b.png".
std::string FileUtil::pathConvertToHostResource(std::string_view path, bool removeExtension) {
    std::string s = PathText::lowerAscii(
        PathText::forwardSlashes(removeExtension ? GetPathWithoutExtension(path) : std::string(path)));
    std::string root = PathText::lowerAscii(CatalogDirs::sResourceDir);
    // For an empty root rfind would report the end of s, and the erase would remove everything.
    if (!root.empty()) {
        std::size_t at = s.rfind(root);
        if (at != std::string::npos) s.erase(0, at + root.size());
    }
    return TextCodec::replaceAll(s, "./", "");
}

// Rebuilds the path from its elements, each ".." taking back the element before it: "a/./b/../c"
// gives "a/c" and "../a" gives "a". The elements are views into p, so p must stay unchanged until
// out is built.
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

// The closing slash matches the form folderOf gives to an entry's folder; without it the text
// "res/a" would also begin "res/ab/".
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

// Cuts at the last dot only: "a.b.png" gives "a.b", and ".png" gives an empty string.
std::string FileUtil::getFileNameWithoutExtension(std::string_view path) {
    std::string name = getFileName(path);
    std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

// Adds the root unless the path already starts with it, whatever the case. The test reads the path
// before normalising, so with the root "res/" the path "./res/a" becomes "res/res/a";
// packagedResource normalises before calling for that reason.
std::string FileUtil::GetFullPath(std::string_view path) {
    const std::string& root = CatalogDirs::sResourceDir;
    if (toLower(path).starts_with(toLower(root))) return removeRelativePathElement(path);
    return removeRelativePathElement(root + std::string(path));
}

// Takes the path as it is, apart from normalising and case: unlike GetFullPath it adds no root.
bool FileUtil::exists(std::string_view path) {
    return entryList.hasFile(toLower(removeRelativePathElement(path)));
}

bool FileUtil::dirExists(std::string_view path) {
    return entryList.hasDir(toLower(removeRelativePathElement(path)));
}

std::vector<std::string> FileUtil::getDirectories(std::string_view path) {
    return pathsOf(entryList.in(removeRelativePathElementForDir(path)), isDir);
}

std::vector<std::string> FileUtil::getDirectories(std::string_view path, std::string_view pattern,
                                                  SearchOption option) {
    std::string folder = removeRelativePathElementForDir(path);
    // Here the pattern is no wildcard but the last part of the path, from a slash on: "map" fits
    // "res/x/map" and not "res/bitmap".
    std::string tail = "/" + std::string(pattern);
    auto keep = [&](std::uint32_t i) { return isDir(i) && entryList.pathEndsWith(i, tail); };
    if (option == SearchOption::TopDirectoryOnly) return pathsOf(entryList.in(folder), keep);
    return pathsOf(entryList.under(folder), keep);
}

// The result is full, lower-cased and without a closing slash: with the root "res/", "A/B.png"
// gives "res/a".
std::string FileUtil::getDirName(std::string_view path) {
    std::string full = toLower(GetFullPath(path));
    std::size_t slash = full.rfind('/');
    return slash == std::string::npos ? std::string() : full.substr(0, slash);
}

std::vector<std::string> FileUtil::getFiles(std::string_view path) {
    return pathsOf(entryList.in(toLower(removeRelativePathElement(path))), isFile);
}

std::vector<std::string> FileUtil::getFiles(std::string_view path, std::string_view pattern,
                                            SearchOption option) {
    std::string folder = removeRelativePathElementForDir(path);
    // Only the name is matched, not the folders, and anywhere in it: "b*.p" finds "ab1.png".
    Wildcard wildcard(pattern);
    auto keep = [&](std::uint32_t i) { return isFile(i) && wildcard.matches(entryList.name(i)); };
    if (option == SearchOption::TopDirectoryOnly) return pathsOf(entryList.in(folder), keep);
    return pathsOf(entryList.under(folder), keep);
}

std::vector<std::string> FileUtil::getFilesNamed(std::string_view path, std::string_view prefix,
                                                 std::string_view suffix) {
    auto keep = [&](std::uint32_t i) {
        if (!isFile(i)) return false;
        std::string_view name = entryList.name(i);
        // The length test keeps the prefix and suffix from sharing characters: with "ab" and "bc",
        // the name "abc" is refused and "abbc" is taken. The prefix itself is left to inNamed.
        return name.size() >= prefix.size() + suffix.size() && name.ends_with(suffix);
    };
    return pathsOf(entryList.inNamed(removeRelativePathElementForDir(path), prefix), keep);
}

std::optional<std::vector<std::int32_t>> FileUtil::getExtras(std::string_view path) {
    auto first = entryList.first(toLower(removeRelativePathElement(path)));
    if (!first) return std::nullopt;
    return entryList.extras(*first);
}

bool FileUtil::isContainsFileName(std::string_view name) {
    return entryList.hasName(name);
}

std::vector<std::string> FileUtil::getFileSystemEntries(std::string_view path) {
    // Only what lies inside the folder: "res/a" must not list "res/ab/...".
    std::string folder = removeRelativePathElement(path);
    if (!folder.empty() && !folder.ends_with('/')) folder.push_back('/');
    return pathsOf(entryList.under(folder), [](std::uint32_t) { return true; });
}

// Gateway of the opening methods: returns the name in the store, or throws FileNotFound before the
// store is asked. With the root "res/", "A/B.lmr" is looked up as "res/a/b.lmr" and returned as
// "a/b.lmr".
std::string FileUtil::packagedResource(std::string_view path, bool removeExtension) {
    // Tested on the path as given, because adding the root below would turn "/x" into a path
    // inside the root.
    if (isAbsolute(path)) {
        Log::error("file access: refused the absolute path \"" + std::string(path) + "\"");
        throw FileNotFound("\"" + std::string(path) + "\" is not a packaged file");
    }
    // Only files the index lists are opened, whether or not the caller gave the root.
    std::string full = toLower(GetFullPath(toLower(removeRelativePathElement(path))));
    // A file present in the store but not in the index is refused here.
    if (!entryList.hasFile(full)) throw FileNotFound("\"" + std::string(path) + "\" is not a packaged file");
    return pathConvertToHostResource(full, removeExtension);
}

std::vector<std::uint8_t> FileUtil::readPackaged(const std::string& resource, std::string_view path) {
    auto bytes = AssetStore::read(resource);
    if (!bytes)
        throw FileNotFound("the packaged assets hold no readable \"" + resource + "\" (for \"" +
                           std::string(path) + "\")");
    return std::move(*bytes);
}

// Calls packagedResource directly, so text read this way does not come from the language folder.
std::string FileUtil::getStreamReader(std::string_view path, TextEncoding encoding) {
    auto bytes = readPackaged(packagedResource(path, false), path);
    return TextCodec::decode(bytes, encoding);
}

// With the language "fr", "a/b.lmr" becomes "fr/a/b.lmr" if the store has it; otherwise the common
// file is used. The name is lower-cased by now, so ".LMR" is recognised too.
std::string FileUtil::localisedResource(std::string_view path) {
    std::string resource = packagedResource(path, false);
    // A per-language copy replaces a whole database file; nothing else is substituted.
    if (language && resource.ends_with(".lmr")) {
        std::string localised = *language + "/" + resource;
        if (AssetStore::exists(localised)) resource = std::move(localised);
    }
    return resource;
}

MemoryStream FileUtil::getFileStream(std::string_view path) {
    const std::string resource = localisedResource(path);
    return MemoryStream(readPackaged(resource, path));
}

// Chooses the same file as getFileStream, but maps the bytes instead of reading them when the
// store can do so; an empty result from map falls back to reading.
MemoryStream FileUtil::getMappedFileStream(std::string_view path) {
    const std::string resource = localisedResource(path);
    if (SharedBytes mapped = AssetStore::map(resource)) return MemoryStream(std::move(mapped));
    return MemoryStream(readPackaged(resource, path));
}

std::unique_ptr<XmlReader> FileUtil::getXmlReader(std::string_view path) {
    // The index is asked for the full name, then the extension is cut: "a/b.xml" must be listed as
    // such but is read from the store as "a/b".
    std::string resource = packagedResource(path, true);
    return XmlReader::fromBytes(readPackaged(resource, path));
}

} // namespace Morva::Common
