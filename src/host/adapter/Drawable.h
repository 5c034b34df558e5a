#pragma once
// The base of everything a render target draws: models, the map, billboards, the battle field.
// A render target hands itself to draw() as soon as the drawable is added; nothing is queued.
namespace Morva::Platform {
class MeshRenderer;
}

namespace BrisalGfx {

class Render;

class Drawable {
public:
    virtual ~Drawable() = default;
    // Draws into the render target; nothing in the base.
    virtual void draw(Render& render) {}
    // The mesh renderer number `index` of the drawable's placed copy in the host scene (a model's
    // draw state scrolls its texture through it); null in the base and for a missing index.
    virtual Morva::Platform::MeshRenderer* meshRendererAt(int index) { return nullptr; }
    // Nothing in the base; the drawable itself is not destroyed.
    void Release() {}
};

} // namespace BrisalGfx
