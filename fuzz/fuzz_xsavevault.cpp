// Arbitrary bytes as the preference file "xsavevault.sav", and the same bytes as the Base64 copy:
// whatever loads must save and load again to the same JSON.
#include "platform/KeyValueStore.h"
#include "platform/Log.h"
#include "publisher/PFCoreUtils.h"
#include "publisher/PlayforgeHost.h"
#include "publisher/XSaveVault.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

using namespace com::varnok::playforge;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Morva::Platform::KeyValueStore* store = [] {
        auto* s = new Morva::Platform::KeyValueStore;
        s->open("/nonexistent-folder/for-an-in-memory-store.db"); // falls back to memory
        PlayforgeHost::setKeyValueStore(s);
        return s;
    }();
    Morva::Platform::LogCapture quiet;
    const std::span<const std::uint8_t> bytes(data, size);

    // The copy holds the same bytes: once as they are (mostly not Base64), once encoded.
    const bool encoded = size > 0 && (data[0] & 1);
    store->set("xsavevault.sav_bkdata", encoded ? PFCoreUtils::Encrypter::encodeBytes(bytes)
                                                : std::string(reinterpret_cast<const char*>(data), size));
    XSaveVaultSaveModel model;
    model.loadFileBytes(bytes, "xsavevault.sav");

    // "IsLoaded" says only whether the copy was consulted; the pools come before it.
    auto pools = [](const std::string& json) { return json.substr(0, json.rfind(",\"IsLoaded\"")); };
    const std::string json = model.toJson();
    const auto image = XSaveVaultSaveModel::buildImage(json);
    if (!XSaveVaultSaveModel::checkImage(image)) __builtin_trap(); // a built image always checks
    XSaveVaultSaveModel again;
    again.loadFileBytes(image, "xsavevault.sav");
    if (pools(again.toJson()) != pools(json)) __builtin_trap(); // what was read survives a save
    return 0;
}
