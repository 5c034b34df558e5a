#pragma once
// An off-screen framebuffer: an RGBA colour texture with a depth-stencil buffer. Draw into it
// after bind(); read it back with readPixels(), or draw its texture() like any other.
#include "platform/GlHandle.h"
#include "platform/Image.h"
#include "platform/Texture.h"

#include <cstdint>
#include <memory>

namespace Morva::Platform {

class RenderTarget {
public:
    // Null (and a logged error) when the device has no context or the size is unsupported.
    static std::unique_ptr<RenderTarget> create(int width, int height);
    RenderTarget(const RenderTarget&) = delete;
    RenderTarget& operator=(const RenderTarget&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    const std::shared_ptr<Texture>& texture() const { return texture_; }
    unsigned framebufferId() const { return framebuffer_.get(); }

    // Makes this the target of drawing, with a viewport over all of it.
    void bind() const;
    void clear(float r, float g, float b, float a) const;
    // The pixels as a top-down RGBA image.
    Image readPixels() const;

private:
    RenderTarget() = default;
    int width_ = 0, height_ = 0;
    std::shared_ptr<Texture> texture_;
    GlHandle framebuffer_, depthStencil_;
};

} // namespace Morva::Platform
