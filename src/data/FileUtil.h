#pragma once
// Read-only file access over the packaged assets. The "assets" index lists every packaged
// file and folder; every file-system question is answered from it, and every data file is
// opened as an in-memory stream.
#include "data/AssetIndex.h"
#include "data/MemoryStream.h"
#include "data/XmlReader.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Morva::Common {

enum class SearchOption { TopDirectoryOnly, AllDirectories };
enum class TextEncoding { Default, UTF8, UTF16LE, ASCII };

struct AssetEntry {
    enum class EntryType : std::int32_t { FILE = 0, DIRECTORY = 1 };
    EntryType t = EntryType::FILE;
    std::string name;
    std::string path;
    std::string dir;
    std::optional<std::vector<std::int32_t>> extras;
};

class FileUtil {
public:
    static AssetIndex entryList;
    // The device's system language ("Japanese", "English", ...); none when no per-language data.
    static std::optional<std::string> language;
    bool skipUnexistedFiles = false;

    virtual ~FileUtil() = default;

    virtual bool exists(std::string_view path);
    // The file's text, decoded to UTF-8 (Default: UTF-8 with byte-order-mark detection).
    // Throws FileNotFound when the file is not packaged.
    virtual std::string getStreamReader(std::string_view path, TextEncoding encoding = TextEncoding::Default);
    virtual std::vector<std::string> getDirectories(std::string_view path);
    virtual std::vector<std::string> getDirectories(std::string_view path, std::string_view pattern,
                                                    SearchOption option);
    virtual bool dirExists(std::string_view path);
    virtual std::string getDirName(std::string_view path);
    virtual std::vector<std::string> getFiles(std::string_view path);
    virtual std::vector<std::string> getFiles(std::string_view path, std::string_view pattern,
                                              SearchOption option);
    // Throws FileNotFound when the file is not packaged.
    virtual MemoryStream getFileStream(std::string_view path);

    // Builds entryList from the "assets" index of the asset store. Clears language first when
    // the store holds no "<language>/assets".
    static void initialize();
    // Builds entryList (and the lookup tables every query uses) from the given index text.
    static void initializeFromText(std::string_view text);
    static std::string toLower(std::string_view s);
    static std::string removeRelativePathElement(std::string_view path);
    std::string removeRelativePathElementForDir(std::string_view path);
    std::string getFileName(std::string_view path);
    std::string getFileNameWithoutExtension(std::string_view path);
    static std::string GetFullPath(std::string_view path);
    std::optional<std::vector<std::int32_t>> getExtras(std::string_view path);
    bool isContainsFileName(std::string_view name);
    std::vector<std::string> getFileSystemEntries(std::string_view path);
    // Throws FileNotFound when the file is not packaged. Null when the bytes are no XML
    // document at all (logged).
    std::unique_ptr<XmlReader> getXmlReader(std::string_view path);

private:
    // The store name of an indexed file; throws FileNotFound for anything else.
    static std::string packagedResource(std::string_view path, bool removeExtension);
    static std::vector<std::uint8_t> readPackaged(const std::string& resource, std::string_view path);
};

} // namespace Morva::Common
