#pragma once
// The field logic engine, as far as the field scene and the game main object use it today:
// the mouse-cursor flag.
namespace Morva::Engine {

class MapScene;

class MapEngine {
public:
    // owner: the field scene (not owned).
    explicit MapEngine(MapScene* owner) : owner(owner) {}

    // Shows or hides the mouse cursor when the flag changes. This platform has no full-screen
    // mode, so the flag is all there is to change.
    void setCursorVisibility(bool visible) { cursorVisible = visible; }
    bool IsCursorVisible() const { return cursorVisible; }

    MapScene* owner;
    bool cursorVisible = true;
};

} // namespace Morva::Engine
