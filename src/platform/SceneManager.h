#pragma once
// Scenes by name and build index: loaded as a full switch or additively (also asynchronously with
// activation held back), unloaded, made active, with notices; and the per-frame run of components.
//
// Per frame the host calls update(realElapsed) before the game's routines and drawing, and endFrame()
// last, which releases what was destroyed or unloaded during the frame.
#include "platform/Scene.h"
#include "platform/SceneObject.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Morva::Platform {

enum class LoadSceneMode { Single, Additive };

// An asynchronous scene load. Its progress reaches 0.9 in the first update after the request; the
// scene is then built and made loaded in that or a later update once activation is allowed.
class SceneLoadOperation {
public:
    float progress() const { return progress_; }
    bool isDone() const { return done_; }
    bool allowSceneActivation() const { return allowActivation_; }
    void setAllowSceneActivation(bool allow) { allowActivation_ = allow; }
    int buildIndex() const { return buildIndex_; }
    LoadSceneMode mode() const { return mode_; }
    // The loaded scene once done; nullptr before.
    Scene* scene() const { return scene_; }

private:
    friend class SceneManager;
    int buildIndex_ = -1;
    LoadSceneMode mode_ = LoadSceneMode::Additive;
    float progress_ = 0;
    bool allowActivation_ = true;
    bool done_ = false;
    Scene* scene_ = nullptr;
};

class SceneManager {
public:
    // Fills a freshly loaded scene with its objects.
    using Builder = std::function<void(Scene&)>;
    using LoadedNotice = std::function<void(Scene* scene, LoadSceneMode mode)>;
    using UnloadedNotice = std::function<void(Scene* scene)>;
    using ActiveChangedNotice = std::function<void(Scene* previous, Scene* next)>;

    // The file extension of scene paths in the build list ("Assets/map/name.scene").
    static constexpr std::string_view kSceneExtension = ".scene";

    // The process-wide scene manager of the running game.
    static SceneManager& main();
    // Unloads every scene of the main manager and forgets its build list and notices: the next
    // main() is a fresh manager. References to the old one are left dangling.
    static void resetMain();

    SceneManager();
    ~SceneManager();
    SceneManager(const SceneManager&) = delete;
    SceneManager& operator=(const SceneManager&) = delete;

    // The build list. A scene's name is its path without folders and extension. Adding a path that is
    // already listed replaces its builder and keeps its index.
    int addToBuild(std::string path, Builder build);
    int sceneCountInBuild() const { return static_cast<int>(build_.size()); }
    // The build index of a scene given by path or by name (path first); -1 when not listed.
    int buildIndexOf(std::string_view nameOrPath) const;

    // Loads at once. Single unloads every loaded scene first and makes the new one active. A scene that
    // is already loaded is not loaded twice additively: the loaded one is returned. Unknown scenes give
    // nullptr and a logged error.
    Scene* loadScene(std::string_view nameOrPath, LoadSceneMode mode = LoadSceneMode::Single);
    Scene* loadScene(int buildIndex, LoadSceneMode mode = LoadSceneMode::Single);
    std::shared_ptr<SceneLoadOperation> loadSceneAsync(std::string_view nameOrPath, LoadSceneMode mode);
    std::shared_ptr<SceneLoadOperation> loadSceneAsync(int buildIndex, LoadSceneMode mode);
    // A new empty scene not in the build list (build index -1), loaded at once.
    Scene* createScene(std::string name);
    // Destroys the scene's objects and drops it from the loaded scenes; false when it is not loaded.
    bool unloadScene(Scene* scene);

    Scene* activeScene() const { return active_; }
    // False (and logged) for a scene that is not loaded.
    bool setActiveScene(Scene* scene);
    std::vector<Scene*> loadedScenes() const;
    Scene* sceneByName(std::string_view name) const;
    Scene* sceneByPath(std::string_view path) const;
    Scene* sceneByBuildIndex(int buildIndex) const;

    // A new root object in the active scene; when no scene is loaded an empty "Untitled" scene is made.
    SceneObject* createObject(std::string name);
    // Makes the object a root object of `scene` (keeping its world placement); false when the object
    // is destroyed or the scene not loaded.
    bool moveToScene(SceneObject* object, Scene* scene);
    // Moves the object (made a root object first) into the kept scene "DontDestroyOnLoad", which full
    // switches leave loaded and which never becomes the active scene; false when the object is destroyed.
    bool dontDestroyOnLoad(SceneObject* object);

    // A root object of the loaded scenes by name.
    SceneObject* findRoot(std::string_view name, bool includeInactive = false) const;
    // By name: the first object so named in the loaded scenes, depth-first, scene by scene. By
    // "a/b/c" path: the root object a, then children by name. Without includeInactive only objects
    // active in the hierarchy count.
    SceneObject* find(std::string_view nameOrPath, bool includeInactive = false) const;

    // Notices; each returns an id for removeNotice.
    int onSceneLoaded(LoadedNotice notice);
    int onSceneUnloaded(UnloadedNotice notice);
    int onActiveSceneChanged(ActiveChangedNotice notice);
    void removeNotice(int id);

    // Advances asynchronous loads, then runs start/update of the components of every active object,
    // scene by scene in depth-first order; components added during the run wait for the next frame.
    void update(float realElapsed);
    // Releases destroyed objects, removed components and unloaded scenes.
    void endFrame();
    // The object (already marked destroyed) is released by the next endFrame.
    void releaseAtEndOfFrame(SceneObject* object) { destroyed_.push_back(object); }
    // The object's removed components are released by the next endFrame.
    void sweepComponentsAtEndOfFrame(SceneObject* object) { componentSweep_.push_back(object); }

private:
    friend class Scene;

    struct BuildEntry {
        std::string path;
        std::string name;
        Builder build;
    };
    template <class F> struct Notice {
        int id;
        F call;
    };

    Scene* loadNow(int buildIndex, LoadSceneMode mode);
    void changeActive(Scene* next);
    void advanceLoads();
    void unloadAll();
    static void gatherComponents(const SceneObject& object, std::vector<Component*>& run);

    std::vector<BuildEntry> build_;
    std::vector<std::unique_ptr<Scene>> loaded_;
    std::vector<std::unique_ptr<Scene>> unloaded_;
    Scene* active_ = nullptr;
    std::vector<std::shared_ptr<SceneLoadOperation>> loads_;
    std::vector<SceneObject*> destroyed_;
    std::vector<SceneObject*> componentSweep_;
    std::vector<Component*> runBuffer_;
    // Counts updates, so that a component knows whether it ran in the frame before.
    std::uint64_t frameNumber_ = 0;
    std::vector<Notice<LoadedNotice>> loadedNotices_;
    std::vector<Notice<UnloadedNotice>> unloadedNotices_;
    std::vector<Notice<ActiveChangedNotice>> activeNotices_;
    int nextNoticeId_ = 1;
    bool shuttingDown_ = false;
};

} // namespace Morva::Platform
