// The presentation commands: messages and choices in the field's event windows, captions and
// credits, pictures and texts of the picture layer, effect animations, the screen's tint, fades,
// flashes and shakes, and music and sound effects. They need the field's windows and screen: on a
// context that is not the field they do nothing.
#include "data/Catalog.h"
#include "data/gamedata/Party.h"
#include "data/gamedata/SystemData.h"
#include "data/resource/Bgm.h"
#include "data/resource/Se.h"
#include "data/resource/Sprite.h"
#include "field/EffectDrawer.h"
#include "field/FieldSeam.h"
#include "host/Audio.h"
#include "host/Graphics.h"
#include "host/SpriteManager.h"
#include "script/CommandTable.h"
#include "script/ScriptRunner.h"
#include "ui/ChoicesWindow.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace Morva::Engine {

namespace {

using Common::Rom::Script;
using FuncType = Script::Command::FuncType;
using Color = FieldSeam::Color;
using ColorValue = SpriteManager::ColorValue;
using Sprites = SpriteManager;

constexpr int WINDOW_TYPE_NONE = 0;
constexpr int WINDOW_TYPE_MESSAGE = 1;
constexpr int POS_NO_MOVE = 0;
constexpr int POS_CONSTANT = 1;
constexpr int POS_VARIABLE = 2;
// The picture type that shows nothing when a position is given.
constexpr int PICTURE_TYPE_NONE = -2;
constexpr float PICTURE_FADE_FRAMES = 30;

FieldSeam* fieldOf(ScriptRunner& r) {
    return dynamic_cast<FieldSeam*>(r.owner);
}

// Attribute i as an integer; fallback when the command has no such attribute.
int intAttr(Script::ConstCommand c, std::size_t i, int fallback = 0) {
    return i < c.attrList.size() ? c.attrList[i].GetInt() : fallback;
}

int variable(ScriptRunner& r, int index) {
    return r.owner->systemData().GetVariable(index, r.eventGuid());
}

// Red in the top byte, alpha in the lowest.
ColorValue rgba(int packed) {
    const auto v = static_cast<std::uint32_t>(packed);
    return ColorValue(static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16),
                      static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v));
}

// Alpha in the top byte, the colour channels weighted by it.
Color argbPremultiplied(int packed) {
    const auto v = static_cast<std::uint32_t>(packed);
    const std::uint32_t a = v >> 24;
    auto channel = [a](std::uint32_t c) { return static_cast<std::uint8_t>((c & 0xFF) * a / 255); };
    return {channel(v >> 16), channel(v >> 8), channel(v), static_cast<std::uint8_t>(a)};
}

// A time in milliseconds when unit is 1, else in frames, as 60-fps frames.
float framesOf(int amount, int unit) {
    return unit == 1 ? static_cast<float>(amount) * 60 / 1000 : static_cast<float>(amount);
}

// Milliseconds as whole 60-fps frames.
float wholeFramesOfMs(int ms) {
    return static_cast<float>(static_cast<long long>(ms) * 60 / 1000);
}

// Volume and tempo from attributes 1 and 2 (percentages), 1.0 each when absent.
struct Loudness {
    float volume = 1, tempo = 1;
};
Loudness loudnessOf(Script::ConstCommand c) {
    if (c.attrList.size() <= 1) return {};
    return {static_cast<float>(intAttr(c, 1, 100)) / 100, static_cast<float>(intAttr(c, 2, 100)) / 100};
}

template <class T> T* recordOf(ScriptRunner& r, const Common::Guid& guid) {
    Common::Catalog* catalog = r.owner->party().catalog;
    return catalog && !guid.isEmpty() ? catalog->getItemFromGuid<T>(guid) : nullptr;
}

// Runs the step as the command's waiter, or apart from the script as a main-loop task. A task
// ends once the runner is gone: the runner lives no longer than its field.
void runStep(ScriptRunner& r, bool apart, std::function<bool()> step) {
    if (!apart) {
        r.waiter = std::move(step);
        return;
    }
    r.owner->pushTask([watched = r.watch(), step = std::move(step)] { return *watched && step(); });
}

// ---- Messages and choices ----

// Waits while the message is queued, holding the exclusive lock, then releases it. A dialogue's
// runner then holds the speaker pictures.
void waitForMessage(ScriptRunner& r, FieldSeam& field, int id, bool dialogue = false) {
    r.waiter = [&r, &field, id, dialogue] {
        if (field.IsQueuedMessage(id)) return true;
        if (dialogue) ScriptRunner::dialoguePushedRunner = &r;
        r.ScriptMutexUnlock(ScriptRunner::excludedScript);
        return false;
    };
}

CommandResult message(ScriptRunner& r, Script::ConstCommand c) {
    FieldSeam* field = fieldOf(r);
    if (!field || c.attrList.size() < 2) return CommandResult::GoOn;
    if (r.ScriptMutexLock(ScriptRunner::excludedScript)) return CommandResult::RetryNextFrame;
    const int type = intAttr(c, 2) == 1 ? WINDOW_TYPE_NONE : WINDOW_TYPE_MESSAGE;
    waitForMessage(r, *field, field->PushMessage(c.attrList[0].GetString(), c.attrList[1].GetInt(), type));
    return CommandResult::GoOn;
}

// Attribute 0: the number of options n, then the n texts, then the window position (optional).
// A choice of option b > 0 moves to that option's BRANCH; option 0 goes on after the command.
CommandResult choices(ScriptRunner& r, Script::ConstCommand c) {
    FieldSeam* field = fieldOf(r);
    if (!field || c.attrList.empty()) return CommandResult::GoOn;
    const int n = c.attrList[0].GetInt();
    // Without an option there is nothing the player could choose.
    if (n < 1 || c.attrList.size() < static_cast<std::size_t>(n) + 1) return CommandResult::GoOn;
    if (r.ScriptMutexLock(ScriptRunner::excludedScript)) return CommandResult::RetryNextFrame;
    std::vector<std::string> options;
    for (int i = 1; i <= n; ++i)
        options.push_back(field->replaceForFormat(c.attrList[static_cast<std::size_t>(i)].GetString()));
    ChoicesWindow::nextPosition =
        intAttr(c, static_cast<std::size_t>(n) + 1, ChoicesWindow::SELECTION_POS_CENTER);
    ChoicesWindow::topMarginForMoneyWindow = false;
    field->ShowChoices(options);
    r.waiter = [&r, field] {
        const int result = field->GetChoicesResult();
        if (result == -1) return true;
        if (result > 0) r.SearchBranch(result);
        r.ScriptMutexUnlock(ScriptRunner::excludedScript);
        return false;
    };
    return CommandResult::GoOn;
}

// ---- Dialogue ----

constexpr int WINDOW_TYPE_DIALOGUE = 2;
constexpr float SPEAKER_MOVE_FRAMES = 15;

// Where a speaker stands: at the near place while it speaks, a step back and down otherwise.
struct SpeakerPlace {
    int slot, zoomX, nearX, nearY, farX, farY;
};
constexpr SpeakerPlace LEFT_SPEAKER{Sprites::DIALOGUE_SPRITE_A,       100, Sprites::DIALOGUE_SPRITE_A_POS_X,
                                    Sprites::DIALOGUE_SPRITE_A_POS_Y, 160, 292};
constexpr SpeakerPlace RIGHT_SPEAKER{Sprites::DIALOGUE_SPRITE_B,       -100, Sprites::DIALOGUE_SPRITE_B_POS_X,
                                     Sprites::DIALOGUE_SPRITE_B_POS_Y, 800,  292};

// The empty GUID slides the speaker out; a picture that is already there stays in place, a new
// one comes in from the far place; then it moves to speak (white) or to listen (grey).
void placeSpeaker(SpriteManager& sprites, const SpeakerPlace& p, const Common::Guid& guid, int type,
                  bool speaks) {
    const ColorValue white(255, 255, 255, 255), clear(255, 255, 255, 0), grey(191, 191, 191, 255);
    if (guid.isEmpty()) {
        sprites.Move(p.slot, p.zoomX, 100, SPEAKER_MOVE_FRAMES, clear, p.farX, p.farY);
        return;
    }
    const bool same = sprites.GetImageGuid(p.slot) == guid;
    if (sprites.isVisible(p.slot))
        sprites.ShowPicture(p.slot, guid, p.zoomX, 100, sprites.GetColor(p.slot), type);
    else
        sprites.ShowPicture(p.slot, guid, p.zoomX, 100, same ? white : clear, type, same ? p.nearX : p.farX,
                            same ? p.nearY : p.farY);
    sprites.Move(p.slot, p.zoomX, 100, SPEAKER_MOVE_FRAMES, speaks ? white : grey, speaks ? p.nearX : p.farX,
                 speaks ? p.nearY : p.farY);
}

// Attributes: text, window alignment, (unused), left picture and type, right picture and type,
// the speaker (0 left, else right). The pictures stay until a later pass starts elsewhere.
CommandResult dialogue(ScriptRunner& r, Script::ConstCommand c) {
    FieldSeam* field = fieldOf(r);
    if (!field || c.attrList.size() != 8) return CommandResult::GoOn;
    if (r.CheckScriptMutexLock(ScriptRunner::excludedScript)) return CommandResult::RetryNextFrame;
    SpriteManager& sprites = r.owner->GetSpriteManager();
    const bool leftSpeaks = c.attrList[7].GetInt() == 0;
    placeSpeaker(sprites, LEFT_SPEAKER, c.attrList[3].GetGuid(), c.attrList[4].GetInt(), leftSpeaks);
    placeSpeaker(sprites, RIGHT_SPEAKER, c.attrList[5].GetGuid(), c.attrList[6].GetInt(), !leftSpeaks);
    r.ScriptMutexLock(ScriptRunner::excludedScript);
    waitForMessage(
        r, *field,
        field->PushMessage(c.attrList[0].GetString(), c.attrList[1].GetInt(), WINDOW_TYPE_DIALOGUE), true);
    return CommandResult::GoOn;
}

// ---- Captions and credits ----

constexpr float TELOP_FADE_FRAMES = 20;
// What the text is measured with beyond its own size, in each direction.
constexpr int TELOP_MARGIN = 20;
constexpr int TELOP_BAND_Y = 272;
constexpr int BACKGROUND_BAND = 0;
constexpr int BACKGROUND_PICTURE = 1;
constexpr int BACKGROUND_NONE = 2;

// A move of the slot to a colour over the frames, keeping its zoom and place (a band's zoom is
// its size).
void moveToColor(SpriteManager& sprites, int slot, float frames, ColorValue color) {
    if (const SpriteManager::SpriteDef* s = sprites.get(slot))
        sprites.Move(slot, static_cast<int>(std::lround(s->nowScaleX * 100)),
                     static_cast<int>(std::lround(s->nowScaleY * 100)), frames, color, s->nowX, s->nowY);
}

// A caption or scrolling credits over a background, with the interface to itself until the
// player has dismissed the caption or the credits have passed.
struct Telop {
    ScriptRunner& r;
    FieldSeam& field;
    SpriteManager& sprites;
    int background = BACKGROUND_NONE;
    // The background picture, loaded for its size; -1 when none (or given back).
    int imageId = -1;
    int finalizer = -1;
    int messageId = 0;
    int phase = 0;

    bool hasBackground() const { return background != BACKGROUND_NONE; }
    // The background, the text and the lock; also when the runner stops first.
    void release() {
        giveImageBack();
        sprites.Hide(SpriteManager::TELOP_SPRITE_BG);
        sprites.Hide(SpriteManager::TELOP_SPRITE_TEXT);
        r.ScriptMutexUnlock(ScriptRunner::excludedScript);
    }
    void giveImageBack() {
        if (imageId >= 0) Graphics::UnloadImage(imageId);
        imageId = -1;
    }
    void fadeBackgroundOut() {
        if (hasBackground())
            moveToColor(sprites, SpriteManager::TELOP_SPRITE_BG, TELOP_FADE_FRAMES,
                        ColorValue(255, 255, 255, 0));
        giveImageBack();
    }
    bool backgroundMoving() const {
        return hasBackground() && sprites.isMoving(SpriteManager::TELOP_SPRITE_BG);
    }
    // Holding decide or dash.
    bool hurried() const {
        auto held = [this](int key) { return field.keyInputState(key) > 0; };
        return held(4) || held(6);
    }

    // Credits: the text crosses the screen from below; then the background fades out.
    bool creditsStep() {
        if (phase == 0) {
            if (sprites.isMoving(SpriteManager::TELOP_SPRITE_TEXT)) {
                if (hurried())
                    for (int i = 0; i < 3; ++i)
                        sprites.Update(SpriteManager::TELOP_SPRITE_TEXT);
                return true;
            }
            fadeBackgroundOut();
            phase = 1;
        }
        if (backgroundMoving()) return true;
        r.executeFinalizer(finalizer);
        return false;
    }
    // Caption: shown until the player dismisses its empty message; then text and background
    // fade out together.
    bool captionStep() {
        if (phase == 0) {
            if (field.IsQueuedMessage(messageId) || sprites.isMoving(SpriteManager::TELOP_SPRITE_TEXT))
                return true;
            sprites.Move(SpriteManager::TELOP_SPRITE_TEXT, 100, TELOP_FADE_FRAMES,
                         ColorValue(255, 255, 255, 0));
            fadeBackgroundOut();
            phase = 1;
        }
        if (sprites.isMoving(SpriteManager::TELOP_SPRITE_TEXT)) return true;
        r.executeFinalizer(finalizer);
        return false;
    }
};

// Attributes: the text, the background (0 a half-transparent band, 1 a picture, 2 none), the
// picture (background 1 only), and last the mode (1 scrolling credits, else a caption). A
// picture that names no picture resource, or whose image does not load, leaves no background.
CommandResult telop(ScriptRunner& r, Script::ConstCommand c) {
    FieldSeam* field = fieldOf(r);
    if (!field) return CommandResult::GoOn;
    if (r.CheckScriptMutexLock(ScriptRunner::excludedScript)) return CommandResult::RetryNextFrame;
    SpriteManager& sprites = r.owner->GetSpriteManager();
    auto t = std::make_shared<Telop>(Telop{r, *field, sprites});
    const std::string text =
        field->replaceForFormat(c.attrList.empty() ? std::string() : c.attrList[0].GetString());
    const bool credits = c.attrList.size() > 2 && intAttr(c, c.attrList.size() - 1) == 1;
    const int W = Graphics::ScreenWidth(), H = Graphics::ScreenHeight();
    const int cx = W / 2, cy = H / 2;
    t->background = std::clamp(intAttr(c, 1), BACKGROUND_BAND, BACKGROUND_NONE);
    const Common::Guid picture = c.attrList.size() > 2 ? c.attrList[2].GetGuid() : Common::Guid{};
    if (t->background == BACKGROUND_PICTURE) {
        auto* sprite = recordOf<Common::Resource::Sprite>(r, picture);
        if (sprite) t->imageId = Graphics::LoadImage(sprite->path, 0, 0);
        if (t->imageId < 0) t->background = BACKGROUND_NONE;
    }

    const ColorValue white(255, 255, 255, 255), clear(255, 255, 255, 0), band(0, 0, 0, 127);
    constexpr int TEXT = SpriteManager::TELOP_SPRITE_TEXT, BG = SpriteManager::TELOP_SPRITE_BG;
    const auto centre = TextDrawer::HorizontalAlignment::Center;
    sprites.ShowText(TEXT, text, 100, credits ? white : clear, cx, cy, centre);
    int w = 0, h = 0;
    sprites.GetSpSize(TEXT, w, h);
    w += TELOP_MARGIN;
    h += TELOP_MARGIN;
    if (credits) {
        sprites.SetPosition(TEXT, cx, H + h / 2);
        sprites.Move(TEXT, 100, static_cast<float>(2 * (H + h)), white, cx, -h / 2);
    } else {
        sprites.Move(TEXT, 100, TELOP_FADE_FRAMES, white);
    }
    if (t->background == BACKGROUND_BAND) {
        const int bandHeight = credits ? H : h;
        sprites.ShowRect(BG, W * 100, bandHeight * 100, band, clear, cx, TELOP_BAND_Y);
        sprites.Move(BG, W * 100, bandHeight * 100, TELOP_FADE_FRAMES, white, cx, cy);
    } else if (t->background == BACKGROUND_PICTURE) {
        sprites.ShowPicture(BG, picture, 100, 100, clear, 0, cx, cy);
        sprites.Move(BG, 100, 100, TELOP_FADE_FRAMES, white, cx, cy);
    } else {
        sprites.Hide(BG);
    }
    if (!credits) t->messageId = field->PushMessage("", 2, WINDOW_TYPE_NONE);
    r.ScriptMutexLock(ScriptRunner::excludedScript);
    t->finalizer = r.addFinalizer([t] { t->release(); });
    r.waiter = [t, credits] { return credits ? t->creditsStep() : t->captionStep(); };
    return CommandResult::GoOn;
}

// ---- Screen ----

bool isQueued(const ScriptRunner& r, int finalizer) {
    return std::any_of(r.finalizerQueue.begin(), r.finalizerQueue.end(),
                       [finalizer](const ScriptRunner::Finalizer& f) { return f.id == finalizer; });
}

// From one screen colour to another over the frames; the target is set also when the runner
// stops first. Frozen while a battle runs on the field.
void screenColor(ScriptRunner& r, FieldSeam& field, Color from, Color to, float frames, bool apart) {
    const int finalizer = r.addFinalizer([&field, to] { field.SetScreenColor(to); });
    runStep(r, apart, [&r, &field, from, to, frames, finalizer, remaining = frames]() mutable {
        // The runner stopped and set the target already.
        if (!isQueued(r, finalizer)) return false;
        if (field.IsDrawingBattleScene()) return true;
        remaining -= field.getRelativeParam60FPS();
        if (remaining < 0) {
            r.executeFinalizer(finalizer);
            return false;
        }
        // A transition shorter than a frame is at its target at once.
        const float t = frames > 0 ? std::max(0.0f, remaining / frames) : 0.0f;
        auto channel = [t](std::uint8_t a, std::uint8_t b) {
            return static_cast<std::uint8_t>(static_cast<float>(a) * t + static_cast<float>(b) * (1 - t));
        };
        field.SetScreenColor(
            {channel(from.r, to.r), channel(from.g, to.g), channel(from.b, to.b), channel(from.a, to.a)});
        return true;
    });
}

// The shake's directions, by the whole remaining frames / 3, modulo 4.
constexpr std::array<BrisalMath::Vector2, 4> SHAKE_DIRECTIONS{
    {{1, 0}, {-0.7f, -0.7f}, {0, 1}, {0.7f, -0.7f}}};

// The image moves by the force in hundredths of the screen, turning every three frames.
void screenShake(ScriptRunner& r, FieldSeam& field, float force, float frames, bool apart) {
    runStep(r, apart, [&field, force, remaining = frames]() mutable {
        remaining -= field.getRelativeParam60FPS();
        if (remaining <= 0) {
            field.ShakeValue({0, 0});
            return false;
        }
        const BrisalMath::Vector2 d =
            SHAKE_DIRECTIONS[static_cast<std::size_t>(std::fmod(std::floor(remaining / 3), 4.0f))];
        field.ShakeValue({d.x * force * 0.01f, d.y * force * 0.01f});
        return true;
    });
}

// White rising to full at half time and falling back; it leaves the screen transparent.
void screenFlash(ScriptRunner& r, FieldSeam& field, float frames) {
    r.waiter = [&field, frames, remaining = frames]() mutable {
        remaining -= field.getRelativeParam60FPS();
        if (remaining < 0) return false;
        float a = frames > 0 ? 2 * std::max(0.0f, remaining / frames) : 0.0f;
        if (a > 1) a = 2 - a;
        const auto v = static_cast<std::uint8_t>(a * 255);
        field.SetScreenColor({v, v, v, v});
        return true;
    };
}

constexpr Color OPAQUE_BLACK{0, 0, 0, 255};
constexpr Color CLEAR_BLACK{0, 0, 0, 0};

// Attribute 0: FADE_IN 0, FADE_OUT 1, COLOR_CHANGE 2 (RGBA colour in attribute 3), SHAKE 3
// (strength in attribute 3); attributes 1 and 2: the time and its unit. Waits.
CommandResult screen(ScriptRunner& r, Script::ConstCommand c) {
    FieldSeam* field = fieldOf(r);
    if (!field || c.attrList.empty()) return CommandResult::GoOn;
    const float frames = framesOf(intAttr(c, 1), intAttr(c, 2));
    switch (c.attrList[0].GetInt()) {
    case 0:
        screenColor(r, *field, OPAQUE_BLACK, CLEAR_BLACK, frames, false);
        break;
    case 1:
        screenColor(r, *field, CLEAR_BLACK, OPAQUE_BLACK, frames, false);
        break;
    case 2: {
        const ColorValue v = rgba(intAttr(c, 3));
        screenColor(r, *field, field->GetNowScreenColor(), {v.r, v.g, v.b, v.a}, frames, false);
        break;
    }
    case 3:
        screenShake(r, *field, static_cast<float>(intAttr(c, 3)), frames, false);
        break;
    default:
        break;
    }
    return CommandResult::GoOn;
}

// Attributes: the time in ms, the direction (not 0: to black), the wait flag.
CommandResult screenFade(ScriptRunner& r, Script::ConstCommand c) {
    FieldSeam* field = fieldOf(r);
    if (!field) return CommandResult::GoOn;
    screenColor(r, *field, field->GetNowScreenColor(), intAttr(c, 1) != 0 ? OPAQUE_BLACK : CLEAR_BLACK,
                wholeFramesOfMs(intAttr(c, 0)), intAttr(c, 2) == 0);
    return CommandResult::GoOn;
}

// Attributes: the time in ms, the ARGB colour, the wait flag.
CommandResult screenColorCommand(ScriptRunner& r, Script::ConstCommand c) {
    FieldSeam* field = fieldOf(r);
    if (!field) return CommandResult::GoOn;
    screenColor(r, *field, field->GetNowScreenColor(), argbPremultiplied(intAttr(c, 1)),
                wholeFramesOfMs(intAttr(c, 0)), intAttr(c, 2) == 0);
    return CommandResult::GoOn;
}

// Attributes: the time in ms, the strength (0, 1, 2 or a force of its own), the wait flag.
CommandResult screenShakeCommand(ScriptRunner& r, Script::ConstCommand c) {
    FieldSeam* field = fieldOf(r);
    if (!field) return CommandResult::GoOn;
    const int strength = intAttr(c, 1);
    const int force = strength == 0 ? 1 : strength == 1 ? 4 : strength == 2 ? 7 : strength;
    screenShake(r, *field, static_cast<float>(force), wholeFramesOfMs(intAttr(c, 0)), intAttr(c, 2) == 0);
    return CommandResult::GoOn;
}

CommandResult screenFlashCommand(ScriptRunner& r, Script::ConstCommand c) {
    FieldSeam* field = fieldOf(r);
    if (!field) return CommandResult::GoOn;
    screenFlash(r, *field, wholeFramesOfMs(intAttr(c, 0)));
    return CommandResult::GoOn;
}

// ---- Pictures ----

void waitWhileMoving(ScriptRunner& r, int slot) {
    r.waiter = [&r, slot] { return r.owner->GetSpriteManager().isMoving(slot); };
}

// Attributes: slot, picture, zoom %, RGBA colour, position kind; kinds 1 and 2: x, y (or the
// variables holding them), the picture type and the fade flag; other kinds but 0: the fade flag.
CommandResult spPicture(ScriptRunner& r, Script::ConstCommand c) {
    if (c.attrList.empty()) return CommandResult::GoOn;
    SpriteManager& sprites = r.owner->GetSpriteManager();
    const int slot = c.attrList[0].GetInt();
    const Common::Guid guid = c.attrList[1].GetGuid();
    const int zoom = intAttr(c, 2);
    const ColorValue color = rgba(intAttr(c, 3));
    const int kind = intAttr(c, 4);
    if (kind == POS_NO_MOVE) {
        sprites.ShowPicture(slot, guid, zoom, color, PICTURE_TYPE_NONE, true);
        return CommandResult::GoOn;
    }
    int x = 0, y = 0, type = 0;
    bool fade = false;
    if (kind == POS_CONSTANT || kind == POS_VARIABLE) {
        x = intAttr(c, 5);
        y = intAttr(c, 6);
        if (kind == POS_VARIABLE) {
            x = variable(r, x);
            y = variable(r, y);
        }
        type = intAttr(c, 7);
        if (type == PICTURE_TYPE_NONE) return CommandResult::GoOn;
        fade = intAttr(c, 8) == 1;
    } else {
        fade = intAttr(c, 5) == 1;
    }
    sprites.ShowPicture(slot, guid, zoom, fade ? ColorValue(color.r, color.g, color.b, 0) : color, type, x, y,
                        false);
    if (fade) {
        sprites.Move(slot, zoom, PICTURE_FADE_FRAMES, color);
        waitWhileMoving(r, slot);
    }
    return CommandResult::GoOn;
}

// Attributes: slot, text, zoom %, RGBA colour, position kind; kind 0: the alignment; kinds 1
// and 2: x, y (or the variables holding them) and the alignment.
CommandResult spText(ScriptRunner& r, Script::ConstCommand c) {
    if (c.attrList.empty()) return CommandResult::GoOn;
    SpriteManager& sprites = r.owner->GetSpriteManager();
    const int slot = c.attrList[0].GetInt();
    const std::string text = c.attrList[1].GetString();
    const int zoom = intAttr(c, 2);
    const ColorValue color = rgba(intAttr(c, 3));
    const int kind = intAttr(c, 4);
    auto align = [&](std::size_t i) { return static_cast<TextDrawer::HorizontalAlignment>(intAttr(c, i)); };
    if (kind == POS_NO_MOVE) {
        sprites.ShowText(slot, text, zoom, color, align(5));
    } else if (kind == POS_CONSTANT) {
        sprites.ShowText(slot, text, zoom, color, intAttr(c, 5), intAttr(c, 6), align(7));
    } else if (kind == POS_VARIABLE) {
        sprites.ShowText(slot, text, zoom, color, variable(r, intAttr(c, 5)), variable(r, intAttr(c, 6)),
                         align(7));
    }
    return CommandResult::GoOn;
}

// Attributes: slot, zoom %, time, unit (1: ms), RGBA colour, position kind, x, y.
CommandResult spMove(ScriptRunner& r, Script::ConstCommand c) {
    if (c.attrList.empty()) return CommandResult::GoOn;
    SpriteManager& sprites = r.owner->GetSpriteManager();
    const int slot = c.attrList[0].GetInt();
    const int zoom = intAttr(c, 1);
    const float frames = framesOf(intAttr(c, 2), intAttr(c, 3));
    const ColorValue color = rgba(intAttr(c, 4));
    switch (intAttr(c, 5)) {
    case POS_NO_MOVE:
        sprites.Move(slot, zoom, frames, color);
        break;
    case POS_CONSTANT:
        sprites.Move(slot, zoom, frames, color, intAttr(c, 6), intAttr(c, 7));
        break;
    case POS_VARIABLE:
        sprites.Move(slot, zoom, frames, color, variable(r, intAttr(c, 6)), variable(r, intAttr(c, 7)));
        break;
    default:
        break;
    }
    waitWhileMoving(r, slot);
    return CommandResult::GoOn;
}

// Attributes: slot, fade flag (1: fades out over 30 frames first).
CommandResult spHide(ScriptRunner& r, Script::ConstCommand c) {
    if (c.attrList.empty()) return CommandResult::GoOn;
    SpriteManager& sprites = r.owner->GetSpriteManager();
    const int slot = c.attrList[0].GetInt();
    if (intAttr(c, 1) != 1) {
        sprites.Hide(slot);
        return CommandResult::GoOn;
    }
    sprites.Move(slot, 100, PICTURE_FADE_FRAMES, ColorValue(0, 0, 0, 0));
    r.waiter = [&r, slot] {
        SpriteManager& s = r.owner->GetSpriteManager();
        if (s.isMoving(slot)) return true;
        s.Hide(slot);
        return false;
    };
    return CommandResult::GoOn;
}

// ---- Effects ----

enum class EffectTarget : int { THIS_EVENT = 0, HERO = 1, SCREEN = 2, SPRITE = 3 };

// Attributes: the target (0 this event, 1 the hero, 2 the screen, 3 a picture), for a picture its
// slot, then the effect. The runner keeps its player for the next effect; a character the effect
// plays on takes the effect's colour while it plays.
CommandResult effect(ScriptRunner& r, Script::ConstCommand c) {
    FieldSeam* field = fieldOf(r);
    if (!field || c.attrList.empty()) return CommandResult::GoOn;
    auto target = static_cast<EffectTarget>(c.attrList[0].GetInt());
    const bool onSprite = target == EffectTarget::SPRITE;
    const int slot = onSprite ? intAttr(c, 1) : 0;
    const std::size_t guidAt = onSprite ? 2 : 1;
    const auto* rom = recordOf<Common::Rom::Effect>(
        r, guidAt < c.attrList.size() ? c.attrList[guidAt].GetGuid() : Common::Guid{});
    if (!rom) return CommandResult::GoOn;
    if (r.efDrawer && r.efDrawer->rom != rom) r.unloadBattleEffect();
    if (!r.efDrawer) {
        r.efDrawer = std::make_shared<EffectDrawer>();
        r.efDrawer->load(rom, r.owner->party().catalog);
    }
    r.efDrawer->initialize();
    if (rom->origPos == Common::Rom::Effect::OrigPos::ORIG_SCREEN) target = EffectTarget::SCREEN;

    // Looked up at each use: a map change or a party change may replace the hero's character.
    auto subject = [&r, field, target]() -> MapCharacter* {
        if (target == EffectTarget::THIS_EVENT) return r.selfChr();
        return target == EffectTarget::HERO ? field->GetHero() : nullptr;
    };
    // Also when the runner stops before the effect has ended. The hero stays a hero symbol.
    const int finalizer = r.addFinalizer([field, subject] {
        MapCharacter* chr = subject();
        field->setOverrideColor(chr, false, {});
        if (chr != field->GetHero()) field->setMapHeroSymbol(chr, false);
    });
    const auto pos = rom->origPos == Common::Rom::Effect::OrigPos::ORIG_FOOT
                         ? FieldSeam::EffectPosType::Ground
                         : FieldSeam::EffectPosType::Body;
    r.waiter = [&r, field, drawer = r.efDrawer, target, slot, subject, pos, finalizer] {
        if (drawer->isEndPlaying) {
            r.executeFinalizer(finalizer);
            return false;
        }
        drawer->update(true, -1);
        int x = 0, y = 0;
        switch (target) {
        case EffectTarget::THIS_EVENT:
        case EffectTarget::HERO: {
            MapCharacter* chr = subject();
            if (!chr) {
                // Off the screen.
                x = 10000;
                break;
            }
            field->GetCharacterScreenPos(chr, x, y, pos);
            const BrisalGfx::ColorValue v = drawer->getNowTargetColor();
            field->setMapHeroSymbol(chr, true);
            field->setOverrideColor(chr, true, {v.r, v.g, v.b, v.a});
            break;
        }
        case EffectTarget::SCREEN:
            x = Graphics::ViewportWidth() / 2;
            y = Graphics::ViewportHeight() / 2;
            break;
        case EffectTarget::SPRITE:
            if (!field->GetSpritePos(slot, x, y)) return true;
            break;
        default:
            r.executeFinalizer(finalizer);
            return false;
        }
        field->PushEffectDrawEntry(drawer, x, y);
        return true;
    };
    return CommandResult::GoOn;
}

// ---- Music and sound ----

constexpr const char* FANFARE_TASK = "Fanfare";

// Attributes: music, volume %, tempo %, map-music flag. No music stops it.
CommandResult playBgm(ScriptRunner& r, Script::ConstCommand c) {
    FieldSeam* field = fieldOf(r);
    if (!field || c.attrList.empty()) return CommandResult::GoOn;
    field->clearTask(FANFARE_TASK);
    const Common::Guid guid =
        c.attrList.size() > 3 && intAttr(c, 3) > 0 ? field->mapBgmGuid() : c.attrList[0].GetGuid();
    const Loudness l = loudnessOf(c);
    if (auto* bgm = recordOf<Common::Resource::Bgm>(r, guid))
        Audio::PlayBgm(bgm, l.volume, l.tempo);
    else
        Audio::StopBgm();
    return CommandResult::GoOn;
}

// Attributes: music, volume %, tempo %, wait flag. The music playing before comes back when the
// jingle has ended, unless the music was changed meanwhile.
CommandResult playJingle(ScriptRunner& r, Script::ConstCommand c) {
    FieldSeam* field = fieldOf(r);
    if (!field || c.attrList.empty()) return CommandResult::GoOn;
    auto* jingle = recordOf<Common::Resource::Bgm>(r, c.attrList[0].GetGuid());
    if (!jingle) return CommandResult::GoOn;
    const Loudness l = loudnessOf(c);
    const std::shared_ptr<AudioCore::SoundDef> now = Audio::GetNowBgm(false);
    if (now && now->rom == jingle) {
        Audio::PlayBgm(jingle, l.volume, l.tempo);
        return CommandResult::GoOn;
    }
    std::shared_ptr<AudioCore::SoundDef> aside = Audio::GetNowBgm(true);
    Audio::PlayBgm(jingle, l.volume, l.tempo);
    // The audio service is process-wide: the step needs nothing of the runner or its field.
    auto restore = [jingle, aside = std::move(aside)]() mutable {
        const std::shared_ptr<AudioCore::SoundDef> playing = Audio::GetNowBgm(false);
        // Another script has put other music on: it stays.
        if (playing && playing->rom != jingle) return false;
        if (Audio::IsBgmPlaying()) return true;
        Audio::SwapBgm(std::move(aside));
        return false;
    };
    if (c.attrList.size() > 3 && intAttr(c, 3) != 0)
        r.waiter = std::move(restore);
    else
        field->pushNamedTask(FANFARE_TASK, std::move(restore));
    return CommandResult::GoOn;
}

// Attributes: sound effect, volume %, tempo %. The loading is not counted in the pass's budget.
CommandResult playSe(ScriptRunner& r, Script::ConstCommand c) {
    if (c.attrList.empty()) return CommandResult::GoOn;
    r.unloadSound();
    if (auto* se = recordOf<Common::Resource::Se>(r, c.attrList[0].GetGuid())) {
        const Loudness l = loudnessOf(c);
        r.loadedSeId = Audio::LoadSound(se);
        Audio::PlaySound(r.loadedSeId, 0, l.volume, l.tempo);
    }
    r.restartBudget();
    return CommandResult::GoOn;
}

// Attribute 0: the sound effect to silence; the empty GUID stops every sound effect.
CommandResult stopSe(ScriptRunner& r, Script::ConstCommand c) {
    if (c.attrList.empty()) return CommandResult::GoOn;
    r.unloadSound();
    const Common::Guid guid = c.attrList[0].GetGuid();
    if (guid.isEmpty()) {
        Audio::StopAllSound();
        return CommandResult::GoOn;
    }
    auto* se = recordOf<Common::Resource::Se>(r, guid);
    if (!se || !Audio::IsSePlaying(se)) return CommandResult::GoOn;
    r.loadedSeId = Audio::GetSeId(se);
    Audio::PlaySound(r.loadedSeId, 0, 0, 1);
    return CommandResult::GoOn;
}

} // namespace

void registerPresentationCommands(CommandTable& t) {
    t.add(FuncType::MESSAGE, message);
    t.add(FuncType::CHOICES, choices);
    t.add(FuncType::DIALOGUE, dialogue);
    t.add(FuncType::TELOP, telop);
    t.add(FuncType::SCREEN, screen);
    t.add(FuncType::SCREEN_FADE, screenFade);
    t.add(FuncType::SCREEN_COLOR, screenColorCommand);
    t.add(FuncType::SCREEN_SHAKE, screenShakeCommand);
    t.add(FuncType::SCREEN_FLASH, screenFlashCommand);
    t.add(FuncType::SPPICTURE, spPicture);
    t.add(FuncType::SPTEXT, spText);
    t.add(FuncType::SPMOVE, spMove);
    t.add(FuncType::SPHIDE, spHide);
    t.add(FuncType::EFFECT, effect);
    t.add(FuncType::EMOTE, effect);
    t.add(FuncType::PLAYBGM, playBgm);
    t.add(FuncType::PLAYJINGLE, playJingle);
    t.add(FuncType::PLAYSE, playSe);
    t.add(FuncType::STOPSE, stopSe);
}

} // namespace Morva::Engine
