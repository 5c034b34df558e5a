/*
 * Holds a scene's root objects in the order they were added and looks them up by walking that
 * list, passing over those marked destroyed but not yet released.
 */
#include "platform/Scene.h"

#include "platform/SceneObject.h"

namespace Morva::Platform {

Scene::Scene(SceneManager* manager, std::string name, std::string path, int buildIndex)
    : manager_(manager), name_(std::move(name)), path_(std::move(path)), buildIndex_(buildIndex) {}

// Defined here, where SceneObject is complete, because destroying roots_ deletes the objects.
Scene::~Scene() = default;

std::vector<SceneObject*> Scene::rootObjects() const {
    std::vector<SceneObject*> out;
    out.reserve(roots_.size());
    for (const auto& r : roots_)
        if (!r->isDestroyed()) out.push_back(r.get());
    return out;
}

SceneObject* Scene::findRoot(std::string_view name) const {
    for (const auto& r : roots_)
        if (!r->isDestroyed() && r->name() == name) return r.get();
    return nullptr;
}

SceneObject* Scene::createObject(std::string name) {
    auto object = std::unique_ptr<SceneObject>(new SceneObject(std::move(name), this, nullptr));
    SceneObject* raw = object.get();
    // The caller still gets a usable pointer instead of null, and the object is released along
    // with the scene.
    if (!loaded_) raw->markDestroyed();
    roots_.push_back(std::move(object));
    return raw;
}

} // namespace Morva::Platform
