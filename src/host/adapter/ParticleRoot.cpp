/*
 * Turns line-based particle definitions into scene objects with particle systems, and shows or
 * hides them frame by frame. An instance creates its object and has the definition applied to it:
 * the text is cut into lines and words, a "name" line makes an emitter, and each later keyword
 * line runs its handler from one table. Handlers write to the emitter directly or park values in a
 * shared reading state until a closing line combines them, so the order of lines in a definition
 * matters. Afterwards draw raises a flag that the handler component compares with the playing
 * state and lowers again.
 */
#include "host/adapter/ParticleRoot.h"

#include "data/Exceptions.h"
#include "data/FileUtil.h"
#include "host/HostUtil.h"
#include "host/adapter/Texture.h"
#include "platform/Log.h"
#include "platform/Material.h"
#include "platform/ParticleRenderer.h"
#include "platform/ParticleSystem.h"
#include "platform/Texture.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <unordered_map>

namespace BrisalGfx {

using Morva::Common::FileUtil;
using Morva::Common::HostUtil;
namespace P = Morva::Platform;

namespace {

// The most random-colour lines a file can fill: four colours, two keys each.
constexpr int MAX_RANDOM_COLORS = 4;

// What the reader carries from line to line of one file; a "name" line resets none of it.
struct ReadingState {
    // Set by the emitterType line and read by emitterSize; an emitter without its own type line is
    // sized by the type of the one before it.
    std::string emitterType;
    float baseLifetime = 0;
    float smallestSize = 0;
    float startFrame = 0;
    // Its size is the capacity for random colours: empty before any randomColorCount line, one key
    // for a count of 0, otherwise two keys per colour.
    std::vector<P::GradientColorKey> randomColorKeys;
    std::array<P::GradientAlphaKey, 3> alphaKeys{};
    std::array<P::GradientColorKey, 3> colorKeys{};
    std::array<float, 3> scaleTimes{};
    std::array<P::Vec3, 3> scaleValues{};
    P::Vec3 baseAngles;
    P::Vec3 angleRanges;
};

// Words of a line split on single spaces; word i of the keyword's values is words[i].
struct Words {
    // Views into the definition text, valid only while that text lives; copy a word into a string
    // to keep it.
    std::vector<std::string_view> w;
    // A missing word reads as an empty view, so handlers can ask for any index without checking
    // the length of the line.
    std::string_view at(std::size_t i) const { return i < w.size() ? w[i] : std::string_view(); }
    bool has(std::size_t i) const { return i < w.size(); }

    // A decimal number ('.' as the separator); 0 when missing, unparsable or not finite.
    float number(std::size_t i) const {
        std::string_view s = at(i);
        // from_chars does not accept a leading plus sign, so it is removed first.
        if (!s.empty() && s.front() == '+') s.remove_prefix(1);
        float v = 0;
        auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
        // The whole word must be a number: "1.5x" gives 0, not 1.5.
        if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) return 0;
        return v;
    }
    int integer(std::size_t i) const {
        std::string_view s = at(i);
        if (!s.empty() && s.front() == '+') s.remove_prefix(1);
        int v = 0;
        auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
        if (ec != std::errc() || end != s.data() + s.size()) return 0;
        return v;
    }
    bool flag(std::size_t i) const { return FileUtil::toLower(at(i)) == "true"; }
    P::Vec3 vector3() const { return {number(1), number(2), number(3)}; }
    P::Color color() const { return {number(1), number(2), number(3), number(4)}; }
};

// Each single space separates, so two in a row make an empty word: "baseSpeed  5" has 5 as word 2
// and word 1 reads as 0. An empty line yields one empty word.
Words splitWords(std::string_view line) {
    Words words;
    std::size_t start = 0;
    while (true) {
        std::size_t space = line.find(' ', start);
        if (space == std::string_view::npos) {
            words.w.push_back(line.substr(start));
            break;
        }
        words.w.push_back(line.substr(start, space - start));
        start = space + 1;
    }
    return words;
}

// Lines end at "\n", "\r" or "\r\n".
template <class F> void forEachLine(std::string_view text, F&& f) {
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            f(text.substr(start));
            return;
        }
        f(text.substr(start, end - start));
        // "\r\n" is skipped as one line end; otherwise it would produce an extra empty line. Empty
        // lines between other line ends are still passed on.
        start = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
    }
}

// The middle key sits halfway between the outer ones; equal outer times span the whole life.
template <class Time> void spreadTimes(Time& t0, Time& t1, Time& t2) {
    // Times that were never given are both 0, so they become 0, 0.5 and 1; outer times of 0.2 and
    // 0.6 put the middle key at 0.4.
    if (t0 == t2) {
        t0 = 0;
        t2 = 1;
    }
    t1 = (t0 + t2) / 2;
}

// Turns a tile number into its share of the sheet: tile 4 of a 4 by 2 sheet is 4 / 8 = 0.5. Both
// tile counts must already be set, so the texPatternH and texPatternV lines come before those that
// use this.
float tileFraction(int n, const P::TextureSheetAnimationModule& sheet) {
    return static_cast<float>(n) /
           (static_cast<float>(sheet.numTilesX) * static_cast<float>(sheet.numTilesY));
}

// r is the full width of the spread as a share of the base: base 2 with r 0.5 gives 1.5 to 2.5.
P::MinMax aroundBase(float base, float r) {
    return P::MinMax::between(base * (1 - r / 2), base * (1 + r / 2));
}

// ---- The keyword table ----

// One keyword line being read: the emitter it configures, what the reader carries, the line's
// words, the definition it belongs to, and the row's place in its group of numbered keywords.
struct Line {
    ParticleRoot& root;
    P::ParticleSystem& ps;
    ReadingState& st;
    const Words& words;
    int slot;
};

// Box, sphere and point all emit from a box; a point differs by its fully random direction and, in
// emitterSize, its tiny fixed size. Another word leaves the shape as it was but is still
// remembered, and world space is set in every case.
void emitterType(Line& l) {
    std::string type(l.words.at(1));
    if (type == "box" || type == "sphere" || type == "point") l.ps.shape.shapeType = P::ShapeType::Box;
    if (type == "point") l.ps.shape.randomDirectionAmount = 1;
    l.ps.main.simulationSpace = P::SimulationSpace::World;
    l.st.emitterType = type;
}

void emitterAmount(Line& l) {
    l.ps.emission.rateOverTime = l.words.number(1);
}

void emitterSize(Line& l) {
    // A point ignores the values on the line. The emitterType line must come first, or the size is
    // chosen by the type remembered from earlier.
    l.ps.shape.scale = l.st.emitterType == "point" ? P::Vec3{0.01f, 0.01f, 0.01f} : l.words.vector3();
}

void gravity(Line& l) {
    // Only the second value, y, counts. The sign turns because a positive modifier pulls down:
    // "gravity 0 -10 0" gives 1, and -5 gives 0.5.
    l.ps.main.gravityModifier = l.words.number(2) / -10.0f;
}

void billboard(Line& l) {
    auto& renderer = l.ps.renderer;
    // Anything but "true" in any case, a missing word included, selects the quad that keeps the
    // object's own orientation.
    if (l.words.flag(1)) {
        renderer.renderMode = P::RenderMode::Billboard;
    } else {
        renderer.renderMode = P::RenderMode::Mesh;
        renderer.meshName = "Quad Mesh";
        renderer.alignment = P::RenderAlignment::Local;
    }
    renderer.sortMode = P::SortMode::YoungestInFront;
}

void particleLifeTime(Line& l) {
    // Only remembered here; the emitter gets its lifetime when particleLifeRandom follows, for
    // which a spread of 0 gives exactly this value.
    l.st.baseLifetime = l.words.number(1);
}

void particleLifeRandom(Line& l) {
    l.ps.main.startLifetime = aroundBase(l.st.baseLifetime, l.words.number(1));
}

void baseSpeed(Line& l) {
    l.ps.main.startSpeed = P::MinMax::constant(l.words.number(1));
}

void linearVelocity(Line& l) {
    auto& v = l.ps.velocityOverLifetime;
    v.x = P::MinMax::constant(l.words.number(1));
    v.y = P::MinMax::constant(l.words.number(2));
    v.z = P::MinMax::constant(l.words.number(3));
    v.enabled = true;
}

void linearVelocityRandom(Line& l) {
    float r = l.words.number(1);
    // A spread of 0 or less leaves the constant velocities alone.
    if (r / 2 > 0) {
        auto& v = l.ps.velocityOverLifetime;
        // The base of each axis is read back from the velocity already set, so linearVelocity must
        // come first. A velocity of 4 with a spread of 0.5 becomes 3 to 5.
        for (P::MinMax* axis : {&v.x, &v.y, &v.z})
            *axis = aroundBase(axis->max, r);
    }
}

void randomColorCount(Line& l) {
    // The clamp keeps the key count between 1 and 8, whatever number the file gives.
    int n = std::clamp(l.words.integer(1), 0, MAX_RANDOM_COLORS);
    l.st.randomColorKeys.assign(n == 0 ? 1 : static_cast<std::size_t>(2 * n), P::GradientColorKey{});
}

// randomColor0 to randomColor3: each colour holds a quarter of the life; the last line makes the
// start colour random among them.
void randomColor(Line& l) {
    const int index = l.slot;
    auto& keys = l.st.randomColorKeys;
    // A single key marks a count of 0: randomColor0 then stores plain white instead of the colour
    // on its line.
    if (index == 0 && keys.size() == 1) {
        keys[0] = {{1, 1, 1, 1}, 0};
    } else if (keys.size() >= static_cast<std::size_t>(2 * index + 2)) {
        // Each colour holds the same value at both ends of its span, and the next starts 0.0001
        // later, so the gradient steps between colours instead of blending them.
        static constexpr std::array<std::array<float, 2>, 4> TIMES = {
            {{0.0f, 0.2499f}, {0.25f, 0.4999f}, {0.5f, 0.7499f}, {0.75f, 1.0f}}};
        P::Color c = l.words.color();
        // A colour is stored only if its two keys fit: with a count of 2 there are 4 keys, so
        // randomColor1 needs 4 and fits, while randomColor2 needs 6 and is skipped.
        keys[static_cast<std::size_t>(2 * index)] = {c, TIMES[static_cast<std::size_t>(index)][0]};
        keys[static_cast<std::size_t>(2 * index + 1)] = {c, TIMES[static_cast<std::size_t>(index)][1]};
    }
    // This runs even when the fourth colour itself did not fit, so a definition with fewer colours
    // still needs its randomColor3 line to take effect.
    if (index == 3) {
        l.ps.main.startColorRandom = true;
        l.ps.main.startColorGradient = P::Gradient{keys, {}};
    }
}

void minSize(Line& l) {
    // Held back until maxSize, which sets both bounds. Both are doubled: minSize 1 and maxSize 3
    // give start sizes from 2 to 6.
    l.st.smallestSize = 2 * l.words.number(1);
}

void maxSize(Line& l) {
    l.ps.main.startSize = P::MinMax::between(l.st.smallestSize, 2 * l.words.number(1));
}

// startAlpha, middleAlpha, endAlpha.
void alphaValue(Line& l) {
    // Alpha lines fill only the reading state; endBrightnessTime hands them to the emitter, so
    // they must come before it. Later ones reach only an emitter whose endBrightnessTime is still
    // to come.
    l.st.alphaKeys[static_cast<std::size_t>(l.slot)].alpha = l.words.number(1);
}

void startAlphaTime(Line& l) {
    l.st.alphaKeys[0].time = l.words.number(1);
}

void endAlphaTime(Line& l) {
    auto& keys = l.st.alphaKeys;
    keys[2].time = l.words.number(1);
    // The middle time has no keyword of its own and is derived here, which is why startAlphaTime
    // must come before this line.
    spreadTimes(keys[0].time, keys[1].time, keys[2].time);
}

// startBrightness, middleBrightness, endBrightness.
void brightness(Line& l) {
    float b = l.words.number(1);
    // Brightness is a grey level; opacity comes from the separate alpha keys.
    l.st.colorKeys[static_cast<std::size_t>(l.slot)].color = {b, b, b, 1};
}

void startBrightnessTime(Line& l) {
    l.st.colorKeys[0].time = l.words.number(1);
}

// The last brightness line sets the colour over the life, with the alpha keys read so far.
void endBrightnessTime(Line& l) {
    ReadingState& st = l.st;
    st.colorKeys[2].time = l.words.number(1);
    spreadTimes(st.colorKeys[0].time, st.colorKeys[1].time, st.colorKeys[2].time);
    // The keys are copied, so later lines may overwrite the reading state without changing this
    // emitter.
    l.ps.colorOverLifetime.color =
        P::Gradient{{st.colorKeys.begin(), st.colorKeys.end()}, {st.alphaKeys.begin(), st.alphaKeys.end()}};
    l.ps.colorOverLifetime.enabled = true;
}

// startScale, middleScale, endScale.
void scaleValue(Line& l) {
    l.st.scaleValues[static_cast<std::size_t>(l.slot)] = l.words.vector3();
}

void startScaleTime(Line& l) {
    l.st.scaleTimes[0] = l.words.number(1);
}

// The last scale line sets the size over the life, one curve per axis.
void endScaleTime(Line& l) {
    ReadingState& st = l.st;
    st.scaleTimes[2] = l.words.number(1);
    spreadTimes(st.scaleTimes[0], st.scaleTimes[1], st.scaleTimes[2]);
    auto& size = l.ps.sizeOverLifetime;
    size.enabled = true;
    size.separateAxes = true;
    size.multiplier = 1;
    // Takes one axis out of the three scale vectors: for x, key k pairs scaleTimes[k] with the x
    // of scaleValues[k]. The times are shared by all three curves.
    auto curve = [&](float P::Vec3::*axis) {
        P::Curve c;
        for (std::size_t k = 0; k < 3; ++k)
            c.keys.push_back({st.scaleTimes[k], st.scaleValues[k].*axis});
        return c;
    };
    size.x = curve(&P::Vec3::x);
    size.y = curve(&P::Vec3::y);
    size.z = curve(&P::Vec3::z);
}

void angle(Line& l) {
    // Reaches the emitter only through angleRandRange, which must follow; there a range of 0 makes
    // both ends equal this angle.
    l.st.baseAngles = l.words.vector3();
}

// The start rotation between the base angles less and plus half the ranges; a full turn or more
// spans almost the whole circle around 180 degrees.
void angleRandRange(Line& l) {
    ReadingState& st = l.st;
    st.angleRanges = l.words.vector3();
    for (auto axis : {&P::Vec3::x, &P::Vec3::y, &P::Vec3::z}) {
        // A range of 360 or more becomes 359.9 around 180, so 0.05 to 359.95. The changed base
        // stays in the reading state, and a later emitter without an angle line starts from it.
        if (st.angleRanges.*axis >= 360) {
            st.angleRanges.*axis = 359.9f;
            st.baseAngles.*axis = 180;
        }
    }
    // Base 30 with range 90 gives -15 to 75 degrees.
    P::Vec3 lowD = st.baseAngles - st.angleRanges / 2;
    P::Vec3 highD = st.baseAngles + st.angleRanges / 2;
    // Each end is converted as one whole rotation, because the three angles combine; a bound on
    // one axis can therefore depend on the angles of the others. The results are in radians.
    BrisalMath::Vector3 low = l.root.calcEulerRotateXYZ({lowD.x, lowD.y, lowD.z});
    BrisalMath::Vector3 high = l.root.calcEulerRotateXYZ({highD.x, highD.y, highD.z});
    auto& main = l.ps.main;
    main.startRotation3D = true;
    main.startRotationX = P::MinMax::between(low.x, high.x);
    main.startRotationY = P::MinMax::between(low.y, high.y);
    main.startRotationZ = P::MinMax::between(low.z, high.z);
}

// The table matches this exact spelling, so changing the word there would leave lines written with
// it ignored. Values are turned from degrees to radians, 180 becoming about 3.14159, without the
// axis flips that the start rotation gets.
void angluarVelocity(Line& l) {
    constexpr float DEG_TO_RAD = 3.1415927f / 180.0f;
    auto& rot = l.ps.rotationOverLifetime;
    rot.separateAxes = true;
    rot.x = P::MinMax::constant(l.words.number(1) * DEG_TO_RAD);
    rot.y = P::MinMax::constant(l.words.number(2) * DEG_TO_RAD);
    rot.z = P::MinMax::constant(l.words.number(3) * DEG_TO_RAD);
    rot.enabled = true;
}

void texPatternH(Line& l) {
    l.ps.textureSheetAnimation.numTilesX = l.words.integer(1);
    l.ps.textureSheetAnimation.enabled = true;
}

void texPatternV(Line& l) {
    l.ps.textureSheetAnimation.numTilesY = l.words.integer(1);
    l.ps.textureSheetAnimation.enabled = true;
}

void texPatternStart(Line& l) {
    // Kept for texPatternEnd, which sets the emitter's start frame from both ends.
    l.st.startFrame = tileFraction(l.words.integer(1), l.ps.textureSheetAnimation);
}

void texPatternEnd(Line& l) {
    auto& sheet = l.ps.textureSheetAnimation;
    float e = tileFraction(l.words.integer(1), sheet);
    // On a 4 by 2 sheet, start 0 and end 4 give a random start between 0 and 0.5; equal ends give
    // one fixed tile.
    sheet.startFrame =
        l.st.startFrame == e ? P::MinMax::constant(l.st.startFrame) : P::MinMax::between(l.st.startFrame, e);
}

void texPatternCycle(Line& l) {
    // The value on the line is not read: a constant 0 over time means particles stay on the tile
    // they started with.
    l.ps.textureSheetAnimation.frameOverTime = P::MinMax::constant(0);
}

void texture(Line& l) {
    // A line without a file name, like one whose file is not found, keeps the material's present
    // texture.
    if (!l.words.has(1)) return;
    std::optional<std::string> file = ParticleRoot::resolveTexturePath(l.root.path, l.words.at(1));
    if (!file) {
        Morva::Platform::Log::info("particle texture " + std::string(l.words.at(1)) + " of " + l.root.path +
                                   " is not found");
        return;
    }
    std::shared_ptr<Texture> tex = Texture::load(*file);
    if (l.ps.renderer.material) l.ps.renderer.material->texture = tex->obj();
}

void positionOffset(Line& l) {
    l.ps.object()->setLocalPosition(l.words.vector3());
}

// One table row. Rows sharing a handler differ by slot, which indexes the key arrays and must stay
// within them. The array size must equal the number of rows: a spare row would have an empty word
// and a null handler, and an empty line would match it.
struct Keyword {
    std::string_view word;
    void (*apply)(Line&);
    int slot = 0;
};

// Every keyword a definition line may start with, in the order of their numbers.
constexpr std::array<Keyword, 42> KEYWORDS = {{
    {"emitterType", emitterType},
    {"emitterAmount", emitterAmount},
    {"emitterSize", emitterSize},
    {"gravity", gravity},
    {"billboard", billboard},
    {"particleLifeTime", particleLifeTime},
    {"particleLifeRandom", particleLifeRandom},
    {"baseSpeed", baseSpeed},
    {"linearVelocity", linearVelocity},
    {"linearVelocityRandom", linearVelocityRandom},
    {"randomColorCount", randomColorCount},
    {"randomColor0", randomColor, 0},
    {"randomColor1", randomColor, 1},
    {"randomColor2", randomColor, 2},
    {"randomColor3", randomColor, 3},
    {"minSize", minSize},
    {"maxSize", maxSize},
    {"startAlpha", alphaValue, 0},
    {"middleAlpha", alphaValue, 1},
    {"endAlpha", alphaValue, 2},
    {"startAlphaTime", startAlphaTime},
    {"endAlphaTime", endAlphaTime},
    {"startBrightness", brightness, 0},
    {"middleBrightness", brightness, 1},
    {"endBrightness", brightness, 2},
    {"startBrightnessTime", startBrightnessTime},
    {"endBrightnessTime", endBrightnessTime},
    {"startScale", scaleValue, 0},
    {"middleScale", scaleValue, 1},
    {"endScale", scaleValue, 2},
    {"startScaleTime", startScaleTime},
    {"endScaleTime", endScaleTime},
    {"angle", angle},
    {"angleRandRange", angleRandRange},
    {"angluarVelocity", angluarVelocity},
    {"texPatternH", texPatternH},
    {"texPatternV", texPatternV},
    {"texPatternStart", texPatternStart},
    {"texPatternEnd", texPatternEnd},
    {"texPatternCycle", texPatternCycle},
    {"texture", texture},
    {"positionOffset", positionOffset},
}};

// A "name" line's emitter: a new child of `parent` with the particle system, its renderer and a
// premultiplied-alpha particle material. None when the line names nothing or no object is made.
P::ParticleSystem* makeEmitter(const Words& words, P::SceneObject& parent) {
    if (!words.has(1)) return nullptr;
    P::SceneObject* obj = HostUtil::createObject(HostUtil::ParentType::ROOT, std::string(words.at(1)));
    if (!obj) return nullptr;
    // Emitters hang directly under the parent, where ParticleHandler looks for them and where
    // positionOffset is measured from.
    obj->setParent(&parent);
    P::ParticleSystem* ps = obj->addComponent<P::ParticleSystem>();
    obj->addComponent<P::ParticleRenderer>();
    ps->main.prewarm = true;
    // Without a baseSpeed line, particles start at rest and move only by velocity and gravity.
    ps->main.startSpeed = P::MinMax::constant(0);
    // Each emitter gets its own material, so a texture line changes that emitter alone.
    auto material = std::make_shared<P::Material>(std::string(P::Material::SHADER_PARTICLE));
    material->name = "Custom/Premultiplied";
    material->blend = P::BlendMode::Alpha;
    // Particles do not write depth, so a near transparent one does not cut out those drawn behind
    // it later.
    material->depthWrite = false;
    // Both faces are drawn, since a quad in mesh mode can turn its back to the camera.
    material->cull = P::CullMode::None;
    ps->renderer.material = std::move(material);
    return ps;
}

} // namespace

// ---- ParticleRoot ----

ParticleRoot::ParticleRoot(const std::string& p) : path(FileUtil::pathConvertToHostResource(p, false)) {}

// Makes a new definition on each call and does not touch the file; a missing file shows only when
// apply reads it.
std::shared_ptr<ParticleRoot> ParticleRoot::load(const std::string& p) {
    return std::make_shared<ParticleRoot>(p);
}

int ParticleRoot::keywordNumber(std::string_view word) {
    // Built on the first call. The keys are views of string literals and stay valid for the whole
    // run. Matching is exact, including case, and an unknown word gives -1.
    static const std::unordered_map<std::string_view, int> table = [] {
        std::unordered_map<std::string_view, int> t;
        for (std::size_t i = 0; i < KEYWORDS.size(); ++i)
            t.emplace(KEYWORDS[i].word, static_cast<int>(i));
        return t;
    }();
    auto it = table.find(word);
    return it == table.end() ? -1 : it->second;
}

BrisalMath::Vector3 ParticleRoot::calcEulerRotateXYZ(BrisalMath::Vector3 degrees) const {
    // The x and z axes are negated to turn the file's angles into the host's handedness, while y
    // keeps its direction.
    P::Quat rx = P::Quat::angleAxis(degrees.x, {-1, 0, 0});
    P::Quat ry = P::Quat::angleAxis(degrees.y, {0, 1, 0});
    P::Quat rz = P::Quat::angleAxis(degrees.z, {0, 0, -1});
    // The product applies x first, then y, then z; changing the order changes the result as soon
    // as two angles are not 0.
    P::Vec3 e = (rz * ry * rx).eulerAngles();
    // Degrees become radians: 90 gives 90 / 180 × π, about 1.571.
    return {e.x / 180.0f * fPI, e.y / 180.0f * fPI, e.z / 180.0f * fPI};
}

std::optional<std::string> ParticleRoot::resolveTexturePath(std::string_view definitionPath,
                                                            std::string_view word) {
    FileUtil files;
    std::string folder = files.getDirName(definitionPath) + "/textures/";
    // The word is the file's own text: it may only name a file inside the textures folder.
    std::string resolved = FileUtil::toLower(FileUtil::removeRelativePathElement(folder + std::string(word)));
    std::string expected = FileUtil::toLower(FileUtil::removeRelativePathElement(folder));
    // The closing slash keeps a sibling such as "textures2/" from passing the prefix test below.
    if (!expected.ends_with('/')) expected.push_back('/');
    if (word.empty()) return std::nullopt;
    // The test works on the path after its relative parts are resolved, so "../x.png" no longer
    // starts with the textures folder and is refused. Equal sizes mean that the word names the
    // folder itself.
    if (word.find(':') != std::string_view::npos || !resolved.starts_with(expected) ||
        resolved.size() == expected.size()) {
        Morva::Platform::Log::error("particle texture \"" + std::string(word) + "\" of " +
                                    std::string(definitionPath) + " leaves its textures folder; ignored");
        return std::nullopt;
    }
    if (files.exists(resolved)) return resolved;
    // Resources are named without their extension, so "rain" finds "rain.png".
    std::string stem = FileUtil::toLower(FileUtil::GetPathWithoutExtension(files.getFileName(resolved)));
    // The search stays in the folder the word leads to, so "smoke/a" looks in "textures/smoke". An
    // extension in the word is dropped for this comparison: "rain.tga" can also find "rain.png".
    std::string inFolder = resolved.substr(0, resolved.rfind('/'));
    for (const std::string& file :
         files.getFiles(inFolder, "*", Morva::Common::SearchOption::TopDirectoryOnly))
        if (files.getFileNameWithoutExtension(file) == stem) return file;
    return std::nullopt;
}

void ParticleRoot::apply(P::SceneObject& parent) {
    std::string text;
    try {
        // Only a missing file is handled here, leaving the parent without emitters; other
        // exceptions pass on to the caller.
        text = FileUtil().getStreamReader(path);
    } catch (const Morva::Common::FileNotFound&) {
        Morva::Platform::Log::info("particle definition " + path + " is not found");
        return;
    }
    applyText(text, parent);
}

void ParticleRoot::applyText(std::string_view text, P::SceneObject& parent) {
    // One state serves the whole text, so values carry over from emitter to emitter until a line
    // replaces them.
    ReadingState st;
    P::ParticleSystem* ps = nullptr;
    forEachLine(text, [&](std::string_view line) {
        Words words = splitWords(line);
        std::string_view first = words.at(0);
        // Belongs to the definition, not to an emitter, so it counts even before the first "name"
        // line.
        if (first == "useDirection") {
            useDirection = true;
            return;
        }
        if (first == "name") {
            // When no emitter can be made, the previous one stays current and receives the lines
            // that follow.
            if (P::ParticleSystem* emitter = makeEmitter(words, parent)) ps = emitter;
            return;
        }
        // Keyword lines configure the emitter of the last "name" line; other lines mean nothing.
        const int keyword = keywordNumber(first);
        // This also drops keyword lines that come before the first "name" line.
        if (!ps || keyword < 0) return;
        const Keyword& row = KEYWORDS[static_cast<std::size_t>(keyword)];
        Line l{*this, *ps, st, words, row.slot};
        row.apply(l);
    });
}

// ---- ParticleHandler ----

void ParticleHandler::update(float) {
    // Acts only when the wish to be seen and the playing state differ. After a draw, visible is
    // true and stopped emitters start; in an update with no draw since the last one, it is false
    // and they stop.
    std::vector<P::ParticleSystem*> emitters;
    P::SceneObject* self = object();
    if (!self) return;
    if (auto* own = self->getComponent<P::ParticleSystem>()) emitters.push_back(own);
    for (P::SceneObject* child : HostUtil::getChildren(self, false))
        if (auto* ps = child->getComponent<P::ParticleSystem>()) emitters.push_back(ps);
    if (emitters.empty()) return;
    // The first emitter stands for all, as they are started and stopped together. Without this
    // test a visible effect would restart at each update.
    if (visible != emitters.front()->isPlaying()) {
        for (P::ParticleSystem* ps : emitters) {
            if (visible) {
                // Particles left from an earlier run are removed before the new start.
                ps->clear();
                ps->play();
            } else {
                ps->stop();
                // Stopping ends only the emission; clearing makes the remaining particles vanish
                // at once.
                ps->clear();
            }
        }
    }
    // Lowered after each comparison, so the effect stays on only while draw keeps raising it.
    visible = false;
}

// ---- ParticleInstance ----

ParticleInstance::ParticleInstance(std::shared_ptr<ParticleRoot> definition)
    : basedef(std::move(definition)) {
    instance = HostUtil::createObject(HostUtil::ParentType::OBJECT, basedef ? basedef->path : std::string());
    if (!instance) return;
    // The scene may destroy the object first; the token tells whether the raw pointers to it and
    // its handler may still be used.
    mAlive = instance->lifeToken();
    handler = instance->addComponent<ParticleHandler>();
    if (basedef) basedef->apply(*instance);
}

ParticleInstance::~ParticleInstance() {
    Release();
}

void ParticleInstance::update(float, const BrisalMath::Matrix4& m) {
    // The token is checked before the object is touched, because the pointer itself does not
    // become null when the scene destroys it.
    if (mAlive.expired() || !instance) return;
    HostUtil::calcTransformFromMatrix(*instance, m);
    P::Vec3 p = instance->localPosition();
    // The height is mirrored after the matrix is applied: (1, 2, 3) becomes (1, -2, 3). Rotation
    // and scale stay as calcTransformFromMatrix set them.
    instance->setLocalPosition({p.x, -p.y, p.z});
}

void ParticleInstance::draw(Render*) {
    // Draws nothing itself; it only asks the handler's next update to keep the emitters playing.
    if (handler && !mAlive.expired()) handler->visible = true;
}

void ParticleInstance::Release() {
    if (!instance) return;
    // While a map scene is being imported, the object is left in the scene and only the pointers
    // are dropped.
    if (!Morva::Common::HostUtil::IsImportMapScene() && !mAlive.expired()) instance->destroy();
    // A null pointer marks the instance as released, so the destructor's call after an explicit
    // Release does nothing.
    instance = nullptr;
    handler = nullptr;
}

} // namespace BrisalGfx
