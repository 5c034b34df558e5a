/*
 * Makes and deletes OpenGL objects through a table of function pairs indexed by kind, and builds
 * 2D textures on top of that. Construction stamps a handle with the live context's id; usable()
 * and reset() compare that stamp with the id live at the time of the call.
 */
#include "platform/GlHandle.h"

#include "platform/GlContext.h"

#include <epoxy/gl.h>

namespace Morva::Platform {

GlHandle::GlHandle(GlObject kind, unsigned name) : kind_(kind), name_(name), context_(GlContext::current()) {}

GlHandle& GlHandle::operator=(GlHandle&& other) noexcept {
    if (this != &other) {
        // The object held so far goes first, while kind_ and context_ still describe it.
        reset();
        kind_ = other.kind_;
        name_ = std::exchange(other.name_, 0);
        context_ = other.context_;
    }
    return *this;
}

bool GlHandle::usable() const {
    return name_ != 0 && GlContext::isCurrent(context_);
}

namespace {

// How each kind of object is made and deleted, in the order of GlObject.
struct Kind {
    GLuint (*make)();
    void (*remove)(GLuint);
};

// The index is not range-checked: a new GlObject value needs its row at the same position.
const Kind& kindOf(GlObject kind) {
    // clang-format off
    static const Kind kinds[] = {
        {[] { GLuint n = 0; glGenTextures(1, &n); return n; },      [](GLuint n) { glDeleteTextures(1, &n); }},
        {[] { GLuint n = 0; glGenFramebuffers(1, &n); return n; },  [](GLuint n) { glDeleteFramebuffers(1, &n); }},
        {[] { GLuint n = 0; glGenRenderbuffers(1, &n); return n; }, [](GLuint n) { glDeleteRenderbuffers(1, &n); }},
        {[] { return glCreateProgram(); },                          [](GLuint n) { glDeleteProgram(n); }},
        {[] { GLuint n = 0; glGenBuffers(1, &n); return n; },       [](GLuint n) { glDeleteBuffers(1, &n); }},
        {[] { GLuint n = 0; glGenVertexArrays(1, &n); return n; },  [](GLuint n) { glDeleteVertexArrays(1, &n); }},
    };
    // clang-format on
    return kinds[static_cast<int>(kind)];
}

} // namespace

GlHandle GlHandle::make(GlObject kind) {
    if (!GlContext::current()) return {};
    return GlHandle(kind, kindOf(kind).make());
}

void GlHandle::reset() {
    // The name is cleared even when the context is gone, so a second reset() finds 0 and does
    // nothing.
    const GLuint name = std::exchange(name_, 0);
    if (name && GlContext::isCurrent(context_)) kindOf(kind_).remove(name);
}

GlHandle makeTexture(int width, int height, TextureFormat format, const void* pixels) {
    GlHandle texture = GlHandle::make(GlObject::Texture);
    if (!texture) return texture;
    const bool rgba = format == TextureFormat::Rgba8;
    glBindTexture(GL_TEXTURE_2D, texture.get());
    // Rows are 4-byte aligned by default: a 5-byte R8 row would be read as 8 bytes, skewing the
    // image.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, rgba ? GL_RGBA8 : GL_R8, width, height, 0, rgba ? GL_RGBA : GL_RED,
                 GL_UNSIGNED_BYTE, pixels);
    // The default minifying filter wants mipmaps, and only level 0 is filled here.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    return texture;
}

} // namespace Morva::Platform
