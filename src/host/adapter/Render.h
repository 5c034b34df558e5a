#pragma once
// Render targets of the drawing interface, as scene components: "defaultRender" stands for all
// 3D drawing and "guiRender" for 2D. Both are made once at start by the entry object on their own
// scene objects. The 3D scene is drawn by the host's main camera, so a render target draws its
// drawables at once and keeps no list; what it turns into host state is the view: every view
// matrix it accepts places the main camera.
//
// The main camera is the active scene object "Main Camera", found when first needed and again
// after it was destroyed; a pre-built map scene brings its own ("lumo_static/Main Camera"), which
// refind() switches to.
#include "host/adapter/BrisalMath.h"
#include "platform/SceneObject.h"

#include <memory>

namespace Morva::Platform {
class Camera;
}

namespace BrisalGfx {

class Drawable;
class DrawInfo;
class Light;

class Render : public Morva::Platform::Component {
public:
    // ---- The two targets ----

    // Makes "defaultRender" and "guiRender" under `parent` (each a child object with a Render),
    // remembers them and lets them follow the scene bridge's refinds; a second call replaces them.
    static void InitializeRender(Morva::Platform::SceneObject& parent);
    // The 3D render target (also the left eye); null before InitializeRender.
    static Render* getDefaultRender() { return defaultRender; }
    static Render* getRenderL() { return defaultRender; }
    // There is no right-eye target.
    static Render* getRenderR() { return nullptr; }
    static Render* getRender2D() { return guiRender; }
    // True when both are the same target (two null ones count as the same).
    static bool isSameScene(const Render* a, const Render* b) { return a == b; }

    // ---- The main camera ----

    // Takes the active object "Main Camera" as the main camera (none when there is no such object).
    static void InitializeCamera();
    // When the active scene holds "lumo_static" with a child "Main Camera": deactivates the current
    // main camera and makes that child the main camera, active.
    static void refind();
    // The main camera's object, looked up again when none is known or it was destroyed; null when
    // there is none.
    static Morva::Platform::SceneObject* getMainCameraObject();
    // The camera of the main camera's object while that object is active; else null.
    static Morva::Platform::Camera* currentCamera();

    // ---- One target ----

    // The viewport is the host camera's: nothing changes.
    void setViewport(int x, int y, int w, int h) {}
    // Keeps both matrices and places the main camera from the view (position and rotation from
    // its inverse, x and y mirrored; field of view twice the projection's). An identity view is
    // ignored: nothing is kept and the camera stays.
    void setViewMatrix(const BrisalMath::Matrix4& proj, const BrisalMath::Matrix4& view);
    // The matrices last kept (all zero before the first).
    void getViewMatrix(BrisalMath::Matrix4& pm, BrisalMath::Matrix4& vm) const;
    // Draws the drawable into this target at once. The drawing calls are virtual so that a test
    // can record them.
    virtual void addDrawable(Drawable& d);
    // Draws the draw state's owner drawable (a model's) at once; nothing for a state without one.
    virtual void draw(DrawInfo& di);
    // The light the ambient colour goes through (not owned).
    virtual void setLight(Light* light) { dorvLight = light; }
    // The scene's ambient colour (c, 1), through the light set before; without one nothing
    // changes (logged).
    virtual void setAmbientColor(const BrisalMath::Vector3& c);
    // Nothing is culled here.
    virtual bool viewVolumeCheck(const BrisalMath::Vector3& p, float size) const { return true; }
    // The colour the main camera clears to (components 0..1); nothing without a main camera.
    virtual void setClearColor(float r, float g, float b, float a);
    // Not available on this platform: throws NotImplemented.
    void getColorTexture();
    // Finds the main camera when none is known; the host camera keeps no projection of ours, so
    // it already projects as the host's default.
    void resetCameraMatrix();

    // Forgets both targets and the main camera (the process-wide reset); the scene owns the objects.
    static void reset();

    static inline Morva::Platform::SceneObject* defaultRenderObj = nullptr;
    static inline Morva::Platform::SceneObject* guiRenderObj = nullptr;
    static inline Render* defaultRender = nullptr;
    static inline Render* guiRender = nullptr;
    static inline Morva::Platform::SceneObject* mainCamera = nullptr;

    BrisalMath::Matrix4 viewMatrix = zeroMatrix();
    BrisalMath::Matrix4 ProjMatrix = zeroMatrix();

private:
    Light* dorvLight = nullptr;
    // The main camera while its object lives; null otherwise.
    static Morva::Platform::SceneObject* getKnownCamera();
    static BrisalMath::Matrix4 zeroMatrix() {
        BrisalMath::Matrix4 m;
        m.m.fill(0);
        return m;
    }
    static inline std::weak_ptr<const bool> sMainCameraLife;
    static inline int sRefindId = 0;
};

} // namespace BrisalGfx
