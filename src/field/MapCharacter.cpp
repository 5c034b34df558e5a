// Map characters: the graphic side (kinds of graphic, motions, the 2D sheet's animation, placing
// and drawing the graphic, colour). Movement is in MapCharacterMove.cpp.
#include "field/MapCharacter.h"

#include "data/FileUtil.h"
#include "data/resource/MapObject.h"
#include "data/resource/Monster.h"
#include "field/MapBillboard.h"
#include "field/MapData.h"
#include "host/Graphics.h"
#include "host/ModifiedModel.h"
#include "host/adapter/ParticleRoot.h"
#include "host/adapter/Render.h"
#include "host/adapter/Shader.h"
#include "host/adapter/Texture.h"
#include "platform/MeshRenderer.h"

#include <cmath>
#include <limits>

namespace Morva::Engine {

using BrisalGfx::BLENDTYPE;
using BrisalMath::Matrix4;
using BrisalMath::Vector3;
using Common::Resource::Character;
using Common::Resource::Character2DAnimSet;

namespace {

// Draw states a model is walked through at most.
constexpr int MAX_DRAW_STATES = 100;

const Character* sheetOf(const Common::Resource::ResourceItem* item) {
    return dynamic_cast<const Character*>(item);
}

// Calls f on each draw state of the model instance, at most `limit`.
template <class F> void eachDrawState(ModifiedModelInstance& m, int limit, F&& f) {
    if (!m.inst) return;
    for (int d = 0; d < limit; ++d) {
        BrisalGfx::DrawInfo* di = m.inst->getDrawInfo(d);
        if (!di) break;
        f(*di);
        // With no mesh renderer at 0 the walk ends after the first state, without relying on a
        // null one to stop it.
        if (d == 0 && !m.inst->meshRendererAt(0)) break;
    }
}

} // namespace

MapCharacter::~MapCharacter() {
    Reset(false);
}

// Each kind of graphic has its own way out: models and particles go back through Graphics, the
// billboard and the box release themselves. The null tests let it run again on an emptied
// character, as happens when the destructor follows an explicit Reset.
void MapCharacter::Reset(bool forChangeGraphic) {
    if (mdl) Graphics::UnloadModel(mdl);
    mdl.reset();
    if (bil) bil->finalize();
    bil.reset();
    if (ptcl) Graphics::UnloadParticle(ptcl);
    ptcl.reset();
    mBaseShader.reset();
    mSolidColorShader.reset();
    for (auto& motion : m_motions)
        Graphics::UnloadModel(motion);
    m_motions = {};
    if (mTentativeBox) mTentativeBox->Release();
    mTentativeBox.reset();
    if (!forChangeGraphic) isDestroyed = true;
}

// A sheet names its own type and a map object counts as a model; the rest, null included, counts
// as a billboard. For a resource that is neither sheet nor monster ChangeGraphic then creates no
// billboard.
MapCharacter::DisplayType MapCharacter::getDisplayType() const {
    if (!character) return DisplayType::BILLBOARD;
    if (const Character* c = sheetOf(character)) return c->getDisplayType();
    if (dynamic_cast<const Common::Resource::MapObject*>(character)) return DisplayType::MODEL;
    return DisplayType::BILLBOARD;
}

// The order counts. The old graphic is freed first, so it is gone even if the new one fails to
// load; character is set before getDisplayType reads it; and y is settled before a particle effect
// is started there.
void MapCharacter::ChangeGraphic(Common::Resource::ResourceItem* image, const MapData* map) {
    Reset(true);
    character = image;
    if (!image) return;
    if (map) y = getAdjustedYPosition(map);
    Common::FileUtil files;
    switch (getDisplayType()) {
    case DisplayType::BILLBOARD:
        if (const Character* sheet = sheetOf(image)) {
            // The sheet is itself the default set. Recording it here lets playMotion see that a
            // name without a set of its own needs no reload.
            now2dMotion = sheet;
            bil = std::make_unique<MapBillboard>(sheet->path, sheet->animationFrame, sheet->getDivY(), 1.0f);
            bil->blend = BLENDTYPE::kALPHA;
            billboardAnimRemain = sheet->animationSpeed;
        } else if (dynamic_cast<Common::Resource::Monster*>(image)) {
            // A monster picture is a single cell at 96 pixels per unit; with no second frame to
            // show, its countdown starts at the largest int.
            bil = std::make_unique<MapBillboard>(image->path, 1, 1, 0.5f);
            bil->blend = BLENDTYPE::kPREMULTIPLIED;
            billboardAnimRemain = std::numeric_limits<int>::max();
        }
        break;
    case DisplayType::PARTICLE:
        // A definition the game does not have shows the placeholder box.
        if (files.exists(Common::FileUtil::GetFullPath(image->path)))
            ptcl = Graphics::LoadParticle(image->path);
        if (ptcl) {
            ptcl->start(Matrix4::translate(x, y, z));
            auto particle = BrisalGfx::Shader::load("particle");
            for (BrisalGfx::DrawInfo* di : ptcl->getDrawInfo())
                di->setShader(particle);
        } else {
            genTantative();
        }
        break;
    case DisplayType::MODEL: {
        // A file the game does not have shows the placeholder box.
        if (files.exists(Common::FileUtil::GetFullPath(image->path))) mdl = Graphics::LoadModel(image->path);
        if (!mdl || !mdl->inst) {
            mdl.reset();
            genTantative();
            break;
        }
        eachDrawState(*mdl, MAX_DRAW_STATES, [](BrisalGfx::DrawInfo& di) {
            if (const auto& t = di.getTexture(0)) t->setMagFilter(BrisalGfx::TEXTUREFILTER::kNEAREST);
        });
        const std::string name = files.getFileNameWithoutExtension(image->path);
        const std::string folder = files.getDirName(Common::FileUtil::GetFullPath(image->path));
        // For house.fbx this looks for texture/house_ambient.png beside the model. Only draw state
        // 0 gets the second texture and the shader that goes with it, and setting mBaseShader here
        // keeps the default at the end from taking its place.
        if (files.exists(folder + "/texture/" + name + "_ambient.png")) {
            if (BrisalGfx::DrawInfo* di = mdl->inst->getDrawInfo(0)) {
                di->setTexture(1, BrisalGfx::Texture::loadFromResourceServer(name + "_ambient.png"));
                mBaseShader = BrisalGfx::Shader::load("map_with_amb");
                di->setShader(mBaseShader);
            }
        }
        // names gets an entry for each file in the motion folder, so the stretches below are added
        // only when neither that folder nor the model itself offers anything.
        const std::vector<std::string> names = loadSeparatedMotions(image->path, mdl.get(), m_motions);
        if (names.empty() && mdl->modifiedModel->motions.empty()) {
            // A model without motions of its own plays these stretches of its clip.
            const BrisalGfx::ModelData& data = *mdl->modifiedModel->model;
            mdl->inst->addMotion("walk", data, 1, 60, true);
            mdl->inst->addMotion("wait", data, 91, 180, true);
            mdl->inst->addMotion("run", data, 201, 230, true);
        }
        playMotion("wait", 0);
        break;
    }
    }
    mSolidColorShader = BrisalGfx::Shader::load("legacy_notex");
    if (!mBaseShader) mBaseShader = BrisalGfx::Shader::load("map");
}

// Keeps a box that is already there; Reset drops it, so each change of graphic starts without one.
void MapCharacter::genTantative() {
    if (mTentativeBox) return;
    mTentativeBox = std::make_unique<BrisalGfx::BoxFillPrimitive>();
    mTentativeBox->setSize(0.5f, 0.5f, 0.5f);
    mTentativeBox->setColor(0.3f, 1.0f, 0.2f, 1.0f);
    mTentativeBox->setShaderName("map_notex");
    mTentativeBox->setCull(BrisalGfx::CommonPrimitive::CULLTYPE::BACK);
}

// ---- Motions ----

void MapCharacter::playMotion(const std::string& name, float blendTime, bool isTemporary) {
    // A temporary motion leaves currentMotion alone, so the lasting one is still known when it
    // ends.
    if (!isTemporary) currentMotion = name;
    nowMotion = name;
    if (mdl && mdl->inst) {
        mdl->inst->playMotion(name, blendTime);
        return;
    }
    const Character* sheet = sheetOf(character);
    if (!bil || !sheet) return;
    const Character2DAnimSet* set = sheet;
    // A set's name is tried as written and in lower case, but the requested name is not converted:
    // a set Walk answers to Walk and walk, a set walk does not answer to Walk. Without a match the
    // sheet's own set plays.
    for (const Character2DAnimSet& sub : sheet->subItemList)
        if (sub.name == name || Common::FileUtil::toLower(sub.name) == name) {
            set = &sub;
            break;
        }
    // Asking again for the running set leaves its frame and countdown alone; a reload would
    // restart the animation at each call.
    if (set == now2dMotion) return;
    now2dMotion = set;
    bil->changeGraphic(set->path, set->animationFrame, set->getDivY());
    iX = 0;
    billboardAnimRemain = set->animationSpeed;
}

// An empty name counts as present even without a sheet. Unlike playMotion, this compares the exact
// spelling only.
bool MapCharacter::contains2dMotion(const std::string& motion) const {
    if (motion.empty()) return true;
    const Character* sheet = sheetOf(character);
    if (!sheet) return false;
    for (const Character2DAnimSet& sub : sheet->subItemList)
        if (sub.name == motion) return true;
    return false;
}

void MapCharacter::advance2dFrame() {
    if (!now2dMotion) return;
    const int f = now2dMotion->animationFrame;
    switch (now2dMotion->animationType) {
    case Character2DAnimSet::AnimationType::ANIMTYPE_SINGLE:
        // Stops on the last column. With 0 frames the minimum is -1, which the range check at the
        // end turns into 0.
        iX = std::min(iX + 1, f - 1);
        break;
    case Character2DAnimSet::AnimationType::ANIMTYPE_REVERSE:
        // Runs back and forth without repeating the ends: 4 frames give 0 1 2 3 2 1 0 1. With one
        // frame both corrections apply in the same call and leave iX at 1, which MapBillboard
        // clamps to column 0.
        iX += mAnimCntIncl;
        if (iX >= f) {
            iX = f - 2;
            mAnimCntIncl = -mAnimCntIncl;
        }
        if (iX < 0) {
            iX = 1;
            mAnimCntIncl = -mAnimCntIncl;
        }
        break;
    case Character2DAnimSet::AnimationType::ANIMTYPE_LOOP:
        if (f == 0)
            iX = iX + 1;
        else if (f == -1)
            iX = 0;
        else
            iX = (iX + 1) % f;
        break;
    }
    // A sheet that grows without end keeps its column in range.
    if (iX < 0 || iX > (1 << 20)) iX = 0;
}

// ---- Size, colour and blending ----

float MapCharacter::getHeight() const {
    // Twice the centre's height is the full height for a model whose foot is at y 0: a centre at
    // 0.9 gives 1.8.
    if (mdl && mdl->modifiedModel && mdl->modifiedModel->model)
        return 2 * mdl->modifiedModel->model->getCenter().y;
    if (bil) return bil->sz.y;
    return 0;
}

// Holds until the next sheet is loaded, since MapBillboard::changeGraphic works sz out anew.
void MapCharacter::setBillboardSize(float w, float h) {
    if (bil) bil->sz = {w, h};
}

void MapCharacter::setBlend(BLENDTYPE type) {
    if (bil) bil->blend = type;
}

void MapCharacter::ChangeColor(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
    const BrisalGfx::Color c{r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
    if (bil) {
        bil->color = c;
        overrideColor = c;
    } else if (mdl) {
        // A model stores opaque white as white with alpha 0. The components still add up to 3, so
        // draw does not take it for the all-zero colour that hides the character.
        overrideColor = (r == 255 && g == 255 && b == 255 && a == 255) ? BrisalGfx::Color{1, 1, 1, 0} : c;
    }
}

void MapCharacter::temporarySetRendererVisiblity(bool v) {
    Platform::SceneObject* o = mdl && mdl->inst ? mdl->inst->object() : nullptr;
    if (!o) return;
    const std::vector<Platform::SceneObject*> below = o->descendants(true);
    Platform::MeshRenderer* first = nullptr;
    for (Platform::SceneObject* d : below)
        if ((first = d->getComponent<Platform::MeshRenderer>())) break;
    // The first renderer speaks for the others, because they are switched together; if it already
    // has the wanted state, nothing is written. This keeps the call that draw makes each time
    // cheap.
    if (!first || first->enabled == v) return;
    for (Platform::SceneObject* d : below)
        if (auto* r = d->getComponent<Platform::MeshRenderer>()) r->enabled = v;
}

// ---- Placing and drawing ----

int MapCharacter::billboardRow(int direction, float yangle) {
    // Rounds the yaw to quarter turns; fmod comes before the cast so that a large yaw still fits
    // an int. A yaw of 100 is one turn and takes direction 0 to 3; -90 becomes three turns and
    // takes it to 2. Codes outside 0..3 come back unchanged.
    int n = static_cast<int>(std::fmod(std::nearbyint(static_cast<double>(yangle) / 90.0), 4.0));
    if (n < 0) n += 4;
    static constexpr int TURN[4] = {3, 2, 0, 1};
    for (int i = 0; i < n && direction >= 0 && direction <= 3; ++i)
        direction = TURN[direction];
    return direction;
}

void MapCharacter::updatePosAngle(float yangle, float elapsed) {
    const Vector3 p = getPosition();
    if (mdl && mdl->inst) {
        // The model follows the smoothly turning mCurDir, where +Z gives angle 0 and +X a quarter
        // turn, while a sheet goes by the direction code.
        mdl->inst->setL2W(Matrix4::translate(p.x, p.y, p.z) *
                          Matrix4::rotateY(std::atan2(mCurDir.x, mCurDir.z)));
        mdl->inst->update(elapsed);
        mdl->update(elapsed);
    } else if (bil) {
        // A yaw that is not finite has no quarter turn to round to, so it counts as 0. Only the
        // cell is chosen here; draw sets the place.
        bil->setIndex(iX, billboardRow(mDirection, std::isfinite(yangle) ? yangle : 0));
    } else if (ptcl) {
        ptcl->update(elapsed, Matrix4::translate(p.x, p.y, p.z));
    }
}

bool MapCharacter::draw(BrisalGfx::Render& scn) {
    if (hide != NONE) return false;
    if (useOverrideColor && overrideColor.r + overrideColor.g + overrideColor.b + overrideColor.a == 0)
        return false;
    temporarySetRendererVisiblity(true);
    // Radius for the view test: a flat 10 for a particle effect, the diagonal for a sheet (5 for 3
    // by 4 units), and the model's size but at least 1.5.
    float radius = 1.5f;
    if (ptcl)
        radius = 10;
    else if (bil)
        radius = std::sqrt(bil->sz.x * bil->sz.x + bil->sz.y * bil->sz.y);
    else if (mdl && mdl->modifiedModel->model)
        radius = std::max(1.5f, mdl->modifiedModel->model->getSize().length());
    if (!scn.viewVolumeCheck({x, y + offsetY, z}, radius)) return false;

    const Vector3 p = getPosition();
    if (mdl && mdl->inst) {
        MapData* map = MapData::sInstance;
        const bool heroPasses = mapHeroSymbol && map && !map->isShadowScene(scn);
        if (heroPasses) mdl->reapplyMtlScrollState();
        // The hero's see-through passes need a stencil this host does not have: its states are
        // set as for the first pass and the model is drawn once.
        eachDrawState(*mdl, 256, [&](BrisalGfx::DrawInfo& di) {
            // Draw states keep their values between draws, so the stencil is also switched off
            // here, for example when the hero is drawn again for the shadow scene.
            di.setStencilEnable(heroPasses);
            if (heroPasses) {
                di.setStencilFunc(BrisalGfx::FUNCTYPE::kALWAYS, 1, ~0);
                di.setStencilOp(BrisalGfx::STENCILOP::kREPLACE, BrisalGfx::STENCILOP::kKEEP,
                                BrisalGfx::STENCILOP::kREPLACE);
            }
            di.setDepthFunc(BrisalGfx::FUNCTYPE::kLEQUAL);
            di.setLayer(heroPasses ? 1000 : 1001);
            MapData::setFogParam(di);
        });
        if (BrisalGfx::DrawInfo* di = mdl->inst->getDrawInfo(0)) scn.draw(*di);
        return true;
    }
    if (bil) {
        Vector3 origin = p;
        // Lowers a copy of the position, so the character's own y is untouched and the offset ends
        // with the motion.
        if (now2dMotion)
            for (const std::string& low : DO_SUBMERGE_2D_MOTION_NAME)
                if (now2dMotion->name == low) origin.y -= 0.5f;
        // The billboard builds its corners around mOrigin, so this comes before its draw; the cell
        // shown is the one updatePosAngle chose last.
        bil->mOrigin = origin;
        bil->draw(scn);
        return true;
    }
    if (ptcl) {
        for (BrisalGfx::DrawInfo* di : ptcl->getDrawInfo())
            MapData::setFogParam(*di);
        ptcl->draw(&scn);
        return true;
    }
    if (mTentativeBox) {
        mTentativeBox->setMatrix(Matrix4::translate(p.x, p.y, p.z));
        mTentativeBox->draw(scn);
    }
    // Reached even without any graphic: true means that nothing ruled the character out, not that
    // something was drawn.
    return true;
}

// ---- Motion files ----

std::string MapCharacter::motionNameOf(const std::string& file) {
    Common::FileUtil files;
    const std::string name = files.getFileName(file);
    const size_t underscore = name.rfind('_');
    const size_t dot = name.rfind('.');
    // Takes the part between the last underscore and the last dot: hero_o_walk.fbx gives walk, and
    // walk.fbx without an underscore gives walk too. A dot before the underscore is no extension,
    // so a.b_run gives run.
    const size_t from = underscore == std::string::npos ? 0 : underscore + 1;
    const size_t to = dot == std::string::npos || dot < from ? name.size() : dot;
    return name.substr(from, to - from);
}

// The mark _o_ means play once: hero_o_attack.fbx does not loop, hero_attack.fbx does. Only the
// file name is searched, so a folder name cannot set it.
bool MapCharacter::motionLoops(const std::string& file) {
    Common::FileUtil files;
    return files.getFileName(file).find("_o_") == std::string::npos;
}

// Returns an empty name only for a missing file or a file name with nothing to extract; a file
// that fails to load still returns its name. A loaded motion goes into list, which is how Reset
// finds it to unload it, and is added to mdl if there is one.
std::string MapCharacter::loadMotion(const std::string& file, ModifiedModelInstance* mdl,
                                     std::vector<std::shared_ptr<ModifiedModelInstance>>& list) {
    Common::FileUtil files;
    if (!files.exists(file)) return {};
    const std::string name = motionNameOf(file);
    if (auto motion = Graphics::LoadModel(file)) {
        list.push_back(motion);
        if (mdl && mdl->inst) mdl->inst->addMotion(name, *motion->modifiedModel->model, motionLoops(file));
    }
    return name;
}

// Reads the folder named motion beside the model. The result has one entry per file, loaded or
// not, so an empty result means no model, no folder or no files in it.
std::vector<std::string>
MapCharacter::loadSeparatedMotions(const std::string& path, ModifiedModelInstance* mdl,
                                   std::vector<std::shared_ptr<ModifiedModelInstance>>& list) {
    std::vector<std::string> names;
    Common::FileUtil files;
    const std::string folder = files.getDirName(Common::FileUtil::GetFullPath(path)) + "/motion";
    if (!mdl || !files.dirExists(folder)) return names;
    for (const std::string& file : files.getFiles(folder + "/"))
        names.push_back(loadMotion(file, mdl, list));
    return names;
}

} // namespace Morva::Engine
