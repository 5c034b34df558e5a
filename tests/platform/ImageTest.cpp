/*
 * Checks pictures on their way through files and memory: a PNG is saved and loaded back exactly, a
 * JPEG made on the spot is decoded to nearly its colour, and bad input is turned away. Failures
 * are seen as empty results plus messages, which a log capture collects while the calls run. Each
 * test builds its own input, so they can run in any order.
 */
#include "platform/Image.h"
#include "platform/Log.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <stb_image_write.h>

namespace Morva::Platform {
namespace {

TEST(ImageTest, PngRoundTripKeepsPixelsAndRowOrder) {
    Image image(4, 3, {0, 0, 0, 255});
    // The marks sit in opposite corners with different colours, so swapped rows or columns would
    // show, and the 128 shows that alpha is kept.
    image.setPixel(0, 0, {255, 0, 0, 255});
    image.setPixel(3, 2, {0, 0, 255, 128});
    const auto path =
        std::filesystem::temp_directory_path() / ("morva-image-" + std::to_string(::getpid()) + ".png");
    ASSERT_TRUE(image.savePng(path.string()));
    auto loaded = Image::loadFile(path.string());
    // Removed before the result is checked, so a failed load leaves no file behind.
    std::filesystem::remove(path);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->width(), 4);
    EXPECT_EQ(loaded->height(), 3);
    EXPECT_EQ(loaded->pixels(), image.pixels());

    image.flipRows();
    // With three rows, row y moves to 2 - y and columns stay: (0,0) goes to (0,2) and (3,2) to
    // (3,0).
    EXPECT_EQ(image.pixel(0, 2), (Rgba8{255, 0, 0, 255}));
    EXPECT_EQ(image.pixel(3, 0), (Rgba8{0, 0, 255, 128}));
    EXPECT_EQ(image.pixel(-1, 0), Rgba8{});
}

TEST(ImageTest, DecodesJpeg) {
    std::vector<std::uint8_t> rgb(16 * 8 * 3);
    for (size_t i = 0; i < rgb.size(); i += 3)
        rgb[i] = 200; // red-ish
    std::vector<std::uint8_t> jpeg;
    // The writer may hand over its output in several pieces, so each is appended. The vector
    // travels through the context pointer because a lambda passed as a C callback can't capture.
    stbi_write_jpg_to_func(
        [](void* context, void* data, int size) {
            auto* out = static_cast<std::vector<std::uint8_t>*>(context);
            out->insert(out->end(), static_cast<std::uint8_t*>(data),
                        static_cast<std::uint8_t*>(data) + size);
        },
        &jpeg, 16, 8, 3, rgb.data(), 95);
    auto image = Image::decode(jpeg);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width(), 16);
    EXPECT_EQ(image->height(), 8);
    const Rgba8 p = image->pixel(8, 4);
    // JPEG is lossy, so colours are compared with some room. It stores no alpha, so the pixel must
    // come back opaque.
    EXPECT_NEAR(p.r, 200, 4);
    EXPECT_LT(p.g, 8);
    EXPECT_EQ(p.a, 255);
}

TEST(ImageTest, BadInputGivesNothing) {
    LogCapture log;
    // A complete PNG signature followed by two bytes, so the data is recognised but ends inside
    // its first chunk.
    const std::uint8_t truncatedPng[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0};
    EXPECT_FALSE(Image::decode(truncatedPng));
    EXPECT_FALSE(Image::decode({}));
    EXPECT_FALSE(Image::loadFile("/nonexistent/morva.png"));
    // Four pixels of four bytes need 16, and this is one short.
    EXPECT_TRUE(Image::fromPixels(2, 2, std::vector<std::uint8_t>(15)).empty());
    EXPECT_FALSE(Image().savePng("/tmp/never-written.png"));
    EXPECT_FALSE(Image(1, 1).savePng("/nonexistent/folder/out.png"));
    EXPECT_FALSE(Image(1, 1).savePng("/dev/full")); // opens, but no byte fits
    EXPECT_GE(log.messages().size(), 6u);
}

} // namespace
} // namespace Morva::Platform
