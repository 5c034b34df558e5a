#pragma once
// The base of everything a render target draws: models, the map, billboards, the battle field.
// A render target hands itself to draw() as soon as the drawable is added; nothing is queued.
namespace BrisalGfx {

class Render;

class Drawable {
public:
    virtual ~Drawable() = default;
    // Draws into the render target; nothing in the base.
    virtual void draw(Render& render) {}
    // Nothing in the base; the drawable itself is not destroyed.
    void Release() {}
};

} // namespace BrisalGfx
