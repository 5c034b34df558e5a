// The 3D pass's light and fog on single quads in front of the camera, read back from the frame.
#include "RenderTestSupport.h"

#include "platform/Camera.h"
#include "platform/Light.h"
#include "platform/MeshRenderer.h"
#include "platform/Renderer3D.h"
#include "platform/RunState.h"
#include "platform/SceneManager.h"

#include <gtest/gtest.h>

namespace Morva::Platform::Testing {
namespace {

class Renderer3DTest : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        SceneManager::main().createScene("3d");
        camera = SceneManager::main().createObject("camera")->addComponent<Camera>();
        camera->setBackgroundColor({0, 0, 1, 1});
    }
    void TearDown() override {
        renderer.reset();
        resetRunState();
        RenderSettings::reset();
        HeadlessTest::TearDown();
    }

    // A 2 x 2 quad facing the camera at distance z, drawn with the shader in the colour.
    Material& quad(float z, const std::string& shader, Color colour) {
        auto mesh = std::make_shared<Mesh>();
        mesh->positions = {{-1, -1, z}, {-1, 1, z}, {1, 1, z}, {1, -1, z}};
        mesh->indices = {0, 1, 2, 0, 2, 3};
        mesh->normals.assign(4, Vec3{0, 0, -1});
        mesh->markChanged();
        auto material = std::make_shared<Material>(shader);
        material->color = colour;
        auto* r = SceneManager::main().createObject("quad")->addComponent<MeshRenderer>();
        r->mesh = mesh;
        r->setSharedMaterial(0, material);
        return *material;
    }
    Rgba8 centre() {
        renderer->renderCameras(SceneManager::main(), device->frame());
        return device->readFrame().pixel(device->width() / 2, device->height() / 2);
    }

    Camera* camera = nullptr;
    std::unique_ptr<Renderer3D> renderer = std::make_unique<Renderer3D>();
};

TEST_F(Renderer3DTest, FogTurnsFarSurfacesToTheFogColour) {
    quad(2, "unlit", {1, 0, 0, 1});
    RenderSettings::fog = true;
    RenderSettings::fogColor = {0, 1, 0, 1};
    RenderSettings::fogStart = 5;
    RenderSettings::fogEnd = 10;
    EXPECT_TRUE(near(centre(), {255, 0, 0, 255}, 4)) << describe(centre());
    RenderSettings::fogStart = 0;
    RenderSettings::fogEnd = 1.5f; // the quad is beyond the end
    EXPECT_TRUE(near(centre(), {0, 255, 0, 255}, 4)) << describe(centre());
    EXPECT_EQ(renderer->lastStats().drawCalls, 1);
}

TEST_F(Renderer3DTest, PointLightsReachAsFarAsTheirRangeAndTheSunAndAmbientAdd) {
    Material& m = quad(3, "standard", {1, 1, 1, 1});
    RenderSettings::ambientLight = {0, 0, 0, 1};
    EXPECT_TRUE(near(centre(), {0, 0, 0, 255}, 2)) << describe(centre()); // nothing lights it

    SceneObject* lamp = SceneManager::main().createObject("lamp");
    lamp->setPosition({0, 0, 2});
    auto* point = lamp->addComponent<Light>();
    point->type = Light::Type::Point;
    point->color = {1, 0, 0, 1};
    point->range = 5;
    EXPECT_GT(centre().r, 100);
    point->range = 0.5f; // the quad lies one unit away
    EXPECT_TRUE(near(centre(), {0, 0, 0, 255}, 2)) << describe(centre());

    // The sun shines along its forward axis, straight at the quad; the ambient colour adds, and
    // so does a bias colour of the material.
    SceneManager::main().createObject("sun")->addComponent<Light>()->color = {0, 0.5f, 0, 1};
    RenderSettings::ambientLight = {0, 0, 0.25f, 1};
    m.setColor("_BiasColor", {0.5f, 0, 0, 0});
    const Rgba8 c = centre();
    EXPECT_TRUE(near(c, {128, 128, 64, 255}, 4)) << describe(c);
}

} // namespace
} // namespace Morva::Platform::Testing
