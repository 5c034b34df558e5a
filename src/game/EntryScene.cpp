#include "game/EntryScene.h"

#include "game/HostEntry.h"
#include "host/HostUtil.h"
#include "host/adapter/Render.h"
#include "platform/AudioDevice.h"
#include "platform/Camera.h"
#include "platform/GraphicsDevice.h"
#include "platform/Light.h"
#include "platform/RenderTarget.h"
#include "platform/Renderer3D.h"
#include "platform/Routine.h"
#include "platform/SceneManager.h"

#include <string>

namespace Morva::Host {

void loadEntryScene(BootOptions boot) {
    Platform::SceneManager& scenes = Platform::SceneManager::main();
    scenes.addToBuild("Entry", [boot = std::move(boot)](Platform::Scene& scene) {
        using Common::HostUtil;
        for (size_t i = 0; i < HostUtil::ROOT_NAMES.size(); ++i) {
            Platform::SceneObject* root = scene.createObject(std::string(HostUtil::ROOT_NAMES[i]));
            if (i == static_cast<size_t>(HostUtil::ParentType::CAMERA)) root->addComponent<Platform::Camera>();
        }
        // Our maps are built at run time and bring no light of their own: the sun stands here,
        // high and from the front left, until a map's lighting places it.
        Platform::SceneObject* sun = scene.createObject("Directional Light");
        sun->setLocalEulerAngles({50, 30, 0});
        sun->addComponent<Platform::Light>();
        scene.createObject("Entry")->addComponent<Engine::HostEntry>(boot);
    });
    scenes.loadScene("Entry");
}

void updateFrame(float elapsed) {
    // A device that mixes only when asked hears of the time first, so that what the frame asks of
    // its sounds sees them played up to now.
    if (Platform::AudioDevice* audio = Platform::AudioDevice::current()) audio->advance(elapsed);
    Platform::SceneManager::main().update(elapsed);
    Platform::Scheduler::main().tickFrame(elapsed);
}

void drawFrame(const Platform::RenderTarget& target) {
    Platform::Renderer3D::main().renderCameras(Platform::SceneManager::main(), target);
}

std::shared_ptr<Platform::Texture> captureMainCamera(int width, int height) {
    Platform::Camera* camera = BrisalGfx::Render::currentCamera();
    if (!camera || !Platform::GraphicsDevice::current()) return nullptr;
    auto target = Platform::RenderTarget::create(width, height);
    if (!target) return nullptr;
    Platform::Renderer3D::main().render(*camera, Platform::SceneManager::main(), *target);
    // An opaque picture: what was drawn, with its coverage left out.
    Platform::Image image = target->readPixels();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            Platform::Rgba8 p = image.pixel(x, y);
            p.a = 255;
            image.setPixel(x, y, p);
        }
    Platform::GraphicsDevice::current()->frame().bind();
    return Platform::Texture::fromImage(image);
}

void overlayFrame(Platform::OverlayQueue& queue, int outputWidth, int outputHeight) {
    if (Engine::HostEntry* entry = Engine::HostEntry::self())
        entry->overlayPass(queue, outputWidth, outputHeight);
}

void endFrame() {
    Platform::Scheduler::main().tickEndOfFrame();
    Platform::SceneManager::main().endFrame();
}

} // namespace Morva::Host
