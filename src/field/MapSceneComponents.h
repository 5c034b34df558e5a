#pragma once
// The components that pre-built map scenes carry on their objects: billboards that face the
// camera, the weather object that follows the player, the fog distances of the camera mode, the
// sky that stays around the hero, object animations started on enable, terrain chips animated in
// the terrain texture and texture scrolling. (The marker ObjectInfo is in host/ObjectInfo.h.)
// The built display mode places none of them; games that ship pre-built scenes bring them.
//
// Scene coordinates mirror the map's x axis: map point (x, y, z) is at (-x, y, z). The classes are
// in the global namespace, as the scenes name them; this EnvironmentEffect is not the built mode's
// Morva::Engine::EnvironmentEffect. Main thread only; with no game running (a scene opened on its
// own) the components that read the field do nothing.
#include "platform/HostMath.h"
#include "platform/Mesh.h"
#include "platform/SceneObject.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Morva::Platform {
class MeshRenderer;
class ParticleSystem;
class Texture;
} // namespace Morva::Platform

// Turns its object to face the camera's heading; the first billboard of a frame finds the turn
// and the others share it.
class BillBoard : public Morva::Platform::Component {
public:
    // The turn shared in the current frame; the identity between frames.
    static inline Morva::Platform::Quat sRotation = Morva::Platform::Quat::identity();
    Morva::Platform::Quat origRotation;

    void start() override;
    void update(float elapsed) override;
    void lateUpdate(float elapsed) override;
};

// The scene's weather: waits two frames, then follows the focus point and keeps its particle
// systems playing.
class EnvironmentEffect : public Morva::Platform::Component {
public:
    int mPrewarmWaitCounter = 2;
    std::vector<Morva::Platform::ParticleSystem*> mParticleList;

    void start() override;
    void update(float elapsed) override;
    // Stops and clears every playing system; starts every one that is not playing.
    void Stop();
    void Play();
};

// The host's linear fog for the map's camera mode.
class Fog : public Morva::Platform::Component {
public:
    bool isEnableFog = true;
    float firstParsonFogNear = 20;
    float firstParsonFogFar = 70;
    float threadParsonFogNear = 75;
    float threadParsonFogFar = 135;

    void update(float elapsed) override;
};

// Keeps the sky around the hero.
class SkyboxPosition : public Morva::Platform::Component {
public:
    void update(float elapsed) override;
};

// Restarts the object's animation each time the object is enabled.
class AnimationMotion : public Morva::Platform::Component {
public:
    bool IsLoop = true;

    void onEnable() override { Run(); }
    // Sets the animator's "loop" flag and fires its trigger "init"; nothing without an animator.
    void Run();
};

// One animated chip: its source image (0xRRGGBBAA pixels) and where its 48 x 48 slices lie in
// the terrain texture (pixels from the texture's top).
struct AnimationTerrain_ChipVariations {
    Morva::Platform::Vec2 TextureSize{0, 0};
    std::vector<std::uint32_t> ColorData;
    std::vector<Morva::Platform::Vec2> UvList;
};

// Steps the animated chips of the terrain texture every 0.33 s.
class AnimationTerrain : public Morva::Platform::Component {
public:
    static constexpr float INTERVAL = 0.33f;
    static constexpr int GRID = 48;

    int MapTextureHeight = 0;
    std::vector<AnimationTerrain_ChipVariations> ChipVariations;
    float mElapsedTime = 0;
    int mCurrentUvIndex = 0;
    std::shared_ptr<Morva::Platform::Texture> mTexture;

    void start() override;
    void update(float elapsed) override;
    // Copies the w x h block of pix (row width swidth) from (sx, sy) to the texture at (x, y),
    // rows upwards from y; pixels of alpha 0 become transparent black. Source pixels outside pix
    // are transparent.
    void storeSubPixel2D(int x, int y, int w, int h, const std::vector<std::uint32_t>& pix, int sx, int sy,
                         int swidth);
};

// Scrolls or steps the texture of the object's mesh.
class AnimationUV : public Morva::Platform::Component {
public:
    bool IsStopAnimation = false;
    int StopAnimationU = 0;
    int StopAnimationV = 0;
    int StopAnimationFrames = 0;
    float StopAnimationInterval = 0;
    Morva::Platform::Vec2 SpeedUV{0, 0};
    Morva::Platform::MeshRenderer* mMesh = nullptr;
    float mAnimationTime = 0;

    void start() override;
    void update(float elapsed) override;
    // The texture offset at time t; a stepped animation of no frames, grid or interval stays at
    // its first frame.
    Morva::Platform::Vec2 offsetAt(float t) const;
};
