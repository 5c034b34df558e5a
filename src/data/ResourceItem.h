#pragma once
// The base of the records that name a packaged file or folder. Reading one resolves its
// stored path and fails with FileNotFound when the file is not packaged, so the catalog
// leaves it out. Only what the catalog relies on is here so far.
#include "data/Guid.h"
#include "data/RomItem.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Morva::Common::Resource {

enum class ResourceSource : std::int32_t {
    RES_USER = 0,
    RES_SYSTEM = 1,
    RES_DLC = 2,
    RES_SYSTEM_CUSTOMIZED = 3
};

enum class ErrorType : std::int32_t {
    NONE = 0,
    INVALID_MAPCHIP = 1,
    PATH_NOT_FOUND = 2,
    INVALID_MODEL_FORMAT = 3,
    TEXTURE_NOT_FOUND = 4,
    INVALID_ICON = 5,
};

class ResourceItem : public Rom::RomItem {
public:
    using ResourceSource = Resource::ResourceSource;
    using ErrorType = Resource::ErrorType;
    static constexpr ResourceSource RES_USER = ResourceSource::RES_USER;
    static constexpr ResourceSource RES_SYSTEM = ResourceSource::RES_SYSTEM;
    static constexpr ResourceSource RES_DLC = ResourceSource::RES_DLC;
    static constexpr ResourceSource RES_SYSTEM_CUSTOMIZED = ResourceSource::RES_SYSTEM_CUSTOMIZED;

    // The source the catalog is reading at the moment.
    static inline ResourceSource sCurrentSourceMode = ResourceSource::RES_USER;
    // The downloaded content the catalog is reading.
    static inline Guid sCurrentSourceGuid;

    // The paths under which the catalog's look-up by path finds this record.
    virtual std::vector<std::string> getPathList() { return {path}; }
    virtual ErrorType verify() { return ErrorType::NONE; }
    bool isSystemResource() const {
        return source == ResourceSource::RES_SYSTEM || source == ResourceSource::RES_SYSTEM_CUSTOMIZED;
    }

    Guid dlcGuid;
    std::string relatedPath;
    // The resolved path under which the file system finds the file or folder.
    std::string path;
    ResourceSource source = ResourceSource::RES_USER;
};

} // namespace Morva::Common::Resource
