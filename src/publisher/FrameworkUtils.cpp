/*
 * Helpers for text, JSON and locking, plus a random player id that is made once and then read back
 * from the key-value store.
 */
#include "publisher/FrameworkUtils.h"

#include "platform/Log.h"
#include "publisher/PlayforgeHost.h"

#include <array>
#include <mutex>
#include <random>

namespace com::varnok::playforge {

using Morva::Platform::Log;

// Strips repeated marks at both ends, so two marks before "a" still give "a". The result is a view
// into the caller's text and must not outlive it.
std::string_view FrameworkUtils::trimByteOrderMarks(std::string_view text) {
    constexpr std::string_view bom = "\xEF\xBB\xBF";
    while (text.starts_with(bom))
        text.remove_prefix(bom.size());
    while (text.ends_with(bom))
        text.remove_suffix(bom.size());
    return text;
}

std::string FrameworkUtils::JsonSerialize(const nlohmann::ordered_json& value, bool indent) {
    // Text that is not valid UTF-8 makes dump throw here.
    return value.dump(indent ? 4 : -1);
}

std::string FrameworkUtils::GetRandomUserId() {
    auto& store = PlayforgeHost::keyValueStore();
    std::string kept = store.get("player-uuid", "");
    if (!kept.empty()) {
        Log::info("player-uuid: " + kept);
        return kept;
    }
    std::random_device device;
    std::array<std::uint8_t, 16> bytes{};
    for (auto& b : bytes)
        b = static_cast<std::uint8_t>(device());
    // The masks keep the random low bits: 0xAB becomes 0x4B here, and 0xFF in byte 8 becomes 0xBF.
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40); // version 4
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80); // variant 1
    static constexpr char hex[] = "0123456789abcdef";
    std::string id = "player";
    for (std::uint8_t b : bytes) {
        id += hex[b >> 4];
        id += hex[b & 15];
    }
    store.set("player-uuid", id);
    store.save();
    return id;
}

void ReadWriteLockSlimExtend::PerformUsingReadLock(std::shared_mutex& lock,
                                                   const std::function<void()>& action) {
    std::shared_lock hold(lock);
    action();
}

void ReadWriteLockSlimExtend::PerformUsingWriteLock(std::shared_mutex& lock,
                                                    const std::function<void()>& action) {
    std::unique_lock hold(lock);
    action();
}

// A std::shared_mutex cannot be upgraded from shared to exclusive, so the lock is exclusive from
// the start and the action may write. It must not take the same lock again.
void ReadWriteLockSlimExtend::PerformUsingUpgradeableReadLock(std::shared_mutex& lock,
                                                              const std::function<void()>& action) {
    std::unique_lock hold(lock);
    action();
}

} // namespace com::varnok::playforge
