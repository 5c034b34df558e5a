#pragma once
// The 2D overlay pass: a queue of draw calls made during a frame, drawn over the frame in queue
// order with alpha blending, then emptied. The calls are plain data, so layout can be checked
// without looking at pixels.
//
// Coordinates are frame pixels, origin at the top-left, y down. A source rectangle is in
// texture coordinates with (0, 0) at the image's top-left and (1, 1) at its bottom-right.
#include "platform/DrawTypes.h"
#include "platform/Font.h"
#include "platform/Texture.h"

#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace Morva::Platform {

struct QuadCall {
    std::shared_ptr<Texture> texture; // null: a plain rectangle of the colour
    RectF destination;
    RectF source{0, 0, 1, 1};
    Color color;               // multiplies the texture's colour and alpha
    float rotation = 0;        // radians, clockwise on the screen, about pivot
    PointF pivot;              // in frame pixels
    std::optional<RectF> clip; // frame pixels; nothing of the call outside it is drawn
};

struct TextCall {
    std::shared_ptr<Font> font;
    std::string text; // UTF-8; '\n' starts a new line
    float pixelSize = 16;
    Color color;
    PointF position;           // top-left of the first line
    std::optional<RectF> clip; // frame pixels; nothing of the call outside it is drawn
};

using OverlayCall = std::variant<QuadCall, TextCall>;

class OverlayQueue {
public:
    void add(OverlayCall call);
    void drawQuad(std::shared_ptr<Texture> texture, RectF destination, RectF source = {0, 0, 1, 1},
                  Color color = {}, float rotation = 0, PointF pivot = {});
    // A plain rectangle of one colour.
    void drawRect(RectF destination, Color color);
    void drawText(std::shared_ptr<Font> font, std::string text, float pixelSize, Color color,
                  PointF position);

    const std::vector<OverlayCall>& calls() const { return calls_; }
    bool empty() const { return calls_.empty(); }
    size_t size() const { return calls_.size(); }
    void clear() { calls_.clear(); }

private:
    std::vector<OverlayCall> calls_;
};

} // namespace Morva::Platform
