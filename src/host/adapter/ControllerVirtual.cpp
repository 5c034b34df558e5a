/*
 * Lays the gadgets out once, then runs them frame by frame: touches are read, a touch may step the
 * camera mode, and the gadgets move and are drawn in one fixed order. Which of them appear is
 * worked out in getShowGadget() from the requested set, the camera mode and the two map flags, and
 * show() turns the answer into state changes. The last request is kept so that a mode change can
 * replay it. Key and axis queries read the gadgets as they stand at that moment. Until
 * initialize() has run the lists are empty and there is nothing to show or press.
 */
#include "host/adapter/ControllerVirtual.h"

#include "host/adapter/Controller.h"

#include <algorithm>
#include <unordered_map>

namespace BrisalIO {

using BrisalMath::Vector2;
using BrisalMath::Vector3;
using BrisalMath::Vector4;
using Parts = ResourceManager::Image::Parts;
using Image = ResourceManager::Image;
using State = ButtonGadget::State;

namespace {

constexpr float kLayer = -10;

// Places a gadget at rest in its shown pose, with its disabled and hidden poses beside it.
void place(ButtonGadget& gadget, Vector2 shown, Vector2 hiddenOffset, std::optional<Vector4> disabledColor,
           std::optional<Vector4> hiddenColor) {
    // The disabled pose shares the shown position; the hidden one is the shown position plus the
    // offset. Shown at (100, 50) with an offset of (240, -135), a gadget hides at (340, -85).
    const Vector3 pos(shown.x, shown.y, kLayer);
    gadget.setShowAnim(ButtonGadget::AnimData(pos, std::nullopt));
    gadget.setDisableAnim(ButtonGadget::AnimData(pos, disabledColor));
    gadget.setHideAnim(
        ButtonGadget::AnimData(Vector3(pos.x + hiddenOffset.x, pos.y + hiddenOffset.y, kLayer), hiddenColor));
}

// Keeps the order of what remains. The lists filtered here hold no nulls, so a null in gone
// matches nothing and callers can pass getButton() results untested.
void removeFrom(std::vector<ButtonGadget*>& list, const std::vector<ButtonGadget*>& gone) {
    std::erase_if(list,
                  [&](ButtonGadget* g) { return std::find(gone.begin(), gone.end(), g) != gone.end(); });
}

bool contains(const std::vector<ButtonGadget*>& list, const ButtonGadget* gadget) {
    return std::find(list.begin(), list.end(), gadget) != list.end();
}

} // namespace

// Buttons, then the stick, then the sliders, which is both the update and the draw order. The
// pointers are borrowed and die when initialize() clears the lists.
std::vector<ButtonGadget*> ControllerVirtual::allGadgets() {
    std::vector<ButtonGadget*> all;
    for (auto& g : mButtonList)
        all.push_back(g.get());
    for (auto& g : mStickList)
        all.push_back(g.get());
    for (auto& g : mSliderList)
        all.push_back(g.get());
    return all;
}

void ControllerVirtual::initialize() {
    mButtonList.clear();
    mStickList.clear();
    mSliderList.clear();
    // One gadget per enum value, made in enum order, because getButton() uses the value as the
    // index. MAX is only the count.
    for (int i = 0; i < static_cast<int>(Button::MAX); ++i)
        mButtonList.push_back(std::make_unique<ButtonGadget>(this));
    mStickList.push_back(std::make_unique<StickGadget>(this));
    for (int i = 0; i < static_cast<int>(Slider::MAX); ++i)
        mSliderList.push_back(std::make_unique<SliderGadget>(this));

    const Vector2 S(960, 540);
    // U is an eighth of the canvas, (120, 67.5), used as a layout grid; V is a quarter, (240,
    // 135), the distance gadgets slide when they hide.
    const Vector2 U = S / 8, V = S / 4;
    const Vector4 faint(1, 1, 1, 0.1f), clear(1, 1, 1, 0);

    ButtonGadget& check = *getButton(Button::CHECK);
    check.setParts(Parts::CHECK);
    Vector2 size = Image::getSize(Parts::CHECK);
    // With no hidden offset the button fades where it stands: a tenth of full alpha when disabled,
    // none when hidden.
    place(check, {S.x - size.x - 20, S.y - size.y}, {}, faint, clear);
    // Comes to 750, 421.875, 960, 540, the bottom right part of the canvas.
    check.setHitRange(Vector4(6.25f * U.x, 6.25f * U.y, 8 * U.x, 8 * U.y));

    ButtonGadget& menu = *getButton(Button::MENU);
    menu.setParts(Parts::MENU);
    size = Image::getSize(Parts::MENU);
    // Centred on the top right corner, so a quarter of the picture is on the canvas. Hiding moves
    // it 240 right and 135 up, as y grows downwards.
    place(menu, {S.x - size.x / 2, -size.y / 2}, {V.x, -V.y}, std::nullopt, std::nullopt);

    ButtonGadget& camera = *getButton(Button::CAMERA);
    camera.setParts(Parts::CAMERA);
    const Vector2 cameraSize = Image::getSize(Parts::CAMERA);
    place(camera, {-cameraSize.x / 2, -cameraSize.y / 2}, {-V.x, -V.y}, std::nullopt, std::nullopt);

    ButtonGadget& dash = *getButton(Button::DASH);
    dash.setParts(Parts::DASH);
    const Vector2 dashSize = Image::getSize(Parts::DASH);
    place(dash, {S.x - dashSize.x + 30, S.y - dashSize.y - 130}, {}, clear, clear);
    dash.setHitRange(Vector4(7 * U.x, 4 * U.y, 8 * U.x, 6 * U.y));

    // The stick's cell is as large as the dash button's (the same atlas).
    StickGadget& stick = *getStick(Stick::MOVE);
    stick.setParts(Parts::STICK);
    stick.setPartsCenter(Parts::STICK_CENTER);
    place(stick, {U.x - dashSize.x / 2, 6 * U.y - dashSize.y / 2}, {}, faint, clear);

    // The common bottom line of the FPS and reset buttons, read back from the camera button, which
    // must therefore be placed first. A camera picture 100 high gives -50 + 100 - 7 = 43.
    const float c = camera.GetAnimShow().Pos.y + cameraSize.y - 7;
    ButtonGadget& fps = *getButton(Button::FPS);
    fps.setParts(Parts::FPS);
    size = Image::getSize(Parts::FPS);
    place(fps, {U.x - 10, c - size.y}, {0, -V.y}, std::nullopt, std::nullopt);

    ButtonGadget& reset = *getButton(Button::RESET);
    reset.setParts(Parts::RESET);
    size = Image::getSize(Parts::RESET);
    place(reset, {S.x - U.x - size.x + 10, c - size.y}, {0, -V.y}, std::nullopt, std::nullopt);

    // The middle of the dash picture. Both zoom buttons are centred on it, so they follow when the
    // dash button is moved.
    const float d = dash.GetAnimShow().Pos.x + dashSize.x / 2;
    ButtonGadget& plus = *getButton(Button::ZOOM_PLUS);
    plus.setParts(Parts::PLUS);
    size = Image::getSize(Parts::PLUS);
    place(plus, {d - size.x / 2, 3 * U.y}, {V.x, 0}, std::nullopt, std::nullopt);

    ButtonGadget& minus = *getButton(Button::ZOOM_MINUS);
    minus.setParts(Parts::MINUS);
    size = Image::getSize(Parts::MINUS);
    place(minus, {d - size.x / 2, 1.75f * U.y}, {V.x, 0}, std::nullopt, std::nullopt);

    const Vector2 sliderSize = Image::getSize(Parts::SLIDER);
    SliderGadget& vertical = *getSlider(Slider::CAMERA_VERTICAL);
    vertical.setParts(Parts::SLIDER);
    vertical.setPartsCenter(Parts::SLIDER_CENTER);
    vertical.setIsVertical(true);
    // Mirrors d to the left side: a dash centre at 880 puts the vertical slider's centre at 80.
    // Upright, the slider is as wide as its picture is high, hence sliderSize.y below.
    const float e = S.x - d;
    place(vertical, {e - sliderSize.y / 2, 1.5f * U.y}, {-V.x, 0}, std::nullopt, std::nullopt);
    vertical.setHitMargin({sliderSize.y / 2, sliderSize.y / 2});

    SliderGadget& horizontal = *getSlider(Slider::CAMERA_HORIZONTAL);
    horizontal.setParts(Parts::SLIDER);
    horizontal.setPartsCenter(Parts::SLIDER_CENTER);
    // The check picture stands on the bottom edge, so b is 540 and the slider ends at 520. Its
    // right edge, 750, is where the check button's hit range starts.
    const float b = check.GetAnimShow().Pos.y + Image::getSize(Parts::CHECK).y;
    place(horizontal, {6.25f * U.x - sliderSize.x, b - 20 - sliderSize.y}, {0, V.y}, std::nullopt,
          std::nullopt);
    horizontal.setHitMargin({sliderSize.y / 2, sliderSize.y / 2});

    for (ButtonGadget* gadget : allGadgets())
        gadget->mAnimNow = gadget->GetAnimShow();
    hide(0);
}

void ControllerVirtual::update() {
    // Touches come first because updateMode() tests for a touch down. The mode step precedes the
    // gadget loop, so a state it sets is already in place when the gadgets update.
    mTouch.update();
    updateMode();
    for (ButtonGadget* gadget : allGadgets())
        gadget->update();
}

void ControllerVirtual::draw() {
    for (ButtonGadget* gadget : allGadgets())
        gadget->draw();
}

// The camera button is left out, so Normal mode can strip these six and still leave the way into
// the camera mode on screen.
std::vector<ButtonGadget*> ControllerVirtual::getCameraGadget() {
    std::vector<ButtonGadget*> list;
    for (Button b : {Button::FPS, Button::RESET, Button::ZOOM_PLUS, Button::ZOOM_MINUS})
        if (ButtonGadget* g = getButton(b)) list.push_back(g);
    for (Slider s : {Slider::CAMERA_HORIZONTAL, Slider::CAMERA_VERTICAL})
        if (ButtonGadget* g = getSlider(s)) list.push_back(g);
    return list;
}

std::vector<ButtonGadget*> ControllerVirtual::getShowGadget(ShowGadget set) {
    std::vector<ButtonGadget*> disabled, hidden;
    return getShowGadget(set, disabled, hidden);
}

std::vector<ButtonGadget*> ControllerVirtual::getShowGadget(ShowGadget set,
                                                            std::vector<ButtonGadget*>& disabled,
                                                            std::vector<ButtonGadget*>& hidden) {
    disabled.clear();
    hidden.clear();
    const std::vector<ButtonGadget*> all = allGadgets();
    // This set skips the mode and map filters below, and disabled and hidden come back empty.
    if (set == ShowGadget::All) return all;

    std::vector<ButtonGadget*> shown;
    ButtonGadget* check = getButton(Button::CHECK);
    ButtonGadget* stick = getStick(Stick::MOVE);
    auto add = [](std::vector<ButtonGadget*>& list, std::initializer_list<ButtonGadget*> gadgets) {
        for (ButtonGadget* g : gadgets)
            if (g) list.push_back(g);
    };
    switch (set) {
    case ShowGadget::Logo:
        break;
    case ShowGadget::Title:
    case ShowGadget::MessageChoices:
    case ShowGadget::Menu:
        add(disabled, {check, stick});
        break;
    case ShowGadget::Message:
    case ShowGadget::Event:
    case ShowGadget::Movie:
        add(shown, {check});
        add(disabled, {stick});
        break;
    case ShowGadget::Battle:
        add(shown, {getButton(Button::DASH), check, stick});
        break;
    default: // Walk, and any other value
        shown = all;
        break;
    }

    // Battle ignores the camera mode. In the other sets Photo empties both lists, which hides
    // everything, and Normal drops the camera gadgets: Walk starts with 11, loses 6 and keeps
    // check, dash, menu, camera and stick.
    if (set != ShowGadget::Battle) {
        if (mMode == Mode::Photo) {
            shown.clear();
            disabled.clear();
        } else if (mMode == Mode::Normal) {
            const auto cameraGadgets = getCameraGadget();
            removeFrom(shown, cameraGadgets);
            removeFrom(disabled, cameraGadgets);
        }
    }
    // The map flags act after the mode, so CameraShow cannot bring back a control that the map has
    // fixed.
    if (mapFixCamera)
        removeFrom(shown,
                   {getButton(Button::RESET), getButton(Button::ZOOM_PLUS), getButton(Button::ZOOM_MINUS),
                    getSlider(Slider::CAMERA_VERTICAL), getSlider(Slider::CAMERA_HORIZONTAL)});
    if (mapFixCameraMode) removeFrom(shown, {getButton(Button::FPS)});
    // Hidden is whatever is left over, so each gadget ends up in exactly one of the three lists.
    for (ButtonGadget* g : all)
        if (!contains(shown, g) && !contains(disabled, g)) hidden.push_back(g);
    return shown;
}

void ControllerVirtual::show(ShowGadget set, float time) {
    mShowTime = time;
    mShowGadget = set;
    mIsShow = true;
    std::vector<ButtonGadget*> disabled, hidden;
    const std::vector<ButtonGadget*> shown = getShowGadget(set, disabled, hidden);
    // Gadgets already in the wanted state are skipped, so repeating a request does not set their
    // state again.
    for (ButtonGadget* g : shown)
        if (!g->isShow()) g->setState(time, State::Show);
    for (ButtonGadget* g : disabled)
        if (!g->isDisable()) g->setState(time, State::Disable);
    // In the first frame of an event lock nothing is hidden yet, so a lock that lasts one frame
    // does not flicker the controller away.
    if (set == ShowGadget::Event && Controller::elapsedFramesDuringEvent < 2) return;
    // After the early return above, these hides wait for a later show() call with the frame count
    // at 2 or more.
    for (ButtonGadget* g : hidden)
        if (!g->isHide()) g->setState(time, State::Hide);
}

void ControllerVirtual::hide(float time) {
    for (ButtonGadget* g : allGadgets())
        if (!g->isHide()) g->setState(time, State::Hide);
    mIsShow = false;
    // A leftover Battle here would keep the dash button answering as cancel in getValue(). Replays
    // go by mIsShow, so this value does not bring the gadgets back.
    mShowGadget = ShowGadget::All;
    mShowTime = time;
}

void ControllerVirtual::updateModeShow() {
    if (mIsShow)
        show(mShowGadget, mShowTime);
    else
        hide(mShowTime);
}

void ControllerVirtual::updateMode() {
    if (!mTouch.isTouchDown()) return;
    ButtonGadget* camera = getButton(Button::CAMERA);
    // Outside battle Photo hides the camera button too, so a touch anywhere leaves the mode. The
    // return keeps that same touch from stepping on to CameraShow.
    if (mMode == Mode::Photo) {
        mMode = Mode::Normal;
        if (camera) camera->setColor(Vector4(255, 255, 255, 127.5f));
        updateModeShow();
        return;
    }
    if (!camera || !camera->isTouch()) return;
    // With both map flags set, all six camera gadgets would be filtered out again and CameraShow
    // would add nothing, so Normal goes straight to Photo.
    if (mMode == Mode::Normal && !(mapFixCamera && mapFixCameraMode)) {
        mMode = Mode::CameraShow;
        camera->setColor(Vector4(109, 247, 156, 191.25f));
    } else {
        mMode = Mode::Photo;
        camera->setColor(Vector4(0, 0, 0, 0));
    }
    updateModeShow();
}

Vector2 ControllerVirtual::getAxis() {
    StickGadget* stick = getStick(Stick::MOVE);
    return stick ? stick->getAxis() : Vector2();
}

bool ControllerVirtual::getValue(const std::string& keyName, int& value) {
    value = 0;
    // A filled button list means the stick and sliders exist too, since initialize() fills all
    // three. The lambdas below rely on this and do not test for null.
    if (!mEnable || mButtonList.empty()) return false;
    enum class Source {
        Up,
        Down,
        Left,
        Right,
        Decide,
        Cancel,
        Dash,
        Fps,
        Reset,
        ZoomIn,
        ZoomOut,
        Vertical,
        Horizontal
    };
    // Opposite rotation names share one source: the sign of the value gives the direction,
    // whichever of the two names was asked for.
    static const std::unordered_map<std::string, Source> kNames = {
        {"UP_0", Source::Up},
        {"DOWN_0", Source::Down},
        {"LEFT_0", Source::Left},
        {"RIGHT_0", Source::Right},
        {"DECIDE_0", Source::Decide},
        {"CANCEL_0", Source::Cancel},
        {"DASH_0", Source::Dash},
        {"PAD_CAMERA_CONTROL_MODE_CHANGE", Source::Fps},
        {"PAD_CAMERA_POSITION_RESET", Source::Reset},
        {"PAD_CAMERA_ZOOM_IN", Source::ZoomIn},
        {"PAD_CAMERA_ZOOM_OUT", Source::ZoomOut},
        {"PAD_CAMERA_VERTICAL_ROT_UP", Source::Vertical},
        {"PAD_CAMERA_VERTICAL_ROT_DOWN", Source::Vertical},
        {"PAD_CAMERA_HORIZONTAL_ROT_CLOCKWISE", Source::Horizontal},
        {"PAD_CAMERA_HORIZONTAL_ROT_COUNTER_CLOCKWISE", Source::Horizontal},
    };
    const auto it = kNames.find(keyName);
    if (it == kNames.end()) return false;

    using Dir = StickGadget::Button;
    // A diagonal counts for both of its axes: RIGHT_UP makes UP_0 and RIGHT_0 active together.
    auto direction = [&](Dir a, Dir b, Dir c) {
        const Dir d = getStick(Stick::MOVE)->getTouchButton();
        return d == a || d == b || d == c;
    };
    auto pressed = [&](Button b) { return getButton(b)->isTouch(); };
    auto slider = [&](Slider s) {
        const SliderGadget::Button b = getSlider(s)->getTouchButton();
        return b == SliderGadget::Button::PLUS ? 1 : b == SliderGadget::Button::MINUS ? -1 : 0;
    };

    bool active = false;
    switch (it->second) {
    case Source::Up:
        active = direction(Dir::UP, Dir::RIGHT_UP, Dir::LEFT_UP);
        break;
    case Source::Down:
        active = direction(Dir::DOWN, Dir::LEFT_DOWN, Dir::RIGHT_DOWN);
        break;
    case Source::Left:
        active = direction(Dir::LEFT, Dir::LEFT_DOWN, Dir::LEFT_UP);
        break;
    case Source::Right:
        active = direction(Dir::RIGHT, Dir::RIGHT_DOWN, Dir::RIGHT_UP);
        break;
    case Source::Decide:
        active = pressed(Button::CHECK);
        break;
    case Source::Cancel:
        // In battle the dash button doubles as cancel, so one press answers both DASH_0 and
        // CANCEL_0.
        active = pressed(Button::MENU) || (mShowGadget == ShowGadget::Battle && pressed(Button::DASH));
        break;
    case Source::Dash:
        active = pressed(Button::DASH);
        break;
    case Source::Fps:
        active = pressed(Button::FPS);
        break;
    case Source::Reset:
        active = pressed(Button::RESET);
        break;
    case Source::ZoomIn:
        active = pressed(Button::ZOOM_PLUS);
        break;
    case Source::ZoomOut:
        active = pressed(Button::ZOOM_MINUS);
        break;
    case Source::Vertical:
        value = slider(Slider::CAMERA_VERTICAL);
        return value != 0;
    case Source::Horizontal:
        value = slider(Slider::CAMERA_HORIZONTAL);
        return value != 0;
    }
    value = active ? 1 : 0;
    return active;
}

} // namespace BrisalIO
