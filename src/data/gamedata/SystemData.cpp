/*
 * Keeps the game's switches, variables, options and play time, and moves them to and from a save
 * slot. Access by index first asks whether the index is event-local; if so the value lives in a
 * map keyed by event GUID and index, otherwise in a fixed array behind a range check. The clock
 * functions all start from the whole seconds that seconds() derives from the running total. The
 * stored form is a plain sequence of values, so save and load must change together and in the same
 * order. The shared default volumes serve both as the reset values and as the ceiling for volumes
 * from old slots.
 */
#include "data/gamedata/SystemData.h"

#include "data/TextFormat.h"
#include "data/gamedata/GameDataManager.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Morva::Common::GameData {

SystemData::SystemData() = default;

// ---- Switches and variables ----

void SystemData::SetSwitch(std::int32_t index, bool value, const Guid& eventGuid) {
    // The key holds the index as passed, with LOCAL_BASE still in it; the getters and the stored
    // form use the same key, so it must not be reduced to 0..9 in one place only.
    if (isLocal(index))
        LocalSwitches.set({eventGuid, index}, value);
    else if (index >= 0 && index < MAX_SWITCH)
        Switches[static_cast<std::size_t>(index)] = value;
}

void SystemData::SetVariable(std::int32_t index, std::int32_t value, const Guid& eventGuid) {
    if (isLocal(index))
        LocalVariables.set({eventGuid, index}, value);
    else if (index >= 0 && index < MAX_VARIABLE)
        Variables[static_cast<std::size_t>(index)] = value;
}

// An entry never set reads as false, and looking it up through find does not create it.
bool SystemData::GetSwitch(std::int32_t index, const Guid& eventGuid) const {
    if (isLocal(index)) {
        const bool* v = LocalSwitches.find({eventGuid, index});
        return v && *v;
    }
    // The range test has to come before the array access; a negative index would turn into a huge
    // one in the cast.
    return index >= 0 && index < MAX_SWITCH && Switches[static_cast<std::size_t>(index)];
}

std::int32_t SystemData::GetVariable(std::int32_t index, const Guid& eventGuid) const {
    if (isLocal(index)) {
        const std::int32_t* v = LocalVariables.find({eventGuid, index});
        return v ? *v : 0;
    }
    return index >= 0 && index < MAX_VARIABLE ? Variables[static_cast<std::size_t>(index)] : 0;
}

// ---- Play time ----

std::int64_t SystemData::seconds() const {
    // A NaN would pass through clamp unchanged, and converting it to an integer is undefined.
    if (std::isnan(playTime)) return 0;
    // The largest 64-bit integer is about 9.223e18. Clamping below it keeps the cast defined even
    // for an infinite play time.
    constexpr double limit = 9.2e18; // inside the 64-bit range
    return static_cast<std::int64_t>(std::clamp(std::trunc(playTime), -limit, limit));
}

namespace {
// Saturates where a plain cast would lose the high bits: the largest value of seconds() still
// gives about 2.5e15 hours, far beyond an int.
int toInt(std::int64_t v) {
    return static_cast<int>(
        std::clamp<std::int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}
} // namespace

int SystemData::getHour() const {
    return toInt(seconds() / 3600);
}

int SystemData::getMinute() const {
    const std::int64_t t = seconds();
    // Total minutes minus those in full hours: 3725 s is 62 minutes, less 1 * 60, which leaves 2.
    return toInt(t / 60 - (t / 3600) * 60);
}

int SystemData::getSecond() const {
    return toInt(seconds() % 60);
}

std::string SystemData::GetPlayTime() const {
    // Read once, so the three parts belong to the same moment. The hours stay in 64 bits here and
    // are not cut to an int as in getHour; 360000 s gives 100 hours, not a wrap into days.
    const std::int64_t t = seconds();
    const std::string h = std::to_string(t / 3600), m = std::to_string(t / 60 - (t / 3600) * 60),
                      s = std::to_string(t % 60);
    return formatComposite("{0:D2}:{1:D2}:{2:D2}", {h, m, s});
}

// ---- Options ----

void SystemData::restoreDefaults() {
    bgmVolume = sDefaultBgmVolume;
    seVolume = sDefaultSeVolume;
    messageSpeed = MessageSpeed::FAST;
    cursorPosition = CursorPosition::KEEP;
    controlType = ControlType::KEYBOARD_AND_GAMEPAD;
}

// Takes over the same five options that restoreDefaults resets; a new option belongs in both.
// Progress such as switches and play time is left alone.
void SystemData::copyConfigFrom(const SystemData& other) {
    messageSpeed = other.messageSpeed;
    cursorPosition = other.cursorPosition;
    controlType = other.controlType;
    bgmVolume = other.bgmVolume;
    seVolume = other.seVolume;
}

// Only ever lowers a volume: with a default of 50, 70 becomes 50 and 30 stays.
void SystemData::adjustVolume() {
    bgmVolume = std::min(bgmVolume, sDefaultBgmVolume);
    seVolume = std::min(seVolume, sDefaultSeVolume);
}

// ---- Stored form ----

void SystemData::save(BinaryWriter& w) const {
    w.WriteInt32(MAX_SWITCH);
    for (bool s : Switches)
        w.WriteBoolean(s);
    w.WriteInt32(MAX_VARIABLE);
    for (std::int32_t v : Variables)
        w.WriteInt32(v);
    w.WriteBoolean(menuAvailable);
    w.WriteBoolean(encountAvailable);
    w.WriteInt32(bgmVolume);
    w.WriteInt32(seVolume);
    w.WriteInt32(static_cast<std::int32_t>(messageSpeed));
    w.WriteInt32(static_cast<std::int32_t>(cursorPosition));
    w.WriteInt32(static_cast<std::int32_t>(controlType));
    w.WriteInt32(static_cast<std::int32_t>(LocalSwitches.size()));
    for (const auto& [key, value] : LocalSwitches) {
        w.WriteGuid(key.first);
        w.WriteInt32(key.second);
        w.WriteBoolean(value);
    }
    // A float has 24 significant bits, so near 100000 s the stored time is rounded to steps of
    // 1/128 s, and from 16777216 s on to steps of 2 s.
    w.WriteSingle(static_cast<float>(playTime));
    w.WriteBoolean(saveAvailable);
    w.WriteBoolean(dashAvailable);
    w.WriteInt32(moveSpeed);
    w.WriteInt32(static_cast<std::int32_t>(LocalVariables.size()));
    for (const auto& [key, value] : LocalVariables) {
        w.WriteGuid(key.first);
        w.WriteInt32(key.second);
        w.WriteInt32(value);
    }
    w.WriteInt32(MAX_STRING_VARIABLE);
    // An unset string is written as empty and therefore comes back as set but empty.
    for (const auto& s : StrVariables)
        w.WriteString(s ? *s : std::string());
}

void SystemData::load(Catalog&, BinaryReader& r) {
    // The volume rule of old slots applies however far the record was read.
    struct AdjustLast {
        SystemData& s;
        // Being a destructor, this runs on a normal return and also when a FormatError or a failed
        // read unwinds the function. The object is declared ahead of the first read for that
        // reason, and sRecentDataVersion must already hold the slot's version.
        ~AdjustLast() {
            if (GameDataManager::sRecentDataVersion <= 0) s.adjustVolume();
        }
    } adjustLast{*this};

    std::int32_t count = r.ReadInt32();
    // Checked before the loop, since the array has no room past MAX_SWITCH: 1000 passes, 1001
    // throws. With a smaller count the remaining switches keep their values.
    if (count > MAX_SWITCH) throw FormatError("the slot holds " + std::to_string(count) + " switches");
    for (std::int32_t i = 0; i < count && r.entryStored(count - i, 1); ++i)
        Switches[static_cast<std::size_t>(i)] = r.ReadBoolean();
    count = r.ReadInt32();
    // By now the switches have been replaced, so an exception here leaves the object partly
    // loaded.
    if (count > MAX_VARIABLE) throw FormatError("the slot holds " + std::to_string(count) + " variables");
    for (std::int32_t i = 0; i < count && r.entryStored(count - i, 4); ++i)
        Variables[static_cast<std::size_t>(i)] = r.ReadInt32();
    menuAvailable = r.ReadBoolean();
    encountAvailable = r.ReadBoolean();
    bgmVolume = r.ReadInt32();
    seVolume = r.ReadInt32();
    messageSpeed = static_cast<MessageSpeed>(r.ReadInt32());
    cursorPosition = static_cast<CursorPosition>(r.ReadInt32());
    controlType = static_cast<ControlType>(r.ReadInt32());
    count = r.ReadInt32();
    // The smallest entry is 21 bytes: 16 for the GUID, 4 for the index and 1 for the boolean.
    for (std::int32_t i = 0; i < count && r.entryStored(count - i, 21); ++i) {
        // GUID and index are read into locals first, because C++ does not fix the order in which
        // the arguments of one call are evaluated.
        const Guid guid = readGuid(r);
        const std::int32_t index = r.ReadInt32();
        LocalSwitches.set({guid, index}, r.ReadBoolean());
    }
    playTime = r.ReadSingle();
    saveAvailable = r.ReadBoolean();
    dashAvailable = r.ReadBoolean();
    moveSpeed = r.ReadInt32();
    count = r.ReadInt32();
    // Here an entry takes 24 bytes, as the value is a 4-byte integer.
    for (std::int32_t i = 0; i < count && r.entryStored(count - i, 24); ++i) {
        const Guid guid = readGuid(r);
        const std::int32_t index = r.ReadInt32();
        LocalVariables.set({guid, index}, r.ReadInt32());
    }
    // A larger count is cut and not refused: of 300 strings the first 256 are read. That works
    // because the strings come last, so no later field depends on reading past the surplus.
    count = std::min(r.ReadInt32(), MAX_STRING_VARIABLE);
    for (std::int32_t i = 0; i < count && r.entryStored(count - i, 1); ++i)
        StrVariables[static_cast<std::size_t>(i)] = r.ReadString();
}

} // namespace Morva::Common::GameData
