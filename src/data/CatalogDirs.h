#pragma once
// The folders the database is read from. They belong to the catalog (Catalog derives from
// this), but file access needs the resource root before any catalog exists.
#include <optional>
#include <string>

namespace Morva::Common {

struct CatalogDirs {
    // The resource root every packaged path starts with; the boot sequence sets "assets/resources/".
    static constexpr const char* kDefaultResourceDir = ".\\";
    static std::string sResourceDir;
    // The common system resources; the boot sequence sets "assets/resources/samples/common/".
    static std::optional<std::string> sCommonResourceDir;
    // The folder that holds the downloaded-content folders.
    static std::string sDlcDir;
};

} // namespace Morva::Common
