#pragma once
// The one record that configures the game. Only what the catalog reads is here so far.
#include "data/Guid.h"
#include "data/RomItem.h"

#include <vector>

namespace Morva::Common::Rom {

class GameSettings : public RomItem {
public:
    // Whether the content may be exported (read from a downloaded-content folder's settings).
    bool allowExport = false;
    // Resources excluded from export.
    std::vector<Guid> notAllowExportResources;
    // The downloaded-content packs the game uses.
    std::vector<Guid> dlcList;
};

} // namespace Morva::Common::Rom
