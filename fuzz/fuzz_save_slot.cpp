// Reads arbitrary text as a save slot (and the same bytes Base64-encoded, to reach the record
// readers), and checks that what a slot loads to saves to bytes that load and save again to
// themselves.
#include "../tools/SaveSlotSample.h"
#include "data/Catalog.h"
#include "data/gamedata/GameDataManager.h"
#include "platform/Base64.h"
#include "platform/Log.h"
#include "support/AllocationLimit.h"

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace Morva::Common;
using GameData::GameDataManager;

// Built on the first call and kept for the life of the process, so all inputs load against the
// same records.
Catalog& catalog() {
    static Catalog* c = [] {
        auto* made = new Catalog;
        Morva::Sample::fillSlotDatabase(*made);
        return made;
    }();
    return *c;
}

// A null state is a slot the reader rejected, which is a valid outcome; only a loaded one is
// tested.
void check(std::unique_ptr<GameDataManager> state) {
    if (!state) return;
    if (!state->party || !state->system || !state->start) __builtin_trap();
    state->system->GetPlayTime();
    state->party->checkInventoryEmptyNum();
    // Changing the heroes before the first write makes the round trip cover recalculated values
    // too, not only those just read.
    for (auto& hero : state->party->members) {
        hero->AddExp(1, catalog());
        hero->refreshEquipmentEffect(true, catalog());
    }
    // The baseline is this first write, not the input, because loading may normalise what the
    // input held.
    const std::vector<std::uint8_t> once = GameDataManager::writeSlotBytes(*state);
    std::string why;
    auto again = GameDataManager::readSlotBytes(catalog(), once, why);
    if (!again) {
        std::fprintf(stderr, "a written slot does not read back: %s\n", why.c_str());
        __builtin_trap();
    }
    if (GameDataManager::writeSlotBytes(*again) != once) __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Morva::Platform::Log::setSink([](Morva::Platform::LogLevel, std::string_view) {});
    // Built here so that its allocations come before any input's limit is set.
    catalog();
    MorvaFuzz::installAllocationLimit();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string encoded = Morva::Platform::Base64::encode({data, size});
    std::string why;
    // The limit grows with the input: 100 bytes give 6400 + 65536 = 71936. It is set after
    // encoding, so it covers just the two loads.
    MorvaFuzz::setAllocationLimit(64 * size + 64 * 1024);
    auto fromText = GameDataManager::readSlotText(catalog(), text, why);
    auto fromBytes = GameDataManager::readSlotText(catalog(), encoded, why);
    MorvaFuzz::setAllocationLimit(0);
    check(std::move(fromText));
    check(std::move(fromBytes));
    return 0;
}
