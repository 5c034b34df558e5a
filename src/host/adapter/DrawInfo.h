#pragma once
// Per-draw state of the drawing interface, and the geometry the field hands over: vertex buffers
// that become terrain meshes in the host scene, and per-frame textured polygons (billboards) that
// become one host mesh object per draw state. Also the primitives of the interface: a solid box
// (the placeholder of a missing character or map-object model) and a textured quad nothing makes.
//
// Sections: enumerations and vertex records; VertexBuffer; TerrainMesh; VolatilePremitive;
// DrawInfo; primitives.
//
// Main thread only. Nothing here throws: a missing texture or scene root gives an object without
// it, never a failure of the frame.
#include "host/adapter/BrisalMath.h"
#include "host/adapter/Color.h"
#include "platform/SceneObject.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Morva::Platform {
class Material;
class Mesh;
class MeshRenderer;
} // namespace Morva::Platform

namespace BrisalGfx {

class Drawable;
class Render;
class Shader;
class Texture;
class DrawInfo;

// ---- Enumerations and vertex records ----

enum class BLENDTYPE { kOPAQUE = 0, kALPHA = 1, kADD = 2, kPREMULTIPLIED = 3 };
enum class FUNCTYPE { kALWAYS = 0, kLEQUAL = 1, kPREMULTIPLIED = 2, kNEVER = 3, kEQUAL = 4 };
enum class STENCILOP { kREPLACE = 0, kKEEP = 1, kINC = 2 };
enum class CULLTYPE { kNONE = 0, kBACK = 1 };

struct VertexPositionNormalTextureColor {
    Color color;
    BrisalMath::Vector3 normal;
    BrisalMath::Vector3 pos;
    BrisalMath::Vector2 tc;
};

struct VertexPositionNormalTexture2Color {
    Color color;
    BrisalMath::Vector3 normal;
    BrisalMath::Vector3 pos;
    BrisalMath::Vector2 tc;
    BrisalMath::Vector2 tc2;
};

struct VertexPositionTextureColor {
    Color color;
    BrisalMath::Vector3 pos;
    BrisalMath::Vector2 tc;
};

// ---- VertexBuffer ----

class VertexBuffer {
public:
    VertexBuffer() = default;
    // Gives its terrain meshes back first (Release).
    ~VertexBuffer();
    VertexBuffer(const VertexBuffer&) = delete;
    VertexBuffer& operator=(const VertexBuffer&) = delete;

    int vtxcount = 0;
    std::optional<std::vector<VertexPositionNormalTextureColor>> buf;
    // Shared with the terrain builder's list when handed over as shared (see setData).
    std::shared_ptr<const std::vector<VertexPositionNormalTexture2Color>> buf2;
    // The draw state that made terrain meshes of this buffer; null when none did.
    DrawInfo* owner = nullptr;

    // A copy of the vertices.
    void setData(const std::vector<VertexPositionNormalTexture2Color>& vtx);
    // The list itself, not a copy: what its owner later writes into it shows here (the count is
    // the size at this call, read no further than the list's size then).
    void setData(std::shared_ptr<const std::vector<VertexPositionNormalTexture2Color>> vtx);
    void setData(const std::vector<VertexPositionNormalTextureColor>& vtx);
    // Takes the owner's terrain meshes of this buffer away, then forgets the one-UV vertices.
    void Release();

    // Expires with the buffer: meshes that point at it check it before touching it.
    std::weak_ptr<const bool> lifeToken() const { return mAlive; }

private:
    std::shared_ptr<bool> mAlive = std::make_shared<bool>(true);
};

// ---- TerrainMesh ----

class TerrainMesh {
public:
    // Cells along one side of a terrain cluster (the field's map drawing builds clusters of it).
    static constexpr int TIPS_IN_CLUSTER = 16;

    // A new object of that name under the OBJECT root (in the editor import mode: the pre-placed
    // terrain object numbered by the text after the first "_", when the scene has one).
    explicit TerrainMesh(const std::string& name);
    ~TerrainMesh();
    TerrainMesh(const TerrainMesh&) = delete;
    TerrainMesh& operator=(const TerrainMesh&) = delete;

    // Not owned: the caller's buffer (checked through its life token before use).
    VertexBuffer* vb = nullptr;
    std::weak_ptr<const bool> vbAlive;
    std::shared_ptr<Texture> tex;
    Morva::Platform::SceneObject* obj = nullptr;
    // The host shader the mesh draws with: the draw state's when it has one.
    std::string shaderName = "map";

    // Builds the host mesh from `vb` at the offset, tinted by color (see DrawInfo.cpp), and gives
    // the object a renderer with the "MapMesh" material and `tex`.
    void makeTerrainMesh(BrisalMath::Vector3 offset, Color color);
    void setTexture(std::shared_ptr<Texture> t);
    Morva::Platform::SceneObject* getObj() const { return obj; }
    // Destroys the object; later calls do nothing.
    void release();

    // The mesh last built (null before makeTerrainMesh).
    const std::shared_ptr<Morva::Platform::Mesh>& mesh() const { return mMesh; }

private:
    std::shared_ptr<Morva::Platform::Mesh> mMesh;
    std::weak_ptr<const bool> mAlive;
};

// ---- VolatilePremitive ----

// The billboard object of one draw state: shown in the frames in which its vertices were set
// since the last frame step.
class VolatilePremitive : public Morva::Platform::Component {
public:
    std::vector<VertexPositionTextureColor> vb; // not used
    bool visible = false;
    std::shared_ptr<Morva::Platform::Mesh> filter; // the mesh shown; null before the first set
    Morva::Platform::MeshRenderer* meshRenderer = nullptr;

    // Adds the renderer with "MatForAlpha" for kALPHA, else "MatForPremultiplied" ("_Mode" 3).
    void initialize(BLENDTYPE blendType);
    void setTexture(const std::shared_ptr<Texture>& t);
    void setColor(Color c);
    // A new mesh of these vertices (x mirrored), shown from now until the next frame step.
    void setVolatileVertex(const std::vector<VertexPositionTextureColor>& vertices);
    // Shows or hides the renderer by `visible`, then clears `visible`.
    void update(float elapsed) override;
};

// ---- DrawInfo ----

class DrawInfo {
public:
    DrawInfo() = default;
    ~DrawInfo();
    DrawInfo(const DrawInfo&) = delete;
    DrawInfo& operator=(const DrawInfo&) = delete;

    Drawable* drawable = nullptr;
    std::shared_ptr<Texture> texture;
    std::shared_ptr<Shader> shader;
    BLENDTYPE blendType = BLENDTYPE::kOPAQUE;
    FUNCTYPE funcType = FUNCTYPE::kLEQUAL;
    CULLTYPE cullType = CULLTYPE::kNONE;
    bool depthWrite = true;
    int layer = 0;
    BrisalMath::Matrix4 m_l2w;
    int param = 0;
    int indexCount = 0;
    Color color;
    Color fogColor{0, 0, 0, 0};
    float fogNear = 1;
    float fogFar = 1;
    // Made on the first setVertexBuffer.
    std::optional<std::vector<std::unique_ptr<TerrainMesh>>> terrains;
    // Made on the first setVolatileVertex; lives on the "BillBoard" object.
    VolatilePremitive* plane = nullptr;

    void setTexture(int texIndex, std::shared_ptr<Texture> t);
    const std::shared_ptr<Texture>& getTexture(int) const { return texture; }
    void setColor(Color c);
    void setBlend(BLENDTYPE b) { blendType = b; }
    BLENDTYPE getBlend() const { return blendType; }
    void setL2W(const BrisalMath::Matrix4& m) { m_l2w = m; }
    void setShader(std::shared_ptr<Shader> s) { shader = std::move(s); }
    void setCull(CULLTYPE c) { cullType = c; }
    void setDepthWrite(bool on) { depthWrite = on; }
    void setParam(int p) { param = p; }
    void setIndexCount(int n) { indexCount = n; }
    // Not supported on this platform: no effect.
    void setLayer(int) {}
    void setDepthFunc(FUNCTYPE) {}
    void setStencilEnable(bool) {}
    void setStencilFunc(FUNCTYPE, int, int) {}
    void setStencilOp(STENCILOP, STENCILOP, STENCILOP) {}
    // The fog parameters are kept ("fogcolor", "fognear", "fogfar"; other names do nothing): the
    // host's fog is scene-wide, so they only tell what the drawing asked for.
    void setFPColor(const std::string& name, Color c) {
        if (name == "fogcolor") fogColor = c;
    }
    void setFPValue(const std::string& name, float v) {
        if (name == "fognear")
            fogNear = v;
        else if (name == "fogfar")
            fogFar = v;
    }
    // Only "texcoord0" on a model's draw state: scrolls the texture of the placed copy's mesh
    // renderer number indexCount by (m.m30, m.m31). Anything else does nothing.
    void setVPMatrix(const std::string& name, const BrisalMath::Matrix4& m);

    // Makes terrain meshes of the buffer: state 0 once per buffer at the translation of m_l2w;
    // state 1 one more each call up to mHcount x mDcount x 9 meshes; state 2 once per buffer, a
    // ring of meshes around a mHcount x mDcount cluster grid. Other states do nothing.
    void setVertexBuffer(VertexBuffer& vb, int state, int mHcount, int mDcount);
    void removeVertexBuffer(const VertexBuffer& vb);
    void setVolatileVertex(const std::vector<VertexPositionTextureColor>& vertices);
    // Destroys the billboard object; terrain meshes stay until their buffers are released.
    void Release();

private:
    void addTerrainMesh(VertexBuffer& vb, BrisalMath::Vector3 offset);
    std::weak_ptr<const bool> mPlaneAlive;
};

// ---- Primitives ----

class CommonPrimitive {
public:
    enum class CULLTYPE { BACK = 0 };
};

// A solid box of one colour and size, drawn at its matrix in the frames it is drawn (the
// placeholder of a missing model). Shares nothing.
class BoxFillPrimitive {
public:
    BoxFillPrimitive();
    ~BoxFillPrimitive();
    BoxFillPrimitive(const BoxFillPrimitive&) = delete;
    BoxFillPrimitive& operator=(const BoxFillPrimitive&) = delete;

    void setColor(float r, float g, float b, float a);
    void setSize(float x, float y, float z);
    void setShaderName(const std::string&) {}
    void setCull(CommonPrimitive::CULLTYPE) {}
    void setMatrix(const BrisalMath::Matrix4& m);
    // Shows the box for this frame.
    void draw(Render& render);
    void Release();

    // The box's object (null before the first draw or after Release).
    Morva::Platform::SceneObject* object() const;

private:
    void ensureObject();
    Color mColor{1, 1, 1, 1};
    BrisalMath::Vector3 mSize{1, 1, 1};
    BrisalMath::Matrix4 mMatrix;
    Morva::Platform::SceneObject* mObj = nullptr;
    std::weak_ptr<const bool> mAlive;
    VolatilePremitive* mShow = nullptr;
};

// A textured quad: nothing on this platform makes one; its operations do nothing.
class QuadTexturedPrimitive {
public:
    void draw(Render&) {}
    void setMatrix(const BrisalMath::Matrix4&) {}
    void Release() {}
};

} // namespace BrisalGfx
