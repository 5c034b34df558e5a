#pragma once
// The painter of a window skin: a skin image with four edge widths (a `Window` record) drawn as a
// nine-slice frame of any size on the 2D canvas. The corners keep their size (times the edge
// scale), the edges and the centre are stretched or tiled by the skin's fill type; a negative
// size mirrors every piece in place. Every frame, box, cursor and gauge of the windows and the
// battle screens is drawn through it, always at z-order 1. Main thread only.
//
// The drawer neither loads nor releases its image: whoever makes it does. Without a skin record
// it draws nothing and its paddings are 0; an image id that is not loaded draws nothing.
#include "data/resource/Window.h"
#include "host/adapter/BrisalMath.h"
#include "host/adapter/ColorValue.h"

#include <cstdint>

namespace Morva::Engine {

class WindowDrawer {
public:
    using Window = Common::Resource::Window;
    using Vector2 = BrisalMath::Vector2;
    using Rectangle = BrisalMath::Rectangle;
    using ColorValue = BrisalGfx::ColorValue;

    static constexpr ColorValue White{255, 255, 255, 255};

    // No skin: draws nothing.
    WindowDrawer() = default;
    // window: the skin record (not owned; null for none); windowImageId: its loaded image.
    WindowDrawer(Window* window, std::int32_t windowImageId) : window(window), windowImageId(windowImageId) {}

    Window* WindowResource() const { return window; }
    std::int32_t WindowImageID() const { return windowImageId; }

    // The skin's edge widths in image pixels; 0 without a skin record.
    int paddingLeft() const { return window ? window->left : 0; }
    int paddingRight() const { return window ? window->right : 0; }
    int paddingTop() const { return window ? window->top : 0; }
    int paddingBottom() const { return window ? window->bottom : 0; }

    // The frame with its top-left at position: untinted, tinted, and with the edges scaled.
    void Draw(Vector2 position, Vector2 windowSize) const;
    void Draw(Vector2 position, Vector2 windowSize, ColorValue windowColor) const;
    void Draw(Vector2 position, Vector2 windowSize, Vector2 edgeScale, ColorValue windowColor) const;
    // The whole skin image at its own size.
    void Draw(Vector2 position) const;
    void Update() {}

    // Mirrors a source rectangle in place: left-right moves X to its right edge and negates the
    // width, top-bottom likewise with Y and the height.
    static void CalcSourceRect(Rectangle& rectangle, bool isReverseLR, bool isReverseTB);
    // The edges and the centre of the skin tiled at the image's own size over the window (the
    // last tile of a row or column cut short), with the skin's unscaled edge widths. Nothing
    // when the window leaves no middle width, or when the skin has no middle to tile.
    static void drawRepeat(const Window* rom, int imgId, Vector2 position, Vector2 windowSize,
                           ColorValue color);

    Window* window = nullptr;
    std::int32_t windowImageId = -1;
};

} // namespace Morva::Engine
