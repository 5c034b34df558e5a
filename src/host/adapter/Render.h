#pragma once
// Render targets of the drawing interface, as scene components: "defaultRender" stands for all
// 3D drawing and "guiRender" for 2D. Both are made once at start by the entry object on their own
// scene objects. They keep the viewport rectangle the game sets; the 3D scene is drawn by the host
// camera, so nothing is rendered through them yet.
#include "platform/SceneObject.h"

namespace BrisalGfx {

class Render : public Morva::Platform::Component {
public:
    struct Viewport {
        int x = 0, y = 0, w = 0, h = 0;
        friend bool operator==(const Viewport&, const Viewport&) = default;
    };

    void setViewport(int x, int y, int w, int h) { viewport = {x, y, w, h}; }
    const Viewport& getViewport() const { return viewport; }

    // Makes "defaultRender" and "guiRender" under `parent` (each a child object with a Render)
    // and remembers them; a second call replaces them.
    static void InitializeRender(Morva::Platform::SceneObject& parent);
    // The 3D render target (also the left eye); null before InitializeRender.
    static Render* getDefaultRender() { return defaultRender; }
    static Render* getRenderL() { return defaultRender; }
    // There is no right-eye target.
    static Render* getRenderR() { return nullptr; }
    static Render* getRender2D() { return guiRender; }
    static bool isSameScene(const Render* a, const Render* b) { return a == b; }
    // Forgets both targets (the process-wide reset); the scene owns the objects.
    static void reset();

    static inline Morva::Platform::SceneObject* defaultRenderObj = nullptr;
    static inline Morva::Platform::SceneObject* guiRenderObj = nullptr;
    static inline Render* defaultRender = nullptr;
    static inline Render* guiRender = nullptr;

private:
    Viewport viewport;
};

} // namespace BrisalGfx
