/*
 * Runs the title screen as a state machine: step() advances the painter and the windows, then acts
 * on the current state, and Draw() paints it. UpdateInput() leads from TITLE to the save list, the
 * options or the new-game fade. The windows answer through their result fields, which step()
 * polls. Both fades end in fadeOutTo(), which loads or resets the game and changes to the map
 * scene. The windows borrow the parameters of the field's pause menu, so placeWindows() has to run
 * again once that menu is replaced.
 */
#include "ui/TitleScene.h"

#include "data/Catalog.h"
#include "data/resource/Bgm.h"
#include "data/resource/Bgs.h"
#include "game/GameMain.h"
#include "host/Audio.h"
#include "host/Graphics.h"
#include "host/Input.h"
#include "platform/Log.h"
#include "ui/CommonWindow.h"
#include "ui/ConfigWindow.h"
#include "ui/SaveDataDetail.h"
#include "ui/SaveFileList.h"

#include <algorithm>

namespace Morva::Engine {

namespace {

constexpr float MAX_ALPHA = 255.0f;

using Kind = TitleDrawer::SelectItemKind;
using Orientation = Common::Rom::GameSettings::TitleScreen::SelectItemSortOrientation;

// Window centres and sizes on the canvas.
struct Place {
    int x, y, w, h;
};
// Centre 164 with width 312 spans x 8 to 320, and the preview spans 328 to 952, which leaves 8
// between them. The options window covers 16 to 952.
constexpr Place LIST_PLACE{164, 260, 312, 486};
constexpr Place DETAIL_PLACE{640, 260, 624, 486};
constexpr Place CONFIG_PLACE{484, 260, 936, 486};

} // namespace

// ---- Life ----

TitleScene::TitleScene(GameMain* owner, Common::Catalog* catalog)
    : owner(owner), catalog(catalog), list(std::make_unique<SaveFileList>()),
      detail(std::make_unique<SaveDataDetail>()), config(std::make_unique<ConfigWindow>()) {
    // Leaves title non-null with or without a catalog, so later code reads it unchecked. It points
    // into the catalog's settings, which must therefore outlive the scene.
    Common::Rom::GameSettings* gs = catalog ? catalog->getGameSettings() : nullptr;
    title = gs ? &gs->title : &defaultTitle;
    titleDrawer.SetTitleData(title, catalog);
    titleDrawer.Update();
    titleDrawer.Update();
    if (!owner->getMenuParamSet())
        Platform::Log::error("TitleScene: the title was made before the field scene's pause menu");
    placeWindows();
    InitializeSelectMenu(*list);
}

// Defined here because the header only forward-declares the window classes, and unique_ptr needs
// the complete types to delete them.
TitleScene::~TitleScene() = default;

void TitleScene::placeWindows() {
    CommonWindowParamSet* set = owner->getMenuParamSet();
    list->Initialize(set, LIST_PLACE.x, LIST_PLACE.y, LIST_PLACE.w, LIST_PLACE.h);
    detail->Initialize(set, DETAIL_PLACE.x, DETAIL_PLACE.y, DETAIL_PLACE.w, DETAIL_PLACE.h);
    config->Initialize(set, CONFIG_PLACE.x, CONFIG_PLACE.y, CONFIG_PLACE.w, CONFIG_PLACE.h);
}

void TitleScene::initialize() {
    state = State::FADEIN;
    screenAlpha = MAX_ALPHA;
    isVisibleLoadingText = false;
    placeWindows();
    InitializeSelectMenu(*list);

    Common::Resource::Bgm* bgm = nullptr;
    Common::Resource::Bgs* bgs = nullptr;
    if (catalog) {
        if (!title->bgm.isEmpty()) bgm = catalog->getItemFromGuid<Common::Resource::Bgm>(title->bgm);
        if (!title->bgs.isEmpty()) bgs = catalog->getItemFromGuid<Common::Resource::Bgs>(title->bgs);
    }
    Audio::playOrStop(bgm, bgs);
}

void TitleScene::finalize() {
    titleDrawer.Release();
}

// ---- The frame ----

void TitleScene::Update() {
    using K = Input::KeyStates;
    using T = Input::StateType;
    Controls c;
    c.up = Input::KeyTest(T::REPEAT, K::UP);
    c.down = Input::KeyTest(T::REPEAT, K::DOWN);
    c.left = Input::KeyTest(T::REPEAT, K::LEFT);
    c.right = Input::KeyTest(T::REPEAT, K::RIGHT);
    c.decide = Input::KeyTest(T::TRIGGER, K::DECIDE);
    // Only touch 0 counts; without an input core or a new touch, c.touch stays empty.
    if (InputCore* input = Input::instance(); input && input->isTouchDown(0)) c.touch = input->getTouchPos(0);
    step(GameMain::getRelativeParam60FPS(), c);
}

void TitleScene::step(float dt, const Controls& controls) {
    // A load or a reset replaces the field scene, and the scene change runs a nested frame.
    std::shared_ptr<TitleScene> keep = owner->titleScene;
    // The painter stands still during the fades and runs on behind the open windows.
    if (state != State::FADEIN && state != State::FADEOUT_FOR_CONTINUE && state != State::FADEOUT_FOR_NEWGAME)
        titleDrawer.step(dt);
    // Updated before the switch, so that a result set here is acted on in the same frame.
    list->Update();
    detail->Update();
    config->Update();

    switch (state) {
    case State::FADEIN:
        isVisibleLoadingText = false;
        // At dt 1 the fade takes 32 steps: 31 bring 255 down to 7, and the last is held at 0. The
        // menu is first read in the step after that.
        screenAlpha = std::max(0.0f, screenAlpha - FADE_SPEED * dt);
        if (screenAlpha <= 0) state = State::TITLE;
        break;
    case State::TITLE:
        if (titleDrawer.animationState == TitleDrawer::AnimationState::End) UpdateInput(controls);
        break;
    case State::CONTINUE: {
        // Must come before isExisted(), which has to answer for the slot now highlighted. A result
        // of -1 means no choice yet; -2, or a slot without data, goes back to the title with the
        // cancel sound.
        detail->CurrentIndex(list->selected);
        const int result = list->result;
        if (result == -1) break;
        if (result != -2 && detail->isExisted()) {
            playSe(owner->se.decide);
            // Kept because the list is hidden at once, while the load waits for the end of the
            // fade.
            selectedSaveIndex = result;
            state = State::FADEOUT_FOR_CONTINUE;
        } else {
            playSe(owner->se.cancel);
            state = State::TITLE;
        }
        list->Hide();
        detail->Hide();
        break;
    }
    case State::FADEOUT_FOR_CONTINUE:
        fadeOutTo(dt, true);
        break;
    case State::FADEOUT_FOR_NEWGAME:
        fadeOutTo(dt, false);
        break;
    case State::CONFIG:
        switch (config->result) {
        case -1:
            break;
        case ConfigWindow::RESTORE_INDEX:
            playSe(owner->se.item);
            config->RestoreDefaults();
            // Cleared so that the request is handled once and not again in the next frame.
            config->result = -1;
            break;
        case -2:
            // Leaving keeps the changed options; they are not rolled back.
            config->Apply();
            state = State::TITLE;
            playSe(owner->se.cancel);
            config->Hide();
            break;
        default:
            config->result = -1;
            config->Apply();
            break;
        }
        break;
    }
}

void TitleScene::fadeOutTo(float dt, bool load) {
    // At dt 1 the alpha reaches 200 on step 25, which turns the text on, and 256 on step 32, which
    // hands over. One long step from 0 past 255 only turns the text on, and the hand-over waits
    // for the next step.
    screenAlpha += FADE_SPEED * dt;
    // The loading text has been drawn at least once before the frame stalls in the load.
    if (screenAlpha >= MAX_ALPHA && isVisibleLoadingText) {
        screenAlpha = MAX_ALPHA;
        if (load)
            owner->DoLoad(selectedSaveIndex);
        else
            owner->DoReset(true, true);
        // The old field's pause menu is gone with it: the windows follow the new one.
        placeWindows();
        owner->ChangeScene(GameMain::Scenes::MAP);
    }
    // Also runs after the scene change, so the scene must still be alive here; step() holds a
    // reference for that.
    if (screenAlpha >= LOADING_TEXT_ALPHA) isVisibleLoadingText = true;
}

void TitleScene::Draw() {
    Graphics::BeginDraw();
    titleDrawer.Draw(Graphics::ScreenWidth(), Graphics::ScreenHeight(),
                     state == State::TITLE || state == State::FADEOUT_FOR_CONTINUE);
    list->Draw();
    detail->Draw();
    config->Draw();
    // Clamped before the cast because a fade-out can overshoot, for example to 256, which does not
    // fit in eight bits.
    const auto a = static_cast<std::uint8_t>(std::clamp(screenAlpha, 0.0f, MAX_ALPHA));
    Graphics::DrawFillRect(0, 0, Graphics::ViewportWidth(), Graphics::ViewportHeight(), 0, 0, 0, a, ZORDER);
    if (isVisibleLoadingText) owner->DrawLoadingText();
    Graphics::EndDraw();
}

// ---- The menu ----

void TitleScene::InitializeSelectMenu(SaveFileList& saves) {
    const bool any = saves.availableDataCount > 0;
    titleDrawer.SetSelectItemEnable(Kind::Continue, any);
    titleDrawer.SetSelectItem(any ? Kind::Continue : Kind::NewGame);
}

int TitleScene::touchedItem(BrisalMath::Vector2 at) const {
    const std::vector<BrisalMath::Vector2> anchors = titleDrawer.getSelectItemPos();
    const std::vector<Point> sizes = titleDrawer.getSelectItemSize();
    for (int i = 0; i < int(anchors.size()) && i < int(sizes.size()); ++i) {
        const BrisalMath::Vector2 p = anchors[size_t(i)];
        const float w = float(sizes[size_t(i)].x), h = float(sizes[size_t(i)].y);
        // The anchor sits at another corner or edge of each item's text box, by the orientation.
        float left = 0, right = 0;
        // Item 0 hangs below its anchor, item 1 is centred on it and item 2 stands above it. With
        // p.y 300 and h 40 they span 300 to 340, 280 to 320 and 260 to 300. The horizontal layout
        // replaces these values.
        float top = p.y - float(i) * h / 2, bottom = p.y + float(2 - i) * h / 2;
        switch (title->selectItemSortOrientation) {
        case Orientation::Vertical:
            left = p.x - w / 2, right = p.x + w / 2;
            break;
        case Orientation::Horizontal:
            left = p.x, right = p.x + w, top = p.y - h / 2, bottom = p.y + h / 2;
            break;
        case Orientation::DiagonalRightUp:
            // With p.x 200 and w 100, items 0, 1 and 2 span 100 to 200, 150 to 250 and 200 to 300.
            // The other diagonal mirrors this.
            left = p.x - float(2 - i) * w / 2, right = p.x + float(i) * w / 2;
            break;
        case Orientation::DiagonalRightDown:
            left = p.x - float(i) * w / 2, right = p.x + float(2 - i) * w / 2;
            break;
        default:
            return -1;
        }
        // The bounds are cut to whole pixels and excluded, so a point on an edge shared by two
        // boxes hits neither.
        if (at.x > float(int(left)) && at.x < float(int(right)) && at.y > float(int(top)) &&
            at.y < float(int(bottom)))
            return i;
    }
    return -1;
}

void TitleScene::UpdateInput(const Controls& c) {
    bool prev = false, next = false;
    switch (title->selectItemSortOrientation) {
    case Orientation::Vertical:
    case Orientation::DiagonalRightUp:
    case Orientation::DiagonalRightDown:
        prev = c.up, next = c.down;
        break;
    case Orientation::Horizontal:
        prev = c.left, next = c.right;
        break;
    }

    bool decide = c.decide;
    if (c.touch) {
        const int i = touchedItem(*c.touch);
        // A touch on the highlighted item decides; on another item it only moves the highlight, so
        // choosing that one takes a second touch.
        if (i >= 0 && i == titleDrawer.currentSelectItemIndex) {
            decide = true;
        } else if (i >= 0) {
            playSe(owner->se.select);
            // Relies on the Kind values following the order of the painter's items.
            titleDrawer.SetSelectItem(Kind(i));
        }
    }

    if (prev || next) {
        // With both directions pressed, the previous item wins.
        if (prev)
            titleDrawer.MoveCursorPrevItem();
        else
            titleDrawer.MoveCursorNextItem();
        titleDrawer.ResetCursorAnimation();
        playSe(owner->se.select);
    }

    // Tested after the moves, so a decide in the same frame as a direction acts on the newly
    // highlighted item.
    if (!decide) return;
    if (!titleDrawer.IsEnableCurrentSelectItem()) {
        playSe(owner->se.cancel);
        return;
    }
    playSe(owner->se.decide);
    switch (titleDrawer.CurrentSelectItemKind()) {
    case Kind::Option:
        showConfig();
        break;
    case Kind::Continue:
        showLoadMenu();
        break;
    case Kind::NewGame:
        state = State::FADEOUT_FOR_NEWGAME;
        break;
    }
}

void TitleScene::showLoadMenu() {
    state = State::CONTINUE;
    list->Show();
    detail->Show();
}

void TitleScene::showConfig() {
    state = State::CONFIG;
    config->Show();
}

void TitleScene::playSe(int id) const {
    Audio::PlaySound(id, 0, 1, 1);
}

} // namespace Morva::Engine
