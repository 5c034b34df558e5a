#pragma once
// Objects of the host scene graph and the per-frame components attached to them.
//
// A scene owns its root objects and every object owns its children and components; everyone else
// holds plain pointers. Destroying an object only marks it (and everything below it): it drops out of
// lookups, its components stop running and routines owned by it stop at once, and the memory is
// released by SceneManager::endFrame(), so destroying from inside a component update or a routine is
// safe. Pointers to a destroyed object stay valid until that end of frame.
#include "platform/HostMath.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Morva::Platform {

class Scene;
class SceneManager;
class SceneObject;

// From each object of a copied hierarchy to its copy.
using ObjectMap = std::unordered_map<const SceneObject*, SceneObject*>;

// Behaviour attached to a scene object and run by SceneManager::update once per frame while the
// object is active in the hierarchy. Component destructors must not change the scene graph.
class Component {
public:
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    virtual ~Component() = default;

    SceneObject* object() const { return object_; }
    bool isRemoved() const { return removed_; }

    // Once, in the first frame in which the object is active, right before the first update.
    virtual void start() {}
    // Every frame; `elapsed` is the frame's game time in seconds (scaled by GameTime).
    virtual void update(float elapsed) {}
    // Right before the update of a frame in which the object is active after a frame in which it
    // was not (or after start, in its first frame).
    virtual void onEnable() {}
    // Every frame after every component's update.
    virtual void lateUpdate(float elapsed) {}

    // A copy for SceneObject::clone (not yet attached); components that cannot be copied give
    // null and are left out of the copy.
    virtual std::unique_ptr<Component> clone() const { return nullptr; }
    // After a whole hierarchy was copied: turn pointers to objects of the original into pointers
    // to their copies (those outside it stay).
    virtual void remapObjects(const ObjectMap& map) {}

private:
    friend class SceneObject;
    friend class SceneManager;
    SceneObject* object_ = nullptr;
    // The frame of the last update; 0 before the first.
    std::uint64_t lastRunFrame_ = 0;
    bool started_ = false;
    bool removed_ = false;
};

class SceneObject {
public:
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;
    ~SceneObject();

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }

    // Hierarchy. children() lists the children that are not destroyed, in order.
    Scene* scene() const { return scene_; }
    SceneObject* parent() const { return parent_; }
    std::vector<SceneObject*> children() const;
    // Calls f with each child that is not destroyed, in order, without making a list; f must not
    // add or remove children.
    template <class F> void forEachChild(F&& f) const {
        for (const auto& c : children_)
            if (!c->destroyed_) f(c.get());
    }
    size_t childCount() const;
    SceneObject* createChild(std::string name);
    // Moves the object under `newParent`, or to the top level of its scene for nullptr; an object
    // moved under a parent in another scene moves to that scene. With keepWorld the world position,
    // rotation and (approximately) scale stay as they were. Refused (false, logged) for a destroyed
    // object or parent, or a parent that is the object itself or lies below it.
    bool setParent(SceneObject* newParent, bool keepWorld = true);

    // The object's own flag, and whether it and all its ancestors are active.
    bool activeSelf() const { return active_; }
    bool activeInHierarchy() const;
    void setActive(bool active) { active_ = active; }

    // A copy of this object with its descendants and their copyable components, named like this
    // one, under `parent` (the top level of this object's scene for null), keeping the local
    // transform and active flags. Destroyed descendants are left out. Null for a destroyed object.
    SceneObject* clone(SceneObject* parent) const;

    void destroy();
    bool isDestroyed() const { return destroyed_; }
    // Expires when the object's memory is released and reads false once the object is destroyed;
    // for holders that may outlive it (routines owned by the object).
    std::weak_ptr<const bool> lifeToken() const { return alive_; }

    // A direct child by name, or a descendant by a "a/b/c" path of child names; inactive objects are
    // found too. Empty path elements are skipped.
    SceneObject* findChild(std::string_view nameOrPath) const;
    // The first object named `name` in depth-first order, starting with this object itself. Without
    // includeInactive, objects that are not active in the hierarchy are neither returned nor searched.
    SceneObject* findInHierarchy(std::string_view name, bool includeInactive);
    // Every descendant (not the object itself) in depth-first order; without includeInactive the
    // inactive ones and everything below them are left out.
    std::vector<SceneObject*> descendants(bool includeInactive) const;

    // Transform relative to the parent.
    Vec3 localPosition() const { return localPosition_; }
    void setLocalPosition(Vec3 p) { localPosition_ = p; }
    Quat localRotation() const { return localRotation_; }
    void setLocalRotation(Quat q) { localRotation_ = q.normalized(); }
    Vec3 localScale() const { return localScale_; }
    void setLocalScale(Vec3 s) { localScale_ = s; }
    Vec3 localEulerAngles() const { return localRotation_.eulerAngles(); }
    void setLocalEulerAngles(Vec3 degrees) { localRotation_ = Quat::euler(degrees); }

    // Transform in world space.
    Mat4 localMatrix() const { return Mat4::trs(localPosition_, localRotation_, localScale_); }
    Mat4 localToWorld() const;
    Vec3 position() const;
    void setPosition(Vec3 world);
    Quat rotation() const;
    void setRotation(Quat world);
    Vec3 eulerAngles() const { return rotation().eulerAngles(); }
    void setEulerAngles(Vec3 degrees) { setRotation(Quat::euler(degrees)); }
    // The product of the local scales up the chain (exact while no rotated parent is scaled unevenly).
    Vec3 lossyScale() const;

    // Components. addComponent constructs T in place; getComponent finds the first one of type T that
    // is not removed. Removal is deferred like destruction.
    template <class T, class... Args> T* addComponent(Args&&... args) {
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = owned.get();
        attach(std::move(owned));
        return raw;
    }
    template <class T> T* getComponent() const {
        for (const auto& c : components_)
            if (!c->removed_)
                if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    std::vector<Component*> components() const;
    // Calls f with each component that is not removed, in order, without making a list; f must
    // not add components.
    template <class F> void forEachComponent(F&& f) const {
        for (const auto& c : components_)
            if (!c->removed_) f(c.get());
    }
    void removeComponent(Component* component);
    // Attaches a component made by Component::clone.
    void attachCopy(std::unique_ptr<Component> component);

private:
    friend class Scene;
    friend class SceneManager;
    SceneObject(std::string name, Scene* scene, SceneObject* parent);

    void attach(std::unique_ptr<Component> component);
    void markDestroyed();
    void setSceneRecursive(Scene* scene);
    std::unique_ptr<SceneObject> detachFromOwner();
    bool isAncestorOf(const SceneObject* other) const;
    SceneObject* findBelow(std::string_view name, bool includeInactive);
    SceneManager* manager() const;

    std::string name_;
    Scene* scene_;
    SceneObject* parent_;
    std::vector<std::unique_ptr<SceneObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    bool active_ = true;
    bool destroyed_ = false;
    Vec3 localPosition_;
    Quat localRotation_;
    Vec3 localScale_ = Vec3::one();
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace Morva::Platform
