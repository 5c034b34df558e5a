/*
 * Turns the game's vertex lists into scene objects with meshes and materials: lasting terrain, a
 * billboard and a filled box. Terrain runs from setVertexBuffer() through addTerrainMesh() to
 * makeTerrainMesh() and stays until its buffer or its DrawInfo goes. The billboard and the box are
 * instead marked visible by each draw request, and an update without a new one turns them off.
 * Scene objects may be gone before the pointers to them, so those pointers are paired with life
 * tokens that alive() tests. A vertex buffer and its DrawInfo also refer to each other, and each
 * unhooks itself when destroyed.
 */
#include "host/adapter/DrawInfo.h"

#include "host/HostUtil.h"
#include "host/adapter/Drawable.h"
#include "host/adapter/Shader.h"
#include "host/adapter/Texture.h"
#include "platform/Material.h"
#include "platform/Mesh.h"
#include "platform/MeshRenderer.h"
#include "platform/Texture.h"

#include <algorithm>
#include <charconv>

namespace BrisalGfx {

using Morva::Common::HostUtil;
namespace P = Morva::Platform;

namespace {

// False for a token never set, for one whose owner is gone and for one whose flag was turned off.
// The test has to come before any use of the raw pointer kept beside the token.
bool alive(const std::weak_ptr<const bool>& token) {
    auto t = token.lock();
    return t && *t;
}

P::Color hostColor(Color c) {
    return {c.r, c.g, c.b, c.a};
}

std::shared_ptr<P::Texture> hostTexture(const std::shared_ptr<Texture>& t) {
    return t ? t->obj() : nullptr;
}

// The packaged materials of the field's geometry, made here from their names.
std::shared_ptr<P::Material> namedMaterial(const std::string& name) {
    std::shared_ptr<P::Material> m;
    // Any name but MapMesh falls through to the billboard settings. Each call makes a new
    // material, so changing one leaves the others alone.
    if (name == "MapMesh") {
        m = std::make_shared<P::Material>(std::string(P::Material::SHADER_MAP));
    } else {
        // Billboards: unlit, blended, not writing depth.
        m = std::make_shared<P::Material>(std::string(P::Material::SHADER_UNLIT));
        m->blend = P::BlendMode::Alpha;
        m->depthWrite = false;
        m->cull = P::CullMode::None;
    }
    m->name = name;
    return m;
}

// Drops the indices of an unfinished last triangle: 8 become 6, and fewer than 3 become none.
void trimToTriangles(std::vector<std::uint32_t>& indices) {
    indices.resize(indices.size() - indices.size() % 3);
}

} // namespace

// ---- VertexBuffer ----

VertexBuffer::~VertexBuffer() {
    // Comes before the token is turned off, so the owner removes its terrain meshes while this
    // buffer still counts as alive.
    Release();
    *mAlive = false;
}

void VertexBuffer::setData(const std::vector<VertexPositionNormalTexture2Color>& vtx) {
    buf2 = std::make_shared<const std::vector<VertexPositionNormalTexture2Color>>(vtx);
    vtxcount = static_cast<int>(vtx.size());
}

void VertexBuffer::setData(std::shared_ptr<const std::vector<VertexPositionNormalTexture2Color>> vtx) {
    // The count is taken before the move empties vtx. The list is shared with the caller rather
    // than copied, and a null one counts as 0.
    vtxcount = vtx ? static_cast<int>(vtx->size()) : 0;
    buf2 = std::move(vtx);
}

void VertexBuffer::setData(const std::vector<VertexPositionNormalTextureColor>& vtx) {
    buf = vtx;
    vtxcount = static_cast<int>(vtx.size());
}

void VertexBuffer::Release() {
    if (owner) {
        DrawInfo* o = owner;
        // Cleared before the call, so a second Release() finds no owner to notify.
        owner = nullptr;
        o->removeVertexBuffer(*this);
    }
    buf.reset();
}

// ---- TerrainMesh ----

TerrainMesh::TerrainMesh(const std::string& name) : tex(std::make_shared<Texture>()) {
    // In an imported map scene the number after the first underscore picks an existing object:
    // MapTerrain_12 looks up 12, while MapTerrain_12a does not count because the digits must reach
    // the end. Without a match a new object is made.
    if (Morva::Common::HostUtil::IsImportMapScene()) {
        std::size_t under = name.find('_');
        if (under != std::string::npos) {
            int number = 0;
            std::string_view rest = std::string_view(name).substr(under + 1);
            auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), number);
            if (ec == std::errc() && end == rest.data() + rest.size())
                obj = HostUtil::findTerrainObject(number);
        }
    }
    if (!obj) obj = HostUtil::createObject(HostUtil::ParentType::OBJECT, name);
    if (obj) mAlive = obj->lifeToken();
}

TerrainMesh::~TerrainMesh() {
    release();
}

void TerrainMesh::makeTerrainMesh(BrisalMath::Vector3 offset, Color color) {
    auto mesh = std::make_shared<P::Mesh>();
    const VertexBuffer* source = alive(vbAlive) ? vb : nullptr;
    // Exactly one of the two vertex formats must be filled. With both, with neither or with a dead
    // buffer the mesh is still made and assigned, but has no vertices.
    bool one = source && source->buf && !source->buf2;
    bool two = source && source->buf2 && !source->buf;
    int count = source ? source->vtxcount : 0;
    auto add = [&](const auto& v, int i) {
        mesh->positions.push_back({-(offset.x + v.pos.x), offset.y + v.pos.y, offset.z + v.pos.z});
        // The game's v runs up the image; the host's textures hold their rows top-down.
        mesh->uvs.push_back({v.tc.x, 1 - v.tc.y});
        auto channel = [](float c, float vc) {
            return static_cast<float>(static_cast<int>(c * vc * 255.0f)) / 255.0f;
        };
        // The terrain draws opaque: the game's vertex alpha is a mask of its own shader, not
        // coverage, and written as coverage it would punch holes in a saved frame.
        mesh->colors.push_back(
            {channel(color.r, v.color.r), channel(color.g, v.color.g), channel(color.b, v.color.b), 1});
        // Vertices are not shared: index i is vertex i, and every three in a row form a triangle.
        mesh->indices.push_back(static_cast<std::uint32_t>(i));
    };
    if (one) {
        count = std::min(count, static_cast<int>(source->buf->size()));
        for (int i = 0; i < count; ++i)
            add((*source->buf)[static_cast<std::size_t>(i)], i);
    } else if (two) {
        count = std::min(count, static_cast<int>(source->buf2->size()));
        for (int i = 0; i < count; ++i)
            add((*source->buf2)[static_cast<std::size_t>(i)], i);
    }
    trimToTriangles(mesh->indices);
    mesh->recalculateNormals();
    mesh->markChanged();
    mMesh = mesh;
    // mMesh keeps the mesh even when the scene object is gone; only the renderer steps below need
    // the object.
    if (!alive(mAlive)) return;
    auto* renderer = obj->getComponent<P::MeshRenderer>();
    if (!renderer) renderer = obj->addComponent<P::MeshRenderer>();
    renderer->mesh = mesh;
    if (tex) tex->setMagFilter(TEXTUREFILTER::kNEAREST);
    renderer->setSharedMaterial(0, namedMaterial("MapMesh"));
    if (P::Material* own = renderer->material(0)) {
        own->texture = hostTexture(tex);
        own->shader = shaderName;
    }
}

void TerrainMesh::setTexture(std::shared_ptr<Texture> t) {
    tex = std::move(t);
    if (!alive(mAlive)) return;
    if (auto* renderer = obj->getComponent<P::MeshRenderer>())
        if (P::Material* own = renderer->material(0)) own->texture = hostTexture(tex);
}

void TerrainMesh::release() {
    // Destroys the object whether it was created here or found in the imported scene. The pointer
    // is then null, so the destructor can call this again after removeVertexBuffer() has.
    if (obj && alive(mAlive)) obj->destroy();
    obj = nullptr;
}

// ---- VolatilePremitive ----

void VolatilePremitive::initialize(BLENDTYPE blendType) {
    P::SceneObject* self = object();
    if (!self) return;
    meshRenderer = self->addComponent<P::MeshRenderer>();
    auto material = namedMaterial(blendType == BLENDTYPE::kALPHA ? "MatForAlpha" : "MatForPremultiplied");
    meshRenderer->setSharedMaterial(0, material);
    if (P::Material* own = meshRenderer->material(0)) own->setFloat("_Mode", 3);
}

void VolatilePremitive::setTexture(const std::shared_ptr<Texture>& t) {
    // Before initialize() there is no renderer and the texture is dropped, not remembered, which
    // is why DrawInfo sets it afterwards.
    if (!meshRenderer) return;
    if (P::Material* own = meshRenderer->material(0)) own->texture = hostTexture(t);
}

void VolatilePremitive::setColor(Color c) {
    if (!meshRenderer) return;
    if (P::Material* own = meshRenderer->material(0)) {
        own->color = hostColor(c);
        own->setColor("_Color", hostColor(c));
    }
}

void VolatilePremitive::setVolatileVertex(const std::vector<VertexPositionTextureColor>& vertices) {
    auto mesh = std::make_shared<P::Mesh>();
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        const auto& v = vertices[i];
        mesh->positions.push_back({-v.pos.x, v.pos.y, v.pos.z});
        mesh->uvs.push_back({v.tc.x, 1 - v.tc.y});
        mesh->indices.push_back(static_cast<std::uint32_t>(i));
    }
    trimToTriangles(mesh->indices);
    mesh->recalculateNormals();
    mesh->markChanged();
    filter = mesh;
    if (meshRenderer) meshRenderer->mesh = mesh;
    // Lasts for one update(), so the vertices have to be sent again to stay on screen.
    visible = true;
}

void VolatilePremitive::update(float) {
    // The flag is applied before it is cleared, so a request made since the last update shows the
    // mesh once and an update without one switches it off.
    if (meshRenderer && meshRenderer->enabled != visible) meshRenderer->enabled = visible;
    visible = false;
}

// ---- DrawInfo ----

DrawInfo::~DrawInfo() {
    Release();
    // Buffers that outlive this object must forget it, or their Release() would call into a
    // destroyed DrawInfo. The token is tested before vb is touched, and a buffer since taken over
    // by another DrawInfo keeps that owner.
    if (terrains)
        for (auto& mesh : *terrains)
            if (alive(mesh->vbAlive) && mesh->vb->owner == this) mesh->vb->owner = nullptr;
}

void DrawInfo::setTexture(int texIndex, std::shared_ptr<Texture> t) {
    // The plane is served first because the move below empties t. The texture at index 0 is kept
    // for terrain and billboards made later.
    if (plane && alive(mPlaneAlive)) plane->setTexture(t);
    if (texIndex == 0) texture = std::move(t);
}

void DrawInfo::setColor(Color c) {
    if (plane && alive(mPlaneAlive)) plane->setColor(c);
    // Used for terrain built from now on; existing terrain has its colour already multiplied into
    // the vertices.
    color = c;
}

void DrawInfo::setVPMatrix(const std::string& name, const BrisalMath::Matrix4& m) {
    // Only the translation of the matrix named texcoord0 has an effect: it shifts the texture of
    // the renderer at indexCount.
    if (name != "texcoord0" || !drawable) return;
    if (P::MeshRenderer* renderer = drawable->meshRendererAt(indexCount))
        if (P::Material* own = renderer->material(0)) own->textureOffset = {m.m30(), m.m31()};
}

void DrawInfo::addTerrainMesh(VertexBuffer& vb, BrisalMath::Vector3 offset) {
    // TerrainMesh reads this number back to find an imported object; the first mesh is number 1.
    // The list must already exist, which setVertexBuffer() ensures.
    std::string name = "MapTerrain_" + std::to_string(terrains->size() + 1);
    auto mesh = std::make_unique<TerrainMesh>(name);
    vb.owner = this;
    // These fields are filled in before makeTerrainMesh(), which reads them.
    mesh->vb = &vb;
    mesh->vbAlive = vb.lifeToken();
    mesh->tex = texture;
    if (shader && !shader->name.empty()) mesh->shaderName = shader->name;
    mesh->makeTerrainMesh(offset, color);
    terrains->push_back(std::move(mesh));
}

void DrawInfo::setVertexBuffer(VertexBuffer& vb, int state, int mHcount, int mDcount) {
    if (!terrains) terrains.emplace();
    auto hasMesh = [&] {
        return std::any_of(terrains->begin(), terrains->end(), [&](const auto& t) { return t->vb == &vb; });
    };
    BrisalMath::Vector3 offset = m_l2w.translation();
    switch (state) {
    case 0:
        if (!hasMesh()) addTerrainMesh(vb, offset);
        break;
    case 1: {
        // One buffer may be placed many times here, until the list holds nine times the product: 2
        // by 3 stops at 54. The long long arithmetic keeps large counts from overflowing an int.
        long long limit = static_cast<long long>(mHcount) * mDcount * 9;
        if (static_cast<long long>(terrains->size()) >= limit) break;
        addTerrainMesh(vb, offset);
        break;
    }
    case 2: {
        if (hasMesh()) break;
        // Lays a ring one cluster wide around the field and skips the inside. For 2 by 3 that is 4
        // * 5 - 6 = 14 meshes, with x offsets of -T, 0, T and 2T.
        const float T = static_cast<float>(TerrainMesh::TIPS_IN_CLUSTER);
        for (int i = 0; i <= mHcount + 1; ++i)
            for (int j = 0; j <= mDcount + 1; ++j)
                if (i == 0 || i == mHcount + 1 || j == 0 || j == mDcount + 1)
                    addTerrainMesh(vb, {T * static_cast<float>(i) - T, 0, T * static_cast<float>(j) - T});
        break;
    }
    default:
        break;
    }
}

void DrawInfo::removeVertexBuffer(const VertexBuffer& vb) {
    if (!terrains) return;
    // One buffer can stand behind many meshes. The search restarts after each erase because
    // erasing invalidates the iterator.
    while (true) {
        auto it =
            std::find_if(terrains->begin(), terrains->end(), [&](const auto& t) { return t->vb == &vb; });
        if (it == terrains->end()) break;
        (*it)->release();
        terrains->erase(it);
    }
}

void DrawInfo::setVolatileVertex(const std::vector<VertexPositionTextureColor>& vertices) {
    // The billboard is made on first use and again if its object has gone. If that fails, these
    // vertices are dropped and the next call tries again.
    if (!plane || !alive(mPlaneAlive)) {
        plane = nullptr;
        P::SceneObject* obj = HostUtil::createObject(HostUtil::ParentType::OBJECT, "BillBoard");
        if (!obj) return;
        mPlaneAlive = obj->lifeToken();
        plane = obj->addComponent<VolatilePremitive>();
        plane->initialize(blendType);
        plane->setTexture(texture);
    }
    plane->setVolatileVertex(vertices);
}

void DrawInfo::Release() {
    if (plane && alive(mPlaneAlive)) plane->object()->destroy();
    plane = nullptr;
}

// ---- BoxFillPrimitive ----

BoxFillPrimitive::BoxFillPrimitive() = default;
BoxFillPrimitive::~BoxFillPrimitive() {
    Release();
}

P::SceneObject* BoxFillPrimitive::object() const {
    return alive(mAlive) ? mObj : nullptr;
}

void BoxFillPrimitive::setColor(float r, float g, float b, float a) {
    // Stored first, so ensureObject() can give it to a box that is built later or rebuilt.
    mColor = {r, g, b, a};
    if (mShow && alive(mAlive) && mShow->meshRenderer)
        if (P::Material* own = mShow->meshRenderer->material(0)) own->color = hostColor(mColor);
}

void BoxFillPrimitive::setSize(float x, float y, float z) {
    mSize = {x, y, z};
    // Scales the child box and not the holder, which draw() places by the matrix.
    if (alive(mAlive) && mShow) mShow->object()->setLocalScale({x, y, z});
}

void BoxFillPrimitive::setMatrix(const BrisalMath::Matrix4& m) {
    mMatrix = m;
}

void BoxFillPrimitive::ensureObject() {
    if (alive(mAlive)) return;
    mObj = nullptr;
    mShow = nullptr;
    // The box lives under a holder placed by the matrix; the box itself carries the size.
    P::SceneObject* holder = HostUtil::createObject(HostUtil::ParentType::OBJECT, "BoxFillPrimitive");
    if (!holder) return;
    mObj = holder;
    mAlive = holder->lifeToken();
    P::SceneObject* box = holder->createChild("Box");
    auto mesh = std::make_shared<P::Mesh>();
    // Six faces of a unit cube centred on the origin, each with its own four corners.
    const P::Vec3 n[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const P::Vec3& f : n) {
        // u must not lie along the face normal, or the cross product would be zero. For f = (1, 0,
        // 0), u is (0, 1, 0) and v is (0, 0, 1), so the first corner is (0.5, -0.5, -0.5).
        P::Vec3 u = std::abs(f.y) > 0.5f ? P::Vec3{1, 0, 0} : P::Vec3{0, 1, 0};
        P::Vec3 v = P::Vec3::cross(f, u);
        auto base = static_cast<std::uint32_t>(mesh->positions.size());
        for (auto [a, b] : {std::pair{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}) {
            mesh->positions.push_back(f * 0.5f + u * (0.5f * static_cast<float>(a)) +
                                      v * (0.5f * static_cast<float>(b)));
            mesh->normals.push_back(f);
        }
        // Splits the face along the diagonal from corner 0 to corner 2. Six faces give 24 vertices
        // and 36 indices.
        for (std::uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u})
            mesh->indices.push_back(base + k);
    }
    mesh->markChanged();
    mShow = box->addComponent<VolatilePremitive>();
    // Set directly, because initialize() would add a renderer with a billboard material.
    mShow->meshRenderer = box->addComponent<P::MeshRenderer>();
    mShow->meshRenderer->mesh = mesh;
    auto material = std::make_shared<P::Material>(std::string(P::Material::SHADER_STANDARD));
    material->name = "map_notex";
    material->cull = P::CullMode::None; // the box faces may wind either way once x is mirrored
    mShow->meshRenderer->setSharedMaterial(0, material);
    if (P::Material* own = mShow->meshRenderer->material(0)) own->color = hostColor(mColor);
    box->setLocalScale({mSize.x, mSize.y, mSize.z});
}

void BoxFillPrimitive::draw(Render&) {
    ensureObject();
    if (!alive(mAlive)) return;
    HostUtil::calcTransformFromMatrix(*mObj, mMatrix);
    // Like a billboard, the box has to be drawn again before each update to stay visible.
    if (mShow) mShow->visible = true;
}

void BoxFillPrimitive::Release() {
    // The colour, size and matrix are kept, so a later draw() builds the same box again.
    if (alive(mAlive)) mObj->destroy();
    mObj = nullptr;
    mShow = nullptr;
}

} // namespace BrisalGfx
