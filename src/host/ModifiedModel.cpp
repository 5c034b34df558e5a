/*
 * Parses a definition text into motions and per-material settings, then applies those to the draw
 * states of placed copies and, for shader and depth write, of the static batch. The model has to
 * be stored before the text is read, because material names become table indices through it.
 * Copies share one data object but keep their own offsets and animation clocks, so two copies of a
 * model animate independently. Each update advances these and then writes them out as texture
 * matrices.
 */
#include "host/ModifiedModel.h"

#include "data/FileUtil.h"
#include "data/PathText.h"
#include "host/FrameStep.h"
#include "host/adapter/Shader.h"
#include "platform/Log.h"
#include "platform/Material.h"
#include "platform/MeshRenderer.h"

#include <charconv>
#include <cmath>
#include <exception>

namespace Morva::Engine {

namespace {

constexpr float PI = 3.1415927f;
constexpr std::string_view MATERIAL_PREFIX = "Material::";

// The words of a line split on single spaces, without empty words.
std::vector<std::string_view> wordsOf(std::string_view line) {
    // The words are views into the line, valid only as long as its text. Only the space separates,
    // so a tab stays inside its word.
    std::vector<std::string_view> words;
    std::size_t at = 0;
    while (at < line.size()) {
        const std::size_t end = line.find(' ', at);
        const std::size_t stop = end == std::string_view::npos ? line.size() : end;
        if (stop > at) words.push_back(line.substr(at, stop - at));
        at = stop + 1;
    }
    return words;
}

bool parseInt(std::string_view s, int& out) {
    // from_chars takes a minus sign but no plus sign, so a leading plus is removed first.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    // The whole word has to be consumed: "12x" puts 12 into out and still returns false, so
    // callers use out only after true.
    return ec == std::errc() && end == s.data() + s.size();
}

// A finite float with a dot as decimal point.
bool parseFloat(std::string_view s, float& out) {
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    // from_chars also accepts "inf" and "nan"; the last test turns them away.
    return ec == std::errc() && end == s.data() + s.size() && std::isfinite(out);
}

bool parseBool(std::string_view s, bool& out) {
    const std::string lower = Common::FileUtil::toLower(s);
    if (lower == "true") return (out = true), true;
    if (lower == "false") return (out = false), true;
    return false;
}

// Guards the fixed-size tables: 0 to 31 pass, while -1 and 32 do not.
bool validMaterial(int key) {
    return key >= 0 && key < ModifiedModelData::MAX_MATERIAL;
}

} // namespace

// ---- The definition and the data ----

void ModifiedModelData::init(std::shared_ptr<BrisalGfx::ModelData> data, const std::string& path) {
    model = std::move(data);
    fullPath = path;
    const std::string def = Common::PathText::changeExtension(path, "def");
    Common::FileUtil files;
    if (!files.exists(def)) return;
    try {
        readDefinition(files.getStreamReader(def), def);
    } catch (const std::exception& e) {
        // A failed read costs only the definition: the model is already stored and remains usable,
        // with whatever settings were read before the failure.
        Platform::Log::warning("model definition " + def + " cannot be read: " + e.what());
    }
}

void ModifiedModelData::readDefinition(std::string_view text, const std::string& source) {
    DEFREADMODE mode = DEFREADMODE::kNONE;
    int key = -1;
    std::string name;
    int lineNumber = 0;
    int firstMalformed = 0;
    std::size_t at = 0;
    // A last line without a newline ends at text.size(), which moves at one past it and ends the
    // loop. This also covers the branches that continue before reaching the break at the bottom.
    while (at <= text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        ++lineNumber;
        // With CRLF line ends the last word would otherwise keep the '\r', and "loop" or a number
        // would no longer match.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const std::vector<std::string_view> words = wordsOf(line);
        if (words.empty()) continue;
        const std::string_view first = words[0];
        // Section words are tested in every mode, so a motion called "anim" or "preview" opens a
        // section instead of being stored. A lone "mtl" goes on to the current section, where it
        // is too short to have an effect.
        if (first == "anim") {
            mode = DEFREADMODE::kANIM;
            continue;
        }
        if (first == "mtl" && words.size() >= 2) {
            std::string_view n = words[1];
            if (n.substr(0, MATERIAL_PREFIX.size()) == MATERIAL_PREFIX)
                n.remove_prefix(MATERIAL_PREFIX.size());
            // Name and index are both kept for the lines that follow: blend is set by name, the
            // other settings by index.
            name = std::string(n);
            key = model ? model->getMaterialIndex(name, 0) : 0;
            mode = DEFREADMODE::kMTL;
            continue;
        }
        if (first == "preview") {
            mode = DEFREADMODE::kPREVIEW;
            continue;
        }
        bool malformed = false;
        switch (mode) {
        // "walk 10 40 loop" gives frames 10 to 40, looping; "pose 5" gives 5 to 5, not looping.
        // The loop word counts only in fourth place: in "walk 10 loop" it is read as the end frame
        // and makes the line malformed.
        case DEFREADMODE::kANIM: {
            if (words.size() < 2) break;
            MotionInfo motion;
            motion.name = std::string(words[0]);
            if (!parseInt(words[1], motion.start)) {
                malformed = true;
                break;
            }
            motion.end = motion.start;
            if (words.size() >= 3 && !parseInt(words[2], motion.end)) {
                malformed = true;
                break;
            }
            motion.loop = words.size() >= 4 && words[3] == "loop";
            motions.push_back(std::move(motion));
            break;
        }
        case DEFREADMODE::kMTL:
            readMaterialLine(words, key, name, malformed);
            break;
        case DEFREADMODE::kPREVIEW:
            readPreviewLine(words, malformed);
            break;
        case DEFREADMODE::kNONE:
            break;
        }
        // Line numbers start at 1, so 0 can mean that no malformed line was found. Keeping just
        // the first limits the log to one warning per text.
        if (malformed && firstMalformed == 0) firstMalformed = lineNumber;
        if (end == text.size()) break;
    }
    if (firstMalformed != 0)
        Platform::Log::warning("model definition " + source + ": line " + std::to_string(firstMalformed) +
                               " has a malformed value and is skipped (so is any other such line)");
}

// Shader and depth write go in with emplace, which keeps an earlier entry, whereas speeds and
// texture animation are assigned, so there the last line for a material wins.
void ModifiedModelData::readMaterialLine(const std::vector<std::string_view>& words, int key,
                                         const std::string& name, bool& malformed) {
    if (words.size() < 2) return;
    const std::string_view k = words[0];
    if (k == "blend") {
        // Blend is written straight into the shared model data instead of a table here, hence the
        // need for a model. A blend word other than these two changes nothing and is not reported.
        if (!model) return;
        if (words[1] == "add")
            model->setBlendType(name, 2);
        else if (words[1] == "modulate")
            model->setBlendType(name, 4);
    } else if (k == "shader") {
        shader.emplace(key, std::string(words[1]));
    } else if (k == "depthwrite") {
        bool on = false;
        if (!parseBool(words[1], on)) {
            malformed = true;
            return;
        }
        depthWrite.emplace(key, on);
    } else if (k == "uscrollspeed" || k == "vscrollspeed") {
        float speed = 0;
        if (!parseFloat(words[1], speed)) {
            malformed = true;
            return;
        }
        // Checked after parsing, so a bad number is reported even for a material beyond the
        // tables.
        if (!validMaterial(key)) return;
        (k == "uscrollspeed" ? uspeed : vspeed)[static_cast<std::size_t>(key)] = speed;
    } else if (k == "texstopanim" && words.size() >= 5) {
        // All four values are parsed before one is stored, so a malformed line leaves the
        // material's earlier animation intact. The order is columns, rows, frame count, time per
        // frame.
        int u = 0, v = 0, frames = 0;
        float interval = 0;
        if (!parseInt(words[1], u) || !parseInt(words[2], v) || !parseInt(words[3], frames) ||
            !parseFloat(words[4], interval)) {
            malformed = true;
            return;
        }
        if (!validMaterial(key)) return;
        const auto i = static_cast<std::size_t>(key);
        // A grid or interval that shows nothing switches the animation off, as does no frame.
        const bool off = u < 1 || v < 1 || !(interval > 0) || frames <= 0;
        stopanimU[i] = u;
        stopanimV[i] = v;
        // Zero frames is what update tests: the material then scrolls by its speeds instead.
        stopanimFrames[i] = off ? 0 : frames;
        stopanimInterval[i] = interval;
    }
}

void ModifiedModelData::readPreviewLine(const std::vector<std::string_view>& words, bool& malformed) {
    if (words.size() < 4 || (words[0] != "angle" && words[0] != "offset")) return;
    float a = 0, b = 0, c = 0;
    if (!parseFloat(words[1], a) || !parseFloat(words[2], b) || !parseFloat(words[3], c)) {
        malformed = true;
        return;
    }
    using BrisalMath::Matrix4;
    if (words[0] == "angle") {
        const float r = PI / 180;
        // Each line multiplies onto the matrix built so far, so the order of angle and offset
        // lines matters. Angles are in degrees: 90 becomes about 1.5708 radians.
        previewMatrix =
            previewMatrix * Matrix4::rotateX(a * r) * Matrix4::rotateY(b * r) * Matrix4::rotateZ(c * r);
    } else {
        previewMatrix = previewMatrix * Matrix4::translate(a, b, c);
    }
}

// Dropping the pointer lets a later createBacher build a new batch.
void ModifiedModelData::Release() {
    if (batcher) {
        batcher->Release();
        batcher.reset();
    }
}

void ModifiedModelData::createBacher() {
    if (batcher || !model) return;
    auto made = std::make_unique<BrisalGfx::StaticModelBatcher>(model, 0);
    // Leaving here keeps batcher null, so a later call tries again.
    if (!made->isAvailable()) return;
    // Stops at the first missing draw state, and after 100 at the latest.
    for (int d = 0; d < 100; ++d) {
        std::unique_ptr<BrisalGfx::DrawInfo> di = made->getDrawInfo(d);
        if (!di) break;
        const int m = model->getMeshClusterMaterialIndex(d);
        auto s = shader.find(m);
        di->setShader(
            BrisalGfx::Shader::load(s != shader.end() ? s->second : ModifiedModelInstance::DEFAULT_SHADER));
        // Materials without a setting keep the depth write the batch gave them.
        if (auto w = depthWrite.find(m); w != depthWrite.end()) di->setDepthWrite(w->second);
    }
    // Stored last, so batcher never points to a batch whose draw states are still being set up.
    batcher = std::move(made);
}

void ModifiedModelData::setBacherMaxCount(int count) {
    // Has no effect before createBacher has succeeded.
    if (batcher) batcher->setMaxInstanceCount(count);
}

// ---- The placed copy ----

template <class F> void ModifiedModelInstance::forEachDrawState(F&& f) {
    // The callback gets the draw state, its number d and its material index. The number is passed
    // because the mesh renderer is looked up by it, whereas settings are looked up by material.
    if (!inst) return;
    for (int d = 0;; ++d) {
        BrisalGfx::DrawInfo* di = inst->getDrawInfo(d);
        if (!di) break;
        f(*di, d, inst->getMeshMaterialIndex(d));
        // A model without meshes still has draw state 0; nothing follows it.
        if (d == 0 && !inst->meshRendererAt(0)) break;
    }
}

// The data must not be null, as its model is read at once. That read goes through modifiedModel,
// which is declared before inst and so is already set, while the parameter has been moved from.
ModifiedModelInstance::ModifiedModelInstance(std::shared_ptr<ModifiedModelData> data)
    : modifiedModel(std::move(data)), inst(std::make_unique<BrisalGfx::ModelInstance>(modifiedModel->model)) {
    // The host's materials carry the shader by name; the copy's renderers each have their own.
    if (Platform::SceneObject* o = inst->object()) {
        // The default goes to every material of every renderer first, hidden objects included; the
        // draw state loop below then overrides the first material of the renderers it reaches.
        auto give = [](Platform::SceneObject* s) {
            if (auto* r = s->getComponent<Platform::MeshRenderer>())
                for (size_t i = 0; i < r->materialCount(); ++i)
                    if (Platform::Material* m = r->material(i)) m->shader = DEFAULT_SHADER;
        };
        give(o);
        for (Platform::SceneObject* d : o->descendants(true))
            give(d);
    }
    forEachDrawState([&](BrisalGfx::DrawInfo& di, int d, int m) {
        std::string name = DEFAULT_SHADER;
        if (auto s = modifiedModel->shader.find(m); s != modifiedModel->shader.end()) name = s->second;
        di.setShader(BrisalGfx::Shader::load(name));
        Platform::MeshRenderer* r = inst->meshRendererAt(d);
        Platform::Material* own = r ? r->material(0) : nullptr;
        // The renderer's material gets the same shader name and depth write as the draw state, so
        // the two agree.
        if (own) own->shader = name;
        if (auto w = modifiedModel->depthWrite.find(m); w != modifiedModel->depthWrite.end()) {
            di.setDepthWrite(w->second);
            if (own) own->depthWrite = w->second;
        }
    });
    // Motions are added before one is played by name. The first in the definition's order is the
    // one that starts.
    for (const auto& motion : modifiedModel->motions)
        inst->addMotion(motion.name, *modifiedModel->model, static_cast<float>(motion.start),
                        static_cast<float>(motion.end), motion.loop);
    if (!modifiedModel->motions.empty()) inst->playMotion(modifiedModel->motions.front().name, 0);
}

void ModifiedModelInstance::Release() {
    if (inst) inst->Release();
}

void ModifiedModelInstance::update() {
    update(FrameStep::elapsed());
}

void ModifiedModelInstance::update(float e) {
    const ModifiedModelData& data = *modifiedModel;
    for (std::size_t i = 0; i < static_cast<std::size_t>(MAX_MATERIAL); ++i) {
        const int frames = data.stopanimFrames[i];
        const int u = data.stopanimU[i], v = data.stopanimV[i];
        const float interval = data.stopanimInterval[i];
        // The tables are public and can be filled without the parser, so grid and interval are
        // tested again before they serve as divisors.
        if (frames != 0 && u >= 1 && v >= 1 && interval > 0) {
            stopanimTime[i] += e;
            // In double precision and modulo the frame count, so that a long run cannot overflow.
            const double k = std::floor(static_cast<double>(stopanimTime[i]) / interval);
            const int f = std::isfinite(k) ? static_cast<int>(std::fmod(k, static_cast<double>(frames))) : 0;
            // Cells run left to right, then down. With a grid of 4 by 2, 8 frames and interval
            // 0.5, a time of 3.1 gives k = 6, so column 2, row 1 and offsets 0.5 and 0.5. Row 0
            // gives a v offset of 1. With more frames than cells the rows wrap: frame 9 shows the
            // cell of frame 1.
            const int column = f % u;
            const int row = (f / u) % v;
            uscroll[i] = static_cast<float>(column) / static_cast<float>(u);
            vscroll[i] = 1 - static_cast<float>(row) / static_cast<float>(v);
        } else {
            // Scrolling adds up over time: speed 0.2 over an elapsed 0.5 moves the offset by 0.1.
            // At speed zero an offset set from outside stays.
            if (data.uspeed[i] != 0) uscroll[i] += data.uspeed[i] * e;
            if (data.vspeed[i] != 0) vscroll[i] += data.vspeed[i] * e;
        }
    }
    applyOffsets(true);
}

void ModifiedModelInstance::reapplyMtlScrollState() {
    applyOffsets(false);
}

void ModifiedModelInstance::applyOffsets(bool withFog) {
    forEachDrawState([&](BrisalGfx::DrawInfo& di, int, int m) {
        // Comes before the index test, so draw states whose material lies past the tables still
        // get the fog.
        if (withFog && sFogParam) sFogParam(di);
        // Material indices past the tables have no offsets.
        if (!validMaterial(m)) return;
        const auto i = static_cast<std::size_t>(m);
        // Offsets belong to the material, so draw states sharing one move together.
        di.setVPMatrix("texcoord0", BrisalMath::Matrix4::translate(uscroll[i], vscroll[i], 0));
    });
}

// Overrides the definition's shaders on this copy only. The shared table is untouched, so a copy
// made later from the same data starts with those again, and depth writes stay as they are.
void ModifiedModelInstance::resetShader(const std::string& name) {
    forEachDrawState([&](BrisalGfx::DrawInfo& di, int d, int) {
        di.setShader(BrisalGfx::Shader::load(name));
        if (Platform::MeshRenderer* r = inst->meshRendererAt(d))
            if (Platform::Material* own = r->material(0)) own->shader = name;
    });
}

} // namespace Morva::Engine
