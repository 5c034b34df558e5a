#include "field/EffectDrawer.h"

#include "data/Catalog.h"
#include "data/resource/EffectSource.h"
#include "data/resource/Se.h"
#include "host/Audio.h"
#include "host/FrameStep.h"
#include "host/Graphics.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <optional>

namespace Morva::Engine {

namespace {

using Effect = Common::Rom::Effect;
using Frame = Effect::Frame;
using NodeDef = Effect::NodeDef;
using InterpolateType = Effect::InterpolateType;

// Damaged records may hold any numbers: NaN counts as 0 and values beyond the int range are held
// at its ends, so that no conversion or later sum overflows.
int toInt(double v) {
    if (std::isnan(v)) return 0;
    return static_cast<int>(std::clamp(v, double(INT_MIN), double(INT_MAX)));
}

std::uint8_t toByte(float v) {
    if (!(v > 0)) return 0;
    return v >= 255 ? 255 : static_cast<std::uint8_t>(v);
}

// How far the timeline is from the key at `from` to the key at `to`, within 0..1. A span of no
// length (a next key that is still the current one, or two keys at one frame) counts as reached,
// and a frame step that passed the next key before it became current does not overshoot it.
float fraction(float now, int from, int to) {
    const float span = float(to) - float(from);
    if (!(span > 0)) return 1;
    const float t = (now - float(from)) / span;
    if (!(t > 0)) return 0;
    return std::min(t, 1.0f);
}

// The editor's curve names: EASE_IN slows down into the key, EASE_OUT speeds up towards it; the
// 3X forms are the cubic ones. A type it does not know stays at the previous key.
float ease(InterpolateType type, float t) {
    switch (type) {
    case InterpolateType::LINEAR:
        return t;
    case InterpolateType::EASE_IN:
        return 1 - (1 - t) * (1 - t);
    case InterpolateType::EASE_OUT:
        return t * t;
    case InterpolateType::EASE_IN_3X:
        return 1 - (1 - t) * (1 - t) * (1 - t);
    case InterpolateType::EASE_OUT_3X:
        return t * t * t;
    default:
        return 0;
    }
}

int mix(float t, std::int32_t from, std::int32_t to) {
    return toInt(t * float(to) + (1 - t) * float(from));
}

Effect::ColorDef fade(const Effect::ColorDef& from, const Effect::ColorDef& to, float t) {
    auto channel = [t](std::uint8_t a, std::uint8_t b) { return toByte((1 - t) * float(a) + t * float(b)); };
    Effect::ColorDef c = from;
    c.r = channel(from.r, to.r);
    c.g = channel(from.g, to.g);
    c.b = channel(from.b, to.b);
    c.a = channel(from.a, to.a);
    return c;
}

// The frame's entry for the node: the first one of that index, as the editor keeps one.
const NodeDef* entryOf(const Frame& frame, int node) {
    for (const NodeDef& entry : frame.nodes)
        if (entry.index == node) return &entry;
    return nullptr;
}

// The node part a key frame may carry for a node.
template <class Part> using NodePart = std::optional<Part> NodeDef::*;
using FlashPart = std::optional<Effect::FlashDef> Frame::*;

// The part of the frame's entry for the node; null when the frame has none.
template <class Part> const Part* partOf(const Frame* frame, int node, NodePart<Part> part) {
    if (!frame) return nullptr;
    const NodeDef* entry = entryOf(*frame, node);
    return entry && entry->*part ? &*(entry->*part) : nullptr;
}

// Whether a node moves towards a key's part, and how far it has come at fraction t of the way:
// colours fade linearly when the key asks for it; position, scale and angle ease by the key's
// curve unless it is NONE.
bool moves(const Effect::ColorDef& to) {
    return to.interpolate;
}
float curve(const Effect::ColorDef&, float t) {
    return t;
}
template <class Part> bool moves(const Part& to) {
    return to.interpolate != InterpolateType::NONE;
}
template <class Part> float curve(const Part& to, float t) {
    return ease(to.interpolate, t);
}

// A node's part now: the current key's (or the fallback), and the next key's when the node moves
// towards it, with how far it has come.
template <class Part> struct Keyed {
    Part value;
    const Part* to = nullptr;
    float t = 0;
};

template <class Part>
Keyed<Part> keyed(float now, const Frame* current, const Frame* next, int node, NodePart<Part> part,
                  const Part& fallback) {
    const Part* own = partOf(current, node, part);
    Keyed<Part> k{own ? *own : fallback};
    const Part* to = partOf(next, node, part);
    if (!to || !moves(*to)) return k;
    k.to = to;
    k.t = curve(*to, fraction(now, current->timing, next->timing));
    return k;
}

const Effect::ColorDef* flashOf(const Frame* frame, FlashPart part) {
    return frame && frame->*part ? &(frame->*part)->color : nullptr;
}

// The first key frame after `after` (or from the first on, without one) that the test accepts.
template <class Has> const Frame* nextKey(const Effect& rom, const Frame* after, Has has) {
    const std::size_t from = after ? static_cast<std::size_t>(after - rom.timeline.data()) + 1 : 0;
    for (std::size_t k = from; k < rom.timeline.size(); ++k)
        if (has(rom.timeline[k])) return &rom.timeline[k];
    return nullptr;
}

// Makes the next key current once the timeline has reached it, and finds the one after it. One
// key per update: a long frame catches up in the following updates.
template <class Has>
void advance(const Effect& rom, float now, const Frame*& current, const Frame*& next, Has has) {
    if (!next || !(now >= float(next->timing))) return;
    current = next;
    next = nextKey(rom, current, has);
}

// The colour of a flash: the current key's (or the fallback), faded towards the next key's when
// that one asks for it.
Effect::ColorDef flashColor(const Effect& rom, float now, const Frame*& current, const Frame*& next,
                            FlashPart part, const Effect::ColorDef& fallback) {
    advance(rom, now, current, next, [part](const Frame& f) { return bool(f.*part); });
    const Effect::ColorDef* own = flashOf(current, part);
    Effect::ColorDef color = own ? *own : fallback;
    if (const Effect::ColorDef* to = flashOf(next, part); to && to->interpolate)
        color = fade(color, *to, fraction(now, current->timing, next->timing));
    return color;
}

} // namespace

// ---- Life and loading ----

EffectDrawer::EffectDrawer() {
    screenColor = targetColor = DEFAULT_COLORDEF;
}

EffectDrawer::~EffectDrawer() {
    finalize();
}

void EffectDrawer::addSource(const Common::Catalog* catalog, const Common::Guid& guid) {
    Image& image = images.emplace_back();
    image.source = catalog ? catalog->getItemFromGuid<Common::Resource::EffectSource>(guid) : nullptr;
    if (!image.source) return;
    const int columns = image.source->xDiv, rows = image.source->yDiv;
    image.texId = Graphics::LoadImageDiv(image.source->path, columns, rows);
    image.sizeX = columns ? Graphics::GetImageWidth(image.texId) / columns : 0;
    image.sizeY = rows ? Graphics::GetImageHeight(image.texId) / rows : 0;
}

void EffectDrawer::load(const Effect* effect, const Common::Catalog* catalog) {
    finalize();
    rom = effect;
    if (!rom) return;
    addSource(catalog, rom->graphic);
    for (const Common::Guid& guid : rom->extraGraphic)
        addSource(catalog, guid);
    DEFAULT_SCREENFLASH_COLORDEF = Effect::ColorDef{0, 0, 0, 0, false};
    screenColor = DEFAULT_SCREENFLASH_COLORDEF;
    for (const Frame& frame : rom->timeline) {
        if (frame.se.isEmpty()) continue;
        Common::Resource::Se* se =
            catalog ? catalog->getItemFromGuid<Common::Resource::Se>(frame.se) : nullptr;
        seTimingList.push_back({frame.timing, Audio::LoadSound(se)});
    }
}

int EffectDrawer::nodeCount() const {
    return rom ? std::clamp(rom->nodeNum, 0, MAX_NODES) : 0;
}

void EffectDrawer::initialize() {
    if (!rom || rom->timeline.empty()) {
        // Nothing to play has ended: whoever waits for the end goes on.
        isEndPlaying = true;
        return;
    }
    const int count = nodeCount();
    const Frame* first = &rom->timeline.front();
    for (auto* keys : {&nodesColor, &nodesPosScale, &nodesRotate})
        keys->assign(std::size_t(count), first);
    for (auto* keys : {&nodesColorNext, &nodesPosScaleNext, &nodesRotateNext})
        keys->assign(std::size_t(count), nullptr);
    nodes.assign(std::size_t(count), NodeDef{});
    for (int i = 0; i < count; ++i) {
        NodeDef& node = nodes[std::size_t(i)];
        node.index = static_cast<std::uint8_t>(i);
        node.color = DEFAULT_COLORDEF;
        node.posScale = DEFAULT_POSSCALEDEF;
        node.rotate = DEFAULT_ROTATEDEF;
    }

    nowFrame = 0;
    isEndPlaying = false;
    nextFrameIsEnd = false;
    screenFlash = targetFlash = first;
    for (const NodeDef& entry : first->nodes)
        if (entry.index < count) nodes[entry.index].cell = entry.cell;

    // The next keys from the first key frame on, that one included: a next key that is the
    // current one is made current again by the first update, which then finds the real next one.
    screenFlashNext = nextKey(*rom, nullptr, [](const Frame& f) { return bool(f.screenFlash); });
    targetFlashNext = nextKey(*rom, nullptr, [](const Frame& f) { return bool(f.targetFlash); });
    for (const Frame& frame : rom->timeline)
        for (const NodeDef& entry : frame.nodes) {
            if (entry.index >= count) continue;
            auto take = [&](std::vector<const Frame*>& next, bool has) {
                if (has && !next[entry.index]) next[entry.index] = &frame;
            };
            take(nodesColorNext, bool(entry.color));
            take(nodesPosScaleNext, bool(entry.posScale));
            take(nodesRotateNext, bool(entry.rotate));
        }

    seTimingListForPlay.assign(seTimingList.begin(), seTimingList.end());
    started = true;
}

void EffectDrawer::finalize() {
    rom = nullptr;
    started = false;
    for (const Image& image : images)
        Graphics::UnloadImage(image.texId);
    images.clear();
    for (const SeTiming& se : seTimingList)
        Audio::UnloadSound(se.id);
    seTimingList.clear();
}

// ---- Playback ----

void EffectDrawer::update(bool playSE, float elapsed) {
    if (!playing()) return;

    if (!seTimingListForPlay.empty() && nowFrame >= float(seTimingListForPlay.front().timing)) {
        if (playSE) Audio::PlaySound(seTimingListForPlay.front().id, 0, 1, 1);
        seTimingListForPlay.pop_front();
    }
    screenColor = flashColor(*rom, nowFrame, screenFlash, screenFlashNext, &Frame::screenFlash,
                             DEFAULT_SCREENFLASH_COLORDEF);
    targetColor =
        flashColor(*rom, nowFrame, targetFlash, targetFlashNext, &Frame::targetFlash, DEFAULT_COLORDEF);
    for (int i = 0; i < int(nodes.size()); ++i)
        updateNode(i);
    applyCells();

    if (elapsed == -1) elapsed = FrameStep::relative60FPS();
    nowFrame += elapsed;
    if (nextFrameIsEnd) {
        isEndPlaying = true;
        nextFrameIsEnd = false;
    }
    if (nowFrame > float(rom->timeline.back().timing)) nextFrameIsEnd = true;
}

void EffectDrawer::updateNode(int i) {
    const std::size_t n = std::size_t(i);
    // The test for a key frame that carries the part for this node.
    auto carries = [i](auto part) {
        return [i, part](const Frame& f) { return partOf(&f, i, part) != nullptr; };
    };
    advance(*rom, nowFrame, nodesPosScale[n], nodesPosScaleNext[n], carries(&NodeDef::posScale));
    advance(*rom, nowFrame, nodesRotate[n], nodesRotateNext[n], carries(&NodeDef::rotate));
    advance(*rom, nowFrame, nodesColor[n], nodesColorNext[n], carries(&NodeDef::color));
    NodeDef& node = nodes[n];

    const Keyed<Effect::ColorDef> color =
        keyed(nowFrame, nodesColor[n], nodesColorNext[n], i, &NodeDef::color, DEFAULT_COLORDEF);
    node.color = color.to ? fade(color.value, *color.to, color.t) : color.value;

    Keyed<Effect::PosScaleDef> posScale =
        keyed(nowFrame, nodesPosScale[n], nodesPosScaleNext[n], i, &NodeDef::posScale, DEFAULT_POSSCALEDEF);
    if (const Effect::PosScaleDef* to = posScale.to) {
        Effect::PosScaleDef& p = posScale.value;
        p.x = mix(posScale.t, p.x, to->x);
        p.y = mix(posScale.t, p.y, to->y);
        p.scaleX = mix(posScale.t, p.scaleX, to->scaleX);
        p.scaleY = mix(posScale.t, p.scaleY, to->scaleY);
    }
    node.posScale = posScale.value;

    Keyed<Effect::RotateDef> rotate =
        keyed(nowFrame, nodesRotate[n], nodesRotateNext[n], i, &NodeDef::rotate, DEFAULT_ROTATEDEF);
    if (rotate.to) rotate.value.angle = mix(rotate.t, rotate.value.angle, rotate.to->angle);
    node.rotate = rotate.value;
}

// Cells switch at key frames and are never blended: the latest key frame that has started sets
// the cells its entries give; nodes it has no cell for keep theirs.
void EffectDrawer::applyCells() {
    const auto latest = std::find_if(rom->timeline.rbegin(), rom->timeline.rend(),
                                     [this](const Frame& f) { return float(f.timing) <= nowFrame; });
    if (latest == rom->timeline.rend()) return;
    for (const NodeDef& entry : latest->nodes)
        if (entry.index < nodes.size() && entry.cell) nodes[entry.index].cell = entry.cell;
}

// ---- Drawing ----

void EffectDrawer::draw(int targetX, int targetY, bool withFlash) {
    if (!playing()) return;
    if (withFlash)
        Graphics::DrawFillRect(0, 0, 5 * Graphics::ViewportWidth(), 5 * Graphics::ViewportHeight(),
                               screenColor.r, screenColor.g, screenColor.b, screenColor.a, 1);
    for (const NodeDef& node : nodes) {
        if (!node.cell) continue;
        const std::size_t sheet = std::size_t(node.cell->sourceImage());
        if (sheet >= images.size()) continue;
        const Image& image = images[sheet];
        const Effect::PosScaleDef& p = node.posScale.value_or(DEFAULT_POSSCALEDEF);
        const int w = toInt(float(image.sizeX) * float(p.scaleX) / 100.0f);
        const int h = toInt(float(image.sizeY) * float(p.scaleY) / 100.0f);
        const Effect::ColorDef& c = node.color.value_or(DEFAULT_COLORDEF);
        const float angle = float(node.rotate.value_or(DEFAULT_ROTATEDEF).angle);
        Graphics::DrawChipImage(image.texId, toInt(double(targetX) - w / 2 + p.x),
                                toInt(double(targetY) - h / 2 + p.y), w, h, node.cell->column(),
                                node.cell->srcY, c.r, c.g, c.b, c.a, angle, 1);
    }
}

void EffectDrawer::drawFlash() {
    if (!playing()) return;
    Graphics::DrawFillRect(0, 0, Graphics::ViewportWidth(), Graphics::ViewportHeight(), screenColor.r,
                           screenColor.g, screenColor.b, screenColor.a, 1);
}

BrisalGfx::ColorValue EffectDrawer::getNowTargetColor() const {
    return {targetColor.r, targetColor.g, targetColor.b, targetColor.a};
}

} // namespace Morva::Engine
