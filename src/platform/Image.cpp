/*
 * Keeps a picture as one flat byte vector, four bytes per pixel, and moves it between memory,
 * encoded bytes and files with stb_image and stb_image_write. Loading goes from the file's bytes
 * through decode to fromPixels, which holds the byte count against the size; saving goes through
 * encodePng to savePng. Pixel access, flipping and encoding index by width and height alone, so a
 * caller that changes the vector through pixels() must leave its length at width * height * 4.
 */
#include "platform/Image.h"

#include "platform/Log.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <limits>

// Debian's libstb carries the implementations; only the declarations are included here.
#include <stb_image.h>
#include <stb_image_write.h>

namespace Morva::Platform {

Image::Image(int width, int height, Rgba8 fill) {
    if (width <= 0 || height <= 0) return;
    width_ = width;
    height_ = height;
    // The cast comes first so the whole product is worked out in size_t: 30000 x 30000 x 4 is
    // 3,600,000,000, too much for a 32-bit int.
    pixels_.resize(static_cast<size_t>(width) * height * 4);
    for (size_t i = 0; i < pixels_.size(); i += 4) {
        pixels_[i] = fill.r;
        pixels_[i + 1] = fill.g;
        pixels_[i + 2] = fill.b;
        pixels_[i + 3] = fill.a;
    }
}

Image Image::fromPixels(int width, int height, std::vector<std::uint8_t> rgba) {
    Image image;
    // The signs are tested before the cast, which would turn a negative size into a huge one. A 2
    // x 3 image needs exactly 24 bytes.
    if (width <= 0 || height <= 0 || rgba.size() != static_cast<size_t>(width) * height * 4) {
        Log::error("image: pixel data does not match its size");
        return image;
    }
    image.width_ = width;
    image.height_ = height;
    image.pixels_ = std::move(rgba);
    return image;
}

std::optional<Image> Image::decode(std::span<const std::uint8_t> encoded) {
    // stb takes the length as an int, so a longer input is refused before the cast below can cut
    // it.
    if (encoded.empty() || encoded.size() > static_cast<size_t>(std::numeric_limits<int>::max())) {
        Log::error("image: nothing to decode");
        return std::nullopt;
    }
    int w = 0, h = 0, channels = 0;
    // The final 4 asks stb for RGBA whatever the source holds; channels only receives the source's
    // own count.
    stbi_uc* data =
        stbi_load_from_memory(encoded.data(), static_cast<int>(encoded.size()), &w, &h, &channels, 4);
    if (!data) {
        Log::error(std::string("image: cannot decode: ") + stbi_failure_reason());
        return std::nullopt;
    }
    std::vector<std::uint8_t> rgba(data, data + static_cast<size_t>(w) * h * 4);
    stbi_image_free(data);
    return fromPixels(w, h, std::move(rgba));
}

std::optional<Image> Image::loadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Log::error("image: cannot open \"" + path + "\"");
        return std::nullopt;
    }
    // The extra parentheses keep this from being read as a function declaration.
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return decode(bytes);
}

Rgba8 Image::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return {};
    // In an image 10 wide, (3, 2) starts at byte (2 * 10 + 3) * 4 = 92.
    const std::uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

void Image::setPixel(int x, int y, Rgba8 value) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    std::uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
    p[0] = value.r;
    p[1] = value.g;
    p[2] = value.b;
    p[3] = value.a;
}

void Image::flipRows() {
    const size_t stride = static_cast<size_t>(width_) * 4;
    // With five rows this swaps 0 with 4 and 1 with 3, and row 2 stays where it is.
    for (int top = 0, bottom = height_ - 1; top < bottom; ++top, --bottom)
        std::swap_ranges(pixels_.begin() + top * stride, pixels_.begin() + (top + 1) * stride,
                         pixels_.begin() + bottom * stride);
}

std::vector<std::uint8_t> Image::encodePng() const {
    std::vector<std::uint8_t> out;
    if (empty()) return out;
    // stb takes a plain function pointer, so the lambda captures nothing and gets the vector
    // through context. Output may come in several pieces, hence the append.
    auto append = [](void* context, void* data, int size) {
        auto* bytes = static_cast<std::vector<std::uint8_t>*>(context);
        bytes->insert(bytes->end(), static_cast<std::uint8_t*>(data),
                      static_cast<std::uint8_t*>(data) + size);
    };
    // Partial output is dropped, so an empty result is the one sign of failure.
    if (!stbi_write_png_to_func(append, &out, width_, height_, 4, pixels_.data(), width_ * 4)) out.clear();
    return out;
}

std::vector<std::uint8_t> Image::encodeJpeg(int quality) const {
    std::vector<std::uint8_t> out;
    if (empty()) return out;
    auto append = [](void* context, void* data, int size) {
        auto* bytes = static_cast<std::vector<std::uint8_t>*>(context);
        bytes->insert(bytes->end(), static_cast<std::uint8_t*>(data),
                      static_cast<std::uint8_t*>(data) + size);
    };
    if (!stbi_write_jpg_to_func(append, &out, width_, height_, 4, pixels_.data(),
                                std::clamp(quality, 1, 100)))
        out.clear();
    return out;
}

bool Image::savePng(const std::string& path) const {
    // Encoding comes before the file is opened, so a failed encode does not truncate a file
    // already there.
    std::vector<std::uint8_t> png = encodePng();
    if (png.empty()) {
        Log::error("image: cannot encode \"" + path + "\" as PNG");
        return false;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    // A small file sits in the stream's buffer until it is closed, so a full disk only shows then.
    out.close();
    if (!out) {
        Log::error("image: cannot write \"" + path + "\"");
        return false;
    }
    return true;
}

} // namespace Morva::Platform
