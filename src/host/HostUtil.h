#pragma once
// The bridge between the game and the host scene graph: the five root objects everything the
// adapter layer creates hangs under, the switch between the map and battle halves of the scene,
// the exchange of the pre-built scene of each map (only when maps come from pre-built scenes),
// the search for objects such a scene placed in advance, and the conversion of the adapter's
// matrices, vectors and colours into host transforms, vectors and colours.
//
// Sections: roots and objects; scene type and map scenes; notice handlers; conversions; run state.
//
// Process-wide, main thread only. Nothing here throws: a missing root, scene or object gives
// nothing (a null result or no effect), logged where it points at broken game resources.
#include "host/adapter/BrisalMath.h"
#include "platform/DrawTypes.h"
#include "platform/HostMath.h"
#include "platform/SceneManager.h"

#include <array>
#include <concepts>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace Morva::Engine {
class ObjectInfo;
}

namespace Morva::Common {

namespace Rom {
class Map;
}

class HostUtil {
public:
    enum SceneType { MAP = 0, BATTLE = 1, COUNT = 2 };
    enum class ParentType { ROOT = 0, OBJECT = 1, SOUND = 2, TEMPLATE = 3, CAMERA = 4, COUNT = 5 };

    // Names of the roots in the scene "Entry", in the order of ParentType's positions.
    static constexpr std::array<std::string_view, 5> ROOT_NAMES = {"MapScene", "BattleScene", "Sound",
                                                                   "Template", "Main Camera"};
    static constexpr std::string_view ENTRY_SCENE_NAME = "Entry";
    // The map and battle roots are renamed so that a pre-built map scene may use the old names.
    static constexpr std::string_view DYNAMIC_MAP_ROOT_NAME = "lumo_dynamic_map";
    static constexpr std::string_view DYNAMIC_BATTLE_ROOT_NAME = "lumo_dynamic_battle";
    // The root objects of a map scene that make up its static part.
    static constexpr std::string_view STATIC_ROOT_NAME = "lumo_static";
    static constexpr std::string_view MAP_SCENE_FOLDER = "Assets/map/";

    // ---- Roots and objects ----

    // Records the roots of the loaded scenes; does nothing when there is no "MapScene" object. When
    // maps come from pre-built scenes it also renames the map and battle roots and registers the
    // notice handlers with the main scene manager.
    static void Initialize();
    // A new empty object in the active scene, placed by setParent.
    static Platform::SceneObject* createObject(ParentType parent, std::string name);
    // TEMPLATE and SOUND go under their roots, OBJECT under the root of the current scene type;
    // ROOT, CAMERA and any placement whose root is missing leave the object where it is.
    static void setParent(ParentType parent, Platform::SceneObject* object);
    // The root that setParent puts an object of that placement under; null where it leaves it.
    static Platform::SceneObject* rootFor(ParentType parent);
    // Every descendant of the object, depth-first (inactive ones and what lies below them only
    // when asked). The list is shared: the next call overwrites it. Empty for a null object.
    static const std::vector<Platform::SceneObject*>& getChildren(Platform::SceneObject* object,
                                                                  bool includeInactive);
    // The first object named `name`, depth-first from the object itself, inactive ones included.
    static Platform::SceneObject* findChild(Platform::SceneObject* object, std::string_view name);
    // The first active object of the loaded scenes marked as a placed model of that path, or a
    // placed terrain cluster of that number. The marker is removed, so each object is handed out
    // once. Null when there is none.
    static Platform::SceneObject* findPlacedModelObject(std::string_view path);
    static Platform::SceneObject* findTerrainObject(int index);
    // The recorded root at that position, or null when none was recorded or it is gone.
    static Platform::SceneObject* parent(ParentType type);

    // ---- Scene type and map scenes ----

    // Map visuals come from separate pre-built map scenes (the game settings say so; never in the
    // games we build). The entry object answers the same.
    static bool IsDivideMapScene();
    // A pre-built map scene is being imported into the editor; never on this platform.
    static bool IsImportMapScene() { return false; }

    // Switches between the map and battle halves; nothing happens when `scene` is already current.
    static void changeScene(SceneType scene, bool isPrepare);
    static SceneType currentSceneType() { return currentScene; }
    // The build index of the pre-built map scene recorded for the current scene type; -1 for none.
    static int getCurrentScene();
    // The build index of the scene "Entry"; -1 when it is neither loaded nor in the build.
    static int getEntryScene();

    // The map-scene exchange, used in this order by the map loading routine: unload, poll until
    // unloaded, load, poll until loaded.
    static void unloadSceneAsync();
    static bool isUnloadScene();
    // Starts loading the map's pre-built scene, named by its mapSceneName or else its GUID text.
    // A scene the build does not have is logged and nothing is recorded: the map is then drawn
    // from its own cells, and isLoadScene answers true at once.
    static void loadSceneAsync(const Rom::Map& map);
    // True once the recorded scene is loaded and active with the current root moved into it; true
    // at once when no scene is recorded; a load that ends without a scene is logged, forgotten and
    // answered true.
    static bool isLoadScene();
    // The scene path of a map scene name.
    static std::string mapScenePath(std::string_view name);

    // Moves the current scene type's root into the scene with that build index (logged and
    // ignored when that scene is not loaded).
    static void moveParent(int buildIndex);
    // Moves the root recorded at that position of the roots (so ROOT means the map root and OBJECT
    // the battle root here).
    static void moveParent(int buildIndex, ParentType type);
    // Shows or hides the static part of the scene with that build index (the active scene for a
    // negative index).
    static void setSceneActive(bool active, int buildIndex);
    // False for a scene index that is not loaded; else whether the scene's first static root is
    // active (false without one).
    static bool isSceneActive(int buildIndex);
    // The static roots of a scene; empty for null.
    static std::vector<Platform::SceneObject*> getStaticRoots(Platform::Scene* scene);

    // Called whenever the scene objects that the light and the render targets stand on may have
    // changed; the adapters register here. Returns an id for removeRefind.
    static int addRefind(std::function<void()> refind);
    static void removeRefind(int id);

    // ---- Notice handlers (registered only when maps come from pre-built scenes) ----

    static void OnActiveSceneChanged(Platform::Scene* previous, Platform::Scene* next);
    static void OnSceneLoaded(Platform::Scene* scene, Platform::LoadSceneMode mode);
    static void OnSceneUnloaded(Platform::Scene* scene);

    // ---- Conversions ----

    // Places the object from an adapter matrix: local scale from the lengths of the first three
    // rows, world rotation and position from ExtractRotation and ExtractPosition.
    static void calcTransformFromMatrix(Platform::SceneObject& object, const BrisalMath::Matrix4& m);
    // The lengths of the first three rows, each over all four components.
    static Platform::Vec3 ExtractScale(const BrisalMath::Matrix4& m);
    // The rotation turning the host's forward axis onto the third row and its up axis as near as
    // possible onto the second; a zero row stands for the host's own axis.
    static Platform::Quat ExtractRotation(const BrisalMath::Matrix4& m);
    // The translation with x and y negated.
    static Platform::Vec3 ExtractPosition(const BrisalMath::Matrix4& m);
    static Platform::Vec3 convertToHostVector3(const BrisalMath::Vector3& v) { return {v.x, v.y, v.z}; }
    // Any colour of four float channels r, g, b, a, taken as it is.
    template <class C>
    requires std::same_as < std::remove_cvref_t<decltype(C::r)>,
    float > static Platform::Color convertToHostColor(const C& c) { return {c.r, c.g, c.b, c.a}; }

    // ---- Run state ----

    // Back to how a run starts: no roots, MAP, no map scenes, no load, no refind callbacks. The
    // notice handlers go with the main scene manager's own reset.
    static void reset();

private:
    struct Root {
        Platform::SceneObject* object = nullptr;
        std::weak_ptr<const bool> alive;
    };

    static Platform::SceneObject* currentRoot();
    static void moveRootInto(Platform::SceneObject* root, Platform::Scene* scene);
    static void setStaticPartActive(Platform::Scene* scene, bool active);
    static void setCameraRootActive(bool active);
    static bool isRecordedMapScene(int buildIndex);
    static void refind();
    static Platform::SceneObject* takeMarked(const std::function<bool(const Engine::ObjectInfo&)>& matches);

    static SceneType currentScene;
    static std::array<Root, 5> parents;
    static std::array<int, COUNT> sSceneBuildIndexList;
    static std::shared_ptr<Platform::SceneLoadOperation> sSceneAsyncOperation;
    static std::vector<Platform::SceneObject*> result;
    static std::vector<std::pair<int, std::function<void()>>> sRefinds;
    static int sNextRefindId;
};

} // namespace Morva::Common
