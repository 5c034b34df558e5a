/*
 * Makes GL textures from pixels and rewrites parts of them. The factories check their own input
 * and end in create, which checks the context and the size, uploads the pixels and decides whether
 * the texture counts as opaque. After that update may overwrite a rectangle; it can take the
 * opaque mark away but never gives it back.
 */
#include "platform/Texture.h"

#include "platform/GlContext.h"
#include "platform/Log.h"

#include <algorithm>
#include <epoxy/gl.h>

namespace Morva::Platform {
namespace {

bool allOpaque(const std::uint8_t* rgba, size_t texels) {
    for (size_t i = 0; i < texels; ++i)
        if (rgba[4 * i + 3] != 255) return false;
    return true;
}

} // namespace

Texture::Texture(GlHandle id, int width, int height, bool bottomUp)
    : id_(std::move(id)), width_(width), height_(height), bottomUp_(bottomUp) {}

std::shared_ptr<Texture> Texture::create(int width, int height, const void* rgba, bool bottomUp) {
    if (!GlContext::current()) {
        Log::error("texture: no graphics device");
        return nullptr;
    }
    // Starts at 0, so if the query writes nothing every size is refused.
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    if (width <= 0 || height <= 0 || width > maxSize || height > maxSize) {
        Log::error("texture: unsupported size " + std::to_string(width) + "x" + std::to_string(height));
        return nullptr;
    }
    std::shared_ptr<Texture> texture(
        new Texture(makeTexture(width, height, TextureFormat::Rgba8, rgba), width, height, bottomUp));
    // Without pixels the contents are unknown, so the texture is not marked opaque. Both factors
    // are widened before the multiplication, which could overflow an int.
    texture->opaque_ =
        rgba && allOpaque(static_cast<const std::uint8_t*>(rgba), size_t(width) * size_t(height));
    return texture;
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

// The choice is remembered even when the context is gone; only the GL calls are skipped.
void Texture::setSmooth(bool smooth) {
    smooth_ = smooth;
    if (!id_.usable()) return;
    GLint filter = smooth ? GL_LINEAR : GL_NEAREST;
    glBindTexture(GL_TEXTURE_2D, id_.get());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glBindTexture(GL_TEXTURE_2D, 0);
}

bool Texture::update(int x, int y, const Image& block) {
    if (!id_.usable()) {
        Log::error("texture: its graphics device is gone");
        return false;
    }
    // The part of the block that lands inside the texture.
    const int left = std::max(0, x), top = std::max(0, y);
    // A block 8 wide at x = -3 in a texture 100 wide gives left 0 and right 5: five columns are
    // written, starting at the block's column 3. A block wholly outside leaves nothing to write,
    // which counts as success.
    const int right = std::min(width_, x + block.width()), bottom = std::min(height_, y + block.height());
    if (left >= right || top >= bottom) return true;
    // Only the texels that land in the texture are checked, and the loop stops at the first row
    // that is not opaque.
    for (int row = top; row < bottom && opaque_; ++row)
        opaque_ = allOpaque(block.pixels().data() +
                                (size_t(row - y) * size_t(block.width()) + size_t(left - x)) * 4,
                            size_t(right - left));
    glBindTexture(GL_TEXTURE_2D, id_.get());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // The clipped rectangle can be narrower than the block, so GL is told the block's full row
    // length and how many texels and rows to skip.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, block.width());
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, left - x);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, top - y);
    glTexSubImage2D(GL_TEXTURE_2D, 0, left, top, right - left, bottom - top, GL_RGBA, GL_UNSIGNED_BYTE,
                    block.pixels().data());
    // These settings belong to the context, not the texture; left set, they would shift the next
    // upload.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
    return true;
}

} // namespace Morva::Platform
