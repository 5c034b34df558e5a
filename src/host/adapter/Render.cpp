/*
 * Drives the host's main camera from the view matrices of the 3D drawing and passes drawables
 * straight on to draw themselves. The camera is shared static state: a raw object pointer paired
 * with a life token, and code that needs the object goes through a lookup that tests the token
 * first. InitializeRender() also registers refind(), which swaps in the camera of a pre-built
 * scene. Matrices and light belong to each target, while reset() clears just the static part.
 */
#include "host/adapter/Render.h"

#include "data/Exceptions.h"
#include "host/HostUtil.h"
#include "host/adapter/DrawInfo.h"
#include "host/adapter/Drawable.h"
#include "host/adapter/Light.h"
#include "platform/Camera.h"
#include "platform/Log.h"
#include "platform/SceneManager.h"

#include <cmath>

namespace BrisalGfx {

using Morva::Common::HostUtil;
using Morva::Platform::Camera;
using Morva::Platform::Quat;
using Morva::Platform::SceneManager;
using Morva::Platform::SceneObject;

namespace {
constexpr const char* MAIN_CAMERA_NAME = "Main Camera";
constexpr float PI = 3.1415927f;

// Dead means either that the token has expired or that it still exists but holds false.
bool alive(const std::weak_ptr<const bool>& life) {
    auto token = life.lock();
    return token && *token;
}
} // namespace

void Render::InitializeRender(SceneObject& parent) {
    defaultRenderObj = parent.createChild("defaultRender");
    defaultRender = defaultRenderObj->addComponent<Render>();
    guiRenderObj = parent.createChild("guiRender");
    guiRender = guiRenderObj->addComponent<Render>();
    // The earlier registration goes first, so a second call doesn't leave refind() registered
    // twice; an id of 0 means none.
    if (sRefindId) HostUtil::removeRefind(sRefindId);
    sRefindId = HostUtil::addRefind(&Render::refind);
}

void Render::InitializeCamera() {
    mainCamera = SceneManager::main().find(MAIN_CAMERA_NAME);
    // Pointer and token must change together, as getKnownCamera() judges the one by the other.
    sMainCameraLife = mainCamera ? mainCamera->lifeToken() : std::weak_ptr<const bool>();
}

void Render::refind() {
    SceneObject* staticRoot = SceneManager::main().find(std::string(HostUtil::STATIC_ROOT_NAME));
    if (!staticRoot) return;
    SceneObject* camera = staticRoot->findChild(MAIN_CAMERA_NAME);
    if (!camera) return;
    // The old camera is switched off before the pointer moves. If it is the same object as the new
    // one, the activation at the end turns it back on.
    if (SceneObject* current = getKnownCamera()) current->setActive(false);
    mainCamera = camera;
    sMainCameraLife = camera->lifeToken();
    camera->setActive(true);
}

SceneObject* Render::getKnownCamera() {
    return mainCamera && alive(sMainCameraLife) ? mainCamera : nullptr;
}

SceneObject* Render::getMainCameraObject() {
    // While no camera exists, each call searches the scene again, so one that appears later is
    // picked up.
    if (!getKnownCamera()) InitializeCamera();
    return getKnownCamera();
}

Camera* Render::currentCamera() {
    SceneObject* object = getMainCameraObject();
    return object && object->activeInHierarchy() ? object->getComponent<Camera>() : nullptr;
}

void Render::setViewMatrix(const BrisalMath::Matrix4& proj, const BrisalMath::Matrix4& view) {
    // The 2D drawing passes an identity view with its orthographic projection every frame; the
    // 3D camera must stay where the 3D drawing put it.
    if (view.m == BrisalMath::Matrix4::identity().m) return;
    // Both matrices are kept before the camera lookup, so getViewMatrix() returns them even when
    // there is no camera to place.
    viewMatrix = view;
    ProjMatrix = proj;
    // The view takes world space to camera space, so its inverse holds the camera's own position
    // and rotation.
    const BrisalMath::Matrix4 world = BrisalMath::Matrix4::inverse(view);
    SceneObject* camera = getMainCameraObject();
    if (!camera) return;
    camera->setLocalPosition(HostUtil::ExtractPosition(world));
    // The host's rotations turn the other way about x and y, as its x axis is mirrored.
    const Morva::Platform::Vec3 e = HostUtil::ExtractRotation(world).eulerAngles();
    camera->setLocalRotation(Quat::euler(-e.x, -e.y, e.z));
    // The callers build the projection from the camera's angle; the host camera gets twice it.
    if (Camera* c = camera->getComponent<Camera>())
        c->setFieldOfView(4 * std::atan(1 / proj.m11()) * 180 / PI);
}

void Render::getViewMatrix(BrisalMath::Matrix4& pm, BrisalMath::Matrix4& vm) const {
    pm = ProjMatrix;
    vm = viewMatrix;
}

void Render::addDrawable(Drawable& d) {
    d.draw(*this);
}

void Render::setAmbientColor(const BrisalMath::Vector3& c) {
    if (!dorvLight) {
        Morva::Platform::Log::warning("render: an ambient colour without a light is ignored");
        return;
    }
    dorvLight->setAmbLightColor(Color(c.x, c.y, c.z, 1));
}

void Render::draw(DrawInfo& di) {
    if (di.drawable) di.drawable->draw(*this);
}

void Render::setClearColor(float r, float g, float b, float a) {
    if (Camera* c = currentCamera()) c->setBackgroundColor({r, g, b, a});
}

void Render::getColorTexture() {
    throw Morva::Common::NotImplemented();
}

void Render::resetCameraMatrix() {
    getMainCameraObject();
}

void Render::reset() {
    // Unregistered while the id is still known; clearing the id first would leave refind()
    // registered.
    if (sRefindId) HostUtil::removeRefind(sRefindId);
    sRefindId = 0;
    defaultRenderObj = guiRenderObj = nullptr;
    defaultRender = guiRender = nullptr;
    mainCamera = nullptr;
    sMainCameraLife.reset();
}

} // namespace BrisalGfx
