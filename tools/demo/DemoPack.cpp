/*
 * Writes files below root_ while building a tab-separated index in memory, with D rows for folders
 * and F rows for files. The text overload and addDatabase both end in the byte overload of
 * addFile, which lists the folders, writes the file and then adds its row. writeIndex saves the
 * rows gathered so far, so it belongs after the last add.
 */
#include "demo/DemoPack.h"

#include "data/Catalog.h"
#include "data/MemoryStream.h"

#include <cstdio>
#include <fstream>

namespace Morva::Demo {

namespace {

bool writeBytes(const std::filesystem::path& file, std::span<const std::uint8_t> bytes) {
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing first flushes the buffer, so a late write error still shows in the stream's state,
    // as does a file that could not be opened.
    out.close();
    if (!out) std::fprintf(stderr, "build_demo: cannot write %s\n", file.string().c_str());
    return static_cast<bool>(out);
}

} // namespace

void DemoPack::addDir(const std::string& path) {
    if (path.empty() || dirs_.contains(path)) return;
    // Parents go in first: "a/b/c" gives the rows a, a/b and a/b/c. The recursion ends at a name
    // without a slash or one already listed.
    if (auto slash = path.rfind('/'); slash != std::string::npos) addDir(path.substr(0, slash));
    dirs_.insert(path);
    index_ += "D\t" + path + "\n";
}

bool DemoPack::addFile(const std::string& path, std::span<const std::uint8_t> bytes,
                       const std::vector<std::int32_t>& extras) {
    const auto slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    if (!dir.empty()) addDir(dir.substr(0, dir.size() - 1));
    // XML files are packaged without their extension; the index keeps it.
    std::string stored = path;
    if (stored.ends_with(".xml")) stored.resize(stored.size() - 4);
    // The file's row follows only a successful write; the folder rows are in the index by then.
    if (!writeBytes(root_ / stored, bytes)) return false;
    index_ += "F\t" + path + "\t" + dir;
    for (std::int32_t extra : extras)
        index_ += "\t" + std::to_string(extra);
    index_ += "\n";
    return true;
}

bool DemoPack::addFile(const std::string& path, const std::string& text) {
    return addFile(path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

bool DemoPack::addDatabase(const std::string& path, const std::vector<Common::Rom::RomItem*>& records,
                           bool missingList) {
    Common::Catalog writer;
    Common::MemoryStream out = Common::MemoryStream::forWriting();
    if (writer.save(records, out, missingList) != Common::Catalog::RESULT_NOERROR) return false;
    const std::vector<std::uint8_t> bytes = out.takeBuffer();
    return addFile(path, bytes);
}

bool DemoPack::writeIndex() const {
    return writeBytes(root_ / "assets",
                      std::span(reinterpret_cast<const std::uint8_t*>(index_.data()), index_.size()));
}

} // namespace Morva::Demo
