// The 2D draw-call queue and its flush into the overlay, and the render targets that place the
// main camera.
#include "host/adapter/SpriteBatch.h"
#include "game/RunState.h"
#include "host/adapter/Drawable.h"
#include "host/adapter/Font.h"
#include "host/adapter/Render.h"
#include "host/adapter/Texture.h"

#include "data/Exceptions.h"
#include "platform/Camera.h"
#include "platform/SceneManager.h"
#include "support/QueuedCalls.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <variant>

namespace Morva::Engine {
namespace {

using BrisalGfx::SpriteBatch;
using Platform::OverlayQueue;
using Platform::QuadCall;
using Platform::RectF;
using Platform::TextCall;

// std::get throws when the call holds the other kind, so a call out of its expected place fails
// the test instead of being misread.
const QuadCall& quad(const Platform::OverlayCall& call) {
    return std::get<QuadCall>(call);
}
const TextCall& text(const Platform::OverlayCall& call) {
    return std::get<TextCall>(call);
}

// The queue and the screen size are static in SpriteBatch and outlive a test's batch object, so
// the reset after each test is what keeps one test's state out of the next.
class SpriteBatchTest : public ::testing::Test {
protected:
    void TearDown() override { Game::resetRunState(); }
    SpriteBatch batch;
    // The 16 is the base size from which the tests work out the expected text sizes.
    BrisalGfx::Font font{std::string(), 16, 1024, 1024};
};

// The 960x540 canvas is scaled by the smaller of width/960 and height/540, and the space left over
// is split evenly. At 2400x1080 the ratios are 2.5 and 2, so the scale is 2, the content is 1920
// wide and each side margin is 240, which is 0.1 of the screen in the camera's viewport.
TEST_F(SpriteBatchTest, TheFlushMapsTheQueueIntoTheContentAreaAndEndsWithTheBars) {
    Platform::SceneObject* cameraObject = Platform::SceneManager::main().createObject("Main Camera");
    auto* camera = cameraObject->addComponent<Platform::Camera>();

    struct Case {
        int width, height;
        float scale, offsetX, offsetY;
        RectF viewport, bar1, bar2; // the bars in canvas units
    };
    const Case cases[] = {
        // Exactly 16:9: the whole screen, both bars outside it.
        {1920, 1080, 2, 0, 0, {0, 0, 1, 1}, {0, -256, 960, 256}, {0, 540, 960, 256}},
        // Wider: content 1920 wide, margins of 240 pixels.
        {2400, 1080, 2, 240, 0, {0.1f, 0, 0.8f, 1}, {-256, 0, 256, 540}, {960, 0, 256, 540}},
        // Taller: margins above and below.
        {960, 1080, 1, 0, 270, {0, 0.25f, 1, 0.5f}, {0, -256, 960, 256}, {0, 540, 960, 256}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        // Has to come before the drawing calls, because a text's pixel size is fixed from the
        // current scale at the moment it is queued.
        SpriteBatch::setScreenSize(c.width, c.height);
        batch.drawRect(100, 50, 20, 10, 90, 1, 0, 0, 1, 1, 5);
        batch.drawText(font, "Hi", 10, 20, 1, 1, 1, 1, 1.5f, 1);
        ASSERT_EQ(SpriteBatch::drawCalls().size(), 2u);
        // Scale times font size times text scale, cut to an integer: 2 * 16 * 1.5 = 48 for the
        // first two screens and 24 for the third.
        EXPECT_EQ(SpriteBatch::drawCalls()[1].style.fontSize, int(c.scale * 16 * 1.5f));

        OverlayQueue out;
        // The callback paints into the output before the queue is flushed, which is why its
        // rectangle is expected as call 0.
        SpriteBatch::DrawAll(out, c.width, c.height, [](OverlayQueue& q) { q.drawRect({0, 0, 1, 1}, {}); });
        EXPECT_TRUE(SpriteBatch::drawCalls().empty());
        EXPECT_FLOAT_EQ(SpriteBatch::calcContentWidth(), 960 * c.scale);
        EXPECT_FLOAT_EQ(SpriteBatch::offsetX(), c.offsetX);
        EXPECT_NEAR(camera->rect().x, c.viewport.x, 1e-6);
        EXPECT_NEAR(camera->rect().y, c.viewport.y, 1e-6);
        EXPECT_NEAR(camera->rect().width, c.viewport.width, 1e-6);
        EXPECT_NEAR(camera->rect().height, c.viewport.height, 1e-6);
        // One rectangle from the callback, the queued rectangle and text, and the two bars.
        ASSERT_EQ(out.size(), 5u);

        // What the entry object paints first stays under the game's drawing.
        EXPECT_EQ(quad(out.calls()[0]).destination, (RectF{0, 0, 1, 1}));
        // Canvas units to output pixels: at 2400x1080 the point (100, 50) lands at 100 * 2 + 240 =
        // 440 and 50 * 2 + 0 = 100.
        const auto px = [&c](RectF r) {
            return RectF{r.x * c.scale + c.offsetX, r.y * c.scale + c.offsetY, r.width * c.scale,
                         r.height * c.scale};
        };
        const RectF content = px({0, 0, 960, 540});
        const QuadCall& rect = quad(out.calls()[1]);
        EXPECT_EQ(rect.destination, px({100, 50, 20, 10}));
        // The angle is queued in degrees and painted in radians, turning about the rectangle's
        // centre: (100 + 20/2, 50 + 10/2) = (110, 55) in canvas units.
        EXPECT_FLOAT_EQ(rect.rotation, std::numbers::pi_v<float> / 2);
        EXPECT_FLOAT_EQ(rect.pivot.x, 110 * c.scale + c.offsetX);
        EXPECT_FLOAT_EQ(rect.pivot.y, 55 * c.scale + c.offsetY);
        EXPECT_EQ(rect.clip, content);
        const TextCall& label = text(out.calls()[2]);
        EXPECT_EQ(label.position, (Platform::PointF{10 * c.scale + c.offsetX, 20 * c.scale + c.offsetY}));
        EXPECT_FLOAT_EQ(label.pixelSize, float(int(c.scale * 16 * 1.5f)));
        EXPECT_EQ(label.clip, content);

        // The bars come last, black, over the margins, and are not cut to the content area.
        for (int i : {3, 4}) {
            const QuadCall& bar = quad(out.calls()[i]);
            // Bars are 256 canvas units thick and start at the content's edge. At 2400x1080 the
            // left one runs from -256 * 2 + 240 = -272 to 240, so it covers the whole margin and
            // the rest falls off the screen.
            EXPECT_EQ(bar.destination, px(i == 3 ? c.bar1 : c.bar2));
            EXPECT_EQ(bar.color, (Platform::Color{0, 0, 0, 1}));
            EXPECT_EQ(bar.texture, nullptr);
            EXPECT_FALSE(bar.clip.has_value());
        }
    }
}

TEST_F(SpriteBatchTest, SpritesKeepTheirOrderAndAFlippedSourceAndTextKeepsItsQueuedSize) {
    BrisalGfx::Texture tex;
    tex.create(4, 4);
    // The pair (-5, -6) is an offset added to the position (30, 40), which gives the destination
    // corner (25, 34).
    batch.drawSprite(tex, 30, 40, -5, -6, 10, 12, 0, 0.25f, 0.125f, 0.75f, 0.5f, 0.5f, 1, 1, 1, 5);
    batch.drawRect(0, 0, 8, 8, 0, 1, 1, 1, 1, 3.0f, 1);
    batch.drawText(font, "A", 0, 0, 1, 0, 0, 1, 1, 0);
    batch.drawLineRect(0, 0, 10, 10, 0, 1, 1, 1, 1, 0, 0);
    const auto& queued = SpriteBatch::drawCalls();
    ASSERT_EQ(queued.size(), 3u) << "outline rectangles are not drawn";
    const SpriteBatch::DrawCall& sprite = queued[0];
    EXPECT_EQ(sprite.type, SpriteBatch::CallType::TEXTURE);
    EXPECT_EQ(sprite.dest, (RectF{25, 34, 10, 12}));
    // Top-down (0.25, 0.125)-(0.75, 0.5) becomes the host's bottom-up v.
    EXPECT_EQ(sprite.src, (RectF{0.25f, 0.5f, 0.5f, 0.375f}));
    EXPECT_EQ(sprite.col, (BrisalGfx::Color{0.5f, 1, 1, 1}));
    EXPECT_EQ(sprite.zOrder, 5);
    EXPECT_EQ(queued[1].dest, (RectF{0, 0, 8, 8})) << "scale has no effect";
    EXPECT_EQ(queued[1].zOrder, 1);
    EXPECT_EQ(queued[2].type, SpriteBatch::CallType::TEXT);
    EXPECT_EQ(queued[2].col, (BrisalGfx::Color{})) << "a text's colour is in its style";
    EXPECT_EQ(queued[2].style.textColor, (BrisalGfx::Color{1, 0, 0, 1}));
    // A text is queued with a fixed 1000x1000 box rather than its measured size, so its width and
    // height say nothing about the words.
    EXPECT_EQ(queued[2].dest, (RectF{0, 0, 1000, 1000}));
    // Seen as the overlay's calls without a flush: canvas units, sources top-down.
    const auto seen = Morva::Test::queuedCalls();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(quad(seen[0]).source, (RectF{0.25f, 0.125f, 0.5f, 0.375f}));
    EXPECT_EQ(text(seen[2]).color, (Platform::Color{1, 0, 0, 1}));

    // The output grows before the flush: the text keeps the size it was queued with, while its
    // position follows the new mapping.
    OverlayQueue out;
    SpriteBatch::DrawAll(out, 1920, 1080);
    ASSERT_EQ(out.size(), 5u);
    const QuadCall& painted = quad(out.calls()[0]);
    // Twice the canvas rect (25, 34, 10, 12), since 1920x1080 gives scale 2 and no offset. Unlike
    // the text size, a sprite's rect is mapped at the flush.
    EXPECT_EQ(painted.destination, (RectF{50, 68, 20, 24}));
    EXPECT_EQ(painted.source, (RectF{0.25f, 0.125f, 0.5f, 0.375f})) << "painted top-down again";
    EXPECT_EQ(painted.rotation, 0);
    // Queue order, not z-order, is the layering: the rectangle of z-order 1 is painted later.
    EXPECT_EQ(quad(out.calls()[1]).destination, (RectF{0, 0, 16, 16}));
    EXPECT_FLOAT_EQ(text(out.calls()[2]).pixelSize, 16);
}

TEST_F(SpriteBatchTest, AFrameWithoutACameraStillPaintsAndEmptiesTheQueue) {
    ASSERT_EQ(BrisalGfx::Render::currentCamera(), nullptr);
    // Several rounds show that nothing piles up: a queue that was not emptied would give 4 and
    // then 5 calls in the later frames.
    for (int frame = 0; frame < 3; ++frame) {
        batch.drawRect(0, 0, 1, 1, 0, 1, 1, 1, 1, 1, 0);
        OverlayQueue out;
        SpriteBatch::DrawAll(out, 960, 540);
        EXPECT_EQ(out.size(), 3u) << "the rectangle of this frame and the two bars";
        EXPECT_TRUE(SpriteBatch::drawCalls().empty());
    }
}

// Builds a scene with one object named "Main Camera" and only then sets up the render, so each
// test starts with a camera that can be looked up. The scene manager is process-wide, and the
// reset in TearDown ends each test's use of it.
class RenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        entryCamera = Platform::SceneManager::main().createObject("Main Camera");
        entryCamera->addComponent<Platform::Camera>();
        BrisalGfx::Render::InitializeRender(*Platform::SceneManager::main().createObject("Entry"));
        render = BrisalGfx::Render::getDefaultRender();
    }
    void TearDown() override { Game::resetRunState(); }
    Platform::SceneObject* entryCamera = nullptr;
    BrisalGfx::Render* render = nullptr;
};

TEST_F(RenderTest, AViewPlacesTheMainCameraMirroredAndAnIdentityViewIsIgnored) {
    using BrisalMath::Matrix4;
    const Matrix4 proj = Matrix4::perspectiveFOV(30 * std::numbers::pi_v<float> / 180, 16.0f / 9, 0.1f, 100);
    // The view handed over is the inverse of the look-at matrix, for an eye at (10, 5, 0) that
    // looks at the origin. The host camera ends up at that eye with x and y negated.
    const Matrix4 view = Matrix4::inverse(Matrix4::lookat({10, 5, 0}, {0, 0, 0}, {0, 1, 0}));
    render->setViewMatrix(proj, view);

    const Platform::Vec3 at = entryCamera->localPosition();
    EXPECT_NEAR(at.x, -10, 1e-4);
    EXPECT_NEAR(at.y, -5, 1e-4);
    EXPECT_NEAR(at.z, 0, 1e-4);
    // It looks at the mirrored origin along the mirrored direction, with its up kept upwards.
    const Platform::Vec3 forward = entryCamera->localRotation() * Platform::Vec3::forward();
    // From (-10, -5, 0) the way to the origin is (10, 5, 0), of length sqrt(125), so these are the
    // parts of the unit direction.
    EXPECT_NEAR(forward.x, 10 / std::sqrt(125.0f), 1e-4);
    EXPECT_NEAR(forward.y, 5 / std::sqrt(125.0f), 1e-4);
    EXPECT_NEAR(forward.z, 0, 1e-4);
    EXPECT_GT((entryCamera->localRotation() * Platform::Vec3::up()).y, 0);
    // The host camera gets twice the angle the projection was built with.
    EXPECT_NEAR(entryCamera->getComponent<Platform::Camera>()->fieldOfView(), 60, 1e-3);

    const Platform::Vec3 placed = entryCamera->localPosition();
    // With an identity view the whole call is dropped, projection included: the stored matrices
    // and the camera's position both stay as the previous call left them.
    render->setViewMatrix(Matrix4::ortho(0, 960, 0, 540, -1, 1), Matrix4::identity());
    Matrix4 pm, vm;
    render->getViewMatrix(pm, vm);
    EXPECT_EQ(vm.m, view.m);
    EXPECT_EQ(pm.m, proj.m);
    EXPECT_EQ(entryCamera->localPosition(), placed);
}

TEST_F(RenderTest, TheMapScenesCameraTakesOverAndDrawablesDrawAtOnce) {
    EXPECT_EQ(BrisalGfx::Render::getMainCameraObject(), entryCamera);
    Platform::SceneObject* mapCamera =
        Platform::SceneManager::main().createObject("lumo_static")->createChild("Main Camera");
    // Starts inactive, so that finding it active afterwards shows that refind switched it on.
    mapCamera->setActive(false);
    BrisalGfx::Render::refind();
    EXPECT_EQ(BrisalGfx::Render::getMainCameraObject(), mapCamera);
    EXPECT_TRUE(mapCamera->activeSelf());
    EXPECT_FALSE(entryCamera->activeSelf());
    // Without a camera of its own the object takes no viewport.
    EXPECT_EQ(BrisalGfx::Render::currentCamera(), nullptr);

    // A destroyed camera is looked up again.
    mapCamera->destroy();
    // refind had switched this camera off when the map's camera took over, so the test turns it
    // back on before the lookup.
    entryCamera->setActive(true);
    EXPECT_EQ(BrisalGfx::Render::getMainCameraObject(), entryCamera);

    struct Counting : BrisalGfx::Drawable {
        int draws = 0;
        void draw(BrisalGfx::Render&) override { ++draws; }
    } drawable;
    // The drawable is drawn inside addDrawable itself, so the count is 1 without any flush or
    // frame.
    render->addDrawable(drawable);
    EXPECT_EQ(drawable.draws, 1);
    EXPECT_THROW(render->getColorTexture(), Common::NotImplemented);
    // There is no separate right render. The left one is the default render itself.
    EXPECT_EQ(BrisalGfx::Render::getRenderR(), nullptr);
    EXPECT_EQ(BrisalGfx::Render::getRenderL(), render);
}

} // namespace
} // namespace Morva::Engine
