/*
 * Cuts one cell out of a sprite sheet and draws it as two triangles turned to the current camera.
 * Loading a sheet derives the cell's size in units from the texture's pixels; each draw then
 * builds the corners afresh from mOrigin, the view matrix and the chosen column and row. The
 * corners stay in vertices, where the hit test projects them to the screen, so a changed origin or
 * index counts for hits only after the next draw.
 */
#include "field/MapBillboard.h"

#include "data/FileUtil.h"
#include "field/MapData.h"
#include "host/adapter/Render.h"
#include "host/adapter/Shader.h"
#include "host/adapter/Texture.h"
#include "platform/Camera.h"

#include <algorithm>
#include <cmath>

namespace Morva::Engine {

using BrisalMath::Matrix4;
using BrisalMath::Vector3;

namespace {

float horizontalLength(Vector3 v) {
    return std::sqrt(v.x * v.x + v.z * v.z);
}

} // namespace

MapBillboard::MapBillboard(const std::string& path, int divX, int divY, float scale)
    : legacytex(BrisalGfx::Shader::load("map_nolit")), di(std::make_unique<BrisalGfx::DrawInfo>()) {
    // Set before changeGraphic, which divides by it. A scale of 0.5 gives 96 pixels per unit, so a
    // cell 192 pixels high stands 2 units tall.
    pixelunit = scale > 0 ? 48 / scale : 48;
    changeGraphic(path, divX, divY);
}

MapBillboard::~MapBillboard() {
    finalize();
}

void MapBillboard::changeGraphic(const std::string& path, int x, int y) {
    if (mTex) mTex->Release();
    mTex.reset();
    Common::FileUtil files;
    mTex = BrisalGfx::Texture::loadFromResourceServer(files.getFileNameWithoutExtension(path));
    if (!mTex && files.exists(Common::FileUtil::GetFullPath(path))) mTex = BrisalGfx::Texture::load(path);
    // On failure the old sheet is already gone, while divX, divY, sz and iX keep their former
    // values.
    if (!mTex) return;
    mTex->setWrap(BrisalGfx::WRAPTYPE::kCLAMP);
    mTex->setMagFilter(BrisalGfx::TEXTUREFILTER::kNEAREST);
    // A sheet of no cells is one cell.
    divX = std::max(1, x);
    divY = std::max(1, y);
    sz = {static_cast<float>(mTex->getWidth()) / static_cast<float>(divX) / pixelunit,
          static_cast<float>(mTex->getHeight()) / static_cast<float>(divY) / pixelunit};
    iX = 0;
}

void MapBillboard::finalize() {
    if (mTex) mTex->Release();
    mTex.reset();
    legacytex.reset();
    if (di) di->Release();
    di.reset();
}

void MapBillboard::draw(BrisalGfx::Render& scn) {
    if (!mTex || !di) return;
    Matrix4 pm, vm;
    scn.getViewMatrix(pm, vm);
    const Matrix4 c = Matrix4::inverse(vm);
    const Vector3 right{-c.m00(), c.m01(), -c.m02()};
    const Vector3 up{-c.m10(), c.m11(), -c.m12()};
    Vector3 eye = c.translation();
    eye.x = -eye.x;
    di->setShader(legacytex);
    di->setTexture(0, mTex);
    di->setLayer(layer);

    // The quad pivots half a unit above the foot: with sz.y 2 the top lies 1.5 along up and the
    // bottom 0.5 against it.
    const float w = sz.x / 2, t = sz.y - 0.5f;
    const Vector3 base = mOrigin + Vector3(0, 0.5f, 0);
    Vector3 p0 = base - right * w + up * t;
    Vector3 p1 = base + right * w + up * t;
    const Vector3 p2 = base - right * w - up * 0.5f;
    const Vector3 p3 = base + right * w - up * 0.5f;

    const MapData* map = MapData::sInstance;
    if (!(map && map->isEditor)) {
        const Vector3 top = base + up * t;
        const float a = horizontalLength(eye - top);
        const Vector3 d = eye - mOrigin;
        const float dl = d.length();
        // Straight above the sprite there is nothing to lean by.
        float j = a > 0 ? horizontalLength(d) / a : 1;
        // With dl 20 and j 0.75 the shift would be 5, above the limit of 3, so j becomes 0.85.
        if (j > 1)
            j = 1;
        else if ((1 - j) * dl > BIL_ADJUST_LIMIT && dl > 0)
            j = 1 - BIL_ADJUST_LIMIT / dl;
        // Each top corner slides along its own line to the eye, so in a perspective view it keeps
        // its screen position and only comes nearer.
        p0 = p0 - (p0 - eye) * (1 - j);
        p1 = p1 - (p1 - eye) * (1 - j);
    }

    const float cw = 1.0f / static_cast<float>(divX), chh = 1.0f / static_cast<float>(divY);
    const float col = static_cast<float>(std::clamp(iX, 0, divX - 1));
    const float row = static_cast<float>(std::clamp(iY, 0, divY - 1));
    const float e = mTex->getWidth() > 0 ? 1.0f / static_cast<float>(mTex->getWidth()) / 10 : 0;
    // e moves the left edge a tenth of a texel inward, away from the column before it. Rows count
    // from the top, hence 1 - v below: row 1 of 4 runs from 0.75 down to 0.5.
    const float u0 = e + col * cw, u1 = (col + 1) * cw, v0 = row * chh, v1 = (row + 1) * chh;
    auto vertex = [](Vector3 p, float u, float v) {
        return BrisalGfx::VertexPositionTextureColor{{1, 1, 1, 1}, p, {u, 1 - v}};
    };
    vertices = {vertex(p0, u0, v0), vertex(p1, u1, v0), vertex(p2, u0, v1),
                vertex(p2, u0, v1), vertex(p1, u1, v0), vertex(p3, u1, v1)};

    MapData::setFogParam(*di);
    di->setColor(color);
    di->setBlend(blend);
    di->setVolatileVertex({vertices.begin(), vertices.end()});
    di->setIndexCount(6);
    scn.draw(*di);
}

bool MapBillboard::isHit(Vector3 inPos, Vector3 inMaxSize) const {
    // Entries 2 and 1 are the lower left and upper right corners. Before the first draw both are
    // zero and project to one point, which the strict comparisons at the end reject.
    Vector3 lo = vertices[2].pos, hi = vertices[1].pos;
    for (int axis = 0; axis < 3; ++axis) {
        const float limit = inMaxSize[axis];
        if (limit < 0) continue;
        const float a = lo[axis], b = hi[axis];
        if (std::fabs(b - a) < limit) continue;
        // The sign of half keeps the corners in order: 4 to 2 with limit 1 becomes 3.5 to 2.5.
        const float mid = (a + b) / 2, half = (b > a ? limit : -limit) / 2;
        lo[axis] = mid - half;
        hi[axis] = mid + half;
    }
    Platform::Camera* camera = BrisalGfx::Render::currentCamera();
    if (!camera || !camera->object()) return false;
    // The host's main camera projects host points: x is mirrored.
    const Platform::Mat4 view = camera->worldToCameraMatrix();
    const Platform::Mat4 proj = camera->projectionMatrix(16.0f / 9.0f);
    auto toScreen = [&](Vector3 p) {
        const Platform::Vec3 c = proj.transformPoint(view.transformPoint({-p.x, p.y, p.z}));
        return BrisalMath::Vector2{(c.x * 0.5f + 0.5f) * 960, (c.y * 0.5f + 0.5f) * 540};
    };
    const BrisalMath::Vector2 a = toScreen(lo), b = toScreen(hi);
    return a.x < inPos.x && inPos.x < b.x && a.y < inPos.y && inPos.y < b.y;
}

} // namespace Morva::Engine
