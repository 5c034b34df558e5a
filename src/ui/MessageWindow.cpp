/*
 * Shows queued text in an animated window and wraps it to fit. PushMessage fills messageQueue;
 * Update starts the front page through ProcMessage, then calls messageSequencer once per Update
 * until it returns false. That function is pageStep, which opens, types, waits and closes, or
 * closeStep, which shrinks a window left open. Both write windowState, windowSize and messageText,
 * which Draw reads. Control is locked when a hidden window opens and unlocked when it hides, so a
 * change to either path must keep that pair. Initialize has to run before the first PushMessage,
 * because the wrapping width depends on the text offset.
 */
#include "ui/MessageWindow.h"

#include "data/TextCodec.h"
#include "data/resource/Character.h"
#include "game/GameMain.h"
#include "host/Graphics.h"
#include "host/Input.h"
#include "host/adapter/Texture.h"
#include "ui/EventWindowFrame.h"
#include "ui/FieldWindowOwner.h"
#include "ui/TextUnits.h"

#include <algorithm>
#include <cmath>

namespace Morva::Engine {

namespace {

constexpr BrisalGfx::ColorValue kWhite{255, 255, 255, 255};
constexpr BrisalGfx::ColorValue kBlack{0, 0, 0, 255};
constexpr char32_t IDEOGRAPHIC_COMMA = 0x3001;
constexpr char32_t IDEOGRAPHIC_FULL_STOP = 0x3002;

// Black text on a light skin, white on a dark one or without a skin.
BrisalGfx::ColorValue textColorFor(const Common::Resource::Window* skin) {
    if (!skin) return kWhite;
    return MessageWindow::getAverageColor(3, skin->path) >= 128 ? kBlack : kWhite;
}

// The text's lines, cut at "\r\n" and "\n" (empty lines kept).
std::vector<std::string> hardLines(const std::string& text) {
    // Starting with one empty line lets an empty text still give a line. A "\r" with no "\n" after
    // it stays in the text.
    std::vector<std::string> lines(1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') {
            lines.emplace_back();
        } else if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            lines.emplace_back();
            ++i;
        } else {
            lines.back() += text[i];
        }
    }
    return lines;
}

char32_t codePoint(const std::string& piece) {
    std::size_t pos = 0;
    return Common::TextCodec::next(piece, pos);
}

std::string join(const std::vector<std::string>& pieces, std::size_t from, std::size_t to) {
    std::string out;
    for (std::size_t i = from; i < to && i < pieces.size(); ++i)
        out += pieces[i];
    return out;
}

} // namespace

// ---- Life ----

MessageWindow::MessageWindow(MapScene* parent)
    : parent(parent), ownOwner(std::make_unique<FieldWindowOwner>(parent)), owner(ownOwner.get()) {}

// ownOwner stays empty here, so the owner must outlive the window. With a null owner, text is
// queued without replacement, control is not locked and the speed is normal.
MessageWindow::MessageWindow(EventWindowOwner* owner) : owner(owner) {}

void MessageWindow::Initialize(Window* winRes, int winImgId, Window* winRes2, int winImgId2,
                               Common::Resource::Character* pageResource, int pageImageId) {
    window = WindowDrawer(winRes, winImgId);
    msgWindow = WindowDrawer(winRes2, winImgId2);
    textColor = textColorFor(winRes);
    msgTextColor = textColorFor(winRes2);
    // The dialogue skin sets this offset for message windows too. A skin with left 12 gives 20,
    // and PushMessage then wraps at 720 - 2 * 20 = 680 pixels.
    textOffset =
        winRes ? Vector2(float(winRes->left + TEXT_OFFSET), float(winRes->top + TEXT_OFFSET)) : Vector2();
    windowSize = Vector2(WINDOW_WIDTH, WINDOW_HEIGHT);
    pageRes = pageResource;
    pageImgId = pageImageId;
}

// ---- Queue ----

int MessageWindow::PushMessage(const std::string& str, int winAlign, WindowType winType) {
    // Placeholders are replaced before wrapping, since the new text may differ in width.
    const std::string text = owner ? owner->windowReplaceFormat(str) : str;
    const std::vector<std::string> lines =
        SplitStringInnerWidth(text, WINDOW_WIDTH - 2 * int(textOffset.x), textDrawer);
    int last = messageCount;
    // Four lines become two pages, "a\nb\nc" and "d\n", with consecutive ids. The second id is
    // returned, so a caller can wait for the whole text by it.
    for (std::size_t first = 0; first < lines.size(); first += LINES_PER_PAGE) {
        const std::size_t end = std::min(lines.size(), first + LINES_PER_PAGE);
        MessageEntry page;
        for (std::size_t i = first; i < end; ++i) {
            page.text += lines[i];
            // A short last page keeps the break after each of its lines.
            if (i + 1 < end || end - first < std::size_t(LINES_PER_PAGE)) page.text += "\n";
        }
        page.id = last = messageCount++;
        page.winVAligh = winAlign;
        page.winType = winType;
        messageQueue.push_back(std::move(page));
    }
    return last;
}

bool MessageWindow::IsQueuedMessage(int id) const {
    return std::any_of(messageQueue.begin(), messageQueue.end(),
                       [id](const MessageEntry& e) { return e.id == id; });
}

void MessageWindow::Close() {
    if (!isVisible()) return;
    // A page being typed or awaiting decide is still the queue's front, so Close leaves it alone
    // and can take effect once that page is accepted.
    if (!messageQueue.empty() && messageQueue.front().winVAligh == curMessage.winVAligh) return;
    closeCalls = 0;
    // This drops a pageStep still in progress together with its unlock, which closeStep then does
    // instead.
    messageSequencer = [this] { return closeStep(); };
}

// Counts its own calls, not elapsed frames: calls 0 to 11 shrink the window, call 12 hides it and
// gives control back, and the next returns false so that Update clears the sequencer.
bool MessageWindow::closeStep() {
    const int n = closeCalls++;
    if (n > 12) return false;
    if (n == 12) {
        windowState = WindowState::HIDE_WINDOW;
        if (owner) owner->windowUnlockControl();
        return true;
    }
    messageText.clear();
    // Shrinks slowly at first, then faster: call 0 keeps the full size, call 6 gives 1 - 0.25 =
    // 0.75, so 540 by 120.
    const float k = 1 - (float(n) / 12) * (float(n) / 12);
    windowSize = Vector2(float(int(WINDOW_WIDTH * k)), float(int(WINDOW_HEIGHT * k)));
    return true;
}

// ---- Per frame ----

void MessageWindow::Update() {
    if (isVisible()) count += GameMain::getElapsedTime();
    // A page starts when no step is running, so it cannot cut into another page or a closing
    // window.
    if (!messageSequencer && !messageQueue.empty()) {
        ProcMessage();
        if (isVisible()) count += GameMain::getElapsedTime();
    }
    // Cleared after the call has returned; a step that cleared it from inside would destroy the
    // function object while it runs.
    if (messageSequencer && !messageSequencer()) messageSequencer = nullptr;
}

void MessageWindow::ProcMessage() {
    // The page is copied and stays queued, which keeps IsQueuedMessage true until the player
    // accepts it.
    curMessage = messageQueue.front();
    windowPos.x = float(Graphics::ViewportWidth() / 2);
    const int h = Graphics::ViewportHeight();
    // windowPos is the window's centre, so half the height is added: 32 + 80 = 112. At the top the
    // frame spans 32 to 192.
    const int offset = WINDOW_OFFSET_Y + WINDOW_HEIGHT / 2;
    switch (curMessage.winVAligh) {
    case 0:
        windowPos.y = float(offset);
        break;
    case 1:
        windowPos.y = float(h / 2);
        break;
    case 2:
        windowPos.y = float(h - offset);
        break;
    default:
        windowPos.y = 0;
        break;
    }
    frame = 0;
    // A window already open skips the opening phase, and with it a second lock.
    phase = isVisible() ? 1 : 0;
    messageSequencer = [this] { return pageStep(); };
}

bool MessageWindow::pageStep() {
    const Vector2 full(WINDOW_WIDTH, WINDOW_HEIGHT);
    switch (phase) {
    case 0:
        // frame leaves zero at once, so the lock is taken a single time even if the step added at
        // the end is zero.
        if (frame == 0) {
            if (owner) owner->windowLockControl();
            frame = 0.001f;
        }
        windowState = WindowState::SHOW_WINDOW;
        windowSize = EventWindowFrame::opening(full, frame);
        if (frame >= EventWindowFrame::ANIM_FRAME) {
            phase = 1;
            frame = 0;
            windowSize = full;
        }
        break;
    case 1: {
        const float speed =
            Input::KeyTest(Input::StateType::DIRECT, Input::KeyStates::DASH) ? 10000.0f : getMessageSpeed();
        windowSize = full;
        // Worked out afresh from the frames since typing began: 40 units take 40 frames at speed 1
        // and 80 at 0.5. Holding dash multiplies all those frames, not just the new ones.
        const float typed = speed * frame;
        const std::size_t length = TextUnits::count(curMessage.text);
        messageText =
            TextUnits::prefix(curMessage.text, typed >= float(length) ? length : std::size_t(typed));
        if (typed >= float(length)) {
            phase = 2;
            frame = 0;
            windowState = WindowState::SHOW_PAGEMARK;
            messageText = curMessage.text;
        }
        break;
    }
    case 2:
        if (Input::KeyTest(Input::StateType::TRIGGER, Input::KeyStates::DECIDE)) {
            phase = 3;
            frame = 0;
            windowState = WindowState::HIDE_PAGEMARK;
            // Phase 3 runs in the next Update, so keepWindow can still be set after the page has
            // left the queue.
            if (!messageQueue.empty()) messageQueue.pop_front();
        }
        break;
    case 3:
        // Kept for the choices: the accepted page stays on screen.
        if (keepWindow) return false;
        // The open window is reused with control still locked; the next Update starts the new page
        // at phase 1.
        if (!messageQueue.empty() && messageQueue.front().winVAligh == curMessage.winVAligh &&
            messageQueue.front().winType == curMessage.winType) {
            messageText.clear();
            return false;
        }
        messageText.clear();
        if (frame < EventWindowFrame::ANIM_FRAME) {
            windowSize = EventWindowFrame::closing(full, frame);
        } else {
            // Phase 4 ends the sequence one Update later, so a page of another place or kind opens
            // from a hidden window and takes its own lock.
            phase = 4;
            frame = 0;
            windowState = WindowState::HIDE_WINDOW;
            if (owner) owner->windowUnlockControl();
        }
        break;
    default:
        return false;
    }
    frame += GameMain::getRelativeParam60FPS();
    return true;
}

float MessageWindow::getMessageSpeed() const {
    using Speed = EventWindowOwner::MessageSpeed;
    switch (owner ? owner->windowMessageSpeed() : Speed::NORMAL) {
    case Speed::IMMEDIATE:
        return 10000;
    case Speed::FAST:
        return 2;
    case Speed::NORMAL:
        return 1;
    case Speed::SLOW:
        return 0.5f;
    }
    return 1;
}

void MessageWindow::Draw() {
    if (!isVisible()) return;
    const Vector2 topLeft = windowPos - windowSize / 2;
    ColorValue color = kWhite;
    if (curMessage.winType == WindowType::DIALOGUE) {
        window.Draw(topLeft, windowSize);
        color = textColor;
    } else if (curMessage.winType == WindowType::MESSAGE) {
        msgWindow.Draw(topLeft, windowSize);
        color = msgTextColor;
    }
    textDrawer.DrawString(messageText, topLeft + textOffset, color, 0);
    if (windowState != WindowState::SHOW_PAGEMARK) return;
    const int cw = Graphics::GetDivWidth(pageImgId), ch = Graphics::GetDivHeight(pageImgId);
    const int speed = pageRes ? pageRes->animationSpeed : 500, frames = pageRes ? pageRes->animationFrame : 2;
    // With 500 ms and 2 cells, 0.7 s gives floor(1.4) = 1, and 1.2 s gives 2, which wraps to cell
    // 0. A speed or frame count of zero or less stays on cell 0 and avoids dividing by zero.
    const int cell =
        speed > 0 && frames > 0 ? int(std::fmod(std::floor(count * 1000 / float(speed)), float(frames))) : 0;
    Graphics::DrawChipImage(pageImgId, int(windowPos.x) - cw / 2,
                            int(topLeft.y + windowSize.y - textOffset.y) - ch / 2, cell, 0, 1);
}

// ---- Text helpers ----

bool MessageWindow::isWord(char32_t p) {
    if ((p >= '0' && p <= '9') || (p >= 'A' && p <= 'Z') || (p >= 'a' && p <= 'z')) return true;
    // Takes in accented Latin, Greek and Cyrillic letters, among others. Kana and kanji lie above
    // this range, so lines may break between them.
    if (p >= 0xC0 && p <= 0x7FA) return true;
    switch (p) {
    case '\'':
    case '(':
    case ')':
    case ',':
    case '.':
    case '<':
    case '>':
    case '[':
    case ']':
    case '{':
    case '}':
    case '"':
        return true;
    default:
        return false;
    }
}

bool MessageWindow::isNotGoodForPrefix(char32_t p) {
    return p == IDEOGRAPHIC_COMMA || p == IDEOGRAPHIC_FULL_STOP;
}

std::vector<std::string> MessageWindow::SplitStringInnerWidth(const std::string& text, int width,
                                                              const TextDrawer& drawer) {
    const auto fits = [&](const std::string& s) { return drawer.MeasureString(s).x <= float(width); };
    std::vector<std::string> out;
    for (const std::string& whole : hardLines(text)) {
        if (fits(whole)) {
            out.push_back(whole);
            continue;
        }
        std::vector<std::string> line = TextUnits::split(whole);
        std::vector<char32_t> cps;
        for (const std::string& piece : line)
            cps.push_back(codePoint(piece));
        // j runs up to the line's length, so the last character is measured too.
        std::size_t j = 1;
        while (j <= line.size()) {
            // What stands before s is known to fit. end marks how far the unit at s reaches: the
            // rest of a word plus the character after it, so a space stays on the upper line.
            const std::size_t s = j - 1;
            std::size_t end = s + 1;
            if (isWord(cps[s])) {
                while (end < line.size() && isWord(cps[end]))
                    ++end;
                if (end < line.size()) ++end;
            }
            if (end < line.size() && isNotGoodForPrefix(cps[end])) ++end;
            // A unit that fits a line by itself moves down whole: at ten cells, "hello brave
            // world" gives "hello ", "brave " and "world". A wider one advances by character until
            // its remainder would fit a line, so twelve letters split into two and ten.
            const std::size_t cut = fits(join(line, s, end)) ? end : j;
            if (fits(join(line, 0, cut))) {
                ++j;
                continue;
            }
            // The line so far goes out; a first character too wide for any line goes alone.
            const std::size_t taken = s > 0 ? s : 1;
            out.push_back(join(line, 0, taken));
            line.erase(line.begin(), line.begin() + std::ptrdiff_t(taken));
            cps.erase(cps.begin(), cps.begin() + std::ptrdiff_t(taken));
            j = 1;
        }
        // Nothing is left when the last character was too wide and has already gone out alone.
        if (!line.empty()) out.push_back(join(line, 0, line.size()));
    }
    return out;
}

int MessageWindow::getAverageColor(int resolution, const std::string& skinPath) {
    // Found where the drawing service finds the skin's image.
    const std::string path = Graphics::getAvailablePath(skinPath);
    const std::shared_ptr<BrisalGfx::Texture> texture = BrisalGfx::Texture::load(path);
    const int w = texture->getWidth(), h = texture->getHeight();
    texture->Release();
    if (w <= 0 || h <= 0 || resolution <= 0) return 0;
    std::vector<std::uint32_t> pixels(std::size_t(w) * std::size_t(h));
    BrisalGfx::Texture::getColor(path, pixels);
    float sum = 0;
    // Three samples across 100 pixels use a step of 100 / 5 = 20 and lie at 20, 40 and 60. A side
    // shorter than the divisor is sampled at 0.
    const int step = resolution + 2;
    for (int i = 1; i <= resolution; ++i)
        for (int j = 1; j <= resolution; ++j) {
            const int x = std::min(w - 1, w / step * i), y = std::min(h - 1, h / step * j);
            // Packed 0xRRGGBBAA, rows counted from the bottom.
            const std::uint32_t c = pixels[std::size_t(y) * std::size_t(w) + std::size_t(x)];
            sum +=
                float((c >> 24) & 0xFF) / 255 + float((c >> 16) & 0xFF) / 255 + float((c >> 8) & 0xFF) / 255;
        }
    // A sample adds at most 3, one per colour channel, with alpha left out. Nine white ones give
    // 27 * 255 = 6885, and dividing by 3 three times gives 255.
    return int(sum * 255) / 3 / resolution / resolution;
}

} // namespace Morva::Engine
