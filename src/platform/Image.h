#pragma once
// An RGBA image in memory: 8 bits per channel, straight alpha, rows stored top-down.
#include "platform/GraphicsOnly.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace Morva::Platform {

struct Rgba8 {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
    friend bool operator==(const Rgba8&, const Rgba8&) = default;
};

class Image {
public:
    Image() = default;
    // A width x height image filled with `fill`. Negative sizes give an empty image.
    Image(int width, int height, Rgba8 fill = {});
    // Takes width * height * 4 bytes of top-down RGBA; an empty image when the size does not match.
    static Image fromPixels(int width, int height, std::vector<std::uint8_t> rgba);
    // Decodes PNG or JPEG (or another format stb_image reads) to RGBA. Nothing (and a logged
    // error) for bytes that do not decode.
    static std::optional<Image> decode(std::span<const std::uint8_t> encoded);
    static std::optional<Image> loadFile(const std::string& path);

    int width() const { return width_; }
    int height() const { return height_; }
    bool empty() const { return width_ == 0 || height_ == 0; }
    const std::vector<std::uint8_t>& pixels() const { return pixels_; }
    std::vector<std::uint8_t>& pixels() { return pixels_; }

    // (x, y) counts from the top-left; outside the image reads as transparent black and writes
    // are ignored.
    Rgba8 pixel(int x, int y) const;
    void setPixel(int x, int y, Rgba8 value);

    // Reverses the row order (GL reads rows bottom-up).
    void flipRows();

    // Writes the image as a PNG file; false (and a logged error) when it cannot.
    bool savePng(const std::string& path) const;
    // The PNG bytes of the image; empty when it cannot be encoded.
    std::vector<std::uint8_t> encodePng() const;
    // The JPEG bytes of the image (alpha dropped), quality 1..100; empty when it cannot be encoded.
    std::vector<std::uint8_t> encodeJpeg(int quality = 75) const;

private:
    int width_ = 0, height_ = 0;
    std::vector<std::uint8_t> pixels_;
};

} // namespace Morva::Platform
