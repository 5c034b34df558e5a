/*
 * Builds the entry scene and passes the host's frame calls on. updateFrame updates the scenes
 * before the scheduler's frame tick; endFrame goes the other way round, scheduler first. The
 * overlay is drawn only while a HostEntry exists.
 */
#include "host/EntryScene.h"

#include "host/HostEntry.h"
#include "platform/Camera.h"
#include "platform/Routine.h"
#include "platform/SceneManager.h"

namespace Morva::Host {

void loadEntryScene(BootOptions boot) {
    Platform::SceneManager& scenes = Platform::SceneManager::main();
    // The lambda keeps its own boot options, so the scene can be built after this call's parameter
    // is gone.
    scenes.addToBuild("Entry", [boot = std::move(boot)](Platform::Scene& scene) {
        for (const char* root : {"MapScene", "BattleScene", "Sound", "Template"})
            scene.createObject(root);
        scene.createObject("Main Camera")->addComponent<Platform::Camera>();
        scene.createObject("Entry")->addComponent<Engine::HostEntry>(boot);
    });
    scenes.loadScene("Entry");
}

void updateFrame(float elapsed) {
    Platform::SceneManager::main().update(elapsed);
    Platform::Scheduler::main().tickFrame(elapsed);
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
