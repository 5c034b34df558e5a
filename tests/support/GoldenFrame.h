#pragma once
// A painted frame compared with its committed golden image within a tolerance: glyph edges may
// differ by a shade between builds of the rasteriser; layout, colours and order may not. With
// MORVA_UPDATE_GOLDEN=1 the golden image is written anew and the test skipped. A frame that
// differs is saved under MORVA_TEST_OUTPUT_DIR as <name>_actual.png for a person to look at.
#include "platform/Image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>

namespace Morva::Test {

// Use as: MORVA_EXPECT_GOLDEN_FRAME(frame, path, "name"); in a test body.
inline ::testing::AssertionResult matchesGolden(const Platform::Image& frame, const std::string& golden,
                                                const std::string& name, bool& written) {
    written = false;
    if (std::getenv("MORVA_UPDATE_GOLDEN")) {
        written = frame.savePng(golden);
        return written ? ::testing::AssertionSuccess()
                       : ::testing::AssertionFailure() << "cannot write " << golden;
    }
    const std::optional<Platform::Image> expected = Platform::Image::loadFile(golden);
    if (!expected) return ::testing::AssertionFailure() << golden << " is missing";
    if (expected->width() != frame.width() || expected->height() != frame.height())
        return ::testing::AssertionFailure()
               << "the frame is " << frame.width() << "x" << frame.height() << ", its golden image "
               << expected->width() << "x" << expected->height();
    int off = 0, maxDiff = 0;
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x) {
            const Platform::Rgba8 a = frame.pixel(x, y), b = expected->pixel(x, y);
            const int d = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
            maxDiff = std::max(maxDiff, d);
            off += d > 24;
        }
    const std::string actual = std::string(MORVA_TEST_OUTPUT_DIR) + "/" + name + "_actual.png";
    if (off > 0) frame.savePng(actual);
    if (off <= 200) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << off << " pixels off by more than 24 (largest difference " << maxDiff << "); see " << actual;
}

} // namespace Morva::Test

#define MORVA_EXPECT_GOLDEN_FRAME(frame, golden, name)                                                       \
    do {                                                                                                     \
        bool morvaGoldenWritten = false;                                                                     \
        EXPECT_TRUE(::Morva::Test::matchesGolden(frame, golden, name, morvaGoldenWritten));                  \
        if (morvaGoldenWritten) GTEST_SKIP() << "wrote " << (golden);                                        \
    } while (false)
