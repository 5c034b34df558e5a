/*
 * Keeps a tree of scene objects in which a node is owned by its parent's child list or, at the top
 * level, by its scene's root list. Destruction runs in two phases: destroy() flags a subtree and
 * queues its top with the manager, and flagged nodes stay in their owner lists until released, so
 * the lookups and listings here skip them. World transforms are not cached but worked out through
 * the parent chain on each call. Copying builds the whole new subtree first and remaps object
 * pointers afterwards.
 */
#include "platform/SceneObject.h"

#include "platform/Log.h"
#include "platform/Scene.h"
#include "platform/SceneManager.h"

#include <algorithm>

namespace Morva::Platform {

SceneObject::SceneObject(std::string name, Scene* scene, SceneObject* parent)
    : name_(std::move(name)), scene_(scene), parent_(parent) {}

SceneObject::~SceneObject() {
    // Children and components go with the object; routines holding the life token see it expire.
    *alive_ = false;
    // Components go while the children and the object's other members still exist.
    components_.clear();
    children_.clear();
}

SceneManager* SceneObject::manager() const {
    return scene_->manager_;
}

std::vector<SceneObject*> SceneObject::children() const {
    std::vector<SceneObject*> out;
    out.reserve(children_.size());
    for (const auto& c : children_)
        if (!c->destroyed_) out.push_back(c.get());
    return out;
}

size_t SceneObject::childCount() const {
    return static_cast<size_t>(
        std::count_if(children_.begin(), children_.end(), [](const auto& c) { return !c->destroyed_; }));
}

SceneObject* SceneObject::createChild(std::string name) {
    // The constructor is private, so std::make_unique could not call it.
    auto child = std::unique_ptr<SceneObject>(new SceneObject(std::move(name), scene_, this));
    SceneObject* raw = child.get();
    // A child made under an object that is going away goes with it.
    if (destroyed_) raw->markDestroyed();
    children_.push_back(std::move(child));
    return raw;
}

// Starts at `other` itself, so an object counts as its own ancestor; setParent relies on this to
// refuse a move under itself.
bool SceneObject::isAncestorOf(const SceneObject* other) const {
    for (const SceneObject* p = other; p; p = p->parent_)
        if (p == this) return true;
    return false;
}

std::unique_ptr<SceneObject> SceneObject::detachFromOwner() {
    // The owning list is found through parent_ and scene_, so both must still hold their old
    // values here. The caller then has to put the returned pointer into another list, or the whole
    // subtree is deleted.
    auto& owner = parent_ ? parent_->children_ : scene_->roots_;
    auto it = std::find_if(owner.begin(), owner.end(), [this](const auto& p) { return p.get() == this; });
    std::unique_ptr<SceneObject> self = std::move(*it);
    owner.erase(it);
    return self;
}

// Each node stores its scene, so the whole subtree has to change, destroyed nodes included.
void SceneObject::setSceneRecursive(Scene* scene) {
    scene_ = scene;
    for (auto& c : children_)
        c->setSceneRecursive(scene);
}

bool SceneObject::setParent(SceneObject* newParent, bool keepWorld) {
    if (destroyed_ || (newParent && newParent->destroyed_)) {
        Log::error("scene graph: cannot move \"" + name_ + "\": it or its new parent is destroyed");
        return false;
    }
    // Such a move would close an ownership cycle cut off from the scene's roots, and the upward
    // walks over parent_ would not end.
    if (newParent && isAncestorOf(newParent)) {
        Log::error("scene graph: cannot move \"" + name_ + "\" under itself or its own descendant \"" +
                   newParent->name_ + "\"");
        return false;
    }
    if (newParent == parent_) return true;

    // Read before the move, because these values are computed through the old parent.
    Vec3 worldPos = position();
    Quat worldRot = rotation();
    Vec3 worldScale = lossyScale();

    std::unique_ptr<SceneObject> self = detachFromOwner();
    if (newParent) {
        parent_ = newParent;
        newParent->children_.push_back(std::move(self));
        if (newParent->scene_ != scene_) setSceneRecursive(newParent->scene_);
    } else {
        parent_ = nullptr;
        scene_->roots_.push_back(std::move(self));
    }

    if (keepWorld) {
        setPosition(worldPos);
        setRotation(worldRot);
        // World scale is the parent's times the local one, so a world scale of 6 under a parent
        // scaled by 2 gives a local scale of 3.
        Vec3 ps = parent_ ? parent_->lossyScale() : Vec3::one();
        // A parent scaled to zero on an axis cannot be divided out; the local scale stays for that axis.
        localScale_ = {ps.x != 0 ? worldScale.x / ps.x : localScale_.x,
                       ps.y != 0 ? worldScale.y / ps.y : localScale_.y,
                       ps.z != 0 ? worldScale.z / ps.z : localScale_.z};
    }
    return true;
}

bool SceneObject::activeInHierarchy() const {
    if (destroyed_) return false;
    for (const SceneObject* p = this; p; p = p->parent_)
        if (!p->active_) return false;
    return true;
}

// A child already flagged is passed over, since its own subtree was flagged with it.
void SceneObject::markDestroyed() {
    destroyed_ = true;
    *alive_ = false;
    for (auto& c : children_)
        if (!c->destroyed_) c->markDestroyed();
}

void SceneObject::destroy() {
    if (destroyed_) return;
    markDestroyed();
    // Descendants are flagged but not queued, because deleting this object deletes them too.
    manager()->releaseAtEndOfFrame(this);
}

SceneObject* SceneObject::findChild(std::string_view path) const {
    const SceneObject* current = this;
    size_t start = 0;
    bool any = false;
    // After the last element start is size + 1, which ends the loop. "a//b" gives "a", an empty
    // element that is skipped, and "b"; an empty path matches nothing and returns null.
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        std::string_view element = path.substr(start, end - start);
        start = end + 1;
        if (element.empty()) continue;
        const SceneObject* next = nullptr;
        // The first child with a matching name is taken for good: if the rest of the path fails
        // below it, a later sibling of the same name is not tried.
        for (const auto& c : current->children_)
            if (!c->destroyed_ && c->name_ == element) {
                next = c.get();
                break;
            }
        if (!next) return nullptr;
        current = next;
        any = true;
    }
    return any ? const_cast<SceneObject*>(current) : nullptr;
}

SceneObject* SceneObject::findInHierarchy(std::string_view name, bool includeInactive) {
    if (destroyed_ || (!includeInactive && !activeInHierarchy())) return nullptr;
    return findBelow(name, includeInactive);
}

SceneObject* SceneObject::findBelow(std::string_view name, bool includeInactive) {
    // The ancestors are known to count already; only each child's own flags are left to look at.
    if (name_ == name) return this;
    for (auto& c : children_) {
        if (c->destroyed_ || (!includeInactive && !c->active_)) continue;
        if (SceneObject* found = c->findBelow(name, includeInactive)) return found;
    }
    return nullptr;
}

std::vector<SceneObject*> SceneObject::descendants(bool includeInactive) const {
    std::vector<SceneObject*> out;
    if (destroyed_ || (!includeInactive && !activeInHierarchy())) return out;
    // Depth-first, pre-order, without recursion.
    std::vector<const SceneObject*> stack{this};
    while (!stack.empty()) {
        const SceneObject* o = stack.back();
        stack.pop_back();
        if (o != this) out.push_back(const_cast<SceneObject*>(o));
        // Pushed in reverse so that the first child is popped first: children b, c go on as c, b
        // and come out as b, c.
        for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it)
            if (!(*it)->destroyed_ && (includeInactive || (*it)->active_)) stack.push_back(it->get());
    }
    return out;
}

Mat4 SceneObject::localToWorld() const {
    Mat4 local = localMatrix();
    return parent_ ? parent_->localToWorld() * local : local;
}

Vec3 SceneObject::position() const {
    return parent_ ? parent_->localToWorld().transformPoint(localPosition_) : localPosition_;
}

void SceneObject::setPosition(Vec3 world) {
    if (!parent_) {
        localPosition_ = world;
        return;
    }
    auto inv = parent_->localToWorld().inverse();
    // A parent matrix without an inverse, as with a zero scale, leaves the world position stored
    // as the local one.
    localPosition_ = inv ? inv->transformPoint(world) : world;
}

Quat SceneObject::rotation() const {
    return parent_ ? (parent_->rotation() * localRotation_).normalized() : localRotation_;
}

void SceneObject::setRotation(Quat world) {
    world = world.normalized();
    // World rotation is parent times local, so the parent's inverse goes on the left.
    localRotation_ = parent_ ? (parent_->rotation().inverse() * world).normalized() : world;
}

Vec3 SceneObject::lossyScale() const {
    return parent_ ? Vec3::scale(parent_->lossyScale(), localScale_) : localScale_;
}

// The list holds pointers, so its growth does not move components and raw pointers to them stay
// good.
void SceneObject::attach(std::unique_ptr<Component> component) {
    component->object_ = this;
    components_.push_back(std::move(component));
}

std::vector<Component*> SceneObject::components() const {
    std::vector<Component*> out;
    for (const auto& c : components_)
        if (!c->removed_) out.push_back(c.get());
    return out;
}

// The flag hides the component from the listings at once, while its memory waits for the sweep. A
// destroyed object needs no sweep, as its components are released with it.
void SceneObject::removeComponent(Component* component) {
    if (!component || component->object_ != this || component->removed_) return;
    component->removed_ = true;
    if (!destroyed_) manager()->sweepComponentsAtEndOfFrame(this);
}

} // namespace Morva::Platform

namespace Morva::Platform {

namespace {

// `top` is the copy's root, which may sit inside the original when copied under a descendant.
void copyInto(const SceneObject& from, SceneObject& to, ObjectMap& map, const SceneObject* top) {
    map[&from] = &to;
    to.setActive(from.activeSelf());
    to.setLocalPosition(from.localPosition());
    to.setLocalRotation(from.localRotation());
    to.setLocalScale(from.localScale());
    for (Component* c : from.components())
        if (auto copy = c->clone()) to.attachCopy(std::move(copy));
    // children() returns a separate list, so creating nodes does not disturb the loop. Without the
    // test against `top`, a copy placed inside the original would be copied into itself without
    // end.
    for (SceneObject* child : from.children())
        if (child != top) copyInto(*child, *to.createChild(child->name()), map, top);
}

} // namespace

void SceneObject::attachCopy(std::unique_ptr<Component> component) {
    attach(std::move(component));
}

SceneObject* SceneObject::clone(SceneObject* parent) const {
    if (destroyed_ || (parent && parent->destroyed_)) return nullptr;
    SceneObject* top = parent ? parent->createChild(name_) : scene_->createObject(name_);
    ObjectMap map;
    copyInto(*this, *top, map, top);
    // Done only once the map is complete, since a component may point to an object that was copied
    // after it.
    for (auto& [original, copy] : map)
        for (Component* c : copy->components())
            c->remapObjects(map);
    return top;
}

} // namespace Morva::Platform
