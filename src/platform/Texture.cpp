#include "platform/Texture.h"

#include "platform/GlContext.h"
#include "platform/Log.h"

#include <epoxy/gl.h>

namespace Morva::Platform {

Texture::Texture(GlHandle id, int width, int height, bool bottomUp)
    : id_(std::move(id)), width_(width), height_(height), bottomUp_(bottomUp) {}

std::shared_ptr<Texture> Texture::create(int width, int height, const void* rgba, bool bottomUp) {
    if (!GlContext::current()) {
        Log::error("texture: no graphics device");
        return nullptr;
    }
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    if (width <= 0 || height <= 0 || width > maxSize || height > maxSize) {
        Log::error("texture: unsupported size " + std::to_string(width) + "x" + std::to_string(height));
        return nullptr;
    }
    return std::shared_ptr<Texture>(
        new Texture(makeTexture(width, height, TextureFormat::Rgba8, rgba), width, height, bottomUp));
}

std::shared_ptr<Texture> Texture::fromEncoded(std::span<const std::uint8_t> encoded) {
    std::optional<Image> image = Image::decode(encoded);
    return image ? fromImage(*image) : nullptr;
}

std::shared_ptr<Texture> Texture::fromImage(const Image& image) {
    if (image.empty()) {
        Log::error("texture: empty image");
        return nullptr;
    }
    return create(image.width(), image.height(), image.pixels().data(), false);
}

std::shared_ptr<Texture> Texture::fromPixels(int width, int height, std::span<const std::uint8_t> rgba) {
    if (width <= 0 || height <= 0 || rgba.size() != static_cast<size_t>(width) * height * 4) {
        Log::error("texture: pixel data does not match its size");
        return nullptr;
    }
    return create(width, height, rgba.data(), false);
}

void Texture::setSmooth(bool smooth) {
    smooth_ = smooth;
    if (!id_.usable()) return;
    GLint filter = smooth ? GL_LINEAR : GL_NEAREST;
    glBindTexture(GL_TEXTURE_2D, id_.get());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glBindTexture(GL_TEXTURE_2D, 0);
}

} // namespace Morva::Platform
