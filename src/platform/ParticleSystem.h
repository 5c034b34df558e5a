#pragma once
// A small CPU particle system: one emitter per scene object. It emits from a box or a sphere,
// moves particles under gravity and a velocity over lifetime, ages them, blends their colour and
// size over their lifetime, turns them, picks a tile of a texture sheet, and hands out quads
// (camera-facing billboards or quads in the emitter's own plane) for drawing.
//
// Sections: value types (curves, gradients, ranges); the emitter's modules; the component.
//
// The emitter runs in the scene's per-frame pass while it plays. Nothing here throws; nothing
// here knows of the game. Randomness comes from a generator of the emitter's own, seeded from the
// default seed, so that seeded runs repeat.
#include "platform/DrawTypes.h"
#include "platform/HostMath.h"
#include "platform/Random.h"
#include "platform/SceneObject.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Morva::Platform {

class Material;

// ---- Value types ----

struct CurveKey {
    float time = 0;
    float value = 0;
};

// A piecewise linear curve; before the first key and after the last the end values hold. An
// empty curve is 1 everywhere.
struct Curve {
    std::vector<CurveKey> keys;
    float evaluate(float t) const;
};

struct GradientColorKey {
    Color color{0, 0, 0, 0};
    float time = 0;
};
struct GradientAlphaKey {
    float alpha = 0;
    float time = 0;
};

// Colour keys give r, g, b; alpha keys give a. Between keys the value blends linearly; outside
// them the nearest key holds. Without colour keys the colour is white, without alpha keys the
// alpha is 1 (a new gradient's alpha).
struct Gradient {
    std::vector<GradientColorKey> colorKeys;
    std::vector<GradientAlphaKey> alphaKeys;
    Color evaluate(float t) const;
};

// A number that is either a constant or chosen uniformly between two constants.
struct MinMax {
    enum class Mode { Constant, TwoConstants };
    Mode mode = Mode::Constant;
    float min = 0;
    float max = 0;

    static MinMax constant(float v) { return {Mode::Constant, v, v}; }
    static MinMax between(float a, float b) { return {Mode::TwoConstants, a, b}; }
    // The constant, or the value at fraction f (0..1) from min to max.
    float at(float f) const { return mode == Mode::Constant ? max : min + (max - min) * f; }
};

// ---- Modules ----

enum class SimulationSpace { Local, World };
enum class ShapeType { Sphere, Box };
enum class RenderMode { Billboard, Mesh };
enum class RenderAlignment { View, Local };
enum class SortMode { None, YoungestInFront };

struct MainModule {
    float duration = 5;
    bool loop = true;
    bool prewarm = false;
    MinMax startLifetime = MinMax::constant(5);
    MinMax startSpeed = MinMax::constant(5);
    MinMax startSize = MinMax::constant(1);
    // Each new particle takes the colour at a uniformly random position (random-colour mode).
    bool startColorRandom = false;
    Gradient startColorGradient;
    Color startColor{1, 1, 1, 1};
    bool startRotation3D = false;
    MinMax startRotationX, startRotationY, startRotationZ; // radians
    float gravityModifier = 0;
    SimulationSpace simulationSpace = SimulationSpace::Local;
    int maxParticles = 1000;
};

struct EmissionModule {
    bool enabled = true;
    float rateOverTime = 10; // particles per second
};

struct ShapeModule {
    bool enabled = true;
    ShapeType shapeType = ShapeType::Sphere;
    Vec3 scale = Vec3::one();
    // 0: along the shape's direction (+z for a box, outwards for a sphere); 1: fully random.
    float randomDirectionAmount = 0;
};

struct VelocityOverLifetimeModule {
    bool enabled = false;
    MinMax x, y, z; // in the emitter's local space
};

struct ColorOverLifetimeModule {
    bool enabled = false;
    Gradient color;
};

struct SizeOverLifetimeModule {
    bool enabled = false;
    bool separateAxes = false;
    Curve x, y, z; // multipliers of the start size; x alone without separate axes
    float multiplier = 1;
};

struct RotationOverLifetimeModule {
    bool enabled = false;
    bool separateAxes = false;
    MinMax x, y, z; // radians per second; z alone without separate axes
};

struct TextureSheetAnimationModule {
    bool enabled = false;
    int numTilesX = 1;
    int numTilesY = 1;
    MinMax startFrame;    // fraction of the whole sheet
    MinMax frameOverTime; // fraction of the sheet added over the particle's life
};

struct RendererModule {
    RenderMode renderMode = RenderMode::Billboard;
    std::string meshName; // the mesh of Mesh mode (always drawn as a unit quad)
    RenderAlignment alignment = RenderAlignment::View;
    SortMode sortMode = SortMode::None;
    // The surface the quads are drawn with (shader, texture, blending); null draws nothing.
    std::shared_ptr<Material> material;
};

struct Particle {
    Vec3 position; // in the simulation space
    Vec3 velocity; // in the simulation space
    float startLifetime = 1;
    float remainingLifetime = 1;
    float startSize = 1;
    Color startColor;
    Vec3 rotation;                               // radians
    float startFrame = 0;                        // sheet fraction
    float randomX = 0, randomY = 0, randomZ = 0; // per-particle picks of the lifetime ranges
    std::uint64_t order = 0;                     // emission order; higher is younger
    float age() const { return startLifetime - remainingLifetime; }
    // 0 at birth, 1 at death.
    float normalizedAge() const { return startLifetime > 0 ? age() / startLifetime : 1; }
};

// One corner of a particle quad, ready to draw (world space, top-down texture coordinates).
struct ParticleVertex {
    Vec3 position;
    float u = 0, v = 0;
    Color color;
};

// ---- The component ----

class ParticleSystem : public Component {
public:
    ParticleSystem();

    MainModule main;
    EmissionModule emission;
    ShapeModule shape;
    VelocityOverLifetimeModule velocityOverLifetime;
    ColorOverLifetimeModule colorOverLifetime;
    SizeOverLifetimeModule sizeOverLifetime;
    RotationOverLifetimeModule rotationOverLifetime;
    TextureSheetAnimationModule textureSheetAnimation;
    RendererModule renderer;

    // Starts emitting; with prewarm on, first runs one whole cycle.
    void play();
    // Stops emitting; live particles keep moving until cleared or dead.
    void stop();
    // Removes every live particle.
    void clear();
    bool isPlaying() const { return playing_; }

    // Advances the emitter by dt seconds (the scene's per-frame pass calls it with the frame time).
    void simulate(float dt);
    void update(float elapsed) override { simulate(elapsed); }

    const std::vector<Particle>& particles() const { return particles_; }
    // The current size of a particle on each axis and its colour.
    Vec3 currentSize(const Particle& p) const;
    Color currentColor(const Particle& p) const;

    // Four corners per live particle (order: top-left, top-right, bottom-right, bottom-left), in
    // drawing order (oldest first under YoungestInFront). cameraRight and cameraUp are unit world
    // directions of the viewer, used by billboards.
    std::vector<ParticleVertex> buildQuads(Vec3 cameraRight, Vec3 cameraUp) const;

    void reseed(std::uint64_t seed) { random_.seed(seed); }

private:
    void emit(int count, const Mat4& toWorld);
    void step(float dt, const Mat4& toWorld);
    Mat4 emitterMatrix() const;

    std::vector<Particle> particles_;
    Random random_;
    bool playing_ = false;
    float emitCarry_ = 0;
    float time_ = 0;
    std::uint64_t nextOrder_ = 0;
};

} // namespace Morva::Platform
