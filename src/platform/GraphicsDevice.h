#pragma once
// The window and its OpenGL 3.3 core context. Every frame is drawn into a fixed-size frame
// target (960x540 unless asked otherwise), so a headless run and a windowed run draw the same
// pixels; present() scales that frame into the window, letterboxed.
//
// Headless: with --headless, or when neither DISPLAY nor WAYLAND_DISPLAY is set, SDL's
// "offscreen" video driver is chosen (an EGL context on Mesa's software rasteriser), which
// gives the same pixels on every run. One device exists at a time.
#include "platform/GlHandle.h"
#include "platform/RenderTarget.h"

#include <cstdint>
#include <memory>
#include <string>

struct SDL_Window;
struct __GLsync;

namespace Morva::Platform {

struct GraphicsOptions {
    int width = 960;
    int height = 540;
    bool headless = false; // forces off-screen rendering even with a display
    std::string title = "Morva";
};

class GraphicsDevice {
public:
    // Null (and a logged error) when SDL, the window or the context cannot be had.
    static std::unique_ptr<GraphicsDevice> create(const GraphicsOptions& options = {});
    ~GraphicsDevice();
    GraphicsDevice(const GraphicsDevice&) = delete;
    GraphicsDevice& operator=(const GraphicsDevice&) = delete;

    // The live device, or null.
    static GraphicsDevice* current();
    // True when there is no display to open a window on.
    static bool noDisplay();

    bool headless() const { return headless_; }
    int width() const { return frame_->width(); }
    int height() const { return frame_->height(); }
    RenderTarget& frame() { return *frame_; }
    const RenderTarget& frame() const { return *frame_; }
    SDL_Window* window() const { return window_; }

    void setClearColor(float r, float g, float b, float a = 1.0f);
    // Binds the frame target and clears it to the clear colour.
    void beginFrame();
    // Shows the frame in the window (scaled to fit, letterboxed) and swaps. Headless, hands the
    // frame to the driver and waits for the frame before it to be drawn.
    void present();
    // Shows the mouse cursor free, or hides it and holds the mouse in the window (relative
    // motion). Nothing headless.
    void setMouseCursor(bool visible);
    // The frame as drawn so far, top-down.
    Image readFrame() const { return frame_->readPixels(); }

private:
    GraphicsDevice() = default;
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    GlHandle vertexArray_;
    __GLsync* frameDone_ = nullptr; // headless: the fence of the last frame presented
    bool headless_ = false;
    float clear_[4] = {0, 0, 0, 1};
    std::unique_ptr<RenderTarget> frame_;
};

} // namespace Morva::Platform
