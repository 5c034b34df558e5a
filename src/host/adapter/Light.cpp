/*
 * Passes light settings on to the scene's one light object, held in static members that all Light
 * instances share. createDirection looks that object up and registers the lookup to run again on
 * scene changes; its colour and matrix arguments are not applied, so callers set them through the
 * setters. Each setter first asks isEnable, and those that touch the light object go through live,
 * which drops the pointers once it is gone.
 */
#include "host/adapter/Light.h"

#include "host/HostUtil.h"
#include "platform/SceneManager.h"

namespace BrisalGfx {

using Morva::Common::HostUtil;
using Morva::Platform::RenderSettings;

bool Light::isEnable() {
    if (!HostUtil::IsDivideMapScene()) return true;
    return HostUtil::IsImportMapScene();
}

void Light::refind() {
    lightObject = Morva::Platform::SceneManager::main().find(LIGHT_OBJECT_NAME);
    lightComponent = lightObject ? lightObject->getComponent<Morva::Platform::Light>() : nullptr;
    sLife = lightObject ? lightObject->lifeToken() : std::weak_ptr<const bool>{};
}

Morva::Platform::Light* Light::live() {
    auto p = sLife.lock();
    // An expired token and one that reads false both mean the object is gone; the cached pointers
    // are cleared before they can be followed.
    if (!p || !*p) {
        lightObject = nullptr;
        lightComponent = nullptr;
    }
    return lightComponent;
}

void Light::initLight() {
    refind();
    // Found again whenever the scene bridge loads a map scene or switches between map and battle.
    if (sRefindId == 0) sRefindId = HostUtil::addRefind([] { refind(); });
    // Our host has only the flat ambient colour; nothing else to switch.
}

std::unique_ptr<Light> Light::createDirection(const Color&, int, const BrisalMath::Matrix4&, int, int, int,
                                              int) {
    initLight();
    return std::make_unique<Light>();
}

void Light::setDirLightColor(const Color& c) {
    if (!isEnable()) return;
    if (auto* l = live()) l->color = HostUtil::convertToHostColor(c);
}

void Light::setAmbLightColor(const Color& c) {
    if (!isEnable()) return;
    // Needs no light object. Channels are scaled without a clamp: 0.9 becomes 1.197.
    RenderSettings::ambientLight = {c.r * 1.33f, c.g * 1.33f, c.b * 1.33f, c.a * 1.33f};
}

void Light::setPosture(const BrisalMath::Matrix4& m) {
    if (!isEnable() || !live()) return;
    lightObject->setPosition(HostUtil::ExtractPosition(m));
    const Morva::Platform::Vec3 e = HostUtil::ExtractRotation(m).eulerAngles();
    lightObject->setEulerAngles({e.x, e.y + 180, e.z + 180});
}

void Light::setRadius(float r) {
    if (!isEnable()) return;
    if (auto* l = live()) l->range = r;
}

void Light::reset() {
    lightObject = nullptr;
    lightComponent = nullptr;
    sLife.reset();
    sRefindId = 0;
}

} // namespace BrisalGfx
