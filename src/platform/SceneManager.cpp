/*
 * Keeps the loaded scenes, switches between them and drives their components once per frame.
 * Synchronous and queued loads both end in loadNow, which makes the scene, runs its builder and
 * then calls the notices. update finishes queued loads, gathers the active components and runs
 * them. Unloading or destroying only marks things: unloaded scenes wait in unloaded_, destroyed
 * objects in destroyed_, and endFrame releases them. The host therefore calls endFrame after
 * update, and raw pointers taken during a frame stay readable until then.
 */
#include "platform/SceneManager.h"

#include "platform/GameTime.h"
#include "platform/Log.h"
#include "platform/MainInstance.h"

#include <algorithm>
#include <exception>

namespace Morva::Platform {
namespace {

// Takes the part after the last slash of either kind and cuts it at its last dot:
// "Levels/Intro.scene" gives "Intro" and "a.b.c" gives "a.b". A dot in first place is kept, so
// ".scene" stays ".scene" instead of becoming an empty name.
std::string nameFromPath(std::string_view path) {
    size_t slash = path.find_last_of("/\\");
    std::string_view file = slash == std::string_view::npos ? path : path.substr(slash + 1);
    size_t dot = file.rfind('.');
    if (dot != std::string_view::npos && dot > 0) file = file.substr(0, dot);
    return std::string(file);
}

// Copies of the notice functions, so that a notice may add or remove notices while they run.
template <class List> auto callsOf(const List& list) {
    // Since the copies are taken before the first call, a notice removed during the round is still
    // called in it, and one added waits for the next round.
    std::vector<decltype(list.front().call)> calls;
    for (const auto& n : list)
        calls.push_back(n.call);
    return calls;
}

} // namespace

namespace {
MainInstance<SceneManager>& mainManager() {
    static MainInstance<SceneManager> instance;
    return instance;
}
} // namespace

SceneManager& SceneManager::main() {
    return mainManager().get();
}

void SceneManager::resetMain() {
    mainManager().reset();
}

SceneManager::SceneManager() = default;

// The notices are dropped before the scenes, so nothing that runs while objects are torn down can
// reach a listener. shuttingDown_ also makes changeActive return before it calls anyone.
SceneManager::~SceneManager() {
    shuttingDown_ = true;
    loadedNotices_.clear();
    unloadedNotices_.clear();
    activeNotices_.clear();
    active_ = nullptr;
    loaded_.clear();
    unloaded_.clear();
}

// The path identifies an entry: adding a known path replaces its builder and keeps its index, so
// build indices already handed out stay valid.
int SceneManager::addToBuild(std::string path, Builder build) {
    for (size_t i = 0; i < build_.size(); ++i)
        if (build_[i].path == path) {
            build_[i].build = std::move(build);
            return static_cast<int>(i);
        }
    // Must come before the push_back below, which moves the path away.
    std::string name = nameFromPath(path);
    build_.push_back({std::move(path), std::move(name), std::move(build)});
    return static_cast<int>(build_.size() - 1);
}

// Paths are tried over the whole list before names, so an exact path wins even if an earlier entry
// has that text as its name. Among equal names the first one added is found.
int SceneManager::buildIndexOf(std::string_view nameOrPath) const {
    for (size_t i = 0; i < build_.size(); ++i)
        if (build_[i].path == nameOrPath) return static_cast<int>(i);
    for (size_t i = 0; i < build_.size(); ++i)
        if (build_[i].name == nameOrPath) return static_cast<int>(i);
    return -1;
}

Scene* SceneManager::loadScene(std::string_view nameOrPath, LoadSceneMode mode) {
    int index = buildIndexOf(nameOrPath);
    if (index < 0) {
        Log::error("scenes: no scene \"" + std::string(nameOrPath) + "\" in the build");
        return nullptr;
    }
    return loadNow(index, mode);
}

Scene* SceneManager::loadScene(int buildIndex, LoadSceneMode mode) {
    if (buildIndex < 0 || buildIndex >= sceneCountInBuild()) {
        Log::error("scenes: no scene with build index " + std::to_string(buildIndex));
        return nullptr;
    }
    return loadNow(buildIndex, mode);
}

void SceneManager::unloadAll() {
    // Works on a snapshot because unloadScene erases from loaded_. A scene that a notice has
    // already unloaded is still readable here, and unloadScene just returns false for it.
    std::vector<Scene*> scenes = loadedScenes();
    for (Scene* s : scenes)
        if (!s->kept_) unloadScene(s);
}

Scene* SceneManager::loadNow(int buildIndex, LoadSceneMode mode) {
    if (mode == LoadSceneMode::Additive) {
        if (Scene* existing = sceneByBuildIndex(buildIndex)) {
            Log::warning("scenes: \"" + existing->name() + "\" is already loaded");
            return existing;
        }
    }
    // A full switch changes the active scene once, from the old one to the new one, and the new scene
    // is already the active one while it is built (objects made then land in it).
    Scene* previous = active_;
    // An additive load also activates its scene when there is no active one, for example on the
    // first load of a run.
    bool activate = mode == LoadSceneMode::Single || !active_;
    if (mode == LoadSceneMode::Single) {
        // Clearing this first keeps unloadScene from picking a replacement among the remaining
        // scenes and announcing it for each scene that goes.
        active_ = nullptr;
        unloadAll();
    }
    // Looked up after unloadAll, because an unload notice may call addToBuild and so move the
    // entries.
    const BuildEntry& entry = build_[static_cast<size_t>(buildIndex)];
    loaded_.push_back(std::unique_ptr<Scene>(new Scene(this, entry.name, entry.path, buildIndex)));
    Scene* scene = loaded_.back().get();
    if (activate) active_ = scene;
    // The builder is called through a copy, since it may itself call addToBuild, which can move or
    // replace the stored function while it runs. An entry with an empty builder gives an empty
    // scene.
    if (Builder build = entry.build) build(*scene);
    if (!scene->isLoaded()) return nullptr; // the builder unloaded it again
    // If the builder made another scene active, changeActive has already announced that, so the
    // switch to this one is not reported. `previous` may be unloaded by now but stays readable
    // until endFrame.
    if (activate && active_ == scene && previous != scene && !shuttingDown_)
        for (auto& notice : callsOf(activeNotices_))
            notice(previous, scene);
    for (auto& notice : callsOf(loadedNotices_))
        notice(scene, mode);
    // Checked again because a notice may have unloaded the scene; the caller gets null instead of
    // a scene about to be released.
    return scene->isLoaded() ? scene : nullptr;
}

std::shared_ptr<SceneLoadOperation> SceneManager::loadSceneAsync(std::string_view nameOrPath,
                                                                 LoadSceneMode mode) {
    int index = buildIndexOf(nameOrPath);
    if (index < 0) {
        Log::error("scenes: no scene \"" + std::string(nameOrPath) + "\" in the build");
        return nullptr;
    }
    return loadSceneAsync(index, mode);
}

// Nothing is loaded here: the request is queued and carried out by advanceLoads at the start of a
// later update. A null result means the index is not in the build list.
std::shared_ptr<SceneLoadOperation> SceneManager::loadSceneAsync(int buildIndex, LoadSceneMode mode) {
    if (buildIndex < 0 || buildIndex >= sceneCountInBuild()) {
        Log::error("scenes: no scene with build index " + std::to_string(buildIndex));
        return nullptr;
    }
    // A second request for a scene still in the queue shares the first operation, and the mode of
    // the first request stands.
    for (auto& op : loads_)
        if (op->buildIndex_ == buildIndex) return op;
    auto op = std::make_shared<SceneLoadOperation>();
    op->buildIndex_ = buildIndex;
    op->mode_ = mode;
    // An additive request for a loaded scene gets an operation that is already done and never
    // enters the queue, so no builder or notice runs.
    if (mode == LoadSceneMode::Additive)
        if (Scene* existing = sceneByBuildIndex(buildIndex)) {
            op->progress_ = 1;
            op->done_ = true;
            op->scene_ = existing;
            return op;
        }
    loads_.push_back(op);
    return op;
}

// Runs over a copy of the queue, so loads requested by a builder or notice during this pass wait
// for the next one.
void SceneManager::advanceLoads() {
    // Loads finish in request order; a held-back load also holds back the ones requested after it.
    std::vector<std::shared_ptr<SceneLoadOperation>> pending = loads_;
    for (auto& op : pending) {
        if (op->progress_ < 0.9f) op->progress_ = 0.9f;
        if (!op->allowActivation_) break;
        // Taken off the queue before loading, so that a request for the same scene made by its
        // builder gets a new operation instead of this one.
        loads_.erase(std::find(loads_.begin(), loads_.end(), op));
        // This is null when the builder or a notice unloaded the scene again; the operation still
        // counts as done.
        op->scene_ = loadNow(op->buildIndex_, op->mode_);
        op->progress_ = 1;
        op->done_ = true;
    }
}

// Makes an empty scene with no path and build index -1, and activates it only if no scene is
// active. Unlike in loadNow, the active-scene notices run before the loaded notices.
Scene* SceneManager::createScene(std::string name) {
    loaded_.push_back(std::unique_ptr<Scene>(new Scene(this, name, std::string(), -1)));
    Scene* scene = loaded_.back().get();
    if (!active_) changeActive(scene);
    for (auto& notice : callsOf(loadedNotices_))
        notice(scene, LoadSceneMode::Additive);
    return scene;
}

bool SceneManager::unloadScene(Scene* scene) {
    auto it =
        std::find_if(loaded_.begin(), loaded_.end(), [scene](const auto& s) { return s.get() == scene; });
    // Compares addresses before anything is read through the pointer, so null, a scene of another
    // manager or one already unloaded just gives false.
    if (!scene || it == loaded_.end()) return false;
    scene->loaded_ = false;
    for (auto& root : scene->roots_)
        if (!root->isDestroyed()) root->markDestroyed();
    // Ownership moves to unloaded_ before the erase, which then removes only an empty pointer. The
    // scene stays alive for the notices below, though lookups no longer find it.
    unloaded_.push_back(std::move(*it));
    loaded_.erase(it);
    if (active_ == scene) {
        // The first remaining scene in load order takes over. The kept scene is passed over, so
        // with only that one left there is no active scene.
        Scene* next = nullptr;
        for (const auto& s : loaded_)
            if (!next && !s->kept_) next = s.get();
        changeActive(next);
    }
    for (auto& notice : callsOf(unloadedNotices_))
        notice(scene);
    return true;
}

// Stores the new scene before calling the notices, so a listener that asks for the active scene
// already sees `next`. Setting the same scene again calls nobody.
void SceneManager::changeActive(Scene* next) {
    Scene* previous = active_;
    if (previous == next) return;
    active_ = next;
    if (shuttingDown_) return;
    for (auto& notice : callsOf(activeNotices_))
        notice(previous, next);
}

bool SceneManager::setActiveScene(Scene* scene) {
    if (!scene || !scene->isLoaded() || scene->manager_ != this) {
        Log::error("scenes: cannot make a scene active that is not loaded");
        return false;
    }
    changeActive(scene);
    return true;
}

// Returns a copy in load order, including the scene that holds kept objects, so the caller may
// unload scenes while walking it.
std::vector<Scene*> SceneManager::loadedScenes() const {
    std::vector<Scene*> out;
    for (const auto& s : loaded_)
        out.push_back(s.get());
    return out;
}

Scene* SceneManager::sceneByName(std::string_view name) const {
    for (const auto& s : loaded_)
        if (s->name() == name) return s.get();
    return nullptr;
}

Scene* SceneManager::sceneByPath(std::string_view path) const {
    // Scenes made at run time have an empty path; the first test keeps an empty query from
    // matching one of them.
    for (const auto& s : loaded_)
        if (!s->path().empty() && s->path() == path) return s.get();
    return nullptr;
}

Scene* SceneManager::sceneByBuildIndex(int buildIndex) const {
    // Run-time scenes all carry -1, so without this test a lookup of -1 would return one of them.
    if (buildIndex < 0) return nullptr;
    for (const auto& s : loaded_)
        if (s->buildIndex() == buildIndex) return s.get();
    return nullptr;
}

SceneObject* SceneManager::createObject(std::string name) {
    // createScene activates the new scene because none is active, which gives the next line a
    // scene to create in.
    if (!active_) createScene("Untitled");
    return active_->createObject(std::move(name));
}

// Ownership passes from the old scene's root list to the new one's, so the object has to be a root
// first. An object with a parent is unparented even when it is already in the target scene, where
// it ends up as a root.
bool SceneManager::moveToScene(SceneObject* object, Scene* scene) {
    if (!object || object->isDestroyed() || !scene || !scene->isLoaded() || scene->manager_ != this) {
        Log::error("scenes: cannot move an object that is destroyed, or into a scene that is not loaded");
        return false;
    }
    if (object->parent() && !object->setParent(nullptr, true)) return false;
    if (object->scene() == scene) return true;
    std::unique_ptr<SceneObject> owned = object->detachFromOwner();
    scene->roots_.push_back(std::move(owned));
    // Every object stores its scene, so the whole subtree has to follow; endFrame reads that field
    // to decide who releases an object.
    object->setSceneRecursive(scene);
    return true;
}

// Moves the object into a scene flagged kept_, which unloadAll skips. That scene is made on first
// use, without loaded notices and without becoming active. A child object is cut from its parent
// by moveToScene.
bool SceneManager::dontDestroyOnLoad(SceneObject* object) {
    if (!object || object->isDestroyed()) {
        Log::error("scenes: cannot keep an object that is destroyed");
        return false;
    }
    Scene* kept = nullptr;
    for (const auto& s : loaded_)
        if (s->kept_) kept = s.get();
    if (!kept) {
        loaded_.push_back(std::unique_ptr<Scene>(new Scene(this, "DontDestroyOnLoad", std::string(), -1)));
        kept = loaded_.back().get();
        kept->kept_ = true;
    }
    return moveToScene(object, kept);
}

SceneObject* SceneManager::findRoot(std::string_view name, bool includeInactive) const {
    for (const auto& s : loaded_)
        for (const auto& r : s->roots_)
            if (!r->isDestroyed() && r->name() == name && (includeInactive || r->activeSelf()))
                return r.get();
    return nullptr;
}

// A plain name is searched through each root's hierarchy; a path must start at a root.
// "/UI/Menu/Start" loses its leading slash, then splits into the root "UI" and the rest
// "Menu/Start" for findChild.
SceneObject* SceneManager::find(std::string_view nameOrPath, bool includeInactive) const {
    std::string_view path = nameOrPath;
    while (!path.empty() && path.front() == '/')
        path.remove_prefix(1);
    size_t slash = path.find('/');
    if (slash == std::string_view::npos) {
        for (const auto& s : loaded_)
            for (const auto& r : s->roots_)
                if (SceneObject* found = r->findInHierarchy(path, includeInactive)) return found;
        return nullptr;
    }
    std::string_view rootName = path.substr(0, slash);
    std::string_view rest = path.substr(slash + 1);
    for (const auto& s : loaded_)
        for (const auto& r : s->roots_) {
            if (r->isDestroyed() || r->name() != rootName) continue;
            SceneObject* found = r->findChild(rest);
            // No early return on a miss: several roots may share a name, so the search goes on
            // with the next one.
            if (found && (includeInactive || found->activeInHierarchy())) return found;
        }
    return nullptr;
}

int SceneManager::onSceneLoaded(LoadedNotice notice) {
    loadedNotices_.push_back({nextNoticeId_, std::move(notice)});
    // The three lists share one counter, so an id is unique across them and removeNotice can look
    // for it in all three without knowing its kind.
    return nextNoticeId_++;
}

int SceneManager::onSceneUnloaded(UnloadedNotice notice) {
    unloadedNotices_.push_back({nextNoticeId_, std::move(notice)});
    return nextNoticeId_++;
}

int SceneManager::onActiveSceneChanged(ActiveChangedNotice notice) {
    activeNotices_.push_back({nextNoticeId_, std::move(notice)});
    return nextNoticeId_++;
}

void SceneManager::removeNotice(int id) {
    auto drop = [id](auto& list) {
        list.erase(std::remove_if(list.begin(), list.end(), [id](const auto& n) { return n.id == id; }),
                   list.end());
    };
    drop(loadedNotices_);
    drop(unloadedNotices_);
    drop(activeNotices_);
}

// Queued loads finish first, so the components of a scene loaded here already run in this frame.
// Every component is updated before the first lateUpdate.
void SceneManager::update(float realElapsed) {
    advanceLoads();
    const float elapsed = GameTime::scaled(realElapsed);

    // Gather first, run second: components may add, remove or destroy anything while they run, and
    // nothing is released before endFrame, so the gathered pointers stay valid. The list's storage is
    // kept from frame to frame.
    std::vector<Component*> run;
    run.swap(runBuffer_);
    run.clear();
    for (const auto& s : loaded_)
        for (const auto& root : s->roots_)
            gatherComponents(*root, run);
    ++frameNumber_;
    auto guarded = [](Component* c, auto&& step) {
        // A failing component is logged and the frame goes on with the others.
        try {
            step();
        } catch (const std::exception& e) {
            Log::error("component on \"" + c->object_->name() + "\" failed: " + e.what());
        } catch (...) {
            Log::error("component on \"" + c->object_->name() + "\" failed");
        }
    };
    for (Component* c : run) {
        // Checked again because a component that ran earlier in this loop may have removed this
        // one or deactivated its object since the gathering.
        if (c->removed_ || !c->object_->activeInHierarchy()) continue;
        guarded(c, [&] {
            if (!c->started_) {
                // Set before the call, so a start that throws is not repeated; the component goes
                // on with onEnable in the next frame it runs.
                c->started_ = true;
                c->start();
                if (c->removed_ || !c->object_->activeInHierarchy()) return;
            }
            // A gap in the frame numbers means the component was off: last run in 7 and now in 9,
            // 7 + 1 is not 9, so onEnable is called. The test for 0 covers a component that never
            // ran, which in frame 1 would otherwise look as if it had run just before.
            if (c->lastRunFrame_ == 0 || c->lastRunFrame_ + 1 != frameNumber_) c->onEnable();
            // Recorded after onEnable, so if that throws it is tried again next frame and
            // lateUpdate is skipped. If update throws, lateUpdate still runs.
            c->lastRunFrame_ = frameNumber_;
            c->update(elapsed);
        });
    }
    for (Component* c : run) {
        // Only components that got as far as update this frame take part; one whose start or
        // onEnable failed is left out.
        if (c->removed_ || c->lastRunFrame_ != frameNumber_ || !c->object_->activeInHierarchy()) continue;
        guarded(c, [&] { c->lateUpdate(elapsed); });
    }
    run.clear();
    runBuffer_.swap(run);
}

void SceneManager::gatherComponents(const SceneObject& object, std::vector<Component*>& run) {
    // Depth-first, the object before its children; an inactive object hides everything below it.
    if (object.destroyed_ || !object.active_) return;
    for (const auto& c : object.components_)
        if (!c->removed_) run.push_back(c.get());
    for (const auto& child : object.children_)
        gatherComponents(*child, run);
}

// Releases what was removed, destroyed or unloaded during the frame. The lists are swapped out
// first, so entries added while destructors run go into fresh lists for the next call.
void SceneManager::endFrame() {
    std::vector<SceneObject*> sweep;
    sweep.swap(componentSweep_);
    std::vector<SceneObject*> destroyed;
    destroyed.swap(destroyed_);
    std::vector<std::unique_ptr<Scene>> scenes;
    scenes.swap(unloaded_);

    // Nothing is released until every pointer gathered here has been looked at.
    std::vector<std::unique_ptr<Component>> removed;
    for (SceneObject* o : sweep) {
        // A destroyed object takes its components with it, so there is no need to sweep them one
        // by one.
        if (o->isDestroyed()) continue;
        auto& list = o->components_;
        for (auto& c : list)
            if (c && c->removed_) removed.push_back(std::move(c));
        // Moving the removed components out left null entries; this closes the gaps and keeps the
        // order of the rest.
        list.erase(std::remove(list.begin(), list.end(), nullptr), list.end());
    }

    // Only the topmost destroyed objects are detached: their subtrees go with them, and objects of an
    // unloaded scene go with the scene.
    std::vector<SceneObject*> tops;
    for (SceneObject* o : destroyed) {
        if (!o->scene_->loaded_) continue;
        bool covered = false;
        // Walks up until a destroyed ancestor is found. If A and its child B are both destroyed, B
        // is covered and only A is detached, so B is not given a second owner.
        for (SceneObject* p = o->parent_; p && !covered; p = p->parent_)
            covered = p->destroyed_;
        // An object listed twice is taken once, since it can be detached from its owner only once.
        if (!covered && std::find(tops.begin(), tops.end(), o) == tops.end()) tops.push_back(o);
    }
    std::vector<std::unique_ptr<SceneObject>> released;
    for (SceneObject* o : tops)
        released.push_back(o->detachFromOwner());

    // Components go before objects and objects before scenes, so what is released first can still
    // reach its owner.
    removed.clear();
    released.clear();
    scenes.clear();
}

} // namespace Morva::Platform
