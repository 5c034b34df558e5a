/*
 * Keeps the numbered contents shown over the field and turns requests into interpolated position,
 * zoom and tint. A Show call builds its content first; place then swaps it into the slot, carries
 * the old position over and unloads the old content. Move records start and end values, Update
 * advances nowFrame towards endFrame and recomputes the current values, and Draw paints from
 * those. Slot indexes are checked by inLayer or get before a slot is touched, and place relies on
 * that. Saved states return through ShowPicture, the same path that scripts use.
 */
#include "host/SpriteManager.h"

#include "data/Catalog.h"
#include "data/resource/Face.h"
#include "data/resource/Sprite.h"
#include "host/FrameStep.h"
#include "host/Graphics.h"

#include <algorithm>
#include <limits>

namespace Morva::Engine {

using BrisalGfx::ColorValue;
using BrisalMath::Rectangle;
using BrisalMath::Vector2;
using SpriteState = Common::GameData::Sprite;

namespace {

// The longest step one frame may give a move, in 60-fps frames.
constexpr float MAX_STEP_FRAMES = 3;
// The length a move of no frames gets, so that one step completes it.
constexpr float INSTANT_MOVE_FRAMES = 0.01f;

// Toward zero, held inside the int range (a NaN gives 0).
int truncToInt(float v) {
    // NaN is the one value unequal to itself. It must go first, because the range tests below are
    // false for it and the cast would be undefined.
    if (!(v == v)) return 0;
    // float(INT_MAX) rounds up to 2147483648, so >= is needed: with > that very value would reach
    // the cast and overflow.
    if (v >= float(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (v <= float(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return int(v);
}

std::uint8_t toByte(float v) {
    // Written as a negated test so that NaN, which fails v > 0, also gives 0.
    if (!(v > 0)) return 0;
    if (v >= 255) return 255;
    return std::uint8_t(v);
}

float zoomFactor(int zoom) {
    return float(zoom) / 100.0f;
}

bool inLayer(int index) {
    return index >= 0 && index < SpriteManager::MAX_SPRITE;
}

ColorValue toColorValue(const SpriteState::Color& c) {
    return ColorValue(c.R, c.G, c.B, c.A);
}

SpriteState::Color toStateColor(ColorValue c) {
    SpriteState::Color out;
    out.R = c.r;
    out.G = c.g;
    out.B = c.b;
    out.A = c.a;
    return out;
}

} // namespace

// ---- Contents ----

void SpriteManager::SpriteDef::SetPos(int x, int y) {
    nowX = x;
    nowY = y;
}

void SpriteManager::SpriteDef::SetScale(int zoom) {
    SetScale(zoom, zoom);
}

void SpriteManager::SpriteDef::SetScale(int zoomX, int zoomY) {
    nowScaleX = zoomFactor(zoomX);
    nowScaleY = zoomFactor(zoomY);
}

// The frame counters stay untouched, so fresh content has nowFrame and endFrame both 0 and is at
// rest even if the old content was moving.
void SpriteManager::SpriteDef::copyFrom(const SpriteDef& other) {
    nowX = other.nowX;
    nowY = other.nowY;
    nowScaleX = other.nowScaleX;
    nowScaleY = other.nowScaleY;
    nowColor = other.nowColor;
}

// Starts from the current values, so a move given while another runs continues from the point
// reached, without a jump. The other overloads end here.
void SpriteManager::SpriteDef::SetAnim(int zoomX, int zoomY, float waitFrame, ColorValue color, int x,
                                       int y) {
    startX = nowX;
    startY = nowY;
    startScaleX = nowScaleX;
    startScaleY = nowScaleY;
    startColor = nowColor;
    endX = x;
    endY = y;
    endScaleX = zoomFactor(zoomX);
    endScaleY = zoomFactor(zoomY);
    endColor = color;
    nowFrame = 0;
    endFrame = waitFrame;
    // Must come before the Update below, which returns at once for hidden content.
    visible = true;
    if (waitFrame == 0) {
        // With endFrame left at 0 it would equal nowFrame and Update would take the move as
        // finished. At 0.01, a frame step of 1 overshoots, is clamped to the end and lands on the
        // target within this call.
        endFrame = INSTANT_MOVE_FRAMES;
        Update();
    }
}

void SpriteManager::SpriteDef::SetAnim(int zoom, float waitFrame, ColorValue color, int x, int y) {
    SetAnim(zoom, zoom, waitFrame, color, x, y);
}

void SpriteManager::SpriteDef::SetAnim(int zoom, float waitFrame, ColorValue color) {
    // Passes the current position as the target, so a move still running stops travelling where it
    // is while zoom and tint change.
    SetAnim(zoom, zoom, waitFrame, color, nowX, nowY);
}

void SpriteManager::SpriteDef::Update() {
    // The exact float comparison works because the clamp below assigns endFrame itself at the end
    // of a move. Hidden content keeps its nowFrame, so the move resumes from there once shown.
    if (nowFrame == endFrame || !visible) return;
    // After a stall of 30 frames the move still advances by just 3, so it stays visible instead of
    // jumping to its end.
    nowFrame += std::min(FrameStep::relative60FPS(), MAX_STEP_FRAMES);
    // A move given a negative length is over at its first step.
    if (nowFrame > endFrame || endFrame <= 0) nowFrame = endFrame;
    // The guard avoids dividing by a length of zero or less; such a move takes t = 1, the target
    // itself.
    const float t = endFrame > 0 ? nowFrame / endFrame : 1.0f;
    nowScaleX = (1 - t) * startScaleX + t * endScaleX;
    nowScaleY = (1 - t) * startScaleY + t * endScaleY;
    // The 0.5 makes the truncation round positive coordinates to the nearest pixel. From 100 to
    // 200 with t = 0.25 the sum is 125.5, giving 125.
    nowX = truncToInt(float(startX) * (1 - t) + t * float(endX) + 0.5f);
    nowY = truncToInt(float(startY) * (1 - t) + t * float(endY) + 0.5f);
    auto channel = [t](std::uint8_t from, std::uint8_t to) {
        return toByte((1 - t) * float(from) + t * float(to));
    };
    nowColor = ColorValue(channel(startColor.r, endColor.r), channel(startColor.g, endColor.g),
                          channel(startColor.b, endColor.b), channel(startColor.a, endColor.a));
}

// Example: a picture 100 wide at zoom 200 with nowX 50 gets w = 200. Centre-based, x is -50;
// otherwise x is 0, so it spans 0 to 200 about 100, the centre of the unscaled span 50 to 150.
void SpriteManager::PictureSprite::Draw(int zOrder) {
    const int w = truncToInt(float(sizeX) * nowScaleX);
    const int h = truncToInt(float(sizeY) * nowScaleY);
    // Not centre-based: the zoom grows about the centre of the unscaled picture whose top-left
    // corner is the position.
    const int x = centerBase ? nowX - w / 2 : nowX - (w - sizeX) / 2;
    const int y = centerBase ? nowY - h / 2 : nowY - (h - sizeY) / 2;
    Graphics::DrawImage(imgId, Rectangle(float(x), float(y), float(w), float(h)),
                        Rectangle(0, 0, float(sizeX), float(sizeY)), nowColor, zOrder);
}

void SpriteManager::PictureSprite::Unload() {
    if (imgId >= 0) Graphics::UnloadImage(imgId);
    // Resetting the id makes a second Unload harmless: the image is given back once.
    imgId = -1;
}

// Lines are laid out one by one: each is measured, shifted left by its full or half width for
// right or centre alignment, and y then moves down by its height. The x zoom scales both
// directions here; nowScaleY plays no part.
void SpriteManager::TextSprite::Draw(int) {
    int y = nowY;
    // sizeY is the sum of the line heights that ShowText measured, so centred text is also centred
    // vertically on the position.
    if (alignment == TextDrawer::HorizontalAlignment::Center) y -= sizeY / 2;
    for (const std::string& line : texts) {
        const Vector2 m = textDrawer.MeasureString(line) * nowScaleX;
        int x = nowX;
        if (alignment == TextDrawer::HorizontalAlignment::Right)
            x -= truncToInt(m.x);
        else if (alignment == TextDrawer::HorizontalAlignment::Center)
            x -= truncToInt(m.x) / 2;
        textDrawer.DrawString(line, Vector2(float(x), float(y)), nowColor, nowScaleX, 0);
        y += truncToInt(m.y);
    }
}

void SpriteManager::RectSprite::Draw(int) {
    // The zoom factor itself is the pixel size: a scaleX of 5000 is held as 50 and draws 50 pixels
    // wide.
    const int w = truncToInt(nowScaleX);
    const int h = truncToInt(nowScaleY);
    auto channel = [](std::uint8_t orig, std::uint8_t tint) {
        // Multiplies as fractions of 255: a tint of 255 keeps the channel, 0 clears it, and 128
        // turns 200 into 100.
        return std::uint8_t(int(orig) * int(tint) / 255);
    };
    Graphics::DrawFillRect(nowX - w / 2, nowY - h / 2, w, h, channel(origColor.r, nowColor.r),
                           channel(origColor.g, nowColor.g), channel(origColor.b, nowColor.b),
                           channel(origColor.a, nowColor.a), -100);
}

// ---- Showing ----

SpriteManager::~SpriteManager() {
    Clear();
}

SpriteManager::SpriteDef* SpriteManager::get(int spIndex) const {
    return inLayer(spIndex) ? sprites[std::size_t(spIndex)].get() : nullptr;
}

// Needs an index inside the layer, since it is used unchecked; the Show methods test it first.
SpriteManager::SpriteDef* SpriteManager::place(int spIndex, std::unique_ptr<SpriteDef> content,
                                               ColorValue color, int zoom) {
    std::unique_ptr<SpriteDef>& slot = sprites[std::size_t(spIndex)];
    // The new content was made (and its image loaded) before the old one lets go, so showing
    // the same image again keeps it loaded.
    if (slot) {
        content->copyFrom(*slot);
        slot->Unload();
    }
    // Follows copyFrom so that the caller's tint and zoom replace the copied ones; of the old
    // content's state, the position is what remains.
    content->SetColor(color);
    content->Show();
    content->SetScale(zoom);
    slot = std::move(content);
    return slot.get();
}

// Resolves the GUID through the owner's catalog. Without an owner, catalog or matching record the
// path stays empty and the content keeps imgId -1 and size 0, yet it still takes the slot and
// remembers guid and type for save.
std::unique_ptr<SpriteManager::PictureSprite> SpriteManager::makePicture(const Common::Guid& guid, int type,
                                                                         bool centerBase) const {
    auto picture = std::make_unique<PictureSprite>();
    Common::Catalog* catalog = owner ? owner->pictureCatalog() : nullptr;
    Common::Rom::RomItem* item = catalog ? catalog->getItemFromGuid(guid) : nullptr;
    std::string path;
    if (auto* sprite = dynamic_cast<Common::Resource::Sprite*>(item)) {
        path = sprite->path;
    } else {
        // A negative type becomes 0, and the clamped value is what option stores. A type above 3
        // loads no face image but is stored as given.
        type = std::max(type, 0);
        if (auto* face = dynamic_cast<Common::Resource::Face*>(item); face && type <= 3)
            path = face->getFacePath(Common::Resource::Face::FaceType(type));
    }
    // A face folder without images names no file: nothing to load.
    if (!path.empty()) picture->imgId = Graphics::LoadImage(path, 0, 0);
    if (picture->imgId >= 0) {
        picture->sizeX = Graphics::GetImageWidth(picture->imgId);
        picture->sizeY = Graphics::GetImageHeight(picture->imgId);
    }
    picture->centerBase = centerBase;
    picture->nowImageGuId = guid;
    picture->option = type;
    return picture;
}

void SpriteManager::ShowPicture(int spIndex, const Common::Guid& guid, int zoom, ColorValue color, int type,
                                bool centerBase) {
    // Tested before makePicture runs, so an index outside the layer loads no image that no slot
    // would then give back.
    if (!inLayer(spIndex)) return;
    place(spIndex, makePicture(guid, type, centerBase), color, zoom);
}

void SpriteManager::ShowPicture(int spIndex, const Common::Guid& guid, int zoom, ColorValue color, int type,
                                int x, int y, bool centerBase) {
    if (!inLayer(spIndex)) return;
    // SetPos comes after place, which would otherwise leave the old content's position in force.
    place(spIndex, makePicture(guid, type, centerBase), color, zoom)->SetPos(x, y);
}

void SpriteManager::ShowPicture(int spIndex, const Common::Guid& guid, int zoomX, int zoomY, ColorValue color,
                                int type, int x, int y) {
    if (!inLayer(spIndex)) return;
    SpriteDef* content = place(spIndex, makePicture(guid, type, true), color, zoomX);
    // place takes a single zoom and applies it to both axes, so the separate y zoom has to be set
    // afterwards.
    content->SetScale(zoomX, zoomY);
    content->SetPos(x, y);
}

void SpriteManager::ShowPicture(int spIndex, const Common::Guid& guid, int zoomX, int zoomY, ColorValue color,
                                int type) {
    if (!inLayer(spIndex)) return;
    place(spIndex, makePicture(guid, type, true), color, zoomX)->SetScale(zoomX, zoomY);
}

void SpriteManager::ShowText(int spIndex, const std::string& text, int zoom, ColorValue color,
                             TextDrawer::HorizontalAlignment textAlign) {
    if (!inLayer(spIndex)) return;
    auto content = std::make_unique<TextSprite>();
    content->alignment = textAlign;
    std::size_t begin = 0;
    // Empty pieces are kept: "a\n" gives the lines "a" and "", and an empty text gives one empty
    // line, so texts is never empty here.
    while (true) {
        const std::size_t end = text.find('\n', begin);
        content->texts.push_back(
            text.substr(begin, end == std::string::npos ? std::string::npos : end - begin));
        if (end == std::string::npos) break;
        begin = end + 1;
    }
    for (const std::string& line : content->texts) {
        const Vector2 size = content->textDrawer.MeasureString(line);
        // The block is as wide as its widest line and as high as the sum of its lines, measured at
        // natural size.
        content->sizeX = std::max(content->sizeX, truncToInt(size.x));
        content->sizeY += truncToInt(size.y);
    }
    place(spIndex, std::move(content), color, zoom);
}

void SpriteManager::ShowText(int spIndex, const std::string& text, int zoom, ColorValue color, int x, int y,
                             TextDrawer::HorizontalAlignment textAlign) {
    if (!inLayer(spIndex)) return;
    ShowText(spIndex, text, zoom, color, textAlign);
    // The call above has just filled this slot, so the pointer is not null.
    sprites[std::size_t(spIndex)]->SetPos(x, y);
}

void SpriteManager::ShowRect(int spIndex, int scaleX, int scaleY, ColorValue rectColor, ColorValue color,
                             int x, int y) {
    if (!inLayer(spIndex)) return;
    auto content = std::make_unique<RectSprite>();
    content->origColor = rectColor;
    SpriteDef* placed = place(spIndex, std::move(content), color, scaleX);
    placed->SetScale(scaleX, scaleY);
    placed->SetPos(x, y);
}

// ---- Moving and queries ----

void SpriteManager::Move(int spIndex, int zoomX, int zoomY, float waitFrame, ColorValue color, int x, int y) {
    // get returns null both for an empty slot and for an index outside the layer, so one test
    // covers both cases.
    if (SpriteDef* s = get(spIndex)) s->SetAnim(zoomX, zoomY, waitFrame, color, x, y);
}

void SpriteManager::Move(int spIndex, int zoom, float waitFrame, ColorValue color, int x, int y) {
    if (SpriteDef* s = get(spIndex)) s->SetAnim(zoom, waitFrame, color, x, y);
}

void SpriteManager::Move(int spIndex, int zoom, float waitFrame, ColorValue color) {
    if (SpriteDef* s = get(spIndex)) s->SetAnim(zoom, waitFrame, color);
}

void SpriteManager::Hide(int spIndex) {
    if (SpriteDef* s = get(spIndex)) s->Hide();
}

bool SpriteManager::isMoving(int spIndex) const {
    const SpriteDef* s = get(spIndex);
    return s && s->isMoving();
}

bool SpriteManager::isVisible(int spIndex) const {
    const SpriteDef* s = get(spIndex);
    return s && s->visible;
}

ColorValue SpriteManager::GetColor(int spIndex) const {
    const SpriteDef* s = get(spIndex);
    return s ? s->nowColor : ColorValue();
}

Common::Guid SpriteManager::GetImageGuid(int spIndex) const {
    const SpriteDef* s = get(spIndex);
    return s ? s->nowImageGuId : Common::Guid();
}

void SpriteManager::GetSpSize(int spIndex, int& width, int& height) const {
    // The outputs are written in either case, so a caller need not initialise them.
    const SpriteDef* s = get(spIndex);
    width = s ? s->sizeX : 0;
    height = s ? s->sizeY : 0;
}

bool SpriteManager::GetPosition(int idx, int& x, int& y) const {
    const SpriteDef* s = get(idx);
    x = s ? s->nowX + s->sizeX / 2 : 0;
    y = s ? s->nowY + s->sizeY / 2 : 0;
    return s != nullptr;
}

void SpriteManager::SetPosition(int idx, int x, int y) {
    if (SpriteDef* s = get(idx)) s->SetPos(x, y);
}

// ---- Frame ----

void SpriteManager::Update() {
    for (auto& s : sprites)
        if (s) s->Update();
}

void SpriteManager::Update(int p) {
    if (SpriteDef* s = get(p)) s->Update();
}

void SpriteManager::Draw(int minIndex, int maxIndex) {
    // Clamps the range to the layer, so wide bounds are fine; a range whose minimum is not below
    // its maximum draws nothing.
    const int from = std::max(minIndex, 0);
    const int to = std::min(maxIndex, MAX_SPRITE);
    for (int i = from; i < to; ++i)
        if (SpriteDef* s = sprites[std::size_t(i)].get(); s && s->visible) s->Draw(1);
}

void SpriteManager::Clear() {
    for (auto& s : sprites) {
        // Unload must precede reset: SpriteDef's destructor does not give the image back, so
        // destroying the content alone would keep it loaded.
        if (s) s->Unload();
        s.reset();
    }
}

// ---- Saved state ----

std::vector<SpriteState> SpriteManager::save() const {
    std::vector<SpriteState> states;
    // Stops before the system's slots, so captions and dialogue speakers do not enter a save.
    for (int i = 0; i < SYSTEM_SPRITE_INDEX; ++i) {
        const SpriteDef* s = sprites[std::size_t(i)].get();
        if (!s) continue;
        SpriteState state;
        state.index = i;
        state.type = SpriteState::SpriteType::PICTURE;
        state.faceType = s->option;
        state.visible = s->visible;
        // Texts and rectangles leave this GUID empty and their lines or colours are not stored, so
        // loading such a state restores the slot without its content.
        state.guid = s->nowImageGuId;
        state.centerBase = s->centerBase;
        // A running move is saved as arrived.
        const bool moving = s->isMoving();
        state.x = moving ? s->endX : s->nowX;
        state.y = moving ? s->endY : s->nowY;
        state.color = toStateColor(moving ? s->endColor : s->nowColor);
        state.zoom = truncToInt((moving ? s->endScaleX : s->nowScaleX) * 100);
        states.push_back(state);
    }
    return states;
}

// Does not clear first: slots that no state names keep what they held, and a later state with the
// same index replaces an earlier one.
void SpriteManager::load(const std::vector<SpriteState>& spriteStates) {
    for (const SpriteState& state : spriteStates)
        ShowSprite(state);
}

void SpriteManager::ShowSprite(const SpriteState& state) {
    if (state.type != SpriteState::SpriteType::PICTURE || !inLayer(state.index)) return;
    ShowPicture(state.index, state.guid, state.zoom, toColorValue(state.color), state.faceType, state.x,
                state.y, state.centerBase);
    // ShowPicture leaves its content visible, so a picture saved as hidden must be hidden again
    // afterwards. The range test above guarantees that the slot is filled here.
    if (state.visible)
        sprites[std::size_t(state.index)]->Show();
    else
        sprites[std::size_t(state.index)]->Hide();
}

} // namespace Morva::Engine
