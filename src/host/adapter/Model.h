#pragma once
// Models of the game as host scene objects. A ModelData is one model file's hidden template
// (under the TEMPLATE root); a ModelInstance is a placed, visible copy of it whose animation a
// DynamicMotion drives; a StaticModelBatcher places the objects of static map objects.
//
// Placements mirror x against the game's own space and put the template's imported offset,
// rotation and scale (× SCALE_FOR_HOST) on top.
#include "host/HostUtil.h"
#include "host/adapter/BrisalMath.h"
#include "host/adapter/DrawInfo.h"
#include "host/adapter/Drawable.h"
#include "platform/Animation.h"
#include "platform/MeshRenderer.h"
#include "platform/SceneObject.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace BrisalGfx {

class ModelInstance;

// One motion of a model: the motion file's name (without "(Template)"), its frame range when it
// is cut from a longer clip, and whether it loops.
struct MotionInfo {
    std::string name;
    int start = 0;
    int end = 0;
    bool loop = false;
};

class ModelData {
public:
    static constexpr float SCALE_FOR_HOST = 100.0f;
    static inline const std::string MODELNAME_PREFIX_TEMPLATE = "(Template)";
    static inline const std::string MODELNAME_PREFIX_CLONED = "(Cloned)";

    // Always a model: one without a packaged file has an empty template (logged) and is not listed
    // in `models`.
    static std::shared_ptr<ModelData> load(const std::string& path);
    // Every model loaded from a file, in load order.
    static inline std::vector<std::shared_ptr<ModelData>> models;

    std::string path;
    int refcount = 0;
    Morva::Platform::SceneObject* obj = nullptr;

    // The template while it lives; null once it was destroyed (with its scene, or by Release).
    Morva::Platform::SceneObject* object() const;

    Morva::Platform::SceneObject* instantiate(Morva::Common::HostUtil::ParentType parent) const;
    void Release();

    Morva::Platform::MeshRenderer* getMesh(int idx) const;
    static Morva::Platform::MeshRenderer* getMesh(const ModelInstance& inst, int idx);
    std::vector<Morva::Platform::MeshRenderer*> getMesh(const std::string& mtlname) const;
    bool getMaterialIndexStrict(std::string mtlname, int strictLevel, int startIndex, int& count) const;
    int getMaterialIndex(const std::string& mtlname, int startIndex) const;
    int getMeshClusterMaterialIndex(int) const { return 0; }
    void setBlendType(const std::string&, int) {}
    BrisalMath::Vector3 getCenter() const { return {0, 1, 0}; }
    BrisalMath::Vector3 getSize() const { return {1, 1, 1}; }

    // Forgets the list (the run-state reset; the scenes own the objects).
    static void reset() { models.clear(); }

private:
    std::weak_ptr<const bool> objLife_;
};

class DynamicMotion : public Morva::Platform::Component {
public:
    static inline const std::string DEFAULT_CLIP_NAME = "Take 001";

    std::string lastMotionName;
    bool isLoop = false;

    // Plays the motion file's clip (looping or held on its last frame), or takes the pose of a
    // motion file without clip; false when there is no such file. The motion already running
    // continues.
    bool playMotion(const std::string& motionPath, bool loop);
    // Plays the model's own clip of that name (case ignored); nothing when it has none.
    void playClipMotion(const ModelInstance& inst, const std::string& name);
    void ChangeClip(std::shared_ptr<Morva::Platform::AnimationClip> clip);
    static void copyTransformValue(Morva::Platform::SceneObject& a, const Morva::Platform::SceneObject& b);
    // The animator that plays the clips, when the object has one with a controller.
    Morva::Platform::Animator* getController() const;
};

class ModelInstance : public Drawable {
public:
    explicit ModelInstance(std::shared_ptr<ModelData> model);
    // Its draw states point back at it.
    ModelInstance(const ModelInstance&) = delete;
    ModelInstance& operator=(const ModelInstance&) = delete;

    std::shared_ptr<ModelData> template_;
    Morva::Platform::SceneObject* instance = nullptr;
    DynamicMotion* dm = nullptr;
    std::map<std::string, MotionInfo> separatedMotions;
    // Draw state per mesh index, made on demand; they live as long as the instance.
    std::map<int, std::unique_ptr<DrawInfo>> drawInfos;
    std::vector<int> materialIndexes;

    // The draw state of mesh i, made on first asking (depth kLEQUAL, depth write on, owned by this
    // instance, indexCount = i); null for an index above 0 whose template mesh does not exist.
    DrawInfo* getDrawInfo(int i);
    // With the first draw state made blending kALPHA, tints every skinned mesh by that state's
    // colour times its alpha (the material colour "_BiasColor"); otherwise nothing.
    void draw(Render& render) override;

    void setL2W(const BrisalMath::Matrix4& m);
    void update(float elapsed);
    void playMotion(std::string name, float blendTime);
    void addMotion(std::string name, const ModelData& model, bool isLooped);
    void addMotion(const std::string& name, const ModelData& model, float start, float end, bool loop);
    void setAnimatorComponent();
    bool containsMotion(const std::string&) const { return true; }
    int getMeshMaterialIndex(int didx) const;
    const std::shared_ptr<ModelData>& getModel() const { return template_; }
    BrisalMath::Matrix4 getNodeMatrix(const std::string& name) const;
    void Release();

    // The placed copy while it lives.
    Morva::Platform::SceneObject* object() const;
    // The placed copy's mesh renderer number `index` (a draw state scrolls its texture through it).
    Morva::Platform::MeshRenderer* meshRendererAt(int index) override {
        return ModelData::getMesh(*this, index);
    }

    // Places `object` from m as a model copy of `model` is placed (also the static batches').
    static void place(Morva::Platform::SceneObject& object, const ModelData& model,
                      const BrisalMath::Matrix4& m);

private:
    std::weak_ptr<const bool> life_;
    bool released_ = false;
    std::optional<int> firstDrawInfo_;
};

// What a static batch places: the placed model of one map object.
class PlacedModelSource {
public:
    virtual ~PlacedModelSource();
    virtual ModelInstance* placedModel() const = 0;
};

class StaticModelBatcher {
public:
    StaticModelBatcher(std::shared_ptr<ModelData> model, int) : template_(std::move(model)) {}

    std::shared_ptr<ModelData> template_;
    static inline const PlacedModelSource* currentMapObject = nullptr;

    static void setNextDrawInstance(const PlacedModelSource* p) { currentMapObject = p; }
    void addInstance(const BrisalMath::Matrix4& m);
    // A new draw state (depth kLEQUAL, depth write on) on every call; the batch keeps none.
    std::unique_ptr<DrawInfo> getDrawInfo(int) const { return std::make_unique<DrawInfo>(); }
    bool isAvailable() const { return false; }
    void draw(class Render&) {}
    void clearInstances() {}
    void Release() {}
    void setMaxInstanceCount(int) {}

    // The placed object kept for a map object; null when there is none (or it is gone).
    static Morva::Platform::SceneObject* placedObjectOf(const PlacedModelSource* p);
    // Empties the table (the unused-asset sweep and the run-state reset).
    static void clearPlacedObjects();
    // Drops the entry of a map object that goes away.
    static void forget(const PlacedModelSource* p);
    static size_t placedObjectCount();
};

} // namespace BrisalGfx
