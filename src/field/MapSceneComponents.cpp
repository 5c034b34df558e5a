/*
 * Moves and animates the objects of pre-built map scenes from the state of the running field.
 * Components that follow the field read it anew in each update, through fieldScene or
 * MapData::sInstance, and leave their object alone when it is absent. Billboards share one static
 * turn, found by the first to update and cleared in lateUpdate. The texture animations fetch their
 * texture or renderer in start, and each update then works from accumulated time.
 */
#include "field/MapSceneComponents.h"

#include "field/MapCharacter.h"
#include "field/MapData.h"
#include "field/MapScene.h"
#include "game/HostEntry.h"
#include "host/HostUtil.h"
#include "host/adapter/Render.h"
#include "platform/Animation.h"
#include "platform/Image.h"
#include "platform/Light.h"
#include "platform/Material.h"
#include "platform/MeshRenderer.h"
#include "platform/ParticleSystem.h"
#include "platform/Texture.h"

#include <cmath>

using Morva::Engine::HostEntry;
using Morva::Engine::MapData;
using Morva::Engine::MapScene;
namespace P = Morva::Platform;

namespace {

// An exact comparison is enough, because the identity serves as the mark for a turn not yet found
// and is assigned as such in lateUpdate.
bool isIdentity(const P::Quat& q) {
    const P::Quat i = P::Quat::identity();
    return q.x == i.x && q.y == i.y && q.z == i.z && q.w == i.w;
}

MapScene* fieldScene() {
    Morva::Engine::GameMain* game = HostEntry::game();
    return game ? game->mapScene.get() : nullptr;
}

} // namespace

// ---- BillBoard ----

void BillBoard::start() {
    // Kept once as the object's own tilt; update multiplies the shared turn by it afresh, so the
    // turns do not add up over the frames.
    origRotation = object()->localRotation();
}

void BillBoard::update(float) {
    if (isIdentity(sRotation)) {
        if (P::SceneObject* camera = BrisalGfx::Render::getMainCameraObject()) {
            // Points back towards the camera. Its y is dropped below, so billboards turn about the
            // vertical and do not lean when the camera looks down.
            const P::Vec3 v = -(camera->rotation() * P::Vec3::forward());
            // Straight down (up to the rounding of the camera's turn) there is no heading.
            if (v.x * v.x + v.z * v.z > 1e-10f)
                sRotation = P::Quat::lookRotation({v.x, 0, v.z}, P::Vec3::up());
        }
    }
    object()->setRotation(sRotation * origRotation);
}

void BillBoard::lateUpdate(float) {
    // Without this the first turn found would be kept for good and billboards would stop following
    // the camera.
    sRotation = P::Quat::identity();
}

// ---- EnvironmentEffect ----

void EnvironmentEffect::start() {
    // Emptied first so that a second start does not list the systems twice. The list holds plain
    // pointers and owns nothing.
    mParticleList.clear();
    if (auto* own = object()->getComponent<P::ParticleSystem>()) mParticleList.push_back(own);
    for (P::SceneObject* d : object()->descendants(true))
        if (auto* ps = d->getComponent<P::ParticleSystem>()) mParticleList.push_back(ps);
    Stop();
}

void EnvironmentEffect::Stop() {
    for (P::ParticleSystem* ps : mParticleList)
        if (ps->isPlaying()) {
            ps->stop();
            ps->clear();
        }
}

void EnvironmentEffect::Play() {
    // Systems already playing are passed over, which lets update call this in every frame without
    // restarting them.
    for (P::ParticleSystem* ps : mParticleList)
        if (!ps->isPlaying()) ps->play();
}

void EnvironmentEffect::update(float) {
    // The first two updates just count down; the third places the object and then starts the
    // particles, so they begin at the focus point.
    if (mPrewarmWaitCounter > 0) {
        --mPrewarmWaitCounter;
        return;
    }
    MapScene* scene = fieldScene();
    if (scene && scene->mapDrawer) {
        const BrisalMath::Vector3 p = scene->mapDrawer->GetEnvironmentEffectPos();
        Morva::Common::HostUtil::calcTransformFromMatrix(*object(),
                                                         BrisalMath::Matrix4::translate(p.x, p.y, p.z));
        P::Vec3 local = object()->localPosition();
        local.y = -local.y;
        object()->setLocalPosition(local);
    }
    Play();
}

// ---- Fog ----

void Fog::update(float) {
    // The mode is read from the map's data, not from the scene's cameraControlMode, which the mode
    // key changes. A mode without a case leaves the distances as they were.
    const MapData* map = MapData::sInstance;
    if (!isEnableFog || !map || !map->mapRom) return;
    using Mode = Morva::Common::Rom::Map::CameraControlMode;
    switch (map->mapRom->cameraMode) {
    case Mode::VIEW:
        P::RenderSettings::fogStart = firstParsonFogNear;
        P::RenderSettings::fogEnd = firstParsonFogFar;
        break;
    case Mode::NORMAL:
        P::RenderSettings::fogStart = threadParsonFogNear;
        P::RenderSettings::fogEnd = threadParsonFogFar;
        break;
    default:
        break;
    }
}

// ---- SkyboxPosition ----

void SkyboxPosition::update(float) {
    MapScene* scene = fieldScene();
    const Morva::Engine::MapCharacter* hero = scene ? scene->GetHero() : nullptr;
    if (!hero) return;
    // The height stays 0, so the sky follows the hero across the map but not up or down.
    object()->setPosition({-(hero->x + hero->offsetX), 0, hero->z + hero->offsetZ});
}

// ---- AnimationMotion ----

void AnimationMotion::Run() {
    auto* animator = object()->getComponent<P::Animator>();
    if (!animator) return;
    // Set before the trigger, so the restarted animation already finds the right loop flag.
    animator->setBool("loop", IsLoop);
    animator->setTrigger("init");
}

// ---- AnimationTerrain ----

void AnimationTerrain::start() {
    // Without a renderer, material or texture mTexture stays null, and storeSubPixel2D then
    // returns before using it.
    auto* renderer = object()->getComponent<P::MeshRenderer>();
    P::Material* material = renderer ? renderer->material(0) : nullptr;
    mTexture = material ? material->texture : nullptr;
    MapTextureHeight = mTexture ? mTexture->height() : 0;
}

void AnimationTerrain::update(float elapsed) {
    mElapsedTime += elapsed;
    // At most one step is made per update and the remainder is carried over: an elapsed 0.5 s
    // steps once and leaves 0.17 s.
    if (!(mElapsedTime > INTERVAL)) return;
    ++mCurrentUvIndex;
    mElapsedTime -= INTERVAL;
    for (const AnimationTerrain_ChipVariations& chip : ChipVariations) {
        // Chips less than two frames wide have nothing to animate; skipping them also keeps the
        // modulo below from dividing by zero.
        if (chip.TextureSize.x < 2 * GRID || chip.TextureSize.y < GRID) continue;
        const int frames = static_cast<int>(std::floor(chip.TextureSize.x / GRID));
        const int slices = static_cast<int>(std::floor(chip.TextureSize.y / GRID));
        // The step counter is common to all chips, and each reduces it to its own length. A 192 x
        // 96 source has 4 frames and 2 slices, so step 5 shows frame 1, read from x 48.
        const int frame = mCurrentUvIndex % frames;
        // Slices are read from the last row of the source upwards: with two slices UvList[0] takes
        // y 48 and UvList[1] takes y 0.
        int sy = (slices - 1) * GRID;
        for (int j = 0; j < slices && j < static_cast<int>(chip.UvList.size()); ++j, sy -= GRID) {
            const P::Vec2 at = chip.UvList[static_cast<std::size_t>(j)];
            // The y counted from the top is turned into one from the bottom, as storeSubPixel2D
            // expects: in a texture 480 high, 96 becomes 336, which that method turns back into
            // 96.
            storeSubPixel2D(static_cast<int>(at.x), MapTextureHeight - static_cast<int>(at.y) - GRID, GRID,
                            GRID, chip.ColorData, frame * GRID, sy, static_cast<int>(chip.TextureSize.x));
        }
    }
}

void AnimationTerrain::storeSubPixel2D(int x, int y, int w, int h, const std::vector<std::uint32_t>& pix,
                                       int sx, int sy, int swidth) {
    if (!mTexture || w <= 0 || h <= 0) return;
    // The block's row r lies at row y + r counted from the texture's bottom; the host's rows run
    // from the top, so the block is written upside down.
    P::Image block(w, h);
    for (int r = 0; r < h; ++r)
        for (int i = 0; i < w; ++i) {
            // Computed in 64 bits so that a large row cannot overflow. The bounds test covers the
            // whole index and not the row, so sx + w must stay within swidth or pixels of the next
            // row are read.
            const long long at = static_cast<long long>(sy + r) * swidth + sx + i;
            std::uint32_t c =
                at >= 0 && at < static_cast<long long>(pix.size()) ? pix[static_cast<std::size_t>(at)] : 0;
            if ((c & 0xFF) == 0) c = 0;
            block.setPixel(i, h - 1 - r,
                           {static_cast<std::uint8_t>(c >> 24), static_cast<std::uint8_t>(c >> 16),
                            static_cast<std::uint8_t>(c >> 8), static_cast<std::uint8_t>(c)});
        }
    mTexture->update(x, mTexture->height() - y - h, block);
}

// ---- AnimationUV ----

void AnimationUV::start() {
    mMesh = object()->getComponent<P::MeshRenderer>();
}

// Gives a steady scroll by SpeedUV, or steps through a grid of StopAnimationU by StopAnimationV
// cells, row by row. With a 4 x 2 grid, 8 frames and an interval of 0.5, time 2.6 is frame 5: u is
// 0.25 and v is 0.5.
P::Vec2 AnimationUV::offsetAt(float t) const {
    if (!IsStopAnimation) return {SpeedUV.x * t, SpeedUV.y * t};
    // Guards the divisions and modulos below; the value returned equals that of frame 0.
    if (StopAnimationU <= 0 || StopAnimationV <= 0 || StopAnimationFrames <= 0 ||
        !(StopAnimationInterval > 0))
        return {0, 1};
    const double k = std::floor(static_cast<double>(t) / StopAnimationInterval);
    // The remainder is taken as a double, because after a long time or with a tiny interval k may
    // not fit an int.
    const int n =
        std::isfinite(k) ? static_cast<int>(std::fmod(k, static_cast<double>(StopAnimationFrames))) : 0;
    const float u = static_cast<float>(n % StopAnimationU) / static_cast<float>(StopAnimationU);
    const float v =
        1 - static_cast<float>((n / StopAnimationU) % StopAnimationV) / static_cast<float>(StopAnimationV);
    return {u, v};
}

void AnimationUV::update(float elapsed) {
    // The offset is set before time advances, so the first update shows the animation at time 0.
    if (mMesh)
        if (P::Material* own = mMesh->material(0)) own->textureOffset = offsetAt(mAnimationTime);
    mAnimationTime += elapsed;
}
