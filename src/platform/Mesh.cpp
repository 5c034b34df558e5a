/*
 * Answers sub-mesh queries and derives normals and bounds from the vertex streams; markChanged()
 * ties edits to a new version number.
 */
#include "platform/Mesh.h"

#include <algorithm>

namespace Morva::Platform {

Mesh::SubMesh Mesh::subMesh(size_t i) const {
    // An empty list stands for one range over all indices, whatever i is; otherwise an i past the
    // end gives an empty range.
    if (subMeshes.empty()) return {0, static_cast<std::uint32_t>(indices.size())};
    return i < subMeshes.size() ? subMeshes[i] : SubMesh{};
}

void Mesh::recalculateNormals() {
    normals.assign(positions.size(), Vec3::zero());
    if (topology == Topology::Triangles)
        for (size_t i = 0; i + 2 < indices.size(); i += 3) {
            std::uint32_t a = indices[i], b = indices[i + 1], c = indices[i + 2];
            // A triangle naming a missing vertex is skipped whole, before any position is read.
            if (a >= positions.size() || b >= positions.size() || c >= positions.size()) continue;
            // Left-handed space: clockwise triangles face the viewer.
            Vec3 n = Vec3::cross(positions[b] - positions[a], positions[c] - positions[a]);
            // The cross product's length is twice the triangle's area, so summing it unnormalized
            // lets larger triangles weigh more.
            normals[a] = normals[a] + n;
            normals[b] = normals[b] + n;
            normals[c] = normals[c] + n;
        }
    // A vertex no triangle touched, or whose sums cancel, has zero length and cannot be
    // normalized, so it points up.
    for (auto& n : normals)
        n = n.length() > 0 ? n.normalized() : Vec3::up();
}

void Mesh::recalculateBounds() {
    if (positions.empty()) {
        boundsMin_ = boundsMax_ = Vec3::zero();
        return;
    }
    boundsMin_ = boundsMax_ = positions[0];
    for (const Vec3& p : positions) {
        boundsMin_ = {std::min(boundsMin_.x, p.x), std::min(boundsMin_.y, p.y), std::min(boundsMin_.z, p.z)};
        boundsMax_ = {std::max(boundsMax_.x, p.x), std::max(boundsMax_.y, p.y), std::max(boundsMax_.z, p.z)};
    }
}

void Mesh::markChanged() {
    ++version_;
    invalidLogged_ = false;
    recalculateBounds();
}

} // namespace Morva::Platform
