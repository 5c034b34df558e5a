#include "platform/GlHandle.h"

#include "platform/GlContext.h"

#include <epoxy/gl.h>

namespace Morva::Platform {

GlHandle::GlHandle(GlObject kind, unsigned name) : kind_(kind), name_(name), context_(GlContext::current()) {}

GlHandle& GlHandle::operator=(GlHandle&& other) noexcept {
    if (this != &other) {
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

GlHandle GlHandle::make(GlObject kind) {
    if (!GlContext::current()) return {};
    GLuint name = 0;
    switch (kind) {
    case GlObject::Texture:
        glGenTextures(1, &name);
        break;
    case GlObject::Framebuffer:
        glGenFramebuffers(1, &name);
        break;
    case GlObject::Renderbuffer:
        glGenRenderbuffers(1, &name);
        break;
    case GlObject::Program:
        name = glCreateProgram();
        break;
    case GlObject::Buffer:
        glGenBuffers(1, &name);
        break;
    case GlObject::VertexArray:
        glGenVertexArrays(1, &name);
        break;
    }
    return GlHandle(kind, name);
}

void GlHandle::reset() {
    const GLuint name = std::exchange(name_, 0);
    if (!name || !GlContext::isCurrent(context_)) return;
    switch (kind_) {
    case GlObject::Texture:
        glDeleteTextures(1, &name);
        break;
    case GlObject::Framebuffer:
        glDeleteFramebuffers(1, &name);
        break;
    case GlObject::Renderbuffer:
        glDeleteRenderbuffers(1, &name);
        break;
    case GlObject::Program:
        glDeleteProgram(name);
        break;
    case GlObject::Buffer:
        glDeleteBuffers(1, &name);
        break;
    case GlObject::VertexArray:
        glDeleteVertexArrays(1, &name);
        break;
    }
}

GlHandle makeTexture(int width, int height, TextureFormat format, const void* pixels) {
    GlHandle texture = GlHandle::make(GlObject::Texture);
    if (!texture) return texture;
    const bool rgba = format == TextureFormat::Rgba8;
    glBindTexture(GL_TEXTURE_2D, texture.get());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, rgba ? GL_RGBA8 : GL_R8, width, height, 0, rgba ? GL_RGBA : GL_RED,
                 GL_UNSIGNED_BYTE, pixels);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    return texture;
}

} // namespace Morva::Platform
