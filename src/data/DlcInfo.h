#pragma once
// One downloaded-content folder found at start-up.
#include "data/Guid.h"

#include <optional>
#include <string>
#include <vector>

namespace Morva::Common {

struct DlcInfo {
    Guid guid;
    std::string path;
    std::string name;
    bool allowExport = true;
    std::optional<std::vector<Guid>> disallowExportGuidList;

    friend bool operator==(const DlcInfo&, const DlcInfo&) = default;
};

} // namespace Morva::Common
