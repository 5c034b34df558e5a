/*
 * Advances particles in time steps and turns the live ones into textured, coloured quads. A frame
 * update goes through simulate() to step(), which ages and moves the particles, drops the dead and
 * then emits new ones; play() runs the same step repeatedly to prewarm. Positions and velocities
 * stay in the chosen simulation space, and buildQuads() brings them to world space without
 * changing any state. Curves and gradients share one key search, evaluated at a particle's
 * normalized age. The particle list stays in emission order, which drawing relies on.
 */
#include "platform/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace Morva::Platform {

namespace {

constexpr Vec3 SCENE_GRAVITY{0, -9.81f, 0};
// Prewarm runs the cycle in steps no longer than this.
constexpr float PREWARM_STEP = 1.0f / 30.0f;

float lerp(float a, float b, float t) {
    return a + (b - a) * t;
}

// Takes pointers already in time order and at least one of them, since it reads the front without
// a check. It follows the same rules as the sorted path of evaluateKeys, so both give the same
// result for the same keys.
template <class Key, class Get> float evaluateSorted(const std::vector<const Key*>& keys, float t, Get get) {
    if (t <= keys.front()->time) return get(*keys.front());
    for (std::size_t i = 1; i < keys.size(); ++i) {
        const Key& a = *keys[i - 1];
        const Key& b = *keys[i];
        if (t <= b.time) {
            float span = b.time - a.time;
            return span > 0 ? lerp(get(a), get(b), (t - a.time) / span) : get(b);
        }
    }
    return get(*keys.back());
}

template <class Key, class Get>
float evaluateKeys(const std::vector<Key>& keys, float t, float fallback, Get get) {
    if (keys.empty()) return fallback;
    auto byTime = [](const Key& a, const Key& b) { return a.time < b.time; };
    // Keys already in order are searched in place, which spares the common case an allocation on
    // every evaluation.
    if (std::is_sorted(keys.begin(), keys.end(), byTime)) {
        if (t <= keys.front().time) return get(keys.front());
        for (std::size_t i = 1; i < keys.size(); ++i) {
            const Key& a = keys[i - 1];
            const Key& b = keys[i];
            // The first key at or after t closes the segment. With keys (0, 0) and (1, 10), t =
            // 0.25 gives 2.5. Two keys at the same time make a jump: exactly there the earlier one
            // holds, and just after it the blend starts from the later one.
            if (t <= b.time) {
                float span = b.time - a.time;
                return span > 0 ? lerp(get(a), get(b), (t - a.time) / span) : get(b);
            }
        }
        return get(keys.back());
    }
    // Keys out of time order (a file may give them so): search them in order of time.
    std::vector<const Key*> sorted;
    sorted.reserve(keys.size());
    for (const Key& k : keys)
        sorted.push_back(&k);
    // The sort is stable so that keys with equal times keep their listed order, which decides the
    // two sides of a jump.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Key* a, const Key* b) { return a->time < b->time; });
    return evaluateSorted(sorted, t, get);
}

// Vectors too short to give a reliable direction yield the fallback, which also avoids a division
// by zero.
Vec3 normalizedOr(Vec3 v, Vec3 fallback) {
    float len = v.length();
    return len > 1e-6f ? v / len : fallback;
}

} // namespace

float Curve::evaluate(float t) const {
    return evaluateKeys(keys, t, 1.0f, [](const CurveKey& k) { return k.value; });
}

Color Gradient::evaluate(float t) const {
    Color c{1, 1, 1, 1};
    c.r = evaluateKeys(colorKeys, t, 1.0f, [](const GradientColorKey& k) { return k.color.r; });
    c.g = evaluateKeys(colorKeys, t, 1.0f, [](const GradientColorKey& k) { return k.color.g; });
    c.b = evaluateKeys(colorKeys, t, 1.0f, [](const GradientColorKey& k) { return k.color.b; });
    // Alpha has its own keys and times, so it blends independently of the colour channels.
    c.a = evaluateKeys(alphaKeys, t, 1.0f, [](const GradientAlphaKey& k) { return k.alpha; });
    return c;
}

ParticleSystem::ParticleSystem() = default;

void ParticleSystem::play() {
    // A second call while playing changes nothing; it neither restarts the cycle nor prewarms
    // again. Particles left from an earlier run are kept.
    if (playing_) return;
    playing_ = true;
    time_ = 0;
    emitCarry_ = 0;
    if (main.prewarm && main.loop && main.duration > 0) {
        Mat4 toWorld = emitterMatrix();
        // Rounding the count up and dividing again makes the steps cover the cycle evenly without
        // passing the limit: a duration of 0.05 gives 2 steps of 0.025.
        int steps = std::max(1, static_cast<int>(std::ceil(main.duration / PREWARM_STEP)));
        float dt = main.duration / static_cast<float>(steps);
        for (int i = 0; i < steps; ++i)
            step(dt, toWorld);
    }
}

void ParticleSystem::stop() {
    playing_ = false;
}

void ParticleSystem::clear() {
    particles_.clear();
}

Mat4 ParticleSystem::emitterMatrix() const {
    return object() ? object()->localToWorld() : Mat4::identity();
}

void ParticleSystem::simulate(float dt) {
    // Written as a negation so that a NaN time is rejected along with zero and negative ones.
    if (!(dt > 0)) return;
    // A stopped emitter goes on stepping while particles remain, so that they can finish their
    // lives.
    if (!playing_ && particles_.empty()) return;
    step(dt, emitterMatrix());
}

// Adds up to count particles, stopping at maxParticles. Values are drawn from random_ even for
// constant ranges, so the number and order of draws matter: changing them alters what a given seed
// produces.
void ParticleSystem::emit(int count, const Mat4& toWorld) {
    bool world = main.simulationSpace == SimulationSpace::World;
    for (int n = 0; n < count && static_cast<int>(particles_.size()) < main.maxParticles; ++n) {
        Particle p;
        Vec3 pos = Vec3::zero();
        Vec3 dir{0, 0, 1};
        if (shape.enabled) {
            if (shape.shapeType == ShapeType::Box) {
                // The box is centred on the emitter: a scale of 4 on x gives positions from -2 to
                // 2.
                pos = {random_.range(-0.5f, 0.5f), random_.range(-0.5f, 0.5f), random_.range(-0.5f, 0.5f)};
                pos = Vec3::scale(pos, shape.scale);
            } else {
                Vec3 unit = normalizedOr(
                    {random_.range(-1.0f, 1.0f), random_.range(-1.0f, 1.0f), random_.range(-1.0f, 1.0f)},
                    dir);
                dir = unit;
                // The cube root offsets the growth of volume with radius, which would otherwise
                // crowd particles at the centre: a draw of 0.125 lands at radius 0.5. Here scale
                // acts as a radius, not as a full width.
                pos = Vec3::scale(unit * std::cbrt(random_.value()), shape.scale);
            }
            float amount = std::clamp(shape.randomDirectionAmount, 0.0f, 1.0f);
            if (amount > 0) {
                Vec3 r = normalizedOr(
                    {random_.range(-1.0f, 1.0f), random_.range(-1.0f, 1.0f), random_.range(-1.0f, 1.0f)},
                    dir);
                // An amount of 0.25 mixes three parts shape direction with one part random. If the
                // two nearly cancel out, the shape direction is kept.
                dir = normalizedOr(dir * (1 - amount) + r * amount, dir);
            }
        }
        Vec3 velocity = dir * main.startSpeed.at(random_.value());
        p.position = world ? toWorld.transformPoint(pos) : pos;
        p.velocity = world ? toWorld.transformDirection(velocity) : velocity;
        p.startLifetime = std::max(0.0f, main.startLifetime.at(random_.value()));
        p.remainingLifetime = p.startLifetime;
        p.startSize = main.startSize.at(random_.value());
        p.startColor =
            main.startColorRandom ? main.startColorGradient.evaluate(random_.value()) : main.startColor;
        if (main.startRotation3D)
            p.rotation = {main.startRotationX.at(random_.value()), main.startRotationY.at(random_.value()),
                          main.startRotationZ.at(random_.value())};
        else
            p.rotation = {0, 0, main.startRotationZ.at(random_.value())};
        p.startFrame = textureSheetAnimation.startFrame.at(random_.value());
        // These picks are fixed at birth, so a particle keeps the same place in each lifetime
        // range instead of jittering from step to step.
        p.randomX = random_.value();
        p.randomY = random_.value();
        p.randomZ = random_.value();
        p.order = nextOrder_++;
        // A particle with no lifetime is not stored, though it has used up its draws, its order
        // number and one of the count.
        if (p.startLifetime > 0) particles_.push_back(p);
    }
}

// Existing particles are handled before new ones are emitted, so a newborn stays at its birth
// position until the next step, and room freed by the dead can be refilled at once.
void ParticleSystem::step(float dt, const Mat4& toWorld) {
    bool world = main.simulationSpace == SimulationSpace::World;
    // Gravity acts in the scene; a local simulation sees it turned into the emitter's frame.
    Vec3 gravity = SCENE_GRAVITY * main.gravityModifier;
    if (!world) {
        // If the matrix has no inverse, gravity keeps its scene direction.
        if (auto inv = toWorld.inverse()) gravity = inv->transformDirection(gravity);
    }
    for (Particle& p : particles_) {
        p.remainingLifetime -= dt;
        p.velocity = p.velocity + gravity * dt;
        // This velocity is added to the movement only and not stored in p.velocity; storing it
        // would make it build up like an acceleration.
        Vec3 extra = Vec3::zero();
        if (velocityOverLifetime.enabled) {
            extra = {velocityOverLifetime.x.at(p.randomX), velocityOverLifetime.y.at(p.randomY),
                     velocityOverLifetime.z.at(p.randomZ)};
            if (world) extra = toWorld.transformDirection(extra);
        }
        p.position = p.position + (p.velocity + extra) * dt;
        if (rotationOverLifetime.enabled) {
            if (rotationOverLifetime.separateAxes)
                p.rotation = p.rotation + Vec3{rotationOverLifetime.x.at(p.randomX),
                                               rotationOverLifetime.y.at(p.randomY),
                                               rotationOverLifetime.z.at(p.randomZ)} *
                                              dt;
            else
                p.rotation.z += rotationOverLifetime.z.at(p.randomZ) * dt;
        }
    }
    // Removal keeps the order of the survivors. Swapping the last particle into a gap would break
    // the oldest-first order that buildQuads() depends on.
    std::erase_if(particles_, [](const Particle& p) { return p.remainingLifetime <= 0; });

    if (!playing_) return;
    // The end is tested before time advances, so the step that crosses the duration still emits.
    // Playing then ends, and the remaining particles live on through simulate().
    if (!main.loop && time_ >= main.duration) {
        playing_ = false;
        return;
    }
    time_ += dt;
    if (main.loop && main.duration > 0 && time_ >= main.duration) time_ = std::fmod(time_, main.duration);
    if (emission.enabled && emission.rateOverTime > 0) {
        // The carry holds fractions of a particle between steps: at rate 10 and dt 0.05 each step
        // adds 0.5, so one particle appears every second step.
        emitCarry_ += emission.rateOverTime * dt;
        // No more than the emitter can hold in one step (also catches rates too big to count).
        float cap = static_cast<float>(std::max(0, main.maxParticles));
        // The negated test also catches NaN, so the conversion to int below gets a number it can
        // hold when maxParticles is moderate.
        if (!(emitCarry_ < cap)) emitCarry_ = cap;
        int count = static_cast<int>(emitCarry_);
        // The whole count is taken off even if emit() stops early at maxParticles, so particles
        // that found no room are dropped rather than saved for later.
        emitCarry_ -= static_cast<float>(count);
        emit(count, toWorld);
    }
}

Vec3 ParticleSystem::currentSize(const Particle& p) const {
    float s = p.startSize;
    if (!sizeOverLifetime.enabled) return {s, s, s};
    float t = p.normalizedAge();
    float m = sizeOverLifetime.multiplier;
    if (!sizeOverLifetime.separateAxes) {
        // Start size, curve and multiplier are multiplied together: a start size of 2, a curve
        // value of 0.5 and a multiplier of 3 give 3.
        float v = sizeOverLifetime.x.evaluate(t) * m * s;
        return {v, v, v};
    }
    return {sizeOverLifetime.x.evaluate(t) * m * s, sizeOverLifetime.y.evaluate(t) * m * s,
            sizeOverLifetime.z.evaluate(t) * m * s};
}

Color ParticleSystem::currentColor(const Particle& p) const {
    Color c = p.startColor;
    if (colorOverLifetime.enabled) {
        Color k = colorOverLifetime.color.evaluate(p.normalizedAge());
        c = {c.r * k.r, c.g * k.g, c.b * k.b, c.a * k.a};
    }
    return c;
}

std::vector<ParticleVertex> ParticleSystem::buildQuads(Vec3 cameraRight, Vec3 cameraUp) const {
    // Particles are kept in emission order (oldest first), which is also the youngest-in-front order.
    Mat4 toWorld = emitterMatrix();
    bool world = main.simulationSpace == SimulationSpace::World;
    // At least one tile on each axis keeps the divisions and remainders below away from zero.
    int tilesX = std::max(1, textureSheetAnimation.numTilesX);
    int tilesY = std::max(1, textureSheetAnimation.numTilesY);
    int tiles = tilesX * tilesY;

    std::vector<ParticleVertex> out;
    out.reserve(particles_.size() * 4);
    for (const Particle& particle : particles_) {
        const Particle* p = &particle;
        Vec3 size = currentSize(*p);
        Color color = currentColor(*p);
        Vec3 center = world ? p->position : toWorld.transformPoint(p->position);

        float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
        if (textureSheetAnimation.enabled) {
            float fraction = p->startFrame + textureSheetAnimation.frameOverTime.at(0) * p->normalizedAge();
            float scaled = std::floor(fraction * static_cast<float>(tiles));
            // Converting a non-finite or huge float to int is undefined, so such values fall back
            // to frame 0.
            int frame = std::isfinite(scaled) && std::abs(scaled) < 1e9f ? static_cast<int>(scaled) : 0;
            // The remainder of a negative number is negative in C++, so tiles is added before the
            // second one. On a 4 by 2 sheet, fraction 0.6 gives frame 4 (column 0, row 1), while
            // -0.1 gives frame -1, which wraps to 7.
            frame = ((frame % tiles) + tiles) % tiles;
            int col = frame % tilesX;
            int row = frame / tilesX;
            u0 = static_cast<float>(col) / static_cast<float>(tilesX);
            u1 = static_cast<float>(col + 1) / static_cast<float>(tilesX);
            v0 = static_cast<float>(row) / static_cast<float>(tilesY);
            v1 = static_cast<float>(row + 1) / static_cast<float>(tilesY);
        }

        Vec3 right, up;
        if (renderer.renderMode == RenderMode::Billboard) {
            // Only the z rotation turns a billboard, and it turns it within the camera plane. A
            // quarter turn makes right equal cameraUp and up equal minus cameraRight.
            float c = std::cos(p->rotation.z), s = std::sin(p->rotation.z);
            right = cameraRight * c + cameraUp * s;
            up = cameraUp * c - cameraRight * s;
        } else {
            // A quad in the particle's own plane, turned by its rotation (degrees for Quat::euler).
            constexpr float DEG = 57.29578f;
            Quat q = Quat::euler(p->rotation * DEG);
            right = toWorld.transformDirection(q * Vec3::right());
            up = toWorld.transformDirection(q * Vec3::up());
            // Unit length is restored after the transform, so the particle's size alone sets the
            // extent of the quad.
            right = normalizedOr(right, Vec3::right());
            up = normalizedOr(up, Vec3::up());
        }
        // Half extents on both sides keep the quad centred on the particle. The z size is not
        // used, as a quad has no depth.
        Vec3 hx = right * (size.x * 0.5f);
        Vec3 hy = up * (size.y * 0.5f);
        out.push_back({center - hx + hy, u0, v0, color});
        out.push_back({center + hx + hy, u1, v0, color});
        out.push_back({center + hx - hy, u1, v1, color});
        out.push_back({center - hx - hy, u0, v1, color});
    }
    return out;
}

} // namespace Morva::Platform
