#pragma once
// A 2D RGBA texture on the GPU. Textures are shared: every holder keeps a std::shared_ptr, and
// the GL texture is released when the last one lets go. Creating one needs the GraphicsDevice;
// a texture that outlives the device releases nothing (the context took it along).
#include "platform/GlHandle.h"
#include "platform/Image.h"

#include <cstdint>
#include <memory>
#include <span>

namespace Morva::Platform {

class Texture {
public:
    // PNG or JPEG bytes; null (and a logged error) when they do not decode.
    static std::shared_ptr<Texture> fromEncoded(std::span<const std::uint8_t> encoded);
    static std::shared_ptr<Texture> fromImage(const Image& image);
    // width * height * 4 bytes of top-down RGBA; null when the size does not match.
    static std::shared_ptr<Texture> fromPixels(int width, int height, std::span<const std::uint8_t> rgba);

    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    unsigned glId() const { return id_.get(); }

    // Smooth (bilinear, the default) or blocky (nearest texel) sampling when scaled.
    void setSmooth(bool smooth);
    bool smooth() const { return smooth_; }

    // Writes the block's pixels into the texture with the block's first texel at (x, y), both in
    // the texture's row order (top-down; bottom-up for a render target's); the part of the block
    // outside the texture is left out. False (and a logged error) when its context is gone.
    bool update(int x, int y, const Image& block);

    // True while the context the texture was made in is live, so that it may be drawn.
    bool usable() const { return id_.usable(); }

    // Textures that a render target drew into hold their rows bottom-up, as GL draws them;
    // the overlay flips them so that they show upright.
    bool rowsBottomUp() const { return bottomUp_; }

    // True when every texel is known to be fully opaque, so that a quad of it with an opaque
    // colour hides what lies beneath; never for a render target's texture.
    bool opaque() const { return opaque_; }

private:
    friend class RenderTarget;
    Texture(GlHandle id, int width, int height, bool bottomUp);
    static std::shared_ptr<Texture> create(int width, int height, const void* rgba, bool bottomUp);

    GlHandle id_;
    int width_ = 0, height_ = 0;
    bool bottomUp_ = false;
    bool smooth_ = true;
    bool opaque_ = false;
};

} // namespace Morva::Platform
