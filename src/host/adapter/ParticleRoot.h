#pragma once
// Particle effects: a definition (ParticleRoot) stands for one ".ptcl" text of keyword lines; an
// instance (ParticleInstance) is one placed effect, a scene object whose children are emitters of
// the host's particle system configured from the definition; a handler (ParticleHandler) on the
// instance's object plays its emitters while the instance is drawn and stops them when it is not.
//
// The definition is read again for every instance; only the keyword table is shared. A missing
// definition gives an instance without emitters; lines that mean nothing are skipped silently.
// Main thread only; nothing here throws.
#include "host/adapter/BrisalMath.h"
#include "host/adapter/DrawInfo.h"
#include "platform/SceneObject.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace BrisalGfx {

class Render;

class ParticleRoot {
public:
    // The converted resource path (extension kept); reads nothing.
    explicit ParticleRoot(const std::string& path);

    std::string path;
    int refcount = 0; // live instances; kept by the graphics service's cache
    float fPI = 3.1415927f;
    bool useDirection = false;

    // A new definition for the path; never null (the file is first read by an instance).
    static std::shared_ptr<ParticleRoot> load(const std::string& path);

    // Reads the definition file and builds its emitters as children of `parent`. A file that is
    // not packaged builds nothing.
    void apply(Morva::Platform::SceneObject& parent);
    // The same from the definition's text.
    void applyText(std::string_view text, Morva::Platform::SceneObject& parent);

    // Euler angles in degrees, turned about (-1, 0, 0), then (0, 1, 0), then (0, 0, -1), given
    // back in the particle system's convention (z, then x, then y; each in [0, 360)) in radians.
    BrisalMath::Vector3 calcEulerRotateXYZ(BrisalMath::Vector3 degrees) const;

    // The number of a keyword (0 to 41); -1 for any other word. Exact and case-sensitive.
    static int keywordNumber(std::string_view word);
    // The path of the texture a "texture" line names: the definition's folder, "textures/" and
    // the word. None when the word would lead out of that folder, or the file is not packaged.
    static std::optional<std::string> resolveTexturePath(std::string_view definitionPath,
                                                         std::string_view word);
};

// The per-frame check of one instance's emitters.
class ParticleHandler : public Morva::Platform::Component {
public:
    bool visible = false;
    void update(float elapsed) override;
};

class ParticleInstance {
public:
    explicit ParticleInstance(std::shared_ptr<ParticleRoot> definition);
    ~ParticleInstance();
    ParticleInstance(const ParticleInstance&) = delete;
    ParticleInstance& operator=(const ParticleInstance&) = delete;

    std::shared_ptr<ParticleRoot> basedef;
    DrawInfo dummy;
    Morva::Platform::SceneObject* instance = nullptr;
    ParticleHandler* handler = nullptr;

    // Nothing: an effect plays while it is drawn.
    void start(const BrisalMath::Matrix4&) {}
    std::vector<DrawInfo*> getDrawInfo() { return {&dummy}; }
    // Places the effect from the matrix (the elapsed time is not used).
    void update(float elapsed, const BrisalMath::Matrix4& m);
    // Marks the effect as drawn in this frame.
    void draw(Render* render);
    // Destroys the object with its emitters and handler; later calls do nothing.
    void Release();
    bool getUseDirection() const { return basedef && basedef->useDirection; }
    Morva::Platform::SceneObject* getObj() const { return instance; }

private:
    std::weak_ptr<const bool> mAlive;
};

} // namespace BrisalGfx
