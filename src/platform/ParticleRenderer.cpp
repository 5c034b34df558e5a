/*
 * Rebuilds one mesh from the particle system's world-space quads on each update and hands it, with
 * the system's material, to a MeshRenderer on the same object. The camera that billboards face is
 * held in file-level state shared by all instances, so one scene search serves them until that
 * camera stops being usable.
 */
#include "platform/ParticleRenderer.h"

#include "platform/Camera.h"
#include "platform/Material.h"
#include "platform/Mesh.h"
#include "platform/MeshRenderer.h"
#include "platform/ParticleSystem.h"
#include "platform/Scene.h"
#include "platform/SceneManager.h"

namespace Morva::Platform {

namespace {

// The bare pointer cannot show that its camera is gone, so the life token of the camera's object
// is kept beside it and has to be tested before the pointer is followed.
Camera* sCamera = nullptr;
std::weak_ptr<const bool> sCameraAlive;

bool usable(Camera* c) {
    auto token = sCameraAlive.lock();
    return c && token && *token && c->enabled && c->object()->activeInHierarchy();
}

void findCamera(SceneObject* o, Camera*& best) {
    // An inactive object rules out its whole subtree, so its children are not searched.
    if (!o->activeSelf()) return;
    // The strict comparison keeps the first camera met when depths tie: with depths 1, 0, 0 the
    // second one wins.
    if (auto* c = o->getComponent<Camera>(); c && c->enabled && (!best || c->depth() < best->depth()))
        best = c;
    for (SceneObject* child : o->children())
        findCamera(child, best);
}

} // namespace

Camera* ParticleRenderer::viewCamera() {
    if (usable(sCamera)) return sCamera;
    sCamera = nullptr;
    Camera* best = nullptr;
    for (Scene* s : SceneManager::main().loadedScenes())
        for (SceneObject* root : s->rootObjects())
            findCamera(root, best);
    if (best) {
        sCamera = best;
        sCameraAlive = best->object()->lifeToken();
    }
    return sCamera;
}

void ParticleRenderer::reset() {
    sCamera = nullptr;
    sCameraAlive.reset();
}

void ParticleRenderer::start() {
    if (!renderer_) renderer_ = object()->addComponent<MeshRenderer>();
}

void ParticleRenderer::update(float) {
    if (!renderer_) start();
    rebuild();
}

void ParticleRenderer::rebuild() {
    auto* system = object()->getComponent<ParticleSystem>();
    if (!system || !renderer_) return;
    Vec3 right = Vec3::right(), up = Vec3::up();
    if (Camera* cam = viewCamera()) {
        Quat r = cam->object()->rotation();
        right = r * Vec3::right();
        up = r * Vec3::up();
    }
    std::vector<ParticleVertex> quads = system->buildQuads(right, up);
    if (!mesh_) mesh_ = std::make_shared<Mesh>();
    mesh_->positions.clear();
    mesh_->uvs.clear();
    mesh_->colors.clear();
    mesh_->normals.clear();
    mesh_->indices.clear();
    // The renderer places the mesh at the object: the quads go into the object's own space.
    Mat4 toLocal = object()->localToWorld().inverse().value_or(Mat4::identity());
    for (const ParticleVertex& v : quads) {
        mesh_->positions.push_back(toLocal.transformPoint(v.position));
        mesh_->uvs.push_back({v.u, v.v});
        mesh_->colors.push_back(v.color);
        mesh_->normals.push_back({0, 0, -1});
    }
    // The two triangles of a quad share the diagonal from corner 0 to corner 2; quad 1 gives 4, 5,
    // 6 and 4, 6, 7.
    for (std::uint32_t q = 0; q < quads.size() / 4; ++q)
        for (std::uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u})
            mesh_->indices.push_back(4 * q + k);
    mesh_->markChanged();
    renderer_->mesh = mesh_;
    renderer_->setSharedMaterial(0, system->renderer.material);
    renderer_->enabled = !quads.empty() && system->renderer.material != nullptr;
}

} // namespace Morva::Platform
