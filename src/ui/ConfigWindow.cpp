/*
 * Edits the options in a working copy, settings, which reaches the game's record only through
 * Apply or RestoreDefaults. Show rebuilds the texts and refills the copy; each update reads the
 * pointer, lets the base move the cursor, then applies key steps and touch; drawing reads the same
 * copy. One row index ties strs, settings, maxIndexes and settingTextsArray together, so their
 * order has to match.
 */
#include "ui/ConfigWindow.h"

#include "data/GameSettings.h"
#include "data/gamedata/GameDataManager.h"
#include "data/gamedata/SystemData.h"
#include "host/Audio.h"
#include "host/Graphics.h"
#include "host/Input.h"
#include "host/adapter/Controller.h"
#include "ui/WindowOwner.h"

#include <algorithm>
#include <string>

namespace Morva::Engine {

namespace {
using Common::GameData::SystemData;
using K = Input::KeyStates;

// The labels and the close box stand in a list this wide; the values follow to its right.
constexpr int LABEL_WIDTH = 320;
constexpr int ROW_GAP = 16;
// applyVolumes and DrawGauge divide by a literal 100 and the touch code scales by 101, so a new
// maximum has to be carried over to them too.
constexpr int VOLUME_MAX = 100;

bool repeat(K k) {
    return Input::KeyTest(Input::StateType::REPEAT, k);
}

int imageWidth(int id) {
    return Graphics::GetRefCount(id) > 0 ? Graphics::GetImageWidth(id) : 0;
}
int imageHeight(int id) {
    return Graphics::GetRefCount(id) > 0 ? Graphics::GetImageHeight(id) : 0;
}
} // namespace

ConfigWindow::ConfigWindow() {
    cursorImgId = Graphics::LoadImage("./res/system/arrow.png", 0, 0);
    cursorImgWidth = imageWidth(cursorImgId);
    cursorImgHeight = imageHeight(cursorImgId);
    selectedImgId = Graphics::LoadImage("./res/system/arrow_selected.png", 0, 0);
    disableLeftAndRight = true;
}

SystemData* ConfigWindow::systemData() const {
    GameMain* game = p && p->owner ? p->owner->windowGame() : nullptr;
    return game && game->data ? game->data->system.get() : nullptr;
}

void ConfigWindow::Show() {
    CreateMenu();
    // CreateMenu zeroes settings and maxIndexes, so Reset has to follow it.
    Reset();
    maxItems = ROW_COUNT;
    setColumnNum(1);
    setRowNum(8, true, 0);
    itemOffset = ROW_GAP;
    PagedSelectWindow::Show();
}

void ConfigWindow::CreateMenu() {
    const Common::Rom::GameSettings* gs = p ? p->gs : nullptr;
    auto text = [gs](std::string Common::Rom::Glossary::*key) {
        return gs ? gs->glossary.*key : std::string();
    };
    using G = Common::Rom::Glossary;
    // The order follows the MessageSpeed values, because DrawString uses the setting as the index:
    // 0 shows message_moment, 3 shows message_slow.
    messageSpeedTexts = {text(&G::message_moment), text(&G::message_fast), text(&G::message_normal),
                         text(&G::message_slow)};
    menuTypeTexts = {text(&G::config_memory), text(&G::config_not_memory)};
    // The pointers lead to this object's own vectors, so a copy of the window would still point at
    // the texts of the first one.
    settingTextsArray = {nullptr, nullptr, &messageSpeedTexts, &menuTypeTexts};
    strs = {text(&G::bgm), text(&G::se), text(&G::message_speed), text(&G::cursor_position),
            text(&G::restore_defaults)};
    flags.assign(ROW_COUNT, true);
    settings.assign(SETTING_COUNT, 0);
    maxIndexes.assign(SETTING_COUNT, 0);
}

void ConfigWindow::Reset() {
    maxIndexes = {VOLUME_MAX, VOLUME_MAX, int(SystemData::MessageSpeed::SLOW),
                  int(SystemData::CursorPosition::NOT_KEEP)};
    const SystemData fresh;
    const SystemData& s = systemData() ? *systemData() : fresh;
    settings = {s.bgmVolume, s.seVolume, int(s.messageSpeed), int(s.cursorPosition)};
    // A stored value out of range is shown and edited within it; the options keep it until Apply.
    for (int i = 0; i < SETTING_COUNT; ++i)
        settings[size_t(i)] = std::clamp(settings[size_t(i)], 0, maxIndexes[size_t(i)]);
}

void ConfigWindow::Apply() {
    SystemData* s = systemData();
    if (!s || settings.size() < size_t(SETTING_COUNT)) return;
    s->bgmVolume = settings[0];
    s->seVolume = settings[1];
    s->messageSpeed = SystemData::MessageSpeed(settings[2]);
    s->cursorPosition = SystemData::CursorPosition(settings[3]);
}

void ConfigWindow::RestoreDefaults() {
    SystemData* s = systemData();
    if (!s) return;
    s->restoreDefaults();
    // Read back so that a later Apply writes the defaults and not the edits made before.
    settings = {s->bgmVolume, s->seVolume, int(s->messageSpeed), int(s->cursorPosition)};
    applyVolumes();
}

void ConfigWindow::applyVolumes() const {
    if (settings.size() < 2) return;
    Audio::setMasterVolume(float(settings[0]) / 100.0f, float(settings[1]) / 100.0f);
}

bool ConfigWindow::stepValue(int delta) {
    int& value = settings[size_t(selected)];
    const int next = value + delta;
    // A step past either end is refused, not wrapped: at 100, +1 returns false and the caller
    // plays no sound. selected must be 0 to 3 here.
    if (next < 0 || next > maxIndexes[size_t(selected)]) return false;
    value = next;
    return true;
}

void ConfigWindow::trackPointer() {
    InputCore* input = Input::instance();
    const bool held = input && input->controller && input->controller->isTouchPressed();
    // Uses pointerHeld from the last frame, so it must come before the assignment below: held,
    // held, up gives true only in the third frame.
    pointerReleased = pointerHeld && !held;
    pointerHeld = held;
}

void ConfigWindow::UpdateCallback() {
    trackPointer();
    PagedSelectWindow::UpdateCallback();
    // The close box (returnSelected above 0) and the restore row (index 4) have no entry in
    // settings, so key and touch editing stop here.
    if (returnSelected > 0 || selected < 0 || selected >= SETTING_COUNT ||
        settings.size() < size_t(SETTING_COUNT))
        return;
    bool changed = false;
    if (repeat(K::LEFT))
        changed = stepValue(-1);
    else if (repeat(K::RIGHT))
        changed = stepValue(+1);
    if (changed) {
        // Both volumes are heard at once, before the player applies them.
        applyVolumes();
        playSelectSe();
    }
    editValuesByTouch();
}

void ConfigWindow::editValuesByTouch() {
    InputCore* input = Input::instance();
    if (pointerHeld && input) {
        // Cleared in each held frame and set again only while the finger is on an arrow, so
        // sliding off it ends the repeat.
        BrisalIO::Controller::repeatTouchLeft = false;
        BrisalIO::Controller::repeatTouchRight = false;
        const Vector2 t = input->getTouchPos(0);
        const Vector2 origin = innerOrigin();
        const float L = origin.x, T = origin.y;
        const float aw = float(cursorImgWidth), ah = float(cursorImgHeight);
        const float vx = L + aw + 340, vw = float(innerWidth) - 2 * aw - 360;
        for (int i = 0; i < SETTING_COUNT; ++i) {
            const float band = T + float(i * (itemHeight + ROW_GAP) + itemHeight / 2);
            if (!(t.y > band && t.y < band + ah)) continue;
            if (t.x > L + LABEL_WIDTH && t.x < L + LABEL_WIDTH + aw) {
                BrisalIO::Controller::repeatTouchLeft = true;
                break;
            }
            if (t.x > L + float(innerWidth) - aw && t.x < L + float(innerWidth)) {
                BrisalIO::Controller::repeatTouchRight = true;
                break;
            }
            if (t.x > vx && t.x < vx + vw) {
                selected = i;
                // The factor 101 lets 100 be reached just before the right edge: with vw 300, an
                // offset of 150 gives 50 and 298 gives 100, where a factor of 100 would give 99.
                // Choice rows are only highlighted.
                if (i <= 1 && settings.size() >= 2)
                    settings[size_t(i)] = std::clamp(int((t.x - vx) / vw * 101), 0, VOLUME_MAX);
                break;
            }
        }
    } else if (pointerReleased) {
        BrisalIO::Controller::repeatTouchLeft = false;
        BrisalIO::Controller::repeatTouchRight = false;
        applyVolumes();
        if (selected == 0 || selected == 1) playSelectSe();
    }
}

// ---- Drawing ----

void ConfigWindow::DrawCallback() {
    // The base lays out its rows by innerWidth, so it is narrowed for the labels and the close
    // box. It must be put back before any return, because the values and the touch areas use the
    // full width.
    const int fullWidth = innerWidth;
    innerWidth = LABEL_WIDTH;
    DrawSelect(strs, flags, nullptr, nullptr, 0, 0);
    DrawReturnBox(true);
    innerWidth = fullWidth;
    if (settings.size() < size_t(SETTING_COUNT) || maxIndexes.size() < size_t(SETTING_COUNT)) return;

    const int aw = cursorImgWidth, ah = cursorImgHeight;
    if (selected >= 0 && selected < SETTING_COUNT && returnSelected == 0) {
        const int y = selected * (itemHeight + ROW_GAP) + (itemHeight - ah) / 2;
        if (settings[size_t(selected)] > 0) Graphics::DrawImage(cursorImgId, LABEL_WIDTH, y, 1);
        // The negative width runs left from the right edge, which mirrors the image so that one
        // picture serves both arrows.
        if (settings[size_t(selected)] < maxIndexes[size_t(selected)])
            Graphics::DrawImage(cursorImgId,
                                BrisalMath::Rectangle(float(innerWidth), float(y), -float(aw), float(ah)),
                                BrisalMath::Rectangle(0, 0, float(aw), float(ah)), 1);
    }
    for (int i = 0; i < SETTING_COUNT; ++i) {
        // 20 pixels separate the value from each arrow: with innerWidth 800 and aw 32, the left
        // arrow ends at 352, the value spans 372 to 748 and the right arrow starts at 768.
        const Vector2 pos{float(aw + 340), float(i * (itemHeight + ROW_GAP))};
        const Vector2 size{float(innerWidth - 2 * aw - 360), float(itemHeight)};
        if (i <= 1)
            DrawGauge(i, pos, size);
        else
            DrawString(i, pos, size);
        DrawSeparater(i, pos, size);
    }
}

void ConfigWindow::DrawGauge(int i, Vector2 pos, Vector2 size) {
    const int value = settings[size_t(i)];
    if (const TextDrawer* drawer = textDrawer())
        drawer->DrawString(std::to_string(value), pos, int(size.x), TextDrawer::HorizontalAlignment::Center,
                           White, 0.75f);
    const int x = int(pos.x), y = int(pos.y) + itemHeight - 24, w = int(size.x);
    // The fill stays inside the 2-pixel border: w 376 and value 50 give 186 of 372 pixels.
    const int v = int(float(w - 4) * float(value) / 100.0f);
    Graphics::DrawFillRect(x, y, w, 16, 128, 128, 128, 128, 1);
    Graphics::DrawFillRect(x + 2, y + 2, w - 4, 12, 0, 0, 0, 128, 1);
    // Later fills cover earlier ones, leaving bands 3, 3 and 6 pixels high from top to bottom.
    Graphics::DrawFillRect(x + 2, y + 2, v, 12, 64, 48, 192, 255, 1);
    Graphics::DrawFillRect(x + 2, y + 5, v, 6, 32, 16, 96, 255, 1);
    Graphics::DrawFillRect(x + 2, y + 8, v, 6, 16, 8, 64, 255, 1);
}

void ConfigWindow::DrawString(int i, Vector2 pos, Vector2 size) {
    const std::vector<std::string>* texts = settingTextsArray[size_t(i)];
    const int value = settings[size_t(i)];
    const TextDrawer* drawer = textDrawer();
    // Rows 0 and 1 have no texts, and RestoreDefaults stores its values unclamped, so the index is
    // checked here.
    if (!drawer || !texts || value < 0 || size_t(value) >= texts->size()) return;
    drawer->DrawString((*texts)[size_t(value)], pos, size, TextDrawer::HorizontalAlignment::Center,
                       TextDrawer::VerticalAlignment::Center, White, 1.0f);
}

void ConfigWindow::DrawSeparater(int i, Vector2 pos, Vector2 size) {
    Graphics::DrawFillRect(0, int(pos.y + size.y) + 8, innerWidth, 1, 64, 64, 64, 0, 1);
}

} // namespace Morva::Engine
