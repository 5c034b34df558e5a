#pragma once
// The game-wide store of the saved state: switches, variables and string variables (game-wide
// and per event), the availability of the menu, encounters, saving and dashing, the player's
// options and the play time.
//
// Indexes 0..999 address the game-wide switches and variables; LOCAL_BASE .. LOCAL_BASE + 9 the
// entries of the event whose GUID the caller passes. Any other index reads false or 0 and
// ignores writes.
#include "data/GameSettings.h"
#include "data/Guid.h"
#include "data/OrderedMap.h"
#include "data/gamedata/IGameDataItem.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace Morva::Common::GameData {

class SystemData : public IGameDataItem {
public:
    static constexpr int MAX_SWITCH = Rom::GameSettings::MAX_SWITCH;
    static constexpr int MAX_VARIABLE = Rom::GameSettings::MAX_VARIABLE;
    static constexpr int MAX_LOCAL_VARIABLE = 10;
    static constexpr int MAX_STRING_VARIABLE = 256;
    static constexpr int LOCAL_BASE = Rom::GameSettings::LOCAL_SWITCH_OFFSET;

    enum class MessageSpeed : std::int32_t { IMMEDIATE = 0, FAST = 1, NORMAL = 2, SLOW = 3 };
    enum class CursorPosition : std::int32_t { KEEP = 0, NOT_KEEP = 1 };
    enum class ControlType : std::int32_t { KEYBOARD_AND_GAMEPAD = 0, MOUSE_TOUCH = 1 };

    // An event-local entry: the event's GUID and the index.
    using LocalKey = std::pair<Guid, std::int32_t>;
    struct LocalKeyHash {
        std::size_t operator()(const LocalKey& k) const noexcept {
            return GuidHash{}(k.first) ^
                   (static_cast<std::size_t>(static_cast<std::uint32_t>(k.second)) * 0x9E3779B97F4A7C15ULL);
        }
    };

    // Everything off or zero, the flags on, the default options, no play time.
    SystemData();

    void SetSwitch(std::int32_t index, bool value, const Guid& eventGuid = {});
    void SetVariable(std::int32_t index, std::int32_t value, const Guid& eventGuid = {});
    bool GetSwitch(std::int32_t index, const Guid& eventGuid = {}) const;
    std::int32_t GetVariable(std::int32_t index, const Guid& eventGuid = {}) const;

    // Adds a frame's elapsed seconds to the play time.
    void update(double elapsed) { playTime += elapsed; }
    // "H:MM:SS" with at least two digits each: 3725.9 s is "01:02:05".
    std::string GetPlayTime() const;
    int getHour() const;
    int getMinute() const;
    int getSecond() const;

    // The options screen's reset: default volumes, message speed, cursor memory and controls.
    void restoreDefaults();
    void copyConfigFrom(const SystemData& other);
    // A volume above its default becomes the default.
    void adjustVolume();

    // Always 1000 switches, 1000 variables and 256 string variables (an unset one as empty).
    void save(BinaryWriter& writer) const override;
    // A switch or variable count above 1000 is a FormatError. String variables past 256 are
    // skipped. A slot of version 0 or less gets adjustVolume().
    void load(Catalog& catalog, BinaryReader& reader) override;

    OrderedMap<LocalKey, bool, LocalKeyHash> LocalSwitches;
    OrderedMap<LocalKey, std::int32_t, LocalKeyHash> LocalVariables;
    std::array<bool, MAX_SWITCH> Switches{};
    std::array<std::int32_t, MAX_VARIABLE> Variables{};
    // None for a string variable never set.
    std::array<std::optional<std::string>, MAX_STRING_VARIABLE> StrVariables{};
    bool menuAvailable = true;
    bool encountAvailable = true;
    bool saveAvailable = true;
    bool dashAvailable = true;
    // The game settings' default volumes, set once at start.
    static inline std::int32_t sDefaultBgmVolume = Rom::GameSettings::DEFAULT_VOLUME;
    static inline std::int32_t sDefaultSeVolume = Rom::GameSettings::DEFAULT_VOLUME;
    // Percent.
    std::int32_t bgmVolume = sDefaultBgmVolume;
    std::int32_t seVolume = sDefaultSeVolume;
    // Seconds. Summed in double precision so that days of frame times neither drift nor stop
    // adding up; the slot stores it as a float.
    double playTime = 0;
    MessageSpeed messageSpeed = MessageSpeed::FAST;
    CursorPosition cursorPosition = CursorPosition::KEEP;
    ControlType controlType = ControlType::KEYBOARD_AND_GAMEPAD;
    // The walking speed last set by a script; -1 until then.
    std::int32_t moveSpeed = -1;

private:
    static bool isLocal(std::int32_t index) {
        return index >= LOCAL_BASE && index < LOCAL_BASE + MAX_LOCAL_VARIABLE;
    }
    // The whole seconds of play, saturated to 64 bits (0 for a play time that is not a number).
    std::int64_t seconds() const;
};

} // namespace Morva::Common::GameData

namespace Morva::Common {
using GameData::SystemData;
}
