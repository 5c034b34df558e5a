#pragma once
// The field logic engine, as far as the field scene, the game main object and the characters use
// it today: the mouse-cursor flag and the character collision of free movement.
namespace Morva::Engine {

class MapCharacter;
class MapScene;

class MapEngine {
public:
    // owner: the field scene (not owned).
    explicit MapEngine(MapScene* owner) : owner(owner) {}

    // Shows or hides the mouse cursor when the flag changes. This platform has no full-screen
    // mode, so the flag is all there is to change.
    void setCursorVisibility(bool visible) { cursorVisible = visible; }
    bool IsCursorVisible() const { return cursorVisible; }

    // The first other character of the field standing on the cell at (dx, dz) from self's cell
    // whose body overlaps self's height; null when none (or without an owner).
    MapCharacter* checkCharCollision(const MapCharacter* self, int dx, int dz) const;

    MapScene* owner;
    bool cursorVisible = true;
};

} // namespace Morva::Engine
