#pragma once
// An item's model: the path alone; its model definition file lies beside it.
#include "data/ResourceItem.h"

namespace Morva::Common::Resource {

class Item : public ResourceItem {
public:
    // The model and its definition file (the model's path with the extension "def").
    std::vector<std::string> getRelatedFiles() override {
        return {path, PathText::changeExtension(path, "def")};
    }
};

} // namespace Morva::Common::Resource
