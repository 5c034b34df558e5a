#pragma once
// One owned OpenGL object name. It remembers the context it was made in and deletes the object
// when it goes, but only while that context is still live: a handle that outlives its context
// (the context took the object along) releases nothing. Move-only.
#include "platform/GraphicsOnly.h"

#include <cstdint>
#include <utility>

namespace Morva::Platform {

enum class GlObject { Texture, Framebuffer, Renderbuffer, Program, Buffer, VertexArray };

class GlHandle {
public:
    GlHandle() = default;
    // Takes ownership of `name` (0: owns nothing), made in the live context.
    GlHandle(GlObject kind, unsigned name);
    ~GlHandle() { reset(); }
    GlHandle(GlHandle&& other) noexcept
        : kind_(other.kind_), name_(std::exchange(other.name_, 0)), context_(other.context_) {}
    GlHandle& operator=(GlHandle&& other) noexcept;
    GlHandle(const GlHandle&) = delete;
    GlHandle& operator=(const GlHandle&) = delete;

    // A new object of the kind in the live context; owns nothing when there is no context.
    static GlHandle make(GlObject kind);

    unsigned get() const { return name_; }
    explicit operator bool() const { return name_ != 0; }
    // True while the context the object was made in is live, so that it may be used.
    bool usable() const;
    // Deletes the object (when its context is live) and owns nothing afterwards.
    void reset();

private:
    GlObject kind_ = GlObject::Texture;
    unsigned name_ = 0;
    std::uint64_t context_ = 0;
};

// The pixel layouts textures are made with: RGBA bytes, or one coverage byte per texel.
enum class TextureFormat { Rgba8, R8 };

// A 2D texture of the given size and format, bilinear and clamped at the edges, filled from
// `pixels` (tightly packed rows; null leaves it undefined). Owns nothing without a context.
GlHandle makeTexture(int width, int height, TextureFormat format, const void* pixels);

} // namespace Morva::Platform
