// Arbitrary text as a model definition (".def"), read for a model of 40 materials (so that
// material indices past the 32 animated ones occur), then a placed copy animates its materials
// for a few frames: no crash, and every texture offset a stepped animation gives is a cell of its
// grid.
#include "host/ModifiedModel.h"
#include "host/adapter/Model.h"
#include "platform/Log.h"
#include "platform/SceneManager.h"
#include "support/AllocationLimit.h"
#include "support/BridgeRoots.h"
#include "support/MaterialModel.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

using namespace Morva;

namespace {

std::shared_ptr<BrisalGfx::ModelData> sModel;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Platform::Log::setSink([](auto, auto) {});
    if (!Test::loadBridgeRoots()) return 0;
    sModel = Test::modelOfMaterials(40);
    MorvaFuzz::installAllocationLimit();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto definition = std::make_shared<Engine::ModifiedModelData>();
    definition->model = sModel;
    MorvaFuzz::setAllocationLimit(64 * size + 1024 * 1024);
    definition->readDefinition(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.def");
    MorvaFuzz::setAllocationLimit(0);
    for (std::size_t i = 0; i < Engine::ModifiedModelData::MAX_MATERIAL; ++i)
        if (definition->stopanimFrames[i] != 0 &&
            (definition->stopanimU[i] < 1 || definition->stopanimV[i] < 1 ||
             !(definition->stopanimInterval[i] > 0)))
            __builtin_trap();
    {
        Engine::ModifiedModelInstance copy(definition);
        for (float elapsed : {0.0f, 1.0f / 60, 0.5f, 1e30f}) {
            copy.update(elapsed);
            for (std::size_t i = 0; i < Engine::ModifiedModelData::MAX_MATERIAL; ++i) {
                if (definition->stopanimFrames[i] == 0) continue;
                const float u = copy.uscroll[i], v = copy.vscroll[i];
                if (!(u >= 0 && u < 1 && v > 0 && v <= 1)) __builtin_trap();
            }
        }
        copy.reapplyMtlScrollState();
        copy.Release();
    }
    Platform::SceneManager::main().endFrame();
    return 0;
}
