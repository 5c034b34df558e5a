#pragma once
// Anything that stands on a map: today only the hero, with its cell position, height, facing
// and hide causes. A cell is 1.0 unit; a character standing in cell (X, Z) has x = X + 0.5 and
// z = Z + 0.5.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Morva::Common::Rom {
class Event;
}

namespace Morva::Engine {

class ModifiedModelInstance;

class MapCharacter {
public:
    // Reasons for not drawing the character (bit flags); drawn only when none is set.
    enum HideCauses : std::int32_t {
        NONE = 0,
        BY_EVENT = 1,
        BY_FOLLOWERS = 2,
        BY_BATTLE = 4,
        BY_CAMERA = 16
    };
    // Direction codes: 0 faces -Z, 1 +Z, 2 -X, 3 +X.
    static constexpr int DIR_UP = 0;
    static constexpr int DIR_DOWN = 1;
    static constexpr int DIR_LEFT = 2;
    static constexpr int DIR_RIGHT = 3;

    MapCharacter() = default;
    // An event's character; ev is the catalog's record (not owned).
    explicit MapCharacter(Common::Rom::Event* ev) : rom(ev) {}

    int getDirection() const { return mDirection; }
    // Codes outside 0..3 are ignored. The facing turns at once: nothing animates turns yet.
    void setDirection(int dir, bool immediate, bool force);
    void setHide(std::int32_t cause) { hide |= cause; }
    void resetHide(std::int32_t cause) { hide &= ~cause; }
    bool isVisible() const { return hide == NONE; }
    // Releases the graphic; nothing to release yet.
    void Reset() {}

    // The motions stored beside a model, in its folder's "motion" folder: each file is loaded as a
    // model, kept in `list` and registered on mdl by its motion name. Returns the names, in the
    // order the folder lists the files; empty when mdl is null or there is no such folder.
    static std::vector<std::string>
    loadSeparatedMotions(const std::string& path, ModifiedModelInstance* mdl,
                         std::vector<std::shared_ptr<ModifiedModelInstance>>& list);
    // One motion file: its name is the part of the file name after the last "_" and before the
    // last "."; it loops unless the file name holds "_o_". "" when the file does not exist.
    static std::string loadMotion(const std::string& file, ModifiedModelInstance* mdl,
                                  std::vector<std::shared_ptr<ModifiedModelInstance>>& list);
    // The motion name and looping of a motion file name.
    static std::string motionNameOf(const std::string& file);
    static bool motionLoops(const std::string& file);

    // The logical position on the grid, and the height.
    float x = 0.5f;
    float z = 0;
    float y = 0.5f;
    std::int32_t hide = NONE;
    int mDirection = DIR_DOWN;
    // The event record of an event character; none for the hero.
    Common::Rom::Event* rom = nullptr;
};

} // namespace Morva::Engine
