#pragma once
// The one process-wide queue of 2D draw calls. Every 2D drawing of the game only appends here
// during the frame, in canvas units (960x540, origin top-left, y down); the queue order is the
// layering order (later calls on top; the z-order is kept with each call and read by nobody).
// Once per drawn frame the host entry moves the whole queue into the overlay with DrawAll,
// mapped into a centred 16:9 content area of the output with black bars beside or above and
// below it, and the queue starts empty again. Main thread only.
//
// Sections: the draw call; queueing; the flush; the content area.
#include "host/adapter/Color.h"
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

    // ---- The draw call ----

    enum class CallType { TEXTURE = 0, TEXT = 1 };

    // How a text is drawn: the default face, its pixel size on the output (fixed when queued)
    // and its colour.
    struct TextStyle {
        std::shared_ptr<Morva::Platform::Font> font;
        int fontSize = 0;
        Color textColor;
    };

    struct DrawCall {
        CallType type = CallType::TEXTURE;
        // What a TEXTURE call draws; null for a filled rectangle (the overlay's white texel),
        // and for every call when there is no graphics device.
        std::shared_ptr<Morva::Platform::Texture> tex;
        // Source area in normalised texture space with v pointing up (0 is the bottom row).
        Morva::Platform::RectF src;
        // Destination in canvas units; a text's is (x, y, 1000, 1000).
        Morva::Platform::RectF dest;
        Color col;     // tint of a TEXTURE call; all zero for a text
        float rot = 0; // degrees, clockwise on the screen, about the centre of dest
        int zOrder = 0;
        std::string text;
        TextStyle style;
    };

    // Nothing: the queue and everything it draws with are the process's.
    SpriteBatch() = default;

    // ---- Queueing ----

    // A sprite of the texture into the rectangle (x + ofsx, y + ofsy, w, h), from the source
    // (u0, v0)-(u1, v1) in top-down texture coordinates 0..1, tinted, turned by rot degrees
    // (clockwise on the screen) about the centre of the rectangle.
    void drawSprite(const Texture& tex, int x, int y, int ofsx, int ofsy, int w, int h, float rot, float u0,
                    float v0, float u1, float v1, float r, float g, float b, float a, int zOrder);
    // A filled rectangle; scale has no effect.
    void drawRect(int x, int y, int w, int h, float rot, float r, float g, float b, float a, float scale,
                  int zOrder);
    // The UTF-8 text with its top-left at (x, y), at calcScale() x the font's size x scale output
    // pixels (whole pixels, as of now).
    void drawText(const Font& font, const std::string& text, int x, int y, float r, float g, float b, float a,
                  float scale, int zOrder);
    // Outline rectangles are not drawn.
    void drawLineRect(int x, int y, int w, int h, int, float, float, float, float, int, int zOrder) {}
    // There is no head-mounted display: nothing is drawn.
    void drawSpriteVr(const Texture&, int, int, int, int, int, int, int, int, int, int, int, int, int, int,
                      int, int) {}
    void setLayer(int) {}
    // The queue is drawn by DrawAll.
    void draw(Render*) {}
    void Release() {}

    // The queued calls, in canvas units.
    static const std::vector<DrawCall>& drawCalls() { return drawCallList(); }

    // How the canvas maps onto an output: output = canvas x scale + offset.
    struct CanvasMapping {
        float scale = 1;
        float offsetX = 0;
        float offsetY = 0;
    };
    // One queued call as the overlay paints it through the mapping, cut to `clip` when given:
    // texture sources top-down again, a rotation in radians about the destination's centre, the
    // host's colours. Takes the call's texture, font and text.
    static Morva::Platform::OverlayCall toOverlayCall(DrawCall&& call, const CanvasMapping& mapping,
                                                      std::optional<Morva::Platform::RectF> clip = {});

    // ---- The flush ----

    // Calls `before` (the entry object paints its freeze frame there), sets the main camera's
    // viewport to the content area, appends the letterbox bars, then moves every queued call
    // into `out` in queue order, mapped from the canvas to an output of screenWidth x
    // screenHeight pixels and cut to the content area (the bars are not cut), and empties the
    // queue. Called every drawn frame, whether or not a camera or anything queued is there.
    static void DrawAll(Morva::Platform::OverlayQueue& out, int screenWidth, int screenHeight,
                        std::function<void(Morva::Platform::OverlayQueue&)> before = {});
    // The same for the output size last given (960x540 until one is given).
    static void DrawAll(Morva::Platform::OverlayQueue& out,
                        std::function<void(Morva::Platform::OverlayQueue&)> before = {});
    // Appends the two black bars that cover the margins of the content area: (-256, 0, 256, 540)
    // and (960, 0, 256, 540) on an output wider than 16:9, else (0, -256, 960, 256) and
    // (0, 540, 960, 256).
    static void drawLetterBox();

    // ---- The content area ----

    // The output size the mapping uses, in pixels (at least 1 x 1).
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
    // The host colour of the four channels.
    static Morva::Platform::Color createHostColor(float r, float g, float b, float a) { return {r, g, b, a}; }

    // Empties the queue and forgets the output size (the process-wide reset).
    static void reset();

private:
    static std::vector<DrawCall>& drawCallList();
    static inline int sScreenWidth = DEFAULT_SCREEN_X;
    static inline int sScreenHeight = DEFAULT_SCREEN_Y;
    static inline float sOffsetX = 0;
    static inline float sOffsetY = 0;
};

} // namespace BrisalGfx
