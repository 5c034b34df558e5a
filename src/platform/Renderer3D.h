#pragma once
// The 3D pass: draws what cameras see of the loaded scenes. Every MeshRenderer that is enabled and
// active in the hierarchy is drawn once per camera, opaque queues first (front to back), then the
// transparent ones back to front, lit by the scene's lights and RenderSettings. Skinned meshes are
// bent on the GPU. Needs the GraphicsDevice; without one, nothing is drawn.
//
// A camera with a target texture draws into it; the others into the target given to render().
// Meshes queued with drawMesh() are drawn by the next render of each camera and then dropped.
#include "platform/Camera.h"
#include "platform/Material.h"
#include "platform/Mesh.h"
#include "platform/RenderTarget.h"
#include "platform/SceneManager.h"
#include "platform/ShaderProgram.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Morva::Platform {

class MeshRenderer;

class Renderer3D {
public:
    struct Stats {
        int cameras = 0;
        int drawCalls = 0;
        int skinnedDraws = 0;
    };

    // The process's renderer (made on first use); reset() drops it with its GPU objects.
    static Renderer3D& main();
    static void reset();

    Renderer3D();
    ~Renderer3D();
    Renderer3D(const Renderer3D&) = delete;
    Renderer3D& operator=(const Renderer3D&) = delete;

    // Draws through every enabled camera active in the hierarchy of the loaded scenes, lowest
    // depth first, into its target texture or else into `target`; then drops the queued meshes.
    void renderCameras(SceneManager& scenes, const RenderTarget& target);
    // Draws what one camera sees into `target` (its own target texture is not used here).
    void render(const Camera& camera, SceneManager& scenes, const RenderTarget& target);

    // A mesh drawn with its world matrix by the renders of this frame only.
    void drawMesh(std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> material, const Mat4& world,
                  int subMesh = 0);

    // With GPU work off, render() still walks the scenes, sorts and prepares every draw (our own
    // CPU share of a frame) but issues no GL call. For measuring.
    void setGpuWork(bool on) { gpuWork_ = on; }

    const Stats& lastStats() const { return stats_; }

private:
    struct Draw;
    struct Impl;
    std::unique_ptr<Impl> impl_;
    Stats stats_;
    bool gpuWork_ = true;
};

} // namespace Morva::Platform
