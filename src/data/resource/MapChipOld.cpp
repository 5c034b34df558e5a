/*
 * Lists the chip and stair images of an old chip set and reads and writes its attribute grid. One
 * folder scan serves both lists: it drops files whose names do not fit the pattern and passes on
 * the place where flags may begin, and the callers turn its results into their own records. The
 * lists are built from the disk on each call. The grid has a fixed size, so loading fills up or
 * cuts the stored bytes to match.
 */
#include "data/resource/MapChipOld.h"

#include "data/FileUtil.h"
#include "data/Util.h"
#include "data/resource/MapChip.h"
#include "platform/Log.h"

#include <algorithm>

namespace Morva::Common::Resource {

using Platform::Log;

namespace {

// A chip file's name, number and path; none when it is not a chip image.
struct ChipFile {
    std::string fileName;
    std::string namePart;
    std::int32_t number = 0;
    // Offset just after the first underscore, 3 for "12_grass_uw.png". Flags are searched from
    // here, so the start of a name such as "stone" is not taken for "_st".
    std::size_t afterU1 = 0;
};

std::vector<ChipFile> chipFiles(const std::string& folder) {
    std::vector<ChipFile> found;
    if (!Util::file.dirExists(folder)) return found;
    for (const std::string& file : Util::file.getFiles(folder, "*", SearchOption::TopDirectoryOnly)) {
        std::string fileName = Util::file.getFileName(file);
        if (PathText::upperAscii(PathText::extension(fileName)) != ".PNG") continue;
        ChipFileName n(fileName);
        if (!n.hasUnderscore() || n.namePart().empty() || n.numberPart().empty()) continue;
        // Stricter than MapChip::getChipInfo: "grass_uw.png" is left out here, whereas there it
        // becomes a chip with base index 0.
        auto number = parseChipNumber(n.numberPart());
        if (!number) continue;
        found.push_back({fileName, std::string(n.namePart()), *number, n.u1 + 1});
    }
    return found;
}

bool contains(const std::string& s, std::string_view marker, std::size_t from) {
    return s.find(marker, from) != std::string::npos;
}

} // namespace

void MapChipOld::save(BinaryWriter& w) {
    ResourceItem::save(w);
    w.WriteInt32(static_cast<std::int32_t>(attributes.size()));
    w.WriteBytes(attributes.data(), attributes.size());
}

void MapChipOld::load(BinaryReader& r) {
    ResourceItem::load(r);
    // A stored list shorter than the grid leaves zeros in the rest, not the values of an earlier
    // load.
    attributes.fill(0);
    const std::int32_t count = r.ReadInt32();
    // A negative count is treated as 0. With 2000 stored bytes, 1600 are kept.
    const std::size_t kept = std::min<std::size_t>(std::max(count, 0), attributes.size());
    auto bytes = r.readSpan(kept);
    std::copy(bytes.begin(), bytes.end(), attributes.begin());
    if (static_cast<std::size_t>(std::max(count, 0)) > kept) {
        Log::warning("old chip set " + name + ": " + std::to_string(count) + " attribute bytes, " +
                     std::to_string(attributes.size()) + " kept");
        // Moves the reader past the surplus, 400 bytes for a count of 2000, so that whatever
        // follows is read from the right place.
        r.readSpan(static_cast<std::size_t>(count) - kept);
    }
}

std::vector<ChipItemInfoOld> MapChipOld::searchChips(const std::string& folder, std::int32_t offset,
                                                     ChipTypeOld type) {
    std::vector<ChipItemInfoOld> list;
    for (const ChipFile& f : chipFiles(folder)) {
        ChipItemInfoOld info;
        // File number 12 becomes index 112 with an offset of 100. Artifacts stay apart from
        // terrain chips as long as terrain numbers are below 100.
        info.index = offset + f.number;
        info.name = f.namePart;
        info.path = folder + "\\" + f.fileName;
        info.type = type;
        info.walkable = !contains(f.fileName, "_uw", f.afterU1);
        info.squareShape = contains(f.fileName, "_sq", f.afterU1);
        info.liquid = contains(f.fileName, "_lq", f.afterU1);
        info.wave = contains(f.fileName, "_wv", f.afterU1);
        list.push_back(std::move(info));
    }
    return list;
}

std::vector<ChipItemInfoOld> MapChipOld::getChipPathList() {
    std::vector<ChipItemInfoOld> list = searchChips(path + "\\terrain", 0, ChipTypeOld::TERRAIN);
    std::vector<ChipItemInfoOld> artifacts = searchChips(path + "\\artifact", 100, ChipTypeOld::ARTIFACT);
    list.insert(list.end(), std::make_move_iterator(artifacts.begin()),
                std::make_move_iterator(artifacts.end()));
    return list;
}

std::vector<StairItemInfoOld> MapChipOld::getStairPathList() {
    const std::string folder = path + "\\stair";
    std::vector<StairItemInfoOld> list;
    // Stair numbers get no offset, so they may equal a chip's index; the two lists have to be kept
    // apart.
    for (const ChipFile& f : chipFiles(folder))
        list.push_back(
            {folder + "\\" + f.fileName, f.namePart, f.number, contains(f.fileName, "_st", f.afterU1)});
    return list;
}

} // namespace Morva::Common::Resource
