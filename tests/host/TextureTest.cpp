// Textures shared by a reference count, the language's own images, and the packed pixels the
// terrain builder reads and writes.
#include "host/adapter/Texture.h"
#include "game/RunState.h"

#include "../data/PackagedFolder.h"
#include "data/CatalogDirs.h"
#include "data/FileUtil.h"
#include "platform/Image.h"
#include "platform/Log.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace BrisalGfx {
namespace {

using Morva::Platform::Image;
using Morva::Platform::Rgba8;

std::string png(const Image& image) {
    auto bytes = image.encodePng();
    return {bytes.begin(), bytes.end()};
}

class TextureTest : public ::testing::Test {
protected:
    void SetUp() override {
        Image pair(2, 1);
        pair.setPixel(0, 0, {255, 0, 0, 255});
        pair.setPixel(1, 0, {0, 0, 255, 128});
        game.add("res/pair.png", png(pair));
        Image column(1, 2);
        column.setPixel(0, 0, {255, 0, 0, 255}); // top
        column.setPixel(0, 1, {0, 255, 0, 255}); // bottom
        game.add("res/column.png", png(column));
        game.add("res/x.png", png(Image(3, 3)));
        game.add("Japanese/res/x.png", png(Image(5, 5)));
        game.mount();
        Morva::Common::CatalogDirs::sResourceDir = "assets/resources/";
        Morva::Common::FileUtil::initializeFromText(
            "D\tres\nF\tres/pair.png\tres/\nF\tres/column.png\tres/\nF\tres/x.png\tres/\n");
    }
    void TearDown() override {
        Morva::Common::FileUtil::language.reset();
        Morva::Game::resetRunState();
    }
    Morva::Test::PackagedFolder game;
};

TEST_F(TextureTest, LoadsOfOneImageShareItUntilTheLastRelease) {
    auto first = Texture::load("assets/resources/res/pair.png");
    auto second = Texture::load("./assets/resources/RES/pair.png");
    const std::string key = "assets/resources/res/pair.png";
    EXPECT_EQ(Texture::refCount(key), 2);
    EXPECT_TRUE(first->isAsset());

    first->Release();
    EXPECT_EQ(Texture::refCount(key), 1);
    EXPECT_EQ(second->getWidth(), 2);
    first->Release(); // finds nothing to give back
    EXPECT_EQ(Texture::refCount(key), 1);
    EXPECT_TRUE(second->Unref());
    EXPECT_EQ(Texture::refCount(key), 0);
}

TEST_F(TextureTest, TheLanguagesOwnImageGoesFirst) {
    EXPECT_EQ(Texture::load("assets/resources/res/x.png")->getWidth(), 3);
    Morva::Common::FileUtil::language = "Japanese";
    auto localised = Texture::load("assets/resources/res/x.png");
    EXPECT_EQ(localised->getWidth(), 5);
    EXPECT_EQ(Texture::refCount("Japanese/res/x.png"), 1);
}

TEST_F(TextureTest, PackedPixelsRunFromTheBottomRowUp) {
    std::vector<std::uint32_t> colors(2);
    Texture::getColor("assets/resources/res/pair.png", colors);
    EXPECT_EQ(colors, (std::vector<std::uint32_t>{0xFF0000FF, 0x0000FF80}));
    Texture::getColor("assets/resources/res/column.png", colors);
    EXPECT_EQ(colors, (std::vector<std::uint32_t>{0x00FF00FF, 0xFF0000FF}));
    EXPECT_EQ(Texture::refCount("assets/resources/res/pair.png"), 0) << "the image was given back";

    // A 2 x 2 block from column 1 of a 3-wide source, stored at column 1 of the bottom row and
    // the row above it; a pixel of alpha 0 is stored as transparent black.
    Texture tex;
    tex.create(4, 4);
    const std::vector<std::uint32_t> pix = {0, 0x11223344, 0x12345600, //
                                            0, 0xAABBCCFF, 0x01020304};
    tex.storeSubPixel2D(1, 0, 2, 2, pix, TEXTUREFFORMAT::kRGBA, 1, 0, 3);
    const Image& stored = *tex.pixels();
    EXPECT_EQ(stored.pixel(1, 3), (Rgba8{0x11, 0x22, 0x33, 0x44}));
    EXPECT_EQ(stored.pixel(2, 3), (Rgba8{0, 0, 0, 0}));
    EXPECT_EQ(stored.pixel(1, 2), (Rgba8{0xAA, 0xBB, 0xCC, 0xFF}));
    EXPECT_EQ(stored.pixel(2, 2), (Rgba8{1, 2, 3, 4}));
    EXPECT_EQ(stored.pixel(1, 1), (Rgba8{}));

    // A block reaching beyond the pixels given changes nothing.
    Morva::Platform::LogCapture log;
    tex.storeSubPixel2D(0, 0, 2, 3, pix, TEXTUREFFORMAT::kRGBA, 1, 0, 3);
    EXPECT_FALSE(log.messages().empty());
    EXPECT_EQ(stored.pixel(0, 3), (Rgba8{}));

    // A new size gives the old image back and starts blank.
    tex.create(8, 2);
    EXPECT_EQ(tex.pixels()->width(), 8);
    EXPECT_EQ(tex.pixels()->pixel(1, 1), (Rgba8{}));
}

} // namespace
} // namespace BrisalGfx
