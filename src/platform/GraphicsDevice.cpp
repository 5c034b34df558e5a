#include "platform/GraphicsDevice.h"

#include "platform/GlContext.h"
#include "platform/Log.h"

#include <SDL.h>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <epoxy/gl.h>
#include <utility>

#if defined(__SANITIZE_ADDRESS__)
#define MORVA_PIN_GL_DRIVER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MORVA_PIN_GL_DRIVER 1
#endif
#endif
#ifdef MORVA_PIN_GL_DRIVER
#include <dlfcn.h>
#include <link.h>
#endif

namespace Morva::Platform {
namespace {

GraphicsDevice* liveDevice = nullptr;

void setAttributes() {
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 0);
    SDL_GL_SetAttribute(SDL_GL_FRAMEBUFFER_SRGB_CAPABLE, 0);
}

#ifdef MORVA_PIN_GL_DRIVER
// Mesa's driver keeps memory in its own globals and is unloaded when the context goes. Its
// allocations then look leaked to LeakSanitizer, with no module left to name them by in a
// suppression. Under the sanitizer the loaded driver is kept until the process ends.
void pinGlDriver() {
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            if (info->dlpi_name && std::strstr(info->dlpi_name, "_dri.so"))
                dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}
#else
void pinGlDriver() {}
#endif

} // namespace

bool GraphicsDevice::noDisplay() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return !(x11 && *x11) && !(wayland && *wayland);
}

GraphicsDevice* GraphicsDevice::current() {
    return liveDevice;
}

std::unique_ptr<GraphicsDevice> GraphicsDevice::create(const GraphicsOptions& options) {
    if (liveDevice) {
        Log::error("graphics: a device exists already");
        return nullptr;
    }
    if (options.width <= 0 || options.height <= 0) {
        Log::error("graphics: bad frame size");
        return nullptr;
    }
    const bool headless = options.headless || noDisplay();
    // Chosen explicitly, or SDL probes Wayland and X11 first; the hint must be set before SDL_Init.
    if (headless) SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_TIMER | SDL_INIT_EVENTS) != 0) {
        Log::error(std::string("graphics: cannot start SDL video: ") + SDL_GetError());
        return nullptr;
    }
    // From here on the destructor undoes whatever was set up.
    std::unique_ptr<GraphicsDevice> device(new GraphicsDevice);
    device->headless_ = headless;
    setAttributes();
    Uint32 flags =
        SDL_WINDOW_OPENGL | (headless ? SDL_WINDOW_HIDDEN : SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    device->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                       options.width, options.height, flags);
    if (!device->window_) {
        Log::error(std::string("graphics: cannot open a window: ") + SDL_GetError());
        return nullptr;
    }
    device->context_ = SDL_GL_CreateContext(device->window_);
    if (!device->context_) {
        Log::error(std::string("graphics: cannot create an OpenGL 3.3 core context: ") + SDL_GetError());
        return nullptr;
    }
    SDL_GL_MakeCurrent(device->window_, device->context_);
    pinGlDriver();
    // Vertical sync paces a window; a headless run goes as fast as it can.
    SDL_GL_SetSwapInterval(headless ? 0 : 1);
    liveDevice = device.get();
    GlContext::opened();

    // The core profile draws nothing without a bound vertex array.
    device->vertexArray_ = GlHandle::make(GlObject::VertexArray);
    glBindVertexArray(device->vertexArray_.get());

    device->frame_ = RenderTarget::create(options.width, options.height);
    if (!device->frame_) return nullptr; // the destructor tears down the context
    Log::info(std::string("graphics: ") + reinterpret_cast<const char*>(glGetString(GL_VERSION)) + " on " +
              reinterpret_cast<const char*>(glGetString(GL_RENDERER)) + " (" + SDL_GetCurrentVideoDriver() +
              ")");
    return device;
}

GraphicsDevice::~GraphicsDevice() {
    frame_.reset();
    if (frameDone_) glDeleteSync(frameDone_);
    if (context_) {
        vertexArray_.reset();
        SDL_GL_MakeCurrent(window_, nullptr);
        SDL_GL_DeleteContext(context_);
    }
    if (window_) SDL_DestroyWindow(window_);
    if (liveDevice == this) {
        liveDevice = nullptr;
        GlContext::closed();
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_TIMER | SDL_INIT_EVENTS);
}

void GraphicsDevice::setClearColor(float r, float g, float b, float a) {
    clear_[0] = r;
    clear_[1] = g;
    clear_[2] = b;
    clear_[3] = a;
}

void GraphicsDevice::beginFrame() {
    frame_->clear(clear_[0], clear_[1], clear_[2], clear_[3]);
}

void GraphicsDevice::setMouseCursor(bool visible) {
    if (headless_ || !window_) return;
    SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
    SDL_SetRelativeMouseMode(visible ? SDL_FALSE : SDL_TRUE);
}

void GraphicsDevice::present() {
    // Off-screen there is nobody to show the frame to, and the frame target holds it; but the
    // driver is handed the frame as a window's swap hands it over. The software rasteriser
    // otherwise keeps every frame's commands and buffers queued until it runs out of room, and
    // finishes that backlog only when the device goes. Drawing this frame may overlap the next
    // frame's update, but no more than one frame is ever waiting.
    if (headless_) {
        GLsync previous = std::exchange(frameDone_, glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0));
        glFlush();
        if (previous) {
            constexpr GLuint64 second = 1'000'000'000;
            while (glClientWaitSync(previous, GL_SYNC_FLUSH_COMMANDS_BIT, second) == GL_TIMEOUT_EXPIRED) {
            }
            glDeleteSync(previous);
        }
        return;
    }
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, w, h);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    if (w > 0 && h > 0) {
        // Fit the frame into the window, keeping its aspect ratio.
        const double scale = std::min(static_cast<double>(w) / width(), static_cast<double>(h) / height());
        const int dw = static_cast<int>(width() * scale), dh = static_cast<int>(height() * scale);
        const int dx = (w - dw) / 2, dy = (h - dh) / 2;
        glBindFramebuffer(GL_READ_FRAMEBUFFER, frame_->framebufferId());
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, width(), height(), dx, dy, dx + dw, dy + dh, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    }
    // Mesa's software rasteriser can otherwise let the next frame's drawing into the frame target
    // overtake this read of it, so that the window (and later read-backs) show a mix of frames.
    glFinish();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    SDL_GL_SwapWindow(window_);
}

} // namespace Morva::Platform
