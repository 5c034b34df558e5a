#pragma once
// The point and field state at which play resumes: the map and cell, the player's height and
// direction, the saved states of the map's events, the camera, the pictures, the followers,
// the game-over behaviour and the field's control and camera locks.
//
// Sections: event states; pictures; camera; followers; game-over settings; the start settings.
#include "data/Guid.h"
#include "data/gamedata/IGameDataItem.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Morva::Common::GameData {

// ---- Event states ----

// One map event as saved: position, direction, graphic and motion, and the position of its
// running parallel script.
class Event : public IGameDataItem {
public:
    void save(BinaryWriter& writer) const override;
    // The stack is emptied first; the script's state follows only when it was running.
    void load(Catalog& catalog, BinaryReader& reader) override;

    Guid guId;
    Guid graphic;
    std::string motion;
    std::int32_t dir = 0;
    float x = 0, y = 0, z = 0;
    bool scriptRunning = false;
    std::int32_t scriptState = 0;
    // The runner's loop and label stack; back() is the top. Stored from the top down.
    std::vector<std::int32_t> scriptStack;
    std::int32_t scriptCur = 0;
};

// ---- Pictures ----

// One picture of the picture layer.
class Sprite : public IGameDataItem {
public:
    enum class SpriteType : std::int32_t { PICTURE = 0, TEXT = 1, RECT = 2 };
    struct Color {
        std::uint8_t R = 0, G = 0, B = 0, A = 0;
        friend bool operator==(const Color&, const Color&) = default;
    };

    // The colour as one 32-bit value, R in the lowest byte and A in the highest.
    void save(BinaryWriter& writer) const override;
    void load(Catalog& catalog, BinaryReader& reader) override;

    std::int32_t index = 0;
    SpriteType type = SpriteType::PICTURE;
    Guid guid;
    std::int32_t zoom = 0;
    Color color;
    bool centerBase = false;
    std::int32_t x = 0;
    std::int32_t y = 0;
    bool visible = true;
    std::int32_t faceType = 0;
};

// ---- Camera ----

class CameraSettings : public IGameDataItem {
public:
    // The map camera's control modes: UNKNOWN -1, NORMAL 0, VIEW 1.
    static constexpr std::int32_t UNKNOWN = -1;
    static constexpr std::int32_t NORMAL = 0;
    static constexpr std::int32_t VIEW = 1;

    // The angles are stored x first.
    void save(BinaryWriter& writer) const override;
    void load(Catalog& catalog, BinaryReader& reader) override;

    std::int32_t cameraControlMode = NORMAL;
    float yangle = 0;
    float xangle = 0;
    float fovy = 0;
    float dist = 0;
    float eyeHeight = 0;
    std::array<float, 3> lookAtTarget{};
    bool useLookAtTargetPos = false;
};

// ---- Followers ----

class Followers : public IGameDataItem {
public:
    class Entry : public IGameDataItem {
    public:
        enum class FollowerType : std::int32_t { PARTY_MEMBER = 0, GRAPHIC = 1 };

        void save(BinaryWriter& writer) const override;
        void load(Catalog& catalog, BinaryReader& reader) override;

        Guid graphic;
        FollowerType type = FollowerType::PARTY_MEMBER;
        std::int32_t partyIndex = -1;
    };

    void save(BinaryWriter& writer) const override;
    // Appends the stored entries to the list.
    void load(Catalog& catalog, BinaryReader& reader) override;

    std::vector<Entry> list;
    bool visible = false;
};

// ---- Game-over settings ----

class GameOverSettings : public IGameDataItem {
public:
    enum class GameOverType : std::int32_t { DEFAULT = 0, RIVIVAL = 1, ADVANCED_RIVIVAL = 2 };
    enum class RivivalType : std::int32_t { SOLO = 0, ALL = 1 };

    void save(BinaryWriter& writer) const override;
    void load(Catalog& catalog, BinaryReader& reader) override;

    GameOverType gameOverType = GameOverType::DEFAULT;
    Guid mapGuid;
    std::int32_t x = 0;
    std::int32_t y = 0;
    RivivalType rivivalType = RivivalType::SOLO;
    std::int32_t rivivalHp = -1;
    std::int32_t rivivalMp = -1;
    Guid eventGuid;
};

// ---- The start settings ----

class StartSettings : public IGameDataItem {
public:
    // Without a camera (a new game's settings have none) the default camera is written.
    void save(BinaryWriter& writer) const override;
    // The event and picture lists are made only for a count above 0; heightAvailable becomes
    // true once the height is read; the followers are read into the existing ones.
    void load(Catalog& catalog, BinaryReader& reader) override;

    Guid map;
    std::int32_t x = 0;
    std::int32_t y = 0;
    float height = 0;
    bool heightAvailable = false;
    std::int32_t dir = -1;
    std::optional<std::vector<Event>> events;
    std::optional<CameraSettings> camera;
    std::optional<std::vector<Sprite>> sprites;
    Followers followers;
    GameOverSettings gameOverSettings;
    bool plLock = false;
    bool camLockedByEvent = false;
    bool camLock = false;
    bool camModeLock = false;
};

} // namespace Morva::Common::GameData

namespace Morva::Common {
using GameData::CameraSettings;
using GameData::Followers;
using GameData::GameOverSettings;
using GameData::StartSettings;
} // namespace Morva::Common
