#pragma once
// Marks a GUID as deleted: the catalog hides it from lookups by GUID and lets a later source
// replace it only under EQUAL_TO_IGNOREITEM. Stored as the record header alone.
#include "data/RomItem.h"

#include <string>

namespace Morva::Common::Rom {

class IgnoreItem : public RomItem {
public:
    IgnoreItem() = default;
    explicit IgnoreItem(ForLoading tag) noexcept : RomItem(tag) {}
    explicit IgnoreItem(std::string name) { this->name = std::move(name); }
};

} // namespace Morva::Common::Rom
