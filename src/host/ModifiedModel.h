#pragma once
// A model as the field and the 2D drawing service hold it: the model data with its per-material
// settings, and a placed copy that draws with the map's shader. Model definition files (".def")
// are not read yet: every model has the defaults.
#include "data/resource/MapObject.h"
#include "data/rom/Map.h"
#include "host/adapter/Model.h"

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Morva::Engine {

class ModifiedModelData {
public:
    using MotionInfo = BrisalGfx::MotionInfo;
    static constexpr int MATERIAL_COUNT = 32;

    ModifiedModelData() = default;

    // Keeps the model data; the definition beside it is not read yet.
    void init(std::shared_ptr<BrisalGfx::ModelData> data, const std::string& fullPath);
    // Releases the static batch when there is one; the caller releases the model data.
    void Release();

    std::shared_ptr<BrisalGfx::ModelData> model;
    std::string fullPath;
    std::array<int, MATERIAL_COUNT> materialFlags{};
    std::vector<MotionInfo> motions;
    std::unique_ptr<BrisalGfx::StaticModelBatcher> batcher;
    std::map<int, std::string> shaders;
    std::map<int, bool> depthWrite;
    BrisalMath::Matrix4 previewMatrix;
};

class ModifiedModelInstance {
public:
    static constexpr const char* DEFAULT_SHADER = "map";

    // A copy of the data's model whose materials draw with the shader "map"; the definition's
    // motions (none yet) are added and the first is played.
    explicit ModifiedModelInstance(std::shared_ptr<ModifiedModelData> data);
    // Releases the copy, which lowers the model data's reference count.
    void Release();

    std::shared_ptr<ModifiedModelData> modifiedModel;
    std::unique_ptr<BrisalGfx::ModelInstance> inst;
};

// The placed instance of one map object.
class MapObjectInstance : public BrisalGfx::PlacedModelSource {
public:
    static constexpr int SCROLL_COUNT = 32;

    BrisalGfx::ModelInstance* placedModel() const override { return minst ? minst->inst.get() : nullptr; }
    // The placement (the map record's; not owned).
    Common::Rom::Map::MapObjectRef* info = nullptr;
    std::shared_ptr<ModifiedModelInstance> minst;
    // The object's resource (the catalog's); null when the placement names none.
    Common::Resource::MapObject* mo = nullptr;
    BrisalMath::Vector3 lastPosition;
    // Texture scroll offsets per material.
    std::array<float, SCROLL_COUNT> uscroll{};
    std::array<float, SCROLL_COUNT> vscroll{};
};

} // namespace Morva::Engine
