#pragma once
// JSON helpers of the publisher layer, the random player id, and scoped reader-writer lock helpers.
#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>

namespace com::varnok::playforge {

class FrameworkUtils {
public:
    // The text with every U+FEFF removed from both ends.
    static std::string_view trimByteOrderMarks(std::string_view text);

    // Reads the JSON (byte-order marks trimmed) into a T through its from_json; nothing for JSON null.
    // Throws nlohmann::json's exceptions for malformed text or members of the wrong type.
    template <class T> static std::optional<T> JsonDeserialize(std::string_view text) {
        nlohmann::ordered_json j = nlohmann::ordered_json::parse(trimByteOrderMarks(text));
        if (j.is_null()) return std::nullopt;
        return j.get<T>();
    }
    // Compact text, or indented by four spaces.
    static std::string JsonSerialize(const nlohmann::ordered_json& value, bool indent);

    // "player" and 32 lower-case hexadecimal digits of a new random GUID, kept under "player-uuid" in
    // the host's key-value store (which is then saved); the kept id on later calls.
    static std::string GetRandomUserId();
};

class ReadWriteLockSlimExtend {
public:
    // Each runs the action inside the lock and leaves the lock also when the action throws.
    static void PerformUsingReadLock(std::shared_mutex& lock, const std::function<void()>& action);
    static void PerformUsingWriteLock(std::shared_mutex& lock, const std::function<void()>& action);
    // The standard reader-writer lock has no upgradeable mode: the action holds the lock exclusively.
    static void PerformUsingUpgradeableReadLock(std::shared_mutex& lock, const std::function<void()>& action);
};

} // namespace com::varnok::playforge
