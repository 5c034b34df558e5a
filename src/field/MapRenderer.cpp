// The drawing of the loaded map: the per-frame view set-up, the fog, the light, the draw pass
// (water, terrain, sky, placed objects, weather, then the characters through the callback), the
// placed objects' models and the view-volume tests.
#include "data/Catalog.h"
#include "data/FileUtil.h"
#include "data/resource/MapObject.h"
#include "field/EnvironmentEffect.h"
#include "field/MapClusterBuilder.h"
#include "field/MapData.h"
#include "field/SkyDrawer.h"
#include "game/GameMain.h"
#include "host/Entry.h"
#include "host/Graphics.h"
#include "host/ModifiedModel.h"
#include "host/adapter/Light.h"
#include "host/adapter/Render.h"
#include "host/adapter/Shader.h"
#include "host/adapter/Texture.h"
#include "platform/Light.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace Morva::Engine {

using BrisalGfx::BLENDTYPE;
using BrisalGfx::Render;
using BrisalMath::Matrix4;
using BrisalMath::Vector3;
using BrisalMath::Vector4;

namespace {

constexpr float PI = 3.1415927f;
// Instances one static batch draws at most.
constexpr int MAX_BATCH = 32;
// Draw states a model's textures are set up on.
constexpr int MAX_DRAW_STATES = 100;
// The light's tilt below which the distance term would not be finite.
constexpr float MIN_LIGHT_TILT = 0.01f;

// z / w of P · (0, 0, depth, 1).
float projectedDepth(const Matrix4& p, float depth) {
    // The view looks along negative z, so callers pass negative depths for points in front of the
    // camera.
    const Vector4 c = p * Vector3(0, 0, depth);
    return c.w != 0 ? c.z / c.w : 0;
}

Vector3 unproject(const Matrix4& inv, Vector3 v) {
    const Vector4 c = inv * v;
    return c.w != 0 ? c.getXYZ() / c.w : c.getXYZ();
}

BrisalGfx::Color colourOf(const Common::Rom::Map::Color& c) {
    return {c.R / 255.0f, c.G / 255.0f, c.B / 255.0f, 1};
}

Vector3 normalised(Vector3 v) {
    const float l = v.length();
    // A zero vector is returned as it is instead of becoming NaN; a side plane with such a normal
    // rejects nothing in viewVolumeCheck.
    return l > 0 ? v / l : v;
}

} // namespace

// ---- View set-up and fog ----

void MapData::afterViewPositionFixProc(Render& scn) {
    Matrix4 p, v;
    scn.getViewMatrix(p, v);
    // The inverse view matrix carries the view's origin to the eye's place in the world. Its
    // distance to shadowcenter then serves as the depth at which the visible area is measured.
    const Vector3 eye = Matrix4::inverse(v).translation();
    const float e = (eye - shadowcenter).length();
    const float d = projectedDepth(p, -e);
    // Unprojecting the corner (1, 1) at that depth gives half the visible width and height there;
    // the larger one sizes the light's radius.
    const Vector3 extent = unproject(Matrix4::inverse(p), {1, 1, d});
    const float m = std::max(extent.x, extent.y);
    // An infinite range makes each later "distance > range" test false, so nothing is skipped. It
    // is set before the shadow scene returns because that pass culls by it too.
    clusterviewrange = isExpandViewRange ? std::numeric_limits<float>::infinity() : VIEW_RANGE_ALL;
    // The shadow scene has the light's projection, not the camera's. Going on would replace the
    // fog depths and the light's radius with values derived from the light itself.
    if (isShadowScene(scn)) return;
    updateFogParam(p);
    // With the expanded range the radius does not fall below 45: m = 10 gives 45 and m = 20 gives
    // 60. Otherwise it is plainly 3 * m.
    if (light) light->setRadius(isExpandViewRange && m < 15 ? 45 : 3 * m);
}

void MapData::updateFogParam(const Matrix4& pm) {
    if (!mapRom) return;
    float start = -75, end = -135;
    if (isExpandViewRange) {
        start = isEditor ? -100.0f : -20.0f;
        end = isEditor ? -500.0f : -200.0f;
    }
    // The shaders get the fog limits as projected depths, so they must be recomputed whenever the
    // projection changes.
    fognear = projectedDepth(pm, start);
    fogfar = projectedDepth(pm, end);
    // The host fogs the whole scene by distance; a built map's fog colour with no alpha is none.
    if (di) {
        Platform::RenderSettings::fog = fogColor.a > 0;
        Platform::RenderSettings::fogColor = {fogColor.r, fogColor.g, fogColor.b, 1};
        // The host takes positive distances from the camera, hence the sign change: a start of -75
        // becomes 75.
        Platform::RenderSettings::fogStart = -start;
        Platform::RenderSettings::fogEnd = -end;
    }
}

void MapData::setFogParam(BrisalGfx::DrawInfo& d) {
    // The colour depends on the state's blend mode at this moment, so the blend has to be set
    // before this call. An additive surface mixed toward the ordinary fog colour would add that
    // colour to what lies behind it.
    d.setFPColor("fogcolor", d.getBlend() == BLENDTYPE::kADD ? fogDisabledColor : fogColor);
    d.setFPValue("fognear", fognear);
    d.setFPValue("fogfar", fogfar);
}

// ---- Light ----

bool MapData::isShadowScene(const Render& scn) const {
    // Scenes are told apart by address; without a light no scene counts as the shadow scene.
    return light && light->getShadowMapRender() == &scn;
}

void MapData::setShadowCenter(const Vector3& p) {
    // The centre must be stored first, since getLightMatrix reads it to place the light.
    shadowcenter = p;
    if (light) light->setPosture(getLightMatrix());
}

Matrix4 MapData::getLightMatrix() const {
    const float ry = mapRom ? mapRom->shadowRotateY : -0.7f;
    float rx = mapRom ? mapRom->shadowRotateX : -1.2f;
    // A NaN or infinite angle would spread through the whole matrix, so the default tilt replaces
    // it.
    if (!std::isfinite(rx)) rx = -1.2f;
    // A level light would stand infinitely far away: it stands far, but finitely so.
    const float tilt = std::fabs(rx) < MIN_LIGHT_TILT ? (rx < 0 ? -MIN_LIGHT_TILT : MIN_LIGHT_TILT) : rx;
    // Read from the right: the light is moved back along its own z axis, tilted, turned, then
    // carried to shadowcenter. A tilt of -1.2 gives a distance of 10 + 10 = 20; one of -0.005 is
    // limited to -0.01 and gives 1210. The rotation still uses the unlimited rx.
    return Matrix4::translate(shadowcenter.x, shadowcenter.y, shadowcenter.z) * Matrix4::rotateY(ry) *
           Matrix4::rotateX(rx) * Matrix4::translate(0, 0, 10 - 12 / tilt);
}

// ---- The draw pass ----

void MapData::draw(Render& scn) {
    if (mClusters.empty() || !mapRom) return;
    if (light) {
        light->setColor(colourOf(mapRom->dirLightColor));
        scn.setLight(light.get());
        const BrisalGfx::Color amb = colourOf(mapRom->ambLightColor);
        scn.setAmbientColor({amb.r, amb.g, amb.b});
    }
    scn.setClearColor(mapRom->bgcolor.R, mapRom->bgcolor.G, mapRom->bgcolor.B, mapRom->bgcolor.A);
    if (di) {
        di->setParam(0);
        di->setTexture(0, maptexture);
        di->setTexture(1, masktexture);
    }
    Matrix4 p, v;
    scn.getViewMatrix(p, v);
    // The planes used by viewVolumeCheck are rebuilt for this scene's projection, so they belong
    // to whichever scene was drawn last.
    initializeVolumeCheck(p);
    // Billboard objects face the camera's heading, unless the camera looks straight down.
    const Matrix4 camera = Matrix4::inverse(v);
    float facing = 0;
    const float hx = camera.m20(), hz = camera.m22();
    const float hl = std::sqrt(hx * hx + hz * hz);
    // Near the vertical the horizontal heading is too short to give a steady direction; billboards
    // then keep their placed rotation.
    const bool useFacing = hl > 0.1f;
    if (useFacing) {
        // Rounding can push the quotient slightly past 1, where acos would return NaN.
        const float ax = hx / hl, az = std::clamp(hz / hl, -1.0f, 1.0f);
        facing = std::acos(az) + PI;
        // acos covers only half a turn, so the sign of ax picks the side. With az = 0, ax = 1
        // gives 1.5 PI and ax = -1 gives -1.5 PI.
        if (ax < 0) facing = -facing;
    }

    if (di) {
        drawWater(scn);
        // Water and terrain share one draw state, and drawWater leaves its own shader on it, so
        // the terrain shader has to be set after the water.
        di->setShader(terrainShader);
        setFogParam(*di);
        DrawTerrain(0, 0, clusterviewrange, scn);
        // The centre copy is already drawn, and drawn again it would look the same.
        if (mapRom->outsideType == Map::OutsideType::REPEAT)
            for (int flgz = -1; flgz <= 1; ++flgz)
                for (int flgx = -1; flgx <= 1; ++flgx)
                    if (flgx != 0 || flgz != 0) DrawTerrain(flgx, flgz, clusterviewrange, scn);
    }

    // A picking scene gets no sky and no weather, so neither can cover the objects being picked.
    const bool picking = pickupscene && pickupscene == &scn;
    if (!picking && sky) sky->Draw(scn);
    drawMapObjects(scn, picking, facing, useFacing);
    if (!picking && envEffect) envEffect->Draw(scn, GetEnvironmentEffectPos());

    const bool shadow = isShadowScene(scn);
    // A handler may unsubscribe itself: walk a copy.
    const auto handlers = mapDrawCallBack;
    for (const auto& [id, handler] : handlers)
        if (handler) handler(scn, shadow);

    elapsedSum += Brisal::Entry::getFrameElapsed();
    if (++elapsedCount >= 20) {
        // Despite its name this holds a rate: 20 draws that add up to 0.4 give 50. A sum of zero
        // keeps the previous value.
        lastElapsed = elapsedSum > 0 ? 20 / elapsedSum : lastElapsed;
        elapsedSum = 0;
        elapsedCount = 0;
    }
}

void MapData::drawWater(Render& scn) {
    // A tic of zero would divide by zero below, and the loops would not advance with a step that
    // is not positive.
    if (mapRom->outsideType != Map::OutsideType::MAPCHIP || !waterMesh || !waterMesh->vb ||
        waterMesh->vb->vtxcount <= 0 || tic <= 0)
        return;
    const int w = mapRom->Width(), h = mapRom->Height();
    // The margin is the largest whole number of tiles within 128: a tic of 16 gives 8 tiles, one
    // of 50 gives 2 and so reaches 100. Starting at a multiple of tic keeps the tiles aligned with
    // the map's origin.
    const int n = 128 / tic;
    const float half = static_cast<float>(tic) / 2;
    for (int z = -n * tic; z < h + n * tic; z += tic)
        for (int x = -n * tic; x < w + n * tic; x += tic) {
            // Tiles whose low corner lies on the map are left to the terrain.
            if (x >= 0 && z >= 0 && x < w && z < h) continue;
            if (std::fabs(static_cast<float>(x) + half - shadowcenter.x) > clusterviewrange ||
                std::fabs(static_cast<float>(z) + half - shadowcenter.z) > clusterviewrange)
                continue;
            di->setL2W(Matrix4::translate(static_cast<float>(x), 0, static_cast<float>(z)));
            di->setBlend(BLENDTYPE::kOPAQUE);
            di->setColor({1, 1, 1, 1});
            di->setVertexBuffer(*waterMesh->vb, 2, mHcount, mDcount);
            di->setIndexCount(waterMesh->vb->vtxcount);
            di->setShader(waterShader);
            setFogParam(*di);
            scn.draw(*di);
        }
}

void MapData::DrawTerrain(int flgx, int flgz, float range, Render& scn) {
    if (!di || !mapRom) return;
    const float ox = static_cast<float>(flgx * mapRom->Width()),
                oz = static_cast<float>(flgz * mapRom->Height());
    di->setL2W(Matrix4::translate(ox, 0, oz));
    const bool copy = flgx != 0 || flgz != 0;
    // Only the repeated copies are dimmed, which sets them apart from the editable centre.
    const float e = copy && shadowUneditableArea ? 0.6f : 1.0f;
    di->setColor({e, e, e, 1});
    const float t = static_cast<float>(TIPS_IN_CLUSTER);
    for (int i = 0; i < mHcount; ++i)
        for (int j = 0; j < mDcount; ++j) {
            const float cx = ox + (static_cast<float>(i) + 0.5f) * t,
                        cz = oz + (static_cast<float>(j) + 0.5f) * t;
            // The range is a square around shadowcenter and is tested at the cluster's centre, so
            // a cluster reaching into it by its edge alone is skipped.
            if (std::fabs(cx - shadowcenter.x) > range || std::fabs(cz - shadowcenter.z) > range) continue;
            // Clusters are stored column by column along z: with mDcount = 4, cluster (2, 3) is at
            // index 11.
            MapClusterBuilder* cluster = mClusters[static_cast<std::size_t>(i * mDcount + j)].get();
            if (!cluster) continue;
            // Within a cluster the opaque buffer goes first, so that the alpha buffer blends over
            // ground already drawn.
            for (auto [buffer, blend] : {std::pair{cluster->vb.get(), BLENDTYPE::kOPAQUE},
                                         std::pair{cluster->avb.get(), BLENDTYPE::kALPHA}}) {
                if (!buffer || buffer->vtxcount <= 0) continue;
                di->setBlend(blend);
                di->setVertexBuffer(*buffer, copy ? 1 : 0, mHcount, mDcount);
                di->setIndexCount(buffer->vtxcount);
                di->setCull(BrisalGfx::CULLTYPE::kNONE);
                scn.draw(*di);
            }
        }
}

void MapData::drawMapObjects(Render& scn, bool picking, float facing, bool useFacing) {
    auto passes = [&](const MapObjectInstance& o) {
        // The filter concerns picking alone; in an ordinary or shadow scene each object passes.
        if (!picking) return true;
        switch (drawMapObject) {
        case PICKUP_DRAW_MAPOBJECT::kALL:
            return true;
        case PICKUP_DRAW_MAPOBJECT::kBUILDING_ONLY:
            return o.mo && o.mo->isFoothold;
        case PICKUP_DRAW_MAPOBJECT::kNONE:
            return false;
        }
        return false;
    };
    // Objects with the same model share a batcher, so all are emptied before any is filled.
    // Clearing inside the main loop would discard instances already added, and skipping this would
    // draw the previous pass again.
    for (auto& o : mapobjects)
        if (o->minst && o->minst->modifiedModel->batcher) o->minst->modifiedModel->batcher->clearInstances();

    const bool shadow = isShadowScene(scn);
    std::vector<BrisalGfx::StaticModelBatcher*> batchers;
    for (auto& owned : mapobjects) {
        MapObjectInstance& o = *owned;
        if (!o.info || !o.mo || !passes(o)) continue;
        const int cx = o.info->x, cz = o.info->y;
        const float ground = o.mo->isFoothold ? getTerrainHeight(cx, cz) : getFurnitureHeight(cx, cz, -1);
        // Truncation goes toward zero, putting objects on whole heights: 2.7 becomes 2.
        const float height = std::trunc(ground);
        // Stored before the range test, so the position is also refreshed for objects that are
        // then skipped.
        o.lastPosition = {static_cast<float>(cx), height, static_cast<float>(cz)};
        float angle = static_cast<float>(o.info->r) * PI / 2;
        // In the shadow scene the heading comes from the light's view, so billboards keep their
        // placed rotation there.
        if (useFacing && !shadow && o.mo->isBillboard) angle = facing;
        // The rotation applies first and the half-cell shift after it, so the model turns about
        // the middle of its cell and not about the cell's corner.
        const Matrix4 w = Matrix4::translate(o.lastPosition.x, o.lastPosition.y, o.lastPosition.z) *
                          Matrix4::translate(0.5f, 0, 0.5f) * Matrix4::rotateY(angle);
        if (std::fabs(o.lastPosition.x - shadowcenter.x) > clusterviewrange ||
            std::fabs(o.lastPosition.z - shadowcenter.z) > clusterviewrange)
            continue;
        if (!o.minst || !o.minst->inst) {
            if (o.mTentativeBox) {
                o.mTentativeBox->setMatrix(
                    Matrix4::translate(static_cast<float>(cx) + 0.5f, height, static_cast<float>(cz) + 0.5f));
                o.mTentativeBox->draw(scn);
            }
            continue;
        }
        BrisalGfx::ModelInstance& inst = *o.minst->inst;
        for (int d = 0;; ++d) {
            BrisalGfx::DrawInfo* state = inst.getDrawInfo(d);
            if (!state) break;
            // Set anew in each pass, because the states belong to the model and keep the values of
            // the scene drawn before.
            setFogParam(*state);
            // Additive parts fail the depth test in a picking scene, so they leave no mark there
            // and cannot be picked.
            state->setDepthFunc(picking && state->getBlend() == BLENDTYPE::kADD
                                    ? BrisalGfx::FUNCTYPE::kNEVER
                                    : BrisalGfx::FUNCTYPE::kLEQUAL);
            if (!inst.meshRendererAt(d)) break;
        }
        // These are drawn one by one at once; the remaining objects are gathered into batches and
        // drawn after the loop.
        if (picking || o.mo->isAnimated) {
            if (!picking) o.minst->update();
            inst.setL2W(w);
            // Time is handed on in the shadow scene only. The other passes give 0, so drawing a
            // model in several passes does not count the same frame's time repeatedly.
            inst.update(shadow ? GameMain::getElapsedTime() : 0);
            if (BrisalGfx::DrawInfo* first = inst.getDrawInfo(0)) scn.draw(*first);
            continue;
        }
        ModifiedModelData& data = *o.minst->modifiedModel;
        if (!data.batcher) data.batcher = std::make_unique<BrisalGfx::StaticModelBatcher>(data.model, 0);
        // The instance is announced through static state just before it is added, and cleared
        // right after so that a later addInstance cannot be tied to this object.
        BrisalGfx::StaticModelBatcher::setNextDrawInstance(&o);
        data.batcher->addInstance(w);
        BrisalGfx::StaticModelBatcher::setNextDrawInstance(nullptr);
        // Listing a shared batcher twice would draw all its instances twice.
        if (std::find(batchers.begin(), batchers.end(), data.batcher.get()) == batchers.end())
            batchers.push_back(data.batcher.get());
    }
    for (BrisalGfx::StaticModelBatcher* b : batchers)
        b->draw(scn);
}

// ---- Placed objects ----

std::optional<std::string>
MapData::addMapObjectInstance(Map::MapObjectRef* mor, const std::vector<Common::Resource::MapObject*>& list) {
    // An empty result means that no instance was added: the reference was null or no record has
    // its id. Once a record is found its path is returned, even if the model is unavailable. The
    // instance keeps plain pointers to the reference and the record, so both must outlive it.
    if (!mor) return std::nullopt;
    Common::Resource::MapObject* record = nullptr;
    for (Common::Resource::MapObject* mo : list)
        if (mo && mo->guId == mor->guId) {
            record = mo;
            break;
        }
    if (!record) return std::nullopt;
    Common::FileUtil files;
    std::shared_ptr<ModifiedModelInstance> model;
    if (files.exists(Common::FileUtil::GetFullPath(record->path))) model = Graphics::LoadModel(record->path);
    auto instance = std::make_unique<MapObjectInstance>();
    instance->info = mor;
    instance->mo = record;
    // The reference stays valid after the move below, since moving the unique_ptr does not move
    // the object it owns.
    MapObjectInstance& o = *instance;
    mapobjects.push_back(std::move(instance));
    if (!model || !model->inst) {
        o.mTentativeBox = std::make_unique<BrisalGfx::BoxFillPrimitive>();
        o.mTentativeBox->setColor(0.3f, 0.2f, 1, 1);
        // Both ends of the extent count, hence the + 1: from -1 to 1 is 3 cells, giving a size of
        // 1.35. The height is counted from 0 up to maxy.
        o.mTentativeBox->setSize(static_cast<float>(record->maxx - record->minx + 1) * 0.45f,
                                 static_cast<float>(record->maxy + 1) * 0.45f,
                                 static_cast<float>(record->maxz - record->minz + 1) * 0.45f);
        o.mTentativeBox->setShaderName("map_notex");
        o.mTentativeBox->setCull(BrisalGfx::CommonPrimitive::CULLTYPE::BACK);
        return record->path;
    }
    for (int d = 0; d < MAX_DRAW_STATES; ++d) {
        BrisalGfx::DrawInfo* state = model->inst->getDrawInfo(d);
        if (!state) break;
        if (const auto& t = state->getTexture(0)) t->setMagFilter(BrisalGfx::TEXTUREFILTER::kNEAREST);
        if (!model->inst->meshRendererAt(d)) break;
    }
    model->modifiedModel->createBacher();
    const auto& motions = model->modifiedModel->motions;
    // The first motion is the default; on a map with building lights, "lightON" is started after
    // it where the model has it.
    if (!motions.empty()) model->inst->playMotion(motions.front().name, 0);
    if (mapRom && mapRom->lightOnForBuildings)
        for (const auto& motion : motions)
            if (motion.name == "lightON") {
                model->inst->playMotion("lightON", 0);
                break;
            }
    // The model is handed over last because the set-up above still uses it; the local pointer is
    // empty afterwards.
    o.minst = std::move(model);
    return record->path;
}

void MapData::recalcMapObjectInstanceMaxCount() {
    // Three separate passes are needed: count the users of each shared model, size its batcher
    // from the full count, then zero the counter for the next call. Three objects with one model
    // give 3, and forty give 32.
    for (auto& o : mapobjects)
        if (o->minst) o->minst->modifiedModel->userCount++;
    for (auto& o : mapobjects)
        if (o->minst) {
            ModifiedModelData& data = *o->minst->modifiedModel;
            data.setBacherMaxCount(std::min(data.userCount, MAX_BATCH));
        }
    for (auto& o : mapobjects)
        if (o->minst) o->minst->modifiedModel->userCount = 0;
}

void MapData::createDrawing(Map& data) {
    di = std::make_unique<BrisalGfx::DrawInfo>();
    light = BrisalGfx::Light::createDirection(colourOf(data.dirLightColor), 0, getLightMatrix(), 0, 0, 0, 0);
    sky = std::make_unique<SkyDrawer>(this);
    envEffect = std::make_unique<EnvironmentEffect>(this);
}

void MapData::releaseDrawing() {
    // The sky and the effect were created with a pointer to this map, so they are reset and
    // destroyed first, while the light, the models and the draw state still exist.
    if (sky) sky->Reset();
    sky.reset();
    if (envEffect) envEffect->Reset();
    envEffect.reset();
    if (light) light->Release();
    light.reset();
    for (auto& o : mapobjects) {
        if (o->minst) Graphics::UnloadModel(o->minst);
        o->minst.reset();
        if (o->mTentativeBox) o->mTentativeBox->Release();
    }
    di.reset();
}

BrisalMath::Vector3 MapData::GetEnvironmentEffectPos() const {
    return {shadowcenter.x, getAdjustedHeight(shadowcenter.x, shadowcenter.z), shadowcenter.z};
}

int MapData::subscribeDrawCallBack(MapDrawCallBack handler) {
    // Each subscription takes its own id, so a handler subscribed twice can be removed one
    // subscription at a time.
    const int id = nextCallBackId++;
    mapDrawCallBack.emplace_back(id, std::move(handler));
    return id;
}

void MapData::unsubscribeDrawCallBack(int id) {
    std::erase_if(mapDrawCallBack, [id](const auto& entry) { return entry.first == id; });
}

// ---- View volume ----

void MapData::initializeVolumeCheck(const Matrix4& proj) {
    const Matrix4 inv = Matrix4::inverse(proj);
    // The middles of the left, right, top and bottom edges are taken back to view space on the
    // near and far planes. Each pair spans a line lying in one side plane of the volume.
    const Vector3 nearPts[4] = {unproject(inv, {-1, 0, -1}), unproject(inv, {1, 0, -1}),
                                unproject(inv, {0, 1, -1}), unproject(inv, {0, -1, -1})};
    const Vector3 farPts[4] = {unproject(inv, {-1, 0, 1}), unproject(inv, {1, 0, 1}),
                               unproject(inv, {0, 1, 1}), unproject(inv, {0, -1, 1})};
    nearZ = nearPts[0].z;
    farZ = farPts[0].z;
    const Vector3 dl = farPts[0] - nearPts[0], dr = farPts[1] - nearPts[1];
    const Vector3 dt = farPts[2] - nearPts[2], db = farPts[3] - nearPts[3];
    // Each normal is perpendicular to its line and points out of the volume: a left edge running
    // straight along -z gives (-1, 0, 0). Unit length makes the dot products below true distances,
    // comparable with a radius.
    lvn = normalised({dl.z, 0, -dl.x});
    rvn = normalised({-dr.z, 0, dr.x});
    tvn = normalised({0, -dt.z, dt.y});
    bvn = normalised({0, db.z, -db.y});
    lx = Vector3::dotProduct(lvn, farPts[0]);
    rx = Vector3::dotProduct(rvn, farPts[1]);
    tx = Vector3::dotProduct(tvn, farPts[2]);
    bx = Vector3::dotProduct(bvn, farPts[3]);
}

bool MapData::viewVolumeCheck(const Matrix4& view, const Vector3& centre, float radius) const {
    const Vector3 c = (view * centre).getXYZ();
    // The sphere is rejected only when it lies wholly beyond one plane. One near a corner may pass
    // although it is outside, so true means "possibly visible". initializeVolumeCheck must have
    // run for the same projection.
    if (c.z - radius > nearZ || c.z + radius < farZ) return false;
    const std::pair<Vector3, float> sides[4] = {{lvn, lx}, {rvn, rx}, {tvn, tx}, {bvn, bx}};
    for (const auto& [n, offset] : sides)
        if (Vector3::dotProduct(c, n) - offset > radius) return false;
    return true;
}

bool MapData::viewVolumeCheckSub(int x, int z, int flgx, int flgz, const Matrix4& view) const {
    // A copy is shifted by whole maps, counted in clusters: with mHcount = 10, x = 2 and flgx = -1
    // give column -8.
    const Vector3 centre{static_cast<float>((x + flgx * mHcount) * TIPS_IN_CLUSTER + 8), 1,
                         static_cast<float>((z + flgz * mDcount) * TIPS_IN_CLUSTER + 8)};
    return viewVolumeCheck(view, centre, 5.68f);
}

} // namespace Morva::Engine
