/*
 * Hangs created objects under five recorded roots and exchanges the pre-built scene behind each
 * half of the game. Initialize fills parents, and later lookups of a root go through parent, which
 * answers null for one that is gone. currentScene picks both the root for new objects and the slot
 * of sSceneBuildIndexList that an exchange works on, so changeScene comes before an exchange for
 * the other half. An exchange is polled: unloadSceneAsync, isUnloadScene until true,
 * loadSceneAsync, isLoadScene until true. The scene manager's notices switch static parts and the
 * camera root along the way.
 */
#include "host/HostUtil.h"

#include "data/GameSettings.h"
#include "data/rom/Map.h"
#include "host/HostResolution.h"
#include "host/ObjectInfo.h"
#include "platform/Log.h"

#include <algorithm>
#include <cmath>

namespace Morva::Common {

using Platform::Log;
using Platform::Quat;
using Platform::Scene;
using Platform::SceneManager;
using Platform::SceneObject;
using Platform::Vec3;

HostUtil::SceneType HostUtil::currentScene = HostUtil::MAP;
std::array<HostUtil::Root, 5> HostUtil::parents{};
// One build index per SceneType, -1 for none. Both slots may hold the same index when the two
// halves share a map scene, which unloadSceneAsync has to respect.
std::array<int, HostUtil::COUNT> HostUtil::sSceneBuildIndexList{-1, -1};
std::shared_ptr<Platform::SceneLoadOperation> HostUtil::sSceneAsyncOperation;
std::vector<SceneObject*> HostUtil::result;
std::vector<std::pair<int, std::function<void()>>> HostUtil::sRefinds;
int HostUtil::sNextRefindId = 1;

namespace {

bool divided() {
    return Rom::GameSettings::IsDivideMapScene;
}

constexpr int index(HostUtil::ParentType type) {
    return static_cast<int>(type);
}

} // namespace

bool HostUtil::IsDivideMapScene() {
    return divided();
}

// ---- Roots and objects ----

void HostUtil::Initialize() {
    SceneManager& scenes = SceneManager::main();
    if (!scenes.find(ROOT_NAMES[0], true)) return;
    for (std::size_t i = 0; i < parents.size(); ++i) {
        SceneObject* found = scenes.find(ROOT_NAMES[i], true);
        parents[i] = found ? Root{found, found->lifeToken()} : Root{};
    }
    if (!divided()) return;
    // Renaming has to follow the lookup above, which searches by the original names; the recorded
    // pointers are unaffected by it.
    if (SceneObject* map = parent(ParentType::ROOT)) map->setName(std::string(DYNAMIC_MAP_ROOT_NAME));
    if (SceneObject* battle = parent(ParentType::OBJECT))
        battle->setName(std::string(DYNAMIC_BATTLE_ROOT_NAME));
    scenes.onActiveSceneChanged(&HostUtil::OnActiveSceneChanged);
    scenes.onSceneLoaded(&HostUtil::OnSceneLoaded);
    scenes.onSceneUnloaded(&HostUtil::OnSceneUnloaded);
}

SceneObject* HostUtil::parent(ParentType type) {
    const int i = index(type);
    if (i < 0 || i >= static_cast<int>(parents.size())) return nullptr;
    const Root& root = parents[static_cast<std::size_t>(i)];
    // A root released with its scene would leave a dangling pointer; its life token tells.
    auto alive = root.alive.lock();
    // lock fails once the token itself is destroyed, and a token still held elsewhere can read
    // false; either way the stored pointer must not be used.
    if (!root.object || !alive || !*alive) return nullptr;
    return root.object;
}

// The position OBJECT stands for the battle root here, while rootFor reads OBJECT as whichever
// half is current.
SceneObject* HostUtil::currentRoot() {
    return parent(currentScene == MAP ? ParentType::ROOT : ParentType::OBJECT);
}

SceneObject* HostUtil::createObject(ParentType parentType, std::string name) {
    SceneObject* object = SceneManager::main().createObject(std::move(name));
    setParent(parentType, object);
    return object;
}

SceneObject* HostUtil::rootFor(ParentType parentType) {
    switch (parentType) {
    case ParentType::TEMPLATE:
        return parent(ParentType::TEMPLATE);
    case ParentType::SOUND:
        return parent(ParentType::SOUND);
    case ParentType::OBJECT:
        return currentRoot();
    default:
        return nullptr;
    }
}

void HostUtil::setParent(ParentType parentType, SceneObject* object) {
    if (!object) return;
    if (SceneObject* root = rootFor(parentType)) object->setParent(root, true);
}

const std::vector<SceneObject*>& HostUtil::getChildren(SceneObject* object, bool includeInactive) {
    result.clear();
    if (object) result = object->descendants(includeInactive);
    return result;
}

SceneObject* HostUtil::findChild(SceneObject* object, std::string_view name) {
    return object ? object->findInHierarchy(name, true) : nullptr;
}

// Searches scene by scene, a root before its descendants, and consumes the first match by removing
// its ObjectInfo. Asking twice for the same path therefore yields two different objects, or null
// once the marked ones run out.
SceneObject* HostUtil::takeMarked(const std::function<bool(const Engine::ObjectInfo&)>& matches) {
    auto check = [&](SceneObject* o) -> bool {
        if (!o->activeInHierarchy()) return false;
        auto* info = o->getComponent<Engine::ObjectInfo>();
        if (!info || !matches(*info)) return false;
        o->removeComponent(info);
        return true;
    };
    for (Scene* scene : SceneManager::main().loadedScenes())
        for (SceneObject* root : scene->rootObjects()) {
            if (check(root)) return root;
            for (SceneObject* o : root->descendants(false))
                if (check(o)) return o;
        }
    return nullptr;
}

SceneObject* HostUtil::findPlacedModelObject(std::string_view path) {
    return takeMarked([path](const Engine::ObjectInfo& info) {
        return info.objectType == Engine::ObjectInfo::ObjectType::Model && info.modelPath == path;
    });
}

SceneObject* HostUtil::findTerrainObject(int clusterNo) {
    return takeMarked([clusterNo](const Engine::ObjectInfo& info) {
        return info.objectType == Engine::ObjectInfo::ObjectType::Terrain &&
               info.terrainClusterNo == clusterNo;
    });
}

// ---- Scene type and map scenes ----

void HostUtil::changeScene(SceneType scene, bool isPrepare) {
    if (scene == currentScene || scene < MAP || scene >= COUNT) return;
    Engine::HostResolution::Up();
    currentScene = scene;
    if (SceneObject* map = parent(ParentType::ROOT)) map->setActive(scene == MAP);
    if (SceneObject* battle = parent(ParentType::OBJECT)) battle->setActive(scene == BATTLE);
    if (!divided()) return;
    // With isPrepare the active scene and static parts stay as they are, leaving room to exchange
    // the new half's scene first; isLoadScene then makes that scene active itself.
    if (!isPrepare) {
        // An index of -1 means the active scene at the time of the call, so this hides the old
        // scene and the later call shows the new one. If no recorded scene is found, both calls
        // reach the same scene and it ends up shown.
        setSceneActive(false, -1);
        SceneManager& scenes = SceneManager::main();
        if (Scene* recorded = scenes.sceneByBuildIndex(sSceneBuildIndexList[scene]))
            scenes.setActiveScene(recorded);
        setSceneActive(true, -1);
    }
    refind();
}

int HostUtil::getCurrentScene() {
    return sSceneBuildIndexList[currentScene];
}

int HostUtil::getEntryScene() {
    SceneManager& scenes = SceneManager::main();
    if (Scene* entry = scenes.sceneByName(ENTRY_SCENE_NAME)) return entry->buildIndex();
    return scenes.buildIndexOf(ENTRY_SCENE_NAME);
}

std::string HostUtil::mapScenePath(std::string_view name) {
    return std::string(MAP_SCENE_FOLDER) + std::string(name) + std::string(SceneManager::kSceneExtension);
}

void HostUtil::unloadSceneAsync() {
    const int i = getCurrentScene();
    if (i == -1) return;
    SceneManager& scenes = SceneManager::main();
    // The root goes home first, or it would be unloaded with the map scene.
    moveRootInto(currentRoot(), scenes.sceneByName(ENTRY_SCENE_NAME));
    // When both halves use one scene it must stay loaded for the other, so just this slot is
    // cleared: {4, 4} during MAP becomes {-1, 4}.
    const int other = sSceneBuildIndexList[currentScene == MAP ? BATTLE : MAP];
    if (other == i) {
        sSceneBuildIndexList[currentScene] = -1;
        return;
    }
    // The slot keeps its index here, since isUnloadScene needs it to see when the scene has gone.
    if (Scene* scene = scenes.sceneByBuildIndex(i)) scenes.unloadScene(scene);
}

bool HostUtil::isUnloadScene() {
    const int i = getCurrentScene();
    if (i == -1) return true;
    if (SceneManager::main().sceneByBuildIndex(i)) return false;
    sSceneBuildIndexList[currentScene] = -1;
    return true;
}

void HostUtil::loadSceneAsync(const Rom::Map& map) {
    const std::string name = map.mapSceneName.empty() ? map.guId.ToString() : map.mapSceneName;
    const std::string path = mapScenePath(name);
    SceneManager& scenes = SceneManager::main();
    if (Scene* loaded = scenes.sceneByPath(path)) {
        sSceneBuildIndexList[currentScene] = loaded->buildIndex();
        return;
    }
    const int buildIndex = scenes.buildIndexOf(path);
    if (buildIndex < 0) {
        Log::error("HostUtil: the map \"" + map.name + "\" names the scene \"" + path +
                   "\", which this game does not have; the map is drawn from its own cells");
        sSceneBuildIndexList[currentScene] = -1;
        sSceneAsyncOperation.reset();
        return;
    }
    // Additive loading keeps the scenes already loaded in place. Activation is held back so that
    // the new scene comes in when isLoadScene polls, not at some moment in between.
    sSceneAsyncOperation = scenes.loadSceneAsync(buildIndex, Platform::LoadSceneMode::Additive);
    if (sSceneAsyncOperation) sSceneAsyncOperation->setAllowSceneActivation(false);
    // Recorded before the load has finished, so a set slot does not prove that the scene is
    // loaded; isLoadScene waits on this index.
    sSceneBuildIndexList[currentScene] = buildIndex;
}

// Does more than answer: for a loaded scene each call activates it, moves the root and runs the
// refind callbacks again, so polling should stop at the first true.
bool HostUtil::isLoadScene() {
    const int i = getCurrentScene();
    // Nothing recorded (the map's scene is missing): nothing to wait for.
    if (i == -1) return true;
    SceneManager& scenes = SceneManager::main();
    if (sSceneAsyncOperation) {
        // A load with its activation held back stops at 0.9.
        if (sSceneAsyncOperation->progress() < 0.9f) return false;
        sSceneAsyncOperation->setAllowSceneActivation(true);
    }
    Scene* scene = scenes.sceneByBuildIndex(i);
    if (!scene) {
        const bool ended = !sSceneAsyncOperation || sSceneAsyncOperation->isDone();
        if (!ended) return false;
        Log::error("HostUtil: the map scene with build index " + std::to_string(i) +
                   " did not load; the map is drawn from its own cells");
        sSceneBuildIndexList[currentScene] = -1;
        sSceneAsyncOperation.reset();
        return true;
    }
    scenes.setActiveScene(scene);
    // The root follows the map into its scene, the reverse of the step in unloadSceneAsync. The
    // callbacks come last so that they find the root in its final place.
    moveRootInto(currentRoot(), scene);
    refind();
    return true;
}

void HostUtil::moveRootInto(SceneObject* root, Scene* scene) {
    if (!root) return;
    if (!scene || !scene->isLoaded()) {
        Log::error("HostUtil: cannot move \"" + root->name() + "\" into a scene that is not loaded");
        return;
    }
    SceneManager::main().moveToScene(root, scene);
}

void HostUtil::moveParent(int buildIndex) {
    moveRootInto(currentRoot(), SceneManager::main().sceneByBuildIndex(buildIndex));
}

void HostUtil::moveParent(int buildIndex, ParentType type) {
    moveRootInto(parent(type), SceneManager::main().sceneByBuildIndex(buildIndex));
}

std::vector<SceneObject*> HostUtil::getStaticRoots(Scene* scene) {
    std::vector<SceneObject*> roots;
    if (!scene) return roots;
    for (SceneObject* r : scene->rootObjects())
        if (r->name() == STATIC_ROOT_NAME) roots.push_back(r);
    return roots;
}

void HostUtil::setStaticPartActive(Scene* scene, bool active) {
    for (SceneObject* r : getStaticRoots(scene))
        r->setActive(active);
}

void HostUtil::setSceneActive(bool active, int buildIndex) {
    SceneManager& scenes = SceneManager::main();
    setStaticPartActive(buildIndex < 0 ? scenes.activeScene() : scenes.sceneByBuildIndex(buildIndex), active);
}

bool HostUtil::isSceneActive(int buildIndex) {
    SceneManager& scenes = SceneManager::main();
    Scene* scene = buildIndex < 0 ? scenes.activeScene() : scenes.sceneByBuildIndex(buildIndex);
    if (!scene) return false;
    const auto roots = getStaticRoots(scene);
    return !roots.empty() && roots.front()->activeSelf();
}

int HostUtil::addRefind(std::function<void()> callback) {
    sRefinds.emplace_back(sNextRefindId, std::move(callback));
    // Ids are not reused until reset, which starts over at 1; an id kept across a reset could
    // remove someone else's callback.
    return sNextRefindId++;
}

void HostUtil::removeRefind(int id) {
    std::erase_if(sRefinds, [id](const auto& r) { return r.first == id; });
}

void HostUtil::refind() {
    // A copy: a callback may register or remove callbacks.
    const auto calls = sRefinds;
    // A callback removed during this pass still runs if it was in the copy, so what it captures
    // must live until the pass ends; one added now waits for the next pass.
    for (const auto& r : calls)
        if (r.second) r.second();
}

// ---- Notice handlers ----

bool HostUtil::isRecordedMapScene(int buildIndex) {
    // The test for a negative index is needed because empty slots hold -1 and would match a scene
    // whose index is -1.
    return buildIndex >= 0 && std::find(sSceneBuildIndexList.begin(), sSceneBuildIndexList.end(),
                                        buildIndex) != sSceneBuildIndexList.end();
}

void HostUtil::setCameraRootActive(bool active) {
    if (SceneObject* camera = parent(ParentType::CAMERA)) camera->setActive(active);
}

void HostUtil::OnActiveSceneChanged(Scene* previous, Scene* next) {
    if (!next) return;
    if (isRecordedMapScene(next->buildIndex())) {
        // The map scene brings its own camera.
        setCameraRootActive(false);
        // A null previous has no static roots, so nothing happens for it. Hiding comes first, so a
        // scene passed as both arguments ends up shown.
        setStaticPartActive(previous, false);
        setStaticPartActive(next, true);
    } else if (next->name() == ENTRY_SCENE_NAME) {
        setCameraRootActive(true);
    }
}

void HostUtil::OnSceneLoaded(Scene* scene, Platform::LoadSceneMode) {
    // A scene loaded beside the current one must not show over it, so its static part waits hidden
    // until the scene becomes active.
    setStaticPartActive(scene, false);
}

void HostUtil::OnSceneUnloaded(Scene*) {
    // Empty slots are skipped because isSceneActive would read -1 as the active scene. While a
    // recorded map scene is still shown, the camera root is left as it is.
    for (int i : sSceneBuildIndexList)
        if (i >= 0 && isSceneActive(i)) return;
    setCameraRootActive(true);
}

// ---- Conversions ----

Vec3 HostUtil::ExtractScale(const BrisalMath::Matrix4& m) {
    // Row r starts at element 4 * r: a first row of (0, 3, 4, 0) gives 5. Lengths are not
    // negative, so a mirrored matrix loses its mirroring here.
    auto row = [&m](int r) {
        const float* f = &m.m[static_cast<std::size_t>(4 * r)];
        return std::sqrt(f[0] * f[0] + f[1] * f[1] + f[2] * f[2] + f[3] * f[3]);
    };
    return {row(0), row(1), row(2)};
}

Quat HostUtil::ExtractRotation(const BrisalMath::Matrix4& m) {
    Vec3 forward{m.m[8], m.m[9], m.m[10]};
    Vec3 up{m.m[4], m.m[5], m.m[6]};
    if (forward == Vec3::zero()) forward = Vec3::forward();
    if (up == Vec3::zero()) up = Vec3::up();
    return Quat::lookRotation(forward, up);
}

Vec3 HostUtil::ExtractPosition(const BrisalMath::Matrix4& m) {
    // Elements 12 to 14 hold the translation: (2, 3, 5) becomes (-2, -3, 5).
    return {-m.m[12], -m.m[13], m.m[14]};
}

void HostUtil::calcTransformFromMatrix(SceneObject& object, const BrisalMath::Matrix4& m) {
    // Scale is relative to the parent while rotation and position are world values, so a scaled
    // parent changes the size that results.
    object.setLocalScale(ExtractScale(m));
    object.setRotation(ExtractRotation(m));
    object.setPosition(ExtractPosition(m));
}

// ---- Run state ----

void HostUtil::reset() {
    currentScene = MAP;
    parents = {};
    sSceneBuildIndexList = {-1, -1};
    sSceneAsyncOperation.reset();
    result = {};
    sRefinds.clear();
    sNextRefindId = 1;
}

} // namespace Morva::Common
