#pragma once
// Read-only file access over the packaged assets. The "assets" index lists every packaged
// file and folder; every file-system question is answered from it, and every data file is
// opened as an in-memory stream.
#include "data/AssetIndex.h"
#include "data/MemoryStream.h"
#include "data/TextCodec.h"
#include "data/XmlReader.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Morva::Common {

enum class SearchOption { TopDirectoryOnly, AllDirectories };

struct AssetEntry {
    enum class EntryType : std::int32_t { FILE = 0, DIRECTORY = 1 };
    EntryType t = EntryType::FILE;
    std::string name;
    std::string path;
    std::string dir;
    std::optional<std::vector<std::int32_t>> extras;
};

// Every path argument is a path of the packaged assets: "\\" and "/" both separate folders,
// "." and ".." elements are resolved, ASCII case is ignored. A folder argument is compared
// with the folders the index lists, so "res/map" holds "res/map/a" but not "res/mapobject/a".
// Listed paths come back lower-cased, in index order.
class FileUtil {
public:
    static AssetIndex entryList;
    // The device's system language ("Japanese", "English", ...); none when no per-language data.
    static std::optional<std::string> language;
    bool skipUnexistedFiles = false;

    virtual ~FileUtil() = default;

    // Whether the index lists a file of that path (folders do not count).
    virtual bool exists(std::string_view path);
    // The file's text, decoded to UTF-8 (Default: UTF-8 with byte-order-mark detection).
    // Throws FileNotFound when the file is not packaged.
    virtual std::string getStreamReader(std::string_view path, TextEncoding encoding = TextEncoding::Default);
    // The folders directly in the folder; empty for a folder the index does not list.
    virtual std::vector<std::string> getDirectories(std::string_view path);
    // The folders in the folder (or anywhere below it) whose last element is pattern, taken
    // literally; empty when none.
    virtual std::vector<std::string> getDirectories(std::string_view path, std::string_view pattern,
                                                    SearchOption option);
    // Whether the index lists a folder of that path.
    virtual bool dirExists(std::string_view path);
    // The lower-cased absolute path up to its last "/"; "" when it has none.
    virtual std::string getDirName(std::string_view path);
    // The files directly in the folder; empty for a folder the index does not list.
    virtual std::vector<std::string> getFiles(std::string_view path);
    // The files in the folder (or anywhere below it) whose name holds a match of the wildcard
    // pattern ("*" any run, "?" one character, anything else itself); empty when none.
    virtual std::vector<std::string> getFiles(std::string_view path, std::string_view pattern,
                                              SearchOption option);
    // The files directly in the folder whose name begins with prefix and ends with suffix (both
    // compared as the index stores names, lower case), in index order; empty when none.
    std::vector<std::string> getFilesNamed(std::string_view path, std::string_view prefix, std::string_view suffix);
    // The file's bytes (a per-language copy of a database file when there is one). Throws
    // FileNotFound when the file is not packaged.
    virtual MemoryStream getFileStream(std::string_view path);
    // The same bytes as getFileStream, through a read-only map of the file where the store can
    // map it safely (a game in a folder), else read whole. The map stays while the stream, or
    // anyone who took a share of its bytes, holds it. Throws FileNotFound as getFileStream does.
    MemoryStream getMappedFileStream(std::string_view path);

    // Builds entryList from the "assets" index of the asset store. Clears language first when
    // the store holds no "<language>/assets"; an index that cannot be read leaves it empty (logged).
    static void initialize();
    // Builds entryList (and the lookup tables every query uses) from the given index text;
    // malformed lines are skipped.
    static void initializeFromText(std::string_view text);
    // ASCII letters lower-cased, every other byte kept.
    static std::string toLower(std::string_view s);
    // The path with "/" separators, "." elements dropped and ".." resolved (a ".." at the
    // start is dropped: nothing lies above the store). Case is kept.
    static std::string removeRelativePathElement(std::string_view path);
    // removeRelativePathElement lower-cased, ending in "/".
    std::string removeRelativePathElementForDir(std::string_view path);
    // The last element of the resolved path ("" for a path ending in a separator).
    std::string getFileName(std::string_view path);
    // getFileName without what follows its last ".".
    std::string getFileNameWithoutExtension(std::string_view path);
    // The resolved path below the resource root (sResourceDir): a path already starting with
    // the root (case ignored) keeps it, any other is taken relative to it.
    static std::string GetFullPath(std::string_view path);
    // The numbers the index lists with the file; none for a path it does not list or for an
    // entry without numbers.
    std::optional<std::vector<std::int32_t>> getExtras(std::string_view path);
    // Whether any indexed entry has exactly that name (the last element, case kept).
    bool isContainsFileName(std::string_view name);
    // Every file and folder anywhere below the folder; empty when none.
    std::vector<std::string> getFileSystemEntries(std::string_view path);
    // Throws FileNotFound when the file is not packaged. Null when the bytes are no XML
    // document at all (logged).
    std::unique_ptr<XmlReader> getXmlReader(std::string_view path);

    // The store name of the resource a data path refers to: "\\" becomes "/", ASCII is
    // lower-cased, everything up to and including the last occurrence of the resource root is
    // dropped and every "./" removed. With removeExtension the final extension goes first
    // (XML files are packaged without their extension). Never fails.
    static std::string pathConvertToHostResource(std::string_view path, bool removeExtension);
    // Removes every occurrence of the path's final extension (the last "." of the last path
    // element and what follows it) from the whole path; unchanged when there is none.
    static std::string GetPathWithoutExtension(std::string_view path);

private:
    // The store name of an indexed file; throws FileNotFound for anything else.
    static std::string packagedResource(std::string_view path, bool removeExtension);
    // The store name of an indexed file, or of its per-language copy (a database file's).
    static std::string localisedResource(std::string_view path);
    static std::vector<std::uint8_t> readPackaged(const std::string& resource, std::string_view path);
};

} // namespace Morva::Common
