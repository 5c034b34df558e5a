#pragma once
// A scene component that shows the objects below it only on named maps: each frame in which the
// field's current map has changed, every descendant is made active exactly when the map's name
// is in the list (or, with forwardMatch, begins with an entry), the answer inverted by invertFlag.
#include "data/Guid.h"
#include "platform/SceneObject.h"

#include <functional>
#include <string>
#include <vector>

namespace Morva::Common {

namespace Rom {
class Map;
}

class LUMOActivator : public Platform::Component {
public:
    // The field's current map, or null while there is none.
    using CurrentMap = std::function<const Rom::Map*()>;

    // `entry` stands for the running game: without one the component switches itself off.
    explicit LUMOActivator(CurrentMap entry = {}) : entry(std::move(entry)) {}

    // Whether the map's name selects the group; the list and both flags are read.
    bool matches(const Rom::Map& map) const;

    void start() override;
    void update(float elapsed) override;

    CurrentMap entry;
    std::vector<std::string> activeMapNameList;
    bool invertFlag = false;
    bool forwardMatch = false;
    Guid currentMapGuid;

private:
    void setDescendantsActive(bool active);
};

} // namespace Morva::Common
