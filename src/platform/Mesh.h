#pragma once
// Geometry for the 3D pass: vertex streams (positions, normals, texture coordinates, colours,
// up to four bone weights a vertex), an index list cut into sub-meshes (one material each) and,
// for a skinned mesh, the inverse bind pose of each bone.
//
// A mesh is plain data that callers fill and change at will; after a change, markChanged() tells
// the renderer to send it to the GPU again before its next draw. Meshes are shared by every
// renderer that shows them (std::shared_ptr). Streams other than positions may be empty (normals
// then point up, colours are white, texture coordinates zero); a stream that is not empty must
// have one entry a position, else the mesh is not drawn (logged once).
#include "platform/DrawTypes.h"
#include "platform/GlHandle.h"
#include "platform/HostMath.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace Morva::Platform {

struct Vec2 {
    float x = 0, y = 0;
    friend bool operator==(const Vec2&, const Vec2&) = default;
};

// The bones (indexes into the skinned renderer's bone list) that move one vertex, with their
// weights; unused slots have weight 0.
struct BoneWeights {
    std::array<std::uint16_t, 4> bone{};
    std::array<float, 4> weight{};
};

class Mesh {
public:
    enum class Topology { Triangles, Lines };
    // A range of the index list drawn with one material.
    struct SubMesh {
        std::uint32_t firstIndex = 0;
        std::uint32_t indexCount = 0;
    };

    Mesh() = default;
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;

    std::string name;
    Topology topology = Topology::Triangles;
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;
    std::vector<Vec2> uvs;
    std::vector<Color> colors;
    std::vector<BoneWeights> boneWeights;
    std::vector<std::uint32_t> indices;
    // Empty: one sub-mesh over all indices.
    std::vector<SubMesh> subMeshes;
    // Per bone: from the mesh's space into the bone's, at the pose the mesh was bound in.
    std::vector<Mat4> bindPoses;

    size_t subMeshCount() const { return subMeshes.empty() ? 1 : subMeshes.size(); }
    SubMesh subMesh(size_t i) const;
    bool skinned() const { return !boneWeights.empty() && !bindPoses.empty(); }

    // Smooth normals from the triangles (area-weighted); replaces `normals`.
    void recalculateNormals();
    // The axis-aligned box around the positions (both zero for an empty mesh).
    void recalculateBounds();
    Vec3 boundsMin() const { return boundsMin_; }
    Vec3 boundsMax() const { return boundsMax_; }

    // The data changed: the GPU copy is refreshed before the next draw, and the bounds now.
    void markChanged();
    std::uint64_t version() const { return version_; }

private:
    friend class Renderer3D;
    Vec3 boundsMin_, boundsMax_;
    std::uint64_t version_ = 1;
    // The GPU copy and the version it holds.
    std::uint64_t uploaded_ = 0;
    GlHandle vertexArray_, vertexBuffer_, indexBuffer_;
    bool invalidLogged_ = false;
    // The version whose streams were last checked, and whether they lined up.
    std::uint64_t checked_ = 0;
    bool valid_ = false;
};

} // namespace Morva::Platform
