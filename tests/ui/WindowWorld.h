#pragma once
// A small world for the window tests: packaged skins (a 64 x 64 dark skin with 16-pixel edges, a
// light one, a tiled one and one too small to tile; each image's painted border is thinner than
// its edges, so that the brightness samples fall on the fill), the page-mark sheet, the page arrow and the
// page mark of the message window, and a face folder "res/face/amber" with an amber normal image of
// 320 x 400; the drawing service and the input service started; every frame
// 1/60 s long; and a fake owner that records the sounds played and the control locks.
//
// Keys are pressed with press(): every press kind sees them until the next press() or release().
#include "../data/PackagedFolder.h"

#include "data/CatalogDirs.h"
#include "data/FileUtil.h"
#include "data/resource/Window.h"
#include "game/GameMain.h"
#include "host/Graphics.h"
#include "host/Input.h"
#include "host/adapter/SpriteBatch.h"
#include "platform/Image.h"
#include "support/QueuedCalls.h"
#include "ui/CommonWindow.h"
#include "ui/WindowDrawer.h"
#include "ui/WindowOwner.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace Morva::Test {

using Engine::Input;

inline std::string pngOf(const Platform::Image& image) {
    auto bytes = image.encodePng();
    return {bytes.begin(), bytes.end()};
}

// A w x h picture of one colour with a border of `edge` pixels in another.
inline Platform::Image framed(int w, int h, int edge, Platform::Rgba8 border, Platform::Rgba8 fill) {
    Platform::Image image(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, x < edge || y < edge || x >= w - edge || y >= h - edge ? border : fill);
    return image;
}

struct FakeOwner : Engine::EventWindowOwner {
    Engine::LoadedSe se{.decide = 1, .cancel = 2, .select = 3};
    CursorPosition cursor = CursorPosition::KEEP;
    MessageSpeed speed = MessageSpeed::NORMAL;
    int money = 1234;
    const Engine::WindowDrawer* unselected = nullptr;
    mutable std::vector<int> played;
    int locks = 0;
    int lockCalls = 0;
    int closeMessageCalls = 0;

    const Engine::LoadedSe& windowSe() const override { return se; }
    CursorPosition windowCursorPosition() const override { return cursor; }
    void playWindowSe(int id) const override { played.push_back(id); }
    MessageSpeed windowMessageSpeed() const override { return speed; }
    std::string windowReplaceFormat(const std::string& text) const override { return text; }
    int windowMoney() const override { return money; }
    std::string windowMoneyName() const override { return "G"; }
    const Engine::WindowDrawer* windowUnselectedBox() const override { return unselected; }
    void windowLockControl() override {
        ++locks;
        ++lockCalls;
    }
    void windowUnlockControl() override { --locks; }
    void windowCloseMessage() override { ++closeMessageCalls; }

    int count(int id) const { return int(std::count(played.begin(), played.end(), id)); }
};

struct WindowWorld {
    PackagedFolder files;
    Common::Resource::Window dark, light, tiled, tight;
    int darkId = -1, lightId = -1, tiledId = -1, tightId = -1;
    FakeOwner owner;
    Engine::CommonWindow::ParamSet params;

    WindowWorld() {
        files.add("res/skin/dark.png", pngOf(framed(64, 64, 4, {200, 200, 220, 255}, {20, 30, 80, 230})));
        files.add("res/skin/light.png", pngOf(framed(64, 64, 4, {90, 70, 40, 255}, {240, 230, 200, 255})));
        files.add("res/skin/tiled.png", pngOf(framed(64, 64, 4, {220, 180, 90, 255}, {60, 40, 30, 230})));
        files.add("res/skin/tight.png", pngOf(framed(32, 32, 16, {255, 255, 255, 255}, {0, 0, 0, 255})));
        files.add("res/system/page_icons.png",
                  pngOf(framed(32, 16, 2, {255, 255, 255, 255}, {120, 120, 120, 255})));
        files.add("res/system/arrow.png", pngOf(framed(24, 32, 2, {255, 255, 255, 255}, {200, 200, 0, 255})));
        files.add("res/system/message_wait.png",
                  pngOf(framed(32, 16, 2, {255, 255, 255, 255}, {0, 0, 0, 255})));
        files.add("res/face/amber/amber_normal.png", pngOf(Platform::Image(320, 400, {230, 170, 60, 255})));
        files.mount();
        Common::CatalogDirs::sResourceDir = "assets/resources/";
        Common::FileUtil::initializeFromText("D\tres\nD\tres/skin\nD\tres/system\n"
                                             "D\tres/face\nD\tres/face/amber\n"
                                             "F\tres/skin/dark.png\tres/skin/\n"
                                             "F\tres/skin/light.png\tres/skin/\n"
                                             "F\tres/skin/tiled.png\tres/skin/\n"
                                             "F\tres/skin/tight.png\tres/skin/\n"
                                             "F\tres/system/page_icons.png\tres/system/\n"
                                             "F\tres/system/arrow.png\tres/system/\n"
                                             "F\tres/system/message_wait.png\tres/system/\n"
                                             "F\tres/face/amber/amber_normal.png\tres/face/amber/\n");
        Engine::Graphics::Initialize("", false, false);
        Input::Initialize(nullptr);
        Engine::GameMain::setElapsedTime(1 / 60.0f);
        skin(dark, darkId, "res/skin/dark.png", 16);
        skin(light, lightId, "res/skin/light.png", 16);
        skin(tiled, tiledId, "res/skin/tiled.png", 16);
        tiled.fillType = Common::Resource::Window::FillType::FILL_REPEAT;
        skin(tight, tightId, "res/skin/tight.png", 16);
        tight.fillType = Common::Resource::Window::FillType::FILL_REPEAT;
        params.window = Engine::WindowDrawer(&dark, darkId);
        params.selBox = Engine::WindowDrawer(&light, lightId);
        params.unselBox = Engine::WindowDrawer(&dark, darkId);
        params.textDrawer = std::make_shared<Engine::TextDrawer>(1);
        params.owner = &owner;
        params.pageImgId = Engine::Graphics::LoadImage("res/system/page_icons.png", 0, 0);
        owner.unselected = &params.unselBox;
    }

    static void skin(Common::Resource::Window& w, int& id, const std::string& path, int edge) {
        w.path = path;
        w.left = w.right = w.top = w.bottom = edge;
        id = Engine::Graphics::LoadImage(path, 0, 0);
    }

    // The keys held for every press kind until the next press or release.
    static void press(Input::KeyStates keys) { Input::ChangeInput(keys); }
    static void release() { Input::ChangeInput(Input::KeyStates::NONE); }
    // Empties the draw queue.
    static void clearQueue() {
        Platform::OverlayQueue flushed;
        BrisalGfx::SpriteBatch::DrawAll(flushed, 960, 540);
    }
};

// The queued textured quads (windows, boxes, pictures), in queue order.
inline std::vector<Platform::QuadCall> queuedQuads() {
    std::vector<Platform::QuadCall> out;
    for (const auto& call : queuedCalls())
        if (auto* q = std::get_if<Platform::QuadCall>(&call)) out.push_back(*q);
    return out;
}

// A source rectangle in pixels of an image of that size.
inline Platform::RectF pixels(const Platform::RectF& source, float w, float h) {
    return {source.x * w, source.y * h, source.width * w, source.height * h};
}

} // namespace Morva::Test
