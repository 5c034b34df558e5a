/*
 * Turns the loaded scenes into a sorted list of draws for a camera and issues them as OpenGL
 * calls. A walk down the object trees records world matrices, and renderers, lights and cameras
 * refer to these by index. render then picks the lights, splits meshes into one draw per sub-mesh,
 * sorts the draws and runs an opaque and a transparent pass over the one array. The lists live in
 * Impl and are refilled for each camera or frame; draws point into them and into the meshes, so a
 * draw is good only until the next gathering.
 */
#include "platform/Renderer3D.h"

#include "platform/GraphicsDevice.h"
#include "platform/Light.h"
#include "platform/Log.h"
#include "platform/MeshRenderer.h"
#include "platform/Scene.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <set>
#include <unordered_map>

namespace Morva::Platform {

namespace {

// Must equal the length of uBones in the vertex shader, where it is written as a literal. A
// renderer's bone list is cut to this length, and a vertex naming a higher bone is sent to bone 0.
constexpr int MAX_BONES = 64;

const char* VERTEX_SOURCE = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec4 aBones;
layout(location = 5) in vec4 aWeights;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform vec4 uUvTransform;
#ifdef SKINNED
uniform mat4 uBones[64];
#endif
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
void main() {
#ifdef SKINNED
    mat4 skin = uBones[int(aBones.x)] * aWeights.x + uBones[int(aBones.y)] * aWeights.y
              + uBones[int(aBones.z)] * aWeights.z + uBones[int(aBones.w)] * aWeights.w;
    vec4 world = skin * vec4(aPosition, 1.0);
    vNormal = mat3(skin) * aNormal;
#else
    vec4 world = uModel * vec4(aPosition, 1.0);
    vNormal = mat3(uModel) * aNormal;
#endif
    vWorld = world.xyz;
    vUv = aUv * uUvTransform.zw + uUvTransform.xy;
    vColor = aColor;
    gl_Position = uViewProj * world;
}
)";

// Light multiplies the base colour and the bias is added after it, in the lit variant only. A
// point light fades by the square of its linear falloff: at half its range it gives 0.5 * 0.5 =
// 0.25 of its colour. The fog factor is the share of the surface's own colour: with a range of 10
// to 30, a point 15 away keeps (30 - 15) / 20 = 0.75. The 0.0001 floors keep the divisions from
// zero when a range or distance is zero.
const char* FRAGMENT_SOURCE = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
uniform vec4 uColor;
uniform vec4 uBias;
uniform sampler2D uTexture;
uniform int uUseTexture;
uniform vec3 uCameraPosition;
#ifdef LIT
uniform vec3 uLightDirection;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform int uPointCount;
uniform vec3 uPointPosition[4];
uniform vec3 uPointColor[4];
uniform float uPointRange[4];
#endif
#ifdef FOG
uniform vec3 uFogColor;
uniform vec2 uFogRange;
#endif
out vec4 fragColor;
void main() {
    vec4 c = vColor * uColor;
    if (uUseTexture != 0) c *= texture(uTexture, vUv);
#ifdef LIT
    vec3 n = normalize(vNormal);
    vec3 light = uAmbient + uLightColor * max(dot(n, -uLightDirection), 0.0);
    for (int i = 0; i < uPointCount; ++i) {
        vec3 d = uPointPosition[i] - vWorld;
        float dist = length(d);
        float fade = clamp(1.0 - dist / max(uPointRange[i], 0.0001), 0.0, 1.0);
        light += uPointColor[i] * max(dot(n, d / max(dist, 0.0001)), 0.0) * fade * fade;
    }
    c.rgb = c.rgb * light + uBias.rgb;
#endif
#ifdef FOG
    float f = clamp((uFogRange.y - distance(vWorld, uCameraPosition)) / max(uFogRange.y - uFogRange.x, 0.0001), 0.0, 1.0);
    c.rgb = mix(uFogColor, c.rgb, f);
#endif
    fragColor = c;
}
)";

// One interleaved vertex of the GL buffer: 20 floats with no padding. upload takes the offsets
// from the fields, but the component counts are listed there by hand and must agree with these
// arrays. Bone numbers are stored as floats because all six attributes are sent as GL_FLOAT; the
// shader turns them back into ints.
struct Vertex {
    float position[3];
    float normal[3];
    float uv[2];
    float color[4];
    float bones[4];
    float weights[4];
};

GLenum glDepth(DepthFunc f) {
    switch (f) {
    case DepthFunc::Never:
        return GL_NEVER;
    case DepthFunc::Less:
        return GL_LESS;
    case DepthFunc::Equal:
        return GL_EQUAL;
    case DepthFunc::LessEqual:
        return GL_LEQUAL;
    case DepthFunc::Greater:
        return GL_GREATER;
    case DepthFunc::NotEqual:
        return GL_NOTEQUAL;
    case DepthFunc::GreaterEqual:
        return GL_GEQUAL;
    case DepthFunc::Always:
        return GL_ALWAYS;
    }
    // Reached only for a value outside the named enumerators.
    return GL_LEQUAL;
}

// Where each object's world matrix sits in the frame's list: open addressing over a table kept
// from frame to frame, since a map of nodes allocates once per object (every bone) every frame.
class WorldIndex {
public:
    // The size is a power of two, so a mask can stand in for a modulo, and at least twice the
    // object count, so a probe always meets an empty slot and ends. 100 objects give 256 slots;
    // eight or fewer give 16.
    void reset(size_t objects) {
        size_t size = 16;
        while (size < 2 * objects)
            size *= 2;
        slots_.assign(size, {nullptr, 0});
    }
    // Linear probing: a taken slot passes the object on to the next one, wrapping at the end. The
    // object must not be null, since null marks a free slot, and no more objects may be added than
    // reset was told of, or the loop could run without end.
    void add(const SceneObject* object, size_t index) {
        size_t k = slotOf(object);
        while (slots_[k].first)
            k = (k + 1) & (slots_.size() - 1);
        slots_[k] = {object, index};
    }
    // Null when the object is not in the list.
    const size_t* find(const SceneObject* object) const {
        // Before the first reset there is no slot to read and the mask would wrap round to the
        // largest size_t.
        if (slots_.empty()) return nullptr;
        // Stopping at the first free slot is enough because entries are not removed between
        // resets, so a chain of collisions has no holes. Looking up null ends there too and gives
        // null.
        for (size_t k = slotOf(object); slots_[k].first; k = (k + 1) & (slots_.size() - 1))
            if (slots_[k].first == object) return &slots_[k].second;
        return nullptr;
    }

private:
    size_t slotOf(const SceneObject* object) const {
        // Drops the low address bits, which alignment makes much alike, then multiplies to spread
        // the rest. The product is formed before the shift by 20, so the slot comes from its
        // better mixed higher bits.
        return size_t((reinterpret_cast<std::uintptr_t>(object) >> 4) * 0x9E3779B97F4A7C15ull >> 20) &
               (slots_.size() - 1);
    }
    std::vector<std::pair<const SceneObject*, size_t>> slots_;
};

} // namespace

// One sub-mesh as one camera will draw it. The pointers own nothing: the mesh and material must be
// kept alive by their renderer or by Impl::queued until the passes are over.
struct Renderer3D::Draw {
    Mesh* mesh;
    const Material* material;
    Mat4 world;
    int subMesh;
    int skinIndex; // into Impl::skins, -1 when not skinned
    // First sort key, and what parts the opaque draws from the transparent ones.
    int queue;
    // From the eye to the centre of the mesh's bounds, in world units.
    float distance;
    // The variant bits, used as the key into Impl::programs; not a GL program name.
    int program;
};

struct Renderer3D::Impl {
    // Shares ownership, so the caller may let go of the mesh and material right after drawMesh.
    struct Queued {
        std::shared_ptr<Mesh> mesh;
        std::shared_ptr<Material> material;
        Mat4 world;
        int subMesh;
    };
    // Ready for the shader: the position is in world space and the colour already carries the
    // intensity.
    struct PointLight {
        Vec3 position;
        Color color;
        float range;
    };
    // Shader variants: bit 0 lit, bit 1 fog, bit 2 skinned.
    std::unordered_map<int, ShaderProgram> programs;
    // Names already warned about, so that a material drawn every frame logs its name once.
    std::set<std::string> unknownShaders;
    std::vector<Queued> queued;
    // Per frame, reused.
    std::vector<std::pair<const SceneObject*, Mat4>> worlds;
    // Finds the world matrix of a bone, which a renderer knows only as an object.
    WorldIndex worldIndex;
    // The second value is a position in worlds. It is an index and not a pointer because worlds
    // grows during the walk and may move its elements.
    std::vector<std::pair<MeshRenderer*, size_t>> renderers;
    std::vector<std::pair<Light*, size_t>> lights;
    std::vector<std::pair<Camera*, size_t>> cameras;
    std::vector<Draw> draws;
    // Bone lists, refilled in place each frame: the first skinsUsed are this frame's.
    std::vector<std::vector<Mat4>> skins;
    size_t skinsUsed = 0;
    bool haveSun = false;
    // May be left from an earlier frame when haveSun is false; the light colour is then sent as
    // black, so the direction has no effect.
    Vec3 sunDirection{0, 0, 1};
    Color sunColor{0, 0, 0, 1};
    std::vector<PointLight> points;

    // What the passes of one camera's frame share.
    struct Pass {
        Mat4 viewProj;
        Vec3 eye;
        // No variant is -1, so the first draw of each camera takes its shader into use and sends
        // that camera's uniforms. The value carries over from the opaque to the transparent pass,
        // which saves a switch when both meet in the same shader.
        int currentProgram = -1;
    };

    // ---- The frame's steps, in the order render takes them ----

    // Every active object's world matrix, its renderers and lights; the sun and the point lights.
    // The walk is left out when renderCameras has just made the same lists (sceneWalked).
    void gatherScene(SceneManager& scenes);
    // True only while renderCameras goes through its cameras. A render() called by itself finds it
    // false and walks the scenes on its own.
    bool sceneWalked = false;
    // The draws of the scene's renderers (with their bone matrices), then of the one-frame
    // meshes queued by drawMesh, each sub-mesh with its material, distance and shader variant.
    void collectRendererDraws(Vec3 eye);
    void collectOneFrameDraws(Vec3 eye);
    // Opaque draws by queue, shader, then nearest first; transparent ones farthest first.
    void sortDraws();
    // A pass over a run of the sorted draws: uploads what changed, sets the shader's frame
    // uniforms when it changes, the draw's own uniforms and the material's GL state, and draws.
    void drawPass(const Draw* begin, const Draw* end, Pass& pass, Stats& stats);

    // The shader variant of a material: lit, fogged, skinned bits.
    int variantOf(const Material& m, bool skinned);
    // skin is an index into skins or -1 for a rigid mesh; a negative onlySubMesh takes all
    // sub-meshes.
    void addDraws(Mesh* mesh, const std::vector<const Material*>& materials, const Mat4& world, int skin,
                  int onlySubMesh, Vec3 eye);
    // Meshes whose streams do not line up are not drawn (logged once).
    static bool valid(Mesh& m);
    // The mesh's vertices and indices into its GL buffers when they changed.
    void upload(Mesh& m);
    // The frame uniforms of a shader just taken into use: camera, lights and fog.
    void setFrameUniforms(ShaderProgram& p, int variant, const Pass& pass);
    static void applyMaterialState(const Material& mat);

    // Scratch space for upload, kept so that its storage serves the next mesh.
    std::vector<Vertex> vertices;

    // Builds a variant on first use and keeps it, whether or not it turned out valid, so a failed
    // one is not built again each frame. Variant 5, for example, is 1 + 4 and defines LIT and
    // SKINNED. The returned reference stays good as others are added, since an unordered_map does
    // not move its elements.
    ShaderProgram& program(int variant) {
        auto it = programs.find(variant);
        if (it != programs.end()) return it->second;
        // GLSL wants the version directive ahead of any other code, so it starts the text and the
        // defines follow before the shared source.
        std::string defines = "#version 330 core\n";
        if (variant & 1) defines += "#define LIT\n";
        if (variant & 2) defines += "#define FOG\n";
        if (variant & 4) defines += "#define SKINNED\n";
        std::string vs = defines + VERTEX_SOURCE, fs = defines + FRAGMENT_SOURCE;
        return programs
            .emplace(variant, ShaderProgram("3d-" + std::to_string(variant), vs.c_str(), fs.c_str()))
            .first->second;
    }
};

namespace {
std::unique_ptr<Renderer3D> sMain;
}

// A reference from here ends with reset(); the next call makes a fresh renderer with none of the
// old programs or queued meshes.
Renderer3D& Renderer3D::main() {
    if (!sMain) sMain = std::make_unique<Renderer3D>();
    return *sMain;
}

void Renderer3D::reset() {
    sMain.reset();
}

Renderer3D::Renderer3D() : impl_(std::make_unique<Impl>()) {}
// Defined here because destroying the unique_ptr needs the complete Impl, which the header only
// declares.
Renderer3D::~Renderer3D() = default;

void Renderer3D::drawMesh(std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> material, const Mat4& world,
                          int subMesh) {
    // A null mesh or material is dropped without a log, so what reads the queue need not test for
    // it.
    if (!mesh || !material) return;
    impl_->queued.push_back({std::move(mesh), std::move(material), world, subMesh});
}

namespace {

// Float products for the per-frame walk: the host's own math works in doubles for exactness, which
// a frame of thousands of objects cannot afford and does not need.
Mat4 mul(const Mat4& a, const Mat4& b) {
    // Matrices are stored by columns: row r of column c sits at 4 * c + r, so the translation is
    // at 12, 13 and 14. The product applies b first and a second.
    Mat4 r;
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) {
            const size_t i = static_cast<size_t>(4 * c + row);
            r.m[i] = a.m[static_cast<size_t>(row)] * b.m[static_cast<size_t>(4 * c)] +
                     a.m[static_cast<size_t>(4 + row)] * b.m[static_cast<size_t>(4 * c + 1)] +
                     a.m[static_cast<size_t>(8 + row)] * b.m[static_cast<size_t>(4 * c + 2)] +
                     a.m[static_cast<size_t>(12 + row)] * b.m[static_cast<size_t>(4 * c + 3)];
        }
    return r;
}

// Translation * rotation * scale of an object's local place (its rotation is kept normalised).
Mat4 localOf(const SceneObject& o) {
    // Written out directly instead of multiplying three matrices. Each rotation column is
    // multiplied by the scale of its own axis, so scale acts before rotation. A quarter turn about
    // y (y = w = 0.7071) with an x scale of 2 gives (0, 0, -2) as the first column. The quaternion
    // must have unit length, or the result would be scaled a second time.
    const Quat q = o.localRotation();
    const Vec3 t = o.localPosition(), s = o.localScale();
    const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z, xy = q.x * q.y, xz = q.x * q.z,
                yz = q.y * q.z, wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    Mat4 m;
    m.m = {(1 - 2 * (yy + zz)) * s.x,
           2 * (xy + wz) * s.x,
           2 * (xz - wy) * s.x,
           0,
           2 * (xy - wz) * s.y,
           (1 - 2 * (xx + zz)) * s.y,
           2 * (yz + wx) * s.y,
           0,
           2 * (xz + wy) * s.z,
           2 * (yz - wx) * s.z,
           (1 - 2 * (xx + yy)) * s.z,
           0,
           t.x,
           t.y,
           t.z,
           1};
    return m;
}

// Takes the bottom row as 0, 0, 0, 1 and does no division by w, so it is for affine matrices and
// not for projections.
Vec3 pointOf(const Mat4& m, Vec3 p) {
    return {m.m[0] * p.x + m.m[4] * p.y + m.m[8] * p.z + m.m[12],
            m.m[1] * p.x + m.m[5] * p.y + m.m[9] * p.z + m.m[13],
            m.m[2] * p.x + m.m[6] * p.y + m.m[10] * p.z + m.m[14]};
}

// Parents are recorded before their children. cameras may be null when the caller has a camera
// already.
void walk(SceneObject* o, const Mat4& parentWorld, std::vector<std::pair<const SceneObject*, Mat4>>& worlds,
          std::vector<std::pair<MeshRenderer*, size_t>>& renderers,
          std::vector<std::pair<Light*, size_t>>& lights, std::vector<std::pair<Camera*, size_t>>* cameras) {
    // Returning here leaves out the whole subtree, which is how an inactive parent hides active
    // children.
    if (!o->activeSelf() || o->isDestroyed()) return;
    // Kept as a local and not read back from worlds: the recursion below appends to that list and
    // could move the element.
    Mat4 world = mul(parentWorld, localOf(*o));
    size_t index = worlds.size();
    worlds.emplace_back(o, world);
    // Visited in place: a list of each object's components and children every frame costs more
    // in allocation than the walk itself.
    o->forEachComponent([&](Component* c) {
        if (auto* r = dynamic_cast<MeshRenderer*>(c)) {
            // A renderer without a mesh is left out here, so later steps use r->mesh without a
            // test.
            if (r->enabled && r->mesh) renderers.emplace_back(r, index);
        } else if (auto* l = dynamic_cast<Light*>(c)) {
            if (l->enabled) lights.emplace_back(l, index);
        } else if (cameras) {
            if (auto* cam = dynamic_cast<Camera*>(c); cam && cam->enabled) cameras->emplace_back(cam, index);
        }
    });
    o->forEachChild([&](SceneObject* child) { walk(child, world, worlds, renderers, lights, cameras); });
}

} // namespace

void Renderer3D::renderCameras(SceneManager& scenes, const RenderTarget& target) {
    // The walk's lists are the renderer's own, kept from frame to frame (render() fills them
    // again), so that a large scene is not allocated anew every frame.
    Impl& im = *impl_;
    im.worlds.clear();
    im.renderers.clear();
    im.lights.clear();
    std::vector<std::pair<Camera*, size_t>>& cameras = im.cameras;
    cameras.clear();
    for (Scene* s : scenes.loadedScenes())
        for (SceneObject* root : s->rootObjects())
            walk(root, Mat4::identity(), im.worlds, im.renderers, im.lights, &cameras);
    // Stable, so cameras of equal depth keep the order in which the walk met them.
    std::stable_sort(cameras.begin(), cameras.end(),
                     [](const auto& a, const auto& b) { return a.first->depth() < b.first->depth(); });
    // Each render starts stats_ afresh, so the sums are gathered here and stored after the last
    // camera.
    Stats total;
    // Drawing changes nothing in the scenes: every camera's render uses the lists of this walk.
    im.sceneWalked = true;
    for (auto& [cam, index] : cameras) {
        render(*cam, scenes, cam->targetTexture ? *cam->targetTexture : target);
        total.cameras += 1;
        total.drawCalls += stats_.drawCalls;
        total.skinnedDraws += stats_.skinnedDraws;
    }
    im.sceneWalked = false;
    // Cleared after the loop so that each camera draws the queued meshes. With no enabled camera
    // they are dropped undrawn.
    impl_->queued.clear();
    stats_ = total;
}

void Renderer3D::Impl::gatherScene(SceneManager& scenes) {
    if (!sceneWalked) {
        worlds.clear();
        renderers.clear();
        lights.clear();
        for (Scene* s : scenes.loadedScenes())
            for (SceneObject* root : s->rootObjects())
                walk(root, Mat4::identity(), worlds, renderers, lights, nullptr);
    }
    // Filled once the walk is complete, because the table is sized for a known count and cannot
    // grow.
    worldIndex.reset(worlds.size());
    for (size_t i = 0; i < worlds.size(); ++i)
        worldIndex.add(worlds[i].first, i);

    haveSun = false;
    points.clear();
    for (auto& [l, index] : lights) {
        const Mat4& w = worlds[index].second;
        // The intensity is folded in without a clamp: a channel of 0.5 at intensity 3 becomes 1.5.
        Color c{l->color.r * l->intensity, l->color.g * l->intensity, l->color.b * l->intensity, 1};
        if (l->type == Light::Type::Directional) {
            // The first enabled directional light in walk order is the sun and later ones are
            // passed over.
            if (haveSun) continue;
            haveSun = true;
            // Normalised because the object's scale is in the matrix. The vector points the way
            // the light travels; the shader negates it.
            sunDirection = w.transformDirection(Vec3::forward()).normalized();
            sunColor = c;
        } else if (points.size() < static_cast<size_t>(Light::MAX_POINT_LIGHTS)) {
            // Any light that is not directional lands here. The first ones in walk order win, not
            // the nearest, and the limit must not exceed the four elements of the shader's arrays.
            points.push_back({w.transformPoint(Vec3::zero()), c, l->range});
        }
    }
}

// Gives the bits that program() turns into defines. With fog on, a skinned standard material is 1
// + 2 + 4 = 7, while a rigid particle material is 0, as particles take neither light nor fog.
int Renderer3D::Impl::variantOf(const Material& m, bool skinned) {
    int v = 0;
    const std::string& s = m.shader;
    const bool litName = s == Material::SHADER_STANDARD || s == Material::SHADER_MAP ||
                         s == Material::SHADER_MAP_NOTEX || s == Material::SHADER_MAP_WITH_AMB;
    const bool unlitName = s == Material::SHADER_UNLIT || s == Material::SHADER_TERRAIN ||
                           s == Material::SHADER_MAP_NOLIT || s == Material::SHADER_LEGACY_NOTEX;
    bool known = litName || unlitName || s == Material::SHADER_PARTICLE;
    // insert reports true only the first time a name is added, which limits the warning to one per
    // name.
    if (!known && unknownShaders.insert(s).second)
        Log::warning("3d: no shader \"" + s + "\"; drawn as \"standard\"");
    bool lit = !known || litName;
    if (lit) v |= 1;
    if (RenderSettings::fog && s != Material::SHADER_PARTICLE) v |= 2;
    if (skinned) v |= 4;
    return v;
}

void Renderer3D::Impl::addDraws(Mesh* mesh, const std::vector<const Material*>& materials, const Mat4& world,
                                int skin, int onlySubMesh, Vec3 eye) {
    size_t subs = mesh->subMeshCount();
    for (size_t i = 0; i < subs; ++i) {
        // A number beyond the last sub-mesh matches nothing and so adds no draw.
        if (onlySubMesh >= 0 && static_cast<size_t>(onlySubMesh) != i) continue;
        // The last material serves the sub-meshes left over: two materials on four sub-meshes are
        // used as 0, 1, 1, 1. A null entry leaves its sub-mesh undrawn.
        const Material* m = materials.empty() ? nullptr : materials[std::min(i, materials.size() - 1)];
        if (!m) continue;
        // Uses the stored bounds and the renderer's own matrix, so the pose of a skinned mesh does
        // not alter its place in the sort.
        Vec3 centre = pointOf(world, (mesh->boundsMin() + mesh->boundsMax()) * 0.5f);
        draws.push_back({mesh, m, world, static_cast<int>(i), skin, m->effectiveRenderQueue(),
                         (centre - eye).length(), variantOf(*m, skin >= 0)});
    }
}

void Renderer3D::Impl::collectRendererDraws(Vec3 eye) {
    std::vector<const Material*> mats;
    for (auto& [r, index] : renderers) {
        mats.clear();
        // Null materials are kept in the list so that positions still match the sub-mesh numbers.
        for (size_t i = 0; i < r->materialCount(); ++i)
            mats.push_back(r->sharedMaterial(i).get());
        const Mat4& world = worlds[index].second;
        int skin = -1;
        auto* s = dynamic_cast<SkinnedMeshRenderer*>(r);
        // A skinned renderer that lacks bones, or whose mesh is not skinned, is drawn as a rigid
        // mesh.
        if (s && r->mesh->skinned() && !s->bones.empty()) {
            if (skinsUsed == skins.size()) skins.emplace_back();
            // Taken after the list has grown, since emplace_back may move the inner vectors.
            std::vector<Mat4>& bones = skins[skinsUsed];
            bones.clear();
            // Bones and bind poses pair up by position, so only the part that both lists have is
            // used, up to the shader's limit.
            size_t n = std::min({s->bones.size(), r->mesh->bindPoses.size(), static_cast<size_t>(MAX_BONES)});
            bones.reserve(n);
            for (size_t b = 0; b < n; ++b) {
                const size_t* at = worldIndex.find(s->bones[b]);
                // A bone that is not drawn (inactive, gone) holds the renderer's own place.
                const Mat4& bw = at ? worlds[*at].second : world;
                // The bind pose applies first and the bone's world matrix second, so a vertex ends
                // in world space with no model matrix.
                bones.push_back(mul(bw, r->mesh->bindPoses[b]));
            }
            // Stored as an index because later renderers may still make skins grow.
            skin = static_cast<int>(skinsUsed++);
        }
        addDraws(r->mesh.get(), mats, world, skin, -1, eye);
    }
}

void Renderer3D::Impl::collectOneFrameDraws(Vec3 eye) {
    // These draws are never skinned: the given world matrix alone places them. The raw pointers
    // hold because queued keeps its shares until renderCameras clears it.
    for (auto& q : queued)
        addDraws(q.mesh.get(), {q.material.get()}, q.world, -1, q.subMesh, eye);
}

void Renderer3D::Impl::sortDraws() {
    // Queues are equal past the first test, so checking a alone tells which rule applies to both.
    // Transparent draws ignore the shader because blending depends on order: at distances 5 and 9
    // the one at 9 goes first. Opaque draws put fewer shader switches ahead of nearness.
    std::stable_sort(draws.begin(), draws.end(), [](const Draw& a, const Draw& b) {
        if (a.queue != b.queue) return a.queue < b.queue;
        if (a.queue >= Material::TRANSPARENT_QUEUE) return a.distance > b.distance;
        if (a.program != b.program) return a.program < b.program;
        return a.distance < b.distance;
    });
}

bool Renderer3D::Impl::valid(Mesh& m) {
    // The result is kept per version, so changed streams are checked again only once version_ has
    // changed too.
    if (m.checked_ == m.version_) return m.valid_;
    m.checked_ = m.version_;
    size_t n = m.positions.size();
    // Optional streams may be empty; otherwise each needs one entry per position, since upload
    // reads them all with the same index.
    bool ok = (m.normals.empty() || m.normals.size() == n) && (m.uvs.empty() || m.uvs.size() == n) &&
              (m.colors.empty() || m.colors.size() == n) &&
              (m.boneWeights.empty() || m.boneWeights.size() == n);
    // With no positions any index fails, while a mesh with neither passes and is left for drawPass
    // to skip.
    for (std::uint32_t i : m.indices)
        ok = ok && i < n;
    if (!ok && !m.invalidLogged_) {
        Log::error("3d: mesh \"" + m.name + "\" has streams or indices that do not match its positions");
        m.invalidLogged_ = true;
    }
    m.valid_ = ok;
    return ok;
}

// Call only after valid() has accepted the mesh: the streams are read here without bounds checks.
void Renderer3D::Impl::upload(Mesh& m) {
    // Unchanged meshes stop here, so the copy below is paid once per version and not once per
    // draw.
    if (m.uploaded_ == m.version_ && m.vertexArray_.usable()) return;
    if (!m.vertexArray_.usable()) {
        m.vertexArray_ = GlHandle::make(GlObject::VertexArray);
        m.vertexBuffer_ = GlHandle::make(GlObject::Buffer);
        m.indexBuffer_ = GlHandle::make(GlObject::Buffer);
    }
    size_t n = m.positions.size();
    // Zeroes every field first, so missing texture coordinates and bone weights are sent as zeros.
    vertices.assign(n, Vertex{});
    for (size_t i = 0; i < n; ++i) {
        Vertex& v = vertices[i];
        // Relies on a position being three floats in a row.
        std::memcpy(v.position, &m.positions[i], sizeof v.position);
        // Missing normals point up, and missing colours below become white, which leaves the
        // material's colour unchanged when multiplied.
        Vec3 nrm = m.normals.empty() ? Vec3::up() : m.normals[i];
        std::memcpy(v.normal, &nrm, sizeof v.normal);
        if (!m.uvs.empty()) v.uv[0] = m.uvs[i].x, v.uv[1] = m.uvs[i].y;
        Color c = m.colors.empty() ? Color{1, 1, 1, 1} : m.colors[i];
        v.color[0] = c.r, v.color[1] = c.g, v.color[2] = c.b, v.color[3] = c.a;
        if (!m.boneWeights.empty())
            for (int k = 0; k < 4; ++k) {
                std::uint16_t b = m.boneWeights[i].bone[static_cast<size_t>(k)];
                // Keeps the shader from indexing past uBones. Only the bone number is replaced;
                // the weight stays.
                v.bones[k] = static_cast<float>(b < MAX_BONES ? b : 0);
                v.weights[k] = m.boneWeights[i].weight[static_cast<size_t>(k)];
            }
    }
    // Bound before the buffers because the index buffer binding and the attribute layout are
    // recorded in the vertex array. drawPass then needs to bind the vertex array alone.
    glBindVertexArray(m.vertexArray_.get());
    glBindBuffer(GL_ARRAY_BUFFER, m.vertexBuffer_.get());
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(n * sizeof(Vertex)), vertices.data(),
                 GL_DYNAMIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.indexBuffer_.get());
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.indices.size() * sizeof(std::uint32_t)),
                 m.indices.data(), GL_DYNAMIC_DRAW);
    // Entry a of both tables describes shader location a, so their order must follow the layout
    // lines of the vertex source.
    const int sizes[6] = {3, 3, 2, 4, 4, 4};
    const size_t offsets[6] = {offsetof(Vertex, position), offsetof(Vertex, normal),
                               offsetof(Vertex, uv),       offsetof(Vertex, color),
                               offsetof(Vertex, bones),    offsetof(Vertex, weights)};
    for (GLuint a = 0; a < 6; ++a) {
        glEnableVertexAttribArray(a);
        // With a buffer bound to GL_ARRAY_BUFFER the last argument is a byte offset into it,
        // though its type is a pointer.
        glVertexAttribPointer(a, sizes[a], GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              reinterpret_cast<const void*>(offsets[a]));
    }
    m.uploaded_ = m.version_;
}

// glUniform calls write to the program in use, so p.use() has to come first.
void Renderer3D::Impl::setFrameUniforms(ShaderProgram& p, int variant, const Pass& pass) {
    glUniformMatrix4fv(p.uniform("uViewProj"), 1, GL_FALSE, pass.viewProj.m.data());
    glUniform3f(p.uniform("uCameraPosition"), pass.eye.x, pass.eye.y, pass.eye.z);
    // Texture unit 0, the one drawPass makes active before binding.
    glUniform1i(p.uniform("uTexture"), 0);
    if (variant & 1) {
        const Color& a = RenderSettings::ambientLight;
        glUniform3f(p.uniform("uAmbient"), a.r, a.g, a.b);
        Color sc = haveSun ? sunColor : Color{0, 0, 0, 1};
        glUniform3f(p.uniform("uLightColor"), sc.r, sc.g, sc.b);
        glUniform3f(p.uniform("uLightDirection"), sunDirection.x, sunDirection.y, sunDirection.z);
        glUniform1i(p.uniform("uPointCount"), static_cast<GLint>(points.size()));
        for (size_t i = 0; i < points.size(); ++i) {
            // Elements of a uniform array are looked up one by one under names such as
            // uPointColor[2].
            std::string k = "[" + std::to_string(i) + "]";
            const auto& pl = points[i];
            glUniform3f(p.uniform(("uPointPosition" + k).c_str()), pl.position.x, pl.position.y,
                        pl.position.z);
            glUniform3f(p.uniform(("uPointColor" + k).c_str()), pl.color.r, pl.color.g, pl.color.b);
            glUniform1f(p.uniform(("uPointRange" + k).c_str()), pl.range);
        }
    }
    if (variant & 2) {
        const Color& f = RenderSettings::fogColor;
        glUniform3f(p.uniform("uFogColor"), f.r, f.g, f.b);
        glUniform2f(p.uniform("uFogRange"), RenderSettings::fogStart, RenderSettings::fogEnd);
    }
}

void Renderer3D::Impl::applyMaterialState(const Material& mat) {
    switch (mat.blend) {
    case BlendMode::Opaque:
        glDisable(GL_BLEND);
        break;
    case BlendMode::Alpha:
        glEnable(GL_BLEND);
        glBlendEquation(GL_FUNC_ADD);
        // Alpha has factors of its own so that coverage builds up in the target: 0.5 over 0.5
        // gives 0.5 + 0.5 * 0.5 = 0.75.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        break;
    case BlendMode::Additive:
        glEnable(GL_BLEND);
        glBlendEquation(GL_FUNC_ADD);
        // Adds the colour weighted by its alpha; the zero and one factors keep the target's alpha
        // as it was.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
        break;
    case BlendMode::Subtract:
        glEnable(GL_BLEND);
        // Takes the weighted source away from the target: 0.8 in the target and 0.5 at alpha 0.4
        // leave 0.6. Alpha uses plain addition, with factors that keep the target's value.
        glBlendEquationSeparate(GL_FUNC_REVERSE_SUBTRACT, GL_FUNC_ADD);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
        break;
    case BlendMode::Multiply:
        glEnable(GL_BLEND);
        glBlendEquation(GL_FUNC_ADD);
        // Source times target, so white leaves the target unchanged and black darkens it fully.
        // The source's alpha plays no part.
        glBlendFuncSeparate(GL_DST_COLOR, GL_ZERO, GL_ZERO, GL_ONE);
        break;
    }
    // May leave depth writes off after the last draw; render turns them on again before clearing
    // and at its end.
    glDepthMask(mat.depthWrite ? GL_TRUE : GL_FALSE);
    glDepthFunc(glDepth(mat.depthFunc));
    if (mat.cull == CullMode::None)
        glDisable(GL_CULL_FACE);
    else {
        glEnable(GL_CULL_FACE);
        glCullFace(mat.cull == CullMode::Back ? GL_BACK : GL_FRONT);
    }
}

void Renderer3D::Impl::drawPass(const Draw* begin, const Draw* end, Pass& pass, Stats& stats) {
    for (const Draw* d = begin; d != end; ++d) {
        Mesh& m = *d->mesh;
        // Goes before upload, which depends on this check.
        if (!valid(m)) continue;
        upload(m);
        Mesh::SubMesh sub = m.subMesh(static_cast<size_t>(d->subMesh));
        // Added in size_t, so a large start plus count is compared without wrapping. A range past
        // the end would make GL read outside the index buffer.
        if (sub.indexCount == 0 || static_cast<size_t>(sub.firstIndex) + sub.indexCount > m.indices.size())
            continue;

        ShaderProgram& p = program(d->program);
        // A shader that did not build costs its draws, and the pass goes on with the others.
        if (!p.valid()) continue;
        if (d->program != pass.currentProgram) {
            p.use();
            pass.currentProgram = d->program;
            setFrameUniforms(p, d->program, pass);
        }
        const Material& mat = *d->material;
        if (d->skinIndex >= 0) {
            const auto& bones = skins[static_cast<size_t>(d->skinIndex)];
            // Sends the whole list from its first matrix, which needs a Mat4 to be 16 floats and
            // nothing else.
            glUniformMatrix4fv(p.uniform("uBones"), static_cast<GLsizei>(bones.size()), GL_FALSE,
                               bones.front().m.data());
            ++stats.skinnedDraws;
        } else {
            glUniformMatrix4fv(p.uniform("uModel"), 1, GL_FALSE, d->world.m.data());
        }
        glUniform4f(p.uniform("uColor"), mat.color.r, mat.color.g, mat.color.b, mat.color.a);
        Color bias = mat.getColor("_BiasColor");
        glUniform4f(p.uniform("uBias"), bias.r, bias.g, bias.b, bias.a);
        glUniform4f(p.uniform("uUvTransform"), mat.textureOffset.x, mat.textureOffset.y, mat.textureScale.x,
                    mat.textureScale.y);
        // A texture that is not usable counts as none, and the surface shows its plain colour.
        bool tex = mat.texture && mat.texture->usable();
        glUniform1i(p.uniform("uUseTexture"), tex ? 1 : 0);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, tex ? mat.texture->glId() : 0);
        applyMaterialState(mat);
        glBindVertexArray(m.vertexArray_.get());
        // The start is given in bytes into the bound index buffer: first index 6 becomes offset
        // 24.
        glDrawElements(
            m.topology == Mesh::Topology::Lines ? GL_LINES : GL_TRIANGLES,
            static_cast<GLsizei>(sub.indexCount), GL_UNSIGNED_INT,
            reinterpret_cast<const void*>(static_cast<size_t>(sub.firstIndex) * sizeof(std::uint32_t)));
        ++stats.drawCalls;
    }
}

void Renderer3D::render(const Camera& camera, SceneManager& scenes, const RenderTarget& target) {
    Impl& im = *impl_;
    stats_ = {};
    stats_.cameras = 1;
    bool gpu = gpuWork_ && GraphicsDevice::current();

    im.gatherScene(scenes);
    // A camera that belongs to no object measures its distances from the origin.
    const Vec3 eye = camera.object() ? camera.object()->position() : Vec3::zero();
    im.draws.clear();
    // Marks the bone lists free for this camera's draws; their storage stays.
    im.skinsUsed = 0;
    im.collectRendererDraws(eye);
    im.collectOneFrameDraws(eye);
    im.sortDraws();

    int w = target.width(), h = target.height();
    const RectF& rc = camera.rect();
    // The camera's rectangle is in fractions of the target: x 0.25 and width 0.5 on 1280 pixels
    // give 320 and 640.
    int vx = static_cast<int>(std::lround(rc.x * static_cast<float>(w)));
    int vy = static_cast<int>(std::lround(rc.y * static_cast<float>(h)));
    int vw = static_cast<int>(std::lround(rc.width * static_cast<float>(w)));
    int vh = static_cast<int>(std::lround(rc.height * static_cast<float>(h)));
    // Also protects the aspect ratio below from a division by zero. The camera is still counted,
    // with no draws.
    if (vw <= 0 || vh <= 0) return;

    // Counts each draw whose mesh is valid. Sub-mesh ranges and shaders are not looked at here, so
    // a GPU run of the same scene may count fewer.
    if (!gpu) {
        for (const Draw& d : im.draws)
            if (Impl::valid(*d.mesh)) {
                ++stats_.drawCalls;
                if (d.skinIndex >= 0) ++stats_.skinnedDraws;
            }
        return;
    }

    target.bind();
    glViewport(vx, vy, vw, vh);
    // glClear ignores the viewport but obeys the scissor, so this keeps one camera's clear out of
    // the rest of the target.
    glEnable(GL_SCISSOR_TEST);
    glScissor(vx, vy, vw, vh);
    if (camera.clearFlags() != Camera::Clear::Nothing) {
        // A depth clear obeys the depth mask, so with writes off it would do nothing.
        glDepthMask(GL_TRUE);
        GLbitfield bits = GL_DEPTH_BUFFER_BIT;
        if (camera.clearFlags() == Camera::Clear::SolidColor) {
            const Color& bg = camera.backgroundColor();
            glClearColor(bg.r, bg.g, bg.b, bg.a);
            bits |= GL_COLOR_BUFFER_BIT;
        }
        glClear(bits);
    }
    glEnable(GL_DEPTH_TEST);
    // Front faces wind clockwise on screen.
    glFrontFace(GL_CW);
    // Remembered so that the vertex array bound by the surrounding code can be put back after the
    // passes.
    GLint previousArray = 0;
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &previousArray);

    // The opaque pass, then the transparent one: the sort put every opaque draw first.
    Impl::Pass pass{camera.projectionMatrix(static_cast<float>(vw) / static_cast<float>(vh)) *
                        camera.worldToCameraMatrix(),
                    eye};
    const Draw* all = im.draws.data();
    // A binary search, which is sound because queue is the first sort key. With no draws both runs
    // are empty.
    const Draw* transparent = std::partition_point(
        all, all + im.draws.size(), [](const Draw& d) { return d.queue < Material::TRANSPARENT_QUEUE; });
    im.drawPass(all, transparent, pass, stats_);
    im.drawPass(transparent, all + im.draws.size(), pass, stats_);

    glBindVertexArray(static_cast<GLuint>(previousArray));
    glUseProgram(0);
    // From here the switches, depth function, winding and blend equation return to GL's initial
    // values. The blend factors are left alone, since applyMaterialState sets them whenever it
    // turns blending on.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
    glFrontFace(GL_CCW);
    glBlendEquation(GL_FUNC_ADD);
    target.bind();
}

} // namespace Morva::Platform
