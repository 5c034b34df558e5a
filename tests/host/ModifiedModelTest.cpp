// Model definitions: the ".def" text's motions, material settings and preview, the lines it
// skips, material indices past the tables, and a placed copy's texture scrolling and stepped
// texture animation.
#include "host/ModifiedModel.h"
#include "../support/BridgeRoots.h"
#include "../support/MaterialModel.h"
#include "host/adapter/Model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Morva::Test {
namespace {

using Engine::ModifiedModelData;
using Engine::ModifiedModelInstance;

TEST(ModelDefinition, MotionsMaterialsAndPreview) {
    ModifiedModelData d;
    d.readDefinition("ignored before any section\n"
                     "anim\n"
                     "walk 1 60 loop\n"
                     "attack  61\n"
                     "idle\n"
                     "\n"
                     "run 5 9 looping\n"
                     "mtl Material::Water\n"
                     "uscrollspeed 0.5\n"
                     "shader water_a\n"
                     "shader water_b\n"
                     "depthwrite FALSE\n"
                     "unknown 3\n"
                     "preview\n"
                     "offset 1 2 3\n",
                     "test.def");
    ASSERT_EQ(d.motions.size(), 3u);
    EXPECT_EQ(d.motions[0].name, "walk");
    EXPECT_EQ(d.motions[0].start, 1);
    EXPECT_EQ(d.motions[0].end, 60);
    EXPECT_TRUE(d.motions[0].loop);
    EXPECT_EQ(d.motions[1].name, "attack");
    EXPECT_EQ(d.motions[1].start, 61);
    EXPECT_EQ(d.motions[1].end, 61);
    EXPECT_FALSE(d.motions[1].loop);
    // Only exactly "loop" loops.
    EXPECT_FALSE(d.motions[2].loop);
    // Without a model every material is material 0.
    EXPECT_FLOAT_EQ(d.uspeed[0], 0.5f);
    EXPECT_EQ(d.shader.at(0), "water_a");
    EXPECT_FALSE(d.depthWrite.at(0));
    EXPECT_FLOAT_EQ(d.previewMatrix.m[12], 1);
    EXPECT_FLOAT_EQ(d.previewMatrix.m[14], 3);
}

TEST(ModelDefinition, TextureAnimationSettingsAndMalformedLines) {
    struct Case {
        const char* line;
        int frames;
    };
    const Case cases[] = {
        {"texstopanim 4 2 8 0.1", 8}, {"texstopanim 4 2 8 0", 0},   {"texstopanim 0 2 8 0.1", 0},
        {"texstopanim 4 0 8 0.1", 0}, {"texstopanim 4 2 8 -1", 0},  {"texstopanim 4 2 0 0.1", 0},
        {"texstopanim 4 2 8", 0},     {"texstopanim 4 x 8 0.1", 0}, {"texstopanim 4 2 8 nan", 0},
    };
    for (const Case& c : cases) {
        ModifiedModelData d;
        d.readDefinition(std::string("mtl a\n") + c.line + "\n", "test.def");
        EXPECT_EQ(d.stopanimFrames[0], c.frames) << c.line;
    }
    // A malformed number skips its line only.
    ModifiedModelData d;
    d.readDefinition("anim\nwalk x 60\nrun 1 2\nmtl a\nvscrollspeed 1,5\nuscrollspeed 2\n", "test.def");
    ASSERT_EQ(d.motions.size(), 1u);
    EXPECT_EQ(d.motions[0].name, "run");
    EXPECT_EQ(d.vspeed[0], 0);
    EXPECT_EQ(d.uspeed[0], 2);
}

// Definitions read for a model whose materials are named "m00", "m01", ...
class ModelDefinitionOnAModel : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(loadBridgeRoots()); }

    static std::shared_ptr<BrisalGfx::ModelData> modelOf(int n) {
        auto model = modelOfMaterials(n);
        EXPECT_NE(model->object(), nullptr);
        return model;
    }
};

TEST_F(ModelDefinitionOnAModel, SettingsOfMaterialsPastTheTablesAreIgnored) {
    ModifiedModelData d;
    d.model = modelOf(34);
    // Names are looked up without their last four characters (".mat").
    d.readDefinition(
        "mtl m05.mat\nuscrollspeed 1\nmtl m33.mat\nuscrollspeed 2\ntexstopanim 2 2 4 1\nshader s\n",
        "test.def");
    EXPECT_FLOAT_EQ(d.uspeed[5], 1);
    for (std::size_t i = 0; i < ModifiedModelData::MAX_MATERIAL; ++i)
        if (i != 5) {
            EXPECT_EQ(d.uspeed[i], 0) << i;
            EXPECT_EQ(d.stopanimFrames[i], 0) << i;
        }
    // The shader of a material past the tables still applies; it has no table.
    EXPECT_EQ(d.shader.at(33), "s");
}

TEST_F(ModelDefinitionOnAModel, ACopyScrollsAndStepsItsTexturesOnItsOwn) {
    auto data = std::make_shared<ModifiedModelData>();
    data->model = modelOf(2);
    data->readDefinition("mtl m00.mat\nuscrollspeed 0.5\nmtl m01.mat\ntexstopanim 4 2 8 0.1\n", "test.def");
    ModifiedModelInstance a(data), b(data);
    // Cells left to right, then down, one per 0.1 s, starting again after eight.
    const std::pair<float, float> cells[] = {{0, 1},       {0.25f, 1},    {0.5f, 1},
                                             {0.75f, 1},   {0, 0.5f},     {0.25f, 0.5f},
                                             {0.5f, 0.5f}, {0.75f, 0.5f}, {0, 1}};
    a.update(0.05f);
    for (const auto& [u, v] : cells) {
        EXPECT_FLOAT_EQ(a.uscroll[1], u);
        EXPECT_FLOAT_EQ(a.vscroll[1], v);
        a.update(0.1f);
    }
    EXPECT_NEAR(a.uscroll[0], 0.5f * (0.05f + 9 * 0.1f), 1e-5);
    // The other copy has not moved.
    EXPECT_EQ(b.uscroll[0], 0);
    EXPECT_EQ(b.stopanimTime[1], 0);
}

} // namespace
} // namespace Morva::Test
