// Arbitrary bytes as the "assets" index; the first line doubles as a query path and pattern.
#include "data/CatalogDirs.h"
#include "data/FileUtil.h"
#include "data/Util.h"
#include "platform/Log.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

using namespace Morva::Common;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A damaged index is logged; thousands of those lines a second would only slow the fuzzer.
    static bool quiet = (Morva::Platform::Log::setSink([](auto, auto) {}), true);
    (void)quiet;
    CatalogDirs::sResourceDir = "assets/resources/";
    std::string_view text(reinterpret_cast<const char*>(data), size);
    FileUtil::initializeFromText(text);

    std::string_view query = text.substr(0, text.find('\n'));
    FileUtil& files = Util::file;
    const std::string_view paths[] = {query, "assets/resources", "assets/resources/", ""};
    for (std::string_view path : paths) {
        files.exists(path);
        files.dirExists(path);
        files.getExtras(path);
        files.isContainsFileName(path);
        files.getDirName(path);
        files.getFiles(path);
        files.getDirectories(path);
        files.getFileSystemEntries(path);
        files.getFiles(path, query, SearchOption::TopDirectoryOnly);
        files.getFiles(path, query, SearchOption::AllDirectories);
        files.getFiles(path, "*.lmr", SearchOption::AllDirectories);
        files.getDirectories(path, query, SearchOption::AllDirectories);
        Util::searchFile(path, "a");
        Util::getDLCInfoPath(path, true);
        // The files named by a prefix are those a scan of the folder finds, in index order.
        const std::string_view prefix = query.substr(0, 2);
        const std::string folder = files.removeRelativePathElementForDir(path);
        std::vector<std::string> scan;
        for (const AssetEntry& e : FileUtil::entryList)
            if (e.t == AssetEntry::EntryType::FILE && e.dir == folder && e.name.starts_with(prefix))
                scan.push_back(e.path);
        if (files.getFilesNamed(path, prefix, "") != scan) __builtin_trap();
    }
    for (const AssetEntry& e : FileUtil::entryList) {
        if (!files.exists(e.path) && !files.dirExists(e.path)) __builtin_trap(); // every entry is found
        if (e.path.find("/../") != std::string::npos) __builtin_trap();          // no climbing out
    }
    return 0;
}
