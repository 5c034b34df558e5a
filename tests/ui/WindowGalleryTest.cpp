// One whole frame of windows painted headless and compared with its committed image: a message
// being typed in English and Japanese, choices, the money strip, a toast, and a battle skill list
// beside a hero's face and hit-point gauge.
//
// MORVA_UPDATE_GOLDEN=1 writes the committed image anew instead of comparing with it
// (support/GoldenFrame.h).
#include "WindowFrame.h"
#include "WindowWorld.h"

#include "battle/BattlePlayerData.h"
#include "ui/CharacterFaceImageDrawer.h"
#include "ui/ChoiceWindowDrawer.h"
#include "ui/ChoicesWindow.h"
#include "ui/GaugeDrawer.h"
#include "ui/MessageWindow.h"
#include "ui/MoneyWindow.h"
#include "ui/ToastWindow.h"

#include "support/GoldenFrame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace Morva::Test {
namespace {

using BrisalMath::Vector2;
using Platform::Image;
using Platform::Rgba8;

// Builds one fixed scene from the event and battle windows, advances it by a set number of frames
// without any key presses, and compares the painted result with a stored picture. The skins,
// services and owner come from WindowWorld, and the test adds a generated face picture to them.
// Windows are first configured and shown, then updated, then drawn back to front, and only after
// that is the frame painted. Text, positions, colours and frame counts all feed the picture, so
// changing one of them can call for a new committed image.
const std::string kGolden = std::string(MORVA_SOURCE_DIR) + "/tests/ui/golden/window_gallery.png";

// A face picture of 320 x 512: a round face with eyes and hair on a clear ground.
Image facePicture() {
    Image image(320, 512);
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 320; ++x) {
            // Dividing by float radii makes the face an ellipse centred on (160, 280). At x = 160,
            // y = 140 gives dy = -1 and a sum of exactly 1, which is outside, so the face starts
            // at row 141 and the hair fills rows 141 to 209.
            const float dx = (x - 160) / 110.0f, dy = (y - 280) / 140.0f;
            const bool face = dx * dx + dy * dy < 1;
            const bool hair = face && y < 210;
            const bool eye = (std::abs(x - 120) < 12 || std::abs(x - 200) < 12) && std::abs(y - 270) < 14;
            const bool mouth = std::abs(x - 160) < 40 && std::abs(y - 350) < 5;
            // Later tests overwrite earlier ones: hair replaces skin, and eyes and mouth replace
            // both. Pixels that match none keep alpha 0.
            Rgba8 c{0, 0, 0, 0};
            if (face) c = {240, 200, 160, 255};
            if (hair) c = {120, 70, 30, 255};
            if (eye || mouth) c = {40, 30, 30, 255};
            image.setPixel(x, y, c);
        }
    return image;
}

using WindowGalleryTest = WindowFrameTest<WindowWorld>;

TEST_F(WindowGalleryTest, TheEventAndBattleWindowsMatchTheirCommittedImage) {
    // The fatal assertion leaves the test here, so nothing below runs without a device.
    ASSERT_NE(device, nullptr);
    WindowWorld& w = *world;
    w.files.add("res/face/hero.png", pngOf(facePicture()));
    // WindowWorld's own list has no hero.png, so this one names it beside the skins and system
    // images before LoadImage asks for it below.
    Common::FileUtil::initializeFromText(
        "D\tres\nD\tres/skin\nD\tres/system\nD\tres/face\n"
        "F\tres/skin/dark.png\tres/skin/\nF\tres/skin/light.png\tres/skin/\n"
        "F\tres/skin/tiled.png\tres/skin/\nF\tres/skin/tight.png\tres/skin/\n"
        "F\tres/system/page_icons.png\tres/system/\n"
        "F\tres/system/arrow.png\tres/system/\n"
        "F\tres/system/message_wait.png\tres/system/\n"
        "F\tres/face/hero.png\tres/face/\n");
    const Engine::WindowDrawer dark(&w.dark, w.darkId), light(&w.light, w.lightId),
        tiled(&w.tiled, w.tiledId);

    Engine::MessageWindow message(&w.owner);
    message.Initialize(&w.dark, w.darkId, &w.tiled, w.tiledId, nullptr, -1);
    message.PushMessage("Welcome to Velmorade, traveller. The inn is up the hill.\n"
                        "ようこそ、ヴェルモラードへ。宿屋は丘の上です。",
                        2, Engine::MessageWindow::WindowType::DIALOGUE);
    // These two settings belong to the class, not to one window, so they are in place before the
    // window is built and shown.
    Engine::ChoicesWindow::nextPosition = 2;
    Engine::ChoicesWindow::topMarginForMoneyWindow = true;
    Engine::ChoicesWindow choices(&w.owner);
    choices.Initialize(&w.tiled, w.tiledId, &w.light, w.lightId);
    choices.Show({"Go to the inn", "Visit the shop", "宿屋に泊まる"});
    Engine::MoneyWindow money(&w.owner);
    money.Initialize(&w.dark, w.darkId);
    money.show();
    Engine::ToastWindow toast;
    toast.Initialize(&w.dark, w.darkId);
    toast.windowPos = Vector2(480, 300);
    toast.show("Got a Potion!");
    // The message gets 89 updates of 1/60 s, about 1.5 s, which leaves it partly typed. The other
    // windows stop after 14, so changing either count can change the picture.
    for (int frame = 0; frame < 13 + 76; ++frame) {
        message.Update();
        if (frame < 14) {
            choices.Update();
            money.Update();
            toast.Update();
        }
    }
    // Set after the last Update, so no update runs between this choice and Draw.
    choices.nowSelected = 1;

    Engine::ChoiceWindowDrawer skills(nullptr, dark, Engine::TextDrawer(1), 4, 2, 1);
    skills.ChoiceItemBackgroundDrawer = dark;
    skills.CursorDrawer = light;
    skills.CursorColor = {255, 220, 120, 255};
    skills.TextAreaSize = Vector2(400, 60);
    skills.ChoiceItemTextPositionOffset = Vector2(10, 0);
    skills.ChoiceItemNumberPositionOffset = Vector2(-10, 0);
    skills.IsDisplayPageIcon = true;
    skills.PageIconMarginPixel = 4;
    skills.CancelButtonText = "Back";
    skills.CancelButtonHeight = 32;
    const char* names[] = {"Heal",     "Fire", "Thunderstorm", "Barrier", "ヒール",
                           "ファイア", "Cure", "Quake",        "Wind"};
    // The numbers run from 3 for Heal to 19 for Wind, and Barrier (i = 3) is the one entry passed
    // false.
    for (int i = 0; i < 9; ++i)
        skills.AddChoiceData(names[i], 3 + 2 * i, i != 3);
    skills.SelectItem(2);
    // Describes Thunderstorm, names[2], to go with the selected item.
    skills.FooterMainDescriptionText = "Strikes every enemy with lightning.";

    Engine::BattlePlayerData hero;
    hero.characterImageId = Engine::Graphics::LoadImage("res/face/hero.png", 0, 0);
    hero.characterImagePosition = Vector2(440, 30);
    hero.characterImageSize = Vector2(120, 168);
    hero.characterImageColor = {255, 255, 255, 255};
    const Engine::GaugeDrawer gauge(dark, light, tiled);

    // An opaque ground over the whole 960 x 540 frame. It comes first because the dark and tiled
    // skins have fills of alpha 230, which let it show through.
    Engine::Graphics::DrawFillRect(0, 0, 960, 540, 40, 60, 50, 255, 0);
    skills.Draw(Vector2(20, 20), Vector2(400, 300), Engine::ChoiceWindowDrawer::HeaderStyle::None,
                Engine::ChoiceWindowDrawer::FooterStyle::InfoDescription);
    Engine::CharacterFaceImageDrawer::Draw(hero);
    gauge.Draw(Vector2(440, 204), Vector2(160, 24), 0.62f,
               Engine::GaugeDrawer::GaugeOrientetion::HorizonalLeftToRight);
    // A full gauge beside the partial one: 28 pixels lower and 24 high, so 4 pixels stay between
    // them.
    gauge.Draw(Vector2(440, 232), Vector2(160, 24), 1.0f,
               Engine::GaugeDrawer::GaugeOrientetion::HorizonalLeftToRight);
    message.Draw();
    choices.Draw();
    money.Draw();
    toast.Draw();

    const Image frame = paint();

    MORVA_EXPECT_GOLDEN_FRAME(frame, kGolden, "window_gallery");
}

} // namespace
} // namespace Morva::Test
