#pragma once
// A folder of face images, one per expression. The table of expressions is built from the
// folder's listing on first use.
#include "data/ResourceItem.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Morva::Common::Resource {

class Face : public ResourceItem {
public:
    enum class FaceType : std::uint8_t { FACE_NORMAL = 0, FACE_SMILE = 1, FACE_ANGER = 2, FACE_SORROW = 3 };

    // The image of that expression: the folder's file ending in "normal.png", "smile.png",
    // "anger.png" or "sorrow.png" (a missing one takes the normal image); a folder without a
    // normal image gives its first ".png" for all four (isSingle). Empty for an empty folder.
    const std::string& getFacePath(FaceType type);
    // The four expression paths.
    std::vector<std::string> getRelatedFiles() override;
    // Builds the table from the folder's listing.
    void createPathArray();

    // Made on first use.
    std::unique_ptr<std::array<std::string, 4>> filePathArray;
    bool isSingle = false;
};

} // namespace Morva::Common::Resource
