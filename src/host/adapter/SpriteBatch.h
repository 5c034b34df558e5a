#pragma once
// The one process-wide queue of 2D draw calls. Every 2D drawing of the game only appends here
// during the frame, in canvas units (960x540, origin top-left, y down); the queue order is the
// layering order (later calls on top, the z-order is kept by nobody). Once per drawn frame the
// host entry moves the whole queue into the overlay with DrawAll, mapped into a centred 16:9
// area of the output, and the queue starts empty again. Main thread only.
#include "platform/Overlay.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace BrisalGfx {

class Texture;
class Font;
class Render;

class SpriteBatch {
public:
    static constexpr int DEFAULT_SCREEN_X = 960;
    static constexpr int DEFAULT_SCREEN_Y = 540;

    // A sprite of the texture into the rectangle (x + ofsx, y + ofsy, w, h), from the source
    // (u0, v0)-(u1, v1) in top-down texture coordinates 0..1, tinted, turned by rot degrees
    // (clockwise on the screen) about the centre of the rectangle.
    void drawSprite(const Texture& tex, int x, int y, int ofsx, int ofsy, int w, int h, float rot, float u0,
                    float v0, float u1, float v1, float r, float g, float b, float a, int zOrder);
    // A filled rectangle; scale has no effect.
    void drawRect(int x, int y, int w, int h, float rot, float r, float g, float b, float a, float scale,
                  int zOrder);
    // The UTF-8 text with its top-left at (x, y), at the font's size times scale.
    void drawText(const Font& font, const std::string& text, int x, int y, float r, float g, float b, float a,
                  float scale, int zOrder);
    // Outline rectangles are not drawn.
    void drawLineRect(int x, int y, int w, int h, int, float, float, float, float, int, int zOrder) {}
    void setLayer(int) {}
    void draw(Render*) {}
    void Release() {}

    // The queued calls, in canvas units.
    static const std::vector<Morva::Platform::OverlayCall>& drawCalls() { return sDrawCalls; }

    // Calls `before` (the entry object paints its freeze frame there), then moves every queued
    // call into `out`, mapped from the canvas to an output of screenWidth x screenHeight pixels,
    // and empties the queue. Called every drawn frame, whether or not anything was queued.
    static void DrawAll(Morva::Platform::OverlayQueue& out, int screenWidth, int screenHeight,
                        std::function<void(Morva::Platform::OverlayQueue&)> before = {});
    // The same for the output size last given (960x540 until one is given).
    static void DrawAll(Morva::Platform::OverlayQueue& out,
                        std::function<void(Morva::Platform::OverlayQueue&)> before = {});

    // The output size the mapping uses, in pixels.
    static void setScreenSize(int width, int height);
    static int screenWidth() { return sScreenWidth; }
    static int screenHeight() { return sScreenHeight; }
    // The centred 16:9 content area of the output and its pixels per canvas unit.
    static float calcContentWidth();
    static float calcContentHeight();
    static float calcScale();
    // Left and top margins of the content area, as of the last mapping.
    static float offsetX() { return sOffsetX; }
    static float offsetY() { return sOffsetY; }
    // A canvas rectangle in output pixels (and the margins it used, stored).
    static Morva::Platform::RectF expandDestRect(Morva::Platform::RectF dest);

    // Empties the queue and forgets the output size (the process-wide reset).
    static void reset();

private:
    static inline std::vector<Morva::Platform::OverlayCall> sDrawCalls;
    static inline int sScreenWidth = DEFAULT_SCREEN_X;
    static inline int sScreenHeight = DEFAULT_SCREEN_Y;
    static inline float sOffsetX = 0;
    static inline float sOffsetY = 0;
};

} // namespace BrisalGfx
