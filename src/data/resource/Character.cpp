/*
 * Reads and writes character records and gathers the files a character needs. Loading takes the
 * sheet's fields and the stored sub-sheets from the record, then searches the folder for further
 * sheets; setPath runs the same search unless the loading flag is set. The display type, worked
 * out from the path's extension on each call, decides whether a search is made and which files
 * count as related.
 */
#include "data/resource/Character.h"

#include "data/Exceptions.h"
#include "data/FileUtil.h"
#include "data/Util.h"
#include "platform/Log.h"

#include <algorithm>

namespace Morva::Common::Resource {

using Platform::Log;

// These four values and their order are the record layout that load reads back. The enums are
// stored by number, so renumbering a constant changes the meaning of records already written.
void Character2DAnimSet::save(BinaryWriter& w) {
    ResourceItem::save(w);
    w.WriteInt32(animationFrame);
    w.WriteInt32(animationSpeed);
    w.WriteInt32(static_cast<std::int32_t>(directionType));
    w.WriteInt32(static_cast<std::int32_t>(animationType));
}

void Character2DAnimSet::load(BinaryReader& r) {
    ResourceItem::load(r);
    animationFrame = r.ReadInt32();
    animationSpeed = r.ReadInt32();
    directionType = static_cast<DirectionType>(r.ReadInt32());
    animationType = static_cast<AnimationType>(r.ReadInt32());
}

void Character::save(BinaryWriter& w) {
    if (source == ResourceSource::RES_SYSTEM_CUSTOMIZED)
        for (Character2DAnimSet& sub : subItemList)
            sub.source = ResourceSource::RES_SYSTEM_CUSTOMIZED;
    Character2DAnimSet::save(w);
    // The count goes ahead of the chunks because loadFields needs it to know how many to read.
    w.WriteInt32(static_cast<std::int32_t>(subItemList.size()));
    for (Character2DAnimSet& sub : subItemList)
        writeChunk(w, sub);
}

void Character::load(BinaryReader& r) {
    // The sheets beside the main one are added however the reading ends, so that a record
    // cut short reads the same once written and read again.
    try {
        loadFields(r);
    } catch (...) {
        // loadFields may throw before it clears the flag itself. Left set, it would keep every
        // later setPath from searching.
        loading = false;
        searchSubItems();
        throw;
    }
    searchSubItems();
}

void Character::loadFields(BinaryReader& r) {
    // A search started by setPath during this load would hand animation settings that are not read
    // yet to the sheets it finds.
    loading = true;
    Character2DAnimSet::load(r);
    loading = false;

    try {
        const std::int32_t n = r.ReadInt32();
        subItemList.clear();
        subItemList.reserve(r.countBound(n, 4));
        // The number of entries still to come is passed on: with n = 5 the calls ask about 5, then
        // 4, and so on. When the answer is false the loop ends early and the sub-sheets read so
        // far stay.
        for (std::int32_t i = 0; i < n && r.entryStored(n - i, 4); ++i) {
            Character2DAnimSet sub;
            try {
                readChunk(r, sub);
            } catch (const FileNotFound& e) {
                Log::warning(std::string("Not Found : ") + e.what());
                // The next turn reads the following chunk, so readChunk has to leave the reader at
                // the end of this one even when it throws.
                continue;
            }
            subItemList.push_back(std::move(sub));
        }
    } catch (const EndOfData&) {
        // An old character record ends before its list of sub-sheets.
    }
}

void Character::setPath(const std::string& p) {
    Character2DAnimSet::setPath(p);
    if (!loading) searchSubItems();
}

Character::DisplayType Character::getDisplayType() const {
    // Upper case makes the comparison blind to case: "hero.Fbx" gives ".FBX" and so MODEL. An
    // extension that matches neither name counts as a 2D sheet.
    std::string ext = PathText::upperAscii(PathText::extension(path));
    if (ext == ".FBX") return DisplayType::MODEL;
    if (ext == ".PTCL") return DisplayType::PARTICLE;
    return DisplayType::BILLBOARD;
}

void Character::searchSubItems() {
    if (isSystemResource() || getDisplayType() != DisplayType::BILLBOARD || path.empty()) return;
    FileUtil& files = Util::file;
    // The underscore belongs to the prefix, so "hero.png" looks for "hero_" and does not pick up
    // "hero2.png".
    const std::string prefix = FileUtil::toLower(files.getFileNameWithoutExtension(path)) + "_";
    const std::string dir = PathText::folder(FileUtil::removeRelativePathElement(path));
    std::vector<std::string> known;
    known.reserve(subItemList.size());
    for (const Character2DAnimSet& sub : subItemList)
        known.push_back(PathText::upperAscii(sub.path));

    // A sub-sheet's name begins with the sheet's own ("hero_walk.png" beside "hero.png"); a
    // name that only holds it ("superhero_walk.png") is another sheet's.
    for (const std::string& file : files.getFilesNamed(dir, prefix, ".png")) {
        if (std::find(known.begin(), known.end(), PathText::upperAscii(file)) != known.end()) continue;

        Character2DAnimSet sub;
        // Cutting by length works whatever the case of the file name: "Hero_walk" without the five
        // characters of "hero_" leaves "walk".
        sub.name = files.getFileNameWithoutExtension(file).substr(prefix.size());
        sub.source = source;
        sub.dlcGuid = dlcGuid;
        sub.animationFrame = animationFrame;
        sub.animationSpeed = animationSpeed;
        sub.animationType = animationType;
        sub.directionType = directionType;
        try {
            sub.setPath(".\\" + file);
        } catch (const FileNotFound& e) {
            Log::warning(std::string("Not Found : ") + e.what());
            continue;
        }
        // The path is noted as setPath left it, so a later file in the listing with that same path
        // is skipped.
        known.push_back(PathText::upperAscii(sub.path));
        subItemList.push_back(std::move(sub));
    }
}

std::vector<std::string> Character::getPathList() {
    std::vector<std::string> list{path};
    for (const Character2DAnimSet& sub : subItemList)
        list.push_back(sub.path);
    return list;
}

std::vector<std::string> Character::getRelatedFiles() {
    switch (getDisplayType()) {
    case DisplayType::BILLBOARD:
        return getPathList();
    case DisplayType::MODEL:
        return {};
    case DisplayType::PARTICLE:
        break;
    }
    std::vector<std::string> list{path};
    std::string textures = PathText::folder(FileUtil::removeRelativePathElement(path)) + "/texture";
    for (std::string& file : Util::file.getFiles(textures, "*", SearchOption::TopDirectoryOnly))
        list.push_back(std::move(file));
    return list;
}

bool Character::containsMotions(const std::string&) {
    throw NotImplemented();
}

} // namespace Morva::Common::Resource
