#pragma once
// A loaded scene: a named set of root objects. Scenes are made and owned by the SceneManager; a scene
// that is unloaded stays readable (isLoaded() false, its objects destroyed) until the end of the frame.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Morva::Platform {

class SceneManager;
class SceneObject;

class Scene {
public:
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    ~Scene();

    const std::string& name() const { return name_; }
    const std::string& path() const { return path_; }
    // Position in the build list; -1 for a scene made at run time.
    int buildIndex() const { return buildIndex_; }
    bool isLoaded() const { return loaded_; }
    SceneManager* manager() const { return manager_; }

    // The root objects that are not destroyed, in order (inactive ones too).
    std::vector<SceneObject*> rootObjects() const;
    // The first root object with that name, active or not.
    SceneObject* findRoot(std::string_view name) const;
    // A new root object of this scene (already destroyed when the scene is no longer loaded).
    SceneObject* createObject(std::string name);

private:
    friend class SceneManager;
    friend class SceneObject;
    Scene(SceneManager* manager, std::string name, std::string path, int buildIndex);

    SceneManager* manager_;
    std::string name_;
    std::string path_;
    int buildIndex_;
    bool loaded_ = true;
    bool kept_ = false; // survives full switches
    std::vector<std::unique_ptr<SceneObject>> roots_;
};

} // namespace Morva::Platform
