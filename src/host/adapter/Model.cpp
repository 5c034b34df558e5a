/*
 * Turns model assets into inactive template objects, copies them into the scene, and animates,
 * tints and places the copies. ModelData::load makes the template; a ModelInstance clones it,
 * counts itself on it and keeps draw states, the first of which decides the tint that draw applies
 * and update clears. Motions go from addMotion, which also readies the animator, through
 * playMotion to a DynamicMotion component that swaps clips or copies a still pose.
 * StaticModelBatcher makes no copies: it moves the model a map object already has. Scene objects
 * can vanish with their scene, so stored pointers are paired with life tokens.
 */
#include "host/adapter/Model.h"

#include "data/FileUtil.h"
#include "host/HostUtil.h"
#include "host/adapter/ModelResources.h"
#include "platform/Log.h"

#include <algorithm>

namespace BrisalGfx {

using Morva::Common::FileUtil;
using Morva::Common::HostUtil;
using Morva::Platform::AnimationClip;
using Morva::Platform::Animator;
using Morva::Platform::Mat4;
using Morva::Platform::MeshRenderer;
using Morva::Platform::Quat;
using Morva::Platform::SceneObject;
using Morva::Platform::SkinnedMeshRenderer;
using Morva::Platform::Vec3;

namespace {

// Continues at the cut, so text that closes up there is searched too. The empty check matters: an
// empty pattern is found everywhere and the loop would not end.
void eraseAll(std::string& s, const std::string& what) {
    if (what.empty()) return;
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at))
        s.erase(at, what.size());
}

void replaceAll(std::string& s, const std::string& what, const std::string& with) {
    if (what.empty()) return;
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + with.size()))
        s.replace(at, what.size(), with);
}

bool alive(const std::weak_ptr<const bool>& life) {
    auto p = life.lock();
    return p && *p;
}

// Only the editor's import of map scenes edits shared materials; the game gives each renderer
// its own copy.
Morva::Platform::Material* materialOf(MeshRenderer& r) {
    return r.material(0);
}

const std::string CONTROLLER_NAME = "Motion Controller";

// The descendants whose own flag is on (and whose parents' are), in hierarchy order. The template
// itself stays inactive, so its descendants are counted by their own flags.
std::vector<SceneObject*> activeDescendants(SceneObject* root) {
    std::vector<SceneObject*> out;
    if (!root) return out;
    std::vector<SceneObject*> stack;
    // Children go on the stack last to first so that the first one is popped first: a root with A
    // (child A1) and B gives A, A1, B. An inactive child is skipped with everything below it.
    auto push = [&](SceneObject* o) {
        auto children = o->children();
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            if ((*it)->activeSelf()) stack.push_back(*it);
    };
    push(root);
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        out.push_back(o);
        push(o);
    }
    return out;
}

} // namespace

// ---- ModelData ----

std::shared_ptr<ModelData> ModelData::load(const std::string& path) {
    auto model = std::make_shared<ModelData>();
    model->path = path;
    std::string lookup = path;
    if (lookup.size() >= 5 && lookup.compare(lookup.size() - 5, 5, ".meta") == 0)
        lookup.resize(lookup.size() - 5);
    const std::string p = FileUtil::pathConvertToHostResource(lookup, true);
    auto asset = ModelResources::find(p);
    SceneObject* templates = HostUtil::parent(HostUtil::ParentType::TEMPLATE);
    if (!asset) {
        // A missing asset still gives an object, an empty one, so instances can be cloned and
        // moved as usual. This model is not added to the models list and its object is not
        // switched off.
        Morva::Platform::Log::info("Model data " + p + " is not found.");
        model->obj = templates
                         ? templates->createChild(MODELNAME_PREFIX_TEMPLATE + p)
                         : Morva::Platform::SceneManager::main().createObject(MODELNAME_PREFIX_TEMPLATE + p);
        model->objLife_ = model->obj->lifeToken();
        return model;
    }
    std::string name = p.substr(p.rfind('/') == std::string::npos ? 0 : p.rfind('/') + 1);
    eraseAll(name, "(Clone)");
    model->obj = asset->instantiate(templates, MODELNAME_PREFIX_TEMPLATE + name);
    model->objLife_ = model->obj->lifeToken();
    models.push_back(model);
    if (SceneObject* body = model->obj->findInHierarchy("body 1", true)) body->setName("body");
    model->obj->setActive(false);
    return model;
}

SceneObject* ModelData::object() const {
    return obj && alive(objLife_) ? obj : nullptr;
}

SceneObject* ModelData::instantiate(HostUtil::ParentType parent) const {
    SceneObject* o = object();
    if (!o) return nullptr;
    // Placed like any object of that kind: a model copied on the field belongs to the map's half
    // and hides with it while a battle shows, and a battle's copy goes with the battle.
    SceneObject* copy = o->clone(HostUtil::rootFor(parent));
    if (!copy) return nullptr;
    std::string name = copy->name();
    eraseAll(name, "(Clone)");
    replaceAll(name, MODELNAME_PREFIX_TEMPLATE, MODELNAME_PREFIX_CLONED);
    copy->setName(name);
    return copy;
}

void ModelData::Release() {
    std::erase_if(models, [this](const std::shared_ptr<ModelData>& m) { return m->path == path; });
    if (SceneObject* o = object()) o->destroy();
}

namespace {

// The descendant that activeDescendants(o) lists at `left` (counted down on the way), found
// without making the list: a model's draw states ask for each of their renderers every frame.
SceneObject* nthActiveDescendant(SceneObject* o, int& left) {
    // With children A (child A1) and B and left at 2, A lowers it to 1, A1 to 0, and B is taken.
    // The order must stay that of activeDescendants, since getMaterialIndexStrict counts in that
    // list and getMesh counts here.
    SceneObject* found = nullptr;
    o->forEachChild([&](SceneObject* child) {
        if (found || !child->activeSelf()) return;
        found = left-- == 0 ? child : nthActiveDescendant(child, left);
    });
    return found;
}

MeshRenderer* meshAt(SceneObject* root, int idx) {
    if (!root || idx < 0) return nullptr;
    int left = idx;
    // A descendant at this index without a mesh renderer gives null, with no fallback. The root
    // answers only for index 0, and only when it has no active descendant.
    if (SceneObject* below = nthActiveDescendant(root, left)) return below->getComponent<MeshRenderer>();
    return idx == 0 ? root->getComponent<MeshRenderer>() : nullptr;
}

} // namespace

MeshRenderer* ModelData::getMesh(int idx) const {
    return meshAt(object(), idx);
}

MeshRenderer* ModelData::getMesh(const ModelInstance& inst, int idx) {
    return meshAt(inst.object(), idx);
}

std::vector<MeshRenderer*> ModelData::getMesh(const std::string& mtlname) const {
    std::vector<MeshRenderer*> out;
    SceneObject* o = object();
    if (!o) return out;
    auto below = activeDescendants(o);
    if (below.empty()) {
        if (auto* r = o->getComponent<MeshRenderer>()) out.push_back(r);
        return out;
    }
    int start = 0, count = 0;
    // Each search starts after the last hit, so no renderer comes twice. Exact names win over
    // partial ones: with materials "wall_a" and "wall", "wall.png" finds index 1 first and index 0
    // is then passed over.
    while (getMaterialIndexStrict(mtlname, 0, start, count)) {
        out.push_back(below[static_cast<size_t>(count)]->getComponent<MeshRenderer>());
        start = count + 1;
    }
    return out;
}

bool ModelData::getMaterialIndexStrict(std::string mtlname, int strictLevel, int startIndex,
                                       int& count) const {
    count = startIndex;
    // Cuts the last four characters, so "wall.png" becomes "wall". Names of three characters or
    // fewer stay as they are, which keeps the subtraction from going below zero.
    if (mtlname.size() > 3) mtlname.resize(mtlname.size() - 4);
    SceneObject* o = object();
    std::vector<SceneObject*> below = activeDescendants(o);
    const int n = static_cast<int>(below.size());
    auto materialName = [&](int i) -> const std::string* {
        auto* r = below[static_cast<size_t>(i)]->getComponent<MeshRenderer>();
        if (!r || !r->sharedMaterial(0)) return nullptr;
        return &r->sharedMaterial(0)->name;
    };
    for (count = startIndex; count < n; ++count)
        if (const std::string* name = materialName(count); name && *name == mtlname) return true;
    // No exact name was found. A positive strictLevel ends here with count back at the start;
    // otherwise a second pass accepts a material whose name merely contains the text.
    count = startIndex;
    if (strictLevel > 0) return false;
    for (count = startIndex; count < n; ++count)
        if (const std::string* name = materialName(count); name && name->find(mtlname) != std::string::npos)
            return true;
    return false;
}

int ModelData::getMaterialIndex(const std::string& mtlname, int startIndex) const {
    int count = 0;
    return getMaterialIndexStrict(mtlname, 0, startIndex, count) ? count : 0;
}

// ---- ModelInstance ----

ModelInstance::ModelInstance(std::shared_ptr<ModelData> model) {
    template_ = std::move(model);
    // Without a template object the instance gets a bare object named by the path, and
    // materialIndexes stays empty. The count goes up on every way out because Release lowers it
    // unconditionally.
    if (!template_->object()) {
        instance = HostUtil::createObject(HostUtil::ParentType::TEMPLATE, template_->path);
        if (instance) life_ = instance->lifeToken();
        template_->refcount += 1;
        return;
    }
    if (Morva::Common::HostUtil::IsImportMapScene())
        instance = HostUtil::findPlacedModelObject(template_->path);
    if (!instance) instance = template_->instantiate(HostUtil::ParentType::OBJECT);
    template_->refcount += 1;
    if (!instance) return;
    life_ = instance->lifeToken();
    instance->setActive(true);
    for (int idx = 0;; ++idx) {
        MeshRenderer* r = template_->getMesh(idx);
        if (!r) break;
        int count = 0;
        const std::string name = r->sharedMaterial(0) ? r->sharedMaterial(0)->name : std::string();
        materialIndexes.push_back(template_->getMaterialIndexStrict(name, 0, 0, count) ? count : 0);
    }
}

SceneObject* ModelInstance::object() const {
    return instance && alive(life_) ? instance : nullptr;
}

void ModelInstance::place(SceneObject& object, const ModelData& model, const BrisalMath::Matrix4& m) {
    // Whatever scale this sets is overwritten below by the template's own scale times
    // SCALE_FOR_HOST, so a placed copy does not take its size from the matrix.
    HostUtil::calcTransformFromMatrix(object, m);
    SceneObject* t = model.object();
    const Vec3 tScale = t ? t->localScale() : Vec3::one();
    const Vec3 tPos = t ? t->localPosition() : Vec3::zero();
    const Quat tRot = t ? t->localRotation() : Quat::identity();
    object.setLocalScale(tScale * ModelData::SCALE_FOR_HOST);
    // The offset is turned by the matrix rotation alone, so it has to be computed before the
    // template's rotation is multiplied in at the end.
    const Vec3 offset = object.localRotation() * (tPos * ModelData::SCALE_FOR_HOST);
    const Vec3 p = object.position();
    // Height changes sign here: a position of (1, 5, 2) with no offset ends at (1, -5, 2).
    object.setLocalPosition(Vec3{p.x, -p.y, p.z} + offset);
    object.setLocalRotation(object.localRotation() * tRot);
}

void ModelInstance::setL2W(const BrisalMath::Matrix4& m) {
    if (SceneObject* o = object()) place(*o, *template_, m);
}

namespace {

void setBiasColor(SceneObject* root, Morva::Platform::Color bias) {
    if (!root) return;
    auto set = [&](SceneObject* s) {
        if (auto* r = s->getComponent<SkinnedMeshRenderer>())
            if (auto* m = materialOf(*r)) m->setColor("_BiasColor", bias);
    };
    set(root);
    for (SceneObject* d : root->descendants(true))
        set(d);
}

} // namespace

DrawInfo* ModelInstance::getDrawInfo(int i) {
    if (auto it = drawInfos.find(i); it != drawInfos.end()) return it->second.get();
    // Index 0 gets a draw state even when the model has no mesh; other indexes need a renderer in
    // the template. The returned pointer is owned by drawInfos, and a repeated call gives the same
    // one.
    if (i != 0 && !template_->getMesh(i)) return nullptr;
    auto di = std::make_unique<DrawInfo>();
    di->indexCount = i;
    di->drawable = this;
    if (!firstDrawInfo_) firstDrawInfo_ = i;
    return drawInfos.emplace(i, std::move(di)).first->second.get();
}

void ModelInstance::draw(Render&) {
    if (!firstDrawInfo_) return;
    const DrawInfo& di = *drawInfos.at(*firstDrawInfo_);
    if (di.blendType != BLENDTYPE::kALPHA) return;
    const Color c = di.color;
    // The tint is the colour multiplied by its alpha: red 1 and green 0.5 at alpha 0.5 give 0.5
    // and 0.25. It lasts until update sets it back to zero.
    setBiasColor(object(), {c.a * c.r, c.a * c.g, c.a * c.b, 0});
}

void ModelInstance::update(float) {
    setBiasColor(object(), {0, 0, 0, 0});
}

void ModelInstance::playMotion(std::string name, float) {
    SceneObject* o = object();
    if (!o) return;
    name = FileUtil::toLower(name);
    if (!dm) dm = o->addComponent<DynamicMotion>();
    auto it = separatedMotions.find(name);
    if (it == separatedMotions.end()) {
        dm->playClipMotion(*this, name);
        return;
    }
    std::string own = o->name();
    eraseAll(own, ModelData::MODELNAME_PREFIX_CLONED);
    auto pathFor = [&](const std::string& modelName) {
        // Before conversion, "chr/hero.fbx" with model name "hero" and motion "walk" gives
        // "chr/motion/walk". The lower-case model name is tried first, then the name as it stands.
        std::string folder = template_->path;
        eraseAll(folder, modelName + ".fbx");
        return FileUtil::pathConvertToHostResource(folder + "motion/" + it->second.name, true);
    };
    if (dm->playMotion(pathFor(FileUtil::toLower(own)), it->second.loop)) return;
    dm->playMotion(pathFor(own), it->second.loop);
}

void ModelInstance::addMotion(std::string name, const ModelData& model, bool isLooped) {
    setAnimatorComponent();
    SceneObject* mobj = model.object();
    if (!mobj) return;
    eraseAll(name, ".fbx");
    if (separatedMotions.count(name)) return;
    std::string motionName = mobj->name();
    eraseAll(motionName, ModelData::MODELNAME_PREFIX_TEMPLATE);
    separatedMotions[name] = MotionInfo{motionName, 0, 0, isLooped};
    SceneObject* o = object();
    auto firstChildren = mobj->children();
    if (!o || firstChildren.empty()) return;
    SceneObject* match = nullptr;
    for (SceneObject* d : o->descendants(true))
        if (d->name() == firstChildren.front()->name()) {
            match = d;
            break;
        }
    // Brings the motion's top node directly under the instance, because copyTransformValue pairs
    // nodes by name level by level and would not find it deeper down.
    if (match && match->parent() != o) match->setParent(o, true);
}

void ModelInstance::addMotion(const std::string&, const ModelData&, float, float, bool) {
    setAnimatorComponent();
}

void ModelInstance::setAnimatorComponent() {
    SceneObject* o = object();
    if (!o) return;
    auto* a = o->getComponent<Animator>();
    if (!a) a = o->addComponent<Animator>();
    // getController accepts only an animator with a controller name, so ChangeClip does nothing
    // until an addMotion call has come through here.
    a->controllerName = CONTROLLER_NAME;
}

int ModelInstance::getMeshMaterialIndex(int didx) const {
    return didx >= 0 && static_cast<size_t>(didx) < materialIndexes.size()
               ? materialIndexes[static_cast<size_t>(didx)]
               : 0;
}

BrisalMath::Matrix4 ModelInstance::getNodeMatrix(const std::string& name) const {
    SceneObject* o = object();
    SceneObject* node = o ? o->findInHierarchy(name, true) : nullptr;
    BrisalMath::Matrix4 out;
    if (!node) return out;
    // The host's column-vector matrix holds its elements in the order the row-vector one does.
    out.m = node->localToWorld().m;
    // Only the x translation is mirrored back, 3 becoming -3; the rotation part is returned as the
    // host has it.
    out.m[12] = -out.m[12];
    return out;
}

void ModelInstance::Release() {
    // Guards the count: a second call would lower it twice. The template is left alone even when
    // the count reaches zero.
    if (released_) return;
    released_ = true;
    template_->refcount -= 1;
    if (SceneObject* o = object()) o->destroy();
}

// ---- DynamicMotion ----

bool DynamicMotion::playMotion(const std::string& motionPath, bool loop) {
    // Asking for the motion already set returns early so that it is not restarted from its
    // beginning.
    if (motionPath == lastMotionName) return true;
    lastMotionName = motionPath;
    auto asset = ModelResources::find(motionPath);
    if (!asset) return false;
    if (!asset->clips.empty()) {
        // Copied because wrapMode is written next; the asset's clip is shared, and a change to it
        // would reach other models.
        auto clip = std::make_shared<AnimationClip>(*asset->clips.front());
        clip->wrapMode = loop ? Morva::Platform::WrapMode::Loop : Morva::Platform::WrapMode::Once;
        ChangeClip(std::move(clip));
        return true;
    }
    // An asset without clips is taken as a still pose. The animator is switched off first so it
    // does not overwrite the transforms copied from the temporary object.
    ChangeClip(nullptr);
    if (SceneObject* pose = asset->instantiate(HostUtil::parent(HostUtil::ParentType::TEMPLATE), "pose")) {
        copyTransformValue(*object(), *pose);
        pose->destroy();
    }
    return true;
}

void DynamicMotion::playClipMotion(const ModelInstance& inst, const std::string& name) {
    if (name == lastMotionName) return;
    lastMotionName = name;
    auto asset = ModelResources::find(FileUtil::pathConvertToHostResource(inst.template_->path, true));
    if (!asset) return;
    const std::string lower = FileUtil::toLower(name);
    for (const auto& clip : asset->clips)
        if (FileUtil::toLower(clip->name) == lower) {
            ChangeClip(clip);
            return;
        }
}

void DynamicMotion::ChangeClip(std::shared_ptr<AnimationClip> clip) {
    auto* animator = object()->getComponent<Animator>();
    if (!animator || !getController()) return;
    animator->enabled = clip != nullptr;
    if (!clip) return;
    isLoop = clip->wrapMode == Morva::Platform::WrapMode::Loop;
    animator->play(std::move(clip));
    // While the object is inactive only the clip is set; the loop flag and the restart are
    // skipped.
    if (object()->activeInHierarchy()) {
        animator->setBool("loop", isLoop);
        animator->restart();
    }
}

void DynamicMotion::copyTransformValue(SceneObject& a, const SceneObject& b) {
    a.setLocalPosition(b.localPosition());
    a.setLocalRotation(b.localRotation());
    a.setLocalScale(b.localScale());
    // Nodes without a namesake at the same level keep their transform, and nothing below them is
    // visited.
    for (SceneObject* c : a.children()) {
        for (SceneObject* bc : b.children())
            if (bc->name() == c->name()) {
                copyTransformValue(*c, *bc);
                break;
            }
    }
}

Animator* DynamicMotion::getController() const {
    auto* a = object()->getComponent<Animator>();
    return a && !a->controllerName.empty() ? a : nullptr;
}

// ---- StaticModelBatcher ----

namespace {

// The scene can destroy the object with its map, so the pointer is stored with a token that shows
// whether it still lives.
struct Placed {
    SceneObject* object;
    std::weak_ptr<const bool> life;
};

std::map<const PlacedModelSource*, Placed>& placedTable() {
    static std::map<const PlacedModelSource*, Placed> table;
    return table;
}

} // namespace

PlacedModelSource::~PlacedModelSource() {
    // Without this a new source created at the same address would find the old entry.
    StaticModelBatcher::forget(this);
}

SceneObject* StaticModelBatcher::placedObjectOf(const PlacedModelSource* p) {
    auto& table = placedTable();
    auto it = table.find(p);
    if (it == table.end()) return nullptr;
    if (!alive(it->second.life)) {
        // Its map was unloaded: the object went with it.
        table.erase(it);
        return nullptr;
    }
    return it->second.object;
}

void StaticModelBatcher::addInstance(const BrisalMath::Matrix4& m) {
    if (!template_ || !template_->object()) {
        Morva::Platform::Log::error("static batch: the model " +
                                    (template_ ? template_->path : std::string()) +
                                    " has no object to place");
        return;
    }
    if (!currentMapObject) {
        Morva::Platform::Log::error("static batch: no map object to place");
        return;
    }
    // Reuses the map object's own model and makes no copy: a second call for the same map object
    // moves it again, and the last matrix counts.
    SceneObject* o = placedObjectOf(currentMapObject);
    if (!o) {
        ModelInstance* inst = currentMapObject->placedModel();
        o = inst ? inst->object() : nullptr;
        if (!o) {
            Morva::Platform::Log::error("static batch: the map object has no placed model");
            return;
        }
        placedTable()[currentMapObject] = Placed{o, o->lifeToken()};
    }
    ModelInstance::place(*o, *template_, m);
}

void StaticModelBatcher::clearPlacedObjects() {
    placedTable().clear();
    currentMapObject = nullptr;
}

void StaticModelBatcher::forget(const PlacedModelSource* p) {
    placedTable().erase(p);
    if (currentMapObject == p) currentMapObject = nullptr;
}

size_t StaticModelBatcher::placedObjectCount() {
    // Entries whose object has died still count until placedObjectOf meets them.
    return placedTable().size();
}

} // namespace BrisalGfx
