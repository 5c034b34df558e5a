#pragma once
// The packaged models as the host holds them: each model file read once (through the game's file
// access) into a ModelAsset and kept for the run. A resource name is a store name without its
// extension ("res/character/3d/hero/hero"); the file is that name with ".fbx".
#include "platform/ModelImporter.h"

#include <memory>
#include <string>

namespace BrisalGfx {

class ModelResources {
public:
    static constexpr const char* MODEL_EXTENSION = ".fbx";
    // The model of that resource name; null when it is not packaged or cannot be read (logged).
    static std::shared_ptr<Morva::Platform::ModelAsset> find(const std::string& resource);
    // Forgets every model read (the run-state reset and the unused-asset sweep).
    static void clear();
};

} // namespace BrisalGfx
