/*
 * Gives rendering tests a windowless device with a frame already begun on opaque black, and
 * compares pixels read back from it. A test draws, reads an image and hands it to EXPECT_PIXEL,
 * which uses near() for the verdict and describe() for the failure text.
 */
#pragma once
// A headless graphics device for the rendering tests, and pixel helpers.
#include "platform/GraphicsDevice.h"
#include "platform/Image.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>

namespace Morva::Platform::Testing {

class HeadlessTest : public ::testing::Test {
protected:
    void SetUp() override {
        GraphicsOptions options;
        options.headless = true;
        device = GraphicsDevice::create(options);
        // A fatal failure here makes the test framework skip the test body, so tests may use
        // device unchecked.
        ASSERT_NE(device, nullptr);
        device->setClearColor(0, 0, 0, 1);
        device->beginFrame();
    }
    void TearDown() override { device.reset(); }

    std::unique_ptr<GraphicsDevice> device;
};

// The tolerance applies to each channel by itself, in both directions, to allow for rounding in
// the renderer.
inline bool near(Rgba8 actual, Rgba8 expected, int tolerance = 2) {
    return std::abs(actual.r - expected.r) <= tolerance && std::abs(actual.g - expected.g) <= tolerance &&
           std::abs(actual.b - expected.b) <= tolerance && std::abs(actual.a - expected.a) <= tolerance;
}

inline std::string describe(Rgba8 c) {
    return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "," +
           std::to_string(c.a) + ")";
}

// The names are fully qualified so that the macro works from other namespaces. Its arguments are
// evaluated again when the check fails, so they should have no side effects.
#define EXPECT_PIXEL(image, x, y, expected)                                                                  \
    EXPECT_TRUE(::Morva::Platform::Testing::near((image).pixel(x, y), expected))                             \
        << "pixel (" << (x) << "," << (y) << ") is "                                                         \
        << ::Morva::Platform::Testing::describe((image).pixel(x, y)) << ", expected "                        \
        << ::Morva::Platform::Testing::describe(expected)

} // namespace Morva::Platform::Testing
