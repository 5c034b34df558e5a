// Arbitrary text as a particle definition: read into emitters, which then play, move and are
// turned into quads, so that every value a line can set reaches the particle system.
#include "host/HostUtil.h"
#include "host/adapter/ParticleRoot.h"
#include "platform/Log.h"
#include "platform/ParticleSystem.h"
#include "platform/SceneManager.h"
#include "support/AllocationLimit.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

using namespace Morva;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Platform::Log::setSink([](auto, auto) {});
    Platform::SceneManager::main().createScene("Entry");
    MorvaFuzz::installAllocationLimit();
    return 0;
}

// Each input gets its own holder object, and the emitters read from the text are found again as
// the holder's children.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto& scenes = Platform::SceneManager::main();
    BrisalGfx::ParticleRoot root("res/character/3d/particle/fuzz.ptcl");
    Platform::SceneObject* holder = scenes.createObject("instance");
    if (!holder) return 0;
    // The limit grows with the input, so a short line with a huge count can't claim much memory:
    // 1000 bytes allow 64000 + 1048576 = 1112576.
    MorvaFuzz::setAllocationLimit(64 * size + 1024 * 1024);
    root.applyText(std::string_view(reinterpret_cast<const char*>(data), size), *holder);
    int played = 0;
    for (Platform::SceneObject* child : holder->children()) {
        auto* ps = child->getComponent<Platform::ParticleSystem>();
        // Only children with a particle system are counted, and only the first four are played,
        // which bounds the time.
        if (!ps || ++played > 4) continue;
        // A fixed seed makes a failing input fail the same way again.
        ps->reseed(1);
        ps->play();
        for (int frame = 0; frame < 3; ++frame)
            ps->simulate(1.0f / 30);
        auto quads = ps->buildQuads({1, 0, 0}, {0, 1, 0});
        // One quad of four vertices for each live particle.
        if (quads.size() != 4 * ps->particles().size()) __builtin_trap();
        if (static_cast<int>(ps->particles().size()) > ps->main.maxParticles) __builtin_trap();
    }
    MorvaFuzz::setAllocationLimit(0);
    holder->destroy();
    scenes.endFrame();
    return 0;
}
