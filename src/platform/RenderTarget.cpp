/*
 * Creates an off-screen colour and depth-stencil target and handles clearing it and reading it
 * back. Creation puts the previous framebuffer binding back, while bind() and clear() leave this
 * target bound for the drawing that follows. Reading touches only the read binding, so drawing can
 * go on where it was.
 */
#include "platform/RenderTarget.h"

#include "platform/GlContext.h"
#include "platform/Log.h"

#include <epoxy/gl.h>

namespace Morva::Platform {

std::unique_ptr<RenderTarget> RenderTarget::create(int width, int height) {
    if (!GlContext::current()) {
        Log::error("render target: no graphics device");
        return nullptr;
    }
    // The texture comes first, so a failure here returns before any framebuffer binding has
    // changed.
    std::shared_ptr<Texture> colour = Texture::create(width, height, nullptr, true);
    if (!colour) return nullptr;
    std::unique_ptr<RenderTarget> target(new RenderTarget);
    target->width_ = width;
    target->height_ = height;
    target->texture_ = std::move(colour);

    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    target->framebuffer_ = GlHandle::make(GlObject::Framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, target->framebuffer_.get());
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target->texture_->glId(), 0);
    target->depthStencil_ = GlHandle::make(GlObject::Renderbuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, target->depthStencil_.get());
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                              target->depthStencil_.get());
    // The check applies to the bound framebuffer, so it has to run before the old binding returns.
    // Restoring ahead of the test covers the failure path too.
    GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        Log::error("render target: framebuffer incomplete (" + std::to_string(status) + ")");
        return nullptr;
    }
    return target;
}

void RenderTarget::bind() const {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_.get());
    glViewport(0, 0, width_, height_);
}

void RenderTarget::clear(float r, float g, float b, float a) const {
    bind();
    glClearColor(r, g, b, a);
    glClearDepth(1.0);
    glClearStencil(0);
    // glClear obeys the depth write mask; with writes left off by earlier drawing, the old depths
    // would stay.
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

Image RenderTarget::readPixels() const {
    Image image(width_, height_);
    GLint previous = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_.get());
    // Alignment 1 packs rows without padding, as the image expects; with alignment 8, a row of 3
    // pixels would take 16 bytes instead of 12.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, image.pixels().data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previous));
    // OpenGL returns the bottom row first.
    image.flipRows();
    return image;
}

} // namespace Morva::Platform
