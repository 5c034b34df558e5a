#pragma once
// A model as the field and the 2D drawing service hold it: the model data with the settings of
// its definition file (".def" beside the model: motions, per-material blend, shader, depth write,
// texture scrolling and frame-by-frame texture animation, a preview transform), and a placed copy
// that draws with the map's shader and animates its materials on its own.
//
// Sections: the definition and the data; the placed copy; the placed map object.
//
// The definition is text read line by line: words are separated by single spaces (repeated
// spaces make no empty words), "anim", "mtl NAME" and "preview" start sections, and lines that
// mean nothing in their section are skipped. A number or boolean that does not parse skips its
// line; the first such line of a file is logged as a warning. Main thread only; nothing throws.
#include "data/resource/MapObject.h"
#include "data/rom/Map.h"
#include "host/adapter/Model.h"

#include <array>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Morva::Engine {

// ---- The definition and the data ----

class ModifiedModelData {
public:
    using MotionInfo = BrisalGfx::MotionInfo;
    // Materials with per-material animation settings; settings for higher indices are ignored.
    static constexpr int MAX_MATERIAL = 32;
    static constexpr int MATERIAL_COUNT = MAX_MATERIAL;
    // The section the parser is in.
    enum class DEFREADMODE { kNONE = 0, kANIM = 1, kMTL = 2, kPREVIEW = 3 };

    ModifiedModelData() = default;

    // Keeps the model data and reads the definition beside fullPath (its extension changed to
    // ".def") when the file access has it; without one the model has no motions or settings.
    void init(std::shared_ptr<BrisalGfx::ModelData> data, const std::string& fullPath);
    // The settings of a definition's text (as init reads a file). Material names are looked up
    // in `model`; without a model every name is material 0. `source` names the text in the log.
    void readDefinition(std::string_view text, const std::string& source);
    // Releases the static batch when there is one; the caller releases the model data.
    void Release();

    // The static batch of repeated map objects, made once; its draw states get the shaders and
    // depth writes of their materials. Stays null while the batch is not available.
    void createBacher();
    void setBacherMaxCount(int count);

    std::array<float, MAX_MATERIAL> uspeed{};
    std::array<float, MAX_MATERIAL> vspeed{};
    std::array<int, MAX_MATERIAL> stopanimU{};
    std::array<int, MAX_MATERIAL> stopanimV{};
    // Frames of the texture animation; 0: none.
    std::array<int, MAX_MATERIAL> stopanimFrames{};
    std::array<float, MAX_MATERIAL> stopanimInterval{};
    std::array<float, MAX_MATERIAL> stopanimTime{};
    std::vector<MotionInfo> motions;
    std::shared_ptr<BrisalGfx::ModelData> model;
    std::string fullPath;
    std::unique_ptr<BrisalGfx::StaticModelBatcher> batcher;
    // Shader name and depth write by material index: the first setting for an index wins.
    std::map<int, std::string> shader;
    std::map<int, bool> depthWrite;
    // Placed map objects using this model, counted by the map renderer.
    int userCount = 0;
    BrisalMath::Matrix4 previewMatrix;

private:
    void readMaterialLine(const std::vector<std::string_view>& words, int key, const std::string& name,
                          bool& malformed);
    void readPreviewLine(const std::vector<std::string_view>& words, bool& malformed);
};

// ---- The placed copy ----

class ModifiedModelInstance {
public:
    static constexpr const char* DEFAULT_SHADER = "map";
    static constexpr int MAX_MATERIAL = ModifiedModelData::MAX_MATERIAL;

    // A copy of the data's model whose draw states get the shader "map" (or their material's
    // shader from the definition) and the definition's depth writes; the definition's motions are
    // added and the first is played.
    explicit ModifiedModelInstance(std::shared_ptr<ModifiedModelData> data);
    // Releases the copy, which lowers the model data's reference count.
    void Release();

    // One frame of material animation (the frame's elapsed time from the frame step): stepped
    // texture animation or scrolling per material, then the offsets and the map's fog on every
    // draw state.
    void update();
    // The same elapsed time given (tests and callers with their own clock).
    void update(float elapsed);
    // Writes the current texture offsets to every draw state again, advancing nothing.
    void reapplyMtlScrollState();
    // Sets the shader of that name on every draw state.
    void resetShader(const std::string& name);

    // Puts the map's fog on a draw state; set by the map drawing while one exists.
    static inline void (*sFogParam)(BrisalGfx::DrawInfo&) = nullptr;

    std::shared_ptr<ModifiedModelData> modifiedModel;
    std::unique_ptr<BrisalGfx::ModelInstance> inst;
    std::array<float, MAX_MATERIAL> uscroll{};
    std::array<float, MAX_MATERIAL> vscroll{};
    std::array<float, MAX_MATERIAL> stopanimTime{};

private:
    // Calls f(draw state, material index) for every draw state of the copy.
    template <class F> void forEachDrawState(F&& f);
    void applyOffsets(bool withFog);
};

// ---- The placed map object ----

class MapObjectInstance : public BrisalGfx::PlacedModelSource {
public:
    static constexpr int SCROLL_COUNT = 32;

    BrisalGfx::ModelInstance* placedModel() const override { return minst ? minst->inst.get() : nullptr; }
    // The placement (the map record's; not owned).
    Common::Rom::Map::MapObjectRef* info = nullptr;
    std::shared_ptr<ModifiedModelInstance> minst;
    // Shown where the model did not load.
    std::unique_ptr<BrisalGfx::BoxFillPrimitive> mTentativeBox;
    // The object's resource (the catalog's); null when the placement names none.
    Common::Resource::MapObject* mo = nullptr;
    BrisalMath::Vector3 lastPosition;
    // Texture scroll offsets per material.
    std::array<float, SCROLL_COUNT> uscroll{};
    std::array<float, SCROLL_COUNT> vscroll{};
};

} // namespace Morva::Engine
