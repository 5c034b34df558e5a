#pragma once
// Draws the particles of the ParticleSystem on the same object: every frame, after the system has
// moved them, one mesh of quads (billboards facing the scene's first camera, or quads in the
// emitter's plane) with the system's material, through a MeshRenderer on the same object.
#include "platform/SceneObject.h"

#include <memory>

namespace Morva::Platform {

class Camera;
class Mesh;
class MeshRenderer;
class ParticleSystem;

class ParticleRenderer : public Component {
public:
    void start() override;
    void update(float elapsed) override;

    // The mesh drawn this frame (null before the first update).
    const std::shared_ptr<Mesh>& mesh() const { return mesh_; }
    // The camera billboards face: the enabled camera of lowest depth in the loaded scenes (kept
    // while it lives); null when there is none.
    static Camera* viewCamera();
    static void reset();

private:
    void rebuild();
    MeshRenderer* renderer_ = nullptr;
    std::shared_ptr<Mesh> mesh_;
};

} // namespace Morva::Platform
