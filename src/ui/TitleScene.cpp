#include "ui/TitleScene.h"

#include "data/Catalog.h"
#include "data/ResourceItem.h"
#include "data/resource/Bgm.h"
#include "data/resource/Bgs.h"
#include "game/GameMain.h"
#include "host/Audio.h"
#include "host/Graphics.h"
#include "host/HostUtil.h"
#include "host/Input.h"
#include "platform/Log.h"

#include <algorithm>

namespace Morva::Engine {

namespace {
constexpr float MAX_ALPHA = 255.0f;
constexpr const char* DEFAULT_NEW_GAME_TEXT = "New Game";
} // namespace

TitleScene::TitleScene(GameMain* owner, Common::Catalog* catalog) : owner(owner), catalog(catalog) {
    if (Common::Rom::GameSettings* gs = catalog ? catalog->getGameSettings() : nullptr) {
        title = &gs->title;
        if (auto* bg = catalog->getItemFromGuid<Common::Resource::ResourceItem>(title->titleBackgroundImage))
            backgroundImageId = Graphics::LoadImage(bg->path, 0, 0);
    }
    menuParamSet = owner->getMenuParamSet();
    if (!menuParamSet)
        Platform::Log::error("TitleScene: the title was made before the field scene's pause menu");
}

TitleScene::~TitleScene() = default;

void TitleScene::initialize() {
    state = State::FADEIN;
    screenAlpha = MAX_ALPHA;
    isVisibleLoadingText = false;
    menuParamSet = owner->getMenuParamSet();

    Common::Resource::Bgm* bgm = nullptr;
    Common::Resource::Bgs* bgs = nullptr;
    if (title && catalog) {
        if (!title->bgm.isEmpty()) bgm = catalog->getItemFromGuid<Common::Resource::Bgm>(title->bgm);
        if (!title->bgs.isEmpty()) bgs = catalog->getItemFromGuid<Common::Resource::Bgs>(title->bgs);
    }
    Audio::playOrStop(bgm, bgs);
}

void TitleScene::Update() {
    step(GameMain::getRelativeParam60FPS(), Input::KeyTest(Input::StateType::TRIGGER, Input::KeyStates::DECIDE));
}

void TitleScene::step(float dt, bool decide) {
    switch (state) {
    case State::FADEIN:
        isVisibleLoadingText = false;
        screenAlpha = std::max(0.0f, screenAlpha - FADE_SPEED * dt);
        if (screenAlpha <= 0) state = State::TITLE;
        break;
    case State::TITLE:
        if (decide) {
            Audio::PlaySound(owner->se.decide, 0.0f, 1.0f, 1.0f);
            state = State::FADEOUT_FOR_NEWGAME;
        }
        break;
    case State::FADEOUT_FOR_NEWGAME:
        screenAlpha += FADE_SPEED * dt;
        // The loading text has been drawn at least once before the frame stalls in the reset.
        if (screenAlpha >= MAX_ALPHA && isVisibleLoadingText) {
            screenAlpha = MAX_ALPHA;
            // The reset replaces the field scene and the scene change runs a nested frame.
            std::shared_ptr<TitleScene> keep = owner->titleScene;
            owner->DoReset(true, true);
            menuParamSet = owner->getMenuParamSet();
            owner->ChangeScene(GameMain::Scenes::MAP);
        }
        if (screenAlpha >= LOADING_TEXT_ALPHA) isVisibleLoadingText = true;
        break;
    default:
        break;
    }
}

void TitleScene::Draw() {
    const int vw = Graphics::ViewportWidth();
    const int vh = Graphics::ViewportHeight();
    if (backgroundImageId >= 0) {
        const BrisalMath::Rectangle source(0, 0, static_cast<float>(Graphics::GetImageWidth(backgroundImageId)),
                                           static_cast<float>(Graphics::GetImageHeight(backgroundImageId)));
        Graphics::DrawImage(backgroundImageId, BrisalMath::Rectangle(0, 0, static_cast<float>(vw), static_cast<float>(vh)),
                            source, 0);
    } else {
        Graphics::DrawFillRect(0, 0, vw, vh, 0, 0, 0, 255, 0);
        const std::string name = gameName();
        const BrisalMath::Vector2 size = Graphics::MeasureString(0, name);
        Graphics::DrawString(0, name, BrisalMath::Vector2((static_cast<float>(vw) - size.x) / 2, static_cast<float>(vh) / 3 - size.y / 2),
                             BrisalGfx::ColorValue(255, 255, 255, 255), 0);
    }
    if (state == State::TITLE) {
        const std::string text = newGameText();
        const BrisalMath::Vector2 size = Graphics::MeasureString(0, text);
        Graphics::DrawString(0, text, BrisalMath::Vector2((static_cast<float>(vw) - size.x) / 2, static_cast<float>(vh) * 2 / 3 - size.y / 2),
                             BrisalGfx::ColorValue(255, 255, 255, 255), 0);
    }
    const auto a = static_cast<std::uint8_t>(std::clamp(screenAlpha, 0.0f, MAX_ALPHA));
    Graphics::DrawFillRect(0, 0, vw, vh, 0, 0, 0, a, ZORDER);
    if (isVisibleLoadingText) owner->DrawLoadingText();
}

void TitleScene::finalize() {
    if (backgroundImageId >= 0) Graphics::UnloadImage(backgroundImageId);
    backgroundImageId = -1;
}

std::string TitleScene::gameName() const {
    return title ? title->TitleMainText() : std::string();
}

std::string TitleScene::newGameText() const {
    if (title && !title->selectItemNewGameText.empty()) return title->selectItemNewGameText;
    return DEFAULT_NEW_GAME_TEXT;
}

} // namespace Morva::Engine
