// The field camera's frame: the camera keys with the map's limits, the smooth turns of the grid
// control and of scripts, the projection and view of each drawn frame, and the screen position
// of a character through them.
#include "data/Catalog.h"
#include "field/FieldNumbers.h"
#include "field/MapCharacter.h"
#include "field/MapData.h"
#include "field/MapScene.h"
#include "field/SkyDrawer.h"
#include "host/Entry.h"
#include "host/Graphics.h"
#include "host/Input.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace Morva::Engine {

using BrisalMath::Matrix4;
using BrisalMath::Vector3;
using BrisalMath::Vector4;
using CameraControlMode = Common::Rom::Map::CameraControlMode;
using Key = Input::KeyStates;
using Press = Input::StateType;

namespace {

// Multiplying by this turns degrees into radians; the camera angles are kept in degrees and
// converted where a matrix or sine needs them.
constexpr float DEG = 3.1415927f / 180;
// Degrees a running turn moves per 60-fps frame.
constexpr float EVENT_SCROLL_STEP = 4;
constexpr float INPUT_SCROLL_STEP = 3;

// Tests the key's DIRECT state, so a camera key acts in each frame it stays down, unlike the
// TRIGGER tests for reset and mode change.
bool held(Key key) {
    return Input::KeyTest(Press::DIRECT, key);
}

} // namespace

// Sorts a heading into one of four 90-degree sectors, each centred on its direction. The 405 is 45
// degrees to centre the sectors plus 360 to lift negative angles above zero: 90 becomes 135 and
// sector 1, which gives 2, while -90 becomes 315 and sector 3, which gives 3. The fifth entry
// repeats the first, so an index of 4 would still give a valid direction.
int MapScene::DegreeToCharacterDirection(float yAngle) {
    static constexpr std::array<int, 5> SECTORS = {0, 2, 1, 3, 0};
    const float a = std::fmod(std::fmod(finiteOr0(yAngle), 360.0f) + 405, 360.0f);
    return SECTORS[static_cast<std::size_t>(std::clamp(truncToInt(a / 90), 0, 4))];
}

// ---- Keys and turns ----

void MapScene::UpdateCamera() {
    // Keys are ignored while a battle, an event turn, the hero's own rotation or a script moves
    // the camera. A turn begun by input does not block them, but updateCameraScroll runs
    // afterwards and overwrites yangle while that turn lasts. The scroll step runs in every case,
    // or an event turn would never finish.
    if (!isBattle && !isCameraScrollByEvent && !(hero && hero->IsRotating()) && cameraMovesByScript == 0)
        updateCameraKeys();
    updateCameraScroll();
}

// Applies the held camera keys, scaled by the 60-fps frame factor so that speed does not depend on
// the frame rate. VIEW turns twice as fast as the other modes and in the opposite sense, because
// there the eye itself turns instead of circling a target.
void MapScene::updateCameraKeys() {
    const float f = GameMain::getRelativeParam60FPS();
    const bool view = cameraControlMode == CameraControlMode::VIEW;
    const bool normal = cameraControlMode == CameraControlMode::NORMAL;
    if (!mapFixCamera) {
        // The map's own settings widen the pitch range outside VIEW: with an xAngle of -30 the
        // upper limit is -30 instead of -35. The lower limit stops just short of -90 unless the
        // map asks for less, since at -90 the line of sight would lie along the up vector given to
        // lookat.
        const Common::Rom::ThirdPersonCameraSettings tp = getTpCamera();
        if (held(Key::CAMERA_VERTICAL_ROT_UP))
            xangle =
                view ? std::min(xangle + 2 * f, 270.0f) : std::max(xangle - f, std::min(-89.999f, tp.xAngle));
        else if (held(Key::CAMERA_VERTICAL_ROT_DOWN))
            xangle =
                view ? std::max(xangle - 2 * f, -270.0f) : std::min(xangle + f, std::max(-35.0f, tp.xAngle));

        if (held(Key::CAMERA_HORIZONTAL_ROT_CLOCKWISE))
            yangle += view ? 2 * f : -f;
        else if (held(Key::CAMERA_HORIZONTAL_ROT_COUNTER_CLOCKWISE))
            yangle -= view ? 2 * f : -f;

        if (view || normal) {
            const Common::Rom::FirstPersonCameraSettings fp = getFpCamera();
            if (held(Key::CAMERA_ZOOM_IN)) {
                if (mUsePerspective)
                    fovy -= (view ? 0.25f : 0.05f) * f;
                else
                    orthozoom -= (view ? 0.01f : 0.005f) * f;
                // Both zoom values are clamped whichever projection is in use. Outside VIEW the
                // narrowest angle is a tenth of the map's: a fov of 30 can be zoomed in to 3.
                fovy = std::max(fovy, view ? std::min(5.0f, fp.fov) : tp.fov / 10);
                orthozoom = std::max(orthozoom, 0.5f);
            } else if (held(Key::CAMERA_ZOOM_OUT)) {
                if (mUsePerspective)
                    fovy += (view ? 0.25f : 0.05f) * f;
                else
                    orthozoom += (view ? 0.01f : 0.005f) * f;
                // In NORMAL the map's own fov is the widest angle, so zooming out cannot go beyond
                // the starting view; VIEW allows at least 45.
                const float widest = view ? std::max(45.0f, fp.fov) : tp.fov;
                if (fovy >= widest) fovy = widest;
                orthozoom = std::min(orthozoom, 1.5f);
            }
        }

        if (Input::KeyTest(Press::TRIGGER, Key::CAMERA_POSITION_RESET)) {
            if (view)
                resetViewCamera();
            else if (normal)
                resetCamera();
        }
    }
    // The mode switch has its own lock, separate from mapFixCamera, so a map can fix the angles
    // and still let the mode change, or the reverse.
    if (!mapFixCameraMode && Input::KeyTest(Press::TRIGGER, Key::CAMERA_CONTROL_MODE_CHANGE)) {
        int next = static_cast<int>(cameraControlMode) + 1;
        if (next >= static_cast<int>(CameraControlMode::NUM))
            next = static_cast<int>(CameraControlMode::NORMAL);
        changeCameraMode(static_cast<CameraControlMode>(next));
    }
}

// Advances the running turn and writes yangle from startAngleY plus the part already turned. An
// event turn takes precedence over an input turn. At full speed an event turn of 90 degrees stands
// at 88 after 22 frames, and the next step to 92 ends it.
void MapScene::updateCameraScroll() {
    const float step = isCameraScrollByEvent   ? EVENT_SCROLL_STEP
                       : isCameraScrollByInput ? INPUT_SCROLL_STEP
                                               : 0;
    if (step > 0) {
        // A zero frame step (the game paused) leaves the turn where it is until time runs again.
        const float f = GameMain::getRelativeParam60FPS();
        const float c = currentScrollAngleY, t = targetScrollAngleY;
        float next = c;
        if (c < t)
            next = c + step * f;
        else if (c > t)
            next = c - step * f;
        currentScrollAngleY = next;
        yangle = startAngleY + next;
        // The target counts as reached when this step meets or passes it from either side; a turn
        // of zero length ends at once.
        if ((c <= t && next >= t) || (c >= t && next <= t)) {
            // The final angle comes from the stored heading, not from the sum, which removes the
            // overshoot of the last step.
            yangle = scrollAngleY;
            currentScrollAngleY = targetScrollAngleY = 0;
            isCameraScrollByEvent = isCameraScrollByInput = false;
        }
    }
    yangle = wrapDegrees(yangle);
}

// Starts a turn that ends at the hero's facing plus degree, or lengthens the input turn already
// running. The target is stored as a distance from the present angle, so a camera that was off the
// hero's axis is brought back onto it.
void MapScene::ScrollCameraY(int degree) {
    if (degree == 0) return;
    const float d = static_cast<float>(degree), y0 = finiteOr0(yangle), h = CharacterDirectionToDegree(hero);
    if (isCameraScrollByInput) {
        targetScrollAngleY += d;
    } else {
        currentScrollAngleY = 0;
        float t;
        // Past 360 the distance is first taken across the wrap: from 350 with the hero at 0 and a
        // degree of 90 it is 100, ending at 450, the same heading as 90. When that result does not
        // cross 360 the plain difference is used: from 300 with the hero at 270, -120 is replaced
        // by 60, ending at 360.
        if (d + y0 > 360) {
            t = d + 360 - h - y0;
            if (y0 + t <= 360) t = d - (y0 - h);
        } else {
            t = d + h - y0;
        }
        // Never more than a whole turn either way.
        t = std::fmod(t, 360.0f);
        targetScrollAngleY = t;
        startAngleY = y0;
    }
    scrollAngleY = wrapDegrees(d + h);
    isCameraScrollByInput = true;
}

// Starts a scripted turn measured from the angle that resetViewCamera sets. That angle is copied
// to startAngleY and the former yangle is put back, so the picture does not change until the next
// scroll step.
void MapScene::EventScrollCameraY(int degree) {
    if (degree == 0) return;
    const float remembered = yangle;
    resetViewCamera();
    startAngleY = yangle;
    targetScrollAngleY = static_cast<float>(degree);
    yangle = remembered;
    scrollAngleY = wrapDegrees(static_cast<float>(degree) + CharacterDirectionToDegree(hero));
    isCameraScrollByEvent = true;
}

// ---- Projection and view ----

void MapScene::createCameraMatrix(Matrix4& p, Matrix4& v) {
    const float aspect = owner ? owner->getScreenAspect() : 16.0f / 9.0f;
    const Vector3 up{0, 1, 0};
    Vector3 eye, look;
    float nearPlane = 1, farPlane = 100;
    if (cameraControlMode == CameraControlMode::VIEW) {
        const Vector3 h = hero ? hero->getPosition() : Vector3{};
        // The rotations stand to the right of the translation, so they do not move the eye: it
        // stays at the hero's position raised by eyeHeight.
        const Matrix4 m = Matrix4::translate(h.x, h.y + eyeHeight, h.z) * Matrix4::rotateY(yangle * DEG) *
                          Matrix4::rotateX(-xangle * DEG);
        const Vector3 at = m.translation();
        eye = {-at.x, at.y, at.z};
        // The pitch in degrees serves as the height difference of the look-at point.
        look = eye + Vector3(-100 * std::sin(yangle * DEG), -xangle, -100 * std::cos(yangle * DEG));
        nearPlane = 0.1f;
        farPlane = 100;
        if (mapDrawer) mapDrawer->setShadowCenter({h.x, -h.y, h.z});
    } else {
        // Outside VIEW the camera circles its target: an offset of length dist is pitched, then
        // turned, and added to the look-at point with x mirrored.
        const Matrix4 r = Matrix4::rotateY(yangle * DEG) * Matrix4::rotateX(xangle * DEG);
        const Vector3 o = (r * Vector3(0, 0, dist)).getXYZ();
        const Vector3 t = GetLookAtTarget();
        look = {t.x, -t.y, t.z};
        eye = look + Vector3(-o.x, o.y, o.z);
        // The near plane keeps 50 units in front of the target: a dist of 60 gives planes at 10
        // and 180, a dist of 20 gives 1 and 100.
        nearPlane = dist - 50 > 0 ? dist - 50 : 1;
        farPlane = std::max(3 * dist, 100.0f);
        if (mapDrawer) mapDrawer->setShadowCenter(look);
    }
    SkyDrawer* sky = mapDrawer ? mapDrawer->GetSkyDrawer() : nullptr;
    if (sky) sky->setPlayerOffset(GetLookAtTarget());
    // The inverse turns the camera's placement into the world-to-camera matrix; characterScreenPos
    // inverts it again to find the camera's position.
    v = Matrix4::inverse(Matrix4::lookat(eye, look, up));
    // Multiplied in front of the projection, the shake shifts the finished image by the same
    // amount at every depth.
    const Matrix4 shake = Matrix4::translate(mShakeVal.x, mShakeVal.y, 0);
    if (mUsePerspective) {
        p = shake * Matrix4::perspectiveFOV(fovy * DEG, aspect, nearPlane, farPlane);
        // The sky gets its own depth range of 1 to 1000, so the scene's nearer far plane does not
        // cut it off.
        if (sky) sky->setProj(shake * Matrix4::perspectiveFOV(fovy * DEG, aspect, 1, 1000));
    } else {
        // A smaller orthozoom shows less of the map: an mOrthoHeight of 10 at zoom 0.5 gives a
        // view 5 units high.
        const float h = mOrthoHeight * orthozoom;
        p = Matrix4::ortho(-aspect * h / 2, aspect * h / 2, h / 2, -h / 2, -300, 500);
    }
}

// ---- Screen positions ----

void MapScene::GetCharacterScreenPos(const MapCharacter* chr, int& x, int& y, EffectPosType pos) const {
    // Uses the matrices last filled by Draw, so before this frame's drawing the result belongs to
    // an earlier view.
    characterScreenPos(chr, x, y, pp, vv, pos);
}

void MapScene::GetCharacterScreenPos(const MapCharacter* chr, int& x, int& y, const Matrix4& proj,
                                     const Matrix4& view, EffectPosType pos) const {
    characterScreenPos(chr, x, y, proj, view, pos);
}

// Works from the matrices passed in, which here hide the members of the same names. A null
// character or an unlisted pos can return with x and y untouched, so callers must give them a
// value first.
void MapScene::characterScreenPos(const MapCharacter* chr, int& x, int& y, const Matrix4& pp,
                                  const Matrix4& vv, EffectPosType pos) {
    if (!chr) return;
    const Vector3 forward = Vector3::normalize({vv.m02(), 0, vv.m22()});
    const Vector4 camera = Matrix4::inverse(vv) * Vector4(0, 0, 0, 1);
    const Vector3 toChr = Vector3::normalize(Vector3(chr->x, 0, chr->z) - Vector3(camera.x, 0, camera.z));
    // A character straight above or below the camera has no direction: it counts as ahead.
    const float cosine = finiteOr0(Vector3::dotProduct(forward, toChr));
    // Points behind the camera are rejected before the division by w, which would otherwise mirror
    // them back onto the screen. The clamp keeps rounding from pushing the cosine outside the
    // range of acos.
    if (std::acos(std::clamp(cosine, -1.0f, 1.0f)) / DEG > 90) {
        x = y = OFF_SCREEN;
        return;
    }
    float lift;
    switch (pos) {
    case EffectPosType::Head:
        lift = 2;
        break;
    case EffectPosType::Body:
        lift = 1;
        break;
    case EffectPosType::Ground:
        lift = 0;
        break;
    default:
        return;
    }
    const Vector3 at = chr->getPosition();
    const Vector4 clip = (pp * vv) * Vector3(at.x, -(at.y + lift), at.z);
    const Vector4 ndc = clip / clip.w;
    const float w = static_cast<float>(Graphics::ViewportWidth()),
                h = static_cast<float>(Graphics::ViewportHeight());
    // This factor is 1 when viewport and window have the same aspect. For a viewport 960 wide,
    // ndc.x of 0 then gives 480 and 1 gives 720.
    const float k = finiteOr0(h / w * Brisal::Entry::getMainWindowAspect());
    x = truncToInt(w * (k * finiteOr0(ndc.x) * 0.25f + 0.5f));
    y = truncToInt((finiteOr0(ndc.y) * -0.25f + 0.5f) * h);
    if (pos == EffectPosType::Ground) y += EFFECT_2D_GROUND_OFFSET;
}

} // namespace Morva::Engine
