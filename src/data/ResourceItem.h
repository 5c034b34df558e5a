#pragma once
// The base of the records that name a packaged file or folder: a sound, an image, a model, a
// face set, a chip. Reading one resolves its stored path against the folder of its source (the
// game's resources, the common system resources or a downloaded content's folder) and fails
// with FileNotFound when the file is not packaged, so that the catalog sets the record aside.
//
// The stored path takes one of three forms: "dlc:" + the content's GUID + "|" + a path in that
// content; "sys:" + a path in the common resources; any other text, a path of the source the
// catalog is reading (sCurrentSourceMode). Paths are relative to their source's folder and
// normally begin with ".\"; a ".." never leads out of that folder.
#include "data/BinaryReader.h"
#include "data/BinaryWriter.h"
#include "data/Guid.h"
#include "data/PathText.h"
#include "data/RomItem.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace Morva::Common::Resource {

enum class ResourceSource : std::uint8_t {
    RES_USER = 0,   // the game's own resources
    RES_SYSTEM = 1, // the common system resources
    RES_DLC = 2,    // downloaded content
    // A system resource whose record the game changed.
    RES_SYSTEM_CUSTOMIZED = 3
};

// What verify answers; every kind answers NONE.
enum class ErrorType : std::int32_t {
    NONE = 0,
    INVALID_MAPCHIP = 1,
    PATH_NOT_FOUND = 2,
    INVALID_MODEL_FORMAT = 3,
    TEXTURE_NOT_FOUND = 4,
    INVALID_ICON = 5,
};

// The kinds of file a record may name.
enum class ResourceType : std::int32_t {
    RES_NONE = 0,
    RES_IMAGE = 1,
    RES_SOUND = 2,
    RES_MODEL = 3,
    RES_FOLDER_IMAGE = 4,
    RES_FOLDER_MODEL = 5,
    RES_ROM = 6,
    RES_FOLDER_FACE = 7
};

class ResourceItem : public Rom::RomItem {
public:
    using ResourceSource = Resource::ResourceSource;
    using ErrorType = Resource::ErrorType;
    static constexpr ResourceSource RES_USER = ResourceSource::RES_USER;
    static constexpr ResourceSource RES_SYSTEM = ResourceSource::RES_SYSTEM;
    static constexpr ResourceSource RES_DLC = ResourceSource::RES_DLC;
    static constexpr ResourceSource RES_SYSTEM_CUSTOMIZED = ResourceSource::RES_SYSTEM_CUSTOMIZED;

    static constexpr std::string_view DLC_PREFIX = "dlc:";
    static constexpr std::string_view DLC_SEPARATER = "|";
    static constexpr std::string_view SYS_PREFIX = "sys:";

    // The source the catalog is reading at the moment.
    static inline ResourceSource sCurrentSourceMode = ResourceSource::RES_USER;
    // The downloaded content the catalog is reading.
    static inline Guid sCurrentSourceGuid;

    // The header, then the stored path: the "dlc:" form for RES_DLC, the "sys:" form for
    // RES_SYSTEM_CUSTOMIZED, else the path relative to its source's folder (".\res\bgm\a.ogg"),
    // which reads back to the same file.
    void save(BinaryWriter& writer) override;
    // The header and the stored path, resolved through setPath. FileNotFound when the file
    // is not packaged, and when the path cannot be read (the data ends before it).
    void load(BinaryReader& reader) override;

    // Resolves p against the folder of the record's source (see the file comment) and sets
    // path to the packaged file or folder it names, or to the first file of that name below
    // its folder. A downloaded content that is not installed makes the record one of the
    // game's own. FileNotFound (logged) when nothing of that name is packaged; with
    // Util::file.skipUnexistedFiles only the name is checked.
    virtual void setPath(const std::string& p);
    // Every file that belongs to the resource.
    virtual std::vector<std::string> getRelatedFiles() { return {path}; }
    virtual ErrorType verify() { return ErrorType::NONE; }
    // The paths under which the catalog's look-up by path finds this record.
    virtual std::vector<std::string> getPathList() { return {path}; }

    bool isSystemResource() const {
        return source == ResourceSource::RES_SYSTEM || source == ResourceSource::RES_SYSTEM_CUSTOMIZED;
    }
    // A system resource becomes one the game changed.
    void setToModified() {
        if (source == ResourceSource::RES_SYSTEM) source = ResourceSource::RES_SYSTEM_CUSTOMIZED;
    }
    // The path text save writes.
    std::string storedPath() const;

    // The folder inside the resources where files of a kind go by default ("res\bgm" for Bgm;
    // "res\character\2D" or "...\3D" for a character by path's extension); empty for kinds
    // without one. The editor's choice; nothing in the game calls it.
    static std::string getDefaultResourceFolderName(const std::string& path, std::type_index kind);
    static std::string getDefaultResourceFolderName(const std::string& path, const ResourceItem& record) {
        return getDefaultResourceFolderName(path, std::type_index(typeid(record)));
    }

    // The downloaded content that holds the file; empty otherwise.
    Guid dlcGuid;
    // For system and downloaded resources: the path relative to their own folder, as stored.
    std::string relatedPath;
    // The resolved path under which the file system finds the file or folder.
    std::string path;
    ResourceSource source = ResourceSource::RES_USER;
};

} // namespace Morva::Common::Resource
