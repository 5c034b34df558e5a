#pragma once
// A scene "Entry" holding only the scene bridge's roots, loaded and found by the bridge: for
// tests of what the adapters place under those roots.
#include "host/HostUtil.h"
#include "platform/SceneManager.h"

#include <string>
#include <string_view>

namespace Morva::Test {

// False when the scene could not be loaded.
inline bool loadBridgeRoots() {
    auto& scenes = Platform::SceneManager::main();
    scenes.addToBuild("Assets/Entry.scene", [](Platform::Scene& scene) {
        for (std::string_view name : Common::HostUtil::ROOT_NAMES)
            scene.createObject(std::string(name));
    });
    if (!scenes.loadScene("Entry")) return false;
    Common::HostUtil::Initialize();
    return true;
}

} // namespace Morva::Test
