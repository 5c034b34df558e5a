/*
 * Reads and writes a resource record's path and ties it to an actual file. load turns a prefix in
 * the stored text into a source and a DLC GUID, then setPath joins the rest to that source's root
 * folder and looks the file up; storedPath goes the other way for save. The roots, the current
 * source and the file index are shared static state, so they must be set up before records are
 * loaded. A record whose file cannot be found ends in FileNotFound.
 */
#include "data/ResourceItem.h"

#include "data/Catalog.h"
#include "data/Exceptions.h"
#include "data/FileUtil.h"
#include "data/Util.h"
#include "platform/Log.h"

#include <algorithm>
#include <stdexcept>

namespace Morva::Common::Resource {

using Platform::Log;

namespace {

constexpr std::string_view kRelativeStart = ".\\";

// A folder in normalised form without a trailing separator; "" for the store's top.
std::string normalisedFolder(std::string_view folder) {
    return std::string(PathText::trimTrailingSeparators(FileUtil::removeRelativePathElement(folder)));
}

// The "/" after the folder must be there, so "res/icon" matches "RES/Icon/a.png" but neither
// "res/icons/a.png" nor "res/icon" itself. The size test also keeps the index in range.
bool startsWithFolder(std::string_view path, const std::string& folder) {
    if (folder.empty()) return true;
    return path.size() > folder.size() && path[folder.size()] == '/' &&
           FileUtil::toLower(path.substr(0, folder.size())) == FileUtil::toLower(folder);
}

// rel (normalised on its own, so that no ".." reaches above it) inside folder; a path that
// already names the folder keeps it once.
std::string inside(std::string_view folder, const std::string& rel) {
    // With folder "game", "res/a.png" becomes "game/res/a.png", while "game/res/a.png" is returned
    // as it is.
    std::string f = normalisedFolder(folder);
    if (f.empty() || startsWithFolder(rel, f)) return rel;
    return f + "/" + rel;
}

// The path relative to folder, in the stored form ".\a\b.png".
std::string relativeForm(const std::string& path, std::string_view folder) {
    // An empty path stays empty instead of turning into a bare ".\".
    if (path.empty()) return {};
    std::string p = FileUtil::removeRelativePathElement(path);
    std::string f = normalisedFolder(folder);
    // The extra 1 takes the "/" after the folder too: "game/res/a.png" in "game" leaves
    // "res/a.png", stored as ".\res\a.png".
    if (!f.empty() && startsWithFolder(p, f)) p.erase(0, f.size() + 1);
    std::replace(p.begin(), p.end(), '/', '\\');
    return std::string(kRelativeStart) + p;
}

} // namespace

std::string ResourceItem::getDefaultResourceFolderName(const std::string& path, std::type_index kind) {
    std::int16_t signature = 0;
    try {
        signature = Catalog::getSignatureFromType(kind);
    } catch (const std::out_of_range&) {
        // A type without a signature gets no default folder, the same answer as a signature the
        // switch does not list.
        return {};
    }
    switch (signature) {
    case Catalog::SIGNATURE_BGM:
        return "res\\bgm";
    case Catalog::SIGNATURE_SE:
        return "res\\se";
    case Catalog::SIGNATURE_CHARACTER:
        // The extension decides, in any letter case: "hero.Png" goes to 2D, and everything else, a
        // path without an extension included, goes to 3D.
        return PathText::upperAscii(PathText::extension(path)) == ".PNG" ? "res\\character\\2D"
                                                                         : "res\\character\\3D";
    case Catalog::SIGNATURE_ICON:
        return "res\\icon";
    case Catalog::SIGNATURE_MONSTER_IMG:
        return "res\\monster";
    case Catalog::SIGNATURE_SPRITE:
        return "res\\image";
    case Catalog::SIGNATURE_WINDOW:
        return "res\\window";
    case Catalog::SIGNATURE_EFFECT_SOURCE:
        return "res\\effect";
    case Catalog::SIGNATURE_BUILDING:
    case Catalog::SIGNATURE_MAPITEM:
        return "res\\mapobject";
    case Catalog::SIGNATURE_FACE:
        return "res\\face";
    case Catalog::SIGNATURE_BGS:
        return "res\\bgs";
    case Catalog::SIGNATURE_BATTLE_BG:
        return "res\\battle_bg";
    case Catalog::SIGNATURE_MAPCHIP:
        return "res\\map";
    case Catalog::SIGNATURE_ITEM_MODEL:
        return "res\\item";
    case Catalog::SIGNATURE_MAP_BG:
        return "res\\map_bg";
    default:
        return {};
    }
}

void ResourceItem::load(BinaryReader& reader) {
    // This is the source for a path without a prefix; the prefixes below override it.
    source = sCurrentSourceMode;
    std::string s;
    // A record whose path cannot be read names no file: it is set aside like a missing one
    // rather than kept without a path.
    try {
        // The base fields come before the path, in the order save writes them.
        RomItem::load(reader);
        s = reader.ReadString();
    } catch (const EndOfData&) {
        throw FileNotFound("the record ends before its path");
    } catch (const FormatError& e) {
        throw FileNotFound(std::string("its path cannot be read: ") + e.what());
    }
    // The stored form is the prefix, the GUID text, a separator and then the path.
    if (s.starts_with(DLC_PREFIX)) {
        source = ResourceSource::RES_DLC;
        std::string_view rest = std::string_view(s).substr(DLC_PREFIX.size());
        constexpr std::size_t guidText = Catalog::GUID_STR_SIZE;
        // A GUID that does not parse leaves the content unknown: the record falls back to the
        // game's own resources.
        dlcGuid = Guid::Parse(rest.substr(0, std::min(rest.size(), guidText))).value_or(Guid{});
        // The length test keeps substr from throwing on a record cut short after its GUID; such a
        // record goes on with an empty path.
        s = rest.size() > guidText + DLC_SEPARATER.size()
                ? std::string(rest.substr(guidText + DLC_SEPARATER.size()))
                : std::string();
    } else if (s.starts_with(SYS_PREFIX)) {
        source = ResourceSource::RES_SYSTEM_CUSTOMIZED;
        s.erase(0, SYS_PREFIX.size());
    }
    // source and dlcGuid must be settled by now, since setPath picks the root folder from them.
    setPath(s);
}

void ResourceItem::save(BinaryWriter& writer) {
    RomItem::save(writer);
    writer.WriteString(storedPath());
}

// DLC and customised system resources write back the relative path kept by setPath, behind their
// prefix. The other two have no prefix and work the text out from the resolved path, so on loading
// they take their source from the current source mode.
std::string ResourceItem::storedPath() const {
    switch (source) {
    case ResourceSource::RES_DLC:
        return std::string(DLC_PREFIX) + dlcGuid.ToString() + std::string(DLC_SEPARATER) + relatedPath;
    case ResourceSource::RES_SYSTEM_CUSTOMIZED:
        return std::string(SYS_PREFIX) + relatedPath;
    case ResourceSource::RES_SYSTEM:
        // Must be the same root that setPath uses for this source, or the stored text would not
        // lead back to the same file.
        return relativeForm(path, Catalog::sCommonResourceDir.value_or(Catalog::sResourceDir));
    case ResourceSource::RES_USER:
        break;
    }
    return relativeForm(path, Catalog::sResourceDir);
}

// Resolves the path in steps: complete it, join it to the source's root, then look for the file.
// path is assigned only on success, so a throw leaves its old value, though source, dlcGuid and
// relatedPath may already have changed.
void ResourceItem::setPath(const std::string& given) {
    std::string p = given;
    if (!p.starts_with(kRelativeStart)) {
        p = std::string(kRelativeStart) + p;
        Log::info("resource path completed to " + p);
    }
    const std::string rel = FileUtil::removeRelativePathElement(p);

    std::string full;
    switch (source) {
    case ResourceSource::RES_SYSTEM:
    case ResourceSource::RES_SYSTEM_CUSTOMIZED:
        relatedPath = p;
        full = inside(Catalog::sCommonResourceDir.value_or(Catalog::sResourceDir), rel);
        break;
    case ResourceSource::RES_DLC:
        // An empty GUID takes that of the source being loaded, so this content is tried before the
        // fallback below.
        if (dlcGuid.isEmpty()) dlcGuid = sCurrentSourceGuid;
        relatedPath = p;
        if (const DlcInfo* dlc = Catalog::sDlcDictionary.find(dlcGuid)) {
            full = inside(dlc->path, rel);
        } else {
            // With unknown DLC the record becomes a user resource, and storedPath then writes it
            // without the DLC prefix.
            source = ResourceSource::RES_USER;
            dlcGuid = Guid{};
            full = inside(Catalog::sResourceDir, rel);
        }
        break;
    case ResourceSource::RES_USER:
        full = inside(Catalog::sResourceDir, rel);
        break;
    }

    FileUtil& files = Util::file;
    const std::string fileName = FileUtil::toLower(files.getFileName(full));
    // Only the lower-cased file name is checked here, whatever its folder; the steps below deal
    // with the full path.
    if (!files.isContainsFileName(fileName)) throw FileNotFound(p + " is not found.");
    // In this mode a known file name is enough, and the path keeps its letter case.
    if (files.skipUnexistedFiles) {
        path = full;
        return;
    }
    const std::string packaged = FileUtil::toLower(full);
    // A folder is accepted as well as a file.
    if (files.exists(packaged) || files.dirExists(packaged)) {
        path = packaged;
        return;
    }
    const std::string dir = files.getDirName(full);
    // The last attempt looks for the name from the path's own folder and takes the path as the
    // search returns it.
    if (auto found = Util::searchFile(dir, fileName)) {
        path = *found;
        return;
    }
    Log::warning(Catalog::getTypeFullName(RomType(typeid(*this))) + " / " + p + " is not found.");
    Log::warning("Dir : " + dir + " / FileName : " + fileName);
    throw FileNotFound(p + " is not found.");
}

} // namespace Morva::Common::Resource
