// Draw states: terrain meshes made from vertex buffers in their three states, billboards shown
// for one frame per vertex set, the texture hand-over to the billboard, the placeholder box.
#include "host/adapter/DrawInfo.h"

#include "game/RunState.h"
#include "host/HostUtil.h"
#include "host/adapter/Drawable.h"
#include "host/adapter/Render.h"
#include "host/adapter/Texture.h"
#include "platform/Material.h"
#include "platform/Mesh.h"
#include "platform/MeshRenderer.h"
#include "platform/SceneManager.h"

#include "support/BridgeRoots.h"

#include <gtest/gtest.h>

namespace BrisalGfx {
namespace {

using Morva::Common::HostUtil;
namespace P = Morva::Platform;

// Every test starts with the bridge roots loaded. If loading fails, the fatal assertion in SetUp
// skips the test body, but TearDown still runs, so no game state passes on to the next test.
class DrawInfoTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Morva::Test::loadBridgeRoots());
    }
    void TearDown() override { Morva::Game::resetRunState(); }

    // The braces follow the record's member order: colour first, then a zero normal, the position,
    // and texture coordinates taken from x and z.
    static VertexPositionNormalTextureColor vertex(float x, float y, float z, Color c = Color::White) {
        return {c, {}, {x, y, z}, {x, z}};
    }
    // The vertices lie in a row with x equal to their index, so an expected position shows which
    // vertex it came from and how x was changed.
    static std::vector<VertexPositionNormalTextureColor> vertices(int n) {
        std::vector<VertexPositionNormalTextureColor> v;
        for (int i = 0; i < n; ++i)
            v.push_back(vertex(static_cast<float>(i), 0, 1));
        return v;
    }
};

TEST_F(DrawInfoTest, TerrainMeshStatesAndNames) {
    DrawInfo di;
    VertexBuffer a, b;
    a.setData(vertices(3));
    b.setData(vertices(3));

    di.setVertexBuffer(a, 0, 2, 1);
    // The same buffer in state 0 adds nothing the second time, so the list keeps one terrain.
    di.setVertexBuffer(a, 0, 2, 1); // once per buffer
    ASSERT_EQ(di.terrains->size(), 1u);
    EXPECT_EQ(a.owner, &di);

    di.setVertexBuffer(b, 1, 1, 1);
    // The limit of 9 counts the whole list, including the mesh of buffer a. The 21 calls for b
    // therefore add 8 meshes, which is why releasing b leaves exactly 1.
    for (int i = 0; i < 20; ++i)
        di.setVertexBuffer(b, 1, 1, 1); // up to 1 x 1 x 9 meshes
    EXPECT_EQ(di.terrains->size(), 9u);
    di.setVertexBuffer(b, 7, 1, 1); // unknown state
    EXPECT_EQ(di.terrains->size(), 9u);

    // Releasing a buffer takes its own meshes out of the DrawInfo that owns it and clears the
    // owner pointer. The mesh of buffer a stays.
    b.Release();
    ASSERT_EQ(di.terrains->size(), 1u);
    EXPECT_EQ(b.owner, nullptr);

    // The ring around a 2 x 1 cluster map: a 4 x 3 grid without its 2 inner cells.
    DrawInfo ring;
    VertexBuffer c;
    c.setData(vertices(3));
    // A shift this large would show at once in the x of 16 expected for vertex 0 below.
    ring.setL2W(BrisalMath::Matrix4::translate(100, 0, 0)); // not used by the ring
    ring.setVertexBuffer(c, 2, 2, 1);
    // A repeated call must not add a second ring: 4 x 3 - 2 = 10 meshes, not 20.
    ring.setVertexBuffer(c, 2, 2, 1);
    ASSERT_EQ(ring.terrains->size(), 10u);
    // Numbering starts at 1 for this DrawInfo, although di has already made terrain meshes in the
    // same test.
    EXPECT_EQ(ring.terrains->front()->obj->name(), "MapTerrain_1");
    EXPECT_EQ(ring.terrains->back()->obj->name(), "MapTerrain_10");
    // Vertex 0 at (0, 0, 1) offset by (-16, 0, -16), x mirrored.
    EXPECT_EQ(ring.terrains->front()->mesh()->positions[0], (P::Vec3{16, 0, -15}));
    EXPECT_EQ(ring.terrains->front()->obj->parent()->name(), "MapScene");
}

TEST_F(DrawInfoTest, TerrainVerticesAreMirroredTintedAndCutToWholeTriangles) {
    DrawInfo di;
    // Tint and matrix are set before the buffer, because the mesh is read back right after
    // setVertexBuffer.
    di.setColor({0.5f, 1, 1, 1});
    di.setL2W(BrisalMath::Matrix4::translate(-2, 0, 0)); // translation (2, 0, 0)
    VertexBuffer vb;
    auto v = vertices(7);
    // Red tells truncation from rounding: 0.5 x 0.5 x 255 is 63.75, which must become 63 and not
    // 64.
    v[0].color = {0.5f, 1, 0.2f, 1};
    vb.setData(v);
    di.setVertexBuffer(vb, 0, 1, 1);
    const auto& mesh = *di.terrains->front()->mesh();
    // Seven vertices hold two whole triangles, so six indices are made and the seventh vertex is
    // left out.
    EXPECT_EQ(mesh.indices.size(), 6u);
    // Vertex 1 starts at x = 1, moves to 1 + 2 = 3 and is then mirrored to -3.
    EXPECT_EQ(mesh.positions[1], (P::Vec3{-3, 0, 1}));
    // trunc(0.5 x 0.5 x 255) = 63; trunc(0.2 x 255) = 51.
    EXPECT_FLOAT_EQ(mesh.colors[0].r, 63 / 255.0f);
    EXPECT_FLOAT_EQ(mesh.colors[0].b, 51 / 255.0f);
    auto* renderer = di.terrains->front()->obj->getComponent<P::MeshRenderer>();
    ASSERT_TRUE(renderer);
    EXPECT_TRUE(renderer->sharedMaterial(0)->name.starts_with("MapMesh"));

    // Both vertex sets given: nothing is taken.
    VertexBuffer both;
    both.setData(vertices(3));
    both.setData(std::vector<VertexPositionNormalTexture2Color>(3));
    DrawInfo other;
    other.setVertexBuffer(both, 0, 1, 1);
    // The terrain entry is still made, so front() is valid here, but its mesh has no vertices.
    EXPECT_TRUE(other.terrains->front()->mesh()->positions.empty());
}

TEST_F(DrawInfoTest, ABillboardShowsInTheFramesItsVerticesWereSet) {
    auto& scenes = P::SceneManager::main();
    DrawInfo di;
    auto tex0 = std::make_shared<Texture>();
    auto tex1 = std::make_shared<Texture>();
    di.setTexture(0, tex0);
    di.setBlend(BLENDTYPE::kALPHA);
    // Seven vertices again, one more than two triangles need, all at one point so that any of them
    // shows the mirrored x.
    std::vector<VertexPositionTextureColor> quad(7,
                                                 VertexPositionTextureColor{Color::White, {1, 2, 3}, {0, 0}});
    di.setVolatileVertex(quad);
    ASSERT_TRUE(di.plane);
    EXPECT_EQ(di.plane->object()->name(), "BillBoard");
    EXPECT_EQ(di.plane->filter->indices.size(), 6u);
    EXPECT_EQ(di.plane->filter->positions[0], (P::Vec3{-1, 2, 3}));
    // The blend type was set before the vertices, and it shows in the name of the material.
    EXPECT_TRUE(di.plane->meshRenderer->sharedMaterial(0)->name.starts_with("MatForAlpha"));

    scenes.update(1.0f / 60); // frame n: drawn
    EXPECT_TRUE(di.plane->meshRenderer->enabled);
    scenes.update(1.0f / 60); // frame n + 1: not drawn
    EXPECT_FALSE(di.plane->meshRenderer->enabled);
    // One vertex set is good for one drawn frame. The plane outlives the undrawn frame, and a new
    // set switches its renderer on again at the next update.
    di.setVolatileVertex(quad);
    scenes.update(1.0f / 60);
    EXPECT_TRUE(di.plane->meshRenderer->enabled);

    di.setTexture(1, tex1);
    // A texture for slot 1 leaves the billboard with the one from slot 0.
    EXPECT_EQ(di.texture, tex0);
    // With the plane already there, a new colour reaches its material at once, without new
    // vertices or another update.
    di.setColor({1, 0, 0, 0.5f});
    EXPECT_EQ(di.plane->meshRenderer->material(0)->getColor("_Color"), (P::Color{1, 0, 0, 0.5f}));

    // The pointer is kept because Release clears di.plane, and the object's destroyed state is
    // read afterwards.
    P::SceneObject* obj = di.plane->object();
    di.Release();
    EXPECT_EQ(di.plane, nullptr);
    EXPECT_TRUE(obj->isDestroyed());
}

TEST_F(DrawInfoTest, TexCoord0ScrollsTheOwnersRendererByTheMatrixTranslation) {
    // This owner has a renderer at index 1 and answers nullptr for other indices, which is the
    // case the index count of 5 runs into.
    struct Owner : Drawable {
        P::MeshRenderer* renderer = nullptr;
        P::MeshRenderer* meshRendererAt(int index) override { return index == 1 ? renderer : nullptr; }
    } owner;
    P::SceneObject* obj = P::SceneManager::main().createObject("model");
    owner.renderer = obj->addComponent<P::MeshRenderer>();
    owner.renderer->setSharedMaterial(0, std::make_shared<P::Material>());
    DrawInfo di;
    di.drawable = &owner;
    // The index count picks the owner's renderer: DrawInfo hands it to meshRendererAt, so 1 finds
    // the renderer and 5 does not.
    di.setIndexCount(1);
    di.setVPMatrix("texcoord1", BrisalMath::Matrix4::translate(0.5f, 0.5f, 0));
    EXPECT_EQ(owner.renderer->material(0)->textureOffset, (P::Vec2{0, 0}));
    di.setVPMatrix("texcoord0", BrisalMath::Matrix4::translate(0.25f, 0.75f, 0));
    EXPECT_EQ(owner.renderer->material(0)->textureOffset, (P::Vec2{0.25f, 0.75f}));
    di.setIndexCount(5); // no such renderer
    // With no renderer to scroll the call has no effect, and the offset from the earlier call
    // stays.
    di.setVPMatrix("texcoord0", BrisalMath::Matrix4::translate(0.5f, 0.5f, 0));
    EXPECT_EQ(owner.renderer->material(0)->textureOffset, (P::Vec2{0.25f, 0.75f}));
}

TEST_F(DrawInfoTest, ThePlaceholderBoxShowsWhileDrawn) {
    auto& scenes = P::SceneManager::main();
    BoxFillPrimitive box;
    box.setColor(0.3f, 1, 0.2f, 1);
    box.setSize(1, 2, 3);
    box.setMatrix(BrisalMath::Matrix4::translate(4, 0, 0));
    auto render = std::make_unique<Render>();
    box.draw(*render);
    ASSERT_TRUE(box.object());
    // The position goes on the box's own object with x mirrored, 4 to -4, while colour and size
    // are found on its first child.
    EXPECT_EQ(box.object()->position(), (P::Vec3{-4, 0, 0}));
    auto* renderer = box.object()->children()[0]->getComponent<P::MeshRenderer>();
    ASSERT_TRUE(renderer);
    EXPECT_EQ(renderer->material(0)->color, (P::Color{0.3f, 1, 0.2f, 1}));
    EXPECT_EQ(box.object()->children()[0]->localScale(), (P::Vec3{1, 2, 3}));
    // As with the billboard, one draw lasts for one update, and the second update without a draw
    // hides the box.
    scenes.update(1.0f / 60);
    EXPECT_TRUE(renderer->enabled);
    scenes.update(1.0f / 60);
    EXPECT_FALSE(renderer->enabled);
    box.Release();
    EXPECT_EQ(box.object(), nullptr);
}

} // namespace
} // namespace BrisalGfx
